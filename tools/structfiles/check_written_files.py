#!/usr/bin/python3
"""Checks the golden files of the structure-file writers with two outside readers.

Every golden CIF (tests/data/structfiles/golden/*.cif) is parsed as CIF 1.1 by gemmi and by cctbx's
iotbx.cif. For each data block that holds atoms, both readings give the cell, the space-group symbol,
the operators, the labels and the U values, and the script checks that they agree with each other, that
the operators are the group of the symbol, that every anisotropic row belongs to an atom and that Ueq is
that of the tensor. A block without atoms (the global block of the submission forms, a powder profile)
must parse and carry no duplicate items. Lines are checked against the CIF 1.1 limits (80 characters,
printable ASCII).

Golden PDB files (*.pdb), when the folder holds any, are read with gemmi: cell, group, elements and
fractional positions are printed, and a cell, a group gemmi knows and an element for every atom are
required.

Needs Debian's python3-gemmi and python3-cctbx. Run once from the repository root when the golden files
are made:
    /usr/bin/python3 tools/structfiles/check_written_files.py
It prints one line per file and "all files valid" at the end; the exit status is 1 when a check fails.
Neither the build nor the tests run it.
"""
import glob
import math
import os
import sys

import gemmi
import iotbx.cif
from cctbx import adptbx, sgtbx, uctbx

DIR = os.path.join("tests", "data", "structfiles", "golden")
failures = []


def fail(path, text):
    failures.append("%s: %s" % (os.path.basename(path), text))


def number(text):
    """A CIF number without its su; None for ? and ."""
    if text in ("?", "."):
        return None
    return float(text.split("(")[0])


def check_lines(path):
    with open(path, "rb") as f:
        for n, raw in enumerate(f.read().split(b"\n")[:-1], 1):
            if len(raw) > 80:
                fail(path, "line %d is %d characters long" % (n, len(raw)))
            if any(c < 32 or c > 126 for c in raw if c != 9):
                fail(path, "line %d holds a character outside printable ASCII" % n)


def operators_of(ops):
    """The operators with their translations reduced to [0, 1), sorted."""
    return sorted(sgtbx.rt_mx(op).mod_positive().as_xyz() for op in ops)


