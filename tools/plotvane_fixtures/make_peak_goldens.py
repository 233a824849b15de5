#!/usr/bin/python3
"""The plotting program's peak files (free list, DICVOL06, ITO15, TREOR-90 and satellite inputs) for the cases of its
tests, written by a formatter of the layouts' edit descriptors of its own: nX, Iw, Fw.d (Fw.0: the rounded number and
its decimal point), A and repeated groups, a value too wide for its field written as asterisks. Values are rounded to
single precision first, as the program holds them. The creation date of a file is written as STAMP; the tests put
the stamp they read in its place.

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_peak_goldens.py tests/data/programs/plotvane-2006/peak_files
"""
import os
import re
import struct
import sys

STAMP = "STAMP"


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def expand(fmt):
    """The descriptors of a format, groups repeated: [("X", n), ("I", w), ("F", w, d), ("A", w or None)]."""
    out, i = [], 0
    while i < len(fmt):
        if fmt[i] in ", ":
            i += 1
            continue
        m = re.match(r"(\d*)\(", fmt[i:])
        if m:
            depth, j = 1, i + len(m.group(0))
            while depth:
                depth += {"(": 1, ")": -1}.get(fmt[j], 0)
                j += 1
            out += expand(fmt[i + len(m.group(0)):j - 1]) * int(m.group(1) or 1)
            i = j
            continue
        m = re.match(r"(\d*)X", fmt[i:])
        if m:
            out.append(("X", int(m.group(1) or 1)))
            i += len(m.group(0))
            continue
        m = re.match(r"(\d*)([IFA])(\d*)(?:\.(\d+))?", fmt[i:])
        count = int(m.group(1) or 1)
        kind, w, d = m.group(2), m.group(3), m.group(4)
        item = (kind, int(w) if w else None) + ((int(d),) if d is not None else ())
        out += [item] * count
        i += len(m.group(0))
    return out


def write(fmt, *values):
    line, values = "", list(values)
    for item in expand(fmt):
        if item[0] == "X":
            line += " " * item[1]
            continue
        v = values.pop(0)
        if item[0] == "A":
            s = v if item[1] is None else v[:item[1]].ljust(item[1])
        elif item[0] == "I":
            s = "%d" % v
        else:
            w, d = item[1], item[2]
            s = ("%.*f" % (d, f32(v))) + ("." if d == 0 else "")
            if s.startswith("0.") and len(s) > w:
                s = s[1:]
        if item[0] != "A":
            s = s.rjust(item[1]) if len(s) <= item[1] else "*" * item[1]
        line += s
    assert not values, fmt
    return line


# The store's first profile and the peaks of the tests (vanex_peak_files_test).
FOLDER, FILE_NAME, INSTRUMENT, WAVELENGTH = "/data/nio", "nio_2k.dat", "XYSIGMA", 2.4
WAVES = {1: (WAVELENGTH, WAVELENGTH, 1.0), 4: (1.78892, 1.79285, 0.5)}


def peaks(n):
    return [(10.0 + 1.25 * i, 500.0 + 37.75 * i, 120.0 + 0.5 * i) for i in range(1, n + 1)]


def head(peak_type):
    return ["! DATA FILE: " + FILE_NAME, "! INSTRM: " + INSTRUMENT,
            "! WAVE: " + write("3(1X,F8.5)", *WAVES[peak_type])]


def free(n):
    return (["! Data file : %s/%s" % (FOLDER, FILE_NAME), "! Format    : " + INSTRUMENT,
             "! peak_position   peak_intensity    peak_background"] + [write("3F15.5", *p) for p in peaks(n)])


def dicvol(n_peaks, lines_used, peak_type, title, itype, checks, reals, ints):
    wave = reals[7]
    return (["# Input file for WDICVOL06", "# created by Plotvane-2006:" + STAMP] + head(peak_type)
            + [" " + title[:30].rstrip(),
               write("8(1X,I3),22X,A", min(lines_used, n_peaks), itype, *checks, "! N,ITYPE,JC,JT,JH,JO,JM,JTR"),
               write("3F6.1,2F9.1,2F6.1,6X,A", reals[0], reals[1], reals[2], reals[5], reals[6], reals[3], reals[4],
                     "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"),
               write("1X,F8.5,3(1X,F8.3),18X,A", wave, reals[8], reals[9], reals[10], "! WAVE,POIMOL,DENS,DELDEN"),
               write("2(1X,F8.3),5I4,16X,A", reals[11], reals[12], *ints, 2,
                     "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP")]
            + [write("F14.5,2F16.3", *p) for p in peaks(n_peaks)])


