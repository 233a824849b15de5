#!/usr/bin/python3
"""Generates the constant data of the bond-valence tables.

Run with Debian's /usr/bin/python3 (package python3-periodictable):

    /usr/bin/python3 tools/bond_valence/gen_bv_tables.py lib/bond_valence

No Debian package holds the published per-ion bond-valence tables, so the sources hold only
the values entered here by hand from the suite's printed rows (PRINTED_* below); every other
cell is written as "no parameter" or carries the "not transcribed" mark, and the banner of each
generated source says which.  Atomic numbers and atomic weights of the ion table come from
periodictable where no printed row gives them.
"""
import sys
import os
import numpy as np
import periodictable as pt

OUT = sys.argv[1] if len(sys.argv) > 1 else "lib/bond_valence"
GEN = "tools/bond_valence/gen_bv_tables.py"

ANIONS = ["O-2 ", "F-1 ", "CL-1", "BR-1", "I-1 ", "S-2 ", "SE-2", "TE-2", "N-3 ", "P-3 ", "AS-3",
          "H-1 ", "O-1 ", "SE-1"]
COL = {a.strip(): j + 1 for j, a in enumerate(ANIONS)}


def f32(x):
    """Shortest text that reads back as the same 32-bit real, as a C++ float literal."""
    s = x if isinstance(x, str) else np.format_float_positional(np.float32(x), unique=True, trim='-')
    if "." not in s and "e" not in s:
        s += ".0"
    if s.endswith("."):
        s += "0"
    return s + "f"


def key4(k):
    return (k + "    ")[:4]


# ---------------------------------------------------------------- bond-valence parameter table
BV_KEYS = [
    'AC+3', 'AG+1', 'AG+2', 'AG+3', 'AG+9', 'AL+3', 'AM+3', 'AM+4', 'AM+5', 'AM+6', 'AS+2', 'AS+3',
    'AS+5', 'AU+1', 'AU+3', 'AU+5', 'AU+9', 'B+3 ', 'BA+2', 'BE+2', 'BI+2', 'BI+3', 'BI+5', 'BI+9',
    'BK+3', 'BK+4', 'BR+3', 'BR+5', 'BR+7', 'C+2 ', 'C+4 ', 'C+9 ', 'CA+2', 'CD+2', 'CE+3', 'CE+4',
    'CE+9', 'CF+3', 'CF+4', 'CL+3', 'CL+5', 'CL+7', 'CF+3', 'CM+3', 'CM+4', 'CO+1', 'CO+2', 'CO+3',
    'CO+4', 'CO+9', 'CR+2', 'CR+3', 'CR+4', 'CR+5', 'CR+6', 'CR+9', 'CS+1', 'CU+1', 'CU+2', 'CU+3',
    'DY+2', 'DY+3', 'DY+9', 'ER+2', 'ER+3', 'ER+9', 'ES+3', 'EU+2', 'EU+3', 'EU+9', 'FE+2', 'FE+3',
    'FE+4', 'FE+6', 'FE+9', 'GA+1', 'GA+3', 'GA+9', 'GD+2', 'GD+3', 'GD+9', 'GE+4', 'GE+9', 'H+1 ',
    'HF+3', 'HF+4', 'HF+9', 'HG+1', 'HG+2', 'HG+9', 'HO+3', 'HO+9', 'I+1 ', 'I+3 ', 'I+5 ', 'I+7 ',
    'IN+1', 'IN+3', 'IN+9', 'IR+4', 'IR+5', 'IR+9', 'K+1 ', 'KR+2', 'LA+3', 'LI+1', 'LU+3', 'MG+2',
    'MN+2', 'MN+3', 'MN+4', 'MN+6', 'MN+7', 'MN+9', 'MO+3', 'MO+4', 'MO+5', 'MO+6', 'MO+9', 'N+3 ',
    'N+5 ', 'NA+1', 'NB+3', 'NB+4', 'NB+5', 'NB+9', 'ND+2', 'ND+3', 'NH+1', 'NI+2', 'NI+3', 'NI+4',
    'NI+9', 'NP+3', 'NP+4', 'NP+5', 'NP+6', 'NP+7', 'O+2 ', 'OS+4', 'OS+5', 'OS+6', 'OS+8', 'P+3 ',
    'P+4 ', 'P+5 ', 'P+9 ', 'PA+4', 'PA+5', 'PB+2', 'PB+4', 'PB+9', 'PD+2', 'PD+4', 'PD+9', 'PM+3',
    'PO+4', 'PR+3', 'PT+2', 'PT+3', 'PT+4', 'PT+9', 'PU+3', 'PU+4', 'PU+5', 'PU+6', 'PU+7', 'RB+1',
    'RE+1', 'RE+3', 'RE+4', 'RE+5', 'RE+6', 'RE+7', 'RE+9', 'RH+3', 'RH+4', 'RH+5', 'RH+9', 'RU+2',
    'RU+3', 'RU+4', 'RU+5', 'RU+6', 'RU+7', 'RU+9', 'S+2 ', 'S+4 ', 'S+6 ', 'S+9 ', 'SB+3', 'SB+5',
    'SB+9', 'SC+3', 'SE+2', 'SE+4', 'SE+6', 'SE+9', 'SI+4', 'SM+3', 'SN+2', 'SN+3', 'SN+4', 'SN+9',
    'SR+2', 'TA+4', 'TA+5', 'TA+9', 'TB+3', 'TC+4', 'TC+7', 'TE+4', 'TE+6', 'TE+9', 'TH+4', 'TI+2',
    'TI+3', 'TI+4', 'TI+9', 'TL+1', 'TL+3', 'TL+9', 'TM+3', 'U+2 ', 'U+3 ', 'U+4 ', 'U+5 ', 'U+6 ',
    'U+9 ', 'V+1 ', 'V+2 ', 'V+3 ', 'V+4 ', 'V+5 ', 'V+9 ', 'W+5 ', 'W+6 ', 'W+9 ', 'XE+2', 'XE+4',
    'XE+6', 'XE+8', 'Y+3 ', 'YB+3', 'ZN+2', 'ZR+2', 'ZR+4',
]

