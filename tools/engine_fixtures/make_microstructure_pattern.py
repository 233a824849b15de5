#!/usr/bin/python3
"""Writes a simulated X-ray powder pattern of rutile TiO2 with anisotropic strain and size broadening.

The pattern is input for the engine's microstructure tests, with known true values, so that a refinement started
off them must come back to them. Every formula is written here in double precision, independently of the engine:

  - rutile, P 42/m n m, a = 4.594, c = 2.959; Ti at 0 0 0 (2a), O at u u 0 (4f), u = 0.3048; Biso Ti 0.50, O 0.70;
  - structure factors from python3-cctbx (the International Tables 1992 form factors, it1992, the table the
    project's X-ray coefficients come from, and the f', f'' of the project's dispersion table at Cu K-alpha: Ti
    0.189, 1.807 and O 0.047, 0.032, the suite's own row), multiplicities of the Laue class 4/mmm with the Friedel
    pairs counted;
  - integrated intensity Scale x multiplicity x LP x |F|^2 with LP = 1 / (2 sin^2(theta) cos(theta)) (no
    monochromator, Cthm 0);
  - the quartic strain of Laue class 4/mmm:
        S = 8 ln 2 (180/pi)^2 1e-8 (S400 (h^4 + k^4) + S004 l^4 + S220 h^2 k^2 + S202 (h^2 + k^2) l^2) / q^2,
    q = 1/d^2, in HG^2 = U tan^2 + V tan + W + S tan^2 (degrees^2);
  - the spherical-harmonic size broadening of Laue class 4/m, with the coefficients of the two sine functions 0
    (the functions invariant under 4/mmm):
        Fs = (360/pi^2) 1e-3 lambda (z1 + z2 P2 + z3 P4 + z4 c4 + z6 P6 + z7 0.81675 c4 (11 z^2 - 1)),
    P2, P4, P6 the Legendre polynomials of z, c4 = x^4 - 6 x^2 y^2 + y^4, (x, y, z) the unit scattering vector in
    the reciprocal Cartesian frame (x along a*, z along c*), in HL = X tan + (Y + Fs) / cos;
  - optionally ("shift") the 4/mmm quartic peak shift, in degrees of 2theta:
        Sh = 0.02 tan(theta) / q (D200 (h^2 + k^2) + D002 l^2 + D400 (h^4 + k^4) + D004 l^4 + D220 h^2 k^2
             + D202 (h^2 + k^2) l^2);
  - optionally ("special") two special reflections of their own widths and shift, the others with the
    instrument's widths alone: HG^2 + D-HG^2, HL + D-HL and the position 2theta + Shift (of every reflection of
    the form, as the engine keys them by their indices);
  - a pseudo-Voigt of unit area with the Thompson-Cox-Hastings full width and mixing of HG and HL, centred at
    2theta + Sh; the background b0 + b1 t, t = 2theta / 80 - 1, of make_nacl_pattern.py.

The cut rules are the engine's own, so that the engine can reproduce the file exactly: a reflection enters while
sin(theta)/lambda lies between max(sin(Thmin/2)/lambda, 0.001) and sin(min((Thmax + w)/2, 1.56207 rad))/lambda and
its position between Thmin and min(Thmax + w, 179), w = 2 Wdt H(Thmax/4) with the instrument's widths alone; a
peak adds to a point while (delta / H)^2 <= Wdt^2.

The time-of-flight mode ("tof") puts the same phase on a neutron bank at 2theta 90 degrees, with the calibration
and the Gaussian widths of make_tof_pattern.py, the pseudo-Voigt profile (7) and the three models in one job, in
the bank's units (d in A, times of flight in microseconds):
  - scattering lengths of the project's element table (Ti -0.3438, O 0.5803, in 1e-12 cm), exp(-B / (4 d^2)) per
    atom, F summed over the eight atoms of the cell (Ti 2a: 0 0 0, 1/2 1/2 1/2; O 4f: u u 0, -u -u 0,
    1/2+u 1/2-u 1/2, 1/2-u 1/2+u 1/2);
  - integrated intensity Scale x multiplicity x |F|^2 x sin(theta_bank) d^4;
  - the position Zero + Dtt1 d + Dtt2 d^2 + Sh, with the quartic shifts of 4/mmm (the quadratic ones 0):
        Sh = -0.01 d Dtt1 / q (D400 (h^4 + k^4) + D004 l^4 + D220 h^2 k^2 + D202 (h^2 + k^2) l^2);
  - sigma^2 = Sig-0 + d^2 (Sig-1 + Sig-2 d^2 + S), S = 2.5e-9 Dtt1^2 x the quartic strain form / q^2;
  - gamma = d^2 Fs, Fs = 0.00063661975 Dtt1 x the harmonic sum of the size model;
  - the pseudo-Voigt of the Thompson-Cox-Hastings width of HG = 2.35482 sigma and gamma; a reflection enters with
    d >= dmin (dmin = Thmin / Dtt1 - 0.08, the generator's rule for 0.5 <= x < 0.6) and its position between
    Dtt1 dmin and Thmax, and marks the points from trunc((T - Wdt H - Thmin) / Step + 1.5) to
    trunc((T + Wdt H - Thmin) / Step + 1.5); each point sums the reflections from the lowest to the highest index
    that marks it, and the first point whose lowest index is 2 or more takes its range from reflection 1 (the
    engine's point ranges, as in make_tof_pattern.py).

The energy-dispersive mode ("edx") puts the phase on the energy scale of make_edx_pattern.py (Zero 0.03, StE1 62,
StE2 -0.05 keV, its U, V, W, X, Y), from 15 to 100 keV, with the three models:
  - X-ray structure factors from cctbx (it1992) with the fixed f', f'' that the engine's dispersion table gives an
    energy pattern (Ti 0.2480, 0.4460 and O 0.0080, 0.0060: its listing prints them beside the coefficients);
  - integrated intensity Scale x multiplicity x |F|^2 x d^2;
  - the position Zero + Eo + StE2 / d^2 + Sh, Eo = StE1 / d, with the quartic shifts of 4/mmm:
        Sh = 0.005 StE1 d (D400 (h^4 + k^4) + D004 l^4 + D220 h^2 k^2 + D202 (h^2 + k^2) l^2)
    (the energy constant over the position factor 1/d);
  - HG^2 = U Eo^2 + V Eo + W + S Eo^2, S = 1.0e-8 StE1 x the quartic strain form / q^2;
  - HL = X Eo + Y + Fs, Fs = 0.00063661975 StE1 x the harmonic sum;
  - the pseudo-Voigt of the TCH width and mixing; the cut rules of make_edx_pattern.py (every reflection whose
    window, Wdt H on each side of its position, reaches a point of the range; each point summing the reflections
    of its range where ((x - E) / H)^2 <= Wdt^2).

Usage: /usr/bin/python3 make_microstructure_pattern.py strain|shift|special|tof|edx OUTPUT.dat REFERENCE.txt
REFERENCE lists the true values of the refined parameters.
"""
import math
import sys

