// The Chemistry_V.chemistry of the cell content, which densities, absorption and the CIF all take from here.
#include "geometry/Tabrix_Chemistry.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

// Works out the elements, formula weight, electrons, densities and Z of the current species, and
// keeps the results in one shared record that the functions here fill and read in turn.
// atomic_identification comes first, since the weight, the electron count and F(000) look up each
// species by the table row it stores. molecular_weight then leaves the formula weight that
// density_calculation and estimate_Z_and_cell_content start from; run out of order, they would use
// the weight of an earlier formula. Some results also go back into the crystal data or on to the
// CIF texts, which are set before the matching CIF block is written.
struct Tabrix_Chemistry::Chemistry_Access {
  static constexpr Chemistry_Variables& Values = Chemistry_Store::Values;
};

namespace {
auto& Chemistry_V = Tabrix_Chemistry::Chemistry_Access::Values;
}  // namespace

namespace Tabrix_Chemistry {

namespace {

namespace CD = Tabrix_Crystal_Data;
namespace ET = Tabrix_Element_Table;
using Tabrix_Screen::write_info;

// A value that would come of a division by zero shows as "?" at the right of its field.
std::string unknown_field(int width) { return std::string(static_cast<std::size_t>(std::max(width - 1, 0)), ' ').append("?"); }

// Builds the format from the width and decimals, so w = 9 and d = 2 give "(f9.2)". An unknown
// value takes the same width, eight blanks and a "?", which keeps the table columns in line.
std::string fixed_or_unknown(bool known, float value, int w, int d) {
  if (!known) return unknown_field(w);
  return vx::rt::sformat(std::string("(f").append(std::to_string(w)).append(".").append(std::to_string(d)).append(")"),
                         value);
}

// Resizing keeps the entries already there and sets only added ones to 0. The rows found by
// atomic_identification therefore survive the later calls from the density and weight functions.
void size_results() {
  const std::size_t n = CD::crystal_data.species.size();
  Chemistry_V.chemistry.species_element.resize(n, 0);
  Chemistry_V.chemistry.species_atomic_density.resize(n, 0.f);
}

// Table rows count from 1, and 0 means not identified. The size check covers a species that has no
// entry yet; callers must test for a null result.
const ET::Element_Data_Record* element_of(std::size_t i) {
  const int row = i < Chemistry_V.chemistry.species_element.size() ? Chemistry_V.chemistry.species_element[i] : 0;
  if (row < 1 || row > ET::Element_Rows) return nullptr;
  return &ET::element_data_table(row);
}

float cell_volume() { return Tabrix_Cell::current_cell.volume; }

// The label of a species in the formula text: the symbol and its count per formula unit.
std::string formula_label(std::string_view symbol, float s) {
  // A count of a thousand or more has no label; one beyond an integer is never truncated to one.
  if (!(s > -2147483648.f && s < 1000.f)) return "?";
  // The truncated count decides both the field width and whether decimals are shown: 2.004 is
  // within 0.01 of 2 and gives "O2", while 2.5 gives "O 2.50". The integer fields are exactly as
  // wide as the number, so no blank comes between the symbol and a whole count.
  const int m = static_cast<int>(s);  // truncated
  const bool whole = std::fabs(static_cast<float>(m) - s) < 0.01f;
  const std::string sym(vx::rt::trim(symbol));
  if (m < 10) return whole ? vx::rt::sformat("(a,i1)", sym, m) : vx::rt::sformat("(a,f5.2)", sym, s);
  if (m < 100) return whole ? vx::rt::sformat("(a,i2)", sym, m) : vx::rt::sformat("(a,f6.2)", sym, s);
  if (m < 1000) return whole ? vx::rt::sformat("(a,i3)", sym, m) : vx::rt::sformat("(a,f7.2)", sym, s);
  return "?";
}

}  // namespace

bool atomic_identification() {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "atomic_identification");
  ET::use_element_names();
  ET::use_element_properties();
  const CD::Crystal_Data& d = CD::crystal_data;
  size_results();
  for (std::size_t i = 0; i < d.species.size(); ++i) {
    // The left-justified symbol is stored before it is read back through d, so the search and any
    // message use the stored form. molecular_weight later relies on the symbol starting at its
    // first character.
    CD::set_species_symbol(i, vx::rt::trim(vx::rt::adjustl(d.species[i].symbol)));
    const std::string& symbol = d.species[i].symbol;
    const int row = ET::find_element_row(symbol);
    if (row == 0) {
      write_info("");
      write_info(std::string("   !!! ").append(vx::rt::trim(symbol)).append(": incorrect atomic symbol !!"));
      // The species from here on have no element: an earlier formula's would give wrong sums.
      std::fill(Chemistry_V.chemistry.species_element.begin() + static_cast<std::ptrdiff_t>(i),
                Chemistry_V.chemistry.species_element.end(), 0);
      return false;
    }
    Chemistry_V.chemistry.species_element[i] = row;
  }
  return true;
}

