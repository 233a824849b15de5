#!/usr/bin/env python3
"""Writes a simulated constant-wavelength neutron powder pattern of NaCl in the engine's free format.

The pattern is input for the engine's examples and tests, with known true values, so that a refinement
started elsewhere must come back to them. It is computed here from textbook formulas in double precision,
independently of the engine:

  - reflections of F m -3 m with a = 5.6402 A, multiplicities of m-3m (Friedel pairs counted);
  - F(hkl) summed over the 8 atoms of the conventional cell (Na at 0 0 0, Cl at 1/2 1/2 1/2, plus the
    F-centring translations) with the coherent scattering lengths of the project's element table
    (Na 0.363, Cl 0.9577, in 1e-12 cm) and a Debye-Waller factor exp(-B s^2) per atom, s = sin(theta)/lambda;
  - integrated intensity I = Scale x multiplicity x LP x |F|^2, LP = 1 / (2 sin^2(theta) cos(theta));
  - a pseudo-Voigt of unit area with the Thompson-Cox-Hastings widths
    HG^2 = U tan^2(theta) + V tan(theta) + W and HL = X tan(theta) + Y / cos(theta),
    centred at 2theta + Zero;
  - background b0 + b1 t with t = 2theta / 80 - 1, or with the option "poly12" the twelve-term polynomial
    b1 + b2 t + b3 t^2 + b10 / 2theta (the other terms 0), or with "points" the straight lines between the
    background points (2theta, height) of POINTS, or with "file" FILE_SCALE x bac(2theta) + FILE_OFFSET from the
    background file bac(2theta) = 100 + 20 cos(2theta / 15), written beside the pattern as OUTPUT with ".bac";
    with "chebychev" the series sum CHEBYCHEV[n] cos(n acos(u)), u = 2 (2theta - 77.5) / 135 from -1 at Thmin to 1
    at Thmax; with "cosine" the series sum COSINE[j] cos(j 2theta) (2theta in degrees); with "debye" the linear
    background plus sum c_j sin(Q r_j) / (Q r_j) of DEBYE = (c_j, r_j), Q = 4 pi sin(theta) / lambda; with
    "profiles" the linear background plus 0.7 p1 + 1.3 p2 (PROFILES) of the two additional background profiles
    p1(2theta) = 40 exp(-((2theta - 40) / 20)^2) and p2(2theta) = 20 + 10 sin(2theta / 12), written beside the
    pattern as nacl_bp1.bac and nacl_bp2.bac; with "file_profiles" the "file" background plus the same two
    profiles, the background file written as with "file" and the profiles as with "profiles";
  - with the option "irf" the peaks carry an instrumental share as well: HG^2 = (U + Ui) tan^2(theta) +
    (V + Vi) tan(theta) + (W + Wi) and HL = (X + Xi) tan(theta) + (Y + Yi) / cos(theta); the instrument is written
    beside the pattern twice, as the keyword resolution file OUTPUT with "_res1.irf" (Ui..Yi) and as the table
    OUTPUT with "_res4.irf" (the instrument's HG and HL sampled every 0.5 degrees over the range and beyond);
  - with the option "electron" the atoms scatter electrons: f(s) = 0.023934 (Z - fx(s)) / s^2 (the Mott-Bethe
    relation, in A), fx(s) = sum a_i exp(-b_i s^2) + c from the X-ray coefficients of the project's form-factor
    table (keys "na" and "cl", the species the control file names), with the Debye-Waller factor as above, the
    scale ELECTRON_SCALE and the linear background; wavelength, range and widths stay those of the neutron pattern,
    so that the two patterns differ in their scattering factors alone.

Two cut rules are the engine's own, so that the engine can reproduce the file exactly:
  - a reflection enters only when sin(theta)/lambda lies between s_min = max(sin((Thmin - w_lo)/2)/lambda, 0.001)
    and s_max = sin(min((Thmax + w)/2, 1.56207 rad)) / lambda, and its position lies between Thmin - w_lo and
    min(Thmax + w, 179), where the margins w = 2 Wdt H(Thmax/2) and w_lo = 2 Wdt H(Thmin/2) use the TCH widths at
    each end of the range: every peak whose window reaches a point of the range is in the list, at both ends;
  - a peak contributes to a point only while (delta / H)^2 <= Wdt^2 (H the TCH width of the peak);
  - the margin w takes the sample's widths alone, also for the option "irf";
  - with the option "pearson7" (nacl_n_pearson7.dat) the peaks are Pearson VII functions of unit area,
    C / H (1 + 4 (2^(1/m) - 1) (delta / H)^2)^(-m), C = 2 Gamma(m) sqrt(2^(1/m) - 1) / (sqrt(pi) Gamma(m - 1/2)),
    of FWHM H = HG alone and exponent m = M0 + 100 MX / 2theta_h (2theta_h in degrees, without the zero);
  - with the option "split" (nacl_n_split.dat) the peaks are split pseudo-Voigts: left of the peak the FWHM HG and
    eta = ETA0 + EX 2theta_h, right of it the FWHM HR, HR^2 = Ur tan^2(theta) + Vr tan(theta) + Wr, and
    eta_R = ETAR0 + EXR 2theta_h; each half is the half of a unit-height pseudo-Voigt, and the whole is divided by
    its exact area (H (pi eta / 2 + (1 - eta) sqrt(pi / ln 2) / 2) + the same of the right half) / 2;
    the cut uses the FWHM of the half the point lies in;
  - with the option "triple" (nacl_n_triple.dat) the peaks are three pseudo-Voigts of unit area, FWHM HG and mixing
    TRIPLE_ETA: weights w1 = TRIPLE_W1 at delta + d, 1 - w1 - w2 at delta and w2 = TRIPLE_W2 + TRIPLE_DL tan(theta) at
    delta - d, d = TRIPLE_SL x 57.29578 tan(theta) degrees; the cut uses the centre's delta.

  - with the option "axial" (nacl_n_axial_asym.dat) the peaks are pseudo-Voigts of FWHM H, H^2 = U tan^2(theta) +
    V tan(theta) + W, and mixing AX_ETA, convoluted below 2theta_h = AX_LIMIT with the axial-divergence weight of
    finite source and detector heights (Finger, Cox and Jephcoat, J. Appl. Cryst. 27, 892, 1994) of the ratios
    S/L = AX_SL and H/L = AX_DL: over the ray angles 2phi from 2phi_min, cos 2phi_min = cos 2theta0
    sqrt(1 + (S/L + H/L)^2), to the peak 2theta0 (with the zero), the weight is (S/L + H/L - h) / (h cos 2phi)
    before the inflection, cos 2phi_infl = cos 2theta0 sqrt(1 + (S/L - H/L)^2), and 2 min(S/L, H/L) / (h cos 2phi)
    after it, h = sqrt(cos^2 2phi / cos^2 2theta0 - 1); the integral is taken in u, 2phi = 2theta0 - u^2, by
    Gauss-Legendre rules of 200 points on each side of the inflection, and divided by the weight's own integral;
    the cut is that of the pseudo-Voigt, (delta / H)^2 <= Wdt^2.
With "hkl" it writes instead the reflection file of the phase (title, header, then h k l multiplicity per line,
one line per reflection of F m -3 m up to 2theta = 179 degrees), the list that the engine generates itself.

Usage: make_nacl_pattern.py exact OUTPUT [BACKGROUND]   the noise-free pattern (nacl_n.dat)
       make_nacl_pattern.py hkl OUTPUT                  the reflection file (nacl_n.hkl)
       make_nacl_pattern.py noisy OUTPUT                the same with Poisson noise from a fixed seed
BACKGROUND: "poly12" (nacl_n_poly12.dat), "points" (nacl_n_points.dat), "file" (nacl_n_file.dat and .bac),
"chebychev", "cosine", "debye" or "profiles" (nacl_n_chebychev.dat, nacl_n_cosine.dat, nacl_n_debye.dat,
nacl_n_profiles.dat with nacl_bp1.bac and nacl_bp2.bac); "electron" (nacl_e.dat) the linear background with electron
scattering factors;
the linear background when absent; "irf" (nacl_n_irf.dat and its two resolution files) the linear background with
the instrumental widths; "pearson7" (nacl_n_pearson7.dat) the linear background with Pearson VII peaks; "split"
and "triple" (nacl_n_split.dat, nacl_n_triple.dat) the linear background with split and three-component
pseudo-Voigt peaks; "axial" (nacl_n_axial_asym.dat, run with /usr/bin/python3 for numpy's Gauss-Legendre rules)
the linear background with axial-divergence pseudo-Voigt peaks.
"""
import math
import os
import random
import sys

