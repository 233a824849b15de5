#!/usr/bin/python3
"""Small XYDATA patterns with known extremes and sample temperatures, and the plot limits the plotting program's
main window must take from them, alone or together and with excluded regions on their sides; and series of patterns
on one 2theta grid for the stacked views (grid_<series>_NN.xy, with grid_extra.xy holding one point more and
grid_ulp.xy one x moved by one unit in the last place), whose expected grid tools/plotvane_fixtures/
make_grid_reference.py computes independently.

Written into the folder given: one .xy file per pattern (the XYDATA layout the program's reader and writer share,
with its TEMP line) and limits.txt, which holds
  FILE name npts first_x last_x ymin ymax temperature
for every pattern and, for every case,
  CASE name ignore_sides count_of_files files...
  REGION profile low high          (zero or more, on the profile of that place in the case)
  EXPECT xmin_data xmax_data ymin_data ymax_data xmin_plot xmax_plot ymin_plot ymax_plot
The values are numpy single precision (Debian python3-numpy) computed as the window computes them: x span from the
first and last points, cut at the sides by the excluded regions when ignore_sides is 1 unless the cut span is empty,
y span from the recorded extremes with 5 % margins; a flat span is widened by max(1, 0.05 |value|) about the value.

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_profiles.py tests/data/programs/plotvane-2006/profiles
"""
import os
import sys

import numpy as np

f32 = np.float32

# name: (first x, last x, points, peak centre, peak height, base, temperature); flat patterns have height 0.
PATTERNS = {
    "narrow_10_50": (10.0, 50.0, 81, 30.0, 900.0, 100.0, 10.0),
    "wide_5_80": (5.0, 80.0, 151, 42.5, 400.0, 50.0, 150.0),
    "right_20_60": (20.0, 60.0, 81, 45.0, 2500.0, 20.0, 295.5),
    "flat_7": (10.0, 20.0, 21, 15.0, 0.0, 7.0, 4.2),
}

# name: (ignore_sides, files, regions as (place, low, high))
CASES = {
    "second_wider": (0, ["narrow_10_50", "wide_5_80"], []),
    "side_region_first_only": (1, ["narrow_10_50", "wide_5_80"], [(1, 0.0, 12.0)]),
    "side_region_alone": (1, ["narrow_10_50"], [(1, 0.0, 12.0), (1, 47.0, 55.0)]),
    "sides_ignored_off": (0, ["narrow_10_50"], [(1, 0.0, 12.0), (1, 47.0, 55.0)]),
    "inner_region_changes_nothing": (1, ["narrow_10_50"], [(1, 20.0, 25.0)]),
    "one_profile_covered": (1, ["narrow_10_50", "right_20_60"], [(1, 0.0, 100.0)]),
    "every_profile_covered": (1, ["narrow_10_50", "right_20_60"], [(1, 0.0, 100.0), (2, 5.0, 70.0)]),
    "flat_alone": (0, ["flat_7"], []),
}


def points(spec):
    x0, x1, n, centre, height, base, _ = spec
    x = [f32("%.5f" % v) for v in np.linspace(x0, x1, n)]
    y = [f32("%.5f" % (base + height * np.exp(-(((float(v) - centre) / 2.0) ** 2)))) for v in x]
    return x, y


