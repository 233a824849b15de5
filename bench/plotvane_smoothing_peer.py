#!/usr/bin/python3
"""The numpy and scipy peer of bench_plotvane_smoothing_bench.

Run by the benchmark itself (never by a shell) as  plotvane_smoothing_peer.py POINTS PTS PROFILES PROFILE_POINTS.
The pattern is the benchmark's: y(i) = 100 + (i mod 97) for i = 0 .. POINTS - 1, in float32.
- savgol: scipy.signal.savgol_filter(y, 5, 2).
- lowpass: the Fourier filter of the program on the same padded length M (L the power of two at or above
  int(2 PTS + 2 POINTS), M = L / 2): numpy.fft.rfft of y padded with zeros to M, the gain max(0, 1 - (k PTS / L)^2),
  numpy.fft.irfft, the end points their neighbours'.
- sum: numpy.sum over axis 0 of PROFILES x PROFILE_POINTS float32 values.
Prints  savgol_ms X, lowpass_ms Y and sum_ms Z: the fastest of seven runs each by the thread's CPU time.
"""
import sys
import time

import numpy as np
import scipy.signal


def best_of(fn):
    best = 1e30
    for _ in range(7):
        t0 = time.thread_time()
        fn()
        best = min(best, time.thread_time() - t0)
    return best * 1e3


def main():
    points, pts, profiles, profile_points = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    y = (100.0 + (np.arange(points) % 97)).astype(np.float32)
    t = int(np.float32(2.0 * pts) + np.float32(2 * points))
    length = 2
    while length < t:
        length *= 2
    m = length // 2
    k = np.arange(m // 2 + 1, dtype=np.float64)
    gain = np.maximum(0.0, 1.0 - (k * pts / length) ** 2)
    gain[m // 2] = max(0.0, 1.0 - 0.25 * pts * pts)

    def low_pass():
        w = np.zeros(m, dtype=np.float32)
        w[:points] = y
        out = np.fft.irfft(np.fft.rfft(w) * gain, m)[:points].astype(np.float32)
        out[0] = out[1]
        out[-1] = out[-2]
        return out

    stack = (100.0 + (np.arange(profiles * profile_points) % 97)).astype(np.float32).reshape(profiles, profile_points)
    print("savgol_ms %.4f" % best_of(lambda: scipy.signal.savgol_filter(y, 5, 2)))
    print("lowpass_ms %.4f" % best_of(low_pass))
    print("sum_ms %.4f" % best_of(lambda: np.sum(stack, axis=0)))


if __name__ == "__main__":
    main()
