// The reads and request edits the keyword handlers share, so each handler stays short.
#include "keywords/Tabrix_Request_Helpers.hpp"

#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Request_Helpers {

// Gives the keyword handlers a thin layer over the request set, the number reads, the screen and
// the file lookup. The request edits pass straight to Tabrix_Request_Keywords, which holds the
// set. The number reads report failure through their result and throw nothing, so a handler can
// try a word as a number and go on.
void request(std::string_view name) { Tabrix_Request_Keywords::add_request(name); }

void drop(std::string_view name) { Tabrix_Request_Keywords::drop_request(name); }

bool begins(std::string_view word, std::string_view prefix) { return word.substr(0, prefix.size()) == prefix; }

bool read_real(std::string_view text, float& value) {
  const std::string t = vx::rt::trim(text);
  if (t.empty()) return false;
  std::size_t used = 0;
  try {
    const float v = std::stof(t, &used);
    // stof stops at the first character it can't use, so "1.5x" gives 1.5 with used 3 of 4 and is
    // refused here.
    if (used != t.size()) return false;
    value = v;
    return true;
  } catch (...) {
    return false;
  }
}

bool read_int(std::string_view text, int& value) {
  const std::string t = vx::rt::trim(text);
  if (t.empty()) return false;
  std::size_t used = 0;
  try {
    const long v = std::stol(t, &used);
    // long may be wider than int, so the range is tested before the cast; -2147483648 is refused
    // too.
    if (used != t.size() || v < -2147483647L || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

std::string text_item(std::string_view word) {
  // With no comma or slash, end is npos and substr keeps the whole word.
  const std::size_t end = word.find_first_of(",/");
  return vx::rt::trim(word.substr(0, end));
}

void framed(std::string_view text) {
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(text);
  Tabrix_Screen::write_info("");
}

void launch_editor() {
  const Tabrix_Settings::External_Application& e = Tabrix_Settings::settings.editor;
  Tabrix_Outside_Programs::launch_editor(e.defined, e.name, Tabrix_Request_Keywords::requests.edit_file);
}

std::string existing_file(const std::string& upper_name) {
  std::string name = upper_name;
  // Tries the longest beginning first and shortens it by one character until the typed spelling
  // differs from the upper-case text. What was cut off, such as an appended extension, is put back
  // unchanged; if nothing differs, the name stays as given.
  for (std::size_t cut = upper_name.size(); cut > 0; --cut) {
    const std::string typed = Tabrix_Line_Parser::typed_spelling(upper_name.substr(0, cut));
    if (typed != vx::rt::trim(upper_name.substr(0, cut))) {
      name = typed + upper_name.substr(cut);
      break;
    }
  }
  const std::string found = Tabrix_File_Names::resolve_file_name(name);
  if (found.empty()) Tabrix_Screen::test_file_exist(name, "out");
  return found;
}

}  // namespace Tabrix_Request_Helpers
