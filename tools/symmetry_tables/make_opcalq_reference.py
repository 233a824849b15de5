#!/usr/bin/python3
"""Generator of the space-group calculator's group references, from python3-cctbx (and python3-spglib).

Writes tests/data/programs/opcalq/groups_reference.txt, wyckoff_reference.txt, orbits_reference.txt,
absences_reference.txt and settings_reference.txt.  Run with Debian's /usr/bin/python3:

    /usr/bin/python3 tools/symmetry_tables/make_opcalq_reference.py [REPO_DIR]

One record per group: the 230 International Tables numbers (space_group_info(n), origin choice 1), then the
Hall symbols of space_group_symbol_iterator.  A record is two lines:

  G|given text|number|Hall symbol|crystal system|Laue class|point group|lattice|order_z|order_p|centric
  O|r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3;...   (t in twelfths, reduced modulo 12)

then, when cctbx also reads the Hall text as a Hermann-Mauguin symbol of another group ("P 2"), the
same two lines of that reading, starting "A|" and "B|";
and, for the numbers only, the special Wyckoff positions' letters from the last to "a" with their
multiplicities (empty when the group has none):

  W|letter multiplicity;...
"""
import os
import sys

from cctbx import sgtbx


def operators(group):
    out = []
    for op in group:
        r = op.r().num()
        t = [float(x) for x in op.t().as_double()]
        ts = [int(round(x * 12)) % 12 for x in t]
        out.append(" ".join(str(v) for v in list(r) + ts))
    return ";".join(sorted(out))


def record(given, info, wyckoff, hall=None):
    g = info.group()
    lines = [
        "G|%s|%d|%s|%s|%s|%s|%s|%d|%d|%d"
        % (given, info.type().number(), hall or info.type().hall_symbol().strip(), g.crystal_system(), g.laue_group_type(),
           g.point_group_type(), g.conventional_centring_type_symbol(), g.order_z(), g.order_p(),
           1 if g.is_centric() else 0),
        "O|" + operators(g),
    ]
    if wyckoff:
        table = info.wyckoff_table()
        # cctbx lists the general position first, then the special ones from the last letter down to "a".
        positions = [table.position(i) for i in range(1, table.size())]
        lines.append("W|" + ";".join("%s %d" % (p.letter(), p.multiplicity()) for p in positions))
    return lines