# Entries printed whole: entry number, key, and "anion d0 B0 ref" for every cell with a parameter.
PRINTED_BV = [
    (1, "AC+3", "O-2 2.24 0.37 2; F-1 2.13 0.37 2; CL-1 2.63 0.37 2; BR-1 2.75 0.4 16"),
    (3, "AG+2", "F-1 1.79 0.37 5"),
    (6, "AL+3", "O-2 1.62 0.37 5; F-1 1.545 0.37 1; CL-1 2.032 0.37 1; BR-1 2.2 0.37 2; I-1 2.41 0.37 2; "
                "S-2 2.21 0.37 5; SE-2 2.27 0.37 2; TE-2 2.48 0.37 2; N-3 1.79 0.37 2; P-3 2.24 0.37 2; "
                "AS-3 2.3 0.37 2; H-1 1.45 0.37 2"),
    (38, "CF+3", "O-2 2.07 0.37 2; F-1 1.95 0.37 2; CL-1 2.45 0.37 2; BR-1 2.55 0.4 16"),
    (43, "CF+3", "CL-1 2.45 0.37 2"),
    (71, "FE+2", "O-2 1.734 0.37 1; F-1 1.65 0.37 2; CL-1 2.06 0.37 2; BR-1 2.21 0.35 5; I-1 2.47 0.35 5; "
                 "S-2 2.12 0.37 5; N-3 1.769 0.37 10"),
    (72, "FE+3", "O-2 1.759 0.37 1; F-1 1.679 0.37 1; CL-1 2.09 0.37 2; S-2 2.149 0.37 1; N-3 1.815 0.37 10"),
    (73, "FE+4", "S-2 2.23 0.35 5"),
    (74, "FE+6", "O-2 1.76 0.35 5"),
    (75, "FE+9", "O-2 1.74 0.38 15; BR-1 2.26 0.37 2; I-1 2.47 0.37 2; S-2 2.16 0.37 2; SE-2 2.28 0.37 2; "
                 "TE-2 2.53 0.37 2; N-3 1.86 0.37 2; P-3 2.27 0.37 2; AS-3 2.35 0.37 2; H-1 1.53 0.37 2"),
    (76, "GA+1", "SE-1 2.55 0.37 5"),
    (84, "H+1 ", "O-2 0.569 0.94 5; F-1 0.70779 0.558 34"),
    (129, "NH+1", "O-2 2.226 0.37 19; F-1 2.129 0.37 19; CL-1 2.619 0.37 19"),
    (139, "O+2 ", "O-2 1.5 0.35 5"),
    (150, "PB+2", "O-2 1.963 0.49 17; F-1 2.03 0.37 2; CL-1 2.53 0.37 2; BR-1 2.68 0.37 5; I-1 2.83 0.37 5; "
                  "S-2 2.541 0.37 1; SE-2 2.69 0.37 5; N-3 2.18 0.4 5"),
    (158, "PR+3", "O-2 2.138 0.37 1; F-1 2.022 0.37 2; CL-1 2.5 0.37 2; BR-1 2.67 0.37 2; I-1 2.89 0.37 2; "
                  "S-2 2.6 0.37 2; TE-2 2.9 0.37 2; N-3 2.3 0.37 2; P-3 2.68 0.37 2; AS-3 2.75 0.37 2; "
                  "H-1 2.02 0.37 2; SE-1 2.72 0.37 2"),
    (219, "TI+9", "O-2 1.79 0.37 11; CL-1 2.184 0.37 11; BR-1 2.32 0.37 2; I-1 2.54 0.37 2; S-2 2.24 0.37 2; "
                  "SE-2 2.38 0.37 2; TE-2 2.6 0.37 2; N-3 1.93 0.37 2; P-3 2.36 0.37 2; AS-3 2.42 0.37 2; "
                  "H-1 1.61 0.37 2"),
    (224, "U+2 ", "O-1 2.08 0.37 5"),
    (228, "U+6 ", "O-2 2.051 0.519 18; F-1 1.98 0.4 16; CL-1 2.42 0.4 16; N-3 1.93 0.35 5"),
]
# Printed d0 values outside those entries whose reference is not printed (CS+1 with I-1, 3.18, the
# largest d0) are left out: a cell without its reference would cite a wrong source.

