// Shows each operator in every form users meet it in, for checking a group by hand.
#include "symmetry/Tabrix_Operator_Listing.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"

namespace Tabrix_Operator_Listing {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;
namespace SO = Tabrix_Symmetry_Operators;

// Absolute margin for matrix entries, determinants and translations alike; it absorbs the rounding
// of thirds and sixths, so that 0.33333 three times over still counts as a whole lattice step.
constexpr float Tolerance = 1.0e-4f;

bool near(float a, float b) { return std::fabs(a - b) < Tolerance; }

// Compares with the unit matrix times sign: 1 tests for the identity, -1 for the inversion.
bool is_identity(const SO::Rotation& r, float sign) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (!near(r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], i == j ? sign : 0.f)) return false;
    }
  }
  return true;
}

// The matrix a b, summed into c, which must start at zero.
SO::Rotation product(const SO::Rotation& a, const SO::Rotation& b) {
  SO::Rotation c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

float determinant(const SO::Rotation& r) {
  vx::rt::M3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return Tabrix_Cell::matrice_determinant(m);
}

std::string f(float x, std::string_view fmt) { return vx::rt::sformat(fmt, x); }

using Tabrix_Request_Keywords::requested;

}  // namespace

// Names an operator from its matrix and translation alone, so it works without a space group. The
// tests run from the special to the general: the determinant, the inversion, the order, and then
// what is left of the translation. A plain mirror comes back as "Rotoinversion", since it has
// determinant -1 and no glide.
std::string get_symm_op_type(const SO::Rotation& r, const SO::Translation& t) {
  const float d = determinant(r);
  if (!near(d, 1.f) && !near(d, -1.f)) {
    write_info(std::string("  Mat_det: ").append(f(d, "(f5.2)")));
    return "No valid symmetry operation";
  }
  // Taken out before the order is counted: an inversion has order 2 and its translation cancels in
  // the sum below, so it would otherwise end as "Rotoinversion".
  if (is_identity(r, -1.f)) return "Inversion";  // wherever its centre lies
  // The order n of the rotation and the intrinsic translation w = (1/n) sum_{k<n} R^k t.
  SO::Rotation power = r;
  int n = 1;
  // Multiplies by r until the identity returns; n is then the order, 2 for a mirror and 6 for a
  // threefold rotoinversion. Crystallographic orders go no higher than 6, and the limit of 12 ends
  // the loop for a matrix whose powers never come back.
  while (!is_identity(power, 1.f) && n < 12) {
    power = product(power, r);
    ++n;
  }
  // Only the part of t that the operator cannot cancel survives the sum. For x,-y,z with t = (0,
  // 0.5, 0.5), n is 2 and the sum is (0, 0, 1), so w = (0, 0, 0.5): a glide along z, while the
  // half along y merely places the plane.
  SO::Translation w{};
  SO::Rotation rk{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int k = 0; k < n; ++k) {
    for (std::size_t i = 0; i < 3; ++i) w[i] += rk[i][0] * t[0] + rk[i][1] * t[1] + rk[i][2] * t[2];
    // Advanced after its use, so that the sum runs over the powers 0 to n - 1, starting with t
    // itself.
    rk = product(rk, r);
  }
  bool translated = false;
  for (float& c : w) {
    c /= static_cast<float>(n);
    // Leaves each component between -0.5 and 0.5: 1 becomes 0 and counts as no translation, 0.75
    // becomes -0.25 and still counts.
    c -= std::nearbyint(c);  // modulo the lattice translations
    translated = translated || std::fabs(c) >= Tolerance;
  }
  // Order 1 means r is the identity, so the translation alone decides between the two names.
  if (n == 1) return translated ? "Pure translation" : "Identity";
  if (near(d, 1.f)) return translated ? "Screw axis" : "Pure rotation";
  return translated ? "Glide plane" : "Rotoinversion";
}

