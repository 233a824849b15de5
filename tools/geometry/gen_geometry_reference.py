#!/usr/bin/python3
"""Writes the reference distances and angles of real structures with cctbx.

For each COD file of the structure-file fixtures (tests/data/structfiles/real/<name>.cif) it writes
tests/data/geometry/<name>_reference.txt: every distance up to 3.2 A from every atom of the file to every
symmetry image of every atom (crystal.pair_asu_table, walked as crystal.calculate_distances walks it), and
every angle at each atom between two of those neighbours (cctbx.geometry.angle, as crystal.calculate_angles
computes them; their su by central differences of it, see angle_variance), each with the operator that takes the
neighbour atom to its image (translation included) and its standard deviation. The covariance is diagonal:
the coordinate su of the file (fractional) and the cell su (angles in degrees, as cctbx takes them).

Lines after the banner:
  dist  i label_i  j label_j  rt_mx_ji  distance  su
  angle i label_i  j label_j  rt_mx_ji  k label_k  rt_mx_ki  angle  su     (angle j-i-k at atom i)
Atoms are numbered from 1 in file order. Run with /usr/bin/python3 (python3-cctbx); nothing in the build or
the tests needs it.
"""
import os
import re
import sys

import iotbx.cif
from cctbx import covariance, geometry, uctbx
from scitbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.path.join(HERE, "..", "..", "tests", "data", "structfiles", "real")
OUT = os.path.join(HERE, "..", "..", "tests", "data", "geometry")
NAMES = ["paracetamol", "ZnS_wurtzite", "lidocainementhol"]
DMAX = 3.2


def su_of(text):
    """The standard uncertainty of a CIF number such as 0.1234(5) or 115.52(3); 0 when none is given."""
    m = re.match(r"^[+-]?(\d*)\.?(\d*)(?:[eE][+-]?\d+)?\((\d+)\)$", text.strip())
    if not m:
        return 0.0
    decimals = len(m.group(2))
    return int(m.group(3)) * 10.0 ** (-decimals)


def packed_index(i, j, n):
    return i * n - i * (i - 1) // 2 + (j - i)


def angle_variance(cell, sites, sx, cell_su, j, i, k):
    """First-order variance of the angle j-i-k by central differences of cctbx's geometry.angle over the
    coordinates of the atoms involved (an atom met twice moves in both places) and the cell parameters.
    geometry.angle.variance gives wrong values when two of the points are images of one atom and for the cell
    part under symmetry operators (checked against plain finite differences), so it is not used here."""
    (j_seq, rj), (k_seq, rk) = j, k

    def angle(fr, uc):
        return geometry.angle((uc.orthogonalize(rj * fr[j_seq]), uc.orthogonalize(fr[i]),
                               uc.orthogonalize(rk * fr[k_seq]))).angle_model

    base = {a: tuple(sites[a]) for a in {i, j_seq, k_seq}}
    var = 0.0
    h = 1.0e-6
    for a in base:
        for c in range(3):
            if sx[c][a] == 0.0:
                continue
            up, down = dict(base), dict(base)
            up[a] = tuple(v + (h if m == c else 0.0) for m, v in enumerate(base[a]))
            down[a] = tuple(v - (h if m == c else 0.0) for m, v in enumerate(base[a]))
            g = (angle(up, cell) - angle(down, cell)) / (2.0 * h)
            var += (g * sx[c][a]) ** 2
    params = list(cell.parameters())
    for q in range(6):
        if cell_su[q] == 0.0:
            continue
        hq = 1.0e-5
        up, down = list(params), list(params)
        up[q] += hq
        down[q] -= hq
        g = (angle(base, uctbx.unit_cell(up)) - angle(base, uctbx.unit_cell(down))) / (2.0 * hq)
        var += (g * cell_su[q]) ** 2
    return var