# ---------------------------------------------------------------- ion species table
SPECIES_KEYS = [
    'H+1 ', 'HX+1', 'D+1 ', 'LI+1', 'BE+2', 'B+3 ', 'C+4 ', 'C+2 ', 'N+5 ', 'N+3 ', 'N-3 ', 'O-2 ',
    'OX-2', 'O+6 ', 'F-1 ', 'NA+1', 'MG+2', 'AL+3', 'SI+4', 'P+5 ', 'P+3 ', 'S-2 ', 'S+6 ', 'S+4 ',
    'CL+7', 'CL+5', 'CL+3', 'CL-1', 'AR-0', 'K+1 ', 'CA+2', 'SC+3', 'TI+4', 'TI+3', 'TI+2', 'V+5 ',
    'V+4 ', 'V+3 ', 'V+2 ', 'CR+6', 'CR+4', 'CR+3', 'CR+2', 'CR+5', 'MN+7', 'MN+6', 'MN+5', 'MN+4',
    'MN+3', 'MN+2', 'FE+3', 'FE+2', 'FE+4', 'CO+3', 'CO+4', 'CO+2', 'CO+1', 'NI+2', 'NI+4', 'NI+3',
    'CU+2', 'CU+3', 'CU+1', 'ZN+2', 'GA+3', 'GA+1', 'GE+4', 'GE+2', 'AS+5', 'AS+3', 'SE+6', 'SE+4',
    'SE-2', 'BR+7', 'BR+5', 'BR-1', 'KR-0', 'RB+1', 'SR+2', 'Y+3 ', 'ZR+4', 'ZR+3', 'ZR+2', 'NB+5',
    'NB+4', 'NB+3', 'NB+2', 'MO+6', 'MO+5', 'MO+4', 'MO+3', 'MO+2', 'TC+7', 'TC+4', 'RU+6', 'RU+5',
    'RU+4', 'RU+3', 'RH+4', 'RH+3', 'PD+2', 'PD+4', 'AG+1', 'AG+3', 'AG+2', 'CD+2', 'IN+3', 'IN+1',
    'SN+4', 'SN+2', 'SB+5', 'SB+3', 'TE+6', 'TE+4', 'TE+2', 'TE-2', 'I+7 ', 'I+5 ', 'I-1 ', 'XE+6',
    'XE+4', 'XE+2', 'CS+1', 'BA+2', 'LA+3', 'CE+4', 'CE+3', 'PR+3', 'ND+3', 'SM+3', 'EU+3', 'EU+2',
    'GD+3', 'TB+3', 'TB+4', 'DY+3', 'HO+3', 'ER+3', 'TM+3', 'YB+3', 'YB+2', 'LU+3', 'HF+4', 'TA+5',
    'TA+4', 'TA+3', 'TA+2', 'W+6 ', 'W+5 ', 'W+4 ', 'W+3 ', 'W+2 ', 'RE+7', 'RE+6', 'RE+5', 'RE+4',
    'RE+3', 'OS+8', 'OS+7', 'OS+6', 'OS+5', 'OS+4', 'IR+5', 'IR+4', 'IR+3', 'PT+2', 'PT+5', 'PT+4',
    'PT+3', 'AU+3', 'AU+1', 'HG+2', 'HG+1', 'TL+3', 'TL+1', 'PB+4', 'PB+2', 'BI+5', 'BI+3', 'TH+4',
    'U+6 ', 'NH+1', 'DU-1',
]