# True values of the simulation.
A = 5.6402
ZERO = 0.020
B0, B1 = 100.0, -10.0
POLY12 = {1: 100.0, 2: -10.0, 3: 5.0, 10: 200.0}
FILE_SCALE, FILE_OFFSET = 1.2, 5.0
CHEBYCHEV = [100.0, -10.0, 5.0, -3.0, 2.0, -1.0]
COSINE = [100.0, 10.0, -6.0, 4.0, -2.0, 1.0]
DEBYE = [(40.0, 2.8), (-25.0, 3.9)]
PROFILES = [0.7, 1.3]
POINTS = [(10.0, 112.0), (35.0, 104.0), (60.0, 98.0), (90.0, 101.0), (120.0, 95.0), (145.0, 90.0)]
BISO = {"Na": 1.60, "Cl": 1.10}
SCALE = 2.5
U, V, W, X, Y = 0.10, -0.15, 0.10, 0.0, 0.03
# The exponent of the option "pearson7".
M0, MX = 0.95, 0.15
# The two halves of the option "split".
ETA0, EX = 0.30, 0.002
UR, VR, WR, ETAR0, EXR = 0.16, -0.20, 0.12, 0.45, 0.001
# The three components of the option "triple".
TRIPLE_ETA, TRIPLE_W1, TRIPLE_W2, TRIPLE_SL, TRIPLE_DL = 0.40, 0.15, 0.08, 0.003, 0.002
# The axial divergence of the option "axial": mixing, S/L, H/L and the angle above which peaks are symmetric.
AX_ETA, AX_SL, AX_DL, AX_LIMIT = 0.5, 0.025, 0.015, 80.0
# The instrument of the option "irf".
UI, VI, WI, XI, YI = 0.02, -0.03, 0.03, 0.01, 0.02