from cctbx import crystal, miller, xray
import cctbx.eltbx.xray_scattering  # noqa: F401

sys.path.insert(0, __file__.rsplit("/", 1)[0])
import make_nacl_pattern as P  # noqa: E402
from point_ranges import point_ranges  # noqa: E402

A, C = 4.594, 2.959
U_O = 0.3048
BISO = {"Ti": 0.50, "O": 0.70}
DISPERSION = {"Ti": (0.189, 1.807), "O": (0.047, 0.032)}
LAMBDA = 1.5406
T_MIN, STEP, T_MAX = 15.0, 0.02, 140.0
WDT = 8.0
SCALE = 0.4
U, V, W, X, Y = 0.0040, -0.0020, 0.0030, 0.0, 0.0
STRAIN = {"S400": 0.30, "S004": 1.20, "S220": -0.20, "S202": 0.50}
SIZE = {"z1": 0.50, "z2": 0.15, "z3": -0.08, "z4": 0.10, "z6": 0.05, "z7": 0.03}
# The special reflections: (h, k, l) of the engine's list, D-HG^2, D-HL and Shift.
SPECIAL = [((1, 1, 0), 0.0040, 0.030, 0.020), ((1, 0, 1), 0.0060, 0.020, -0.015)]
SHIFT = {"D200": 0.40, "D002": -0.60, "D400": 0.010, "D004": 0.030, "D220": -0.020, "D202": 0.015}
TITLE = "Rutile TiO2, X-rays 1.5406 A, strain and size broadening, simulated by " \
        "tools/engine_fixtures/make_microstructure_pattern.py"