def ito(n, title, wave, zero):
    control = "9" if wave < 0.001 else write("I1,2A1,I1,3I2,2F5.2,F10.5,I2,2I1,5I2", 0, "0", " ", 4, 0, 0, 0, 3.0,
                                                4.5, wave, 0, 0, 0, 3, 6, 6, 6, 0)
    return ([title or "ITO input parameters", control, write("4F10.5", zero, 4.0, 14.0, 0.0)]
            + [write("F10.5", p[0]) for p in peaks(n)] + ["0.0 ", "END"])


def treor(n, peak_type, title, choice, wave, cem, vol, mono, merit):
    lines = head(peak_type) + [title or "Treor input parameters"] + [write("3(2X,F12.5)", *p) for p in peaks(n)]
    lines += [" ", write("2X,A,I1,A", "CHOICE=", choice, ","), write("2X,A,F8.5,A", "WAVE=", wave, ",")]
    if mono > 0.0:
        lines.append(write("2X,A,F6.2,A", "MONO=", mono, ","))
    lines.append(write("2X,A,F7.0,A", "VOL=", vol, ","))
    lines.append(write("2X,A,F5.0,A", "CEM=", 20.0 if cem <= 0.001 else cem, ","))
    if merit > 0.001:
        lines.append(write("2X,A,F5.0,A", "MERIT=", merit, ","))
    return lines + ["  END*"]


def satellite(n):
    """The file of a title "NiO 2K  CELL: 4.1770 4.1770 4.1770 90 90 90 SPGR: F m -3 m" with the dialog's texts kept:
    every text written without its trailing blanks only, as the dialog holds it."""
    return (["! Input file for VECSCAN", "! created by Plotvane-2006:" + STAMP,
             "! Data file : %s/%s" % (FOLDER, FILE_NAME), "TITLE " + "NiO 2K", "SPGR    " + " F m -3 m",
             "CELL    " + " 4.1770 4.1770 4.1770 90 90 90", "SHORT-OUTPUT",
             "CWTOL " + write("F14.5", WAVELENGTH) + "  " + "  0.300",
             "K_RANGE " + "   0.0  0.5    0.0  0.5    0.0  0.5", "K_DIV   " + "      100         100         100",
             "! peak_position  peak_intensity  peak_background", "2THETA_LIST  " + write("I5", n)]
            + [write("3F15.5", *p) for p in peaks(n)])


DICVOL_REALS = [25.0, 25.0, 25.0, 90.0, 125.0, 0.0, 2500.0, None, 0.0, 0.0, 0.0, 0.03, 10.0]
LONG_TITLE = "NiO at 2 K, magnetic satellites of run 123456"


def cases():
    type4 = list(DICVOL_REALS)
    type4[7] = 1.78892
    single = list(DICVOL_REALS)
    single[7] = WAVELENGTH
    return {
        "free_3_peaks.aps": free(3),
        "dicvol_40_peaks_n20_type4_long_title.dic": dicvol(40, 20, 4, LONG_TITLE, 2, [1, 1, 1, 1, 0, 0], type4,
                                                           [0, 0, 1, 0]),
        "dicvol_40_peaks_n60_blank_title_dspace.dic": dicvol(40, 60, 1, "", 3, [1, 1, 1, 1, 1, 0], single,
                                                              [-3, 1, 1, 1]),
        "ito_type4.ito": ito(5, "NiO ITO", 1.79278, 0.0),
        "ito_wave_0005_blank_title.ito": ito(5, "", 0.0005, 0.02),
        "treor_type4.inp": treor(5, 4, "NiO TREOR", 3, 1.78892, 20.0, 1500.0, 125.0, 10.0),
        "treor_no_mono_cem0_no_merit.inp": treor(5, 1, "", 4, WAVELENGTH, 0.0, 800.0, 0.0, 0.0),
        "vecscan_2theta_5_peaks.sat": satellite(5),
    }


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, lines in cases().items():
        with open(os.path.join(folder, name), "w", newline="\n") as f:
            f.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main(sys.argv[1])
