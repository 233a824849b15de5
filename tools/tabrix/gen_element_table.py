#!/usr/bin/python3
"""Writes the numeric columns of the calculator's element-data table.

Usage: /usr/bin/python3 tools/tabrix/gen_element_table.py > programs/tabrix/tables/Tabrix_Element_Table_values.cpp

Sources (Debian packages; the build and the tests never need them):
- bcoh, sea: cctbx.eltbx.neutron.neutron_news_1992_table (the 1992 Neutron News compilation; real part of b
  for absorbing elements; fm / 10). Its lookup falls back to a shorter symbol (Cm gives C, Pu gives P), so a
  row is taken only when label() is the element asked for; otherwise python3-periodictable (b_c, absorption).
- sedinc: python3-periodictable (neutron.incoherent).
- mac: python3-xraylib CS_Total at the weighted K-alpha energy (2 Ka1 + Ka2) / 3 of each anode of the
  calculator's anode table (Ag, Mo, Cu, Ni, Co, Fe, Cr), 3 significant digits; tics = mac * weight / 0.6022,
  3 significant digits. These are not the 1995 International Tables values (within 1 % for Fe, up to 7 %
  below them for Pb at long wavelengths), except the rows the table's description prints (H, Fe, Pb).
- weight: python3-periodictable (modern values).
- density: python3-periodictable for solids and liquids (xraylib ElementDensity where periodictable has none);
  the eleven gases in g/L at 0 C from xraylib's 20 C densities * 1000 * 293.15 / 273.15, 4 significant digits.
- radius: only the rows the table's description prints; every other row holds 0 (no value).
The coverage of the table (which rows hold values, the sentinels 0 and -1.0) and every value the table's
description prints are applied over the generated ones.
"""
import periodictable as pt
import xraylib
from cctbx.eltbx import neutron

ANODES = [("Ag", 0.55942, 0.5638), ("Mo", 0.70932, 0.71361), ("Cu", 1.5406, 1.5444), ("Ni", 1.65794, 1.66178),
          ("Co", 1.789, 1.79289), ("Fe", 1.93608, 1.94002), ("Cr", 2.28975, 2.29365)]
HC = 12.398419843320026  # keV A

GASES = {1, 2, 7, 8, 9, 10, 17, 18, 36, 54, 86}

PRINTED_WEIGHT = {1: 1.0079, 2: 4.0026, 3: 6.941, 6: 12.011, 8: 15.9994, 18: 39.9484, 26: 55.847, 28: 58.7,
                  29: 63.546, 43: 98, 61: 145, 84: 209, 85: 210, 86: 222, 87: 223, 88: 226, 89: 227.0278,
                  92: 238.029, 94: 244, 95: 243, 96: 247, 97: 247, 98: 251, 99: 252, 100: 257, 101: 258,
                  102: 259, 103: 260}
PRINTED_DENSITY = {1: 0.0899, 2: 0.1787, 3: 0.53, 6: 2.62, 7: 1.251, 8: 1.429, 26: 7.86, 76: 22.4, 77: 22.5,
                   92: 18.9, 96: 13.511}
PRINTED_RADIUS = {1: 0.78, 2: 1.28, 3: 1.52, 6: 0.65, 7: 0.71, 8: 0.47, 11: 1.54, 19: 2.27, 26: 1.24, 55: 2.65,
                  87: 2.7, 92: 1.39, 95: 1.84}
PRINTED_NEUTRON = {1: (-0.3739, 80.26, 0.3326), 201: (0.6671, 2.05, 0.00052), 5: (0.53, 1.7, 767),
                   6: (0.6646, 0.001, 0.0035), 8: (0.5803, 0, 0.00019), 23: (-0.03824, 5.08, 5.08),
                   26: (0.945, 0.4, 2.56), 48: (0.487, 3.46, 2520), 62: (0.08, 39, 5922), 64: (0.65, 0, 49700),
                   92: (0.8417, 0.005, 7.57), 94: (1.41, 0, 558), 95: (0.83, 0.3, 75.3), 96: (0.95, 0, 16.2)}
PRINTED_XRAY = {1: ([0.367, 0.373, 0.391, 0.394, 0.397, 0.4, 0.412], [0.614, 0.624, 0.655, 0.659, 0.664, 0.67, 0.689]),
                26: ([19.4, 37.6, 302, 362, 57.2, 71, 113], [1800, 3490, 28000, 33500, 5310, 6590, 10400]),
                82: ([66.6, 122, 235, 283, 343, 420, 643],
                     [22900, 41900, 79800, 96400, 117000, 148000, 222000])}

