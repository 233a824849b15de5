#!/usr/bin/python3
"""Reference orientation matrices for the single-crystal geometry tests, computed independently with numpy.

Writes tests/data/reflections/ub_reference.txt. For cells of the seven crystal systems and random triclinic
cells, pairs of reflections and omega settings: the Busing-Levy B from the cell's metric and UB = U B, with U
taking the orthonormal triad of (B h1, B h2) onto that of the two laboratory targets (h2 in diffraction
position at omega, chi = phi = 0, detector at 2 theta; h1 turned on about z by the angle between the two).

For every case also the normal-beam setting (gamma, omega, nu) of each reflection, the white-beam wavelength and
detector angles of the crystal held at the case's omega, and the axis matrices and z1 = Omega Chi Phi UB h at a
setting of the three circles.

Run from the project's root: /usr/bin/python3 tools/sxtal_reference/make_ub_reference.py
"""
import math

import numpy as np

OUT = "tests/data/reflections/ub_reference.txt"


def metric(a, b, c, al, be, ga):
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    return np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])


def busing_levy_b(cell):
    g = metric(*cell)
    gr = np.linalg.inv(g)
    ast, bst, cst = math.sqrt(gr[0, 0]), math.sqrt(gr[1, 1]), math.sqrt(gr[2, 2])
    cos_bst = gr[0, 2] / (ast * cst)
    cos_gst = gr[0, 1] / (ast * bst)
    sin_bst, sin_gst = math.sqrt(1 - cos_bst ** 2), math.sqrt(1 - cos_gst ** 2)
    al = math.radians(cell[3])
    return np.array([[ast, bst * cos_gst, cst * cos_bst],
                     [0.0, bst * sin_gst, -cst * sin_bst * math.cos(al)],
                     [0.0, 0.0, 1.0 / cell[2]]]), gr


def triad(a, b):
    a = a / np.linalg.norm(a)
    c = np.cross(a, b)
    c = c / np.linalg.norm(c)
    b = np.cross(c, a)
    b = b / np.linalg.norm(b)
    return np.column_stack([a, b, c])


def target(hlen, theta, w):
    x, y = hlen * math.cos(theta), -hlen * math.sin(theta)
    w = math.radians(w)
    return np.array([x * math.cos(w) - y * math.sin(w), x * math.sin(w) + y * math.cos(w), 0.0])


def ub_of(cell, lam, h1, h2, omega):
    b, gr = busing_levy_b(cell)
    h1, h2 = np.array(h1, float), np.array(h2, float)
    l1, l2 = math.sqrt(h1 @ gr @ h1), math.sqrt(h2 @ gr @ h2)
    t1, t2 = math.asin(lam * l1 / 2), math.asin(lam * l2 / 2)
    a12 = math.degrees(math.acos(h1 @ gr @ h2 / (l1 * l2)))
    v2 = target(l2, t2, omega)
    v1 = target(l1, t1, omega + math.degrees(t1 - t2) + a12)
    u = triad(v1, v2) @ triad(b @ h1, b @ h2).T
    return b, u @ b


def rot_omega(a):
    a = math.radians(a)
    return np.array([[math.cos(a), math.sin(a), 0], [-math.sin(a), math.cos(a), 0], [0, 0, 1]])


def rot_chi(a):
    a = math.radians(a)
    return np.array([[math.cos(a), 0, math.sin(a)], [0, 1, 0], [-math.sin(a), 0, math.cos(a)]])


def bisecting(lam, z4):
    """Bisecting setting (omega = theta): phi brings z4 into the chi plane, chi up to the horizontal plane;
    checked by turning z4 with the circles onto the diffraction vector of a detector at 2 theta."""
    phi = math.degrees(math.atan2(z4[1], z4[0]))
    chi = math.degrees(math.atan2(z4[2], math.hypot(z4[0], z4[1])))
    d = np.linalg.norm(z4)
    theta = math.degrees(math.asin(lam * d / 2))
    z1 = rot_omega(theta) @ rot_chi(chi) @ rot_omega(phi) @ z4
    t = math.radians(theta)
    want = d * np.array([math.cos(t), -math.sin(t), 0.0])
    assert np.allclose(z1, want, atol=1e-12), (z1, want)
    return 2 * theta, theta, chi, phi


def rot_x(a):
    a = math.radians(a)
    return np.array([[1, 0, 0], [0, math.cos(a), -math.sin(a)], [0, math.sin(a), math.cos(a)]])


def z1_of_detector(lam, gamma, nu):
    g, n = math.radians(gamma), math.radians(nu)
    return np.array([math.sin(g) * math.cos(n), math.cos(g) * math.cos(n) - 1.0, math.sin(n)]) / lam


def reduced(a):
    while a > 180.0:
        a -= 360.0
    while a < -180.0:
        a += 360.0
    return a


def normal_beam(lam, z):
    """Normal-beam setting of z (omega-axis frame): nu from the height of z, gamma >= 0 from the Bragg angle, and
    the omega that turns the horizontal part of z onto that of the diffraction vector; None when unreachable."""
    d = np.linalg.norm(z)
    s = lam * d / 2
    if s > 1 or abs(lam * z[2]) >= 1 or math.hypot(z[0], z[1]) < 1e-6:
        return None
    theta = math.asin(s)
    nu = math.degrees(math.asin(lam * z[2]))
    q = math.cos(2 * theta) / math.cos(math.radians(nu))
    if abs(q) > 1:
        return None
    gamma = math.degrees(math.acos(q))
    z1 = z1_of_detector(lam, gamma, nu)
    omega = reduced(math.degrees(math.atan2(z[1], z[0]) - math.atan2(z1[1], z1[0])))
    assert np.allclose(rot_omega(omega) @ z, z1, atol=1e-12), (rot_omega(omega) @ z, z1)
    return gamma, omega, nu


