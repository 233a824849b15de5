// Reports the site symmetry of atoms, which their multiplicity and occupancy depend on.
#include "symmetry/Tabrix_Site_Info.hpp"

#include <cmath>
#include <string>

#include "keywords/Tabrix_Value_Requests.hpp"
#include "math/orvl_math_general.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Works out what the symmetry of a site does to the atom on it and writes the result as a report.
// GET_SITE_INFO picks atoms by label, takes orbit, stabilizer and multiplicity from the symmetry
// library, stores the multiplicity in the model and appends the orbit to the shared generated
// atoms. For the displacement tensor it calls get_ADP_site_constraints, which sums a test tensor
// over the site's operators and lets choose turn the sum into a pattern of equal, zero and scaled
// components. Position comparisons depend on a global tolerance, which the report and
// GET_SITE_MULTIPLICITY set before calling the library and put back afterwards.
struct Tabrix_Site_Info::Site_Info_Access {
  static constexpr Site_Info_Variables& Values = Site_Info_Store::Values;
};

namespace {
// The report appends through V and reads the size through the const generated_atoms, a view of the
// same vector.
auto& V = Tabrix_Site_Info::Site_Info_Access::Values;
}  // namespace

namespace Tabrix_Site_Info {

namespace {

using Tabrix_Screen::write_info;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace CD = Tabrix_Crystal_Data;

// Shared by the two routines that count positions, so that a multiplicity asked for alone and the
// one in the report rest on the same comparison.
constexpr float Site_Tolerance = 0.0011f;

// One letter and one multiplier per component, in the order 11 22 33 12 13 23. Components with the
// same letter share one parameter, '0' marks a component that must vanish, and the multipliers
// give the ratio between components that share a letter: "aaca00" with 0.5 in fourth place means
// 12 is half of 11.
struct Pattern {
  const char* letters;
  std::array<float, 6> multipliers;
};

// The first pattern whose condition holds on the scaled invariant tensor S (11 22 33 12 13 23).
Pattern choose(const std::array<long, 6>& s) {
  // The five outer conditions compare the diagonal terms and exclude one another, so a tensor
  // enters one block at most. Inside a block the order matters: the special cases stand before the
  // general ones, and a tensor that fits none of them drops through to "abcdef". Equality is
  // exact, which works because the caller passes integers.
  const long s11 = s[0], s22 = s[1], s33 = s[2], s12 = s[3], s13 = s[4], s23 = s[5];
  if (s11 == s22 && s22 != s33) {
    if (s12 == 0 && s13 == 0 && s23 == 0) return {"aac000", {1, 1, 1, 0, 0, 0}};
    // A threefold axis along z in hexagonal axes lands here: the test tensor sums to 11 = 22 = 46,
    // 33 = 33, 12 = 23 and 13 = 23 = 0, so 12 is half of 11. The line must precede the next one,
    // which would accept the same tensor but leave 12 free.
    if (s13 == 0 && s23 == 0 && s12 == s11 / 2) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}};
    if (s13 == 0 && s23 == 0) return {"aacd00", {1, 1, 1, 1, 0, 0}};
    if (s13 == s23 && s13 != 0) return {"aacdee", {1, 1, 1, 1, 1, 1}};
    // Components of equal size and opposite sign share a letter, and the sign goes into the
    // multiplier.
    if (s13 == -s23) return {"aacdee", {1, 1, 1, 1, 1, -1}};
  }
  if (s11 == s22 && s22 == s33) {
    if (s12 == 0 && s13 == 0 && s23 == 0) return {"aaa000", {1, 1, 1, 0, 0, 0}};
    if (s12 == s13 && s13 == s23 && s12 != 0) return {"aaaddd", {1, 1, 1, 1, 1, 1}};
    if (s12 == s13 && s13 == -s23) return {"aaaddd", {1, 1, 1, 1, 1, -1}};
    if (s12 == -s13 && s12 == s23) return {"aaaddd", {1, 1, 1, 1, -1, 1}};
    if (s12 == -s13 && s12 == -s23) return {"aaaddd", {1, 1, 1, 1, -1, -1}};
  }
  if (s11 == s33 && s11 != s22) {
    if (s12 == 0 && s23 == 0 && s13 == 0) return {"aba000", {1, 1, 1, 0, 0, 0}};
    if (s12 == 0 && s23 == 0) return {"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (s12 == s23 && s12 != 0) return {"abaded", {1, 1, 1, 1, 1, 1}};
    if (s12 == -s23) return {"abaded", {1, 1, 1, 1, 1, -1}};
  }
  if (s22 == s33 && s22 != s11) {
    if (s12 == 0 && s13 == 0 && s23 == 0) return {"abb000", {1, 1, 1, 0, 0, 0}};
    if (s12 == 0 && s13 == 0) return {"abb00f", {1, 1, 1, 0, 0, 1}};
    if (s12 == s13 && s12 != 0) return {"abbddf", {1, 1, 1, 1, 1, 1}};
    if (s12 == -s13) return {"abbddf", {1, 1, 1, 1, -1, 1}};
  }
  if (s11 != s22 && s22 != s33 && s11 != s33) {
    if (s12 == 0 && s13 == 0 && s23 == 0) return {"abc000", {1, 1, 1, 0, 0, 0}};
    if (s12 == 0 && s13 == 0) return {"abc00f", {1, 1, 1, 0, 0, 1}};
    if (s13 == 0 && s23 == 0 && s12 == s11 / 2) return {"abca00", {1, 1, 1, 0.5f, 0, 0}};
    if (s13 == 0 && s23 == 0 && s12 == s22 / 2) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}};
    if (s13 == 0 && s23 == 0) return {"abcd00", {1, 1, 1, 1, 0, 0}};
    if (s12 == 0 && s23 == 0) return {"abc0e0", {1, 1, 1, 0, 1, 0}};
    if (s12 == s11 / 2 && s13 == 0) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}};
    if (s12 == s22 / 2 && s23 == 0) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
    // Here 13 is half of 23, so the component that sets the scale comes after the one that depends
    // on it; get_ADP_site_constraints handles this pattern by name.
    if (s12 == s22 / 2 && s13 == s23 / 2) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
    if (s12 == s11 / 2 && s23 == s13 / 2) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  }
  return {"abcdef", {1, 1, 1, 1, 1, 1}};
}

