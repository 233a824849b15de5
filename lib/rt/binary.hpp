// Unformatted stream files: little-endian values, 4-byte logicals (true = -1), blank-padded texts, arrays in memory order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rt/array.hpp"
#include "rt/iostat.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace vx::rt {

// How to use: open the unit with form "unformatted", then
//     write_binary(u, n, x, flag, Text<20>(name), bin_text(title, 80), cell_vec);
//     IoStatus st = read_binary(u, n, x, flag, name20, cell_vec);
// One call is one transfer: a read either fills every item or, when the file holds fewer bytes than
// the items need, reports end of file (-1) and leaves every item unchanged.
// Items: int (4 bytes), float (4), double (8), bool (4 bytes: -1 true, 0 false; read: lowest bit),
// Text<N> / TextRef (their declared length), bin_text(s, width) for writing any text cut or padded
// to width, and Vec/FVec/Mat/FMat/Arr3 of those scalar types in memory order.

struct Bin_Text {
  std::string_view text;
  int width;
};
inline Bin_Text bin_text(std::string_view s, int width) { return Bin_Text{s, width < 0 ? 0 : width}; }

namespace binary_detail {

using Bytes = std::vector<unsigned char>;

template <typename T>
inline constexpr bool is_scalar_v = std::is_same_v<T, int> || std::is_same_v<T, float> ||
                                    std::is_same_v<T, double> || std::is_same_v<T, bool>;

template <typename T> constexpr size_t scalar_size() { return std::is_same_v<T, double> ? 8 : 4; }

inline void put_u(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFFu));
}
inline std::uint64_t get_u(const unsigned char*& p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  p += n;
  return v;
}

template <typename T>
void put_scalar(Bytes& b, T v) {
  if constexpr (std::is_same_v<T, bool>) {
    put_u(b, v ? 0xFFFFFFFFu : 0u, 4);
  } else if constexpr (std::is_same_v<T, int>) {
    put_u(b, static_cast<std::uint32_t>(v), 4);
  } else if constexpr (std::is_same_v<T, float>) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    put_u(b, u, 4);
  } else {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    put_u(b, u, 8);
  }
}

template <typename T>
void get_scalar(const unsigned char*& p, T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    v = (get_u(p, 4) & 1u) != 0;
  } else if constexpr (std::is_same_v<T, int>) {
    v = static_cast<int>(static_cast<std::uint32_t>(get_u(p, 4)));
  } else if constexpr (std::is_same_v<T, float>) {
    std::uint32_t u = static_cast<std::uint32_t>(get_u(p, 4));
    std::memcpy(&v, &u, 4);
  } else {
    std::uint64_t u = get_u(p, 8);
    std::memcpy(&v, &u, 8);
  }
}

template <typename A>
concept BinArray = requires(A a) {
  a.data();
  a.size();
  requires is_scalar_v<std::remove_cvref_t<decltype(*a.data())>>;
};

// Size in bytes of one item.
template <typename T>
size_t size_of(const T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (is_scalar_v<U>) {
    return scalar_size<U>();
  } else if constexpr (std::is_same_v<U, Bin_Text>) {
    return static_cast<size_t>(x.width);
  } else if constexpr (std::is_same_v<U, TextRef>) {
    return static_cast<size_t>(x.size());
  } else if constexpr (requires { U::len(); x.view(); }) {
    return static_cast<size_t>(U::len());
  } else {
    static_assert(BinArray<U>, "item type not supported by the binary writer/reader");
    using E = std::remove_cvref_t<decltype(*x.data())>;
    return static_cast<size_t>(x.size()) * scalar_size<E>();
  }
}

template <typename T>
void put(Bytes& b, const T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (is_scalar_v<U>) {
    put_scalar(b, x);
  } else if constexpr (std::is_same_v<U, Bin_Text>) {
    std::string f = fit(x.text, x.width);
    b.insert(b.end(), f.begin(), f.end());
  } else if constexpr (std::is_same_v<U, TextRef> || requires { U::len(); x.view(); }) {
    std::string_view v = x.view();
    b.insert(b.end(), v.begin(), v.end());
  } else {
    const auto* d = x.data();
    for (size_t i = 0, n = static_cast<size_t>(x.size()); i < n; ++i) put_scalar(b, d[i]);
  }
}

template <typename T>
void get(const unsigned char*& p, T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (is_scalar_v<U>) {
    get_scalar(p, x);
  } else if constexpr (std::is_same_v<U, TextRef>) {
    std::memcpy(x.data(), p, static_cast<size_t>(x.size()));
    p += x.size();
  } else if constexpr (requires { U::len(); x.view(); x.data(); }) {
    std::memcpy(x.data(), p, static_cast<size_t>(U::len()));
    p += U::len();
  } else {
    static_assert(BinArray<U>, "item type not supported by the binary reader");
    auto* d = x.data();
    for (size_t i = 0, n = static_cast<size_t>(x.size()); i < n; ++i) get_scalar(p, d[i]);
  }
}

}  // namespace binary_detail

// Writes the items, in order, at the unit's current position.
template <typename... Items>
IoStatus write_binary(int unit, const Items&... items) {
  binary_detail::Bytes b;
  b.reserve((binary_detail::size_of(items) + ... + size_t{0}));
  (binary_detail::put(b, items), ...);
  return write_bytes(unit, b.data(), b.size());
}

// Reads the items, in order; a short file gives -1 and leaves them all as they were.
template <typename... Items>
IoStatus read_binary(int unit, Items&&... items) {
  size_t n = (binary_detail::size_of(items) + ... + size_t{0});
  binary_detail::Bytes b(n);
  IoStatus st = read_bytes(unit, b.data(), n);
  if (!st.ok()) return st;
  const unsigned char* p = b.data();
  (binary_detail::get(p, items), ...);
  return st;
}

}  // namespace vx::rt
