// The session at the prompt, recorded in tabrix.qvl so it can be run again as a batch.
#include "app/keywords/Tabrix_Interactive.hpp"

#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "app/keywords/Tabrix_Batch.hpp"
#include "app/keywords/Tabrix_Executor.hpp"
#include "app/keywords/Tabrix_Session_Keywords.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "cif_writers/Tabrix_Cell_Files.hpp"
#include "cif_writers/Tabrix_SVZ_Writer.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Crystal_Volume.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "physdata/Tabrix_Absorption.hpp"
#include "physdata/Tabrix_Crystal_Features.hpp"
#include "physdata/Tabrix_Radiation_Features.hpp"
#include "physdata/Tabrix_SF_HKL.hpp"
#include "readers/Tabrix_Cell_Keyword_Files.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Space_Group_Search.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"
#include "symmetry/Tabrix_Supercell.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes

// Makes the store's values writable for this file alone: the struct is declared as a member of the
// namespace and defined here, and V below binds to its reference.
struct Tabrix_Interactive::Interactive_Access {
  static constexpr Interactive_Variables& Values = Interactive_Store::Values;
};

namespace {
// Assignments to the record unit go through V, while the tests and calls below read it as plain
// record_unit.
auto& V = Tabrix_Interactive::Interactive_Access::Values;
}  // namespace

