#!/usr/bin/python3
"""Writes the references of the viewer's plane and layer-sum tests, computed apart from the viewer:

- tests/data/programs/densovue/monoclinic_plane.ref: for three random non-collinear points of the monoclinic job's
  cell, the points, their pairwise distances (gemmi's own orthogonalisation of the
  cell, gemmi.UnitCell.orthogonalize and Position.dist), the Cartesian normal (P2 - P1) x (P3 - P1),
  the azimuth and tilt of that normal in degrees, the plane's depth, its square window of half width RADIUS around
  the points' plane coordinates, and the 50 x 50 density values on the window's nodes, sampled from the job's
  reference map (monoclinic.rho) by scipy.ndimage.map_coordinates (linear, periodic), each marked when one of its
  fractional coordinates lies within 1e-4 of a grid plane (the viewer takes such a point as on the plane).
- tests/data/programs/densovue/cubic_layer_sum.ref: for the layer sum typed as 0.8 to 1.2 on the cubic job's
  reference map (cubic.rho), the two intervals (0.8 to 1.0 and 0.0 to 0.2), the layers they take and the numpy sum
  of those layers of the periodically extended map, (n + 1) x (n + 1) values.
- tests/data/programs/densovue/ramp48_layer_sum.ref: for the sum 0.0 to 0.5 along z of the section test's map of 48
  nodes per axis (value -1 below z = 1/4, x + y + z above, in single precision), the layers (1 to 24) and the numpy
  sum of those layers of the extended map, 49 x 49 values.

The Cartesian frame is the suite's default: c along z, b in the yz plane, so that the fractional-to-Cartesian
matrix is
    [[a sin(beta) sin(gamma*), 0, 0], [-a sin(beta) cos(gamma*), b sin(alpha), 0], [a cos(beta), b cos(alpha), c]].
Plane coordinates (u, v, w) reach Cartesian ones by a turn of tilt about y followed by a turn of azimuth about z, so
that w is the distance along the unit normal. A layer of a sum range is the node nearest t * n, at least 1 and at
most n (nodes counted from 1 at t = 0).

Needs Debian's python3-numpy, python3-scipy and python3-gemmi. Nothing in the build or the tests runs this script;
run it once to remake the references after the fixtures change:

    tools/densovue_fixtures/make_plane_and_sum_references.py
"""
import math
import os

import gemmi
import numpy as np
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "tests", "data", "programs", "densovue")
SCRIPT = "tools/densovue_fixtures/make_plane_and_sum_references.py"

MONOCLINIC_CELL = (5.2, 6.1, 7.3, 90.0, 104.5, 90.0)
RADIUS = 3.0
SEED = 20261231


def read_rho(code):
    with open(os.path.join(DATA, code + ".rho")) as f:
        lines = [l for l in f if not l.startswith("!")]
    nx, ny, nz = (int(t) for t in lines[0].split())
    values = np.array([float(l) for l in lines[1:]])
    # x fastest in the file: index [x, y, z].
    return values.reshape(nz, ny, nx).transpose(2, 1, 0)


def orthogonalisation(cell):
    a, b, c, alpha, beta, gamma = cell
    ca, cb, cg = (math.cos(math.radians(t)) for t in (alpha, beta, gamma))
    sa, sb = math.sin(math.radians(alpha)), math.sin(math.radians(beta))
    cgs = (ca * cb - cg) / (sa * sb)
    sgs = math.sqrt(1.0 - cgs * cgs)
    return np.array([[a * sb * sgs, 0.0, 0.0], [-a * sb * cgs, b * sa, 0.0], [a * cb, b * ca, c]])


def rotation(tilt, azimuth):
    t, v = math.radians(tilt), math.radians(azimuth)
    about_y = np.array([[math.cos(t), 0.0, math.sin(t)], [0.0, 1.0, 0.0], [-math.sin(t), 0.0, math.cos(t)]])
    about_z = np.array([[math.cos(v), -math.sin(v), 0.0], [math.sin(v), math.cos(v), 0.0], [0.0, 0.0, 1.0]])
    return about_z @ about_y


