#!/usr/bin/env python3
"""Writes the jobs of the derivative checks under tests/data/engine/derivatives/.

Variants of the committed NaCl and PbSO4 control files: NaCl with the two B values sharing one parameter
(multipliers 1 and 0.5), and with the wavelength refined; PbSO4 (X-rays, two wavelengths, asymmetry) on a narrow 2theta range with a small
data file, and with the further refinable kinds (displacement terms, occupancy, overall B, X, Asy2, S_L and
D_L of the axial asymmetry) or the pseudo-Voigt profile with its shape parameters. The counts of the data
file are arbitrary: only derivatives are checked on it.
Run: python3 tools/engine_fixtures/make_derivative_fixtures.py (from the repository root).
"""
import math
import os

import control_lines

ROOT = control_lines.TEST_DATA
OUT = os.path.join(ROOT, "derivatives")
replace = control_lines.replace


def read(name):
    return control_lines.read(os.path.join(ROOT, name))


def write(name, lines):
    control_lines.write(os.path.join(OUT, name), lines)


# NaCl: the B of Cl takes the number of the B of Na with multiplier 0.5; the numbers after it move down by one.
nacl = read("nacl_n.pcr")
replace(nacl, "   11    !Number of refined parameters", "   10    !Number of refined parameters")
replace(nacl, "                 0.00     0.00     0.00    51.00      0.00",
        "                 0.00     0.00     0.00    40.50      0.00")
replace(nacl, "     61.000      0.000     0.000     0.000     0.000     0.000",
        "     51.000      0.000     0.000     0.000     0.000     0.000")
replace(nacl, "     71.000     81.000     91.000      0.000    101.000      0.000      0.000",
        "     61.000     71.000     81.000      0.000     91.000      0.000      0.000")
replace(nacl, "    111.000      0.000      0.000      0.000      0.000      0.000",
        "    101.000      0.000      0.000      0.000      0.000      0.000")
write("nacl_shared_b.pcr", nacl)

# NaCl with the wavelength refined as parameter 12.
lam = read("nacl_n.pcr")
replace(lam, "   11    !Number of refined parameters", "   12    !Number of refined parameters")
replace(lam, "  0.00000  11.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   0",
        "  0.00000  11.00  0.00000   0.00  0.00000   0.00 1.540000 121.00   0")
write("nacl_lambda.pcr", lam)

# PbSO4 on 26-34 degrees.
base = read("pbso4_pnma.pcr")
replace(base, "  15  0.20  1.00  1.00  1.00  1.00   10.0000   0.020000   120.0000   0.000   0.000",
        "  15  0.20  1.00  1.00  1.00  1.00   26.0000   0.020000    34.0000   0.000   0.000")
write("pbso4_xray.pcr", base)

first, step, last = 26.0, 0.02, 34.0
n = int(round((last - first) / step)) + 1
counts = [200.0 + 50.0 * math.sin(0.05 * i) for i in range(n)]
dat = ["%.3f %.3f %.3f  PbSO4 derivative checks: arbitrary counts" % (first, step, last)]
for i in range(0, n, 10):
    dat.append("".join("%10.2f" % c for c in counts[i:i + 10]))
write("pbso4_xray.dat", dat + [""])

# The further kinds: 1 SyCos, 2 SySin, 3 occupancy of S, 4 Bov, 5 X, 6 Asy2, 7 S_L, 8 D_L, 9 a.
more = list(base)
replace(more, "   16    !Number of refined parameters", "    9    !Number of refined parameters")
replace(more, " -0.01200  11.00  0.00000   0.00  0.00000   0.00 0.000000   0.00   0",
        " -0.01200   0.00  0.01000  11.00  0.00500  21.00 0.000000   0.00   0")
replace(more, "    21.00      31.00      41.00       0.00       0.00       0.00",
        "     0.00       0.00       0.00       0.00       0.00       0.00")
