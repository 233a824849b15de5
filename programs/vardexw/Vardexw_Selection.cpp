// Load keeps the control file's folder current: the engine opens the control file and the data file from it.
#include "Vardexw_Selection.hpp"

#include <array>
#include <string>

#include "front_end/Vardex_Front_End.hpp"
#include "kit/kit.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "core/Vardexw_Names.hpp"
#include "Vardexw_Window.hpp"

namespace Vardexw_Selection {

namespace FE = Vardex_Front_End;
namespace K = vx::kit;

namespace {

constexpr int Scan_Unit = 73;

// The suffix is what is looked for on disk after the job code, the ext what is then recorded. They
// differ for one entry: with job code lab, finding lab1.int records lab and .int.
struct Candidate {
  const char* suffix;
  const char* ext;
};
// The order is the precedence: the first file that exists wins, so lab.dat is taken before
// lab.xys.
constexpr std::array<Candidate, 8> Candidates{{{".dat", ".dat"},
                                               {".uxd", ".uxd"},
                                               {".int", ".int"},
                                               {"1.int", ".int"},
                                               {".udf", ".udf"},
                                               {".csv", ".csv"},
                                               {".xrdml", ".xrdml"},
                                               {".xys", ".xys"}}};

void set_multi_pattern(bool on) { Vardex_Run_Data::Input_Writes::Run.Multi_Pattern_Sequential = on; }

// The control file's job line: Job of its first item; the multi-pattern line on the way sets the run's flag.
void scan_control_file(const std::string& name, int& job) {
  // With status old, a missing file makes the open fail.
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  const bool opened = vx::rt::open(Scan_Unit, name, o).ok();
  if (!opened) Vardexw_Window::Show_Error_Box("! error opening the " + name + " file !");
  const std::string reading = "! Error reading the " + name + " file !";
  std::string line;
  // The first line is read and dropped, whatever it holds. After a failed open nothing is read,
  // and the reading box comes up twice behind the opening one. The job stays as the caller set it.
  if (!opened || !vx::rt::read_line(Scan_Unit, line).ok()) {
    Vardexw_Window::Show_Error_Box(reading);
    if (!opened) Vardexw_Window::Show_Error_Box(reading);
    vx::rt::close(Scan_Unit);
    return;
  }
  // The first line that is neither a comment, W_PAT nor NPATT is taken as the job line and ends
  // the scan, so an NPATT line counts only before it.
  for (;;) {
    if (!vx::rt::read_line(Scan_Unit, line).ok()) {
      Vardexw_Window::Show_Error_Box(reading);
      break;
    }
    if (!line.empty() && line[0] == '!') continue;
    const std::string head = line.substr(0, 5);
    if (head == "W_PAT") continue;
    if (head == "NPATT") {
      set_multi_pattern(true);
      continue;
    }
    int value = job;
    if (vx::rt::read_list_from(line, value).ok()) job = value;
    else Vardexw_Window::Show_Error_Box(reading);
    break;
  }
  vx::rt::close(Scan_Unit);
}

}  // namespace



// False leaves the recorded data file untouched. Positions from index count from 1, with 0 for not
// found: run.xrdml has its dot at 4, which gives the name run and the extension .xrdml, six
// characters at most.
bool Take_Data_Argument(std::string_view argument) {
  const std::string a = vx::rt::trim(vx::rt::adjustl(Vardexw_Names::Unquoted(argument)));
  if (a.empty()) return false;
  std::string name = a, ext = ".dat";
  const int dot = vx::rt::index(a, ".", true);
  if (dot > 0) {
    name = a.substr(0, static_cast<size_t>(dot - 1));
    ext = a.substr(static_cast<size_t>(dot - 1), 6);
  }
  if (!vx::rt::file_exists(name + vx::rt::trim(ext)) && !vx::rt::file_exists(name + ".int")) return false;
  FE::Set_Data_File(1, name, ext);
  return true;
}

bool Settle_Data_File(char separator) {
  const std::string code = FE::Job_Code.trimmed();
  for (const Candidate& c : Candidates) {
    if (vx::rt::file_exists(code + c.suffix)) {
      FE::Set_Data_File(1, code, c.ext);
      return true;
    }
  }
  std::string chosen = FE::Data_File_Name(1).trimmed();
  chosen.resize(512, ' ');
  K::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", K::PromptOn, chosen,
                 "Select data file");
  // Leaving the dialog without a file clears the recorded name and extension.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || vx::rt::trim(chosen).empty()) {
    FE::Set_Data_File(1, "", "");
    return false;
  }
  // The control file's folder stays current: a data file elsewhere keeps its path, relative where it can be.
  std::string here(512, ' ');
  K::IOsDirName(here);
  here = vx::rt::trim(here);
  if (!here.empty() && here.back() != separator) here += separator;
  std::string name = Vardexw_Names::Relative_To(chosen, here), ext;
  // The extension is sought in the file part alone, so that a dot in a folder's name is not taken
  // for one. Without a dot the name stays whole and the extension empty.
  std::string file, folder;
  Vardexw_Names::Split_Path(name, separator, file, folder);
  const int dot = vx::rt::index(file, ".", true);
  if (dot > 0) {
    ext = file.substr(static_cast<size_t>(dot - 1), 6);
    name = folder + file.substr(0, static_cast<size_t>(dot - 1));
  }
  FE::Set_Data_File(1, name, ext);
  return true;
}

// True means that no job is ready, the reverse of Settle_Data_File.
bool Select_Job_Files(char separator, std::string& working_folder) {
  FE::Set_Data_File_Name(1, "");
  std::string chosen = vx::rt::trim(working_folder);
  chosen.resize(512, ' ');
  K::WSelectFile("PCR files|*.pcr;*.new|", K::PromptOn, chosen, "Select input PCR file");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || vx::rt::trim(chosen).empty()) return true;
  std::string name, folder;
  Vardexw_Names::Split_Path(chosen, separator, name, folder);
  working_folder = folder;
  // The folder must be current before the copy, the scan and the search for data, which all use
  // the name without its folder.
  if (!folder.empty()) K::IOsDirChange(folder);
  const int dot = vx::rt::index(name, ".", true);
  if (dot > 0) {
    const std::string tail = name.substr(static_cast<size_t>(dot - 1));
    if (tail.find("new") != std::string::npos || tail.find("NEW") != std::string::npos) {
      // The dot is kept here: lab.new gives lab. and then lab.pcr, and the job goes on with that
      // copy.
      const std::string pcr = name.substr(0, static_cast<size_t>(dot)) + "pcr";
      K::IOsCopyFile(name, pcr);
      K::init_err_kit();
      name = pcr;
    }
  }
  // The scan can only raise this flag, so one left by the previous control file has to be lowered
  // first.
  set_multi_pattern(false);
  int job = 0;
  scan_control_file(name, job);
  const int last_dot = vx::rt::index(name, ".", true);
  FE::Set_Job_Code(last_dot > 0 ? name.substr(0, static_cast<size_t>(last_dot - 1)) : name);
  // These jobs take the job code itself as data file name, without extension, and no data file is
  // searched or asked for.
  if (job == 2 || job == 3 || job == -3 || Vardex_Run_Data::Run.Multi_Pattern_Sequential) {
    FE::Set_Data_File(1, FE::Job_Code.view(), "");
    return false;
  }
  return !Settle_Data_File(separator);
}

}  // namespace Vardexw_Selection
