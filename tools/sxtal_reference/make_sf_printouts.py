#!/usr/bin/python3
"""Golden listings of the scattering-table printouts.

The lines are laid out here from the printout layouts (headings, labels, Iw and Fw.d fields), independently of
the library's writers; the numbers are the entries of the library's own reference tables, read from their data
sources under lib/scattering/ (X-ray coefficients, Cu-column dispersion terms, Fermi lengths). Run from the
project's root:

    tools/sxtal_reference/make_sf_printouts.py

It writes tests/data/scattering/sf_{xray,electron,neutron,species}_printout.txt, each with a banner line.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "lib" / "scattering"
OUT = ROOT / "tests" / "data" / "scattering"

NUM = r"(-?[0-9.]+)f?"


def f_edit(x, w, d):
    """Fortran Fw.d: right-aligned, asterisks when too wide."""
    s = "%*.*f" % (w, d, x)
    if s.startswith("-0.") and len(s) > w:
        s = "-" + s[2:]
    elif s.startswith("0.") and len(s) > w:
        s = s[1:]
    return s if len(s) <= w else "*" * w


def i_edit(n, w):
    s = "%*d" % (w, n)
    return s if len(s) <= w else "*" * w


def xray_table():
    table = {}
    pat = re.compile(r'\{"(.{4})", (\d+), \{' + ", ".join([NUM] * 4) + r"\}, \{" + ", ".join([NUM] * 4) +
                     r"\}, " + NUM + r"\}")
    for m in pat.finditer((DATA / "ORVL_Chemical_Tables_xray_data.cpp").read_text()):
        key = m.group(1)
        if key in table:
            continue
        v = [float(m.group(i)) for i in range(3, 12)]
        table[key] = {"Z": int(m.group(2)), "a": v[0:4], "b": v[4:8], "c": v[8]}
    return table


def dispersion_cu():
    table = {}
    pat = re.compile(r'\{"(..)", \{' + ", ".join([NUM] * 5) + r"\}, \{" + ", ".join([NUM] * 5) + r"\}\}")
    for m in pat.finditer((DATA / "ORVL_Chemical_Tables_dispersion_data.cpp").read_text()):
        v = [float(m.group(i)) for i in range(2, 12)]
        # Columns Cr, Fe, Cu, Mo, Ag: Cu is the third.
        table.setdefault(m.group(1), (v[2], v[7]))
    return table


def fermi_lengths():
    table = {}
    pat = re.compile(r'\{"(..)", "[^"]*", (\d+), .*?\}, \{[^}]*\}, ' + NUM + ", " + NUM + ", " + NUM + r"\}")
    for m in pat.finditer((DATA / "ORVL_Chemical_Tables_element_data.cpp").read_text()):
        table.setdefault(m.group(1), float(m.group(3)))
    return table


XR = xray_table()
DISP = dispersion_cu()
FERMI = fermi_lengths()

COEF_HEAD = "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c"
XRAY_TITLE = ["", "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS", "  " + "=" * 51, ""]


def coefficients(e):
    v = []
    for i in range(4):
        v += [e["a"][i], e["b"][i]]
    return "".join(f_edit(x, 9, 5) for x in v + [e["c"]])


def count_line(n):
    return "   Number of chemically different species: " + i_edit(n, 3)


def distinct_entries(atoms):
    """(chemical symbol of the first atom, entry key) of each distinct entry, in order of first appearance."""
    seen, rows = set(), []
    for chem, scat in atoms:
        key = scat.lower().ljust(4)[:4]
        if key not in seen:
            seen.add(key)
            rows.append((chem.ljust(2)[:2], key))
    return rows


def xray_printout(atoms):
    lines = list(XRAY_TITLE)
    rows = distinct_entries(atoms)
    lines += ["", "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp", "",
              count_line(len(rows)), "", COEF_HEAD + "      Dfp     Dfpp"]
    for chem, key in rows:
        fp, fpp = DISP.get(chem.lower(), (0.0, 0.0))
        lines.append("     " + chem + coefficients(XR[key]) + f_edit(fp, 9, 5) + f_edit(fpp, 9, 5))
    return lines + ["", "", ""]


def electron_printout(atoms):
    lines = ["", "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)",
             "  " + "=" * 78, ""]
    rows = distinct_entries(atoms)
    lines += ["", "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number", "",
              count_line(len(rows)), "", COEF_HEAD + "       Z"]
    for chem, key in rows:
        lines.append("     " + chem + coefficients(XR[key]) + i_edit(XR[key]["Z"], 7))
    return lines + ["", "", ""]


def neutron_printout(atoms):
    symbols = []
    for chem, _ in atoms:
        s = chem.upper().ljust(4)
        if s not in symbols:
            symbols.append(s)
    lines = ["", "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS", "  " + "=" * 51, "",
             "  FERMI LENGTHS", count_line(len(symbols)), "", "   Atom     Fermi Length [10^(-12) cm]"]
    for s in symbols:
        lines.append("     " + s + f_edit(FERMI[s[:2]], 15, 6))
    return lines + ["", "", ""]


def species_printout(atoms, lam):
    """One species per chemical symbol: the X-ray entry of its first atom (a scattering symbol without a sign and
    longer than two characters is looked up by its chemical symbol), the Symbol of its last atom."""
    species = []
    for chem, scat in atoms:
        norm = chem[0].upper() + chem[1:].lower()
        found = [s for s in species if s["chem"] == norm.upper()]
        if not found:
            key = scat.lower().ljust(4)[:4]
            if "+" not in key and "-" not in key and len(key.rstrip()) > 2:
                key = norm.lower().ljust(4)
            species.append({"chem": norm.upper(), "norm": norm, "key": key, "symbol": scat})
        else:
            found[0]["symbol"] = scat
    lines = ["", "  WAVELENGTH: " + f_edit(lam, 10, 6) + " Angstroms"]
    lines += ["", "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS", "  " + "=" * 51, "", "  FERMI LENGTHS",
              count_line(len(species)), "", "   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number"]
    for s in species:
        e = XR[s["key"]]
        lines.append("     " + s["symbol"].ljust(6) + f_edit(FERMI[s["chem"].ljust(2)], 10, 6) + f_edit(0.0, 10, 6) +
                     " " * 20 + i_edit(e["Z"], 8))
    lines += ["", "", ""]
    lines += list(XRAY_TITLE)
    lines += ["", "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp", "",
              count_line(len(species)), "",
              " Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3       b3       a4       b4"
              "        c      Dfp     Dfpp"]
    for s in species:
        fp, fpp = DISP.get(s["norm"].lower().ljust(2), (0.0, 0.0))
        lines.append("  " + s["symbol"].ljust(6) + " " * 8 + s["key"] + " " * 8 + coefficients(XR[s["key"]]) +
                     f_edit(fp, 9, 5) + f_edit(fpp, 9, 5))
    return lines + ["", "", ""]


IRON_OXIDES = [("Fe", "Fe"), ("O", "O"), ("O", "O-2"), ("Fe", "Fe")]
FIXTURES = {
    "sf_xray_printout.txt": ("X-ray coefficient table of Fe, O, O-2, Fe at 1.5406 A", xray_printout(IRON_OXIDES)),
    "sf_electron_printout.txt": ("electron coefficient table of Fe, O, O-2, Fe", electron_printout(IRON_OXIDES)),
    "sf_neutron_printout.txt": ("Fermi lengths of Fe, O (O-2), H, Fe (Fe+3)",
                                neutron_printout([("Fe", "Fe"), ("O", "O-2"), ("H", "H"), ("Fe", "Fe+3")])),
    "sf_species_printout.txt": ("species record of FE (Fe+3), O (Oxy), Fe (Fe+2) at 1.5406 A",
                                species_printout([("FE", "Fe+3"), ("O", "Oxy"), ("Fe", "Fe+2")], 1.5406)),
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (what, lines) in FIXTURES.items():
        banner = ("# Generated by tools/sxtal_reference/make_sf_printouts.py from the printout layouts and the "
                  "library's tables under lib/scattering: " + what + ". Do not edit.")
        (OUT / name).write_text("\n".join([banner] + lines) + "\n")
        print("wrote", OUT / name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
