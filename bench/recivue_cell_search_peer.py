#!/usr/bin/python3
"""The Python peer of bench_recivue_cell_search_bench: numpy forms of the viewer's cell-search candidates and groups,
and of its 3-D node list.

Run by the benchmark itself (never by a shell), in one of two modes:
  recivue_cell_search_peer.py search SPOTS_FILE   the file's first line is r_max, then one spot "x y z" a line: the
      spot and pair vectors in the window 0.008..r_max (vectorised pair differences), their stable length order
      (np.argsort) and the direction groups at 5 and 175 degrees (a loop over the group heads), the group vectors
      averaged within 0.008 of the head's length. Prints  search_ms X groups N.
  recivue_cell_search_peer.py lattice A DMIN      the nodes of a cubic cell of edge A within DMIN: M @ hkl over the
      index box of the viewer's bounds and the d-spacing mask. Prints  list_ms X nodes N.
The fastest of three calls by the process's CPU time. Without numpy it prints one line and exits with status 3.
"""
import sys
import time

try:
    import numpy as np
except ImportError:
    print("recivue_cell_search_peer: numpy is not importable by %s, skipped" % sys.executable)
    sys.exit(3)


def search(spots, r_max):
    n = len(spots)
    i, j = np.triu_indices(n, 1)
    vec = np.concatenate([spots, spots[i] - spots[j]])
    lens = np.sqrt(np.einsum("ij,ij->i", vec, vec))
    keep = (lens >= 0.008) & (lens <= r_max)
    vec, lens = vec[keep], lens[keep]
    order = np.argsort(lens, kind="stable")
    vec, lens = vec[order], lens[order]
    unit = vec / lens[:, None]
    mark = np.zeros(len(vec), dtype=np.int64)
    heads = []
    while True:
        free = np.flatnonzero(mark == 0)
        if free.size == 0:
            break
        h = free[0]
        mark[h] = h + 1
        heads.append(h)
        rest = free[1:]
        theta = np.degrees(np.arccos(np.clip(unit[rest] @ unit[h], -1.0, 1.0)))
        mark[rest[theta < 5.0]] = h + 1
        mark[rest[theta > 175.0]] = -(h + 1)
    head = np.abs(mark) - 1
    near = np.abs(lens - lens[head]) < 0.008
    group = np.zeros(len(vec), dtype=np.int64)
    group[np.array(heads, dtype=np.int64)] = np.arange(len(heads))
    g = group[head[near]]
    sums = np.zeros((len(heads), 3))
    np.add.at(sums, g, np.sign(mark[near])[:, None] * vec[near])
    counts = np.bincount(g, minlength=len(heads))
    return sums / counts[:, None]


def lattice(a, d_min):
    s_max = 1.0 / d_min
    b = int(np.floor(s_max * a + 0.5)) + 1
    r = np.arange(-b, b + 1)
    hkl = np.stack(np.meshgrid(r, r, r, indexing="ij"), axis=0).reshape(3, -1).astype(np.float32)
    m = np.diag([1.0 / a] * 3).astype(np.float32)
    xyz = m @ hkl
    s = np.sqrt(np.einsum("ij,ij->j", xyz, xyz))
    with np.errstate(divide="ignore"):
        d = 1.0 / s
    mask = (d >= d_min) & (s > 0)
    return xyz[:, mask]


def fastest(call):
    best, out = None, None
    for _ in range(3):
        t0 = time.process_time()
        out = call()
        t = (time.process_time() - t0) * 1e3
        best = t if best is None else min(best, t)
    return best, out


def main():
    if sys.argv[1] == "search":
        with open(sys.argv[2]) as f:
            r_max = float(f.readline())
            spots = np.loadtxt(f, dtype=np.float32).reshape(-1, 3)
        ms, groups = fastest(lambda: search(spots, np.float32(r_max)))
        print("search_ms %.3f groups %d" % (ms, len(groups)))
    else:
        ms, nodes = fastest(lambda: lattice(float(sys.argv[2]), float(sys.argv[3])))
        print("list_ms %.3f nodes %d" % (ms, nodes.shape[1]))


if __name__ == "__main__":
    main()
