#!/usr/bin/python3
"""Prints background.xy or peak.aps as the plotting program's search lays them out, from the values of a result.

Input file, one item a line: "file NAME" (the pattern's file name), "format WORD" (its instrument-format word),
"mode background|peaks", then "point V V [V]" per point (values as the search returned them). The output is the
file the search must write: the two header lines, the column line, and each number right-justified in 15
characters with 5 decimals. Usage: format_search_files.py VALUES_FILE
"""
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: format_search_files.py VALUES_FILE")
    name = fmt = mode = ""
    points = []
    with open(sys.argv[1]) as f:
        for line in f:
            key, _, rest = line.rstrip("\n").partition(" ")
            if key == "file":
                name = rest.rstrip()
            elif key == "format":
                fmt = rest.rstrip()
            elif key == "mode":
                mode = rest.strip()
            elif key == "point":
                points.append([float(v) for v in rest.split()])
    out = ["! Data file: " + name, "! Format:    " + fmt]
    out.append("! position      background_value" if mode == "background" else
               "! peak_position   peak_intensity   background")
    for p in points:
        out.append("".join("%15.5f" % v for v in p))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
