#!/usr/bin/python3
"""Writes a simulated energy-dispersive neutron pattern of the antiferromagnet MnO (k = 1/2 1/2 1/2) and its jobs.

The pattern is the acceptance input of the magnetic phases with propagation vectors on energy-dispersive patterns,
with known true values. It is computed here in double precision with numpy from textbook formulas, independently of
the engine, in the magnetic supercell 2a x 2a x 2a:

  - MnO, F m -3 m, a = 4.445 A: Mn at 0 0 0, O at 1/2 1/2 1/2 with the four F translations; the supercell holds the
    8 cells of the crystal cell, 32 Mn and 32 O;
  - the moment of the Mn at r (in crystal-cell units) is 4.58 muB along [1 -1 0] times cos(2 pi k.r), k = (1/2 1/2
    1/2): ferromagnetic (111) sheets coupled antiferromagnetically;
  - every (H K L) of the supercell's sphere enters on its own (no symmetry, no multiplicity): nuclear
    F(H) = sum_j b_j exp(2 pi i H.r_j) exp(-B_j s^2) with b(Mn) = -0.373, b(O) = 0.5803 (1e-12 cm, the project's
    element table), and magnetic F_M(H) = p sum_j f(s) m_j exp(2 pi i H.r_j) exp(-B_j s^2), p = gamma r_e / 2 from
    CODATA 2018, f the <j0> form factor of Mn2+ of the project's table (key MMN2: 0.422 17.684 0.5948 6.005 0.0043
    -0.609 -0.0219), s = 1/(2d); the interaction vector M_perp = F_M - (F_M.e) e, e the unit scattering vector;
  - positions E = StE1 / d (keV; Zero and StE2 are 0);
  - integrated intensity I = Scale x (|F|^2 + |M_perp|^2) x d^2 (the energy-dispersive Lorentz factor);
  - the peak: the normalised pseudo-Voigt of the Thompson-Cox-Hastings FWHM and mixing of HG^2 = U Eo^2 + V Eo + W
    and HL = X Eo + Y, Eo = StE1 / d (profile 7); with the option pearson7 the normalised Pearson VII of FWHM
    sqrt(HG^2) and exponent m = Shape1 + X Eo (profile 6; Gamma from the standard library); with the option
    numerical the normalised pseudo-Voigt of FWHM sqrt(HG^2) and mixing 0.5, which the engine takes as profile 8
    from the table of make_numerical_profile.py;
  - background b0 + b1 t, t = E / Bkpos - 1;
  - the cut rules of make_edx_pattern.py: reflections enter whose window reaches a point of Emin..Emax, each point
    sums those whose window of Wdt FWHM reaches it, over the point ranges of the engine (all reflections ordered by position).

Scale: the supercell's structure factors are 8 times those of the crystal cell that the engine's phases take (F m
-3 m for the nuclear phase, the four Mn of the cell in P 1 for the magnetic one): the pattern's SCALE is 1/64 of the
scale that the engine refines.

Usage: make_mno_edx_pattern.py FOLDER   writes mno_edx.dat and the control files mno_edx0.pcr (true values) and
                                        mno_edx.pcr (moment 4.0, scale and background off by 5-10 %)
       make_mno_edx_pattern.py FOLDER pearson7
                                        writes mno_edx_pvii.dat, mno_edx_pvii0.pcr and mno_edx_pvii.pcr (moment 4.0,
                                        Shape1 1.0, scale and background off)
       make_mno_edx_pattern.py FOLDER numerical
                                        writes mno_edx_num.dat, mno_edx_num0.pcr and mno_edx_num.pcr (moment 4.0,
                                        scale and background off)
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nacl_pattern import pearson_vii, tch  # noqa: E402
from point_ranges import point_ranges  # noqa: E402

A = 4.445
MOMENT = 4.58
DIRECTION = (1.0 / math.sqrt(2.0), -1.0 / math.sqrt(2.0), 0.0)
B_MN, B_O = -0.373, 0.5803
BISO_MN, BISO_O = 0.40, 0.60
J0_MN2 = (0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219)
P_MAG = 1.91304276 * 2.8179403262 / 2.0 / 10.0
ENGINE_SCALE = 2.0
SCALE = ENGINE_SCALE / 64.0
STE1 = 62.0
U, V, W = 4.0e-5, 1.0e-3, 0.02
X, Y = 0.002, 0.01
M0, MX = 1.2, 0.02  # the Pearson VII exponent m = M0 + MX Eo
B0, B1 = 50.0, -5.0
BKPOS = 10.0
TWO_THETA_BANK = 11.4783
E_MIN, STEP, E_MAX = 10.0, 0.02, 58.0
WDT = 20.0
WDT_NUMERICAL = 6.0  # the table's offsets end at 6 FWHM

CENTRING = [(0.0, 0.0, 0.0), (0.0, 0.5, 0.5), (0.5, 0.0, 0.5), (0.5, 0.5, 0.0)]
TITLE = "MnO antiferromagnet k = 1/2 1/2 1/2, energy-dispersive neutrons, simulated by make_mno_edx_pattern.py"


def supercell_atoms():
    """(b, Biso, moment or None, position in supercell units) of the 64 atoms of the 2a supercell."""
    atoms = []
    for cx in range(2):
        for cy in range(2):
            for cz in range(2):
                for t in CENTRING:
                    mn = (cx + t[0], cy + t[1], cz + t[2])
                    sign = math.cos(math.pi * (mn[0] + mn[1] + mn[2]))
                    atoms.append((B_MN, BISO_MN, sign * MOMENT, tuple(c / 2.0 for c in mn)))
                    o = tuple((c + 0.5) % 2.0 for c in mn)
                    atoms.append((B_O, BISO_O, None, tuple(c / 2.0 for c in o)))
    return atoms


ATOMS = supercell_atoms()
# The same atoms as arrays: scattering lengths, Biso, moments (0 for O) and positions, one row per atom.
B_ALL = np.array([a[0] for a in ATOMS])
BISO_ALL = np.array([a[1] for a in ATOMS])
MOMENTS = np.array([0.0 if a[2] is None else a[2] for a in ATOMS])
POSITIONS = np.array([a[3] for a in ATOMS])


def j0(s2):
    a, alpha, b, beta, c, gamma, d = J0_MN2
    return a * math.exp(-alpha * s2) + b * math.exp(-beta * s2) + c * math.exp(-gamma * s2) + d


def intensity_factor(h, k, l):
    """|F_N|^2 + |M_perp|^2 of supercell reflection (h k l)."""
    hkl = np.array([h, k, l], dtype=float)
    q = hkl / (2.0 * A)
    q2 = float(q @ q)
    s2 = q2 / 4.0
    e = q / math.sqrt(q2)
    t = np.exp(-BISO_ALL * s2) * np.exp(2j * math.pi * (POSITIONS @ hkl))
    fn = np.sum(B_ALL * t)
    fm = P_MAG * j0(s2) * np.sum(MOMENTS * t) * np.array(DIRECTION)
    perp = fm - (fm @ e) * e
    return abs(fn) ** 2 + float(np.sum(np.abs(perp) ** 2))


PEARSON = False  # set by the option "pearson7"
NUMERICAL = False  # set by the option "numerical"
NUMERICAL_ETA = 0.5


def widths(eo):
    """FWHM and the shape value: TCH mixing, or the Pearson VII exponent."""
    hg2 = U * eo * eo + V * eo + W
    if PEARSON:
        return math.sqrt(hg2), M0 + MX * eo
    if NUMERICAL:
        return math.sqrt(hg2), NUMERICAL_ETA
    return tch(math.sqrt(hg2), X * eo + Y)


def reflections():
    # Wide enough in d for every window that can reach the range; the windows themselves decide, at both ends.
    wdt = WDT_NUMERICAL if NUMERICAL else WDT
    dmin, dmax = STE1 / (2.0 * E_MAX), 2.0 * STE1 / E_MIN
    n = int(2.0 * A / dmin) + 1
    peaks = []
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                d = 2.0 * A / math.sqrt(h * h + k * k + l * l)
                if d < dmin or d > dmax:
                    continue
                f2 = intensity_factor(h, k, l)
                if f2 < 1e-8:
                    continue
                eo = STE1 / d
                fwhm, eta = widths(eo)
                if eo - wdt * fwhm > E_MAX or eo + wdt * fwhm < E_MIN:
                    continue
                peaks.append((eo, SCALE * f2 * d * d, fwhm, eta))
    peaks.sort(key=lambda p: p[0])
    return peaks


def pseudo_voigt(dx, fwhm, eta):
    x2 = (dx / fwhm) ** 2
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / fwhm * math.exp(-4.0 * math.log(2.0) * x2)
    lor = 2.0 / (math.pi * fwhm) / (1.0 + 4.0 * x2)
    return (1.0 - eta) * g + eta * lor


def pattern():
    wdt = WDT_NUMERICAL if NUMERICAL else WDT
    peaks = reflections()
    npts = int(round((E_MAX - E_MIN) / STEP)) + 1
    first, last = point_ranges([(pos, wdt * fwhm, wdt * fwhm) for pos, _, fwhm, _ in peaks], E_MIN, STEP, npts)
    values = []
    for i in range(1, npts + 1):
        x = E_MIN + (i - 1) * STEP
        y = B0 + B1 * (x / BKPOS - 1.0)
        if first[i] > 0:
            for pos, intensity, fwhm, eta in peaks[first[i] - 1:last[i]]:
                if ((x - pos) / fwhm) ** 2 <= wdt * wdt:
                    peak = pearson_vii if PEARSON else pseudo_voigt
                    y += intensity * peak(x - pos, fwhm, eta)
        values.append(y)
    return values


def profile_block(scale, code, v):
    shape, x, y = (v["shape1"], MX, 0.0) if PEARSON else (0.0, 0.0, 0.0) if NUMERICAL else (0.0, X, Y)
    shape_code = 51.0 if PEARSON and v is START else 0.0
    return f"""!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:9.6f}     {shape:6.4f}   0.00000   0.00000   0.00000   0.00000       0
     {code:6.3f}     {shape_code:6.3f}     0.000     0.000     0.000     0.000
