// The settings file is read as far as it is readable: whatever it does not give keeps its start value.
#include "core/Densovue_Settings_File.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "rt/text.hpp"

namespace Densovue_Settings {

namespace DS = Densovue_State;

// Turns the settings file's text into the viewer's appearance settings and back. Both directions
// follow one order: background and foreground colours, colour set, one line per contour level,
// then the browser on Unix systems. Reading stores values as it goes, so a line that cannot be
// read ends it but leaves the earlier values in place. The level lines have three numbers for the
// user's colour set and two for the built-in ones, so the colour set has to be known before them.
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
// The reader drops the leading blanks before it looks for this line, so the indentation does not
// matter to it.
constexpr std::string_view Browser_Key = "  Browser = ";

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
    // strtoll sets errno on overflow but does not clear it on success, so an old value would
    // reject a good number.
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
  // The blank test comes first because front() must not be called on an empty string.
  return vx::rt::trim(l).empty() || l.front() == '!';
}

// Right-aligns by padding with blanks, so 7 in width 3 becomes two blanks and 7; a number wider
// than the field is kept whole.
std::string right(int value, size_t width) {
  std::string t = std::to_string(value);
  return t.size() >= width ? t : std::string(width - t.size(), ' ').append(t);
}

}  // namespace

void parse_settings(std::istream& in, DS::Viewer_Settings& v, bool unix) {
  // Lines are taken as the format's 150 characters; every step ends at the end of the file or at a line it cannot
  // read, and the steps after it then find nothing.
  auto next_line = [&in](std::string& line) {
    if (!std::getline(in, line)) return false;
    // Files with Windows line ends leave a carriage return, which would otherwise stick to the
    // last word and stop it from reading as an integer.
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
    // The line must hold one integer and nothing else: "2 abc" also yields a single leading
    // integer, but the blank inside it makes the set 1.
    const bool one = n.size() == 1 && vx::rt::trim(vx::rt::adjustl(line)).find_first_of(" \t,") == std::string::npos;
    // A set the viewer does not have is its first.
    v.colour_set = one && n[0] >= 1 && n[0] <= 3 ? n[0] : 1;
  }
  for (int k = 0; readable && k < DS::Level_Count; ++k) {
    const size_t i = static_cast<size_t>(k);
    // Level lines are taken one after another without skipping comments, so a blank or comment
    // line among them yields no integers and ends the reading.
    readable = next_line(line);
    if (!readable) break;
    const std::vector<int> n = leading_integers(line);
    if (v.colour_set == 3) {
      readable = n.size() >= 3;
      if (!readable) break;
      // Unpacks red + 256 green + 65536 blue: 16744448 gives red 0, green 128 and blue 255.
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
  // Reached only when all the level lines were readable; otherwise the browser keeps its start
  // value.
  if (readable && unix) {
    while (next_line(line)) {
      const std::string l = vx::rt::adjustl(line);
      if (l.rfind("Brow", 0) != 0) continue;
      // The first equals sign parts key and value, so later ones stay in the browser's text;
      // without one the browser becomes blank.
      const size_t eq = l.find('=');
      v.browser = eq == std::string::npos ? std::string() : vx::rt::trim(vx::rt::adjustl(l.substr(eq + 1)));
      break;
    }
  }
}

std::vector<std::string> settings_lines(const DS::Viewer_Settings& v, bool unix) {
  // The heading lines start with an exclamation mark, which the reader skips. None stands between
  // the colour set and the levels, where the reader expects level lines at once.
  std::vector<std::string> out = {"!---- Background /Foreground ----!",
                                  right(v.background_colour, 20) + right(v.foreground_colour, 20),
                                  "!---- Levels ----!", right(v.colour_set, 3)};
  // A colour set outside 1 to 3 writes no level lines.
  if (v.colour_set >= 1 && v.colour_set <= 3) {
    for (int k = 0; k < DS::Level_Count; ++k) {
      const size_t i = static_cast<size_t>(k);
      std::string l;
      // Packs the three components as the reader unpacks them; for the built-in sets this column
      // is left out and the line has two numbers.
      if (v.colour_set == 3) l = right(v.user_red[i] + 256 * v.user_green[i] + 65536 * v.user_blue[i], 15);
      out.push_back(l + right(v.levels[i].line_type, 5) + right(v.levels[i].line_width, 5));
    }
  }
  if (unix) {
    out.emplace_back("!---- Browser for Linux version ----!");
    std::string b = std::string(Browser_Key).append(v.browser);
    // Pads the name to its full field width; a longer one is not cut.
    if (b.size() < Browser_Key.size() + DS::Name_Width) b.resize(Browser_Key.size() + DS::Name_Width, ' ');
    out.push_back(b);
    out.emplace_back("");
  }
  return out;
}

}  // namespace Densovue_Settings