def structure():
    symmetry = crystal.symmetry(unit_cell=(A, A, C, 90, 90, 90), space_group_symbol="P 42/m n m")
    scatterers = []
    for label, site in (("Ti", (0.0, 0.0, 0.0)), ("O", (U_O, U_O, 0.0))):
        fp, fdp = DISPERSION[label]
        scatterers.append(xray.scatterer(label=label, site=site, b=BISO[label], scattering_type=label, fp=fp,
                                         fdp=fdp))
    xs = xray.structure(crystal_symmetry=symmetry, scatterers=xray.flex.xray_scatterer(scatterers))
    xs.scattering_type_registry(table="it1992")
    return xs


def tch_widths(theta, strain=0.0, size=0.0, dhg2=0.0, dhl=0.0):
    t = math.tan(theta)
    hg2 = U * t * t + V * t + W + strain * t * t + dhg2
    hl = X * t + (Y + size) / math.cos(theta) + dhl
    return P.tch(math.sqrt(max(hg2, 0.0)), hl)


def limits():
    s_min = max(math.sin(math.radians(T_MIN / 2.0)) / LAMBDA, 0.001)
    h, _ = tch_widths(math.radians(T_MAX / 4.0))
    w = h * WDT * 2.0
    s_max = math.sin(min(math.radians((T_MAX + w) / 2.0), 1.56207)) / LAMBDA
    return s_min, s_max, T_MIN, min(T_MAX + w, 179.0)


def legendre(n, z):
    if n == 2:
        return (3.0 * z * z - 1.0) / 2.0
    if n == 4:
        return (35.0 * z**4 - 30.0 * z * z + 3.0) / 8.0
    return (231.0 * z**6 - 315.0 * z**4 + 105.0 * z * z - 5.0) / 16.0


def strain_term(h, k, l, q):
    s = STRAIN
    quartic = (s["S400"] * (h**4 + k**4) + s["S004"] * l**4 + s["S220"] * h * h * k * k
               + s["S202"] * (h * h + k * k) * l * l)
    return 8.0 * math.log(2.0) * (180.0 / math.pi) ** 2 * 1.0e-8 * quartic / (q * q)


def size_term(h, k, l):
    x, y, z = h / A, k / A, l / C
    n = math.sqrt(x * x + y * y + z * z)
    x, y, z = x / n, y / n, z / n
    c4 = x**4 - 6.0 * x * x * y * y + y**4
    z_ = SIZE
    harmonic = (z_["z1"] + z_["z2"] * legendre(2, z) + z_["z3"] * legendre(4, z) + z_["z4"] * c4
                + z_["z6"] * legendre(6, z) + z_["z7"] * 0.81675 * c4 * (11.0 * z * z - 1.0))
    return 360.0 / math.pi**2 * 1.0e-3 * LAMBDA * harmonic


def shift_term(h, k, l, q, theta):
    d = SHIFT
    form = (d["D200"] * (h * h + k * k) + d["D002"] * l * l + d["D400"] * (h**4 + k**4) + d["D004"] * l**4
            + d["D220"] * h * h * k * k + d["D202"] * (h * h + k * k) * l * l)
    return 0.02 * math.tan(theta) / q * form


def special_of(h, k, l):
    """D-HG^2, D-HL and Shift of a reflection of the form of a special one, zeros for the others."""
    for (sh, sk, sl), dhg2, dhl, shift in SPECIAL:
        if sorted((abs(h), abs(k))) == sorted((sh, sk)) and abs(l) == sl:
            return dhg2, dhl, shift
    return 0.0, 0.0, 0.0


def reflections(xs, kind):
    with_shift = kind == "shift"
    broadened = kind == "strain"
    s_min, s_max, x_min, x_max = limits()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=0.5 / s_max * 0.999)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    peaks = []
    for hkl, fc, m in zip(ms.indices(), f.data(), ms.multiplicities().data()):
        h, k, l = hkl
        q = (h * h + k * k) / (A * A) + l * l / (C * C)
        s = 0.5 * math.sqrt(q)
        if s < s_min or s > s_max:
            continue
        sin_t = s * LAMBDA
        if sin_t * sin_t >= 1.0:
            continue
        theta = math.asin(sin_t)
        dhg2, dhl, own_shift = special_of(h, k, l) if kind == "special" else (0.0, 0.0, 0.0)
        position = math.degrees(2.0 * theta) + (shift_term(h, k, l, q, theta) if with_shift else 0.0) + own_shift
        if position < x_min or position > x_max:
            continue
        lp = 1.0 / (2.0 * sin_t * sin_t * math.cos(theta))
        fwhm, eta = tch_widths(theta, strain_term(h, k, l, q) if broadened else 0.0,
                               size_term(h, k, l) if broadened else 0.0, dhg2, dhl)
        peaks.append((position, SCALE * m * lp * abs(fc) ** 2, fwhm, eta))
    return peaks


