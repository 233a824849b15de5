#!/usr/bin/python3
"""Writes the single-crystal magnetic satellites of an MnO-type antiferromagnet in the engine's .int layout.

The set is the input of the engine's tests of the single-crystal refinement of magnetic moments, with a known true
moment: a refinement started elsewhere must come back to it, and every shift it lists must be the change it made.
It is computed here in double precision (numpy), independently of the engine, from the textbook formulas:

  - the cubic cell a = 4.445 A of MnO; Mn2+ at the four sites of the face-centred cell, 0 0 0, 1/2 1/2 0, 1/2 0 1/2
    and 0 1/2 1/2, B 0.40; the moments of 4.58 Bohr magnetons lie along [1 -1 0], ferromagnetic within each (111)
    plane and reversed from plane to plane: propagation vector k = 1/2 1/2 1/2, the moment of the site r in the
    cell at the lattice vector L being m(r) cos(2 pi k.(r + L)), that is +m at 0 0 0 and -m at the three others
    of the cell at the origin;
  - the satellite H = G + k of the reflection G = (h k l) of the cubic cell, q = H / a its scattering vector,
    s = |q| / 2 = sin(theta) / lambda, e = q / |q|;
  - the magnetic structure factor F_M(H) = p sum_j f(s) S_j exp(2 pi i H.r_j) exp(-B s^2) over the four sites of the
    cell at the origin, S_j their moments (the Fourier components: the cosine of each site is +-1), p = gamma r_e / 2
    from CODATA 2018 (gamma = 1.91304276, r_e = 2.8179403262e-13 cm, p in 1e-12 cm per Bohr magneton), f the <j0>
    form factor of Mn2+ from the standard tables (key MMN2: A a B b C c D = 0.422 17.684 0.5948 6.005 0.0043
    -0.609 -0.0219, of s^2);
  - the magnetic interaction vector M_perp = F_M - (F_M.e) e and F2 = |M_perp|^2 (the satellites carry no nuclear
    part); sigma = 0.01 F2 + 0.0001;
  - the set: every G + k with h >= 0 (one of each Friedel pair H, -H, which share F2) and 0 < s <= S_MAX whose F2
    is not zero (those with H parallel to the moment's plane normal would vanish), in the order of h, k, l;
  - the nuclear reflections G of the same crystal, which pin the scale that a refinement of the moment and the
    scale together shares between the two sets (the magnetic F2 alone holds only their product): F_N(G) = sum_j b_j
    exp(2 pi i G.r_j) exp(-B_j s^2) over the eight atoms of the cubic cell, Mn at the four sites above and O at
    1/2 1/2 1/2 plus the same centring translations, b(Mn) = -0.373, b(O) = 0.5803 (1e-12 cm, the coherent
    scattering lengths of the standard tables), B(O) 0.60; F2 = |F_N|^2 of every G with h >= 0 and 0 < s <= S_MAX
    whose F2 is not zero (the face-centred ones: h, k, l all even or all odd), sigma = 0.01 F2 + 0.0001.

Usage: make_mno_sxtal.py satellites OUTPUT   (tests/data/engine/sxtal/mno_satellites.int)
       make_mno_sxtal.py nuclear OUTPUT      (tests/data/engine/sxtal/mno_nuclear.int)
"""
import math
import sys

import numpy as np

A = 4.445
MOMENT = 4.58
DIRECTION = np.array([1.0, -1.0, 0.0]) / math.sqrt(2.0)
BISO = 0.40
K = np.array([0.5, 0.5, 0.5])
SITES = [((0.0, 0.0, 0.0), 1.0), ((0.5, 0.5, 0.0), -1.0), ((0.5, 0.0, 0.5), -1.0), ((0.0, 0.5, 0.5), -1.0)]
J0_MN2 = (0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219)
P_MAG = 1.91304276 * 2.8179403262 / 2.0 / 10.0
S_MAX = 0.63
LAMBDA = 1.0


def j0(s2):
    a, alpha, b, beta, c, gamma, d = J0_MN2
    return a * math.exp(-alpha * s2) + b * math.exp(-beta * s2) + c * math.exp(-gamma * s2) + d