void write_symm_op_mat() {
  if (Tabrix_Debug::switches.debug_level_2 || Tabrix_Debug::switches.debug_level_3) {
    Tabrix_Debug::write_debug_routine_name(2, "write_symm_op_mat");
  }
  const CD::Crystal_Data& d = CD::crystal_data;
  write_info("");
  write_info("");
  if (d.space_group_defined) {
    write_info(std::string("  >>> SYMMETRY OPERATORS FOR: ").append(vx::rt::trim(d.current_space_group_symbol)).append(" <<<"));
    write_info(std::string("      ").append(44, '-'));
  } else {
    write_info("  >>> SYMMETRY OPERATORS: <<<");
    write_info(std::string("      ").append(18, '-'));
  }
  write_info("");
  int j = 0;
  for (const CD::Symmetry_Operator& op : d.symmetry_operators) {
    ++j;
    const SO::Rotation& r = op.rotation;
    const SO::Translation& t = op.translation;
    // Called before the heading of the operator is written, so for an invalid determinant the
    // "Mat_det" line stands above that heading.
    const std::string kind = get_symm_op_type(r, t);
    const float det = determinant(r);
    write_info("");
    std::string line = std::string("   . SYMM #").append(vx::rt::sformat("(i3)", j)).append(":    ");
    for (const std::string& c : op.text) line.append(vx::rt::fit(c, 12));
    write_info(line.append("       ==> ").append(kind));
    write_info(std::string("     _det = ").append(f(det, "(f5.2)")));
    write_info("");
    // The one-line form is shown just for operators marked as given in text; the rows and
    // equations below are written for both kinds.
    if (op.as_text) {
      std::string m = "      * Matrix (r+t): ";
      for (std::size_t i = 0; i < 3; ++i) {
        m.append("  ");
        for (std::size_t c = 0; c < 3; ++c) m.append(f(r[i][c], "(f4.0)"));
        m.append("  ").append(f(t[i], "(f6.3)"));
      }
      write_info(m);
    }
    write_info("");
    write_info("       > rotational part:");
    for (std::size_t i = 0; i < 3; ++i) {
      std::string row = "          |";
      for (std::size_t c = 0; c < 3; ++c) row.append(f(r[i][c], "(f9.4)"));
      write_info(row.append(" |"));
    }
    write_info("");
    write_info("       > translational part:");
    write_info(std::string(10, ' ').append(f(t[0], "(f9.4)")).append(f(t[1], "(f9.4)")).append(f(t[2], "(f9.4)")));
    write_info("");
    const char* names[3] = {" new_x = ", " new_y = ", " new_z = "};
    for (std::size_t i = 0; i < 3; ++i) {
      write_info(std::string("     ").append(names[i]).append(f(r[i][0], "(f9.4)")).append(" * x  + ")
                     .append(f(r[i][1], "(f9.4)")).append(" * y  + ").append(f(r[i][2], "(f9.4)")).append(" * z  + ")
                     .append(f(t[i], "(f9.4)")));
    }
    write_info("");
  }
  if (Tabrix_CIF_Output::ACTA_on()) Tabrix_CIF_Blocks::write_CIF_file("SPACE_GROUP");
}

// Writes x' = R x + t for each pair of atom and operator, atoms in the outer loop. For -x,y+1/2,-z
// an atom at (0.1, 0.2, 0.3) goes to (-0.1, 0.7, -0.3). Images that coincide on a special position
// are all listed.
void apply_symm() {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "apply_symm");
  const CD::Crystal_Data& d = CD::crystal_data;
  const bool cif = Tabrix_CIF_Output::ACTA_on();
  if (cif) {
    // The loop header goes out once, ahead of the first atom. Its nine names fix the order of the
    // values in the rows written below, so a column added here needs its value there too.
    for (const char* item : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                             "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
                             "_atom_site_adp_type", "_atom_site_occupancy", "_atom_site_symmetry_multiplicity"}) {
      Tabrix_CIF_Output::write_CIF_line(item);
    }
  }
  int i = 0;
  for (const CD::Atom& a : d.atoms) {
    ++i;
    write_info("");
    std::string head = std::string(" * ATOM #").append(vx::rt::sformat("(i3)", i)).append(": ").append(vx::rt::fit(a.label, 6))
                           .append(": ");
    for (float c : a.coord) head.append("  ").append(f(c, "(f8.5)"));
    write_info(head);
    write_info("");
    write_info("  > New coordinates:");
    write_info("");
    int k = 0;
    for (const CD::Symmetry_Operator& op : d.symmetry_operators) {
      ++k;
      std::array<float, 3> x{};
      for (std::size_t r = 0; r < 3; ++r) {
        x[r] = op.rotation[r][0] * a.coord[0] + op.rotation[r][1] * a.coord[1] + op.rotation[r][2] * a.coord[2] +
               op.translation[r];
      }
      write_info(std::string("   . SYMM #").append(vx::rt::sformat("(i3)", k)).append(":    ")
                     .append(vx::rt::trim(op.text[0])).append(",").append(vx::rt::trim(op.text[1])).append(",")
                     .append(vx::rt::trim(op.text[2])));
      const std::string label = vx::rt::trim(a.label);
      const std::string type6 = vx::rt::adjustr(vx::rt::fit(vx::rt::trim(a.type), 6));
      std::string xyz;
      for (float c : x) xyz.append(" ").append(f(c, "(f8.5)"));
      // Unpadded, so that the image of C1 under operator 2 is labelled C1_2, with no blank to
      // split the label in the CIF row.
      const std::string number = std::to_string(k);
      write_info(std::string(10, ' ').append("  ATOM: ").append(vx::rt::adjustr(vx::rt::fit(label, 6))).append("_")
                     .append(number).append(type6).append(xyz));
      write_info("");
      // The row ends with fixed values for the last four columns: U 0.05, type Uiso, occupancy 1
      // and multiplicity 1.
      if (cif) {
        Tabrix_CIF_Output::write_CIF_line(std::string(label).append("_").append(number).append(type6).append(xyz)
                                              .append("  0.05   Uiso  1  1"));
      }
    }
  }
  write_info("");
}

