#!/usr/bin/python3
"""A synthetic 2theta pattern in the layouts the plotting program opens, and two raw files of two-axis multi-detector
diffractometers, with the points each should give.

Written: synth.xy (XYSIGMA: x, y, sigma), synth.dat (free format of instrument 0: start, step, end, then counts),
synth.gss (GSAS constant-wavelength STD bank), synth_isis.dat (three time-of-flight banks in the ISIS layout),
synth_isis_empty.dat (the same with a bank that holds no line), run12.7k5 (50 detectors) and run12.h07 (70 detectors)
with known efficiencies, shifts and counts, and expected.txt (per file its points x, y, variance; per raw detector
x, y and the count). The expected values are computed with numpy (Debian
python3-numpy) in single precision as the readers compute them: x from start and step as start + (i - 1) step, the
variance as the square of the sigma read (XYSIGMA, ISIS) or the counts (free format, GSAS STD with one counter); a
raw detector's x is the bank angle minus its shift, its y the count divided by its efficiency, where an efficiency
at or below 0 counts as 1.

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_data_files.py tests/data/programs/plotvane-2006/data_files
"""
import math
import os
import sys

import numpy as np

f32 = np.float32
NPTS = 30


def counts(i):
    x = 10.0 + 0.05 * i
    return 100 + int(round(900.0 * math.exp(-((x - 10.7) / 0.1) ** 2)))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    expected = []

    def section(name, points):
        expected.append("FILE %s %d" % (name, len(points)))
        for x, y, v in points:
            expected.append("%.9g %.9g %.9g" % (x, y, v))

    # XYSIGMA: the variance is the square of the sigma as the file gives it.
    lines = ["Synthetic pattern XYSIGMA"]
    pts = []
    for i in range(NPTS):
        x, y, s = "%.3f" % (10.0 + 0.05 * i), counts(i), "%.4f" % math.sqrt(counts(i))
        lines.append("%s %d %s" % (x, y, s))
        pts.append((f32(x), f32(y), f32(s) * f32(s)))
    write(folder, "synth.xy", lines)
    section("synth.xy", pts)

    # Free format of instrument 0: ten counts a line; the variance is the count.
    lines = ["   10.000    0.050   %.3f  Synthetic pattern free" % (10.0 + 0.05 * (NPTS - 1))]
    for k in range(0, NPTS, 10):
        lines.append("".join("%8d" % counts(i) for i in range(k, min(k + 10, NPTS))))
    write(folder, "synth.dat", lines)
    section("synth.dat", [(f32(10.0) + f32(i) * f32(0.05), f32(counts(i)), f32(counts(i))) for i in range(NPTS)])

    # GSAS constant wavelength, STD: positions in centidegrees on the bank line, cells of a counter and a count.
    lines = ["Synthetic pattern GSAS", "BANK 1 %d %d CONST 1000.00 5.00 0 0 STD" % (NPTS, (NPTS + 9) // 10)]
    for k in range(0, NPTS, 10):
        lines.append("".join("%2d%6d" % (1, counts(i)) for i in range(k, min(k + 10, NPTS))))
    write(folder, "synth.gss", lines)
    section("synth.gss", [(f32(10.0) + f32(i) * f32(0.05), f32(counts(i)), f32(counts(i))) for i in range(NPTS)])

    # ISIS: three time-of-flight banks of x, y, e with the intensity factor 1.
    def isis(name, banks):
        lines = ["Synthetic ISIS run", "fac_y 1.0"]
        for b, rows in enumerate(banks, 1):
            lines.append("BANK %d" % b)
            for x, y, e in rows:
                lines.append("%s %s %s" % (x, y, e))
        write(folder, name, lines)

    banks = []
    for b in range(3):
        rows = [("%.1f" % (1000.0 * (b + 1) + 10.0 * i), "%d" % counts(i), "%.3f" % (1.0 + 0.5 * b))
                for i in range(NPTS // 3)]
        banks.append(rows)
        section("synth_isis.dat#%d" % (b + 1), [(f32(x), f32(y), f32(e) * f32(e)) for x, y, e in rows])
    isis("synth_isis.dat", banks)
    isis("synth_isis_empty.dat", [banks[0], [], banks[2]])

    raw(folder, "run12.7k5", 50, expected)
    raw(folder, "run12.h07", 70, expected)
    write(folder, "expected.txt", expected)


def raw(folder, name, n, expected):
    eff = ["%.4f" % (0.9 + 0.004 * d) for d in range(n)]
    eff[1], eff[2] = "0.0", "-1"   # taken as 1
    shifts = ["%.3f" % (0.125 * d) for d in range(n)]
    banks = ["%.2f" % (5.0 + 0.1 * p) for p in range(8)]
    cnt = [[100 + 7 * d + 13 * p for d in range(n)] for p in range(8)]
    lines = ["Raw data of a two-axis diffractometer", "wavelength lambda : 1.5940", "free text",
             " ".join(eff), " ".join(shifts), "alpha1 30", "monitor 100000", "omega 0.0", "temperature 300",
             "owner nobody", "free text", "2theta counts"]
    for p in range(8):
        lines.append(banks[p] + " " + " ".join("%d" % c for c in cnt[p]) + " 55")
        if p == 3:
            lines.append("")
    write(folder, name, lines)
    for d in range(n):
        e = f32(eff[d])
        if e <= 0:
            e = f32(1.0)
        pts = [(f32(banks[p]) - f32(shifts[d]), f32(cnt[p][d]) / e, f32(cnt[p][d])) for p in range(8)]
        expected.append("RAW %s %d %d" % (name, d + 1, len(pts)))
        for x, y, c in pts:
            expected.append("%.9g %.9g %.9g" % (x, y, c))


def write(folder, name, lines):
    with open(os.path.join(folder, name), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