# Rows printed whole: entry, Z, key, charge, element valence, weight, principal quantum number, group,
# kind, effective radius, Rmin term.
PRINTED_SPECIES = [
    (1, 1, "H+1 ", 1, 1, "1.0079", 1, 1, 0, "0.37", "0"),
    (2, 1, "HX+1", 1, 1, "1.008", 1, 1, 0, "0.37", "0"),
    (3, 1, "D+1 ", 1, 1, "2.0141", 1, 1, 0, "0.37", "0"),
    (4, 3, "LI+1", 1, 1, "6.941", 1, 1, 1, "1.31", "0.02847"),
    (6, 5, "B+3 ", 3, 3, "10.811", 1, 3, 1, "0.71", "0.00903"),
    (7, 6, "C+4 ", 4, 4, "12.0107", 2, 4, 1, "0.77", "0.00611"),
    (8, 6, "C+2 ", 2, 4, "12.0107", 2, 4, 1, "0.77", "0.08509"),
    (11, 7, "N-3 ", -3, 5, "14.0067", 2, 5, 1, "1.32", "0.197"),
    (12, 8, "O-2 ", -2, -2, "15.9994", 2, 6, 1, "1.33", "0.14752"),
    (13, 8, "OX-2", -2, -2, "15.9994", 2, 6, 1, "1.33", "0.14752"),
    (14, 8, "O+6 ", 6, -2, "15.9994", 2, 6, 1, "0.74", "0.00333"),
    (29, 18, "AR-0", 0, 0, "39.948", 3, 8, 1, "0", "0.99999"),
    (77, 36, "KR-0", 0, 0, "83.8", 4, 8, 1, "0", "0.99999"),
    (120, 54, "XE+6", 6, 0, "131.29", 5, 8, 1, "1.3", "0.07147"),
    (125, 57, "LA+3", 3, 3, "138.906", 6, 0, 3, "1.81", "0.065"),
    (135, 65, "TB+4", 4, 3, "158.9254", 6, 0, 3, "1.61", "0.99999"),
    (142, 71, "LU+3", 3, 3, "174.967", 6, 3, 2, "1.61", "0.0822"),
    (180, 90, "TH+4", 4, 4, "232.04", 7, 0, 3, "1.66", "0.069"),
    (181, 92, "U+6 ", 6, 6, "238.03", 7, 0, 3, "1.61", "0.03"),
    (182, -1, "NH+1", 1, 1, "18.04", 4, 1, 0, "2.1", "0.06993"),
    (183, -1, "DU-1", -1, -1, "1.0079", 1, 1, 0, "0", "0"),
]
# The rules of the table fix the element data of every other row: the principal quantum number is the
# period (LI+1 and B+3 carry 1), the group is that of the eight-group numbering (0 for La to Yb, Th, U),
# the kind 0 for hydrogen, 1 main group, 2 transition metal (Sc-Zn, Y-Cd, Lu-Hg), 3 La-Yb, Th, U. The
# element valence is known only for the elements of the printed rows; the radius and the Rmin term only
# for the printed rows themselves.
NOT_TRANSCRIBED = "-1.0"
NOT_TRANSCRIBED_INT = "-99"
# Single values printed outside the whole rows: the cations of one element share one radius (0.74 for
# nitrogen's), the largest radius is that of CS+1 and the largest Rmin term that of TA+2.
PRINTED_RADII = {"N+5 ": "0.74", "N+3 ": "0.74", "CS+1": "2.46"}
PRINTED_RMIN_TERMS = {"TA+2": "0.32162"}

# ---------------------------------------------------------------- bond-valence energy table
BVEL_KEYS = [
    'H+1', 'LI+1', 'BE+2', 'B+3', 'C+4', 'C+2', 'N+5', 'N+3', 'NH4+1', 'NA+1', 'MG+2', 'AL+3',
    'SI+4', 'P+5', 'P+3', 'S+6', 'S+4', 'CL+7', 'CL+5', 'CL+3', 'K+1', 'CA+2', 'SC+3', 'TI+4',
    'TI+3', 'V+5', 'V+4', 'V+3', 'CR+6', 'CR+5', 'CR+4', 'CR+3', 'MN+7', 'MN+6', 'MN+5', 'MN+4',
    'MN+3', 'MN+2', 'FE+4', 'FE+3', 'FE+2', 'NI+3', 'NI+2', 'CO+3', 'CO+2', 'CU+3', 'CU+2', 'CU+1',
    'ZN+2', 'GA+3', 'GE+4', 'AS+5', 'AS+3', 'SE+6', 'SE+4', 'BR+7', 'RB+1', 'SR+2', 'Y+3', 'ZR+4',
    'NB+5', 'NB+4', 'NB+3', 'MO+6', 'W+5', 'W+4', 'RE+7', 'RE+6', 'RE+5', 'RE+3', 'OS+8', 'OS+7',
    'OS+6', 'OS+4', 'IR+5', 'IR+4', 'PT+4', 'PT+2', 'AU+3', 'AU+1', 'HG+2', 'HG+1', 'TL+3', 'TL+1',
    'PB+4', 'PB+2', 'BI+5', 'BI+3', 'MO+5', 'MO+4', 'MO+3', 'RU+6', 'RU+5', 'RU+4', 'RH+4', 'RH+3',
    'PD+4', 'PD+2', 'AG+1', 'CD+2', 'TA+4', 'IN+3', 'SN+4', 'SN+2', 'SB+5', 'SB+3', 'I+7', 'I+5',
    'TE+6', 'TE+4', 'CS+1', 'BA+2', 'LA+3', 'CE+4', 'CE+3', 'PR+3', 'ND+3', 'SM+3', 'EU+3', 'EU+2',
    'GD+3', 'TB+4', 'TB+3', 'DY+3', 'HO+3', 'ER+3', 'TM+3', 'YB+3', 'LU+3', 'HF+4', 'TA+5', 'W+6',
]

