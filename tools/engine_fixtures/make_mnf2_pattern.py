#!/usr/bin/python3
"""Writes a simulated constant-wavelength neutron powder pattern of antiferromagnetic rutile MnF2.

The pattern is the input of the magnetic refinement tests, with known true values: a refinement started elsewhere
must come back to them. It is computed here in double precision (numpy), independently of the engine:

  - the conventional cell of P 42/m n m, a = 4.8734, c = 3.3103 A, written out in P1: Mn at 0 0 0 and 1/2 1/2 1/2,
    F at x x 0, -x -x 0, 1/2+x 1/2-x 1/2, 1/2-x 1/2+x 1/2 with x = 0.305;
  - nuclear F(h) = sum_j b_j exp(2 pi i h.r_j) exp(-B_j s^2) with the coherent scattering lengths of the project's
    element table (Mn -0.373, F 0.5654, in 1e-12 cm), s = sin(theta)/lambda;
  - magnetic F_M(h) = p sum_j f_j(s) m_j exp(2 pi i h.r_j) exp(-B_j s^2), p = gamma r_e / 2 from CODATA 2018
    (gamma = 1.91304276, r_e = 2.8179403262e-13 cm), f_j the <j0> form factor of Mn2+ from the project's magnetic
    form-factor table (key MMN2: A a B b C c D = 0.422 17.684 0.5948 6.005 0.0043 -0.609 -0.0219, of s^2), m_j the
    moment in Bohr magnetons: 4.60 along c at 0 0 0 and -4.60 along c at 1/2 1/2 1/2;
  - M_perp = F_M - (F_M.e) e with e the unit scattering vector; the intensity of a reflection is
    Scale x LP x (|F|^2 + |M_perp|^2), LP = 1 / (2 sin^2(theta) cos(theta));
  - every (h k l) of the sphere enters on its own (P1, no multiplicity), so that reflections of equal d and
    different orientation to the moment enter one by one;
  - the profile, the background and the cut rules of make_nacl_pattern.py (its widths U V W X Y, its linear
    background b0 + b1 t, t = 2theta / 80 - 1, the margin of Wdt widths and the range rules of the engine),
    with the wavelength 2.40 A and the range below.

Usage: make_mnf2_pattern.py exact OUTPUT   the noise-free pattern (tests/data/engine/mnf2_m.dat)
       make_mnf2_pattern.py noisy OUTPUT   the same with Poisson noise from a fixed seed (mnf2_m_noisy.dat)
       make_mnf2_pattern.py sxtal OUTPUT   single-crystal squared structure factors |F|^2 + |M_perp|^2 of the same
                                           structure (tests/data/engine/sxtal/mnf2_n.int) in the engine's .int
                                           layout: every (h k l) with h >= k >= 0, l >= 0 (one of each set of
                                           4/mmm equivalents, which share |F|^2 and |M_perp|^2 with the moments
                                           along c) to sin(theta)/lambda 0.6 whose value is not zero,
                                           sigma = 0.01 F2 + 0.01, domain 1, wavelength 1.0 A
       make_mnf2_pattern.py sxtal-magnetic OUTPUT   the same set with |M_perp|^2 alone, the intensities of a
                                           purely magnetic phase (tests/data/engine/sxtal/mnf2_m.int)
       make_mnf2_pattern.py sxtal-domains OUTPUT    the same reflections for two magnetic domains of populations
                                           0.7 and 0.3 (tests/data/engine/sxtal/mnf2_domains.int): the first the
                                           structure above, the second that of domain matrix D = (-w, v, u), which
                                           turns every operator's moment matrix K into K D; F2 = |F|^2 +
                                           0.7 |M_perp(1)|^2 + 0.3 |M_perp(D)|^2. The magnetic structure factor of a
                                           domain is summed over the 16 operators of P 4_2'/m n m' (those of
                                           P 42/m n m; the primed ones, which change the moment's sign, are those of
                                           the fourfold axes and the diagonal mirrors) with K = t det(R) R, for the
                                           reference moment (0 0 4.60) of Mn at 0 0 0 (occupancy 1/8 of the sum)
"""
import math
import os
import random
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_nacl_pattern as nacl  # noqa: E402  (the profile and cut rules)

