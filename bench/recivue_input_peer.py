#!/usr/bin/python3
"""The Python peer of bench_recivue_input_bench: cctbx's direct structure factors over the reflections of the file.

Run by the benchmark itself (never by a shell) as  recivue_input_peer.py STRUCTURE_FILE, written by the benchmark:
the cell line "a b c alpha beta gamma", the group line, then one atom a line "label element x y z B f' f''" and,
after a line "reflections", one reflection a line "h k l".

cctbx's direct summation (structure_factors.from_scatterers, algorithm "direct") over the same reflections, with
the it1992 form factors and the same f', f'' given to each scatterer, the fastest of three calls by the process's CPU time.
Prints  sf_ms X reflections N. Without cctbx it prints one line and exits with status 3.
"""
import math
import sys
import time

try:
    from cctbx import crystal, miller, xray
    from cctbx.array_family import flex
except ImportError:
    print("recivue_input_peer: cctbx is not importable by %s, skipped" % sys.executable)
    sys.exit(3)


def main():
    with open(sys.argv[1]) as f:
        lines = [l.split() for l in f if l.strip()]
    cell = tuple(float(v) for v in lines[0])
    group = " ".join(lines[1])
    atoms, at = [], 2
    while lines[at][0] != "reflections":
        label, element, x, y, z, b, fp, fdp = lines[at]
        atoms.append(xray.scatterer(label=label, site=(float(x), float(y), float(z)),
                                    u=float(b) / (8 * math.pi ** 2), occupancy=1.0, scattering_type=element,
                                    fp=float(fp), fdp=float(fdp)))
        at += 1
    indices = flex.miller_index([tuple(int(v) for v in h) for h in lines[at + 1:]])
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    structure = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(atoms))
    structure.scattering_type_registry(table="it1992")
    ms = miller.set(crystal_symmetry=cs, indices=indices, anomalous_flag=True)
    best = 1e30
    for _ in range(3):
        t0 = time.process_time()
        ms.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
        best = min(best, time.process_time() - t0)
    print("sf_ms %.3f reflections %d" % (best * 1e3, len(indices)))


main()
