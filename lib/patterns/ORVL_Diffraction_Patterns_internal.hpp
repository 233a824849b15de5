// Diffraction-pattern module, shared low level of the readers: the file held in memory as lines, the error setter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"

namespace ORVL_Diffraction_Patterns::detail {

// The failure of an operation: flag set, message cut or padded to the message's length.
inline void Set_Pattern_Error(std::string_view message) {
  pattern_error = true;
  pattern_error_text = message;
}

// A text file held in memory, taken line by line. Lines are split at '\n', a CR before it is dropped, and a
// last line without its '\n' still counts. A line is handed out in place (a view into the held text), cut to the
// reader's buffer length when one is given. Back steps over the lines taken, so a reader can read a line
// again (push-back) or start over (Rewind).
class Line_Source {
 public:
  static constexpr std::size_t Unbounded = std::string_view::npos;

  Line_Source() = default;
  explicit Line_Source(std::string text) : text_(std::move(text)) { Split(); }

  // The records of unit from where it stands to its end; false when a record cannot be read (what was read is
  // kept). The unit is left at its end.
  bool Load_Unit(int unit);

  // The next line, cut to max_len characters; false at the end (line then empty).
  bool Next(std::string_view& line, std::size_t max_len = Unbounded) {
    if (pos_ >= lines_.size()) {
      line = {};
      return false;
    }
    const auto [start, length] = lines_[pos_++];
    line = std::string_view(text_).substr(start, length < max_len ? length : max_len);
    return true;
  }
  bool Next(std::string& line, std::size_t max_len = Unbounded) {
    std::string_view v;
    const bool ok = Next(v, max_len);
    line.assign(v);
    return ok;
  }
  // Pushes back the last n lines taken (fewer when fewer were taken).
  void Back(std::size_t n = 1) { pos_ = n < pos_ ? pos_ - n : 0; }
  void Rewind() { pos_ = 0; }
  bool At_End() const { return pos_ >= lines_.size(); }
  // Lines taken so far (the number of the last line read).
  std::size_t Position() const { return pos_; }
  std::size_t Count() const { return lines_.size(); }
  // Line i (1-based) whole, empty out of range.
  std::string_view Line(std::size_t i) const {
    if (i < 1 || i > lines_.size()) return {};
    return std::string_view(text_).substr(lines_[i - 1].first, lines_[i - 1].second);
  }
  std::string_view Text_Held() const { return text_; }

 private:
  void Split() {
    lines_.clear();
    pos_ = 0;
    std::size_t start = 0;
    while (start < text_.size()) {
      std::size_t end = text_.find('\n', start);
      const bool last = end == std::string::npos;
      if (last) end = text_.size();
      std::size_t length = end - start;
      if (length > 0 && text_[start + length - 1] == '\r') --length;
      lines_.emplace_back(start, length);
      if (last) break;
      start = end + 1;
    }
  }
  std::string text_;
  std::vector<std::pair<std::size_t, std::size_t>> lines_;
  std::size_t pos_ = 0;
};

}  // namespace ORVL_Diffraction_Patterns::detail