# ---- The time-of-flight bank ----

TOF_ZERO, TOF_DTT1, TOF_DTT2 = 5.0, 7000.0, -2.0
TOF_SIG0, TOF_SIG1, TOF_SIG2 = 0.0, 25.0, 1.5
TOF_MIN, TOF_STEP, TOF_MAX = 4000.0, 4.0, 24000.0
TOF_BANK = 90.0
TOF_SCALE = 2000.0
TOF_B0, TOF_B1, TOF_BKPOS = 50.0, -5.0, 14000.0
B_COH = {"Ti": -0.3438, "O": 0.5803}
TOF_SHIFT = {"D400": 1.0e-4, "D004": 3.0e-4, "D220": -2.0e-4, "D202": 1.5e-4}
TOF_TITLE = "Rutile TiO2, neutron time of flight, bank 90 deg, strain, size and shift models, simulated by " \
            "tools/engine_fixtures/make_microstructure_pattern.py"


def neutron_f_squared(h, k, l, d):
    u = U_O
    atoms = [("Ti", (0.0, 0.0, 0.0)), ("Ti", (0.5, 0.5, 0.5)), ("O", (u, u, 0.0)), ("O", (-u, -u, 0.0)),
             ("O", (0.5 + u, 0.5 - u, 0.5)), ("O", (0.5 - u, 0.5 + u, 0.5))]
    re = im = 0.0
    for el, (x, y, z) in atoms:
        f = B_COH[el] * math.exp(-BISO[el] / (4.0 * d * d))
        phase = 2.0 * math.pi * (h * x + k * y + l * z)
        re += f * math.cos(phase)
        im += f * math.sin(phase)
    return re * re + im * im


def tof_d_min():
    return TOF_MIN / TOF_DTT1 - 0.08


def tof_reflections(xs):
    dmin = tof_d_min()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=dmin * 0.999)
    sin_bank = math.sin(math.radians(TOF_BANK / 2.0))
    cs = 2.5e-9 * TOF_DTT1 ** 2
    cz = 0.00063661975 * TOF_DTT1
    peaks = []
    for hkl, m in zip(ms.indices(), ms.multiplicities().data()):
        h, k, l = hkl
        q = (h * h + k * k) / (A * A) + l * l / (C * C)
        d = 1.0 / math.sqrt(q)
        if d < dmin:
            continue
        f2 = neutron_f_squared(h, k, l, d)
        if f2 < 1.0e-12:
            continue
        x = TOF_SHIFT
        quartic_shift = (x["D400"] * (h**4 + k**4) + x["D004"] * l**4 + x["D220"] * h * h * k * k
                         + x["D202"] * (h * h + k * k) * l * l)
        position = TOF_ZERO + TOF_DTT1 * d + TOF_DTT2 * d * d - 0.01 * d * TOF_DTT1 / q * quartic_shift
        if position < TOF_DTT1 * dmin or position > TOF_MAX:
            continue
        strain = strain_term(h, k, l, q) / (8.0 * math.log(2.0) * (180.0 / math.pi) ** 2 * 1.0e-8) * cs
        size = size_term(h, k, l) / (360.0 / math.pi**2 * 1.0e-3 * LAMBDA) * cz
        sigma2 = TOF_SIG0 + d * d * (TOF_SIG1 + TOF_SIG2 * d * d + strain)
        gamma = d * d * size
        fwhm, eta = P.tch(2.35482 * math.sqrt(sigma2), gamma)
        peaks.append((position, TOF_SCALE * m * f2 * sin_bank * d**4, fwhm, eta))
    peaks.sort(key=lambda p: p[0])
    return peaks


