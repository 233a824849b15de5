#!/usr/bin/python3
"""The numpy and scipy peers of bench_plotvane_prf_bench.

Run by the benchmark itself (never by a shell) as
  plotvane_prf_peer.py read FILE NPTS NREFL   numpy.genfromtxt of the profile file's points and reflections with the
                                              fixed field widths of the Prf = +3 layout;
  plotvane_prf_peer.py export NPTS FILE       the benchmark's pattern resampled by scipy's natural cubic spline and
                                              written by numpy.savetxt, ten values to a line.
Prints  peer_ms X: the fastest of five runs, timed here.
"""
import io
import sys
import time

import numpy as np


def read(path, npts, nrefl, skip):
    with open(path) as f:
        text = f.read()
    points = np.genfromtxt(io.StringIO(text), delimiter=[12, 1, 8, 1, 8, 1, 8, 1, 8], usecols=(0, 2, 4, 6, 8),
                           skip_header=skip, max_rows=npts)
    refl = np.genfromtxt(io.StringIO(text), delimiter=[12, 37, 8, 2, 3, 3, 3, 2, 3, 3], usecols=(0, 2, 4, 5, 6, 8, 9),
                         skip_header=skip + npts, max_rows=nrefl)
    return points.shape[0] + refl.shape[0]


def pattern(npts):
    i = np.arange(npts, dtype=np.float64)
    x = (5.0 + i * 0.0006 + 0.0001 * (i % 3)).astype(np.float32)
    y = (1000.0 + 400.0 * np.sin(i / 300.0)).astype(np.float32)
    return x, y


def export(npts, path):
    from scipy.interpolate import CubicSpline
    x, y = pattern(npts)
    grid = x[0] + np.arange(npts) * ((x[-1] - x[0]) / (npts - 1))
    v = CubicSpline(x, y, bc_type="natural")(grid)
    with open(path, "w") as f:
        f.write("%14.6f%14.6f%14.6f  title\n" % (x[0], grid[1] - grid[0], x[-1]))
        full = (npts // 10) * 10
        np.savetxt(f, v[:full].reshape(-1, 10), fmt="%8.2f", delimiter="")
        if full < npts:
            np.savetxt(f, v[full:].reshape(1, -1), fmt="%8.2f", delimiter="")


def main():
    best = 1e30
    for _ in range(5):
        t = time.perf_counter()
        if sys.argv[1] == "read":
            read(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
        else:
            export(int(sys.argv[2]), sys.argv[3])
        best = min(best, time.perf_counter() - t)
    print("peer_ms %.3f" % (best * 1e3))


if __name__ == "__main__":
    main()
