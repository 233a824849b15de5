#!/usr/bin/python3
"""Writes tests/data/fitting/lm_reference.txt: reference solutions of the least-squares tests.

Needs Debian's python3-scipy, whose Levenberg-Marquardt is MINPACK in double precision. The NIST StRD
problem takes its solution and residual sum of squares from the certificate (typed below), the
others from scipy. For every problem the file holds the data, the start point, the solution, the sum
of squares and three sets of standard deviations: unscaled (square roots of the diagonal of
(J^T J)^-1), lifted (the diagonal of the unit-diagonal scaled J^T J raised to 1.00001 before the
inversion) and scaled (unscaled times the square root of chi2 = ssq / max(1, m - n)).

Usage: tools/lsq_reference/make_lm_reference.py > tests/data/fitting/lm_reference.txt
"""
import math
import sys

import numpy as np
from scipy.optimize import least_squares
from scipy.special import erfc


def straight_line():
    x = np.arange(1.0, 6.0)
    y = np.array([2.1, 3.9, 6.2, 7.8, 10.1])
    return dict(name="line", x=x, y=y, s=np.ones_like(x), start=[0.0, 1.0],
                f=lambda p: y - (p[0] + p[1] * x),
                j=lambda p: np.column_stack([-np.ones_like(x), -x]))


# NIST StRD Misra1a, data and certified values as published in its certificate.
MISRA_Y = [10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78]
MISRA_X = [77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0]
MISRA_CERT = [2.3894212918e+02, 5.5015643181e-04]
MISRA_CERT_SSQ = 1.2455138894e-01


def misra1a():
    x = np.array(MISRA_X)
    y = np.array(MISRA_Y)
    return dict(name="misra1a", x=x, y=y, s=np.ones_like(x), start=[500.0, 1.0e-4],
                f=lambda p: y - p[0] * (1.0 - np.exp(-p[1] * x)),
                j=lambda p: np.column_stack([-(1.0 - np.exp(-p[1] * x)), -p[0] * x * np.exp(-p[1] * x)]),
                certified=MISRA_CERT, certified_ssq=MISRA_CERT_SSQ)


# Problems of the published MINPACK test set.
BARD_Y = [0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39]


def bard():
    u = np.arange(1.0, 16.0)
    v = 16.0 - u
    w = np.minimum(u, v)
    y = np.array(BARD_Y)

    def f(p):
        return y - (p[0] + u / (v * p[1] + w * p[2]))

    def j(p):
        d = (v * p[1] + w * p[2]) ** 2
        return np.column_stack([-np.ones_like(u), u * v / d, u * w / d])
    return dict(name="bard", x=u, y=y, s=np.ones_like(u), start=[1.0, 1.0, 1.0], f=f, j=j)


KO_Y = [0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246]
KO_U = [4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625]


def kowalik_osborne():
    u = np.array(KO_U)
    y = np.array(KO_Y)

    def f(p):
        return y - p[0] * (u * u + u * p[1]) / (u * u + u * p[2] + p[3])

    def j(p):
        num = u * u + u * p[1]
        den = u * u + u * p[2] + p[3]
        return np.column_stack([-num / den, -p[0] * u / den, p[0] * num * u / den ** 2, p[0] * num / den ** 2])
    return dict(name="kowalik_osborne", x=u, y=y, s=np.ones_like(u), start=[0.25, 0.39, 0.415, 0.39], f=f, j=j)


def rosenbrock():
    return dict(name="rosenbrock", x=np.array([1.0, 2.0]), y=np.zeros(2), s=np.ones(2), start=[-1.2, 1.0],
                f=lambda p: np.array([10.0 * (p[1] - p[0] ** 2), 1.0 - p[0]]),
                j=lambda p: np.array([[-20.0 * p[0], 10.0], [-1.0, 0.0]]))


# Profile fits: one peak on a flat background, counts with Poisson-like noise from a fixed seed,
# residuals weighted by sigma = sqrt(max(y_obs, 1)).
def pv_shape(x, pos, fwhm, eta):
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / fwhm * np.exp(-4.0 * math.log(2.0) * ((x - pos) / fwhm) ** 2)
    lo = 2.0 / (math.pi * fwhm) / (1.0 + 4.0 * ((x - pos) / fwhm) ** 2)
    return eta * lo + (1.0 - eta) * g


def pv_cw_model(p, x):
    # p = background, integrated intensity, position, fwhm, eta
    return p[0] + p[1] * pv_shape(x, p[2], p[3], p[4])


