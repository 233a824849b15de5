#!/usr/bin/python3
"""The peer of bench_plotvane_tof_fit_bench: the same time-of-flight peak fit by scipy.

Run by the benchmark itself (never by a shell) as  plotvane_tof_fit_peer.py PATTERN PARAMETERS.
PATTERN holds the points (t, counts, variance), PARAMETERS d2tof, the start values of alpha beta Sig-2 Sig-1 Sig-0
eta, the background points' t and start values, and the peaks' start positions and intensities, as the benchmark
writes them.

least_squares(method="lm") on an independent numpy model of the back-to-back exponentials convoluted with a Gaussian
(closed form with scipy.special.erfc in its scaled form) and, when eta is not 0, the pseudo-Voigt mixture through
scipy.special.exp1 (the model of tools/plotvane_fixtures/make_tof_fit.py), with its analytic Jacobian; alpha, beta,
Sig-1, the background values, the positions and the intensities free; the tolerances those of the program's run
(1e-5). Prints  scipy_ms X nfev N chi2 C : the fastest of five fits by the thread's CPU time.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "plotvane_fixtures"))
import make_tof_fit  # noqa: E402
from fit_reference import read_parameters, timed_fit  # noqa: E402


def main():
    data = np.loadtxt(sys.argv[1])
    x, y, var = data[:, 0], data[:, 1], data[:, 2]
    p = read_parameters(sys.argv[2])
    bx = p["background_x"]
    npk = len(p["peaks"]) // 2
    model = make_tof_fit.Model(x, p["d2tof"][0], bx, npk, p["global"][5] != 0.0)
    start = np.array(p["global"] + p["background"] + p["peaks"], dtype=float)
    free = make_tof_fit.free_parameters(len(bx), npk)
    best, nfev, chi2 = timed_fit(model, start, free, y, var)
    print("scipy_ms %.4f nfev %d chi2 %.6g" % (best * 1e3, nfev, chi2))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
