// Reading and writing of operator, position, transformation and translation texts and symmetry codes.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

bool is_letter_xyz(char c) { return c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z'; }

int column_of(char c) {
  switch (c) {
    case 'x': case 'X': return 1;
    case 'y': case 'Y': return 2;
    default: return 3;
  }
}

void read_operator(std::string_view text, int start, M3<int>& rotation, V3<float>* translation,
                   std::optional<bool> check) {
  Reset_Symmetry_Error();
  rotation = M3<int>{};
  if (translation) *translation = V3<float>{};
  const int end = vx::rt::len_trim(text);
  int pos = start < 1 ? 1 : start;
  for (int i = 1; i <= 3; ++i) {
    bool nonempty = false;
    int sign = 1, coefficient = 1, number_sign = 1, decimals = 0, denominator = 0;
    bool decimal = false, divide = false;
    float value = 0.0f;
    int next = pos;
    for (int j = pos; j <= end; ++j) {
      char c = text[static_cast<size_t>(j - 1)];
      if (c == ' ') continue;
      if (c == ',' || c == '*') {
        next = j + 1;
        break;
      }
      nonempty = true;
      if (c == '+') {
        sign = 1;
      } else if (c == '-') {
        sign = -1;
      } else if (c == '.') {
        decimal = true;
      } else if (c == '/') {
        divide = true;
      } else if (is_letter_xyz(c)) {
        rotation(i, column_of(c)) = coefficient * sign;
        sign = 1;
        coefficient = 1;
      } else if (c >= '0' && c <= '9') {
        int d = c - '0';
        number_sign = sign;
        if (j < end && is_letter_xyz(text[static_cast<size_t>(j)])) {
          coefficient = d;
        } else if (divide) {
          // The denominator is the whole integer after the slash, so 1/12 reads as a twelfth; one
          // beyond the integers is no fraction of a cell edge.
          if (denominator > (std::numeric_limits<int>::max() - d) / 10) {
            detail::set_error(std::string(" The above operator is wrong: ") + vx::rt::trim(text));
            return;
          }
          denominator = denominator * 10 + d;
        } else if (decimal) {
          ++decimals;
          value = value + static_cast<float>(d) / vx::rt::powi(10.0f, decimals);
        } else {
          value = value * 10.0f + static_cast<float>(d);
        }
      } else {
        detail::set_error(std::string(" Invalid character... ") + c + " in operator string");
        return;
      }
    }
    if (divide && denominator > 0) value = value / static_cast<float>(denominator);
    if (translation) (*translation)(i) = value == 0.0f ? 0.0f : static_cast<float>(number_sign) * value;
    if (!nonempty) {
      detail::set_error(" Blank operator field");
      return;
    }
    pos = next;
  }
  if (check.value_or(true) && ORVL_Vector_Geometry::Determinant_I3(rotation) == 0)
    detail::set_error(std::string(" The above operator is wrong: ") + vx::rt::trim(text));
}

// One row of an operator written into the 25-character work text of a component.
std::string operator_component(const M3<int>& rotation, int i, float t, bool with_translation) {
  static const char letters[3] = {'x', 'y', 'z'};
  std::string c;
  for (int j = 1; j <= 3; ++j) {
    int e = rotation(i, j);
    if (e == 1) {
      c += '+';
      c += letters[j - 1];
    } else if (e == -1) {
      c += '-';
      c += letters[j - 1];
    } else if (e != 0) {
      c.append(e > 0 ? "+" : "").append(std::to_string(e)) += letters[j - 1];
    }
  }
  if (with_translation && std::fabs(t) > 2.0e-4f) c += detail::fraction(t);
  // A component without blanks that fits the work text comes out of it as it went in.
  if (c.size() > 25 || c.find(' ') != std::string::npos) {
    c = ORVL_Text_Tools::Remove_Blanks(vx::rt::fit(c, 25));
    c = vx::rt::trim(c);
  }
  if (!c.empty() && c[0] == '+') c.erase(0, 1);
  return c;
}

// The origin or translation component written in a field of six characters.
std::string field6(float v) { return vx::rt::trim(vx::rt::fit(detail::fraction(v), 6)); }

}  // namespace

void Read_Operator_Text(std::string_view text, int start, M3<int>& rotation, V3<float>& translation,
                        std::optional<bool> check) {
  read_operator(text, start, rotation, &translation, check);
}

void Read_Operator_Text(std::string_view text, int start, M3<int>& rotation, std::optional<bool> check) {
  read_operator(text, start, rotation, nullptr, check);
}

