#!/usr/bin/python3
"""Laue intensity sets of anglesite from cctbx for the engine's Laue tests.

Writes tests/data/engine/laue/anglesite_laue_1.int and anglesite_laue_2.int (and anglesite_laue_hist.int, a third
orientation whose spectrum is the histogram of twelve points W_j = 0.8 + (j - 1) 2.4/11 holding the Chebyshev flux at
W_j, linear between them): anglesite PbSO4 (P n m a) measured with
neutrons (the project's coherent scattering lengths passed to cctbx) in a white beam along +x, the crystal in two
fixed random orientations (one per set). Every reflection h (all indices, each equivalent its own spot) with
d >= 0.7 A whose Bragg wavelength lambda = -2 (g . x) / |g|^2 lies in 0.8-3.2 A and whose detector elevation nu
(degrees, of the scattered beam) stays below 60 degrees gives one line

  h k l F2obs sigma 0 d 0 nu lambda 0 0

with F2obs = 4 (d / lambda)^2 flux(lambda) eff(nu) F2, F2 the Friedel average from cctbx (direct summation),
flux = exp(-(c1 D1 + ... + c4 D4)) the exponential Chebyshev spectrum of the engine (D_i = T_i(x) - T_i(x0),
x = 2 (lambda - 2.0) / 2.4, x0 the variable of Lambda_norm 2.0) with c = 0.30, -0.20, 0.10, 0.05, eff = 1 / cos(nu)
and sigma = 0.02 F2obs + 1.

Run with the system Python (Debian package python3-cctbx): /usr/bin/python3 make_laue_set.py
"""
import math
import os
import random
import re
import sys

import cctbx
from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "engine", "laue")
TABLES = os.path.join(ROOT, "lib", "scattering")
D_MIN = 0.7
LAMBDA_MIN, LAMBDA_MAX, LAMBDA_NORM = 0.8, 3.2, 2.0
FLUX = (0.30, -0.20, 0.10, 0.05)
NU_MAX = 60.0

ANGLESITE = dict(cell=(8.48, 5.40, 6.96, 90.0, 90.0, 90.0), group="P n m a",
                 atoms=[("Pb", "PB", (0.1879, 0.25, 0.1670), 1.2),
                        ("S", "S", (0.0633, 0.25, 0.6842), 0.6),
                        ("O1", "O", (0.9079, 0.25, 0.5953), 1.1),
                        ("O2", "O", (0.1934, 0.25, 0.5427), 1.3),
                        ("O3", "O", (0.0811, 0.0272, 0.8086), 1.2)])


def neutron_lengths():
    with open(os.path.join(TABLES, "ORVL_Chemical_Tables_element_data.cpp")) as f:
        rows = re.findall(r'\{"([A-Z ]{2})", "[A-Za-z]+", \d+, [^{]*\{[^}]*\}, \{[^}]*\}, (-?[0-9.]+)f,', f.read())
    return {r[0].strip(): float(r[1]) for r in rows}


def chebyshev_variable(lam):
    mid = 0.5 * (LAMBDA_MIN + LAMBDA_MAX)
    return max(-1.0, min(1.0, 2.0 * (lam - mid) / (LAMBDA_MAX - LAMBDA_MIN)))


def flux(lam):
    x, x0 = chebyshev_variable(lam), chebyshev_variable(LAMBDA_NORM)
    s = sum(c * (math.cos(i * math.acos(x)) - math.cos(i * math.acos(x0))) for i, c in enumerate(FLUX, start=1))
    return math.exp(-s)


def rotation(rng):
    """A random rotation matrix (rows) from a random unit quaternion."""
    q = [rng.gauss(0.0, 1.0) for _ in range(4)]
    n = math.sqrt(sum(v * v for v in q))
    a, b, c, d = (v / n for v in q)
    return [[a * a + b * b - c * c - d * d, 2 * (b * c - a * d), 2 * (b * d + a * c)],
            [2 * (b * c + a * d), a * a - b * b + c * c - d * d, 2 * (c * d - a * b)],
            [2 * (b * d - a * c), 2 * (c * d + a * b), a * a - b * b - c * c + d * d]]


HIST_W = [LAMBDA_MIN + j * (LAMBDA_MAX - LAMBDA_MIN) / 11.0 for j in range(12)]


def histogram_flux(lam):
    """The spectrum of twelve points (the Chebyshev flux at each), linear between them."""
    j = max(0, min(10, int((lam - LAMBDA_MIN) / (HIST_W[1] - HIST_W[0]))))
    f = (lam - HIST_W[j]) / (HIST_W[j + 1] - HIST_W[j])
    return flux(HIST_W[j]) + (flux(HIST_W[j + 1]) - flux(HIST_W[j])) * f


