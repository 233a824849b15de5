#!/usr/bin/python3
"""The Python peer of bench_densovue_map_bench: scipy's periodic trilinear resampling of a whole-cell grid.

Run by the benchmark itself (never by a shell) as  densovue_map_peer.py N M LOW STEP: a random N x N x N grid of the
whole cell is sampled on M x M x M nodes from the fractional LOW in steps of STEP along each axis, by
scipy.ndimage.map_coordinates(order=1, mode="grid-wrap") on node coordinates (the fraction times N), the same nodes
the viewer's extended grid takes. The coordinates are made once; each timed call is the resampling alone. Prints
peer_ms T  (T the fastest of five calls). Without scipy it prints one line and exits with status 3.
"""
import sys
import time

try:
    import numpy as np
    from scipy import ndimage
except ImportError:
    print("densovue_map_peer: numpy or scipy is not importable by %s, skipped" % sys.executable)
    sys.exit(3)


def main():
    n, m = int(sys.argv[1]), int(sys.argv[2])
    low, step = float(sys.argv[3]), float(sys.argv[4])
    rho = np.random.default_rng(1).random((n, n, n), dtype=np.float32)
    axis = (low + step * np.arange(m)) * n
    coordinates = np.array(np.meshgrid(axis, axis, axis, indexing="ij"))
    best = None
    for _ in range(5):
        t0 = time.perf_counter()
        out = ndimage.map_coordinates(rho, coordinates, order=1, mode="grid-wrap")
        t = (time.perf_counter() - t0) * 1000.0
        best = t if best is None or t < best else best
    assert out.shape == (m, m, m)
    print("peer_ms %.4f" % best)


if __name__ == "__main__":
    main()