def tof_pattern(peaks):
    npts = int(round((TOF_MAX - TOF_MIN) / TOF_STEP)) + 1
    first, last = point_ranges([(pos, WDT * fwhm, WDT * fwhm) for pos, _, fwhm, _ in peaks], TOF_MIN, TOF_STEP,
                               npts)
    values = []
    for i in range(1, npts + 1):
        t = TOF_MIN + (i - 1) * TOF_STEP
        y = TOF_B0 + TOF_B1 * (t / TOF_BKPOS - 1.0)
        if first[i] > 0:
            for pos, intensity, fwhm, eta in peaks[first[i] - 1:last[i]]:
                y += intensity * P.pseudo_voigt(t - pos, fwhm, eta)
        values.append(y)
    return values


def main_tof():
    values = tof_pattern(tof_reflections(structure()))
    with open(sys.argv[2], "w") as out:
        out.write(f"{TOF_MIN:.3f} {TOF_STEP:.3f} {TOF_MAX:.3f}  {TOF_TITLE}\n")
        texts = [f"{y:12.4f}" for y in values]
        for i in range(0, len(texts), 10):
            out.write("".join(texts[i:i + 10]) + "\n")
    with open(sys.argv[3], "w") as out:
        out.write("# Generated by tools/engine_fixtures/make_microstructure_pattern.py tof\n")
        out.write("# name true-value\n")
        values = {**STRAIN, **SIZE, **TOF_SHIFT, "Scale": TOF_SCALE, "a": A, "c": C}
        for name, value in values.items():
            out.write(f"{name} {value:.8g}\n")


# ---- The energy-dispersive pattern ----

EDX_ZERO, EDX_STE1, EDX_STE2 = 0.03, 62.0, -0.05
EDX_U, EDX_V, EDX_W, EDX_X, EDX_Y = 4.0e-5, 1.0e-3, 0.02, 0.002, 0.01
EDX_MIN, EDX_STEP, EDX_MAX = 15.0, 0.01, 100.0
EDX_WDT = 20.0
EDX_SCALE = 0.05
EDX_B0, EDX_B1, EDX_BKPOS = 50.0, -5.0, 10.0
EDX_DISPERSION = {"Ti": (0.2480, 0.4460), "O": (0.0080, 0.0060)}
EDX_SHIFT = {"D400": 1.0e-3, "D004": 3.0e-3, "D220": -2.0e-3, "D202": 1.5e-3}
EDX_TITLE = "Rutile TiO2, energy-dispersive X-rays, 15-100 keV, strain, size and shift models, simulated by " \
            "tools/engine_fixtures/make_microstructure_pattern.py"


def edx_structure():
    symmetry = crystal.symmetry(unit_cell=(A, A, C, 90, 90, 90), space_group_symbol="P 42/m n m")
    scatterers = []
    for label, site in (("Ti", (0.0, 0.0, 0.0)), ("O", (U_O, U_O, 0.0))):
        fp, fdp = EDX_DISPERSION[label]
        scatterers.append(xray.scatterer(label=label, site=site, b=BISO[label], scattering_type=label, fp=fp,
                                         fdp=fdp))
    xs = xray.structure(crystal_symmetry=symmetry, scatterers=xray.flex.xray_scatterer(scatterers))
    xs.scattering_type_registry(table="it1992")
    return xs


def edx_reflections(xs):
    # Wide enough in d for every window that can reach the range; the windows themselves decide.
    dmin, dmax = EDX_STE1 / (2.0 * EDX_MAX), 2.0 * EDX_STE1 / EDX_MIN
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=dmin * 0.999)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    cs = 1.0e-8 * EDX_STE1
    cz = 0.00063661975 * EDX_STE1
    peaks = []
    for hkl, fc, m in zip(ms.indices(), f.data(), ms.multiplicities().data()):
        h, k, l = hkl
        q = (h * h + k * k) / (A * A) + l * l / (C * C)
        d = 1.0 / math.sqrt(q)
        if d < dmin or d > dmax:
            continue
        x = EDX_SHIFT
        quartic_shift = (x["D400"] * (h**4 + k**4) + x["D004"] * l**4 + x["D220"] * h * h * k * k
                         + x["D202"] * (h * h + k * k) * l * l)
        eo = EDX_STE1 / d
        position = EDX_ZERO + eo + EDX_STE2 / (d * d) + 0.005 * EDX_STE1 * d * quartic_shift
        strain = strain_term(h, k, l, q) / (8.0 * math.log(2.0) * (180.0 / math.pi) ** 2 * 1.0e-8) * cs
        size = size_term(h, k, l) / (360.0 / math.pi**2 * 1.0e-3 * LAMBDA) * cz
        hg2 = EDX_U * eo * eo + EDX_V * eo + EDX_W + strain * eo * eo
        hl = EDX_X * eo + EDX_Y + size
        fwhm, eta = P.tch(math.sqrt(max(hg2, 0.0)), hl)
        # A peak beyond either end whose window reaches a point carries its tail into the range.
        if position - EDX_WDT * fwhm > EDX_MAX or position + EDX_WDT * fwhm < EDX_MIN:
            continue
        peaks.append((position, EDX_SCALE * m * abs(fc) ** 2 * d * d, fwhm, eta))
    peaks.sort(key=lambda p: p[0])
    return peaks


