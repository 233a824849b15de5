// The space-group calculator's four listings of the current group: Wyckoff positions, operator symbols, extinctions, an orbit.
#include "core/Opcalq_Listings.hpp"

#include <algorithm>
#include <cmath>

#include "Listing_Text.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"

namespace LT = Listing_Text;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::sformat;
using vx::rt::Text;

namespace {

constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";

// The result is a view into the argument, so the text it came from must outlive it; a text of
// blanks alone gives an empty view.
std::string_view trailing_trimmed(std::string_view s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

}  // namespace

namespace Opcalq_Listings {

// Any choice other than 2 or 3 falls to the full multiplicity. Choice 3 doubles the reduced set
// unless Centrosymmetry_Code is 1: with 4 reduced operators, code 1 gives 4 and any other code
// gives 8. Centring translations are not counted there.
int operator_count(const Space_Group& group, int choice) {
  switch (choice) {
    case 2:
      return group.Reduced_Operator_Count;
    case 3:
      return group.Centrosymmetry_Code == 1 ? group.Reduced_Operator_Count : 2 * group.Reduced_Operator_Count;
    default:
      return group.Multiplicity;
  }
}

void write_special_positions(const Space_Group& group) {
  LT::start("");
  // The count is held to 26 because k also picks the letter from Letters; a higher k would reach
  // past "z". The listing has already been emptied, so a group without orbits leaves no old text
  // behind.
  const int n = std::min(group.Wyckoff.Orbit_Count, 26);
  if (n <= 0) return;
  LT::start(std::string("Special Wyckoff Positions for ").append(group.HM_Symbol.trimmed()).append("\r\n"));
  LT::add("    Multp    Site           Representative Coordinates (centring translations excluded)");
  for (int k = n; k >= 1; --k) {
    const CS::Wyckoff_Orbit& w = group.Wyckoff.Orbits(k);
    std::string multiplicity = sformat("(i3)", w.Multiplicity);
    std::string letter = vx::rt::fit(Letters.substr(static_cast<size_t>(k - 1), 1), 12);
    const int texts = std::clamp(w.Position_Count, 0, 48);
    // Three texts go on a line, at columns 30, 50 and 70. With 7 texts, first takes 1, 4 and 7,
    // and the last line holds one text. A position without texts writes no line at all.
    for (int first = 1; first <= texts; first += 3) {
      Text<260> line;
      line.put(1, 4 + static_cast<int>(multiplicity.size()), std::string("    ").append(multiplicity));
      line.put(15, 26, letter);
      // Each text runs to the end of the line; the next one overwrites what reached its column.
      for (int j = 0; j < 3 && first + j <= texts; ++j)
        line.put(30 + 20 * j, 260, trailing_trimmed(w.Position_Texts(first + j).view()));
      LT::add(line.view());
      // Blanked to the same length rather than cleared, so continuation lines keep the column
      // widths of the first line.
      multiplicity.assign(multiplicity.size(), ' ');
      letter.assign(letter.size(), ' ');
    }
  }
}

void write_operator_symbols(const Space_Group& group, int d) {
  LT::start("");
  // A d above the number of stored operator texts is cut to that number; zero or less lists
  // nothing.
  const int count = std::min(d, static_cast<int>(group.Operator_Texts.size()));
  for (int i = 1; i <= count; ++i) {
    const std::string op = group.Operator_Texts(i).str();
    Text<80> symbol;
    bool valid = false;
    CS::Operator_Element_Symbol(op, valid, symbol);
    // The second call replaces the symbol only for an operator the first call marked valid;
    // otherwise the line shows what the first call left there.
    if (valid) CS::Operator_Text_To_Element(op, symbol);
    Text<260> line;
    line.put(1, 11, sformat("(a,i4,a)", "SymmOp", i, ":"));
    line.put(14, 63, op);
    const std::string part = std::string("Symbol: ").append(symbol.trimmed());
    // Written after the operator text, whose field runs from column 14 to 63, so the symbol wins
    // from column 45 on and at most 31 characters of the operator stay visible before it.
    line.put(45, std::min(260, 44 + static_cast<int>(part.size())), part);
    LT::add_joined(line.trimmed());
  }
}

void write_extinction_rules(const Space_Group& group) {
  vx::rt::Vec<Text<132>> lines(100);
  int count = 0;
  ORVL_Reflection_Utilities::Write_Extinction_Search_File(group, count, lines);
  LT::start("");
  for (int i = 1; i <= count; ++i) LT::add(lines(i).view());
}

bool write_atom_orbit(std::string_view atom_text, const Space_Group& group, std::string& error) {
  float v[3] = {};
  const std::string text = vx::rt::fit(atom_text, 90);
  bool ok = vx::rt::read_list_from(text, v[0], v[1], v[2]).ok();
  // A number can be read and still be infinite or not a number; such a position is refused like
  // unreadable text.
  for (float x : v) ok = ok && std::isfinite(x);
  if (!ok) {
    error = "The coordinates in (x,y,z)-field are not correct!";
    return false;
  }
  int n = 0;
  // One position a column, with x, y and z in rows 1 to 3.
  vx::rt::Mat<float> orbit(3, 192);
  CS::Equivalent_Positions(vx::rt::V3<float>{v[0], v[1], v[2]}, group, n, orbit);
  LT::start("  Equivalent positions of the atom provided in Orbit of an Atom\r\n");
  LT::add(std::string("  ").append(61, '='));
  LT::add("");
  for (int i = 1; i <= n; ++i) LT::add(sformat("(i3,a,3f10.6)", i, ": ", orbit(1, i), orbit(2, i), orbit(3, i)));
  return true;
}

}  // namespace Opcalq_Listings
