#!/usr/bin/python3
"""Writes a simulated neutron time-of-flight powder pattern of NaCl (one bank) in the engine's free format.

The pattern is the acceptance input of the engine's time-of-flight refinement, with known true values. It is
computed here in double precision from textbook formulas, independently of the engine:

  - reflections of F m -3 m with a = 5.6402 A (families of m-3m with their multiplicities, Friedel pairs counted);
  - F(hkl) summed over the 8 atoms of the conventional cell with the coherent scattering lengths of the project's
    element table (Na 0.363, Cl 0.9577, in 1e-12 cm) and exp(-B / (4 d^2)) per atom;
  - positions TOF = Zero + Dtt1 d + Dtt2 d^2 (microseconds), bank at 2theta 90 degrees;
  - integrated intensity I = Scale x multiplicity x |F|^2 x sin(theta_bank) d^4 (the time-of-flight Lorentz factor);
  - the peak: back-to-back exponentials convoluted with a Gaussian, in its closed form
    N [exp(A1) erfc(y1) + exp(A2) erfc(y2)], N = alpha beta / (2 (alpha + beta)),
    A1 = alpha/2 (alpha sigma^2 + 2 delta), y1 = (alpha sigma^2 + delta) / sqrt(2 sigma^2),
    A2 = beta/2 (beta sigma^2 - 2 delta), y2 = (beta sigma^2 - delta) / sqrt(2 sigma^2), with the library's erfc
    (each product formed as exp(A + ln erfc(y)), 0 where erfc underflows, far beyond any point it could reach), and alpha = alph0 + alph1 / d, beta = beta0 + beta1 / d^4, sigma^2 = Sig-0 + Sig-1 d^2 + Sig-2 d^4;
  - background b0 + b1 t, t = TOF / Bkpos - 1.

The engine's cut rules are copied so that the engine can reproduce the file exactly:
  - reflections enter with d >= dmin, dmin = x - 0.08 for x = Thmin / Dtt1 = 0.571 (the rule of the reflection
    generator for 0.5 <= x < 0.6), and with positions between Dtt1 dmin and Thmax;
  - a reflection marks the points from trunc((T - low - Thmin) / Step + 1.5) to trunc((T + high - Thmin) / Step + 1.5)
    (clamped to the pattern), low = Wdt (H + 2 ln 2 / alpha), high = Wdt (H + 2 ln 2 / beta), H = 2.35482 sigma;
    every point sums all reflections from the lowest to the highest index that marks it (the engine's point range),
    and the first point whose lowest index is 2 or more takes its range from reflection 1.

The crossover variant (profile 10) places each peak at n Te + (1 - n) Tt, with the epithermal fraction
n = erfc(Width (x-cross - 1/d)) / 2, Te = Zero + Dtt1 d and Tt = Zerot + Dtt1t d - Dtt2t / d, and takes
alpha = 1 / ((alph0t - alph1t / d)(1 - n) + (alph0 + alph1 d) n), beta the same with the beta coefficients; its
windows and range test use that whole position.

Usage: make_tof_pattern.py exact OUTPUT      the noise-free pattern (nacl_tof.dat)
       make_tof_pattern.py noisy OUTPUT      the same counted COUNT_FACTOR times longer (scale and background
                                             multiplied by it), with Poisson noise from a fixed seed
                                             (nacl_tof_noisy.dat, refined by nacl_tof_noisy.pcr)
       make_tof_pattern.py crossover OUTPUT  the noise-free crossover pattern (nacl_tof_cross.dat)
       make_tof_pattern.py bench FOLDER      the time-of-flight job of the engine's cycle benchmark: anglesite
                                             (PbSO4, P n m a) on the same bank, 8000 points from 3700 us,
                                             pbso4_tof_bench.dat and its control files pbso4_tof_bench.pcr
                                             (profile 9, Gaussian) and pbso4_tof_bench_lor.pcr (the same job
                                             with the Lorentzian part, Gam-1 3; the pattern stays the
                                             Gaussian one, as only the cost of a cycle is measured)
"""
import math
import os
import random
import sys

# The same counting noise as the constant-wavelength patterns.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nacl_pattern import poisson  # noqa: E402
from point_ranges import point_ranges  # noqa: E402

