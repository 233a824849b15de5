// The P 1 magnetic CIF of a phase in its magnetic cell.
#include "final/Vardex_Mcif_P1.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "constants/Vardex_Constants.hpp"
#include "final/Vardex_Cif_Files.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Mcif_P1 {

namespace {

// Tolerance on a vector component itself; Multipliers scales it by the trial multiplier.
constexpr float Integer_Tolerance = 1.0e-5f;

std::string number(const char* format, double v) {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

std::string value_sigma(float value, float sigma) {
  vx::rt::Text<40> t;
  ORVL_Text_Tools::Value_Sigma_Text(value, sigma, t);
  return vx::rt::trim(vx::rt::adjustl(t.view()));
}

// The outer brackets are taken off because the caller puts the vector between quotes.
std::string fraction_vector(const V3& k) {
  vx::rt::Text<80> t;
  ORVL_Text_Tools::Fraction_Vector_Text(vx::rt::FVec<float, 3>{k[0], k[1], k[2]}, t);
  std::string s = vx::rt::trim(vx::rt::adjustl(t.view()));
  if (!s.empty() && s.front() == '(') s.erase(s.begin());
  if (!s.empty() && s.back() == ')') s.pop_back();
  return s;
}

// The zero translation is not in the list, since the caller adds the bare lattice translation
// itself. A letter without a case, P among them, gives an empty list; lower case works like upper
// case.
std::vector<V3> centring(char lattice) {
  const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  switch (std::toupper(static_cast<unsigned char>(lattice))) {
    case 'A': return {{0, h, h}};
    case 'B': return {{h, 0, h}};
    case 'C': return {{h, h, 0}};
    case 'I': return {{h, h, h}};
    case 'R': return {{t2, t1, t1}, {t1, t2, t2}};
    case 'F': return {{0, h, h}, {h, 0, h}, {h, h, 0}};
    default: return {};
  }
}

// Adding 10 before the truncation brings negative coordinates into 0..1: -0.25 becomes 9.75 and
// then 0.75. It relies on x being no lower than -10. The last test catches what rounding could
// leave outside the range.
float into_cell(float x) {
  const float y = x + 10.0f;
  float r = y - std::trunc(y);
  if (r >= 1.0f || r < 0.0f) r = 0.0f;
  return r;
}

// Equal positions modulo a lattice translation: 0.99999 and 0.00001 are one site.
bool same_site(const V3& a, const V3& b) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)];
    s += std::fabs(d - std::round(d));
  }
  // The limit is on the sum of the three axis distances, in fractions of the magnetic cell.
  return s <= 0.001f;
}

std::string species(std::string_view typ) {
  std::string s = vx::rt::trim(vx::rt::adjustl(typ));
  // Both the leading M or J and the final digit are needed before anything is cut: MFE3 gives Fe,
  // while Mn without a digit stays whole. M3 leaves an empty string, which the size tests below
  // allow for.
  if (s.size() >= 2 && (std::toupper(static_cast<unsigned char>(s.front())) == 'M' ||
                        std::toupper(static_cast<unsigned char>(s.front())) == 'J') &&
      std::isdigit(static_cast<unsigned char>(s.back())))
    s = s.substr(1, s.size() - 2);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (s.size() > 1) s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return s;
}

// A label column at least 8 wide that never cuts a label, so no two labels become one.
std::string label_field(const std::string& label) {
  return label.size() < 8 ? label + std::string(8 - label.size(), ' ') : label + " ";
}

// One atom of the magnetic cell: X in fractions of that cell, M along the crystal axes.
struct Entry {
  V3 X{}, M{};
  std::string Label, Species;
};

}  // namespace

std::string File_Name(const std::string& job_code, int phase) {
  std::string num = std::to_string(phase);
  return job_code + num + ".mcif";
}

// For each component the smallest c from 1 to 8 that makes c times k an integer is the multiplier,
// so a single vector (0.5, 0, 0.25) gives 2, 1, 4. On false, n is only partly worked out and must
// not be used.
bool Multipliers(const std::vector<V3>& vectors, std::array<int, 3>& n) {
  n = {1, 1, 1};
  for (const V3& k : vectors)
    for (size_t i = 0; i < 3; ++i) {
      int m = 0;
      for (int c = 1; c <= 8 && m == 0; ++c) {
        const float v = static_cast<float>(c) * k[i];
        // The tolerance grows with c as the error of c times k does. For k = 0.33333 the product
        // with 3 is 0.99999, off by 0.00001 and inside the 0.00003 allowed.
        if (std::fabs(v - std::round(v)) <= Integer_Tolerance * static_cast<float>(c)) m = c;
      }
      if (m == 0) return false;
      n[i] = std::max(n[i], m);
    }
  return true;
}