!       U         V          W          X          Y        GauSiz   LorSiz Size-Model
  {U:10.8f}  {V:9.6f}   {W:8.6f}   {x:8.6f}   {y:8.6f}   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {A:8.6f}   {A:8.6f}   {A:8.6f}  90.000000  90.000000  90.000000
      0.000      0.000      0.000      0.000      0.000      0.000
{orientation_lines()}"""


def orientation_lines():
    """The orientation and asymmetry lines of the profile: S_L and D_L with profile 7, the six others alone
    otherwise, and the additional shape line of profile 8."""
    if not (PEARSON or NUMERICAL):
        return """!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
"""
    lines = """!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
"""
    if NUMERICAL:
        lines += """!Additional shape parameters
   0.00000    0.00   0.00000    0.00
"""
    return lines


def magnetic_atoms(moment):
    """The four Mn of the crystal cell, each with its moment along [1 -1 0]: the centring translations carry the
    sign cos(2 pi k.t), and one refined moment drives them all."""
    r = moment / math.sqrt(2.0)
    lines = []
    for j, t in enumerate(CENTRING):
        sign = 1.0 if j == 0 else -1.0
        code = 31.0 if j == 0 else -31.0
        lines.append(f"Mn{j + 1}    MMN2   1  1  {t[0]:7.5f} {t[1]:7.5f} {t[2]:7.5f} {BISO_MN:7.5f} 1.00000 "
                     f"{sign * r:7.5f} {-sign * r:7.5f} 0.00000\n"
                     f"    0.00     0.00     0.00     0.00     0.00 {code:8.2f} {-code:8.2f}     0.00\n"
                     "    0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                     "    0.00     0.00     0.00     0.00     0.00     0.00     0.00\n")
    return "".join(lines)


def control(title, v):
    npr = 6 if PEARSON else 8 if NUMERICAL else 7
    data = code_name() + ".dat"
    refined = 5 if PEARSON and v is START else 4
    return f"""{title}