std::string number(int n) { return std::to_string(n); }

}  // namespace

void get_ADP_site_constraints(const vx::rt::V3<float>& x, std::array<float, 6>& tensor, const CS::Space_Group& g,
                              int& counter, std::array<float, 6>& codes) {
  // Splits each code into its parameter number p and its signed multiplier m: 21.00 gives p = 2
  // and m = 1, -31.00 gives p = 3 and m = -1. No tolerance is set here, so the stabilizer is found
  // with the one the caller has in force.
  std::array<int, 6> p{};
  std::array<float, 6> m{};
  float total = 0.f;
  for (std::size_t k = 0; k < 6; ++k) {
    p[k] = static_cast<int>(std::fabs(codes[k]) / 10.f);
    m[k] = std::fmod(codes[k], 10.f);
    // A component with a multiplier but no number yet gets the next free one. This happens before
    // the constraints are known, so numbers of components that are later tied or zeroed stay
    // unused.
    if (p[k] < 1 && std::fabs(m[k]) > 0.01f) p[k] = ++counter;
    total += std::fabs(codes[k]);
  }
  // With no component to refine, the tensor and the codes go back as they came, without being made
  // to obey the site symmetry.
  if (total < 0.01f) return;
  int n = 0;
  vx::rt::Vec<int> ops;
  vx::rt::Mat<float> translations;
  (void)CS::Site_Stabilizer(x, g, n, ops, translations);
  // The test tensor with distinct components, summed over the site point group.
  const float t[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
  float s[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s[i][j] = t[i][j];
  // Starts at the second operator because s already holds the test tensor itself, which is the
  // contribution of the identity.
  for (int k = 2; k <= n; ++k) {
    const vx::rt::M3<int>& r = g.Operators(ops(k)).Rotation;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // Adds R t R^T for this rotation. The sum over the site point group is invariant under it,
        // so the equalities and zeros it shows are those the site imposes on a tensor. For a
        // fourfold axis along z it gives 60, 60, 44, 0, 0, 0, hence "aac000".
        float v = 0.f;
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) v += static_cast<float>(r(i + 1, a + 1)) * t[a][b] * static_cast<float>(r(j + 1, b + 1));
        s[i][j] += v;
      }
    }
  }
  // Rounded to whole thousandths so that choose can compare exactly. The sums are whole numbers,
  // so the scaled values are multiples of 1000 and the halves taken in choose lose nothing.
  const std::array<long, 6> scaled = {std::lround(s[0][0] * 1000.f), std::lround(s[1][1] * 1000.f),
                                      std::lround(s[2][2] * 1000.f), std::lround(s[0][1] * 1000.f),
                                      std::lround(s[0][2] * 1000.f), std::lround(s[1][2] * 1000.f)};
  const Pattern pattern = choose(scaled);
  const std::string letters = pattern.letters;
  // Each component takes the value and the parameter of the component its letter first stands for (in abcbff the
  // 13 component follows the 23 one).
  std::array<int, 6> source{0, 1, 2, 3, 4, 5};
  // Links a repeated letter to its first occurrence, which keeps itself as source; there are no
  // chains to follow.
  for (std::size_t k = 0; k < 6; ++k) {
    if (letters[k] == '0') continue;
    for (std::size_t j = 0; j < k; ++j) {
      if (letters[j] == letters[k]) {
        source[k] = static_cast<int>(j);
        break;
      }
    }
  }
  // The search above would make 23 follow 13. Turned round, 23 keeps its own value and number and
  // 13 takes half of that value under the same number.
  if (letters == "abcbff") {
    source[4] = 5;
    source[5] = 5;
  }
  // Results go into copies, so that a tied component reads the tensor and numbers as given,
  // whatever has been changed before it.
  std::array<float, 6> value = tensor;
  std::array<int, 6> parameter = p;
  for (std::size_t k = 0; k < 6; ++k) {
    const std::size_t from = static_cast<std::size_t>(source[k]);
    if (letters[k] == '0') {
      value[k] = 0.f;
      parameter[k] = 0;
    } else if (from != k) {
      // Scales by the ratio of the two multipliers: in "aaca00" an 11 of 0.01 gives a 12 of 0.01 x
      // 0.5 / 1 = 0.005.
      value[k] = tensor[from] * pattern.multipliers[k] / (pattern.multipliers[from] != 0.f ? pattern.multipliers[from] : 1.f);
      parameter[k] = p[from];
    }
  }
  for (std::size_t k = 0; k < 6; ++k) {
    const float mult = pattern.multipliers[k];
    // A component whose multiplier was zero on entry stays fixed with code 0, although its value
    // has been made to obey the symmetry. Six codes of 1 with counter 0 become 11, 11, 31, 10.5,
    // 0, 0 for "aaca00".
    if (std::fabs(m[k]) >= 0.01f && letters[k] != '0') {
      codes[k] = std::copysign(10.f * static_cast<float>(std::abs(parameter[k])) + std::fabs(mult), mult);
    } else {
      codes[k] = 0.f;
    }
  }
  tensor = value;
}

