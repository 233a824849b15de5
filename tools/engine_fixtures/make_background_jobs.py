#!/usr/bin/env python3
"""Writes the NaCl jobs with the other background kinds under tests/data/engine/, for the derivative checks
and the refinements back to the true values.

nacl_n_poly12.pcr: the twelve-term polynomial (Nba -3) with b1, b2, b3 and the 1/2theta term b10 refined;
nacl_n_points.pcr: six background points (Nba 6) whose heights are refined; nacl_n_spline.pcr: the same points
given as Nba -6 (cubic splines for the start, straight lines in the cycles) on the same pattern;
nacl_n_chebychev.pcr, nacl_n_cosine.pcr: the Chebychev (Nba -5) and cosine (Nba -4) series with their first
six coefficients refined; nacl_n_debye.pcr: the polynomial with two Debye-like terms (Nba -1), amplitudes and
distances refined; these three refine to shifts of 0.002 of their sigmas (Eps 0.002, at most 40
cycles): their terms are correlated with each other and with the peaks, and take many cycles to settle;
nacl_n_profiles.pcr: the linear background with two additional background profiles (More 2) whose
coefficients are refined (Eps 0.002 as well);
nacl_n_file.pcr: the background file (Nba 1) scaled and offset, with its scale and offset refined;
nacl_n_file_profiles.pcr: the same with the two additional background profiles beside it, their coefficients
refined as well (Eps 0.002), on the pattern of that background; and
derivatives/nacl_file.pcr with its abscissa scale and shift refined too. All start from the true values of
tools/engine_fixtures/make_nacl_pattern.py but for the background, and read the pattern that script writes with
the same background ("poly12" or "points").
Run: python3 tools/engine_fixtures/make_background_jobs.py (from the repository root).
"""
import os
import subprocess
import sys

import control_lines

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = control_lines.TEST_DATA
replace = control_lines.replace


def read(name):
    return control_lines.read(os.path.join(ROOT, name))


def write(name, lines):
    control_lines.write(os.path.join(ROOT, name), lines)


def renumber(lines, shift):
    """The codes of the atoms, the profile and the cell move up by shift parameters."""
    old = ["                 0.00     0.00     0.00    41.00      0.00",
           "                 0.00     0.00     0.00    51.00      0.00",
           "     61.000      0.000     0.000     0.000     0.000     0.000",
           "     71.000     81.000     91.000      0.000    101.000      0.000      0.000",
           "    111.000      0.000      0.000      0.000      0.000      0.000"]
    new = ["                 0.00     0.00     0.00 %8.2f      0.00" % (41 + 10 * shift),
           "                 0.00     0.00     0.00 %8.2f      0.00" % (51 + 10 * shift),
           " %10.3f      0.000     0.000     0.000     0.000     0.000" % (61 + 10 * shift),
           " %10.3f %10.3f %10.3f      0.000 %10.3f      0.000      0.000" % tuple(
               c + 10 * shift for c in (71, 81, 91, 101)),
           " %10.3f      0.000      0.000      0.000      0.000      0.000" % (111 + 10 * shift)]
    for o, n in zip(old, new):
        replace(lines, o, n)


def job(name, background, flags, points, coefficients, count, data=None, comment=None, eps=None, more=None):
    lines = read("nacl_n0.pcr")
    if more:
        replace(lines, "  0.00000  11.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   0",
                ["  0.00000  11.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   2"] + more)
    if eps:
        replace(lines, "  20  0.10  1.00  1.00  1.00  1.00", "  40 %6.3f 1.00  1.00  1.00  1.00" % eps)
    replace(lines, "NaCl neutron, one wavelength, multi-pattern layout",
            "NaCl neutron, one wavelength, multi-pattern layout, %s background" % background)
    replace(lines, "   1   7   0   0   0   0   0   0   0   0   0   0   0   0", flags)
    replace(lines, "nacl_n.dat", (data or name) + ".dat")
    replace(lines, "   10.0000   0.050000   145.0000   0.000   0.000",
            ["   10.0000   0.050000   145.0000   0.000   0.000"] + points)
    replace(lines, "   11    !Number of refined parameters", "%5d    !Number of refined parameters" % count)
    i = lines.index("!   Background coefficients/codes  for Pattern#  1")
    lines[i + 1:i + 3] = coefficients
    if comment:
        lines[i] = comment
    if not coefficients:
        del lines[i]
    renumber(lines, count - 11)
    write(name + ".pcr", lines)
    if data:
        return
    subprocess.check_call([sys.executable, os.path.join(HERE, "make_nacl_pattern.py"), "exact",
                           os.path.join(ROOT, name + ".dat"), background])


# 1 Zero, 2-4 b1 b2 b3, 5 b10 (1/2theta), then the phase from 6 on.
job("nacl_n_poly12", "poly12", "   1   7  -3   0   0   0   0   0   0   0   0   0   0   0", [],
    ["    90.000    -5.000     0.000     0.000     0.000     0.000",
     "     21.00     31.00     41.00      0.00      0.00      0.00",
     "     0.000     0.000     0.000   150.000     0.000     0.000",
     "      0.00      0.00      0.00     51.00      0.00      0.00"], 13)