def white_beam(z1):
    """The wavelength whose Ewald sphere passes through z1 (beam along +y) and the detector angles there."""
    if z1[1] > -1e-6:
        return None
    lam = -2 * z1[1] / (z1 @ z1)
    if abs(lam * z1[2]) >= 1:
        return None
    nu = math.degrees(math.asin(lam * z1[2]))
    gamma = math.degrees(math.atan2(lam * z1[0], 1 + lam * z1[1]))
    assert np.allclose(z1_of_detector(lam, gamma, nu), z1, atol=1e-12)
    return lam, gamma, nu


def cases():
    yield ((5, 5, 5, 90, 90, 90), 1.0, (1, 0, 0), (0, 1, 0), 0.0)
    yield ((5, 6, 7, 90, 100, 90), 1.2, (1, 2, -1), (0, 1, 3), 23.0)
    yield ((5, 6, 7, 90, 100, 90), 1.2, (2, 0, 1), (-1, 1, 0), -41.5)
    yield ((4.9, 7.3, 8.1, 90, 90, 90), 0.8, (1, 1, 0), (0, 0, 2), 12.0)
    yield ((6.2, 6.2, 9.4, 90, 90, 90), 1.5406, (1, 0, 1), (1, 1, 0), 5.0)
    yield ((5.1, 5.1, 13.7, 90, 90, 120), 0.71, (1, 0, 2), (0, 1, 1), -17.0)
    yield ((7.4, 7.4, 7.4, 81, 81, 81), 1.0, (1, 0, 0), (0, 1, 1), 33.0)
    yield ((4.2, 5.3, 6.4, 78, 95, 104), 1.1, (1, -1, 2), (2, 1, 0), 64.0)
    rng = np.random.default_rng(20261227)
    for _ in range(8):
        cell = (*rng.uniform(3.5, 12.0, 3), *rng.uniform(70.0, 110.0, 3))
        h1 = tuple(int(x) for x in rng.integers(-3, 4, 3))
        h2 = tuple(int(x) for x in rng.integers(-3, 4, 3))
        if np.linalg.norm(np.cross(h1, h2)) < 1e-6:
            continue
        yield (tuple(float("%.4f" % v) for v in cell), 0.9, h1, h2, float("%.2f" % rng.uniform(-60, 60)))


def main():
    lines = ["# Generated by tools/sxtal_reference/make_ub_reference.py with numpy (Busing-Levy B from the metric, U",
             "# from the two orthonormal triads in the laboratory frame). Do not edit.",
             "# UB a b c alpha beta gamma lambda h1 h2 omega, then B and UB by rows (9 numbers each),",
             "# then BIS h k l and the bisecting two-theta, omega, chi, phi of z4 = UB h; NB h k l and the normal-beam",
             "# gamma, omega, nu of z4; LAUE h k l, z1 = Omega(omega) z4 and its wavelength, gamma, nu; ROT omega chi",
             "# phi and the matrices Omega (= Phi at omega), Chi, Phi and X-axis at them by rows; Z1 h k l and",
             "# z1 = Omega Chi Phi z4 there"]
    for k, (cell, lam, h1, h2, omega) in enumerate(cases()):
        b, ub = ub_of(cell, lam, h1, h2, omega)
        lines.append("UB %s %.5f %d %d %d %d %d %d %.4f" % (" ".join("%.4f" % v for v in cell), lam, *h1, *h2, omega))
        lines.append("B " + " ".join("%.9f" % v for v in b.flatten()))
        lines.append("M " + " ".join("%.9f" % v for v in ub.flatten()))
        for h in ((1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1), (2, -1, 1), (-1, 2, -3)):
            z4 = ub @ np.array(h, float)
            # Beyond the sphere there is no setting; along the phi axis phi is free.
            if lam * np.linalg.norm(z4) / 2 > 1 or math.hypot(z4[0], z4[1]) < 1e-6:
                continue
            lines.append("BIS %d %d %d %s" % (*h, " ".join("%.6f" % v for v in bisecting(lam, z4))))
        hs = ((1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1), (2, -1, 1), (-1, 2, -3), (1, -2, 2))
        for h in hs:
            nb = normal_beam(lam, ub @ np.array(h, float))
            if nb:
                lines.append("NB %d %d %d %s" % (*h, " ".join("%.6f" % v for v in nb)))
        for h in hs:
            z1 = rot_omega(omega) @ ub @ np.array(h, float)
            wb = white_beam(z1)
            if wb:
                lines.append("LAUE %d %d %d %s %s" % (*h, " ".join("%.9f" % v for v in z1),
                                                      " ".join("%.6f" % v for v in wb)))
        chi, phi = reduced(17.0 + 37.0 * k), reduced(-40.0 + 71.0 * k)
        lines.append("ROT %.4f %.4f %.4f" % (omega, chi, phi))
        for m in (rot_omega(omega), rot_chi(chi), rot_omega(phi), rot_x(omega)):
            lines.append("R " + " ".join("%.9f" % v for v in m.flatten()))
        for h in hs:
            z1 = rot_omega(omega) @ rot_chi(chi) @ rot_omega(phi) @ ub @ np.array(h, float)
            lines.append("Z1 %d %d %d %s" % (*h, " ".join("%.9f" % v for v in z1)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
