#!/usr/bin/env python3
"""Writes a numbered series of simulated NaCl neutron patterns whose cell grows from file to file.

The series is input for the engine's sequential-mode tests: each file is refined from the result of the one
before, so the refined cell must follow the values below file by file. Each pattern is made by
make_nacl_pattern.py (the same model, instrument, profile and linear background) over the shorter range
10 to 100 degrees, with the cell parameter of its file:

  nacl_seq1.dat  a = 5.6402 A
  nacl_seq2.dat  a = 5.6452 A
  nacl_seq3.dat  a = 5.6502 A

Usage: make_nacl_series.py FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_nacl_pattern as nacl  # noqa: E402

CELLS = [5.6402, 5.6452, 5.6502]
T_MAX = 100.0


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    nacl.T_MAX = T_MAX
    for k, a in enumerate(CELLS, start=1):
        nacl.A = a
        values = nacl.pattern("linear")
        texts = [f"{y:12.4f}" for y in values]
        title = f"NaCl, neutron 1.54 A, a = {a:.4f} A, simulated by tools/engine_fixtures/make_nacl_series.py"
        with open(os.path.join(sys.argv[1], f"nacl_seq{k}.dat"), "w") as out:
            out.write(f"{nacl.T_MIN:.3f} {nacl.STEP:.3f} {nacl.T_MAX:.3f}  {title}\n")
            for i in range(0, len(texts), 10):
                out.write("".join(texts[i:i + 10]) + "\n")


if __name__ == "__main__":
    main()
