#!/usr/bin/python3
"""Reads the golden PDB files of the exports back with gemmi and checks what a viewer would rebuild from them.

For each file: the cell and space group of CRYST1, every atom's element, and the positions, which must be the
orbit of the given sites under gemmi's own operators of the group (as a set, modulo lattice translations, within
0.001), placed where the SCALE records say (the fractional coordinates from SCALE and from CRYST1 agree).
Run once when the golden files are made; nothing in the build or the tests needs it.
"""
import os
import sys

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "..", "tests", "data", "structfiles", "golden")

# file, cell, group, element, the sites of the asymmetric unit
CASES = [
    ("pdb_fe_3c_pm-3m.pdb", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), "P m -3 m", "Fe", [(0.0, 0.5, 0.5)]),
    ("pdb_fe_2c_p63mmc.pdb", (2.5, 2.5, 4.0, 90.0, 90.0, 120.0), "P 63/m m c", "Fe", [(0.3333, 0.6667, 0.25)]),
    # Numbers too large for their decimals, which give up decimals in their columns.
    ("pdb_fe_large_cell_p-1.pdb", (100000.0, 5000.0, 12000.0, 90.0, 90.0, 120.0), "P -1", "Fe",
     [(0.9, 0.1, 0.95), (0.01, 0.99, 0.5)]),
]


def same_site(p, q, tol=1e-3):
    return all(abs((a - b) - round(a - b)) < tol for a, b in zip(p, q))


def orbit(group, site):
    kept = []
    for op in group.operations():
        y = [v % 1.0 for v in op.apply_to_xyz(list(site))]
        if not any(same_site(y, k) for k in kept):
            kept.append(y)
    return kept


def check(name, cell, symbol, element, sites):
    with open(os.path.join(GOLDEN, name)) as f:
        text = "".join(f.readlines()[1:])  # the banner line
    st = gemmi.read_pdb_string(text)
    problems = []
    got_cell = (st.cell.a, st.cell.b, st.cell.c, st.cell.alpha, st.cell.beta, st.cell.gamma)
    if any(abs(a - b) > 1e-3 for a, b in zip(got_cell, cell)):
        problems.append("cell %s" % (got_cell,))
    group = gemmi.SpaceGroup(symbol)
    if st.spacegroup_hm.replace(" ", "") != symbol.replace(" ", ""):
        problems.append("group %r" % st.spacegroup_hm)
    atoms = [a for res in st[0][0] for a in res] if len(st) and len(st[0]) else []
    expected = [p for site in sites for p in orbit(group, site)]
    if len(atoms) != len(expected):
        problems.append("%d atoms, %d expected" % (len(atoms), len(expected)))
    for a in atoms:
        if a.element.name != element:
            problems.append("element %s" % a.element.name)
        frac = st.cell.fractionalize(a.pos)
        if not any(same_site([frac.x, frac.y, frac.z], e, 2e-3) for e in expected):
            problems.append("atom at %s not in the orbit" % ([round(v, 4) for v in (frac.x, frac.y, frac.z)],))
    # The SCALE records give the fractional coordinates of the cell rebuilt from CRYST1 alone.
    rebuilt = gemmi.UnitCell(*cell)
    scale = [[float(v) for v in l[10:40].split()] for l in text.splitlines() if l.startswith("SCALE")]
    for a in atoms:
        p = [a.pos.x, a.pos.y, a.pos.z]
        f1 = rebuilt.fractionalize(a.pos)
        f2 = [sum(scale[i][j] * p[j] for j in range(3)) for i in range(3)]
        # SCALE's six decimals are PDB's: in a long cell their rounding moves a far atom by more than 2e-3.
        if not same_site([f1.x, f1.y, f1.z], f2, 2e-3 + 5e-7 * sum(abs(v) for v in p)):
            problems.append("SCALE and CRYST1 disagree")
    print("%-24s %s" % (name, "ok (%d atoms)" % len(atoms) if not problems else "; ".join(problems)))
    return not problems


def main():
    print("gemmi " + gemmi.__version__)
    ok = all([check(*c) for c in CASES])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
