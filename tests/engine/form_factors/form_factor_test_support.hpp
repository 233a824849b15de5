// Set-up shared by the magnetic form-factor tests: model atoms of pattern 1 with their parameter lines, radial
// models and species, and the <jl> coefficients of Fe3+ as the library's tables hold them.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "engine/test_access.hpp"

namespace form_factor_test {

namespace RD = Vardex_Run_Data::Test_Writes;

inline auto& species_store() { return Vardex_Test_Access::values<Vardex_Scattering_Data::Scattering_Data_Store>(); }

// <j0> (MFE3) and <j2> (FE3) of Fe3+; <j4>, <j6> rows left 0.
inline constexpr std::array<float, 14> Fe3_J0_J2 = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f,
                                                    1.3602f, 11.998f,  1.5188f, 5.003f,  0.4705f, 1.991f,  0.0038f};

// A cleared job of one pattern; species 1 of pattern 1 is Fe3+ (magnetic) with b' = 0.5.
inline void reset_job() {
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  RD::Run.N_Refined = 0;
  RD::Run.Cry = 0;
  RD::Pattern(1).Nsc = 0;
  RD::Scattering_Entry& s = RD::Pattern(1).Scat(1);
  s = RD::Scattering_Entry{};
  s.Symbol = "MFE3";
  for (int i = 1; i <= 14; ++i) s.Table(i) = Fe3_J0_J2[static_cast<size_t>(i - 1)];
  s.Value1 = 0.5f;
  for (int a = 1; a <= 8; ++a) {
    RD::Atoms(a) = RD::Control_Atom_Record{};
    species_store().Atom_Species(a, 1) = 0;
    species_store().Atom_Mag_Species(a, 1) = 0;
  }
}

// Atom row of type typ with form-factor parameters FF1.. (slot 19 on), its model record number row and the six
// integers of that record; the atom is an object of species 1 (magnetic species 1). Every slot refined when refine.
inline RD::Control_Atom_Record& model_atom(int row, const char* typ, std::initializer_list<float> ff,
                                           std::array<int, 6> ints = {}, bool refine = false) {
  RD::Control_Atom_Record& a = RD::Atoms(row);
  a = RD::Control_Atom_Record{};
  a.Atom = "A" + std::to_string(row);
  a.Typ = typ;
  a.N_t = 4;
  a.Val(RD::atom::Occ) = 1.0f;
  int j = RD::atom::Form_First;
  for (const float v : ff) a.Val(j++) = v;
  a.Spc = row;
  RD::Orbital_Object& o = RD::Orbitals(row);
  o = RD::Orbital_Object{};
  for (int i = 1; i <= 6; ++i) o.Ints(i) = ints[static_cast<size_t>(i - 1)];
  for (int i = 1; i <= 3; ++i) o.Matrix(i, i) = 1.0f;
  if (refine)
    for (int s = RD::atom::Form_First; s <= Vardex_Dimensions::NAT_P; ++s) a.Num(s) = s, a.Code(s) = 10.0f * s + 1.0f;
  species_store().Atom_Species(row, 1) = -1;
  species_store().Atom_Mag_Species(row, 1) = -1;
  return a;
}

}  // namespace form_factor_test
