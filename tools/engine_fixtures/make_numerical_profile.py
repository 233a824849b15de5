#!/usr/bin/python3
"""Writes a numerical-profile file (.shp) for the engine's profile 8: a pseudo-Voigt of eta 0.5 and unit FWHM,
normalised in units of t = Delta/H, tabulated at 150 offsets t from -6 to 6 for three reference angles (20, 70
and 120 degrees 2theta, the same shape at each). The second value of each point is the shape's slope in t.

Run: tools/engine_fixtures/make_numerical_profile.py tests/data/engine/profile/pv_eta05.shp
"""
import math
import sys

ETA = 0.5
ANGLES = (20.0, 70.0, 120.0)
POINTS = 150


def pv(t):
    x = t * t
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) * math.exp(-4.0 * math.log(2.0) * x)
    lo = 2.0 / math.pi / (1.0 + 4.0 * x)
    return (1.0 - ETA) * g + ETA * lo


def slope(t, h=1e-5):
    return (pv(t + h) - pv(t - h)) / (2.0 * h)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "pv_eta05.shp"
    lines = ["Pseudo-Voigt eta 0.5, written by tools/engine_fixtures/make_numerical_profile.py",
             "%d %d" % (POINTS, len(ANGLES)), " ".join("%.3f" % a for a in ANGLES)]
    for i in range(POINTS):
        t = -6.0 + 12.0 * i / (POINTS - 1)
        values = " ".join("%.8f %.8f" % (pv(t), slope(t)) for _ in ANGLES)
        lines.append("%.6f %s" % (t, values))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