def f2_of(g):
    h = np.asarray(g, dtype=float) + K
    q = h / A
    s2 = float(q @ q) / 4.0
    e = q / math.sqrt(float(q @ q))
    fm = np.zeros(3, dtype=complex)
    for r, sign in SITES:
        phase = np.exp(2j * math.pi * float(h @ np.asarray(r)))
        fm += P_MAG * j0(s2) * math.exp(-BISO * s2) * phase * sign * MOMENT * DIRECTION
    perp = fm - np.dot(fm, e) * e
    return float(np.real(np.vdot(perp, perp))), math.sqrt(s2)


B_COH = {"Mn": -0.373, "O": 0.5803}
B_NUC = {"Mn": 0.40, "O": 0.60}
NUCLEAR_SITES = ([("Mn", r) for r, _ in SITES] +
                 [("O", tuple((x + 0.5) % 1.0 for x in r)) for r, _ in SITES])


def nuclear_f2_of(g):
    h = np.asarray(g, dtype=float)
    q = h / A
    s2 = float(q @ q) / 4.0
    f = 0.0 + 0.0j
    for el, r in NUCLEAR_SITES:
        f += B_COH[el] * math.exp(-B_NUC[el] * s2) * np.exp(2j * math.pi * float(h @ np.asarray(r)))
    return abs(f) ** 2, math.sqrt(s2)


def nuclear_rows():
    n = int(2.0 * A * S_MAX) + 1
    out = []
    for h in range(0, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if (h, k, l) == (0, 0, 0) or (h == 0 and (k < 0 or (k == 0 and l < 0))):
                    continue
                f2, s = nuclear_f2_of((h, k, l))
                if s > S_MAX or f2 < 1.0e-8:
                    continue
                out.append((h, k, l, f2))
    return out


def rows():
    n = int(2.0 * A * S_MAX) + 1
    out = []
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                H = np.array([h, k, l]) + K
                if H[0] < 0.0:
                    continue
                f2, s = f2_of((h, k, l))
                if s > S_MAX or f2 < 1.0e-8:
                    continue
                out.append((h, k, l, f2))
    return out


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("satellites", "nuclear"):
        sys.exit(__doc__)
    if sys.argv[1] == "nuclear":
        data = nuclear_rows()
        lines = ["MnO, neutrons 1.0 A, single-crystal nuclear F2 of the cubic cell F m -3 m",
                 "! Generated by tools/engine_fixtures/make_mno_sxtal.py nuclear (numpy, double precision). a = 4.445;",
                 "! Mn at 0 0 0, B 0.40, O at 1/2 1/2 1/2, B 0.60, with the face centring; b(Mn) -0.373, b(O) 0.5803;",
                 "! F2 = |F_N|^2, sigma = 0.01 F2 + 0.0001. Do not edit by hand.",
                 "(3i4,2f14.6,i4,3f8.4)", "%8.5f  0  0" % LAMBDA]
        for h, k, l, f2 in data:
            lines.append("%4d%4d%4d%14.6f%14.6f%4d%8.4f%8.4f%8.4f" % (h, k, l, f2, 0.01 * f2 + 0.0001, 1, 0.0, 0.0,
                                                                      0.0))
    else:
        data = rows()
        lines = ["MnO antiferromagnet, k = (1/2 1/2 1/2), neutrons 1.0 A, single-crystal magnetic satellites",
                 "! Generated by tools/engine_fixtures/make_mno_sxtal.py satellites (numpy, double precision). Mn2+ at",
                 "! the four sites of a = 4.445, B 0.40, moment 4.58 muB along [1 -1 0], + at 0 0 0 and - at the others;",
                 "! <j0> of Mn2+; F2 = |M_perp|^2 of G + k, sigma = 0.01 F2 + 0.0001. Do not edit by hand.",
                 "(3i4,i4,2f14.6,i4,3f8.4)", "%8.5f  0  0" % LAMBDA, "   1", "  0.5000  0.5000  0.5000"]
        for h, k, l, f2 in data:
            lines.append("%4d%4d%4d%4d%14.6f%14.6f%4d%8.4f%8.4f%8.4f" % (h, k, l, 1, f2, 0.01 * f2 + 0.0001, 1, 0.0,
                                                                         0.0, 0.0))
    with open(sys.argv[2], "w") as out:
        out.write("\n".join(lines) + "\n")
    print("%d reflections" % len(data))


if __name__ == "__main__":
    main()
