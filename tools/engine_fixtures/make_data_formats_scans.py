#!/usr/bin/env python3
"""Writes the vendor scan-file fixtures of the pattern readers into tests/data/patterns/.

Each file follows its format's layout (UXD, PANalytical CSV, UDF and JCP, XRDML, the time-variable counter
layout, background files) with hand-chosen values that the tests name beside it; every file carries a banner
naming this generator in a place its format passes over. Beside each pattern file, <name>.expect gives the format
word and the points (x, y, variance) its reader returns, as the shared fixtures of the pattern readers do. make_data_formats.py runs these with its own formats; run that from the project's root:

    python3 tools/engine_fixtures/make_data_formats.py
"""

import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "patterns")
GEN = "tools/engine_fixtures/make_data_formats.py"


def banner(prefix, suffix=""):
    return f"{prefix}Made by {GEN} (hand values of the reader tests){suffix}"


def write(name, lines, word=None, points=None):
    """With a format word, <name>.expect beside the file lists the points (x, y, variance) the reader gives."""
    with open(os.path.join(OUT, name), "w", newline="") as f:
        f.write("\n".join(lines) + "\n")
    if word is None:
        return
    with open(os.path.join(OUT, name + ".expect"), "w", newline="\n") as f:
        f.write(f"# {banner('')} from the layout of the {word} reader\n")
        f.write(f"format {word}\nbanks 1\nnpts {len(points)}\n")
        for x, y, v in points:
            f.write("%.9g %.9g %.9g\n" % (x, y, v))


def grid(x1, step, ys, time=1.0):
    """Points of a constant-step scan; count rates counted `time` a step have the variance |y| / time."""
    return [(x1 + i * step, y, abs(y) / time) for i, y in enumerate(ys)]


def uxd():
    def write_uxd(name, lines, points):
        # The file and range lines that diffractometer exports carry; the readers pass over the drive.
        write(name, [lines[0], "_FILEVERSION = 1", "_DRIVE = COUPLED"] + lines[1:], "SOCABIM", points)

    # Five counts from 10 by 0.02 with a step count.
    write_uxd("uxd_counts.uxd", [
        banner("; "),
        "_WL1 = 1.540600",
        "_WL2 = 1.544390",
        "_WLRATIO = 0.500000",
        "_START = 10.000",
        "_STEPSIZE = 0.020",
        "_STEPCOUNT = 5",
        "_COUNTS",
        "100 200 300 400 500",
    ], grid(10.0, 0.02, [100, 200, 300, 400, 500]))
    # Count rates counted 2 s a step, two lines.
    write_uxd("uxd_cps_steptime.uxd", [
        banner("; "),
        "_START = 10.000",
        "_STEPSIZE = 0.020",
        "_STEPTIME = 2.0",
        "_STEPCOUNT = 5",
        "_CPS",
        "  100  200  300",
        "  400  500",
    ], grid(10.0, 0.02, [100, 200, 300, 400, 500], 2.0))
    # Angle and one count a line, separated by semicolons; the angles do not follow the header.
    write_uxd("uxd_2theta_semicolon.uxd", [
        banner("; "),
        "_2THETA = 20.000",
        "_STEPSIZE = 0.100",
        "_STEPCOUNT = 4",
        "_2THETACOUNTS",
        "20.000;11",
        "20.500;12",
        "21.000;13",
        "21.500;14",
    ], grid(20.0, 0.1, [11, 12, 13, 14]))
    # Angle and three count rates a line, tab-separated.
    write_uxd("uxd_2theta_cps_tab.uxd", [
        banner("; "),
        "_START = 5.000",
        "_STEPSIZE = 0.010",
        "_STEPTIME = 4.0",
        "_STEPCOUNT = 6",
        "_2THETACPS",
        "5.000\t10\t20\t30",
        "5.030\t40\t50\t60",
    ], grid(5.0, 0.01, [10, 20, 30, 40, 50, 60], 4.0))
    # No step count: sized by the 160-degree rule, 1000 values.
    values = [str(1000 + (i % 37)) for i in range(1000)]
    rows = [" ".join(values[k:k + 10]) for k in range(0, 1000, 10)]
    write_uxd("uxd_no_stepcount.uxd", [
        banner("; "),
        "_START = 10.000",
        "_STEPSIZE = 0.050",
        "_COUNTS",
    ] + rows, grid(10.0, 0.05, [float(v) for v in values]))
    # A data key with "=": the line after it is passed over before the counts.
    write_uxd("uxd_key_equals.uxd", [
        banner("; "),
        "_START = 30.000",
        "_STEPSIZE = 0.040",
        "_STEPCOUNT = 3",
        "_COUNTS = 3",
        "; counts follow",
        "7 8 9",
    ], grid(30.0, 0.04, [7, 8, 9]))


