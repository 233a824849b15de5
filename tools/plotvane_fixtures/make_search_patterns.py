#!/usr/bin/python3
"""Writes the powder patterns of the plotting program's search tests, with the true lines beside each one.

The line intensities come from cctbx structure factors of three structures (NaCl, corundum, a monoclinic cell) with
multiplicity and the Lorentz-polarisation factor of a laboratory diffractometer; each line is a pseudo-Voigt of a known
width (the Caglioti law below, mixing 0.3) on a flat or sloping background, with Gaussian noise of sqrt(y) / 2 (less on
the shoulder pattern) from a fixed seed. A pattern may carry the Cu K-alpha1/K-alpha2 doublet (K-alpha2 at half the height). For pattern NAME it
writes NAME.xy (a "!" banner line, then x y, one point a line) and NAME.truth (the banner, then):
  background A B          (y = A + B (x - x0) below the lines)
  step S                  (of the points)
  line POS HEIGHT FWHM RESOLVED KIND
where HEIGHT is the net peak-top height of the line alone, RESOLVED is 1 when no other line of the pattern lies
within two FWHM of it, and KIND is a1 or a2 (sh: the weak line put on the flank of a strong one). Usage: make_search_patterns.py OUTPUT_FOLDER
(Debian python3-cctbx, python3-numpy).
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal, xray
from cctbx.array_family import flex

KA1, KA2 = 1.540599, 1.54439
X0, X1, STEP = 20.0, 80.0, 0.02
U, V, W = 0.004, -0.002, 0.006   # FWHM^2 = U tan^2 + V tan + W (degrees)
ETA = 0.3
TOP = 5000.0                     # net height of the strongest line


def structures():
    nacl = xray.structure(
        crystal_symmetry=crystal.symmetry(unit_cell=(5.6402, 5.6402, 5.6402, 90, 90, 90), space_group_symbol="F m -3 m"),
        scatterers=flex.xray_scatterer([xray.scatterer("Na", (0, 0, 0), u=0.01), xray.scatterer("Cl", (0.5, 0.5, 0.5), u=0.01)]))
    corundum = xray.structure(
        crystal_symmetry=crystal.symmetry(unit_cell=(4.7589, 4.7589, 12.991, 90, 90, 120), space_group_symbol="R -3 c :H"),
        scatterers=flex.xray_scatterer([xray.scatterer("Al", (0, 0, 0.35216), u=0.005), xray.scatterer("O", (0.30624, 0, 0.25), u=0.006)]))
    mono = xray.structure(
        crystal_symmetry=crystal.symmetry(unit_cell=(7.52, 5.93, 6.14, 90, 104.7, 90), space_group_symbol="P 1 21/c 1"),
        scatterers=flex.xray_scatterer([xray.scatterer("Fe", (0.25, 0.12, 0.31), u=0.008), xray.scatterer("O", (0.05, 0.37, 0.12), u=0.01),
                    xray.scatterer("O", (0.41, 0.29, 0.07), u=0.01)]))
    return {"nacl": nacl, "corundum": corundum, "monoclinic": mono}


def fwhm(tt):
    t = math.tan(math.radians(tt / 2.0))
    return math.sqrt(U * t * t + V * t + W)


def lines_of(structure, doublet):
    """(position, net height, fwhm, kind) of each line in the range, heights scaled so the strongest is TOP."""
    ms = structure.build_miller_set(anomalous_flag=False, d_min=KA1 / (2.0 * math.sin(math.radians(X1 / 2.0))))
    f = structure.structure_factors(d_min=ms.d_min(), algorithm="direct").f_calc()
    i = f.as_intensity_array().data()
    mult = ms.multiplicities().data()
    out = []
    for d, inten, m in zip(f.d_spacings().data(), i, mult):
        for lam, ratio, kind in ((KA1, 1.0, "a1"), (KA2, 0.5, "a2")) if doublet else ((KA1, 1.0, "a1"),):
            s = lam / (2.0 * d)
            if s >= 1.0:
                continue
            tt = 2.0 * math.degrees(math.asin(s))
            if not (X0 + 1.0 < tt < X1 - 1.0):
                continue
            th = math.radians(tt / 2.0)
            lp = (1.0 + math.cos(2 * th) ** 2) / (math.sin(th) ** 2 * math.cos(th))
            out.append([tt, inten * m * lp * ratio, fwhm(tt), kind])
    # Equal positions (lines of one d from different indices) are one line.
    out.sort()
    merged = []
    for l in out:
        if merged and abs(merged[-1][0] - l[0]) < 1e-6 and merged[-1][3] == l[3]:
            merged[-1][1] += l[1]
        else:
            merged.append(l)
    top = max(l[1] for l in merged if l[3] == "a1")
    for l in merged:
        l[1] *= TOP / top
    # Lines below 1 % of the strongest are left out: no search could tell them from the noise.
    return [l for l in merged if l[1] >= 0.01 * TOP]


def pseudo_voigt(x, pos, height, w):
    g = np.exp(-4.0 * math.log(2.0) * ((x - pos) / w) ** 2)
    lo = 1.0 / (1.0 + 4.0 * ((x - pos) / w) ** 2)
    return height * (ETA * lo + (1.0 - ETA) * g)


def write(folder, name, structure, doublet, a, b, seed, extra=(), step=STEP, noise=0.5):
    lines = sorted(lines_of(structure, doublet) + [list(e) for e in extra])
    x = np.round(X0 + step * np.arange(int(round((X1 - X0) / step)) + 1), 6)
    y = a + b * (x - X0)
    for pos, h, w, _ in lines:
        y = y + pseudo_voigt(x, pos, h, w)
    rng = np.random.default_rng(seed)
    y = y + rng.normal(0.0, 1.0, x.size) * np.sqrt(y) * noise
    banner = "! Made by tools/plotvane_fixtures/make_search_patterns.py from cctbx structure factors (%s)\n" % name
    with open(os.path.join(folder, name + ".xy"), "w") as o:
        o.write(banner)
        for xi, yi in zip(x, y):
            o.write("%.4f %.3f\n" % (xi, yi))
    with open(os.path.join(folder, name + ".truth"), "w") as o:
        o.write(banner)
        o.write("background %.6f %.6f\n" % (a, b))
        o.write("step %.6f\n" % step)
        for k, (pos, h, w, kind) in enumerate(lines):
            resolved = all(abs(pos - q[0]) > 2.0 * w for j, q in enumerate(lines) if j != k)
            o.write("line %.5f %.3f %.5f %d %s\n" % (pos, h, w, 1 if resolved else 0, kind))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_search_patterns.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    s = structures()
    write(folder, "nacl_flat", s["nacl"], False, 150.0, 0.0, 11)
    write(folder, "nacl_doublet", s["nacl"], True, 150.0, 0.0, 12)
    write(folder, "corundum_sloping", s["corundum"], False, 300.0, -2.5, 13)
    write(folder, "monoclinic_flat", s["monoclinic"], False, 80.0, 0.0, 14)
    # A weak line on the high flank of NaCl 200, not resolved into a maximum of its own: a shoulder. Its hump in the
    # derivative spans seven resampled points only at a finer step, and stands out of the noise at a quarter of it.
    w200 = fwhm(31.70314)
    write(folder, "nacl_shoulder", s["nacl"], False, 150.0, 0.0, 15, [(31.70314 + 1.1 * w200, 1000.0, w200, "sh")],
          step=0.01, noise=0.25)


if __name__ == "__main__":
    main()
