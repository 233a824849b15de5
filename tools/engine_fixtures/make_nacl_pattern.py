#!/usr/bin/env python3
"""Writes a simulated constant-wavelength neutron powder pattern of NaCl in the engine's free format.

The pattern is input for the engine's examples and tests, not a result: Gaussian peaks of the
F m -3 m reflections of NaCl (a = 5.635 A, lambda = 1.54 A, coherent lengths Na 3.63 fm and
Cl 9.577 fm, B = 1.0 A^2, Caglioti widths U 0.15, V -0.20, W 0.12) on a flat background of 100
counts, with Poisson noise from a fixed seed so that the file is the same on every run.

Usage: make_nacl_pattern.py OUTPUT
"""
import math
import random
import sys

A = 5.635
LAMBDA = 1.54
B_NA, B_CL = 3.63, 9.577
BISO = 1.0
U, V, W = 0.15, -0.20, 0.12
SCALE = 2.0
BACKGROUND = 100.0
T_MIN, STEP, T_MAX = 10.0, 0.05, 145.0


def reflections():
    seen = {}
    n = 12
    for h in range(0, n + 1):
        for k in range(0, h + 1):
            for l in range(0, k + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                if not (h % 2 == k % 2 == l % 2):
                    continue
                d = A / math.sqrt(h * h + k * k + l * l)
                s = LAMBDA / (2 * d)
                if s >= 1.0:
                    continue
                two_theta = 2 * math.degrees(math.asin(s))
                if two_theta > T_MAX + 2:
                    continue
                sign = 1 if (h + k + l) % 2 == 0 else -1
                f = 4 * (B_NA + sign * B_CL) * math.exp(-BISO * (s / LAMBDA) ** 2)
                perms = set()
                for p in {(h, k, l), (h, l, k), (k, h, l), (k, l, h), (l, h, k), (l, k, h)}:
                    for sx in (1, -1):
                        for sy in (1, -1):
                            for sz in (1, -1):
                                perms.add((p[0] * sx, p[1] * sy, p[2] * sz))
                mult = len(perms)
                theta = math.radians(two_theta / 2)
                lorentz = 1.0 / (math.sin(theta) ** 2 * math.cos(theta))
                tan_t = math.tan(theta)
                fwhm = math.sqrt(max(U * tan_t * tan_t + V * tan_t + W, 1e-4))
                seen[(h, k, l)] = (two_theta, SCALE * mult * f * f * lorentz / 100.0, fwhm)
    return list(seen.values())


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rng = random.Random(20261219)
    peaks = reflections()
    n = int((T_MAX - T_MIN) / STEP + 1.5)
    counts = []
    for i in range(n):
        x = T_MIN + i * STEP
        y = BACKGROUND
        for pos, area, fwhm in peaks:
            dx = x - pos
            if abs(dx) < 5 * fwhm:
                sigma = fwhm / 2.3548200
                y += area * math.exp(-0.5 * (dx / sigma) ** 2) / (sigma * math.sqrt(2 * math.pi))
        # Poisson noise through its normal approximation: counts stay positive integers.
        counts.append(max(0, int(round(y + rng.gauss(0.0, math.sqrt(y))))))
    with open(sys.argv[1], "w") as out:
        out.write(f"{T_MIN:10.4f}{STEP:10.4f}{T_MAX:10.4f}  NaCl, neutron 1.54 A, simulated by make_nacl_pattern.py\n")
        for i in range(0, n, 10):
            out.write("".join(f"{c:8d}" for c in counts[i:i + 10]) + "\n")


if __name__ == "__main__":
    main()