def csv():
    points = [(10.0 + 0.02 * i, 100.0 + 5.0 * (i % 11)) for i in range(100)]
    write("csv_scan.csv", [
        "[Measurement conditions]",
        banner("Comment,"),
        "Title 1,My scan",
        "K-Alpha1 wavelength,1.540598",
        "K-Alpha2 wavelength,1.544426",
        "Ratio K-Alpha2/K-Alpha1,0.5",
        "Data angle range,10.0000,12.0000",
        "Scan step size,0.0200",
        "No. of points,100",
        "[Scan points]",
        "Angle,Intensity",
    ] + [f"{x:.4f},{y:.2f}" for x, y in points], "PANALYTICAL",
        [(float(f"{x:.4f}"), y, abs(y)) for x, y in points])
    # Angle and intensity separated by blanks, without a comma.
    write("csv_blanks.csv", [
        banner("Comment,"),
        "No. of points,3",
        "[Scan points]",
        "Angle Intensity",
        "20.00  5.5",
        "20.05  6.5",
        "20.10  7.5",
    ], "PANALYTICAL", [(20.0, 5.5, 5.5), (20.05, 6.5, 6.5), (20.1, 7.5, 7.5)])


def udf():
    n = 3501  # 10 to 80 by 0.02
    counts = [200 + (i % 53) for i in range(n)]
    lines = [
        "SampleIdent,Pattern of the reader tests ,/",
        banner("Comment,", " ,/"),
        "LabdaAlpha1,          1.54060,/",
        "LabdaAlpha2,          1.54439,/",
        "RatioAlpha21,0.50000,/",
        "DataAngleRange,  10.0000,  80.0000,/",
        "ScanStepSize,    0.020,/",
        "ScanType,CONTINUOUS,/",
        "RawScan",
    ]
    for k in range(0, n, 8):
        row = counts[k:k + 8]
        text = ",".join(f"{c:8d}" for c in row)
        lines.append(text + ("/" if k + 8 >= n else ","))
    write("udf_scan.udf", lines, "PANALYTICAL", grid(10.0, 0.02, counts))


def jcp_lines(npoints, first=10.0, step=0.02):
    counts = [50.0 + i for i in range(npoints)]
    lines = [
        "##TITLE= JCP pattern of the reader tests",
        banner("$$ "),
        "##$WAVELENGTH ALPHA1= 1.540598",
        "##$WAVELENGTH ALPHA2= 1.544426",
        "##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5",
        f"## FIRSTX= {first:.3f}",
        f"## LASTX= {first + step * (npoints - 1):.3f}",
        f"## DELTAX= {step:.3f}",
        f"## NPOINTS= {npoints}",
        "## XYDATA= X++<Y..Y>",
    ]
    for j in range(0, npoints, 5):
        row = counts[j:j + 5] + [0.0] * (5 - len(counts[j:j + 5]))
        # The last line holds five fields even when fewer points remain: the spare ones carry 999.
        if j + 5 > npoints:
            row = counts[j:] + [999.0] * (5 - len(counts[j:]))
        lines.append(f"{first + step * j:9.3f} " + "".join(f"{v:11.3f}" for v in row))
    lines.append("## END=")
    points = [(round(first + step * (i - i % 5), 3) + (i % 5) * step, counts[i], counts[i]) for i in range(npoints)]
    return lines, points


def jcp():
    for name, n in (("jcp_scan.jcp", 11), ("jcp_partial_last_line.jcp", 12)):
        lines, points = jcp_lines(n)
        write(name, lines, "PANALYTICAL", points)