A, C = 4.8734, 3.3103
XF = 0.305
LAMBDA = 2.40
T_MIN, STEP, T_MAX = 10.0, 0.05, 150.0
SCALE = 5.0
MOMENT = 4.60
BISO = {"Mn": 0.30, "F": 0.40}
B_COH = {"Mn": -0.373, "F": 0.5654}
J0_MN2 = (0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219)
GAMMA_N = 1.91304276
R_E = 2.8179403262  # 1e-13 cm
P_MAG = GAMMA_N * R_E / 2.0 / 10.0  # 1e-12 cm per Bohr magneton
ATOMS = [("Mn", (0.0, 0.0, 0.0), MOMENT), ("Mn", (0.5, 0.5, 0.5), -MOMENT),
         ("F", (XF, XF, 0.0), 0.0), ("F", (-XF, -XF, 0.0), 0.0),
         ("F", (0.5 + XF, 0.5 - XF, 0.5), 0.0), ("F", (0.5 - XF, 0.5 + XF, 0.5), 0.0)]
SEED = 20261227
TITLE = "MnF2, neutron 2.40 A, simulated by tools/engine_fixtures/make_mnf2_pattern.py"


def j0(s2):
    a, alpha, b, beta, c, gamma, d = J0_MN2
    return a * math.exp(-alpha * s2) + b * math.exp(-beta * s2) + c * math.exp(-gamma * s2) + d


def intensity_factor(h, nuclear=True):
    """|F|^2 + |M_perp|^2 of the reflection h (numpy vector of indices); |M_perp|^2 alone without nuclear."""
    q = np.array([h[0] / A, h[1] / A, h[2] / C])  # Cartesian scattering vector of the orthogonal cell, 1/d
    s2 = float(q @ q) / 4.0
    e = q / math.sqrt(float(q @ q))
    fn = 0.0 + 0.0j
    fm = np.zeros(3, dtype=complex)
    for el, r, m in ATOMS:
        t = math.exp(-BISO[el] * s2) * np.exp(2j * math.pi * float(np.dot(h, r)))
        fn += B_COH[el] * t
        if m != 0.0:
            fm += P_MAG * j0(s2) * t * np.array([0.0, 0.0, m])
    perp = fm - np.dot(fm, e) * e
    return (abs(fn) ** 2 if nuclear else 0.0) + float(np.real(np.vdot(perp, perp)))


