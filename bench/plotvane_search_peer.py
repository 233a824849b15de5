#!/usr/bin/python3
"""The scipy peer of bench_plotvane_search_bench: the same pipeline as the program's automatic peak search on the
pattern the benchmark makes, in scipy and numpy.

Run by the benchmark itself (never by a shell) as  plotvane_search_peer.py POINTS PEAKS. The pattern is made as the
benchmark makes it (x from 5 by 160 / POINTS; flat background 100 with the same saw-tooth noise; PEAKS Gaussian
lines of FWHM 0.05 every 160 / (PEAKS + 1) degrees). One search: a CubicSpline through the points resampled at twice
the density, its derivative there, three passes of the smoothing kernel (1, 5, 10, 0, 10, 5, 1) / 32 by
numpy.convolve, the falling zero crossings found by numpy comparisons and interpolated, and scipy.signal.find_peaks
with a prominence of 2 % of the largest for the height step. Prints  search_ms X  peaks N: the fastest of seven
searches by the thread's CPU time (the machine may be shared), timed here.
"""
import sys
import time

import numpy as np
from scipy.interpolate import CubicSpline
from scipy.signal import find_peaks


def pattern(points, peaks):
    i = np.arange(points, dtype=np.float64)
    x = (5.0 + i * (160.0 / points)).astype(np.float32)
    noise = ((i * 7919) % 1000) / 1000.0 - 0.5
    y = 100.0 + noise
    spacing = 160.0 / (peaks + 1)
    s = 0.05 / 2.354820045
    xd = x.astype(np.float64)
    for k in range(peaks):
        pos = 5.0 + spacing * (k + 1)
        lo, hi = np.searchsorted(xd, [pos - 12 * s, pos + 12 * s])
        y[lo:hi] += 1000.0 * np.exp(-0.5 * ((xd[lo:hi] - pos) / s) ** 2)
    return x, y.astype(np.float32)


def search(x, y):
    n = x.size
    cs = CubicSpline(x, y)
    x2 = np.linspace(x[0], x[-1], 2 * n - 1, dtype=np.float32)
    y2 = cs(x2)
    b = cs(x2, 1)
    kernel = np.array([1, 5, 10, 0, 10, 5, 1], dtype=np.float64) / 32.0
    for _ in range(3):
        b = np.convolve(b, kernel, mode="same")
    i = np.nonzero((b[:-1] > 0) & (b[1:] < 0))[0]
    xp = x2[i] - b[i] * (x2[i + 1] - x2[i]) / (b[i + 1] - b[i])
    tops, props = find_peaks(y2, prominence=0.0)
    keep = props["prominences"] > 0.02 * props["prominences"].max()
    return xp, tops[keep]


def main():
    points, peaks = int(sys.argv[1]), int(sys.argv[2])
    x, y = pattern(points, peaks)
    best = 1e30
    found = 0
    for _ in range(7):
        t0 = time.thread_time()
        xp, tops = search(x, y)
        best = min(best, time.thread_time() - t0)
        found = tops.size
    print("search_ms %.6f peaks %d" % (best * 1e3, found))


if __name__ == "__main__":
    main()
