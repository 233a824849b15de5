#!/usr/bin/python3
"""The numpy peer of bench_plotvane_profiles_bench: PROFILES profiles of POINTS float32 points, as the benchmark
builds them (intensities 100 + 10 k + (i mod 97), variances their square roots squared, monitors 1000, 2000 and 3000
in turn), brought to one monitor or scaled in Y.

Run by the benchmark itself (never by a shell) as  plotvane_profiles_peer.py MODE PROFILES POINTS, MODE "normalise"
(the factor f = average / monitor per profile: y *= f[:, None], var *= f[:, None]**2, then each profile's y span) or "scale_y" (y = s y + c with
the s and c of reference 0, present 100, new 50). Prints  <mode>_ms X: the fastest of seven rounds, timed here, each
on a fresh copy of the same arrays.
"""
import sys
import time

import numpy as np


def main():
    mode, profiles, points = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    i = np.arange(points)
    k = np.arange(1, profiles + 1)
    y0 = (100.0 + 10.0 * k[:, None] + (i[None, :] % 97)).astype(np.float32)
    var0 = y0.copy()
    monitor = np.array([1000.0, 2000.0, 3000.0], dtype=np.float32)[(k - 1) % 3]
    average = np.float32(monitor.astype(np.float64).mean())
    best = 1e30
    for _ in range(7):
        y = y0.copy()
        var = var0.copy()
        t0 = time.perf_counter()
        if mode == "normalise":
            f = (average / monitor).astype(np.float32)
            y *= f[:, None]
            var *= (f * f)[:, None]
            # the plotting program finds each profile's new y span after the scaling
            ylo = y.min(axis=1)
            yhi = y.max(axis=1)
            assert ylo.size == profiles and yhi.size == profiles
        else:
            s = np.float32((50.0 - 0.0) / (100.0 - 0.0))
            c = np.float32(0.0 - s * 0.0)
            y *= s
            y += c
        best = min(best, time.perf_counter() - t0)
    print("%s_ms %.3f" % (mode, best * 1e3))


if __name__ == "__main__":
    main()
