#!/usr/bin/python3
"""A developer's check of the calculator's CIF outputs: each file named is read by python3-gemmi and by iotbx.cif
(python3-cctbx), and its blocks, cell, atoms and loops are listed. The tests do not run it.

    /usr/bin/python3 tools/tabrix/check_cif.py import.cif tabrix_archive.cif tabrix_archive_hkl.cif archive_tabrix.cif
"""
import sys

import gemmi
import iotbx.cif


def check(name):
    doc = gemmi.cif.read_file(name)
    good = True
    for block in doc:
        labels = block.find_loop("_atom_site_label")
        aniso = block.find_loop("_atom_site_aniso_label")
        bonds = block.find_loop("_geom_bond_atom_site_label_1")
        angles = block.find_loop("_geom_angle_atom_site_label_1")
        missing = [a for a in list(aniso) + list(bonds) + list(angles) if labels and a not in list(labels)]
        print("%s: gemmi block %s, cell a %s, %d atoms, %d aniso, %d bonds, %d angles%s" % (
            name, block.name, block.find_value("_cell_length_a"), len(labels), len(aniso), len(bonds), len(angles),
            ", labels not in the atom loop: " + " ".join(missing) if missing else ""))
        good = good and not missing
    model = iotbx.cif.reader(file_path=name, strict=False).model()
    print("%s: iotbx blocks %s" % (name, ", ".join(model.keys())))
    return good


def main(names):
    ok = True
    for name in names:
        try:
            ok = check(name) and ok
        except Exception as error:  # the checker reports every file, whatever fails
            print("%s: %s" % (name, error))
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
