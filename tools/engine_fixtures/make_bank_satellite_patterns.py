#!/usr/bin/python3
"""Writes simulated neutron time-of-flight patterns of phases with propagation vectors, one bank each.

The patterns are the inputs of the engine's tests of magnetic and modulated phases on time-of-flight banks, with
known true values. They are computed here in double precision (numpy) from explicit supercells, independently of
the engine (which works in the small cell with the propagation vector):

  - "mno": an MnO-type antiferromagnet on a backscattering bank (2theta 145 degrees). The cubic F m -3 m cell
    a = 4.445 A holds Mn2+ at 0 0 0 and O at 1/2 1/2 1/2; the moments of 4.58 Bohr magnetons lie along [1 -1 0]
    (in the (111) planes), ferromagnetic within each (111) plane and reversed from plane to plane (k = 1/2 1/2 1/2).
    The explicit cell 2a x 2a x 2a holds 32 Mn, each with the moment (-1)^(x + y + z) m (x, y, z its coordinates in
    units of a), and 32 O. Every index H of that cell inside the sphere enters on its own:
      F_N(H) = sum_j b_j exp(2 pi i H.r_j) exp(-B_j s^2),  b(Mn) = -0.373, b(O) = 0.5803 (1e-12 cm, the project's
      element table);
      F_M(H) = p sum_j f(s) m_j exp(2 pi i H.r_j) exp(-B_j s^2), p = gamma r_e / 2 from CODATA 2018, f the <j0>
      form factor of Mn2+ of the project's table (key MMN2: 0.422 17.684 0.5948 6.005 0.0043 -0.609 -0.0219);
      M_perp = F_M - (F_M.e) e, e the unit scattering vector;
      intensity Scale (|F_N|^2 + |M_perp|^2) / 64 (the explicit cell holds 8 of the engine's), times the
      time-of-flight Lorentz factor sin(theta_bank) d^4.
    The all-even indices are the nuclear reflections (2h), the all-odd ones the magnetic satellites 2(h + k).
  - "helix": the Fe3+ helix of make_helix_pattern.py (k = 0 0 0.3, moments of 2.5 Bohr magnetons turning in the ab
    plane of the tetragonal cell a = 4.0, c = 3.0 A) on a bank at 2theta 90 degrees, its intensities taken from
    that generator's textbook Fourier components.
  - "mnf2": the antiferromagnetic rutile MnF2 of make_mnf2_pattern.py (its |F_N|^2 + |M_perp|^2 of every index on
    its own) on the bank of "helix", without a propagation vector.
  - "cone": the Fe3+ cone of make_helix_pattern.py (3.0 Bohr magnetons on a cone of half-angle 40 degrees about c,
    k = 0 0 0.3) on the bank of "helix".
  - "perovskite": the tetragonal perovskite of make_perovskite_modes.py (P 4 m m, two displacive modes along c of
    amplitudes 0.20 and 0.15) on the bank of "helix", F summed over its explicitly displaced atoms.
  - "nacl_tof_jbt3.hkl": the families of the NaCl of make_tof_pattern.py with |F| (its displacement factors
    included), the reflection file of a phase of fixed relative intensities on that generator's bank (Jbt -3);
    "nacl_tof_jbt3_i.hkl" the same families with their integrated intensities mult sin(theta_bank) d^4 |F|^2 (Jbt 3).
  - "modulated": the Pb O displacive wave of modulated_wave_n.pcr (P 1, a = 4.0, b = 4.5, c = 5.0 A, k = 1/3 0 0)
    on a bank at 2theta 90 degrees: the atoms placed cell by cell in the explicit cell 3a x b x c, each displaced by
    its wave u(L) = R cos(2 pi (phi + k.L)) + I sin(2 pi (phi + k.L)), and F(H) summed over them (b(Pb) = 0.9405,
    b(O) = 0.5803); the engine's F^2 at (H/3, K, L) is |F|^2 / 9. The committed cctbx table of the same supercell
    (modulated_wave_cctbx_f2.txt) is read back and must agree to 1e-6.

Positions TOF = Zero + Dtt1 d + Dtt2 d^2; peaks the back-to-back exponentials convoluted with a Gaussian of
make_tof_pattern.py, alpha = alph0 + alph1 / d, beta = beta0 + beta1 / d^4, sigma^2 = Sig-1 d^2 + Sig-2 d^4;
background b0 + b1 (t / Bkpos - 1). The engine's cut rules are copied: its d window (make_tof_pattern.py's dmin
rule from TOF-min / Dtt1, generation from the longest spacings on), the position window of a phase without
propagation vectors (between Dtt1 dmin and TOF-max) and none for one with them; the list ordered by Dtt1 d, its
point ranges (point_ranges.py) with the windows Wdt (H + 2 ln 2 / alpha) below and Wdt (H + 2 ln 2 / beta) above.

Usage: make_bank_satellite_patterns.py FOLDER   (tests/data/engine: mno_tof.dat, helix_tof.dat, mnf2_tof.dat,
       cone_tof.dat, perovskite_tof.dat, nacl_tof_jbt3.hkl, nacl_tof_jbt3_i.hkl,
       modulated_tof.dat)
"""
import itertools
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_tof_pattern import b2b_gauss  # noqa: E402
import make_tof_pattern as tof  # noqa: E402
from point_ranges import point_ranges  # noqa: E402
import make_helix_pattern as helix  # noqa: E402
import make_mnf2_pattern as mnf2  # noqa: E402

