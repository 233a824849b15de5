#!/usr/bin/python3
"""The Python peer of bench_fourier_map_bench: cctbx's fft_map of the benchmark's reflections on its grid.

Run by the benchmark itself (never by a shell) as  fourier_map_peer.py REFLECTIONS_FILE; the file, written by
the benchmark, holds the lines  cell a b c alpha beta gamma,  group SYMBOL,  grid n1 n2 n3,  then one line
h k l Fo phase_degrees  per reflection (one of each set of equivalents). Each timed call does what a user's
script does with those reflections: the miller set and array, fft_map on the given grid (cctbx expands the
coefficients over the group and Friedel's law), volume scaling and the unpadded real map, then its maximum.
Prints  peer_ms T max M  (T the fastest of seven batches of about 0.2 s). Without cctbx it prints one line and
exits with status 3, and the benchmark times our side alone.
"""
import math
import sys
import time

try:
    from cctbx import crystal, maptbx, miller
    from cctbx.array_family import flex
except ImportError:
    print("fourier_map_peer: cctbx is not importable by %s, skipped" % sys.executable)
    sys.exit(3)


def read(path):
    cell = group = grid = None
    indices, data = flex.miller_index(), flex.complex_double()
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "cell":
                cell = tuple(float(v) for v in w[1:7])
            elif w[0] == "group":
                group = " ".join(w[1:])
            elif w[0] == "grid":
                grid = tuple(int(v) for v in w[1:4])
            else:
                indices.append((int(w[0]), int(w[1]), int(w[2])))
                amplitude, phase = float(w[3]), math.radians(float(w[4]))
                data.append(complex(amplitude * math.cos(phase), amplitude * math.sin(phase)))
    return cell, group, grid, indices, data


def main():
    cell, group, grid, indices, data = read(sys.argv[1])

    def call():
        symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
        coefficients = miller.array(miller.set(symmetry, indices, anomalous_flag=False), data=data)
        gridding = maptbx.crystal_gridding(symmetry.unit_cell(), space_group_info=symmetry.space_group_info(),
                                           pre_determined_n_real=grid)
        fmap = coefficients.fft_map(crystal_gridding=gridding)
        fmap.apply_volume_scaling()
        return flex.max(fmap.real_map_unpadded())

    top = call()  # warm-up
    t0 = time.perf_counter()
    call()
    once = time.perf_counter() - t0
    calls = max(1, int(0.2 / max(once, 1e-9)))
    best = once
    for _ in range(7):
        t0 = time.perf_counter()
        for _ in range(calls):
            call()
        best = min(best, (time.perf_counter() - t0) / calls)
    print("peer_ms %.4f max %.6f" % (best * 1e3, top))


if __name__ == "__main__":
    main()
