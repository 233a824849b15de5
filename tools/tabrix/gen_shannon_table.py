#!/usr/bin/python3
"""Writes the calculator's Shannon radii table, or the test fixture of its radii.

Usage:
  /usr/bin/python3 tools/tabrix/gen_shannon_table.py > programs/tabrix/tables/Tabrix_Shannon_Table_values.cpp
  /usr/bin/python3 tools/tabrix/gen_shannon_table.py --fixture > tests/data/tabrix/physdata/shannon_pymatgen.txt

Source: python3-pymatgen, periodic_table.json, "Shannon radii" (Shannon, Acta Cryst. A32 (1976) 751), per element,
charge, coordination and spin. The rows, their order and their configuration texts are the table's own (ROWS
below). Rows the source does not hold:
- D+1 II: ionic radius -0.10, crystal radius = ionic + 0.14 (every cation row but N+5 III obeys it).
- OH-1 II: crystal 1.18, ionic 1.32.
- OH-1 III, IV, VI and RU+7 VI: no Debian source gives them; kept with their keys and marked as not available.
"""
import json
import os
import re
import sys

import pymatgen.core

# The rows in table order: ion (configuration) coordinations, with the spin after a coordination where it is told.
ROWS = """\
AC+3 (6p6) VI; AG+1 (4d10) II, IV, IVsq, V, VI, VIII; AG+2 (4d9) IVsq, VI; AG+3 (4d8) IVsq; AL+3 (2p6) IV, V, VI; AM+2 (5f7) VII, VIII, IX; AM+3 (5f6) VI, VIII; AM+4 (5f5) VI, VIII; AS+3 (4s2) VI; AS+5 (3d10) IV, VI; AT+7 (5d10) VI; AU+1 (5d10) VI; AU+3 (5d8) IVsq, VI; AU+5 (5d6) VI
B+3 (1s2) III, IV, VI; BA+2 (5p6) VI, VII, VIII, IX, X, XI, XII; BE+2 (1s2) III, IV, VI; BI+3 (6s2) V, VI, VIII; BI+5 (5d10) VI; BK+3 (5f8) VI; BK+4 (5f7) VI, VIII; BR-1 (4p6) VI; BR+3 (4p2) IVsq; BR+5 (4s2) IIIpy; BR+7 (3d10) IV, VI
C+4 (1s2) III, IV, VI; CA+2 (3p6) VI, VII, VIII, IX, X, XII; CD+2 (4d10) IV, V, VI, VII, VIII, XII; CE+3 (6s1) VI, VII, VIII, IX, X, XII; CE+4 (5p6) VI, VIII, X, XII; CF+3 (6d1) VI; CF+4 (5f8) VI, VIII; CL-1 (3p6) VI; CL+5 (3s2) IIIpy; CL+7 (2p6) IV, VI; CM+3 (5f7) VI; CM+4 (5f6) VI, VIII; CO+2 (3d7) IV HS, V, VI LS, VI HS, VIII; CO+3 (3d6) VI LS, VI HS; CO+4 (3d5) IV, VI HS; CR+2 (3d4) VI LS, VI HS; CR+3 (3d3) VI; CR+4 (3d2) IV, VI; CR+5 (3d1) IV, VI, VIII; CR+6 (3p6) IV, VI; CS+1 (5p6) VI, VIII, IX, X, XI, XII; CU+1 (3d10) II, IV, VI; CU+2 (3d9) IV, IVsq, V, VI; CU+3 (3d8) VI LS
D+1 (1s0) II; DY+2 (4f10) VI, VII, VIII; DY+3 (4f9) VI, VII, VIII, IX
ER+3 (4f11) VI, VII, VIII, IX; EU+2 (4f7) VI, VII, VIII, IX, X; EU+3 (4f6) VI, VII, VIII, IX
F-1 (2p6) II, III, IV, VI; F+7 (1s2) VI; FE+2 (3d6) IV HS, IVsq HS, VI LS, VI HS, VIII HS; FE+3 (3d5) IV HS, V, VI LS, VI HS, VIII HS; FE+4 (3d4) VI; FE+6 (3d2) IV; FR+1 (6p6) VI
GA+3 (3d10) IV, V, VI; GD+3 (4f7) VI, VII, VIII, IX; GE+2 (4s2) VI; GE+4 (3d10) IV, VI
H+1 (1s0) I, II; HF+4 (4f14) IV, VI, VII, VIII; HG+1 (6s1) III, VI; HG+2 (5d10) II, IV, VI, VIII; HO+3 (4f10) VI, VIII, IX, X
I-1 (5p6) VI; I+5 (5s2) IIIpy, VI; I+7 (4d10) IV, VI; IN+3 (4d10) IV, VI, VIII; IR+3 (5d6) VI; IR+4 (5d5) VI; IR+5 (5d4) VI
K+1 (3p6) IV, VI, VII, VIII, IX, X, XII
LA+3 (4d10) VI, VII, VIII, IX, X, XII; LI+1 (1s2) IV, VI, VIII; LU+3 (4f14) VI, VIII, IX
MG+2 (2p6) IV, V, VI, VIII; MN+2 (3d5) IV HS, V HS, VI LS, VI HS, VII HS, VIII; MN+3 (3d4) V, VI LS, VI HS; MN+4 (3d3) IV, VI; MN+5 (3d2) IV; MN+6 (3d1) IV; MN+7 (3p6) IV, VI; MO+3 (4d3) VI; MO+4 (4d2) VI; MO+5 (4d1) IV, VI; MO+6 (4p6) IV, V, VI, VII
N-3 (2p6) IV; N+3 (2s2) VI; N+5 (1s2) III, VI; NA+1 (2p6) IV, V, VI, VII, VIII, IX, XII; NB+3 (4d2) VI; NB+4 (4d1) VI, VIII; NB+5 (4p6) IV, VI, VII, VIII; ND+2 (4f4) VIII, IX; ND+3 (4f3) VI, VIII, IX, XII; NI+2 (3d8) IV, IVsq, V, VI; NI+3 (3d7) VI LS, VI HS; NI+4 (3d6) VI LS; NO+2 (5f14) VI; NP+2 (5f5) VI; NP+3 (5f4) VI; NP+4 (5f3) VI, VIII; NP+5 (5f2) VI; NP+6 (5f1) VI; NP+7 (6p6) VI
O-2 (2p6) II, III, IV, VI, VIII; OH-1 () II, III, IV, VI; OS+4 (5d4) VI; OS+5 (5d3) VI; OS+6 (5d2) V, VI; OS+7 (5d1) VI; OS+8 (5p6) IV
P+3 (3s2) VI; P+5 (2p6) IV, V, VI; PA+3 (5f2) VI; PA+4 (6d1) VI, VIII; PA+5 (6p6) VI, VIII, IX; PB+2 (6s2) IVpy, VI, VII, VIII, IX, X, XI, XII; PB+4 (4d10) IV, V, VI, VIII; PD+1 (4d9) II; PD+2 (4d8) IVsq, VI; PD+3 (4d7) VI; PD+4 (4d6) VI; PM+3 (4f4) VI, VIII, IX; PO+4 (6s2) VI, VIII; PO+6 (5d10) VI; PR+3 (4f2) VI, VIII, IX; PR+4 (4f1) VI, VIII; PT+2 (5d8) IVsq, VI; PT+4 (5d6) VI; PT+5 (5d5) VI; PU+3 (5f5) VI; PU+4 (5f4) VI, VIII; PU+5 (5f3) VI; PU+6 (5f2) VI
RA+2 (6p6) VIII, XII; RB+1 (4p6) VI, VII, VIII, IX, X, XI, XII, XIV; RE+4 (5d3) VI; RE+5 (5d2) VI; RE+6 (5d1) VI; RE+7 (5p6) IV, VI; RH+3 (4d6) VI; RH+4 (4d5) VI; RH+5 (5d4) VI; RU+3 (4d5) VI; RU+4 (4d4) VI; RU+5 (4d3) VI; RU+7 (4d1) VI; RU+8 (4p6) IV
S-2 (3p6) VI; S+4 (3s2) VI; S+6 (2p6) IV, VI; SB+3 (5s2) IVpy, V, VI; SB+5 (4d10) VI; SC+3 (3p6) VI, VIII; SE-2 (4p6) VI; SE+4 (4s2) VI; SE+6 (3d10) IV, VI; SI+4 (2p6) IV, VI; SM+2 (4f6) VII, VIII, IX; SM+3 (4f5) VI, VII, VIII, IX, XII; SN+4 (4d10) IV, V, VI, VII, VIII; SR+2 (4p6) VI, VII, VIII, IX, X, XII
TA+3 (5d2) VI; TA+4 (5d1) VI; TA+5 (5p6) VI, VII, VIII; TB+3 (4f8) VI, VII, VIII, IX; TB+4 (4f7) VI, VIII; TC+4 (4d3) VI; TC+5 (4d2) VI; TC+7 (4p6) IV, VI; TE-2 (5p6) VI; TE+4 (5s2) III, IV, VI; TE+6 (4d10) IV, VI; TH+4 (6p6) VI, VIII, IX, X, XI, XII; TI+2 (3d2) VI; TI+3 (3d1) VI; TI+4 (3p6) IV, V, VI, VIII; TL+1 (6s2) VI, VIII, XII; TL+3 (5d10) IV, VI, VIII; TM+2 (4f13) VI, VII; TM+3 (4f12) VI, VIII, IX
U+3 (5f3) VI; U+4 (5f2) VI, VII, VIII, IX, XII; U+5 (5f1) VI, VII; U+6 (6p6) II, IV, VI, VII, VIII
V+2 (3d3) VI; V+3 (3d2) VI; V+4 (3d1) V, VI, VIII; V+5 (3p6) IV, V, VI
W+4 (5d2) VI; W+5 (5d1) VI; W+6 (5p6) IV, V, VI
XE+8 (4d10) IV, VI
Y+3 (4p6) VI, VII, VIII, IX; YB+2 (4f14) VI, VII, VIII; YB+3 (4f13) VI, VII, VIII, IX
ZN+2 (3d10) IV, V, VI, VIII; ZR+4 (4p6) IV, V, VI, VII, VIII, IX
"""

