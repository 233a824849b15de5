// Values a calculation pass keeps per reflection, found again by the bits of their key (indices, s2, phase...).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "rt/array.hpp"

namespace Vardex_Reflections {

// One entry per place of a table addressed by the key's bits: a reflection's two wavelength components lie a few
// entries apart, and a value whose place another key took is formed again, as it was before any was kept. Keys
// are compared word by word, so only the same bits find a value; on tells whether a pass keeps them at all.
template <typename Value, std::size_t Words, std::uint32_t Size = 128>
class Pass_Keyed_Values {
 public:
  using Key = std::array<std::uint32_t, Words>;

  // The key of indices h, a value s2 (or q2) and further whole numbers (phase, pattern), by their bits.
  template <typename... Whole>
  static Key key(const vx::rt::V3<float>& h, float s2, Whole... whole) {
    static_assert(sizeof...(Whole) + 4 == Words);
    return Key{std::bit_cast<std::uint32_t>(s2), std::bit_cast<std::uint32_t>(h(1)),
               std::bit_cast<std::uint32_t>(h(2)), std::bit_cast<std::uint32_t>(h(3)),
               static_cast<std::uint32_t>(whole)...};
  }
  const Value* find(const Key& k) const {
    const Entry& e = kept_[place(k)];
    return e.filled && e.key == k ? &e.value : nullptr;
  }
  void keep(const Key& k, const Value& v) { kept_[place(k)] = Entry{k, v, true}; }
  void clear() {
    for (Entry& e : kept_) e.filled = false;
  }
  bool on = false;

 private:
  struct Entry {
    Key key{};
    Value value{};
    bool filled = false;
  };
  static std::uint32_t place(const Key& k) {
    constexpr std::uint32_t Mix[] = {1u, 0x9e3779b1u, 0x85ebca77u, 0xc2b2ae3du, 1u, 31u};
    std::uint32_t x = 0;
    for (std::size_t i = 0; i < Words; ++i) x ^= k[i] * Mix[i % 6];
    x ^= x >> 15;
    x *= 0x2c1b3c6du;
    x ^= x >> 12;
    return x % Size;
  }
  std::array<Entry, Size> kept_{};
};

}  // namespace Vardex_Reflections
