#!/usr/bin/python3
"""Makes the P 21/c organic structure of the calculator's realistic geometry session.

Methyl 4-aminobenzoate (C8 H9 N O2, 20 atoms, Z = 4) is built with ideal bond lengths and angles
(aromatic C-C 1.39, C-N 1.38, C-C(O) 1.48, C=O 1.21, C-O 1.34, O-CH3 1.44, N-H 1.01, C-H 1.08/1.09 A),
then oriented and placed in a fixed monoclinic cell by a seeded random search (numpy) that keeps
every contact between symmetry-related molecules long (heavy atoms >= 3.2 A, H to heavy >= 2.5 A,
H to H >= 2.2 A).  Prints the CELL, SPGR and ATOM lines of tests/data/tabrix/geometry/session_nacl_organic.txt.
"""
import numpy as np

CELL = (7.35, 10.90, 9.80, 90.0, 101.5, 90.0)
OPS = [(np.eye(3), np.zeros(3)),
       (np.diag([-1.0, 1.0, -1.0]), np.array([0.0, 0.5, 0.5])),
       (-np.eye(3), np.zeros(3)),
       (np.diag([1.0, -1.0, 1.0]), np.array([0.0, 0.5, 0.5]))]


def unit(v):
    return v / np.linalg.norm(v)


def at(angle_deg):
    a = np.radians(angle_deg)
    return np.array([np.cos(a), np.sin(a), 0.0])


def molecule():
    m = {}
    for label, ang in zip(["C1", "C2", "C3", "C4", "C5", "C6"], [180, 120, 60, 0, -60, -120]):
        m[label] = 1.39 * at(ang)
    m["N1"] = m["C1"] + 1.38 * at(180)
    m["H1"] = m["N1"] + 1.01 * at(120)
    m["H2"] = m["N1"] + 1.01 * at(240)
    for h, c, ang in [("H3", "C2", 120), ("H4", "C3", 60), ("H5", "C5", -60), ("H6", "C6", -120)]:
        m[h] = m[c] + 1.08 * at(ang)
    m["C7"] = m["C4"] + 1.48 * at(0)
    m["O1"] = m["C7"] + 1.21 * at(60)
    m["O2"] = m["C7"] + 1.34 * at(-60)
    m["C8"] = m["O2"] + 1.44 * at(-60 + 180 - 116)  # methyl syn to the carbonyl oxygen, C-O-C 116 deg
    # Methyl hydrogens: one in the plane anti to C7, two above and below it, all tetrahedral.
    axis = unit(m["C8"] - m["O2"])
    ct, st = np.cos(np.radians(180 - 109.47)), np.sin(np.radians(180 - 109.47))
    ref = unit(m["C7"] - m["O2"])
    ref = unit(ref - np.dot(ref, axis) * axis)
    for h, phi in [("H7", 180.0), ("H8", 60.0), ("H9", -60.0)]:
        p = np.radians(phi)
        side = np.cos(p) * ref + np.sin(p) * np.cross(axis, ref)
        m[h] = m["C8"] + 1.09 * (ct * axis + st * side)
    return m


def orth_matrix(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = np.radians([al, be, ga])
    v = np.sqrt(1 - np.cos(al)**2 - np.cos(be)**2 - np.cos(ga)**2 + 2 * np.cos(al) * np.cos(be) * np.cos(ga))
    return np.array([[a, b * np.cos(ga), c * np.cos(be)],
                     [0, b * np.sin(ga), c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)],
                     [0, 0, c * v / np.sin(ga)]])


def random_rotation(rng):
    q = unit(rng.normal(size=4))
    w, x, y, z = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def worst_contact(frac, hydrogen, orth):
    """The smallest ratio contact/limit between the molecule and its images (1 = at the limit)."""
    limits = np.where(hydrogen[:, None] & hydrogen[None, :], 2.2,
                      np.where(hydrogen[:, None] | hydrogen[None, :], 2.5, 3.2))
    worst = np.inf
    shifts = np.array([(i, j, k) for i in (-1, 0, 1) for j in (-1, 0, 1) for k in (-1, 0, 1)], float)
    for n, (r, t) in enumerate(OPS):
        img = frac @ r.T + t
        for s in shifts:
            if n == 0 and not s.any():
                continue
            d = np.linalg.norm((frac[:, None, :] - (img + s)[None, :, :]) @ orth.T, axis=2)
            worst = min(worst, (d / limits).min())
    return worst


def main():
    mol = molecule()
    labels = list(mol)
    xyz = np.array([mol[k] for k in labels])
    xyz -= xyz.mean(axis=0)
    hydrogen = np.array([k.startswith("H") for k in labels])
    orth = orth_matrix(CELL)
    inv = np.linalg.inv(orth)
    rng = np.random.default_rng(66)
    best = (-1.0, None)
    for _ in range(4000):
        rot = random_rotation(rng)
        centre = rng.uniform(0.0, 1.0, 3) * np.array([0.5, 0.5, 0.5])
        frac = (xyz @ rot.T) @ inv.T + centre
        w = worst_contact(frac, hydrogen, orth)
        if w > best[0]:
            best = (w, frac)
    w, frac = best
    print("! worst contact / limit = %.3f" % w)
    print("CELL %.2f %.2f %.2f %.0f %.1f %.0f" % CELL)
    print("SPGR P 21/c")
    for k, f in zip(labels, frac):
        print("ATOM %-3s %-2s %7.4f %7.4f %7.4f" % (k, "H" if k.startswith("H") else k[0], f[0], f[1], f[2]))


if __name__ == "__main__":
    main()
