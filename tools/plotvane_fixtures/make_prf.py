#!/usr/bin/python3
"""Writes the profile-file fixtures of the plotting program's reader, with the values a reader must give back.

From one synthetic pattern (known points, reflections of phases 1 to 10, a propagation vector, an excluded region)
every layout is written as the engine's profile file lays it out: Prf = +3 and -3 with blank and with tab separators,
the classic layout (more than 8 phases), the single-crystal layout, a pair-distribution file with two distance files
and a peak-fitting (PKSV) file. The columns are written here from the layouts alone, never by the engine. Beside each
file NAME goes NAME.expected, one value a line:
  npts N | nrefl N | nphases N | scat_var S | kind K | ymax V | ymin V
  x I V (within 1e-4) | y I V | ycalc I V (exact) | pos I V (within 1e-4) | phase I P | hkl I H K L | label I |TEXT|
and the file index.txt lists the fixtures. Usage: make_prf.py OUTPUT_FOLDER  (Debian python3-numpy).
"""
import math
import os
import sys

import numpy as np

NPTS = 30
ZERO, C, S = 0.02, 0.01, -0.005
LAMBDA = 1.5406
EXCL = (11.00, 11.20)
KVEC = (0.5, 0.0, 0.25)


def shift(x, tof=False):
    if tof:
        return x - ZERO
    h = math.radians(x / 2.0)
    return x - (ZERO + C * math.cos(h) + S * math.sin(h))


def pattern():
    raw_x = np.round(10.0 + 0.05 * np.arange(NPTS), 4)
    y = (100 + 7 * np.arange(1, NPTS + 1)).astype(int)
    y[4] = 1600          # the largest intensity: s16 = 100
    y[21] = 1500         # inside the excluded region
    ycalc = y - 2
    bgr = np.full(NPTS, 50)
    # Phase p (1..10): one reflection at 10.1 + 0.13 p, (p 1 0); phase 2 has the propagation vector.
    refl = [(round(10.1 + 0.13 * p, 4), p, p, 1, 0, 1 if p == 2 else 0) for p in range(1, 11)]
    return raw_x, y, ycalc, bgr, refl


def label_head(h, k, l, p):
    return " (%3d%3d%3d) ph:%2d" % (h, k, l, p)


def label(h, k, l, p, v, w, lam_text):
    if v != 0:
        return label_head(h, k, l, p) + ", nvk[%7.4f%7.4f%7.4f" % KVEC + lam_text + "%2d" % w
    return label_head(h, k, l, p) + "  Lambda: " + "%2d" % w


def code(p, w, h, k, l):
    low = (w << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128)
    return (p << 27) + low if p <= 8 else -(((p - 8) << 27) + low)


def fmt_real(v, w, d):
    return ("%" + str(w) + "." + str(d) + "f") % v


class Expected:
    def __init__(self):
        self.lines = []

    def add(self, *items):
        self.lines.append(" ".join(str(i) for i in items))

    def text(self, key, i, t):
        self.lines.append("%s %d |%s|" % (key, i, t))


def write(folder, name, lines, exp, index):
    with open(os.path.join(folder, name), "w", newline="") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, name + ".expected"), "w") as f:
        f.write("\n".join(exp.lines) + "\n")
    index.append(name)


