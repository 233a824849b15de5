// Starts the programs the calculator hands work to, with the file name as one argument, never through a shell.
#include "services/Tabrix_Outside_Programs.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "rt/system.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Outside_Programs {

namespace {

using Tabrix_Screen::write_info;

// Starts outside programs and works out names from folders and from WinGX's settings. The launch
// functions prepare their arguments and hand them to start, which cuts the setting with
// program_words, runs the program, waits for it and prints one line on the outcome.
// default_pdflatex supplies a program when no convertor is named, and get_current_folder supplies
// the folder for the word processor's file. Messages about something missing go through framed,
// between two empty lines. No state is kept from one call to the next.
void framed(std::string_view text) {
  write_info("");
  write_info(text);
  write_info("");
}

// The setting's own arguments come first and extra follows, each entry as one argument even with
// blanks in it. The setting "/opt/my ed/ed" -n with the file a.txt runs /opt/my ed/ed with -n and
// a.txt. The result is the exit status, or negative when nothing ran.
int start(std::string_view what, std::string_view setting, std::vector<std::string> extra) {
  std::vector<std::string> words = program_words(setting);
  if (words.empty()) {
    framed(std::string("  No ").append(what).append(" defined in the tabrix.ini setting file ."));
    return -1;
  }
  // The settings reader upper-cases the names: on a case-sensitive system the lower-case spelling is tried too.
  std::string program = words.front();
  // The spelling changes only when the name as given is no file and its lower-case form is one. A
  // bare command name that matches no file either way goes on unchanged.
  if (!vx::rt::file_exists(program) && vx::rt::file_exists(vx::rt::lower(program))) program = vx::rt::lower(program);
  std::vector<std::string> args(words.begin() + 1, words.end());
  for (std::string& e : extra) args.push_back(std::move(e));
  vx::rt::Start_Options options;
  // Waiting is what makes the exit status available, and it holds the calculator until the program
  // ends.
  options.wait = true;
  const int status = vx::rt::start_program(program, args, options);
  std::string said = std::string("  > ").append(what).append(": ").append(program);
  // Starts after the setting's own arguments, so the line shows only what this call added: in the
  // example above it reads "  > editor: /opt/my ed/ed a.txt".
  for (std::size_t i = words.size() - 1; i < args.size(); ++i) said.append(" ").append(args[i]);
  if (status < 0) {
    said.append(" could not be started");
  } else if (status != 0) {
    said.append(" (ended with status ").append(std::to_string(status)).append(")");
  }
  write_info(said);
  return status;
}

}  // namespace

// A quote counts only at the start of a word, and there is no escape character. 'a b' -x "c gives
// the three words a b, -x and c: a quote left open takes the rest of the setting.
std::vector<std::string> program_words(std::string_view setting) {
  std::vector<std::string> words;
  const std::string s = vx::rt::trim(vx::rt::adjustl(setting));
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    std::string w;
    if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i++];
      const std::size_t end = s.find(q, i);
      w = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? s.size() : end + 1;
    } else {
      const std::size_t end = s.find(' ', i);
      w = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? s.size() : end;
    }
    // An empty pair of quotes gives no word, so a setting of "" alone ends as not defined in
    // start.
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

void launch_browser(std::string_view browser, std::string_view text) {
  start("browser", browser, {vx::rt::trim(vx::rt::adjustl(text))});
}

void launch_editor(bool defined, std::string_view editor, std::string_view file) {
  if (!defined) {
    framed("  No editor defined in the tabrix.ini setting file .");
    return;
  }
  start("editor", editor, {vx::rt::trim(file)});
}