def reflections():
    s_min, s_max, x_min, x_max = nacl.limits()
    nh, nl = int(2.0 * A * s_max) + 1, int(2.0 * C * s_max) + 1
    peaks = []
    for h in range(-nh, nh + 1):
        for k in range(-nh, nh + 1):
            for l in range(-nl, nl + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s = 0.5 * math.sqrt((h * h + k * k) / (A * A) + l * l / (C * C))
                if s < s_min or s > s_max:
                    continue
                sin_t = s * LAMBDA
                if sin_t >= 1.0:
                    continue
                theta = math.asin(sin_t)
                position = math.degrees(2.0 * theta) + nacl.ZERO
                if position < x_min or position > x_max:
                    continue
                lp = 1.0 / (2.0 * sin_t * sin_t * math.cos(theta))
                value = SCALE * lp * intensity_factor(np.array([h, k, l], dtype=float))
                fwhm, eta = nacl.widths(theta)
                peaks.append((position, value, fwhm, eta))
    return peaks


SX_S_MAX = 0.6
SX_LAMBDA = 1.0


def sxtal_indices():
    """The unique h >= k >= 0, l >= 0 of the single-crystal listings, up to SX_S_MAX, in the listings' order."""
    nh, nl = int(2.0 * A * SX_S_MAX) + 1, int(2.0 * C * SX_S_MAX) + 1
    for h in range(0, nh + 1):
        for k in range(0, h + 1):
            for l in range(0, nl + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                if 0.5 * math.sqrt((h * h + k * k) / (A * A) + l * l / (C * C)) <= SX_S_MAX:
                    yield h, k, l


def write_sxtal(path, nuclear=True):
    rows = []
    for h, k, l in sxtal_indices():
        f2 = intensity_factor(np.array([h, k, l], dtype=float), nuclear)
        if f2 > 1.0e-8:
            rows.append((h, k, l, f2))
    kind, mode = ("nuclear + magnetic", "sxtal") if nuclear else ("magnetic only", "sxtal-magnetic")
    lines = ["MnF2, neutrons 1.0 A, single-crystal F2 (%s)" % kind,
             "! Generated by tools/engine_fixtures/make_mnf2_pattern.py %s (numpy, double precision)." % mode,
             "! MnF2 P 42/m n m, a 4.8734 c 3.3103; Mn 0 0 0 B 0.30, moment 4.60 muB along c (-4.60 at 1/2 1/2 1/2),",
             ("! F x x 0 with x 0.305, B 0.40; the project's scattering lengths and Mn2+ <j0>; F2 = |F|^2 + |M_perp|^2,"
              if nuclear else "! F x x 0 with x 0.305, B 0.40; Mn2+ <j0>; F2 = |M_perp|^2 (no nuclear part),"),
             "! sigma = 0.01 F2 + 0.01. Do not edit by hand.",
             "(3i4,2f14.6,i4,3f8.4)", "%8.5f  0  0" % SX_LAMBDA]
    for h, k, l, f2 in rows:
        lines.append("%4d%4d%4d%14.6f%14.6f%4d%8.4f%8.4f%8.4f" % (h, k, l, f2, 0.01 * f2 + 0.01, 1, 0.0, 0.0, 0.0))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return len(rows)


# The operators of P 4_2'/m n m' as (rotation rows, translation, time reversal): the eight of the file's magnetic
# group and their products with the inversion at the origin, which keeps the moment (an unprimed centre).
GROUP_HALF = [
    (((1, 0, 0), (0, 1, 0), (0, 0, 1)), (0.0, 0.0, 0.0), 1),
    (((0, -1, 0), (1, 0, 0), (0, 0, 1)), (0.5, 0.5, 0.5), -1),
    (((-1, 0, 0), (0, -1, 0), (0, 0, 1)), (0.0, 0.0, 0.0), 1),
    (((0, 1, 0), (-1, 0, 0), (0, 0, 1)), (0.5, 0.5, 0.5), -1),
    (((1, 0, 0), (0, -1, 0), (0, 0, -1)), (0.5, 0.5, 0.5), 1),
    (((0, -1, 0), (-1, 0, 0), (0, 0, -1)), (0.0, 0.0, 0.0), -1),
    (((-1, 0, 0), (0, 1, 0), (0, 0, -1)), (0.5, 0.5, 0.5), 1),
    (((0, 1, 0), (1, 0, 0), (0, 0, -1)), (0.0, 0.0, 0.0), -1),
]
GROUP = GROUP_HALF + [(tuple(tuple(-x for x in row) for row in r), tuple(-x for x in t), e) for r, t, e in GROUP_HALF]
DOMAIN_D = np.array([[0, 0, -1], [0, 1, 0], [1, 0, 0]], dtype=float)  # -w, v, u
POPULATIONS = (0.7, 0.3)


def domain_f2(h, d):
    """|F|^2 and |M_perp|^2 of h for domain matrix d, summed over the group's operators (orthogonal cell)."""
    lengths = np.array([A, A, C])
    q = h / lengths
    s2 = float(q @ q) / 4.0
    e = q / math.sqrt(float(q @ q))
    fn = 0.0 + 0.0j
    fm = np.zeros(3, dtype=complex)
    u = np.array([0.0, 0.0, MOMENT]) / lengths  # the moment in lattice units
    for rot, t, tr in GROUP:
        r = np.array(rot, dtype=float)
        k = tr * np.linalg.det(r) * r
        for el, x, occ in (("Mn", (0.0, 0.0, 0.0), 0.125), ("F", (XF, XF, 0.0), 0.25)):
            phase = math.exp(-BISO[el] * s2) * np.exp(2j * math.pi * float(h @ (r @ np.array(x)) + h @ np.array(t)))
            fn += occ * B_COH[el] * phase
            if el == "Mn":
                fm += occ * P_MAG * j0(s2) * phase * lengths * (k @ d @ u)
    perp = fm - np.dot(fm, e) * e
    return abs(fn) ** 2, float(np.real(np.vdot(perp, perp)))


def write_sxtal_domains(path):
    rows = []
    for h, k, l in sxtal_indices():
        hv = np.array([h, k, l], dtype=float)
        n1, m1 = domain_f2(hv, np.identity(3))
        n2, m2 = domain_f2(hv, DOMAIN_D)
        # The group's sum of the first domain is the structure of the P1 listing.
        assert abs(n1 + m1 - intensity_factor(hv)) < 1.0e-9 * max(1.0, n1 + m1) and abs(n1 - n2) < 1.0e-9
        f2 = n1 + POPULATIONS[0] * m1 + POPULATIONS[1] * m2
        if f2 > 1.0e-8:
            rows.append((h, k, l, f2))
    lines = ["MnF2, neutrons 1.0 A, single-crystal F2 of two magnetic domains",
             "! Generated by tools/engine_fixtures/make_mnf2_pattern.py sxtal-domains (numpy, double precision).",
             "! MnF2 P 4_2'/m n m', a 4.8734 c 3.3103; Mn 0 0 0 B 0.30, moment 4.60 muB along c; F x x 0, x 0.305,",
             "! B 0.40; domains 1 (u,v,w) and D = (-w,v,u), populations 0.7 and 0.3: F2 = |F|^2 + sum p |M_perp|^2,",
             "! sigma = 0.01 F2 + 0.01. Do not edit by hand.",
             "(3i4,2f14.6,i4,3f8.4)", "%8.5f  0  0" % SX_LAMBDA]
    for h, k, l, f2 in rows:
        lines.append("%4d%4d%4d%14.6f%14.6f%4d%8.4f%8.4f%8.4f" % (h, k, l, f2, 0.01 * f2 + 0.01, 1, 0.0, 0.0, 0.0))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return len(rows)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("exact", "noisy", "sxtal", "sxtal-magnetic", "sxtal-domains"):
        sys.exit(__doc__)
    if sys.argv[1] == "sxtal-domains":
        print("%d reflections" % write_sxtal_domains(sys.argv[2]))
        return
    if sys.argv[1] in ("sxtal", "sxtal-magnetic"):
        print("%d reflections" % write_sxtal(sys.argv[2], sys.argv[1] == "sxtal"))
        return
    nacl.LAMBDA, nacl.T_MIN, nacl.STEP, nacl.T_MAX, nacl.ZERO = LAMBDA, T_MIN, STEP, T_MAX, 0.0
    values = nacl.summed_peaks(reflections())
    if sys.argv[1] == "noisy":
        rng = random.Random(SEED)
        texts = [f"{nacl.poisson(rng, y):12d}" for y in values]
        title = TITLE + f" (Poisson noise, seed {SEED})"
    else:
        texts = [f"{y:12.4f}" for y in values]
        title = TITLE
    nacl.write_free_format(sys.argv[2], title, texts)


if __name__ == "__main__":
    main()
