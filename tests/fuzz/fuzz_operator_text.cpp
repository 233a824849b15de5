// libFuzzer target: operator texts through the reader, the writer and the element checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace S = ORVL_Crystallographic_Symmetry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  S::M3<int> rotation{};
  S::V3<float> translation{};
  vx::rt::Text<50> written;
  S::Read_Operator_Text(text, 1, rotation, translation);
  S::Operator_Text(rotation, translation, written);
  S::Read_Operator_Text(text, 1, rotation, translation, false);
  S::Operator_Text(rotation, translation, written);
  // What the writer gives back must read again.
  S::Read_Operator_Text(written.view(), 1, rotation, translation, false);
  bool ok = false;
  vx::rt::Text<40> symbol;
  S::Operator_Element_Symbol(text, ok, vx::rt::TextRef(symbol));
  S::Operator_Text_To_Element(text, symbol);
  return 0;
}