# True values.
A = 5.6402
BISO = {"Na": 1.20, "Cl": 0.90}
SCALE = 0.8
ZERO, DTT1, DTT2 = 5.0, 7000.0, -2.0
ALPH0, ALPH1 = 0.0, 0.60
BETA0, BETA1 = 0.030, 0.005
SIG0, SIG1, SIG2 = 0.0, 25.0, 1.5
B0, B1 = 50.0, -5.0
BKPOS = 14000.0

# The crossover variant (tests/data/engine/nacl_tof_cross0.pcr).
CROSS = {"zerot": -20.0, "dtt1t": 6950.0, "dtt2t": -1.0, "xcross": 0.9, "width": 2.0,
         "alph0": 0.0, "alph1": 1.6, "beta0": 5.0, "beta1": 10.0,
         "alph0t": 3.0, "alph1t": 1.0, "beta0t": 30.0, "beta1t": 10.0}

# Bank, range and window, as in the control file.
TWO_THETA_BANK = 90.0
T_MIN, STEP, T_MAX = 4000.0, 4.0, 24000.0
WDT = 8.0

B_COH = {"Na": 0.363, "Cl": 0.9577}
CENTRING = [(0.0, 0.0, 0.0), (0.0, 0.5, 0.5), (0.5, 0.0, 0.5), (0.5, 0.5, 0.0)]
SITES = [("Na", (0.0, 0.0, 0.0)), ("Cl", (0.5, 0.5, 0.5))]
ATOMS = [(el, tuple((x + t) % 1.0 for x, t in zip(pos, tr))) for el, pos in SITES for tr in CENTRING]

SEED = 20261227
# The noise-free bank holds some 4000 counts above its background: counted that long, its noise leaves the cell,
# the widths and the decay constants barely determined. The noisy twin counts a thousand times longer.
COUNT_FACTOR = 1000.0
TITLE = "NaCl, neutron time of flight, bank 90 deg, simulated by tools/engine_fixtures/make_tof_pattern.py"


def d_min():
    x = T_MIN / DTT1
    if x < 0.5:
        d = x - 0.05
    elif x < 0.6:
        d = x - 0.08
    elif x < 0.7:
        d = x - 0.1
    else:
        d = x - 0.15
    return max(d, 0.1)


def structure_factor_squared(h, k, l, d):
    re = im = 0.0
    for el, (x, y, z) in ATOMS:
        f = B_COH[el] * math.exp(-BISO[el] / (4.0 * d * d))
        phase = 2.0 * math.pi * (h * x + k * y + l * z)
        re += f * math.cos(phase)
        im += f * math.sin(phase)
    return re * re + im * im


def exp_erfc(a, y):
    """exp(a) erfc(y) without overflow: 0 where erfc underflows."""
    e = math.erfc(y)
    if e == 0.0:
        return 0.0
    return math.exp(a + math.log(e))


def b2b_gauss(delta, alpha, beta, sigma2):
    s = math.sqrt(2.0 * sigma2)
    n = alpha * beta / (2.0 * (alpha + beta))
    t1 = exp_erfc(0.5 * alpha * (alpha * sigma2 + 2.0 * delta), (alpha * sigma2 + delta) / s)
    t2 = exp_erfc(0.5 * beta * (beta * sigma2 - 2.0 * delta), (beta * sigma2 - delta) / s)
    return n * (t1 + t2)


def crossover(d):
    """Position, alpha and beta of the crossover profile at d."""
    c = CROSS
    n = 0.5 * math.erfc(c["width"] * (c["xcross"] - 1.0 / d))
    te = ZERO + DTT1 * d
    tt = c["zerot"] + c["dtt1t"] * d - c["dtt2t"] / d
    alpha = 1.0 / ((c["alph0t"] - c["alph1t"] / d) * (1.0 - n) + (c["alph0"] + c["alph1"] * d) * n)
    beta = 1.0 / ((c["beta0t"] - c["beta1t"] / d) * (1.0 - n) + (c["beta0"] + c["beta1"] * d) * n)
    return n * te + (1.0 - n) * tt, alpha, beta