def engine(folder, index, minus, sep):
    raw_x, y, ycalc, bgr, refl = pattern()
    nph = 10
    s16 = int(max(y.max(), ycalc.max()) / 16)
    lines = ["  Title: synthetic 10 phases  TEMP: 300",
             "%3d%7d" % (nph, NPTS) + "".join(fmt_real(v, 12, 5) for v in (LAMBDA, LAMBDA, ZERO, C, S)) + "%5d" % 0]
    counts = [1] * nph
    nvk = [1 if p == 2 else 0 for p in range(1, nph + 1)]
    lines.append(" ".join(str(c) for c in counts[:8] + nvk[:8]))
    lines.append(" ".join(str(c) for c in counts[8:] + nvk[8:] + [1]))
    lines.append("".join(fmt_real(v, 10, 5) for v in KVEC))
    lines.append(fmt_real(EXCL[0], 14, 5) + fmt_real(EXCL[1], 14, 5))
    head = " 2Theta" + sep + "Yobs" + sep + "Ycal" + sep + "Yobs-Ycal" + sep + "Backg" + sep + "Posr" + sep + "(hkl)"
    head = (head + sep + "K").ljust(52 if minus else 46 - 1)[: (51 if minus else 45)]
    head = head + "K"
    lines.append(head)

    def point(i):
        return ("%12.4f" % raw_x[i] + sep + "%8.2f" % y[i] + sep + "%8.2f" % ycalc[i] + sep + "%8.2f" % (y[i] - ycalc[i])
                + sep + "%8.2f" % bgr[i])

    def tail(r):
        pos, p, h, k, l, v = r
        return "%8d" % (-(p - 1) * s16) + sep + "(" + "%3d%3d%3d" % (h, k, l) + ")" + sep + "%3d%3d" % (v, 1)

    if minus:
        for i in range(NPTS):
            l = point(i)
            if i < len(refl):
                l += sep + "%12.4f" % refl[i][0] + sep + tail(refl[i])
            lines.append(l)
    else:
        for i in range(NPTS):
            lines.append(point(i))
        for r in refl:
            lines.append(("%12.4f" % r[0]).ljust(49) + tail(r))

    e = Expected()
    e.add("npts", NPTS)
    e.add("nrefl", len(refl))
    e.add("nphases", nph)
    e.add("scat_var", "2Theta")
    e.add("kind", "PRF")
    for i in range(NPTS):
        e.add("x", i + 1, "%.6f" % shift(raw_x[i]))
        e.add("y", i + 1, y[i])
        e.add("ycalc", i + 1, ycalc[i])
    for n, (pos, p, h, k, l, v) in enumerate(refl, 1):
        e.add("pos", n, "%.6f" % shift(pos))
        e.add("phase", n, p)
        e.add("hkl", n, h, k, l)
        e.text("label", n, label(h, k, l, p, v, 1, "]  Lambda: "))
    lo, hi = shift(EXCL[0]), shift(EXCL[1])
    inside = [lo <= shift(x) <= hi for x in raw_x]
    e.add("ymax", max(max(y[i], ycalc[i]) for i in range(NPTS) if not inside[i]))
    e.add("ymin", min(y.min(), ycalc.min()))
    name = "synthetic_%s_%s.prf" % ("minus3" if minus else "plus3", "tab" if sep == "\t" else "blank")
    write(folder, name, lines, e, index)


def classic(folder, index):
    raw_x, y, ycalc, bgr, refl = pattern()
    nph, thmin, step = 10, 10.0, 0.05
    thmax = thmin + step * (NPTS - 1)
    lines = ["synthetic classic", "3111   1.0000   0.0200",
             "%8.3f%8.3f%8.5f%8d" % (thmax, thmin, step, 8),
             "%3d%7d" % (nph, NPTS) + "".join(fmt_real(v, 10, 5) for v in (LAMBDA, LAMBDA, ZERO, C, S))]
    counts = [1] * nph
    nvk = [1 if p == 2 else 0 for p in range(1, nph + 1)]
    lines.append("".join("%5d" % c for c in counts[:8]) + "".join("%3d" % c for c in nvk[:8]))
    lines.append("".join("%5d" % c for c in counts[8:] + nvk[8:] + [1]))
    for arr in (y, ycalc):
        for b in range(0, NPTS, 8):
            lines.append("".join("%7d " % v for v in arr[b:b + 8]))
    codes = [code(p, 1, h, k, l) for (_, p, h, k, l, _) in refl]
    for b in range(0, len(codes), 8):
        lines.append("".join("%10d" % c for c in codes[b:b + 8]))
    for b in range(0, len(refl), 10):
        lines.append("".join("%8.3f" % r[0] for r in refl[b:b + 10]))
    lines.append("%8d" % 1)
    lines.append("%8.2f%8.2f" % EXCL)
    lines.append("".join(fmt_real(v, 10, 5) for v in KVEC))
    lines.append("".join("%3d" % r[5] for r in refl))

    e = Expected()
    e.add("npts", NPTS)
    e.add("nrefl", len(refl))
    e.add("nphases", nph)
    e.add("scat_var", "2Theta")
    xs = []
    for i in range(NPTS):
        x = np.float32(thmin) + np.float32(i) * np.float32(step)
        xs.append(shift(float(x)))
        e.add("x", i + 1, "%.6f" % xs[-1])
        e.add("y", i + 1, y[i])
        e.add("ycalc", i + 1, ycalc[i])
    for n, (pos, p, h, k, l, v) in enumerate(refl, 1):
        e.add("pos", n, "%.6f" % round(pos, 3))   # positions as written, without the shift
        e.add("phase", n, p)
        e.add("hkl", n, h, k, l)
        e.text("label", n, label(h, k, l, p, v, 1, "]    Lambda: "))
    lo, hi = shift(EXCL[0]), shift(EXCL[1])
    e.add("ymax", max(max(y[i], ycalc[i]) for i in range(NPTS) if not lo <= xs[i] <= hi))
    e.add("ymin", y.min())
    write(folder, "synthetic_classic.prf", lines, e, index)