! Generated by tools/engine_fixtures/make_mno_edx_pattern.py: do not edit by hand.
NPATT      1  1
W_PAT  1.000
!Nph Dum Ias Nre Cry Opt Aut
   2   0   1   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   1{npr:4d}   0   0   0   0   0   0   0   0   2   0   0   0
!File names of data(patterns) files
{data}
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   1   0   0   0   0
!  Bkpos        Wdt    Iabscor for Pattern#  1
   {BKPOS:9.3f}   {WDT_NUMERICAL if NUMERICAL else WDT:5.2f}     0
!NCY  Eps  R_at  R_an  R_pr  R_gl
  15  0.05  1.00  1.00  1.00  1.00
!    Emin         <Step>       Emax     -> Patt#: 1
   {E_MIN:9.4f}     {STEP:8.6f}  {E_MAX:10.4f}
!
{refined:5d}    !Number of refined parameters
!  Zero    Code    StE1    Code    StE2    Code 2ThetaBank Code MORE ->Patt# 1
   0.00000   0.00 {STE1:8.4f}   0.00  0.00000   0.00  {TWO_THETA_BANK:7.4f}   0.00   0
!   Background coefficients/codes  for Pattern#  1
    {v['b0']:7.3f}    {v['b1']:7.3f}      0.000      0.000      0.000      0.000
    21.00      41.00       0.00       0.00       0.00       0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