// The place of a letter in the string is its lattice number, so the order of the letters must not
// change: F is found at 3 and gives 4, or -4 when the centrosymmetry code is 1.
int get_SHELX_nlatt(const ORVL_Crystallographic_Symmetry::Space_Group& g) {
  const std::string letters = "PIRFABC";
  const char l = vx::rt::upper(g.Lattice_Letter.view())[0];
  const std::size_t at = letters.find(l);
  const int size = at == std::string::npos ? 1 : static_cast<int>(at) + 1;
  return g.Centrosymmetry_Code == 1 ? -size : size;
}

namespace {
// The current group, or the library's empty record when no group is known: both writers work without one.
const ORVL_Crystallographic_Symmetry::Space_Group& writers_group() {
  // Static, because the function returns a reference that must outlive the call.
  static const ORVL_Crystallographic_Symmetry::Space_Group none;
  return Tabrix_Space_Group::set_current_space_group() ? Tabrix_Space_Group::current_space_group : none;
}
}  // namespace

void write_SHELX_symm_card() {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "write_SHELX_symm_card");
  const ORVL_Crystallographic_Symmetry::Space_Group& g = writers_group();
  write_info(std::string("   LATT ").append(vx::rt::sformat("(i6)", get_SHELX_nlatt(g))).append("     ! Bravais ")
                 .append(vx::rt::fit(g.Lattice_Letter.view(), 1)).append(" ")
                 .append(g.Centrosymmetry_Code == 2 ? "(centric)" : "(acentric)"));
  // Starts at 2 to leave out the identity, which SHELX takes for granted; centring and inversion
  // are covered by the LATT number. The second bound keeps the index inside the array of texts.
  for (int i = 2; i <= g.Reduced_Operator_Count && i <= g.Operator_Texts.size(); ++i) {
    write_info(std::string("   SYMM ").append(vx::rt::trim(g.Operator_Texts(i).view())));
  }
}

void write_symm_on_one_line() {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "write_symm_on_one_line\t ");
  const ORVL_Crystallographic_Symmetry::Space_Group& g = writers_group();
  write_info("");
  write_info("   Symmetry operators (for Opcalq [Plinthor]):");
  write_info("");
  std::string line;
  for (int i = 2; i <= g.Reduced_Operator_Count && i <= g.Operator_Texts.size(); ++i) {
    line.append(vx::rt::trim(g.Operator_Texts(i).view())).append(";");
  }
  // Drops the separator after the last operator. With the identity alone the line is empty, and
  // pop_back on an empty string is undefined.
  if (!line.empty()) line.pop_back();
  // The line is the 512 characters of the message line at most; a longer set is cut, never written past it.
  write_info(std::string("   ").append(line.substr(0, std::min<std::size_t>(line.size(), 511))));
}

// The order matters: texts are filled in on a copy, the copy is stored, get_op_mat runs on the
// stored list, and only then do the listing and the atom steps read it.
void decode_sym_op() {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "decode_sym_op");
  const CD::Crystal_Data& d = CD::crystal_data;
  // Each operator is completed from the form it was given in, so that a list of both forms loses none.
  std::vector<CD::Symmetry_Operator> completed = d.symmetry_operators;
  for (CD::Symmetry_Operator& op : completed) {
    // Only operators given as numbers get a text here; as_text itself is not touched, so the form
    // an operator came in can still be told.
    if (!op.as_text) op.text = SO::get_symm_op_string(op.rotation, op.translation);
  }
  CD::set_symmetry_operators(completed);
  SO::get_op_mat();
  if (requested("WRITE_SYM_OP")) write_symm_op_mat();
  // Comes after the listing, which needs no atoms; everything below does.
  if (d.atoms.empty()) return;
  const Tabrix_Value_Requests::Value_Requests& r = Tabrix_Value_Requests::value_requests;
  // One atom step at most is run. With a group the site report is chosen, the PCR form before the
  // magnetic one and both before the plain SITE_INFO; APPLY_OP is looked at when no group is
  // defined.
  if (d.space_group_defined) {
    if (r.site_PCR) {
      Tabrix_Site_Info::GET_SITE_INFO("pcr");
    } else if (r.site_PCR_MAG) {
      Tabrix_Site_Info::GET_SITE_INFO("pcr_mag");
    } else if (requested("SITE_INFO")) {
      Tabrix_Site_Info::GET_SITE_INFO("");
    }
  } else if (requested("APPLY_OP")) {
    apply_symm();
  }
}

}  // namespace Tabrix_Operator_Listing
