#!/usr/bin/python3
"""Node counts of reciprocal planes for the viewer's plane list, by a numpy enumeration of the whole lattice.

For each case, the integer h in -30..30 with h . [uvw] = 0, other than 0 0 0, whose reciprocal length |B h| (B = O^-T
of cctbx.uctbx) is at most 1/d_min. Writes tests/data/programs/recivue/plane_counts.txt, one line a case:
"a b c alpha beta gamma  u1 u2  u v w  d_min  count" with the plane's basis u1, u2 as three integers each.

Run from the project's root: /usr/bin/python3 tools/recivue_fixtures/make_plane_reference.py
"""
import numpy as np
from cctbx import uctbx

OUT = "tests/data/programs/recivue/plane_counts.txt"
CUBIC = (5.0, 5.0, 5.0, 90.0, 90.0, 90.0)
TRICLINIC = (5.1, 6.3, 7.7, 81.0, 97.0, 105.0)
PLANES = [((1, 0, 0), (0, 1, 0), (0, 0, 1)),    # (001)
          ((1, -1, 0), (0, 0, 1), (1, 1, 0)),   # (110)
          ((1, 1, 0), (0, 0, 1), (1, -1, 0))]   # the [1 -1 0] zone


def main():
    r = np.arange(-30, 31)
    hkl = np.stack(np.meshgrid(r, r, r, indexing="ij"), axis=0).reshape(3, -1)
    with open(OUT, "w") as f:
        for cell, d_min in ((CUBIC, 0.83), (TRICLINIC, 0.91)):
            o = np.array(uctbx.unit_cell(cell).orthogonalization_matrix()).reshape(3, 3)
            s = np.linalg.norm(np.linalg.inv(o).T @ hkl, axis=0)
            for u1, u2, uvw in PLANES:
                zone = (np.array(uvw) @ hkl == 0) & hkl.any(axis=0)
                count = int(np.count_nonzero(zone & (s * d_min <= 1.0)))
                f.write("%s  %s %s  %s  %.2f  %d\n" % (" ".join("%g" % v for v in cell), " ".join(map(str, u1)),
                                                      " ".join(map(str, u2)), " ".join(map(str, uvw)), d_min, count))


if __name__ == "__main__":
    main()
