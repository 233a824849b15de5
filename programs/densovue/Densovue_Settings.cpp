// The settings file is read as far as it is readable and never fails the start: whatever it does not give keeps
// its start value. Both files are written whole beside their names and renamed, so a failed write leaves the old one.
#include "Densovue_Settings.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "Densovue_Main.hpp"
#include "Densovue_State.hpp"
#include "Staged_Output.hpp"

namespace Densovue_Settings {

namespace K = vx::kit;
namespace DS = Densovue_State;

const std::array<std::array<Level_Colour, 20>, 2> Colour_Sets = {{
    {{{128, 255, 255}, {55, 255, 255}, {0, 255, 255}, {181, 218, 255}, {77, 166, 255},
      {6, 131, 255}, {153, 153, 255}, {94, 94, 255}, {0, 0, 249}, {0, 0, 170},
      {231, 81, 16}, {241, 107, 50}, {255, 128, 0}, {255, 152, 49}, {230, 169, 9},
      {247, 189, 36}, {249, 205, 89}, {206, 191, 2}, {251, 232, 2}, {254, 240, 73}}},
    {{{68, 120, 57}, {73, 150, 57}, {76, 186, 54}, {44, 252, 3}, {166, 163, 72},
      {199, 194, 55}, {224, 218, 33}, {250, 242, 0}, {120, 48, 6}, {158, 67, 14},
      {214, 91, 19}, {250, 144, 82}, {238, 167, 242}, {223, 99, 230}, {226, 50, 235},
      {242, 3, 255}, {31, 95, 115}, {37, 132, 161}, {18, 161, 204}, {3, 204, 255}}},
}};

namespace {

constexpr size_t Line_Width = 150;
constexpr std::string_view Browser_Key = "  Browser = ";

std::string variable(std::string_view name) {
  std::string value(512, ' ');
  K::IOsVariable(name, value);
  return vx::rt::trim(vx::rt::adjustl(value));
}

std::string joined(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != DS::State.path_sep) out += DS::State.path_sep;
  return out.append(name);
}

// The integers that a line begins with, in order (blanks, tabs and commas part them); the first word that is not
// an integer ends them.
std::vector<int> leading_integers(std::string_view line) {
  std::vector<int> out;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',') ++j;
    const std::string word(line.substr(i, j - i));
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || errno != 0 || v < -2147483647LL || v > 2147483647LL) break;
    out.push_back(static_cast<int>(v));
    i = j;
  }
  return out;
}

bool is_comment(std::string_view line) {
  const std::string l = vx::rt::adjustl(line);
  return vx::rt::trim(l).empty() || l.front() == '!';
}

std::string right(int value, size_t width) {
  std::string t = std::to_string(value);
  return t.size() >= width ? t : std::string(width - t.size(), ' ').append(t);
}

void write_failed(const std::string& file, const vx::rt::IoStatus& status) {
  ORVL_GUI_Messages::Show_Error_Message("Error writing the file " + file + ": " + Staged_Output::Cause(status));
}

std::string home_file(std::string_view tail) {
  const std::string home = variable("HOME");
  return home.empty() ? std::string() : joined(home, tail);
}

}  // namespace

void register_dialogs() {
  K::WDialogRegister(About_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Densovue Program";
    d.add(About_Label, K::Field_Kind::Label, "Densovue Program");
    d.add(About_Version, K::Field_Kind::Text);
    d.add(About_Date, K::Field_Kind::Text);
    d.add(About_Authors, K::Field_Kind::Group, "Authors");
    d.add(About_Authors_Text, K::Field_Kind::Label, "The Vardex Viduv developers");
    K::Field_Spec& ok = d.add(About_OK, K::Field_Kind::PushButton, "OK");
    ok.answer = K::IDOK;
    d.default_button = About_OK;
  });
}

void apply_colour_set(int set) {
  for (int k = 0; k < DS::Level_Count; ++k) {
    const size_t i = static_cast<size_t>(k);
    Level_Colour c{};
    if (set == 3) c = {DS::Settings.user_red[i], DS::Settings.user_green[i], DS::Settings.user_blue[i]};
    else c = Colour_Sets[set == 2 ? 1 : 0][i];
    K::IGrPaletteRGB(DS::First_Level_Index + k, c.red, c.green, c.blue);
  }
}

