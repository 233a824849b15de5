// The launcher's records: the suite settings kept in tvx.set (read at start, written at exit and on request) and the current job.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/text.hpp"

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

inline Viduv_Settings settings;
inline Current_Job job;

// The defaults of the system the kit reports (tag, separator, VARDEX, HOME), before any file is read.
void set_default_settings();
// The defaults, then tvx.set when it exists; the folders derived from the suite folder; the PDF viewer handed on.
void read_viduv_settings();
// The lines of tvx.set for the settings as they stand (the last directory included), in the file's layout.
std::vector<std::string> settings_lines(const Viduv_Settings& s);
// Writes tvx.set with the current folder as the last directory, through a work file renamed over the old one.
// A caller tag beginning with "dialog_box" gets the confirmation box after a successful write; a failure shows
// the error box (and says it on standard output) and leaves the old file. False when nothing was written.
bool write_viduv_settings(std::string_view caller);

// What the kit's viewer opens a document with: the PDF viewer of the settings for a PDF file away from Windows,
// else blank (the desktop's viewer).
std::string viewer_for(std::string_view document);
// The working folder as the status bar shows it: longer than 75 characters, its first 5, "..." and its last 67.
std::string shortened_folder(std::string_view folder);

}  // namespace Suitebar_Settings
