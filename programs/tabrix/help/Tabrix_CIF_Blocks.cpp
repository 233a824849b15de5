// The CIF blocks the calculations add, each written where its values are known.
#include "help/Tabrix_CIF_Blocks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "Staged_Output.hpp"
#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_CIF_Blocks_readers.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

// Writes the named blocks of a CIF, from symmetry and atoms to device, absorption and reflection
// data. write_CIF_file checks that a file is open, offers the name to write_cell_block and then to
// write_block, which picks the function that writes the lines. These functions read the crystal
// data, the device settings, the reflection arrays and the shared CIF_block_values. The setters
// near the end fill part of that record, so a calculation has to call them before its block is
// written. Many unknown values come out as "?", which a CIF reader takes as unknown.
Tabrix_CIF_Blocks::CIF_Blocks_Variables& Tabrix_CIF_Blocks::CIF_Blocks_Access::values() {
  return CIF_Blocks_Store::Values;
}

namespace {
auto& V = Tabrix_CIF_Blocks::CIF_Blocks_Access::values();
}  // namespace

namespace Tabrix_CIF_Blocks {

namespace {

using Tabrix_CIF_Output::CIF_fixed;
using Tabrix_CIF_Output::CIF_item;
using Tabrix_CIF_Output::write_CIF_line;
using Tabrix_CIF_Output::write_CIF_section_title;

void line(std::string_view text) { write_CIF_line(text); }

std::string trim(std::string_view s) { return vx::rt::trim(s); }

// Looks at the first character only: "?" marks an unknown value. A text of blanks counts as set,
// so a caller that must exclude it tests the trimmed text as well.
bool is_set(std::string_view text) { return !text.empty() && text.front() != '?'; }


// The width goes into a Fortran edit descriptor: w = 6 makes "(i6)", so 42 is written
// right-justified in six columns.
std::string integer(int value, int w) {
  return vx::rt::sformat(std::string("(i").append(std::to_string(w)).append(")"), value);
}

// A label whole, trimmed, and at least 4 columns wide, so that the atom, anisotropic and geometry rows of one atom
// keep the same name.
std::string label(std::string_view text) {
  std::string s = trim(text);
  if (s.size() < 4) s.append(4 - s.size(), ' ');
  return s;
}

// Exactly four columns, unlike label, which lets a long name grow: "Cu" becomes "Cu" and two
// blanks, and a fifth character is cut. The columns after it therefore depend on the label's
// length alone.
std::string type4(std::string_view text) {
  std::string s = trim(text).substr(0, 4);
  s.append(4 - s.size(), ' ');
  return s;
}

// The current space group, built from the SPACE_GROUP symbol; number 0 when there is none.
const ORVL_Crystallographic_Symmetry::Space_Group& current_group() {
  // The group and the symbol it was built for are kept between calls, since several blocks ask for
  // the same group. The reference returned is to this one object, whose contents change at a later
  // call if the symbol has changed.
  static ORVL_Crystallographic_Symmetry::Space_Group group;
  static std::string built_for;
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  const std::string symbol = d.space_group_defined ? trim(d.current_space_group_symbol) : std::string();
  // Rebuilds when the symbol differs from the last one tried; the second test clears a group that
  // is still numbered although no symbol is defined. built_for is also set for a symbol that
  // fails, so that symbol is not tried again until another has taken its place.
  if (symbol != built_for || (symbol.empty() && group.Number != 0)) {
    ORVL_Crystallographic_Symmetry::Reset_Space_Group(group);
    built_for = symbol;
    if (!symbol.empty()) {
      // The error flag is shared with the library's other users. Without this reset an earlier
      // error would make a good symbol look refused.
      ORVL_Crystallographic_Symmetry::Reset_Symmetry_Error();
      ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, group);
      // A refused symbol may leave the group half filled; resetting it gives callers the number 0
      // that they test for.
      if (ORVL_Crystallographic_Symmetry::Symmetry_Error) ORVL_Crystallographic_Symmetry::Reset_Space_Group(group);
    }
  }
  return group;
}

// Texts "-x", "y+1/2" and "-z" give "-x, y+1/2, -z". The blanks mean that callers have to quote
// the result.
std::string operator_xyz(const Tabrix_Crystal_Data::Symmetry_Operator& op) {
  return trim(op.text[0]).append(", ").append(trim(op.text[1])).append(", ").append(trim(op.text[2]));
}

// Writes the group's names, then its operators as a one-column loop. Their source depends on the
// run: an archive run prefers the operators kept in operator_store, another run takes those of the
// group, and without a group the SYMM list is used.
void space_group() {
  const auto& g = current_group();
  // With no group m is 0, so the archive branch below writes the loop header and no operator.
  const int m = g.Number != 0 ? g.Multiplicity : 0;
  line("");
  if (g.Number != 0) {
    line(CIF_item("_space_group_crystal_system", 41).append(vx::rt::lower(trim(g.Crystal_System.str()))));
    line(std::string("_space_group_name_H-M_alt                '").append(trim(g.HM_Symbol.str())).append("'"));
    line(std::string("_space_group_name_Hall                   '")
             .append(trim(vx::rt::adjustl(g.Hall_Symbol.str())))
             .append("'"));
    line(CIF_item("_space_group_IT_number", 41).append(integer(g.Number, 3)));
  } else {
    line("_space_group_crystal_system              '?'");
    line("_space_group_name_H-M_alt                '?'");
    line("_space_group_name_Hall                   '?'");
    line("_space_group_IT_number                   '?'");
  }
  line("loop_");
  line("  _space_group_symop_operation_xyz");
  const auto& store = Tabrix_CIF_Archive_Fields::CIF_archive_fields.operator_store;
  if (Tabrix_CIF_Output::create_archive_run) {
    for (int i = 1; i <= m; ++i) {
      // Operators are numbered from 1 and the store from 0. A position beyond the store's end
      // reads as "?", like an entry that is itself unknown, and the group's own operator of the
      // same number then fills the gap. The conditional makes a temporary string, which lives as
      // long as the reference s.
      const std::string& s = i <= static_cast<int>(store.size()) ? store[static_cast<std::size_t>(i - 1)] : "?";
      // A stored text is written as it stands, with whatever quotes it carries; the group's text
      // gets its quotes here.
      line(is_set(s) ? trim(s) : std::string("'").append(trim(g.Operator_Texts(i).str())).append("'"));
    }
  } else if (g.Number != 0) {
    for (int i = 1; i <= m; ++i) line(std::string("'").append(trim(g.Operator_Texts(i).str())).append("'"));
  } else {
    for (const auto& op : Tabrix_Crystal_Data::crystal_data.symmetry_operators) {
      line(std::string("'").append(operator_xyz(op)).append("'"));
    }
  }
  line("");
}

// The same information as space_group under the older _symmetry_ names, with a number before each
// operator. The priority is the reverse: a SYMM list wins here even when the group is known.
void space_group_pymol() {
  const auto& g = current_group();
  if (g.Number != 0) {
    line(CIF_item("_symmetry_cell_setting", 41).append(vx::rt::lower(trim(g.Crystal_System.str()))));
    line(std::string("_symmetry_space_group_name_H-M          '").append(trim(g.HM_Symbol.str())).append("'"));
    line(std::string("_symmetry_space_group_name_Hall         '").append(trim(g.Hall_Symbol.str())).append("'"));
    line(CIF_item("_symmetry_Int_Tables_number", 41).append(integer(g.Number, 3)));
  } else {
    line("_symmetry_cell_setting                   '?'");
    line("_symmetry_space_group_name_H-M           '?'");
    line("_symmetry_space_group_name_Hall          '?'");
    line("_symmetry_Int_Tables_number              '?'");
  }
  line("loop_");
  line("_symmetry_equiv_pos_site_id");
  line("_symmetry_equiv_pos_as_xyz");
  // Without SYMM operators the group's own are written; the SYMM list stays as it is, empty. The operator is quoted:
  // its blanks would otherwise split it into three values of the loop.
  const auto& ops = Tabrix_Crystal_Data::crystal_data.symmetry_operators;
  if (!ops.empty()) {
    for (std::size_t i = 0; i < ops.size(); ++i) {
      line(std::to_string(i + 1).append(" '").append(operator_xyz(ops[i])).append("'"));
    }
  } else if (g.Number != 0) {
    for (int i = 1; i <= g.Multiplicity; ++i) {
      std::string t;
      for (char c : trim(g.Operator_Texts(i).str())) {
        t.push_back(c);
        // Adds a blank after each comma, so "x,y,z" becomes "x, y, z", the form operator_xyz gives
        // to the SYMM operators.
        if (c == ',') t.push_back(' ');
      }
      line(std::to_string(i).append(" '").append(t).append("'"));
    }
  }
}

// The system and the group symbol are tested separately, so either may appear alone. The closing
// empty line is written even when both are unknown.
void crystal_system() {
  const CIF_Block_Values& v = V.CIF_block_values;
  if (is_set(v.P4P_crystal_system)) {
    line("");
    line(std::string("_symmetry_cell_setting                  '").append(trim(v.P4P_crystal_system)).append("'"));
  }
  if (is_set(v.P4P_space_group)) {
    line(std::string("_symmetry_space_group_name_H-M          '").append(trim(v.P4P_space_group)).append("'"));
  }
  line("");
}

void chemical_2() {
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  if (is_set(d.molecule_name)) {
    line("");
    line(std::string("_chemical_name_common                  '").append(trim(d.molecule_name)).append("'"));
  }
  // Leading blanks go to the end, where the trimming drops them.
  line(std::string("_chemical_formula_sum                  '").append(trim(vx::rt::adjustl(d.molecule_formula))).append("'"));
  // The formula decides, not the weight: while the formula is unknown, "?" is written whatever
  // number formula_weight holds.
  if (!is_set(d.molecule_formula)) {
    line("_chemical_formula_weight                ?");
  } else {
    line(CIF_item("_chemical_formula_weight", 40).append(CIF_fixed(V.CIF_block_values.formula_weight, 8, 2)));
  }
  write_CIF_line(" ", true);
}

// Writes the texts stored in the record, F(000) included. The F000 block writes F000_value
// instead; the two have separate setters, and setting one leaves the other as it was.
void crystal_density() {
  const CIF_Block_Values& v = V.CIF_block_values;
  const auto whole = [](const std::string& t) { return vx::rt::fit(t, 32); };
  line(CIF_item("_exptl_crystal_density_meas", 38).append(whole(v.density_meas_text)));
  line(CIF_item("_exptl_crystal_density_diffrn", 38).append(whole(v.density_diffrn_text)));
  line(CIF_item("_exptl_crystal_density_method", 38).append(whole(v.density_method_text)));
  line(CIF_item("_exptl_crystal_F_000", 38).append(whole(v.F000_text)));
  line("_exptl_special_details");
  line(";");
  write_CIF_line(" ?", true);
  line(";");
}

float U_iso(const Tabrix_Crystal_Data::Atom& a) {
  constexpr float eight_pi2 = 78.956835f;  // 8 pi^2: B = 8 pi^2 U
  // An anisotropic atom gets the plain mean of U11, U22 and U33: 0.02, 0.03 and 0.04 give 0.03,
  // and its Biso is not looked at. An isotropic atom with Biso 0.5 gives 0.5 / 78.956835, written
  // as 0.00633.
  if (a.aniso) return (a.Uaniso[0] + a.Uaniso[1] + a.Uaniso[2]) / 3.f;
  return a.Biso / eight_pi2;
}

// The order of these names is the order in which atom_rows puts its values: label, type, three
// coordinates, U, ADP type, occupancy. A column added here needs its value there.
void atoms_header_loop() {
  line("loop_");
  for (const char* n : {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                        "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_adp_type",
                        "_atom_site_occupancy"}) {
    line(std::string("   ").append(n));
  }
}

void atom_rows() {
  for (const auto& a : Tabrix_Crystal_Data::crystal_data.atoms) {
    std::string row = label(a.label).append(" ").append(type4(a.type)).append(" ");
    for (float x : a.coord) row.append(CIF_fixed(x, 9, 5));
    // The blanks around the ADP type belong to the text; they separate it from the numbers on both
    // sides.
    row.append(CIF_fixed(U_iso(a), 9, 5)).append(a.aniso ? " Uani " : " Uiso ");
    line(row.append(CIF_fixed(a.occupancy, 8, 5)));
  }
}

void atoms_aniso_header() {
  write_CIF_line(" ", true);
  line("loop_");
  for (const char* n : {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                        "_atom_site_aniso_U_33", "_atom_site_aniso_U_23", "_atom_site_aniso_U_13",
                        "_atom_site_aniso_U_12"}) {
    line(std::string("     ").append(n));
  }
}

void atoms_aniso() {
  for (const auto& a : Tabrix_Crystal_Data::crystal_data.atoms) {
    const auto& u = a.Uaniso;  // U11, U22, U33, U12, U13, U23
    std::string row = label(a.label);
    // The header asks for U23, U13, U12 after the diagonal terms, while the atom stores U12, U13,
    // U23. Reading positions 5, 4, 3 turns them round; a plain 0 to 5 would put U12 under the name
    // of U23 without any error.
    for (int i : {0, 1, 2, 5, 4, 3}) row.append(CIF_fixed(u[static_cast<std::size_t>(i)], 10, 5));
    line(row);
  }
}

// A header and rows in one block, cut down to label, type and coordinates. Labels and types go
// through the same helpers as in atom_rows, so an atom has the same name in both.
void atoms_pymol() {
  line("loop_");
  for (const char* n : {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                        "_atom_site_fract_z"}) {
    line(n);
  }
  for (const auto& a : Tabrix_Crystal_Data::crystal_data.atoms) {
    std::string row = label(a.label).append(" ").append(type4(a.type)).append(" ");
    for (float x : a.coord) row.append(CIF_fixed(x, 9, 5));
    line(row);
  }
}

void refinement_info() {
  // The two ";" entries open and close a text field and must stay in column one. F^2^ is the CIF
  // markup for a superscript, to be kept as typed.
  write_CIF_section_title("REFINEMENT INFORMATION");
  for (const char* l :
       {"_refine_special_details", ";", "Refinement of F^2^ against ALL reflections.  The weighted R-factor wR and",
        "goodness of fit S are based on F^2^, conventional R-factors R are based",
        "on F, with F set to zero for negative F^2^. The threshold expression of",
        "F^2^ > 2sigma(F^2^) is used only for calculating R-factors(gt) etc. and is",
        "not relevant to the choice of reflections for refinement.  R-factors based",
        "on F^2^ are statistically about twice as large as those based on F, and R-",
        "factors based on ALL data will be even larger.", ";", "_refine_ls_structure_factor_coef        Fsqd",
        "_refine_ls_matrix_type                  full", "_refine_ls_weighting_scheme             calc"}) {
    line(l);
  }
}

void molecular_geometry() {
  write_CIF_section_title("MOLECULAR GEOMETRY");
  for (const char* l :
       {"_geom_special_details", ";", " All esds (except the esd in the dihedral angle between two l.s. planes)",
        " are estimated using the full covariance matrix.  The cell esds are taken",
        " into account individually in the estimation of esds in distances, angles",
        " and torsion angles; correlations between esds in cell parameters are only",
        " used when they are defined by crystal symmetry.  An approximate (isotropic)",
        " treatment of cell esds is used for estimating esds involving l.s. planes.", ";"}) {
    line(l);
  }
}

// ---- experiment blocks

void absorption() {
  // A text takes precedence over the number. The item is defined in mm^-1 and the factor 0.1
  // converts from cm^-1, so set_absorption_mu expects cm^-1: 12.5 is written as 1.250. Zero, a
  // negative value or a NaN ends as "?".
  const CIF_Block_Values& v = V.CIF_block_values;
  write_CIF_section_title("ABSORPTION CORRECTION");
  if (is_set(v.absorption_mu_text)) {
    line(CIF_item("_exptl_absorpt_coefficient_mu", 54).append(trim(v.absorption_mu_text)));
  } else if (v.absorption_mu > 0.f) {
    line(CIF_item("_exptl_absorpt_coefficient_mu", 54).append(CIF_fixed(0.1f * v.absorption_mu, 7, 3)));
  } else {
    line("_exptl_absorpt_coefficient_mu                        ?");
  }
}

void tmin() {
  const CIF_Block_Values& v = V.CIF_block_values;
  // Written as a negation so that a NaN also gives "?". This test comes first, so transmission_min
  // must be positive even where the value written is worked out from the maximum and the ratio.
  if (!(v.transmission_min > 0.f)) {
    line("_exptl_absorpt_correction_T_min                      ?");
    return;
  }
  float t = v.transmission_min;
  if (v.archive_cif_argument) {
    // With an archive argument and both values known, the minimum is the maximum times the SADABS
    // ratio: 0.9 and 0.8 give 0.720. If either is missing, the stored minimum is scaled instead:
    // 0.8 gives 0.788. Without the argument the stored minimum is written unchanged.
    t = v.transmission_max > 0.f && v.sadabs_ratio > 0.f ? v.transmission_max * v.sadabs_ratio
                                                          : 0.985f * v.transmission_min;
  }
  line(CIF_item("_exptl_absorpt_correction_T_min", 54).append(CIF_fixed(t, 7, 3)));
}

void tmax() {
  const CIF_Block_Values& v = V.CIF_block_values;
  if (v.transmission_max > 0.f) {
    line(CIF_item("_exptl_absorpt_correction_T_max", 54).append(CIF_fixed(v.transmission_max, 7, 3)));
  } else {
    line("_exptl_absorpt_correction_T_max                      ?");
  }
  // An archive run gets the value alone; the remarks below are for the reader of a working file.
  if (Tabrix_CIF_Output::create_archive_run) return;
  // At most one remark is written, and the ratio line has priority over the transmission line.
  // Both remarks consist of lines starting with "#", comments to a CIF reader.
  if (is_set(v.sadabs_ratio_line)) {
    line("");
    for (const char* l : {"#----------------------------- Remark ---------------------------------#",
                          "# Tmax and Tmin values correspond to EXPECTED values calculated        #",
                          "# from crystal size. In the case of absorption correction performed    #",
                          "# with SADABS program, Tmax should be given as Tmax_expected and       #",
                          "# and Tmin = Tmax * 'relative-correction-factor'.                      #",
                          "# SADABS output:                                                       #"}) {
      line(l);
    }
    line(std::string("# ").append(trim(v.sadabs_ratio_line)).append("         #"));
    line("#----------------------------------------------------------------------#");
  } else if (is_set(v.sadabs_transmission_line) && !trim(v.sadabs_transmission_line).empty()) {
    line("");
    line("#------------------------------- Remark -------------------------------------#");
    line("# SADABS output:                                                             #");
    line(std::string("# ").append(trim(v.sadabs_transmission_line)).append("                #"));
    line("# The ratio of these values is more reliable than their absolute values!     #");
    line("#----------------------------------------------------------------------------#");
  }
}

void squeeze() {
  write_CIF_section_title("SQUEEZE RESULTS");
  const auto& s = V.CIF_block_values.squeeze_lines;
  // Starts at the second line, so the first stored one is not written. An empty list gives the
  // section title alone.
  for (std::size_t i = 1; i < s.size(); ++i) line(s[i]);
}

std::string device(int field) { return trim(Tabrix_Settings::device.texts[field]); }

// Writes one item per pair, the second member being an index into the device texts. The values are
// written as the settings hold them, without added quotes, so a value with blanks needs its quotes
// in the setting.
void device_items(std::size_t width, std::initializer_list<std::pair<const char*, int>> items) {
  for (const auto& [name, field] : items) line(CIF_item(name, width).append(device(field)));
}

using F = Tabrix_Settings::CIF_Field;

void datacol() {
  write_CIF_section_title("DATA COLLECTION");
  device_items(39, {{"_diffrn_measurement_device_type", F::MEASUREMENT_device_type},
                    {"_diffrn_measurement_method", F::MEASUREMENT_method},
                    {"_diffrn_detector", F::MEASUREMENT_detector}});
}

void computer_programs() {
  write_CIF_section_title("COMPUTER PROGRAMS USED");
  // These three items are also written by apex, xcalibur and eval_programs. A CIF data block may
  // hold an item once, so outside an archive run they are left to those blocks.
  if (Tabrix_CIF_Output::create_archive_run) {
    device_items(33, {{"_computing_data_collection", F::COMPUTING_data_collection},
                      {"_computing_cell_refinement", F::COMPUTING_cell_refinement},
                      {"_computing_data_reduction", F::COMPUTING_data_reduction}});
  }
  // Unlike the items written by device_items, this one gets its quotes here, as does the
  // publication material below; the setting itself should hold none.
  line(std::string("_computing_structure_solution    '").append(device(F::COMPUTING_structure_solution)).append("'"));
  device_items(33, {{"_computing_structure_refinement", F::COMPUTING_structure_refinement},
                    {"_computing_molecular_graphics", F::COMPUTING_molecular_graphics}});
  line(std::string("_computing_publication_material  '")
           .append(device(F::COMPUTING_publication_material_2))
           .append("'"));
}

void x2s() {
  write_CIF_section_title("DATA COLLECTION");
  device_items(35, {{"_diffrn_measurement_device_type", F::MEASUREMENT_device_type},
                    {"_diffrn_measurement_method", F::MEASUREMENT_method},
                    {"_diffrn_detector", F::MEASUREMENT_detector},
                    {"_diffrn_detector_area_resol_mean", F::DIFFRACTION_detector_area}});
}

void apex() {
  write_CIF_section_title("DATA COLLECTION");
  device_items(35, {{"_diffrn_measurement_device_type", F::MEASUREMENT_device_type},
                    {"_diffrn_measurement_method", F::MEASUREMENT_method},
                    {"_diffrn_detector", F::MEASUREMENT_detector},
                    {"_diffrn_radiation_wavelength", F::RADIATION_wavelength},
                    {"_diffrn_radiation_type", F::RADIATION_type},
                    {"_diffrn_radiation_probe", F::RADIATION_probe},
                    {"_diffrn_radiation_source", F::RADIATION_source},
                    {"_diffrn_radiation_monochromator", F::RADIATION_monochromator}});
  write_CIF_section_title("COMPUTER PROGRAMS USED");
  device_items(33, {{"_computing_data_collection", F::COMPUTING_data_collection},
                    {"_computing_cell_refinement", F::COMPUTING_cell_refinement},
                    {"_computing_data_reduction", F::COMPUTING_data_reduction}});
}

void kccd() {
  write_CIF_section_title("DATA COLLECTION");
  device_items(39, {{"_diffrn_source", F::DIFFRACTION_source},
                    {"_diffrn_radiation_wavelength", F::RADIATION_wavelength},
                    {"_diffrn_radiation_type", F::RADIATION_type},
                    {"_diffrn_radiation_probe", F::RADIATION_probe},
                    {"_diffrn_radiation_source", F::RADIATION_source},
                    {"_diffrn_radiation_monochromator", F::RADIATION_monochromator},
                    {"_diffrn_detector", F::MEASUREMENT_detector},
                    {"_diffrn_detector_area_resol_mean", F::DIFFRACTION_detector_area},
                    {"_diffrn_measurement_device", F::MEASUREMENT_device},
                    {"_diffrn_measurement_device_type", F::MEASUREMENT_device_type},
                    {"_diffrn_measurement_method", F::MEASUREMENT_method}});
}

void xcalibur() {
  write_CIF_section_title("DATA COLLECTION");
  for (const auto& [name, field] : {std::pair<const char*, int>{"_diffrn_measurement_device_type", F::MEASUREMENT_device_type},
                                    {"_diffrn_measurement_method", F::MEASUREMENT_method},
                                    {"_diffrn_detector", F::MEASUREMENT_detector},
                                    {"_diffrn_detector_area_resol_mean", F::DIFFRACTION_detector_area}}) {
    // Name and value go out in two calls, the name first. CIF accepts any white space between
    // them, a line end included, but nothing else may be written in between.
    write_CIF_line(CIF_item(name, 35), true);
    line(device(field));
  }
  write_CIF_section_title("COMPUTER PROGRAMS USED");
  for (const auto& [name, field] : {std::pair<const char*, int>{"_computing_data_collection", F::COMPUTING_data_collection},
                                    {"_computing_cell_refinement", F::COMPUTING_cell_refinement},
                                    {"_computing_data_reduction", F::COMPUTING_data_reduction}}) {
    write_CIF_line(CIF_item(name, 32), true);
    line(std::string(10, ' ').append(device(field)));
  }
}

void eval_programs() {
  write_CIF_section_title("COMPUTER PROGRAMS USED");
  device_items(31, {{"_computing_data_collection", F::COMPUTING_data_collection},
                    {"_computing_cell_refinement", F::COMPUTING_cell_refinement},
                    {"_computing_data_reduction", F::COMPUTING_data_reduction}});
}

// The reflection count is set apart from the arrays, so it is limited to the shortest of h, k and
// l, and a negative count becomes 0. With a count of 500 and 480 values of k the result is 480.
// The loops from 1 to n rely on this to stay within the arrays.
int stored_reflections() {
  const auto& a = Tabrix_Data_Stores::HKL_arrays;
  return std::clamp(V.CIF_block_values.reflection_count, 0,
                    std::min({a.h.size(), a.k.size(), a.l.size()}));
}

void data_limits() {
  const int n = stored_reflections();
  const auto& a = Tabrix_Data_Stores::HKL_arrays;
  line("");
  line(CIF_item("_diffrn_reflns_number", 40).append(integer(n, 6)));
  const char* names[6] = {"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
                          "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max"};
  const vx::rt::Vec<int>* index[3] = {&a.h, &a.k, &a.l};
  // An empty store has no limits: "?" rather than the integer extremes.
  for (int j = 0; j < 3; ++j) {
    if (n < 1) {
      line(CIF_item(names[2 * j], 40).append("     ?"));
      line(CIF_item(names[2 * j + 1], 40).append("     ?"));
      continue;
    }
    // Both limits start from the first reflection, which the test on n above guarantees to exist.
    // Indices 3, -2, 5 give -2 and 5, written under names[2 * j] and names[2 * j + 1].
    int lo = (*index[j])(1), hi = lo;
    for (int i = 2; i <= n; ++i) {
      lo = std::min(lo, (*index[j])(i));
      hi = std::max(hi, (*index[j])(i));
    }
    line(CIF_item(names[2 * j], 40).append(integer(lo, 6)));
    line(CIF_item(names[2 * j + 1], 40).append(integer(hi, 6)));
  }
  // Theta depends on the cell and the wavelength, so without both of them the two items are left
  // out altogether.
  if (Tabrix_Unit_Cell::cell_record.cell_known && Tabrix_Crystal_Data::crystal_data.wavelength_defined) {
    // Fewer angles than reflections would give the limits of a part of the data, so "?" is written
    // instead.
    if (n < 1 || a.Theta_hkl.size() < n) {
      line(CIF_item("_diffrn_reflns_theta_min", 40).append("     ?"));
      line(CIF_item("_diffrn_reflns_theta_max", 40).append("     ?"));
      return;
    }
    float lo = a.Theta_hkl(1), hi = lo;
    for (int i = 2; i <= n; ++i) {
      lo = std::min(lo, a.Theta_hkl(i));
      hi = std::max(hi, a.Theta_hkl(i));
    }
    line(CIF_item("_diffrn_reflns_theta_min", 40).append(CIF_fixed(lo, 6, 2)));
    line(CIF_item("_diffrn_reflns_theta_max", 40).append(CIF_fixed(hi, 6, 2)));
  }
}

void hkl_data() {
  write_CIF_section_title("HKL DATA");
  for (const char* l : {"loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
                        "_refln_F_squared_sigma", "_refln_scale_group_code"}) {
    line(l);
  }
  const auto& a = Tabrix_Data_Stores::HKL_arrays;
  // stored_reflections checks h, k and l only; the row also needs an intensity, a sigma and a
  // code, so the shortest of these arrays limits the loop too.
  const int n = std::min({stored_reflections(), a.F2.size(), a.sig_F2.size(), a.code.size()});
  for (int i = 1; i <= n; ++i) {
    // The fields after h are one column wider than their usual contents: an index such as -100
    // still has a blank before it in five columns. Without that blank two values would run
    // together and the loop would lose its count.
    line(integer(a.h(i), 4)
             .append(integer(a.k(i), 5))
             .append(integer(a.l(i), 5))
             .append(CIF_fixed(a.F2(i), 9, 2))
             .append(CIF_fixed(a.sig_F2(i), 9, 2))
             .append(integer(a.code(i), 5)));
  }
}

void p4p() {
  // Written through its work file, put under its name by its writer once whole.
  if (const vx::rt::IoStatus st = Tabrix_CIF_Output::open_channel_file("P4P.cif"); !st.ok()) {
    Tabrix_Screen::write_info(std::string(" => P4P.cif cannot be created (").append(Staged_Output::Cause(st))
                                 .append("). Program will be stopped."));
    // The return after end_program keeps the header from being written on a channel that did not
    // open, should the call come back.
    Tabrix_Screen::end_program(1);
    return;
  }
  // Filled again here, so the block does not depend on the banner having been printed earlier. The
  // whole array is then written; the slots after the fifth are empty and come out as blank lines.
  Tabrix_Banner::set_CIF_header_lines();
  for (const auto& l : Tabrix_Banner::CIF_header_lines) line(l.trimmed());
  line("");
  line("data_P4P");
  line("");
}

void matrix_saint() {
  write_CIF_section_title("ORIENTATION MATRIX");
  line("_diffrn_orient_matrix_type   'by SAINT Bruker-AXS'");
  // Runs down the columns: 11, 21, 31, then 12, and so on. The name and the element use the same i
  // and j, so the order of writing does not affect the meaning.
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i) {
      const std::string name = std::string("_diffrn_orient_matrix_UB_").append(std::to_string(i)).append(std::to_string(j));
      line(CIF_item(name, 29).append(CIF_fixed(Tabrix_Unit_Cell::cell_record.UB_matrix(i, j), 10, 7)));
    }
  }
  line("");
}

}  // namespace

