#!/usr/bin/python3
"""The numpy peer of bench_plotvane_generic_bench.

Run by the benchmark itself (never by a shell) as
  plotvane_generic_peer.py FILE CURVES POINTS   numpy.loadtxt of the point lines of each block of a generic data file
                                               written by the benchmark (a header of HEADER lines, then per curve an
                                               opening line, the N_POINTS line, POINTS point lines and a closing line).
Prints  peer_ms X: the fastest of three runs, timed here.
"""
import sys
import time

import numpy as np

HEADER = 5


def read(path, curves, points):
    total = 0
    for c in range(curves):
        skip = HEADER + c * (points + 3) + 2
        block = np.loadtxt(path, skiprows=skip, max_rows=points)
        total += block.shape[0]
    return total


def main():
    path, curves, points = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    best = 1e30
    for _ in range(3):
        t = time.perf_counter()
        if read(path, curves, points) != curves * points:
            sys.exit("short read")
        best = min(best, time.perf_counter() - t)
    print("peer_ms %.3f" % (best * 1e3))


if __name__ == "__main__":
    main()
