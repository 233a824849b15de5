// Stores what the reflection-generation keywords ask for, until the list or pattern is made.
#include "keywords/Tabrix_Generation_Requests.hpp"

#include <string>
#include <vector>

#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Settings::Keyword_Writes {
// Turns a GEN_HKL argument line, or the PDP shortcut, into one shared Hkl_Generation record that
// other code reads through the header's const view. take_generation_keyword hands the line to
// gen_hkl_keyword, which reads both limits, fills the record and then calls add_request.
// pdp_keyword and request_pattern write the same record, so the latest of the three decides the
// range.
static auto& settings = Keyword_Access::settings();
}  // namespace Tabrix_Settings::Keyword_Writes

struct Tabrix_Generation_Requests::Generation_Requests_Access {
  static constexpr Generation_Requests_Variables& Values = Generation_Requests_Store::Values;
};

namespace {
auto& V = Tabrix_Generation_Requests::Generation_Requests_Access::Values;
}  // namespace

namespace Tabrix_Generation_Requests {

namespace {

using Tabrix_Line_Parser::Parsed_Line;
using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::begins;

// A free-format number: the item ends at a blank, a comma or a slash, and must read whole.
bool read_item(std::string_view text, float& value) {
  const std::string t = vx::rt::trim(vx::rt::adjustl(text));
  const std::string item = t.substr(0, t.find_first_of(" ,/"));
  if (item.empty()) return false;
  std::size_t used = 0;
  try {
    const float v = std::stof(item, &used);
    // stof stops at the first character it cannot use, so "12x" reads as 12 with used = 2 out of 3
    // and is refused. Text without a number, or beyond the range of float, throws and also ends in
    // false, with value untouched.
    if (used != item.size()) return false;
    value = v;
    return true;
  } catch (...) {
    return false;
  }
}

// Cuts at blanks only, and a run of blanks counts as one, so a comma stays inside its word. Blank
// text gives an empty list, which the caller must test before it takes front().
std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

void gen_hkl_keyword(const Parsed_Line& p) {
  const std::string& text = p.argument_text;
  const std::size_t equal = text.find('=');
  if (equal == std::string::npos) {
    Tabrix_Crystal_Data_Keywords::write_argument_warning("", "GEN_HKL");
    return;
  }
  const std::size_t max_at = text.rfind("MAX=");
  if (max_at == std::string::npos) return;  // no upper limit: nothing is recorded
  // Both limits are read before anything changes, so a line that does not read leaves the last request whole.
  float minimum = 0.f, maximum = 0.f;
  // With "2TH_MIN=5 2TH_MAX=60 OUT PAT", the minimum is the item after the first '=', 5, and the
  // words after the last "MAX=" are 60, OUT and PAT. Word 0 is the maximum, so the options start
  // at word 1.
  const std::vector<std::string> words = split(std::string_view(text).substr(max_at + 4));
  if (!read_item(std::string_view(text).substr(equal + 1), minimum) || words.empty() ||
      !read_item(words.front(), maximum)) {
    Tabrix_Screen::write_read_error(text);
    return;
  }
  Hkl_Generation& g = V.hkl_generation;
  const std::string variable = p.word(1);
  if (begins(variable, "2TH")) {
    g.two_theta = true;
  } else if (begins(variable, "TH")) {
    g.theta = true;
  } else if (begins(variable, "STL")) {
    g.stl = true;
  } else if (begins(variable, "D")) {
    g.d = true;
  } else if (begins(variable, "Q")) {
    g.q = true;
  }
  g.minimum = minimum;
  g.maximum = maximum;
  // These three describe one request and start afresh each time. pm2k and particle_size are not
  // cleared here, so they keep an earlier line's values until a new word or a reset changes them.
  g.out = g.pattern = g.size_given = false;
  Tabrix_Settings::Keyword_Writes::settings.create_PAT_PRF_output = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (begins(w, "OUT")) g.out = true;
    if (begins(w, "PATTERN") || begins(w, "PAT") || begins(w, "PROFILE") || begins(w, "PROF") || begins(w, "PRF")) {
      g.pattern = true;
    }
    if (begins(w, "SIZE=")) {
      float size = 0.f;
      if (read_item(std::string_view(w).substr(5), size)) {
        g.particle_size = size;
        // Words are taken from left to right, so the size counts as given when a pattern word came
        // before it, as in "PAT SIZE=50".
        if (g.pattern) g.size_given = true;
      } else {
        Tabrix_Screen::write_read_error(w);
      }
    }
    if (begins(w, "PM2K")) g.pm2k = true;
  }
  Tabrix_Request_Keywords::add_request("GEN_HKL");
  write_info("");
  write_info("  > GEN_HKL ");
  write_info("");
}

}  // namespace

void reset_generation_requests() { V.hkl_generation = Hkl_Generation{}; }

bool is_generation_keyword(std::string_view name) { return name == "GEN_HKL"; }

bool take_generation_keyword(std::string_view name, const Parsed_Line& line) {
  if (!is_generation_keyword(name)) return false;
  gen_hkl_keyword(line);
  return true;
}

void pdp_keyword() {
  Hkl_Generation& g = V.hkl_generation;
  const Tabrix_Settings::Pattern_Simulation_Profile& x_rays = Tabrix_Settings::pattern_profile[0];
  g.two_theta = true;
  g.minimum = x_rays.xmin;
  g.maximum = x_rays.xmax;
  g.pattern = true;
  g.out = true;
  Tabrix_Request_Keywords::add_request("GEN_HKL");
}

}  // namespace Tabrix_Generation_Requests

void Tabrix_Generation_Requests::drop_pattern() { V.hkl_generation.pattern = false; }

// Fills the record as pdp_keyword does but with the caller's range, and makes no add_request call.
void Tabrix_Generation_Requests::request_pattern(float minimum, float maximum) {
  Hkl_Generation& g = V.hkl_generation;
  g.two_theta = true;
  g.minimum = minimum;
  g.maximum = maximum;
  g.out = g.pattern = true;
}