std::string settings_file(std::string_view var) {
  DS::Viewer_State& s = DS::State;
  if (s.os_tag == "WIND") {
    s.settings_dir = variable(var);
    return s.settings_dir.empty() ? std::string("densovue.set") : joined(s.settings_dir, "densovue.set");
  }
  const std::string home = variable("HOME");
  s.settings_dir = home.empty() ? std::string(".vxsu") : joined(home, ".vxsu");
  return joined(s.settings_dir, "densovue.set");
}

void load_densovue_settings(std::string_view var) {
  DS::Viewer_State& s = DS::State;
  DS::Viewer_Settings& v = DS::Settings;
  const std::string file = settings_file(var);
  s.viduv_dir = s.os_tag == "WIND" ? s.settings_dir : variable("VARDEX");
  if (!vx::rt::file_exists(file)) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  // Lines are taken as the format's 150 characters; every step ends at the end of the file or at a line it cannot
  // read, and the steps after it then find nothing.
  auto next_line = [&in](std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Line_Width) line.resize(Line_Width);
    return true;
  };
  auto next_data_line = [&](std::string& line) {
    while (next_line(line))
      if (!is_comment(line)) return true;
    return false;
  };
  std::string line;
  bool readable = next_data_line(line);
  if (readable) {
    const std::vector<int> n = leading_integers(line);
    readable = n.size() >= 2;
    if (readable) {
      v.background_colour = n[0];
      v.foreground_colour = n[1];
    }
  }
  if (readable) readable = next_data_line(line);
  if (readable) {
    const std::vector<int> n = leading_integers(line);
    const bool one = n.size() == 1 && vx::rt::trim(vx::rt::adjustl(line)).find_first_of(" \t,") == std::string::npos;
    // A set the viewer does not have is its first.
    v.colour_set = one && n[0] >= 1 && n[0] <= 3 ? n[0] : 1;
  }
  for (int k = 0; readable && k < DS::Level_Count; ++k) {
    const size_t i = static_cast<size_t>(k);
    readable = next_line(line);
    if (!readable) break;
    const std::vector<int> n = leading_integers(line);
    if (v.colour_set == 3) {
      readable = n.size() >= 3;
      if (!readable) break;
      v.user_red[i] = n[0] & 0xFF;
      v.user_green[i] = (n[0] >> 8) & 0xFF;
      v.user_blue[i] = (n[0] >> 16) & 0xFF;
      v.user_colours_defined = true;
      v.levels[i].line_type = n[1];
      v.levels[i].line_width = n[2];
    } else {
      readable = n.size() >= 2;
      if (!readable) break;
      v.levels[i].line_type = n[0];
      v.levels[i].line_width = n[1];
    }
  }
  if (readable && s.os_tag == "UNIX") {
    while (next_line(line)) {
      const std::string l = vx::rt::adjustl(line);
      if (l.rfind("Brow", 0) != 0) continue;
      const size_t eq = l.find('=');
      v.browser = eq == std::string::npos ? std::string() : vx::rt::trim(vx::rt::adjustl(l.substr(eq + 1)));
      break;
    }
  }
  K::IGrPaletteRGB(DS::Background_Index, v.background_colour & 0xFF, (v.background_colour >> 8) & 0xFF,
                   (v.background_colour >> 16) & 0xFF);
  K::IGrPaletteRGB(DS::Foreground_Index, v.foreground_colour & 0xFF, (v.foreground_colour >> 8) & 0xFF,
                   (v.foreground_colour >> 16) & 0xFF);
  if (v.colour_set == 2 || v.colour_set == 3) apply_colour_set(v.colour_set);
}

