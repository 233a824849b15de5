// The absorption coefficient of the cell content, which crystal size and correction choices depend on.
#include "physdata/Tabrix_Absorption.hpp"

#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "physdata/Tabrix_Transmission.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Element_Table.hpp"

namespace Tabrix_Absorption {

namespace {

namespace CD = Tabrix_Crystal_Data;
namespace ET = Tabrix_Element_Table;
namespace TS = Tabrix_Settings;
using Tabrix_Screen::write_info;
using vx::rt::sformat;

// Works out mu as the sum over the species of atoms per cm3 times the cross section of one atom in
// cm2, and stores it for the CIF output. The species must have been identified and their atomic
// densities calculated first, as absorption_routine and run_formula_chain arrange. The beam then
// decides between the neutron and the X-ray branch, and each writes its cross sections into the
// element table before using them. A species without data is named and left out, so mu then covers
// only the others.
constexpr float Velocity_Times_Wavelength = 3952.0f;  // m/s times A, the value the tables were used with
constexpr float Four_Pi = 12.56636f;
constexpr float Reference_Velocity = 2200.0f;  // m/s of the tabulated absorption cross sections
constexpr float Barn = 1.0e-24f;               // cm2

// Governs the tables and headings only; warnings and left-out species are written without asking
// it.
bool screen_output() { return Tabrix_Settings::switches.results_output && Tabrix_Cell::on_screen; }

std::size_t species_count() { return CD::crystal_data.species.size(); }

// The element row of species i (from 0) as the identification left it; 0 when it found none.
int row_of(std::size_t i) {
  // The list may be shorter than the species list, so an index past its end counts as not
  // identified rather than being read.
  const std::vector<int>& e = Tabrix_Chemistry::chemistry.species_element;
  const int row = i < e.size() ? e[i] : 0;
  return row >= 1 && row <= ET::Element_Rows ? row : 0;
}

// Serves the printed tables only; the sums for mu take atoms_per_cm3.
float atoms_per_cell(std::size_t i) { return CD::crystal_data.species[i].cell_content; }

float atoms_per_cm3(std::size_t i) {
  const std::vector<float>& n = Tabrix_Chemistry::chemistry.species_atomic_density;
  // A species without a density gets 0 and so adds nothing to mu, without a message.
  return i < n.size() ? n[i] : 0.f;
}

std::string symbol_of(std::size_t i) { return vx::rt::trim(CD::crystal_data.species[i].symbol); }

// The symbol as the species list holds it, a text of 6 characters.
std::string symbol_field(std::size_t i) { return vx::rt::fit(CD::crystal_data.species[i].symbol, 6); }

// The table carries no neutron values for the element: all three are 0.
bool has_neutron_data(int row) {
  const ET::Element_Data_Record& e = ET::element_data_table(row);
  return !(e.bcoh == 0.f && e.sedinc == 0.f && e.sea == 0.f);
}

// Counts from 1 because the result is also the index into the element's tics values; 0 means no
// such anode.
int anode_index(std::string_view anode) {
  for (int k = 1; k <= ET::Xray_Lines; ++k) {
    if (vx::rt::same(TS::X_anode_table[static_cast<std::size_t>(k - 1)].symbol, anode)) return k;
  }
  return 0;
}

// A species whose contribution the sum cannot take is named on its own line, whatever the output switch.
void left_out(std::size_t i, std::string_view why) {
  write_info(std::string("   !! ").append(symbol_of(i)).append(": ").append(why).append(", left out of mu !!"));
}

void header_lines() {
  write_info("");
  for (const char* text : {"         Absorption coefficient calculation  (mu)   ",
                           "         ----------------------------------------   ",
                           "              mu = Si Ni.siT                        ",
                           "         with:   Ni: number of atoms i/cm3          ",
                           "                siT: Total interaction cross section"}) {
    write_info(text, 52);
  }
  write_info("");
}

void neutron_branch() {
  const float lambda = CD::crystal_data.wavelength;
  if (screen_output()) {
    write_info("");
    write_info("  > Incident beam radiation: neutrons");
    write_info(sformat("(1x,a,f10.6)", "            Wavelength (A): ", lambda));
  }
  // The velocity, and with it every absorption cross section, needs a wavelength above 0.
  if (!(lambda > 0.f) || !std::isfinite(lambda)) {
    // The test is written as a negation so that a wavelength that is not a number ends here too.
    // The mu stored before stays.
    write_info("  !! The neutron wavelength has to be greater than 0 for the absorption coefficient (WAVE) !!");
    return;
  }
  ET::use_neutron_data();
  // Fills the cross sections that calcul_neutron_mu sums, so the two calls cannot change places.
  neutron_cross_section();
  calcul_neutron_mu();
  Tabrix_Transmission::write_mu("yes");
}

void xray_branch(bool fallback) {
  // F(000) does not depend on the anode, so it is set once here, ahead of the choice of
  // wavelength.
  calcul_F000("X");
  const bool out = screen_output();
  if (out) {
    write_info("");
    write_info("  > Incident beam radiation: X_rays");
  }
  const auto& table = TS::X_anode_table;
  bool any = false;
  for (const TS::Anode_Row& r : table) any = any || r.selected;
  if (fallback && !any) {
    write_info(sformat("(8x,a,f10.5,a)", "!! Xrays cross section are not tabulated for the current wavelength (",
                       CD::crystal_data.wavelength, " A)"));
    write_info(std::string(8, ' ').append("   Molybdenum wavelength values will be used !!"));
    write_info("");
    // The choice goes into the settings and is not kept local, because the loop below finds the
    // anode by its selected flag.
    TS::select_anode(1);  // Mo
    any = true;
  }
  if (any) {
    for (const TS::Anode_Row& r : table) {
      if (r.selected) {
        // Only the first selected row counts; the return keeps a second one from replacing its mu.
        calcul_X_mu(r.symbol);
        return;
      }
    }
  }
  // With no anode chosen the rows are gone through in turn. Each calculation stores its own mu, so
  // the last one made is the value that remains.
  for (const TS::Anode_Row& r : table) {
    calcul_X_mu(r.symbol);
    if (out) write_info("");
  }
}

}  // namespace

void absorption_calculation() {
  Tabrix_Debug::trace_routine("absorption_calculation");
  if (screen_output()) header_lines();
  const TS::Beam_State& b = TS::beam;
  if (b.beam_defined && b.beam_is_neutrons) {
    neutron_branch();
  } else if (!b.beam_defined) {
    // Without a defined beam there is no wavelength to replace, so no fallback to molybdenum: all
    // anodes are listed unless one is selected.
    xray_branch(false);
  } else if (b.beam_is_X_rays) {
    xray_branch(true);
  }
  // An electron beam: no cross sections, mu and F(000) as they were.
}

void absorption_routine() {
  Tabrix_Debug::trace_routine("absorption_routine");
  // Both requirements are tested before anything is calculated, so a refused request leaves mu and
  // F(000) as they were.
  if (!Tabrix_Cell::cell_known) {
    write_info(" Cell parameters are mandatory for a absorption coefficient calculation. Please enter CELL keyword to "
               "input cell parameters.");
    write_info("");
    return;
  }
  if (!CD::crystal_data.wavelength_defined) {
    write_info(" Wavelength value of incident beam is mandatory for a absorption coefficient calculation. Please "
               "enter WAVE keyword to input incident wavelength.");
    write_info("");
    return;
  }
  // These two calls supply the element rows and the densities that row_of and atoms_per_cm3 read,
  // so they come before the calculation.
  Tabrix_Chemistry::atomic_identification();
  Tabrix_Chemistry::atomic_density_calculation();
  absorption_calculation();
}

void neutron_cross_section() {
  Tabrix_Debug::trace_routine("neutron_cross_section");
  const float lambda = CD::crystal_data.wavelength;
  // Repeated here for callers that do not come through neutron_branch: a wavelength of 0 would be
  // a division by zero in the velocity.
  if (!(lambda > 0.f)) return;
  const float v = Velocity_Times_Wavelength / lambda;
  const bool out = screen_output();
  if (out) {
    write_info(sformat("(1x,a,f7.2)", "    neutron velocity (m/s): ", v));
    write_info("");
    constexpr std::string_view header =
        " Atom   num. at.   nb of atoms     coh_scat.     inc_scat.      abs. (2200m/s)              abs. ";
    write_info(header, static_cast<int>(header.size()));
    write_info("");
  }
  for (std::size_t i = 0; i < species_count(); ++i) {
    const int row = row_of(i);
    const std::string head = sformat("(2x,a6,i8,f8.2)", symbol_field(i), row, atoms_per_cell(i));
    if (row == 0 || !has_neutron_data(row)) {
      if (out) write_info(head + sformat("(4(10x,a8))", "missing", "missing", "missing", "missing"));
      left_out(i, row == 0 ? "element not identified" : "no neutron cross sections in the table");
      continue;
    }
    const ET::Element_Data_Record& e = ET::element_data_table(row);
    // Coherent scattering is 4 pi b squared. Absorption goes as 1 / v from its value at 2200 m/s:
    // at 0.9 A the velocity is 3952 / 0.9 = 4391 m/s, and the tabulated value is multiplied by
    // 2200 / 4391 = 0.501.
    ET::set_neutron_cross_sections(row, (Four_Pi * e.bcoh) * e.bcoh, e.sedinc, e.sea * Reference_Velocity / v);
    if (out) {
      write_info(head + sformat("(4(10x,f8.3))", e.sigma_coh, e.sigma_inc, e.sea, e.sigma_abs));
    }
  }
}

void calcul_neutron_mu() {
  float absorption = 0.f, coherent = 0.f, incoherent = 0.f;
  for (std::size_t i = 0; i < species_count(); ++i) {
    const int row = row_of(i);
    // The same test as in neutron_cross_section, so that only rows whose cross sections were set
    // there enter the sums.
    if (row == 0 || !has_neutron_data(row)) continue;
    const ET::Element_Data_Record& e = ET::element_data_table(row);
    // Barns become cm2 here, so mu comes out per cm: 1e22 atoms per cm3 give w = 0.01, and a cross
    // section of 5 barns then adds 0.05.
    const float w = atoms_per_cm3(i) * Barn;
    absorption += w * e.sigma_abs;
    coherent += w * e.sigma_coh;
    incoherent += w * e.sigma_inc;
  }
  // Both scattering parts are included, since this mu stands for the total interaction and not for
  // absorption alone.
  Tabrix_CIF_Blocks::set_absorption_mu((absorption + coherent) + incoherent);
}

void calcul_X_mu(std::string_view anode) {
  const std::string symbol = vx::rt::trim(anode);
  Tabrix_Debug::trace_routine(std::string("calcul_X_mu (").append(symbol).append(")"));
  const int k = anode_index(symbol);
  // An unknown anode leaves the stored mu untouched and writes nothing to the screen.
  if (k == 0) return;
  const bool out = screen_output();
  if (out) {
    write_info(sformat("(a,a,a,f10.5,a)", "      ----  Wavelength Ka_", symbol, " = ",
                       TS::X_anode_table[static_cast<std::size_t>(k - 1)].Ka1, " A "));
  }
  ET::use_xray_data();
  if (out) {
    write_info("");
    write_info(" Atom      Z       nb of at.   Total cross section (barns)");
    write_info("");
  }
  float mu = 0.f;
  for (std::size_t i = 0; i < species_count(); ++i) {
    const int row = row_of(i);
    // Row 0 stands for no element, so the table is not asked for it and Z is shown as 0.
    const int Z = row == 0 ? 0 : ET::element_data_table(row).Z;
    const std::string sym = symbol_field(i);
    // The table marks an anode line it has no value for with -1.
    const bool known = row != 0 && ET::element_data_table(row).tics(k) >= 0.f;
    // A tabulated 0 counts as known and adds nothing; only a negative value or a missing row
    // leaves the species out.
    if (!known) {
      if (out) write_info(sformat("(2x,a6,i8,f8.2,10x,a12)", sym, Z, atoms_per_cell(i), "missing"));
      left_out(i, row == 0 ? "element not identified"
                           : std::string("no X-ray cross section for Ka_").append(symbol).append(" in the table"));
      continue;
    }
    const ET::Element_Data_Record& e = ET::element_data_table(row);
    // Makes the value of this anode the element's current one, which the printed line and the sum
    // below both take.
    ET::set_anode_cross_section(row, e.tics(k));
    if (out) write_info(sformat("(2x,a6,i8,f8.2,10x,f12.3)", sym, Z, atoms_per_cell(i), e.tics_anode));
    mu += (atoms_per_cm3(i) * Barn) * e.tics_anode;
  }
  // Reached even when every species was left out, and mu is then stored as 0.
  Tabrix_CIF_Blocks::set_absorption_mu(mu);
  Tabrix_Transmission::write_mu("yes");
}

void calcul_F000(std::string_view beam) {
  // Only a capital X as the first character after leading blanks selects X-rays; any other text,
  // or none, stores 0.
  const float F000 = vx::rt::adjustl(beam).substr(0, 1) == "X" ? Tabrix_Chemistry::F000_of_content() : 0.f;
  Tabrix_CIF_Blocks::set_F000_value(F000);
  if (screen_output()) {
    write_info("");
    write_info(sformat("(a,f8.1)", "   >> F000 = ", F000));
    write_info("");
  }
  if (Tabrix_CIF_Output::ACTA_on()) Tabrix_CIF_Blocks::write_CIF_file("F000");
}

void run_formula_chain() {
  // Both flags are read once, so that every step below decides on the same state.
  const bool cell = Tabrix_Unit_Cell::cell_record.cell_known;
  const bool Z = CD::crystal_data.Z_defined;
  Tabrix_Chemistry::atomic_identification();
  // Each step runs only with the data it needs, and the others are passed over without a message.
  // Unlike absorption_routine, this chain does not ask for a wavelength; neutron_branch makes its
  // own test.
  if (cell) Tabrix_Chemistry::atomic_density_calculation();
  if (Z) Tabrix_Chemistry::molecular_weight();
  if (cell && Z) Tabrix_Chemistry::density_calculation();
  if (cell) absorption_calculation();
}

}  // namespace Tabrix_Absorption