namespace Tabrix_Interactive {

namespace {

namespace KV = Tabrix_Keyword_Vocabulary;
using Tabrix_Screen::write_info;

constexpr int Keyboard_Unit = 5;
// Kept at file scope because the callback that fetches a UNIT line captures nothing and
// run_crystal_data has no unit parameter. interactive_mode sets it on entry and puts it back to 0
// on each return.
int session_file_unit = 0;  // the keyword file a file session reads, 0 at the keyboard

// With record_unit this gives three states: pending (true, unit 0), recording (false, unit above
// 0) and not recording (false, unit 0). The last one holds after a failed open or write, until
// another keyboard session begins.
bool record_pending = false;  // a keyboard session began and tabrix.qvl is opened at its first typed line

constexpr const char* Record_File = "tabrix.qvl";

// The record is opened only when a line comes, so that a session ended before any keyword neither creates nor
// empties the record left by an earlier run.
void open_record_file() {
  // A record still open from an earlier keyboard session is committed first. Otherwise its
  // positive unit would make record() go on writing there and never start a new one.
  close_record_file();
  record_pending = true;
}

// Through its work file: the earlier record is replaced only by a whole one.
bool start_record() {
  // Cleared before the open is tried, so a failure is reported once and the following lines are
  // dropped quietly instead of trying again at each line.
  record_pending = false;
  const int unit = vx::rt::free_unit();
  // A negative unit is turned into an ordinary error status, so that having no free unit and a
  // failed open share the one message below.
  const vx::rt::IoStatus st =
      unit < 0 ? vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"} : Staged_Output::Open(unit, Record_File);
  if (!st.ok()) {
    write_info(std::string(" => The record file tabrix.qvl cannot be created (").append(Staged_Output::Cause(st))
                   .append("): the typed lines are not recorded."));
    Tabrix_Screen::refuse_path();
    return false;
  }
  // Set only after a successful open: a positive record_unit means that there is a work file to
  // commit or discard.
  V.record_unit = unit;
  return true;
}

// Appends one line to the record, opening it at the first one. Nothing is written in a file
// session, since those lines already stand in a keyword file.
void record(const std::string& line) {
  if (!Tabrix_Settings::session.keyboard_mode) return;
  if (V.record_unit <= 0 && !(record_pending && start_record())) return;
  if (const vx::rt::IoStatus st = vx::rt::write_line(record_unit, vx::rt::trim(line)); st.error()) {
    write_info(std::string(" => The record file tabrix.qvl does not take the typed lines any more (")
                   .append(Staged_Output::Cause(st)).append(")."));
    Tabrix_Screen::refuse_path();
    // A record with a hole in it would not run again as the same session, so the work file is
    // discarded, not committed. The zero unit then makes later calls return at once.
    Staged_Output::Discard(record_unit, Record_File);
    V.record_unit = 0;
  }
}

void unknown(const std::string& keyword) {
  write_info("");
  write_info(std::string("  > Unknown ").append(vx::rt::trim(keyword)).append(" keyword !"));
  write_info("");
}

// CELL at the prompt: the cell is taken, then listed with everything derived from it.
void run_cell(const std::string& line) {
  namespace CD = Tabrix_Crystal_Data::Keyword_Writes;
  // When the keyword is refused the function stops here, so the derived values are not recomputed
  // and nothing is listed.
  if (!Tabrix_Cell_Keyword_Files::cell_keyword(Tabrix_Crystal_Data_Keywords::argument_words(line))) return;
  // The cell and its deviations are handed to the geometry code before the volume is asked for,
  // because the listing has to come from the new values.
  Tabrix_Cell::set_cell(CD::crystal_data.cell_parameters);
  Tabrix_Cell::set_cell_esd(CD::crystal_data.cell_parameters_esd, CD::crystal_data.cell_esd_defined);
  Tabrix_Cell::volume_calculation("out");
}

void run_write_cell(const std::string& line) {
  Tabrix_Cell_Files::run_write_cell(Tabrix_Crystal_Data_Keywords::argument_words(line));
}

// The crystal-data keywords at the prompt: the values are taken, and what the calculations would do with them
// at once is refused while those calculations are not built. False for any other keyword.
bool run_crystal_data(std::string_view name, const std::string& line) {
  namespace CD = Tabrix_Crystal_Data::Keyword_Writes;
  const std::vector<std::string> words = Tabrix_Crystal_Data_Keywords::argument_words(line);
  const CD::Crystal_Data& d = CD::crystal_data;
  if (name == "WAVE") {
    // The features are listed only for an accepted wavelength. The name counts as handled either
    // way, so the caller does not go on to report the keyword as unknown.
    if (Tabrix_Crystal_Data_Keywords::wave_keyword(words)) Tabrix_Radiation_Features::write_wave_features();
  } else if (name == "BEAM") {
    Tabrix_Crystal_Data_Keywords::beam_keyword(words);
  } else if (name == "SG") {
    if (Tabrix_Crystal_Data_Keywords::space_group_keyword(line)) {
      Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
      // The reflection count for the new group needs reflections, so it is left out until a
      // reflection file has been read.
      if (Tabrix_Reflection_Links::reflection_file_read()) Tabrix_Space_Group_Search::get_numref_SPG();
    }
  } else if (name == "SFAC" || name == "CONT" || name == "CHEM") {
    bool taken = false;
    if (name == "SFAC") {
      // SFAC needs a second line with the UNIT values. The callback supplies it from whichever
      // source the session reads: the keyword file, or a prompt at the keyboard.
      taken = Tabrix_Crystal_Data_Keywords::sfac_keyword(line, words, [] {
        if (!Tabrix_Settings::session.keyboard_mode) return Tabrix_Session_Keywords::unit_line_of_file(session_file_unit);
        write_info("");
        write_info("  > Enter UNIT values:  ");
        const std::string units = vx::rt::upper(Tabrix_Screen::read_keyboard_line());
        // Recorded as the UNIT line a keyword file needs after SFAC, so that tabrix.qvl runs again.
        record(std::string("UNIT ").append(vx::rt::trim(vx::rt::adjustl(units))));
        return units;
      });
    } else {
      taken = name == "CONT" ? Tabrix_Crystal_Data_Keywords::cont_keyword(line, words) : Tabrix_Crystal_Data_Keywords::chem_keyword(line);
    }
    // SFAC, CONT and CHEM all change the chemical content, so they share this step. It is skipped
    // when the keyword was refused, which leaves the earlier results standing.
    if (taken) Tabrix_Absorption::run_formula_chain();
  } else if (name == "ATOM") {
    Tabrix_Crystal_Data_Keywords::atom_keyword(line, words);
  } else if (name == "HKL") {
    // The flag false marks HKL and true marks SF_HKL. The indices are taken first in both cases;
    // without a known cell the spacing calculation is then passed over without a message.
    if (Tabrix_Crystal_Data_Keywords::hkl_keyword(words, false, Tabrix_Settings::session.keyboard_mode) && d.cell_defined && Tabrix_Cell::cell_known) {
      Tabrix_Reflection_Geometry::calcul_dhkl();
    }
  } else if (name == "SF_HKL") {
    if (Tabrix_Crystal_Data_Keywords::hkl_keyword(words, true, Tabrix_Settings::session.keyboard_mode) && d.cell_defined && d.space_group_defined) {
      Tabrix_SF_HKL::calcul_SFAC_hkl();
    }
  } else if (name == "QVEC") {
    Tabrix_Crystal_Data_Keywords::qvec_keyword(line, words);
  } else if (name == "SUPERCELL") {
    if (Tabrix_Crystal_Data_Keywords::supercell_keyword(words)) {
      Tabrix_Crystal_Features::write_SUPERCELL();
      Tabrix_Supercell::run_supercell();
    }
  } else if (name == "SYMM") {
    if (Tabrix_Crystal_Data_Keywords::symm_keyword(line)) Tabrix_Operator_Listing::decode_sym_op();
  } else {
    // The one false result. It tells take_keyword_line to try its remaining branches with the
    // name.
    return false;
  }
  return true;
}

// Every default again, then the settings file again; the session keeps its keyboard and its record.
void reset_session() {
  // Saved because the defaults and the settings file are applied in between; without it a RESET
  // could change where the session believes its lines come from.
  const bool keyboard = Tabrix_Settings::session.keyboard_mode;
  Tabrix_Data_Stores::deallocate_HKL_arrays();
  Tabrix_Data_Stores::deallocate_PGF_data_arrays();
  // The order matters: the defaults come first, so that whatever the settings file gives overrides
  // them.
  Tabrix_Start_Values::set_global_defaults();
  Tabrix_Start_Values::read_setting_file();
  Tabrix_Settings::set_keyboard_mode(keyboard);
  // The file may have switched the trace on.
  if (Tabrix_Debug::switches.debug_mode && Tabrix_Debug::trace_unit == 0) Tabrix_Debug::open_debug_file();
}

}  // namespace

// Cleans one typed line and says what to do with it. For example "  cell 5 6 7 ! test" loses its
// comment and outer blanks and becomes "CELL 5 6 7" with the action Keyword. Only the first 256
// characters count.
Line_Action filter_line(std::string_view typed, std::string& line) {
  line = std::string(typed.substr(0, std::min<std::size_t>(256, typed.size())));
  // Handed over before the comment is cut and the letters are raised, so the line parser holds the
  // text in its typed case.
  Tabrix_Line_Parser::set_typed_line(line);
  // The blank test has to come first, because front() must not be called on an empty string.
  if (vx::rt::len_trim(line) == 0 || line.front() == '!' || line.front() == '#') return Line_Action::Skip;
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos) line.resize(bang);
  // Catches a comment that begins after blanks: "   ! note" passes the first-character test above
  // and is nothing but blanks once it is cut.
  if (vx::rt::len_trim(line) == 0) return Line_Action::Skip;
  line = vx::rt::trim(vx::rt::upper(vx::rt::adjustl(line)));
  const std::size_t L = line.size();
  const std::string head = line.substr(0, 4);
  // Only the first four characters are compared, so "EXIT NOW" ends the session too. END must
  // stand alone: "END 1" goes on as a keyword.
  if (L >= 4 && (head == "EXIT" || head == "QUIT" || head == "STOP")) return Line_Action::End_Session;
  if (L == 3 && line == "END") return Line_Action::End_Session;
  if (L == 1 && (line == "X" || line == "Q" || line == "0")) return Line_Action::End_Session;
  if (L == 2 && (line == "XX" || line == "QQ" || line == "00")) return Line_Action::End_Program;
  return Line_Action::Keyword;
}

