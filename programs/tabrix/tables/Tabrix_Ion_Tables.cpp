// The ion tables looked up by the magnetic and radius keywords.
#include "tables/Tabrix_Ion_Tables.hpp"

// Loads two magnetic-ion tables and a table of ionic radii from constant data into vectors that
// are allocated on their first fill. The use_ functions are the usual way in: they return at once
// when their flag is set, otherwise they fill and then set it. The magnetic ions are fixed-width
// texts read by column position, while the radii are copied field by field into records. Resetting
// the flags keeps the vectors, so a later fill writes over the same rows.
struct Tabrix_Ion_Tables::Ion_Tables_Access {
  static constexpr Ion_Tables_Variables& Values = Ion_Tables_Store::Values;
};

namespace {
auto& V = Tabrix_Ion_Tables::Ion_Tables_Access::Values;
}  // namespace

namespace Tabrix_Ion_Tables {

namespace {

// Transcribed from the published table, field by field. Two values are mended: Cu2+ g is 6/5 (its moment
// 3.55 = g sqrt(J(J+1)) for J = 5/2 needs it; 13/10 gives 3.85), and the measured moment of the 3d5 ions
// Fe3+ and Mn2+ is 5.9, not the 4.9 of the 3d4 ions.
constexpr std::array<const char*, Magnetic_Ion_Rows> rows_3d = {{
    "Ti3+" "3d1" "2D3/2" "4/5  " "1.55" "1/2" "1.73" "1.8",
    "V4+ " "3d1" "2D3/2" "4/5  " "1.55" "1/2" "1.73" "1.8",
    "V3+ " "3d2" "3F2  " "2/3  " "1.63" "2/2" "2.83" "2.8",
    "Cr3+" "3d3" "4F3/2" "2/5  " "0.77" "3/2" "3.87" "3.8",
    "V2+ " "3d3" "4F3/2" "2/5  " "0.77" "3/2" "3.87" "3.8",
    "Mn3+" "3d4" "5D0  " "     " "0   " "4/2" "4.90" "4.9",
    "Cr2+" "3d4" "5D0  " "     " "0   " "4/2" "4.90" "4.9",
    "Fe3+" "3d5" "6S5/2" "2    " "5.92" "5/2" "5.92" "5.9",
    "Mn2+" "3d5" "6S5/2" "2    " "5.92" "5/2" "5.92" "5.9",
    "Fe2+" "3d6" "5D4  " "3/2  " "6.70" "4/2" "4.90" "5.4",
    "Co2+" "3d7" "4F9/2" "4/3  " "6.63" "3/2" "3.87" "4.8",
    "Ni2+" "3d8" "3F4  " "5/4  " "5.59" "2/2" "2.83" "3.2",
    "Cu2+" "3d9" "2D5/2" "6/5  " "3.55" "1/2" "1.73" "1.9",
}};

// The adjacent literals join into one 38-character record, so the blanks inside the quotes are
// part of the data: dropping one shifts the fields after it. The configuration takes four
// characters here for "4f10", against three in the 3d rows, so the level starts at character 9
// instead of 8.
constexpr std::array<const char*, Magnetic_Ion_Rows> rows_4f = {{
    "Ce3+" "4f1 " "2F5/2 " "3" "1/2" "5/2 " "0.857" " 2.535" " 2.14",
    "Pr3+" "4f2 " "3H4   " "5" "1  " "4   " "0.8  " " 3.577" " 3.2 ",
    "Nd3+" "4f3 " "4I9/2 " "6" "3/2" "9/2 " "0.727" " 3.617" " 3.27",
    "Pm3+" "4f4 " "5I4   " "6" "2  " "4   " "0.6  " " 2.68 " " 2.4 ",
    "Sm3+" "4f5 " "6H5/2 " "5" "5/2" "5/2 " "0.286" " 0.845" " 0.71",
    "Eu3+" "4f6 " "7F0   " "3" "3  " "0   " "     " " 0    " "     ",
    "Gd3+" "4f7 " "8S7/2 " "0" "7/2" "7/2 " "2    " " 7.937" " 7   ",
    "Tb3+" "4f8 " "7F6   " "3" "3  " "6   " "1.5  " " 9.72 " " 9   ",
    "Dy3+" "4f9 " "6H15/2" "5" "5/2" "15/2" "1.33 " "10.64 " "10   ",
    "Ho3+" "4f10" "5I8   " "6" "2  " "8   " "1.25 " "10.607" "10   ",
    "Er3+" "4f11" "4I15/2" "6" "3/2" "15/2" "1.20 " " 9.58 " " 9   ",
    "Tm3+" "4f12" "3H6   " "5" "1  " "6   " "1.166" " 7.56 " " 7   ",
    "Yb3+" "4f13" "2F7/2 " "3" "1/2" "7/2 " "1.143" " 4.536" " 4   ",
}};

// Serves both record widths, and takes the row count from the constant array, so the table's size
// follows the data.
template <typename Record, std::size_t N>
void fill(vx::rt::Vec<Record>& table, const std::array<const char*, N>& rows) {
  // Only the first fill allocates; a refill after a reset overwrites the existing rows.
  if (!table.allocated()) table.allocate(static_cast<int>(N));
  for (std::size_t i = 0; i < N; ++i) table(static_cast<int>(i) + 1) = rows[i];
}

}  // namespace

void set_3d_ions_table() { fill(V.ions_3d_table, rows_3d); }
void set_4f_ions_table() { fill(V.ions_4f_table, rows_4f); }

// Copies the generated values row for row: row 495 takes entry 494. Both radii are copied even
// when the source marks them unknown, so readers must look at radii_known before using them.
void set_Shannon_radii_table() {
  if (!V.Shannon_radii.allocated()) V.Shannon_radii.allocate(Shannon_Rows);
  for (int i = 1; i <= Shannon_Rows; ++i) {
    const detail::Shannon_Values& v = detail::Shannon_values[static_cast<std::size_t>(i - 1)];
    Shannon_Radius_Record& r = V.Shannon_radii(i);
    r.ion = v.ion;
    r.ec = v.ec;
    r.CN = v.CN;
    r.SP = v.SP;
    r.CR = v.CR;
    r.IR = v.IR;
    r.radii_known = v.known;
  }
}

void use_magnetic_ions() {
  if (magnetic_ions_filled) return;
  set_3d_ions_table();
  set_4f_ions_table();
  // Stands for both tables, so it is set after the second fill.
  V.magnetic_ions_filled = true;
}

void use_Shannon_radii() {
  if (Shannon_radii_filled) return;
  set_Shannon_radii_table();
  V.Shannon_radii_filled = true;
}

void reset_fill_flags() { V.magnetic_ions_filled = V.Shannon_radii_filled = false; }

}  // namespace Tabrix_Ion_Tables
