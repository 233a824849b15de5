// Hands the current structure to SHELXL, with the card layouts every SHELX writer shares kept here.
#include "cif_writers/Tabrix_INS_Writer.hpp"

#include <algorithm>
#include <utility>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"

namespace Tabrix_INS_Writer {

namespace {

namespace CD = Tabrix_Crystal_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::sformat_fitted;

constexpr std::size_t Max_Species_On_Line = 99;

std::array<float, 6> current_cell_parameters() {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  return {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
}

std::array<float, 6> current_cell_esd() {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  return {k.sig_a, k.sig_b, k.sig_c, k.sig_alpha, k.sig_beta, k.sig_gamma};
}

std::string six_values(const std::array<float, 6>& v) {
  std::string s;
  for (std::size_t i = 0; i < 6; ++i) s.append(" ").append(sformat_fitted(i < 3 ? "(f8.4)" : "(f8.3)", v[i]));
  return s;
}

// The species of a structure whose file named none: the elements of its sites in the order they first appear, each
// with its atoms in the cell (site multiplicity times occupancy), so that SHELXL has a scattering factor for every
// atom and the cell's true contents.
std::vector<CD::Species> species_of_sites(const CD::Crystal_Data& d, const CS::Space_Group* group) {
  std::vector<CD::Species> species;
  for (const CD::Atom& a : d.atoms) {
    const std::string element = Tabrix_Chemistry::site_element(a);
    if (element.empty()) continue;
    int m = a.multiplicity;
    if (m <= 0 && group != nullptr && group->Multiplicity > 0)
      m = CS::Position_Multiplicity(vx::rt::V3<float>{a.coord[0], a.coord[1], a.coord[2]}, *group);
    const float in_cell = static_cast<float>(std::max(m, 1)) * a.occupancy;
    auto at = std::find_if(species.begin(), species.end(),
                           [&](const CD::Species& s) { return vx::rt::trim(s.symbol) == element; });
    if (at == species.end()) {
      species.push_back({vx::rt::fit(element, 6), 0.f, 0.f});
      at = species.end() - 1;
    }
    at->cell_content += in_cell;
  }
  return species;
}

}  // namespace

std::string CELL_line(float wavelength, const std::array<float, 6>& cell) {
  const float w = wavelength < 0.01f ? 0.71073f : wavelength;
  return std::string("CELL ").append(sformat_fitted("(f8.5)", w)).append(six_values(cell));
}

std::string ZERR_line(float Z, const std::array<float, 6>& esd) {
  return std::string("ZERR ").append(sformat_fitted("(f8.2)", Z)).append(six_values(esd));
}

std::string LATT_line(int latt) { return std::string("LATT ").append(sformat_fitted("(i6)", latt)); }

std::vector<std::string> SYMM_lines(const CS::Space_Group& group) {
  std::vector<std::string> lines;
  for (int i = 2; i <= group.Reduced_Operator_Count && i <= group.Operator_Texts.size(); ++i) {
    lines.push_back(std::string("SYMM ").append(group.Operator_Texts(i).str()));
  }
  return lines;
}

std::vector<std::string> species_lines(const std::vector<CD::Species>& species) {
  if (species.empty()) return {"SFAC ?", "UNIT ?"};
  std::string sfac = "SFAC ", unit = "UNIT ";
  const std::size_t n = std::min(species.size(), Max_Species_On_Line);
  for (std::size_t i = 0; i < n; ++i) {
    sfac.append(" ").append(vx::rt::fit(species[i].symbol, 6));
    unit.append(" ").append(sformat_fitted("(f6.1)", species[i].cell_content));
  }
  return {sfac, unit};
}

std::vector<std::string> continued_card(const std::string& card) {
  constexpr std::size_t width = 80;
  if (card.size() <= width) return {card};
  const std::vector<std::string_view> words = vx::rt::words(card);
  std::vector<std::string> lines;
  std::string line = words.empty() ? std::string() : std::string(words.front());
  for (std::size_t k = 1; k < words.size(); ++k) {
    // Room is kept for the " =" that continues the line.
    if (line.size() + 1 + words[k].size() + 2 > width) {
      lines.push_back(line + " =");
      line = std::string("    ").append(words[k]);
    } else {
      line.append(" ").append(words[k]);
    }
  }
  lines.push_back(line);
  return lines;
}

void get_SFAC_index(std::string_view type, const std::vector<CD::Species>& species, int& index) {
  const std::string wanted = vx::rt::upper(vx::rt::trim(vx::rt::adjustl(type)));
  if (wanted.empty()) return;
  const auto find = [&](const std::string& symbol) {
    for (std::size_t i = 0; i < species.size(); ++i) {
      if (vx::rt::upper(vx::rt::trim(vx::rt::adjustl(species[i].symbol))) == symbol) {
        index = static_cast<int>(i) + 1;
        return true;
      }
    }
    return false;
  };
  if (find(wanted)) return;
  const std::string element = vx::rt::upper(vx::rt::trim(Tabrix_Chemistry::remove_ion_charge(wanted)));
  if (element != wanted) find(element);
}

float occupancy_crys(const CD::Atom& atom, const CS::Space_Group* group) {
  if (group == nullptr || group->Multiplicity <= 0) return atom.occupancy;
  const int m = CS::Position_Multiplicity(vx::rt::V3<float>{atom.coord[0], atom.coord[1], atom.coord[2]}, *group);
  return atom.occupancy * static_cast<float>(m) / static_cast<float>(group->Multiplicity);
}

float U_iso(const CD::Atom& atom) {
  // An atom never given a B starts SHELXL from the usual 0.03.
  const float B = atom.Biso < 1.0e-5f ? 2.3687053f : atom.Biso;
  return B / Eight_Pi_Squared;
}

std::string atom_line(std::string_view label, int sfac, const std::array<float, 3>& x, float occ_crys, float U) {
  std::string s = vx::rt::fit(label, 8);
  s.append(" ").append(sfac == 0 ? std::string("   ?") : sformat_fitted("(i4)", sfac));
  for (float v : {x[0], x[1], x[2], occ_crys + 10.f, U}) s.append(sformat_fitted("(f10.5)", v));
  return s;
}

std::vector<std::string> anisotropic_atom_lines(std::string_view label, int sfac, const std::array<float, 3>& x,
                                                float occ_crys, const std::array<float, 6>& U) {
  std::string rest = "    ";
  for (std::size_t k : {1, 2, 5, 4, 3}) rest.append(sformat_fitted("(f10.5)", U[k]));
  return {atom_line(label, sfac, x, occ_crys, U[0]).append(" ="), rest};
}

std::string named_after(std::string_view input_name, std::string_view input_type, std::string_view ending,
                        std::string_view fixed_name) {
  const std::string input = vx::rt::trim(vx::rt::adjustl(input_name));
  if (input.empty()) return std::string(fixed_name);
  const std::string name = Tabrix_File_Names::derived_name(
      input, Tabrix_File_Names::Point::First, std::string("_").append(vx::rt::trim(input_type)).append(ending));
  return name.empty() ? std::string(fixed_name) : name;
}

bool create_INS_file(std::string_view input_name, std::string_view input_type) {
  Tabrix_Debug::trace_routine("create_INS_file");
  const CD::Crystal_Data& d = CD::crystal_data;
  const std::string input = vx::rt::trim(vx::rt::adjustl(input_name));
  const std::string name = input == "tabrix.ins" ? input : named_after(input, input_type, ".INS", "tabrix.ins");
  const CS::Space_Group* group =
      Tabrix_Space_Group::set_current_space_group() ? &Tabrix_Space_Group::current_space_group : nullptr;

  std::vector<std::string> lines;
  lines.push_back(std::string("TITL ").append(vx::rt::trim(d.job_title)));
  lines.push_back(CELL_line(d.wavelength, current_cell_parameters()));
  // Without species from the file, its sites give them, with their contents per cell.
  const bool from_sites = d.species.empty();
  const std::vector<CD::Species> species = from_sites ? species_of_sites(d, group) : d.species;
  // The Z the density uses: the file's or the one its sites tell. Contents taken from the sites are one formula
  // unit, the cell's. Where none of these gives one, the single formula unit kept for the other files is no Z to
  // hand SHELXL: the line is left out, as with no Z at all.
  if (d.Z_defined && !d.Z_supposed) {
    lines.push_back(ZERR_line(d.Z_unit, current_cell_esd()));
  } else if (from_sites && !species.empty()) {
    lines.push_back(ZERR_line(1.f, current_cell_esd()));
  }
  if (group != nullptr) {
    lines.push_back(LATT_line(Tabrix_Operator_Listing::get_SHELX_nlatt(*group)));
    for (const std::string& l : SYMM_lines(*group)) lines.push_back(l);
  }
  // A content below 0 comes of an occupancy no site has: SHELXL would be handed a cell with less than nothing.
  for (const CD::Atom& a : d.atoms) {
    if (a.occupancy < 0.f) {
      Tabrix_Screen::write_info("");
      Tabrix_Screen::write_info(std::string("   >> ").append(name).append(" is not created: the occupancy ")
                                    .append(vx::rt::trim(vx::rt::adjustl(sformat_fitted("(f10.5)", a.occupancy))))
                                    .append(" of atom ").append(vx::rt::trim(a.label)).append(" is no site's."));
      Tabrix_Screen::write_info("");
      return false;
    }
  }
  for (const std::string& card : species_lines(species))
    for (const std::string& l : continued_card(card)) lines.push_back(l);
  for (const char* l : {"ACTA", "BOND $H", "WPDB -2", "L.S. 4", "WGHT 0.2", "FVAR 0.1"}) lines.emplace_back(l);
  // SHELX reads four characters of an atom's name: longer labels are cut, and made unique within the four.
  std::vector<std::string> labels;
  for (const CD::Atom& a : d.atoms) labels.push_back(vx::rt::trim(a.label).substr(0, 4));
  Tabrix_SHELX_Reader::make_unique_SHELX_labels(labels);
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < d.atoms.size(); ++i) {
    const CD::Atom& a = d.atoms[i];
    if (labels[i] != vx::rt::trim(a.label))
      notes.push_back(std::string("   >> Atom ").append(vx::rt::trim(a.label)).append(" is written as ").append(labels[i])
                          .append(": SHELX reads four characters of a name."));
    // An isotropic U below 0 is no atom's (and SHELXL would take it for a riding code): it starts from 0.03.
    if (!a.aniso && a.Biso < 0.f)
      notes.push_back(std::string("   >> Atom ").append(vx::rt::trim(a.label)).append(": its Uiso ")
                          .append(vx::rt::trim(vx::rt::adjustl(sformat_fitted("(f10.5)", a.Biso / Eight_Pi_Squared))))
                          .append(" is no atom's; SHELXL starts it from 0.03."));
    int sfac = 0;
    get_SFAC_index(from_sites ? Tabrix_Chemistry::site_element(a) : a.type, species, sfac);
    if (a.aniso) {
      for (std::string& l : anisotropic_atom_lines(labels[i], sfac, a.coord, occupancy_crys(a, group), a.Uaniso))
        lines.push_back(std::move(l));
    } else {
      lines.push_back(atom_line(labels[i], sfac, a.coord, occupancy_crys(a, group), U_iso(a)));
    }
  }
  lines.emplace_back("HKLF  4");
  lines.emplace_back("END");
  if (!Tabrix_Screen::write_result_file(name, lines)) return false;
  if (!notes.empty()) Tabrix_Screen::write_info("");
  for (const std::string& note : notes) Tabrix_Screen::write_info(note);
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(std::string("   >> ").append(name).append(" file has been created."));
  Tabrix_Screen::write_info("");
  return true;
}

void run_create_INS() {
  const Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::input_files;
  const bool cif = f.cif_file_read && !vx::rt::trim(f.cif_file_name).empty();
  const bool pcr = f.pcr_file_read && !vx::rt::trim(f.pcr_file_name).empty();
  if (cif) create_INS_file(f.cif_file_name, "CIF");
  if (pcr) create_INS_file(f.pcr_file_name, "PCR");
  if (!cif && !pcr) create_INS_file("tabrix.ins", "");
}

}  // namespace Tabrix_INS_Writer