void atomic_density_calculation() {
  Tabrix_Debug::trace_routine("atomic_density_calculation");
  const CD::Crystal_Data& d = CD::crystal_data;
  size_results();
  const bool out = Tabrix_Cell::on_screen;
  const float V = cell_volume();
  // Without a positive volume the stored densities are 0 and the screen shows "?", so nothing is
  // divided by zero.
  const bool known = V > 0.f;
  if (out) {
    write_info("");
    write_info("          Atomic density ");
    write_info("          --------------");
    write_info("");
    write_info("    Atom     nb atoms/cm3 E22");
    write_info("");
  }
  float total = 0.f;
  for (std::size_t i = 0; i < d.species.size(); ++i) {
    // The volume is in cubic ångströms, and 1 cm3 holds 1e24 of them. Eight atoms in 160 cubic
    // ångströms give 5e22 per cm3, stored as such and printed as 5.00 in units of E22.
    const float density = known ? d.species[i].cell_content / V * 1.0e24f : 0.f;
    Chemistry_V.chemistry.species_atomic_density[i] = density;
    total += density;
    if (out) {
      write_info(vx::rt::sformat("(a8,10x,a)", vx::rt::trim(d.species[i].symbol),
                                 fixed_or_unknown(known, density / 1.0e22f, 9, 2)));
    }
  }
  if (out) {
    write_info("");
    write_info(vx::rt::sformat("(5x,a,a,a)", "           => Atomic density = ",
                               fixed_or_unknown(known, total / 1.0e22f, 9, 2), " E22 atoms/cm3"));
    write_info("");
  }
}

void molecular_weight() {
  Tabrix_Debug::trace_routine("molecular_weight");
  const CD::Crystal_Data& d = CD::crystal_data;
  size_results();
  const bool out = Tabrix_Cell::on_screen;
  if (out) {
    write_info("");
    write_info("          Molecular features ");
    write_info("          ------------------");
  }
  const std::size_t n = d.species.size();
  std::vector<std::string> labels(n);
  std::vector<float> s(n, 0.f), w(n, 0.f);
  std::vector<int> z(n, 0);
  float M = 0.f, S = 0.f;
  int E = 0;
  bool E_known = true;  // the sum stays an integer: counts from contents over a small Z may not
  for (std::size_t i = 0; i < n; ++i) {
    // A two-letter symbol gets a lower-case second letter, so "CL" becomes "Cl" in the formula
    // text and the table. The new text is stored before symbol is bound below.
    if (vx::rt::trim(d.species[i].symbol).size() == 2) {
      std::string second_lower = d.species[i].symbol;
      second_lower[1] = ORVL_Text_Tools::Lower_Case_Copy(second_lower.substr(1, 1))[0];
      CD::set_species_symbol(i, second_lower);
    }
    const std::string& symbol = d.species[i].symbol;
    // A given formula supplies the counts directly. Otherwise they are the cell content over Z, so
    // 16 atoms with Z = 4 give 4, and they are stored for later users of formula_count. A Z of 0
    // gives counts of 0 instead of a division by zero.
    if (d.CHEM_defined) {
      s[i] = d.species[i].formula_count;
    } else {
      s[i] = d.Z_unit != 0.f ? d.species[i].cell_content / d.Z_unit : 0.f;
      CD::set_formula_count(i, s[i]);
    }
    labels[i] = formula_label(symbol, s[i]);
    // A species without an element adds nothing to the sums.
    if (const ET::Element_Data_Record* e = element_of(i)) {
      w[i] = e->weight;
      z[i] = e->Z;
    }
    M += w[i] * s[i];
    S += s[i];
    // The running sum is cut to an integer after each species, not once at the end: two species
    // with 3.5 electrons each give 3 and then 6.
    const float electrons = static_cast<float>(E) + static_cast<float>(z[i]) * s[i];
    // Converting a float outside the int range is undefined in C++, so the range is tested before
    // the cast. Once the test fails, E_known stays false for the remaining species, and the count
    // is stored as 0 and shown as "?".
    E_known = E_known && electrons > -2147483648.f && electrons < 2147483648.f;
    if (E_known) E = static_cast<int>(electrons);
  }
  Chemistry_V.chemistry.formula_weight = M;
  if (!E_known) E = 0;
  Chemistry_V.chemistry.electron_count = E;
  // With no species the earlier formula text is left as it is. Otherwise each label is preceded by
  // a blank, so the text also begins with one, and that blank counts towards the 64 characters.
  if (n != 0) {
    std::string text;
    for (const std::string& label : labels) text.append(" ").append(vx::rt::trim(label));
    CD::set_molecule_formula(text.substr(0, std::min<std::size_t>(text.size(), 64)));  // the text holds 64 characters
  }
  // The weight is handed over whether or not anything is shown on screen, and before the CIF
  // blocks below are written.
  Tabrix_CIF_Blocks::set_formula_weight(M);
  if (out) {
    write_info("");
    write_info(std::string("   >> Molecular formula: ").append(vx::rt::trim(d.molecule_formula)));
    write_info("");
    write_info(vx::rt::sformat("(a,f8.2)", "   >> Molecular weight: ", M));
    write_info("");
    write_info(E_known ? vx::rt::sformat("(a,i6)", "   >> Total number of electrons in the molecule: ", E)
                       : std::string("   >> Total number of electrons in the molecule: ").append(unknown_field(6)));
    write_info("");
    write_info("    Atom       Z      Atomic weight    Stoechiometry        % atomic        % weight");
    write_info("");
    for (std::size_t i = 0; i < n; ++i) {
      // Arguments are evaluated before fixed_or_unknown can reject them, so each division carries
      // its own zero test as well. For H2O the hydrogen row shows 66.67 % atomic and 11.19 % by
      // weight.
      write_info(vx::rt::sformat("(a8,4x,i4,11x,f8.4,11x,f6.2,10x,a,10x,a)", vx::rt::trim(d.species[i].symbol), z[i],
                                 w[i], s[i], fixed_or_unknown(S != 0.f, S != 0.f ? 100.f * s[i] / S : 0.f, 6, 2),
                                 fixed_or_unknown(M != 0.f, M != 0.f ? 100.f * w[i] * s[i] / M : 0.f, 6, 2)));
    }
  }
  if (Tabrix_CIF_Output::ACTA_on()) {
    Tabrix_CIF_Blocks::write_CIF_file("CHEMICAL_INFORMATION");
    Tabrix_CIF_Blocks::write_CIF_file("CHEMICAL_2");
  }
}

