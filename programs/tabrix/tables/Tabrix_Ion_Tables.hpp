// The calculator's ion tables: the 3d and 4f magnetic ions, and the Shannon effective ionic and crystal radii.
#pragma once

#include <array>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Ion_Tables {

inline constexpr int Magnetic_Ion_Rows = 13;
inline constexpr int Shannon_Rows = 495;

// One record per ion, its fields one after the other with no separator, every value a text as it is printed:
// ion 4, ec 3, level 5, g 5, p_calc_g 4, S 3, p_calc_S 4, p_exp 3.
using Ion_3d_Record = vx::rt::Text<31>;
// ion 4, ec 4, level 6, L 1, S 3, J 4, g 5, p 6, gJ 5.
using Ion_4f_Record = vx::rt::Text<38>;

void set_3d_ions_table();
void set_4f_ions_table();

struct Shannon_Radius_Record {
  vx::rt::Text<4> ion;  // upper-case symbol, sign, charge: "AG+1", "B+3 ", "OH-1"
  vx::rt::Text<4> ec;   // electronic configuration; blank for OH-1
  vx::rt::Text<5> CN;   // coordination, Roman, with "sq" or "py": "VI   ", "IVsq "
  vx::rt::Text<2> SP;   // "HS", "LS" or blank
  float CR = 0.f;       // crystal radius, Angstrom
  float IR = 0.f;       // effective ionic radius, Angstrom
  // False for the rows whose radii no source of this build holds (both radii then 0).
  bool radii_known = false;
};

struct Ion_Tables_Access;  // this module's write key, defined where it writes
struct Ion_Tables_Variables {
  // Not allocated until the first fill.
  vx::rt::Vec<Ion_3d_Record> ions_3d_table;
  vx::rt::Vec<Ion_4f_Record> ions_4f_table;
  // Both magnetic-ion tables filled; false at start and after every reset of the global defaults.
  bool magnetic_ions_filled = false;
  vx::rt::Vec<Shannon_Radius_Record> Shannon_radii;
  bool Shannon_radii_filled = false;
};
// Written only by this module's files and by the tests' key.
using Ion_Tables_Store = vx::rt::Owned_State<Ion_Tables_Variables, Ion_Tables_Access, ::Tabrix_Test_Access>;
inline constexpr const vx::rt::Vec<Ion_3d_Record>& ions_3d_table = Ion_Tables_Store::View.ions_3d_table;
inline constexpr const vx::rt::Vec<Ion_4f_Record>& ions_4f_table = Ion_Tables_Store::View.ions_4f_table;
inline constexpr const bool& magnetic_ions_filled = Ion_Tables_Store::View.magnetic_ions_filled;
inline constexpr const vx::rt::Vec<Shannon_Radius_Record>& Shannon_radii = Ion_Tables_Store::View.Shannon_radii;
inline constexpr const bool& Shannon_radii_filled = Ion_Tables_Store::View.Shannon_radii_filled;

void set_Shannon_radii_table();

// The first-use rule of the writers: fill when the flag is false, then set it.
void use_magnetic_ions();
void use_Shannon_radii();

// Clears both flags; the contents stay.
void reset_fill_flags();

namespace detail {
struct Shannon_Values {
  const char *ion, *ec, *CN, *SP;
  float CR, IR;
  bool known;
};
extern const std::array<Shannon_Values, Shannon_Rows> Shannon_values;  // generated
}  // namespace detail

}  // namespace Tabrix_Ion_Tables
