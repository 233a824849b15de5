// Argument forms that several keywords share, read in one place so they accept the same spellings.
#include "keywords/Tabrix_Small_Parsers.hpp"

#include <cmath>
#include <limits>

#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// Bound for set_crystal_system_group, which reads the .P4P lattice symbol through it and sets the
// current space-group symbol.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes
namespace Tabrix_Settings::Keyword_Writes {
// Bound for take_option_word, which writes the Cartesian frame type and axis when it meets a SHAPE
// word.
static auto& settings = Keyword_Access::settings();
}  // namespace Tabrix_Settings::Keyword_Writes

// Completes the key type that the header only declares. The store hands its writable Values to
// this type, while other code reads through the const reference crystal_system_group.
struct Tabrix_Small_Parsers::Small_Parsers_Access {
  static constexpr Small_Parsers_Variables& Values = Small_Parsers_Store::Values;
};

namespace {
auto& V = Tabrix_Small_Parsers::Small_Parsers_Access::Values;
}  // namespace

namespace Tabrix_Small_Parsers {

namespace {

// Reads a word that must be a single finite number, and leaves value alone on failure. Blanks,
// commas and slashes are refused first because a list read would take them as separators and could
// accept only part of the word.
bool read_number(std::string_view word, float& value) {
  if (word.empty() || word.find_first_of(" ,/") != std::string_view::npos) return false;
  // Starting from NaN means that a read which reports success without storing a number is still
  // refused by the isfinite test.
  float v = std::numeric_limits<float>::quiet_NaN();
  if (!vx::rt::read_list_from(word, v).ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A label word read as one text item: blanks, commas and slashes end it, and it keeps 8 characters.
bool read_label(std::string_view word, std::string& label) {
  const std::size_t e = word.find_first_of(" ,/");
  const std::string_view item = word.substr(0, e);
  if (item.empty()) return false;
  label = std::string(item.substr(0, std::min<std::size_t>(8, item.size())));
  return true;
}

// Accepts an optional sign and decimal digits only. The limit of 9 characters, sign included,
// keeps the result below 1,000,000,000, so the accumulation cannot overflow. A sign alone is
// refused, and n changes only on success.
bool read_integer(std::string_view text, long long& n) {
  if (text.empty() || text.size() > 9) return false;
  std::size_t p = 0;
  if (text[0] == '-' || text[0] == '+') p = 1;
  if (p == text.size()) return false;
  long long v = 0;
  for (; p < text.size(); ++p) {
    if (text[p] < '0' || text[p] > '9') return false;
    v = v * 10 + (text[p] - '0');
  }
  n = text[0] == '-' ? -v : v;
  return true;
}

void wrong_labels() { Tabrix_Screen::write_info("! Wrong atomic labels !"); }

}  // namespace

// Tries "A B x" first and "x A B" second. A label may be any text, even a number, so only the
// third word decides: "C1 O1 0.5" is settled by 0.5, while in "0.5 C1 O1" the word O1 is no number
// and the second form is tried.
bool read_two_labels_and_value(const std::vector<std::string>& words, float& value, std::string& label1,
                               std::string& label2) {
  const auto word = [&](std::size_t i) { return i < words.size() ? std::string_view(words[i]) : std::string_view(); };
  if (!read_label(word(0), label1) || !read_label(word(1), label2)) return false;
  float x = 0.f;
  if (read_number(word(2), x)) {
    // A zero is still a valid reading: the function returns true and the caller's value stays as
    // it was.
    if (std::fabs(x) > 1.0e-7f) value = x;
    return true;
  }
  if (!read_number(word(0), x)) return false;
  // Local labels are used so that a second form that fails halfway does not mix its words into the
  // caller's labels.
  std::string l1, l2;
  if (!read_label(word(1), l1) || !read_label(word(2), l2)) return false;
  if (std::fabs(x) > 1.0e-7f) value = x;
  label1 = l1;
  label2 = l2;
  return true;
}

// A whole-word match ends the search at once, even after earlier prefix matches, whereas a prefix
// match lets the loop go on and a later one replaces the index. One word at most is erased per
// call.
bool take_option_word(std::string_view option, std::vector<std::string>& words) {
  const std::string o = vx::rt::trim(option);
  std::size_t index = 0;
  bool found = false;
  Tabrix_Settings::Settings_Record& s = Tabrix_Settings::Keyword_Writes::settings;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string w = vx::rt::trim(words[i]);
    const std::size_t u = w.find('_');
    if (u == std::string::npos) {
      if (w == o) {
        found = true;
        index = i;
        break;
      }
    } else if (w.substr(0, u) == o) {
      found = true;
      index = i;
      // Reached only when the option is SHAPE, since the part before the first "_" has already
      // matched; other options leave the settings untouched.
      if (w.rfind("SHAPE_A", 0) == 0) {
        s.cartesian_frame_type = 'A';
        s.cartesian_frame_axis = "a // x";
      }
      if (w.rfind("SHAPE_C", 0) == 0) {
        s.cartesian_frame_type = 'C';
        s.cartesian_frame_axis = "c // x";
      }
    }
  }
  if (found) words.erase(words.begin() + static_cast<std::ptrdiff_t>(index));
  return found;
}

// Fills a local matrix and copies it to m only after the ninth component has been read. Text after
// the ninth component is not looked at.
bool read_fraction_matrix(std::string_view text, std::array<std::array<float, 3>, 3>& m) {
  std::array<std::array<float, 3>, 3> r{};
  std::size_t p = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      while (p < text.size() && text[p] == ' ') ++p;
      std::size_t e = p;
      while (e < text.size() && text[e] != ' ') ++e;
      // Only the first 32 characters of a component are read, but p moves on to the end of the
      // whole word, so the next component starts in the right place.
      std::string_view item = text.substr(p, std::min<std::size_t>(e - p, 32));
      p = e;
      // A leading plus is dropped before the fraction reader sees the item, so "+1/2" is read as
      // "1/2".
      if (!item.empty() && item.front() == '+') item.remove_prefix(1);
      if (item.empty() || !Tabrix_Argument_Parsers::read_fraction(item, r[i][j])) return false;
    }
  }
  m = r;
  return true;
}