std::string default_pdflatex() {
  const std::string path = vx::rt::get_environment_variable("PATH");
  std::size_t from = 0;
  // The bound includes the end of the text, which find accepts. For /usr/bin:/bin, 13 characters
  // long, the folders are cut at 0 to 8 and 9 to 13; from then becomes 14 and the loop ends.
  while (from <= path.size()) {
    const std::size_t to = std::min(path.find(':', from), path.size());
    const std::string folder = path.substr(from, to - from);
    from = to + 1;
    if (folder.empty()) continue;  // an empty entry would mean the working folder: a report's folder is not trusted
    const std::string candidate = folder + "/pdflatex";
    // The execute permission is also set on folders that may be entered, so a folder named
    // pdflatex has to be ruled out separately.
    if (!vx::rt::directory_exists(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

int laucnh_pdflatex(std::string_view named, std::string_view ltx_file) {
  // Report texts come from outside files: no \write18 of theirs may run a command, and an error never waits for
  // an answer at a terminal nobody watches.
  // The default is quoted as a setting would be: a folder of PATH may hold blanks.
  const std::string found = default_pdflatex();
  // Without the quotes program_words would cut /opt/tex live/bin/pdflatex at its blank. When none
  // is found the setting stays empty, and start says that no pdflatex is defined and returns -1.
  return start("pdflatex", vx::rt::trim(named).empty() ? (found.empty() ? found : "\"" + found + "\"") : std::string(named),
               {"-interaction=nonstopmode", "-no-shell-escape", vx::rt::trim(vx::rt::adjustl(ltx_file))});
}

int launch_pdf_viewer(std::string_view pdf_file) {
  // The status is that of xdg-open itself, not of the viewer it passes the file to.
  return start("PDF viewer", "xdg-open", {vx::rt::trim(vx::rt::adjustl(pdf_file))});
}

void launch_WORD(std::string_view setting, std::string_view file_name) {
  if (vx::rt::trim(setting).empty()) return;
  const std::string name = vx::rt::trim(vx::rt::adjustl(file_name));
  if (name.empty()) {
    start("word processor", setting, {});
    return;
  }
  // The working folder is put before the name whatever it holds, so callers give a name relative
  // to that folder.
  start("word processor", setting, {get_current_folder().append("/").append(name)});
}

std::string get_current_folder() {
  const std::string folder = vx::rt::current_folder();
  if (folder.empty()) return "?";
  // The length test keeps the root folder "/" from becoming an empty text.
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) return folder.substr(0, folder.size() - 1);
  return folder;
}

// /data/ab12_run1 gives ab12. A path without a separator, or one that ends in a separator, gives
// "job", since no folder name with an underscore is found after the last separator.
std::string get_sample_ID_from_folder(std::string_view folder) {
  const std::size_t cut = folder.find_last_of("/\\");
  if (cut == std::string_view::npos) return "job";
  const std::string_view last = folder.substr(cut + 1);
  const std::size_t underscore = last.find('_');
  if (underscore == std::string_view::npos) return "job";
  return std::string(last.substr(0, underscore));
}

void get_folder_names(std::string_view path, std::string& first, std::string& second) {
  // assign: GCC 12 at -O3 misreads the assignment of a short literal here
  first.assign(1, '?');
  second.assign(1, '?');
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = path.find_first_of("/\\", start);
    parts.emplace_back(path.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  const std::size_t n = parts.size();
  // A leading separator counts as an empty first part. /home/u/proj/x has five parts, so first is
  // u and second is home; /home/u/x has four, so first is home and second stays "?".
  if (n >= 5) {
    first = parts[n - 3];
    second = parts[n - 4];
  } else if (n == 4) {
    first = parts[1];
  }
}

void read_WinGX_ini(std::string& name, std::string& folder) {
  // Both results are set before anything can fail, so the early returns leave "?" and not the
  // caller's old text.
  name.assign(1, '?');
  folder.assign(1, '?');
  std::string dir = vx::rt::trim(vx::rt::get_environment_variable("WINGXDIR"));
  if (dir.empty()) {
    framed("  !! WinGX not installed !!");
    return;
  }
  if (dir.back() == '\\' || dir.back() == '/') dir.pop_back();
  const std::string file = dir + "/wingx.ini";
  std::ifstream in(file);
  if (!in) {
    framed(std::string("Error opening the ").append(file).append(" WinGX setting file !!"));
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    // Files with Windows line ends keep a carriage return after getline, which would otherwise
    // become the last character of the name or folder.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string l = vx::rt::trim(vx::rt::adjustl(line));
    if (l.find("StructureDirectory=") != std::string::npos) folder = l.substr(l.find('=') + 1);
    if (l.find("StructureName=") != std::string::npos) {
      name = l.substr(l.find('=') + 1).substr(0, 32);
      // Reading stops at the structure's name, so the folder counts only from a line that stands
      // before it.
      break;
    }
  }
  // A file without the structure's name or folder names no structure: one line says so.
  if (name == "?" || folder == "?") {
    name.assign(1, '?');
    framed(std::string("No StructureName and StructureDirectory in the ").append(file).append(" WinGX setting file !!"));
  }
}

}  // namespace Tabrix_Outside_Programs
