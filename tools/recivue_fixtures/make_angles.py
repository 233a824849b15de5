#!/usr/bin/python3
"""Diffractometer angles of 60 reflections of a monoclinic crystal for the viewer's angle conversion, by numpy and
cctbx.

The crystal: cell 5.6 7.2 9.4 90 104.5 90 (cctbx.uctbx gives the reciprocal basis, B = O^-T), turned by a fixed
rotation U, so that z4 = U B h. For each geometry the angles that bring z4 into diffraction are solved in double
precision (lambda 0.71 A, detector distance 100 in the unit of the pixel offsets):
  0 bisecting:        s = (Rz(2t) b - b)/lambda, G = Rz(t) Ry(chi) Rz(phi), G z4 = s;
  1 4C, point:        z4 = Rz(phi) Ry(-chi) Rz(omega) (sin g, cos g - 1, 0)/lambda, omega = g/2;
  2 4C, area:         s = (Rz(g) p - b)/lambda with the pixel direction p of offsets (x, z), G z4 = s;
  3 NB, point:        z4 = Rz(omega) (sin g cos n, cos g cos n - 1, sin n)/lambda;
  4 NB, area:         s = (Rz(g) Rx(n) p - b)/lambda, Rz(omega) z4 = s.
Writes tests/data/programs/recivue/angles/reference.txt: "lambda L dist D", "cell a b c alpha beta gamma", then per
code "code N" and 60 lines "h k l s1 s2 s3 s4 s5 s6 s7" (gamma, nu, omega, chi, phi, x, z), each solution checked by
the forward formula first.

Run from the project's root: /usr/bin/python3 tools/recivue_fixtures/make_angles.py
"""
import math
import os

import numpy as np
from cctbx import uctbx

OUT = "tests/data/programs/recivue/angles"
CELL = (5.6, 7.2, 9.4, 90.0, 104.5, 90.0)
LAMBDA = 0.71
DIST = 100.0
B = np.array([0.0, 1.0, 0.0])


def rx(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def ry(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rz(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def deg(x):
    return math.degrees(x)


def pixel(x, z):
    p = np.array([x, DIST, z])
    return p / np.linalg.norm(p)


def bring(z4, s):
    """omega, chi, phi with Rz(omega) Ry(chi) Rz(phi) z4 = s (same lengths)."""
    phi = -deg(math.atan2(z4[1], z4[0]))
    rho, length = math.hypot(z4[0], z4[1]), np.linalg.norm(z4)
    alpha = math.atan2(z4[2], rho)
    chi = deg(alpha - math.asin(s[2] / length))
    omega = deg(math.atan2(s[1], s[0]))
    return omega, chi, phi


def solve(code, z4, k):
    length = np.linalg.norm(z4)
    if code == 0:
        return bisect(z4)
    if code == 1:
        g = 2 * deg(math.asin(LAMBDA * length / 2))
        chi = deg(math.atan2(z4[2], math.hypot(z4[0], z4[1])))
        phi = deg(math.atan2(z4[1], z4[0]))
        return [g, 0.0, g / 2, chi, phi, 0.0, 0.0]
    c = 1 - (LAMBDA * length) ** 2 / 2
    x, z = 3.0 * ((k % 7) - 3), 2.5 * ((k % 5) - 2)
    if code == 2:
        p = pixel(x, z)
        g = deg(math.asin(c / math.hypot(p[0], p[1])) - math.atan2(p[1], p[0]))
        s = (rz(g) @ p - B) / LAMBDA
        omega, chi, phi = bring(z4, s)
        return [g, 0.0, omega, chi, phi, x, z]
    if code == 3:
        n = deg(math.asin(LAMBDA * z4[2]))
        g = deg(math.acos((2 - (LAMBDA * length) ** 2) / (2 * math.cos(math.radians(n)))))
        v = np.array([math.sin(math.radians(g)) * math.cos(math.radians(n)),
                      math.cos(math.radians(g)) * math.cos(math.radians(n)) - 1])
        omega = deg(math.atan2(z4[1], z4[0]) - math.atan2(v[1], v[0]))
        return [g, n, omega, 0.0, 0.0, 0.0, 0.0]
    p = pixel(x, z)
    n = deg(math.asin(LAMBDA * z4[2] / math.hypot(p[1], p[2])) - math.atan2(p[2], p[1]))
    q = rx(n) @ p
    g = deg(math.asin(c / math.hypot(q[0], q[1])) - math.atan2(q[1], q[0]))
    s = (rz(g) @ q - B) / LAMBDA
    omega = deg(math.atan2(s[1], s[0]) - math.atan2(z4[1], z4[0]))
    return [g, n, omega, 0.0, 0.0, x, z]


def bisect(z4):
    length = np.linalg.norm(z4)
    t = deg(math.asin(LAMBDA * length / 2))
    rho = math.hypot(z4[0], z4[1])
    phi = deg(math.atan2(-z4[1], z4[0]))
    chi = deg(math.atan2(-z4[2], -rho))
    return [0.0, 0.0, t, chi, phi, 0.0, 0.0]


def forward(code, a):
    g, n, w, chi, phi, x, z = a
    if code == 0:
        s = (rz(2 * w) @ B - B) / LAMBDA
        return (rz(w) @ ry(chi) @ rz(phi)).T @ s
    if code == 1:
        return rz(phi) @ ry(-chi) @ rz(w) @ np.array([math.sin(math.radians(g)), math.cos(math.radians(g)) - 1, 0]) / LAMBDA
    if code == 2:
        s = (rz(g) @ pixel(x, z) - B) / LAMBDA
        return (rz(w) @ ry(chi) @ rz(phi)).T @ s
    if code == 3:
        cn = math.cos(math.radians(n))
        return rz(w) @ np.array([math.sin(math.radians(g)) * cn, math.cos(math.radians(g)) * cn - 1,
                                 math.sin(math.radians(n))]) / LAMBDA
    s = (rz(g) @ rx(n) @ pixel(x, z) - B) / LAMBDA
    return rz(w).T @ s


def main():
    os.makedirs(OUT, exist_ok=True)
    cell = uctbx.unit_cell(CELL)
    b = np.linalg.inv(np.array(cell.orthogonalization_matrix()).reshape(3, 3)).T
    u = rz(23.0) @ ry(-41.0) @ rx(67.0)
    rng = np.random.default_rng(135)
    hs, sets = [], []
    # Reflections that every geometry reaches (a normal-beam point detector has blind regions).
    while len(hs) < 60:
        h = tuple(int(v) for v in rng.integers(-3, 4, 3))
        z4 = u @ b @ np.array(h, dtype=float)
        if h == (0, 0, 0) or h in hs or LAMBDA * np.linalg.norm(z4) >= 1.2:
            continue
        try:
            a = [solve(code, z4, len(hs)) for code in range(5)]
        except ValueError:
            continue
        if all(np.allclose(forward(code, a[code]), z4, atol=1e-9) for code in range(5)):
            hs.append(h)
            sets.append(a)
    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        f.write("lambda %.4f dist %.4f\n" % (LAMBDA, DIST))
        f.write("cell %s\n" % " ".join("%.4f" % v for v in CELL))
        for code in range(5):
            f.write("code %d\n" % code)
            for h, a in zip(hs, (x[code] for x in sets)):
                f.write("%d %d %d %s\n" % (h + (" ".join("%.6f" % v for v in a),)))


if __name__ == "__main__":
    main()
