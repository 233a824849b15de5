#!/usr/bin/python3
"""Writes the generic-graphs window's fixtures into tests/data/programs/plotvane-2006/generic/.

The .gdf files: the example of the generic data format (two curves, error bars and a key on the first, markers on
the second), curves of 3 and 5 points with numpy values, a 30/70 pie. The .seq files: a small series of three
blocks with NUMPAR 2 and NPHASE 1, a series with NPHASE 2, a series whose last block was cut short, and the one
the console engine wrote for the NaCl series of tests/data/engine/sequential/ (nacl_series.seq, committed as the
engine wrote it: `vardexc seq job yy 1 3 yyyyy n -temp temps.txt`, temperatures 100, 200, 300.5).

Beside each file, NAME.expected holds the curves it must give, read here by plain splitting and fixed layouts,
not by the program's keyword finders: "curve C KEY" then "point X Y Z" lines for a .gdf; for a .seq "name N TEXT"
per quantity and "value B N V S" per block and quantity (S the standard deviation, 0 where none).
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "data", "programs", "plotvane-2006", "generic")
BANNER_GDF = "! Written by tools/plotvane_fixtures/make_gdf.py from numpy values; do not edit.\n"
BANNER_SEQ = "! Written by tools/plotvane_fixtures/make_gdf.py in the engine's layout; do not edit.\n"
BANNER_EXPECTED = "# Written by tools/plotvane_fixtures/make_gdf.py from %s; do not edit.\n"

EXAMPLE = """TITLE Cell volume against temperature
N_PLOTS 2
PLOT_TYPE polyline
LEGEND_X T (K)
LEGEND_Y V
{/ sample A
N_POINTS 3
errbar
legend
10.0 125.3 0.2
50.0 125.6 0.2
90.0 126.1 0.3
/}
{/ sample B
N_POINTS 2
marker
10.0 124.9
90.0 125.8
/}
"""


def write(name, text):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(text)


def gdf_curves(text):
    """The curves of a .gdf as (key, [(x, y, z)]) from its blocks, by plain splitting."""
    lines = text.splitlines()
    pie = any(l.strip().upper().startswith("PLOT_TYPE") and l.split()[1].lower().startswith("piech") for l in lines)
    curves = []
    i = 0
    while i < len(lines):
        s = lines[i].strip()
        if s.startswith("{/"):
            key = s.split(None, 1)[1] if " " in s else ""
            j = i + 1
            while not lines[j].strip().upper().startswith("N_POINTS"):
                j += 1
            m = int(lines[j].split()[1])
            pts = []
            k = j
            while len(pts) < m:
                k += 1
                # The option lines may stand between the count and the points, as in the format's example.
                if lines[k].strip()[:7].lower().rstrip() in ("marker", "scatter", "errbar", "legend"):
                    continue
                words = lines[k].split()
                if pie:
                    pts.append((float(words[0]), float(words[1]), 0.0))
                    key = words[2] if len(pts) == 1 else key
                    continue
                v = [float(t) for t in words[:3]]
                v += [0.0] * (3 - len(v))
                pts.append(tuple(v))
            curves.append((key, pts))
            i = k
        i += 1
    return curves


def write_gdf(name, text):
    write(name, text)
    out = []
    for c, (key, pts) in enumerate(gdf_curves(text), 1):
        out.append("curve %d %s" % (c, key))
        for p in pts:
            out.append("point %r %r %r" % (float(np.float32(p[0])), float(np.float32(p[1])), float(np.float32(p[2]))))
    write(name.replace(".gdf", ".expected"), BANNER_EXPECTED % name + "\n".join(out) + "\n")


def numpy_curves():
    rng = np.random.default_rng(120)
    x1 = np.float32(np.linspace(1.0, 3.0, 3))
    y1 = np.float32(rng.uniform(5.0, 9.0, 3))
    x2 = np.float32(np.linspace(0.5, 4.5, 5))
    y2 = np.float32(rng.uniform(2.0, 12.0, 5))
    z2 = np.float32(rng.uniform(0.1, 0.5, 5))
    t = BANNER_GDF + "TITLE Curves of 3 and 5 points\nN_PLOTS 2\nPLOT_TYPE polyline\nLEGEND_X x\nLEGEND_Y y\n"
    t += "{/ three\nN_POINTS 3\n"
    for a, b in zip(x1, y1):
        t += "%.6f %.6f\n" % (a, b)
    t += "/}\n{/ five\nN_POINTS 5\n"
    for a, b, c in zip(x2, y2, z2):
        t += "%.6f %.6f %.6f\n" % (a, b, c)
    t += "/}\n"
    return t


PIE = BANNER_GDF + """TITLE Thirty and seventy
N_PLOTS 1
PLOT_TYPE PieChart
{/ shares
N_POINTS 2
legend
1 30 first
2 70 second
/}
"""


def seq_block(title, t, chi2, phases, params):
    """One block of the engine's layout: the numbers of (name, value, sd) rows as the engine writes them."""
    s = "NEW_REFINEMENT       %s\n" % title
    s += "NUMPAR    %d\nN_PATT     1\nNPHASE     %d\n" % (len(params), len(phases))
    s += "PARVAL     1    %.4f        0\n" % t
    s += "GLOBAL_CHI_2      %.6E\n" % chi2
    for k, rows in enumerate(phases, 1):
        for name, v, sd in rows:
            s += "%6d%19s    %.8E    %.8E\n" % (k, name + ":", v, sd)
    for k, (name, v, sd) in enumerate(params, 1):
        s += "%6d%-20s%.8E    %.8E\n" % (k, name, v, sd)
    return s