# Rows printed whole: key, Nc, R0, R_Cutoff, D0, Rmin, Alpha (reference 33 in every row).
PRINTED_BVEL = [
    ("H+1", "1.923", "0.87045", "4", "1.8858", "1.12768", "2.188184"),
    ("C+2", "1", "1.41368", "5", "2.40553", "1.03098", "2.409639"),
    ("N+5", "3", "1.46267", "5", "6.27677", "1.16142", "2.222222"),
    ("NH4+1", "3.467", "2.0338", "6", "0.40537", "2.45364", "2.262443"),
    ("MN+7", "4", "1.87362", "6.5", "4.9163", "1.48171", "1.923077"),
    ("MN+6", "4", "1.82018", "5.5", "2.82236", "1.52931", "2.403846"),
    ("MN+5", "4", "1.78879", "5.5", "2.46456", "1.57577", "2.421308"),
    ("MN+4", "5.923", "1.73272", "5", "1.85886", "1.77045", "2.487562"),
    ("MN+3", "5.862", "1.68993", "5.5", "1.81283", "1.85786", "2.28833"),
    ("MN+2", "5.91", "1.62758", "5.5", "1.64143", "2.02969", "2.079002"),
    ("CU+2", "2.56", "1.57422", "5", "1.85341", "1.56633", "2.227171"),
    ("CU+1", "2.56", "1.5873", "5", "0.66417", "1.78269", "2.932551"),
    ("MO+6", "4.764", "1.90934", "5", "1.9915", "1.71254", "2.557545"),
    ("PT+2", "4", "1.51205", "5.5", "2.14999", "1.80179", "1.74216"),
    ("TL+3", "5.22", "2.06297", "5", "0.67637", "2.10642", "2.95858"),
    ("CS+1", "11.79", "2.25899", "6.5", "0.23307", "3.13121", "2.386635"),
    ("W+6", "5.688", "1.90641", "5", "1.84267", "1.77713", "2.493766"),
]

# ---------------------------------------------------------------- soft bond-valence table
SOFT_KEYS = [
    'AG+1', 'AG+2', 'AG+3', 'AL+3', 'AS+3', 'AS+5', 'AU+1', 'AU+3', 'B+3', 'BA+2', 'BE+2', 'BI+3',
    'BI+5', 'BR+7', 'C+2', 'C+4', 'CA+2', 'CD+2', 'CE+3', 'CE+4', 'CL+3', 'CL+5', 'CL+7', 'CO+1',
    'CO+2', 'CO+3', 'CO+4', 'CR+2', 'CR+3', 'CR+4', 'CR+5', 'CR+6', 'CS+1', 'CU+1', 'CU+2', 'CU+3',
    'D+1', 'DY+3', 'ER+3', 'EU+2', 'EU+3', 'FE+2', 'FE+3', 'FE+4', 'GA+1', 'GA+3', 'GD+3', 'GE+2',
    'GE+4', 'H+1', 'HF+4', 'HG+1', 'HG+2', 'HO+3', 'HX+1', 'I+5', 'I+7', 'IN+1', 'IN+3', 'IR+3',
    'IR+4', 'IR+5', 'K+1', 'LA+3', 'LI+1', 'LU+3', 'MG+2', 'MN+2', 'MN+3', 'MN+4', 'MN+5', 'MN+6',
    'MN+7', 'MO+2', 'MO+3', 'MO+4', 'MO+5', 'MO+6', 'N+3', 'N+5', 'NA+1', 'NB+2', 'NB+3', 'NB+4',
    'NB+5', 'ND+3', 'NH+1', 'NI+2', 'NI+3', 'NI+4', 'OS+4', 'OS+5', 'OS+6', 'OS+7', 'OS+8', 'P+3',
    'P+5', 'PB+2', 'PB+4', 'PD+2', 'PD+4', 'PR+3', 'PT+2', 'PT+3', 'PT+4', 'PT+5', 'RB+1', 'RE+3',
    'RE+4', 'RE+5', 'RE+6', 'RE+7', 'RH+3', 'RH+4', 'RU+3', 'RU+4', 'RU+5', 'RU+6', 'S+4', 'S+6',
    'SB+3', 'SB+5', 'SC+3', 'SE+4', 'SE+6', 'SI+4', 'SM+3', 'SN+2', 'SN+4', 'SR+2', 'TA+2', 'TA+3',
    'TA+4', 'TA+5', 'TB+3', 'TB+4', 'TC+4', 'TC+7', 'TE+2', 'TE+4', 'TE+6', 'TH+4', 'TI+2', 'TI+3',
    'TI+4', 'TL+1', 'TL+3', 'TM+3', 'U+6', 'V+2', 'V+3', 'V+4', 'V+5', 'W+2', 'W+3', 'W+4', 'W+5',
    'W+6', 'XE+2', 'XE+4', 'XE+6', 'Y+3', 'YB+2', 'YB+3', 'ZN+2', 'ZR+2', 'ZR+3', 'ZR+4',
]