// Puts the whole record back to its defaults, the texts and lines included. It belongs before the
// setters of a new calculation; called after them it would discard their values.
void reset_CIF_block_values() { V.CIF_block_values = CIF_Block_Values{}; }

void set_formula_weight(float weight) { V.CIF_block_values.formula_weight = weight; }

void set_density_diffrn_text(std::string_view text) { V.CIF_block_values.density_diffrn_text = text; }

void set_F000_text(std::string_view text) { V.CIF_block_values.F000_text = text; }

void set_F000_value(float F000) { V.CIF_block_values.F000_value = F000; }

// Takes the list over and replaces the previous one. DIST_values writes these lines as they stand,
// so each must already hold the five values that the DIST header names, in that order.
void set_bond_lines(std::vector<std::string> lines) { V.CIF_block_values.bond_lines = std::move(lines); }

void set_absorption_mu(float mu) { V.CIF_block_values.absorption_mu = mu; }

// Zero or a negative value for either limit makes its item "?". tmin may also use the maximum, so
// set both before writing TMIN.
void set_transmission_range(float t_min, float t_max) {
  V.CIF_block_values.transmission_min = t_min;
  V.CIF_block_values.transmission_max = t_max;
}

// The count is checked against the arrays when a block is written, not here, so it may be set
// before they are filled.
void set_reflection_count(int count) { V.CIF_block_values.reflection_count = count; }