# Instrument and range, as in the control file nacl_n.pcr.
LAMBDA = 1.54
WDT = 8.0
T_MIN, STEP, T_MAX = 10.0, 0.05, 145.0

# Coherent scattering lengths (1e-12 cm) of the project's element table.
B_COH = {"Na": 0.363, "Cl": 0.9577}
# X-ray form-factor coefficients (a1..a4, b1..b4, c) and atomic numbers of the project's form-factor table, for the
# option "electron", and the scale of that pattern.
XRAY_FF = {"Na": (11, (4.7626, 3.1736, 1.2674, 1.1128), (3.285, 8.8422, 0.3136, 129.424), 0.676),
           "Cl": (17, (11.4604, 7.1964, 6.2556, 1.6455), (0.0104, 1.1662, 18.5194, 47.7784), -9.5574)}
ELECTRON_SCALE = 0.15
ELECTRONS = False  # set by the option "electron"
CENTRING = [(0.0, 0.0, 0.0), (0.0, 0.5, 0.5), (0.5, 0.0, 0.5), (0.5, 0.5, 0.0)]
SITES = [("Na", (0.0, 0.0, 0.0)), ("Cl", (0.5, 0.5, 0.5))]
ATOMS = [(el, tuple((x + t) % 1.0 for x, t in zip(pos, tr))) for el, pos in SITES for tr in CENTRING]

SEED = 20261219
TITLE = "NaCl, neutron 1.54 A, simulated by tools/engine_fixtures/make_nacl_pattern.py"
ELECTRON_TITLE = "NaCl, electrons (Mott-Bethe factors) at 1.54 A, simulated by tools/engine_fixtures/make_nacl_pattern.py"


def tch(hg, hl):
    """Thompson-Cox-Hastings full width and mixing of the pseudo-Voigt."""
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / h if h > 0.0 else 0.0
    eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q**3
    return h, eta


INSTRUMENT = False  # set by the option "irf"
PEARSON = False  # set by the option "pearson7"
SHAPE = ""  # "split" or "triple", set by those options


def instrument_widths(theta):
    """The instrument's HG and HL."""
    t = math.tan(theta)
    hg2 = UI * t * t + VI * t + WI
    return (math.sqrt(hg2) if hg2 > 0.0 else 0.0), XI * t + YI / math.cos(theta)