replace(more, "               141.00     0.00   151.00   161.00     0.00",
        "                 0.00     0.00     0.00     0.00     0.00")
replace(more, "S      S      0.06330  0.25000  0.68420  0.60000  0.50000   0   0   0    0   # 4c",
        "S      S      0.06330  0.25000  0.68420  0.60000  0.50000   0   0   0    0   # 4c")
i = more.index("S      S      0.06330  0.25000  0.68420  0.60000  0.50000   0   0   0    0   # 4c")
more[i + 1] = "                 0.00     0.00     0.00     0.00    31.00"
replace(more, "  0.10500E-02   0.0000   0.00000   0.00000   0.00000   0.00000       0",
        "  0.10500E-02   0.0000   0.30000   0.00000   0.00000   0.00000       0")
replace(more, "     51.000      0.000     0.000     0.000     0.000     0.000",
        "      0.000      0.000    41.000     0.000     0.000     0.000")
replace(more, "   0.020000  -0.015000   0.008000   0.000000   0.040000   0.000000   0.000000    0",
        "   0.020000  -0.015000   0.008000   0.010000   0.040000   0.000000   0.000000    0")
replace(more, "     61.000     71.000     81.000      0.000     91.000      0.000      0.000",
        "      0.000      0.000      0.000     51.000      0.000      0.000      0.000")
replace(more, "    101.000    111.000    121.000      0.000      0.000      0.000",
        "     91.000      0.000      0.000      0.000      0.000      0.000")
replace(more, "  1.00000  0.00000  0.02000  0.00000  0.00000  0.00000  0.00000  0.00000",
        "  1.00000  0.00000  0.02000  0.01000  0.00000  0.00000  0.03000  0.02000")
replace(more, "     0.00     0.00   131.00     0.00     0.00     0.00     0.00     0.00",
        "     0.00     0.00     0.00    61.00     0.00     0.00    71.00    81.00")
write("pbso4_more.pcr", more)

# Pseudo-Voigt: 1 Shape1, 2 X, 3 U, 4 a, 5 c, 6 Zero.
pv = list(base)
replace(pv, "   0   7   1   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0",
        "   0   5   1   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0")
replace(pv, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0    1213.0000   0   7   0",
        "   5   0   0 0.0 0.0 1.0   0   0   0   0   0    1213.0000   0   5   0")
replace(pv, "   16    !Number of refined parameters", "    6    !Number of refined parameters")
replace(pv, " -0.01200  11.00  0.00000   0.00  0.00000   0.00 0.000000   0.00   0",
        " -0.01200  61.00  0.00000   0.00  0.00000   0.00 0.000000   0.00   0")
replace(pv, "    21.00      31.00      41.00       0.00       0.00       0.00",
        "     0.00       0.00       0.00       0.00       0.00       0.00")
replace(pv, "               141.00     0.00   151.00   161.00     0.00",
        "                 0.00     0.00     0.00     0.00     0.00")
replace(pv, "  0.10500E-02   0.0000   0.00000   0.00000   0.00000   0.00000       0",
        "  0.10500E-02   0.4000   0.00000   0.00000   0.00000   0.00000       0")
replace(pv, "     51.000      0.000     0.000     0.000     0.000     0.000",
        "      0.000     11.000     0.000     0.000     0.000     0.000")
replace(pv, "   0.020000  -0.015000   0.008000   0.000000   0.040000   0.000000   0.000000    0",
        "   0.020000  -0.015000   0.008000   0.002000   0.040000   0.000000   0.000000    0")
replace(pv, "     61.000     71.000     81.000      0.000     91.000      0.000      0.000",
        "     31.000      0.000      0.000     21.000      0.000      0.000      0.000")
replace(pv, "    101.000    111.000    121.000      0.000      0.000      0.000",
        "     41.000      0.000     51.000      0.000      0.000      0.000")
