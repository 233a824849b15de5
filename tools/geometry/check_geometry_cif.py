#!/usr/bin/python3
"""Reads the golden CIF geometry loops of the restraints-file writer back with gemmi.

tests/data/geometry/restraints_p21c.cif (after its banner line) is given a data block heading and parsed as
CIF 1.1; the script checks the symmetry loop, that every bond and angle row has its columns, that the
distances and angles are numbers with su, that the labels are known atoms and that each site symmetry code
is n_klm with n an operator of the loop. Run once when the golden file is made; nothing in the build or the
tests needs it.
"""
import os
import re
import sys

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "..", "tests", "data", "geometry", "restraints_p21c.cif")
LABELS = {"Fe1", "O1", "O2"}


def main():
    with open(GOLDEN) as f:
        text = "data_restraints\n" + "".join(f.readlines()[1:])
    block = gemmi.cif.read_string(text).sole_block()
    ops = list(block.find_loop("_symmetry_equiv_pos_as_xyz"))
    assert len(ops) == 4 and gemmi.cif.as_string(ops[0]) == "x,y,z", ops
    bonds = block.find("_geom_bond_", ["atom_site_label_1", "atom_site_label_2", "distance", "site_symmetry_2",
                                       "publ_flag"])
    angles = block.find("_geom_angle", ["_atom_site_label_1", "_atom_site_label_2", "_atom_site_label_3", "",
                                        "_site_symmetry_1", "_site_symmetry_3", "_publ_flag"])
    code = re.compile(r"^(\d+)_(\d)(\d)(\d)$")
    for row in bonds:
        assert row[0] in LABELS and row[1] in LABELS, list(row)
        assert re.match(r"^\d+\.\d+\(\d+\)$", row[2]) and gemmi.cif.as_number(row[2]) > 0, list(row)
        m = code.match(row[3])
        assert m and 1 <= int(m.group(1)) <= len(ops), list(row)
    for row in angles:
        assert all(row[i] in LABELS for i in range(3)), list(row)
        assert re.match(r"^\d+\.\d+\(\d+\)$", row[3]), list(row)
        for i in (4, 5):
            m = code.match(row[i])
            assert m and 1 <= int(m.group(1)) <= len(ops), list(row)
    print("gemmi reads", len(ops), "operators,", len(bonds), "bonds,", len(angles), "angles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