namespace {

// An operator or position text is known by the bits of its matrix and translation and of the tolerance
// its fractions were found with.
using Text_Key = std::array<std::uint32_t, 13>;
struct Text_Key_Hash {
  size_t operator()(const Text_Key& k) const {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint32_t v : k) h = (h ^ v) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

template <typename T>
Text_Key text_key(const M3<T>& matrix, const V3<float>& translation) {
  Text_Key key{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      key[static_cast<size_t>(3 * (i - 1) + j - 1)] = std::bit_cast<std::uint32_t>(matrix(i, j));
    key[static_cast<size_t>(8 + i)] = std::bit_cast<std::uint32_t>(translation(i));
  }
  key[12] = std::bit_cast<std::uint32_t>(orvl_math_general::epsg);
  return key;
}

// Most matrices of the texts have small whole elements (-8..7): such a key is three words, the matrix packed
// four bits an element, then the bits of the translation and of the tolerance, in place of thirteen.
using Short_Text_Key = std::array<std::uint64_t, 3>;
struct Short_Text_Key_Hash {
  size_t operator()(const Short_Text_Key& k) const {
    std::uint64_t h = (k[0] ^ 0x9e3779b97f4a7c15ull) * 0xff51afd7ed558ccdull;
    h += (k[1] ^ 0xc2b2ae3d27d4eb4full) * 0xc4ceb9fe1a85ec53ull;
    h += (k[2] ^ 0x165667b19e3779f9ull) * 0x94d049bb133111ebull;
    return static_cast<size_t>(h);
  }
};

// The short key of a matrix whose elements are all whole and within -8..7 (a float element that is -0 is
// left to the long key, which holds its bits).
template <typename T>
bool short_text_key(const M3<T>& matrix, const V3<float>& translation, Short_Text_Key& key) {
  std::uint64_t m = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const T e = matrix(i, j);
      int v;
      if constexpr (std::is_same_v<T, float>) {
        if (!(e >= -8.0f && e <= 7.0f) || std::bit_cast<std::uint32_t>(e) == 0x80000000u) return false;
        v = static_cast<int>(e);
        if (static_cast<float>(v) != e) return false;
      } else {
        if (e < -8 || e > 7) return false;
        v = static_cast<int>(e);
      }
      m = m << 4 | static_cast<std::uint64_t>(v + 8);
    }
  key[0] = m;
  key[1] = static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(translation(1))) |
           static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(translation(2))) << 32;
  key[2] = static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(translation(3))) |
           static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(orvl_math_general::epsg)) << 32;
  return true;
}

// The texts written, a bounded number per thread. Every group built looks up dozens of texts, so the table is
// flat: an index of 8192 slots (open addressing) into entries that hold their text inline, which keeps a look-up
// to two cache lines; a text too long to be held inline is written again each time.
template <typename Key, typename Hash>
class Written_Texts {
 public:
  Written_Texts() { entries_.reserve(Capacity); }
  std::string_view* find(const Key& key, std::string_view& text) {
    for (std::size_t i = slot(key); slots_[i] != 0; i = (i + 1) & Slot_Mask) {
      const Entry& e = entries_[slots_[i] - 1u];
      typename Key::value_type differ = 0;
      for (std::size_t w = 0; w < key.size(); ++w) differ |= e.key[w] ^ key[w];
      if (differ == 0) {
        text = std::string_view(e.text.data(), e.length);
        return &text;
      }
    }
    return nullptr;
  }
  void keep(const Key& key, std::string_view text) {
    if (text.size() > Entry_Text) return;
    if (entries_.size() >= Capacity) {
      entries_.clear();
      slots_.fill(0);
    }
    std::size_t i = slot(key);
    while (slots_[i] != 0) i = (i + 1) & Slot_Mask;
    Entry& e = entries_.emplace_back();
    e.key = key;
    e.length = static_cast<std::uint8_t>(text.size());
    text.copy(e.text.data(), text.size());
    slots_[i] = static_cast<std::uint16_t>(entries_.size());
  }

 private:
  static constexpr std::size_t Capacity = 4096, Slot_Mask = 8191, Entry_Text = 64;
  struct Entry {
    Key key;
    std::uint8_t length;
    std::array<char, Entry_Text> text;
  };
  // The low bits of the key's hash come from the low bits of the words alone, which are zero for the few
  // fractions of the texts: the high bits are mixed down first.
  static std::size_t slot(const Key& key) {
    std::uint64_t h = Hash{}(key);
    h ^= h >> 31;
    h *= 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(h >> 51) & Slot_Mask;
  }
  std::vector<Entry> entries_;
  std::array<std::uint16_t, Slot_Mask + 1> slots_{};
};

// The texts of one kind (operators or positions) under their short keys and under their long ones.
struct Written_Text_Tables {
  Written_Texts<Short_Text_Key, Short_Text_Key_Hash> short_keys;
  Written_Texts<Text_Key, Text_Key_Hash> long_keys;
  template <typename T, typename Write>
  std::string_view text(const M3<T>& matrix, const V3<float>& translation, std::string& written, Write write) {
    std::string_view known;
    Short_Text_Key s;
    if (short_text_key(matrix, translation, s)) {
      if (short_keys.find(s, known)) return known;
      written = write();
      short_keys.keep(s, written);
      return written;
    }
    const Text_Key key = text_key(matrix, translation);
    if (long_keys.find(key, known)) return known;
    written = write();
    long_keys.keep(key, written);
    return written;
  }
};

}  // namespace