def widths(theta, instrument=None):
    if instrument is None:
        instrument = INSTRUMENT
    t = math.tan(theta)
    hg2 = U * t * t + V * t + W
    hl = X * t + Y / math.cos(theta)
    if instrument:
        hg2 += UI * t * t + VI * t + WI
        hl += XI * t + YI / math.cos(theta)
    hg = math.sqrt(hg2) if hg2 > 0.0 else 0.0
    if PEARSON:
        return hg, M0 + 100.0 * MX / math.degrees(2.0 * theta)
    if SHAPE == "axial":
        return hg, AX_ETA
    if SHAPE:
        return hg, 0.0
    return tch(hg, hl)


def mott_bethe(el, s):
    """Electron scattering factor (A) from the X-ray form factor of the element."""
    z, a, b, c = XRAY_FF[el]
    fx = sum(ai * math.exp(-bi * s * s) for ai, bi in zip(a, b)) + c
    return 0.023934 * (z - fx) / (s * s)


def structure_factor_squared(h, k, l, s):
    re = im = 0.0
    for el, (x, y, z) in ATOMS:
        f = (mott_bethe(el, s) if ELECTRONS else B_COH[el]) * math.exp(-BISO[el] * s * s)
        phase = 2.0 * math.pi * (h * x + k * y + l * z)
        re += f * math.cos(phase)
        im += f * math.sin(phase)
    return re * re + im * im


def margin(two_theta):
    """Twice the window of a peak at two_theta (degrees), from the sample's widths: how far the list reaches beyond
    that end of the range."""
    h, _ = widths(math.radians(min(max(two_theta, 0.0), 179.0) / 2.0), False)
    return h * WDT * 2.0


def limits():
    w_low, w = margin(T_MIN), margin(T_MAX)
    s_min = max(math.sin(math.radians(max(T_MIN - w_low, 0.0) / 2.0)) / LAMBDA, 0.001)
    s_max = math.sin(min(math.radians((T_MAX + w) / 2.0), 1.56207)) / LAMBDA
    return s_min, s_max, max(T_MIN - w_low, 0.0), min(T_MAX + w, 179.0)


def reflections():
    s_min, s_max, x_min, x_max = limits()
    n = int(2.0 * A * s_max) + 1
    groups = {}
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if (h, k, l) == (0, 0, 0) or not (h % 2 == k % 2 == l % 2):
                    continue
                s = math.sqrt(h * h + k * k + l * l) / (2.0 * A)
                if s < s_min or s > s_max:
                    continue
                key = tuple(sorted((abs(h), abs(k), abs(l)), reverse=True))
                groups[key] = groups.get(key, 0) + 1
    peaks = []
    for (h, k, l), mult in sorted(groups.items()):
        s = math.sqrt(h * h + k * k + l * l) / (2.0 * A)
        sin_t = s * LAMBDA
        if sin_t * sin_t >= 1.0:
            continue
        theta = math.asin(sin_t)
        position = math.degrees(2.0 * theta) + ZERO
        if position < x_min or position > x_max:
            continue
        lp = 1.0 / (2.0 * sin_t * sin_t * math.cos(theta))
        intensity = (ELECTRON_SCALE if ELECTRONS else SCALE) * mult * lp * structure_factor_squared(h, k, l, s)
        fwhm, eta = widths(theta)
        peaks.append((position, intensity, fwhm, eta))
    return peaks


def pseudo_voigt(dx, fwhm, eta):
    x2 = (dx / fwhm) ** 2
    lorentz = 2.0 / (math.pi * fwhm) / (1.0 + 4.0 * x2)
    gauss = 2.0 * math.sqrt(math.log(2.0) / math.pi) / fwhm * math.exp(-4.0 * math.log(2.0) * x2)
    return eta * lorentz + (1.0 - eta) * gauss


def pearson_vii(dx, fwhm, m):
    f2 = 2.0 ** (1.0 / m) - 1.0
    c = 2.0 * math.exp(math.lgamma(m) - math.lgamma(m - 0.5)) * math.sqrt(f2) / math.sqrt(math.pi)
    return c / fwhm * (1.0 + 4.0 * f2 * (dx / fwhm) ** 2) ** (-m)


def background_file(x):
    return 100.0 + 20.0 * math.cos(x / 15.0)


def background_profiles(x):
    return [40.0 * math.exp(-((x - 40.0) / 20.0) ** 2), 20.0 + 10.0 * math.sin(x / 12.0)]