def single_crystal(folder, index):
    rows = [(0.1234, 100.0, 98.0, 5.0, 0.4, 1, 0, 2), (0.2, 50.0, 51.0, 2.0, -0.5, 2, 2, 0),
            (0.31, 12.5, 12.0, 1.0, 0.5, -1, 3, 1)]
    lines = ["synthetic single crystal", " Sin(theta)/lambda  Gobs  Gcal  Sigma  DIF/Sigma  h  k  l"]
    lines += ["%8.4f %10.3f %10.3f %8.3f %8.3f %4d%4d%4d" % r for r in rows]
    e = Expected()
    e.add("npts", 3)
    e.add("nrefl", 3)
    e.add("nphases", 1)
    e.add("scat_var", "mono")
    e.add("kind", "MONO")
    for n, r in enumerate(rows, 1):
        e.add("x", n, r[0])
        e.add("y", n, r[1])
        e.add("ycalc", n, r[2])
        e.add("pos", n, r[0])
        e.add("phase", n, 1)
        e.add("hkl", n, r[5], r[6], r[7])
        e.text("label", n, label_head(r[5], r[6], r[7], 1))
    e.add("ymax", 100)
    e.add("ymin", 12.5)
    write(folder, "synthetic_sxtal.prf", lines, e, index)


def pair_distribution(folder, index):
    dst = {"synthetic_a.dst": ("NaCl", [(1, 2.8200, 6), (2, 3.9880, 12)]), "synthetic_b.dst": ("KCl", [(1, 3.1400, 6)])}
    for name, (phase, rows) in dst.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write("distances\nPhases: 1\ncounts\n%8d\n-\n  %s  cubic\n-\n" % (len(rows), phase))
            for (j, d, m) in rows:
                f.write("%d %.4f 0.0 %d\n" % (j, d, m))
    lines = ["synthetic pair distribution", "# R G(r) sigma Gcalc", "Distance file: synthetic_a.dst",
             "Distance file: synthetic_b.dst", "Pairs: 50", "header", "header"]
    pts = [(1.0 + 0.1 * i, 0.25 + 0.01 * i, 0.01, 0.2) for i in range(40)]
    lines += ["%8.3f %8.4f %8.4f %8.4f" % p for p in pts]
    lines.append("end of the data")
    e = Expected()
    e.add("npts", 40)
    e.add("nrefl", 3)
    e.add("nphases", 2)
    e.add("scat_var", "Distance")
    e.add("kind", "PRF")
    for n, p in enumerate(pts, 1):
        e.add("x", n, "%.3f" % p[0])
        e.add("y", n, float(np.float32(np.float32("%.4f" % p[1]) * np.float32(1000))))
    for n, (ph, d, m, j) in enumerate([("NaCl", 2.82, 6, 1), ("NaCl", 3.988, 12, 1), ("KCl", 3.14, 6, 2)], 1):
        e.add("pos", n, d)
        e.add("phase", n, j)
        e.text("label", n, " d=%8.4f %s mult=%4d" % (d, ph, m))
    e.add("ymin", 0)   # the ten announced points that are not in the file take part
    write(folder, "synthetic_pdf.prf", lines, e, index)


def pksv(folder, index):
    lines = ["synthetic peaks", "pkvt", "Scattering Variable: 2Theta", "Number of points: 20", "Number of peaks: 3",
             "x y ycalc diff bgr pos - intensity fwhm eta"]
    e = Expected()
    peaks = [(10.5, 1234.5, 0.12, 0.5), (11.25, 800.0, 0.15, 0.25), (12.0, 99.75, 0.2, 0.75)]
    for i in range(20):
        x, yv = 10.0 + 0.1 * i, 100.0 + i
        l = "%8.3f %8.2f %8.2f %8.2f %8.2f" % (x, yv, yv - 1, 1.0, 5.0)
        if i < 3:
            l += " %8.3f 0.0 %10.4f %8.4f %8.4f" % peaks[i]
        lines.append(l)
        e.add("x", i + 1, "%.3f" % x)
        e.add("y", i + 1, "%.2f" % yv)
    e.add("npts", 20)
    e.add("nrefl", 3)
    e.add("scat_var", "2Theta")
    for n, (pos, inten, fw, eta) in enumerate(peaks, 1):
        e.add("pos", n, pos)
        e.text("label", n, " Intensity: %12.4f  Fwhm: %12.4f  Eta:%12.4f" % (inten, fw, eta))
    e.add("ymax", 119)
    e.add("ymin", 99)
    write(folder, "synthetic_peaks.prf", lines, e, index)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    index = []
    for minus in (False, True):
        for sep in (" ", "\t"):
            engine(folder, index, minus, sep)
    classic(folder, index)
    single_crystal(folder, index)
    pair_distribution(folder, index)
    pksv(folder, index)
    with open(os.path.join(folder, "index.txt"), "w") as f:
        f.write("# Written by tools/plotvane_fixtures/make_prf.py from one synthetic pattern.\n")
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
