// One entry for reading a structure file, at the prompt or in a batch, whatever its format.
#include "app/keywords/Tabrix_Structure_Inputs.hpp"

#include <functional>
#include <string>
#include <vector>

#include "cif_writers/Tabrix_Cell_Files.hpp"
#include "cif_writers/Tabrix_INS_Writer.hpp"
#include "cif_writers/Tabrix_PCR_Writer.hpp"
#include "cif_writers/Tabrix_QVL_TIDY_Files.hpp"
#include "cif_writers/Tabrix_SVZ_Writer.hpp"
#include "cif_writers/Tabrix_Structure_CIF.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "help/Tabrix_Author_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "physdata/Tabrix_Reflection_List.hpp"
#include "readers/Tabrix_CIF_Archive_Reader.hpp"
#include "readers/Tabrix_CIF_Input.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_PCR_CEL_Readers.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes

namespace Tabrix_Structure_Inputs {

namespace {

namespace CD = Tabrix_Crystal_Data::Keyword_Writes;

// The batch run reads the structure file again for the steps that need it there: its READ_ request and name.
void read_again(std::string_view request, std::string_view name) {
  Tabrix_Request_Keywords::add_request(request);
  Tabrix_Output_Requests::set_input_file_name(request, vx::rt::trim(name));
}

// The cell files of the settings, each after asking for the structure file again; a CIF gives the CaRIne file
// first.
void cell_file_steps(bool ACE_first, const std::function<void()>& again) {
  const Tabrix_Settings::Command_Line_Create& c = Tabrix_Settings::settings.command_line_create;
  for (const bool ACE : {ACE_first, !ACE_first}) {
    if (!(ACE ? c.ACE : c.CEL)) continue;
    again();
    if (ACE) {
      Tabrix_Cell_Files::CREATE_ACE_FROM_CIF();
    } else {
      Tabrix_Cell_Files::CREATE_CEL_FROM_CIF();
    }
  }
}

void symmetry_follow_up() {
  if (!CD::crystal_data.space_group_defined || !Tabrix_Space_Group::set_current_space_group()) return;
  if (Tabrix_Space_Group::current_space_group.Number == 0) return;
  Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  if (!CD::crystal_data.symmetry_operators.empty()) Tabrix_Operator_Listing::decode_sym_op();
}

}  // namespace

void check_CIF_input(std::string_view name) {
  if (Tabrix_CIF_Output::check_CIF_input_file(name)) Tabrix_Author_Blocks::write_CIF_author(Tabrix_CIF_Output::CIF_channel);
}

bool read_CIF_with_archive_fields(std::string_view name, bool archive_check) {
  const std::string file = vx::rt::trim(name);
  if (archive_check) check_CIF_input(file);
  if (!Tabrix_CIF_Input::READ_CIF_INPUT_FILE(file, "?")) return false;
  Tabrix_CIF_Archive_Reader::read_CIF_archive_fields(file);
  return true;
}

void read_CIF_keyword(std::string_view name, bool at_prompt) {
  const std::string formula_before = CD::crystal_data.molecule_formula;
  CD::crystal_data.molecule_formula = '?';
  if (!read_CIF_with_archive_fields(name, true)) {
    CD::crystal_data.molecule_formula = formula_before;
    return;
  }
  // A CIF without a formula keeps the one known before, and its chemistry is not worked out again.
  if (vx::rt::trim(CD::crystal_data.molecule_formula) == "?") {
    CD::crystal_data.molecule_formula = formula_before;
  } else {
    Tabrix_Chemistry::atomic_identification();
    Tabrix_Argument_Parsers::set_cell_content_string();
    Tabrix_Chemistry::molecular_weight();
    Tabrix_Chemistry::density_calculation();
  }
  symmetry_follow_up();
  if (at_prompt && Tabrix_Settings::switches.create_CIF_PYMOL) Tabrix_Structure_CIF::write_CIF_PYMOL_file(name, "cif");
}

void output_steps(std::string_view name, std::string_view kind, bool cif) {
  const Tabrix_Settings::Command_Line_Create& c = Tabrix_Settings::settings.command_line_create;
  const Tabrix_Settings::Command_Line_Switches& s = Tabrix_Settings::switches;
  // The writers name their files from the structure file noted last and its kind.
  if (c.QVL) Tabrix_QVL_TIDY_Files::create_QVL_file(name, kind);
  if (cif && c.INS) Tabrix_INS_Writer::create_INS_file(name, kind);
  if (cif && c.PCR) Tabrix_PCR_Writer::create_PCR_file(name, kind);
  if (c.SVZ) Tabrix_SVZ_Writer::create_svz_file(name, kind);
  if (s.create_CIF_PYMOL) Tabrix_Structure_CIF::write_CIF_PYMOL_file(name, kind);
  if (cif) {
    const auto again = [name] { read_again("READ_CIF", name); };
    cell_file_steps(true, again);
    if (s.create_PAT_PRF) {
      again();
      Tabrix_Reflection_List::run_pattern_simulation();
    }
    return;
  }
  // A SHELX file: the cell files, the control file and the pattern, each with the file to be read again.
  const auto again = [name] { read_again("READ_INS", name); };
  cell_file_steps(false, again);
  if (c.PCR) {
    again();
    Tabrix_PCR_Writer::create_PCR_file(name, kind);
  }
  if (s.create_PAT_PRF) {
    again();
    Tabrix_Reflection_List::run_pattern_simulation();
  }
}

bool conversion_stops_run() {
  const Tabrix_Settings::Command_Line_Create& c = Tabrix_Settings::settings.command_line_create;
  return c.ACE || c.CEL || c.QVL || c.SVZ || c.CIF_PYMOL || c.PCR || c.PAT_PRF || Tabrix_Settings::switches.create_PAT_PRF;
}

bool CIF_input_file(std::string_view name) {
  Tabrix_Debug::trace_routine("CIF_input_file");
  const std::string file = vx::rt::trim(name);
  if (!read_CIF_with_archive_fields(file, false)) return false;
  // The written files are named after the file as given, with its own extension for a kind.
  Tabrix_Input_Files::note_structure_file(file, "cif");
  output_steps(file, "cif", true);
  if (conversion_stops_run()) Tabrix_Screen::end_program(0);
  return true;
}

bool SHELX_input_file(std::string_view name, std::string_view kind) {
  Tabrix_Debug::trace_routine("SHELX_input_file");
  const std::string file = vx::rt::trim(name);
  if (!Tabrix_SHELX_Reader::read_INS_input_file(file, "ALL", kind)) return false;
  Tabrix_Request_Keywords::read_input_file_keywords();
  output_steps(file, kind, false);
  if (conversion_stops_run()) Tabrix_Screen::end_program(0);
  return true;
}

bool PCR_input_file(std::string_view name) {
  Tabrix_Debug::trace_routine("PCR_input_file");
  const std::string file = vx::rt::trim(name);
  std::vector<std::string> lines;
  if (!Tabrix_PCR_CEL_Readers::read_text_lines(file, lines)) {
    Tabrix_Screen::test_file_exist(file, "out");
    return false;
  }
  if (!Tabrix_PCR_CEL_Readers::read_PCR_input_file(lines, file)) return false;
  Tabrix_Input_Files::note_structure_file(file, "pcr");
  // A control file gives the keyword, scene and cell files only, and the run goes on.
  const Tabrix_Settings::Command_Line_Create& c = Tabrix_Settings::settings.command_line_create;
  if (c.QVL) Tabrix_QVL_TIDY_Files::create_QVL_file(file, "pcr");
  if (c.SVZ) Tabrix_SVZ_Writer::create_svz_file(file, "pcr");
  cell_file_steps(false, [&file] { read_again("READ_PCR", file); });
  return true;
}

}  // namespace Tabrix_Structure_Inputs
