#!/usr/bin/python3
"""The scipy peer of bench_strucvue_hull_bench: scipy.spatial.ConvexHull (qhull) called from Python on the same
point sets as the viewer's hull.

Run by the benchmark itself (never by a shell) as  strucvue_hull_peer.py FILE, FILE the sets the benchmark wrote: for
each set an int32 count n, then n x 3 float32 coordinates. Each round builds the hull of every set in turn, the
interpreter's per-call overhead included. Prints  round_ms X sets N facets F: the fastest of three rounds by the
thread's CPU time, the number of sets and the facets of the last round.
"""
import sys
import time

import numpy as np
from scipy.spatial import ConvexHull


def read_sets(name):
    raw = open(name, "rb").read()
    sets, at = [], 0
    while at < len(raw):
        n = int(np.frombuffer(raw, dtype=np.int32, count=1, offset=at)[0])
        at += 4
        sets.append(np.frombuffer(raw, dtype=np.float32, count=3 * n, offset=at).reshape(n, 3).astype(float))
        at += 12 * n
    return sets


def main():
    sets = read_sets(sys.argv[1])
    best, facets = 1e30, 0
    for _ in range(3):
        start = time.thread_time()
        facets = 0
        for p in sets:
            facets += len(ConvexHull(p).simplices)
        best = min(best, time.thread_time() - start)
    print(f"round_ms {best * 1e3:.4f} sets {len(sets)} facets {facets}")


main()
