#!/usr/bin/env python3
"""Writes lib/density_maps/ORVL_Density_Maps_iso_table.cpp, the case table of the iso-surfaces.

Records 0..127 (polygon mode) are the suite's table as given below, group code and edges, groups separated by
a slash; some of them leave holes (a hexagon given as its three corner triangles). Records 128..255 (triangle
mode) are made here: record k covers the cut edges of record 255 - k with triangles only, every sheet (a closed
loop of the face segments of the cube, faces cut four times paired as the polygon record pairs them) of v points
split into v - 2 triangles, a fan from its first point, so that a pentagon gives three triangles and a hexagon
four, and the surface has no holes. Every record is checked to use exactly the edges whose two
corners lie on different sides of the level, in its configuration; the table is written only when all pass.

    python3 tools/density_maps/make_iso_table.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "lib", "density_maps", "ORVL_Density_Maps_iso_table.cpp")

# Corner c at the bits of the configuration index 2^(c-1); edges from their first corner.
CORNERS = {1: (0, 0, 0), 2: (1, 0, 0), 3: (1, 1, 0), 4: (0, 1, 0), 5: (0, 0, 1), 6: (1, 0, 1), 7: (1, 1, 1), 8: (0, 1, 1)}
EDGES = {1: (1, 2), 2: (2, 3), 3: (4, 3), 4: (1, 4), 5: (5, 6), 6: (6, 7), 7: (8, 7), 8: (5, 8), 9: (1, 5),
         10: (2, 6), 11: (4, 8), 12: (3, 7)}
# Points of a group by its code, and the pieces (triangles, quadrilaterals) a group of each code holds.
GROUP_POINTS = {1: 3, 2: 4, 3: 7, 4: 10, 5: 4, 6: 7}
PIECES = {1: (3,), 2: (4,), 3: (3, 4), 4: (3, 3, 4), 5: (4,), 6: (3, 4)}

POLYGON_RECORDS = [
    (0, ""),  # 0
    (1, "1 4 9"),  # 1
    (1, "1 2 10"),  # 2
    (2, "2 4 9 10"),  # 3
    (1, "2 3 12"),  # 4
    (1, "1 4 9 / 2 3 12"),  # 5
    (2, "1 3 12 10"),  # 6
    (3, "9 10 12 / 3 4 9 12"),  # 7
    (1, "3 4 11"),  # 8
    (2, "1 3 11 9"),  # 9
    (1, "1 2 10 / 3 4 11"),  # 10
    (3, "9 10 11 / 2 3 11 10"),  # 11
    (2, "2 4 11 12"),  # 12
    (3, "9 11 12 / 1 2 12 9"),  # 13
    (3, "10 11 12 / 1 4 11 10"),  # 14
    (2, "9 10 12 11"),  # 15
    (1, "5 8 9"),  # 16
    (2, "1 4 8 5"),  # 17
    (1, "1 2 10 / 5 8 9"),  # 18
    (3, "2 4 8 / 2 8 5 10"),  # 19
    (1, "2 3 12 / 5 8 9"),  # 20
    (3, "2 3 12 / 1 4 8 5"),  # 21
    (3, "5 8 9 / 1 3 12 10"),  # 22
    (1, "3 4 12 / 4 5 8 / 5 10 12"),  # 23
    (1, "3 4 11 / 5 8 9"),  # 24
    (3, "1 3 5 / 3 11 8 5"),  # 25
    (1, "1 2 10 / 3 4 11 / 5 8 9"),  # 26
    (5, "2 5 10 3 / 8 11 3 5"),  # 27
    (3, "5 8 9 / 2 4 11 12"),  # 28
    (1, "1 2 5 / 5 8 11 / 2 11 12"),  # 29
    (4, "5 8 9 / 10 11 12 / 1 10 11 4"),  # 30
    (6, "5 10 8 / 11 12 10 8"),  # 31
    (1, "5 6 10"),  # 32
    (1, "1 4 9 / 5 6 10"),  # 33
    (2, "1 2 6 5"),  # 34
    (3, "2 4 6 / 5 6 4 9"),  # 35
    (1, "2 3 12 / 5 6 10"),  # 36
    (1, "1 4 9 / 2 3 12 / 5 6 10"),  # 37
    (3, "1 3 5 / 3 5 6 12"),  # 38
    (5, "4 5 9 3 / 6 3 12 5"),  # 39
    (1, "3 4 11 / 5 6 10"),  # 40
    (3, "5 6 10 / 1 3 11 9"),  # 41
    (3, "3 4 11 / 1 2 6 5"),  # 42
    (1, "2 3 6 / 5 6 9 / 3 9 11"),  # 43
    (3, "5 6 10 / 2 4 11 12"),  # 44
    (4, "1 2 10 / 9 11 12 / 5 6 12 9"),  # 45
    (1, "1 4 5 / 4 11 12 / 5 6 12"),  # 46
    (3, "9 11 12 / 5 6 12 9"),  # 47
    (2, "6 8 9 10"),  # 48
    (3, "4 6 8 / 1 4 6 10"),  # 49
    (3, "2 6 8 / 1 2 8 9"),  # 50
    (2, "2 4 8 6"),  # 51
    (3, "2 3 12 / 6 8 9 10"),  # 52
    (4, "2 3 12 / 4 6 8 / 1 4 6 10"),  # 53
    (1, "1 3 9 / 6 8 9 / 3 6 12"),  # 54
    (6, "4 8 6 / 12 4 3 6"),  # 55
    (3, "3 4 11 / 6 8 9 10"),  # 56
    (1, "1 3 10 / 6 8 10 / 3 8 11"),  # 57
    (4, "3 4 11 / 2 6 8 / 1 2 8 9"),  # 58
    (6, "2 6 8 / 11 3 2 8"),  # 59
    (2, "2 4 11 12 / 6 8 9 10"),  # 60
    (3, "1 2 10 / 6 8 11 12"),  # 61
    (3, "1 4 9 / 6 8 11 12"),  # 62
    (2, "6 8 11 12"),  # 63
    (1, "6 7 12"),  # 64
    (1, "1 4 9 / 6 7 12"),  # 65
    (1, "1 2 10 / 6 7 12"),  # 66
    (3, "6 7 12 / 2 4 9 10"),  # 67
    (2, "2 3 7 6"),  # 68
    (3, "1 4 9 / 2 3 7 6"),  # 69
    (3, "1 3 7 / 1 7 6 10"),  # 70
    (1, "3 4 7 / 4 9 10 / 6 7 10"),  # 71
    (1, "3 4 11 / 6 7 12"),  # 72
    (3, "6 7 12 / 1 3 11 9"),  # 73
    (1, "1 2 10 / 3 4 11 / 6 7 12"),  # 74
    (4, "6 7 12 / 9 10 11 / 2 3 11 10"),  # 75
    (3, "2 4 6 / 4 6 7 11"),  # 76
    (1, "1 2 6 / 1 9 11 / 6 7 11"),  # 77
    (5, "4 7 11 1 / 6 10 1 7"),  # 78
    (3, "9 10 11 / 6 7 11 10"),  # 79
    (1, "5 8 9 / 6 7 12"),  # 80
    (3, "6 7 12 / 1 4 8 5"),  # 81
    (1, "1 2 10 / 5 8 9 / 6 7 12"),  # 82
    (4, "6 7 12 / 2 4 8 / 2 8 5 10"),  # 83
    (3, "5 8 9 / 2 3 7 6"),  # 84
    (2, "1 4 8 5 / 2 3 7 6"),  # 85
    (4, "5 8 9 / 1 3 7 / 1 7 6 10"),  # 86
    (3, "5 6 10 / 3 4 8 7"),  # 87
    (1, "3 4 11 / 5 8 9 / 6 7 12"),  # 88
    (4, "6 7 12 / 1 3 5 / 3 5 8 11"),  # 89
    (1, "1 4 9 / 2 3 12 / 5 6 10 / 7 8 11"),  # 90
    (1, "2 3 12 / 5 6 10 / 7 8 11"),  # 91
    (4, "5 8 9 / 2 4 6 / 4 6 7 11"),  # 92
    (3, "7 8 11 / 1 2 6 5"),  # 93
    (1, "1 4 9 / 5 6 10 / 7 8 11"),  # 94
    (1, "5 6 10 / 7 8 11"),  # 95
    (2, "5 7 12 10"),  # 96
    (3, "1 4 9 / 5 7 12 10"),  # 97
    (3, "1 5 7 / 1 2 12 7"),  # 98
    (1, "2 4 9 / 5 7 9 / 2 7 12"),  # 99
    (3, "3 5 7 / 2 3 5 10"),  # 100
    (4, "1 4 9 / 3 5 7 / 2 3 5 10"),  # 101
    (2, "1 3 7 5"),  # 102
    (3, "3 5 7 / 3 4 9 5"),  # 103
    (3, "3 4 11 / 5 7 12 10"),  # 104
    (2, "1 3 11 9 / 5 7 12 10"),  # 105
    (4, "3 4 11 / 1 5 7 / 1 2 12 7"),  # 106
    (3, "2 3 12 / 5 7 11 9"),  # 107
    (1, "2 4 10 / 5 7 10 / 4 7 11"),  # 108
    (3, "1 2 10 / 5 7 11 9"),  # 109
    (3, "1 5 7 / 1 4 11 7"),  # 110
    (2, "5 7 11 9"),  # 111
    (3, "9 10 12 / 7 8 9 12"),  # 112
    (1, "1 10 12 / 1 4 8 / 7 8 12"),  # 113
    (5, "2 7 12 1 / 8 9 1 7"),  # 114
    (3, "2 4 8 / 2 8 7 12"),  # 115
    (1, "2 3 7 / 2 9 10 / 7 8 9"),  # 116
    (3, "1 2 10 / 3 4 8 7"),  # 117
    (3, "1 3 7 / 1 7 8 9"),  # 118
    (2, "3 4 8 7"),  # 119
    (4, "3 4 11 / 9 10 12 / 7 8 9 12"),  # 120
    (3, "7 8 11 / 1 3 12 10"),  # 121
    (1, "1 4 9 / 2 3 12 / 7 8 11"),  # 122
    (1, "2 3 12 / 7 8 11"),  # 123
    (3, "7 8 11 / 2 4 9 10"),  # 124
    (1, "1 2 10 / 7 8 11"),  # 125
    (1, "1 4 9 / 7 8 11"),  # 126
    (1, "7 8 11"),  # 127
]


def cut_edges(config):
    return {e for e, (a, b) in EDGES.items() if (config >> (a - 1) & 1) != (config >> (b - 1) & 1)}


def groups(code, text):
    edges = [int(x) for x in text.replace("/", " ").split()]
    size = GROUP_POINTS.get(code, 0)
    assert code == 0 or len(edges) % size == 0, (code, text)
    return [edges[i:i + size] for i in range(0, len(edges), size)] if edges else []


def pieces(code, text):
    out = []
    for group in groups(code, text):
        at = 0
        for n in PIECES[code]:
            out.append(group[at:at + n])
            at += n
    return out


FACES = [(axis, side) for axis in range(3) for side in (0, 1)]


def full_sheets(config, polygon_pieces):
    """The sheets of a configuration as closed loops of cut edges: on each face the level crosses, the segments
    join its cut edges; where a face is cut four times, the pairing that the polygon record's groups use (both
    pairs within a group each), so that a surface of the two modes meets its neighbours alike."""
    segments = []
    for axis, side in FACES:
        ring = [c for c in (1, 2, 3, 4, 5, 6, 7, 8) if CORNERS[c][axis] == side]
        u, v = [x for x in range(3) if x != axis]
        ring.sort(key=lambda c: {(0, 0): 0, (1, 0): 1, (1, 1): 2, (0, 1): 3}[(CORNERS[c][u], CORNERS[c][v])])
        inside = [config >> (c - 1) & 1 for c in ring]
        cut = []
        for i in range(4):
            a, b = ring[i], ring[(i + 1) % 4]
            if inside[i] != inside[(i + 1) % 4]:
                cut.append([e for e, ends in EDGES.items() if set(ends) == {a, b}][0])
        if len(cut) == 2:
            segments.append(tuple(cut))
        elif len(cut) == 4:
            together = lambda e, f: any(e in g and f in g for g in polygon_pieces)
            pairings = [((cut[0], cut[1]), (cut[2], cut[3])), ((cut[1], cut[2]), (cut[3], cut[0]))]
            chosen = [p for p in pairings if all(together(*q) for q in p)]
            assert len(chosen) == 1, ("ambiguous face", config, cut)
            segments += list(chosen[0])
    links = {}
    for a, b in segments:
        links.setdefault(a, []).append(b)
        links.setdefault(b, []).append(a)
    loops, seen = [], set()
    for start in sorted(links):
        if start in seen:
            continue
        loop, previous, current = [start], None, start
        seen.add(start)
        while True:
            following = [x for x in links[current] if x != previous and x not in seen]
            if not following:
                break
            previous, current = current, following[0]
            loop.append(current)
            seen.add(current)
        loops.append(loop)
    return loops


def main():
    table = []
    for k, (code, text) in enumerate(POLYGON_RECORDS):
        g = groups(code, text)
        used = {e for x in g for e in x}
        assert used == cut_edges(k), ("polygon record", k, sorted(used), sorted(cut_edges(k)))
        table.append((len(g), code, [e for x in g for e in x]))
    for k in range(128, 256):
        code, text = POLYGON_RECORDS[255 - k]
        triangles = []
        for sheet in full_sheets(k, pieces(code, text)):
            triangles += [[sheet[0], sheet[i], sheet[i + 1]] for i in range(1, len(sheet) - 1)]
        assert len(triangles) <= 4, k
        used = {e for t in triangles for e in t}
        assert used == cut_edges(k), ("triangle record", k, sorted(used), sorted(cut_edges(k)))
        table.append((len(triangles), 1 if triangles else 0, [e for t in triangles for e in t]))
    lines = [
        "// Generated by tools/density_maps/make_iso_table.py from the suite's polygon-mode case table; do not edit.",
        "// The case table of the iso-surfaces: per configuration 0..255 the number of groups, their code and",
        "// their edges (0 after the last).",
        '#include "density_maps/ORVL_Density_Maps.hpp"',
        "",
        "namespace ORVL_Density_Maps {",
        "",
        "const std::array<Iso_Surface_Record, 256>& Reference_Iso_Surface_Table() {",
        "  static const std::array<Iso_Surface_Record, 256> table{{",
    ]
    for k, (n, code, edges) in enumerate(table):
        row = [n, code] + edges + [0] * (12 - len(edges))
        lines.append("      {%s},  // %d" % (", ".join(str(v) for v in row), k))
    lines += ["  }};", "  return table;", "}", "", "}  // namespace ORVL_Density_Maps", ""]
    with open(OUT, "w") as f:
        f.write("\n".join(lines))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