// Places each atom by every operator and translation of the magnetic cell, drops repeated
// positions, numbers the labels and then writes the text. An empty result is the sign for vectors
// without a usable cell; a successful one at least has the heading, so the two cannot be confused.
std::vector<std::string> Mcif_P1_Lines(const Phase& p) {
  std::array<int, 3> n{};
  if (!Multipliers(p.Vectors, n)) return {};
  // Without vectors k1 is zero, kt stays 0 and the translations leave the moment unchanged.
  const V3 k1 = p.Vectors.empty() ? V3{} : p.Vectors.front();

  std::vector<V3> translations;
  // An empty symbol is taken as P, because front() on an empty string is undefined.
  const std::vector<V3> centres = centring(p.Symbol.empty() ? 'P' : p.Symbol.front());
  for (int i = 0; i < n[0]; ++i)
    for (int j = 0; j < n[1]; ++j)
      for (int k = 0; k < n[2]; ++k) {
        const V3 t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        translations.push_back(t);
        // Translations are in units of the parent cell. Multipliers 2, 1, 1 with a C lattice give
        // 2 cells times 2 points, 4 translations in all.
        for (const V3& c : centres) translations.push_back({t[0] + c[0], t[1] + c[1], t[2] + c[2]});
      }

  constexpr double Two_Pi = Vardex_Constants::Two_Pi;
  std::vector<Entry> entries;
  for (const Atom& a : p.Atoms) {
    const std::string label = vx::rt::trim(vx::rt::adjustl(a.Label));
    const std::string sp = species(a.Typ);
    for (size_t s = 0; s < p.Operators.size(); ++s) {
      const Operator& op = p.Operators[s];
      // An operator without an entry in Moments gets a zero moment, but its position is still
      // placed.
      const Operator_Moment mo = s < a.Moments.size() ? a.Moments[s] : Operator_Moment{};
      V3 x{};
      for (size_t i = 0; i < 3; ++i)
        x[i] = op.R[i][0] * a.X[0] + op.R[i][1] * a.X[1] + op.R[i][2] * a.X[2] + op.t[i];
      for (const V3& t : translations) {
        double kt = 0.0;
        for (size_t i = 0; i < 3; ++i) kt += static_cast<double>(k1[i]) * static_cast<double>(t[i]);
        // The three phases are added in cycles and turned into radians once. With k1 = (0.5, 0,
        // 0), t = (1, 0, 0) and no other phase, theta is pi, so a real moment changes sign in the
        // next cell.
        const double theta = Two_Pi * (static_cast<double>(a.MagPh) + static_cast<double>(mo.Phi) + kt);
        const double c = std::cos(theta), sn = std::sin(theta);
        V3 m{};
        for (size_t i = 0; i < 3; ++i) m[i] = static_cast<float>(static_cast<double>(mo.Re[i]) * c + static_cast<double>(mo.Im[i]) * sn);
        auto place = [&](const V3& y, const V3& mm) {
          Entry e;
          // Parent-cell coordinates become magnetic-cell ones by the division: x = 0.25 with t = 1
          // and n = 2 gives 0.625. Folding has to come after the division, or the copies in
          // different parent cells would fall together.
          for (size_t i = 0; i < 3; ++i) e.X[i] = into_cell((y[i] + t[i]) / static_cast<float>(n[i]));
          e.M = mm;
          e.Label = label;
          e.Species = sp;
          entries.push_back(std::move(e));
        };
        place(x, m);
        if (p.Inverted_Copies) {
          // The inverted copy uses the same translation and thus the moment already worked out for
          // t, with or without a change of sign.
          const V3 mi = p.Inversion_Reverses ? V3{-m[0], -m[1], -m[2]} : m;
          place({-x[0], -x[1], -x[2]}, mi);
        }
      }
    }
  }

  // Special positions and centrings produce the same site more than once. The first entry stays,
  // with its label and moment; only positions are compared, so the order of atoms and operators
  // decides which one that is.
  std::vector<bool> active(entries.size(), true);
  for (size_t i = 0; i < entries.size(); ++i)
    if (active[i])
      for (size_t j = i + 1; j < entries.size(); ++j)
        if (active[j] && same_site(entries[i].X, entries[j].X)) active[j] = false;
  std::vector<Entry> kept;
  std::string run_label;
  int counter = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!active[i]) continue;
    Entry e = entries[i];
    // Entries of one atom lie together, so a change of label starts a new count: Fe_1, Fe_2, then
    // O_1. Neighbouring atoms with the same label go on with one count and stay distinct.
    if (kept.empty() || e.Label != run_label) {
      run_label = e.Label;
      counter = 0;
    }
    e.Label = e.Label + "_" + std::to_string(++counter);
    kept.push_back(std::move(e));
  }

  std::vector<std::string> out;
  const std::string dashes = "#  ---------------------------------------------";
  auto add = [&](std::initializer_list<std::string> ls) {
    for (const std::string& l : ls) out.push_back(l);
  };
  add({dashes, "#  Magnetic CIF file generated by Vardex in P1", dashes,
       "# This is a simple mCIF in P1 in the magnetic unit cell",
       "# This is valid only for simple commensurate structures",
       "# (waiting for a more appropriate tool in the future...)"});
  std::string name = vx::rt::trim(p.Name);
  // A line break in the name would end the comment line and spill text into the CIF. The
  // replacement goes byte by byte, so a multi-byte character gives several question marks.
  for (char& ch : name)
    if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '?';
  add({"# MagCIF file for: " + name, p.Date_Line, " "});
  add({"data_" + Vardex_Cif_Files::Block_Codes({p.Job_Code + std::to_string(p.Number)})[0]});
  add({"_citation_journal_abbrev ?", "_citation_journal_volume ?", "_citation_page_first     ?",
       "_citation_page_last      ?", "_citation_article_id     ?", "_citation_year           ?", "loop_",
       "_citation_author_name", "?", ""});
  add({"_atomic_positions_source_database_code_ICSD  ?", "_atomic_positions_source_other    .  ", ""});
  // Two semicolon lines in a row open and close an empty CIF text field.
  add({"_Neel_temperature  ?", "_magn_diffrn_temperature  ?", "_exptl_crystal_magnetic_properties_details", ";", ";",
       "_active_magnetic_irreps_details", ";", ";", " "});
  add({"_magnetic_space_group_standard_setting  'no'",
       "_parent_space_group.name_H-M  \"" + vx::rt::trim(p.Symbol) + "\"", ""});
  add({"_space_group.magn_number_BNS  ?", "_space_group.magn_name_BNS    ?", "_space_group.magn_number_OG   ?",
       "_space_group.magn_name_OG     ?", ""});
  add({"loop_", "_irrep_id", "_irrep_dimension", "_small_irrep_dimension", "_irrep_direction_type", "_irrep_action",
       "_irrep_modes_number", " ?  ?  ?  ?  ?  ?", ""});
  static const char* const cell_items[6] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                                            "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
  for (size_t i = 0; i < 6; ++i) {
    // Lengths and their deviations grow with the magnetic cell, angles do not: 5.0 with deviation
    // 0.001 and n = 2 becomes 10.0 with 0.002.
    const float f = i < 3 ? static_cast<float>(n[i]) : 1.0f;
    out.push_back(cell_items[i] + value_sigma(p.Cell[i] * f, p.Cell_Sigmas[i] * f));
  }
  add({"", "loop_", "_magnetic_propagation_vector_seq_id", "_magnetic_propagation_vector_kxkykz"});
  if (p.Vectors.empty()) {
    out.push_back("GM  '" + fraction_vector(k1) + "'");
  } else {
    for (size_t v = 0; v < p.Vectors.size(); ++v)
      out.push_back("Kv_" + std::to_string(v + 1) + "  '" + fraction_vector(p.Vectors[v]) + "'");
  }
  // The identity is the single operator listed, since the atoms below already fill the whole cell.
  add({"", "loop_", "_space_group_symop.magn_id", "_space_group_symop.magn_operation_xyz",
       "_space_group_symop.magn_operation_mxmymz", "1   x,y,z,+1  mx,my,mz", ""});
  // A CIF loop needs at least one row, so both atom loops are left out when there are no atoms.
  if (!kept.empty()) {
    add({"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
         "_atom_site_fract_z", "_atom_site_occupancy"});
    for (const Entry& e : kept) {
      // Cutting to 4 characters keeps the unsigned 6 - sp.size() from wrapping round and leaves at
      // least two blanks before the symbol.
      std::string sp = e.Species.substr(0, 4);
      std::string l = label_field(e.Label) + std::string(6 - sp.size(), ' ') + sp;
      for (size_t i = 0; i < 3; ++i) l += number("%14.5f", e.X[i]);
      out.push_back(l + number("%8.4f", 1.0));
    }
    add({"", "loop_", "_atom_site_moment_label", "_atom_site_moment_crystalaxis_x", "_atom_site_moment_crystalaxis_y",
         "_atom_site_moment_crystalaxis_z"});
    // Same entries, order and labels as the position loop, zero moments included, so the rows
    // match by label.
    for (const Entry& e : kept) {
      std::string l = label_field(e.Label);
      for (size_t i = 0; i < 3; ++i) l += number("%14.5f", e.M[i]);
      out.push_back(l);
    }
    out.push_back("");
  }
  return out;
}

}  // namespace Vardex_Mcif_P1
