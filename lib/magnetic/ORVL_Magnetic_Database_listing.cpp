// The full listing of one group of the magnetic space-group store, in its standard setting or another one.
#include <optional>
#include <string>
#include <string_view>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Database_internal.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Magnetic_Database {

namespace {

namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;
using vx::rt::V3;

using detail::Name_Table;

M3<float> to_float(const M3<int>& m) {
  M3<float> f{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) f(i, j) = static_cast<float>(m(i, j));
  return f;
}

// Restores integers after a float matrix product, so that a coefficient that comes out as
// 0.9999999 is written as 1.
M3<int> nint(const M3<float>& m) {
  M3<int> r{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) r(i, j) = vx::rt::nint(m(i, j));
  return r;
}

// The change of coordinates a Wyckoff position undergoes in the wanted setting.
struct Setting {
  // P is the transpose of the caller's matrix and Q its inverse. The products in position_text are
  // right only while the two are kept as an inverse pair.
  M3<float> P{}, Q{};
  // Given in the coordinates of the setting the change starts from, in both directions: it is
  // applied before Q when leaving the standard setting and before P when returning to it.
  V3<float> o{};
  bool from_standard = true;
};

using detail::Description_View;

// The text of position p of site s of a description, changed to the wanted setting when there is one; the OG
// constant parts keep their place outside [0,1).
std::string position_text(const Description_View& v, int s, int p, const std::optional<Setting>& setting) {
  // Here x and w are the coordinate and moment matrices and t the constant part, all as stored.
  // Without a setting they go to the text unchanged.
  M3<int> x{}, w{};
  V3<float> t{};
  v.position(s, p, x, w, t);
  if (setting) {
    using vx::rt::matmul;
    const M3<float> xf = to_float(x), wf = to_float(w);
    // The identity minus the coordinate matrix. Moving the origin by o changes the constant part
    // of an operator by this matrix times o.
    M3<float> ix{};
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) ix(i, j) = (i == j ? 1.0f : 0.0f) - xf(i, j);
    // Taken from the matrix before the change of axes, because o belongs to the starting setting.
    // For -x,y,z and o = (1/4,0,0) the diagonal of ix is 2,0,0 and the shift is (1/2,0,0).
    const V3<float> shift = matmul(ix, setting->o);
    if (setting->from_standard) {
      // Coordinate and moment matrices undergo the same change of axes, Q times the matrix times
      // P. The constant part is a vector, so it takes the shift and then Q alone.
      x = nint(matmul(matmul(setting->Q, xf), setting->P));
      w = nint(matmul(matmul(setting->Q, wf), setting->P));
      V3<float> u{};
      for (int k = 1; k <= 3; ++k) u(k) = t(k) - shift(k);
      t = matmul(setting->Q, u);
    } else {
      // The reverse direction swaps P and Q and adds the shift instead of subtracting it. Both
      // signs and both products must be changed together.
      x = nint(matmul(matmul(setting->P, xf), setting->Q));
      w = nint(matmul(matmul(setting->P, wf), setting->Q));
      V3<float> u{};
      for (int k = 1; k <= 3; ++k) u(k) = t(k) + shift(k);
      t = matmul(setting->P, u);
    }
    // With P the identity, the -x,y,z example above gives a constant part of -1/2 on the way from
    // the standard setting, which is brought back to 1/2 here.
    if (!v.og) t = orvl_math_general::modulo_lat(t);
  }
  Text<35> text;
  cs::Magnetic_Operator_Text(x, w, t, text);
  return text.trimmed();
}

void line(int unit, std::string_view text) { vx::rt::write(unit, "(a)", text); }

// A title between two dash lines, with an empty line before and after.
void title(int unit, std::string_view rule, std::string_view name) {
  line(unit, "");
  line(unit, rule);
  line(unit, name);
  line(unit, rule);
  line(unit, "");
}

// Puts four symbols on a row through write_open, which leaves the row open. With six operators the
// second row holds two and is ended by the line after the loop; with eight that line comes out
// blank.
void write_operators(int unit, const Description_View& v) {
  const int n = v.operators();
  for (int j = 1; j <= n; ++j) {
    vx::rt::write_open(unit, "(a,i3,a,a25)", "   #", j, ": ", v.operator_symbol(j));
    if (j % 4 == 0) line(unit, "  ");
  }
  line(unit, "  ");
}

