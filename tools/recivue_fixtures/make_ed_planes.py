#!/usr/bin/python3
"""Electron-diffraction tilt series of known crystals for the viewer's cell search, by cctbx and spglib.

For each crystal the reciprocal basis comes from cctbx.uctbx (B = O^-T); the tilt axis is a common reciprocal row r,
and every plane is a zone [uvw] with [uvw] . r = 0: its net is spanned by r and the shortest lattice node u2 of the
zone that makes a primitive pair with r (the allowed nodes only, for the centred cell). Per plane: |r|, |u2|, their
angle and the turn of the plane about r (the angle of u2's component normal to r, from that of the first plane).
The reference cell is spglib.niggli_reduce of the true direct basis.

Writes tests/data/programs/recivue/ed_planes/CASE.txt: "niggli a b c alpha beta gamma", "kind TEXT" (the lattice the
search must name, or "-"), then one line a plane "u1 u2 angle ref  u v w". Cases: an orthorhombic 5.2 x 7.3 x 9.1
cell about a*, a monoclinic P 21/c cell about b*, and an F-centred cube of 5.43 A about (111), its nodes of one
parity, so that only its primitive lattice is seen.

Run from the project's root: /usr/bin/python3 tools/recivue_fixtures/make_ed_planes.py
"""
import math
import os
from itertools import product

import numpy as np
import spglib
from cctbx import uctbx

OUT = "tests/data/programs/recivue/ed_planes"
CASES = [
    ("orthorhombic", (5.2, 7.3, 9.1, 90, 90, 90), (1, 0, 0), False, "-",
     [(0, 0, 1), (0, 1, 0), (0, 1, 1), (0, 1, -1), (0, 1, 2), (0, 2, 1), (0, 1, -2)]),
    ("monoclinic", (5.012, 6.304, 7.528, 90, 101.35, 90), (0, 1, 0), False, "-",
     [(1, 0, 0), (0, 0, 1), (1, 0, 1), (1, 0, -1), (1, 0, 2), (2, 0, 1), (1, 0, -2)]),
    ("f_cubic", (5.43, 5.43, 5.43, 90, 90, 90), (1, 1, 1), True, "Cubic, F-centred cell",
     [(1, -1, 0), (1, 0, -1), (0, 1, -1), (1, 1, -2), (1, -2, 1), (-2, 1, 1), (2, -3, 1)]),
]


def allowed(h, centred):
    return not centred or (h[0] % 2 == h[1] % 2 == h[2] % 2)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, cell, row, centred, kind, zones in CASES:
        uc = uctbx.unit_cell(cell)
        o = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
        b = np.linalg.inv(o).T
        lattice = (o.T, [[0, 0, 0]], [1])
        reduced = spglib.niggli_reduce(o.T)
        lengths = [np.linalg.norm(v) for v in reduced]
        ang = [math.degrees(math.acos(np.dot(reduced[i], reduced[j]) / lengths[i] / lengths[j]))
               for i, j in ((1, 2), (0, 2), (0, 1))]
        if centred:
            # The F lattice's primitive cell: its Niggli form is that of (0 1/2 1/2), (1/2 0 1/2), (1/2 1/2 0).
            prim = 0.5 * np.array([[0, 1, 1], [1, 0, 1], [1, 1, 0]]) @ o.T
            reduced = spglib.niggli_reduce(prim)
            lengths = [np.linalg.norm(v) for v in reduced]
            ang = [math.degrees(math.acos(np.dot(reduced[i], reduced[j]) / lengths[i] / lengths[j]))
                   for i, j in ((1, 2), (0, 2), (0, 1))]
        del lattice
        r = b @ np.array(row, dtype=float)
        rhat = r / np.linalg.norm(r)
        ey = None
        lines = []
        for uvw in zones:
            assert np.dot(uvw, row) == 0
            nodes = [h for h in product(range(-6, 7), repeat=3)
                     if any(h) and np.dot(h, uvw) == 0 and allowed(h, centred)]
            areas = [(np.linalg.norm(np.cross(r, b @ np.array(h, dtype=float))), h) for h in nodes]
            a0 = min(a for a, _ in areas if a > 1e-9)
            u2 = min((h for a, h in areas if abs(a - a0) < 1e-9 * max(a0, 1)),
                     key=lambda h: (np.linalg.norm(b @ np.array(h, dtype=float)), h))
            v2 = b @ np.array(u2, dtype=float)
            perp = v2 - np.dot(v2, rhat) * rhat
            if ey is None:
                ey = perp / np.linalg.norm(perp)
                ez = np.cross(rhat, ey)
            ref = math.degrees(math.atan2(np.dot(perp, ez), np.dot(perp, ey)))
            gamma = math.degrees(math.acos(np.dot(r, v2) / np.linalg.norm(r) / np.linalg.norm(v2)))
            lines.append("%.7f %.7f %.5f %.5f  %d %d %d\n" % ((np.linalg.norm(r), np.linalg.norm(v2), gamma, ref) + tuple(uvw)))
        with open(os.path.join(OUT, name + ".txt"), "w") as f:
            f.write("niggli %s\n" % " ".join("%.5f" % v for v in lengths + ang))
            f.write("kind %s\n" % kind)
            f.writelines(lines)


if __name__ == "__main__":
    main()