OWN = {("D+1", "II", ""): (-0.10 + 0.14, -0.10), ("OH-1", "II", ""): (1.18, 1.32)}
NOT_AVAILABLE = {("OH-1", "III", ""), ("OH-1", "IV", ""), ("OH-1", "VI", ""), ("RU+7", "VI", "")}
SPIN = {"": "", "HS": "High Spin", "LS": "Low Spin"}


def rows():
    out = []
    for line in ROWS.splitlines():
        for part in line.split("; "):
            m = re.match(r"(\S+) \(([^)]*)\) (.*)$", part)
            for c in m[3].split(", "):
                w = c.split(" ")
                out.append((m[1], m[2], w[0], w[1] if len(w) > 1 else ""))
    assert len(out) == 495
    return out


def radii(table, ion, cn, sp):
    key = (ion, cn, sp)
    if key in NOT_AVAILABLE:
        return None
    if key in OWN:
        return OWN[key]
    m = re.match(r"([A-Z]+)([+-])(\d)$", ion)
    symbol = m[1][0] + m[1][1:].lower()
    charge = str(int(m[3]) * (-1 if m[2] == "-" else 1))
    r = table[symbol]["Shannon radii"][charge][cn.upper()][SPIN[sp]]
    return r["crystal_radius"], r["ionic_radius"]


