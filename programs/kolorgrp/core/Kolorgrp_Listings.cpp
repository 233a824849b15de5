// The magnetic calculator's six listings: the current group, its operators, a database entry, a family, a crystal system, an orbit.
#include "core/Kolorgrp_Listings.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "Listing_Text.hpp"
#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace LT = Listing_Text;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace MD = ORVL_Magnetic_Database;
namespace MS = ORVL_Magnetic_Symmetry;
using vx::rt::sformat;
using vx::rt::Text;

namespace {

// The table is indexed by crystal system minus 1, so the order of its rows is part of its meaning.
// The ranges join without gap or overlap from 1 to 1651: Triclinic ends at 7 and Monoclinic starts
// at 8. A changed bound must therefore be matched in the neighbouring row, or groups would drop
// out of the listings or appear in two systems.
constexpr std::array<Kolorgrp_Listings::Crystal_System_Range, 7> Systems{{
    {"Triclinic   ", 1, 7},
    {"Monoclinic  ", 8, 98},
    {"Orthorhombic", 99, 660},
    {"Tetragonal  ", 661, 1230},
    {"Trigonal    ", 1231, 1338},
    {"Hexagonal   ", 1339, 1502},
    {"Cubic       ", 1503, 1651},
}};

// Starting the listing text anew discards the one before, so a routine that can refuse its input
// has to check it before it comes here, as write_magnetic_orbit does.
void heading(std::string_view title, std::string_view rule) {
  LT::start(std::string("\r\n").append(title).append("\r\n"));
  LT::add(rule);
  LT::add("");
}

std::string vector_text(float x, float y, float z) {
  Text<80> t;
  ORVL_Text_Tools::Fraction_Vector_Text(vx::rt::FVec<float, 3>{x, y, z}, t);
  return t.trimmed();
}

// The OG-BNS transformation of a type-4 group as an operator text of the width given, trimmed.
template <int Width>
std::string og_bns_transformation(int g) {
  // The database holds integers: a rotation matrix and three origin numerators over one common
  // denominator. They are rebuilt here as the matrix and vector that the operator text is made
  // from. Indices count from 1, with the group number last.
  const auto& d = MD::Magnetic_Group_Database;
  vx::rt::M3<int> m{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = d.OG_BNS_Rotation(i, j, g);
  // The conversion to float comes before the division, since an integer division would lose the
  // fraction: 1 over 2 gives 0.5 here, not 0.
  const float den = static_cast<float>(d.OG_BNS_Origin_Den(g));
  const vx::rt::V3<float> origin{static_cast<float>(d.OG_BNS_Origin(1, g)) / den,
                                 static_cast<float>(d.OG_BNS_Origin(2, g)) / den,
                                 static_cast<float>(d.OG_BNS_Origin(3, g)) / den};
  Text<Width> s;
  CS::Operator_Text_From_Parts(m, origin, s);
  return s.trimmed();
}

// The database's entry line of group g, counted c; the family and the system listings differ in the type label.
template <int Transformation_Width>
void add_group_entry(int c, int g, std::string_view number_label, std::string_view type_label) {
  const auto& d = MD::Magnetic_Group_Database;
  // The fixed widths keep the columns aligned from one group to the next. The first number is the
  // place in this listing, the second the sequential number in the database.
  LT::add(sformat("(a,i4,a,i4,a,a12,a,a14,a,a12,a,a14,a,i1)", "  #", c, number_label, g, " BNS: ", d.BNS_Number(g).str(),
                  " ", d.BNS_Symbol(g).str(), "  OG: ", d.OG_Number(g).str(), " ", d.OG_Symbol(g).str(), type_label,
                  d.Group_Type(g)));
  // The transformation is looked up for type 4 alone; a group of another type takes one line.
  if (d.Group_Type(g) == 4)
    LT::add(std::string("           OG-BNS transformation: ").append(og_bns_transformation<Transformation_Width>(g)));
}

// The result is a view into the caller's characters, so it must not outlive them. A text of
// blanks, or an empty one, gives an empty view.
std::string_view trailing_trimmed(std::string_view s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

// The text as one integer with blanks around it, nothing else.
bool whole_integer(std::string_view s, int& value) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  s = trailing_trimmed(s.substr(b));
  // std::from_chars takes a minus sign but no plus, so a leading plus is dropped first: " +62 " is
  // read as 62.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // The conversion must also end at the last character; digits followed by anything else return
  // false, as does a number too large for int.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

namespace Kolorgrp_Listings {

const Crystal_System_Range& crystal_system_range(int crystal_system) {
  // A system outside 1 to 7 is brought to the nearest end, so the index stays within 0 to 6: 0
  // gives Triclinic and 9 gives Cubic. The reference is to the constant table and stays valid for
  // the whole run.
  return Systems[static_cast<size_t>(std::clamp(crystal_system, 1, 7) - 1)];
}

void show_magnetic_group(const Magnetic_Space_Group_Type& group) {
  LT::start(std::string("\r\nSetting: ").append(group.Transform_From_Standard.trimmed()).append("\r\n\r\n"));
  // The first centring vector is the null one.
  for (int k = 2; k <= group.Centring_Count; ++k)
    LT::add(sformat("(a,i3,a)", "   Lattice centring vector # ", k - 1, "   ") +
            vector_text(group.Centring_Vectors(1, k), group.Centring_Vectors(2, k), group.Centring_Vectors(3, k)));
  // Here the first vector is listed too, under its own index, whereas the centring vectors above
  // are numbered one below theirs.
  for (int k = 1; k <= group.Anti_Translation_Count; ++k)
    LT::add(sformat("(a,i3,a)", "   Anti-centring vector # ", k, "   ") +
            vector_text(group.Anti_Translations(1, k), group.Anti_Translations(2, k), group.Anti_Translations(3, k)));
}

void write_magnetic_operators(const Magnetic_Space_Group_Type& group) {
  heading(std::string(" Full List of Symmetry Operators and Symbols of Group: ").append(group.BNS_Symbol_Text.trimmed()),
          " ==================================================================");
  for (int i = 1; i <= group.Multiplicity; ++i) {
    const std::string op = group.Operator_Texts(i).trimmed();
    Text<80> symbol;
    bool valid = false;
    // The second call replaces the symbol when the first one reports it valid; otherwise the line
    // shows what the first call left there.
    CS::Operator_Element_Symbol(op, valid, symbol);
    if (valid) CS::Operator_Text_To_Element(op, symbol);
    const float time_reversal = group.Magnetic_Operators(i).Time_Reversal;
    // The prime goes right after the symbol's first word, before any location that follows: "2
    // 0,0,z" becomes "2' 0,0,z".
    if (time_reversal < 0.0f) {
      const std::string s = symbol.str();
      const size_t blank = s.find(' ');
      // A symbol filling all its characters takes the prime at its end, in place of its last character.
      symbol = blank == std::string::npos ? s.substr(0, s.size() - 1).append("'")
                                          : s.substr(0, blank).append("'").append(s.substr(blank));
    }
    // The time reversal is added as a fourth component two characters wide, giving "x,y,z, 1" or
    // "-x,-y,z,-1". Rounding keeps a float slightly under 1 from being cut to 0.
    const std::string field = op + sformat("(a,i2)", ",", static_cast<int>(std::lround(time_reversal)));
    Text<260> line;
    // The label fills its 11 columns exactly: 6 for the word, 4 for the number and 1 for the
    // colon.
    line.put(1, 11, sformat("(a,i4,a)", "SymmOp", i, ":"));
    line.put(14, 260, trailing_trimmed(field));
    // Column 45 on belongs to the symbol, whatever of the operator reached it.
    const std::string part = std::string("Symbol: ").append(symbol.trimmed());
    // The symbol is put after the operator so that it wins where the two overlap. A part of 20
    // characters takes columns 45 to 64; the end is held at 260, the width of the line.
    line.put(45, std::min(260, 44 + static_cast<int>(part.size())), part);
    LT::add_joined(line.trimmed());
  }
}

void write_full_information(int n, int store_unit) {
  heading(std::string(" Full information on Magnetic Space Group: ").append(MD::Magnetic_Group_Database.BNS_Number(n).str()),
          " =================================================");
  // The unit was just written and stands behind its last record. Without the rewind the loop would
  // find nothing to read and the listing would be the heading alone.
  vx::rt::rewind(store_unit);
  for (std::string record; vx::rt::read_line(store_unit, record).ok();) LT::add(vx::rt::fit(record, 180));
}

void list_magnetic_family(std::string_view text, Numbering numbering) {
  const auto& d = MD::Magnetic_Group_Database;
  const bool bns = numbering == Numbering::BNS;
  const std::string_view name = trailing_trimmed(text);
  heading(std::string(bns ? " List of the BNS Family of Magnetic Space Group: "
                          : " List of the OG Family of Magnetic Space Group: ")
              .append(name),
          " ========================================================");
  // Zero means that no family is known yet; it keeps the symbol search going and, if still there
  // afterwards, ends the routine with the heading alone.
  int family = 0;
  if (!whole_integer(text, family)) {
    for (int g = 1; g <= MD::Max_Magnetic_Groups && family == 0; ++g) {
      const std::string symbol = (bns ? d.BNS_Symbol(g) : d.OG_Symbol(g)).trimmed();
      // Several groups can share a family, so the first match is enough: what is taken from it is
      // the parent number, not the group itself.
      if (symbol == name) family = bns ? d.BNS_Number_Parts(1, g) : d.OG_Number_Parts(1, g);
    }
    if (family == 0) return;
  }
  int c = 0;
  for (int g = 1; g <= MD::Max_Magnetic_Groups; ++g) {
    // The first part of a number is the one before the dot, so family 62 takes in 62.448 and the
    // others that begin with 62.
    if ((bns ? d.BNS_Number_Parts(1, g) : d.OG_Number_Parts(1, g)) != family) continue;
    add_group_entry<30>(++c, g, " -> Group Number: ", "    Type:");
  }
}

void list_magnetic_groups(int crystal_system, int type_choice) {
  const Crystal_System_Range& sys = crystal_system_range(crystal_system);
  // The choice is one above the type: 1 gives 0, which stands for all types, and 3 gives type 2.
  const int t = type_choice - 1;
  std::string title = t == 0 ? std::string(" List of Magnetic Space Group of all types for Crystal System: ")
                             : sformat("(a,i1,a)", " List of Magnetic Space Group of type: ", t, " for Crystal System: ");
  LT::start(std::string("\r\n").append(title).append(sys.name).append("\r\n"));
  LT::add(" =======================================================================");
  LT::add("");
  int c = 0;
  for (int g = sys.first; g <= sys.last; ++g) {
    if (t != 0 && MD::Magnetic_Group_Database.Group_Type(g) != t) continue;
    // The count goes up after the type filter, so the printed entries are numbered without gaps
    // while g keeps the database number.
    add_group_entry<140>(++c, g, " -> Number: ", "  Type:");
  }
}

bool write_magnetic_orbit(std::string_view atom_text, const Magnetic_Space_Group_Type& group, std::string& error) {
  float v[6] = {};
  const std::string text = vx::rt::fit(atom_text, 90);
  bool ok = vx::rt::read_list_from(text, v[0], v[1], v[2], v[3], v[4], v[5]).ok();
  // Infinity and NaN are refused along with unreadable text, before they can reach the symmetry
  // calculations.
  for (float x : v) ok = ok && std::isfinite(x);
  if (!ok) {
    error = "The coordinates in (x,y,z)-field are not correct!";
    return false;
  }
  const vx::rt::V3<float> x{v[0], v[1], v[2]};
  vx::rt::V3<float> m{v[3], v[4], v[5]};
  vx::rt::V3<float> codes{1.0f, 2.0f, 3.0f};
  int next_parameter = 1;
  // The constraints come before the orbit, because the call receives the moment by a name it may
  // change and the orbit is built from the moment as it stands afterwards. The codes and the
  // parameter counter are not used again.
  MS::Set_Moment_Constraints(x, m, group, next_parameter, codes);
  int n = 0;
  // Column i of both matrices belongs to the same atom of the orbit. There is room for 800, and
  // the first n are printed.
  vx::rt::Mat<float> orbit(3, 800), moments(3, 800);
  MS::Magnetic_Orbit(x, m, group, n, orbit, moments);
  heading("  Equivalent positions and moments of the atom provided in Orbit of an Atom",
          "  =========================================================================");
  for (int i = 1; i <= n; ++i)
    LT::add(sformat("(i3,a,3f10.6,a,3f10.6)", i, ": ", orbit(1, i), orbit(2, i), orbit(3, i), "  M= ", moments(1, i),
                    moments(2, i), moments(3, i)));
  return true;
}

}  // namespace Kolorgrp_Listings
