#!/usr/bin/python3
"""Writes tests/data/magnetic/spglib_reference.txt, an independent reference for the 1651 magnetic
space-group types of share/Docs/magnetic_data.txt, from python3-spglib (2.0.2):
get_magnetic_spacegroup_type and get_magnetic_symmetry_from_database, UNI numbers 1 to 1651.

Run from the repository root:  /usr/bin/python3 tools/magnetic_tables/gen_spglib_reference.py

spglib has the numbers, the type and the BNS operators (centring translations included), no symbols,
sites or OG descriptions. Where spglib's operators are not the table's as given, the generator looks for
a signed axis permutation P and an origin shift o (in eighths) that carry spglib's operators onto the
table's: (W, w) becomes (P^-1 W P, P^-1 (w + (W - I) o)), translations compared modulo whole cell vectors.
Entries that spglib itself identifies as other types are written without operators ("spglib-other").

Each type takes one line:
  uni bns og type map count op op ...
map is "-" (the operators as given) or "P:r11,r12,...,r33;o:o1,o2,o3" (rows of P, origin in eighths);
each op is a coordinate triplet with its translation, followed by ' when it carries time reversal.
"""

import itertools
import os
import re
import sys
from fractions import Fraction

import numpy as np
import spglib

TABLE = os.path.join("share", "Docs", "magnetic_data.txt")
TARGET = os.path.join("tests", "data", "magnetic", "spglib_reference.txt")
D = 24  # translations in 24ths: eighths and thirds


def table_groups():
    """The table's operators per type: general position x centrings, grey copies added, in 24ths."""
    lines = open(TABLE).read().split("\n")
    pos = 72  # the point operations come first
    groups = []
    head = re.compile(r'^(\d+) (\d+) "([^"]*)" "([^"]*)" (\d+) (\d+) (\d+) "([^"]*)" "([^"]*)"')

    def ints(k):
        nonlocal pos
        out = []
        while len(out) < k:
            out.extend(int(v) for v in lines[pos].split())
            pos += 1
        return out

    for g in range(1651):
        m = head.match(lines[pos])
        pos += 1
        bns, og = m.group(3), m.group(8)
        gtype = ints(1)[0]
        if gtype == 4:
            ints(13)
        n = ints(1)[0]
        ints(6 * n)
        nl = ints(1)[0]
        lat = ints(4 * nl)
        nsites = ints(1)[0]
        general = None
        for s in range(nsites):
            p = int(lines[pos].split()[0])
            pos += 1
            entries = [ints(22) for _ in range(p)]
            if s == 0:
                general = entries
        if gtype == 4:
            n = ints(1)[0]
            ints(6 * n)
            nl2 = ints(1)[0]
            ints(4 * nl2)
            nsites = ints(1)[0]
            for s in range(nsites):
                p = int(lines[pos].split()[0])
                pos += 1
                for _ in range(p):
                    ints(22)
        cents = [(0, 0, 0)]
        for v in range(3, nl):
            x = lat[4 * v: 4 * v + 4]
            cents.append(tuple(Fraction(x[i], x[3]) for i in range(3)))
        ops = set()
        for e in general:
            off = [Fraction(e[i], e[3]) for i in range(3)]
            xyz = e[4:13]
            mom = e[13:22]
            r = tuple(tuple(xyz[3 * j + i] for j in range(3)) for i in range(3))
            det = round(np.linalg.det(np.array(r)))
            if all(v == 0 for v in mom):
                trs = (1, -1)
            else:
                trs = (1 if all(mom[3 * j + i] == det * r[i][j] for i in range(3) for j in range(3)) else -1,)
            for c in cents:
                t = tuple(int((off[i] + c[i]) * D) % D for i in range(3))
                for tr in trs:
                    ops.add((r, t, tr))
        groups.append((bns, og, gtype, ops))
    return groups


def spglib_ops(uni):
    s = spglib.get_magnetic_symmetry_from_database(uni)
    ops = set()
    for r, t, tr in zip(s["rotations"], s["translations"], s["time_reversals"]):
        rr = tuple(tuple(int(v) for v in row) for row in r)
        tt = tuple(int(round(float(x) * D)) % D for x in t)
        ops.add((rr, tt, -1 if tr else 1))
    return ops


def mat_mul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def transformed(ops, p, pinv, o):
    out = set()
    for r, t, tr in ops:
        w = mat_mul(mat_mul(pinv, r), p)
        v = [t[i] + sum((r[i][j] - (1 if i == j else 0)) * o[j] for j in range(3)) for i in range(3)]
        v2 = tuple(sum(pinv[i][j] * v[j] for j in range(3)) % D for i in range(3))
        out.add((w, v2, tr))
    return out


def signed_permutations():
    for perm in itertools.permutations(range(3)):
        for signs in itertools.product((1, -1), repeat=3):
            p = tuple(tuple(signs[i] if perm[i] == j else 0 for j in range(3)) for i in range(3))
            pinv = tuple(tuple(p[j][i] for j in range(3)) for i in range(3))
            yield p, pinv


def find_map(ours, theirs):
    rots = {r for r, _, _ in ours}
    for p, pinv in signed_permutations():
        if {mat_mul(mat_mul(pinv, r), p) for r, _, _ in theirs} != rots:
            continue
        for o8 in itertools.product(range(8), repeat=3):
            o = tuple(3 * x for x in o8)
            if transformed(theirs, p, pinv, o) == ours:
                return p, o8
    return None


def text_of(op):
    r, t, tr = op
    parts = []
    for i in range(3):
        s = ""
        for j, x in enumerate("xyz"):
            if r[i][j] == 1:
                s += ("+" if s else "") + x
            elif r[i][j] == -1:
                s += "-" + x
        f = Fraction(t[i], D)
        if f:
            s += "+" + str(f)
        parts.append(s)
    return ",".join(parts) + ("'" if tr < 0 else "")


def main():
    groups = table_groups()
    out = []
    counts = {"given": 0, "mapped": 0, "other": 0}
    for uni in range(1, 1652):
        bns, og, gtype, ours = groups[uni - 1]
        t = spglib.get_magnetic_spacegroup_type(uni)
        if t["bns_number"] != bns or t["og_number"] != og or t["type"] != gtype:
            sys.exit(f"{uni}: spglib {t['bns_number']} {t['og_number']} type {t['type']}, table {bns} {og} {gtype}")
        theirs = spglib_ops(uni)
        if theirs == ours:
            mp = "-"
            counts["given"] += 1
        else:
            found = find_map(ours, theirs)
            if found is None:
                counts["other"] += 1
                out.append(f"{uni} {bns} {og} {gtype} spglib-other 0")
                continue
            p, o8 = found
            mp = "P:" + ",".join(str(p[i][j]) for i in range(3) for j in range(3)) + ";o:" + ",".join(map(str, o8))
            counts["mapped"] += 1
        ops = sorted(theirs)
        out.append(f"{uni} {bns} {og} {gtype} {mp} {len(ops)} " + " ".join(text_of(op) for op in ops))
    with open(TARGET, "w") as f:
        f.write("# Generated by tools/magnetic_tables/gen_spglib_reference.py from python3-spglib "
                f"{spglib.__version__} (get_magnetic_spacegroup_type, get_magnetic_symmetry_from_database).\n")
        f.write(f"# {counts['given']} types as given, {counts['mapped']} through a setting map, "
                f"{counts['other']} spglib entries of other types.\n")
        for line in out:
            f.write(line + "\n")
    print(counts)


if __name__ == "__main__":
    main()
