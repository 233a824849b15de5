"""What the plotting program's peak-fit fixtures and benchmark peers share: scipy's weighted least squares of a model
over its free parameters, its solution with standard deviations, and the keyed lines of a parameter file.

A model has evaluate(full) for its values and evaluate(full, jac=True) for (values, Jacobian); the parameters are
the six globals, the background values, then a position and an intensity per peak.
"""
import time

import numpy as np
from scipy.optimize import least_squares


def weighted_residuals(model, start, free, y, sig):
    """The weighted residuals of y against the model and their Jacobian, as functions of the free parameters
    (the others held at their start values), for least_squares."""

    def residuals(q):
        full = start.copy()
        full[free] = q
        return (y - model.evaluate(full)) / sig

    def jacobian(q):
        full = start.copy()
        full[free] = q
        _, J = model.evaluate(full, jac=True)
        return -(J[:, free] / sig[:, None])

    return residuals, jacobian


def background(x, bkg_x, b, size, jac):
    """The background through the points (bkg_x, b), linear between them, and, with jac, the Jacobian of the whole
    model of size parameters with the background's columns (6 on) filled in and the rest 0 (else None)."""
    y = np.interp(x, bkg_x, b)
    J = np.zeros((x.size, size)) if jac else None
    if jac:
        for j in range(len(bkg_x)):
            e = np.zeros(len(bkg_x))
            e[j] = 1.0
            J[:, 6 + j] = np.interp(x, bkg_x, e)
    return y, J


def reference_fit(model, start, free, counts, var):
    """scipy's solution from start, tightly converged: the whole parameter vector, the standard deviations (sqrt of
    the diagonal of (J^T J)^-1 times the reduced chi-square; 0 for the fixed parameters) and that chi-square."""
    residuals, jacobian = weighted_residuals(model, start, free, counts, np.sqrt(var))
    sol = least_squares(residuals, start[free], jac=jacobian, method="lm", xtol=1e-10, ftol=1e-10)
    m, n = counts.size, len(free)
    chi2 = float(np.sum(sol.fun ** 2) / max(m - n, 1))
    sd = np.sqrt(np.diag(np.linalg.inv(sol.jac.T @ sol.jac) * chi2))
    full = start.copy()
    full[free] = sol.x
    sd_full = np.zeros(start.size)
    sd_full[free] = sd
    return full, sd_full, chi2


def timed_fit(model, start, free, y, var):
    """The fit of the benchmarks' peers, with the tolerances of the program's run (1e-5): the fastest of five by the
    thread's CPU time in seconds, the function evaluations and the reduced chi-square of the last."""
    residuals, jacobian = weighted_residuals(model, start, free, y, np.sqrt(var))
    best, sol = 1e30, None
    for _ in range(5):
        t0 = time.thread_time()
        sol = least_squares(residuals, start[free], jac=jacobian, method="lm", xtol=1e-5, ftol=1e-5)
        best = min(best, time.thread_time() - t0)
    chi2 = float(np.sum(sol.fun ** 2) / max(y.size - len(free), 1))
    return best, sol.nfev, chi2


def fmt(values):
    return " ".join("%.9g" % v for v in values)


def write_reference_lines(f, glb, bkg, peaks, start, full, sd_full, chi2):
    """The lines of a .ref file from the true globals on: truth, start and scipy's solution, in the order the
    tests read them."""
    nb = len(bkg)
    f.write("true_global %s\n" % fmt(glb))
    f.write("start_global %s\n" % fmt(start[:6]))
    f.write("background_x %s\n" % fmt([b[0] for b in bkg]))
    f.write("true_background %s\n" % fmt([b[1] for b in bkg]))
    f.write("start_background %s\n" % fmt(start[6:6 + nb]))
    f.write("true_peaks %s\n" % fmt([v for pk in peaks for v in pk]))
    f.write("start_peaks %s\n" % fmt(start[6 + nb:]))
    f.write("scipy_global %s\n" % fmt(full[:6]))
    f.write("scipy_background %s\n" % fmt(full[6:6 + nb]))
    f.write("scipy_peaks %s\n" % fmt(full[6 + nb:]))
    f.write("scipy_sd_global %s\n" % fmt(sd_full[:6]))
    f.write("scipy_sd_peaks %s\n" % fmt(sd_full[6 + nb:]))
    f.write("scipy_chi2 %s\n" % fmt([chi2]))


def read_parameters(path):
    """The keyed lines of a parameter file: the first word of each line to the numbers after it."""
    p = {}
    with open(path) as f:
        for line in f:
            words = line.split()
            if words:
                p[words[0]] = [float(w) for w in words[1:]]
    return p