def check_structure_block(path, gblock, iblock):
    labels = list(gblock.find_loop("_atom_site_label"))
    cell = [number(gblock.find_value("_cell_%s" % k)) for k in
            ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma")]
    icell = [number(iblock["_cell_%s" % k]) for k in
             ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma")]
    if cell != icell:
        fail(path, "gemmi and iotbx read different cells %s %s" % (cell, icell))
    hm = gemmi.cif.as_string(gblock.find_value("_symmetry_space_group_name_H-M"))
    hall = gemmi.cif.as_string(gblock.find_value("_symmetry_space_group_name_Hall"))
    ops = [gemmi.cif.as_string(o) for o in gblock.find_loop("_symmetry_equiv_pos_as_xyz")]
    iops = list(iblock["_symmetry_equiv_pos_as_xyz"])
    if ops != [o.strip("'") for o in iops]:
        fail(path, "gemmi and iotbx read different operators")
    group = sgtbx.space_group(sgtbx.space_group_symbols(hm).hall())
    if operators_of(ops) != operators_of(str(op) for op in group):
        fail(path, "the operators are not the group of %s" % hm)
    if hall and sgtbx.space_group(hall) != group:
        fail(path, "the Hall symbol %s is not the group of %s" % (hall, hm))

    small = gemmi.make_small_structure_from_block(gblock)
    structures = iotbx.cif.reader(file_path=path).build_crystal_structures()
    xs = structures[gblock.name]
    ilabels = [sc.label for sc in xs.scatterers()]
    if labels != ilabels or [s.label for s in small.sites] != labels:
        fail(path, "labels differ: %s %s" % (labels, ilabels))
    uc = uctbx.unit_cell(cell)
    aniso = {l: i for i, l in enumerate(gblock.find_loop("_atom_site_aniso_label"))}
    for site, sc, u_text in zip(small.sites, xs.scatterers(), gblock.find_loop("_atom_site_U_iso_or_equiv")):
        u = number(u_text)
        if site.label in aniso:
            u_cif = (site.aniso.u11, site.aniso.u22, site.aniso.u33, site.aniso.u12, site.aniso.u13,
                     site.aniso.u23)
            ueq = adptbx.u_star_as_u_iso(uc, adptbx.u_cif_as_u_star(uc, u_cif))
            iueq = adptbx.u_star_as_u_iso(uc, sc.u_star)
            if abs(ueq - u) > 1e-4 or abs(iueq - u) > 1e-4:
                fail(path, "%s: Ueq %g is not that of the tensor (%g, %g)" % (site.label, u, ueq, iueq))
            detail = "Uani %s Ueq %.6f" % (" ".join("%.5f" % x for x in u_cif), ueq)
        else:
            if abs(sc.u_iso - u) > 1e-6 or abs(site.u_iso - u) > 1e-6:
                fail(path, "%s: U %g read as %g and %g" % (site.label, u, site.u_iso, sc.u_iso))
            detail = "Uiso %.5f" % u
        print("    %-6s %-4s %8.5f %8.5f %8.5f occ %.4f %s" % (
            site.label, site.type_symbol, site.fract.x, site.fract.y, site.fract.z, site.occ, detail))
    for label in aniso:
        if label not in labels:
            fail(path, "anisotropic row %s has no atom" % label)
    print("    cell %s  %s  Hall %s  %d operators  %d atoms" % (
        " ".join("%g" % c for c in cell), hm, hall, len(ops), len(labels)))


def check_cif(path):
    check_lines(path)
    doc = gemmi.cif.read_file(path)
    doc.check_for_duplicates()
    model = iotbx.cif.reader(file_path=path, strict=True).model()
    names = [b.name for b in doc]
    if sorted(names) != sorted(model.keys()):
        fail(path, "gemmi and iotbx find different blocks %s %s" % (names, list(model.keys())))
    print("%s: blocks %s" % (os.path.basename(path), ", ".join(names)))
    for gblock in doc:
        if gblock.find_value("_atom_site_fract_x") is None and not gblock.find_loop("_atom_site_label"):
            if gblock.find_loop("_atom_site_label"):
                fail(path, "atom loop without coordinates")
            continue
        check_structure_block(path, gblock, model[gblock.name])


def check_pdb(path):
    st = gemmi.read_structure(path)
    print("%s: cell %s  %s" % (os.path.basename(path), st.cell.parameters, st.spacegroup_hm))
    if not st.cell.is_crystal():
        fail(path, "no crystal cell")
    if gemmi.find_spacegroup_by_name(st.spacegroup_hm) is None:
        fail(path, "space group %r unknown to gemmi" % st.spacegroup_hm)
    for atom in (a for chain in st[0] for residue in chain for a in residue):
        f = st.cell.fractionalize(atom.pos)
        print("    %-4s %-2s %8.4f %8.4f %8.4f" % (atom.name, atom.element.name, f.x, f.y, f.z))
        if atom.element.name == "X":
            fail(path, "atom %s has no element" % atom.name)
        if any(not math.isfinite(v) for v in (f.x, f.y, f.z)):
            fail(path, "atom %s has no finite position" % atom.name)


def main():
    cifs = sorted(glob.glob(os.path.join(DIR, "*.cif")))
    pdbs = sorted(glob.glob(os.path.join(DIR, "*.pdb")))
    for path in cifs:
        try:
            check_cif(path)
        except Exception as e:  # a parser's refusal is the finding
            fail(path, "%s: %s" % (type(e).__name__, e))
    for path in pdbs:
        try:
            check_pdb(path)
        except Exception as e:
            fail(path, "%s: %s" % (type(e).__name__, e))
    for f in failures:
        print("FAILED " + f)
    print("%d CIF and %d PDB files checked; %s" % (len(cifs), len(pdbs),
                                                  "all files valid" if not failures else "failures above"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
