#!/usr/bin/python3
"""Integrated single-crystal intensities from cctbx for the engine's integrated-intensity sets.

Writes, in the layout of the engine's .int files (title, format line, header line "Lambda Itypdata iPow", then
h k l F2 sigma domain and three final reals):
  tests/data/engine/sxtal/anglesite_mo.int  anglesite PbSO4 (P n m a), X-rays Mo K-alpha1 (0.70932 A), the
      project's form factors (four Gaussians and c) and its Mo K-alpha f', f'' passed to cctbx;
  tests/data/engine/sxtal/quartz_n.int      alpha-quartz SiO2 (P 32 2 1, acentric), neutrons, the project's
      coherent scattering lengths;
  tests/data/engine/sxtal/anglesite_mo_ext.int  the anglesite set with isotropic extinction of the engine's model 1
      applied, Ext1 = 0.01: F2 y with y = 1 / sqrt(1 + Ext1 0.001 lambda^3 F2 / sin 2theta);
  tests/data/engine/sxtal/anglesite_mo_half.int  the anglesite set with 5 % half-wavelength contamination: F2(h) +
      0.05 F2(2h), F2(2h) from cctbx at the doubled indices (at any sin(theta)/lambda);
  tests/data/engine/sxtal/anglesite_mo_twin.int  the anglesite set as two twin domains of fractions 0.7 and 0.3 under
      the (non-metric) law (h k l) -> (l k h): each observation is the line of h in domain 1 with a negative F2 (a member
      of the group below it) and the line of h' in domain 2 with 0.7 F2(h) + 0.3 F2(h') and its sigma; pairs whose
      h' is a systematic absence, or equivalent to h, are left out;
  tests/data/engine/sxtal/anglesite_mo_beta.int  the anglesite set with anisotropic betas (b11 b22 b33 b12 b13 b23 of
      exp(-h'beta h), b12 = b23 = 0 on the mirror) in place of the isotropic B;
  tests/data/engine/sxtal/anglesite_n.int   anglesite with neutrons (1 A), the project's coherent scattering lengths,
      to sin(theta)/lambda 0.6 only (the set of the joint powder and single-crystal job).
Every unique reflection (no systematic absence) to sin(theta)/lambda 0.8 unless said otherwise; F2 with isotropic B, the Friedel
average (|F(h)|^2 + |F(-h)|^2) / 2 that the engine's kernels compute; sigma = 0.01 F2 + 1; domain 1.
The project's values are read from its generated tables (lib/scattering/ORVL_Chemical_Tables_*_data.cpp), so
that the engine and cctbx use the same numbers.

Run with the system Python (Debian package python3-cctbx): /usr/bin/python3 make_sxtal_intensities.py
"""
import math
import os
import re
import sys

import cctbx
from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "engine", "sxtal")
TABLES = os.path.join(ROOT, "lib", "scattering")
S_MAX = 0.8
MO_LAMBDA = 0.70932
MO_COLUMN = 3  # Cr, Fe, Cu, Mo, Ag

ANGLESITE = dict(cell=(8.48, 5.40, 6.96, 90.0, 90.0, 90.0), group="P n m a",
                 atoms=[("Pb", "pb", (0.1879, 0.25, 0.1670), 1.2),
                        ("S", "s", (0.0633, 0.25, 0.6842), 0.6),
                        ("O1", "o", (0.9079, 0.25, 0.5953), 1.1),
                        ("O2", "o", (0.1934, 0.25, 0.5427), 1.3),
                        ("O3", "o", (0.0811, 0.0272, 0.8086), 1.2)])
ANGLESITE_BETA = dict(cell=ANGLESITE["cell"], group="P n m a",
                      atoms=[("Pb", "pb", (0.1879, 0.25, 0.1670), (0.0033, 0.0124, 0.0062, 0.0, 0.0014, 0.0)),
                             ("S", "s", (0.0633, 0.25, 0.6842), (0.0018, 0.0061, 0.0035, 0.0, -0.0006, 0.0)),
                             ("O1", "o", (0.9079, 0.25, 0.5953), (0.0046, 0.0085, 0.0051, 0.0, 0.0011, 0.0)),
                             ("O2", "o", (0.1934, 0.25, 0.5427), (0.0039, 0.0131, 0.0072, 0.0, -0.0013, 0.0)),
                             ("O3", "o", (0.0811, 0.0272, 0.8086), (0.0044, 0.0098, 0.0066, 0.0012, 0.0008, -0.0015))])
