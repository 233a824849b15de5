#!/usr/bin/env python3
"""Independent Pawley fit of an NaCl pattern in Q = 2 pi/d or 1/d: the reference that the engine's profile-matching
fit of nacl_qe and nacl_se (make_nacl_q_even_patterns.py) is measured against.

Model, written here from the textbook forms and nothing of the engine: the reflections of F m -3 m (h, k, l all
even or all odd) at x = Zero + c sqrt(h^2 + k^2 + l^2) / a (c = 2 pi for Q, 1 for 1/d), each a pseudo-Voigt of unit
area, FWHM H = c (W + V/d + U/d^2) and a constant mixing eta, cut at 8 H, with a free intensity per reflection
(the Pawley form: every intensity a parameter of the least squares), on a polynomial background of six terms in
t = (x - centre) / half range. Weights 1/sigma^2 from the file. Levenberg-Marquardt in double precision, the
non-linear parameters by central differences, the intensities and background terms exact (linear).

Prints chi^2 / (N - P) and Rwp / Rexp with the parameters at the end; pure Python, a minute or two.

Usage: nacl_q_pawley_reference.py UNI DATA_FILE   (UNI 3 for Q, 4 for 1/d)
"""

import math
import sys

WDT = 8.0


def read_xy(path):
    x, y, s = [], [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3 or not parts[0][0].isdigit():
                continue
            x.append(float(parts[0]))
            y.append(float(parts[1]))
            s.append(float(parts[2]))
    return x, y, s


def pseudo_voigt(dx, h, eta):
    x2 = (dx / h) ** 2
    return (eta * 2.0 / (math.pi * h) / (1.0 + 4.0 * x2)
            + (1.0 - eta) * 2.0 * math.sqrt(math.log(2.0) / math.pi) / h * math.exp(-4.0 * math.log(2.0) * x2))


def solve(a, b):
    n = len(b)
    m = [a[i][:] + [b[i]] for i in range(n)]
    for i in range(n):
        p = max(range(i, n), key=lambda r: abs(m[r][i]))
        m[i], m[p] = m[p], m[i]
        for r in range(i + 1, n):
            f = m[r][i] / m[i][i]
            if f:
                for c in range(i, n + 1):
                    m[r][c] -= f * m[i][c]
    out = [0.0] * n
    for i in reversed(range(n)):
        out[i] = (m[i][n] - sum(m[i][j] * out[j] for j in range(i + 1, n))) / m[i][i]
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    c = 2.0 * math.pi if sys.argv[1] == "3" else 1.0
    X, Y, S = read_xy(sys.argv[2])
    w8 = [1.0 / (s * s) for s in S]
    npts = len(X)
    mid, half = 0.5 * (X[0] + X[-1]), 0.5 * (X[-1] - X[0])
    t = [(x - mid) / half for x in X]
    squares = sorted({h * h + k * k + l * l for h in range(12) for k in range(h + 1) for l in range(k + 1)
                      if (h, k, l) != (0, 0, 0) and h % 2 == k % 2 == l % 2})
    # Non-linear parameters: Zero, U, V, W, eta, a.
    p = [0.0, 0.0, 0.0, 0.0032, 0.3, 5.635]
    refl = [m for m in squares if X[0] - 0.05 * c <= c * math.sqrt(m) / p[5] <= X[-1] + 0.05 * c]

    def shapes(q):
        zero, u, v, wid, eta, a = q
        cols = []
        for m in refl:
            sq = math.sqrt(m) / a
            pos, h = zero + c * sq, c * (wid + v * sq + u * sq * sq)
            cols.append([pseudo_voigt(x - pos, h, eta) if ((x - pos) / h) ** 2 <= WDT * WDT else 0.0 for x in X])
        return cols

    def linear_fit(cols):
        """Intensities and background for fixed shapes: the exact linear least squares."""
        basis = cols + [[ti ** j for ti in t] for j in range(6)]
        # A reflection whose window misses every point has no intensity to fit: it is held at 0.
        used = [r for r in range(len(basis)) if any(basis[r])]
        a = [[sum(w8[i] * basis[r][i] * basis[s][i] for i in range(npts)) for s in used] for r in used]
        b = [sum(w8[i] * basis[r][i] * Y[i] for i in range(npts)) for r in used]
        coef = [0.0] * len(basis)
        for r, v in zip(used, solve(a, b)):
            coef[r] = v
        calc = [sum(coef[r] * basis[r][i] for r in used) for i in range(npts)]
        return coef, calc, sum(w8[i] * (Y[i] - calc[i]) ** 2 for i in range(npts))

    steps = [1e-5, 1e-6, 1e-6, 1e-6, 1e-4, 1e-5]
    lam = 1e-3
    coef, calc, chi = linear_fit(shapes(p))
    for _ in range(60):
        # Jacobian of the non-linear parameters with the linear ones held, then a damped step of all six.
        r = [Y[i] - calc[i] for i in range(npts)]
        jac = []
        for j in range(6):
            q = p[:]
            q[j] += steps[j]
            cols = shapes(q)
            n_i = len(refl)
            shifted = [sum(coef[k] * cols[k][i] for k in range(n_i)) + sum(coef[n_i + m] * t[i] ** m for m in range(6))
                       for i in range(npts)]
            jac.append([(shifted[i] - calc[i]) / steps[j] for i in range(npts)])
        a = [[sum(w8[i] * jac[r_][i] * jac[s][i] for i in range(npts)) for s in range(6)] for r_ in range(6)]
        g = [sum(w8[i] * jac[r_][i] * r[i] for i in range(npts)) for r_ in range(6)]
        improved = False
        while lam < 1e8:
            step = solve([[a[i][j] * (1.0 + lam if i == j else 1.0) for j in range(6)] for i in range(6)], g)
            q = [p[j] + step[j] for j in range(6)]
            c2, calc2, chi2 = linear_fit(shapes(q))
            if chi2 < chi:
                improved = chi - chi2 > 1e-6 * chi
                p, coef, calc, chi, lam = q, c2, calc2, chi2, max(lam / 10.0, 1e-9)
                break
            lam *= 10.0
        if not improved:
            break
    dof = npts - (6 + len(refl) + 6)
    rwp = math.sqrt(chi / sum(w8[i] * Y[i] ** 2 for i in range(npts)))
    rexp = math.sqrt(dof / sum(w8[i] * Y[i] ** 2 for i in range(npts)))
    print(f"points {npts} reflections {len(refl)} chi2/(N-P) {chi / dof:.4f} Rwp/Rexp {rwp / rexp:.4f}")
    print("Zero U V W eta a:", " ".join(f"{v:.6g}" for v in p))


if __name__ == "__main__":
    main()