// With a unit from the caller each translation has its own line and its decimal values. Otherwise
// four share a row, and an incomplete last row stays open: the caller must write a line next, as
// write_magnetic_data does.
void write_vectors(int unit, bool unit_given, const Description_View& v) {
  const int m = v.vectors();
  for (int k = 1; k <= m; ++k) {
    const V3<float> t = v.vector(k);
    Text<30> s;
    cs::Translation_Text(t, s);
    if (unit_given) {
      vx::rt::write(unit, "(a,i3,a,a20,a,3f8.4)", "   #", k, ": ", s.trimmed(), "    ", t(1), t(2), t(3));
    } else {
      vx::rt::write_open(unit, "(a,i3,a,a20)", "   #", k, ": ", s.trimmed());
      if (k % 4 == 0) line(unit, "  ");
    }
  }
}

// The Wyckoff sites, each position on its own line when the caller gave the unit, else three to a line.
void write_sites(int unit, bool unit_given, const Description_View& v, const std::optional<Setting>& setting) {
  const int w = v.sites();
  for (int s = 1; s <= w; ++s) {
    // Also ends a row that the previous site left open with one or two positions.
    line(unit, "  ");
    vx::rt::write(unit, "(a,i3,a,i4,i4,a)", "   Wyckoff site #", s, ": ", v.positions(s), v.multiplicity(s),
                  v.letter(s));
    const int n = v.positions(s);
    for (int p = 1; p <= n; ++p) {
      const std::string text = position_text(v, s, p, setting);
      if (!unit_given) {
        vx::rt::write_open(unit, "(a,i3,a,a35)", "   #", p, ": ", text);
        // A site whose number of positions is not a multiple of three leaves its row open for the
        // next line written.
        if (p % 3 == 0) line(unit, "  ");
      } else if (v.og) {
        vx::rt::write(unit, "(a,i3,a,a35)", "   #", p, ": ", text);
      } else {
        vx::rt::write(unit, "(a,i3,a)", "   #", p, std::string(": ").append(text));
      }
    }
  }
}

// A dash line: three blanks, n dashes and a blank.
std::string dashes(int n) { return std::string("   ").append(static_cast<size_t>(n), '-').append(" "); }

}  // namespace

