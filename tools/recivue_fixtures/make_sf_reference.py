#!/usr/bin/python3
"""Reference structure factors for the viewer's calculated reflections, by cctbx's direct summation.

Writes, in tests/data/programs/recivue/sf/, one viewer input file per case (and the five-column reflection file of
the cases that read one) and reference.txt: per case a line "case NAME SMAX", then "h k l F" for every reflection
of the index box with sin(theta)/lambda up to SMAX (and above 0.0001) that the group allows, or for each line of
the reflection file, with |F| from cctbx, and "end". X-rays: the it1992 form factors without dispersion (the viewer
passes no wavelength to the list's tables); neutrons: cctbx's neutron table, in the library's unit of 1e-12 cm
(cctbx gives fm). Atoms carry occupancy 1 on their site and isotropic B, written to the .qvl with occupancy 0,
which the structure reader turns into site multiplicity over general multiplicity.

Run from the project's root: /usr/bin/python3 tools/recivue_fixtures/make_sf_reference.py
"""
import math
import os

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

OUT = "tests/data/programs/recivue/sf"

STRUCTURES = {
    "nacl": ("F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90),
             [("Na1", "Na", (0.0, 0.0, 0.0), 0.80), ("Cl1", "Cl", (0.5, 0.5, 0.5), 1.10)]),
    "p21c": ("P 1 21/c 1", (5.012, 6.304, 7.528, 90, 101.35, 90),
             [("Fe1", "Fe", (0.1234, 0.2711, 0.0532), 0.55), ("O1", "O", (0.3712, 0.0425, 0.3318), 0.90),
              ("O2", "O", (0.8821, 0.4107, 0.2273), 1.05), ("C1", "C", (0.6042, 0.1569, 0.7390), 1.20)]),
}
DMIN = 2.5
# (case, structure, radiation word, code, five-column file or None)
CASES = [("nacl_xray", "nacl", "", "XRA", False), ("nacl_neutrons", "nacl", "neutrons", "NUC", False),
         ("p21c_xray", "p21c", "", "XRA", False), ("p21c_neutrons", "p21c", "neutrons", "NUC", False),
         ("nacl_five_columns", "nacl", "neutrons", "NUC", True),
         ("p21c_five_columns", "p21c", "neutrons", "NUC", True)]


def xray_structure(name, code):
    group, cell, atoms = STRUCTURES[name]
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    scat = flex.xray_scatterer()
    for label, element, xyz, b in atoms:
        scat.append(xray.scatterer(label=label, site=xyz, u=b / (8.0 * math.pi ** 2), occupancy=1.0,
                                   scattering_type=element))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scat)
    xs.scattering_type_registry(table="it1992" if code == "XRA" else "neutron")
    return cs, xs


def box_indices(cs, smax):
    uc = cs.unit_cell()
    limits = [int(math.ceil(2.0 * smax * uc.parameters()[i])) + 1 for i in range(3)]
    out = []
    for h in range(-limits[0], limits[0] + 1):
        for k in range(-limits[1], limits[1] + 1):
            for l in range(-limits[2], limits[2] + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s = uc.stol((h, k, l))
                # A margin either side: the test takes what the viewer generated and looks each one up.
                if s <= smax * 1.001:
                    out.append((h, k, l))
    ms = miller.set(cs, flex.miller_index(out), anomalous_flag=True)
    absent = ms.sys_absent_flags().data()
    return [h for h, a in zip(out, absent) if not a]


def moduli(cs, xs, indices, code):
    ms = miller.set(cs, flex.miller_index(indices), anomalous_flag=True)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    scale = 0.1 if code == "NUC" else 1.0
    return [abs(f) * scale for f in fc]


def write(path, lines):
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    ref = []
    smax = 1.0 / DMIN
    for case, name, radiation, code, five in CASES:
        group, cell, atoms = STRUCTURES[name]
        cs, xs = xray_structure(name, code)
        qvl = ["TITLE reference structure factors of %s" % name, "CELL %.4f %.4f %.4f %.2f %.2f %.2f" % cell,
               "SPGR " + group]
        qvl += ["ATOM %s %s %.4f %.4f %.4f %.2f 0.0" % (label, el, *xyz, b) for label, el, xyz, b in atoms]
        qvl += ["D_MIN %.2f" % DMIN]
        if radiation:
            qvl.append("RADIATION " + radiation)
        indices = box_indices(cs, smax)
        if five:
            indices = sorted(indices, key=lambda h: (cs.unit_cell().stol(h), h))[:40]
            write(os.path.join(OUT, case + ".hkl"), ["%4d%4d%4d %10.3f %8.3f" % (*h, 100.0, 1.0) for h in indices])
            qvl.append("HKLFIL %s.hkl" % case)
        write(os.path.join(OUT, case + ".qvl"), qvl)
        ref.append("case %s %.6f" % (case, smax))
        ref += ["%d %d %d %.7e" % (*h, f) for h, f in zip(indices, moduli(cs, xs, indices, code))]
        ref.append("end")
    write(os.path.join(OUT, "reference.txt"), ref)


if __name__ == "__main__":
    main()