def standard_info(n):
    """A number names the first origin choice of the groups that have two, as International Tables list them."""
    info = sgtbx.space_group_info(n)
    if info.type().lookup_symbol().endswith(":2"):
        info = sgtbx.space_group_info("%d:1" % n)
    return info


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    out = ["# Written by tools/symmetry_tables/make_opcalq_reference.py from python3-cctbx sgtbx."]
    for n in range(1, 231):
        out += record(str(n), standard_info(n), True)
    for s in sgtbx.space_group_symbol_iterator():
        hall = s.hall().strip()
        # A Hall symbol that is also a Hermann-Mauguin one ("P 2"): the library may read it either way.
        try:
            as_symbol = sgtbx.space_group_info(hall)
        except (RuntimeError, ValueError):
            as_symbol = None
        out += record(hall, sgtbx.space_group_info("Hall: " + hall), False, hall)
        if as_symbol is not None and as_symbol.group() != sgtbx.space_group_info("Hall: " + hall).group():
            alternative = record(hall, as_symbol, False, as_symbol.type().hall_symbol().strip())
            out += ["A" + alternative[0][1:], "B" + alternative[1][1:]]
    path = os.path.join(repo, "tests", "data", "programs", "opcalq", "groups_reference.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    write_wyckoff(repo)
    write_orbits(repo)
    write_absences(repo)
    write_settings(repo)


def spglib_letter(info, position):
    """The letter spglib gives the position in the setting itself.  For the first origin choice cctbx carries its
    letters over from the second by its own change of origin, which for six groups is another origin of the same
    operators than International Tables' and so exchanges letters in pairs (137 a and b ...); spglib's table holds
    the letters International Tables print for this setting."""
    import numpy as np
    import spglib

    group = info.group()
    cell = info.any_compatible_unit_cell(volume=500)
    lattice = np.array(cell.orthogonalization_matrix()).reshape(3, 3).T
    # The position's orbit at a generic point on it, and one general orbit that keeps the whole group.
    points, kinds = [], []
    for site, kind in ((position.special_op() * (0.1234, 0.3456, 0.5678), 1), ((0.0917, 0.2203, 0.3641), 2)):
        orbit = []
        for op in group.all_ops():
            y = np.array(op * site) % 1.0
            if not any(np.allclose((y - e + 0.5) % 1.0 - 0.5, 0, atol=1e-5) for e in orbit):
                orbit.append(y)
        points += orbit
        kinds += [kind] * len(orbit)
    data = spglib.get_symmetry_dataset((lattice, np.array(points), kinds), symprec=1e-4)
    get = (lambda k: data[k]) if isinstance(data, dict) else (lambda k: getattr(data, k))
    # Only a dataset in the setting itself names the letters of this setting.
    assert get("number") == info.type().number()
    assert np.allclose(get("transformation_matrix"), np.eye(3))
    assert np.allclose((np.array(get("origin_shift")) + 0.5) % 1.0 - 0.5, 0, atol=1e-6)
    letters = {get("wyckoffs")[k] for k in range(len(kinds)) if kinds[k] == 1}
    assert len(letters) == 1, letters
    return letters.pop()


def write_wyckoff(repo):
    """tests/data/programs/opcalq/wyckoff_reference.txt: one line a number with special positions,
    number|letter multiplicity r11 ... r33 t1 t2 t3;...  from the last special letter down to "a", where r and t
    (rationals) are the position's special_op: it maps any point onto the position and fixes the points on it.
    The letters of the first origin choice are spglib's (see spglib_letter)."""
    out = ["# Written by tools/symmetry_tables/make_opcalq_reference.py from python3-cctbx wyckoff_table().special_op();"
           " letters of the first origin choice from python3-spglib."]
    for n in range(1, 231):
        info = standard_info(n)
        table = info.wyckoff_table()
        first_origin = info.type().lookup_symbol().endswith(":1")
        positions = []
        for i in range(1, table.size()):
            p = table.position(i)
            op = p.special_op()
            letter = spglib_letter(info, p) if first_origin else p.letter()
            if letter != p.letter():
                print("%d: cctbx letter %s is %s in spglib" % (n, p.letter(), letter))
            values = [str(x) for x in op.r().as_rational()] + [str(x) for x in op.t().as_rational()]
            positions.append((letter, "%s %d %s" % (letter, p.multiplicity(), " ".join(values))))
        positions.sort(key=lambda e: e[0], reverse=True)
        if positions:
            out.append("%d|%s" % (n, ";".join(text for _, text in positions)))
    with open(os.path.join(repo, "tests", "data", "programs", "opcalq", "wyckoff_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


# General and special positions of three groups, given by Hall symbol, and their orbits.
ORBITS = [
    ("-P 2ybc", (10, 11, 12, 90, 100, 90), [(0.1, 0.2, 0.3), (0.0, 0.0, 0.0), (0.5, 0.0, 0.5)]),
    ("-F 4vw 2vw 3", (10, 10, 10, 90, 90, 90), [(0.1, 0.2, 0.3), (0.125, 0.125, 0.125), (0.0, 0.0, 0.0), (0.3, 0.3, 0.3), (0.3, 0.125, 0.125)]),
    ("-P 6c 2c", (10, 10, 12, 90, 90, 120), [(0.1, 0.2, 0.3), (0.0, 0.0, 0.0), (1.0 / 3, 2.0 / 3, 0.25), (0.2, 0.4, 0.25), (0.2, 0.4, 0.1)]),
]


def write_orbits(repo):
    """tests/data/programs/opcalq/orbits_reference.txt: one line a position,
    Hall symbol|x y z|the orbit's points (x y z;...), from sgtbx.sym_equiv_sites, reduced to [0, 1)."""
    from cctbx import crystal

    out = ["# Written by tools/symmetry_tables/make_opcalq_reference.py from python3-cctbx sgtbx.sym_equiv_sites."]
    for hall, cell, points in ORBITS:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol="Hall: " + hall)
        sps = cs.special_position_settings()
        for p in points:
            sites = sgtbx.sym_equiv_sites(site_symmetry=sps.site_symmetry(p))
            reduced = [tuple(round(c % 1.0, 6) % 1.0 for c in x) for x in sites.coordinates()]
            out.append("%s|%.6f %.6f %.6f|%s" % (hall, p[0], p[1], p[2],
                                                 ";".join("%.6f %.6f %.6f" % x for x in reduced)))
    with open(os.path.join(repo, "tests", "data", "programs", "opcalq", "orbits_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")



# P 21/c, C 2/c, F d d d, I 41/a m d, P 63/m m c by their Hall symbols.
ABSENCES = ["-P 2ybc", "-C 2yc", "F 2 2 -1d", "I 4bw 2bw -1bw", "-P 6c 2c"]


def write_absences(repo):
    """tests/data/programs/opcalq/absences_reference.txt: one line a group,
    Hall symbol|the reflections with |h|, |k|, |l| <= 6 that group.is_sys_absent marks (h k l;...)."""
    out = ["# Written by tools/symmetry_tables/make_opcalq_reference.py from python3-cctbx space_group.is_sys_absent."]
    r = range(-6, 7)
    for hall in ABSENCES:
        g = sgtbx.space_group_info("Hall: " + hall).group()
        absent = ["%d %d %d" % (h, k, l) for h in r for k in r for l in r if g.is_sys_absent((h, k, l))]
        out.append("%s|%s" % (hall, ";".join(absent)))
    with open(os.path.join(repo, "tests", "data", "programs", "opcalq", "absences_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")



# A group by symbol, the setting as the calculator's field takes it, and the same change of basis as cctbx's
# operator from the old coordinates to the new ones.
SETTINGS = [
    ("P 21/c", "c,a,b;0,0,0", "z,x,y"),
    ("I m m m", "a-b,a+b,c;1/4,1/4,0", "1/2*x-1/2*y,1/2*x+1/2*y-1/4,z"),
]


def write_settings(repo):
    """tests/data/programs/opcalq/settings_reference.txt: one line a case,
    symbol|setting|the operators of space_group.change_basis (as in groups_reference.txt)."""
    out = ["# Written by tools/symmetry_tables/make_opcalq_reference.py from python3-cctbx space_group.change_basis."]
    for symbol, setting, cb in SETTINGS:
        g = sgtbx.space_group_info(symbol).group().change_basis(sgtbx.change_of_basis_op(cb))
        out.append("%s|%s|%s" % (symbol, setting, operators(g)))
    with open(os.path.join(repo, "tests", "data", "programs", "opcalq", "settings_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