// Replaces the whole line by the text of the first shortcut whose name equals its first word;
// arguments typed after the name are lost. The result is not looked up again, so one shortcut
// cannot lead to another. Ending words are filtered earlier, so a shortcut named Q never takes
// effect when typed alone.
void apply_shortcuts(std::string& line) {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  if (s.shortcut_count <= 0) return;
  const std::string first = vx::rt::trim(KV::line_keyword(line));
  for (int i = 0; i < s.shortcut_count && i < Tabrix_Settings::Max_Shortcuts; ++i) {
    const std::string name = vx::rt::trim(vx::rt::upper(s.shortcut_name[static_cast<std::size_t>(i)]));
    if (!name.empty() && name == first) {
      line = vx::rt::trim(vx::rt::upper(s.shortcut_text[static_cast<std::size_t>(i)]));
      return;
    }
  }
}

// Runs one cleaned line. The keyword is looked up in the numbered vocabulary first and, when it
// has no number there, among the outside words; a word in neither is reported as unknown.
void take_keyword_line(const std::string& line) {
  Tabrix_Debug::trace_routine("IDENTIFICATION_QVL_KEYWORDS");
  bool readable = true;
  const std::string keyword = KV::line_keyword(line, nullptr, &readable);
  if (!readable) return;  // an unclosed quote: the line is dropped and the prompt comes again
  write_info("");
  write_info(std::string("    >> Input command: ").append(vx::rt::trim(line)));
  write_info("");
  // Recorded before the keyword runs, so unknown words are kept as well, and a shortcut appears as
  // its expanded text. SFAC relies on this order for its UNIT line.
  record(line);

  const int number = KV::keyword_number(keyword);
  if (number != 0) {
    // Keyword numbers start at 1 and 0 means not found, so number 1 is entry 0.
    const KV::Keyword_Entry& e = KV::keyword_entries()[static_cast<std::size_t>(number - 1)];
    if (e.name == "CELL") {
      run_cell(line);
    } else if (e.name == "TITL") {
      Tabrix_Crystal_Data_Keywords::title_keyword(line);
    } else if (e.name == "ZUNIT") {
      Tabrix_Crystal_Data_Keywords::zunit_keyword(Tabrix_Crystal_Data_Keywords::argument_words(line));
    } else if (e.name == "SIZE") {
      if (Tabrix_Crystal_Data_Keywords::size_keyword(Tabrix_Crystal_Data_Keywords::argument_words(line))) {
        Tabrix_Crystal_Size::get_crystal_size_min_max();
        Tabrix_Crystal_Volume::crystal_volume_calculation("out");
      }
    } else if (e.name == "WRITE_CELL") {
      run_write_cell(line);
    } else if (e.name == "ACTA") {
      Tabrix_CIF_Output::open_CIF_result_file();
    } else if (e.name == "CREATE_SVZ") {
      // The options must be stored before the executor runs, since it acts on what was taken.
      Tabrix_Request_Keywords::take_svz_options(line);
      Tabrix_Executor::run_keyword_interactive(keyword);
    } else if (e.name == "RESET") {
      reset_session();
    } else if (run_crystal_data(e.name, line)) {
      // taken, with what the calculations cannot do yet refused there
    } else if (e.identifier == KV::Identifier::None) {
      unknown(keyword);
    } else if (Tabrix_Request_Dispatch::take_request_keyword(e.name, Tabrix_Line_Parser::cut_line(line), Tabrix_Settings::session.keyboard_mode) ||
               Tabrix_Executor::answers_without_arguments(keyword)) {
      // Reached when the request's arguments were taken or, failing that, when the executor's
      // answer does not depend on them. The second test is made only if the first gives false.
      Tabrix_Executor::run_keyword_interactive(keyword);
    } else if (e.name != "EXIT") {  // END, EXIT and QUIT with arguments do nothing here
      // The arguments of this keyword are not read by this build.
      Tabrix_Screen::not_available(std::string("the keyword ").append(e.name));
    }
    return;
  }
  const KV::Outside_Word* o = KV::outside_word(keyword);
  if (o == nullptr) {
    unknown(keyword);
    return;
  }
  using K = KV::Outside_Kind;
  // Handled ahead of the expert-only test below, so that expert mode can be switched on while it
  // is off.
  if (o->kind == K::Expert_On || o->kind == K::Expert_Off) {
    Tabrix_Settings::set_expert_mode(o->kind == K::Expert_On);
    Tabrix_Executor::run_keyword_interactive(keyword);  // EXPERT_ON and EXPERT_OFF say nothing
    return;
  }
  // Outside expert mode these words look like unknown ones. The debug and powder-pattern words are
  // ignored without even that message.
  if (o->expert_only && !Tabrix_Settings::session.expert_mode) {
    const bool silent = o->kind == K::Debug_1 || o->kind == K::Debug_2 || o->kind == K::Debug_3 ||
                        o->kind == K::Debug_Off || o->kind == K::Powder_Pattern;
    if (!silent) {
      write_info("");
      write_info(std::string(" > Unknown ").append(vx::rt::trim(keyword)).append(" keyword !"));
      write_info("");
    }
    return;
  }
  if (o->kind == K::Gen_Sat || o->kind == K::Structure_Factor) return;  // requests that nothing reads
  if (o->kind == K::Debug_1 || o->kind == K::Debug_2 || o->kind == K::Debug_3 || o->kind == K::Debug_Off) {
    Tabrix_Session_Keywords::debug_keyword(o->kind, Tabrix_Crystal_Data_Keywords::argument_words(line));
    return;
  }
  if (o->kind == K::Write_Cell) {
    run_write_cell(line);
    return;
  }
  if (o->kind == K::Powder_Pattern) {
    Tabrix_Generation_Requests::pdp_keyword();
    Tabrix_Executor::run_keyword_interactive(keyword);
    return;
  }
  if (o->kind == K::Space_Group_Search) {
    Tabrix_Search_Requests::get_space_group_keyword();
    Tabrix_Executor::run_keyword_interactive(keyword);
    return;
  }
  if (o->kind == K::Sir || o->kind == K::Version) {
    Tabrix_Request_Keywords::add_request(o->kind == K::Sir ? "SIR" : "VERSION");
    Tabrix_Executor::run_keyword_interactive(keyword);
    return;
  }
  if (o->kind == K::Dir) {
    Tabrix_Value_Requests::dir_keyword(Tabrix_Line_Parser::cut_line(line));
    // The executor gets the fixed name DIR, not the word as typed.
    Tabrix_Executor::run_keyword_interactive("DIR");
    return;
  }
  if (o->kind == K::Dist_Multiple || o->kind == K::Dist_Plus) {
    // The request is stored under its vocabulary name, while the executor below is given the word
    // as typed.
    const char* name = o->kind == K::Dist_Multiple ? "DIST_X" : "DIST_PLUS";
    Tabrix_Request_Dispatch::take_request_keyword(name, Tabrix_Line_Parser::cut_line(line), Tabrix_Settings::session.keyboard_mode);
    Tabrix_Executor::run_keyword_interactive(keyword);
    return;
  }
  if (o->kind == K::Import_File || o->kind == K::Preset_Shells) {
    Tabrix_Request_Dispatch::take_request_keyword(vx::rt::trim(keyword), Tabrix_Line_Parser::cut_line(line), Tabrix_Settings::session.keyboard_mode);
    Tabrix_Executor::run_keyword_interactive(keyword);
    return;
  }
  if (o->kind == K::Acta_Off) {
    Tabrix_CIF_Output::close_CIF_request();
    return;
  }
  if (o->kind == K::Create_Pcr) {
    Tabrix_Executor::run_keyword_interactive("CREATE_PCR");
    return;
  }
  if (o->kind == K::Help_Expert) {
    Tabrix_Executor::run_keyword_interactive(keyword);
    return;
  }
  // Any kind without a branch above ends here, so a word added to the outside table is refused by
  // name until it gets its own branch.
  Tabrix_Screen::not_available(std::string("the keyword ").append(keyword));
}

