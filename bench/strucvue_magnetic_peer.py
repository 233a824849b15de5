#!/usr/bin/python3
"""The numpy peer of bench_strucvue_magnetic_bench: the moments of one magnetic atom at every site in every cell
from -1 to 3 along each axis, m(site, L) = sum over the components c of Re(S_c,site exp(-2 pi i (k_c . L + phi_c))),
vectorised over components, sites and cells.

Run by the benchmark itself (never by a shell) as  strucvue_magnetic_peer.py FILE, FILE the coefficients the
benchmark wrote: a line "ncomp nsites", ncomp lines "kx ky kz phase", then ncomp x nsites lines of the three complex
site coefficients (real and imaginary parts). Reading them is not timed. Prints  round_ms X sum Y: the fastest of five
rounds by the thread's CPU time, and the sum of the absolute values of every component of every moment (the benchmark's check).
"""
import sys
import time

import numpy as np


def main():
    with open(sys.argv[1]) as f:
        ncomp, nsites = (int(w) for w in f.readline().split())
        kp = np.array([[float(w) for w in f.readline().split()] for _ in range(ncomp)], dtype=np.float32)
        raw = np.loadtxt(f, dtype=np.float32).reshape(ncomp, nsites, 3, 2)
    s = (raw[..., 0] + 1j * raw[..., 1]).astype(np.complex64)  # (ncomp, nsites, 3)
    k = kp[:, :3]
    phase = kp[:, 3]
    r = np.arange(-1, 4, dtype=np.float32)
    cells = np.stack(np.meshgrid(r, r, r, indexing="ij"), axis=-1).reshape(-1, 3)  # (ncells, 3)

    def one_round():
        turn = (-2.0 * np.pi * (cells @ k.T + phase[None, :])).astype(np.float32)  # (ncells, ncomp)
        f = np.exp(1j * turn).astype(np.complex64)
        m = np.einsum("lc,csx->slx", f, s).real  # (nsites, ncells, 3)
        return float(np.abs(m).sum(dtype=np.float64))

    best = None
    total = 0.0
    for _ in range(5):
        start = time.thread_time()
        total = one_round()
        spent = time.thread_time() - start
        best = spent if best is None else min(best, spent)
    print(f"round_ms {best * 1e3:.3f} sum {total:.6f}")


main()
