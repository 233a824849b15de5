#!/usr/bin/python3
"""Reference structure factors of three small structures, computed by cctbx.

Writes tests/data/engine/structure_factors/strf_nuclear_reference.txt. cctbx is given the very
scattering-factor coefficients, f', f'' (or scattering lengths), displacement parameters and positions
that the test puts into the engine's species slots and atom rows, so the comparison tests the
structure-factor kernel alone.

Occupancies: the engine sums every atom over all operators of the group, so its occupancy is the
chemical occupancy times site multiplicity / group order; cctbx takes the chemical occupancy.

Run with the system Python (Debian package python3-cctbx):  /usr/bin/python3 structure_factor_reference.py
"""
import os
import sys

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "engine",
                   "structure_factors", "strf_nuclear_reference.txt")

# species: name, a1 b1 a2 b2 a3 b3 a4 b4 c, f', f''  (neutrons: coefficients zero, f' = scattering length)
# atoms: label, species number (1-based), x y z, Biso, chemical occupancy, betas (b11 b22 b33 b12 b13 b23)
CASES = [
    # Scattering lengths of the suite's element table.
    dict(name="nacl_neutron", group="F m -3 m", radiation=1, cell=(5.6402, 5.6402, 5.6402, 90, 90, 90),
         species=[("NA", [0.0] * 9, 0.363, 0.0), ("CL", [0.0] * 9, 0.9577, 0.0)],
         atoms=[("Na", 1, (0.0, 0.0, 0.0), 0.82, 1.0, None),
                ("Cl", 2, (0.5, 0.5, 0.5), 0.64, 1.0, None)],
         # cctbx sums the primitive part of the group only, so lattice-absent indices are left out.
         hkl=[(1, 1, 1), (2, 0, 0), (2, 2, 0), (3, 1, 1), (2, 2, 2), (4, 0, 0), (3, 3, 1), (4, 2, 0),
              (4, 2, 2), (5, 3, 1)]),
    # Zn and S with the X-ray coefficients and Cu K-alpha1 dispersion terms of the suite's chemical tables (the
    # test checks that the species set-up fills its slots with these very values).
    dict(name="zns_p212121_xray_anomalous", group="P 21 21 21", radiation=0, cell=(5.41, 6.02, 7.13, 90, 90, 90),
         species=[("ZN", [14.0743, 3.2655, 7.0318, 0.2333, 5.1652, 10.3163, 2.41, 58.7097, 1.3041], -1.613, 0.678),
                  ("S", [6.9053, 1.4679, 5.2034, 22.2151, 1.4379, 0.2536, 1.5863, 56.172, 0.8669], 0.319, 0.557)],
         atoms=[("Zn1", 1, (0.1213, 0.2177, 0.3361), 0.55, 1.0, None),
                ("S1", 2, (0.4032, 0.0911, 0.7184), 0.0, 0.85, (0.0061, 0.0049, 0.0031, 0.0007, -0.0004, 0.0006)),
                ("S2", 2, (0.7712, 0.6303, 0.0458), 0.71, 1.0, None)],
         hkl=[(1, 2, 3), (-1, -2, -3), (2, 1, 1), (-2, -1, -1), (0, 1, 3), (0, -1, -3), (3, 2, 4), (-3, -2, -4),
              (1, 0, 0), (2, 0, 0)]),
    dict(name="p_minus1_xray", group="P -1", radiation=0, cell=(4.91, 5.87, 6.33, 81.2, 97.5, 103.4),
         species=[("ZN", [14.0743, 3.2655, 7.0318, 0.2333, 5.1652, 10.3163, 2.41, 58.7097, 1.3041], -1.613, 0.678),
                  ("S", [6.9053, 1.4679, 5.2034, 22.2151, 1.4379, 0.2536, 1.5863, 56.172, 0.8669], 0.319, 0.557)],
         atoms=[("Zn1", 1, (0.1871, 0.3104, 0.2246), 0.62, 1.0, None),
                ("S1", 2, (0.6341, 0.1457, 0.7739), 0.4, 0.9, (0.0072, 0.0051, 0.0043, 0.0011, -0.0009, 0.0004))],
         hkl=[(1, 0, 0), (0, 1, 1), (1, -1, 2), (2, 1, -1), (-1, 2, 3), (3, -2, 1), (2, 2, 2), (0, 0, 4)]),
]


def main():
    lines = ["# Reference structure factors F(h) of the engine's nuclear kernel, from cctbx.",
             "# Generator: tools/engine_fixtures/structure_factor_reference.py (cctbx direct summation,",
             "# anomalous pairs kept apart). Do not edit by hand.",
             "# case NAME / group SYMBOL / radiation 0 X-ray 1 neutron / cell a b c alpha beta gamma",
             "# species NAME a1 b1 a2 b2 a3 b3 a4 b4 c fp fpp",
             "# atom LABEL SPECIES x y z Biso OCC_ENGINE b11 b22 b33 b12 b13 b23",
             "# refl h k l s2 ReF ImF ; end"]
    for c in CASES:
        cs = crystal.symmetry(unit_cell=c["cell"], space_group_symbol=c["group"])
        uc = cs.unit_cell()
        sg = cs.space_group()
        scatterers = flex.xray_scatterer()
        for label, sp, site, biso, occ, beta in c["atoms"]:
            name, coef, fp, fpp = c["species"][sp - 1]
            u_star = adptbx.u_iso_as_u_star(uc, adptbx.b_as_u(biso))
            if beta is not None:
                u_star = tuple(u + v for u, v in zip(u_star, adptbx.beta_as_u_star(beta)))
            s = xray.scatterer(label=label, site=site, u=u_star, occupancy=occ, scattering_type=name,
                               fp=fp, fdp=fpp)
            scatterers.append(s)
        xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
        custom = {}
        for name, coef, fp, fpp in c["species"]:
            a = (coef[0], coef[2], coef[4], coef[6])
            b = (coef[1], coef[3], coef[5], coef[7])
            custom[name] = xray_scattering.gaussian(a, b, coef[8])
        xs.scattering_type_registry(custom_dict=custom)
        ms = miller.set(cs, flex.miller_index(c["hkl"]), anomalous_flag=True)
        f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
        lines.append("case " + c["name"])
        lines.append("group " + c["group"])
        lines.append("radiation %d" % c["radiation"])
        lines.append("cell " + " ".join("%.6f" % v for v in c["cell"]))
        for name, coef, fp, fpp in c["species"]:
            lines.append("species %s %s %.6f %.6f" % (name, " ".join("%.6f" % v for v in coef), fp, fpp))
        sst = xs.site_symmetry_table()
        for i, (label, sp, site, biso, occ, beta) in enumerate(c["atoms"]):
            mult = sst.get(i).multiplicity()
            occ_engine = occ * mult / sg.order_z()
            b = beta if beta is not None else (0.0,) * 6
            lines.append("atom %s %d %.6f %.6f %.6f %.6f %.9f %s" % (label, sp, site[0], site[1], site[2], biso,
                                                                      occ_engine, " ".join("%.6f" % v for v in b)))
        for h, v in zip(f.indices(), f.data()):
            s2 = uc.d_star_sq(h) / 4.0
            lines.append("refl %d %d %d %.9f %.7e %.7e" % (h[0], h[1], h[2], s2, v.real, v.imag))
        lines.append("end")
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