def background(x, kind):
    t = x / 80.0 - 1.0
    if kind == "file":
        return FILE_SCALE * background_file(x) + FILE_OFFSET
    if kind == "file_profiles":
        return FILE_SCALE * background_file(x) + FILE_OFFSET + sum(
            c * p for c, p in zip(PROFILES, background_profiles(x)))
    if kind == "poly12":
        return sum(b * (t ** (m - 1) if m <= 9 else 1.0 / x ** (m - 9)) for m, b in POLY12.items())
    if kind == "chebychev":
        u = max(-1.0, min(1.0, 2.0 * (x - (T_MIN + T_MAX) / 2.0) / (T_MAX - T_MIN)))
        return sum(c * math.cos(n * math.acos(u)) for n, c in enumerate(CHEBYCHEV))
    if kind == "cosine":
        return sum(c * math.cos(math.radians(j * x)) for j, c in enumerate(COSINE))
    if kind == "debye":
        q = 4.0 * math.pi * math.sin(math.radians(x / 2.0)) / LAMBDA
        return B0 + B1 * t + sum(c * math.sin(q * r) / (q * r) for c, r in DEBYE)
    if kind == "profiles":
        return B0 + B1 * t + sum(c * p for c, p in zip(PROFILES, background_profiles(x)))
    if kind == "points":
        for (x0, y0), (x1, y1) in zip(POINTS, POINTS[1:]):
            if x0 <= x <= x1:
                return y0 + (x - x0) * (y1 - y0) / (x1 - x0)
        return POINTS[0][1] if x < POINTS[0][0] else POINTS[-1][1]
    return B0 + B1 * t


def unit_height_pseudo_voigt(dx, fwhm, eta):
    x2 = (dx / fwhm) ** 2
    return eta / (1.0 + 4.0 * x2) + (1.0 - eta) * math.exp(-4.0 * math.log(2.0) * x2)


def split_peak(dx, theta, two_theta):
    """The split pseudo-Voigt of unit area at offset dx, or None beyond the cut of its half."""
    t = math.tan(theta)
    hl, _ = widths(theta)
    hr = math.sqrt(UR * t * t + VR * t + WR)
    eta_l, eta_r = ETA0 + EX * two_theta, ETAR0 + EXR * two_theta
    h, eta = (hl, eta_l) if dx <= 0.0 else (hr, eta_r)
    if (dx / h) ** 2 > WDT * WDT:
        return None

    def half_area(w, e):
        return w * (math.pi * e / 2.0 + (1.0 - e) * math.sqrt(math.pi / math.log(2.0)) / 2.0) / 2.0

    return unit_height_pseudo_voigt(dx, h, eta) / (half_area(hl, eta_l) + half_area(hr, eta_r))


def triple_peak(dx, theta):
    t = math.tan(theta)
    h, _ = widths(theta)
    d = TRIPLE_SL * 57.29578 * t
    w1, w2 = TRIPLE_W1, TRIPLE_W2 + TRIPLE_DL * t
    return (w1 * pseudo_voigt(dx + d, h, TRIPLE_ETA) + (1.0 - w1 - w2) * pseudo_voigt(dx, h, TRIPLE_ETA)
            + w2 * pseudo_voigt(dx - d, h, TRIPLE_ETA))


def axial_peak(pos, fwhm, eta):
    """The pseudo-Voigt at pos convoluted with the axial-divergence weight: the ray angles and their weights."""
    from numpy.polynomial.legendre import leggauss
    nodes, weights = leggauss(200)
    s, d = AX_SL, AX_DL
    c0 = math.cos(math.radians(pos))
    phi_min = math.degrees(math.acos(c0 * math.sqrt(1.0 + (s + d) ** 2)))
    phi_infl = math.degrees(math.acos(c0 * math.sqrt(1.0 + (s - d) ** 2)))
    u_min, u_infl = math.sqrt(pos - phi_min), math.sqrt(pos - phi_infl)
    rays = []
    for a, b in ((0.0, u_infl), (u_infl, u_min)):
        for x, w in zip(nodes, weights):
            u = 0.5 * (a + b) + 0.5 * (b - a) * float(x)
            phi = pos - u * u
            c = math.cos(math.radians(phi))
            h = math.sqrt(max(c * c / (c0 * c0) - 1.0, 1e-300))
            weight = (2.0 * min(s, d) if phi > phi_infl else s + d - h) / (h * c)
            rays.append((phi, float(w) * 0.5 * (b - a) * 2.0 * u * weight))
    total = sum(w for _, w in rays)
    return [(phi, w / total) for phi, w in rays]