def lit(x):
    t = repr(round(x, 3))
    return t + "f"


def main():
    path = os.path.join(os.path.dirname(pymatgen.core.__file__), "periodic_table.json")
    with open(path) as f:
        table = json.load(f)
    fixture = "--fixture" in sys.argv[1:]
    out = []
    if fixture:
        out.append("# Generated by tools/tabrix/gen_shannon_table.py --fixture from python3-pymatgen periodic_table.json\n"
                   "# (Shannon radii); D+1 II and OH-1 II as the generator's notes give them. Do not edit.\n"
                   "# row ion ec CN SP CR IR; '-' for a blank text, NA for radii no source holds.\n")
    else:
        out.append("// Generated by tools/tabrix/gen_shannon_table.py; do not edit. The Shannon radii (Acta Cryst. A32\n"
                   "// (1976) 751) from python3-pymatgen periodic_table.json, \"Shannon radii\"; D+1 II from its ionic radius\n"
                   "// -0.10 and the crystal radius 0.14 above it, OH-1 II as published (1.18, 1.32); OH-1 III, IV, VI and\n"
                   "// RU+7 VI are not in the source and stay marked as not available.\n"
                   "#include \"tables/Tabrix_Ion_Tables.hpp\"\n\n"
                   "namespace Tabrix_Ion_Tables::detail {\n\n"
                   "// ion, ec, CN, SP, CR, IR, radii known\n"
                   "const std::array<Shannon_Values, Shannon_Rows> Shannon_values = {{\n")
    for i, (ion, ec, cn, sp) in enumerate(rows(), 1):
        r = radii(table, ion, cn, sp)
        if fixture:
            cr, ir = ("NA", "NA") if r is None else ("%g" % round(r[0], 3), "%g" % round(r[1], 3))
            out.append("%d %s %s %s %s %s %s\n" % (i, ion, ec or "-", cn, sp or "-", cr, ir))
        else:
            cr, ir, known = ("0.0f", "0.0f", "false") if r is None else (lit(r[0]), lit(r[1]), "true")
            out.append('    {"%s", "%s", "%s", "%s", %s, %s, %s},  // %d\n' % (ion, ec, cn, sp, cr, ir, known, i))
    if not fixture:
        out.append("}};\n\n}  // namespace Tabrix_Ion_Tables::detail\n")
    print("".join(out), end="")


if __name__ == "__main__":
    main()