P_MAG = 1.91304276 * 2.8179403262 / 2.0 / 10.0  # 1e-12 cm per Bohr magneton
J0_MN2 = (0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219)


def j0(s2, c):
    a, alpha, b, beta, cc, gamma, d = c
    return a * math.exp(-alpha * s2) + b * math.exp(-beta * s2) + cc * math.exp(-gamma * s2) + d


class Bank:
    """Calibration, profile and range of one bank."""

    def __init__(self, **kw):
        self.__dict__.update(kw)

    def d_min(self):
        x = self.t_min / self.dtt1
        d = x - 0.05 if x < 0.5 else x - 0.08 if x < 0.6 else x - 0.1 if x < 0.7 else x - 0.15
        return max(d, 0.1)

    def position(self, d):
        return self.zero + self.dtt1 * d + self.dtt2 * d * d

    def peak(self, d, value, satellite):
        """(reference, position, intensity, alpha, beta, sigma^2) of a reflection of spacing d, None when cut."""
        pos = self.position(d)
        if not satellite and (pos < self.dtt1 * self.d_min() or pos > self.t_max):
            return None
        lorentz = math.sin(math.radians(self.two_theta / 2.0)) * d ** 4
        return (self.dtt1 * d, pos, self.scale * value * lorentz, self.alph0 + self.alph1 / d,
                self.beta0 + self.beta1 / d ** 4, self.sig1 * d * d + self.sig2 * d ** 4)

    def pattern(self, peaks):
        peaks = sorted(peaks, key=lambda p: p[0])
        npts = int(round((self.t_max - self.t_min) / self.step)) + 1
        windows = []
        for _, pos, _, alpha, beta, sigma2 in peaks:
            h = 2.35482 * math.sqrt(sigma2)
            windows.append((pos, self.wdt * (h + 1.3862944 / alpha), self.wdt * (h + 1.3862944 / beta)))
        first, last = point_ranges(windows, self.t_min, self.step, npts)
        values = []
        for i in range(1, npts + 1):
            t = self.t_min + (i - 1) * self.step
            y = self.b0 + self.b1 * (t / self.bkpos - 1.0)
            if first[i] > 0:
                for _, pos, intensity, alpha, beta, sigma2 in peaks[first[i] - 1:last[i]]:
                    y += intensity * b2b_gauss(t - pos, alpha, beta, sigma2)
            values.append(y)
        return values

    def write(self, path, title, values):
        with open(path, "w") as out:
            out.write(f"{self.t_min:.3f} {self.step:.3f} {self.t_max:.3f}  {title}\n")
            for i in range(0, len(values), 10):
                out.write("".join(f"{y:12.4f}" for y in values[i:i + 10]) + "\n")


PROFILE = dict(alph0=0.0, alph1=0.6, beta0=0.03, beta1=0.005, sig1=25.0, sig2=1.5, wdt=8.0)

# ---- MnO ----