def tof_shape(x, t0, sig, alpha, beta):
    # Gaussian convolved with back-to-back exponentials (rise alpha, decay beta).
    d = x - t0
    s2 = sig * sig
    u = 0.5 * alpha * (alpha * s2 + 2.0 * d)
    v = 0.5 * beta * (beta * s2 - 2.0 * d)
    yy = (alpha * s2 + d) / (math.sqrt(2.0) * sig)
    z = (beta * s2 - d) / (math.sqrt(2.0) * sig)
    n = 0.5 * alpha * beta / (alpha + beta)
    return n * (np.exp(u) * erfc(yy) + np.exp(v) * erfc(z))


TOF_ALPHA, TOF_BETA = 0.4, 0.05


def tof_model(p, x):
    # p = background, integrated intensity, t0, sigma (alpha and beta fixed)
    return p[0] + p[1] * tof_shape(x, p[2], p[3], TOF_ALPHA, TOF_BETA)


def profile(name, model, truth, start, x, seed):
    rng = np.random.RandomState(seed)
    ycalc = model(truth, x)
    y = np.round(ycalc + rng.normal(size=x.size) * np.sqrt(ycalc), 1)
    s = np.sqrt(np.maximum(y, 1.0))

    def f(p):
        return (y - model(p, x)) / s

    def j(p):
        # Central differences: the reference needs the Jacobian only at the solution.
        cols = []
        for k in range(len(p)):
            h = 1.0e-6 * max(abs(p[k]), 1.0e-3)
            a = np.array(p, dtype=float)
            b = np.array(p, dtype=float)
            a[k] += h
            b[k] -= h
            cols.append((f(a) - f(b)) / (2.0 * h))
        return np.column_stack(cols)
    return dict(name=name, x=x, y=y, s=s, start=start, f=f, j=j, weighted=True)


def pv_cw():
    x = np.round(np.arange(40.0, 44.0001, 0.05), 2)
    return profile("pv_cw", pv_cw_model, [20.0, 300.0, 42.0, 0.30, 0.40], [18.0, 250.0, 41.95, 0.35, 0.5], x, 38)


def pv_tof():
    x = np.round(np.arange(9900.0, 10160.0, 2.0), 1)
    return profile("pv_tof", tof_model, [15.0, 4000.0, 10000.0, 8.0], [12.0, 3500.0, 10003.0, 10.0], x, 39)


def sigmas(jac, ssq, m, n):
    a = jac.T @ jac
    unscaled = np.sqrt(np.abs(np.diag(np.linalg.inv(a))))
    d = np.diag(a).copy()
    d[d <= 0.0] = 1.0
    c = a / np.sqrt(np.outer(d, d))
    np.fill_diagonal(c, 1.00001)
    lifted = np.sqrt(np.abs(np.diag(np.linalg.inv(c)) / d))
    chi2 = ssq / max(1, m - n)
    return unscaled, lifted, unscaled * math.sqrt(chi2), chi2


def fmt(values):
    return " ".join("%.10e" % v for v in values)


def main():
    out = sys.stdout
    out.write("# Generated by tools/lsq_reference/make_lm_reference.py from scipy.optimize.least_squares (MINPACK\n")
    out.write("# lmder, double precision) and the NIST StRD Misra1a certificate; do not edit.\n")
    out.write("# Per problem: m n, the data (x y sigma), start, solution, ssq, chi2 and the unscaled, lifted\n")
    out.write("# (1e-5 on the scaled diagonal) and chi2-scaled standard deviations.\n")
    for prob in (straight_line(), misra1a(), bard(), kowalik_osborne(), rosenbrock(), pv_cw(), pv_tof()):
        res = least_squares(prob["f"], prob["start"], jac=prob["j"], method="lm", xtol=1e-15, ftol=1e-15,
                            gtol=1e-15, max_nfev=100000)
        sol = np.array(prob.get("certified", res.x))
        fv = prob["f"](sol)
        ssq = prob.get("certified_ssq", float(fv @ fv))
        m, n = fv.size, sol.size
        unscaled, lifted, scaled, chi2 = sigmas(prob["j"](sol), ssq, m, n)
        out.write("problem %s\n" % prob["name"])
        out.write("size %d %d\n" % (m, n))
        for xi, yi, si in zip(prob["x"], prob["y"], prob["s"]):
            out.write("data %.10g %.10g %.10g\n" % (xi, yi, si))
        out.write("start %s\n" % fmt(prob["start"]))
        out.write("solution %s\n" % fmt(sol))
        out.write("ssq %.10e\n" % ssq)
        out.write("chi2 %.10e\n" % chi2)
        out.write("sd_unscaled %s\n" % fmt(unscaled))
        out.write("sd_lifted %s\n" % fmt(lifted))
        out.write("sd_scaled %s\n" % fmt(scaled))
        out.write("end\n")


if __name__ == "__main__":
    main()