def write_pattern(folder, name, spec):
    x, y = points(spec)
    lines = ["XYDATA", "# Written by tools/plotvane_fixtures/make_profiles.py", "TITLE %s" % name, "COND: DATA-2theta-synthetic", "FILE: %s.xy" % name,
             "TEMP%10.3f%10.3f" % (spec[6], spec[6]),
             "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn",
             "! MONITOR & N POINTS %12.2f%8d" % (0.0, len(x)),
             "! Scatt. Var., Profile Intensity, Standard Deviation ",
             "!     2theta            Y          Sigma "]
    for xv, yv in zip(x, y):
        lines.append("%14.5f%14.5f%14.5f" % (xv, yv, np.sqrt(max(float(yv), 1.0))))
    with open(os.path.join(folder, name + ".xy"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return x, y


def widen(lo, hi):
    if lo == hi:
        d = max(f32(1.0), f32(0.05) * abs(lo))
        return f32(lo - d), f32(hi + d)
    return lo, hi


def limits(data, ignore_sides, files, regions):
    first = min(data[f][0][0] for f in files)
    last = max(data[f][0][-1] for f in files)
    if ignore_sides:
        los, his = [], []
        for place, f in enumerate(files, start=1):
            x = data[f][0]
            lo, hi = min(x), max(x)
            mine = [(f32(a), f32(b)) for p, a, b in regions if p == place]
            for a, b in mine:
                if a <= 0 or a <= lo:
                    lo = max(lo, b)
            for a, b in mine:
                if hi <= b:
                    hi = min(hi, a)
            los.append(lo)
            his.append(hi)
        if min(los) < max(his):
            first, last = min(los), max(his)
    first, last = widen(first, last)
    ymin = min(min(data[f][1]) for f in files)
    ymax = max(max(data[f][1]) for f in files)
    ymin, ymax = widen(ymin, ymax)
    s = f32(ymax - ymin)
    return [first, last, ymin, ymax, first, last, f32(ymin - f32(0.05) * s), f32(ymax + f32(0.05) * s)]


# Series of ten profiles on one 2theta grid of 40 points (x = 10 + 0.5 i), by their temperatures; each profile's
# intensities differ, so that a column of the grid names its profile.
GRID_POINTS = 40
SERIES = {
    "grid_rise": [10.0 * (j + 1) for j in range(10)],
    "grid_mixed": [10.0, 30.0, 20.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0, 100.0],
    "grid_two": [10.0, 20.0] + [0.0] * 8,
}


def write_xy(folder, name, x, y, temperature):
    lines = ["XYDATA", "# Written by tools/plotvane_fixtures/make_profiles.py", "TITLE %s" % name,
             "COND: DATA-2theta-synthetic", "FILE: %s.xy" % name, "TEMP%10.3f%10.3f" % (temperature, temperature),
             "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn",
             "! MONITOR & N POINTS %12.2f%8d" % (0.0, len(x)),
             "! Scatt. Var., Profile Intensity, Standard Deviation ",
             "!     2theta            Y          Sigma "]
    for xv, yv in zip(x, y):
        # Nine figures give every single-precision x back exactly, the one-ulp shift included.
        lines.append("%16.9g%14.5f%14.5f" % (xv, yv, np.sqrt(max(float(yv), 1.0))))
    with open(os.path.join(folder, name + ".xy"), "w") as f:
        f.write("\n".join(lines) + "\n")


def write_series(folder):
    x = [f32(10.0) + f32(0.5) * f32(i) for i in range(GRID_POINTS)]
    for series, temps in SERIES.items():
        for j, t in enumerate(temps, start=1):
            y = [f32("%.5f" % (100.0 * j + 10.0 * i + 500.0 * np.exp(-((i - 20) / 3.0) ** 2)))
                 for i in range(GRID_POINTS)]
            write_xy(folder, "%s_%02d" % (series, j), x, y, t)
    y1 = [f32("%.5f" % (100.0 + 10.0 * i)) for i in range(GRID_POINTS + 1)]
    # One point more than the others, beyond every range the cases ask for.
    write_xy(folder, "grid_extra", x + [f32(10.0) + f32(0.5) * f32(GRID_POINTS)], y1, 110.0)
    # The others' x but one, moved by one unit in the last place.
    shifted = list(x)
    shifted[5] = np.nextafter(shifted[5], f32(np.inf))
    write_xy(folder, "grid_ulp", shifted, y1[:GRID_POINTS], 110.0)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    write_series(folder)
    data = {name: write_pattern(folder, name, spec) for name, spec in PATTERNS.items()}
    out = ["# Written by tools/plotvane_fixtures/make_profiles.py from its pattern and case tables."]
    for name, (x, y) in data.items():
        out.append("FILE %s.xy %d %.9g %.9g %.9g %.9g %.9g" % (name, len(x), x[0], x[-1], min(y), max(y),
                                                                f32(PATTERNS[name][6])))
    for name, (ignore, files, regions) in CASES.items():
        out.append("CASE %s %d %d %s" % (name, ignore, len(files), " ".join(f + ".xy" for f in files)))
        for place, a, b in regions:
            out.append("REGION %d %.9g %.9g" % (place, a, b))
        out.append("EXPECT " + " ".join("%.9g" % v for v in limits(data, ignore, files, regions)))
    with open(os.path.join(folder, "limits.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
