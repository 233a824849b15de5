#!/usr/bin/python3
"""Writes the golden .qvl texts of the writer's tests, laid out here on their own, independently of the library.

Two hand-built structures, the same as the test builds:
  qvl_fe1_p21c.golden   the whole structure (title, cell line, space group, Fe1 and O1);
  qvl_atom_block.golden the atom block of five atoms without a cell: the 20-character label, the tensor lines
                        of beta, u_ij and b_ij atoms, value texts that fill or pass their 14 columns and a
                        negative value after a full field.
A value text is the value followed by its standard deviation in units of its last decimal: the decimals are
the multiplications by 10, in single precision, that bring the deviation to 2 or more; below 1e-7 the value
alone with five decimals. A non-negative value gets one blank in front. Each field is the text, trimmed,
left-justified in its width (16 on the cell line, 14 on atom and tensor lines) and never cut; a field whose
text starts with no blank gets one when the line before it ends in a character.

Needs numpy (Debian's python3-numpy). Run from the repository root:
    /usr/bin/python3 tools/structfiles/gen_qvl_golden.py
Neither the build nor the tests run it.
"""
import os

import numpy as np

DIR = os.path.join("tests", "data", "structfiles", "golden")
F = np.float32


def value_text(value, sigma):
    value, sigma = F(value), abs(F(sigma))
    if sigma < F(1.0e-7):
        t = "%.5f" % float(value)
    else:
        s, n = sigma, 0
        while s < F(2.0):
            s = F(s * F(10.0))
            n += 1
        isig = int(np.floor(float(s) + 0.5))
        t = "%.*f(%d)" % (n, float(value), isig)
    return t if t.startswith("-") else " " + t


def append(line, field):
    if line and line[-1] != " " and field and field[0] != " ":
        line += " "
    return line + field


def value_field(value, sigma, width):
    return value_text(value, sigma).ljust(width)


def fixed(value):
    return "%8.2f" % float(F(value))


def atom_block(atoms):
    if not atoms:
        return ["!  No atoms ..."]
    width = max([4] + [len(a["label"]) for a in atoms])
    out = ["!" + " " * (width + 2) + "Atom  Type     x/a           y/b           z/c           Biso          Occ"
           "           Spin    Charge    Info"]
    for a in atoms:
        line = "Atom   " + a["label"].rjust(width + 1) + "  " + a["symbol"].ljust(2) + "   "
        values = list(zip(a["xyz"], a["sxyz"])) + [(a["biso"], a["sbiso"]), (a["occ"], a["socc"])]
        for v, s in values:
            line = append(line, value_field(v, s, 14))
        line = append(line, fixed(a["moment"]))
        line = append(line, fixed(a["charge"]))
        line += "   # " + a["info"].ljust(40)
        out.append(line)
        kind = a.get("kind", "none") if a.get("aniso") else "none"
        if kind == "none":
            continue
        line = {"beta": "Beta   ", "u_ij": "U_ij  ", "b_ij": "B_ij  "}[kind]
        for v, s in zip(a["tensor"], a["stensor"]):
            line = append(line, value_field(v, s, 14))
        out.append(line)
    return out


def atom(label, symbol, xyz, sxyz=(0, 0, 0), biso=0, sbiso=0, occ=1, socc=0, moment=0, charge=0, info="None",
         **extra):
    a = dict(label=label, symbol=symbol, xyz=xyz, sxyz=sxyz, biso=biso, sbiso=sbiso, occ=occ, socc=socc,
             moment=moment, charge=charge, info=info)
    a.update(extra)
    return a


def structure_lines():
    cell = [(5.4321, 0.0003), (6.1230, 0.0004), (7.0000, 0.0005), (90, 0), (100.25, 0.02), (90, 0)]
    out = ["TITLE Fe1 and O1 in P 1 21/c 1",
           "!  Automatically generated QVL file (Write_QVL)",
           "!         a               b               c            alpha           beta            gamma"]
    line = "Cell "
    for v, s in cell:
        line = append(line, value_field(v, s, 16))
    out.append(line)
    out.append("!     Space Group # " + "%3d" % 14)
    out.append("Spgr  " + "P 1 21/c 1".ljust(20))
    out += atom_block([
        atom("Fe1", "Fe", (0.125, 0.125, 0.125), biso=0.35, sbiso=0.02, occ=1.0, charge=3, info="iron site"),
        atom("O1", "O", (0.0, 0.0, 0.0), (0, 0, 0), biso=0.5, occ=0.5, socc=0.01),
    ])
    return out


def atom_block_lines():
    return atom_block([
        atom("Fe1", "Fe", (0.1234567, -0.123456, 0.12345678), (0.0000012, 0.0000012, 0.00000012), biso=0.35,
             sbiso=0.02, charge=3, info="a value text of 15 characters"),
        atom("O1_apical_site_ABCDE", "O", (0.25, 0.0, -0.0625), (0.0003, 0, 0.00012), biso=0.0, occ=0.5,
             aniso=True, kind="beta", tensor=(0.0069, 0.0063, 0.0062, 0.0, 0.00107, -0.0004),
             stensor=(0.0002, 0.0002, 0.0003, 0.0, 0.00005, 0.0001)),
        atom("Cu2", "Cu", (0.5, 0.5, 0.0), occ=0.25, moment=4.5, charge=2, aniso=True, kind="u_ij",
             tensor=(0.01, 0.02, 0.03, 0.0, 0.005, 0.0), stensor=(0.001, 0.002, 0.003, 0.0, 0.0005, 0.0)),
        atom("Mn3", "Mn", (0.75, 0.25, 0.5), aniso=True, kind="b_ij", tensor=(0.8, 1.6, 2.4, 0.0, 0.4, 0.0),
             stensor=(0, 0, 0, 0, 0, 0)),
        atom("S4", "S", (0.1, 0.2, 0.3), (0.001, 0.002, 0.003), biso=1.25, sbiso=0.15, info="isotropic, u_ij kind"),
    ])


def write(name, what, lines):
    with open(os.path.join(DIR, name), "w") as f:
        f.write("# Generated by tools/structfiles/gen_qvl_golden.py: %s; the test compares the bytes after this "
                "line.\n" % what)
        for line in lines:
            f.write(line + "\n")


def main():
    os.makedirs(DIR, exist_ok=True)
    write("qvl_fe1_p21c.golden", "the structure Fe1 and O1 in P 1 21/c 1, written whole", structure_lines())
    write("qvl_atom_block.golden", "the atom block of five atoms, written without a cell", atom_block_lines())


if __name__ == "__main__":
    main()
