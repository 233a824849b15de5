// The lines of a scene file as its reader looks at them: cut, left-justified, searched in their upper-case copy, and
// the source that gives back the one line a run of lines ended on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/listio.hpp"

namespace Scene_Lines {

struct Scene_Line {
  std::string text, upper;
  int number = 0;       // the line's place in the file, from 1
  bool binary = false;  // the line as read holds a byte that no text file holds
  bool has(std::string_view key) const { return upper.find(key) != std::string::npos; }
  // What follows the first occurrence of the keyword, case kept; empty when it is not on the line.
  std::string rest(std::string_view key) const {
    const std::size_t at = upper.find(key);
    return at == std::string::npos ? std::string() : text.substr(at + key.size());
  }
  bool comment() const { return !text.empty() && (text[0] == '!' || text[0] == '#'); }
};

// The lines of an open unit, each cut at the format's 256 characters and numbered from 1; a run that ends on a line
// hands it back, and the next call gives it again.
class Line_Source {
 public:
  explicit Line_Source(int unit) : unit_(unit) {}
  bool next(Scene_Line& line);
  void give_back(const Scene_Line& line) { held_ = line; }

 private:
  int unit_;
  int read_ = 0;
  std::optional<Scene_Line> held_;
};

// A list-directed read of the text: true only when every value read.
template <typename... Values>
bool read_values(std::string_view text, Values&... values) {
  return vx::rt::read_list_from(text, values...).ok();
}
// One word as a finite real; the value is left alone when it does not read.
bool read_word_real(const std::string& word, float& value);
// The words of the text split at blanks and tabs, at most the given number.
std::vector<std::string> blank_words(const std::string& text, std::size_t most);
// Left-justified, cut to the length and without trailing blanks.
std::string left_justified(std::string text, std::size_t length);
std::string cut(std::string text, std::size_t length);

}  // namespace Scene_Lines