def reference(name):
    path = os.path.join(REAL, name + ".cif")
    model = iotbx.cif.reader(file_path=path).model()
    block = list(model.values())[0]
    xs = list(iotbx.cif.reader(file_path=path).build_crystal_structures().values())[0]
    n = xs.scatterers().size()
    labels = [s.label for s in xs.scatterers()]

    sx = [[su_of(v) for v in block["_atom_site_fract_" + c]] for c in "xyz"]
    xs.scatterers().flags_set_grad_site(iselection=flex.size_t_range(n))
    pm = xs.parameter_map()
    npar = pm.n_parameters
    cov = flex.double(npar * (npar + 1) // 2, 0.0)
    for i in range(n):
        for c in range(3):
            p = 3 * i + c
            cov[packed_index(p, p, npar)] = sx[c][i] ** 2
    cell_su = [su_of(block.get(k, "0")) for k in (
        "_cell_length_a", "_cell_length_b", "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
    cell_cov = flex.double(21, 0.0)
    for k in range(6):
        cell_cov[packed_index(k, k, 6)] = cell_su[k] ** 2

    pairs = xs.pair_asu_table(distance_cutoff=DMAX)
    sites = xs.sites_frac()
    cell = xs.unit_cell()
    cov_cart = covariance.orthogonalize_covariance_matrix(cov, cell, pm)
    mappings = pairs.asu_mappings()
    lines = []
    # The neighbours of each atom as crystal.calculate_distances and calculate_angles walk them; the angles
    # are taken over every pair of neighbours (calculate_angles leaves out some pairs of images of one atom)
    # and the cell terms always count (calculate_distances drops them when the coordinate part is near 0, a
    # guess at constrained sites that does not hold here).
    for i_seq, asu_dict in enumerate(pairs.table()):
        rt_mx_i_inv = mappings.get_rt_mx(i_seq, 0).inverse()
        site_i = cell.orthogonalize(sites[i_seq])
        neighbours = []
        for j_seq, groups in asu_dict.items():
            for group in groups:
                for j_sym in group:
                    rt = rt_mx_i_inv.multiply(mappings.get_rt_mx(j_seq, j_sym))
                    neighbours.append((j_seq, rt, cell.orthogonalize(rt * sites[j_seq])))
        for j_seq, rt, site_j in neighbours:
            d = geometry.distance((site_i, site_j))
            c = covariance.extract_covariance_matrix_for_sites(flex.size_t((i_seq, j_seq)), cov_cart, pm)
            var = d.variance(c, cell_cov, cell, rt)
            lines.append("dist %d %s %d %s %s %.6f %.6f" % (
                i_seq + 1, labels[i_seq], j_seq + 1, labels[j_seq], str(rt).replace(" ", ""), d.distance_model,
                var ** 0.5 if var > 0 else 0.0))
        for a_ in range(len(neighbours)):
            for b_ in range(a_ + 1, len(neighbours)):
                j_seq, rj, site_j = neighbours[a_]
                k_seq, rk, site_k = neighbours[b_]
                g = geometry.angle((site_j, site_i, site_k))
                var = angle_variance(cell, sites, sx, cell_su, (j_seq, rj), i_seq, (k_seq, rk))
                lines.append("angle %d %s %d %s %s %d %s %s %.6f %.6f" % (
                    i_seq + 1, labels[i_seq], j_seq + 1, labels[j_seq], str(rj).replace(" ", ""), k_seq + 1,
                    labels[k_seq], str(rk).replace(" ", ""), g.angle_model, var ** 0.5 if var > 0 else 0.0))
    banner = ("# Generated by tools/geometry/gen_geometry_reference.py from tests/data/structfiles/real/%s.cif "
              "with cctbx (pair_asu_table, geometry.distance and geometry.angle as calculate_distances and calculate_angles use them, the angle su by central differences; diagonal covariance from the "
              "CIF su and the cell su); dmax %.1f A; the test reads the lines after this one." % (name, DMAX))
    with open(os.path.join(OUT, name + "_reference.txt"), "w") as f:
        f.write(banner + "\n")
        for l in lines:
            f.write(l + "\n")
    print(name, n, "atoms,", sum(1 for l in lines if l.startswith("dist")), "distances,",
          sum(1 for l in lines if l.startswith("angle")), "angles")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in sys.argv[1:] or NAMES:
        reference(name)


if __name__ == "__main__":
    main()