// Picks the block by its exact name, capitals included, after trailing blanks are dropped. The
// result says whether the name is known, not whether values were found: a known block with nothing
// to write still returns true, and write_CIF_file then adds no empty line.
bool write_block(std::string_view name) {
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  const Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::device;
  const std::string n = trim(name);
  if (n == "CIF_THMIN,THMAX") {
    line(CIF_item("_cell_measurement_reflns_used", 39).append(integer(dev.cell_measurement_reflns_used, 6)));
    line(CIF_item("_cell_measurement_theta_min", 39).append(CIF_fixed(dev.cell_measurement_theta_min, 6, 2)));
    line(CIF_item("_cell_measurement_theta_max", 39).append(CIF_fixed(dev.cell_measurement_theta_max, 6, 2)));
  } else if (n == "CELL_WAVE") {
    // The wavelength of the cell measurement comes from the device settings; WAVE below writes the
    // one of the crystal data. They are separate values and may differ.
    line(CIF_item("_cell_measurement_wavelength", 40).append(CIF_fixed(dev.cell_measurement_wavelength, 10, 5)));
  } else if (n == "WAVE") {
    line(CIF_item("_diffrn_radiation_wavelength", 40).append(CIF_fixed(d.wavelength, 10, 5)));
  } else if (n == "ZUNIT") {
    line(CIF_item("_cell_formula_units_Z", 41).append(CIF_fixed(d.Z_unit, 4, 1)));
  } else if (n == "SPACE_GROUP") {
    space_group();
  } else if (n == "SPACE_GROUP_PYMOL") {
    space_group_pymol();
  } else if (n == "CRYSTAL_SYSTEM") {
    crystal_system();
  } else if (n == "CHEMICAL_INFORMATION") {
    write_CIF_section_title("CHEMICAL_INFORMATION");
  } else if (n == "CHEMICAL_2") {
    chemical_2();
  } else if (n == "CRYSTAL_DENSITY") {
    crystal_density();
  } else if (n == "F000") {
    line(CIF_item("_exptl_crystal_F_000", 46).append(CIF_fixed(V.CIF_block_values.F000_value, 8, 1)));
  } else if (n == "ATOMS_HEADER") {
    write_CIF_section_title("ATOMIC TYPES, COORDINATES AND THERMAL PARAMETERS");
  } else if (n == "ATOMS_HEADER_LOOP") {
    atoms_header_loop();
  } else if (n == "ATOM") {
    atom_rows();
  } else if (n == "ATOMS_ANISO_HEADER") {
    atoms_aniso_header();
  } else if (n == "ATOMS_ANISO") {
    atoms_aniso();
  } else if (n == "ATOMS_PYMOL") {
    atoms_pymol();
  } else if (n == "DIST") {
    // Opens the loop only. DIST_values has to follow directly, as any other item in between would
    // end the loop before its rows.
    for (const char* l : {"", "loop_", "_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2",
                          "_geom_bond_distance", "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"}) {
      line(l);
    }
  } else if (n == "DIST_values") {
    for (const std::string& l : V.CIF_block_values.bond_lines) line(l);
  } else if (n == "ANG") {
    for (const char* l : {"", "loop_", "_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                          "_geom_angle_atom_site_label_3", "_geom_angle", "_geom_angle_site_symmetry_1",
                          "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"}) {
      line(l);
    }
  } else if (n == "REFINEMENT_INFO") {
    refinement_info();
  } else if (n == "MOLECULAR_GEOMETRY") {
    molecular_geometry();
  } else if (n == "ABSORPTION") {
    absorption();
  } else if (n == "TMIN") {
    tmin();
  } else if (n == "TMAX") {
    tmax();
  } else if (n == "SADABS") {
    for (const std::string& l : dev.SADABS_absorption_text) line(l);
  } else if (n == "ABS_CRYSALIS") {
    for (const std::string& l : dev.CrysAlisPro_absorption_text) line(l);
  } else if (n == "SQUEEZE") {
    squeeze();
  } else if (n == "DATACOL") {
    datacol();
  } else if (n == "COMPUTER_PROGRAMS") {
    computer_programs();
  } else if (n == "X2S") {
    x2s();
  } else if (n == "APEX" || n == "D8V") {
    apex();
  } else if (n == "KCCD") {
    kccd();
  } else if (n == "XCALIBUR" || n == "SUPERNOVA") {
    xcalibur();
  } else if (n == "EVAL_PROGRAMS" || n == "DENZO_PROGRAMS") {
    eval_programs();
  } else if (n == "DATA_LIMITS") {
    data_limits();
  } else if (n == "HKL_DATA") {
    hkl_data();
  } else if (n == "P4P") {
    p4p();
  } else if (n == "MATRIX_SAINT") {
    matrix_saint();
  } else {
    return false;
  }
  return true;
}

void write_CIF_file(std::string_view block) {
  const std::string name = trim(block);
  // P4P opens the channel on a file of its own (the opening first ends what tabrix.cif holds); every other block
  // needs a file open there.
  if (Tabrix_CIF_Output::CIF_channel <= 0 && name != "P4P") return;
  Tabrix_Debug::trace_routine(std::string("write_CIF_file (").append(name).append(")"));
  // The cell writer is asked first, and write_block is tried only if it declines, so a name known
  // to both would be handled by the first. A name known to neither leaves an empty line and no
  // error.
  if (!Tabrix_CIF_Output::write_cell_block(name) && !write_block(name)) line("");
}

}  // namespace Tabrix_CIF_Blocks
