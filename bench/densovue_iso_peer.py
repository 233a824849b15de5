#!/usr/bin/python3
"""The Python peer of bench_densovue_iso_bench: skimage's marching cubes on the benchmark's map.

Run by the benchmark itself (never by a shell) as  densovue_iso_peer.py N LEVEL: the three-atom Gaussian map of the
benchmark on an N x N x N grid of the whole cell (the same formula, float32), then
skimage.measure.marching_cubes(map, LEVEL) timed in-process, the import left out. Prints
peer_ms T vertices V  (T the fastest of five calls). Without numpy or skimage it prints one line and exits with
status 3.
"""
import sys
import time

try:
    import numpy as np
    from skimage import measure
except ImportError:
    print("densovue_iso_peer: numpy or skimage is not importable by %s, skipped" % sys.executable)
    sys.exit(3)

ATOMS = ((0.25, 0.30, 0.35), (0.50, 0.55, 0.45), (0.70, 0.40, 0.65))
SHARPNESS = 60.0


def gaussian_map(n):
    f = np.arange(n, dtype=np.float64) / n
    x, y, z = np.meshgrid(f, f, f, indexing="ij")
    rho = np.zeros((n, n, n), dtype=np.float64)
    for ax, ay, az in ATOMS:
        d2 = 0.0
        for t, c in ((x, ax), (y, ay), (z, az)):
            d = t - c
            d -= np.round(d)
            d2 = d2 + d * d
        rho += np.exp(-SHARPNESS * d2)
    return rho.astype(np.float32)


def main():
    n, level = int(sys.argv[1]), float(sys.argv[2])
    rho = gaussian_map(n)
    best = None
    verts = None
    for _ in range(5):
        t0 = time.perf_counter()
        verts, _faces, _normals, _values = measure.marching_cubes(rho, level)
        t = (time.perf_counter() - t0) * 1000.0
        best = t if best is None or t < best else best
    print("peer_ms %.4f vertices %d" % (best, len(verts)))


if __name__ == "__main__":
    main()
