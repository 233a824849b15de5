// The small argument forms of the crystal-data keywords, read the same wherever they occur.
#include "keywords/Tabrix_Argument_Parsers.hpp"

#include <cmath>
#include <vector>

#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// These references let the functions below write the shared state directly; each change is seen at
// once by whoever reads the crystal data or the settings.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes
namespace Tabrix_Settings::Keyword_Writes {
static auto& X_anode_table = Keyword_Access::X_anode_table();
static auto& beam = Keyword_Access::beam();
}  // namespace Tabrix_Settings::Keyword_Writes

namespace Tabrix_Argument_Parsers {

namespace {

namespace CD = Tabrix_Crystal_Data::Keyword_Writes;
using Tabrix_Screen::write_info;

// Reads one whole word as a finite number and leaves value alone on failure. Blank, comma and
// slash are separators in a list read, so they are refused beforehand; otherwise 1,5 could pass as
// 1. The NaN start value exposes a read that succeeds without assigning anything.
bool read_real(std::string_view word, float& value) {
  if (word.empty() || word.find_first_of(" ,/") != std::string_view::npos) return false;
  float v = std::numeric_limits<float>::quiet_NaN();
  if (!vx::rt::read_list_from(word, v).ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Splits at runs of blanks and never returns an empty word, which is why decode_chem_string can
// call front() on each. Only the blank character separates.
std::vector<std::string> blank_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    std::size_t e = p;
    while (e < text.size() && text[e] != ' ') ++e;
    if (e > p) words.emplace_back(text.substr(p, e - p));
    p = e;
  }
  return words;
}

bool is_number_character(char c) {
  bool letter = false, numeral = false;
  Tabrix_Text_Utilities::check_character(c, letter, numeral);
  return numeral;
}

bool is_letter(char c) {
  bool letter = false, numeral = false;
  Tabrix_Text_Utilities::check_character(c, letter, numeral);
  return letter;
}

void wrong_formula() {
  write_info("   ... WRONG CHEMICAL FORMULA ...");
  write_info("");
}

}  // namespace

// Accepts a plain real or a fraction: -1/3 gives sign -1, numerator 1, denominator 3 and so about
// -0.3333. On failure value keeps its old content.
bool read_fraction(std::string_view item, float& value) {
  std::string_view w = item;
  while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
  while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
  const std::size_t slash = w.find('/');
  if (slash == std::string_view::npos) return read_real(w, value);
  float sign = 1.f;
  std::string_view p = w.substr(0, slash);
  if (!p.empty() && (p.front() == '+' || p.front() == '-')) {
    sign = p.front() == '-' ? -1.f : 1.f;
    p.remove_prefix(1);
  }
  float num = 0.f, den = 0.f;
  // The one permitted sign is already removed. A second one must be refused here, or --1/3 would
  // be read as +1/3.
  if (p.empty() || p.front() == '+' || p.front() == '-' || !read_real(p, num)) return false;
  const std::string_view q = w.substr(slash + 1);
  // The denominator takes no sign and must not be zero. In 1/2/3 this part is 2/3, which read_real
  // refuses for its slash.
  if (q.empty() || q.front() == '+' || q.front() == '-' || !read_real(q, den) || den == 0.f) return false;
  const float v = sign * static_cast<float>(static_cast<double>(num) / static_cast<double>(den));
  // Two finite floats can still give a quotient beyond float range, such as 1e30/1e-30.
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

// Needs at least three words and ignores later ones. The result is gathered in v, so a bad third
// component does not leave vector half changed.
bool get_qvec_coord(std::string_view text, std::array<float, 3>& vector) {
  Tabrix_Debug::trace_routine("GET_QVEC_COORD");
  const std::vector<std::string> w = blank_words(text);
  if (w.size() < 3) return false;
  std::array<float, 3> v{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!read_fraction(w[k], v[k])) return false;
  }
  vector = v;
  return true;
}

// Works on a copy, so atom changes only when every word used was readable. Coordinates may be
// fractions; Biso and occupancy must be plain reals.
bool get_atom_coord(std::string_view text, Tabrix_Crystal_Data::Atom& atom) {
  Tabrix_Debug::trace_routine("GET_ATOM_COORD");
  const std::vector<std::string> w = blank_words(text);
  if (w.size() < 3) return false;
  CD::Atom a = atom;
  for (std::size_t k = 0; k < 3; ++k) {
    if (!read_fraction(w[k], a.coord[k])) return false;
  }
  // A fourth word alone is Biso and resets the occupancy to 1. With three words both keep the
  // values atom came in with.
  if (w.size() == 4) {
    if (!read_real(w[3], a.Biso)) return false;
    a.occupancy = 1.f;
  } else if (w.size() == 5) {
    if (!read_real(w[3], a.Biso) || !read_real(w[4], a.occupancy)) return false;
  }
  atom = a;
  return true;
}

// Separates a packed formula by putting a blank before each letter that follows a digit, and sets
// count to the number of blanks added plus one: C2H6O becomes C2 H6 O with count 3. A boundary
// without a digit is not split, so CO2 stays one word. On failure text and count are unchanged.
bool insert_blank(std::string& text, int& count) {
  Tabrix_Debug::trace_routine("INSERT_BLANK");
  const std::string t = vx::rt::trim(text);
  std::string copy;
  int digits = 0, blanks = 0;
  for (std::size_t j = 0; j < t.size(); ++j) {
    const char c = t[j];
    if (is_number_character(c)) {
      // A formula cannot begin with a number, since there is no symbol for it to belong to.
      if (j == 0) {
        wrong_formula();
        return false;
      }
      ++digits;
    } else if (is_letter(c) && digits > 0) {
      copy.push_back(' ');
      digits = 0;
      ++blanks;
    }
    copy.push_back(c);
  }
  text = copy;
  count = blanks + 1;
  return true;
}

// Turns words such as C10 into species and stores them in the crystal data. Parsing is finished
// before anything is stored, so a refused formula leaves the previous one in place.
bool decode_chem_string(std::string_view text, int count, std::string_view line_name) {
  Tabrix_Debug::trace_routine("DECODE_CHEM_STRING");
  std::string formula(text);
  // A single word may be a packed formula; insert_blank then also raises count, which limits the
  // loop below.
  if (count == 1 && !insert_blank(formula, count)) return false;
  const std::vector<std::string> words = blank_words(formula);
  std::vector<CD::Species> species;
  for (const std::string& w : words) {
    if (static_cast<int>(species.size()) >= count) break;
    if (is_number_character(w.front())) {
      wrong_formula();
      return false;
    }
    std::size_t j = 0;
    while (j < w.size() && !is_number_character(w[j])) ++j;
    CD::Species s;
    s.symbol = vx::rt::upper(w.substr(0, std::min<std::size_t>(j, 6)));
    // A symbol without a number counts once; the number, when present, overwrites this.
    s.formula_count = 1.f;
    if ((j < w.size() && !read_real(w.substr(j), s.formula_count)) || !CD::species_count_fits(s.formula_count)) {
      Tabrix_Screen::write_read_error(line_name);
      return false;
    }
    species.push_back(s);
  }
  CD::Crystal_Data& d = CD::crystal_data;
  // Cell contents need a Z, so 1 is assumed until one is defined, and is marked as defined from
  // then on.
  if (!d.Z_defined) {
    d.Z_unit = 1.f;
    d.Z_unit_integer = 1;
    d.Z_defined = true;
  }
  // With Z 4, C10 puts 40 atoms in the cell.
  for (CD::Species& s : species) s.cell_content = d.Z_unit * s.formula_count;
  d.species = species;
  // Must follow the assignment of d.species, because the text is built from the stored list.
  set_cell_content_string();
  d.CHEM_defined = true;
  // The formula is now the source of the contents, so the flags of the other two are withdrawn.
  d.CONT_defined = d.SFAC_defined = false;
  return true;
}

// Rebuilds the text from nothing on each call, so it has to be called again whenever the species
// or their cell contents change. Without species the text is empty.
void set_cell_content_string() {
  CD::Crystal_Data& d = CD::crystal_data;
  std::string text;
  for (const CD::Species& s : d.species) {
    text = vx::rt::trim(text).append(" ").append(vx::rt::trim(s.symbol)).append(" ").append(vx::rt::sformat("(f6.2)", s.cell_content));
  }
  d.cell_content_text = text;
}

// Matches the current wavelength against the anode table, so the wavelength must be set before the
// call. It also switches the beam to X-rays, whether or not an anode matches.
void incident_beam() {
  Tabrix_Debug::trace_routine("INCIDENT_BEAM");
  Tabrix_Settings::Beam_State& b = Tabrix_Settings::Keyword_Writes::beam;
  b.beam_is_X_rays = true;
  b.beam_is_neutrons = false;
  // All rows are cleared first, so that at most one is selected afterwards.
  for (Tabrix_Settings::Anode_Row& r : Tabrix_Settings::Keyword_Writes::X_anode_table) r.selected = false;
  float& w = CD::crystal_data.wavelength;
  for (Tabrix_Settings::Anode_Row& r : Tabrix_Settings::Keyword_Writes::X_anode_table) {
    // The first row within the tolerance wins, and the wavelength itself is replaced by that row's
    // Ka1. Without a match it stays as given.
    if (std::fabs(w - r.Ka1) < Tabrix_Settings::settings.LOCK_wave_value) {
      w = r.Ka1;
      r.selected = true;
      b.X_anode_found = true;
      return;
    }
  }
  b.X_anode_found = false;
}

void check_matrice(const std::array<std::array<float, 3>, 3>& m, bool& is_integer, float& determinant) {
  is_integer = true;
  for (const auto& row : m) {
    for (float x : row) {
      // The nearest integer, also for negative values: -1.0004 gives -1 and passes, while 0.998 is
      // 0.002 away from 1 and fails.
      const float n = std::floor(x + 0.5f);
      // Written as a negated comparison so that a NaN element counts as not an integer.
      if (!(std::fabs(x - n) < 0.001f)) is_integer = false;
    }
  }
  // Expansion along the first row, using the elements as given and not their rounded values; the
  // sign is kept.
  determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace Tabrix_Argument_Parsers
