#!/usr/bin/python3
"""Writes a simulated neutron powder pattern of a simple antiferromagnet with the propagation vector (0 0 1/2).

The pattern is the input of the satellite tests of the engine, with known true values. It is computed here in
double precision (numpy), independently of the engine, from the doubled cell:

  - a primitive tetragonal cell a = 4.0, c = 3.0 A with one Fe3+ at 0 0 0, its moment 3.0 Bohr magnetons along a;
    the propagation vector k = (0 0 1/2) makes the magnetic cell a x a x 2c, with Fe at 0 0 0 (moment +3 along a)
    and at 0 0 1/2 (moment -3 along a);
  - every (h k l) of the sphere of the doubled cell enters on its own (P1, no multiplicity): nuclear
    F(h) = sum_j b exp(2 pi i h.r_j) exp(-B s^2) with b(Fe) = 0.945 (1e-12 cm, the project's element table), and
    magnetic F_M(h) = p sum_j f(s) m_j exp(2 pi i h.r_j) exp(-B s^2), p = gamma r_e / 2 from CODATA 2018, f the
    <j0> form factor of Fe3+ of the project's table (key MFE3: 0.3972 13.2442 0.6295 4.9034 -0.0314 0.3496
    0.0044), M_perp = F_M - (F_M.e) e; intensity Scale x LP x (|F|^2 + |M_perp|^2), LP = 1/(2 sin^2(theta)
    cos(theta)); B = 0.5 A^2;
  - the profile, background and cut rules of make_nacl_pattern.py at 2.40 A from 10 to 150 degrees, with the
    engine's wider margin of a phase with propagation vectors (6 Wdt widths instead of 2).

Scale: the doubled cell holds two atoms where the engine's cell holds one, so its structure factors are twice the
engine's: the pattern's SCALE is a quarter of the scale that the engine refines (1.25 here, the engine's 5.0).

Usage: make_satellite_pattern.py OUTPUT   (tests/data/engine/satellite_m.dat)
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_nacl_pattern as nacl  # noqa: E402  (the profile and cut rules)

A, C2 = 4.0, 6.0  # the doubled cell
LAMBDA = 2.40
T_MIN, STEP, T_MAX = 10.0, 0.05, 150.0
SCALE = 1.25
MOMENT = 3.0
BISO = 0.5
B_FE = 0.945
J0_FE3 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
P_MAG = 1.91304276 * 2.8179403262 / 2.0 / 10.0
ATOMS = [((0.0, 0.0, 0.0), MOMENT), ((0.0, 0.0, 0.5), -MOMENT)]
TITLE = "Fe3+ antiferromagnet, k = (0 0 1/2), neutron 2.40 A, simulated by tools/engine_fixtures/make_satellite_pattern.py"


def j0(s2):
    a, alpha, b, beta, c, gamma, d = J0_FE3
    return a * math.exp(-alpha * s2) + b * math.exp(-beta * s2) + c * math.exp(-gamma * s2) + d


def intensity_factor(h):
    q = np.array([h[0] / A, h[1] / A, h[2] / C2])
    s2 = float(q @ q) / 4.0
    e = q / math.sqrt(float(q @ q))
    fn = 0.0 + 0.0j
    fm = np.zeros(3, dtype=complex)
    for r, m in ATOMS:
        t = math.exp(-BISO * s2) * np.exp(2j * math.pi * float(np.dot(h, r)))
        fn += B_FE * t
        fm += P_MAG * j0(s2) * t * np.array([m, 0.0, 0.0])
    perp = fm - np.dot(fm, e) * e
    return abs(fn) ** 2 + float(np.real(np.vdot(perp, perp)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    nacl.LAMBDA, nacl.T_MIN, nacl.STEP, nacl.T_MAX, nacl.ZERO = LAMBDA, T_MIN, STEP, T_MAX, 0.0
    # The nuclear reflections take the limits of the crystal phase; the satellites those of the magnetic phase,
    # whose margin is three times wider, without the position range.
    nuclear = nacl.limits()
    nacl.WDT, wdt = 3.0 * nacl.WDT, nacl.WDT
    magnetic = nacl.limits()
    nacl.WDT = wdt

    def s_of(h, k, l):
        return 0.5 * math.sqrt((h * h + k * k) / (A * A) + l * l / (C2 * C2))

    def inside(s, lim):
        return lim[0] <= s <= lim[1]

    nh, nl = int(2.0 * A * magnetic[1]) + 1, int(2.0 * C2 * magnetic[1]) + 1
    peaks = []
    for h in range(-nh, nh + 1):
        for k in range(-nh, nh + 1):
            for l in range(-nl, nl + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s = s_of(h, k, l)
                if l % 2 == 0:
                    if not inside(s, nuclear):
                        continue
                elif not inside(s, magnetic):
                    # A satellite h + k (or -h + k) inside the magnetic phase's window is listed wherever its main
                    # reflection h falls, beyond the window too.
                    continue
                sin_t = s * LAMBDA
                if sin_t >= 1.0:
                    continue
                theta = math.asin(sin_t)
                position = math.degrees(2.0 * theta)
                if l % 2 == 0 and (position < nuclear[2] or position > nuclear[3]):
                    continue
                lp = 1.0 / (2.0 * sin_t * sin_t * math.cos(theta))
                value = SCALE * lp * intensity_factor(np.array([h, k, l], dtype=float))
                fwhm, eta = nacl.widths(theta)
                peaks.append((position, value, fwhm, eta))
    values = nacl.summed_peaks(peaks)
    nacl.write_free_format(sys.argv[1], TITLE, [f"{y:12.4f}" for y in values])


if __name__ == "__main__":
    main()
