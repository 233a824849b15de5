#!/usr/bin/python3
"""Checks that the golden magnetic CIF files of tests/data/magnetic/mcif_golden/ parse as CIF with an
independent reader, python3-gemmi, and that every loop row has as many values as its loop has names.

Run from the repository root:  /usr/bin/python3 tools/magnetic_tables/check_mcif_golden.py
It prints one line per file and exits with status 1 when a file fails. Neither the build nor the tests
need it; its last result is kept in tests/data/magnetic/mcif_golden/README.md.
"""

import glob
import os
import sys

import gemmi

GOLDEN = os.path.join("tests", "data", "magnetic", "mcif_golden")


def check(path):
    doc = gemmi.cif.read_file(path)
    if len(doc) != 1:
        return "%d data blocks, expected 1" % len(doc)
    block = doc[0]
    loops = 0
    for item in block:
        if item.loop is not None:
            loop = item.loop
            loops += 1
            if loop.length() * loop.width() != len(loop.values):
                return "loop %s: %d values for %d names" % (loop.tags[0], len(loop.values), loop.width())
    for tag in ("_cell_length_a", "_space_group.magn_name_BNS", "_parent_space_group.name_H-M"):
        if block.find_value(tag) is None:
            return "no %s" % tag
    ops = block.find_values("_space_group_symop.magn_operation_xyz")
    return "ok: %d loops, %d operators, %d atom sites, %d moments" % (
        loops,
        len(ops),
        len(block.find_values("_atom_site_label")),
        len(block.find_values("_atom_site_moment_label")),
    )


def main():
    files = sorted(glob.glob(os.path.join(GOLDEN, "*.mcif")))
    if not files:
        print("no golden files under " + GOLDEN)
        return 1
    failed = False
    print("gemmi " + gemmi.__version__)
    for path in files:
        try:
            result = check(path)
        except Exception as e:  # gemmi reports a syntax error as an exception
            result = "parse error: %s" % e
        failed = failed or not result.startswith("ok")
        print("%s: %s" % (os.path.basename(path), result))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