# Pair rows printed: cation, anion, R0, b, Av_Coord, R_Cutoff, Ref.
PRINTED_SOFT = [
    ("AG+1", "O-2", "1.78239", "0.394", "4.438", "5.0", 33),
    ("AG+1", "F-1", "1.58298", "0.498", "9", "5.0", 34),
    ("AG+1", "CL-1", "1.98819", "0.429", "5.667", "5.0", 34),
    ("AG+1", "BR-1", "2.03699", "0.47", "5", "5.5", 34),
    ("AG+1", "I-1", "2.08036", "0.53", "4.692", "6.0", 34),
    ("AG+1", "S-2", "2.11006", "0.365", "3.308", "5.0", 34),
    ("AG+1", "SE-2", "2.17409", "0.385", "0", "5.0", 34),
    ("AG+1", "TE-2", "2.34487", "0.42", "0", "5.0", 34),
    ("H+1", "O-2", "0.87045", "0.457", "1.923", "4.0", 33),
    ("H+1", "F-1", "0.70779", "0.558", "2", "4.5", 35),
    ("H+1", "S-2", "1.19164", "0.591", "1", "5.5", 35),
    ("H+1", "N-3", "0.91281", "0.54", "0", "5.0", 34),
    ("LI+1", "O-2", "1.17096", "0.516", "5.021", "5.5", 33),
    ("LI+1", "F-1", "1.08674", "0.508", "5.538", "5.5", 34),
    ("LI+1", "CL-1", "1.39892", "0.634", "5.867", "6.5", 34),
    ("LI+1", "S-2", "1.46652", "0.653", "4.385", "6.0", 34),
    ("LI+1", "N-3", "1.1543", "0.637", "0", "6.0", 34),
    ("U+6", "O-2", "2.02317", "0.527", "6.987", "6.0", 34),
    ("XE+2", "F-1", "1.77407", "0.569", "2", "6.5", 34),
    ("ZR+4", "O-2", "1.84505", "0.49", "6.765", "5.5", 33),
    ("ZR+4", "F-1", "1.83174", "0.388", "7.146", "5.5", 34),
    ("ZR+4", "S-2", "2.26265", "0.626", "6.333", "7.0", 34),
]
# U+6 and XE+2 have no other pair: their other cells are zero as printed.

# ---------------------------------------------------------------- reference texts (our own wording)
REFERENCES = [
    "Unknown",
    "Acta Cryst. B41, 244-247 (1985) (empirical)",
    "Acta Cryst. B47, 192-197 (1991) (extrapolated)",
    "Acta Cryst. B57, 278-287 (2001) (includes second neighbours)",
    "Inorg. Chim. Acta 232, 161-165 (1995)",
    "Private communication",
    "Inorg. Chem. 23, 4506-4508 (1984)",
    "Inorg. Chem. 36, 4888-4890 (1997)",
    "Inorg. Chem. 37, 2086-2088 (1998)",
    "Inorg. Chem. 37, 4149-4151 (1998)",
    "Inorg. Chem. 32, 4102-4105 (1993)",
    "Inorg. Chem. 36, 3394-3397 (1997)",
    "Acta Cryst. B56, 455-465 (1999)",
    "Chinese Sci. Bul. 47, 978-980 (2002)",
    "Ark. Kemi 21, 471 (1963); Acta Cryst. B31, 2294 (1975)",
    "Monatshefte Chem. 106, 779 (1975)",
    "J. Less Common Metals 62, 1 (1978)",
    "Z. Krist. 216, 245 (2001)",
    "Can. Miner. 35, 1551-1570 (1997)",
    "Acta Cryst. B56, 565-569 (2000)",
    "J. Amer. Chem. Soc. 118, 11555 (1996)",
    "Inorg. Chem. 38, 1031-1034 (1999)",
    "Inorg. Chem. 38, 3926-3930 (1999)",
    "Inorg. Chem. 39, 2065-2068 (2000)",
    "Structure and Bonding 93, 1-66 (1999)",
    "J. Phys. Chem. A 103, 4752-4754 (1999)",
    "Solid State Sci. 2, 383-387 (2000)",
    "Polyhedron 20, 2137 (2001)",
    "Inorg. Chem. 42, 118-121 (2002)",
    "J. Solid State Chem. 165, 48-55 (2002)",
    "Acta Cryst. B60, 174-178 (2004)",
    "Z. Krist. 219, 267-271 (2004)",
    "Private communication",
    "Phys. Status Solidi A 208, No. 8, 1746-1753 (2011)",
    "Structure and Bonding 158, 91-128 (2013)",
    "Solid State Ionics 168, 281-290 (2004)",
]


# ---------------------------------------------------------------- element data of the ion table
def element_of(key):
    """Element symbol of an ion key; None for the two pseudo-ions."""
    if key in ("NH+1", "DU-1"):
        return None
    if key in ("HX+1", "D+1 "):
        return "H"
    if key == "OX-2":
        return "O"
    s = key[:2] if key[1].isalpha() else key[:1]
    return s.capitalize()


def period_of(z):
    for p, last in enumerate((2, 10, 18, 36, 54, 86, 118), start=1):
        if z <= last:
            return p
    raise ValueError(z)


def group_and_kind(z):
    if z == 1:
        return 1, 0
    if 57 <= z <= 70 or z in (90, 92):
        return 0, 3
    transition = 21 <= z <= 30 or 39 <= z <= 48 or 71 <= z <= 80
    if transition:
        first = 21 if z <= 30 else (39 if z <= 48 else 71)
        col = z - first + 3  # 3 .. 12 in the eighteen-column numbering
        group = {3: 3, 4: 4, 5: 5, 6: 6, 7: 7, 8: 8, 9: 8, 10: 8, 11: 1, 12: 2}[col]
        return group, 2
    # main group: the last digit of the eighteen-column numbering, noble gases 8
    noble = (2, 10, 18, 36, 54, 86)
    if z in noble:
        return 8, 1
    if z in (3, 11, 19, 37, 55, 87):
        return 1, 1
    if z in (4, 12, 20, 38, 56, 88):
        return 2, 1
    nxt = min(n for n in noble if n > z)
    return 8 - (nxt - z), 1


