#!/usr/bin/python3
"""The numpy peer of bench_plotvane_grid_bench: the stacked-profile grid of PROFILES profiles of POINTS points on one
x grid, as the benchmark builds it (x = 10 + 0.01 i, intensities 100 + 10 k + (i mod 97)), with the same checks and
slicing as the plotting program: np.array_equal of each neighbour pair of x arrays, np.searchsorted for the first
point above xlow and the last below xhigh, one np.stack of the observed columns of the range.

Run by the benchmark itself (never by a shell) as  plotvane_grid_peer.py PROFILES POINTS. Prints  grid_ms X: the
fastest of five builds, timed here.
"""
import sys
import time

import numpy as np


def main():
    profiles, points = int(sys.argv[1]), int(sys.argv[2])
    i = np.arange(points)
    x = [(np.float32(10.0) + np.float32(0.01) * i.astype(np.float32)).astype(np.float32) for _ in range(profiles)]
    y = [(100.0 + 10.0 * k + (i % 97)).astype(np.float32) for k in range(1, profiles + 1)]
    t = np.arange(1, profiles + 1, dtype=np.float32)
    xlow, xhigh = np.float32(12.0), np.float32(55.0)
    best = 1e30
    for _ in range(5):
        t0 = time.perf_counter()
        assert all(len(a) == len(b) for a, b in zip(x, x[1:]))
        assert all(np.array_equal(a, b) for a, b in zip(x, x[1:]))
        k = np.searchsorted(x[0], xlow, side="right")
        g = np.searchsorted(x[0], xhigh, side="left") - 1
        d = np.diff(t)
        monotonic = bool(np.all(d > 0)) if t[1] > t[0] else bool(np.all(d < 0))
        gx = x[0][k:g + 1].copy()
        gy = t.copy() if monotonic else np.arange(1, profiles + 1, dtype=np.float32)
        gz = np.stack([c[k:g + 1] for c in y], axis=1)
        best = min(best, time.perf_counter() - t0)
        assert gz.shape == (g - k + 1, profiles) and gx.size == g - k + 1 and gy.size == profiles
    print("grid_ms %.3f" % (best * 1e3))


if __name__ == "__main__":
    main()
