#!/usr/bin/python3
"""The numpy peer of bench_plotvane_model3d_bench.

Run by the benchmark itself (never by a shell) as  plotvane_model3d_peer.py NX NY.
The grid is the benchmark's: x = 10 + 0.01 i, z(i, j) = 100 + 10 j + (i mod 97) + 500 exp(-((x - 20 - 0.05 j)/0.3)^2)
for i = 0 .. NX - 1 and j = 1 .. NY, in float32.
- build: the vertex arrays by np.meshgrid and one vectorised expression of the heights (x = -V/2 + i V/(nx-1),
  y = (z - zmin) H/(zmax - zmin) - H/3, z = -W/2 + j W/(ny-1) at unit scale factors) and the facet list of five
  vertex numbers per cell by np.arange index arithmetic.
- smooth: the five-point weighted sums (-3, 12, 17, 12, -3)/35 along the x points of every profile, then along the
  profiles of every x point, the two values at each end kept.
Prints  build_ms X  and  smooth_ms Y: the fastest of seven runs each by the thread's CPU time.
"""
import sys
import time

import numpy as np

W5 = np.array([-3.0, 12.0, 17.0, 12.0, -3.0], dtype=np.float32) / np.float32(35.0)


def best_of(fn):
    best = 1e30
    for _ in range(7):
        t0 = time.thread_time()
        fn()
        best = min(best, time.thread_time() - t0)
    return best * 1e3


def main():
    nx, ny = int(sys.argv[1]), int(sys.argv[2])
    x = (10.0 + 0.01 * np.arange(nx)).astype(np.float32)
    j = np.arange(1, ny + 1, dtype=np.float64)[:, None]
    d = (x.astype(np.float64)[None, :] - 20.0 - 0.05 * j) / 0.3
    grid = (100.0 + 10.0 * j + (np.arange(nx) % 97)[None, :] + 500.0 * np.exp(-d * d)).astype(np.float32)
    v, w, h = 3.0, 2.0, 2.5

    def build():
        xs, zs = np.meshgrid(-v / 2 + np.arange(nx) * (v / (nx - 1)), -w / 2 + np.arange(ny) * (w / (ny - 1)))
        lo, hi = grid.min(), grid.max()
        ys = (grid - lo) * (h / (hi - lo)) - h / 3
        i, jj = np.meshgrid(np.arange(1, nx), np.arange(1, ny))
        p = ((jj - 1) * nx + i).ravel()
        return xs.ravel(), ys.ravel(), zs.ravel(), np.stack([p, p + 1, p + nx + 1, p + nx, p], axis=1)

    def smooth():
        z = grid.copy()
        rows = z.copy()
        z[:, 2:-2] = sum(W5[m] * rows[:, m:nx - 4 + m] for m in range(5))
        cols = z.copy()
        z[2:-2, :] = sum(W5[m] * cols[m:ny - 4 + m, :] for m in range(5))
        return z

    print("build_ms %.4f" % best_of(build))
    print("smooth_ms %.4f" % best_of(smooth))


if __name__ == "__main__":
    main()