def species_rows():
    printed = {r[2]: r for r in PRINTED_SPECIES}
    # element valences and weights known from the printed rows, for every entry of the element
    valence = {}
    weight = {}
    for r in PRINTED_SPECIES:
        el = element_of(r[2])
        if el is not None and r[2] not in ("HX+1", "D+1 "):
            valence[el] = r[4]
            weight[el] = r[5]
    rows = []
    for n, key in enumerate(SPECIES_KEYS, start=1):
        if key in printed:
            r = printed[key]
            assert r[0] == n, (key, n)
            rows.append((r[1], key, r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], True))
            continue
        el = element_of(key)
        e = pt.elements.symbol(el)
        z = e.number
        charge = int(key[2:4].strip()) if key[1].isalpha() else int(key[1:3].strip())
        pqn = 1 if key in ("LI+1", "B+3 ") else period_of(z)
        group, kind = group_and_kind(z)
        rows.append((z, key, charge, valence.get(el, NOT_TRANSCRIBED_INT), weight.get(el, repr(round(e.mass, 4))),
                     pqn, group, kind, PRINTED_RADII.get(key, NOT_TRANSCRIBED),
                     PRINTED_RMIN_TERMS.get(key, NOT_TRANSCRIBED), False))
    return rows


def check_species(rows):
    assert len(rows) == 183 and len(set(r[1] for r in rows)) == 183
    kinds = [r[7] for r in rows]
    assert [kinds.count(k) for k in range(4)] == [5, 67, 92, 19], [kinds.count(k) for k in range(4)]
    for r in rows:
        sign = -1 if "-" in r[1] else 1
        assert r[2] == sign * int(r[1].strip()[-1]), r


# ---------------------------------------------------------------- writers
def banner(out, what, lines):
    out.write("// %s\n" % what)
    out.write("// GENERATED by %s -- do not edit by hand.\n" % GEN)
    for l in lines:
        out.write("// %s\n" % l)


def write_bv(path):
    assert len(BV_KEYS) == 247 and all(len(k) == 4 for k in BV_KEYS)
    cells = []
    for entry, key, text in PRINTED_BV:
        assert BV_KEYS[entry - 1] == key, (entry, key)
        for cell in text.split(";"):
            a, d0, b0, ref = cell.split()
            cells.append((entry, COL[a], d0, b0, int(ref)))
    with open(path, "w") as out:
        banner(out, "Bond-valence parameter table: the 247 cation keys and the cells with a parameter.", [
            "Source: the suite's printed rows, entered by hand in the generator. Printed: every key in",
            "table order (entry 43 repeats CF+3) and every cell of the entries given whole (AC+3, AG+2,",
            "AL+3, both CF+3, FE+2, FE+3, FE+4, FE+6, FE+9, GA+1, H+1, NH+1, O+2, PB+2, PR+3, TI+9, U+2, U+6).",
            "Missing: the cells of every other entry, which load as no parameter (d0 0, B0 0.37, ref 0)",
            "and are refused by the pair set-up unless the user gives the pair.",
        ])
        out.write('#include "bond_valence/ORVL_Bond_Valence_internal.hpp"\n\n')
        out.write("namespace ORVL_Bond_Valence::detail {\n\n")
        out.write("const char BV_Keys[247][5] = {\n")
        for i in range(0, 247, 12):
            out.write("    " + " ".join('"%s",' % k for k in BV_KEYS[i:i + 12]) + "\n")
        out.write("};\n\n")
        out.write("// entry, anion column, d0, B0, reference\n")
        out.write("const BV_Cell_Raw BV_Cells[%d] = {\n" % len(cells))
        for c in cells:
            out.write("    {%d, %d, %s, %s, %d},\n" % (c[0], c[1], f32(c[2]), f32(c[3]), c[4]))
        out.write("};\n")
        out.write("const int BV_Cell_Count = %d;\n\n" % len(cells))
        out.write("}  // namespace ORVL_Bond_Valence::detail\n")


def write_species(path):
    rows = species_rows()
    check_species(rows)
    with open(path, "w") as out:
        banner(out, "Ion species table: 183 ions in table order.", [
            "Source: the suite's printed rows, entered by hand in the generator, for the 20 rows given",
            "whole (H+1, HX+1, D+1, LI+1, B+3, C+4, C+2, N-3, O-2, OX-2, O+6, AR-0, KR-0, XE+6, LA+3, TB+4,",
            "LU+3, TH+4, U+6, NH+1, DU-1). Other rows: Z and atomic weight from periodictable (a printed",
            "weight of the element wins), principal quantum number = period, group and kind by the table's",
            "rules. Also printed: the radii of N+5, N+3 (0.74) and CS+1 (2.46), the Rmin term of TA+2.",
            "Missing: Eff_Radius and Rmin_Term of the other rows (Not_Transcribed, -1), and the",
            "element valence of elements without a printed row (Not_Transcribed_Valence, -99).",
        ])
        out.write('#include "bond_valence/ORVL_Bond_Valence_internal.hpp"\n\n')
        out.write("namespace ORVL_Bond_Valence::detail {\n\n")
        out.write("// Z, key, charge, element valence, weight, principal quantum number, group, kind, radius, Rmin term\n")
        out.write("const Species_Raw Species_Rows[183] = {\n")
        for r in rows:
            out.write('    {%d, "%s", %d, %s, %s, %d, %d, %d, %s, %s},\n' % (
                r[0], r[1], r[2], r[3], f32(r[4]), r[5], r[6], r[7], f32(r[8]), f32(r[9])))
        out.write("};\n\n")
        out.write("}  // namespace ORVL_Bond_Valence::detail\n")


