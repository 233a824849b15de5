// Completes the refinement suite's archive CIF with what the calculator knows, leaving its own items untouched.
#include "app/shell/Tabrix_Archive_Completion.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cif_writers/Tabrix_Archive_Assembly.hpp"
#include "cif_writers/Tabrix_Archive_Geometry.hpp"
#include "cif_writers/Tabrix_Archive_Loop_Handlers.hpp"
#include "cif_writers/Tabrix_Archive_Loops.hpp"
#include "help/Tabrix_Author_Blocks.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_CIF_Archive_Fields_readers.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "readers/Tabrix_CIF_Archive_Reader.hpp"
#include "readers/Tabrix_CIF_Loops.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_Squeeze_Results.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Archive_Fields::Archive_Writes {
// A reference, not a copy: what pre_scan and hydrogen_facts store through AF lands in the shared
// archive fields, and rules reads the same record back while it writes the lines.
static auto& CIF_archive_fields = Archive_Reader_Access::CIF_archive_fields();
}  // namespace Tabrix_CIF_Archive_Fields::Archive_Writes

namespace AF = Tabrix_CIF_Archive_Fields::Archive_Writes;

namespace Tabrix_Archive_Completion {

namespace {

namespace LH = Tabrix_Archive_Loop_Handlers;
using Lines = std::vector<std::string>;
using Tabrix_Screen::write_info;
using vx::rt::trim;

// One "#", 76 dashes and one "#" make 78 columns, the width that framed gives its lines, so
// separators and framed texts close in the same column.
const std::string Separator_Line = std::string("#").append(76, '-').append("#");

bool contains(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// adjustl moves the text to the left edge, then trim cuts the end. The tests on a first character
// rely on it, since the lines of a CIF may be indented.
std::string adjusted(std::string_view s) { return trim(vx::rt::adjustl(s)); }

// Pads but never cuts: a text already as long as width comes back with no blank after it, so width
// must exceed the item's length where a value is appended. "_diffrn_detector" (16 characters) at
// width 40 gets 24 blanks.
std::string padded(std::string_view item, std::size_t width) {
  std::string s(item);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// A frame line: the text, then its closing "#" in column 78 (right after a text too long for that).
std::string framed(std::string text) {
  if (text.size() < 77) text.append(77 - text.size(), ' ');
  return text.append("#");
}

// Front and back are tested apart, each for either quote mark, and the second emptiness test
// covers a text that was a single quote mark.
std::string unquoted(std::string v) {
  v = adjusted(v);
  if (!v.empty() && (v.front() == '\'' || v.front() == '"')) v.erase(0, 1);
  if (!v.empty() && (v.back() == '\'' || v.back() == '"')) v.pop_back();
  return v;
}

// Where the value of the item on line k ends: k itself when the value is on its line; else its next line, or
// the closing ";" of the text field that follows. The value's text goes to value.
std::size_t value_end(const Lines& lines, std::size_t k, std::string_view item, std::string& value) {
  const std::string& l = lines[k];
  // The item must stand on line k, as the callers make sure first: the rest is cut right behind
  // the place where find meets it.
  const std::string rest = adjusted(l.substr(l.find(item) + item.size()));
  // The last line of the file has no next line to look at, so there even an empty rest is the
  // answer.
  if (!rest.empty() || k + 1 >= lines.size()) {
    value = rest;
    return k;
  }
  const std::string next = adjusted(lines[k + 1]);
  if (next.empty() || next.front() != ';') {
    // An item line or a loop keyword is no value: the item has none.
    if (next.empty() || next.front() == '_' || next.rfind("loop_", 0) == 0 || next.rfind("data_", 0) == 0) {
      value.clear();
      return k;
    }
    value = next;
    return k + 1;
  }
  // Text behind the opening ";" counts as the first part and blank lines are passed over. With
  // ";", "C6 H6", a blank line, "O2" and ";" on lines k + 1 to k + 5, the value is "C6 H6 O2" and
  // k + 5 is returned.
  std::string joined = adjusted(next.substr(1));
  std::size_t j = k + 2;
  for (; j < lines.size() && adjusted(lines[j]).rfind(';', 0) != 0; ++j) {
    const std::string part = adjusted(lines[j]);
    if (part.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += part;
  }
  value = joined;
  // An unterminated text field ends with the file.
  return std::min(j, lines.size() - 1);
}

// Blank, or beginning with "?", the CIF mark for an unknown value; a "." does not count as unset.
bool unset(std::string_view text) {
  const std::string t = adjusted(text);
  return t.empty() || t.front() == '?';
}

bool is_data_line(std::string_view line) { return vx::rt::adjustl(line).rfind("data_", 0) == 0; }

// The hydrogen facts of the atom-site rows.
void hydrogen_facts(const Lines& lines, Archive_Facts& f) {
  const Tabrix_CIF_Loops::Atom_Site_Columns& c = Tabrix_CIF_Loops::atom_site_columns;
  // Without atom-site columns no row is read: hydrogen stays false and the treatment keeps its
  // earlier value.
  if (c.loop_line + c.item_count <= 0 || c.item_count == 0) return;
  std::string& treatment = AF::CIF_archive_fields.hydrogen_treatment;
  // The sum is the index of the first row behind the item lines: loop_line 10 with 5 items starts
  // the scan at index 15. A blank line, an item name or the next loop_ or data_ ends the rows.
  for (std::size_t i = static_cast<std::size_t>(c.loop_line + c.item_count); i < lines.size(); ++i) {
    const std::string a = adjusted(lines[i]);
    if (a.empty() || a.front() == '_' || a.rfind("loop_", 0) == 0 || a.rfind("data_", 0) == 0) break;
    const std::vector<std::string> fields = Tabrix_Archive_Loops::split_loop_row(a);
    // Columns count from 1. A column of 0 or a row with too few fields gives an empty text instead
    // of a read past the end.
    const auto field = [&fields](int column) {
      return column > 0 && static_cast<std::size_t>(column) <= fields.size()
                 ? fields[static_cast<std::size_t>(column - 1)].substr(0, 16)
                 : std::string();
    };
    if (trim(field(c.type_symbol)) != "H") continue;
    f.hydrogen = true;
    // One hydrogen whose flag does not begin with "c" is enough for "mixed", and no later row
    // takes it back. An absent flag column reads as empty and has the same effect.
    if (field(c.calc_flag).rfind('c', 0) != 0) treatment = "mixed";
  }
}

// One copy of the archive in progress: run walks the input by index, rules decides what becomes of
// each line, and the block methods append to out. facts, columns and structure must be filled
// before run, as complete_archive_lines does. input and tabrix_cif are references, so both vectors
// must outlive the object.
struct Completion {
  const Lines& input;
  const Lines& tabrix_cif;
  Archive_Facts facts;
  LH::Atom_Site_Columns columns;
  Tabrix_Archive_Geometry::Structure structure;
  Lines out;
  // Where the last absorption block taken from tabrix_cif ended; a later search goes on from there
  // and does not give the same block again.
  std::size_t tabrix_cursor = 0;
  // Set while the absorption block is copied, so it can hold back only a correction type that
  // follows the coefficient in the archive.
  bool absorption_type_supplied = false;
  // Stays "?" until header fills it; rules and run both test this mark to know whether the header
  // was written.
  std::string sample = "?";

  Completion(const Lines& in, const Lines& tabrix) : input(in), tabrix_cif(tabrix) {}

  // Cuts trailing blanks. Lines that must keep theirs, such as the single blank after the symmetry
  // loop, are pushed to out directly.
  void put(std::string_view l) { out.push_back(trim(l)); }

  // Takes the place of the archive's first data_ line. The sample ID and the date come from the
  // current folder; the ID in capitals becomes the block name, and the date line is left out when
  // the folder gives none.
  void header() {
    const std::string folder = Tabrix_Outside_Programs::get_current_folder();
    sample = Tabrix_Outside_Programs::get_sample_ID_from_folder(folder);
    const std::string date = Tabrix_Archive_Assembly::experiment_date_text(folder);
    put(Separator_Line);
    put(framed(std::string("#  CIF file completed and formatted by TABRIX (")
                   .append(trim(Tabrix_Screen::program_version))
                   .append(")")));
    if (!date.empty()) put(framed(std::string("#  Date of diffraction experiment : ").append(date)));
    put(Separator_Line);
    put("");
    put(Separator_Line);
    put(Separator_Line);
    put("");
    put(std::string("data_").append(vx::rt::upper(sample)));
    Tabrix_Input_Files::set_sample_ID(sample);
  }

  void symmetry_loop() {
    const auto& g = Tabrix_Space_Group::current_space_group;
    put("loop_");
    put("_space_group_symop_operation_xyz");
    // The operators are numbered from 1. The quotes keep an operator text that contains blanks a
    // single CIF value.
    for (int i = 1; i <= g.Multiplicity; ++i) put(std::string("'").append(trim(g.Operator_Texts(i).view())).append("'"));
    out.emplace_back(" ");
  }

  // False when the calculator's output has no absorption block to give.
  bool absorption_block() {
    std::size_t k = tabrix_cursor;
    while (k < tabrix_cif.size() && !contains(tabrix_cif[k], "_exptl_absorpt_coefficient_mu")) ++k;
    if (k == tabrix_cif.size()) return false;
    // Copies from the coefficient line up to the next line starting with "#----------". That line
    // is not copied, and the cursor is left on it, or at the end of the lines.
    for (; k < tabrix_cif.size() && tabrix_cif[k].rfind("#----------", 0) != 0; ++k) {
      if (contains(tabrix_cif[k], "_exptl_absorpt_correction_type")) absorption_type_supplied = true;
      put(tabrix_cif[k]);
    }
    tabrix_cursor = k;
    return true;
  }

  void squeeze_block() {
    put("");
    put(Separator_Line);
    put("#                   SQUEEZE RESULTS                                          #");
    put(Separator_Line);
    put("");
    const Lines& s = Tabrix_CIF_Blocks::CIF_block_values.squeeze_lines;
    // Element 0 of squeeze_lines is passed over, so with one element or none only the heading is
    // written.
    for (std::size_t i = 1; i < s.size(); ++i) put(s[i]);
  }

  void device_lines() {
    namespace S = Tabrix_Settings;
    const S::Device_Settings& d = S::device;
    std::vector<std::pair<const char*, S::CIF_Field>> items;
    // The first group with a device flag on gives the items: APEX or X2S goes before KCCD, and
    // KCCD before the D8 devices. With none on, the list stays empty and nothing is written.
    if (d.APEX || d.X2S) {
      items = {{"_diffrn_measurement_device_type", S::MEASUREMENT_device_type},
               {"_diffrn_measurement_method", S::MEASUREMENT_method},
               {"_diffrn_detector", S::MEASUREMENT_detector}};
    } else if (d.KCCD) {
      items = {{"_diffrn_source", S::DIFFRACTION_source},
               {"_diffrn_detector", S::MEASUREMENT_detector},
               {"_diffrn_detector_area_resol_mean", S::DIFFRACTION_detector_area},
               {"_diffrn_measurement_device", S::MEASUREMENT_device},
               {"_diffrn_measurement_device_type", S::MEASUREMENT_device_type},
               {"_diffrn_measurement_method", S::MEASUREMENT_method}};
    } else if (d.D8_VENTURE || d.D8V_CU || d.D8V_MO) {
      items = {{"_diffrn_measurement_device_type", S::MEASUREMENT_device_type},
               {"_diffrn_measurement_method", S::MEASUREMENT_method},
               {"_diffrn_detector", S::MEASUREMENT_detector},
               {"_diffrn_radiation_source", S::RADIATION_source},
               {"_diffrn_radiation_monochromator", S::RADIATION_monochromator}};
    }
    for (const auto& [item, field] : items) put(padded(item, 40).append(trim(d.texts[field])));
  }

  void SHELX_file(const std::string& path, const std::string& file, const char* item, const char* kind) {
    write_info("");
    write_info(std::string("   ... Include ").append(path).append(" SHELXL file."));
    write_info("");
    put(item);
    put(";");
    put(std::string(" .").append(kind).append(" SHELXL file: ").append(file));
    put(std::string(65, '.'));
    // Read as binary and stripped of a final carriage return, so a file with Windows line ends
    // gives the same lines as one without.
    std::ifstream in(vx::rt::native(path), std::ios::binary);
    std::string l;
    while (std::getline(in, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      put(l);
    }
    put(";");
    put(std::string("# End of ").append(kind).append(" file"));
  }

  void SHELX_embedding() {
    std::string name, folder;
    Tabrix_Outside_Programs::read_WinGX_ini(name, folder);
    // No project name, or "?" in its place, means that there is nothing to embed.
    if (name.empty() || name.front() == '?') return;
    // The folder and the name are joined as the system joins paths, whichever separator the folder uses.
    const std::string base = vx::rt::native(trim(folder).append("/").append(trim(name)));
    const std::string res = base + ".res";
    if (!Tabrix_Screen::test_file_exist(res, "out")) return;
    SHELX_file(res, trim(name) + ".res", "_iucr_refine_instructions_details", "res");
    // Reached only when the .res file exists, so the reflections are not embedded without the
    // instructions.
    if (Tabrix_Settings::switches.include_HKL_file) {
      const std::string hkl = base + ".hkl";
      if (Tabrix_Screen::test_file_exist(hkl, "out")) {
        put("");
        SHELX_file(hkl, trim(name) + ".hkl", "_iucr_refine_reflections_details", "hkl");
      }
    }
    put(Separator_Line);
  }

  // Rules 3 and 4: the item with the value of the pre-scan; an old value on the lines after it is consumed.
  std::size_t formula_line(std::size_t k, std::string_view item, const std::string& value) {
    std::string old;
    // The old value is read only to learn where it ends. Returning that index makes run pass over
    // a value on the next line or in a text field, which would otherwise be copied behind the new
    // one.
    const std::size_t last = value_end(input, k, item, old);
    put(padded(item, 40).append("'").append(value).append("'"));
    return last;
  }

  // The rules of one line; the index of the last input line it consumed.
  std::size_t rules(std::size_t k) {
    namespace S = Tabrix_Settings;
    // The tests below are made in order and the first that returns settles the line, so moving one
    // can change the result. A line that none of them takes is copied at the end.
    const std::string& l = input[k];
    const Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& f = AF::CIF_archive_fields;
    const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
    // The author lines go right behind this line, and only when the input has no AUTHORS DETAILS
    // section. The publication text needs the deposition switch as well as its own.
    if (!facts.authors_section && contains(l, "#  CIF files read  :")) {
      put(l);
      if (sw.CIF_deposition) {
        for (const std::string& a : Tabrix_Author_Blocks::CIF_author_lines()) out.push_back(a);
        if (sw.CIF_publication_text) {
          for (const std::string& a : Tabrix_Author_Blocks::CIF_text_lines()) out.push_back(a);
        }
      }
      return k;
    }
    if (is_data_line(l) && sample == "?") {
      header();
      return k;
    }
    if (contains(l, "_chemical_formula_moiety")) return formula_line(k, "_chemical_formula_moiety", f.chemical_formula_moiety);
    if (contains(l, "_chemical_formula_sum")) return formula_line(k, "_chemical_formula_sum", f.formula_sum);
    // No return here: the symmetry loop goes in ahead of the cell, and the cell line itself goes
    // on through the rules below.
    if (contains(l, "_cell_length_a") && !facts.symmetry_loop) symmetry_loop();
    if (contains(l, "_exptl_absorpt_coefficient_mu") && !facts.process_details) {
      // Without a block to put in its place the archive keeps its own coefficient.
      if (!absorption_block()) put(l);
      return k;
    }
    if (contains(l, "_exptl_absorpt_correction_type")) {
      // The type stays unless the block taken from the calculator's output gave it: the archive keeps one.
      if (!absorption_type_supplied) put(l);
      // The squeeze results are tied to this line whether or not the type itself was copied, and
      // are added only when the archive has no such section yet.
      if (!facts.squeeze_section && Tabrix_Squeeze_Results::squeeze_found) squeeze_block();
      return k;
    }
    if (contains(l, "_atom_sites_solution_hydrogens") && !facts.hydrogen) return k;
    if (contains(l, "_refine_ls_hydrogen_treatment")) {
      // With an H row the treatment comes from the shared field, not from the archive's line;
      // without one the item is dropped.
      if (facts.hydrogen) put(padded("_refine_ls_hydrogen_treatment", 40).append(trim(f.hydrogen_treatment)));
      return k;
    }
    const S::Device_Settings& d = S::device;
    // The device lines go in ahead of the temperature, and only for an archive without a device
    // type, since an item may stand only once in a CIF data block.
    if (contains(l, "_diffrn_ambient_temperature") && !facts.device_type) {
      device_lines();
      put(l);
      return k;
    }
    if (contains(l, "_diffrn_radiation_monochromator") && d.D8_VENTURE) return k;
    // A device without a text for the solution program leaves the archive's own.
    if (contains(l, "_computing_structure_solution") && !unset(d.texts[S::COMPUTING_structure_solution])) {
      put(padded("_computing_structure_solution", 40).append(trim(d.texts[S::COMPUTING_structure_solution])));
      return k;
    }
    if (contains(l, "_computing_publication_material")) {
      out.push_back(padded("_computing_publication_material", 41));
      put(";");
      put(std::string(10, ' ').append(trim(d.texts[S::COMPUTING_publication_material])));
      put(std::string(10, ' ').append(trim(d.texts[S::COMPUTING_publication_material_2])));
      put(";");
      std::string old;
      // With the item alone on its line, the old value stands on the lines after it and is passed
      // over too; otherwise this line is all there is to replace.
      return adjusted(l) == "_computing_publication_material" ? value_end(input, k, "_computing_publication_material", old)
                                                              : k;
    }
    if (contains(l, "_refine_diff_density_rms")) {
      put(l);
      put("");
      if (S::settings.include_RES_file) SHELX_embedding();
      return k;
    }
    if (const std::optional<LH::Loop_Handler> h = LH::handler_for(l)) {
      std::size_t next = k + 1;
      LH::handle_loop(*h, l, input, next, columns, out, &structure);
      // The empty line that ended the loop is copied after the handler's own; any other line goes through the
      // rules as a line of its own.
      if (next < input.size() && adjusted(input[next]).empty()) {
        put(input[next]);
        return next;
      }
      // The ++k of run then lands on the line that the handler left: with next at 40, 39 is
      // returned and the copy goes on at 40.
      return next - 1;
    }
    put(l);
    return k;
  }

  void run() {
    // rules returns the last index it consumed and the loop adds 1. A rule that returned less than
    // k would have lines handled twice.
    for (std::size_t k = 0; k < input.size(); ++k) k = rules(k);
    // The closing frame needs the ID from header, so an input without a data_ line ends with the
    // separator alone.
    if (sample != "?") {
      put(Separator_Line);
      put(framed(std::string("#===END OF CIF FILE FOR ").append(vx::rt::upper(sample))));
    }
    put(Separator_Line);
  }
};

}  // namespace

// Both the writing and remove_empty_output ask for this name, so the switch must keep its value
// while an archive is completed.
std::string completed_archive_name() {
  return Tabrix_Settings::switches.include_HKL_file ? "archive_tabrix_hkl.cif" : "archive_tabrix.cif";
}

// The first line that holds the item decides and later ones are not looked at. An item that is
// present but has no value gives an empty text, not "?".
std::string whole_item_value(const std::vector<std::string>& lines, std::string_view item) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!contains(lines[k], item)) continue;
    std::string value;
    value_end(lines, k, item, value);
    return unquoted(value);
  }
  return "?";
}

// Runs before any line is written, because rules must know at one line whether an item stands
// further down. Besides the returned facts it stores the two formulas, and "mixed" where it
// applies, in the shared archive fields, from which rules takes them.
Archive_Facts pre_scan(const std::vector<std::string>& lines) {
  Archive_Facts f;
  LH::atom_site_columns(lines);
  const auto any = [&lines](std::string_view text) {
    return std::any_of(lines.begin(), lines.end(), [text](const std::string& l) { return contains(l, text); });
  };
  f.symmetry_loop = any("_space_group_symop_operation_xyz") || any("_symmetry_equiv_pos_as_xyz");
  Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& fields = AF::CIF_archive_fields;
  fields.chemical_formula_moiety = whole_item_value(lines, "_chemical_formula_moiety");
  fields.formula_sum = whole_item_value(lines, "_chemical_formula_sum");
  hydrogen_facts(lines, f);
  f.device_type = any("_diffrn_measurement_device_type");
  f.process_details = any("_exptl_absorpt_process_details");
  f.squeeze_section = any("SQUEEZE RESULTS");
  f.authors_section = any("AUTHORS DETAILS");
  return f;
}

std::vector<std::string> complete_archive_lines(const std::vector<std::string>& input,
                                                const std::vector<std::string>& tabrix_cif) {
  Completion c(input, tabrix_cif);
  c.facts = pre_scan(input);
  c.columns = LH::atom_site_columns(input);
  // The archive the run read as its structure: its rows take the value(su) that CONN's report prints.
  c.structure = Tabrix_Archive_Geometry::current_structure(input);
  c.run();
  return c.out;
}

namespace {

// The archive check of the input made the output as an empty file: a completion that failed takes it away again.
void remove_empty_output() {
  // The error_code overloads report a failure instead of throwing. Only a file of size 0 is
  // removed, so an older completed archive with text in it stays.
  std::error_code ec;
  const std::string out = vx::rt::native(completed_archive_name());
  if (std::filesystem::is_regular_file(out, ec) && std::filesystem::file_size(out, ec) == 0 && !ec) {
    std::filesystem::remove(out, ec);
  }
}

}  // namespace

// Both files are read into memory and the completed lines are built there before the output is
// written in one call, so a missing archive never touches an older result.
bool READ_AND_MODIF_ARCHIVE(std::string_view archive_name) {
  if (Tabrix_Debug::switches.debug_level_2) Tabrix_Debug::write_debug_routine_name(2, "READ_AND_MODIF_ARCHIVE");
  std::string name = Tabrix_File_Names::resolve_file_name(archive_name);
  if (name.empty() || !Tabrix_Screen::test_file_exist(name, "out")) {
    // No file matched the name, so the test is repeated on the name as given, for its message; its
    // result is not used.
    if (name.empty()) Tabrix_Screen::test_file_exist(archive_name, "out");
    remove_empty_output();
    return false;
  }
  // The calculator's output is read whole, as it stands once its last block is written.
  Tabrix_CIF_Output::close_CIF_result_file();
  const Lines tabrix_cif = Tabrix_CIF_Loops::read_CIF_lines("tabrix.cif");
  const Lines input = Tabrix_CIF_Loops::read_CIF_lines(name);
  if (Tabrix_Screen::write_result_file(completed_archive_name(), complete_archive_lines(input, tabrix_cif))) {
    return true;
  }
  remove_empty_output();
  return false;
}

}  // namespace Tabrix_Archive_Completion
