#!/usr/bin/python3
"""Acceptance of the engine's SHELX instruction files by an independent reader (cctbx, Debian's python3-cctbx).

Runs the engine (build/engine/vardexc, or the program named by VARDEXC) on four jobs made from the test fixtures
with Fou 2: the NaCl calculation (F m -3 m, tests/data/engine/nacl_n_calc.pcr), the anglesite refinement (P n m a,
tests/data/engine/anglesite_x.pcr, one cycle) and the NaCl calculation put in P -1 and in C 1 2 1 (a centred
group without inversion). Each .ins is read with cctbx.xray.structure.from_shelx and compared with the job's
rewritten control file: the cell, the group (the same operators as the group of the control file's symbol),
every atom's label, position, occupancy (the site fraction: Occ M / m, the first site taken as full) and
Uiso = Biso / (8 pi^2). Also checks the golden files under tests/data/engine/model_files/ (banner line dropped).
Prints one line per job and "N passed, N failed"; exits 1 on any failure. The project's tests do not need it.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

from cctbx import sgtbx, xray

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "tests", "data", "engine")
VARDEXC = os.environ.get("VARDEXC", os.path.join(ROOT, "build", "engine", "vardexc"))


def set_fou(text, flags_head, old, new):
    at = text.index(flags_head)
    end = text.index("\n", at + len(flags_head) + 1)
    line = text[at + len(flags_head) + 1:end]
    assert line == old, line
    return text[:at + len(flags_head) + 1] + new + text[end:]


def jobs():
    nacl = open(os.path.join(DATA, "nacl_n_calc.pcr")).read()
    head = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana"
    nacl = set_fou(nacl, head, "   0   0   1   0   0   0   1   0   0   0   0", "   0   0   1   0   0   0   1   0   0   2   0")
    ang = open(os.path.join(DATA, "anglesite_x.pcr")).read().replace("  15  0.20", "   1  0.20")
    ang = set_fou(ang, "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
                  "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
                  "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   2   0   0")
    # Both sites lie on 2-fold positions of P -1 and C 1 2 1: Occ 0.5 fills them.
    full = nacl.replace("0.0208333", "0.5000000")
    p1 = full.replace("F m -3 m                 <--Space group symbol", "P -1                     <--Space group symbol")
    c2 = full.replace("F m -3 m                 <--Space group symbol", "C 1 2 1                  <--Space group symbol")
    return [("nacl_n_calc", nacl, "nacl_n.dat", None), ("anglesite_x", ang, "anglesite_x.dat", None),
            ("nacl_p1", p1, "nacl_n.dat", None), ("nacl_c2", c2, "nacl_n.dat", None)]


def control_model(pcr):
    """Symbol, cell and atoms (label, x, y, z, Biso, Occ) of phase 1 of a rewritten control file."""
    lines = pcr.split("\n")
    symbol = next(l for l in lines if "<--Space group symbol" in l).split("<--")[0].strip()
    i = next(k for k, l in enumerate(lines) if l.startswith("!Atom "))
    atoms = []
    k = i + 1
    while not lines[k].startswith("!"):
        f = lines[k].split()
        atoms.append((f[0], float(f[2]), float(f[3]), float(f[4]), float(f[5]), float(f[6])))
        k += 2
    c = next(k for k, l in enumerate(lines) if l.startswith("!     a          b         c"))
    cell = [float(v) for v in lines[c + 1].split()[:6]]
    return symbol, cell, atoms


def compare(ins, pcr):
    errors = []
    s = xray.structure.from_shelx(filename=ins)
    symbol, cell, atoms = control_model(pcr)
    uc = s.unit_cell().parameters()
    if any(abs(a - b) > 2e-4 for a, b in zip(uc, cell)):
        errors.append("cell %s against %s" % (uc, cell))
    group = sgtbx.space_group_info(symbol).group()
    if s.space_group() != group:
        errors.append("group %s against %s" % (s.space_group_info(), symbol))
    if len(s.scatterers()) != len(atoms):
        errors.append("%d atoms against %d" % (len(s.scatterers()), len(atoms)))
        return errors
    order = group.order_z()
    fractions = []
    for sc in s.scatterers():
        fractions.append(sc.multiplicity())
    first = atoms[0][5] * order / fractions[0]
    for sc, (label, x, y, z, biso, occ) in zip(s.scatterers(), atoms):
        if sc.label.upper() != label.upper():
            errors.append("label %s against %s" % (sc.label, label))
        if any(abs(a - b) > 2e-5 for a, b in zip(sc.site, (x, y, z))):
            errors.append("%s at %s against %s" % (label, sc.site, (x, y, z)))
        want = occ * order / sc.multiplicity() / first
        if abs(sc.occupancy - want) > 5e-4:
            errors.append("%s occupancy %.5f against %.5f" % (label, sc.occupancy, want))
        if abs(sc.u_iso - biso / (8 * math.pi ** 2)) > 1e-5:
            errors.append("%s Uiso %.5f against %.5f" % (label, sc.u_iso, biso / (8 * math.pi ** 2)))
    return errors


def main():
    passed = failed = 0
    work = tempfile.mkdtemp(prefix="shelx_check_")
    try:
        for code, pcr, dat, source in jobs():
            with open(os.path.join(work, code + ".pcr"), "w") as f:
                f.write(pcr)
            shutil.copy(os.path.join(DATA, source or dat), os.path.join(work, dat))
            r = subprocess.run([VARDEXC, code], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            ins = os.path.join(work, code + ".ins")
            if r.returncode != 0 or not os.path.exists(ins):
                print("FAIL %s: the run ended with %d" % (code, r.returncode))
                failed += 1
                continue
            errors = compare(ins, open(os.path.join(work, code + ".pcr")).read())
            head = [l for l in open(ins).read().split("\n") if l.startswith(("LATT", "SFAC", "UNIT"))]
            print(("ok   %s: " % code if not errors else "FAIL %s: " % code) + " | ".join(head + errors))
            passed, failed = (passed + 1, failed) if not errors else (passed, failed + 1)
        for golden in ("nacl_n.ins", "anglesite_x.ins"):
            path = os.path.join(DATA, "model_files", golden)
            plain = os.path.join(work, golden)
            with open(path) as f, open(plain, "w") as g:
                g.write("".join(f.readlines()[1:]))
            s = xray.structure.from_shelx(filename=plain)
            ok = len(s.scatterers()) > 0
            print(("ok   " if ok else "FAIL ") + "golden %s: %d atoms, %s" % (golden, len(s.scatterers()), s.space_group_info()))
            passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)
    finally:
        shutil.rmtree(work)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