def reflections(cross=False):
    dmin = d_min()
    x_min, x_max = DTT1 * dmin, T_MAX
    n = int(A / dmin) + 1
    groups = {}
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if (h, k, l) == (0, 0, 0) or not (h % 2 == k % 2 == l % 2):
                    continue
                d = A / math.sqrt(h * h + k * k + l * l)
                if d < dmin:
                    continue
                key = tuple(sorted((abs(h), abs(k), abs(l)), reverse=True))
                groups[key] = groups.get(key, 0) + 1
    sin_bank = math.sin(math.radians(TWO_THETA_BANK / 2.0))
    peaks = []
    for (h, k, l), mult in groups.items():
        d = A / math.sqrt(h * h + k * k + l * l)
        if cross:
            position, alpha, beta = crossover(d)
        else:
            position = ZERO + DTT1 * d + DTT2 * d * d
            alpha = ALPH0 + ALPH1 / d
            beta = BETA0 + BETA1 / d ** 4
        if position < x_min or position > x_max:
            continue
        intensity = SCALE * mult * structure_factor_squared(h, k, l, d) * sin_bank * d ** 4
        sigma2 = SIG0 + SIG1 * d * d + SIG2 * d ** 4
        peaks.append((position, intensity, alpha, beta, sigma2))
    # The engine keeps the list in increasing time of flight; equal positions in the generator's order.
    peaks.sort(key=lambda p: p[0])
    return peaks


def pattern(cross=False):
    peaks = reflections(cross)
    npts = int(round((T_MAX - T_MIN) / STEP)) + 1
    windows = []
    for pos, _, alpha, beta, sigma2 in peaks:
        h = 2.35482 * math.sqrt(sigma2)
        windows.append((pos, WDT * (h + 1.3862944 / alpha), WDT * (h + 1.3862944 / beta)))
    first, last = point_ranges(windows, T_MIN, STEP, npts)
    values = []
    for i in range(1, npts + 1):
        t = T_MIN + (i - 1) * STEP
        y = B0 + B1 * (t / BKPOS - 1.0)
        if first[i] > 0:
            for pos, intensity, alpha, beta, sigma2 in peaks[first[i] - 1:last[i]]:
                y += intensity * b2b_gauss(t - pos, alpha, beta, sigma2)
        values.append(y)
    return values


# ---- The benchmark job: anglesite on the same bank, some 2000 reflections over 8000 points ----

BENCH_T_MIN, BENCH_NPTS = 3700.0, 8000
BENCH_T_MAX = BENCH_T_MIN + STEP * (BENCH_NPTS - 1)
BENCH_BKPOS = 20000.0
BENCH_SCALE = 1.0
BENCH_GAM1 = 3.0
BENCH_CELL = (8.48, 5.40, 6.96)
B_COH.update({"Pb": 0.9405, "S": 0.2847, "O": 0.5803})
# Site, coordinates, B and occupancy (the site's multiplicity over the general one's, 8).
BENCH_ATOMS = [("Pb", "PB", (0.1879, 0.25, 0.1670), 1.20, 0.5),
               ("S", "S", (0.0633, 0.25, 0.6842), 0.60, 0.5),
               ("O1", "O", (0.9079, 0.25, 0.5953), 1.10, 0.5),
               ("O2", "O", (0.1934, 0.25, 0.5427), 1.30, 0.5),
               ("O3", "O", (0.0811, 0.0272, 0.8086), 1.20, 1.0)]
# The general positions of P n m a (International Tables, No. 62), as (rotation rows, translation).
PNMA = [((1, 1, 1), (0.0, 0.0, 0.0)), ((-1, -1, 1), (0.5, 0.0, 0.5)), ((-1, 1, -1), (0.0, 0.5, 0.0)),
        ((1, -1, -1), (0.5, 0.5, 0.5)), ((-1, -1, -1), (0.0, 0.0, 0.0)), ((1, 1, -1), (0.5, 0.0, 0.5)),
        ((1, -1, 1), (0.0, 0.5, 0.0)), ((-1, 1, 1), (0.5, 0.5, 0.5))]


