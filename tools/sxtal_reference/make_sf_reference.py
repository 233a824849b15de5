#!/usr/bin/python3
"""Reference structure factors for the structure-factor tests, by direct summation with cctbx.

Writes tests/data/scattering/sf_reference.txt. Each structure gives its group (Hall symbol, as cctbx
spells it), its cell, the radiation and wavelength, its atoms with the occupancy in the library's
convention (site occupancy x site multiplicity / general multiplicity), and the real and imaginary
parts of F for a set of reflections.

X-rays: the it1992 form factors of cctbx, plus f' and f'' taken from the library's own dispersion table
(so that the tests check the sums, not the dispersion values). Neutrons: the 1992 neutron table of cctbx.
Electrons: 0.023934 (Z - f0(s)) / s^2 from the same it1992 f0. The X-ray sums are checked against
cctbx's own direct structure factors before the table is written.

Run from the project's root: /usr/bin/python3 tools/sxtal_reference/make_sf_reference.py
"""
import math
import random
import re
import sys

from cctbx import crystal, miller, sgtbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import neutron, tiny_pse, xray_scattering

OUT = "tests/data/scattering/sf_reference.txt"
DISPERSION = "lib/scattering/ORVL_Chemical_Tables_dispersion_data.cpp"
ANODES = [2.28988, 1.93631, 1.54059, 0.70932, 0.55942]


def library_dispersion(symbol, lam):
    col = 0
    for k in range(1, 5):
        if abs(lam - ANODES[k]) < abs(lam - ANODES[col]):
            col = k
    pat = re.compile(r'\{"%s",\s*\{([^}]*)\},\s*\{([^}]*)\}\}' % symbol.lower().ljust(2)[:2])
    for line in open(DISPERSION):
        m = pat.search(line)
        if m:
            fp = [float(v.strip().rstrip("f")) for v in m.group(1).split(",")]
            fpp = [float(v.strip().rstrip("f")) for v in m.group(2).split(",")]
            return fp[col], fpp[col]
    return 0.0, 0.0


def site_multiplicity(cs, xyz):
    return crystal.special_position_settings(cs).site_symmetry(xyz).multiplicity()


def structure_factors(group, uc, atoms, hkls, radiation, lam):
    """Direct sum over every operator of the group: atoms are (label, symbol, scat, xyz, occ, biso)."""
    ops = group.all_ops()
    out = []
    for hkl in hkls:
        s = uc.stol(hkl)
        fa = 0.0
        fb = 0.0
        for (_, sym, scat, xyz, occ, biso) in atoms:
            f0 = xray_scattering.it1992(scat).fetch().at_stol(s)
            fpp = 0.0
            if radiation == "XRA":
                fp, fpp = library_dispersion(sym, lam) if lam else (0.0, 0.0)
                f = f0 + fp
            elif radiation == "NUC":
                # cctbx gives fm; the library's Fermi lengths are in 1e-12 cm.
                f = neutron.neutron_news_1992_table(sym).bound_coh_scatt_length().real / 10.0
            else:
                z = tiny_pse.table(sym).atomic_number()
                f = 0.023934 * (z - f0) / (s * s)
            t = occ * math.exp(-biso * s * s)
            for op in ops:
                x = op * xyz
                phi = 2.0 * math.pi * sum(h * xi for h, xi in zip(hkl, x))
                fa += t * (f * math.cos(phi) - fpp * math.sin(phi))
                fb += t * (f * math.sin(phi) + fpp * math.cos(phi))
        out.append((hkl, s, fa, fb))
    return out


def check_with_cctbx(group, uc, atoms, rows, lam):
    cs = crystal.symmetry(unit_cell=uc, space_group=group)
    scat = flex.xray_scatterer()
    for (label, sym, scatt, xyz, occ, biso) in atoms:
        m = site_multiplicity(cs, xyz)
        fp, fpp = library_dispersion(sym, lam) if lam else (0.0, 0.0)
        sc = xray.scatterer(label=label, site=xyz, u=biso / (8.0 * math.pi ** 2),
                            occupancy=occ * group.order_z() / m, scattering_type=scatt, fp=fp, fdp=fpp)
        scat.append(sc)
    xs = xray.structure(crystal_symmetry=cs, scatterers=scat)
    xs.scattering_type_registry(table="it1992")
    ms = miller.set(cs, flex.miller_index([r[0] for r in rows]), anomalous_flag=True)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    for (hkl, _, a, b), f in zip(rows, fc.data()):
        ref = abs(complex(a, b))
        if abs(complex(a, b) - f) > 1e-6 * max(1.0, ref):
            sys.exit("cctbx disagrees at %s: %s %s" % (hkl, complex(a, b), f))


def hkls_of(uc, group, smax, limit):
    ms = miller.build_set(crystal.symmetry(unit_cell=uc, space_group=group), anomalous_flag=False,
                          d_min=0.5 / smax)
    idx = [tuple(h) for h in ms.indices()]
    idx.sort(key=lambda h: (uc.stol(h), h))
    return idx[:limit]


