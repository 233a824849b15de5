#!/usr/bin/python3
"""Reads a Prf = +3 or -3 profile file by the columns of its layout, independently of the plotting program.

Prints one line "P x y ycalc bgr" per point and "R position h k l" per reflection, x and positions with the
systematic shift of the header taken off (zero alone for time-of-flight data).
"""
import math
import sys


def real(field, decimals):
    s = field.replace(" ", "").replace("\t", "")
    if not s:
        return 0.0
    if "." in s or "e" in s.lower():
        return float(s)
    return int(s) * 10.0 ** -decimals


def main(path):
    with open(path, newline="") as f:
        lines = [l.rstrip("\n").rstrip("\r") for l in f]
    head = lines[1]
    nph, npts = int(head[0:3]), int(head[3:10])
    vals = [real(head[10 + 12 * i:22 + 12 * i], 5) for i in range(5)]
    zero, c, s = vals[2], vals[3], vals[4]
    items = len(head.split())
    tof = (int(head[70:75] or 0) == 1) if items == 9 else c > 10.0
    tokens, k = [], 2
    while len(tokens) < 2 * nph + 1:
        tokens += lines[k].replace(",", " ").split()
        k += 1
    ic = [int(t) for t in tokens[:nph]]
    nvk = [int(t) for t in tokens[nph:2 * nph]]
    nexcl = int(tokens[2 * nph])
    k += sum(nvk) + nexcl
    heading = lines[k].rstrip()
    k += 1
    minus = len(heading) == 52 and "r.l.u." not in heading
    nrefl = sum(ic)

    def shift(x):
        if tof:
            return x - zero
        return x - (zero + c * math.cos(math.radians(x / 2)) + s * math.sin(math.radians(x / 2)))

    out = []
    for i in range(npts):
        l = lines[k + i]
        out.append("P %.6f %.4f %.4f %.4f" % (shift(real(l[0:12], 4)), real(l[13:21], 0), real(l[22:30], 0),
                                              real(l[40:48], 0)))
    if minus:
        for i in range(min(npts, nrefl)):
            l = lines[k + i]
            out.append("R %.6f %d %d %d" % (shift(real(l[49:61], 4)), int(l[72:75]), int(l[75:78]), int(l[78:81])))
    else:
        for i in range(nrefl):
            l = lines[k + npts + i]
            out.append("R %.6f %d %d %d" % (shift(real(l[0:12], 4)), int(l[59:62]), int(l[62:65]), int(l[65:68])))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
