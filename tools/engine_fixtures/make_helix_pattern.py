#!/usr/bin/python3
"""Writes a simulated neutron powder pattern of an incommensurate helix or cone, propagation vector k = (0 0 0.3).

The pattern is the input of the helix tests of the engine, with known true values. It is computed here in double
precision (numpy), independently of the engine, from the textbook Fourier components of a helix:

  - a primitive tetragonal cell a = 4.0, c = 3.0 A with one Fe3+ at 0 0 0; its moment turns in the ab plane,
    m(R) = m_r e1 cos(2 pi k.R) + m_i e2 sin(2 pi k.R) with e1 = a/|a|, e2 = b/|b| and m_r = m_i = 2.5 Bohr
    magnetons, whose Fourier components are S_k = (m_r e1 - i m_i e2)/2 and S_-k = S_k*;
  - nuclear F(G) = b exp(-B s^2) for every integer G (P1, each on its own), b(Fe) = 0.945 (1e-12 cm, the project's
    element table); the satellites G + k and G - k of every G (and +-k themselves) carry
    F_M = p f(s) exp(-B s^2) S_+-k, p = gamma r_e / 2 from CODATA 2018, f the <j0> form factor of Fe3+ of the
    project's table (key MFE3), M_perp = F_M - (F_M.e) e and the intensity |M_perp|^2 (complex vectors);
    intensity Scale x LP x |F|^2, LP = 1/(2 sin^2(theta) cos(theta)); B = 0.5 A^2, Scale = 5.0;
  - the profile, background and cut rules of make_nacl_pattern.py at 2.40 A from 10 to 150 degrees, the satellites
    (of main reflections inside it) within the three times wider window of a phase with propagation vectors;
  - "cone": the same atom's moment of 3.0 Bohr magnetons on a cone of half-angle 40 degrees about c: the
    ferromagnetic part m cos(40) along c adds F_M = p f(s) exp(-B s^2) m cos(40) c/|c| at every main reflection, the
    rotating part m sin(40) in the ab plane is the helix above with m_r = m_i = m sin(40).

Usage: make_helix_pattern.py [cone] OUTPUT   (tests/data/engine/helix_m.dat, cone_m.dat)
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_nacl_pattern as nacl  # noqa: E402  (the profile and cut rules)

A, C = 4.0, 3.0
K = np.array([0.0, 0.0, 0.3])
LAMBDA = 2.40
T_MIN, STEP, T_MAX = 10.0, 0.05, 150.0
SCALE = 5.0
M_R, M_I = 2.5, 2.5
BISO = 0.5
B_FE = 0.945
J0_FE3 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
P_MAG = 1.91304276 * 2.8179403262 / 2.0 / 10.0
CONE_MOMENT, CONE_ANGLE = 3.0, 40.0
FERRO = 0.0  # the moment along c at the main reflections (the cone's)
TITLE = "Fe3+ helix, k = (0 0 0.3), neutron 2.40 A, simulated by tools/engine_fixtures/make_helix_pattern.py"


def j0(s2):
    a, alpha, b, beta, c, gamma, d = J0_FE3
    return a * math.exp(-alpha * s2) + b * math.exp(-beta * s2) + c * math.exp(-gamma * s2) + d


def q_of(h):
    return np.array([h[0] / A, h[1] / A, h[2] / C])


def s_of(h):
    q = q_of(h)
    return 0.5 * math.sqrt(float(q @ q))


def magnetic_factor(h, sign):
    q = q_of(h)
    s2 = float(q @ q) / 4.0
    e = q / math.sqrt(float(q @ q))
    s_k = 0.5 * np.array([M_R, -1j * M_I, 0.0])
    if sign < 0:
        s_k = np.conj(s_k)
    fm = P_MAG * j0(s2) * math.exp(-BISO * s2) * s_k
    perp = fm - np.dot(fm, e) * e
    return float(np.real(np.vdot(perp, perp)))


def ferro_factor(h):
    q = q_of(h)
    s2 = float(q @ q) / 4.0
    e = q / math.sqrt(float(q @ q))
    fm = P_MAG * j0(s2) * math.exp(-BISO * s2) * np.array([0.0, 0.0, FERRO])
    perp = fm - np.dot(fm, e) * e
    return float(perp @ perp)


def main():
    global M_R, M_I, FERRO, TITLE
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "cone":
        a = math.radians(CONE_ANGLE)
        M_R = M_I = CONE_MOMENT * math.sin(a)
        FERRO = CONE_MOMENT * math.cos(a)
        TITLE = ("Fe3+ cone, k = (0 0 0.3), neutron 2.40 A, simulated by tools/engine_fixtures/make_helix_pattern.py"
                 " cone")
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    nacl.LAMBDA, nacl.T_MIN, nacl.STEP, nacl.T_MAX, nacl.ZERO = LAMBDA, T_MIN, STEP, T_MAX, 0.0
    nuclear = nacl.limits()
    nacl.WDT, wdt = 3.0 * nacl.WDT, nacl.WDT
    magnetic = nacl.limits()
    nacl.WDT = wdt

    def inside(s, lim):
        return lim[0] <= s <= lim[1]

    def peak(h, value_of):
        s = s_of(h)
        sin_t = s * LAMBDA
        if sin_t >= 1.0:
            return None
        theta = math.asin(sin_t)
        lp = 1.0 / (2.0 * sin_t * sin_t * math.cos(theta))
        fwhm, eta = nacl.widths(theta)
        return (math.degrees(2.0 * theta), SCALE * lp * value_of(), fwhm, eta)

    nh, nl = int(2.0 * A * magnetic[1]) + 2, int(2.0 * C * magnetic[1]) + 2
    peaks = []
    for sign in (1, -1):
        p = peak(sign * K, lambda: magnetic_factor(sign * K, sign))
        if p:
            peaks.append(p)
    for h in range(-nh, nh + 1):
        for k in range(-nh, nh + 1):
            for l in range(-nl, nl + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                g = np.array([h, k, l], dtype=float)
                s = s_of(g)
                if inside(s, nuclear):
                    p = peak(g, lambda: (B_FE * math.exp(-BISO * s * s)) ** 2 + ferro_factor(g))
                    if p and nuclear[2] <= p[0] <= nuclear[3]:
                        peaks.append(p)
                if not inside(s, magnetic):
                    continue
                for sign in (1, -1):
                    x = g + sign * K
                    if not inside(s_of(x), magnetic):
                        continue
                    p = peak(x, lambda: magnetic_factor(x, sign))
                    if p:
                        peaks.append(p)
    values = nacl.summed_peaks(peaks)
    nacl.write_free_format(args[0], TITLE, [f"{y:12.4f}" for y in values])


if __name__ == "__main__":
    main()