def write_set(path, title, cs, xs, rng, banner, spectrum=None):
    spectrum = spectrum or flux
    full = miller.build_set(cs, anomalous_flag=True, d_min=D_MIN).expand_to_p1()
    hkl = sorted(full.indices())
    plus = miller.set(cs, flex.miller_index(hkl), anomalous_flag=True)
    minus = miller.set(cs, flex.miller_index([(-h, -k, -l) for h, k, l in hkl]), anomalous_flag=True)
    fa = plus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    fb = minus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    d = plus.d_spacings().data()
    u = rotation(rng)
    a, b, c = cs.unit_cell().parameters()[:3]
    lines = [title] + ["! " + t for t in banner]
    kept = 0
    for (h, k, l), f1, f2, dh in zip(hkl, fa, fb, d):
        f2avg = (abs(f1) ** 2 + abs(f2) ** 2) / 2.0
        if f2avg < 1.0e-6:
            continue  # systematic absences
        g0 = (h / a, k / b, l / c)
        g = [sum(u[i][j] * g0[j] for j in range(3)) for i in range(3)]
        g2 = sum(v * v for v in g)
        lam = -2.0 * g[0] / g2
        if not (LAMBDA_MIN < lam < LAMBDA_MAX):
            continue
        kout = (1.0 / lam + g[0], g[1], g[2])
        nu = math.degrees(math.asin(kout[2] * lam))
        if abs(nu) >= NU_MAX:
            continue
        iobs = 4.0 * (dh / lam) ** 2 * spectrum(lam) / math.cos(math.radians(nu)) * f2avg
        lines.append("%4d%4d%4d %14.4f %12.4f  0.0 %9.5f  0.0 %9.4f %9.5f  0.0  0.0"
                     % (h, k, l, iobs, 0.02 * iobs + 1.0, dh, nu, lam))
        kept += 1
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return kept


def main():
    os.makedirs(OUT, exist_ok=True)
    version = getattr(cctbx, "__version__", None) or "Debian python3-cctbx"
    lengths = neutron_lengths()
    cs = crystal.symmetry(unit_cell=ANGLESITE["cell"], space_group_symbol=ANGLESITE["group"])
    scatterers = flex.xray_scatterer()
    for label, typ, site, biso in ANGLESITE["atoms"]:
        scatterers.append(xray.scatterer(label=label, site=site, u=adptbx.b_as_u(biso), occupancy=1.0,
                                         scattering_type=typ))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={typ: xray_scattering.gaussian(lengths[typ])
                                             for _, typ, _, _ in ANGLESITE["atoms"]})
    rng = random.Random(48)
    counts = []
    for n in (1, 2):
        banner = ["Generated by tools/engine_fixtures/make_laue_set.py with cctbx %s (direct summation), set %d." % (version, n),
                  "Anglesite PbSO4 P n m a, a 8.48 b 5.40 c 6.96; Pb 0.1879 0.25 0.1670 B 1.2, S 0.0633 0.25 0.6842 B 0.6,",
                  "O1 0.9079 0.25 0.5953 B 1.1, O2 0.1934 0.25 0.5427 B 1.3, O3 0.0811 0.0272 0.8086 B 1.2; neutrons.",
                  "I = 4 (d/lambda)^2 flux(lambda) / cos(nu) F2, flux = exp(-sum c_i D_i), c = 0.30 -0.20 0.10 0.05;",
                  "sigma = 0.02 I + 1. Columns: h k l I sigma 0 d 0 nu lambda 0 0. Do not edit by hand."]
        counts.append(write_set(os.path.join(OUT, "anglesite_laue_%d.int" % n),
                                "Anglesite PbSO4, neutron Laue set %d, F2 from cctbx" % n, cs, xs, rng, banner))
    banner = ["Generated by tools/engine_fixtures/make_laue_set.py with cctbx %s (direct summation), histogram set." % version,
              "Anglesite PbSO4 P n m a as in anglesite_laue_1.int, a third orientation; neutrons.",
              "I = 4 (d/lambda)^2 flux(lambda) / cos(nu) F2, flux linear between twelve points W_j = 0.8 + (j - 1) 2.4/11",
              "with the values of the Chebyshev spectrum of set 1 at W_j; sigma = 0.02 I + 1. Do not edit by hand."]
    counts.append(write_set(os.path.join(OUT, "anglesite_laue_hist.int"),
                            "Anglesite PbSO4, neutron Laue set, twelve-point spectrum, F2 from cctbx", cs, xs, rng,
                            banner, histogram_flux))
    print("anglesite Laue sets: %d, %d and %d observations" % tuple(counts))
    print("histogram: " + " ".join("%.5f %.5f" % (w, flux(w)) for w in HIST_W))
    return 0


if __name__ == "__main__":
    sys.exit(main())
