#!/usr/bin/python3
"""The peers of bench_plotvane_cw_fit_bench: the same constant-wavelength peak fit by scipy and by fityk.

Run by the benchmark itself (never by a shell) as  plotvane_cw_fit_peer.py PATTERN PARAMETERS [FITYK_SCRIPT_DIR].
PATTERN holds the points (2theta, counts, variance), PARAMETERS the wavelengths, the ratio, the start values of U V W
Z Eta0 X, the background points' 2theta and start values, and the peaks' start positions and intensities, as the
benchmark writes them.

scipy: least_squares(method="lm") on an independent numpy model of the same pseudo-Voigt (asymmetry off, the Kalpha
doublet, linear background; the model of tools/plotvane_fixtures/make_cw_fit.py) with its analytic Jacobian; U, V,
W, Eta0, the background values, the positions and the intensities free; the tolerances those of the program's run
(1e-5). Prints  scipy_ms X nfev N chi2 C : the fastest of five fits by the thread's CPU time.

fityk (when cfityk is installed and a folder is given): the same pattern with one PseudoVoigt per peak and
wavelength (the second's centre, height share and width tied to the first's), on a polyline background through the
same points, fitted by its Levenberg-Marquardt. Its fit time is the run of a script that fits less the run of the
same script without the fit (both the fastest of three). Prints  fityk_ms X chi2 C  (its WSSR/DoF).
"""
import math
import os
import shutil
import subprocess
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "plotvane_fixtures"))
import make_cw_fit  # noqa: E402
from fit_reference import read_parameters, timed_fit  # noqa: E402


def scipy_fit(x, y, var, p):
    lam1, lam2 = p["lambda"]
    bx = p["background_x"]
    npk = len(p["peaks"]) // 2
    model = make_cw_fit.Model(x, lam1, lam2, bx, npk)
    make_cw_fit.RATIO = p["ratio"][0]
    start = np.array(p["global"] + p["background"] + p["peaks"], dtype=float)
    free = [0, 1, 2, 4] + list(range(6, start.size))
    return timed_fit(model, start, free, y, var)


def fityk_script(folder, pattern, p, fit):
    lam1, lam2 = p["lambda"]
    r = p["ratio"][0]
    u, v, w, z, eta0, xs = p["global"]
    lines = ["set verbosity = -1", "set fitting_method = levenberg_marquardt", "set max_wssr_evaluations = 2000",
             "@0 < '%s:1:2:3:'" % os.path.abspath(pattern),
             "@0: A = x >= %.9g and x <= %.9g" % (p["background_x"][0], p["background_x"][-1]),
             # The variance column is read as sigma: its square root.
             "@0: s = sqrt(s)"]
    pts = ", ".join("%g, ~%g" % (a, b) for a, b in zip(p["background_x"], p["background"]))
    lines.append("%%bg = Polyline(%s)" % pts)
    lines.append("$U = ~%g" % u)
    lines.append("$V = ~%g" % v)
    lines.append("$W = ~%g" % w)
    lines.append("$E = ~%g" % eta0)
    peaks = p["peaks"]
    for k in range(len(peaks) // 2):
        pos, inten = peaks[2 * k], peaks[2 * k + 1]
        lines.append("$p%d = ~%g" % (k, pos))
        lines.append("$a%d = ~%g" % (k, inten))
        for wave, share in ((1, 1.0 / (1.0 + r)), (2, r / (1.0 + r))):
            if wave == 1:
                centre = "$p%d" % k
            else:
                centre = "2*asin(%.8g*sin($p%d*pi/360))*180/pi" % (lam2 / lam1, k)
            t = "tan((%s)*pi/360)" % centre
            fwhm = "sqrt(($U*%s + $V)*%s + $W) + %g/cos((%s)*pi/360)" % (t, t, z, centre)
            eta = "$E + %g*(%s)" % (xs, centre)
            # fityk's PseudoVoigt takes the height and the half width; the area of a unit-height pseudo-Voigt of
            # half width h is h (pi eta + (1 - eta) sqrt(pi / ln 2)).
            hw = "(%s)/2" % fwhm
            height = "%.8g*$a%d/((%s)*(pi*(%s) + (1-(%s))*sqrt(pi/ln(2))))" % (share, k, hw, eta, eta)
            lines.append("%%pk%d_%d = PseudoVoigt(height=%s, center=%s, hwhm=%s, shape=%s)" %
                         (k, wave, height, centre, hw, eta))
    lines.append("F = %bg + " + " + ".join("%%pk%d_%d" % (k, wv) for k in range(len(peaks) // 2) for wv in (1, 2)))
    if fit:
        lines.append("fit")
    lines.append("info fit")
    path = os.path.join(folder, "cw_fit_%s.fit" % ("fit" if fit else "load"))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def fityk_fit(folder, pattern, p):
    cfityk = shutil.which("cfityk")
    if cfityk is None:
        return None
    times, wssr = {}, ""
    for fit in (False, True):
        script = fityk_script(folder, pattern, p, fit)
        best = 1e30
        for _ in range(3):
            t0 = time.perf_counter()
            out = subprocess.run([cfityk, "-n", "-I", "-q", script], stdin=subprocess.DEVNULL, capture_output=True,
                                 text=True, check=False)
            best = min(best, time.perf_counter() - t0)
            if out.returncode != 0 or "rror" in out.stdout + out.stderr:
                return "fityk failed: " + " ".join((out.stderr + out.stdout).split()[-12:])
        times[fit] = best
        if fit:
            found = [w for w in out.stdout.split() if w.startswith("WSSR/DoF=")]
            wssr = found[-1].split("=")[1] if found else "?"
    return (times[True] - times[False]), wssr


def main():
    data = np.loadtxt(sys.argv[1])
    x, y, var = data[:, 0], data[:, 1], data[:, 2]
    p = read_parameters(sys.argv[2])
    t, nfev, chi2 = scipy_fit(x, y, var, p)
    print("scipy_ms %.4f nfev %d chi2 %.6g" % (t * 1e3, nfev, chi2))
    if len(sys.argv) > 3:
        r = fityk_fit(sys.argv[3], sys.argv[1], p)
        if isinstance(r, tuple):
            print("fityk_ms %.4f chi2 %s" % (r[0] * 1e3, r[1]))
        elif r is not None:
            print(r)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
