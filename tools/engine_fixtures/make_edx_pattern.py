#!/usr/bin/python3
"""Writes a simulated energy-dispersive X-ray powder pattern of NaCl in the engine's free format, and its control files.

The pattern is the acceptance input of the engine's energy-dispersive refinement, with known true values. It is
computed here in double precision from textbook formulas, independently of the engine:

  - reflections of F m -3 m with a = 5.6402 A (families of m-3m with their multiplicities, Friedel pairs counted);
  - F(hkl) summed over the 8 atoms of the conventional cell with the X-ray form factors of the project's
    form-factor table, f(s) = sum a_i exp(-b_i s^2) + c plus the fixed f' + i f'' that the engine's dispersion
    table gives an energy pattern (its listing prints them beside the coefficients), s = 1/(2d), and exp(-B s^2)
    per atom;
  - positions E = Zero + StE1 / d + StE2 / d^2 (keV);
  - integrated intensity I = Scale x multiplicity x |F|^2 x d^2 (the energy-dispersive Lorentz factor);
  - the peak: the normalised pseudo-Voigt of the Thompson-Cox-Hastings FWHM and mixing of
    HG^2 = U Eo^2 + V Eo + W and HL = X Eo + Y, Eo = StE1 / d (profile 7);
  - background b0 + b1 t, t = E / Bkpos - 1.

The engine's cut rules are copied so that the engine can reproduce the file exactly:
  - reflections enter whose window, Wdt H on each side of the position, reaches a point between Emin and Emax: the
    peaks just beyond either end carry their tails into the first and last points;
  - a reflection marks the points from trunc((E - Wdt H - Emin) / Step + 1.5) to trunc((E + Wdt H - Emin) / Step + 1.5)
    (clamped to the pattern); every point sums the reflections from the lowest to the highest index that marks it
    (the first point whose lowest index is 2 or more takes its range from reflection 1), each only where
    ((x - E) / H)^2 <= Wdt^2.

Usage: make_edx_pattern.py FOLDER        writes nacl_edx.dat (noise-free), nacl_edx_noisy.dat (counted
                                         COUNT_FACTOR times longer, Poisson noise from a fixed seed) and the
                                         control files nacl_edx0.pcr (true values), nacl_edx.pcr (a 5.635, the
                                         others off by 5-20 %) and nacl_edx_noisy.pcr (the noisy twin from the
                                         true values)
       make_edx_pattern.py bench FOLDER  the energy job of the engine's cycle benchmark: anglesite (PbSO4,
                                         P n m a, the atoms of the time-of-flight benchmark job) on the same
                                         calibration, 9001 points of 0.005 keV, pbso4_edx_bench.dat and its
                                         control file pbso4_edx_bench.pcr (without f' and f'': only the cost
                                         of a cycle is measured)
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nacl_pattern import XRAY_FF, poisson, tch  # noqa: E402
from make_tof_pattern import BENCH_ATOMS, BENCH_CELL, PNMA  # noqa: E402
from point_ranges import point_ranges  # noqa: E402

# True values.
A = 5.6402
BISO = {"Na": 1.20, "Cl": 0.90}
SCALE = 0.02
ZERO, STE1, STE2 = 0.03, 62.0, -0.05
U, V, W = 4.0e-5, 1.0e-3, 0.02
X, Y = 0.002, 0.01
B0, B1 = 50.0, -5.0
# Below the range, so that t stays well away from 0 (where single-precision differences of b1 lose digits).
BKPOS = 10.0
TWO_THETA_BANK = 11.4783
E_MIN, STEP, E_MAX = 15.0, 0.01, 60.0
WDT = 20.0

# f' and f'' the engine takes for Na and Cl on an energy pattern (" => X-ray scattering coeff." of its listing).
DISPERSION = {"Na": (0.0310, 0.0250), "Cl": (0.1320, 0.1590)}

CENTRING = [(0.0, 0.0, 0.0), (0.0, 0.5, 0.5), (0.5, 0.0, 0.5), (0.5, 0.5, 0.0)]
SITES = [("Na", (0.0, 0.0, 0.0)), ("Cl", (0.5, 0.5, 0.5))]
ATOMS = [(el, tuple((x + t) % 1.0 for x, t in zip(pos, tr))) for el, pos in SITES for tr in CENTRING]

SEED = 20261228
COUNT_FACTOR = 10.0
TITLE = "NaCl, energy-dispersive X-rays, 15-60 keV, simulated by tools/engine_fixtures/make_edx_pattern.py"


def form_factor(el, s):
    _, a, b, c = XRAY_FF[el]
    fp, fpp = DISPERSION[el]
    return complex(sum(ai * math.exp(-bi * s * s) for ai, bi in zip(a, b)) + c + fp, fpp)


def structure_factor_squared(h, k, l, d):
    s = 1.0 / (2.0 * d)
    f = 0.0j
    for el, (x, y, z) in ATOMS:
        phase = 2.0 * math.pi * (h * x + k * y + l * z)
        f += form_factor(el, s) * math.exp(-BISO[el] * s * s) * complex(math.cos(phase), math.sin(phase))
    return abs(f) ** 2


def widths(eo):
    hg2 = U * eo * eo + V * eo + W
    hg = math.sqrt(hg2) if hg2 > 0.0 else 0.0
    return tch(hg, X * eo + Y)


def reaches(position, fwhm):
    """Whether the window of a peak at position reaches a point of the range."""
    return position - WDT * fwhm <= E_MAX and position + WDT * fwhm >= E_MIN


def reflections():
    # Wide enough in d for every window that can reach the range; the windows themselves decide.
    dmin, dmax = STE1 / (2.0 * E_MAX), 2.0 * STE1 / E_MIN
    n = int(A / dmin) + 1
    groups = {}
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if (h, k, l) == (0, 0, 0) or not (h % 2 == k % 2 == l % 2):
                    continue
                d = A / math.sqrt(h * h + k * k + l * l)
                if d < dmin or d > dmax:
                    continue
                key = tuple(sorted((abs(h), abs(k), abs(l)), reverse=True))
                groups[key] = groups.get(key, 0) + 1
    peaks = []
    for (h, k, l), mult in groups.items():
        d = A / math.sqrt(h * h + k * k + l * l)
        eo = STE1 / d
        position = ZERO + eo + STE2 / (d * d)
        fwhm, eta = widths(eo)
        if not reaches(position, fwhm):
            continue
        intensity = SCALE * mult * structure_factor_squared(h, k, l, d) * d * d
        peaks.append((position, intensity, fwhm, eta))
    peaks.sort(key=lambda p: p[0])
    return peaks


def pseudo_voigt(dx, fwhm, eta):
    x2 = (dx / fwhm) ** 2
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / fwhm * math.exp(-4.0 * math.log(2.0) * x2)
    lor = 2.0 / (math.pi * fwhm) / (1.0 + 4.0 * x2)
    return (1.0 - eta) * g + eta * lor


def pattern(factor=1.0):
    peaks = reflections()
    npts = int(round((E_MAX - E_MIN) / STEP)) + 1
    first, last = point_ranges([(pos, WDT * fwhm, WDT * fwhm) for pos, _, fwhm, _ in peaks], E_MIN, STEP, npts)
    values = []
    for i in range(1, npts + 1):
        x = E_MIN + (i - 1) * STEP
        y = B0 + B1 * (x / BKPOS - 1.0)
        if first[i] > 0:
            for pos, intensity, fwhm, eta in peaks[first[i] - 1:last[i]]:
                if ((x - pos) / fwhm) ** 2 > WDT * WDT:
                    continue
                y += intensity * pseudo_voigt(x - pos, fwhm, eta)
        values.append(factor * y)
    return values


def write_free_format(path, title, values):
    with open(path, "w") as out:
        out.write(f"{E_MIN:.3f} {STEP:.3f} {E_MAX:.3f}  {title}\n")
        for i in range(0, len(values), 10):
            out.write("".join(f"{v:12.4f}" for v in values[i:i + 10]) + "\n")


def control(title, data, v, iwg=0, ncy=15):
    """The control file of the energy job with the values v (a dict over the refined names)."""
    return f"""{title}
