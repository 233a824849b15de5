#!/usr/bin/python3
"""Writes a simulated constant-wavelength neutron powder pattern of a tetragonal perovskite described by two
displacive symmetry modes, with structure factors from cctbx.

The pattern is the input of the symmetry-mode tests (tests/data/engine/modes/), with known true amplitudes: a
refinement of the amplitudes started elsewhere must come back to them. The structure factors are those of the
explicitly displaced structure, computed by cctbx (python3-cctbx, direct summation), independently of the engine:

  - P 4 m m, a = 3.99, c = 4.03 A; Ba at 0 0 0, Ti at 1/2 1/2 1/2, O1 at 1/2 1/2 0, O2 at 1/2 0 1/2 (the parent
    positions), each moved along c by the modes: z += sum over the mode records of the atom of A(m) c dz, with the
    records of the control file tests/data/engine/modes/perovskite_modes.pcr (RECORDS below) and the amplitudes
    A(1) = 0.20, A(2) = 0.15;
  - coherent scattering lengths of the project's element table (Ba 0.507, Ti -0.3438, O 0.5803, in 1e-12 cm) as
    constant form factors, Biso per atom (u_iso = B / 8 pi^2);
  - every (h k l) of the sphere enters on its own, so that no multiplicity is counted; the intensity of a
    reflection is Scale x LP x |F|^2, LP = 1 / (2 sin^2(theta) cos(theta));
  - the profile, the background, the zero and the cut rules of make_nacl_pattern.py (its widths U V W X Y, its
    linear background b0 + b1 t, t = 2theta / 80 - 1, the margin of Wdt widths and the range rules of the engine),
    with its wavelength 1.54 A and its range 10 to 145 degrees by 0.05.

Usage: make_perovskite_modes.py OUTPUT   the noise-free pattern (tests/data/engine/modes/perovskite_modes.dat)
"""
import math
import os
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_nacl_pattern as nacl  # noqa: E402  (the profile and cut rules)

A, C = 3.99, 4.03
SCALE = 2.5
AMPLITUDES = {1: 0.20, 2: 0.15}
# (mode, atom, dz, coefficient) of the V_MODES block; every vector lies along c.
RECORDS = [(1, "Ti", 1.0, 0.1), (1, "O1", -1.0, 0.1), (1, "O2", -1.0, 0.05), (2, "O1", 1.0, 0.08),
           (2, "O2", -1.0, 0.04)]
SITES = [("Ba", "Ba", (0.0, 0.0, 0.0), 0.5), ("Ti", "Ti", (0.5, 0.5, 0.5), 0.4), ("O1", "O", (0.5, 0.5, 0.0), 0.6),
         ("O2", "O", (0.5, 0.0, 0.5), 0.6)]
B_COH = {"Ba": 0.507, "Ti": -0.3438, "O": 0.5803}
TITLE = "BaTiO3-like perovskite P4mm by two modes, neutron 1.54 A, simulated by tools/engine_fixtures/make_perovskite_modes.py"


def displaced_sites():
    sites = []
    for label, element, (x, y, z), b in SITES:
        dz = sum(AMPLITUDES[m] * c * v for m, atom, v, c in RECORDS if atom == label)
        sites.append((label, element, (x, y, z + dz), b))
    return sites


def structure():
    symmetry = crystal.symmetry(unit_cell=(A, A, C, 90, 90, 90), space_group_symbol="P 4 m m")
    scatterers = flex.xray_scatterer()
    for label, element, site, b in displaced_sites():
        scatterers.append(xray.scatterer(label=label, site=site, u=b / (8.0 * math.pi ** 2), scattering_type=element))
    xs = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={e: xray_scattering.gaussian(b) for e, b in B_COH.items()})
    return xs


def reflections():
    s_min, s_max, x_min, x_max = nacl.limits()
    nh, nl = int(2.0 * A * s_max) + 1, int(2.0 * C * s_max) + 1
    indices = flex.miller_index()
    for h in range(-nh, nh + 1):
        for k in range(-nh, nh + 1):
            for l in range(-nl, nl + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s = 0.5 * math.sqrt((h * h + k * k) / (A * A) + l * l / (C * C))
                if s_min <= s <= s_max and s * nacl.LAMBDA < 1.0:
                    indices.append((h, k, l))
    xs = structure()
    ms = miller.set(crystal_symmetry=xs, indices=indices, anomalous_flag=True)
    f2 = ms.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc().norm()
    peaks = []
    for (h, k, l), value in zip(f2.indices(), f2.data()):
        s = 0.5 * math.sqrt((h * h + k * k) / (A * A) + l * l / (C * C))
        sin_t = s * nacl.LAMBDA
        theta = math.asin(sin_t)
        position = math.degrees(2.0 * theta) + nacl.ZERO
        if position < x_min or position > x_max:
            continue
        lp = 1.0 / (2.0 * sin_t * sin_t * math.cos(theta))
        fwhm, eta = nacl.widths(theta)
        peaks.append((position, SCALE * lp * value, fwhm, eta))
    return peaks


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    values = nacl.summed_peaks(reflections())
    nacl.write_free_format(sys.argv[1], TITLE, [f"{y:12.4f}" for y in values])


if __name__ == "__main__":
    main()
