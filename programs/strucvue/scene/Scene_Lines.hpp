// The lines of a scene file as its reader looks at them: cut, left-justified, searched in their upper-case copy, the
// source that gives back the one line a run of lines ended on, and the refusal of a value a line gives.
#pragma once

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/listio.hpp"
#include "scene/Scene_Model.hpp"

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

// ---- Refusals: a value a line gives that is no value of its item makes the file no scene ----

// A part of a colour (from 0 to 1), and a length of 0 or more; both finite.
bool fraction_of_one(float x);
bool length_or_zero(float x);
// Whether every value is finite.
template <typename... Reals>
bool all_finite(Reals... values) {
  return (std::isfinite(values) && ...);
}
// Whether the line's first word is the keyword: the line is that item, not one that holds the word further on.
bool begins_with(const Scene_Line& line, std::string_view key);
// "line N, ": how every refusal of the reader begins.
std::string at_line(const Scene_Line& line);
// The refusal of the values of an item as every item says it: "line N, the <what> "<the first n words after the
// keyword as the file wrote them>" <why>".
std::string value_fault(const Scene_Line& line, std::string_view what, std::string_view key, std::size_t n,
                        std::string_view why);
// The refusal of a colour's three or four parts after the keyword when one is not from 0 to 1, else empty.
std::string colour_fault(const Scene_Line& line, std::string_view what, std::string_view key,
                         std::initializer_list<float> parts);
// The four values after COLOR into the colour in force; the line's refusal when they are not four values from 0
// to 1, else empty.
std::string read_colour(const Scene_Line& line, Scene_Model::Colour& colour);
// The position of an ATOM or MATOM line from the words of its rest (label, symbol, x, y, z): true when the three
// coordinates read as finite numbers, p being left alone otherwise. A line that begins with the keyword and does
// not give them has the refusal in fault; one that only holds the word further on is no such item and gets none.
bool read_position(const Scene_Line& line, std::string_view key, const std::vector<std::string>& words,
                   vx::rt::V3<float>& p, std::string& fault);

}  // namespace Scene_Lines
