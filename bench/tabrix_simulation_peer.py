#!/usr/bin/python3
"""The Python peers of bench_tabrix_simulation_bench: cctbx's direct structure factors and numpy's pattern.

Run by the benchmark itself (never by a shell) as  tabrix_simulation_peer.py STRUCTURE_FILE PEAKS_FILE, both written
by the benchmark. STRUCTURE_FILE holds the cell line "a b c alpha beta gamma", the group line, the wavelength line,
then one atom a line "label element x y z B occupancy" and, after a line "reflections", one reflection a line
"h k l". PEAKS_FILE holds the profile line "U V W eta0 eta1 step xmin xmax range" and one peak a line
"2theta intensity".

- sf_ms: cctbx's direct summation (structure_factors.from_scatterers, algorithm "direct") over the same reflections,
  with the it1992 form factors and the same f', f'' given to each scatterer, the fastest of three calls.
- pattern_ms: numpy's pseudo-Voigt sum over the same points, each peak added to the points of its window
  (|2theta_j - 2theta_k| < 2 R H_k, H and eta at the peak), vectorised over the points of a window; the fastest of
  three calls.
Prints  sf_ms X pattern_ms Y reflections N. Without cctbx it prints one line and exits with status 3.
"""
import math
import sys
import time

import numpy as np

try:
    from cctbx import crystal, miller, xray
    from cctbx.array_family import flex
except ImportError:
    print("tabrix_simulation_peer: cctbx is not importable by %s, skipped" % sys.executable)
    sys.exit(3)


def structure_factors(path):
    with open(path) as f:
        lines = [l.split() for l in f if l.strip()]
    cell = tuple(float(v) for v in lines[0])
    group = " ".join(lines[1])
    atoms, indices, at = [], flex.miller_index(), 3
    while lines[at][0] != "reflections":
        label, element, x, y, z, b, occ, fp, fdp = lines[at]
        atoms.append(xray.scatterer(label=label, site=(float(x), float(y), float(z)),
                                    u=float(b) / (8 * math.pi ** 2), occupancy=float(occ), scattering_type=element,
                                    fp=float(fp), fdp=float(fdp)))
        at += 1
    for h in lines[at + 1:]:
        indices.append(tuple(int(v) for v in h))
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    structure = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(atoms))
    structure.scattering_type_registry(table="it1992")
    ms = miller.set(crystal_symmetry=cs, indices=indices, anomalous_flag=True)
    best = 1e30
    for _ in range(3):
        t0 = time.perf_counter()
        ms.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
        best = min(best, time.perf_counter() - t0)
    return best * 1e3, len(indices)


def pattern(path):
    with open(path) as f:
        head = [float(v) for v in f.readline().split()]
        peaks = np.loadtxt(f, ndmin=2)
    u, v, w, eta0, eta1, step, xmin, xmax, reach = head
    n = int((xmax - xmin) / step)
    x = xmin + np.arange(n) * step
    pos, inten = peaks[:, 0], peaks[:, 1]
    best = 1e30
    for _ in range(3):
        t0 = time.perf_counter()
        y = np.zeros(n)
        t = np.tan(np.radians(pos / 2.0))
        h = np.sqrt(np.maximum((u * t + v) * t + w, 1e-12))
        eta = eta0 + eta1 * pos
        lo = np.searchsorted(x, pos - 2.0 * reach * h)
        hi = np.searchsorted(x, pos + 2.0 * reach * h)
        for k in range(len(pos)):
            d = x[lo[k]:hi[k]] - pos[k]
            hk = h[k]
            q = d * d / (hk * hk)
            y[lo[k]:hi[k]] += inten[k] * ((1.0 - eta[k]) * 0.46971864 * (2.0 / hk) * np.exp(-2.7725887 * q)
                                          + eta[k] * (2.0 / (math.pi * hk)) / (1.0 + 4.0 * q))
        best = min(best, time.perf_counter() - t0)
    return best * 1e3


def main():
    sf_ms, count = structure_factors(sys.argv[1])
    pattern_ms = pattern(sys.argv[2])
    print("sf_ms %.3f pattern_ms %.3f reflections %d" % (sf_ms, pattern_ms, count))


main()