void density_calculation() {
  Tabrix_Debug::trace_routine("density_calculation");
  const CD::Crystal_Data& d = CD::crystal_data;
  const float V = cell_volume();
  // Without Z, given or worked out from the sites, the density is not known either.
  const bool known = V > 0.f && d.Z_defined && !d.Z_supposed;
  // The factor 0.6022 joins Avogadro's number with the change from cubic ångströms to cm3. Z = 4,
  // M = 58.44 and V = 179.4 give 233.76 / 108.03 = 2.164 g/cm3.
  const float rho = known ? d.Z_unit * Chemistry_V.chemistry.formula_weight / (0.6022f * V) : 0.f;
  // An unknown density is stored as 0, which clears the value of an earlier cell; the CIF text is
  // replaced only by a finite, positive density.
  Chemistry_V.chemistry.calculated_density = rho;
  // The archive's calculated density is the one just worked out, not a "?" left over from no input CIF.
  if (known && std::isfinite(rho) && rho > 0.f) {
    Tabrix_CIF_Blocks::set_density_diffrn_text(vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(f9.3)", rho))));
  }
  // So is F(000) of the same content: the F(000) item that the absorption writes next then agrees with this block
  // instead of giving its name a second value.
  if (const float F000 = F000_of_content(); F000 > 0.f) {
    Tabrix_CIF_Blocks::set_F000_text(vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(f8.1)", F000))));
  }
  if (Tabrix_Cell::on_screen) {
    write_info("");
    write_info(vx::rt::sformat("(1x,a,a)", "   >> Density (g/cm3)    = ", fixed_or_unknown(known, rho, 9, 3)));
    write_info("");
  }
  if (Tabrix_CIF_Output::ACTA_on()) Tabrix_CIF_Blocks::write_CIF_file("CRYSTAL_DENSITY");
}

void estimate_Z_and_cell_content() {
  const float M = Chemistry_V.chemistry.formula_weight;
  // The number of formula units that gives 1.5 g/cm3, at least one.
  const float ratio = M > 0.f ? 0.90345f * cell_volume() / M : 0.f;
  const float Z = std::max(1.f, std::round(ratio));
  // Z is stored before the cell content is set, because the content of the cell follows from the
  // formula and Z.
  CD::set_Z_unit(Z);
  Tabrix_Argument_Parsers::set_cell_content_string();
  CD::set_Z_known(true, false);
}

std::string site_element(const CD::Atom& atom) {
  // The label serves only when the type is empty. The letters are not checked against the element
  // table: a label "OW1" gives "OW", which matches no oxygen species, and Z_from_sites then gives
  // up.
  const std::string name = vx::rt::trim(vx::rt::adjustl(atom.type.empty() ? atom.label : atom.type));
  std::size_t n = 0;
  while (n < name.size() && n < 2 && std::isalpha(static_cast<unsigned char>(name[n])) != 0) ++n;
  return vx::rt::upper(name.substr(0, n));
}

bool Z_from_sites(float& Z) {
  const CD::Crystal_Data& d = CD::crystal_data;
  if (d.atoms.empty() || d.species.empty()) return false;
  std::vector<double> in_cell(d.species.size(), 0.0);
  for (const CD::Atom& a : d.atoms) {
    if (a.multiplicity <= 0) return false;
    const std::string element = site_element(a);
    std::size_t i = 0;
    while (i < d.species.size() && vx::rt::upper(vx::rt::trim(vx::rt::adjustl(d.species[i].symbol))) != element) ++i;
    // The test for an empty element is needed besides the search, since an empty name would match
    // a species with a blank symbol.
    if (element.empty() || i == d.species.size()) return false;
    in_cell[i] += static_cast<double>(a.multiplicity) * static_cast<double>(a.occupancy);
  }
  double first = 0.0;
  for (std::size_t i = 0; i < d.species.size(); ++i) {
    const double f = static_cast<double>(d.species[i].formula_count);
    // Written as "not greater than 0" so that a NaN count is refused along with zero and negative
    // ones.
    if (!(f > 0.0) || !(in_cell[i] > 0.0)) return false;
    const double z = in_cell[i] / f;
    if (i == 0) first = z;
    // The first species sets the reference, and each other one must agree with it within 1 %: with
    // 4 for the first, 3.97 passes and 3.9 does not.
    if (std::fabs(z - first) > 0.01 * first) return false;
  }
  const double whole = std::round(first);
  // The common value must also lie within 2 % of a whole number of at least 1. A value of 3.95
  // gives Z = 4, while 2.4 is refused; Z is assigned only after this last test.
  if (whole < 1.0 || std::fabs(first - whole) > 0.02 * whole) return false;
  Z = static_cast<float>(whole);
  return true;
}

// Sums over the cell content, not the formula counts: 4 Na and 4 Cl give 4 × 11 + 4 × 17 = 112.
// Species without a valid row add nothing, so 0 comes back when none is identified, and
// density_calculation then leaves the F(000) text alone.
float F000_of_content() {
  float F000 = 0.f;
  const std::vector<int>& e = Chemistry_V.chemistry.species_element;
  for (std::size_t i = 0; i < CD::crystal_data.species.size(); ++i) {
    const int row = i < e.size() ? e[i] : 0;
    if (row >= 1 && row <= ET::Element_Rows) {
      F000 += static_cast<float>(ET::element_data_table(row).Z) * CD::crystal_data.species[i].cell_content;
    }
  }
  return F000;
}

std::string remove_ion_charge(std::string_view text, float* charge) {
  std::string t = vx::rt::trim(vx::rt::adjustl(text));
  // The charge is cleared before the first return, so a text without a sign reports 0 and not the
  // caller's old value.
  if (charge != nullptr) *charge = 0.f;
  std::size_t p = t.find('+');
  if (p == std::string::npos) p = t.find('-');
  if (p == std::string::npos) return t;
  const float sign = t[p] == '+' ? 1.f : -1.f;
  std::size_t first = p, last = p + 1;  // the charge is t[first, last)
  // A sign at the end takes the digits before it, so "Fe3+" gives "Fe" and 3. A sign further in
  // takes the digits after it, so "O-2" gives "O" and -2. In both cases first marks where the
  // symbol ends.
  if (p + 1 == t.size()) {
    while (first > 0 && t[first - 1] >= '0' && t[first - 1] <= '9') --first;
  } else {
    while (last < t.size() && t[last] >= '0' && t[last] <= '9') ++last;
  }
  if (charge != nullptr) {
    const std::string digits = p + 1 == t.size() ? t.substr(first, p - first) : t.substr(p + 1, last - p - 1);
    int value = 0;
    // The cap at 999 in each step keeps a long run of digits from overflowing the integer. A bare
    // sign counts as 1, but a written 0 stays 0.
    for (char c : digits) value = std::min(value * 10 + (c - '0'), 999);
    *charge = sign * (digits.empty() ? 1.f : static_cast<float>(value));
  }
  return t.substr(0, first);
}

}  // namespace Tabrix_Chemistry