void interactive_mode(std::string_view source, int file_unit) {
  Tabrix_Debug::trace_routine(std::string("interactive_mode (").append(vx::rt::trim(source)).append(")"));
  // Only the exact word "file" selects the keyword file; any other source means the keyboard, and
  // file_unit is then ignored.
  const bool from_keyboard = source != "file";
  Tabrix_Settings::set_keyboard_mode(from_keyboard);
  session_file_unit = from_keyboard ? 0 : file_unit;
  if (from_keyboard) open_record_file();
  for (;;) {
    std::string typed;
    if (from_keyboard) {
      write_info("");
      // 18 is the length of this text with its final blank, so change both together; the 53 and 56
      // in the closing notes follow the same rule.
      write_info(" > Enter keyword: ", 18);
      // Reading directly: the end of the keyboard input at the prompt ends the session as XX does.
      for (;;) {
        if (vx::rt::read_line(Keyboard_Unit, typed).code != 0) write_output_files_notes();
        // An empty line is read again without a new prompt, whereas a comment line comes back
        // through Skip and shows the prompt once more.
        if (vx::rt::len_trim(typed) != 0) break;
      }
    } else {
      // A read error ends the file with its message: no line is taken twice and none is guessed.
      const vx::rt::IoStatus st = vx::rt::read_line(file_unit, typed);
      // Covers both the normal end of the file and a read error; only the error writes lines, and
      // both end the session.
      if (!st.ok()) {
        if (st.error()) Tabrix_Batch::write_read_error_lines();
        session_file_unit = 0;
        return;
      }
    }
    std::string line;
    switch (filter_line(typed, line)) {
      case Line_Action::Skip: continue;
      // Returns to the caller with the record still open; close_record_file is what puts it in
      // place.
      case Line_Action::End_Session: session_file_unit = 0; return;
      case Line_Action::End_Program: write_output_files_notes();
      case Line_Action::Keyword:
        // Done before the line is echoed and recorded, so tabrix.qvl does not depend on the
        // shortcuts set when it is run again.
        apply_shortcuts(line);
        take_keyword_line(line);
        break;
    }
  }
}

