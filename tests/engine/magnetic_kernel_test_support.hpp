// Set-up shared by the magnetic kernel tests: a cleared job, one phase of one operator, one unit magnetic atom.
#pragma once

#include <cmath>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "rt/array.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "test_access.hpp"

namespace magnetic_kernel_test {

namespace RD = Vardex_Run_Data::Test_Writes;

// Number of the standard rotation with diagonal (d1, d2, d3) and no off-diagonal element.
inline int diagonal_rotation(int d1, int d2, int d3) {
  for (int n = 1; n <= 36; ++n) {
    bool ok = true;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const int want = i != j ? 0 : (i == 1 ? d1 : i == 2 ? d2 : d3);
        ok &= ORVL_Crystallographic_Symmetry::Standard_Rotations(n, i, j) == want;
      }
    if (ok) return n;
  }
  return 0;
}

inline auto& species_store() { return Vardex_Test_Access::values<Vardex_Scattering_Data::Scattering_Data_Store>(); }

// The kernel arrays, the control defaults and the moments afresh; phase 1 and atoms 1 to 4 cleared, nothing
// refined, no crystal data and no scattering entry of pattern 1.
inline void reset_job() {
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  Vardex_Magnetic_Structure_Factor::Reset_Magnetic_Structure_Factor_Variables();
  RD::Clear_Phase_Record(RD::Phase(1));
  for (int a = 1; a <= 4; ++a) {
    RD::Atoms(a) = RD::Control_Atom_Record{};
    species_store().Atom_Mag_Species(a, 1) = 0;
  }
  RD::Run.N_Refined = 0;
  RD::Run.Cry = 0;
  RD::Pattern(1).Nsc = 0;
}

// Phase 1 as one operator, the identity, of multiplicity 1 with no propagation-vector partners.
inline RD::Phase_Record& one_operator_phase(int jbt) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = jbt;
  ph.Nat = 1;
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.MagMat = 1;
  ph.Multiplicity = 1;
  ph.Multiplicity_R = 1.0f;
  ph.Nvk_Sign = "N";
  ph.Op(1).Rot = diagonal_rotation(1, 1, 1);
  return ph;
}

// The orthogonal cell 5, 6, 7 of pattern 1, a species of form factor 1 from its coefficients (D = 1), and atom 1,
// M1 of that species at the origin with occupancy 1.
inline RD::Control_Atom_Record& unit_atom() {
  const float cell[6] = {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};
  for (int i = 1; i <= 6; ++i) RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, i, cell[i - 1]);
  RD::Scattering_Entry& s = RD::Pattern(1).Scat(1);
  s = RD::Scattering_Entry{};
  s.Symbol = "MTST";
  s.Table(7) = 1.0f;
  species_store().Atom_Mag_Species(1, 1) = 1;
  RD::Control_Atom_Record& at = RD::Atoms(1);
  at.Atom = "M1";
  at.N_t = 1;
  at.Val(RD::atom::Occ) = 1.0f;
  return at;
}

// s2 = 1/(4 d^2) of h in the orthogonal cell of phase 1 in pattern 1.
inline float s2_of(const vx::rt::V3<float>& h) {
  double q = 0.0;
  for (int i = 1; i <= 3; ++i) q += std::pow(h(i) / RD::Phase_Pattern(1, 1).Cell(i), 2);
  return static_cast<float>(q / 4.0);
}

// s2 = 1/(4 d^2) of (1, 2, l) in the monoclinic cell a 5, b 6, c 7, beta 103 of the derivative checks.
inline float monoclinic_s2(double l) {
  const double sb = std::sin(103.0 * 3.14159265358979 / 180.0), cb = std::cos(103.0 * 3.14159265358979 / 180.0);
  const double q = (1.0 / 25.0 + 4.0 * sb * sb / 36.0 + l * l / 49.0 - 2.0 * l * cb / 35.0) / (sb * sb);
  return static_cast<float>(q / 4.0);
}

}  // namespace magnetic_kernel_test
