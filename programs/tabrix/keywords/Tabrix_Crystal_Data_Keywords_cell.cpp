// Keeps the crystal data the keywords give, so that every calculation reads one current crystal.
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"

#include <array>
#include <cmath>

#include "Cell_Input.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// Static for the same reason as in the other keyword source file: both declare this name in this
// namespace, and each needs its own private reference to the one model object.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes

namespace Tabrix_Crystal_Data_Keywords {

namespace CD = Tabrix_Crystal_Data::Keyword_Writes;
using CD::crystal_data;
using namespace Tabrix_Crystal_Data;

namespace {

using Tabrix_Screen::write_info;
constexpr std::size_t Max_Argument_Words = 128;

bool read_real(std::string_view word, float& value) {
  float v = 0.f;
  if (!vx::rt::read_list_from(word, v).ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

// The code chooses the wording. "0", "-1", "9" and "unknown" have fixed sentences, and any other
// code is printed as the number of arguments needed: "3" with "SIZE" gives "3 arguments are
// mandatory for SIZE keyword".
void write_argument_warning(std::string_view code, std::string_view name) {
  const std::string c = vx::rt::trim(code), n = vx::rt::trim(name);
  std::string w;
  if (c == "0") {
    w = std::string("  Warning: Argument(s) is(are) mandatory for ").append(n).append(" keyword ...");
  } else if (c == "-1") {
    w = std::string("  Warning: At least one argument is mandatory for ").append(n).append(" keyword ...");
  } else if (c == "9") {
    w = "  Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ...";
  } else if (c == "unknown") {
    w = std::string(" Warning: Unknown argument for ").append(n).append(" ...");
  } else {
    w = std::string("  Warning: ").append(c).append(" arguments are mandatory for ").append(n).append(" keyword ...");
  }
  write_info("");
  write_info(w);
  write_info("");
}

std::string argument_text(std::string_view line) {
  std::size_t start = 0;
  Tabrix_Keyword_Vocabulary::line_keyword(line, &start);
  // substr throws when its start lies beyond the end, so the position found after the keyword is
  // limited to the line's length. A keyword alone gives an empty text, which the callers treat as
  // a missing argument.
  std::string_view rest = line.substr(std::min(start, line.size()));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // One "=" is dropped, with the blanks on both sides of it, so "CELL = 10.2" and "CELL 10.2" give
  // the same text.
  if (!rest.empty() && rest.front() == '=') rest.remove_prefix(1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return vx::rt::trim(rest);
}

// Any run of blanks and commas counts as one separator: "1, 2,,3" gives three words, and no word
// is ever empty. Callers rely on this when they look at a word's first character.
std::vector<std::string> argument_words(std::string_view line) {
  const std::string text = argument_text(line);
  const std::string_view rest = text;
  std::vector<std::string> words;
  std::size_t p = 0;
  while (p < rest.size() && words.size() < Max_Argument_Words) {
    while (p < rest.size() && (rest[p] == ' ' || rest[p] == ',')) ++p;
    std::size_t e = p;
    while (e < rest.size() && rest[e] != ' ' && rest[e] != ',') ++e;
    if (e > p) words.emplace_back(rest.substr(p, std::min<std::size_t>(e - p, 256)));
    p = e;
  }
  return words;
}

// Prints the cell held by the model, so the caller stores the parameters and their deviations
// first. Marking the cell as defined is the last step of taking it.
void show_cell() {
  Crystal_Data& d = crystal_data;
  write_info("");
  // The 21 blanks equal the length of the heading, so each deviation stands below its parameter.
  std::string values = "  > CELL PARAMETERS: ", esds(21, ' ');
  for (std::size_t i = 0; i < 6; ++i) {
    values.append(vx::rt::sformat("(f12.5)", d.cell_parameters[i]));
    esds.append(vx::rt::sformat("(f12.5)", d.cell_parameters_esd[i]));
  }
  write_info(values);
  write_info(esds);
  d.cell_defined = true;
}

// Brings the short forms to six values, reads them with their deviations, has the cell checked,
// and only then writes to the model. Any failure before that leaves the earlier cell and
// wavelength as they were.
bool cell_keyword(const std::vector<std::string>& given) {
  Crystal_Data& d = crystal_data;
  const std::size_t n = given.size();
  std::vector<std::string> w = given;
  const std::string right = "90.0";
  // One value is a cubic a, two are a and c of a tetragonal cell, three the edges of an
  // orthorhombic one, and four add beta: "5 6 7 100" becomes 5 6 7 90 100 90. Six or more words go
  // on as given.
  switch (n) {
    case 0:
    case 5: write_argument_warning("6", "CELL"); return false;
    case 1: w = {given[0], given[0], given[0], right, right, right}; break;
    case 2: w = {given[0], given[0], given[1], right, right, right}; break;
    case 3: w = {given[0], given[1], given[2], right, right, right}; break;
    case 4: w = {given[0], given[1], given[2], right, given[3], right}; break;
    default: break;
  }
  std::array<float, 7> v{}, sigma{};
  // With seven words the first is the wavelength and the cell starts at index 1. With more than
  // seven, the first six are taken as the cell and the rest is ignored.
  const std::size_t first = n == 7 ? 1 : 0;
  const std::size_t count = n == 7 ? 7 : 6;
  bool esd = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string word = w[i];
    const std::size_t open = word.find('('), close = word.find(')');
    bool readable = true;
    if (open != std::string::npos && close != std::string::npos) {
      // The digits in parentheses count in the last decimal place of the value: 10.23456(12) is 0.00012.
      const std::string digits = word.substr(open + 1, close > open ? close - open - 1 : 0);
      word.resize(open);
      const std::size_t point = word.find('.');
      // The number of decimals sets the scale of the deviation: "90.5(2)" has one, which gives
      // 0.2, and "90(2)" has none, which gives 2.
      const int decimals = point == std::string::npos ? 0 : static_cast<int>(word.size() - point - 1);
      // Only plain digits are accepted, at most eight, so the conversion by stod cannot fail.
      // Empty parentheses make the whole line a read error.
      readable = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 9;
      if (readable) sigma[i] = static_cast<float>(std::stod(digits) * std::pow(10.0, -decimals));
      // One value with a deviation is enough to set this. The values without one then get a
      // deviation of 0.
      esd = true;
    }
    if (!readable || !read_real(word, v[i])) {
      Tabrix_Screen::write_read_error("CELL");
      return false;  // the cell read before stays as it was
    }
  }
  // Six values that make no cell (an edge of 0 or below, an angle of 0 or 180 deg or beyond, angles that close no
  // cell) are refused by the one check of a cell, naming the value as given: the later calculations would divide by
  // its volume. The cell given before stays.
  std::array<std::string, 6> written;
  for (std::size_t i = 0; i < 6; ++i) written[i] = w[first + i];
  if (const std::string fault = Cell_Input::Cell_Fault({v[first], v[first + 1], v[first + 2], v[first + 3],
                                                        v[first + 4], v[first + 5]},
                                                       written);
      !fault.empty()) {
    write_info("");
    write_info("  ! Wrong CELL parameters: " + fault + " !");
    write_info("");
    return false;
  }
  // The wavelength waits until the cell has passed the check, so a refused line does not change it
  // either.
  if (n == 7) {
    d.wavelength = v[0];
    d.wavelength_defined = true;
    write_info("");
    write_info(std::string("  > WAVELENGTH (A):").append(vx::rt::sformat("(f10.5)", d.wavelength)));
  }
  for (std::size_t i = 0; i < 6; ++i) d.cell_parameters[i] = v[first + i];
  if (esd) {
    for (std::size_t i = 0; i < 6; ++i) d.cell_parameters_esd[i] = sigma[first + i];
  }
  d.cell_esd_defined = esd;
  show_cell();
  return true;
}

void title_keyword(std::string_view line) {
  const std::string text = argument_text(line);
  // The title is cut at 80 characters. A line with no text gives an empty title, so the keyword
  // alone clears the earlier one.
  crystal_data.job_title = text.substr(0, std::min<std::size_t>(80, text.size()));
  write_info("");
  write_info(std::string("  . TITL: ").append(vx::rt::trim(crystal_data.job_title)));
}

bool size_keyword(const std::vector<std::string>& words) {
  if (words.size() < 3) {
    write_argument_warning("3", "SIZE");
    return false;
  }
  // Read into a local array, so an unreadable third value does not leave a size made of new and
  // old numbers.
  std::array<float, 3> v{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!read_real(words[i], v[i])) {
      Tabrix_Screen::write_read_error("SIZE");
      return false;
    }
  }
  crystal_data.crystal_size = v;
  crystal_data.size_defined = true;
  // Hands the same three values to the crystal size model, which has to be kept in step with
  // crystal_size.
  Tabrix_Crystal_Size::set_crystal_dimensions(v);
  return true;
}

bool zunit_keyword(const std::vector<std::string>& words) {
  if (words.empty()) {
    write_argument_warning("0", "ZUNIT");
    return false;
  }
  float z = 0.f;
  // Z is kept as a whole number too: a value beyond the integers is no Z.
  if (!read_real(words[0], z) || std::fabs(z) > 1.0e9f) {
    Tabrix_Screen::write_read_error("Zunit");
    return false;
  }
  crystal_data.Z_unit = z;
  write_info("");
  write_info(std::string("  > Z (num. of molecular unit): ").append(vx::rt::sformat("(f5.1)", z)));
  write_info("");
  crystal_data.Z_defined = true;
  // A Z given by hand is known, so the mark that it was only supposed, left by a structure read
  // before, is removed.
  crystal_data.Z_supposed = false;
  // The whole-number copy drops the decimals, 2.5 giving 2, while Z_unit keeps the value as read.
  // The limit of 1.0e9 above lies within the range of a 32-bit int, so the conversion is defined.
  crystal_data.Z_unit_integer = static_cast<int>(z);
  return true;
}

}  // namespace Tabrix_Crystal_Data_Keywords
