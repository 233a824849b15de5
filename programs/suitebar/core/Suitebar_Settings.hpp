// The launcher's session records: the suite settings kept in tvx.set (read at start, written at exit and on request) and the current job.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Suitebar_Test_Access;  // the tests' key; the window's tests change the session through the window's session()

namespace Suitebar_Settings {

struct External_Tool {
  vx::rt::Text<20> label;
  vx::rt::Text<80> command;
};

struct Viduv_Settings {
  vx::rt::Text<4> os_tag;  // "WIND", "LINU" or "MACO"
  char separator = '/';
  vx::rt::Text<512> suite_folder;  // VARDEX with its separator; blank when unset
  vx::rt::Text<512> help_folder;
  vx::rt::Text<512> docs_folder;
  vx::rt::Text<512> dimension_file;
  vx::rt::Text<512> editor;  // blank: the built-in editor window
  vx::rt::Text<512> browser;
  vx::rt::Text<512> pdf_viewer;
  vx::rt::Text<512> ps_viewer;
  vx::rt::Text<512> vesta;
  vx::rt::Text<10> behaviour;  // "onTop" or "Expose"
  vx::rt::Text<512> prefix;    // put in front of every console program's command
  vx::rt::Text<512> last_directory;
  vx::rt::Text<512> refinement_program;  // "vardexw" or "vardexc"
  vx::rt::Text<128> terminal;
  vx::rt::Text<128> file_manager;
  bool r_fourier = false, r_p2006 = false, r_pvan = false, r_svz = false, r_vesta = false, r_vardexc = false;
  int tool_count = 0;
  std::array<External_Tool, 3> tools{};
  vx::rt::Text<250> settings_file;  // blank: no settings file (HOME unset away from Windows)
};

struct Current_Job {
  vx::rt::Text<512> working_folder;  // ends with the separator; also the process's current folder
  vx::rt::Text<1024> file_name;      // without its folder
  vx::rt::Text<1024> code;           // blank: no current file
  vx::rt::Text<5> type;
  vx::rt::Text<1024> data_file;
};

// The launcher's session: its settings and its current job, written only by the window layer (its key
// Session_Access is defined in Suitebar_Session.cpp) and by the tests' key; every other module reads them.
struct Session_Values {
  Viduv_Settings settings;
  Current_Job job;
};
struct Session_Access;
using Session_Store = vx::rt::Owned_State<Session_Values, Session_Access, ::Suitebar_Test_Access>;
inline constexpr const Viduv_Settings& settings = Session_Store::View.settings;
inline constexpr const Current_Job& job = Session_Store::View.job;

// The system the launcher runs on, as the window's kit reports it.
struct System_Facts {
  std::string os_tag;  // "WIND", "LINU" or "MACO"
  char separator = '/';
  std::string vardex;  // the VARDEX variable
  std::string home;    // the HOME variable
};
// The defaults of that system, before any file is read.
Viduv_Settings default_settings(const System_Facts& system);
// The lines of tvx.set taken into s over its defaults: a "LastDirectory" line makes its folder the last directory
// and the job's working folder, and enters it when it exists. Each line counts to 250 characters. A file that cannot
// be opened changes nothing.
void read_settings_file(const std::string& file, Viduv_Settings& s, Current_Job& job);
// The help and document folders derived from the suite folder.
void derive_folders(Viduv_Settings& s);
// The lines of tvx.set for the settings as they stand (the last directory included), in the file's layout.
std::vector<std::string> settings_lines(const Viduv_Settings& s);

// What the kit's viewer opens a document with: the PDF viewer of the settings for a PDF file away from Windows,
// else blank (the desktop's viewer).
std::string viewer_for(std::string_view document);
// The working folder as the status bar shows it: longer than 75 characters, its first 5, "..." and its last 67.
std::string shortened_folder(std::string_view folder);

}  // namespace Suitebar_Settings
