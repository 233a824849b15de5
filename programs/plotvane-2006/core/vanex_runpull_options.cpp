#include "vanex_runpull_options.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "rt/io.hpp"

namespace vanex_runpull_options {

namespace {

// A name's first six characters as a run number: digits, then nothing but blanks (as an I6 read takes them).
bool Run_Number(const std::string& name, int& n) {
  const std::string six = name.substr(0, 6);
  std::size_t digits = 0;
  while (digits < six.size() && six[digits] >= '0' && six[digits] <= '9') ++digits;
  if (digits == 0 || six.find_first_not_of(' ', digits) != std::string::npos) return false;
  n = std::stoi(six.substr(0, digits));
  return true;
}

}  // namespace

std::string Option_Line(const Runpull_Options& o) {
  auto left = [](const std::string& s) { return vx::rt::trim(vx::rt::adjustl(s)); };
  std::string line = "-ins " + vx::rt::trim(o.instrument) + " -dir \"" + vx::rt::trim(o.folder) + "\" -num " +
                     left(vx::rt::sformat("(2i8)", o.first, o.last));
  if (o.monitor > 99.0f) line += " -nor " + left(vx::rt::sformat("(f12.2)", o.monitor));
  line += o.format == 1 ? " -fmt 1" : " -fmt 2";
  if (o.code) line += " -cod \"" + vx::rt::trim(o.code_file) + "\"";
  if (o.temperature_label) line += " -lab T";
  if (o.add_mode == 2) line += " -add N " + left(vx::rt::sformat("(i4)", o.add_n));
  else if (o.add_mode == 3) line += " -add";
  else if (o.add_mode == 4) line += " -add T " + left(vx::rt::sformat("(f8.3)", o.add_dt));
  return line;
}

std::string Option_Line_Fault(const Runpull_Options& o) {
  // The option line quotes folders and the code file: a quote inside one would end it early.
  if (o.folder.find('"') != std::string::npos || (o.code && o.code_file.find('"') != std::string::npos))
    return "The folder name cannot hold a double quote";
  return "";
}

void Run_Range_Of(const std::vector<std::string>& names, int& first, int& last) {
  const std::size_t n = std::min(names.size(), static_cast<std::size_t>(Max_Listed_Names));
  for (std::size_t i = 0; i < n; ++i) {
    int run = 0;
    if (!Run_Number(names[i].substr(0, 10), run)) continue;
    first = std::min(first, run);
    last = std::max(last, run);
  }
}

}  // namespace vanex_runpull_options
