#!/usr/bin/python3
"""The cctbx peer of bench_plotvane_hkl_bench: the independent reflections of a cell and group down to a d-spacing,
their d-spacings, and their positions by numpy, as the HKL generation tool makes its marks.

Run by the benchmark itself (never by a shell) as  plotvane_hkl_peer.py CASE, CASE "cubic" (F m -3 m, a = 4.0 A,
2theta 5-150 degrees at lambda 1.5406: d_min = lambda / (2 sin 75 degrees), positions in 2theta) or "large"
(P b m n, 20 x 20 x 30 A, d_min = 0.5 A, positions in d). Each round is miller.build_set with anomalous_flag=False
and d_min, the d-spacings, a sort by them and the positions. Prints  round_ms X count N: the fastest of seven
rounds by the thread's CPU time (the machine may be shared), timed here, and the number of reflections.
"""
import math
import sys
import time

import numpy as np
from cctbx import crystal, miller


def main():
    case = sys.argv[1]
    if case == "cubic":
        cs = crystal.symmetry(unit_cell=(4.0, 4.0, 4.0, 90, 90, 90), space_group_symbol="F m -3 m")
        lam = 1.5406
        d_min = lam / (2.0 * math.sin(math.radians(75.0)))
    else:
        cs = crystal.symmetry(unit_cell=(20.0, 20.0, 30.0, 90, 90, 90), space_group_symbol="P b m n")
        lam = 0.0
        d_min = 0.5

    def one_round():
        ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
        d = ms.d_spacings().data().as_numpy_array()
        d = d[np.argsort(-d, kind="stable")]
        s = 0.5 / d
        pos = np.arcsin(lam * s) * 114.59155902616465 if lam > 0 else 0.5 / s
        return pos.size

    best = 1e30
    n = 0
    for _ in range(7):
        t0 = time.thread_time()
        n = one_round()
        best = min(best, time.thread_time() - t0)
    print("round_ms %.4f count %d" % (best * 1e3, n))


if __name__ == "__main__":
    main()