// The first numeral in the first word splits prefix from number: in "C12 > C15" the split is at
// index 1, giving prefix "C" and the numbers 12 and 15. The middle word is not checked. The words
// are replaced only on success.
bool expand_label_range(std::vector<std::string>& words) {
  if (words.size() < 3) {
    wrong_labels();
    return false;
  }
  const std::string first_word = vx::rt::trim(words[0]), last_word = vx::rt::trim(words[2]);
  std::size_t p = std::string::npos;
  for (std::size_t i = 0; i < first_word.size(); ++i) {
    bool letter = false, numeral = false;
    Tabrix_Text_Utilities::check_character(first_word[i], letter, numeral);
    if (numeral) {
      p = i;
      break;
    }
  }
  long long first = 0, last = 0;
  // The npos test has to come first, because substr at npos would throw. Equal numbers are refused
  // too, so "C3 > C3" is not a range.
  if (p == std::string::npos || first_word.substr(0, p) != last_word.substr(0, p) ||
      !read_integer(std::string_view(first_word).substr(p), first) ||
      !read_integer(std::string_view(last_word).substr(std::min(p, last_word.size())), last) || first >= last) {
    wrong_labels();
    return false;
  }
  // Both ends count: C1 to C128 makes 128 labels and passes, C1 to C129 makes 129 and is refused.
  if (last - first + 1 > static_cast<long long>(Max_Range_Labels)) {
    Tabrix_Screen::write_info(std::string("! Too many atomic labels in the range (max. = ")
                                 .append(std::to_string(Max_Range_Labels))
                                 .append(") !"));
    return false;
  }
  const std::string prefix = vx::rt::trim(first_word.substr(0, std::min<std::size_t>(p, 8)));
  std::vector<std::string> labels;
  for (long long k = first; k <= last; ++k) labels.push_back(prefix + std::to_string(k));
  words = labels;
  return true;
}

void set_crystal_system_group(std::string_view word) {
  const std::string w = vx::rt::trim(vx::rt::lower(word));
  const auto is = [&](std::initializer_list<const char*> list) {
    for (const char* x : list) {
      if (w == x) return true;
    }
    return false;
  };
  Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Keyword_Writes::crystal_data;
  // Without a lattice symbol the letter is '?', which matches no centring, so each system falls
  // back to its primitive group.
  const char L = d.P4P_lattice_symbol.empty() ? '?' : d.P4P_lattice_symbol[0];
  std::string symbol = "P 1";
  if (is({"mono", "monocl", "monoclinic", "monoclinique"})) {
    symbol = L == 'C' ? "C 2" : "P 2";
  } else if (is({"trig", "trigonal"})) {
    symbol = L == 'R' ? "R 3" : "P 3";
  } else if (is({"hexa", "hexagonal"})) {
    symbol = "P 6";
  } else if (is({"ortho", "orthorhombic", "orthorhombique"})) {
    const bool centred = L == 'A' || L == 'B' || L == 'C' || L == 'F' || L == 'I';
    symbol = std::string(1, centred ? L : 'P').append(" 2 2 2");
  } else if (is({"tetra", "tetrag", "tetragonal"})) {
    symbol = L == 'I' ? "I 4" : "P 4";
  } else if (is({"cub", "cubic", "cubique"})) {
    symbol = L == 'I' ? "I 2 3" : L == 'F' ? "F 2 3" : "P 2 3";
  }
  d.current_space_group_symbol = symbol;
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, V.crystal_system_group);
}

// Quotes and parentheses are removed anywhere in the text, not only at its ends, so text already
// in parentheses is not wrapped twice: "'(a b)'" becomes "(a b)". Empty text gives "()".
std::string wrap_in_parentheses(std::string_view text) {
  std::string t;
  for (char c : text) {
    if (c != '\'' && c != '"' && c != '(' && c != ')') t += c;
  }
  std::string r = std::string("(").append(vx::rt::trim(t)).append(")");
  if (r.size() > 32) r.resize(32);
  return r;
}

}  // namespace Tabrix_Small_Parsers

// Unlike set_crystal_system_group, this rebuilds the record only and leaves the current
// space-group symbol alone.
void Tabrix_Small_Parsers::set_crystal_system_symbol(const std::string& symbol) {
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, V.crystal_system_group);
}