NEUTRON_ZERO_ROWS = {84, 85, 86, 87, 89}
SEDINC_ZERO_ROWS = {2, 8, 51, 54, 58, 64, 77, 88, 90, 94, 96}
DENSITY_ZERO_ROWS = {85, 87}


def sig(x, n):
    return float("%.*g" % (n, x))


def weight_of(z):
    return PRINTED_WEIGHT.get(z, sig(pt.elements[z].mass, 6))


def neutron_of(z):
    if z in PRINTED_NEUTRON:
        return PRINTED_NEUTRON[z]
    if z > 96 or z in NEUTRON_ZERO_ROWS:
        return (0.0, 0.0, 0.0)
    el = pt.elements[z]
    try:
        t = neutron.neutron_news_1992_table(el.symbol)
        ok = t.label() == el.symbol
    except (RuntimeError, ValueError):
        ok = False
    if ok:
        bcoh, sea = t.bound_coh_scatt_length().real / 10.0, t.abs_cross_sect()
    else:
        bcoh, sea = (el.neutron.b_c or 0.0) / 10.0, el.neutron.absorption or 0.0
    sedinc = 0.0 if z in SEDINC_ZERO_ROWS else (el.neutron.incoherent or 0.0)
    return (sig(bcoh, 6), sig(sedinc, 6), sig(sea, 6))


def xray_of(z):
    if z in PRINTED_XRAY:
        return PRINTED_XRAY[z]
    if z > 98:
        return ([-1.0] * 7, [-1.0] * 7)
    mac, tics = [], []
    for _, ka1, ka2 in ANODES:
        m = sig(xraylib.CS_Total(z, HC / ((2 * ka1 + ka2) / 3)), 3)
        mac.append(m)
        tics.append(sig(m * weight_of(z) / 0.6022, 3))
    return (mac, tics)


def density_of(z):
    if z in PRINTED_DENSITY:
        return PRINTED_DENSITY[z]
    if z > 96 or z in DENSITY_ZERO_ROWS:
        return 0.0
    if z in GASES:
        return sig(xraylib.ElementDensity(z) * 1000.0 * 293.15 / 273.15, 4)
    d = pt.elements[z].density
    return d if d is not None else xraylib.ElementDensity(z)


def lit(x):
    s = repr(float(x))
    if s.endswith(".0"):
        s = s[:-2] + ".0"
    if "e" in s or "E" in s:
        return s + "f"
    return s + "f"


def row_text(z, label):
    w = 2.0158 if z == 201 else weight_of(z)
    b, i, a = neutron_of(z)
    mac, tics = xray_of(1 if z == 201 else z)
    d = 0.0 if z == 201 else density_of(z)
    r = 0.0 if z == 201 else PRINTED_RADIUS.get(z, 0.0)
    return ("    {%s, %s, %s, %s, %s, %s,  // %d %s\n     {%s},\n     {%s}},\n"
            % (lit(w), lit(d), lit(r), lit(b), lit(i), lit(a), z, label, ", ".join(lit(x) for x in mac),
               ", ".join(lit(x) for x in tics)))


def main():
    out = []
    out.append("// Generated by tools/tabrix/gen_element_table.py; do not edit. The numeric columns of the element-data\n"
               "// table, rows 1 to 103 and deuterium. Column sources: weight python3-periodictable; density\n"
               "// python3-periodictable (xraylib where it has none), the eleven gases from python3-xraylib's\n"
               "// densities at 20 C as g/L at 0 C; radius only the rows of the table's own description (others 0,\n"
               "// not available in this build); bcoh and sea cctbx.eltbx.neutron.neutron_news_1992_table (Neutron\n"
               "// News 3 (1992)), python3-periodictable where its label is another element; sedinc\n"
               "// python3-periodictable; mac python3-xraylib CS_Total at the weighted K-alpha energies of the anode\n"
               "// table, tics = mac * weight / 0.6022 (not the International Tables C (1995) values, except the\n"
               "// H, Fe and Pb rows). The table's coverage, sentinels and printed values stand over these.\n")
    out.append('#include "tables/Tabrix_Element_Table.hpp"\n\n')
    out.append("namespace Tabrix_Element_Table::detail {\n\n")
    out.append("// weight, density, radius, bcoh, sedinc, sea, {mac Ag..Cr}, {tics Ag..Cr}\n")
    out.append("const std::array<Element_Values, 104> element_values = {{\n")
    for z in range(1, 104):
        out.append(row_text(z, pt.elements[z].symbol))
    out.append(row_text(201, "D"))
    out.append("}};\n\n}  // namespace Tabrix_Element_Table::detail\n")
    print("".join(out), end="")


if __name__ == "__main__":
    main()
