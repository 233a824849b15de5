#!/usr/bin/python3
"""Reference reciprocal lengths and angles for the viewer's reciprocal-to-Cartesian frame, by gemmi and cctbx.

Writes tests/data/programs/recivue/frame/reference.txt: per cell a line "cell a b c alpha beta gamma", then 200
lines "h k l inv_d cos" for fixed random nonzero h (components -6..6): inv_d = 1/d from gemmi.UnitCell
.calculate_1_d2, cos the cosine of the angle between h and the next line's h (the last with the first) from
cctbx.uctbx.unit_cell.reciprocal_space_vector; the two libraries' 1/d are checked against each other first. "end"
closes each cell.

Run from the project's root: /usr/bin/python3 tools/recivue_fixtures/make_frame_reference.py
"""
import math
import os
import random

import gemmi
from cctbx import uctbx

OUT = "tests/data/programs/recivue/frame"
CELLS = [
    (5.1, 6.3, 7.7, 81.0, 97.0, 105.0),   # triclinic
    (4.9, 4.9, 5.4, 90.0, 90.0, 120.0),   # hexagonal
    (6.0, 6.0, 6.0, 80.0, 80.0, 80.0),    # rhombohedral, c* on the negative-y side
]


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(135)
    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        for p in CELLS:
            g = gemmi.UnitCell(*p)
            c = uctbx.unit_cell(p)
            hs = []
            while len(hs) < 200:
                h = tuple(rng.randint(-6, 6) for _ in range(3))
                if h != (0, 0, 0):
                    hs.append(h)
            f.write("cell %s\n" % " ".join("%.4f" % v for v in p))
            for i, h in enumerate(hs):
                inv_d = math.sqrt(g.calculate_1_d2(list(h)))
                u = c.reciprocal_space_vector(h)
                assert abs(math.sqrt(sum(x * x for x in u)) - inv_d) < 1e-9 * inv_d
                v = c.reciprocal_space_vector(hs[(i + 1) % len(hs)])
                cos = sum(a * b for a, b in zip(u, v)) / math.sqrt(sum(a * a for a in u) * sum(b * b for b in v))
                f.write("%d %d %d %.10f %.10f\n" % (h + (inv_d, cos)))
            f.write("end\n")


if __name__ == "__main__":
    main()
