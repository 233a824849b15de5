// The launcher's records: the suite settings kept in tvx.set (read at start, written at exit and on request) and the current job.
#include "core/Suitebar_Settings.hpp"

#include <algorithm>

#include "rt/system.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Suitebar_Settings {

namespace {

constexpr size_t Line_Length = 250;  // what the file's line buffer sees of a line

std::string with_separator(std::string_view folder, char sep) {
  std::string f = vx::rt::trim(folder);
  // A blank folder stays blank; adding the separator would turn an unset folder into the root of
  // the disk.
  if (!f.empty() && f.back() != sep) f += sep;
  return f;
}

std::string left_adjusted(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }

// The value of a line: the text after its first "=" (the whole line without one), left-adjusted.
std::string value_of(const std::string& line) {
  // Only the first "=" divides the line, so a value may hold more of them: "Prefix = run a=b"
  // gives "run a=b".
  const size_t eq = line.find('=');
  return left_adjusted(eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(eq + 1));
}

// Splits a line such as "Tools Defined = calc -x Text= Calc" into the command "calc -x" and the
// label "Calc". Without a "Text=" part after the first "=", the whole value serves as both. A
// fourth tool, or a line without "=", is ignored.
void take_tool(Viduv_Settings& s, const std::string& line) {
  const size_t eq = line.find('=');
  if (s.tool_count >= 3 || eq == std::string::npos) return;
  External_Tool& t = s.tools[static_cast<size_t>(s.tool_count++)];
  const size_t text = line.find("Text=");
  // The second test also guards the length below: were "Text=" to stand before the first "=", the
  // subtraction would wrap round.
  if (text != std::string::npos && text > eq) {
    t.command = left_adjusted(line.substr(eq + 1, text - eq - 1));
    t.label = left_adjusted(line.substr(text + 5));
  } else {
    t.command = value_of(line);
    t.label = value_of(line);
  }
}

// Applies one line to the settings. The key is the first five characters in exact case, so
// "PDFViewer" is known by "PDFVi", and unknown keys are skipped. For the "r_" keys the line's
// presence is the setting: whatever follows is not looked at, so a flag is turned off by leaving
// its line out.
void take_line(Viduv_Settings& s, Current_Job& job, const std::string& raw) {
  const std::string line = vx::rt::adjustl(raw);
  // adjustl moves leading blanks to the end, so a line of blanks still starts with one; this test
  // catches it.
  if (line.empty() || line[0] == '!' || line[0] == ' ') return;
  const std::string key = line.substr(0, std::min<size_t>(5, line.size()));
  const std::string value = value_of(line);
  if (key == "r_fou") s.r_fourier = true;
  else if (key == "r_p20") s.r_p2006 = true;
  else if (key == "r_pva") s.r_pvan = true;
  else if (key == "r_svz") s.r_svz = true;
  else if (key == "r_ves") s.r_vesta = true;
  else if (key == "r_var") {
    s.r_vardexc = true;
    // This flag also changes the program to be run; without the line the default "vardexw" stands.
    s.refinement_program = "vardexc";
  } else if (key == "Prefi") {
    // For the prefix, the behaviour and the browser an empty value keeps the default. The editor,
    // VESTA and the two viewers take an empty value as it is, since blank has a meaning there,
    // such as the built-in editor.
    if (!value.empty()) s.prefix = value;
  } else if (key == "Behav") {
    if (!value.empty()) s.behaviour = value;
  } else if (key == "Edito") s.editor = value;
  else if (key == "VESTA") s.vesta = value;
  else if (key == "Brows") {
    if (!value.empty()) s.browser = value;
  } else if (key == "PDFVi") s.pdf_viewer = value;
  else if (key == "PSVie") s.ps_viewer = value;
  else if (key == "LastD") {
    s.last_directory = value;
    if (!value.empty()) {
      // The folder is recorded in the settings and the job even when it no longer exists; only the
      // change of the process's folder depends on that. An empty value clears the last directory
      // and leaves the job alone.
      const std::string folder = with_separator(value, s.separator);
      s.last_directory = folder;
      job.working_folder = folder;
      // A folder that is gone (or is a file) is silently not entered.
      if (vx::rt::directory_exists(folder)) vx::rt::set_current_folder(folder);
    }
  } else if (key == "Tools") take_tool(s, line);
}

}  // namespace

// Works from the given facts alone and touches neither environment nor disk, so the defaults of
// one system can be built on another.
Viduv_Settings default_settings(const System_Facts& system) {
  Viduv_Settings s;
  s.os_tag = system.os_tag;
  s.separator = system.separator;
  s.suite_folder = with_separator(system.vardex, s.separator);
  s.dimension_file = s.suite_folder.trimmed() + "vardex.dim";
  s.refinement_program = "vardexw";
  s.behaviour = "Expose";
  // This is the Windows prefix; both other branches below replace it.
  s.prefix = "cmd /t:0e /c";
  const std::string tag = s.os_tag.trimmed();
  if (tag == "WIND") {
    // With VARDEX unset the suite folder is blank and the name is just "tvx.set", which is looked
    // for in the current folder.
    s.settings_file = s.suite_folder.trimmed() + "tvx.set";
    s.browser = "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe";
    s.terminal = "cmd.exe";
    s.file_manager = "explorer.exe";
  } else {
    const std::string& home = system.home;
    // Without HOME the file would be looked for at the root of the disk: there is none.
    if (!vx::rt::trim(home).empty())
      s.settings_file = with_separator(home, s.separator) + ".vxsu" + s.separator + "tvx.set";
    if (tag == "LINU") {
      s.browser = "firefox";
      s.prefix = "xterm -geometry 140 -bg black -fg green -e";
      s.terminal = "xterm";
      s.file_manager = "gnome-open";
    } else {
      s.browser = "open";
      s.editor = "open -e";
      s.prefix = "xterm -geometry 140 -bg white -fg black -e";
    }
  }
  return s;
}