MNO_A = 4.445
MNO_MOMENT = 4.58
MNO_DIRECTION = np.array([1.0, -1.0, 0.0]) / math.sqrt(2.0)
MNO_B = {"Mn": 0.40, "O": 0.60}
MNO_BCOH = {"Mn": -0.373, "O": 0.5803}
MNO_BANK = Bank(zero=3.0, dtt1=6000.0, dtt2=-1.5, two_theta=145.0, t_min=7000.0, step=4.0, t_max=33000.0,
                scale=2.0, b0=40.0, b1=-4.0, bkpos=20000.0, **PROFILE)


def mno_sites():
    """(element, position in units of the doubled cell, moment sign) of the 2a x 2a x 2a cell."""
    fcc = [(0, 0, 0), (0, 1, 1), (1, 0, 1), (1, 1, 0)]  # in units of a/2
    sites = []
    for cell in np.ndindex(2, 2, 2):
        for f in fcc:
            mn = np.array(cell) * 2 + np.array(f)  # Mn in units of a/2
            o = mn + 1
            sign = -1.0 if (mn.sum() // 2) % 2 else 1.0
            sites.append(("Mn", mn / 4.0, sign))
            sites.append(("O", (o % 4) / 4.0, 0.0))
    return sites


def mno_intensity(h, sites):
    q = np.asarray(h, dtype=float) / (2.0 * MNO_A)
    s2 = float(q @ q) / 4.0
    e = q / math.sqrt(float(q @ q))
    fn = 0.0 + 0.0j
    fm = np.zeros(3, dtype=complex)
    for el, r, sign in sites:
        t = math.exp(-MNO_B[el] * s2) * np.exp(2j * math.pi * float(np.dot(h, r)))
        fn += MNO_BCOH[el] * t
        if el == "Mn":
            fm += P_MAG * j0(s2, J0_MN2) * t * sign * MNO_MOMENT * MNO_DIRECTION
    perp = fm - np.dot(fm, e) * e
    return (abs(fn) ** 2 + float(np.real(np.vdot(perp, perp)))) / 64.0


def mno_pattern():
    b = MNO_BANK
    sites = mno_sites()
    q_max = 1.0 / b.d_min()
    n = int(2.0 * MNO_A * q_max) + 1
    peaks = []
    for h in np.ndindex(2 * n + 1, 2 * n + 1, 2 * n + 1):
        h = np.array(h) - n
        parity = set(int(x) % 2 for x in h)
        if len(parity) != 1 or not h.any():
            continue  # mixed indices scatter neither way
        d = 2.0 * MNO_A / math.sqrt(float(h @ h))
        if d < b.d_min():
            continue
        p = b.peak(d, mno_intensity(h, sites), parity == {1})
        if p:
            peaks.append(p)
    return b.pattern(peaks)


# ---- The helix of make_helix_pattern.py on a bank ----

HELIX_BANK = Bank(zero=5.0, dtt1=7000.0, dtt2=-2.0, two_theta=90.0, t_min=6000.0, step=4.0, t_max=26000.0,
                  scale=5.0, b0=60.0, b1=-5.0, bkpos=14000.0, **PROFILE)


def helix_pattern():
    b = HELIX_BANK
    s_max = 0.5 / b.d_min()
    nh, nl = int(2.0 * helix.A * s_max) + 2, int(2.0 * helix.C * s_max) + 2
    peaks = []

    def add(x, value, satellite):
        s = helix.s_of(x)
        if s > s_max:
            return
        p = b.peak(0.5 / s, value, satellite)
        if p:
            peaks.append(p)

    for sign in (1, -1):
        add(sign * helix.K, helix.magnetic_factor(sign * helix.K, sign), True)
    for h in range(-nh, nh + 1):
        for k in range(-nh, nh + 1):
            for l in range(-nl, nl + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                g = np.array([h, k, l], dtype=float)
                s = helix.s_of(g)
                add(g, (helix.B_FE * math.exp(-helix.BISO * s * s)) ** 2, False)
                # The magnetic phase lists its main reflections too, without intensity and without a position cut:
                # they reach into the points' ranges all the same.
                add(g, 0.0, True)
                for sign in (1, -1):
                    x = g + sign * helix.K
                    add(x, helix.magnetic_factor(x, sign), True)
    return b.pattern(peaks)


# ---- MnF2 of make_mnf2_pattern.py on a bank: crystal and magnetic parts of one structure, no propagation vector ----

MNF2_BANK = Bank(zero=5.0, dtt1=7000.0, dtt2=-2.0, two_theta=90.0, t_min=6000.0, step=4.0, t_max=26000.0,
                 scale=5.0, b0=60.0, b1=-5.0, bkpos=14000.0, **PROFILE)


def mnf2_pattern():
    b = MNF2_BANK
    s_max = 0.5 / b.d_min()
    nh, nl = int(2.0 * mnf2.A * s_max) + 1, int(2.0 * mnf2.C * s_max) + 1
    peaks = []
    for h in np.ndindex(2 * nh + 1, 2 * nh + 1, 2 * nl + 1):
        h = np.array(h, dtype=float) - np.array([nh, nh, nl])
        if not h.any():
            continue
        s = 0.5 * math.sqrt((h[0] ** 2 + h[1] ** 2) / mnf2.A ** 2 + h[2] ** 2 / mnf2.C ** 2)
        if s > s_max:
            continue
        p = b.peak(0.5 / s, mnf2.intensity_factor(h), False)
        if p:
            peaks.append(p)
    return b.pattern(peaks)


# ---- The cone of make_helix_pattern.py (the user's conical model) on a bank ----

def cone_pattern():
    a = math.radians(helix.CONE_ANGLE)
    helix.M_R = helix.M_I = helix.CONE_MOMENT * math.sin(a)
    helix.FERRO = helix.CONE_MOMENT * math.cos(a)
    b = HELIX_BANK
    s_max = 0.5 / b.d_min()
    nh, nl = int(2.0 * helix.A * s_max) + 2, int(2.0 * helix.C * s_max) + 2
    peaks = []

    def add(x, value, satellite):
        s = helix.s_of(x)
        if s > s_max:
            return
        p = b.peak(0.5 / s, value, satellite)
        if p:
            peaks.append(p)

    for sign in (1, -1):
        add(sign * helix.K, helix.magnetic_factor(sign * helix.K, sign), True)
    for h in range(-nh, nh + 1):
        for k in range(-nh, nh + 1):
            for l in range(-nl, nl + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                g = np.array([h, k, l], dtype=float)
                s = helix.s_of(g)
                add(g, (helix.B_FE * math.exp(-helix.BISO * s * s)) ** 2, False)
                # The cone's ferromagnetic part sits at the main reflections of the magnetic phase.
                add(g, helix.ferro_factor(g), True)
                for sign in (1, -1):
                    x = g + sign * helix.K
                    add(x, helix.magnetic_factor(x, sign), True)
    return b.pattern(peaks)


# ---- The perovskite of two displacive symmetry modes of make_perovskite_modes.py on a bank ----

PEROV_BANK = Bank(zero=5.0, dtt1=7000.0, dtt2=-2.0, two_theta=90.0, t_min=6000.0, step=4.0, t_max=26000.0,
                  scale=2500.0, b0=60000.0, b1=-5000.0, bkpos=14000.0, **PROFILE)
PEROV_A, PEROV_C = 3.99, 4.03
PEROV_AMPLITUDES = {1: 0.20, 2: 0.15}
# (mode, atom, dz, coefficient) of the V_MODES block of modes/perovskite_modes.pcr; every vector lies along c.
PEROV_RECORDS = [(1, "Ti", 1.0, 0.1), (1, "O1", -1.0, 0.1), (1, "O2", -1.0, 0.05), (2, "O1", 1.0, 0.08),
                 (2, "O2", -1.0, 0.04)]
# The atoms of the cell of P 4 m m with their parent positions: O2 at 1/2 0 z stands at 0 1/2 z as well.
PEROV_SITES = [("Ba", 0.507, [(0.0, 0.0, 0.0)], 0.5), ("Ti", -0.3438, [(0.5, 0.5, 0.5)], 0.4),
               ("O1", 0.5803, [(0.5, 0.5, 0.0)], 0.6), ("O2", 0.5803, [(0.5, 0.0, 0.5), (0.0, 0.5, 0.5)], 0.6)]


def perovskite_pattern():
    b = PEROV_BANK
    sites = []
    for label, bcoh, positions, biso in PEROV_SITES:
        dz = sum(PEROV_AMPLITUDES[m] * c * v for m, atom, v, c in PEROV_RECORDS if atom == label)
        sites += [(bcoh, np.array([x, y, z + dz]), biso) for x, y, z in positions]
    s_max = 0.5 / b.d_min()
    nh, nl = int(2.0 * PEROV_A * s_max) + 1, int(2.0 * PEROV_C * s_max) + 1
    peaks = []
    for h in np.ndindex(2 * nh + 1, 2 * nh + 1, 2 * nl + 1):
        h = np.array(h) - np.array([nh, nh, nl])
        if not h.any():
            continue
        s = 0.5 * math.sqrt((h[0] ** 2 + h[1] ** 2) / PEROV_A ** 2 + h[2] ** 2 / PEROV_C ** 2)
        if s > s_max:
            continue
        f = sum(bc * math.exp(-bi * s * s) * np.exp(2j * math.pi * float(np.dot(h, r))) for bc, r, bi in sites)
        p = b.peak(0.5 / s, abs(f) ** 2, False)
        if p:
            peaks.append(p)
    return b.pattern(peaks)


# ---- The squared structure factors of NaCl for a phase of fixed relative intensities ----

def write_nacl_reflections(path, intensities=False):
    """The families of make_tof_pattern.py's NaCl with |F| (displacement factors included), an Irf 2 file; with
    intensities the integrated intensity of each family, mult sin(theta_bank) d^4 |F|^2 (the bank's Lorentz factor),
    in place of |F|, as a phase of fixed relative intensities (Jbt 3) takes it."""
    dmin = tof.d_min()
    n = int(tof.A / dmin) + 1
    rows = []
    for h in range(0, n + 1):
        for k in range(0, h + 1):
            for l in range(0, k + 1):
                if (h, k, l) == (0, 0, 0) or not (h % 2 == k % 2 == l % 2):
                    continue
                d = tof.A / math.sqrt(h * h + k * k + l * l)
                if d < dmin:
                    continue
                signs = {(a, b_, c) for a in (h, -h) for b_ in (k, -k) for c in (l, -l)}
                mult = len({p for s_ in signs for p in itertools.permutations(s_)})
                f2 = tof.structure_factor_squared(h, k, l, d)
                lorentz = math.sin(math.radians(tof.TWO_THETA_BANK / 2.0)) * d ** 4
                rows.append((h, k, l, mult, mult * lorentz * f2 if intensities else math.sqrt(f2)))
    what = "integrated intensities" if intensities else "structure factors"
    with open(path, "w") as out:
        out.write(f"NaCl {what} with their displacement factors, written by "
                  "tools/engine_fixtures/make_bank_satellite_patterns.py\n")
        out.write(f"   h   k   l mult        F    CELL: {tof.A} {tof.A} {tof.A} 90.0 90.0 90.0\n")
        for h, k, l, mult, f in rows:
            out.write(f"{h:4d}{k:4d}{l:4d}{mult:5d}{f:14.6f}\n" if intensities else
                      f"{h:4d}{k:4d}{l:4d}{mult:5d}{f:12.6f}\n")


# ---- The displacive wave of modulated_wave_n.pcr on a bank ----

MOD_CELL = (4.0, 4.5, 5.0)
MOD_N = 3
MOD_K = 1.0 / 3.0
MOD_BCOH = {"Pb": 0.9405, "O": 0.5803}
# element, position, Biso, wave (Rx, Ry, Rz, Ix, Iy, Iz in Angstrom along a, b, c, phase)
MOD_ATOMS = [("Pb", (0.10, 0.20, 0.30), 0.50, (0.12, 0.00, 0.05, 0.00, 0.08, 0.00, 0.10)),
             ("O", (0.60, 0.55, 0.80), 0.80, (0.00, 0.10, 0.00, 0.06, 0.00, 0.04, 0.00))]
MOD_BANK = Bank(zero=5.0, dtt1=7000.0, dtt2=-2.0, two_theta=90.0, t_min=10000.0, step=4.0, t_max=30000.0,
                scale=4000.0, b0=100000.0, b1=-10000.0, bkpos=20000.0, **PROFILE)


def mod_sites():
    sites = []
    for el, r, biso, w in MOD_ATOMS:
        for cell in range(MOD_N):
            arg = 2.0 * math.pi * (w[6] + MOD_K * cell)
            u = [(w[i] * math.cos(arg) + w[i + 3] * math.sin(arg)) / MOD_CELL[i] for i in range(3)]
            sites.append((el, np.array([(r[0] + u[0] + cell) / MOD_N, r[1] + u[1], r[2] + u[2]]), biso))
    return sites


def mod_s(h):
    return 0.5 * math.sqrt((h[0] / (MOD_N * MOD_CELL[0])) ** 2 + (h[1] / MOD_CELL[1]) ** 2 + (h[2] / MOD_CELL[2]) ** 2)


def mod_f2(h, sites):
    s2 = mod_s(h) ** 2
    f = sum(MOD_BCOH[el] * math.exp(-biso * s2) * np.exp(2j * math.pi * float(np.dot(h, r))) for el, r, biso in sites)
    return abs(f) ** 2 / (MOD_N * MOD_N)


def check_against_cctbx(folder, sites):
    worst = 0.0
    with open(os.path.join(folder, "modulated_wave_cctbx_f2.txt")) as t:
        for line in t:
            if line.startswith("#"):
                continue
            h, k, l, f2 = line.split()
            mine = mod_f2(np.array([int(h), int(k), int(l)]), sites)
            worst = max(worst, abs(mine - float(f2)) / max(float(f2), 1e-3))
    if worst > 1e-6:
        sys.exit(f"the supercell sum departs from the cctbx table by {worst:.3g}")


def modulated_pattern(folder):
    b = MOD_BANK
    sites = mod_sites()
    check_against_cctbx(folder, sites)
    s_max = 0.5 / b.d_min()
    n = [int(2.0 * c * s_max) + 2 for c in (MOD_N * MOD_CELL[0], MOD_CELL[1], MOD_CELL[2])]
    peaks = []
    for h in range(-n[0], n[0] + 1):
        for k in range(-n[1], n[1] + 1):
            for l in range(-n[2], n[2] + 1):
                x = np.array([h, k, l])
                if not x.any() or mod_s(x) > s_max:
                    continue
                # Every reflection of a phase with a propagation vector enters, wherever it falls.
                p = b.peak(0.5 / mod_s(x), mod_f2(x, sites), True)
                if p:
                    peaks.append(p)
    return b.pattern(peaks)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    MNO_BANK.write(os.path.join(folder, "mno_tof.dat"), "MnO antiferromagnet, k = (1/2 1/2 1/2), bank 145 deg, "
                   "simulated by tools/engine_fixtures/make_bank_satellite_patterns.py", mno_pattern())
    HELIX_BANK.write(os.path.join(folder, "helix_tof.dat"), "Fe3+ helix, k = (0 0 0.3), bank 90 deg, simulated by "
                     "tools/engine_fixtures/make_bank_satellite_patterns.py", helix_pattern())
    MNF2_BANK.write(os.path.join(folder, "mnf2_tof.dat"), "MnF2 crystal and magnetic structure, bank 90 deg, simulated "
                    "by tools/engine_fixtures/make_bank_satellite_patterns.py", mnf2_pattern())
    HELIX_BANK.write(os.path.join(folder, "cone_tof.dat"), "Fe3+ cone, k = (0 0 0.3), bank 90 deg, simulated by "
                     "tools/engine_fixtures/make_bank_satellite_patterns.py", cone_pattern())
    PEROV_BANK.write(os.path.join(folder, "perovskite_tof.dat"), "Perovskite P4mm by two modes, bank 90 deg, "
                     "simulated by tools/engine_fixtures/make_bank_satellite_patterns.py", perovskite_pattern())
    write_nacl_reflections(os.path.join(folder, "nacl_tof_jbt3.hkl"))
    write_nacl_reflections(os.path.join(folder, "nacl_tof_jbt3_i.hkl"), intensities=True)
    MOD_BANK.write(os.path.join(folder, "modulated_tof.dat"), "Pb O with a displacive wave k = (1/3 0 0), bank 90 "
                   "deg, simulated by tools/engine_fixtures/make_bank_satellite_patterns.py",
                   modulated_pattern(folder))


if __name__ == "__main__":
    main()
