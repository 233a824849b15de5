#!/usr/bin/python3
"""The simulator's CIF job and the .qvl job of the same structure, for the job-file tests.

Writes tests/data/diffsim/barite_gemmi.cif, a CIF of the COD style written by gemmi (cell with standard
uncertainties, the group by Hermann-Mauguin symbol and its operators, five sites with U(iso) and occupancies), and
tests/data/diffsim/barite.qvl, the simulator's job of the same structure with B = 8 pi^2 U and the occupancy of
the library's .qvl convention (site occupancy x site multiplicity / general multiplicity).

Run from the project's root: /usr/bin/python3 tools/diffsim_fixtures/make_jobs.py
"""
import math

import gemmi

CELL = (8.8842, 5.4559, 7.1569, 90.0, 90.0, 90.0)
SIGMAS = ("8.8842(6)", "5.4559(4)", "7.1569(5)")
GROUP = "P n m a"
SITES = [  # label, type, x, y, z, Uiso, occupancy
    ("Ba1", "Ba", 0.18463, 0.25, 0.15853, 0.0089, 1.0),
    ("S1", "S", 0.06238, 0.25, 0.69135, 0.0061, 1.0),
    ("O1", "O", 0.10838, 0.25, 0.54949, 0.0142, 1.0),
    ("O2", "O", 0.18370, 0.25, 0.88310, 0.0129, 1.0),
    ("O3", "O", 0.93170, 0.02670, 0.69710, 0.0120, 1.0),
]


def write_cif(path):
    doc = gemmi.cif.Document()
    block = doc.add_new_block("9012345")
    block.set_pair("_chemical_formula_sum", gemmi.cif.quote("Ba O4 S"))
    block.set_pair("_chemical_name_mineral", "Barite")
    for item, value in zip(("a", "b", "c"), SIGMAS):
        block.set_pair("_cell_length_" + item, value)
    for item, value in zip(("alpha", "beta", "gamma"), CELL[3:]):
        block.set_pair("_cell_angle_" + item, "%.0f" % value)
    block.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote(GROUP))
    block.set_pair("_space_group_IT_number", "62")
    ops = gemmi.find_spacegroup_by_name(GROUP).operations()
    loop = block.init_loop("_symmetry_equiv_pos_", ["site_id", "as_xyz"])
    for i, op in enumerate(ops, 1):
        loop.add_row([str(i), gemmi.cif.quote(op.triplet())])
    loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z",
                                           "U_iso_or_equiv", "occupancy"])
    for label, kind, x, y, z, u, occ in SITES:
        loop.add_row([label, kind, "%.5f" % x, "%.5f" % y, "%.5f" % z, "%.4f" % u, "%.1f" % occ])
    doc.write_file(path)


def site_share(x, y, z):
    """The site's multiplicity over the general one, from the distinct images under the group's operators."""
    ops = list(gemmi.find_spacegroup_by_name(GROUP).operations())
    images = set()
    for op in ops:
        p = op.apply_to_xyz([x, y, z])
        images.add(tuple(round(v % 1.0, 4) % 1.0 for v in p))
    return len(images) / len(ops)


def write_qvl(path):
    with open(path, "w") as f:
        f.write("Title  Barite from the same structure as its CIF\n")
        f.write("Cell " + "".join("%10.4f" % v for v in CELL[:3]) + "".join("%10.2f" % v for v in CELL[3:]) + "\n")
        f.write("Spgr " + GROUP + "\n")
        for label, kind, x, y, z, u, occ in SITES:
            f.write("Atom %-8s%4s%14.5f%14.5f%14.5f%12.4f%12.4f\n" % (label, kind, x, y, z, 8 * math.pi ** 2 * u,
                                                                        occ * site_share(x, y, z)))


write_cif("tests/data/diffsim/barite_gemmi.cif")
write_qvl("tests/data/diffsim/barite.qvl")