// Every group built writes the texts of all its operators, and the same operators come again in group
// after group: the texts written are kept, and an operator seen before is not written again.
void Operator_Text(const M3<int>& rotation, const V3<float>& translation, TextRef text) {
  static thread_local Written_Text_Tables written;
  std::string s;
  text = written.text(rotation, translation, s, [&] {
    std::string w;
    for (int i = 1; i <= 3; ++i) {
      if (i > 1) w += ',';
      w += operator_component(rotation, i, translation(i), true);
    }
    return w;
  });
}

namespace {

// The text of a position: each coordinate the terms of its row, then its translation.
std::string position_text(const M3<float>& matrix, const V3<float>& translation) {
  static const char letters[3] = {'x', 'y', 'z'};
  std::string s;
  for (int i = 1; i <= 3; ++i) {
    std::string c;
    bool has_term = false;
    float coefficient_sum = 0.0f;
    for (int j = 1; j <= 3; ++j) coefficient_sum += std::fabs(matrix(i, j));
    for (int j = 1; j <= 3; ++j) {
      float a = matrix(i, j);
      if (a == 0.0f) continue;
      std::string f = detail::fraction(a);
      if (std::fabs(std::fabs(a) - 1.0f) <= 2.0e-4f) {
        f = std::string(a > 0.0f ? (has_term ? "+" : "") : "-");
        f += letters[j - 1];
      } else {
        if (!has_term && !f.empty() && f[0] == '+') f.erase(0, 1);
        size_t slash = f.find('/');
        if (slash != std::string::npos && slash > 0 && f[slash - 1] == '1') {
          f[slash - 1] = letters[j - 1];
        } else if (slash != std::string::npos) {
          f.insert(slash, 1, letters[j - 1]);
        } else {
          f += letters[j - 1];
        }
      }
      c += f;
      has_term = true;
    }
    float t = translation(i);
    if (!(std::fabs(t) <= 2.0e-4f && has_term)) {
      std::string f = detail::fraction(t);
      if (coefficient_sum <= 6.0e-4f && !f.empty() && f[0] == '+') f.erase(0, 1);
      c += f;
    }
    // The coordinate as its 25-character work text holds it, without trailing blanks.
    const std::string_view w = std::string_view(c).substr(0, 25);
    s.append(w.substr(0, static_cast<size_t>(vx::rt::len_trim(w))));
    if (i < 3) s += ", ";
  }
  return ORVL_Text_Tools::Remove_Blanks(s);
}

}  // namespace

// The Wyckoff orbits of a group are made by writing the texts of every image of a position and comparing
// them, and the same images come again with every group of a family: the texts written are kept, and an
// image seen before is not written again.
std::string_view detail::position_text_view(const M3<float>& matrix, const V3<float>& translation) {
  static thread_local Written_Text_Tables written;
  static thread_local std::string unkept;
  return written.text(matrix, translation, unkept, [&] { return position_text(matrix, translation); });
}

void Position_Text(const M3<float>& matrix, const V3<float>& translation, TextRef text) {
  text = detail::position_text_view(matrix, translation);
}

void Operator_Text_From_Parts(const M3<int>& matrix, const V3<float>& origin, TextRef text1,
                              std::optional<TextRef> text2) {
  std::string m;
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) m += ',';
    m += operator_component(matrix, i, 0.0f, false);
  }
  for (char& c : m) {
    if (c == 'x') c = 'a';
    else if (c == 'y') c = 'b';
    else if (c == 'z') c = 'c';
  }
  std::string o;
  for (int k = 1; k <= 3; ++k) o += field6(origin(k)) + (k < 3 ? "," : ";");
  std::string clean;
  for (char c : o)
    if (c != '+' && c != ' ') clean += c;
  text1 = "(" + clean + " " + m + ")";
  if (text2) {
    std::string no_semicolon = clean.substr(0, clean.size() - 1);
    *text2 = "(" + m + "; " + no_semicolon + ")";
  }
}

void Translation_Text(const V3<float>& vector, TextRef text) {
  std::string o;
  for (int k = 1; k <= 3; ++k) {
    if (k > 1) o += ',';
    o += field6(vector(k));
  }
  for (char& c : o)
    if (c == '+') c = ' ';
  text = "(" + o + ")";
}

void Symmetry_Code_Text(int number, const V3<float>& translation, TextRef text) {
  text = "";
  if (number < 1) return;
  std::string s = std::string("_").append(number <= 999 ? std::to_string(number) : std::string("***"));
  int d[3];
  bool moved = false;
  for (int i = 1; i <= 3; ++i) {
    d[i - 1] = vx::rt::nint(translation(i)) + 5;
    if (d[i - 1] != 5) moved = true;
  }
  if (moved) {
    s += '.';
    for (int v : d) s += (v >= 0 && v <= 9) ? static_cast<char>('0' + v) : '*';
  } else if (s == "_1") {
    s.clear();
  }
  text = s;
}

}  // namespace ORVL_Crystallographic_Symmetry
