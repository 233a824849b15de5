// Reference tables of space-group symmetry: settings, generator texts, setting conventions and Wyckoff positions.
#pragma once

#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Symmetry_Tables {

// One setting of a space group; Asu_Limits are lower x, y, z then upper x, y, z in 24ths.
struct Setting_Entry {
  int IT_Number = 0;
  vx::rt::Text<12> HM_Symbol;
  vx::rt::Text<16> Hall_Symbol;
  int Laue_Code = 0;
  int Point_Group_Code = 0;
  vx::rt::FVec<int, 6> Asu_Limits{};
  vx::rt::Text<5> Setting_Code;
};

// One row of the setting-convention table, cut at fixed positions: label 1-6, ML 7-23,
// KO 24-41, BC 42-73, ZA 74-91 (texts may run into each other, never split at blanks).
using Convention_Entry = vx::rt::Text<91>;

// The special positions of one setting, text k standing for Wyckoff letter k.
struct Wyckoff_Entry {
  vx::rt::Text<12> Group_Symbol;
  int Orbit_Count = 0;
  vx::rt::FVec<vx::rt::Text<15>, 26> Orbit_Texts;
};

inline vx::rt::Vec<Setting_Entry> Setting_Table;         // 612 rows once loaded
inline vx::rt::Vec<Convention_Entry> Convention_Table;   // 230 rows once loaded
inline vx::rt::Vec<Wyckoff_Entry> Wyckoff_Table;         // 273 rows once loaded

inline vx::rt::FVec<vx::rt::Text<120>, 230> Generator_Texts;
inline bool Generator_Texts_Filled = false;

inline bool Tables_Error = false;
inline vx::rt::Text<150> Tables_Error_Message;
inline void init_err_tables() { Tables_Error = false; Tables_Error_Message = ""; }

void Load_Setting_Table();
void Release_Setting_Table();
void Load_Convention_Table();
void Release_Convention_Table();
void Load_Wyckoff_Table();
void Release_Wyckoff_Table();

void Load_Group_Generators();
void Get_Group_Generators(std::string_view Symbol_Or_Number, vx::rt::TextRef Generators);

// Row of Wyckoff_Table whose key equals the first 12 characters of Symbol (case counts,
// trailing blanks do not); 0 when there is none. Loads the table when it is not allocated.
int Find_Wyckoff_Row(std::string_view Symbol);

// As Find_Wyckoff_Row, and when the symbol has no row of its own, the row of another
// setting-table symbol with the same Hall symbol (as stored): the same operators have the
// same positions, so a full monoclinic symbol or a cubic symbol without the bar does not
// lose them. Loads the setting table when it is not allocated.
int Find_Wyckoff_Row_Of_Setting(std::string_view Symbol, std::string_view Hall_Symbol);

// The tables as compiled in, built with their indexes once, on first use, and never changed after: the
// space-group constructor reads these, so that its results do not depend on what a caller has done to the
// loadable copies above. Rows are numbered as in those copies. Safe to call from several threads.
const vx::rt::Vec<Setting_Entry>& Reference_Setting_Table();
const vx::rt::Vec<Wyckoff_Entry>& Reference_Wyckoff_Table();
// Of one row of the reference Wyckoff table: its number of orbits, and orbit text K (1 to that number) as the
// table holds it, without its trailing blanks; 0 and an empty text outside the table.
int Reference_Wyckoff_Orbit_Count(int Row);
std::string_view Reference_Wyckoff_Orbit_Text(int Row, int K);

// The first row of the reference settings whose Hermann-Mauguin symbol equals the first 12 characters
// of Symbol (case counts, trailing blanks do not); 0 when there is none.
int Reference_Row_Of_HM(std::string_view Symbol);
// The first row whose Hall symbol, in capitals, equals the first 16 characters of Symbol; 0 when none.
int Reference_Row_Of_Upper_Hall(std::string_view Symbol);
// The first row of a space-group number, or with Origin_Two its row of setting code "2" where it has
// one; 0 for a number outside 1..230.
int Reference_Row_Of_Number(int Number, bool Origin_Two);
// Find_Wyckoff_Row and Find_Wyckoff_Row_Of_Setting on the reference tables.
int Reference_Wyckoff_Row(std::string_view Symbol);
int Reference_Wyckoff_Row_Of_Setting(std::string_view Symbol, std::string_view Hall_Symbol);

}  // namespace ORVL_Symmetry_Tables