std::vector<std::string> settings_lines() {
  const DS::Viewer_Settings& v = DS::Settings;
  std::vector<std::string> out = {"!---- Background /Foreground ----!",
                                  right(v.background_colour, 20) + right(v.foreground_colour, 20),
                                  "!---- Levels ----!", right(v.colour_set, 3)};
  if (v.colour_set >= 1 && v.colour_set <= 3) {
    for (int k = 0; k < DS::Level_Count; ++k) {
      const size_t i = static_cast<size_t>(k);
      std::string l;
      if (v.colour_set == 3) l = right(v.user_red[i] + 256 * v.user_green[i] + 65536 * v.user_blue[i], 15);
      out.push_back(l + right(v.levels[i].line_type, 5) + right(v.levels[i].line_width, 5));
    }
  }
  if (DS::State.os_tag == "UNIX") {
    out.emplace_back("!---- Browser for Linux version ----!");
    std::string b = std::string(Browser_Key).append(v.browser);
    if (b.size() < Browser_Key.size() + DS::Name_Width) b.resize(Browser_Key.size() + DS::Name_Width, ' ');
    out.push_back(b);
    out.emplace_back("");
  }
  return out;
}

void save_densovue_settings(std::string_view var) {
  const std::string file = settings_file(var);
  if (DS::State.os_tag == "UNIX" && !K::IOsDirExists(DS::State.settings_dir)) {
    K::IOsDirMake(DS::State.settings_dir);
    K::init_err_kit();
  }
  const vx::rt::IoStatus st = Staged_Output::Write_Lines(file, settings_lines());
  if (!st.ok()) write_failed(file, st);
}

void load_last_directory(std::string_view mode) {
  DS::Viewer_State& s = DS::State;
  std::string folder_file, suite_file;
  if (s.os_tag == "WIND") {
    std::string dir = variable("VARDEX");
    if (dir.empty()) dir = variable("DENSOVUE");
    if (dir.empty()) return;
    s.last_folder_dir = dir;
    folder_file = joined(dir, "densovue.dir");
    suite_file = joined(dir, "tvx.set");
  } else {
    folder_file = home_file(".densovue_dir");
    suite_file = home_file(".vxsu/tvx.set");
    if (folder_file.empty()) return;
    s.last_folder_dir = variable("HOME");
  }
  const std::string m = vx::rt::lower(vx::rt::adjustl(mode));
  if (!m.empty() && m.front() == 'w') {
    const vx::rt::IoStatus st = Staged_Output::Write_Lines(folder_file, {vx::rt::trim(vx::rt::current_folder())});
    if (!st.ok()) write_failed(folder_file, st);
    return;
  }
  auto go_to = [&s](const std::string& folder) {
    s.work_dir = folder;
    K::IOsDirChange(folder);
    K::init_err_kit();
  };
  if (vx::rt::file_exists(suite_file)) {
    std::ifstream in(suite_file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("LastD") == std::string::npos) continue;
      const size_t eq = line.find('=');
      const std::string folder = vx::rt::trim(vx::rt::adjustl(eq == std::string::npos ? line : line.substr(eq + 1)));
      if (folder.empty()) continue;
      go_to(folder);
      break;
    }
    return;
  }
  if (!vx::rt::file_exists(folder_file)) return;
  std::ifstream in(folder_file, std::ios::binary);
  std::string line;
  if (!std::getline(in, line)) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  s.work_dir = vx::rt::trim(line);
  if (!s.work_dir.empty()) go_to(s.work_dir);
}

void show_about_box() {
  K::WDialogLoad(About_Dialog);
  K::WDialogPutString(About_Version, Densovue_Main::Version);
  K::WDialogPutString(About_Date, About_Date_Text);
  K::WDialogFieldState(About_Version, K::FieldReadOnly);
  K::WDialogFieldState(About_Date, K::FieldReadOnly);
  K::WDialogShow(-1, -1, About_OK, K::DialogModal);
  K::WDialogUnload(About_Dialog);
}

void show_help_file(bool check_blank) {
  const DS::Viewer_State& s = DS::State;
  if (check_blank && vx::rt::trim(s.viduv_dir).empty()) return;
  std::string file = s.os_tag == "WIND" ? joined(joined(s.viduv_dir, "Help"), "fourier.chm")
                                        : joined(joined(s.viduv_dir, "Html"), "fourier.html");
  if (file.size() > 512) file.resize(512);
  K::init_err_kit();
  K::WHelpFile(file, DS::Settings.browser);
  // A page that cannot be shown is said: a help command that does nothing looks broken.
  if (K::Err_Kit) ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
  K::init_err_kit();
}

}  // namespace Densovue_Settings
