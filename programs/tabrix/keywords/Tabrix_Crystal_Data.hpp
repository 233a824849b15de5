// The calculator's crystal-data keywords: the arguments of a line and the cell they give, with the argument warnings.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Crystal_Data {

struct Crystal_Data {
  std::array<float, 6> cell_parameters{};
  std::array<float, 6> cell_parameters_esd{};
  bool cell_defined = false, cell_esd_defined = false;
  float wavelength = 0.f;
  bool wavelength_defined = false;
  std::string job_title;
  std::array<float, 3> crystal_size{};
  bool size_defined = false;
  float Z_unit = 1.f;
  int Z_unit_integer = 1;
  bool Z_defined = false;
};
inline Crystal_Data crystal_data;

void reset_crystal_data();
// The warning of a missing or wrong argument, between two empty lines.
void write_argument_warning(std::string_view code, std::string_view name);
// The argument words of a line after its keyword: a leading "=" dropped, items ended by blanks or commas, at most
// 128 (the most a line of 256 characters holds), each cut at 256.
std::vector<std::string> argument_words(std::string_view line);
// The argument text of a line: what follows its keyword, left-adjusted, a leading "=" dropped.
std::string argument_text(std::string_view line);
// CELL and CELL_PARAMETERS: true when a cell was taken (cell_defined is set only then).
bool cell_keyword(const std::vector<std::string>& words);
void title_keyword(std::string_view line);
bool size_keyword(const std::vector<std::string>& words);
bool zunit_keyword(const std::vector<std::string>& words);

}  // namespace Tabrix_Crystal_Data
