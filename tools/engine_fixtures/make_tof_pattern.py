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
"""
import math
import os
import random
import sys

# The same counting noise as the constant-wavelength patterns.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nacl_pattern import poisson  # noqa: E402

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
    first = [0] * (npts + 1)
    last = [0] * (npts + 1)
    for k, (pos, _, alpha, beta, sigma2) in enumerate(peaks, start=1):
        h = 2.35482 * math.sqrt(sigma2)
        low = WDT * (h + 1.3862944 / alpha)
        high = WDT * (h + 1.3862944 / beta)
        i1 = int((pos - low - T_MIN) / STEP + 1.5)
        i2 = int((pos + high - T_MIN) / STEP + 1.5)
        i1 = min(max(i1, 1), npts)
        i2 = min(i2, npts)
        for i in range(i1, i2 + 1):
            last[i] = k
            if first[i] == 0:
                first[i] = k
    for i in range(1, npts + 1):
        if first[i] >= 2:
            first[i] = 1
            break
    values = []
    for i in range(1, npts + 1):
        t = T_MIN + (i - 1) * STEP
        y = B0 + B1 * (t / BKPOS - 1.0)
        if first[i] > 0:
            for pos, intensity, alpha, beta, sigma2 in peaks[first[i] - 1:last[i]]:
                y += intensity * b2b_gauss(t - pos, alpha, beta, sigma2)
        values.append(y)
    return values


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("exact", "noisy", "crossover"):
        sys.exit(__doc__)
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
