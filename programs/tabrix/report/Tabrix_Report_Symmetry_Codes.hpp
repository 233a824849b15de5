// The symmetry codes of the report's geometry tables: a small number per distinct code of a table, its mark behind
// the atom label and the legend of operators and translations under the table.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "report/Tabrix_Report_Driver.hpp"

namespace Tabrix_Report_Symmetry_Codes {

inline constexpr int Max_Code_Entries = 500;
inline constexpr std::size_t Code_Width = 12;

// One table's codes: every occurrence in the code list (repeats included) with its number, and per number the
// operator, the translation and the code as it was read.
struct Symm_Code_Table {
  int count = 0;  // entries of the code list
  std::array<std::string, Max_Code_Entries> codes;
  std::array<int, Max_Code_Entries> numbers{};
  std::array<int, Max_Code_Entries> operators{};
  std::array<std::array<int, 3>, Max_Code_Entries> translations{};
  std::array<std::string, Max_Code_Entries> code_texts;
  bool full_warned = false, operator_warned = false;
};

// "2_655": operator 2, translation 1 0 0 (each digit less 5); "3": operator 3; a code holding "." without "_":
// operator 1. False for a code of none of these forms (operator 0).
bool decode_symm_code(std::string_view code, int& op, std::array<int, 3>& translation);
// Entry n (from 1) takes the number of the first equal earlier code (all 12 characters, case included), else one
// more than the largest number given so far.
void set_symm_code_number(int n, const std::array<std::string, Max_Code_Entries>& codes,
                          std::array<int, Max_Code_Entries>& numbers);
// "_#" and the number's digits: 7 gives "_#7", 12 gives "_#12".
std::string get_symm_code_mark(int number);

// Adds one occurrence of a code (left-adjusted, cut to 12) to the table and gives the text that follows the atom
// label: its mark, or, beyond the 500 entries of the list, "_" and the code as read with one warning per table.
std::string add_symm_code(Symm_Code_Table& table, std::string_view code);
// The largest number given in the table.
int largest_number(const Symm_Code_Table& table);

// The legend lines of numbers 1 to count for the kind (HTML and text alike, LaTeX in its verbatim block). An
// operator beyond the operator texts, or a code of no known form, is given as the code was read, with one
// warning per table.
std::vector<std::string> symm_code_legend(Symm_Code_Table& table, int count,
                                          const std::vector<std::string>& operator_texts,
                                          Tabrix_Report_Driver::Kind kind);
void write_symm_code_legend(Symm_Code_Table& table, int count, const std::vector<std::string>& operator_texts,
                            Tabrix_Report_Driver::Kind kind);

// A line inside a LaTeX verbatim block that cannot end it early, whatever text it carries.
std::string verbatim_safe(std::string line);

}  // namespace Tabrix_Report_Symmetry_Codes