MnO nuclear
!
!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More
   2   0   0   0   0   0   0       0.0000   0   0
!
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   0{npr:4d}   1   0   0
!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Mn     MN     0.00000  0.00000  0.00000  {BISO_MN:7.5f}  0.0208333   0   0   0    0
                 0.00     0.00     0.00     0.00      0.00
O      O      0.50000  0.50000  0.50000  {BISO_O:7.5f}  0.0208333   0   0   0    0
                 0.00     0.00     0.00     0.00      0.00
{profile_block(v['scale'], 11.0, v)}!-------------------------------------------------------------------------------
!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
MnO magnetic
!
!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More
   4   0   0   1   3   0   0       0.0000   1   0
!
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
  -1{npr:4d}   1   0   0
!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000
P -1                      <--Space group symbol
!Nsym Cen Laue MagMat
   1   1   1   1
SYMM x,y,z
MSYM u,v,w,0.0
!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz
{magnetic_atoms(v['moment'])}{profile_block(v['scale'], 11.0, v)}! Propagation vectors:
   0.5000000   0.5000000   0.5000000          Propagation Vector  1
    0.000000    0.000000    0.000000
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   {E_MIN:8.3f}   {E_MAX:9.3f}       1
"""


TRUE = {"b0": B0, "b1": B1, "scale": ENGINE_SCALE, "moment": MOMENT, "shape1": M0}
START = {"b0": 46.0, "b1": -5.5, "scale": 2.15, "moment": 4.0, "shape1": 1.0}


def code_name():
    return "mno_edx_pvii" if PEARSON else "mno_edx_num" if NUMERICAL else "mno_edx"


def main():
    global PEARSON, NUMERICAL
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] not in ("pearson7", "numerical")):
        sys.exit(__doc__)
    folder = sys.argv[1]
    PEARSON = len(sys.argv) == 3 and sys.argv[2] == "pearson7"
    NUMERICAL = len(sys.argv) == 3 and sys.argv[2] == "numerical"
    code = code_name()
    peaks = " (Pearson VII peaks)" if PEARSON else " (numerical-profile peaks)" if NUMERICAL else ""
    kind = ", Pearson VII peaks" if PEARSON else ", numerical-profile peaks" if NUMERICAL else ""
    values = pattern()
    with open(os.path.join(folder, code + ".dat"), "w") as out:
        out.write(f"{E_MIN:.3f} {STEP:.3f} {E_MAX:.3f}  {TITLE}{peaks}\n")
        for i in range(0, len(values), 10):
            out.write("".join(f"{y:12.4f}" for y in values[i:i + 10]) + "\n")
    head = f"MnO energy-dispersive neutrons{kind}"
    for name, title, v in [(code + "0.pcr", f"{head}, true values of make_mno_edx_pattern.py", TRUE),
                           (code + ".pcr", f"{head}, perturbed start", START)]:
        with open(os.path.join(folder, name), "w") as out:
            out.write(control(title, v))


if __name__ == "__main__":
    main()
