#!/usr/bin/python3
"""Runs of the institute's powder instruments for the plotting program's run commands: P8T runs 123455 to 123457
whose counts follow a known pattern (two Gaussian peaks on a flat background, scaled by the run), the same runs
compressed with Debian ncompress (`compress`) and with `gzip` (named ".Z", which gzip unpacks as well), a K3M run,
runs 1 to 5 of which run 3 is cut short, and a run of one point before a whole one. The block layouts are those of
tools/instrument_fixtures/make_runs.py.

Run:  /usr/bin/python3 tools/plotvane_fixtures/make_runs.py tests/data/programs/plotvane-2006/runs
      /usr/bin/python3 tools/plotvane_fixtures/make_runs.py FOLDER --bench 500 1600   (the benchmark's runs)
"""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "instrument_fixtures"))
import make_runs as layouts  # noqa: E402


def counts(run, n):
    """Counts of point i: background 50, peaks at a quarter and at two thirds of the range, scaled by the run."""
    scale = 1.0 + 0.1 * (run % 10)
    out = []
    for i in range(n):
        peaks = 900.0 * math.exp(-0.5 * ((i - n / 4) / 2.0) ** 2) + 400.0 * math.exp(-0.5 * ((i - 2 * n / 3) / 3.0) ** 2)
        out.append(int(round(scale * (50.0 + peaks))))
    return out


def p8t_lines(run, n):
    return [layouts.BANNER] + layouts.p8t_c(numor=run, counts=counts(run, n))


def put(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write("".join(line + "\n" for line in lines))


def packed(path, program):
    """A compressed copy path.Z made by the program from path (the plain file stays)."""
    with open(path, "rb") as f:
        data = f.read()
    out = subprocess.run([program, "-c"], input=data, stdout=subprocess.PIPE, check=False).stdout
    with open(path + ".Z", "wb") as f:
        f.write(out)


def main(folder, bench=None):
    if bench:
        runs, points = bench
        for run in range(1, runs + 1):
            put(os.path.join(folder, "%06d" % run), p8t_lines(run, points))
        return
    for run in (123455, 123456, 123457):
        plain = os.path.join(folder, "data", "p8t", "%06d" % run)
        put(plain, p8t_lines(run, 40))
        for program, sub in (("compress", "compress"), ("gzip", "gzip")):
            copy = os.path.join(folder, "data", "p8t", sub, "%06d" % run)
            put(copy, p8t_lines(run, 40))
            packed(copy, program)
            os.remove(copy)
    k3m = layouts.k3m_header() + layouts.i_block(layouts.k3m_frames())
    put(os.path.join(folder, "071", "k3m", "001234"), [layouts.BANNER] + k3m)
    for run in range(1, 6):
        lines = p8t_lines(run, 40)
        put(os.path.join(folder, "data", "p8t", "broken", "%06d" % run), lines[:12] if run == 3 else lines)
    # A run of one point (its first x is its last) before a whole one.
    for run, n in ((1, 1), (2, 40)):
        put(os.path.join(folder, "data", "p8t", "one_point", "%06d" % run), p8t_lines(run, n))


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[2] == "--bench":
        main(sys.argv[1], (int(sys.argv[3]), int(sys.argv[4])))
    else:
        main(sys.argv[1])
