#!/usr/bin/python3
"""Independent reflections of a set of groups and cells between two limits in sin(theta)/lambda, for the plotting
program's HKL generation tests: Friedel pairs merged, systematic absences removed, sorted by sin(theta)/lambda.

The reflections come from cctbx (Debian python3-cctbx): miller.build_set with anomalous_flag=False down to the
d-spacing of the upper limit, the sets checked to hold no absent reflection, then cut at the lower limit. Each row
gives h k l (cctbx's representative), the multiplicity with Friedel pairs counted as equivalent, sin(theta)/lambda,
and the positions 2theta (lambda 1.5406, degrees), TOF with dtt1 7500 and dtt2 -2.1, TOF with dtt2 0, d, Q and
s = 2 sin(theta)/lambda. The limits lie off every reflection (checked), so that single precision cannot move a
reflection across them. The group's number as cctbx reads the symbol, and its operators (centring included, the
translations reduced to [0, 1)), are given for the library's group of the same symbol to be checked against.

Where gemmi (Debian python3-gemmi) has the group, its reading of the symbol is checked to be the same group (number
and operators), and its own count of the independent reflections between the limits, with their sin(theta)/lambda
and multiplicities, to be cctbx's; a disagreement stops the script and writes nothing.

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_hkl_reference.py tests/data/programs/plotvane-2006/hkl_reference.txt
"""
import math
import sys

from cctbx import crystal, miller

try:
    import gemmi
except ImportError:  # the cross-check is skipped, the reference is cctbx's alone
    gemmi = None

LAMBDA = 1.5406
DTT1 = 7500.0
DTT2 = -2.1

# (the library's symbol, cctbx's symbol, gemmi's symbol, cell, smin, smax). cctbx reads "I 41/a m d" in its second
# origin choice, gemmi in its first: gemmi is asked for cctbx's.
CASES = [
    ("P b m n", "P b m n", "P b m n", (5.2, 5.5, 7.8, 90, 90, 90), 0.051, 0.452),
    ("F m -3 m", "F m -3 m", "F m -3 m", (5.43, 5.43, 5.43, 90, 90, 90), 0.051, 0.602),
    ("I 41/a m d", "I 41/a m d", "I 41/a m d:2", (3.78, 3.78, 9.51, 90, 90, 90), 0.051, 0.552),
    ("P 63/m m c", "P 63/m m c", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120), 0.051, 0.552),
    ("R -3 c", "R -3 c :H", "R -3 c:H", (4.76, 4.76, 12.99, 90, 90, 120), 0.051, 0.452),
    ("P 21/c", "P 1 21/c 1", "P 1 21/c 1", (5.1, 6.2, 7.3, 90, 101.5, 90), 0.051, 0.352),
    ("P -1", "P -1", "P -1", (5.1, 6.2, 7.3, 81, 97, 103), 0.051, 0.302),
]


def reduced(t):
    return tuple(round(v - math.floor(v + 1e-9), 6) + 0.0 for v in t)


def cctbx_operators(cs):
    ops = set()
    for op in cs.space_group().all_ops():
        ops.add((tuple(int(round(v)) for v in op.r().as_double()), reduced(op.t().as_double())))
    return ops


def gemmi_check(symbol, gemmi_symbol, cell, smin, smax, number, operators, rows):
    sg = gemmi.find_spacegroup_by_name(gemmi_symbol)
    if sg is None:
        return
    assert sg.number == number, (symbol, sg.number, number)
    ops = sg.operations()
    den = float(gemmi.Op.DEN)
    theirs = set()
    for op in ops:
        rot = tuple(int(v) // gemmi.Op.DEN for row in op.rot for v in row)
        theirs.add((rot, reduced([v / den for v in op.tran])))
    assert theirs == operators, (symbol, "operators")
    uc = gemmi.UnitCell(*cell)
    asu = gemmi.ReciprocalAsu(sg)
    lim = [int(math.ceil(2.0 * smax * v)) + 1 for v in cell[:3]]
    found = []
    for h in range(-lim[0], lim[0] + 1):
        for k in range(-lim[1], lim[1] + 1):
            for l in range(-lim[2], lim[2] + 1):
                hkl = [h, k, l]
                if hkl == [0, 0, 0] or not asu.is_in(hkl) or ops.is_systematically_absent(hkl):
                    continue
                s = 0.5 / uc.calculate_d(hkl)
                if smin <= s <= smax:
                    equivalents = set()
                    for op in ops.sym_ops:
                        e = tuple(op.apply_to_hkl(hkl))
                        equivalents.add(e)
                        equivalents.add(tuple(-v for v in e))
                    found.append((round(s, 7), len(equivalents)))
    ours = sorted((round(s, 7), m) for s, _, m in rows)
    assert sorted(found) == ours, (symbol, len(found), len(ours))


def main(out_name):
    lines = ["# Written by tools/plotvane_fixtures/make_hkl_reference.py from cctbx's miller.build_set; do not edit.",
             "# case: symbol | number | a b c alpha beta gamma | smin smax | count",
             "# ops: per operator r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3, ';' between operators",
             "# rows: h k l mult s 2theta(1.5406) tof(7500,-2.1) tof(7500,0) d Q s2"]
    for symbol, cctbx_symbol, gemmi_symbol, cell, smin, smax in CASES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=cctbx_symbol)
        ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5 / smax * 0.999)
        assert ms.sys_absent_flags().data().count(True) == 0, symbol
        mult = ms.multiplicities().data()
        d = ms.d_spacings().data()
        rows = []
        for i, h in enumerate(ms.indices()):
            s = 0.5 / d[i]
            assert abs(s - smin) > 1e-4 and abs(s - smax) > 1e-4, (symbol, h, s)
            if smin <= s <= smax:
                rows.append((s, h, mult[i]))
        rows.sort(key=lambda r: r[0])
        number = cs.space_group_info().type().number()
        operators = cctbx_operators(cs)
        if gemmi is not None:
            gemmi_check(symbol, gemmi_symbol, cell, smin, smax, number, operators, rows)
        lines.append("case: %s | %d | %s | %.6f %.6f | %d" % (symbol, number, " ".join("%g" % v for v in cell),
                                                               smin, smax, len(rows)))
        lines.append("ops: " + "; ".join(" ".join("%d" % v for v in r) + " " + " ".join("%.6f" % v for v in t)
                                         for r, t in sorted(operators)))
        for s, h, m in rows:
            dd = 0.5 / s
            tth = 2.0 * math.degrees(math.asin(LAMBDA * s))
            lines.append("%d %d %d %d %.9f %.7f %.6f %.6f %.9f %.9f %.9f" % (
                h[0], h[1], h[2], m, s, tth, DTT1 * dd + DTT2 * dd * dd, DTT1 * dd, dd, 4.0 * math.pi * s, 2.0 * s))
    with open(out_name, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
