#!/usr/bin/python3
"""The numpy peer of bench_plotvane_reciprocal_grid_bench: the reciprocal grid of an omega scan, vectorised.

Run by the benchmark itself (never by a shell) as
    plotvane_reciprocal_grid_peer.py NX NZ FRAMES DISTANCE PITCH_H PITCH_V TYPE LAMBDA GAMMA OMEGA0 OMEGA_STEP U11 .. U33
with the UB matrix by rows. The counts are the benchmark's: (7 x + 3 z + 11 f) mod 50 for pixel x, row z, frame f.
The hkl of all pixels: the detector point of each pixel (TYPE 2 flat, 3 a cylinder about the vertical axis), its
gamma and nu once, then one matrix product per frame (the omega turn and UB^-1); np.rint binning into the grid of
the viewer's rules (limits from the eight corners, steps from the centre's neighbours, the rescale), np.bincount sums
and counts, the mean and the filling of the interior cells below 0.001.
Prints  grid_ms X: the fastest of seven runs of the grid by the thread's CPU time (the counts made outside it).
"""
import sys
import time

import numpy as np


def main():
    a = sys.argv[1:]
    nx, nz, frames = int(a[0]), int(a[1]), int(a[2])
    dist, ph, pv, kind = float(a[3]), float(a[4]), float(a[5]), int(a[6])
    lam, gamma_d, omega0, omega_step = float(a[7]), float(a[8]), float(a[9]), float(a[10])
    ub = np.array([float(v) for v in a[11:20]]).reshape(3, 3)
    ubi = np.linalg.inv(ub)
    x_idx, z_idx = np.meshgrid(np.arange(1, nx + 1), np.arange(1, nz + 1))
    x_idx, z_idx = x_idx.ravel(), z_idx.ravel()
    counts = [((7 * x_idx + 3 * z_idx + 11 * f) % 50).astype(np.float32) for f in range(1, frames + 1)]
    omegas = omega0 + omega_step * np.arange(frames)

    def grid():
        u = ((nx - 1) / 2.0 - x_idx) * ph
        w = ((nz - 1) / 2.0 - z_idx) * pv
        x, y = u, np.full(u.shape, dist)
        if kind == 3:
            z = w
            gamma = np.radians(gamma_d) + x / y
            nu = np.arctan2(z, y)
        else:
            z = -w
            gamma = np.radians(gamma_d) + np.arctan2(x, y)
            nu = np.arctan2(z, np.hypot(x, y))
        z1 = np.stack([np.sin(gamma) * np.cos(nu), np.cos(gamma) * np.cos(nu) - 1.0, np.sin(nu)]) / lam

        def turn(om):
            c, s = np.cos(np.radians(om)), np.sin(np.radians(om))
            return ubi @ np.array([[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]])

        hkl = [turn(om) @ z1 for om in omegas]
        at = lambda xx, zz, n: hkl[n - 1][:, (xx - 1) + (zz - 1) * nx]
        corners = [at(xx, zz, n) for xx in (1, nx) for zz in (1, nz) for n in (1, frames)]
        lo, hi = np.min(corners, axis=0), np.max(corners, axis=0)
        cx, cz, cn = nx // 2, nz // 2, max(frames // 2, 1)
        c = at(cx, cz, cn)
        step = np.max([np.abs(at(cx + 1, cz, cn) - c), np.abs(at(cx, cz + 1, cn) - c), np.abs(at(cx, cz, cn + 1) - c)],
                      axis=0)
        div0 = np.rint((hi - lo) / step)
        step = step * np.cbrt(np.prod(np.maximum(div0, 1)) / float(frames * nz * nx))
        shape = (np.rint((hi - lo) / step).astype(int) + 1)
        sums = np.zeros(np.prod(shape))
        cnt = np.zeros(np.prod(shape))
        for n in range(frames):
            idx = np.rint((hkl[n] - lo[:, None]) / step[:, None]).astype(int)
            ok = np.all((idx >= 0) & (idx < shape[:, None]), axis=0)
            flat = np.ravel_multi_index(idx[:, ok], shape, order="F")
            sums += np.bincount(flat, weights=np.trunc(counts[n][ok]), minlength=sums.size)
            cnt += np.bincount(flat, minlength=cnt.size)
        mean = np.where(cnt > 0, sums / np.maximum(cnt, 1), 0.0).reshape(shape, order="F")
        inner = mean[1:-1, 1:-1, 1:-1]
        six = (mean[:-2, 1:-1, 1:-1] + mean[2:, 1:-1, 1:-1] + mean[1:-1, :-2, 1:-1] + mean[1:-1, 2:, 1:-1]
               + mean[1:-1, 1:-1, :-2] + mean[1:-1, 1:-1, 2:]) / 6.0
        mean[1:-1, 1:-1, 1:-1] = np.where(inner < 0.001, six, inner)
        return mean

    best = 1e30
    for _ in range(7):
        t0 = time.thread_time()
        grid()
        best = min(best, time.thread_time() - t0)
    print("grid_ms %.4f" % (best * 1e3))


if __name__ == "__main__":
    main()
