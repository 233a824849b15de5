#!/usr/bin/python3
"""The plotting program's preferences file with every default of the Linux build, written by a formatter of the
layout's edit descriptors of its own: A (the text without trailing blanks), I5 and I10 (right-aligned; asterisks when
the value does not fit) and L3 (two blanks and T or F). The suite folder (line 7) is written from the value given on
the command line, as the program takes it from VARDEX.

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_preferences_golden.py /opt/vardex \
          tests/data/programs/plotvane-2006/vaneq050_defaults.set
"""
import sys


def rgb(r, g, b):
    return r + 256 * g + 65536 * b


def i(width, v):
    s = "%d" % v
    return s.rjust(width) if len(s) <= width else "*" * width


def l3(v):
    return "  T" if v else "  F"


def row(*items):
    out = ""
    for kind, v in items:
        out += {"I5": lambda x: i(5, x), "I10": lambda x: i(10, x), "L3": l3}[kind](v)
    return out


def ints(*vs):
    return row(*[("I10", v) for v in vs])


def main(vardex, path):
    colours = [rgb(255, 0, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255)]
    levels = [(0, 0, 191), (0, 0, 251), (23, 23, 255), (62, 62, 255), (31, 131, 184), (78, 176, 214), (128, 128, 255),
              (3, 222, 222), (103, 254, 213), (10, 245, 169), (10, 245, 128), (16, 248, 33), (135, 222, 18),
              (199, 247, 53), (234, 234, 0), (255, 255, 0), (255, 62, 62), (255, 60, 60), (255, 0, 0), (223, 0, 0)]
    lines = [
        "<<<<< Preferences setting file (do not edit and modify) >>>>>",
        "Plotvane-2006 Version: 0.50 December 2012",
        "<-- Main window Preferences -->",
        row(("I5", 800), ("I5", 500), ("I10", rgb(130, 200, 130)), ("I10", rgb(0, 0, 255)), ("L3", True)),
        "<-- Environment Preferences -->",
        row(("L3", False), ("L3", True)),
        vardex, "gedit", "firefox", "acroread", "", "", "gzip", "vardexw", "xterm -e",
        "<-- Profile Data Preferences -->",
    ]
    for n in range(12):
        c = colours[n % 6]
        lines.append(ints(c, 0, 1, c, 2, 5) + l3(True))
    lines += [
        "<-- Graph 2D Preferences -->", "", "Plot multi file",
        ints(rgb(150, 200, 150), rgb(235, 235, 235), rgb(192, 192, 192)) + l3(True),
        ints(rgb(128, 0, 64), 3, 1, 1, 20), ints(rgb(0, 64, 128), 3, 1, 1, 15), ints(rgb(0, 64, 128), 7, 1, 1, 15),
        ints(3, 1, 1, 10), ints(0, 0, 1, 1, 12), ints(0, 0, 1, 1, 12),
        "<-- Preferences Profile PRF-->",
        ints(0, 0, 1, 2, 5), ints(rgb(0, 0, 255), 0, 1, 2, 5), ints(rgb(0, 128, 0), 1) + l3(False),
        ints(rgb(192, 192, 192)) + l3(True) + l3(False) + l3(True) + l3(True),
        "<-- Graph 2D Contour Preferences -->", "Plot 2D contour multi file",
        ints(rgb(214, 214, 214), rgb(255, 255, 202), rgb(50, 50, 235), rgb(235, 50, 50)), ints(1, 20, 30),
        ints(*[rgb(*c) for c in levels]),
        "<-- Graph 3D Preferences -->", "Plot 3D multi file", ints(rgb(220, 200, 253)),
        "<-- Graph 3D Surface Preferences -->", "Plot 3D surface multi file",
        ints(rgb(193, 193, 132), rgb(198, 255, 198), rgb(128, 0, 0), rgb(255, 255, 0)), ints(1),
        "<-- QuickView PRF Preferences -->", ints(rgb(164, 202, 246), rgb(255, 255, 255)), l3(True),
        ints(rgb(192, 192, 192)),
    ]
    with open(path, "w") as f:
        f.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
