// libFuzzer target: the magnetic-symmetry block of a control file through the block reader, and the
// completed list it gives through the completion from explicit operators.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/array.hpp"

namespace M = ORVL_Magnetic_Symmetry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A block that names the database goes to the database's own road, which needs the table: not here.
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.find("transform from standard:") != std::string::npos) return 0;
  std::vector<std::string> l;
  for (size_t i = 0; i <= text.size();) {
    size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    l.emplace_back(text.substr(i, j - i));
    i = j + 1;
  }
  vx::rt::Vec<std::string> lines;
  lines.allocate(static_cast<int>(l.size()));
  for (int i = 1; i <= lines.size(); ++i) lines(i) = l[static_cast<size_t>(i - 1)];
  M::Magnetic_Space_Group_Type g;
  M::Magnetic_Group_From_Text(lines, 1, lines.size(), g, "pcr", "uvw");
  M::Magnetic_Group_From_Text(lines, 1, lines.size() + 2, g, "pcr");
  if (!M::Magnetic_Symmetry_Error) {
    M::Complete_Magnetic_Group(g);
    vx::rt::V3<float> m{1.0f, 2.0f, 3.0f}, codes{1.0f, 1.0f, 1.0f};
    int next = 0;
    M::Set_Moment_Constraints(vx::rt::V3<float>{0.0f, 0.25f, 0.5f}, m, g, next, codes);
  }
  return 0;
}
