#include "readers/Tabrix_Structure_Inputs.hpp"

#include <string>

#include "geometry/Tabrix_Chemistry.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Batch.hpp"
#include "keywords/Tabrix_Crystal_Data.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "physdata/Tabrix_Reflection_List.hpp"
#include "readers/Tabrix_CIF_Archive_Reader.hpp"
#include "readers/Tabrix_CIF_Input.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "rt/text.hpp"
#include "shell/Tabrix_Debug.hpp"
#include "shell/Tabrix_Settings.hpp"
#include "shell/Tabrix_Shell.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "symmetry/Tabrix_Space_Group.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"

namespace Tabrix_Structure_Inputs {

namespace {

namespace CD = Tabrix_Crystal_Data;

// A writer another part of the calculator provides: its place in the order, refused while it is not built.
void writer_step(std::string_view what, std::string_view request) {
  Tabrix_Shell::not_available(std::string(what).append(" (").append(request).append(")"));
}

// The batch run reads the structure again for the steps that need it there.
void request_READ_CIF(std::string_view name) {
  Tabrix_Batch::keyword_requests.emplace("READ_CIF");
  Tabrix_Output_Requests::output_requests.CIF_input_name = vx::rt::trim(name);
}

void symmetry_follow_up() {
  if (!CD::crystal_data.space_group_defined || !Tabrix_Space_Group::set_current_space_group()) return;
  if (Tabrix_Space_Group::current_space_group.Number == 0) return;
  Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  if (!CD::crystal_data.symmetry_operators.empty()) Tabrix_Operator_Listing::decode_sym_op();
}

}  // namespace

bool read_CIF_with_archive_fields(std::string_view name, bool archive_check) {
  const std::string file = vx::rt::trim(name);
  if (archive_check) Tabrix_CIF_Output::check_CIF_input_file(file);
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
  if (at_prompt && Tabrix_Shell::switches.create_CIF_PYMOL) writer_step("the PyMOL CIF of a structure file", "PYMOL");
}

void output_steps(std::string_view name, std::string_view kind, bool cif) {
  const Tabrix_Settings::Command_Line_Create& c = Tabrix_Settings::settings.command_line_create;
  const Tabrix_Shell::Command_Line_Switches& s = Tabrix_Shell::switches;
  // The writers name their files from the structure file noted last and its kind.
  (void)kind;
  if (c.QVL) writer_step("the keyword file from a structure file", "CREATE_QVL");
  if (cif && c.INS) writer_step("the SHELX input file from a structure file", "CREATE_INS");
  if (cif && c.PCR) writer_step("the FullProf input file from a structure file", "CREATE_PCR");
  if (c.SVZ) writer_step("the viewer file from a structure file", "CREATE_SVZ");
  if (s.create_CIF_PYMOL) writer_step("the PyMOL CIF of a structure file", "PYMOL");
  if (cif) {
    if (c.ACE) {
      request_READ_CIF(name);
      writer_step("the CaRIne file from a CIF", "CREATE_ACE");
    }
    if (c.CEL) {
      request_READ_CIF(name);
      writer_step("the PowderCell file from a CIF", "CREATE_CEL");
    }
    if (s.create_PAT_PRF) {
      request_READ_CIF(name);
      Tabrix_Reflection_List::run_pattern_simulation();
    }
    return;
  }
  // A SHELX file: the cell files, the control file and the pattern, each with the file to be read again.
  const auto again = [name] {
    Tabrix_Batch::keyword_requests.emplace("READ_INS");
    Tabrix_Output_Requests::output_requests.INS_input_name = vx::rt::trim(name);
  };
  if (c.CEL) {
    again();
    writer_step("the PowderCell file from a structure file", "CREATE_CEL");
  }
  if (c.ACE) {
    again();
    writer_step("the CaRIne file from a structure file", "CREATE_ACE");
  }
  if (c.PCR) {
    again();
    writer_step("the FullProf input file from a structure file", "CREATE_PCR");
  }
  if (s.create_PAT_PRF) {
    again();
    Tabrix_Reflection_List::run_pattern_simulation();
  }
}

bool conversion_stops_run() {
  const Tabrix_Settings::Command_Line_Create& c = Tabrix_Settings::settings.command_line_create;
  return c.ACE || c.CEL || c.QVL || c.SVZ || c.CIF_PYMOL || c.PCR || c.PAT_PRF || Tabrix_Shell::switches.create_PAT_PRF;
}

void CIF_input_file(std::string_view name) {
  Tabrix_Debug::trace_routine("CIF_input_file");
  const std::string file = vx::rt::trim(name);
  if (!read_CIF_with_archive_fields(file, false)) return;
  // The written files are named after the file as given, with its own extension for a kind.
  Tabrix_Input_Files::note_structure_file(file, "cif");
  output_steps(file, "cif", true);
  if (conversion_stops_run()) Tabrix_Shell::end_program(0);
}

}  // namespace Tabrix_Structure_Inputs
