// libFuzzer target: space-group construction from a symbol or from operator texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace S = ORVL_Crystallographic_Symmetry;

// The first byte picks the road: a symbol alone, a symbol with a mode, or operator texts (one a
// line) with mode GEN or FIX; the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const modes[] = {"", "HMS", "HAL", "ITC", "GEN", "FIX"};
  const int road = data[0] % 6;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  S::Space_Group group;
  if (road == 0) {
    S::Set_SpaceGroup(text, group);
  } else if (road <= 3) {
    S::Set_SpaceGroup(text, group, modes[road]);
  } else {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      texts.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
    S::Set_SpaceGroup("", group, &texts, static_cast<int>(texts.size()), modes[road]);
  }
  return 0;
}