QUARTZ = dict(cell=(4.9134, 4.9134, 5.4052, 90.0, 90.0, 120.0), group="P 32 2 1",
              atoms=[("Si", "SI", (0.4697, 0.0, 0.6666667), 0.45),
                     ("O", "O", (0.4135, 0.2669, 0.2144), 0.80)])


def table_rows(name, pattern):
    with open(os.path.join(TABLES, name)) as f:
        return re.findall(pattern, f.read())


def xray_species():
    num = r"(-?[0-9.]+)f"
    rows = table_rows("ORVL_Chemical_Tables_xray_data.cpp",
                      r'\{"([a-z0-9+\- ]{4})", \d+, \{' + ", ".join([num] * 4) + r"\}, \{" +
                      ", ".join([num] * 4) + r"\}, " + num + r"\}")
    ff = {r[0].strip(): ([float(v) for v in r[1:5]], [float(v) for v in r[5:9]], float(r[9])) for r in rows}
    rows = table_rows("ORVL_Chemical_Tables_dispersion_data.cpp",
                      r'\{"([a-z ]{2})", \{' + ", ".join([num] * 5) + r"\}, \{" + ", ".join([num] * 5) + r"\}\}")
    disp = {r[0].strip(): (float(r[1 + MO_COLUMN]), float(r[6 + MO_COLUMN])) for r in rows}
    return ff, disp


def neutron_lengths():
    rows = table_rows("ORVL_Chemical_Tables_element_data.cpp",
                      r'\{"([A-Z ]{2})", "[A-Za-z]+", \d+, [^{]*\{[^}]*\}, \{[^}]*\}, (-?[0-9.]+)f,')
    return {r[0].strip(): float(r[1]) for r in rows}


def model_structure(model, species, fpfdp):
    """The model's crystal symmetry and its structure with the given species and f', f''."""
    cs = crystal.symmetry(unit_cell=model["cell"], space_group_symbol=model["group"])
    scatterers = flex.xray_scatterer()
    for label, typ, site, biso in model["atoms"]:
        fp, fdp = fpfdp.get(typ, (0.0, 0.0))
        # A six-tuple holds betas: u* = beta / (2 pi^2).
        u = tuple(b / (2.0 * math.pi ** 2) for b in biso) if isinstance(biso, tuple) else adptbx.b_as_u(biso)
        scatterers.append(xray.scatterer(label=label, site=site, u=u, occupancy=1.0,
                                         scattering_type=typ, fp=fp, fdp=fdp))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict=species)
    return cs, xs


def friedel_f2(cs, xs, indices):
    """The Friedel average (|F(h)|^2 + |F(-h)|^2) / 2 of each index, as the engine's kernels compute it."""
    plus = miller.set(cs, flex.miller_index(indices), anomalous_flag=True)
    minus = miller.set(cs, flex.miller_index([(-h, -k, -l) for h, k, l in indices]), anomalous_flag=True)
    fa = plus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    fb = minus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    return [(abs(a) ** 2 + abs(b) ** 2) / 2.0 for a, b in zip(fa, fb)]


