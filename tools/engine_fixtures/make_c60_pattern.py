#!/usr/bin/python3
"""Writes a simulated X-ray powder pattern of orientationally disordered C60 in the engine's free format.

    /usr/bin/python3 tools/engine_fixtures/make_c60_pattern.py tests/data/engine/c60_x.dat

F m -3 m with a = 14.17 A; each molecule is a spherical shell of 60 carbon atoms of radius 3.55 A at the sites of
the F-centred cell (0 0 0 and its three centring translations). Its factor is, in double precision and
independently of the engine, f(s) = 60 (fC(s) + f' + i f'') sin(QR) / (QR), Q = 4 pi s, s = sin(theta)/lambda,
with fC the four-Gaussian X-ray factor of carbon of the project's form-factor table (key "c") and f', f'' the
project's dispersion terms of carbon at the Cu anode (0.0170, 0.0090), times exp(-B s^2). F(hkl) is summed over
the four shells of the cell. Peak shape, widths, background, Lorentz factor (Cthm 0, so no polarisation term) and
the cut rules are those of make_nacl_pattern.py, whose routines this file uses, with the range, cell and scale
below.
"""
import cmath
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_nacl_pattern as base  # noqa: E402

RADIUS, COUNT, BISO = 3.55, 60.0, 1.0
CARBON = ((2.31, 1.02, 1.5886, 0.865), (20.8439, 10.2075, 0.5687, 51.6512), 0.2156)
FP, FPP = 0.0170, 0.0090
TITLE = "C60 (orientationally disordered), X-rays 1.54 A, simulated by tools/engine_fixtures/make_c60_pattern.py"


def shell(s):
    a, b, c = CARBON
    fx = sum(ai * math.exp(-bi * s * s) for ai, bi in zip(a, b)) + c
    x = 4.0 * math.pi * s * RADIUS
    j0 = math.sin(x) / x if x > 0.0 else 1.0
    return COUNT * complex(fx + FP, FPP) * j0 * math.exp(-BISO * s * s)


def structure_factor_squared(h, k, l, s):
    f = sum(shell(s) * cmath.exp(2j * math.pi * (h * x + k * y + l * z)) for x, y, z in base.CENTRING)
    return abs(f) ** 2


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    base.A = 14.17
    base.ZERO = 0.0
    base.SCALE = 4.0e-4
    base.T_MIN, base.STEP, base.T_MAX = 4.0, 0.02, 50.0
    base.structure_factor_squared = structure_factor_squared
    values = base.summed_peaks(base.reflections())
    base.write_free_format(sys.argv[1], TITLE, [f"{y:12.4f}" for y in values])


if __name__ == "__main__":
    main()
