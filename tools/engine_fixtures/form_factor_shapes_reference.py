#!/usr/bin/python3
"""Reference form factors of the oriented scattering objects, by direct numerical integration over each body.

    /usr/bin/python3 tools/engine_fixtures/form_factor_shapes_reference.py > tests/data/engine/structure_factors/form_factor_shapes_reference.txt

Each body is integrated with Gauss-Legendre rules (numpy) of e^(i q'.r) over its volume, q' = R^T q the
scattering vector in the object's frame, R = Rz(phi) Ry(theta) Rz(chi):
- ELLI: the sum over three spheroids of equatorial radius Ri and polar radius eps Ri, weighted by rho_i;
- CYLI: half the transform of each cylinder of radius Ri and half-height H (the engine's scale of this shape:
  pi H R^2 at q = 0), weighted by rho_1 (inner) and rho_2 (outer);
- PARA: the sum over two boxes of half-edges (X, Y, Z), weighted by rho_1 and rho_2.
No closed form of the shapes is used here.
"""

import math

import numpy as np

N = 40
GL_X, GL_W = np.polynomial.legendre.leggauss(N)


def rule(a, b):
    return 0.5 * (b - a) * GL_X + 0.5 * (b + a), 0.5 * (b - a) * GL_W


def rotation(phi, theta, chi):
    def rz(a):
        c, s = math.cos(a), math.sin(a)
        return np.array([[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]])

    c, s = math.cos(theta), math.sin(theta)
    ry = np.array([[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]])
    return rz(phi) @ ry @ rz(chi)


def integrate(points, weights, qp):
    """sum of w cos(q'.r) (the bodies are centrosymmetric: the sine part vanishes)."""
    return float(np.sum(weights * np.cos(points @ qp)))


def spheroid(radius, eps, qp):
    if radius == 0.0:
        return 0.0
    s, ws = rule(0.0, 1.0)
    t, wt = rule(0.0, math.pi)
    f, wf = rule(0.0, 2.0 * math.pi)
    S, T, F = np.meshgrid(s, t, f, indexing="ij")
    W = np.einsum("i,j,k->ijk", ws, wt, wf) * (radius ** 3 * eps) * S ** 2 * np.sin(T)
    P = np.stack([radius * S * np.sin(T) * np.cos(F), radius * S * np.sin(T) * np.sin(F), eps * radius * S * np.cos(T)], -1)
    return integrate(P.reshape(-1, 3), W.reshape(-1), qp)


def cylinder(radius, half_height, qp):
    if radius == 0.0 or half_height == 0.0:
        return 0.0
    s, ws = rule(0.0, 1.0)
    f, wf = rule(0.0, 2.0 * math.pi)
    z, wz = rule(-half_height, half_height)
    S, F, Z = np.meshgrid(s, f, z, indexing="ij")
    W = np.einsum("i,j,k->ijk", ws, wf, wz) * radius ** 2 * S
    P = np.stack([radius * S * np.cos(F), radius * S * np.sin(F), Z], -1)
    return integrate(P.reshape(-1, 3), W.reshape(-1), qp)


def box(half, qp):
    x, wx = rule(-half[0], half[0])
    y, wy = rule(-half[1], half[1])
    z, wz = rule(-half[2], half[2])
    X, Y, Z = np.meshgrid(x, y, z, indexing="ij")
    W = np.einsum("i,j,k->ijk", wx, wy, wz)
    P = np.stack([X, Y, Z], -1)
    return integrate(P.reshape(-1, 3), W.reshape(-1), qp)


def value(key, p, eps, rho, qp):
    if key == "ELLI":
        return sum(rho[i] * spheroid(p[i], eps, qp) for i in range(3))
    if key == "CYLI":
        return 0.5 * (rho[0] * cylinder(p[0], p[2], qp) + rho[1] * cylinder(p[1], p[2], qp))
    return rho[0] * box(p[0:3], qp) + rho[1] * box(p[3:6], qp)


ORIENTATIONS = [(0.0, 0.0, 0.0), (0.3, 0.7, -0.4), (1.2, 2.1, 0.5), (math.pi / 2, math.pi / 2, 0.0)]
DIRECTIONS = [(0, 0, 1), (1, 0, 0), (0, 1, 0), (1, 1, 0), (1, 0, 1), (0.3, -0.5, 0.81), (-0.7, 0.2, 0.4)]
MODULI = [0.05, 0.8, 2.3]
SHAPES = [
    # key, P19..P24, eps, rho
    ("ELLI", [2.0, 1.5, 0.8, 0.0, 0.0, 0.0], 1.6, [1.0, -0.4, 0.7]),
    ("ELLI", [1.0, 0.0, 0.0, 0.0, 0.0, 0.0], 1.0, [1.0, 0.0, 0.0]),
    ("CYLI", [1.1, 2.0, 1.7, 0.0, 0.0, 0.0], 0.0, [-1.0, 1.0, 0.0]),
    ("PARA", [1.0, 1.5, 2.2, 0.5, 0.7, 0.3], 0.0, [1.0, -0.6, 0.0]),
]


def main():
    print("# Form factors of oriented objects by numerical integration over the body (Gauss-Legendre, %d points a" % N)
    print("# direction). Generator: tools/engine_fixtures/form_factor_shapes_reference.py (numpy). Do not edit by hand.")
    print("# KEY phi theta chi P19 P20 P21 P22 P23 P24 eps rho1 rho2 rho3 qx qy qz value (q Cartesian, crystal frame)")
    for key, p, eps, rho in SHAPES:
        for phi, theta, chi in ORIENTATIONS:
            R = rotation(phi, theta, chi)
            for d in DIRECTIONS:
                n = np.array(d, dtype=float)
                n /= np.linalg.norm(n)
                for qm in MODULI:
                    q = qm * n
                    qp = R.T @ q
                    v = value(key, p, eps, rho, qp)
                    fields = [phi, theta, chi] + p + [eps] + rho + list(q) + [v]
                    print(key + " " + " ".join("%.10g" % x for x in fields))


if __name__ == "__main__":
    main()