def structures():
    rng = random.Random(20261227)
    yield ("NaCl", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90), "XRA", None,
           [("Na", "Na", "Na", (0, 0, 0), 0.0, 0.0), ("Cl", "Cl", "Cl", (0.5, 0.5, 0.5), 0.0, 0.0)],
           [(1, 1, 1), (2, 0, 0), (2, 2, 0), (3, 1, 1), (2, 2, 2), (4, 0, 0)])
    for rad in ("NUC", "ELE"):
        yield ("NaCl", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90), rad, None,
               [("Na", "Na", "Na", (0, 0, 0), 0.0, 0.0), ("Cl", "Cl", "Cl", (0.5, 0.5, 0.5), 0.0, 0.0)],
               [(1, 1, 1), (2, 0, 0), (2, 2, 0), (3, 1, 1)])
    yield ("alpha-Fe", "I m -3 m", (2.8665, 2.8665, 2.8665, 90, 90, 90), "XRA", 1.5406,
           [("Fe", "Fe", "Fe", (0, 0, 0), 0.0, 0.0)], None)
    atoms = []
    for n in range(24):
        sym = ["C", "N", "O", "S", "Fe", "Cl"][n % 6]
        atoms.append(("%s%d" % (sym, n + 1), sym, sym, tuple(rng.random() for _ in range(3)), 0.0,
                      rng.uniform(0.3, 2.5)))
    for rad, lam in (("XRA", 0.71073), ("NUC", None), ("ELE", None)):
        yield ("random24", "P 1 21/c 1", (7.13, 9.42, 11.08, 90, 103.7, 90), rad, lam, atoms, None)
    yield ("hexagonal", "P 63 m c", (3.25, 3.25, 5.21, 90, 90, 120), "XRA", 1.5406,
           [("Zn", "Zn", "Zn", (1 / 3, 2 / 3, 0.0), 0.0, 0.6), ("O", "O", "O", (1 / 3, 2 / 3, 0.3825), 0.0, 0.9)],
           None)
    yield ("I41amd1", "I 41/a m d :1", (6.6, 6.6, 6.0, 90, 90, 90), "XRA", None,
           [("Zr", "Zr", "Zr", (0, 0, 0), 0.0, 0.4), ("Si", "Si", "Si", (0, 0, 0.5), 0.0, 0.5),
            ("O", "O", "O", (0, 0.066, 0.195), 0.0, 0.8)], None)
    for rad in ("XRA", "NUC"):
        yield ("Fd-3m1", "F d -3 m :1", (5.43, 5.43, 5.43, 90, 90, 90), rad, None,
               [("Si", "Si", "Si", (0, 0, 0), 0.0, 0.45), ("O", "O", "O", (0.3, 0.3, 0.3), 0.0, 1.1)], None)
    gen = []
    for n in range(5):
        gen.append(("X%d" % (n + 1), ["Mg", "Si", "O", "O", "Ca"][n], ["Mg", "Si", "O", "O", "Ca"][n],
                    tuple(rng.random() for _ in range(3)), 0.0, rng.uniform(0.3, 1.5)))
    yield ("P21n", "P 1 21/n 1", (5.2, 9.1, 5.3, 90, 91.5, 90), "NUC", None, gen, None)


def main():
    lines = ["# Generated by tools/sxtal_reference/make_sf_reference.py from cctbx's direct summation",
             "# (it1992 f0, the 1992 neutron table, f' and f'' of the library's dispersion table). Do not edit.",
             "# STRUCT name radiation lambda(0 = none) a b c alpha beta gamma",
             "# GROUP every operator of the group, separated by semicolons",
             "# ATOM label chemical-symbol scattering-symbol x y z occupancy Biso",
             "# REF h k l sin(theta)/lambda A B"]
    for (name, hm, cell, rad, lam, atoms, hkls) in structures():
        info = sgtbx.space_group_info(hm)
        group = info.group()
        cs = crystal.symmetry(unit_cell=cell, space_group=group)
        uc = cs.unit_cell()
        fixed = []
        for (label, sym, scat, xyz, _, biso) in atoms:
            occ = site_multiplicity(cs, xyz) / group.order_z()
            fixed.append((label, sym, scat, xyz, occ, biso))
        if hkls is None:
            hkls = hkls_of(uc, group, 0.6, 40)
        rows = structure_factors(group, uc, fixed, hkls, rad, lam)
        if rad == "XRA":
            check_with_cctbx(group, uc, fixed, rows, lam)
        lines.append("STRUCT %s %s %.5f %s" % (name, rad, lam or 0.0, " ".join("%.5f" % v for v in cell)))
        lines.append("GROUP %s" % ";".join(op.as_xyz() for op in group.all_ops()))
        for (label, sym, scat, xyz, occ, biso) in fixed:
            lines.append("ATOM %s %s %s %.8f %.8f %.8f %.10f %.4f" % ((label, sym, scat) + tuple(xyz) + (occ, biso)))
        for (hkl, s, a, b) in rows:
            lines.append("REF %d %d %d %.8f %.8e %.8e" % (hkl + (s, a, b)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
