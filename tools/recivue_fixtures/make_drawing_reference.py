#!/usr/bin/python3
"""Plot positions of the c* plane's nodes of a triclinic cell for the viewer's plane drawing, by gemmi.

The cell 5.1 6.3 7.7 81 97 105, d_min 1 A: every node (h, k, 0) with 1/d <= 1 (gemmi.UnitCell.calculate_1_d2), its
Cartesian reciprocal vector r = F^T h from gemmi's fractionalisation matrix F, and its plot coordinates x = r . e1,
y = r . e2, e1 along a*, e2 the unit vector of b* less its part along e1 (the plane frame: x along the first basis
vector, y in the plane towards the second).

Writes tests/data/programs/recivue/drawing/triclinic_c_star.txt: a banner line "# ...", "cell a b c alpha beta gamma", "dmin D", then one
line a node "h k x y".

Run from the project's root: /usr/bin/python3 tools/recivue_fixtures/make_drawing_reference.py
"""
import math
import os

import gemmi
import numpy as np

OUT = "tests/data/programs/recivue/drawing"
CELL = (5.1, 6.3, 7.7, 81.0, 97.0, 105.0)
DMIN = 1.0


def main():
    os.makedirs(OUT, exist_ok=True)
    cell = gemmi.UnitCell(*CELL)
    f = np.array(cell.frac.mat.tolist())
    rec = lambda h: f.T @ np.array(h, dtype=float)
    a_star, b_star = rec((1, 0, 0)), rec((0, 1, 0))
    e1 = a_star / np.linalg.norm(a_star)
    e2 = b_star - (b_star @ e1) * e1
    e2 /= np.linalg.norm(e2)
    with open(os.path.join(OUT, "triclinic_c_star.txt"), "w") as out:
        out.write("# made by tools/recivue_fixtures/make_drawing_reference.py from gemmi's reciprocal metric\n")
        out.write("cell %s\n" % " ".join("%.4f" % v for v in CELL))
        out.write("dmin %.4f\n" % DMIN)
        for h in range(-12, 13):
            for k in range(-12, 13):
                if (h, k) == (0, 0):
                    continue
                inv_d = math.sqrt(cell.calculate_1_d2([h, k, 0]))
                if inv_d > 1.0 / DMIN:
                    continue
                r = rec((h, k, 0))
                assert abs(np.linalg.norm(r) - inv_d) < 1e-9
                out.write("%d %d %.8f %.8f\n" % (h, k, r @ e1, r @ e2))


if __name__ == "__main__":
    main()
