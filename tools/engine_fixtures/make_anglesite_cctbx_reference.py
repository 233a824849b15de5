#!/usr/bin/python3
"""Structure factors of anglesite (PbSO4, P n m a) from cctbx, the reference of the rigid-body kernel.

Writes tests/data/engine/anglesite_cctbx_f2.txt. The model is the one the rigid-body kernel's test builds:
cell a 8.482, b 5.398, c 6.959; Pb, S, O1, O2 and O3 at the positions below with their Biso; scattering
factors of four Gaussians and a constant with f' and f'' as the test puts them into the engine's species
slots (Pb with strong dispersion, so that f'' matters). The test describes the sulfate as one rigid group
whose atoms the group rebuilds at these positions, and compares the kernel's F^2 with cctbx's.

cctbx takes chemical occupancies (1 here; the engine's are 1 x site multiplicity / group order) and sums every
operator of the group directly (algorithm "direct"); F^2 is the Friedel average (|F(h)|^2 + |F(-h)|^2) / 2,
the quantity the kernel returns.

Run with the system Python (Debian package python3-cctbx): /usr/bin/python3 make_anglesite_cctbx_reference.py
"""
import os
import sys

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "engine",
                   "anglesite_cctbx_f2.txt")

CELL = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
GROUP = "P n m a"
# name: a1 b1 a2 b2 a3 b3 a4 b4 c, f', f''
SPECIES = {"PB": ([31.06, 0.69, 13.06, 2.36, 18.44, 8.62, 5.97, 47.26, 13.41], -4.1, 8.5),
           "S": ([6.905, 1.468, 5.203, 22.22, 1.438, 0.254, 1.586, 56.17, 0.867], 0.3, 0.56),
           "O": ([3.049, 13.28, 2.287, 5.701, 1.546, 0.324, 0.867, 32.91, 0.251], 0.3, 0.03)}
ATOMS = [("Pb", "PB", (0.1879, 0.25, 0.1667), 1.2),
         ("S", "S", (0.0633, 0.25, 0.6842), 0.6),
         ("O1", "O", (0.9082, 0.25, 0.5952), 1.5),
         ("O2", "O", (0.1935, 0.25, 0.5435), 1.5),
         ("O3", "O", (0.0810, 0.0272, 0.8086), 1.3)]
HKL = [(h, k, l) for h in range(0, 6) for k in range(0, 5) for l in range(0, 6) if (h, k, l) != (0, 0, 0)]


def main():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    uc = cs.unit_cell()
    scatterers = flex.xray_scatterer()
    for label, typ, site, biso in ATOMS:
        coef, fp, fpp = SPECIES[typ]
        scatterers.append(xray.scatterer(label=label, site=site, u=adptbx.b_as_u(biso), occupancy=1.0,
                                         scattering_type=typ, fp=fp, fdp=fpp))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    custom = {}
    for typ, (coef, fp, fpp) in SPECIES.items():
        custom[typ] = xray_scattering.gaussian((coef[0], coef[2], coef[4], coef[6]),
                                               (coef[1], coef[3], coef[5], coef[7]), coef[8])
    xs.scattering_type_registry(custom_dict=custom)
    plus = miller.set(cs, flex.miller_index(HKL), anomalous_flag=True)
    minus = miller.set(cs, flex.miller_index([(-h, -k, -l) for h, k, l in HKL]), anomalous_flag=True)
    fp_ = plus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    fm_ = minus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    lines = ["# Anglesite PbSO4 (P n m a, a 8.482 b 5.398 c 6.959): F^2 = (|F(h)|^2 + |F(-h)|^2) / 2 from cctbx.",
             "# Generator: tools/engine_fixtures/make_anglesite_cctbx_reference.py (cctbx direct summation, the",
             "# form factors, f', f'', positions and Biso of its header). Do not edit by hand.",
             "# h k l s2 F2"]
    for (h, k, l), a, b in zip(HKL, fp_, fm_):
        s2 = uc.d_star_sq((h, k, l)) / 4.0
        f2 = (abs(a) ** 2 + abs(b) ** 2) / 2.0
        lines.append("%d %d %d %.9f %.8e" % (h, k, l, s2, f2))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
