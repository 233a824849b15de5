#!/usr/bin/python3
"""The numpy peer of bench_strucvue_scene_bench: the exhaustive bond search of the viewer, the same set of
distances evaluated by numpy, vectorised over every combination of first position, cell shift and second position
of each pair of atoms.

Run by the benchmark itself (never by a shell) as  strucvue_scene_peer.py CASE, CASE "quartz" (alpha-quartz in
P 32 2 1, CONN Si O 1.5 1.7) or "fm3m" (twenty oxygen sites at general positions of F m -3 m, a = 40 A, CONN O O
2.4 2.8). The images of each site (gemmi's operations, wrapped) are made before the clock starts. Each round is,
for every pair of atoms the viewer searches (j up to i for one species), the difference vectors p1 - p2 - t, their
Cartesian form, their lengths and the test of the range and of 0.01 A (p2 up to p1 within one atom), and the count
of the bonds kept. Prints  round_ms X count N: the fastest of five rounds by the thread's CPU time, and the bonds.
"""
import sys
import time

import gemmi
import numpy as np


def sites(case):
    if case == "quartz":
        cell = gemmi.UnitCell(4.9134, 4.9134, 5.4052, 90, 90, 120)
        return cell, "P 32 2 1", [(0.4697, 0.0, 2.0 / 3.0)], [(0.4135, 0.2669, 0.1191 + 2.0 / 3.0)], 1.5, 1.7
    cell = gemmi.UnitCell(40, 40, 40, 90, 90, 90)
    oxygens = [((0.05 + 0.043 * k) % 1.0, (0.11 + 0.037 * k) % 1.0, (0.17 + 0.029 * k) % 1.0) for k in range(20)]
    return cell, "F m -3 m", oxygens, None, 2.4, 2.8


def images(sg, p):
    out = []
    for op in sg.operations():
        q = np.array(op.apply_to_xyz(list(p))) % 1.0
        if not any(np.sum(np.abs(q - e)) < 2e-4 for e in out):
            out.append(q)
    return np.array(out, dtype=np.float32)


def main():
    cell, symbol, first, second, dmin, dmax = sites(sys.argv[1])
    sg = gemmi.SpaceGroup(symbol)
    m = np.array(cell.orth.mat.tolist(), dtype=np.float32)
    one = [images(sg, p) for p in first]
    two = one if second is None else [images(sg, p) for p in second]
    same = second is None
    shifts = np.array([(a, b, c) for a in (-1, 0, 1) for b in (-1, 0, 1) for c in (-1, 0, 1)], dtype=np.float32)

    def one_round():
        count = 0
        for i, p in enumerate(one):
            for j in range(i + 1 if same else len(two)):
                q = two[j]
                d = p[:, None, None, :] - q[None, None, :, :] - shifts[None, :, None, :]
                c = d @ m.T
                length = np.sqrt(np.einsum("...k,...k->...", c, c))
                keep = (length >= dmin) & (length <= dmax) & (length > 0.01)
                if same and i == j:
                    keep &= np.tril(np.ones((len(p), len(q)), dtype=bool))[:, None, :]
                count += int(np.count_nonzero(keep))
        return count

    best = None
    count = 0
    for _ in range(5):
        start = time.thread_time()
        count = one_round()
        spent = time.thread_time() - start
        best = spent if best is None else min(best, spent)
    print(f"round_ms {best * 1e3:.3f} count {count}")


main()