// Names the result files and ends the program with code 0. The CIF file is closed on the left of
// the && below, so that happens even when CIF output is off.
void write_output_files_notes() {
  write_info("");
  write_info("");
  write_info("   All TABRIX results are stored in tabrix.log file. ", 53);
  write_info("");
  // tabrix.cif is named only once it holds its lines under its name.
  if (Tabrix_CIF_Output::close_CIF_result_file() && Tabrix_Settings::session.CIF_output) {
    // The archive mode is not built yet: the CIF goes to tabrix.cif.
    write_info("");
    write_info("");
    write_info("   Results in CIF format are stored in tabrix.cif file. ", 56);
    write_info("");
  }
  Tabrix_Screen::end_program(0);
}

void close_record_file() {
  // Nothing to do when no line was recorded, so the call may be repeated and leaves an earlier
  // tabrix.qvl as it is.
  if (record_unit <= 0) return;
  const int unit = record_unit;
  // Cleared before the commit, so that a failed commit cannot leave a finished unit behind for
  // record() to write to.
  V.record_unit = 0;
  if (const vx::rt::IoStatus st = Staged_Output::Commit(unit, Record_File); !st.ok()) {
    write_info(std::string(" => The record file tabrix.qvl lost lines (").append(Staged_Output::Cause(st))
                   .append(")."));
    Tabrix_Screen::refuse_path();
  }
}

}  // namespace Tabrix_Interactive