replace(pv, "     0.00     0.00   131.00     0.00     0.00     0.00     0.00     0.00",
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00")
write("pbso4_pv.pcr", pv)

# The NaCl energy-dispersive job (tests/data/engine/nacl_edx0.pcr) with profile 5, its eta Shape1 + X E (Shape1
# refined as 12, X as 10), with profile 6 alike, with profile 8, and with profile 0 (Gaussian; the cell takes
# number 10).
EDX_JOB = "   0   7   0   0   0   0   0   0   0   0   2   0   0   0"
EDX_SCALE = "  0.0200000     0.0000   0.00000   0.00000   0.00000   0.00000       0"
EDX_BANNER = "! Generated by tools/engine_fixtures/make_edx_pattern.py: do not edit by hand."
edx5 = read("nacl_edx0.pcr")
replace(edx5, EDX_BANNER, "! Generated by tools/engine_fixtures/make_derivative_fixtures.py from nacl_edx0.pcr: do not edit by hand.")
replace(edx5, EDX_JOB, EDX_JOB.replace("   0   7", "   0   5", 1))
replace(edx5, "   0   7   0   0   0", "   0   5   0   0   0")
replace(edx5, "   11    !Number of refined parameters", "   12    !Number of refined parameters")
replace(edx5, EDX_SCALE, EDX_SCALE.replace("0.0000", "0.3000", 1))
replace(edx5, "     71.000      0.000     0.000     0.000     0.000     0.000",
        "     71.000    121.000     0.000     0.000     0.000     0.000")
write("nacl_edx5.pcr", edx5)

# The same with profile 6: the Pearson VII exponent Shape1 + X E, from 1.2 (clear of 1.6, where the Gamma-ratio
# tables hand over to their recurrence).
edx6 = read("nacl_edx0.pcr")
replace(edx6, EDX_BANNER, "! Generated by tools/engine_fixtures/make_derivative_fixtures.py from nacl_edx0.pcr: do not edit by hand.")
replace(edx6, EDX_JOB, EDX_JOB.replace("   0   7", "   0   6", 1))
replace(edx6, "   0   7   0   0   0", "   0   6   0   0   0")
replace(edx6, "   11    !Number of refined parameters", "   12    !Number of refined parameters")
replace(edx6, EDX_SCALE, EDX_SCALE.replace("0.0000", "1.2000", 1))
replace(edx6, "     71.000      0.000     0.000     0.000     0.000     0.000",
        "     71.000    121.000     0.000     0.000     0.000     0.000")
write("nacl_edx6.pcr", edx6)

# And with profile 8, the numerical profile of the job's table, whose offsets end at 6 FWHM: so do the windows.
edx8 = read("nacl_edx0.pcr")
replace(edx8, "      10.000   20.00     0", "      10.000    6.00     0")
replace(edx8, EDX_BANNER, "! Generated by tools/engine_fixtures/make_derivative_fixtures.py from nacl_edx0.pcr: do not edit by hand.")
replace(edx8, EDX_JOB, EDX_JOB.replace("   0   7", "   0   8", 1))
replace(edx8, "   0   7   0   0   0", "   0   8   0   0   0")
write("nacl_edx8.pcr", edx8)

edx0 = read("nacl_edx0.pcr")
replace(edx0, EDX_BANNER, "! Generated by tools/engine_fixtures/make_derivative_fixtures.py from nacl_edx0.pcr: do not edit by hand.")
replace(edx0, EDX_JOB, EDX_JOB.replace("   0   7", "   0   0", 1))
replace(edx0, "   0   7   0   0   0", "   0   0   0   0   0")
replace(edx0, "   11    !Number of refined parameters", "   10    !Number of refined parameters")
replace(edx0, "     81.000      0.000     91.000    101.000      0.000      0.000      0.000",
        "     81.000      0.000     91.000      0.000      0.000      0.000      0.000")
replace(edx0, "    111.000      0.000      0.000      0.000      0.000      0.000",
        "    101.000      0.000      0.000      0.000      0.000      0.000")
write("nacl_edx_gauss.pcr", edx0)
