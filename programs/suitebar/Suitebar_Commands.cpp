// The toolbar's commands by number: the suite's and outside programs on the current job's file, the refinement run with its data file and viewers, the web pages, and the dispatch of the others.
#include "Suitebar_Commands.hpp"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "Command_Words.hpp"
#include "Suitebar_Dialogs.hpp"
#include "Suitebar_Files.hpp"
#include "Suitebar_Launcher.hpp"
#include "Suitebar_Session.hpp"
#include "Suitebar_Viewers.hpp"
#include "Suitebar_Window_Bars.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace K = vx::kit;
namespace SS = Suitebar_Settings;
namespace SL = Suitebar_Launcher;
namespace SV = Suitebar_Viewers;
namespace SW = Suitebar_Window;

namespace Suitebar_Commands {

namespace {

// Console makes start_on_job_file pass true as the last argument of launch_program, Gui false.
enum class Kind { Gui, Console };

// A program started on the job's file of the first extension present (alone without a code or a file).
struct Program_Row {
  int command;
  const char* program;
  Kind kind;
  // Tried in this order; an empty list starts the program without a file argument.
  std::vector<const char*> extensions;
  // True when the list of file types is built again after the start.
  bool refresh;
};

// The table is allocated on the first call and never freed, so no destructor runs for it at exit.
// run_program_row takes the first row that matches, so a command number must stand in one row
// only.
const std::vector<Program_Row>& program_rows() {
  static const std::vector<Program_Row>& t = *new std::vector<Program_Row>{
      {40006, "ghkltrim", Kind::Gui, {".red"}, true},
      {40007, "absenta", Kind::Gui, {}, false},
      {40118, "vecscan", Kind::Console, {".sat"}, true},
      {40067, "tabrix", Kind::Console, {".qvl"}, true},
      {40069, "tabrixtty", Kind::Console, {".qvl"}, true},
      {40120, "Torvisk", Kind::Console, {".qvl"}, true},
      {40132, "cifconv", Kind::Console, {".buf", ".cif"}, true},
      {40123, "mcifconv", Kind::Console, {".mcif"}, true},
      {40124, "Quenvert", Kind::Console, {".qvl"}, true},
      {40125, "Spintell", Kind::Console, {}, true},
      {40115, "3dview", Kind::Gui, {}, false},
      {40103, "ctlpad", Kind::Gui, {".pcr"}, false},
      {40053, "Faults", Kind::Console, {".flts"}, true},
      {40133, "Quorpel", Kind::Console, {".qvl"}, true},
      {40101, "gdistangle", Kind::Gui, {".qvl"}, true},
      {40110, "gmodefind", Kind::Gui, {".smb"}, true},
      {40113, "plinthor", Kind::Gui, {}, false}};
  return t;
}

bool windows() { return SS::settings.os_tag == "WIND"; }

// The job-file rule: the program with code + the first extension whose file is in the current folder, else alone.
int start_on_job_file(std::string_view program, const std::vector<const char*>& extensions, Kind kind) {
  // With code abc and the extensions .buf and .cif, abc.buf is passed when it exists, even if
  // abc.cif does too; abc.cif is passed only when abc.buf is absent.
  const std::string code = SS::job.code.trimmed();
  std::vector<std::string> args;
  if (!code.empty()) {
    for (const char* e : extensions) {
      const std::string name = code + e;
      if (vx::rt::file_exists(name)) {
        args.push_back(name);
        break;
      }
    }
  }
  return SL::launch_program(program, 0, args, kind == Kind::Console);
}

// A terminal begins in the folder of the process that starts it: the working folder, entered for the start only.
void open_terminal() {
  const std::string here = vx::rt::current_folder();
  const std::string folder = SS::job.working_folder.trimmed();
  // Stays false when no folder is set or the change fails, so the old folder is put back only
  // after a real change.
  const bool moved = !folder.empty() && vx::rt::set_current_folder(folder);
  SL::start_command(SS::settings.terminal.trimmed(), 0);
  if (moved) vx::rt::set_current_folder(here);
}

void open_file_manager() {
  if (SS::settings.file_manager.blank()) return;
  SL::start_command(SS::settings.file_manager.trimmed(), 0, {SS::job.working_folder.trimmed()});
}

void start_tool(int index) {
  // apply_settings_dialog stores the tools from the front without gaps, so the count alone tells
  // whether an entry has a program.
  if (index >= SS::settings.tool_count) return;
  SL::launch_program(SS::settings.tools[static_cast<size_t>(index)].command.trimmed(), 0);
}

// True means that the number is a row of the table, not that the program started: the result of
// the start is not looked at.
bool run_program_row(int command) {
  for (const Program_Row& r : program_rows()) {
    if (r.command != command) continue;
    start_on_job_file(r.program, r.extensions, r.kind);
    if (r.refresh) SW::file_type_list();
    return true;
  }
  return false;
}

// The first integer of a record read in free format: its first word.
bool first_integer(const std::string& record, long& value) {
  const size_t b = record.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  const size_t e = record.find_first_of(" \t,", b);
  const std::string word = record.substr(b, e == std::string::npos ? std::string::npos : e - b);
  // strtol sets errno on overflow but does not clear it on success, so an earlier value would make
  // a good number fail.
  errno = 0;
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  // The whole word must be a number: 3,1 gives 3 because the comma ends the word, while 3x is
  // refused.
  return errno == 0 && end != word.c_str() && *end == '\0';
}

}  // namespace

bool control_file_names_its_data(const std::string& control_file) {
  int unit = 0;
  ORVL_Text_Tools::Get_Free_Unit(unit);
  if (unit <= 0) return false;
  vx::rt::OpenOptions opt;
  opt.status = "old";
  opt.action = "read";
  bool found = false;
  if (vx::rt::open(unit, vx::rt::native(control_file), opt).ok()) {
    std::string record;
    // Five turns, but the record after a !Job record is read inside the same turn and does not use
    // one up; it is not searched for NPATT either.
    for (int i = 0; i < 5 && !found; ++i) {
      if (!vx::rt::read_line(unit, record).ok()) break;
      // The word must lie wholly in these 20 characters, so NPATT can start no later than the
      // sixteenth. Shorter and empty records are taken as they are.
      const std::string head = record.substr(0, 20);
      if (head.find("NPATT") != std::string::npos) {
        found = true;
      } else if (head.find("!Job") != std::string::npos) {
        long jobs = 0;
        if (!vx::rt::read_line(unit, record).ok() || !first_integer(record, jobs)) break;
        // 2 or -2 ends the search with true; 1, 0 and -1 let it go on with the next record.
        found = jobs > 1 || jobs < -1;
      }
    }
  }
  vx::rt::close(unit);
  return found;
}

// Without a job code the engine starts bare. With a code whose .pcr file is missing, the code is
// cleared and the engine starts bare too. Otherwise the engine gets its arguments and the viewers
// follow. The file types are listed again on each of these paths, but not when the data file
// selection is given up.
void refinement_run() {
  const SS::Viduv_Settings& s = SS::settings;
  const std::string engine = s.r_vardexc ? "vardexc" : "vardexw";
  const bool console = s.r_vardexc;
  const std::string code = SS::job.code.trimmed();
  if (code.empty()) {
    SL::launch_program(engine, 0, std::vector<std::string>{}, console);
    SW::file_type_list();
    return;
  }
  if (!vx::rt::file_exists(code + ".pcr")) {
    // The status bar keeps showing the code.
    SS::session().job.code = "";
    SL::launch_program(engine, 0);
    SW::file_type_list();
    return;
  }
  bool data_present = false;
  for (const char* e : {".dat", ".xys", ".uxd", ".udf", ".csv", ".xrdml", ".int"})
    data_present = data_present || vx::rt::file_exists(code + e);
  // The console engine gets a second argument in either case, the chosen data file or the code
  // again, and lprompt then stands third: abc abc lprompt, or abc run1.dat lprompt. The window
  // engine gets abc alone, or abc run1.dat after a selection.
  std::vector<std::string> args{code};
  // The control file is opened only when no data file with one of the extensions above exists.
  if (!data_present && !control_file_names_its_data(code + ".pcr")) {
    vx::rt::Text<1024> path;
    K::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", K::DirChange, path,
                   "Select data file");
    // Any other exit leaves before the job's data file is changed or the engine is started.
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
    const std::string p = path.trimmed();
    const size_t sep = p.rfind(s.separator);
    // Only the name after the last separator is kept, so /work/run1.dat becomes run1.dat; a name
    // without a separator is kept whole.
    SS::session().job.data_file = vx::rt::adjustl(sep == std::string::npos ? p : p.substr(sep + 1));
    args.push_back(SS::job.data_file.trimmed());
  } else if (console) {
    args.push_back(code);
  }
  if (console) args.push_back("lprompt");
  const int result = SL::launch_program(engine, K::ProcBlocked, args, console);
  // The wait returned: the engine ran, whatever its exit status. A start that failed runs no viewer.
  if (result != -1) SV::run_viewers_after_refinement();
  SW::file_type_list();
}

