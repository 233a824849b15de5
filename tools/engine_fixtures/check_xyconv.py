#!/usr/bin/env python3
"""Acceptance check outside the tests: an independent reader (xyconv of Debian's libxy-bin) converts the UXD, UDF,
XRDML and CSV fixtures of make_data_formats.py to text, and its points are compared with the points beside
each fixture (<name>.expect), which the pattern-reader tests hold equal to ours.

    python3 tools/engine_fixtures/check_xyconv.py

The blocks of a multi-scan XRDML file are summed, as the reader sums its scans; CSV header rows without an angle
are left out. Exit status 1 when a comparable fixture differs.
"""

import glob
import math
import os
import subprocess
import sys

DATA = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "patterns")

# Layouts that the independent reader does not take as the pattern readers do, and why.
NOT_COMPARABLE = {
    "uxd_2theta_semicolon.uxd": "xyconv takes ';' as the start of a comment, so it finds no data line",
    "uxd_2theta_cps_tab.uxd": "xyconv reads the numbers of a line as (x, y) pairs, not as an angle and three rates",
}


def expected(path):
    points = []
    with open(path + ".expect") as f:
        lines = [l for l in f if not l.startswith("#")]
    n = 0
    for i, l in enumerate(lines):
        if l.startswith("npts"):
            n = int(l.split()[1])
            points = [tuple(map(float, p.split()[:2])) for p in lines[i + 1:i + 1 + n]]
    return points


def theirs(path):
    args = ["xyconv"] + (["-t", "xrdml"] if path.endswith(".xrdml") else []) + [path, "-"]
    out = subprocess.run(args, capture_output=True, text=True).stdout.splitlines()
    blocks, cur = [], []
    for l in out:
        if l.startswith("### block"):
            if cur:
                blocks.append(cur)
            cur = []
            continue
        if not l.strip() or l.startswith("#"):
            continue
        try:
            x, y = map(float, l.split()[:2])
        except ValueError:
            continue
        if not math.isnan(x):
            cur.append((x, y))
    if cur:
        blocks.append(cur)
    if not blocks:
        return []
    first = blocks[0]
    if len(blocks) > 1 and all(len(b) >= len(first) for b in blocks):
        return [(first[i][0], sum(b[i][1] for b in blocks)) for i in range(len(first))]
    return first


def main():
    failed = False
    for pattern in ("uxd_*.uxd", "udf_*.udf", "xrdml_*.xrdml", "csv_*.csv"):
        for path in sorted(glob.glob(os.path.join(DATA, pattern))):
            name = os.path.basename(path)
            ours = expected(path)
            other = theirs(path)
            if name in NOT_COMPARABLE:
                print(f"{name:28s} ours {len(ours):5d}  xyconv {len(other):5d}  not comparable: {NOT_COMPARABLE[name]}")
                continue
            same = len(ours) == len(other) and all(
                abs(a[0] - b[0]) <= 1e-4 and abs(a[1] - b[1]) <= 1e-3 * max(1.0, abs(a[1])) for a, b in zip(ours, other))
            failed |= not same
            print(f"{name:28s} ours {len(ours):5d}  xyconv {len(other):5d}  {'equal' if same else 'DIFFERENT'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
