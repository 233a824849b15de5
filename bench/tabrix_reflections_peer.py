#!/usr/bin/python3
"""The Python peer of bench_tabrix_reflections_bench: cctbx reading an HKLF 4 file and merging its equivalents.

Run by the benchmark itself (never by a shell) as  tabrix_reflections_peer.py HKL_FILE a b c alpha beta gamma
SYMBOL; the file, written by the benchmark, is a SHELX HKLF 4 file. Each timed call does what a user's script does:
any_reflection_file on the file with the crystal symmetry, the intensity array, systematic absences removed, and
merge_equivalents with 1/sigma^2 weights (r_int of the merge). Prints  read_ms R merge_ms M r_int X  (the fastest of
three calls each). Without cctbx it prints one line and exits with status 3, and the benchmark times our side alone.
"""
import sys
import time

try:
    from cctbx import crystal
    from iotbx import reflection_file_reader
except ImportError:
    print("tabrix_reflections_peer: cctbx is not importable by %s, skipped" % sys.executable)
    sys.exit(3)


def main():
    path = sys.argv[1]
    cell = tuple(float(x) for x in sys.argv[2:8])
    symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol=" ".join(sys.argv[8:]))
    best_read = best_merge = 1e30
    r_int = 0.0
    for _ in range(3):
        t0 = time.perf_counter()
        arrays = reflection_file_reader.any_reflection_file(path + "=hklf4").as_miller_arrays(crystal_symmetry=symmetry)
        data = arrays[0]
        t1 = time.perf_counter()
        present = data.select(~data.sys_absent_flags().data())
        merged = present.merge_equivalents(algorithm="gaussian")
        r_int = merged.r_int()
        t2 = time.perf_counter()
        best_read = min(best_read, t1 - t0)
        best_merge = min(best_merge, t2 - t1)
    print("read_ms %.3f merge_ms %.3f r_int %.6f" % (best_read * 1e3, best_merge * 1e3, r_int))


main()
