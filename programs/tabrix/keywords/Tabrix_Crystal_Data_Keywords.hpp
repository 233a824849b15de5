// The calculator's crystal-data keywords: the arguments of a line and the crystal data they give, with the argument
// warnings; they write the model through its keyword view.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Crystal_Data_Keywords {

// The warning of a missing or wrong argument, between two empty lines.
void write_argument_warning(std::string_view code, std::string_view name);
// The argument words of a line after its keyword: a leading "=" dropped, items ended by blanks or commas, at most
// 128 (the most a line of 256 characters holds), each cut at 256.
std::vector<std::string> argument_words(std::string_view line);
// The argument text of a line: what follows its keyword, left-adjusted, a leading "=" dropped.
std::string argument_text(std::string_view line);
// CELL and CELL_PARAMETERS with the cell's values: true when a cell was taken (cell_defined is set only then). A
// CELL naming a file is the readers' (Tabrix_Cell_Keyword_Files::cell_keyword).
bool cell_keyword(const std::vector<std::string>& words);
// The cell taken: listed with its standard deviations, then known.
void show_cell();
void title_keyword(std::string_view line);
bool size_keyword(const std::vector<std::string>& words);
bool zunit_keyword(const std::vector<std::string>& words);
// The other crystal-data keywords; each is true when its values were taken (nothing changes otherwise).
bool wave_keyword(const std::vector<std::string>& words);
bool beam_keyword(const std::vector<std::string>& words);
bool space_group_keyword(std::string_view line);
// SFAC takes its UNIT values from the line that unit_line gives once the SFAC line is echoed.
bool sfac_keyword(std::string_view line, const std::vector<std::string>& words,
                  const std::function<std::string()>& unit_line);
bool cont_keyword(std::string_view line, const std::vector<std::string>& words);
bool chem_keyword(std::string_view line);
bool atom_keyword(std::string_view line, const std::vector<std::string>& words);
// HKL (sf false) and SF_HKL (sf true); at the keyboard each line replaces the list's single entry.
bool hkl_keyword(const std::vector<std::string>& words, bool sf, bool keyboard);
bool qvec_keyword(std::string_view line, const std::vector<std::string>& words);
bool supercell_keyword(const std::vector<std::string>& words);
bool symm_keyword(std::string_view line);

}  // namespace Tabrix_Crystal_Data_Keywords