// Checks the arguments, prepares the optional setting, then writes the heading, the BNS part and,
// for type 4, the OG part. Without a setting the operators and lattice translations are listed
// too; with one, only the transformation and the Wyckoff positions of the description in force are
// written.
void write_magnetic_data(int Group_Number, std::optional<int> Unit, const std::optional<M3<float>>& Setting_Matrix,
                         const std::optional<V3<float>>& Origin_Shift, std::optional<bool> From_Standard,
                         std::optional<std::string_view> Description) {
  const auto& d = Magnetic_Group_Database;
  const int g = Group_Number;
  // Must precede every read of the store, since g indexes its arrays from here on. On failure
  // nothing is written and the caller learns of it through Database_Error and its text.
  if (!Database_Allocated || g < 1 || g > Max_Magnetic_Groups) {
    Database_Error = true;
    Database_Error_Text = Database_Allocated
                              ? " => Magnetic group number out of range (1 to 1651): " + std::to_string(g)
                              : std::string(" => The magnetic data base is not loaded");
    return;
  }
  const int unit = Unit.value_or(6);
  // Kept apart from the unit number because it also selects the layout: passing 6 explicitly gives
  // one entry to a line, while omitting it gives shared rows on that same unit.
  const bool unit_given = Unit.has_value();
  const bool from_standard = From_Standard.value_or(true);
  const int type = d.Group_Type(g);

  std::optional<Setting> setting;
  Text<30> setting_text;
  // Both parts are needed. A matrix or an origin given alone is ignored, and the listing is in the
  // standard setting.
  if (Setting_Matrix && Origin_Shift) {
    Setting s;
    s.P = vx::rt::transpose(*Setting_Matrix);
    s.o = *Origin_Shift;
    s.from_standard = from_standard;
    int ifail = 0;
    ORVL_Vector_Geometry::Invert_R3(s.P, s.Q, ifail);
    // A matrix without an inverse ends the call before the listing has begun. The message goes to
    // unit 6 whatever unit was given, and Database_Error is not touched.
    if (ifail != 0) {
      line(6, " => Inversion Matrix Failed in: write_magnetic_data!");
      return;
    }
    Text<30> parts;
    if (from_standard) {
      cs::Operator_Text_From_Parts(nint(*Setting_Matrix), s.o, parts, setting_text);
    } else {
      // M inverse is the transpose of Q.
      V3<float> minus_o{};
      for (int k = 1; k <= 3; ++k) minus_o(k) = -s.o(k);
      cs::Operator_Text_From_Parts(nint(vx::rt::transpose(s.Q)), minus_o, parts, setting_text);
    }
    setting = s;
  }

  Text<3> in_force = "BNS";
  // Only type 4 has two descriptions, so for the other types the argument is ignored and BNS stays
  // in force. A type 4 text matching neither name leaves both flags false, and no Wyckoff
  // positions are listed.
  if (Description && type == 4) in_force = *Description;
  const bool bns = vx::rt::same(in_force.str(), "BNS");
  const bool og = vx::rt::same(in_force.str(), "OG");

  // Has to live until the last operator symbol is written. Being a local, it also puts the setting
  // back on the early return for types other than 4.
  const Name_Table names(g);
  const Description_View bns_view{g, false};
  const Description_View og_view{g, true};

  Text<34> bns_label = std::string("BNS:").append(d.BNS_Number(g).str()).append(" ").append(d.BNS_Symbol(g).trimmed());
  Text<34> og_label = std::string(" OG:").append(d.OG_Number(g).str()).append(" ").append(d.OG_Symbol(g).trimmed());
  line(unit, " ");
  line(unit, "");
  vx::rt::write(unit, "(a,i4)", " Group Ordering Number (BNS): ", g);
  vx::rt::write(unit, "(a,i4)", "         Magnetic Group type: ", type);
  line(unit, std::string("      Magnetic Group Symbols: ").append(bns_label.str()).append(og_label.str()));

  // Without a setting the choice of description does not matter here: a type 4 group asked for in
  // OG still gets its BNS operators and translations, and only the Wyckoff part follows the
  // choice.
  if (!setting) {
    if (type == 4) {
      line(unit, std::string("       OG-BNS transformation: ").append(detail::OG_BNS_Transformation_Text(g)));
      title(unit, dashes(35), "   Belov-Neronova-Smirnova Description ");
    } else {
      title(unit, dashes(25), "   Common BNS-OG Description ");
    }
    vx::rt::write(unit, "(a,i3)", type == 4 ? "   Number of BNS operators: " : "   Number of operators: ",
                  bns_view.operators());
    write_operators(unit, bns_view);
    vx::rt::write(unit, "(a,i3)",
                  type == 4 ? "  Number of BNS lattice translations: " : "  Number of lattice translations: ",
                  bns_view.vectors());
    // May leave a row open; the blank line before the Wyckoff positions, or the one before the OG
    // title, ends it.
    write_vectors(unit, unit_given, bns_view);
  } else if (bns) {
    // The three lines of this title are all of one width.
    title(unit, dashes(59),
          vx::rt::fit(type == 4 ? "   Belov-Neronova-Smirnova Description in non-standard setting "
                                : "   Common BNS/OG Description in non-standard setting ",
                      63));
    line(unit, std::string("   The operators are transformed from the standard setting to: ")
                   .append(setting_text.trimmed()));
  }

  if (bns) {
    line(unit, "  ");
    vx::rt::write(unit, "(a,i3)",
                  type == 4 ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ",
                  bns_view.sites());
    write_sites(unit, unit_given, bns_view, setting);
  }

  if (type != 4) {
    // Three positions to a line leave the last one open: end it here rather than on the caller's next line.
    if (!unit_given) vx::rt::write(unit, "(a)", "");
    return;
  }
  if (!setting) {
    line(unit, "  ");
    title(unit, dashes(31), "   Opechowski-Guccione Description ");
    vx::rt::write(unit, "(a,i3)", "   Number of OG operators: ", og_view.operators());
    write_operators(unit, og_view);
    line(unit, "  ");
    vx::rt::write(unit, "(a,i3)", "  Number of OG lattice translations: ", og_view.vectors());
    write_vectors(unit, unit_given, og_view);
  } else if (og) {
    title(unit, dashes(57), "   Opechowski-Guccione Description in a non-standard setting ");
    line(unit, std::string("   The operators are transformed from the standard setting to: ")
                   .append(setting_text.trimmed()));
  }
  if (og) {
    line(unit, "  ");
    vx::rt::write(unit, "(a,i3)", "  Number of OG Wyckoff positions: ", og_view.sites());
    write_sites(unit, unit_given, og_view, setting);
  }
  // Ends whatever row the last translations or positions of a type 4 group left open.
  line(unit, "  ");
}

}  // namespace ORVL_Magnetic_Database