// Reads line by line into settings that already hold the defaults. If no unit is free or the file
// does not open, nothing is changed and the caller is not told.
void read_settings_file(const std::string& file, Viduv_Settings& s, Current_Job& job) {
  int unit = 0;
  ORVL_Text_Tools::Get_Free_Unit(unit);
  vx::rt::OpenOptions opt;
  opt.status = "old";
  opt.action = "read";
  if (unit > 0 && vx::rt::open(unit, vx::rt::native(file), opt).ok()) {
    std::string line;
    while (vx::rt::read_line(unit, line).ok()) {
      // Text beyond the limit is dropped, not carried into the next line: of 300 characters the
      // first 250 are kept.
      if (line.size() > Line_Length) line.resize(Line_Length);
      take_line(s, job, line);
    }
  }
  if (unit > 0) vx::rt::close(unit);
}

void derive_folders(Viduv_Settings& s) {
  const std::string suite = s.suite_folder.trimmed();
  // The suite folder already ends with its separator: "/opt/vx/" gives "/opt/vx/Html/" on Linux.
  // When it is blank, both results are relative to the current folder.
  s.help_folder = suite + (s.os_tag == "WIND" ? "Help" : "Html") + s.separator;
  s.docs_folder = suite + "Docs" + s.separator;
}

// Writes what take_line() can read back, so the first five letters of each key must stay the same
// in both. Remarks stand on their own lines starting with "!", because value_of() would take one
// after a value as part of it; the flag lines may carry one, as their value is not used.
std::vector<std::string> settings_lines(const Viduv_Settings& s) {
  std::vector<std::string> l;
  l.push_back("! Behaviour of programs after running Vardex from the Toolbar");
  if (s.r_fourier) l.push_back("r_fourier     !Run Fourier after Vardex");
  if (s.r_svz) l.push_back("r_svz         !Run Strucvue after Vardex");
  if (s.r_pvan) l.push_back("r_pvan         !Run Plotvane after Vardex");
  if (s.r_p2006) l.push_back("r_p2006       !Run Plotvane -2006 after Vardex");
  if (s.r_vesta) l.push_back("r_vesta       !Run VESTA after Vardex");
  if (s.r_vardexc) l.push_back("r_vardexc        !Run vardexc (Vardex console) instead of vardexw");
  auto entry = [&l](const char* comment, const char* key, const std::string& value) {
    l.push_back(" ");
    l.push_back(comment);
    l.push_back(std::string(key).append(value));
  };
  entry("! External ASCII Editor for the Toolbar", "  Editor = ", s.editor.trimmed());
  entry("! Executable VESTA program", "  VESTA = ", s.vesta.trimmed());
  entry("! Browser program version", "  Browser = ", s.browser.trimmed());
  entry("! PDF Viewer program", "  PDFViewer = ", s.pdf_viewer.trimmed());
  entry("! PS Viewer program version", "  PSViewer = ", s.ps_viewer.trimmed());
  entry("! Behaviour of the toolbar (Always on Top - onTop, or Expose)", "  Behaviour = ", s.behaviour.trimmed());
  entry("! Prefix for launching console programs", "  Prefix = ", s.prefix.trimmed());
  l.push_back(" ");
  if (s.tool_count > 0) {
    l.push_back("! External Programs");
    // The bound of three protects the array should tool_count hold a larger number.
    for (int i = 0; i < std::min(s.tool_count, 3); ++i) {
      const External_Tool& t = s.tools[static_cast<size_t>(i)];
      // The "Text=" mark is what take_tool() searches for, so a command that held it would be
      // split there on the next read.
      l.push_back(
          std::string("  Tools Defined = ").append(t.command.trimmed()).append(" Text= ").append(t.label.trimmed()));
    }
    l.push_back(" ");
  }
  l.push_back("! Last Working Directory");
  l.push_back(std::string("  LastDirectory = ").append(left_adjusted(s.last_directory.view())));
  l.push_back(" ");
  return l;
}

std::string viewer_for(std::string_view document) {
  const std::string d = vx::rt::lower(vx::rt::trim(document));
  // The length is tested first, since size() - 4 would wrap round for a shorter name. The name is
  // in lower case by now, so "Manual.PDF" counts too.
  const bool pdf = d.size() >= 4 && d.compare(d.size() - 4, 4, ".pdf") == 0;
  if (!pdf || settings.os_tag == "WIND") return {};
  return settings.pdf_viewer.trimmed();
}

std::string shortened_folder(std::string_view folder) {
  const std::string f = vx::rt::trim(folder);
  if (f.size() <= 75) return f;
  // The pieces add up to the limit, 5 + 3 + 67 = 75: a folder of 100 characters loses the 28 after
  // its fifth. The end is favoured because it names the folder itself.
  return f.substr(0, 5) + "..." + f.substr(f.size() - 67);
}

}  // namespace Suitebar_Settings
