// The plotting program's reading of a text file's lines, whichever system wrote their ends.
#pragma once

#include <istream>
#include <string>

namespace vanex_text_lines {

// Reads one physical line; a carriage return left by a Windows line end is not part of it. False at the end.
inline bool Next_Line(std::istream& in, std::string& s) {
  if (!std::getline(in, s)) return false;
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return true;
}

}  // namespace vanex_text_lines