! Generated by tools/engine_fixtures/make_edx_pattern.py: do not edit by hand.
NPATT      1  1
W_PAT  1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   1   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   0   7   0   0   0   0   {iwg}   0   0   0   2   0   0   0
!File names of data(patterns) files
{data}
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   1   0   0   0   0
!  Bkpos        Wdt    Iabscor for Pattern#  1
   {BKPOS:9.3f}   {WDT:5.2f}     0
!NCY  Eps  R_at  R_an  R_pr  R_gl
  {ncy:2d}  0.10  1.00  1.00  1.00  1.00
!    Emin         <Step>       Emax     -> Patt#: 1
   {E_MIN:9.4f}     {STEP:8.6f}  {E_MAX:10.4f}
!
   11    !Number of refined parameters
!  Zero    Code    StE1    Code    StE2    Code 2ThetaBank Code MORE ->Patt# 1
  {v['zero']:8.5f}  11.00 {STE1:8.4f}   0.00 {v['ste2']:8.5f}  21.00  {TWO_THETA_BANK:7.4f}   0.00   0
!   Background coefficients/codes  for Pattern#  1
    {v['b0']:7.3f}    {v['b1']:7.3f}      0.000      0.000      0.000      0.000
    31.00      41.00       0.00       0.00       0.00       0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