def pattern(kind):
    peaks = reflections()
    npts = int(round((T_MAX - T_MIN) / STEP)) + 1
    rays = {pos: axial_peak(pos, fwhm, eta) for pos, _, fwhm, eta in peaks
            if SHAPE == "axial" and pos - ZERO <= AX_LIMIT}
    values = []
    for i in range(npts):
        x = T_MIN + i * STEP
        y = background(x, kind)
        for pos, intensity, fwhm, eta in peaks:
            dx = x - pos
            if pos in rays:
                if (dx / fwhm) ** 2 <= WDT * WDT:
                    y += intensity * sum(w * pseudo_voigt(x - phi, fwhm, eta) for phi, w in rays[pos])
                continue
            if SHAPE in ("split", "triple"):
                two_theta = pos - ZERO
                theta = math.radians(two_theta / 2.0)
                if SHAPE == "split":
                    v = split_peak(dx, theta, two_theta)
                    if v is not None:
                        y += intensity * v
                elif (dx / fwhm) ** 2 <= WDT * WDT:
                    y += intensity * triple_peak(dx, theta)
                continue
            if (dx / fwhm) ** 2 <= WDT * WDT:
                y += intensity * (pearson_vii(dx, fwhm, eta) if PEARSON else pseudo_voigt(dx, fwhm, eta))
        values.append(y)
    return values


def summed_peaks(peaks, background_kind="linear"):
    """Counts at every point of T_MIN..T_MAX by STEP: the background and each peak (position, value, fwhm, eta),
    a pseudo-Voigt within the cut of WDT widths."""
    npts = int(round((T_MAX - T_MIN) / STEP)) + 1
    values = []
    for i in range(npts):
        x = T_MIN + i * STEP
        y = background(x, background_kind)
        for pos, value, fwhm, eta in peaks:
            dx = x - pos
            if (dx / fwhm) ** 2 <= WDT * WDT:
                y += value * pseudo_voigt(dx, fwhm, eta)
        values.append(y)
    return values


def write_free_format(path, title, texts):
    """The free-format data file: the range line with its title, then ten counts a line."""
    with open(path, "w") as out:
        out.write(f"{T_MIN:.3f} {STEP:.3f} {T_MAX:.3f}  {title}\n")
        for i in range(0, len(texts), 10):
            out.write("".join(texts[i:i + 10]) + "\n")


def poisson(rng, mean):
    """Exact Poisson draw: a sum of Knuth draws of means at most 20 (sums of Poisson counts are Poisson)."""
    total = 0
    while mean > 0.0:
        part = min(mean, 20.0)
        mean -= part
        limit, k, p = math.exp(-part), 0, rng.random()
        while p > limit:
            k += 1
            p *= rng.random()
        total += k
    return total


def write_resolution_files(stem):
    with open(stem + "_res1.irf", "w") as out:
        out.write("Instrument of the NaCl pattern, written by tools/engine_fixtures/make_nacl_pattern.py\n")
        out.write(f"WAVE {LAMBDA:.5f} {LAMBDA:.5f} 0.0\n")
        out.write(f"THRG {T_MIN:.3f} {STEP:.3f} {T_MAX:.3f}\n")
        out.write(f"{UI:10.5f}{VI:10.5f}{WI:10.5f}{XI:10.5f}{YI:10.5f}{0.0:10.5f}\n")
    rows = [T_MIN - 5.0 + 0.5 * i for i in range(int(round((T_MAX - T_MIN + 10.0) / 0.5)) + 1)]
    with open(stem + "_res4.irf", "w") as out:
        out.write("Instrument table of the NaCl pattern, written by tools/engine_fixtures/make_nacl_pattern.py\n")
        out.write(f"WAVE {LAMBDA:.5f} {LAMBDA:.5f} 0.0\n")
        out.write(f"{len(rows)}\n")
        for x in rows:
            hg, hl = instrument_widths(math.radians(x / 2.0))
            out.write(f"{x:8.2f}{hg:12.7f}{hl:12.7f}\n")