def edx_pattern(peaks):
    npts = int(round((EDX_MAX - EDX_MIN) / EDX_STEP)) + 1
    first, last = point_ranges([(pos, EDX_WDT * fwhm, EDX_WDT * fwhm) for pos, _, fwhm, _ in peaks], EDX_MIN,
                               EDX_STEP, npts)
    values = []
    for i in range(1, npts + 1):
        e = EDX_MIN + (i - 1) * EDX_STEP
        y = EDX_B0 + EDX_B1 * (e / EDX_BKPOS - 1.0)
        if first[i] > 0:
            for pos, intensity, fwhm, eta in peaks[first[i] - 1:last[i]]:
                if ((e - pos) / fwhm) ** 2 <= EDX_WDT * EDX_WDT:
                    y += intensity * P.pseudo_voigt(e - pos, fwhm, eta)
        values.append(y)
    return values


def write_bank(values, lo, step, hi, title, kind, true_values):
    with open(sys.argv[2], "w") as out:
        out.write(f"{lo:.3f} {step:.3f} {hi:.3f}  {title}\n")
        texts = [f"{y:12.4f}" for y in values]
        for i in range(0, len(texts), 10):
            out.write("".join(texts[i:i + 10]) + "\n")
    with open(sys.argv[3], "w") as out:
        out.write("# Generated by tools/engine_fixtures/make_microstructure_pattern.py " + kind + "\n")
        out.write("# name true-value\n")
        for name, value in true_values.items():
            out.write(f"{name} {value:.8g}\n")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("strain", "shift", "special", "tof", "edx"):
        sys.exit(__doc__)
    kind = sys.argv[1]
    if kind == "tof":
        return main_tof()
    if kind == "edx":
        values = edx_pattern(edx_reflections(edx_structure()))
        return write_bank(values, EDX_MIN, EDX_STEP, EDX_MAX, EDX_TITLE, "edx",
                          {**STRAIN, **SIZE, **EDX_SHIFT, "Scale": EDX_SCALE, "a": A, "c": C})
    peaks = reflections(structure(), kind)
    npts = int(round((T_MAX - T_MIN) / STEP)) + 1
    texts = []
    for i in range(npts):
        x = T_MIN + i * STEP
        y = P.background(x, "linear")
        for pos, intensity, fwhm, eta in peaks:
            dx = x - pos
            if (dx / fwhm) ** 2 <= WDT * WDT:
                y += intensity * P.pseudo_voigt(dx, fwhm, eta)
        texts.append(f"{y:12.4f}")
    with open(sys.argv[2], "w") as out:
        out.write(f"{T_MIN:.3f} {STEP:.3f} {T_MAX:.3f}  {TITLE}\n")
        for i in range(0, len(texts), 10):
            out.write("".join(texts[i:i + 10]) + "\n")
    with open(sys.argv[3], "w") as out:
        out.write("# Generated by tools/engine_fixtures/make_microstructure_pattern.py " + sys.argv[1] + "\n")
        out.write("# name true-value\n")
        values = {"shift": dict(SHIFT), "strain": {**STRAIN, **SIZE}, "special": {}}[kind]
        for j, (_, dhg2, dhl, shift) in enumerate(SPECIAL, 1):
            if kind == "special":
                values.update({f"DHG2_{j}": dhg2, f"DHL_{j}": dhl, f"Shift_{j}": shift})
        values.update({"Scale": SCALE, "a": A, "c": C})
        for name, value in values.items():
            out.write(f"{name} {value:.8f}\n")


if __name__ == "__main__":
    main()
