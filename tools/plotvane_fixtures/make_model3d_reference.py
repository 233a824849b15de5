#!/usr/bin/python3
"""What the 3-D model window must make of three stacked-profile grids, computed with numpy from the grids that
make_grid_reference.py computed from the pattern files (grid_reference.txt), independently of the plotting program.

Per case: the x range and the profile range asked of the ten grid_rise files, then
  - the grid after one pass of the five-point smoothing (scipy's quadratic Savitzky-Golay weights over five points),
    first along each profile, then along each x point, the two values at each end of a line kept and a line of fewer
    than five values left as it is;
  - the surface vertices built from that grid for two sets of scale factors: x = -V/2 + i V/(nx-1),
    y = (z - zmin) H/(zmax - zmin) - H/3, z = -W/2 + j W/(ny-1) with V = 3 sx, H = 2.5 sy, W = 2 sz;
  - the facet list, five vertex numbers each, from np.arange index arithmetic.
Values are written with seventeen figures.

Written: model3d_reference.txt in the folder given, lines
  CASE name xlow xhigh first last nx ny
  SMOOTH, then one line per profile of the smoothed intensities
  VERTICES sx sy sz, then the x, y and z lines
  FACETS count, then one line per facet

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_model3d_reference.py tests/data/programs/plotvane-2006/model3d
"""
import os
import sys

import numpy as np
from scipy.signal import savgol_coeffs

HERE = os.path.dirname(os.path.abspath(__file__))
GRIDS = os.path.join(HERE, "..", "..", "tests", "data", "programs", "plotvane-2006", "profiles", "grid_reference.txt")
WEIGHTS = savgol_coeffs(5, 2)


def read_grid(name):
    with open(GRIDS) as f:
        lines = f.read().splitlines()
    for k, line in enumerate(lines):
        if line.startswith("CASE " + name + " "):
            nx, ny = (int(v) for v in lines[k + 1].split()[1:3])
            z = np.array([[np.float32(v) for v in lines[k + 4 + j].split()] for j in range(ny)], dtype=np.float64)
            return z  # one row per profile
    raise SystemExit("no case " + name)


def smooth_line(a):
    if a.size < 5:
        return a.copy()
    out = a.copy()
    out[2:-2] = sum(WEIGHTS[m] * a[m:a.size - 4 + m] for m in range(5))
    return out


def smooth(z):
    rows = np.array([smooth_line(r) for r in z])
    return np.array([smooth_line(c) for c in rows.T]).T


def vertices(z, sx, sy, sz):
    ny, nx = z.shape
    v, w, h = 3.0 * sx, 2.0 * sz, 2.5 * sy
    b = h / 3.0
    xs, zs = np.meshgrid(-v / 2 + np.arange(nx) * (v / (nx - 1)), -w / 2 + np.arange(ny) * (w / (ny - 1)))
    ys = (z - z.min()) * (h / (z.max() - z.min())) - b
    return xs.ravel(), ys.ravel(), zs.ravel()


def facets(nx, ny):
    i, j = np.meshgrid(np.arange(1, nx), np.arange(1, ny))
    p = ((j - 1) * nx + i).ravel()
    return np.stack([p, p + 1, p + nx + 1, p + nx, p], axis=1)


def line(values):
    return " ".join(repr(float(v)) for v in values)


def main():
    out = []
    full = read_grid("temperatures_rise")
    cases = [("ten_profiles", 12.0, 25.3, 1, 10, full), ("four_profiles", 12.0, 25.3, 3, 6, full[2:6]),
             ("six_profiles", 12.0, 25.3, 3, 8, full[2:8])]
    for name, xlow, xhigh, first, last, z in cases:
        ny, nx = z.shape
        s = smooth(z.astype(np.float32).astype(np.float64))
        out.append(f"CASE {name} {xlow} {xhigh} {first} {last} {nx} {ny}")
        out.append("SMOOTH")
        out.extend(line(r) for r in s)
        for sx, sy, sz in ((1.0, 1.0, 1.0), (2.0, 0.5, 3.0)):
            x, y, zz = vertices(s, sx, sy, sz)
            out.append(f"VERTICES {sx} {sy} {sz}")
            out.extend([line(x), line(y), line(zz)])
        f = facets(nx, ny)
        out.append(f"FACETS {len(f)}")
        out.extend(" ".join(str(int(v)) for v in r) for r in f)
    with open(os.path.join(sys.argv[1], "model3d_reference.txt"), "w") as f:
        f.write("# Written by tools/plotvane_fixtures/make_model3d_reference.py from profiles/grid_reference.txt.\n")
        f.write("\n".join(out) + "\n")


main()
