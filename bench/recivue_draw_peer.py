#!/usr/bin/python3
"""The Python peer of bench_recivue_draw_bench: numpy's index sort of the 3-D view's depths.

Run by the benchmark itself (never by a shell):
  recivue_draw_peer.py depth FILE   the file holds one real32 depth a line; np.argsort(kind="quicksort") of them.
      Prints  sort_ms X values N.
The fastest of seven calls by the process's CPU time. Without numpy it prints one line and exits with status 3.
"""
import sys
import time

try:
    import numpy as np
except ImportError:
    print("recivue_draw_peer: numpy is not importable by %s, skipped" % sys.executable)
    sys.exit(3)


def main():
    z = np.loadtxt(sys.argv[2], dtype=np.float32)
    best = None
    for _ in range(7):
        t0 = time.process_time()
        np.argsort(z, kind="quicksort")
        t = (time.process_time() - t0) * 1e3
        best = t if best is None else min(best, t)
    print("sort_ms %.4f values %d" % (best, len(z)))


if __name__ == "__main__":
    main()
