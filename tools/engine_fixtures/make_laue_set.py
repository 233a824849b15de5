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

It also writes, with the same geometry and spectrum, the sets of the other phase kinds:
- mnf2_laue.int: antiferromagnetic MnF2 (P 42/m n m), F2 = |F|^2 + |M_perp|^2 from the magnetic generator
  make_mnf2_pattern.py (moment 4.60 muB along c, F x 0.305), every (h k l) with d >= 0.7 A;
- laue_two_phase.int: one multiphase file (the phase number closes each line) holding anglesite (phase 1, a fourth
  orientation, scale 1) and MnF2 (phase 2, its own orientation, scale 0.5), for a two-phase job.

Run with the system Python (Debian packages python3-cctbx and python3-numpy): /usr/bin/python3 make_laue_set.py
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


def laue_spots(cell, hkl_f2, u, spectrum=None, scale=1.0):
    """The spots of the reflections (h, k, l, d, F2) of an orthogonal cell in the orientation u: h k l I sigma d nu
    lambda of each whose wavelength and detector elevation the beam and detector reach."""
    spectrum = spectrum or flux
    a, b, c = cell
    spots = []
    for h, k, l, dh, f2 in hkl_f2:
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
        iobs = scale * 4.0 * (dh / lam) ** 2 * spectrum(lam) / math.cos(math.radians(nu)) * f2
        spots.append((h, k, l, iobs, 0.02 * iobs + 1.0, dh, nu, lam))
    return spots


def spot_line(spot, phase=None):
    h, k, l, iobs, sigma, dh, nu, lam = spot
    line = "%4d%4d%4d %14.4f %12.4f  0.0 %9.5f  0.0 %9.4f %9.5f  0.0  0.0" % (h, k, l, iobs, sigma, dh, nu, lam)
    return line if phase is None else line + " %d" % phase


def anglesite_reflections(cs, xs):
    """(h, k, l, d, F2) of every anglesite reflection to D_MIN that is not absent, F2 the Friedel average."""
    full = miller.build_set(cs, anomalous_flag=True, d_min=D_MIN).expand_to_p1()
    hkl = sorted(full.indices())
    plus = miller.set(cs, flex.miller_index(hkl), anomalous_flag=True)
    minus = miller.set(cs, flex.miller_index([(-h, -k, -l) for h, k, l in hkl]), anomalous_flag=True)
    fa = plus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    fb = minus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    d = plus.d_spacings().data()
    rows = []
    for (h, k, l), f1, f2, dh in zip(hkl, fa, fb, d):
        f2avg = (abs(f1) ** 2 + abs(f2) ** 2) / 2.0
        if f2avg >= 1.0e-6:
            rows.append((h, k, l, dh, f2avg))
    return rows


def mnf2_reflections():
    """(h, k, l, d, F2) of every MnF2 reflection to D_MIN whose F2 (nuclear and magnetic) is not zero."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import numpy as np
    import make_mnf2_pattern as mnf2
    nh, nl = int(mnf2.A / D_MIN) + 1, int(mnf2.C / D_MIN) + 1
    rows = []
    for h in range(-nh, nh + 1):
        for k in range(-nh, nh + 1):
            for l in range(-nl, nl + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                dh = 1.0 / math.sqrt((h * h + k * k) / mnf2.A ** 2 + l * l / mnf2.C ** 2)
                if dh < D_MIN:
                    continue
                f2 = mnf2.intensity_factor(np.array([h, k, l], dtype=float))
                if f2 > 1.0e-6:
                    rows.append((h, k, l, dh, f2))
    return (mnf2.A, mnf2.A, mnf2.C), rows


def write_lines(path, lines):
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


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

    # The other kinds, from a generator of their own so that the sets above stay as they are.
    rng2 = random.Random(4802)
    mcell, mrows = mnf2_reflections()
    spots = laue_spots(mcell, mrows, rotation(rng2))
    write_lines(os.path.join(OUT, "mnf2_laue.int"),
                ["MnF2, neutron Laue set, F2 nuclear and magnetic",
                 "! Generated by tools/engine_fixtures/make_laue_set.py, F2 from make_mnf2_pattern.py (numpy).",
                 "! MnF2 P 42/m n m, a 4.8734 c 3.3103; Mn 0 0 0 B 0.30, moment 4.60 muB along c (-4.60 at 1/2 1/2 1/2),",
                 "! F x x 0 with x 0.305, B 0.40; F2 = |F|^2 + |M_perp|^2; the spectrum and efficiency of the anglesite",
                 "! sets; sigma = 0.02 I + 1. Columns: h k l I sigma 0 d 0 nu lambda 0 0. Do not edit by hand."]
                + [spot_line(t) for t in spots])
    print("MnF2 Laue set: %d observations" % len(spots))
    first = laue_spots(ANGLESITE["cell"][:3], anglesite_reflections(cs, xs), rotation(rng2))
    second = laue_spots(mcell, mrows, rotation(rng2), scale=0.5)
    write_lines(os.path.join(OUT, "laue_two_phase.int"),
                ["Anglesite (phase 1) and MnF2 (phase 2), one neutron Laue set, multiphase",
                 "! Generated by tools/engine_fixtures/make_laue_set.py: anglesite F2 from cctbx %s (direct summation)," % version,
                 "! scale 1, and MnF2 F2 from make_mnf2_pattern.py, scale 0.5, each crystal in its own orientation;",
                 "! the spectrum and efficiency of the anglesite sets; sigma = 0.02 I + 1. The phase closes each line.",
                 "! Do not edit by hand."]
                + [spot_line(t, 1) for t in first] + [spot_line(t, 2) for t in second])
    print("two-phase Laue set: %d and %d observations" % (len(first), len(second)))
    print("histogram: " + " ".join("%.5f %.5f" % (w, flux(w)) for w in HIST_W))
    return 0


if __name__ == "__main__":
    sys.exit(main())