def bench_d_min():
    x = BENCH_T_MIN / DTT1
    return max(x - 0.05 if x < 0.5 else x - 0.08 if x < 0.6 else x - 0.1 if x < 0.7 else x - 0.15, 0.1)


def bench_f_squared(h, k, l, d):
    re = im = 0.0
    for _, el, xyz, biso, occ in BENCH_ATOMS:
        f = occ * B_COH[el.capitalize()] * math.exp(-biso / (4.0 * d * d))
        for signs, t in PNMA:
            phase = 2.0 * math.pi * sum(hh * (s * x + tt) for hh, s, x, tt in zip((h, k, l), signs, xyz, t))
            re += f * math.cos(phase)
            im += f * math.sin(phase)
    return re * re + im * im


def bench_reflections():
    a, b, c = BENCH_CELL
    dmin = bench_d_min()
    sin_bank = math.sin(math.radians(TWO_THETA_BANK / 2.0))
    peaks = []
    for h in range(0, int(a / dmin) + 1):
        for k in range(0, int(b / dmin) + 1):
            for l in range(0, int(c / dmin) + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                d = 1.0 / math.sqrt((h / a) ** 2 + (k / b) ** 2 + (l / c) ** 2)
                if d < dmin:
                    continue
                position = ZERO + DTT1 * d + DTT2 * d * d
                if position < DTT1 * dmin or position > BENCH_T_MAX:
                    continue
                f2 = bench_f_squared(h, k, l, d)
                if f2 < 1e-10:  # systematically absent
                    continue
                mult = 2 ** sum(1 for i in (h, k, l) if i != 0)
                intensity = BENCH_SCALE * mult * f2 * sin_bank * d ** 4
                peaks.append((position, intensity, ALPH0 + ALPH1 / d, BETA0 + BETA1 / d ** 4,
                              SIG0 + SIG1 * d * d + SIG2 * d ** 4))
    peaks.sort(key=lambda p: p[0])
    return peaks


def bench_pattern():
    peaks = bench_reflections()
    values = []
    for i in range(BENCH_NPTS):
        t = BENCH_T_MIN + i * STEP
        y = B0 + B1 * (t / BENCH_BKPOS - 1.0)
        for pos, intensity, alpha, beta, sigma2 in peaks:
            h = 2.35482 * math.sqrt(sigma2)
            if pos - WDT * (h + 1.3862944 / alpha) <= t <= pos + WDT * (h + 1.3862944 / beta):
                y += intensity * b2b_gauss(t - pos, alpha, beta, sigma2)
        values.append(y)
    return peaks, values


def bench_control(gam1):
    atoms = []
    code = 141
    for label, el, (x, y, z), biso, occ in BENCH_ATOMS:
        free_y = y not in (0.25, 0.75)
        codes = [code, code + 10 if free_y else 0, code + (20 if free_y else 10), code + (30 if free_y else 20)]
        code += 40 if free_y else 30
        atoms.append(f"{label:<7s}{el:<7s}{x:8.5f} {y:8.5f} {z:8.5f} {biso:8.5f} {occ:10.7f}   0   0   0    0\n"
                     + "              " + "".join(f"{c_:9.2f}" for c_ in codes) + "     0.00\n")
    refined = (code - 11) // 10
    title = "PbSO4 anglesite, neutron time of flight, bank 90 deg" + (", with the Lorentzian part" if gam1 else "")
    return f"""{title}
! Generated by tools/engine_fixtures/make_tof_pattern.py bench: do not edit by hand.
NPATT      1  1
W_PAT  1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   1   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
  -1   9   0   0   0   0   0   0   0   0   1   0   0   0
!File names of data(patterns) files
pbso4_tof_bench.dat
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   1   0   0   0   0
!  Bkpos        Wdt    Iabscor for Pattern#  1
   {BENCH_BKPOS:9.3f}    {WDT:4.2f}     0
!NCY  Eps  R_at  R_an  R_pr  R_gl
  15  0.10  1.00  1.00  1.00  1.00
!    TOF-min      <Step>       TOF-max  -> Patt#: 1
   {BENCH_T_MIN:9.4f}     {STEP:8.6f}  {BENCH_T_MAX:10.4f}
!
   {refined:2d}    !Number of refined parameters
!  Zero    Code    Dtt1    Code    Dtt2    Code 2ThetaBank Code MORE ->Patt# 1
  {ZERO:7.5f}  11.00 {DTT1:8.3f}   0.00 {DTT2:8.5f}  21.00  {TWO_THETA_BANK:7.4f}   0.00   0
!   Background coefficients/codes  for Pattern#  1
    {B0:6.3f}     {B1:6.3f}      0.000      0.000      0.000      0.000
    31.00      41.00       0.00       0.00       0.00       0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
PbSO4 anglesite
!
!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More
   5   0   0   0   0   0   0       0.0000   0   0
!
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   0   9   0   0   0
!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
{"".join(atoms)}!-------> Profile Parameters for Pattern #  1
!  Scale        Extinc      Bov      Str1      Str2      Str3   Strain-Model
   {BENCH_SCALE:6.4f}       0.0000   0.00000   0.00000   0.00000   0.00000       0
     51.000      0.000     0.000     0.000     0.000     0.000
!     Sig-2     Sig-1      Sig-0      Xt         Yt         Z1         Zo   Size-Model
   {SIG2:8.6f}  {SIG1:9.6f}   {SIG0:8.6f}   0.000000   0.000000   0.000000   0.000000    0
     61.000     71.000      0.000      0.000      0.000      0.000      0.000
!    Gam-2     Gam-1      Gam-0      LStr      LSiz
   0.000000   {gam1:8.6f}   0.000000   0.000000   0.000000
      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {BENCH_CELL[0]:8.6f}   {BENCH_CELL[1]:8.6f}   {BENCH_CELL[2]:8.6f}  90.000000  90.000000  90.000000
     81.000     91.000    101.000      0.000      0.000      0.000
!  Pref1    Pref2     alph0    beta0    alph1    beta1
  0.00000  0.00000  {ALPH0:7.5f}  {BETA0:7.5f}  {ALPH1:7.5f}  {BETA1:7.5f}
     0.00     0.00     0.00   111.00   121.00   131.00
!  Shp1   CShp1    Shp2   CShp2
  0.00000  0.00  0.00000  0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   {BENCH_T_MIN:8.3f}   {BENCH_T_MAX:9.3f}       1
"""


def write_bench(folder):
    peaks, values = bench_pattern()
    title = ("PbSO4 anglesite, neutron time of flight, bank 90 deg, simulated by "
             "tools/engine_fixtures/make_tof_pattern.py bench")
    with open(os.path.join(folder, "pbso4_tof_bench.dat"), "w") as out:
        out.write(f"{BENCH_T_MIN:.3f} {STEP:.3f} {BENCH_T_MAX:.3f}  {title}\n")
        for i in range(0, len(values), 10):
            out.write("".join(f"{y:12.4f}" for y in values[i:i + 10]) + "\n")
    for name, gam1 in (("pbso4_tof_bench.pcr", 0.0), ("pbso4_tof_bench_lor.pcr", BENCH_GAM1)):
        with open(os.path.join(folder, name), "w") as out:
            out.write(bench_control(gam1))
    print(f"{len(peaks)} reflections, {len(values)} points")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("exact", "noisy", "crossover", "bench"):
        sys.exit(__doc__)
    if sys.argv[1] == "bench":
        write_bench(sys.argv[2])
        return
    values = pattern(sys.argv[1] == "crossover")
    if sys.argv[1] == "noisy":
        rng = random.Random(SEED)
        texts = [f"{poisson(rng, COUNT_FACTOR * y):12d}" for y in values]
        title = TITLE + f" (counted {COUNT_FACTOR:g} times longer, Poisson noise, seed {SEED})"
    else:
        texts = [f"{y:12.4f}" for y in values]
        title = TITLE
        if sys.argv[1] == "crossover":
            title = TITLE.replace("bank 90 deg", "bank 90 deg, epithermal-thermal crossover (profile 10)")
    with open(sys.argv[2], "w") as out:
        out.write(f"{T_MIN:.3f} {STEP:.3f} {T_MAX:.3f}  {title}\n")
        for i in range(0, len(texts), 10):
            out.write("".join(texts[i:i + 10]) + "\n")


if __name__ == "__main__":
    main()