def write_reflection_file(path):
    n = int(2.0 * A / LAMBDA) + 1
    groups = {}
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if (h, k, l) == (0, 0, 0) or not (h % 2 == k % 2 == l % 2):
                    continue
                s = math.sqrt(h * h + k * k + l * l) / (2.0 * A)
                if s * LAMBDA >= math.sin(math.radians(89.5)):
                    continue
                key = tuple(sorted((abs(h), abs(k), abs(l)), reverse=True))
                groups[key] = groups.get(key, 0) + 1
    with open(path, "w") as out:
        out.write("NaCl reflections, written by tools/engine_fixtures/make_nacl_pattern.py\n")
        out.write("   h   k   l mult\n")
        for (h, k, l), mult in sorted(groups.items(), key=lambda e: (e[0][0] ** 2 + e[0][1] ** 2 + e[0][2] ** 2, e[0])):
            out.write(f"{h:4d}{k:4d}{l:4d}{mult:5d}\n")


def main():
    global INSTRUMENT, ELECTRONS, PEARSON, SHAPE
    if len(sys.argv) == 3 and sys.argv[1] == "hkl":
        write_reflection_file(sys.argv[2])
        return
    kind = sys.argv[3] if len(sys.argv) == 4 else "linear"
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("exact", "noisy") or kind not in ("linear", "poly12",
                                                                                          "points", "file", "irf", "chebychev",
                                                                                          "cosine", "debye",
                                                                                          "profiles", "file_profiles",
                                                                                          "electron", "pearson7",
                                                                                          "split", "triple", "axial"):
        sys.exit(__doc__)
    if kind != "linear" and sys.argv[1] == "noisy":
        sys.exit(__doc__)
    INSTRUMENT = kind == "irf"
    ELECTRONS = kind == "electron"
    PEARSON = kind == "pearson7"
    SHAPE = kind if kind in ("split", "triple", "axial") else ""
    values = pattern("linear" if ELECTRONS or PEARSON or SHAPE else kind)
    if sys.argv[1] == "noisy":
        rng = random.Random(SEED)
        texts = [f"{poisson(rng, y):12d}" for y in values]
        title = TITLE + f" (Poisson noise, seed {SEED})"
    else:
        texts = [f"{y:12.4f}" for y in values]
        title = TITLE if kind == "linear" else (f"{TITLE} (instrumental widths)" if kind == "irf"
                                                else ELECTRON_TITLE if ELECTRONS
                                                else f"{TITLE} (Pearson VII peaks)" if PEARSON
                                                else f"{TITLE} (split pseudo-Voigt peaks)" if SHAPE == "split"
                                                else f"{TITLE} (three-component pseudo-Voigt peaks)" if SHAPE
                                                == "triple"
                                                else f"{TITLE} (axial-divergence pseudo-Voigt peaks)" if SHAPE
                                                == "axial"
                                                else f"{TITLE} ({kind} background)")
    with open(sys.argv[2], "w") as out:
        out.write(f"{T_MIN:.3f} {STEP:.3f} {T_MAX:.3f}  {title}\n")
        for i in range(0, len(texts), 10):
            out.write("".join(texts[i:i + 10]) + "\n")
    if kind == "irf":
        write_resolution_files(sys.argv[2][:-4])
    if kind in ("profiles", "file_profiles"):
        npts = len(values)
        for k in range(2):
            col = [f"{background_profiles(T_MIN + i * STEP)[k]:12.5f}" for i in range(npts)]
            path = os.path.join(os.path.dirname(os.path.abspath(sys.argv[2])), f"nacl_bp{k + 1}.bac")
            with open(path, "w") as out:
                out.write(f"Additional background profile {k + 1} of {TITLE}\n")
                for i in range(0, npts, 10):
                    out.write("".join(col[i:i + 10]) + "\n")
    if kind in ("file", "file_profiles"):
        npts = len(values)
        bac = [f"{background_file(T_MIN + i * STEP):12.4f}" for i in range(npts)]
        with open(sys.argv[2][:-4] + ".bac", "w") as out:
            out.write(f"Background of {TITLE}\n")
            for i in range(0, npts, 10):
                out.write("".join(bac[i:i + 10]) + "\n")


if __name__ == "__main__":
    main()