def seq_series(nphase, nblocks, seed):
    rng = np.random.default_rng(seed)
    blocks = []
    for b in range(nblocks):
        t = 100.0 + 50.0 * b
        phases = [[("R_Bragg(%)", rng.uniform(1, 5), rng.uniform(0.1, 0.5)),
                   ("Unit_Cell_Volume", 170 + b + p, rng.uniform(0.001, 0.01)),
                   ("Weight_Fraction", 100.0 / nphase, rng.uniform(0.1, 1))] for p in range(nphase)]
        params = [("Scale_ph1_pat1", rng.uniform(1, 3), rng.uniform(0.001, 0.01)),
                  ("Cell_A:ph1", 5.64 + 0.005 * b, rng.uniform(1e-5, 1e-4))]
        blocks.append(seq_block("run%d" % (b + 1), t, rng.uniform(1, 3), phases, params))
    return "".join(blocks)


def seq_expected(text):
    """Names and values from the engine's fixed layout: block lines by position, words by splitting, the
    parameter lines' number and name cut at column 6."""
    lines = text.splitlines()
    starts = [i for i, l in enumerate(lines) if l.strip()[:7].lower() == "new_ref"]
    out = []
    f = starts[0]
    numpar = int(lines[f + 1].split()[1])
    nphase = int(lines[f + 3].split()[1])
    names = ["Temperature", "Global Chi**2"]
    names += [lines[f + 6 + k].split()[1].split(":")[0] for k in range(3)]
    names += [lines[f + 5 + 3 * nphase + k][6:26].strip() for k in range(1, numpar + 1)]
    for n, name in enumerate(names, 1):
        out.append("name %d %s" % (n, name))
    for b, f in enumerate(starts, 1):
        vals = [(float(lines[f + 4].split()[2]), 0.0), (float(lines[f + 5].split()[1]), 0.0)]
        vals += [(float(lines[f + 6 + k].split()[2]), float(lines[f + 6 + k].split()[3])) for k in range(3)]
        for k in range(1, numpar + 1):
            l = lines[f + 5 + 3 * nphase + k][26:].split()
            vals.append((float(l[0]), float(l[1])))
        for n, (v, s) in enumerate(vals, 1):
            out.append("value %d %d %r %r" % (b, n, float(np.float32(v)), float(np.float32(s))))
    return "\n".join(out) + "\n"


def write_seq(name, text):
    write(name, BANNER_SEQ + text)
    write(name.replace(".seq", ".expected"), BANNER_EXPECTED % name + seq_expected(text))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_gdf("example.gdf", "! The example of the generic data format; written by tools/plotvane_fixtures/make_gdf.py.\n" + EXAMPLE)
    write_gdf("curves_3_5.gdf", numpy_curves())
    write_gdf("pie_30_70.gdf", PIE)
    write_seq("three_blocks.seq", seq_series(1, 3, 7))
    write_seq("two_phases.seq", seq_series(2, 3, 8))
    # The engine stopped inside the last block: its parameter lines are missing.
    cut = seq_series(1, 3, 9).splitlines(True)
    write("cut_short.seq", BANNER_SEQ + "".join(cut[:-3]))
    with open(os.path.join(OUT, "nacl_series.seq")) as f:
        write("nacl_series.expected", BANNER_EXPECTED % "nacl_series.seq" + seq_expected(f.read()))


if __name__ == "__main__":
    main()
