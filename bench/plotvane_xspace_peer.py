#!/usr/bin/python3
"""The numpy peer of bench_plotvane_xspace_bench: the x-space round 2theta -> d -> Q -> s -> 2theta of 200 profiles of
10,000 points, in single precision, vectorised over all profiles at once.

Run by the benchmark itself (never by a shell) as  plotvane_xspace_peer.py PROFILES POINTS LAMBDA. The profiles are
made as the benchmark makes them (2theta from 5 degrees in steps of 120 / POINTS, shifted by 0.001 degrees per
profile; y, variances and background). Each step uses the program's formulas in float32 (np.sin, np.arcsin and
divisions; the 2 pi steps in float64, stored in float32), and the decreasing steps turn y, the variances and the
background with the points, as the program does. Prints  round_ms X: the fastest of seven rounds by the thread's
CPU time (the machine may be shared), timed here.
"""
import sys
import time

import numpy as np


def main():
    profiles, points, lam = int(sys.argv[1]), int(sys.argv[2]), np.float32(sys.argv[3])
    i = np.arange(points, dtype=np.float64)
    p = np.arange(profiles, dtype=np.float64)[:, None]
    x = (5.0 + i * (120.0 / points) + 0.001 * p).astype(np.float32)
    y = (100.0 + (i % 97) + p).astype(np.float32)
    var = (1.5 * y).astype(np.float32)
    bgr = (3.0 + 0.001 * i + 0 * p).astype(np.float32)
    two = np.float32(2.0)
    rad = np.float32(np.pi / 180.0)
    deg = np.float32(180.0 / np.pi)
    two_pi = 6.283185307179586

    def turn(*arrays):
        return [a[:, ::-1].copy() for a in arrays]

    def one_round(x, y, var, bgr):
        d = lam / (two * np.sin((x / two) * rad))          # 2theta -> d
        d, y, var, bgr = turn(d, y, var, bgr)
        q = (two_pi / d.astype(np.float64)).astype(np.float32)  # d -> Q
        q, y, var, bgr = turn(q, y, var, bgr)
        s = (q.astype(np.float64) / two_pi).astype(np.float32)  # Q -> s
        d = np.float32(1.0) / s                             # s -> d
        d, y, var, bgr = turn(d, y, var, bgr)
        t = two * (np.arcsin(lam / (two * d)) * deg)        # d -> 2theta
        t, y, var, bgr = turn(t, y, var, bgr)
        return t, y, var, bgr

    best = 1e30
    for _ in range(7):
        t0 = time.thread_time()
        one_round(x, y, var, bgr)
        best = min(best, time.thread_time() - t0)
    print("round_ms %.4f" % (best * 1e3))


if __name__ == "__main__":
    main()
