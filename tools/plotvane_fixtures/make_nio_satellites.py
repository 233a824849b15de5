#!/usr/bin/python3
"""The magnetic satellites of NiO (fcc, a = 4.175, k = (1/2, 1/2, 1/2)) as the plotting program's peak list would
hold them for a constant-wavelength pattern at lambda 2.4: position in 2theta, intensity and background, one peak a
line. The d* of each satellite H - k comes from cctbx's reciprocal metric (Debian python3-cctbx); the intensities
only tell the peaks apart. The test saves them as a satellite file and runs the suite's propagation-vector search on it.

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_nio_satellites.py \
          tests/data/programs/plotvane-2006/peak_files/nio_satellites_2k4.txt
"""
import math
import sys

from cctbx import uctbx

CELL = (4.175, 4.175, 4.175, 90, 90, 90)
K = (0.5, 0.5, 0.5)
WAVELENGTH = 2.4


def satellite_d_stars(count):
    g = uctbx.unit_cell(CELL).reciprocal_metrical_matrix()  # a*^2, b*^2, c*^2, a*.b*, a*.c*, b*.c*
    out = set()
    for h in range(-4, 5):
        for k in range(-4, 5):
            for l in range(-4, 5):
                if (h + k) % 2 or (k + l) % 2:  # F centring
                    continue
                u, v, w = h - K[0], k - K[1], l - K[2]
                q = g[0] * u * u + g[1] * v * v + g[2] * w * w + 2 * (g[3] * u * v + g[4] * u * w + g[5] * v * w)
                out.add(round(math.sqrt(q), 6))
    return sorted(d for d in out if d > 1e-6 and WAVELENGTH * d / 2 < 1)[:count]


def main(path):
    with open(path, "w", newline="\n") as f:
        for i, d in enumerate(satellite_d_stars(5)):
            tth = 2 * math.degrees(math.asin(WAVELENGTH * d / 2))
            f.write("%10.4f %10.2f %10.2f\n" % (tth, 1000.0 / (i + 1), 50.0))


if __name__ == "__main__":
    main(sys.argv[1])
