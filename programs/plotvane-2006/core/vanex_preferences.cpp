#include "core/vanex_preferences.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/io.hpp"

struct vanex_preferences::Preferences_Access {
  static constexpr Plot_Preferences& Values = Preferences_Record::Values;
};

namespace vanex_preferences {

namespace C = vanex_configuration;
using vx::rt::read_from;
using vx::rt::sformat;

namespace {

Plot_Preferences& V = Preferences_Access::Values;

constexpr const char* Header_Line = "<<<<< Preferences setting file (do not edit and modify) >>>>>";
constexpr const char* Main_Title = "<-- Main window Preferences -->";
constexpr const char* Environment_Title = "<-- Environment Preferences -->";
constexpr const char* Profiles_Title = "<-- Profile Data Preferences -->";
constexpr const char* Graph_Title = "<-- Graph 2D Preferences -->";
constexpr const char* PRF_Title = "<-- Preferences Profile PRF-->";
constexpr const char* Contour_Title = "<-- Graph 2D Contour Preferences -->";
constexpr const char* Graph3D_Title = "<-- Graph 3D Preferences -->";
constexpr const char* Surface_Title = "<-- Graph 3D Surface Preferences -->";
constexpr const char* Quick_View_Title = "<-- QuickView PRF Preferences -->";

// What a field's columns can hold, so that every file written reads back.
int size_field(int v) { return std::clamp(v, 1, 99999); }
int colour_field(int v) { return std::clamp(v, 0, 16777215); }
int index_field(int v) { return std::max(v, -999999999); }

// A colour read from a file is taken modulo its 24 bits: a hand-edited or foreign file cannot give the kit a value
// outside its colour space.
void fold_colours(Plot_Preferences& p) {
  auto fold = [](int& c) { c &= 0xFFFFFF; };
  fold(p.start_fill_colour);
  fold(p.start_text_colour);
  for (int i = 1; i <= 12; ++i) {
    fold(p.profile_styles(i).line_colour);
    fold(p.profile_styles(i).marker_colour);
  }
  for (int* c : {&p.frame_background,
                 &p.frame_foreground,
                 &p.excluded_colour,
                 &p.title.colour,
                 &p.x_label.colour,
                 &p.y_label.colour,
                 &p.x_scale.colour,
                 &p.y_scale.colour,
                 &p.calculated.colour,
                 &p.difference.colour,
                 &p.reflection_colour,
                 &p.contour_background,
                 &p.contour_foreground,
                 &p.contour_min_z,
                 &p.contour_max_z,
                 &p.plot3d_background,
                 &p.surface_background,
                 &p.surface_lattice,
                 &p.surface_min_z,
                 &p.surface_max_z,
                 &p.quick_view_background,
                 &p.quick_view_foreground,
                 &p.quick_view_working_colour})
    fold(*c);
  for (int i = 1; i <= 20; ++i) fold(p.contour_level_colours(i));
}

void text_line(std::string& out, std::string_view text) { out.append(vx::rt::trim(text)).append(1, '\n'); }
void line(std::string& out, const std::string& formatted) { out.append(formatted).append(1, '\n'); }

// The lines of a file, read on demand; a line is the record without its line end.
class Lines {
 public:
  explicit Lines(std::istream& in) : in_(in) {}
  bool next(std::string& s) {
    if (!pending_.empty()) {
      s = pending_.front();
      pending_.erase(pending_.begin());
      return true;
    }
    if (!std::getline(in_, s)) return false;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return true;
  }
  void put_back(const std::string& s) { pending_.insert(pending_.begin(), s); }

