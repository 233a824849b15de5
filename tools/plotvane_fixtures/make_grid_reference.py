#!/usr/bin/python3
"""The stacked-profile grid each case must give, computed with numpy from the pattern files themselves (written by
tools/plotvane_fixtures/make_profiles.py), independently of the plotting program.

Per case: the files loaded in order, the x range and the profile range asked for, and either the text of the check
that fails or the grid: x of the first profile strictly inside the range, one value per profile of the range (the
temperatures when those of every loaded profile rise or fall strictly from each to the next, as the first two say;
else the profile numbers), and the observed intensities column by column. The range is clamped into the loaded
profiles before the checks. Values are single precision, written with nine figures so that they read back exactly.

Written: grid_reference.txt in the folder given (the folder of the pattern files), lines
  CASE name xlow xhigh first last count files...
  FAIL text                      or
  GRID nx ny label, then X values, Y values and one line per column of Z.

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_grid_reference.py tests/data/programs/plotvane-2006/profiles
"""
import os
import sys

import numpy as np

f32 = np.float32


def read_xy(path):
    temperature = f32(0.0)
    rows = []
    with open(path) as f:
        lines = f.read().splitlines()
    past_header = False
    for line in lines:
        if line.startswith("TEMP"):
            temperature = f32(line[4:].split()[0])
        if line.startswith("INTER"):
            past_header = True
            continue
        if not past_header or line.startswith("!") or not line.strip():
            continue
        rows.append([f32(v) for v in line.split()[:2]])
    data = np.array(rows, dtype=np.float32)
    return data[:, 0], data[:, 1], temperature


def series(name):
    return ["%s_%02d.xy" % (name, j) for j in range(1, 11)]


CASES = [
    ("temperatures_rise", 12.0, 25.3, 1, 10, series("grid_rise")),
    ("temperatures_out_of_order", 12.0, 25.3, 1, 10, series("grid_mixed")),
    ("two_rising_then_zeros", 12.0, 25.3, 1, 10, series("grid_two")),
    ("part_of_the_profiles", 10.2, 29.0, 3, 8, series("grid_rise")),
    ("range_clamped", 12.0, 25.3, -2, 20, series("grid_rise")),
    ("three_profiles", 12.0, 25.3, 3, 5, series("grid_rise")),
    ("reversed_range", 12.0, 25.3, 8, 3, series("grid_rise")),
    ("nine_points_inside", 12.0, 17.0, 1, 10, series("grid_rise")),
    ("one_point_more", 12.0, 25.3, 1, 10, series("grid_rise") + ["grid_extra.xy"]),
    ("one_x_an_ulp_away", 12.0, 25.3, 1, 10, series("grid_rise") + ["grid_ulp.xy"]),
]


def grid(profiles, xlow, xhigh, first, last):
    n = len(profiles)
    for a, b in zip(profiles, profiles[1:]):
        if len(a[0]) != len(b[0]):
            return "X Size mismatch data"
    for a, b in zip(profiles, profiles[1:]):
        if not np.array_equal(a[0].view(np.uint32), b[0].view(np.uint32)):
            return "X-values of different patterns are not equal "
    first, last = max(first, 1), min(last, n)
    if last - first + 1 < 4:
        return "Data points along Y < 4"
    x = profiles[0][0]
    above = np.nonzero(x > f32(xlow))[0]
    below = np.nonzero(x < f32(xhigh))[0]
    k = above[0] if len(above) else len(x) - 1
    g = below[-1] if len(below) else 0
    if g - k + 1 < 10:
        return "Data points along X < 10"
    t = np.array([p[2] for p in profiles], dtype=np.float32)
    d = np.diff(t)
    monotonic = n < 3 or (bool(np.all(d > 0)) if t[1] > t[0] else bool(np.all(d < 0)))
    ys = t[first - 1:last] if monotonic else np.arange(first, last + 1, dtype=np.float32)
    z = np.stack([profiles[j][1][k:g + 1] for j in range(first - 1, last)], axis=1)
    return x[k:g + 1], ys, z, "Temperature" if monotonic else "Pattern"


def main(folder):
    out = ["# Written by tools/plotvane_fixtures/make_grid_reference.py from the pattern files of this folder."]
    for name, xlow, xhigh, first, last, files in CASES:
        profiles = [read_xy(os.path.join(folder, f)) for f in files]
        out.append("CASE %s %.9g %.9g %d %d %d %s" % (name, xlow, xhigh, first, last, len(files), " ".join(files)))
        result = grid(profiles, xlow, xhigh, first, last)
        if isinstance(result, str):
            out.append("FAIL " + result)
            continue
        gx, gy, gz, label = result
        out.append("GRID %d %d %s" % (len(gx), len(gy), label))
        out.append(" ".join("%.9g" % v for v in gx))
        out.append(" ".join("%.9g" % v for v in gy))
        for j in range(gz.shape[1]):
            out.append(" ".join("%.9g" % v for v in gz[:, j]))
    with open(os.path.join(folder, "grid_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
