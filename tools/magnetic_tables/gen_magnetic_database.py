#!/usr/bin/python3
"""Writes share/Docs/magnetic_data.txt, the table of the 1651 magnetic space-group types, from the
SQLite table that Debian's python3-pymatgen ships (pymatgen/symmetry/symm_data_magnetic.sqlite).

Run from the repository root:  /usr/bin/python3 tools/magnetic_tables/gen_magnetic_database.py

The source keeps each type's operators, lattice vectors and Wyckoff sites as blobs of signed bytes:
  operators      6 bytes each: point operation (1-based), translation numerators (3), denominator, time reversal
  lattice        4 bytes each: numerators (3), denominator
  Wyckoff sites  site count, then per site: positions p, centring factor, and p entries of 22 bytes
                 (offset numerators (3), denominator, coordinate matrix (9), moment matrix (9), both column
                 by column); the general position first
  OG-BNS         13 bytes: the matrix column by column (row i is the i-th new basis vector), origin (3), denominator
Point operations are given row by row; the file takes every matrix column by column.
"""

import os
import sqlite3
import sys

SOURCE = "/usr/lib/python3/dist-packages/pymatgen/symmetry/symm_data_magnetic.sqlite"
TARGET = os.path.join("share", "Docs", "magnetic_data.txt")

LIMITS = {"operators": 96, "lattice vectors": 6, "Wyckoff sites": 27, "site positions": 96}


def signed(blob):
    return [b - 256 if b > 127 else b for b in blob]


def quoted(text):
    if '"' in text:
        sys.exit(f"a text holds a quotation mark: {text!r}")
    return f'"{text}"'


def columns_of_rows(row_major):
    m = [int(v) for v in row_major.split(",")]
    return [m[3 * i + j] for j in range(3) for i in range(3)]


def operators(blob):
    b = signed(blob)
    return [b[i:i + 6] for i in range(0, len(b), 6)]


def lattice(blob):
    b = signed(blob)
    return [b[i:i + 4] for i in range(0, len(b), 4)]


def sites(blob):
    """Sites in the source's order with (positions, multiplicity, letter, entries)."""
    b = signed(blob)
    if not b:
        return []
    count = b[0]
    out = []
    o = 1
    for n in range(1, count + 1):
        p, centring = b[o], b[o + 1]
        entries = [b[o + 2 + 22 * j:o + 2 + 22 * (j + 1)] for j in range(p)]
        o += 2 + 22 * p
        index = count - n  # a for the last site, up to the general position
        letter = chr(ord("a") + index) if index < 26 else "A"
        out.append((p, p * centring, letter, entries))
    if o != len(b):
        sys.exit("a Wyckoff blob has bytes left over")
    return out


def transformation(blob):
    b = signed(blob)
    # Row i of the stored matrix is the i-th new basis vector, so that it reads as "2a,b,c".
    rows = [[b[3 * i + j] for j in range(3)] for i in range(3)]
    return [rows[i][j] for j in range(3) for i in range(3)] + b[9:13]


def ints(values):
    return " ".join(str(v) for v in values)


class Counts:
    def __init__(self):
        self.largest = {k: 0 for k in LIMITS}

    def see(self, what, n):
        self.largest[what] = max(self.largest[what], n)


def items(lines, entries):
    """A read of no items still takes a line."""
    if entries:
        lines.extend(ints(e) for e in entries)
    else:
        lines.append("")


def description(lines, ops, vectors, wyckoff, counts):
    lines.append(str(len(ops)))
    items(lines, ops)
    lines.append(str(len(vectors)))
    items(lines, vectors)
    lines.append(str(len(wyckoff)))
    counts.see("operators", len(ops))
    counts.see("lattice vectors", len(vectors))
    counts.see("Wyckoff sites", len(wyckoff))
    for p, mult, letter, entries in wyckoff:
        counts.see("site positions", p)
        lines.append(f"{p} {mult} {quoted(letter)}")
        lines.extend(ints(e) for e in entries)


def main():
    db = sqlite3.connect(SOURCE)
    lines = []
    for hexagonal in (0, 1):
        rows = db.execute("SELECT idx, symbol, string, matrix FROM point_operators WHERE hex=? ORDER BY idx",
                          (hexagonal,)).fetchall()
        for idx, symbol, xyz, matrix in rows:
            lines.append(f"{idx + 1} {quoted(symbol)} {quoted(xyz)} {ints(columns_of_rows(matrix))}")

    groups = db.execute(
        "SELECT magtype, BNS1, BNS2, BNS_label, OG1, OG2, OG3, OG_label, OG_BNS_transform, BNS_symops, "
        "BNS_lattice, BNS_Wyckoff, OG_symops, OG_lattice, OG_Wyckoff FROM space_groups ORDER BY BNS1, BNS2").fetchall()
    if len(groups) != 1651:
        sys.exit(f"{len(groups)} types in the source, not 1651")
    counts = Counts()
    types = [0, 0, 0, 0]
    for (kind, bns1, bns2, bns_label, og1, og2, og3, og_label, og_bns, bns_ops, bns_lat, bns_wyc, og_ops, og_lat,
         og_wyc) in groups:
        types[kind - 1] += 1
        lines.append(f"{bns1} {bns2} {quoted(f'{bns1}.{bns2}')} {quoted(bns_label)} "
                     f"{og1} {og2} {og3} {quoted(f'{og1}.{og2}.{og3}')} {quoted(og_label)}")
        lines.append(str(kind))
        if kind == 4:
            lines.append(ints(transformation(og_bns)))
        description(lines, operators(bns_ops), lattice(bns_lat), sites(bns_wyc), counts)
        if kind == 4:
            description(lines, operators(og_ops), lattice(og_lat), sites(og_wyc), counts)

    for what, limit in LIMITS.items():
        if counts.largest[what] > limit:
            sys.exit(f"the table has {counts.largest[what]} {what}, more than the store's {limit}")
    credit = db.execute("SELECT credit FROM credit").fetchone()[0]
    lines.append("")
    lines.append("# Written by tools/magnetic_tables/gen_magnetic_database.py from python3-pymatgen's")
    lines.append("# pymatgen/symmetry/symm_data_magnetic.sqlite, whose credit reads:")
    lines.extend(("# " + line).rstrip() for line in credit.splitlines())
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    with open(TARGET, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{TARGET}: types {types}, largest counts {counts.largest}")


if __name__ == "__main__":
    main()