# 1 Zero, 2-7 the heights of the six points, then the phase from 8 on.
POINTS = ["%10.4f %10.4f %8.2f" % (x, y, 10.0 * (k + 2) + 1.0) for k, (x, y) in enumerate(
    [(10.0, 100.0), (35.0, 100.0), (60.0, 100.0), (90.0, 100.0), (120.0, 100.0), (145.0, 100.0)])]
job("nacl_n_points", "points", "   1   7   6   0   0   0   0   0   0   0   0   0   0   0", POINTS, [], 15)
job("nacl_n_spline", "spline", "   1   7  -6   0   0   0   0   0   0   0   0   0   0   0", POINTS, [], 15,
    data="nacl_n_points")
# 1 Zero, 2-7 the first six Chebychev coefficients, then the phase from 8 on.
job("nacl_n_chebychev", "chebychev", "   1   7  -5   0   0   0   0   0   0   0   0   0   0   0", [],
    ["    90.000    -5.000     0.000     0.000     0.000     0.000",
     "     21.00     31.00     41.00     51.00     61.00     71.00",
     "     0.000     0.000     0.000     0.000     0.000     0.000",
     "      0.00      0.00      0.00      0.00      0.00      0.00"], 15, eps=0.002)
# 1 Zero, 2-7 the first six cosine coefficients, then the phase from 8 on.
job("nacl_n_cosine", "cosine", "   1   7  -4   0   0   0   0   0   0   0   0   0   0   0", [],
    ["    90.000     5.000     0.000     0.000     0.000     0.000",
     "     21.00     31.00     41.00     51.00     61.00     71.00",
     "     0.000     0.000     0.000     0.000     0.000     0.000",
     "      0.00      0.00      0.00      0.00      0.00      0.00"], 15, eps=0.002)
# 1 Zero, 2-3 b0 b1, 4-5 the amplitudes and 6-7 the distances of two Debye-like terms, then the phase from 8 on.
job("nacl_n_debye", "debye", "   1   7  -1   0   0   0   0   0   0   0   0   0   0   0", [],
    ["    90.000    -5.000     0.000     0.000     0.000     0.000",
     "     21.00     31.00      0.00      0.00      0.00      0.00",
     "    35.000   -20.000     0.000     0.000     0.000     0.000",
     "     41.00     51.00      0.00      0.00      0.00      0.00",
     "     2.750     3.950     0.000     0.000     0.000     0.000",
     "     61.00     71.00      0.00      0.00      0.00      0.00"], 15, eps=0.002)
# 1 Zero, 2-3 b0 b1, 4-5 the coefficients of two additional background profiles (More 2, files nacl_bp1.bac and
# nacl_bp2.bac), then the phase from 6 on.
job("nacl_n_profiles", "profiles", "   1   7   0   0   0   0   0   0   0   0   0   0   0   0", [],
    ["   100.00      0.000      0.000      0.000      0.000      0.000",
     "    21.00      31.00       0.00       0.00       0.00       0.00"], 13, more=[
        "! Number and coefficients of profiles contributing to background of Pattern#  1",
        "   2      0.6000      1.2000",
        "          41.0000     51.0000",
        "! Codes of files containing additional background profiles",
        "      nacl_bp1  nacl_bp2"], eps=0.002)
# 1 Zero, 2 scale and 3 offset of the background file, then the phase from 4 on.
FILE = "!  Scale and offset of the background file, abscissa scale and shift"
job("nacl_n_file", "file", "   1   7   1   0   0   0   0   0   0   0   0   0   0   0", [],
    ["    1.0000    0.0000    0.0000    0.0000", "     21.00     31.00      0.00      0.00"], 11, comment=FILE)
# 1 Zero, 2 scale and 3 offset of the background file, 4-5 the coefficients of the two additional background
# profiles, then the phase from 6 on; the pattern is the background file's plus the profiles.
job("nacl_n_file_profiles", "file_profiles", "   1   7   1   0   0   0   0   0   0   0   0   0   0   0", [],
    ["    1.0000    0.0000    0.0000    0.0000", "     21.00     31.00      0.00      0.00"], 13, comment=FILE, more=[
        "! Number and coefficients of profiles contributing to background of Pattern#  1",
        "   2      0.6000      1.2000",
        "          41.0000     51.0000",
        "! Codes of files containing additional background profiles",
        "      nacl_bp1  nacl_bp2"], eps=0.002)
job(os.path.join("derivatives", "nacl_file"), "file", "   1   7   1   0   0   0   0   0   0   0   0   0   0   0", [],
    ["    1.0000    0.0000    0.0010    0.0200", "     21.00     31.00     41.00     51.00"], 13, data="nacl_n_file",
    comment=FILE)
