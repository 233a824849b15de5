// The window program's names and settings without a window: paths and quotes, the series' number formats, the window share of the dimension file.
#include "core/Vardexw_Names.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace Vardexw_Names {

// index gives the last separator's position from 1, or 0 when there is none: a/b/c.pcr gives 4, so
// folder is a/b/ and file c.pcr. folder is written while path is still needed, so path must not
// view that string.
void Split_Path(std::string_view path, char separator, std::string& file, std::string& folder) {
  const std::string sep(1, separator);
  const int p = vx::rt::index(path, sep, true);
  folder = std::string(path.substr(0, static_cast<size_t>(p)));
  file = vx::rt::trim(path.substr(static_cast<size_t>(p)));
}

// A single quote mark, or two with nothing between them, gives an empty name.
std::string Unquoted(std::string_view text) {
  const int q1 = vx::rt::index(text, "\"");
  if (q1 == 0) return std::string(text);
  const int q2 = vx::rt::index(text, "\"", true);
  if (q2 <= q1 + 1) return "";
  return std::string(text.substr(static_cast<size_t>(q1), static_cast<size_t>(q2 - q1 - 1)));
}

// A plain, case-sensitive prefix test: folder should end with its separator, as Split_Path leaves
// it.
std::string Relative_To(std::string_view path, std::string_view folder) {
  const std::string f = vx::rt::trim(folder);
  const std::string p = vx::rt::trim(path);
  if (!f.empty() && p.size() > f.size() && p.compare(0, f.size(), f) == 0) return p.substr(f.size());
  return p;
}

int Digits_Of(int n) {
  int d = 1;
  // Widened first, because the absolute value of the smallest int does not fit an int.
  for (long long m = std::llabs(static_cast<long long>(n)); m >= 10; m /= 10) ++d;
  return n < 0 ? d + 1 : d;
}

// For -12 the format is (a,i3), the sign taking one column.
void Integer_Format_Width(int n, vx::rt::Text<10>& format, int* width) {
  const int k = Digits_Of(n);
  format = "(a,i" + std::to_string(k) + ")";
  if (width) *width = k;
}

void Integer_Format(int n, vx::rt::Text<10>& format) { Integer_Format_Width(n, format); }

float Read_Window_Share(std::string_view dim_file) {
  float share = 0.7f;
  const std::string name(dim_file);
  if (!vx::rt::file_exists(name)) return share;
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  const int unit = vx::rt::free_unit();
  if (!vx::rt::open(unit, name, o).ok()) return share;
  std::string line;
  while (vx::rt::read_line(unit, line).ok()) {
    // The first line holding the key decides, even when it has no value; later ones are not read.
    if (line.find("shorten") == std::string::npos) continue;
    const size_t eq = line.find('=');
    if (eq != std::string::npos) {
      float value = 0.7f;
      share = vx::rt::read_list_from(line.substr(eq + 1), value).ok() && std::isfinite(value) ? value : 0.7f;
    }
    break;
  }
  vx::rt::close(unit);
  return share;
}

float Window_Size_Share(float share) { return std::clamp(share, 0.2f, 1.0f); }

}  // namespace Vardexw_Names