 private:
  std::istream& in_;
  std::vector<std::string> pending_;
};

bool holds_engine_name(std::string_view s) {
  return vx::rt::index(s, "vardexc") > 0 || vx::rt::index(s, "vardexw") > 0;
}

}  // namespace

void Set_Start_Up_Preferences() {
  Plot_Preferences& p = V;
  const Plot_Preferences d{};
  p.window_width = d.window_width;
  p.window_height = d.window_height;
  p.start_fill_colour = d.start_fill_colour;
  p.start_text_colour = d.start_text_colour;
  p.save_outside_commands = d.save_outside_commands;
  const char* vardex = std::getenv("VARDEX");
  p.vardex_path = vardex ? vardex : "";
  p.text_editor = d.text_editor;
  p.web_navigator = d.web_navigator;
  p.pdf_reader = d.pdf_reader;
  p.cif_viewer = d.cif_viewer;
  p.ps_viewer = d.ps_viewer;
  p.archive_command = d.archive_command;
  p.engine_program = d.engine_program;
  p.console_prefix = d.console_prefix;
}

void Set_Default_Preferences() {
  Plot_Preferences& p = V;
  Plot_Preferences d{};
  d.window_width = p.window_width;
  d.window_height = p.window_height;
  d.start_fill_colour = p.start_fill_colour;
  d.start_text_colour = p.start_text_colour;
  d.save_outside_commands = p.save_outside_commands;
  d.vardex_path = p.vardex_path;
  d.text_editor = p.text_editor;
  d.web_navigator = p.web_navigator;
  d.pdf_reader = p.pdf_reader;
  d.cif_viewer = p.cif_viewer;
  d.ps_viewer = p.ps_viewer;
  d.archive_command = p.archive_command;
  d.engine_program = p.engine_program;
  d.console_prefix = p.console_prefix;
  p = d;
}

std::string Preferences_Text() {
  const Plot_Preferences& p = V;
  std::string out;
  text_line(out, Header_Line);
  text_line(out, C::State().Program_Name.trimmed() + ' ' + C::State().Program_Version.trimmed() + ' ' +
                     C::State().Program_Date.trimmed());
  text_line(out, Main_Title);
  line(out, sformat("(2i5,2i10,l3)", size_field(p.window_width), size_field(p.window_height),
                    colour_field(p.start_fill_colour), colour_field(p.start_text_colour), p.save_outside_commands));
  text_line(out, Environment_Title);
  line(out, sformat("(2l3)", p.always_save_context, p.internal_text_editor));
  for (std::string_view t :
       {p.vardex_path.view(), p.text_editor.view(), p.web_navigator.view(), p.pdf_reader.view(), p.cif_viewer.view(),
        p.ps_viewer.view(), p.archive_command.view(), p.engine_program.view(), p.console_prefix.view()})
    text_line(out, t);
  text_line(out, Profiles_Title);
  for (int i = 1; i <= 12; ++i) {
    const Profile_Style& s = p.profile_styles(i);
    line(out, sformat("(6i10,l3)", colour_field(s.line_colour), index_field(s.line_style), index_field(s.line_pitch),
                      colour_field(s.marker_colour), index_field(s.marker_type), index_field(s.marker_size),
                      s.marker_matches_line));
  }
  text_line(out, Graph_Title);
  text_line(out, p.single_plot_title.view());
  text_line(out, p.multi_plot_title.view());
  line(out, sformat("(3i10,l3)", colour_field(p.frame_background), colour_field(p.frame_foreground),
                    colour_field(p.excluded_colour), p.show_excluded));
  for (const Text_Style* t : {&p.title, &p.x_label, &p.y_label})
    line(out, sformat("(5i10)", colour_field(t->colour), index_field(t->position), index_field(t->font),
                      index_field(t->style), index_field(t->size)));
  line(out, sformat("(4i10)", index_field(p.legend.position), index_field(p.legend.font), index_field(p.legend.style),
                    index_field(p.legend.size)));
  for (const Text_Style* t : {&p.x_scale, &p.y_scale})
    line(out, sformat("(5i10)", colour_field(t->colour), index_field(t->position), index_field(t->font),
                      index_field(t->style), index_field(t->size)));
  text_line(out, PRF_Title);
  for (const Curve_Style* c : {&p.calculated, &p.difference})
    line(out, sformat("(5i10)", colour_field(c->colour), index_field(c->line_style), index_field(c->pitch),
                      index_field(c->marker_style), index_field(c->marker_size)));
  line(out,
       sformat("(2i10,l3)", colour_field(p.reflection_colour), index_field(p.reflection_pitch), p.live_reflexions));
  line(out, sformat("(i10,4l3)", colour_field(p.excluded_colour), p.show_excluded, p.ignore_excluded_at_sides,
                    p.match_foreground, p.hide_negative));
  text_line(out, Contour_Title);
  text_line(out, p.contour_title.view());
  line(out, sformat("(4i10)", colour_field(p.contour_background), colour_field(p.contour_foreground),
                    colour_field(p.contour_min_z), colour_field(p.contour_max_z)));
  line(out, sformat("(3i10)", index_field(p.contour_type), index_field(p.contour_granularity),
                    index_field(p.contour_levels)));
  std::vector<int> levels;
  for (int i = 1; i <= 20; ++i) levels.push_back(colour_field(p.contour_level_colours(i)));
  line(out, sformat("(20i10)", levels));
  text_line(out, Graph3D_Title);
  text_line(out, p.plot3d_title.view());
  line(out, sformat("(i10)", colour_field(p.plot3d_background)));
  text_line(out, Surface_Title);
  text_line(out, p.surface_title.view());
  line(out, sformat("(4i10)", colour_field(p.surface_background), colour_field(p.surface_lattice),
                    colour_field(p.surface_min_z), colour_field(p.surface_max_z)));
  line(out, sformat("(i10)", index_field(p.surface_type)));
  text_line(out, Quick_View_Title);
  line(out, sformat("(2i10)", colour_field(p.quick_view_background), colour_field(p.quick_view_foreground)));
  line(out, sformat("(l3)", p.quick_view_drawing));
  line(out, sformat("(i10)", colour_field(p.quick_view_working_colour)));
  return out;
}

std::string Preferences_Path() {
  const std::string folder = C::Settings_Folder();
  if (folder.empty()) return "";
  return folder + vanex_shared_state::State().PathSep + C::State().Preferences_File_Name.trimmed();
}

void Write_Preferences(bool& err, vx::rt::TextRef msg, std::string_view mode) {
  err = true;
  msg = "";
  const std::string text = Preferences_Text();
  // The local copy lies in the working folder, where "Load local pref." looks for it.
  const bool local = mode == "local";
  std::error_code ec;
  const std::string here = local ? std::filesystem::current_path(ec).string() : std::string();
  const std::string path =
      local ? (ec ? std::string()
                  : here + vanex_shared_state::State().PathSep + C::State().Preferences_File_Name.trimmed())
            : Preferences_Path();
  if (path.empty() || (!local && !C::Make_Settings_Folder())) {
    msg = "Unable to write setting file";
    return;
  }
  // Written whole under a work name and renamed over the old file, so that a failed write leaves the old one.
  std::string work = path + ".XXXXXX";
  const int fd = ::mkstemp(work.data());
  if (fd < 0) {
    msg = "Unable to write setting file";
    return;
  }
  ::fchmod(fd, 0600);
  std::FILE* f = ::fdopen(fd, "w");
  bool ok = f != nullptr;
  if (ok) ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f)
    ok = (std::fclose(f) == 0) && ok;
  else
    ::close(fd);
  if (ok) ok = std::rename(work.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(work.c_str());
    msg = "Unable to write setting file";
    return;
  }
  err = false;
}

