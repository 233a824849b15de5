// The small CIFs other programs read beside a job, written from the current structure so they agree.
#include "cif_writers/Tabrix_Structure_CIF.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Staged_Output.hpp"
#include "cif_writers/Tabrix_INS_Writer.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "rt/clock.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Structure_CIF {

namespace {

namespace CD = Tabrix_Crystal_Data;
namespace CO = Tabrix_CIF_Output;
using Tabrix_Screen::write_info;
using vx::rt::sformat;
using vx::rt::trim;

// The file-name part of a name up to its first ".".
std::string stem(std::string_view name) {
  // "data/job.1.hkl" gives "job". A name without a "." is kept whole, and an empty one stays
  // empty, which data_block_code then replaces.
  const std::string part = Tabrix_File_Names::file_part(trim(vx::rt::adjustl(name)));
  return part.substr(0, part.find('.'));
}

// The stem of the structure file the last PyMOL CIF was named after.
std::string pymol_structure_stem;

// Two digits with a leading zero, so 7 becomes "07" and the parts of the time keep their width.
std::string two(int v) { return sformat("(i2.2)", v); }

// A cell parameter as a CIF value: the text an input CIF gave, else the current value with its deviation.
std::string cell_value_text(int n) {
  // n runs from 1 to 6, in the order a, b, c, alpha, beta, gamma, while the stored texts are
  // counted from 0. A text from the input CIF is preferred because it carries its deviation
  // exactly as given; one starting with "?" is an unknown value and is passed over.
  const std::string& given = CO::CIF_cell_texts[static_cast<std::size_t>(n - 1)];
  if (!trim(given).empty() && given.front() != '?') return trim(given);
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const float v[6] = {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
  std::string text = trim(vx::rt::adjustl(CO::CIF_fixed(v[n - 1], 10, CO::cell_parameter_decimals(n))));
  std::string esd = "?";
  // esd starts as "?" and keeps its meaning of "no deviation" if it still begins so after the
  // call. Otherwise it goes in brackets behind the value: 10.1234 with the deviation text 5
  // becomes 10.1234(5).
  CO::get_cell_parameter_esd_string(n, esd);
  if (esd.front() != '?') text.append("(").append(esd).append(")");
  return text;
}

}  // namespace

// A text of blanks counts as empty and the next one is tried. ("my job", "x") gives "my_job", ("",
// "x") gives "x" and two empty texts give "job", so a data line is not left without a code.
std::string data_block_code(std::string_view first, std::string_view second) {
  for (std::string_view t : {first, second}) {
    std::string code = trim(vx::rt::adjustl(t));
    if (code.empty()) continue;
    // A blank would end the code: the rest of the line would read as a value.
    std::replace_if(code.begin(), code.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
    return code;
  }
  return "job";
}

void write_CIF_PYMOL_file(std::string_view structure_file, std::string_view kind) {
  Tabrix_Debug::trace_routine("write_CIF_PYMOL_file");
  // The stem is kept before the file is written, since create_CIF_file_for_PYMOL falls back on it
  // for the data-block code when there is no sample identifier. That function can also be called
  // by itself and then uses the stem of the last structure file.
  pymol_structure_stem = stem(structure_file);
  Tabrix_Input_Files::set_PYMOL_file_name(
      Tabrix_INS_Writer::named_after(structure_file, kind, "_pml.CIF", "tabrix_pml.CIF"));
  create_CIF_file_for_PYMOL();
}

bool create_CIF_file_for_PYMOL() {
  Tabrix_Debug::trace_routine("create_CIF_file_for_PYMOL");
  const std::string name = trim(Tabrix_Input_Files::input_files.PYMOL_file_name);
  // Without a name there is nothing to write, and the CIF channel has not been touched yet, so it
  // need not be given back.
  if (name.empty()) return false;
  // The blocks write on the CIF channel: tabrix.cif gives it up meanwhile and takes it back after. The file goes
  // through its work file, so that one that cannot be written whole leaves an earlier one as it was.
  vx::rt::IoStatus st = CO::open_channel_file(name);
  const bool opened = st.ok();
  if (opened) {
    const std::string rule(55, '#');
    CO::write_CIF_line(rule);
    const std::string code = data_block_code(Tabrix_Input_Files::input_files.sample_ID, pymol_structure_stem);
    CO::write_CIF_line(std::string("data_").append(code));
    // write_CIF_file takes only the name of a block and writes to whatever file the CIF channel
    // holds, so the channel must already stand on the PyMOL file here.
    for (const char* block : {"SPACE_GROUP_PYMOL", "CELL_PARAM_ESD", "ATOMS_PYMOL"}) Tabrix_CIF_Blocks::write_CIF_file(block);
    CO::write_CIF_line("");
    CO::write_CIF_line("#END");
    CO::write_CIF_line(rule);
    // The commit replaces the status of the opening, so st ends up describing whichever step came
    // last: a failed opening or the outcome of the commit.
    st = CO::commit_channel_file();
  }
  const bool ok = st.ok();
  // Runs on success and on failure alike; otherwise later CIF output would not go back to
  // tabrix.cif. It comes before the messages but after ok has been taken from st.
  CO::return_CIF_channel();
  write_info("");
  if (ok) {
    write_info(std::string("   >> ").append(name).append(" CIF file for Pymol has been created."));
  } else {
    // The run ends with status 1.
    Tabrix_Screen::write_file_error(name, !opened, Staged_Output::Cause(st));
  }
  write_info("");
  return ok;
}

bool create_struct_CIF() {
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::device;
  // Both helpers hold references to settings that outlive this call, and they are used only inside
  // it.
  const auto text = [&](int field) { return trim(dev.texts[field]); };
  const auto item = [](std::string_view name) { return CO::CIF_item(name, 39); };
  std::vector<std::string> l;
  // With no reflection file named, the stem is empty and the line becomes data_job.
  l.push_back(std::string("data_").append(data_block_code(stem(Tabrix_Reflection_Links::reflection_file_name()))));
  l.emplace_back("_audit_creation_method                 'TABRIX routine'");
  const vx::rt::Date_Time now = vx::rt::date_and_time();
  l.push_back(std::string("_audit_creation_date  '")
                  .append(two(now.day)).append("-").append(two(now.month)).append("-")
                  .append(sformat("(i4.4)", now.year)).append("  at ").append(two(now.hour)).append(":")
                  .append(two(now.minute)).append(":").append(two(now.second)).append("'"));
  l.emplace_back("");
  l.emplace_back("loop_");
  l.emplace_back("  _atom_type_symbol");
  l.emplace_back("  _atom_type_number_in_cell");
  // These rows fill the loop opened just above, one symbol and one number for its two columns, so
  // no other item may be pushed between the header and them.
  for (const CD::Species& s : d.species) {
    l.push_back(vx::rt::fit(s.symbol, 6).append(" ").append(sformat("(i3)", static_cast<int>(std::trunc(s.cell_content)))));
  }
  const char* cell_items[6] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                               "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  // The item names and cell_value_text share the same order, with n counted from 1 in the one and
  // from 0 in the other.
  for (int n = 1; n <= 6; ++n) l.push_back(item(cell_items[n - 1]).append(cell_value_text(n)));
  l.push_back(item("_cell_formula_units_Z").append(sformat("(i4)", static_cast<int>(std::trunc(d.Z_unit)))));
  // One temperature serves two items, that of the cell measurement and, further down, that of the
  // data collection.
  const std::string temperature = trim(dev.cell_measurement_temperature);
  l.push_back(item("_cell_measurement_temperature").append(temperature));
  l.push_back(item("_cell_measurement_wavelength").append(text(Tabrix_Settings::RADIATION_wavelength)));
  l.push_back(item("_cell_measurement_reflns_used").append(sformat("(i6)", dev.cell_measurement_reflns_used)));
  l.push_back(item("_cell_measurement_theta_min").append(sformat("(f6.2)", dev.cell_measurement_theta_min)));
  l.push_back(item("_cell_measurement_theta_max").append(sformat("(f6.2)", dev.cell_measurement_theta_max)));
  l.push_back(item("_diffrn_ambient_temperature").append(temperature));
  l.push_back(item("_diffrn_radiation_probe").append(text(Tabrix_Settings::RADIATION_probe)));
  l.push_back(item("_diffrn_radiation_source").append(text(Tabrix_Settings::RADIATION_source)));
  l.push_back(item("_diffrn_radiation_monochromator").append(text(Tabrix_Settings::RADIATION_monochromator)));
  l.push_back(item("_exptl_crystal_description").append(trim(CO::crystal_description)));
  l.push_back(item("_exptl_crystal_colour").append(trim(CO::crystal_colour)));
  // A copy is sorted, so the order in which the user gave the dimensions stays untouched in the
  // crystal data.
  std::array<float, 3> size = d.crystal_size;
  std::sort(size.begin(), size.end());
  const char* size_items[3] = {"_exptl_crystal_size_max", "_exptl_crystal_size_mid", "_exptl_crystal_size_min"};
  for (int i = 0; i < 3; ++i) {
    // The sort is ascending and the items go from max to min, hence the index 2 - i: 0.10, 0.30,
    // 0.20 is sorted to 0.10, 0.20, 0.30, and i = 0 takes 0.30 as the maximum. An unknown size
    // gives "?" three times.
    l.push_back(item(size_items[i]).append(d.size_defined ? sformat("(f6.3)", size[static_cast<std::size_t>(2 - i)])
                                                          : std::string("?")));
  }
  l.emplace_back("_exptl_crystal_density_method          'not measured'");
  const std::string formula = trim(d.molecule_formula);
  // The moiety and the sum are both filled with the one formula the calculator holds.
  l.push_back(std::string("_chemical_formula_moiety               '").append(formula).append("'"));
  l.push_back(std::string("_chemical_formula_sum                  '").append(formula).append("'"));
  l.emplace_back("_chemical_compound_source              'synthesis as described'");
  // A default group stands in while none is set, so the symmetry items are written in either case.
  // It is declared outside the choice because g only refers to it.
  const ORVL_Crystallographic_Symmetry::Space_Group none;
  const ORVL_Crystallographic_Symmetry::Space_Group& g =
      Tabrix_Space_Group::set_current_space_group() ? Tabrix_Space_Group::current_space_group : none;
  l.push_back(item("_symmetry_cell_setting").append(trim(g.Crystal_System.view())));
  l.push_back(std::string("_symmetry_space_group_name_H-M        '").append(trim(g.HM_Symbol.view())).append("'"));
  l.push_back(std::string("_symmetry_space_group_name_Hall       '").append(trim(g.Hall_Symbol.view())).append("'"));
  l.push_back(item("_symmetry_Int_Tables_number").append(sformat("(i3)", g.Number)));
  using F = Tabrix_Settings::CIF_Field;
  const std::pair<const char*, F> computing[6] = {
      {"_computing_data_collection", F::COMPUTING_data_collection},
      {"_computing_cell_refinement", F::COMPUTING_cell_refinement},
      {"_computing_data_reduction", F::COMPUTING_data_reduction},
      {"_computing_structure_solution", F::COMPUTING_structure_solution},
      {"_computing_structure_refinement", F::COMPUTING_structure_refinement},
      {"_computing_molecular_graphics", F::COMPUTING_molecular_graphics}};
  for (const auto& [name, field] : computing) l.push_back(item(name).append(text(field)));
  l.push_back(std::string("_computing_publication_material        '")
                  .append(text(F::COMPUTING_publication_material_2)).append("'"));
  // Padded fields and formatted values can leave blanks at the ends of lines; they are taken off
  // in one pass just before writing.
  for (std::string& s : l) s = trim(s);
  // The success message depends on this result, so a failed write returns false without announcing
  // the file.
  if (!Tabrix_Screen::write_result_file("struct.cif", l)) return false;
  write_info("");
  write_info("   >> struct.cif file has been created");
  write_info("");
  return true;
}


}  // namespace Tabrix_Structure_CIF