def write_set(path, title, model, species, fpfdp, lam, banner, ext1=0.0, half=0.0, s_max=S_MAX):
    cs, xs = model_structure(model, species, fpfdp)
    d_min = 1.0 / (2.0 * s_max)
    base = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    hkl = sorted(base.indices())
    f2_main = friedel_f2(cs, xs, hkl)
    f2_half = [0.0] * len(hkl)
    if half > 0.0:
        # The companion 2h of every reflection (the engine calculates it whatever its absences).
        f2_half = friedel_f2(cs, xs, [(2 * h, 2 * k, 2 * l) for h, k, l in hkl])
    lines = [title] + ["! " + b for b in banner] + ["(3i4,2f14.4,i4,3f8.4)", "%8.5f  0  0" % lam]
    d = miller.set(cs, flex.miller_index(hkl), anomalous_flag=True).d_spacings().data()
    for (h, k, l), f2m, dh, f2h in zip(hkl, f2_main, d, f2_half):
        f2 = f2m + half * f2h
        if ext1 > 0.0:
            # The engine's extinction model 1 (isotropic, Shelx-like) on the intensity.
            s2t = math.sin(2.0 * math.asin(lam / (2.0 * dh)))
            f2 = f2 / math.sqrt(1.0 + ext1 * 0.001 * lam ** 3 * f2 / s2t)
        lines.append("%4d%4d%4d%14.4f%14.4f%4d%8.4f%8.4f%8.4f" % (h, k, l, f2, 0.01 * f2 + 1.0, 1, 0.0, 0.0, 0.0))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return len(hkl)


def write_twin_set(path, title, model, species, fpfdp, lam, banner, fraction):
    cs, xs = model_structure(model, species, fpfdp)
    base = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * S_MAX))
    group = cs.space_group()
    pairs = []
    for h, k, l in sorted(base.indices()):
        t = (l, k, h)
        if group.is_sys_absent(t) or group.is_sys_absent((h, k, l)):
            continue
        if miller.set(cs, flex.miller_index([t]), anomalous_flag=False).map_to_asu().indices()[0] == (h, k, l):
            continue
        pairs.append(((h, k, l), t))
    f1 = friedel_f2(cs, xs, [p[0] for p in pairs])
    f2 = friedel_f2(cs, xs, [p[1] for p in pairs])
    lines = [title] + ["! " + b for b in banner] + ["(3i4,2f14.4,i4,3f8.4)", "%8.5f  0  0" % lam]
    for (h1, h2), a, b in zip(pairs, f1, f2):
        total = (1.0 - fraction) * a + fraction * b
        lines.append("%4d%4d%4d%14.4f%14.4f%4d%8.4f%8.4f%8.4f" % (h1 + (-1.0, 1.0, 1, 0.0, 0.0, 0.0)))
        lines.append("%4d%4d%4d%14.4f%14.4f%4d%8.4f%8.4f%8.4f" % (h2 + (total, 0.01 * total + 1.0, 2, 0.0, 0.0, 0.0)))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return len(pairs)