NaCl
!
!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More
   2   0   0   0   0   0   0       0.0000   0   0
!
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   0   7   0   0   0
!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Na     NA     0.00000  0.00000  0.00000  {v['bna']:7.5f}  0.0208333   0   0   0    0
                 0.00     0.00     0.00    51.00      0.00
Cl     CL     0.50000  0.50000  0.50000  {v['bcl']:7.5f}  0.0208333   0   0   0    0
                 0.00     0.00     0.00    61.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {v['scale']:9.7f}     0.0000   0.00000   0.00000   0.00000   0.00000       0
     71.000      0.000     0.000     0.000     0.000     0.000
!       U         V          W          X          Y        GauSiz   LorSiz Size-Model
  {v['u']:10.8f}  {V:9.6f}   {v['w']:8.6f}   {v['x']:8.6f}   {Y:8.6f}   0.000000   0.000000    0
     81.000      0.000     91.000    101.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {v['a']:8.6f}   {v['a']:8.6f}   {v['a']:8.6f}  90.000000  90.000000  90.000000
    111.000      0.000      0.000      0.000      0.000      0.000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   {E_MIN:8.3f}   {E_MAX:9.3f}       1
"""


TRUE = {"zero": ZERO, "ste2": STE2, "b0": B0, "b1": B1, "bna": BISO["Na"], "bcl": BISO["Cl"], "scale": SCALE,
        "u": U, "w": W, "x": X, "a": A}
# The perturbed start: a 5.635, the others off by 5-20 %.
START = {"zero": 0.036, "ste2": -0.045, "b0": 45.0, "b1": -5.5, "bna": 1.08, "bcl": 1.0, "scale": 0.021,
         "u": 4.4e-5, "w": 0.022, "x": 0.0018, "a": 5.635}


# ---- The benchmark job: anglesite on the same calibration ----
BENCH_STEP = 0.005
BENCH_SCALE = 0.001
# The project's form-factor table (a1..a4, b1..b4, c).
BENCH_FF = {"Pb": ((31.0617, 13.0637, 18.442, 5.9696), (0.6902, 2.3576, 8.618, 47.2579), 13.4118),
            "S": ((6.9053, 5.2034, 1.4379, 1.5863), (1.4679, 22.2151, 0.2536, 56.172), 0.8669),
            "O": ((3.0485, 2.2868, 1.5463, 0.867), (13.2771, 5.7011, 0.3239, 32.9089), 0.2508)}


def bench_f_squared(h, k, l, d):
    s = 1.0 / (2.0 * d)
    re = im = 0.0
    for _, el, xyz, biso, occ in BENCH_ATOMS:
        a, b, c = BENCH_FF[el.capitalize()]
        f = occ * (sum(ai * math.exp(-bi * s * s) for ai, bi in zip(a, b)) + c) * math.exp(-biso * s * s)
        for signs, t in PNMA:
            phase = 2.0 * math.pi * sum(hh * (sg * x + tt) for hh, sg, x, tt in zip((h, k, l), signs, xyz, t))
            re += f * math.cos(phase)
            im += f * math.sin(phase)
    return re * re + im * im


def bench_reflections():
    a, b, c = BENCH_CELL
    dmin, dmax = STE1 / E_MAX, STE1 / E_MIN
    peaks = []
    for h in range(0, int(a / dmin) + 1):
        for k in range(0, int(b / dmin) + 1):
            for l in range(0, int(c / dmin) + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                d = 1.0 / math.sqrt((h / a) ** 2 + (k / b) ** 2 + (l / c) ** 2)
                if d < dmin or d > dmax:
                    continue
                eo = STE1 / d
                position = ZERO + eo + STE2 / (d * d)
                if position < E_MIN or position > E_MAX:
                    continue
                f2 = bench_f_squared(h, k, l, d)
                if f2 < 1e-10:  # systematically absent
                    continue
                mult = 2 ** sum(1 for i in (h, k, l) if i != 0)
                fwhm, eta = widths(eo)
                peaks.append((position, BENCH_SCALE * mult * f2 * d * d, fwhm, eta))
    peaks.sort(key=lambda p: p[0])
    return peaks


def bench_pattern():
    peaks = bench_reflections()
    npts = int(round((E_MAX - E_MIN) / BENCH_STEP)) + 1
    values = []
    for i in range(npts):
        x = E_MIN + i * BENCH_STEP
        y = B0 + B1 * (x / BKPOS - 1.0)
        for pos, intensity, fwhm, eta in peaks:
            if abs(x - pos) <= WDT * fwhm:
                y += intensity * pseudo_voigt(x - pos, fwhm, eta)
        values.append(y)
    return peaks, values


def bench_control():
    atoms = []
    code = 121
    for label, el, (x, y, z), biso, occ in BENCH_ATOMS:
        free_y = y not in (0.25, 0.75)
        codes = [code, code + 10 if free_y else 0, code + (20 if free_y else 10), code + (30 if free_y else 20)]
        code += 40 if free_y else 30
        atoms.append(f"{label:<7s}{el:<7s}{x:8.5f} {y:8.5f} {z:8.5f} {biso:8.5f} {occ:10.7f}   0   0   0    0\n"
                     + "              " + "".join(f"{c_:9.2f}" for c_ in codes) + "     0.00\n")
    refined = (code - 11) // 10
    v = dict(TRUE, scale=BENCH_SCALE)
    text = control("PbSO4 anglesite, energy-dispersive X-rays", "pbso4_edx_bench.dat", v, ncy=15)
    text = text.replace("make_edx_pattern.py: do not", "make_edx_pattern.py bench: do not")
    text = text.replace(f"   {E_MIN:9.4f}     {STEP:8.6f}", f"   {E_MIN:9.4f}     {BENCH_STEP:8.6f}")
    text = text.replace("   11    !Number", f"   {refined:2d}    !Number")
    head, rest = text.split("NaCl\n!\n!Nat", 1)
    rest = rest.replace("   2   0   0   0   0   0   0       0.0000   0   0",
                        "   5   0   0   0   0   0   0       0.0000   0   0", 1)
    rest = rest.replace("F m -3 m ", "P n m a  ", 1)
    a0 = rest.index("Na     NA")
    a1 = rest.index("!-------> Profile")
    rest = rest[:a0] + "".join(atoms) + rest[a1:]
    rest = rest.replace("     71.000      0.000     0.000", "     51.000      0.000     0.000", 1)
    rest = rest.replace("     81.000      0.000     91.000    101.000", "     61.000      0.000     71.000     81.000", 1)
    a, b, c = BENCH_CELL
    rest = rest.replace(f"   {A:8.6f}   {A:8.6f}   {A:8.6f}", f"   {a:8.6f}   {b:8.6f}   {c:8.6f}", 1)
    rest = rest.replace("    111.000      0.000      0.000", "     91.000    101.000    111.000", 1)
    return head + "PbSO4 anglesite\n!\n!Nat" + rest


def write_bench(folder):
    peaks, values = bench_pattern()
    path = os.path.join(folder, "pbso4_edx_bench.dat")
    with open(path, "w") as out:
        title = "PbSO4 anglesite, energy-dispersive X-rays, simulated by tools/engine_fixtures/make_edx_pattern.py bench"
        out.write(f"{E_MIN:.3f} {BENCH_STEP:.3f} {E_MAX:.3f}  {title}\n")
        for i in range(0, len(values), 10):
            out.write("".join(f"{v:12.4f}" for v in values[i:i + 10]) + "\n")
    with open(os.path.join(folder, "pbso4_edx_bench.pcr"), "w") as out:
        out.write(bench_control())
    print(f"{len(peaks)} reflection entries, {len(values)} points")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "bench":
        write_bench(sys.argv[2])
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    write_free_format(os.path.join(folder, "nacl_edx.dat"), TITLE, pattern())
    rng = random.Random(SEED)
    noisy = [float(poisson(rng, y)) for y in pattern(COUNT_FACTOR)]
    write_free_format(os.path.join(folder, "nacl_edx_noisy.dat"), TITLE + " (Poisson noise)", noisy)
    jobs = [("nacl_edx0.pcr", "NaCl energy-dispersive X-rays, true values of make_edx_pattern.py", "nacl_edx.dat", TRUE,
             0),
            ("nacl_edx.pcr", "NaCl energy-dispersive X-rays, perturbed start", "nacl_edx.dat", START, 0),
            ("nacl_edx_noisy.pcr", "NaCl energy-dispersive X-rays with Poisson noise, counted longer",
             "nacl_edx_noisy.dat",
             dict(TRUE, scale=SCALE * COUNT_FACTOR, b0=B0 * COUNT_FACTOR, b1=B1 * COUNT_FACTOR), 1)]
    # The noisy twin is weighted by its calculated counts (Iwg 1), as the noisy time-of-flight bank is.
    for name, title, data, values, iwg in jobs:
        with open(os.path.join(folder, name), "w") as out:
            out.write(control(title, data, values, iwg))


if __name__ == "__main__":
    main()