def xrdml():
    def group(a1, a2, kb, ratio):
        return [
            f'\t\t\t<kAlpha1 unit="Angstrom">{a1}</kAlpha1>',
            f'\t\t\t<kAlpha2 unit="Angstrom">{a2}</kAlpha2>',
            f'\t\t\t<kBeta unit="Angstrom">{kb}</kBeta>',
            f'\t\t\t<ratioKAlpha2KAlpha1>{ratio}</ratioKAlpha2KAlpha1>',
        ]

    def scan(counts, start, end):
        return [
            '\t\t<scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">',
            '\t\t\t<dataPoints>',
            '\t\t\t\t<positions axis="2Theta" unit="deg">',
            f'\t\t\t\t\t<startPosition>{start}</startPosition>',
            f'\t\t\t\t\t<endPosition>{end}</endPosition>',
            '\t\t\t\t</positions>',
            '\t\t\t\t<commonCountingTime unit="seconds">1.00</commonCountingTime>',
            '\t\t\t\t<intensities unit="counts">' + " ".join(str(c) for c in counts) + '</intensities>',
            '\t\t\t</dataPoints>',
            '\t\t</scan>',
        ]

    head = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        banner("<!-- ", " -->"),
        '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.0" status="Completed">',
        '\t<xrdMeasurement measurementType="Scan" status="Completed">',
        '\t\t<usedWavelength intended="K-Alpha 1">',
    ]
    tail = ['\t</xrdMeasurement>', '</xrdMeasurements>']
    one = head + group("1.540598", "1.544426", "1.39225", "0.5") + ['\t\t</usedWavelength>'] + \
        scan([10, 20, 30, 40], "10.00", "10.06") + tail
    write("xrdml_one_scan.xrdml", one, "PANALYTICAL", grid(10.0, 0.02, [10, 20, 30, 40]))
    # Two scans of the same length are summed; the second scan's positions are passed over. A first group
    # broken by a comment line is not taken.
    two = head[:4] + ['\t\t<usedWavelength intended="K-Alpha 1">',
                      '\t\t\t<kAlpha1 unit="Angstrom">9.9</kAlpha1>',
                      '\t\t\t<!-- not a group -->',
                      '\t\t\t<kAlpha2 unit="Angstrom">9.9</kAlpha2>'] + \
        group("1.540598", "1.544426", "1.39225", "0.5") + ['\t\t</usedWavelength>'] + \
        scan([10, 20, 30, 40], "10.00", "10.06") + scan([1, 2, 3, 4], "50.00", "60.00") + tail
    write("xrdml_two_scans.xrdml", two, "PANALYTICAL", grid(10.0, 0.02, [11, 22, 33, 44]))


def timevar():
    # 10 to 10.1 by 0.05: three cells, times 1, 2, 3 and counts 10, 20, 30.
    cells = [(1.0, 10.0), (2.0, 20.0), (3.0, 30.0)]
    write("timevar_three.dat", [
        "Three points counted for their own times",
        banner(""),
        "line three",
        "line four",
        "10.0 0.05",
        "10.1",
        "".join(f"{t:6.2f}{c:10.1f}" for t, c in cells),
    ], "TIMEVARIABLE", grid(10.0, 0.05, [20.0, 20.0, 20.0]))


def backgrounds():
    write("bkg_points.bgr", [
        banner("! "),
        "! Background points of a pattern",
        "!  Position  Background",
        "   10.0   100.0",
        "   20.0   200.0",
        "   30.0   150.0",
    ])
    write("bkg_polynomial.bgr", [
        banner("! "),
        "1.0  0.0",
        "2.0  0.0",
    ])
    write("bkg_notes.bgr", [
        banner("! "),
        "   ! an indented comment",
        "10.0 100.0 ! a note after the values",
        "# another comment",
        "20.0 300.0",
    ])


def main():
    os.makedirs(OUT, exist_ok=True)
    uxd()
    csv()
    udf()
    jcp()
    xrdml()
    timevar()
    backgrounds()


if __name__ == "__main__":
    main()