int GET_SITE_MULTIPLICITY(const vx::rt::V3<float>& x, int& multiplicity) {
  if (Tabrix_Debug::switches.debug_mode) Tabrix_Debug::trace_routine("GET_SITE_MULTIPLICITY");
  orvl_math_general::set_epsg(Site_Tolerance);
  // The result stays 0 when no current group can be set; the tolerance is restored in that case
  // too.
  multiplicity = 0;
  if (Tabrix_Space_Group::set_current_space_group()) {
    multiplicity = CS::Position_Multiplicity(x, Tabrix_Space_Group::current_space_group);
  }
  orvl_math_general::set_epsg_default();
  return multiplicity;
}

void GET_SITE_INFO(std::string_view mode) {
  if (Tabrix_Debug::switches.debug_mode) {
    Tabrix_Debug::trace_routine(std::string("GET_SITE_INFO (").append(mode).append(")"));
  }
  std::string message;
  if (!Tabrix_Space_Group::set_current_space_group(&message)) {
    write_info("");
    write_info(" >>> Erroneous space group !!!");
    write_info("");
    return;
  }
  // Set after the early return above, so that the error path has no tolerance to put back. It
  // stays in force for the orbit, the stabilizer, the multiplicity and the tensor constraints, and
  // is restored at the end.
  orvl_math_general::set_epsg(Site_Tolerance);
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  const Tabrix_Value_Requests::Value_Requests& r = Tabrix_Value_Requests::value_requests;
  const CD::Crystal_Data& d = CD::crystal_data;
  std::vector<std::size_t> selected;
  if (r.site_all_atoms) {
    for (std::size_t i = 0; i < d.atoms.size(); ++i) selected.push_back(i);
  } else {
    for (const std::string& wanted : r.site_info_labels) {
      // The requested label is cut to six characters, stripped of blanks and compared without
      // regard to case. Several atoms with the same label are all selected, and a label asked for
      // twice is reported twice.
      const std::string w = vx::rt::upper(vx::rt::trim(vx::rt::adjustl(wanted.substr(0, std::min<std::size_t>(6, wanted.size())))));
      bool found = false;
      for (std::size_t i = 0; i < d.atoms.size(); ++i) {
        if (vx::rt::upper(vx::rt::trim(d.atoms[i].label)) == w) {
          selected.push_back(i);
          found = true;
        }
      }
      if (!found) write_info(std::string("        >> Wrong ").append(w).append(" atom !!"));
    }
  }
  bool full = false;
  for (std::size_t i : selected) {
    const CD::Atom& a = d.atoms[i];
    const std::string label = vx::rt::trim(a.label);
    const std::string label6 = vx::rt::adjustr(vx::rt::fit(label, 6));
    write_info("");
    write_info(std::string("     ATOM #: ").append(vx::rt::sformat("(i4)", static_cast<int>(i + 1))).append(label6));
    write_info("");
    const vx::rt::V3<float> x{a.coord[0], a.coord[1], a.coord[2]};
    int n = 0, ns = 0;
    vx::rt::Mat<float> orbit, translations;
    vx::rt::Vec<int> producers, stabilizer;
    CS::Equivalent_Positions(x, g, n, orbit, producers);
    (void)CS::Site_Stabilizer(x, g, ns, stabilizer, translations);
    const int m = CS::Position_Multiplicity(x, g);
    // The report also changes the model: the multiplicity is stored with the atom.
    CD::set_atom_multiplicity(i, m);
    write_info(std::string("     . site multiplicity: ").append(vx::rt::sformat("(i5)", m)));
    write_info(std::string("     . site occupancy   : ").append(vx::rt::sformat("(i3)", m)).append(" / ")
                   .append(vx::rt::sformat("(i3)", g.Multiplicity)).append(" = ")
                   .append(vx::rt::sformat("(f12.8)", static_cast<float>(m) / static_cast<float>(g.Multiplicity))));
    write_info("     . list of symmetry operators and symmetry elements of the site point group:");
    for (int j = 1; j <= ns; ++j) {
      // A copy, since the lattice translation added below belongs to this site and not to the
      // group. At (1/2, 0, 0) the inversion gives -1/2, and only with (1, 0, 0) added does it
      // bring the point back onto itself.
      CS::Symmetry_Operator op = g.Operators(stabilizer(j));
      for (int c = 1; c <= 3; ++c) op.Translation(c) += translations(c, j);
      vx::rt::Text<40> text;
      vx::rt::Text<40> element;
      CS::Operator_Text(op.Rotation, op.Translation, text);
      CS::Operator_Text_To_Element(text.view(), element);
      write_info(std::string("        Operator ").append(vx::rt::sformat("(i3)", j)).append(": ")
                     .append(text.view()).append(vx::rt::trim(element.view())));
    }
    write_info("");
    write_info("     --> Complete orbit of the atom: ");
    write_info("");
    for (int j = 1; j <= n; ++j) {
      const std::string producer = j == 1 ? std::string("x,y,z")
                                          : vx::rt::trim(g.Operator_Texts(producers(j)).view());
      // The list is not emptied here, so the limit of 1000 counts atoms from earlier reports as
      // well. Beyond it the orbit is still printed but no longer kept, and the message appears
      // once per report.
      if (generated_atoms.size() < Max_Generated_Atoms) {
        CD::Atom ga;
        ga.label = label + "_" + number(j);
        ga.type = a.type;
        ga.coord = {orbit(1, j), orbit(2, j), orbit(3, j)};
        V.generated_atoms.push_back(ga);
      } else if (!full) {
        full = true;
        write_info(std::string("  ! Too many generated atoms (max. = ").append(number(Max_Generated_Atoms))
                       .append(") !"));
      }
      std::string line = std::string("          ").append(label6).append("_").append(number(j));
      // The padding shrinks as the number grows, which keeps the coordinates in line up to three
      // digits.
      line.append(j < 10 ? ":   " : j < 100 ? ":  " : ": ");
      for (int c = 1; c <= 3; ++c) line.append(vx::rt::sformat("(f9.5)", orbit(c, j)));
      write_info(line.append("    ").append(producer));
    }
    if (mode == "pcr") {
      write_info("");
      write_info("!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
      write_info("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
      for (int j = 1; j <= n; ++j) {
        std::string line = std::string(label6).append("_").append(number(j)).append("   ").append(vx::rt::trim(a.type));
        for (int c = 1; c <= 3; ++c) line.append(vx::rt::sformat("(f9.5)", orbit(c, j)));
        write_info(line.append("   ").append("   0.300    1.000   0   0   0"));
        write_info(std::string(17, ' ').append("0.000    0.000    0.000      0.000    0.000"));
      }
    } else if (mode == "pcr_mag") {
      write_info("");
      write_info("!Atom Typ  Mag Vek    X      Y      Z       Biso   Occ      Rx      Ry      Rz");
      write_info("!     Ix     Iy     Iz    beta11  beta22  beta33   MagPh");
      for (int j = 1; j <= n; ++j) {
        std::string line = std::string(label6).append("_").append(number(j)).append("   ?").append(vx::rt::trim(a.type))
                               .append("?   1   0  ");
        for (int c = 1; c <= 3; ++c) line.append(vx::rt::sformat("(f8.5)", orbit(c, j)));
        write_info(line.append(" 0.30000 1.00000   0.000   0.000   0.000"));
        write_info(std::string(29, ' ').append("0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00"));
        write_info(std::string(20, ' ').append("0.000   0.000   0.000   0.000   0.000   0.000 0.00000"));
        write_info(std::string(20, ' ').append(" 0.00    0.00    0.00    0.00    0.00    0.00    0.00"));
      }
    }
    // A nominal tensor with all six components asked for; only the codes are printed. The counter
    // restarts for each atom, so a general position shows 11.00 21.00 31.00 41.00 51.00 61.00.
    std::array<float, 6> tensor{0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f}, codes{1, 1, 1, 1, 1, 1};
    int counter = 0;
    get_ADP_site_constraints(x, tensor, g, counter, codes);
    write_info("");
    write_info("     --> Constraints on anisotropic ADP (11 22 33 12 13 23): ");
    write_info("");
    std::string line(8, ' ');
    for (float c : codes) line.append("  ").append(vx::rt::sformat("(f6.2)", c));
    write_info(line);
  }
  orvl_math_general::set_epsg_default();
}

}  // namespace Tabrix_Site_Info
