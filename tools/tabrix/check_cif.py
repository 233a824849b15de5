#!/usr/bin/python3
"""Reads CIF files that the calculator wrote (tabrix.cif, P4P.cif ...) with two independent CIF readers, gemmi
and iotbx.cif (Debian's python3-gemmi and python3-cctbx), and says what each found: a developer's check that the
blocks parse outside the suite. The tests need no Python.

Usage: /usr/bin/python3 tools/tabrix/check_cif.py tabrix.cif [more.cif ...]
Exit status 0 when every file reads in both readers, 1 otherwise.
"""
import sys

CELL = ["_cell_length_a", "_cell_length_b", "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume"]


def check_gemmi(path):
    import gemmi
    doc = gemmi.cif.read_file(path)
    for block in doc:
        cell = [block.find_value(t) for t in CELL]
        group = block.find_value("_space_group_name_H-M_alt")
        atoms = block.find_values("_atom_site_label")
        ops = block.find_values("_space_group_symop_operation_xyz")
        if len(ops) == 0:
            ops = block.find_values("_symmetry_equiv_pos_as_xyz")
        print(f"  gemmi:  data_{block.name}: cell {cell}, group {group}, "
              f"{len(ops)} operators, {len(atoms)} atoms")


def check_iotbx(path):
    import iotbx.cif
    model = iotbx.cif.reader(file_path=path, strict=False).model()
    for name, block in model.items():
        cell = [block.get(t) for t in CELL]
        atoms = block.get("_atom_site_label")
        print(f"  iotbx:  data_{name}: cell {cell}, {0 if atoms is None else len(atoms)} atoms")


def main(paths):
    if not paths:
        print(__doc__.strip())
        return 1
    failed = False
    for path in paths:
        print(path)
        for check in (check_gemmi, check_iotbx):
            try:
                check(path)
            except Exception as error:  # a reader's own error names the line
                print(f"  {check.__name__[6:]}: FAILED: {error}")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
