/*
 * Turns raw records of a scene file into numbered, left-justified lines with an upper-case copy,
 * and reads words, numbers, colours and positions out of them. Keywords are looked up in the
 * upper-case copy while values are taken from the text as written, so both must keep the same
 * length and offsets. Refusals are returned as text beginning with the line number, and an empty
 * text means that nothing was refused.
 */
#include "scene/Scene_Lines.hpp"

#include <cmath>

#include "rt/units.hpp"
#include "scene/Scene_Model.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Scene_Lines {

namespace {

// NUL and the control characters that no text file holds; tabs, line and page ends and the old end-of-file mark
// (Ctrl-Z) stand in text files of other systems.
bool holds_no_text_byte(const std::string& record) {
  for (const char c : record) {
    // Taken as unsigned, bytes from 0x80 up, as in accented letters, are not mistaken for control
    // characters.
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\v' && b != '\f' && b != '\r' && b != 0x1a) || b == 0x7f) return true;
  }
  return false;
}

}  // namespace

bool Line_Source::next(Scene_Line& line) {
  // A line given back keeps its number and flags and is served before the unit is read again, so
  // read_ does not advance for it. There is room for one such line.
  if (held_) {
    line = *held_;
    held_.reset();
    return true;
  }
  std::string record;
  if (!vx::rt::read_line(unit_, record).ok()) return false;
  line.number = ++read_;
  // The whole record is tested before it is cut, so a byte beyond the line length still marks the
  // line.
  line.binary = holds_no_text_byte(record);
  if (record.size() > static_cast<std::size_t>(Scene_Model::Line_Length)) record.resize(Scene_Model::Line_Length);
  const std::size_t first = record.find_first_not_of(' ');
  // Blanks are removed after the cut and therefore count towards the line length. Tabs at the
  // start stay.
  line.text = first == std::string::npos ? std::string() : record.substr(first);
  line.upper = ORVL_Text_Tools::Upper_Case_Copy(line.text);
  return true;
}

// The number goes into a local first, so the caller's value survives a word that does not read or
// reads as infinity or NaN.
bool read_word_real(const std::string& word, float& value) {
  float v = 0.0f;
  if (word.empty() || !read_values(word, v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::vector<std::string> blank_words(const std::string& text, std::size_t most) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (words.size() < most) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string::npos) break;
    const std::size_t end = text.find_first_of(" \t", at);
    words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // After the last word this is npos, from which the next search finds nothing, and the loop
    // ends.
    at = end;
  }
  return words;
}

std::string left_justified(std::string text, std::size_t length) {
  const std::size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  // Cutting comes before the trailing blanks are dropped, since the cut itself can expose one: "AB
  // CD" cut to 3 is "AB " and comes back as "AB".
  if (text.size() > length) text.resize(length);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

bool fraction_of_one(float x) { return std::isfinite(x) && x >= 0.0f && x <= 1.0f; }
bool length_or_zero(float x) { return std::isfinite(x) && x >= 0.0f; }

// The keyword must be followed by a blank, a tab or the end of the line, so ATOM does not match a
// line that starts with ATOMS.
bool begins_with(const Scene_Line& line, std::string_view key) {
  const std::string_view u = line.upper;
  return u.substr(0, key.size()) == key && (u.size() == key.size() || u[key.size()] == ' ' || u[key.size()] == '\t');
}

std::string at_line(const Scene_Line& line) { return "line " + std::to_string(line.number) + ", "; }

// The quoted words are joined by single blanks whatever spacing the line had. Fewer than n words
// are quoted as they are, and none gives empty quotes.
std::string value_fault(const Scene_Line& line, std::string_view what, std::string_view key, std::size_t n,
                        std::string_view why) {
  std::string text;
  for (const std::string& word : blank_words(line.rest(key), n)) text += (text.empty() ? "" : " ") + word;
  return at_line(line) + "the " + std::string(what) + " \"" + text + "\" " + std::string(why);
}

std::string colour_fault(const Scene_Line& line, std::string_view what, std::string_view key,
                         std::initializer_list<float> parts) {
  // The number of parts passed decides both how many words are quoted and whether the refusal
  // speaks of three or four values.
  for (const float part : parts) {
    if (fraction_of_one(part)) continue;
    return value_fault(line, what, key, parts.size(),
                       parts.size() == 4 ? "is not four values from 0 to 1" : "is not three values from 0 to 1");
  }
  return std::string();
}

std::string read_colour(const Scene_Line& line, Scene_Model::Colour& colour) {
  read_values(line.rest("COLOR"), colour(1), colour(2), colour(3), colour(4));
  return colour_fault(line, "colour", "COLOR", {colour(1), colour(2), colour(3), colour(4)});
}

bool read_position(const Scene_Line& line, std::string_view key, const std::vector<std::string>& words,
                   vx::rt::V3<float>& p, std::string& fault) {
  const bool item = begins_with(line, key);
  if (words.size() < 5) {
    if (item) {
      fault = at_line(line) + (words.empty() ? "an " + std::string(key) + " line names no atom"
                                             : "atom " + words[0] + " has fewer than three coordinates");
    }
    return false;
  }
  // Coordinates collect in a copy, so p does not end up half replaced when the second or third
  // word fails.
  vx::rt::V3<float> q = p;
  for (int k = 1; k <= 3; ++k) {
    // The label and symbol are words 0 and 1, so coordinate k is word k + 1: x is words[2] and z
    // is words[4].
    const std::string& word = words[static_cast<std::size_t>(k) + 1];
    if (read_word_real(word, q(k))) continue;
    if (item) fault = at_line(line) + "the coordinate \"" + word + "\" of atom " + words[0] + " is not a number";
    return false;
  }
  p = q;
  return true;
}

}  // namespace Scene_Lines
