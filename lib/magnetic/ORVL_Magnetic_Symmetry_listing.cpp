// The listing of a magnetic space group: its numbers, symbols, settings, lattice vectors and operators.
#include <optional>
#include <string>
#include <string_view>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::TextRef;

namespace ORVL_Magnetic_Symmetry {

namespace {

// Passes one line of text to the given unit; every line the listing composes itself goes through
// here, while the vector blocks are written by the crystallographic helpers.
void out(int unit, std::string_view s) { vx::rt::write(unit, "(a)", std::string(s)); }

// The format is built from the width, so value 5 with width 4 uses "(i4)" and comes out
// right-justified in four places.
std::string i_field(int value, int width) { return vx::rt::sformat("(i" + std::to_string(width) + ")", value); }

// The line is fitted to c - 1 characters before s is added, so s begins at column c, counted from
// 1.
std::string at_column(const std::string& line, int c, std::string_view s) { return vx::rt::fit(line, c - 1) + std::string(s); }

}  // namespace

// Prints the header values, then the vectors, then the operators to unit, or to unit 6 when none
// is given. Without full, the operator list stops after the reduced set.
void Write_Magnetic_Group_Info(const Magnetic_Space_Group_Type& g, std::optional<int> unit, std::optional<bool> full) {
  const int u = unit.value_or(6);
  out(u, "");
  out(u, "");
  out(u, "        Information on Magnetic Space Group: ");
  out(u, "        ------------------------------------ ");
  out(u, "");
  out(u, " =>              Shubnikov Number: " + i_field(g.Shubnikov_Number, 4));
  out(u, " =>                    BNS Number: " + g.BNS_Number_Text.trimmed());
  out(u, " =>                     OG Number: " + g.OG_Number_Text.trimmed());
  out(u, " =>                    BNS Symbol: " + g.BNS_Symbol_Text.trimmed());
  out(u, " =>                     OG Symbol: " + g.OG_Symbol_Text.trimmed());
  out(u, " =>        Type of Magnetic group: " + i_field(g.Magnetic_Group_Type, 3));
  out(u, " =>           Parent group number: " + i_field(g.Parent_Group_Number, 3));
  out(u, " =>           Parent group Symbol: " + g.Parent_Group_Symbol.trimmed());
  out(u, " =>    Transformation from parent: " + g.Transform_From_Parent.trimmed());
  out(u, " =>    Transformation to standard: " + g.Transform_To_Standard.trimmed());
  out(u, " =>  Transformation from standard: " + g.Transform_From_Standard.trimmed());
  out(u, " =>                Crystal system: " + g.Crystal_System.str());
  out(u, " =>                  Lattice type: " + g.Lattice_Type.str());
  out(u, " =>           Lattice type Symbol: " + g.Lattice_Symbol.str());
  out(u, " =>    Number of centring vectors: " + i_field(g.Centring_Count > 0 ? g.Centring_Count - 1 : 0, 3));
  out(u, " =>   Number of anti-translations: " + i_field(g.Anti_Translation_Count, 3));
  out(u, " => Number of reduced set of S.O.: " + i_field(g.Reduced_Operator_Count, 3));
  out(u, " =>         General Multiplicitiy: " + i_field(g.Multiplicity, 3));
  out(u, " =>                       Centred: " + i_field(g.Centre_Code, 3));
  // The position is printed for code 1 alone, the case of an inversion away from the origin; for
  // the other codes it would tell the reader nothing.
  if (g.Centre_Code == 1) out(u, " =>                     Centre at: " + CS::detail::listing_vector_text(g.Centre_Coordinates, 100));
  out(u, " =>                Centrosymmetry: " + g.Centrosymmetry_Text.str());
  out(u, " =>        Generators (exc. -1&L): " + i_field(g.Generator_Count, 3));
  if (g.Centring_Count >= 2) {
    out(u, " => Centring vectors:" + i_field(g.Centring_Count - 1, 3));
    if (!CS::detail::listing_vector_block(u, g.Centring_Vectors, 2, g.Centring_Count, " => Latt(", 24))
      CS::detail::set_error(" The listing page is full: not every centring vector is listed");
  }
  if (g.Anti_Translation_Count > 0) {
    out(u, "");
    out(u, " => Anti-Centring vectors:" + i_field(g.Anti_Translation_Count, 3));
    // A false result means the page had no room for all the vectors. That is reported through the
    // error of the crystallographic module, not the magnetic one, and the listing still goes on to
    // the operators.
    if (!CS::detail::listing_vector_block(u, g.Anti_Translations, 1, g.Anti_Translation_Count, " => aLatt(", 24))
      CS::detail::set_error(" The listing page is full: not every anti-translation is listed");
  }
  int m = full.value_or(false) ? g.Multiplicity : g.Reduced_Operator_Count;
  out(u, "");
  // The heading follows the count and not the full argument: a group whose reduced set is already
  // the whole group is announced as the full list.
  out(u, m == g.Multiplicity ? " => List of all Symmetry Operators and Symmetry Symbols"
                             : " => Reduced set (no centring) of Symmetry Operators and Symmetry Symbols");
  out(u, "");
  // held becomes the smallest upper bound of the three lists the loop reads, and 0 if one of them
  // is not allocated. Cutting m to it keeps a group with incomplete lists from being read past its
  // end.
  int held = g.Operator_Texts.allocated() ? g.Operator_Texts.ubound() : 0;
  if (g.Operators.allocated() ? g.Operators.ubound() < held : true) held = g.Operators.allocated() ? g.Operators.ubound() : 0;
  if (g.Magnetic_Operators.allocated() ? g.Magnetic_Operators.ubound() < held : true)
    held = g.Magnetic_Operators.allocated() ? g.Magnetic_Operators.ubound() : 0;
  if (m > held) m = held;
  for (int i = 1; i <= m; ++i) {
    M3<int> r{};
    V3<float> t{};
    // The geometric symbol is worked out from the operator's text, whereas the printed coordinates
    // further down come from the stored matrices.
    CS::Read_Operator_Text(g.Operator_Texts(i).view(), 1, r, t);
    std::string symbol(100, ' ');
    CS::Symmetry_Operation_Symbol(r, t, TextRef(symbol));
    std::string sym = vx::rt::trim(symbol);
    // A time-reversed operator gets its prime after the first word of the symbol. For "2 x,0,0"
    // the first blank is at position 2, so "2", "' " and "x,0,0" are joined into "2' x,0,0"; the
    // old blank is dropped because the inserted text brings its own.
    if (g.Magnetic_Operators(i).Time_Reversal < 0.0f) {
      std::string s = vx::rt::fit(vx::rt::adjustl(symbol), 100);
      int p = vx::rt::index(s, " ");
      if (p > 0) sym = vx::rt::trim(vx::rt::fit(s.substr(0, static_cast<size_t>(p - 1)) + "' " + s.substr(static_cast<size_t>(p)), 100));
    }
    std::string text(80, ' ');
    CS::Magnetic_Operator_Text(g.Operators(i).Rotation, g.Magnetic_Operators(i).Moment_Rotation, g.Operators(i).Translation,
                           TextRef(text), true);
    std::string line = " => SYMM(" + i_field(i, 3) + "): " + vx::rt::trim(text);
    out(u, at_column(line, 60, "Symbol: " + sym));
  }
}

}  // namespace ORVL_Magnetic_Symmetry