def main():
    os.makedirs(OUT, exist_ok=True)
    version = getattr(cctbx, "__version__", None) or "Debian python3-cctbx"
    ff, disp = xray_species()
    species = {}
    fpfdp = {}
    for _, typ, _, _ in ANGLESITE["atoms"]:
        a, b, c = ff[typ]
        species[typ] = xray_scattering.gaussian(tuple(a), tuple(b), c)
        fpfdp[typ] = disp[typ]
    banner = ["Generated by tools/engine_fixtures/make_sxtal_intensities.py with cctbx %s (direct summation)." % version,
              "Anglesite PbSO4 P n m a, a 8.48 b 5.40 c 6.96; Pb 0.1879 0.25 0.1670 B 1.2, S 0.0633 0.25 0.6842 B 0.6,",
              "O1 0.9079 0.25 0.5953 B 1.1, O2 0.1934 0.25 0.5427 B 1.3, O3 0.0811 0.0272 0.8086 B 1.2.",
              "The project's form factors and Mo K-alpha1 f', f''; F2 = Friedel average, sigma = 0.01 F2 + 1.",
              "Do not edit by hand."]
    n1 = write_set(os.path.join(OUT, "anglesite_mo.int"), "Anglesite PbSO4, Mo Ka1, F2 from cctbx",
                   ANGLESITE, species, fpfdp, MO_LAMBDA, banner)
    ext_banner = banner[:3] + ["The project's form factors and Mo K-alpha1 f', f''; F2 = Friedel average times the extinction",
                               "factor of model 1 with Ext1 0.01; sigma = 0.01 F2 + 1.", "Do not edit by hand."]
    write_set(os.path.join(OUT, "anglesite_mo_ext.int"), "Anglesite PbSO4, Mo Ka1, F2 from cctbx, extinction Ext1 0.01",
              ANGLESITE, species, fpfdp, MO_LAMBDA, ext_banner, ext1=0.01)
    half_banner = banner[:3] + ["The project's form factors and Mo K-alpha1 f', f''; F2 = Friedel average F2(h) + 0.05 F2(2h)",
                                "(half-wavelength contamination); sigma = 0.01 F2 + 1.", "Do not edit by hand."]
    write_set(os.path.join(OUT, "anglesite_mo_half.int"), "Anglesite PbSO4, Mo Ka1, F2 from cctbx, 5 % lambda/2",
              ANGLESITE, species, fpfdp, MO_LAMBDA, half_banner, half=0.05)
    twin_banner = banner[:3] + ["The project's form factors and Mo K-alpha1 f', f''; two twin domains (0.7, 0.3), law (h k l) -> (l k h);",
                                "pairs of lines: h of domain 1 (F2 -1, a group member), h' of domain 2 with 0.7 F2(h) + 0.3 F2(h').",
                                "Do not edit by hand."]
    write_twin_set(os.path.join(OUT, "anglesite_mo_twin.int"), "Anglesite PbSO4, Mo Ka1, F2 from cctbx, two twin domains",
                   ANGLESITE, species, fpfdp, MO_LAMBDA, twin_banner, 0.3)
    beta_banner = ["Generated by tools/engine_fixtures/make_sxtal_intensities.py with cctbx %s (direct summation)." % version,
                   "Anglesite PbSO4 P n m a, the atoms of anglesite_mo.int with anisotropic betas (b11 b22 b33 b12 b13 b23):",
                   "Pb 33 124 62 0 14 0, S 18 61 35 0 -6 0, O1 46 85 51 0 11 0, O2 39 131 72 0 -13 0,",
                   "O3 44 98 66 12 8 -15 (x 1e-4). Mo K-alpha1 f', f''; F2 = Friedel average, sigma = 0.01 F2 + 1.",
                   "Do not edit by hand."]
    write_set(os.path.join(OUT, "anglesite_mo_beta.int"), "Anglesite PbSO4, Mo Ka1, F2 from cctbx, anisotropic betas",
              ANGLESITE_BETA, species, fpfdp, MO_LAMBDA, beta_banner)
    lengths = neutron_lengths()
    species = {typ: xray_scattering.gaussian(lengths[typ]) for _, typ, _, _ in QUARTZ["atoms"]}
    banner = ["Generated by tools/engine_fixtures/make_sxtal_intensities.py with cctbx %s (direct summation)." % version,
              "alpha-quartz SiO2 P 32 2 1, a 4.9134 c 5.4052; Si 0.4697 0 2/3 B 0.45, O 0.4135 0.2669 0.2144 B 0.80.",
              "Neutrons: the project's coherent scattering lengths (10^-12 cm); F2, sigma = 0.01 F2 + 1.",
              "Do not edit by hand."]
    n2 = write_set(os.path.join(OUT, "quartz_n.int"), "alpha-quartz SiO2, neutrons, F2 from cctbx",
                   QUARTZ, species, {}, 1.0, banner)
    species = {typ: xray_scattering.gaussian(lengths[typ.upper()]) for _, typ, _, _ in ANGLESITE["atoms"]}
    banner = ["Generated by tools/engine_fixtures/make_sxtal_intensities.py with cctbx %s (direct summation)." % version,
              "Anglesite PbSO4 P n m a, the atoms of anglesite_mo.int; every unique reflection to sin(theta)/lambda 0.6.",
              "Neutrons: the project's coherent scattering lengths (10^-12 cm); F2, sigma = 0.01 F2 + 1.",
              "Do not edit by hand."]
    n3 = write_set(os.path.join(OUT, "anglesite_n.int"), "Anglesite PbSO4, neutrons, F2 from cctbx",
                   ANGLESITE, species, {}, 1.0, banner, s_max=0.6)
    print("anglesite %d reflections, quartz %d reflections, anglesite (neutrons) %d reflections" % (n1, n2, n3))
    return 0


if __name__ == "__main__":
    sys.exit(main())