def write_bvel(path):
    assert len(BVEL_KEYS) == 132
    printed = {r[0]: r for r in PRINTED_BVEL}
    with open(path, "w") as out:
        banner(out, "Bond-valence energy cation table: 132 cations against O-2, in table order.", [
            "Source: the suite's printed rows, entered by hand in the generator. Printed: every key in",
            "table order, reference 33 in every entry, and the 17 rows given whole (H+1, C+2, N+5, NH4+1,",
            "MN+7 to MN+2, CU+2, CU+1, MO+6, PT+2, TL+3, CS+1, W+6). Missing: the six values of every",
            "other row (Not_Transcribed, -1), which the energy set-up refuses.",
        ])
        out.write('#include "bond_valence/ORVL_Bond_Valence_internal.hpp"\n\n')
        out.write("namespace ORVL_Bond_Valence::detail {\n\n")
        out.write("// key, Nc, R0, R_Cutoff, D0, Rmin, Alpha, reference\n")
        out.write("const BVEL_Raw BVEL_Rows[132] = {\n")
        for k in BVEL_KEYS:
            v = printed[k][1:] if k in printed else [NOT_TRANSCRIBED] * 6
            out.write('    {"%s", %s, 33},\n' % ((k + "     ")[:5], ", ".join(f32(x) for x in v)))
        out.write("};\n\n")
        out.write("}  // namespace ORVL_Bond_Valence::detail\n")


def write_soft(path):
    assert len(SOFT_KEYS) == 168
    keys = [key4(k) for k in SOFT_KEYS]
    cells = []
    for cat, an, r0, b0, nc, rc, ref in PRINTED_SOFT:
        cells.append((keys.index(key4(cat)) + 1, COL[an], r0, b0, nc, rc, ref))
    with open(path, "w") as out:
        banner(out, "Soft bond-valence table: the 168 cation keys and the pairs with parameters.", [
            "Source: the suite's printed rows, entered by hand in the generator. Printed: every key in",
            "table order and the 22 pair rows (AG+1 with eight anions, H+1 with O-2, F-1, S-2, N-3, LI+1",
            "with five, U+6 and ZR+4 with O-2, XE+2 and ZR+4 with F-1, ZR+4 with S-2). Missing: every other",
            "pair, which loads as zeros (no parameters) and is refused by the set-ups.",
        ])
        out.write('#include "bond_valence/ORVL_Bond_Valence_internal.hpp"\n\n')
        out.write("namespace ORVL_Bond_Valence::detail {\n\n")
        out.write("const char Soft_BV_Keys[168][5] = {\n")
        for i in range(0, 168, 12):
            out.write("    " + " ".join('"%s",' % k for k in keys[i:i + 12]) + "\n")
        out.write("};\n\n")
        out.write("// entry, anion column, R0, b, Av_Coord, R_Cutoff, reference\n")
        out.write("const Soft_Cell_Raw Soft_BV_Cells[%d] = {\n" % len(cells))
        for c in cells:
            out.write("    {%d, %d, %s, %s, %s, %s, %d},\n" % (c[0], c[1], f32(c[2]), f32(c[3]), f32(c[4]),
                                                         f32(c[5]), c[6]))
        out.write("};\n")
        out.write("const int Soft_BV_Cell_Count = %d;\n\n" % len(cells))
        out.write("}  // namespace ORVL_Bond_Valence::detail\n")


def write_references(path):
    assert len(REFERENCES) == 36 and all(len(r) <= 80 for r in REFERENCES)
    with open(path, "w") as out:
        banner(out, "Reference texts 0 to 35 of the bond-valence parameter sets, 80 characters each.", [
            "Source: the journals, volumes, pages, years and remarks of the suite's list, in our own words.",
        ])
        out.write('#include "bond_valence/ORVL_Bond_Valence_internal.hpp"\n\n')
        out.write("namespace ORVL_Bond_Valence::detail {\n\n")
        out.write("const char Reference_Rows[36][81] = {\n")
        for r in REFERENCES:
            out.write('    "%s",\n' % r.replace('"', '\\"'))
        out.write("};\n\n")
        out.write("}  // namespace ORVL_Bond_Valence::detail\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_bv(os.path.join(OUT, "ORVL_Bond_Valence_table_bv.cpp"))
    write_species(os.path.join(OUT, "ORVL_Bond_Valence_table_species.cpp"))
    write_bvel(os.path.join(OUT, "ORVL_Bond_Valence_table_bvel.cpp"))
    write_soft(os.path.join(OUT, "ORVL_Bond_Valence_table_soft.cpp"))
    write_references(os.path.join(OUT, "ORVL_Bond_Valence_table_references.cpp"))