def plane_reference():
    rng = np.random.default_rng(SEED)
    m = orthogonalisation(MONOCLINIC_CELL)
    unit_cell = gemmi.UnitCell(*MONOCLINIC_CELL)
    while True:
        points = np.round(rng.uniform(0.05, 0.95, size=(3, 3)), 4)
        cart = points @ m.T
        normal = np.cross(cart[1] - cart[0], cart[2] - cart[0])
        # Far from a layer's plane and from a line, so that the viewer takes it as a plane.
        if np.linalg.norm(normal) > 5.0 and np.hypot(normal[0], normal[1]) > 1.0:
            break
    azimuth = math.degrees(math.atan2(normal[1], normal[0])) % 360.0
    tilt = math.degrees(math.acos(normal[2] / np.linalg.norm(normal))) % 360.0
    r = rotation(tilt, azimuth)
    in_plane = cart @ r  # r is orthogonal: r.T applied to each point
    assert np.allclose(in_plane[:, 2], in_plane[0, 2], atol=1e-9), "the normal is the plane's w axis"
    depth = in_plane[2, 2]
    um = (in_plane[:, 0].min() + in_plane[:, 0].max()) / 2.0
    vm = (in_plane[:, 1].min() + in_plane[:, 1].max()) / 2.0
    u = np.linspace(um - RADIUS, um + RADIUS, 50)
    v = np.linspace(vm - RADIUS, vm + RADIUS, 50)
    uu, vv = np.meshgrid(u, v, indexing="ij")  # [i, k]: u along i
    nodes = np.stack([uu.ravel(), vv.ravel(), np.full(uu.size, depth)], axis=1)
    frac = np.linalg.solve(m, (nodes @ r.T).T).T % 1.0
    rho = read_rho("monoclinic")
    grid = np.array(rho.shape, dtype=float)
    samples = ndimage.map_coordinates(rho, (frac * grid).T, order=1, mode="grid-wrap").reshape(50, 50)
    # 1 where a coordinate lies within 1e-4 of a grid plane, which the viewer takes as on it.
    to_plane = np.abs(frac * grid - np.round(frac * grid)) / grid
    near = (to_plane <= 1.0e-4).any(axis=1).reshape(50, 50)
    at = [unit_cell.orthogonalize(gemmi.Fractional(*(float(t) for t in p))) for p in points]
    distances = [at[i].dist(at[j]) for i, j in ((0, 1), (0, 2), (1, 2))]
    with open(os.path.join(DATA, "monoclinic_plane.ref"), "w") as f:
        f.write("! Generated by %s (numpy, scipy, gemmi on monoclinic.rho); do not edit.\n"
                % SCRIPT)
        f.write("! cell, radius, the three points, their distances P1P2 P1P3 P2P3, normal, azimuth tilt depth,"
                " u range, v range, then the 50 x 50 values, u fastest,"
                " each with 1 when the node lies within 1e-4 of a grid plane\n")
        f.write("%.4f %.4f %.4f %.2f %.2f %.2f\n" % MONOCLINIC_CELL)
        f.write("%.4f\n" % RADIUS)
        for p in points:
            f.write("%.4f %.4f %.4f\n" % tuple(p))
        f.write("%.9f %.9f %.9f\n" % tuple(distances))
        f.write("%.9f %.9f %.9f\n" % tuple(normal))
        f.write("%.9f %.9f %.9f\n" % (azimuth, tilt, depth))
        f.write("%.9f %.9f\n" % (u[0], u[-1]))
        f.write("%.9f %.9f\n" % (v[0], v[-1]))
        for k in range(50):
            for i in range(50):
                f.write("%.9e %d\n" % (samples[i, k], int(near[i, k])))


def layer_of(t, n):
    return min(max(int(math.floor(t * n + 0.5)), 1), n)


def layer_sum_reference():
    rho = read_rho("cubic")
    n = rho.shape[2]
    ext = np.pad(rho, ((0, 1), (0, 1), (0, 1)), mode="wrap")
    intervals = [(0.8, 1.0), (0.0, 0.2)]
    layers = [(layer_of(a, n), layer_of(b, n)) for a, b in intervals]
    total = sum(ext[:, :, first - 1:last].sum(axis=2) for first, last in layers)
    with open(os.path.join(DATA, "cubic_layer_sum.ref"), "w") as f:
        f.write("! Generated by %s (numpy sum of layers of cubic.rho); do not edit.\n" % SCRIPT)
        f.write("! the layers of each interval (first last), then the (n+1) x (n+1) sums, first index fastest\n")
        for first, last in layers:
            f.write("%d %d\n" % (first, last))
        for j in range(n + 1):
            for i in range(n + 1):
                f.write("%.9e\n" % total[i, j])


def ramp_layer_sum_reference():
    n = 48
    t = (np.arange(n + 1) % n).astype(np.float32) / np.float32(n)
    x, y, z = np.meshgrid(t, t, t, indexing="ij")
    ext = np.where(z < np.float32(0.25), np.float32(-1.0), x + y + z).astype(np.float32)
    first, last = layer_of(0.0, n), layer_of(0.5, n)
    total = ext[:, :, first - 1:last].astype(np.float64).sum(axis=2)
    with open(os.path.join(DATA, "ramp48_layer_sum.ref"), "w") as f:
        f.write("! Generated by %s (numpy sum of layers of the 48-node ramp map); do not edit.\n" % SCRIPT)
        f.write("! the layers (first last), then the 49 x 49 sums, first index fastest\n")
        f.write("%d %d\n" % (first, last))
        for j in range(n + 1):
            for i in range(n + 1):
                f.write("%.9e\n" % total[i, j])


def main():
    plane_reference()
    layer_sum_reference()
    ramp_layer_sum_reference()


if __name__ == "__main__":
    main()