void Read_Preferences(std::string_view file_name, bool& err, vx::rt::TextRef msg) {
  err = true;
  msg = "";
  const std::string path = vx::rt::trim(file_name);
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    msg = "Unable to read setting file";
    return;
  }
  Plot_Preferences& p = V;
  // Every way out of the reading, a failed line included, leaves the colours read so far in range.
  struct Fold_At_Exit {
    Plot_Preferences& p;
    ~Fold_At_Exit() { fold_colours(p); }
  } fold_at_exit{p};
  Lines lines(in);
  std::string s;
  // A read whose failure ends the reading with its message.
  auto tested = [&](std::string_view message, auto&&... items) {
    if (!lines.next(s)) {
      msg = message;
      return false;
    }
    if constexpr (sizeof...(items) > 0) {
      if (!read_from(s, items...).ok()) {
        msg = message;
        return false;
      }
    }
    return true;
  };
  // A read that only the last tested read of its section judges.
  auto untested = [&](std::string_view format, auto&&... items) {
    if (lines.next(s)) (void)read_from(s, format, items...);
  };
  auto untested_text = [&](auto& text) {
    if (lines.next(s)) text = s;
  };
  auto skip = [&]() { (void)lines.next(s); };

  if (!tested("Error reading line 1 of header")) return;
  if (!tested("Error reading line 2 of header")) return;
  if (!tested("Error reading line 1 of main window preferences values")) return;
  if (!tested("Error reading main window preferences values", "(2i5,2i10,l3)", p.window_width, p.window_height,
              p.start_fill_colour, p.start_text_colour, p.save_outside_commands))
    return;
  if (p.window_width > Max_Window_Side || p.window_height > Max_Window_Side) {
    msg = "Window size " + std::to_string(p.window_width) + " x " + std::to_string(p.window_height) + " in " + path +
          " is beyond " + std::to_string(Max_Window_Side) + " pixels";
    return;
  }
  if (!tested("Error reading title section environment")) return;
  untested("(2l3)", p.always_save_context, p.internal_text_editor);
  untested_text(p.vardex_path);
  untested_text(p.text_editor);
  untested_text(p.web_navigator);
  untested_text(p.pdf_reader);
  untested_text(p.cif_viewer);
  untested_text(p.ps_viewer);
  if (!tested("Error reading enviroment preferences values")) return;
  p.archive_command = s;
  // Lines 14 and 15 came later: the lines up to the next section title tell which of them a file holds.
  std::vector<std::string> ahead;
  while (ahead.size() < 2 && lines.next(s)) {
    if (vx::rt::index(s, "<") > 0) {
      lines.put_back(s);
      break;
    }
    ahead.push_back(s);
  }
  if (ahead.size() == 2) {
    p.engine_program = ahead[0];
    // A blank prefix leaves the present one, as it always has.
    if (vx::rt::len_trim(ahead[1]) > 0) p.console_prefix = ahead[1];
  } else if (ahead.size() == 1) {
    if (holds_engine_name(ahead[0]))
      p.engine_program = ahead[0];
    else if (vx::rt::len_trim(ahead[0]) > 0)
      p.console_prefix = ahead[0];
  }
  if (!tested("Error reading title section profiles data")) return;
  for (int i = 1; i <= 12; ++i) {
    Profile_Style& st = p.profile_styles(i);
    if (!tested("Error reading setting of profiles data", "(6i10,l3)", st.line_colour, st.line_style, st.line_pitch,
                st.marker_colour, st.marker_type, st.marker_size, st.marker_matches_line))
      return;
  }
  if (!tested("Error reading title section graphic 2D")) return;
  untested_text(p.single_plot_title);
  untested_text(p.multi_plot_title);
  untested("(3i10,l3)", p.frame_background, p.frame_foreground, p.excluded_colour, p.show_excluded);
  for (Text_Style* t : {&p.title, &p.x_label, &p.y_label})
    untested("(5i10)", t->colour, t->position, t->font, t->style, t->size);
  untested("(4i10)", p.legend.position, p.legend.font, p.legend.style, p.legend.size);
  untested("(5i10)", p.x_scale.colour, p.x_scale.position, p.x_scale.font, p.x_scale.style, p.x_scale.size);
  if (!tested("Error reading graphic 2D preferences values", "(5i10)", p.y_scale.colour, p.y_scale.position,
              p.y_scale.font, p.y_scale.style, p.y_scale.size))
    return;
  skip();
  for (Curve_Style* c : {&p.calculated, &p.difference})
    untested("(5i10)", c->colour, c->line_style, c->pitch, c->marker_style, c->marker_size);
  untested("(2i10,l3)", p.reflection_colour, p.reflection_pitch, p.live_reflexions);
  if (!tested("Error reading PRF preferences values", "(i10,4l3)", p.excluded_colour, p.show_excluded,
              p.ignore_excluded_at_sides, p.match_foreground, p.hide_negative))
    return;
  skip();
  untested_text(p.contour_title);
  untested("(4i10)", p.contour_background, p.contour_foreground, p.contour_min_z, p.contour_max_z);
  untested("(3i10)", p.contour_type, p.contour_granularity, p.contour_levels);
  std::vector<int> levels(20);
  if (!tested("Error reading graphic 2D contour preferences values", "(20i10)", levels)) return;
  for (int i = 1; i <= 20; ++i) p.contour_level_colours(i) = levels[static_cast<size_t>(i - 1)];
  skip();
  untested_text(p.plot3d_title);
  if (!tested("Error reading graphic 3D preferences values", "(i10)", p.plot3d_background)) return;
  skip();
  untested_text(p.surface_title);
  untested("(4i10)", p.surface_background, p.surface_lattice, p.surface_min_z, p.surface_max_z);
  if (!tested("Error reading graphic 3D Surface preferences values", "(i10)", p.surface_type)) return;
  skip();
  untested("(2i10)", p.quick_view_background, p.quick_view_foreground);
  untested("(l3)", p.quick_view_drawing);
  if (!tested("Error reading QuickView preferences values", "(i10)", p.quick_view_working_colour)) return;
  err = false;
}

Plot_Preferences& Preferences_For_Dialog() { return V; }

void Set_Outside_Commands(const Outside_Commands& commands) {
  V.web_navigator = commands.web_navigator;
  V.pdf_reader = commands.pdf_reader;
  V.cif_viewer = commands.cif_viewer;
  V.ps_viewer = commands.ps_viewer;
  V.console_prefix = commands.console_prefix;
  V.text_editor = commands.text_editor;
  V.archive_command = commands.archive_command;
}

void Set_Engine_Program(std::string_view name) { V.engine_program = name; }

void Set_Suite_Folder(std::string_view folder) { V.vardex_path = folder; }

void Set_Multi_Plot_Title(std::string_view title) { V.multi_plot_title = title; }

void Set_Profile_Styles(const vx::rt::FVec<Profile_Style, 12>& styles) { V.profile_styles = styles; }

void Set_Quick_View_Drawing(bool drawing) { V.quick_view_drawing = drawing; }

void Set_Quick_View_Working_Colour(int colour) { V.quick_view_working_colour = colour; }

void Set_Contour_Bands(int levels, int granularity) {
  V.contour_levels = levels;
  V.contour_granularity = granularity;
}

}  // namespace vanex_preferences
