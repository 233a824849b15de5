#!/usr/bin/python3
"""The Python peer of bench_absenta_bench: cctbx's systematic absences of the benchmark's reflections for every
Hall symbol of the orthorhombic settings.

Run by the benchmark itself (never by a shell) as  absenta_peer.py REFLECTIONS_FILE HALL_FILE; the reflection file,
written by the benchmark, holds one line "h k l" per reflection, the Hall file one Hall symbol per line (the
settings the search tests, in table order). Each timed call does what a user's script does for that search: for
each Hall symbol the group, a miller set of the indices with it and its vectorised sys_absent_flags(). Prints
peer_ms T  (T the fastest of five calls). Without cctbx it prints one line and exits with status 3, and the
benchmark times our side alone.
"""
import sys
import time

try:
    from cctbx import crystal, miller, sgtbx, uctbx
    from cctbx.array_family import flex
except ImportError:
    print("absenta_peer: cctbx is not importable by %s, skipped" % sys.executable)
    sys.exit(3)


def main():
    indices = flex.miller_index()
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if len(w) >= 3:
                indices.append((int(w[0]), int(w[1]), int(w[2])))
    with open(sys.argv[2]) as f:
        halls = [line.strip() for line in f if line.strip()]
    cell = uctbx.unit_cell((5.5, 7.3, 9.1, 90, 90, 90))

    def search():
        absent = 0
        for hall in halls:
            group = sgtbx.space_group(hall)
            ms = miller.set(crystal.symmetry(unit_cell=cell, space_group=group), indices, anomalous_flag=False)
            absent += ms.sys_absent_flags().data().count(True)
        return absent

    best = None
    for _ in range(5):
        t0 = time.perf_counter()
        search()
        t = (time.perf_counter() - t0) * 1000.0
        best = t if best is None or t < best else best
    print("peer_ms %.3f" % best)


if __name__ == "__main__":
    main()