std::string web_page(const char* page) {
  std::string file = page;
  for (char& c : file)
    if (c == '/') c = SS::settings.separator;
  return SS::settings.suite_folder.trimmed() + file;
}

// A number goes to file_command, then to the program table, then to the switch, and the first that
// takes it ends the call. A case added here for a number that the table already holds would not be
// reached.
void toolbar_menu(int command) {
  if (Suitebar_Files::file_command(command)) return;
  if (run_program_row(command)) return;
  const std::string code = SS::job.code.trimmed();
  switch (command) {
    case SW::Cmd_Exit:
      // Only raises the flag; nothing is closed or saved at this point.
      SS::window_state().Exit_Flag = true;
      return;
    case SW::Cmd_Settings:
      Suitebar_Dialogs::settings_dialog();
      return;
    case SW::Cmd_Dimensions:
      Suitebar_Dialogs::edit_dimension_file();
      return;
    case SW::Cmd_Script:
      SL::run_script();
      return;
    case SW::Cmd_About:
      SW::toolbar_about();
      return;
    case 40003:
      SL::edit_text_file(SS::job.file_name.trimmed());
      return;
    case 40011:
      open_terminal();
      return;
    case 40122:
      open_file_manager();
      return;
    case 40102:
      if (windows()) start_on_job_file("wdicvol06", {".dic"}, Kind::Gui);
      else start_on_job_file("dicvol06", {".dic"}, Kind::Console);
      SW::file_type_list();
      return;
    case 40109:
      if (windows()) start_on_job_file("wtreor90", {".inp"}, Kind::Gui);
      else start_on_job_file("treor90", {".inp"}, Kind::Console);
      SW::file_type_list();
      return;
    case 40119: {
      // The existence test needs the full name, with .exe on Windows, while the start below passes
      // the bare program name.
      const std::string editor = SS::settings.suite_folder.trimmed() + (windows() ? "nctlpad.exe" : "nctlpad");
      if (vx::rt::file_exists(editor)) start_on_job_file("nctlpad", {".pcr"}, Kind::Gui);
      else ORVL_GUI_Messages::Show_Info_Message("Sorry, this version of Ctlpad is not implemented yet!");
      return;
    }
    case Cmd_Refinement:
      refinement_run();
      return;
    case 40108:
      // The system is tested before the code, so away from Windows the message comes with or
      // without a job.
      if (!windows())
        ORVL_GUI_Messages::Show_Info_Message("Sorry, this version of Plotvane is not running under Linux/MacOS!");
      else if (code.empty()) SL::launch_program("plotvane", 0);
      else SV::open_results_in_plotvane(true);
      return;
    case 40111:
      // This command and the next three start the program bare when there is no job code, and
      // otherwise leave the start to the viewer's own function.
      if (code.empty()) SL::launch_program("plotvane-2006", 0);
      else SV::open_results_in_plotvane_2006(true);
      return;
    case 40107:
      if (code.empty()) SL::launch_program("strucvue", 0);
      else SV::open_results_in_strucvue(true);
      return;
    case 40116:
      if (code.empty()) SL::launch_program(SS::settings.vesta.trimmed(), 0);
      else SV::open_results_in_vesta(true);
      return;
    case 40105:
      if (code.empty()) SL::launch_program("densovue", 0);
      else SV::open_map_in_densovue(true);
      return;
    case SW::Cmd_Tool_1:
      // Tools count from 0 here; start_tool ignores a number that has no program set.
      start_tool(0);
      return;
    case SW::Cmd_Tool_2:
      start_tool(1);
      return;
    case SW::Cmd_Tool_3:
      start_tool(2);
      return;
    case 40013:
      SL::open_in_browser(web_page(Download_Page));
      return;
    case 40016:
      SL::open_in_browser(web_page(News_Page));
      return;
    case 40106:
      SL::open_in_browser(web_page(Tabrix_Page));
      return;
    default:
      return;
  }
}

}  // namespace Suitebar_Commands
