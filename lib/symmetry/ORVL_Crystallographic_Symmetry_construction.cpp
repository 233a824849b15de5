// Set_SpaceGroup: the five roads to a space group and the common finishing of the record.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

constexpr int Work_Capacity = 384;

float reduce1(float x) {
  float v = x + 10.0f;
  return v - static_cast<float>(static_cast<int>(v));
}

V3<float> reduce3(const V3<float>& t) { return V3<float>{reduce1(t(1)), reduce1(t(2)), reduce1(t(3))}; }

int generators_by_number(int n) {
  if (n <= 2) return 0;
  if ((n >= 3 && n <= 15) || (n >= 75 && n <= 88) || (n >= 143 && n <= 148) || (n >= 168 && n <= 176)) return 1;
  if ((n >= 16 && n <= 74) || (n >= 89 && n <= 142) || (n >= 149 && n <= 167) || (n >= 177 && n <= 194)) return 2;
  return 3;
}

// The rows are looked up in the reference tables through their indexes. A setting may follow the symbol, with or
// without a blank before its colon: ":1" and ":R" have rows of their own, while ":2" and ":H" name the rows
// without a suffix, whose settings are origin choice 2 and hexagonal axes.
int find_hm(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return ORVL_Symmetry_Tables::Reference_Row_Of_HM(text.substr(0, 12));
  const std::string base = vx::rt::trim(vx::rt::adjustl(text.substr(0, colon)));
  const std::string code = vx::rt::trim(vx::rt::adjustl(text.substr(colon + 1)));
  if (base.empty() || code.empty()) return 0;
  if (code == "2" || code == "H") {
    const int d = ORVL_Symmetry_Tables::Reference_Row_Of_HM(base);
    if (d == 0 || base.size() > 12) return 0;
    const std::string setting = vx::rt::trim(ORVL_Symmetry_Tables::Reference_Setting_Table()(d).Setting_Code.view());
    return !setting.empty() && setting.front() == code.front() ? d : 0;
  }
  const std::string suffixed = base + ":" + code;
  return suffixed.size() <= 12 ? ORVL_Symmetry_Tables::Reference_Row_Of_HM(suffixed) : 0;
}

// The tables' spelling of a symbol they know under another: the compact one of spglib and pymatgen ("P2_1/c",
// "P-1", "Cmce"), and the double-glide letter e of the newer tables for the letter of the older ones; empty for a
// symbol the tables know as written or not at all.
std::string table_spelling(std::string_view symbol) {
  auto known = [](std::string_view s) { return find_hm(vx::rt::fit(vx::rt::upper(vx::rt::adjustl(s)), 20)) > 0; };
  if (known(symbol)) return {};
  std::string s = Spaced_HM_Symbol(symbol);
  if (s.empty()) s = vx::rt::trim(vx::rt::adjustl(symbol));
  if (known(s)) return s;
  static constexpr std::pair<std::string_view, std::string_view> e_glides[] = {
      {"C M C E", "C M C A"}, {"C M M E", "C M M A"}, {"C C C E", "C C C A"},
      {"A E M 2", "A B M 2"}, {"A E A 2", "A B A 2"}};
  const std::string u = vx::rt::upper(s);
  for (const auto& [e, old] : e_glides)
    if (u.compare(0, e.size(), e) == 0 && (u.size() == e.size() || u[e.size()] == ':')) {
      const std::string t = std::string(old) + u.substr(e.size());
      if (known(t)) return t;
    }
  return {};
}

int find_hall(std::string_view sym16) { return ORVL_Symmetry_Tables::Reference_Row_Of_Upper_Hall(sym16); }

// The row of a number: the origin-choice-2 row where the number has one, so that the generator
// list, the symbols, the asymmetric unit and the Wyckoff positions belong to one setting.
int find_number(int n, bool origin_two) { return ORVL_Symmetry_Tables::Reference_Row_Of_Number(n, origin_two); }

void fill_from_entry(Space_Group& g, int d) {
  const ORVL_Symmetry_Tables::Setting_Entry& e = ORVL_Symmetry_Tables::Reference_Setting_Table()(d);
  g.Hall_Symbol = e.Hall_Symbol.view();
  detail::fill_from_table_row(g, e);
}

std::optional<int> one_integer(std::string_view text) {
  std::string t = vx::rt::trim(vx::rt::adjustl(text));
  if (t.empty()) return std::nullopt;
  size_t i = 0;
  if (t[0] == '+' || t[0] == '-') i = 1;
  if (i >= t.size()) return std::nullopt;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return std::nullopt;
  if (t.size() > 9) return std::nullopt;
  return std::stoi(t);
}

struct Failure {
  bool on = false;
  Text<150> message;
  void capture() {
    on = Symmetry_Error;
    message = Symmetry_Error_Message;
  }
  void restore() const {
    Symmetry_Error = on;
    Symmetry_Error_Message = message;
  }
};

// A position text as an orbit holds it (cut to its 40 characters), without trailing blanks.
std::string_view held_text(const M3<float>& m, const V3<float>& t) {
  std::string_view s = detail::position_text_view(m, t).substr(0, 40);
  return s.substr(0, static_cast<std::size_t>(vx::rt::len_trim(s)));
}

// Twenty-fourths of a cell edge: the value within 2e-6 of k/24 (k returned), or false. The operators and
// positions of the tables are fractions with denominators 1, 2, 3, 4, 6, 8 and 12.
bool twenty_fourths(float x, int& k) {
  if (!(std::fabs(x) < 64.0f)) return false;
  const float v = 24.0f * x;
  k = static_cast<int>(v >= 0.0f ? v + 0.5f : v - 0.5f);
  return std::fabs(v - static_cast<float>(k)) <= 5.0e-5f;
}

// An image of a position in exact integers: the nine matrix elements (each within -8..7, four bits each from
// bit 15 up) and the translation in twenty-fourths reduced into the cell (five bits each), packed into one word.
// The packed matrix is linear in the elements: a product with a rotation is a sum of packed columns.
constexpr int Matrix_Shift(int i, int j) { return 15 + 4 * (8 - (3 * (i - 1) + (j - 1))); }
constexpr std::int64_t Matrix_Offset = [] {
  std::int64_t o = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) o += std::int64_t{8} << Matrix_Shift(i, j);
  return o;
}();

// A sum of twenty-fourths (within -96..127) reduced into the cell.
constexpr detail::Residue_Table<24, -96, 128> reduce24{};

std::uint64_t translation_key(int t1, int t2, int t3) {
  return static_cast<std::uint64_t>(t1) << 10 | static_cast<std::uint64_t>(t2) << 5 | static_cast<std::uint64_t>(t3);
}

// The operators of a group in exact integers, for the orbits: their rotations and their translations and the
// centring vectors in twenty-fourths within the cell. exact is false when an operator or a vector is no such
// fraction, a rotation element lies outside -1..1 (operators given by the user) or the vectors are no lattice,
// or when the tolerance of the fractions could write two twenty-fourths alike or one of them two ways.
struct Exact_Operators {
  bool exact = false;
  int count = 0, centrings = 0;
  std::array<std::array<int, 9>, 48> rotation{};
  std::array<V3<int>, 48> translation{};
  std::array<V3<int>, 4> centring{};
};

Exact_Operators exact_operators(const Space_Group& g, int count, int centrings) {
  Exact_Operators x;
  if (count > 48 || centrings < 1 || centrings > 4 ||
      !(orvl_math_general::epsg >= 1.0e-5f && orvl_math_general::epsg <= 5.0e-4f))
    return x;
  for (int k = 1; k <= count; ++k) {
    const Symmetry_Operator& op = g.Operators(k);
    V3<int>& t = x.translation[static_cast<size_t>(k - 1)];
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        if (op.Rotation(i, j) < -1 || op.Rotation(i, j) > 1) return x;
        x.rotation[static_cast<size_t>(k - 1)][static_cast<size_t>(3 * (i - 1) + j - 1)] = op.Rotation(i, j);
      }
      if (!twenty_fourths(op.Translation(i), t(i)) || t(i) < -96 || t(i) >= 128) return x;
      t(i) = reduce24(t(i));
    }
  }
  for (int c = 1; c <= centrings; ++c) {
    V3<int>& v = x.centring[static_cast<size_t>(c - 1)];
    for (int i = 1; i <= 3; ++i) {
      if (!twenty_fourths(g.Centring_Vectors(i, c), v(i)) || v(i) < -96 || v(i) >= 128) return x;
      v(i) = reduce24(v(i));
    }
  }
  // The first vector is none and the sum of two is a third: an image is then found again by its least key
  // over the lattice, as any two images that differ by one of the vectors have the same.
  if (x.centring[0] != V3<int>{0, 0, 0}) return x;
  for (int a = 0; a < centrings; ++a)
    for (int b = 0; b < centrings; ++b) {
      bool found = false;
      for (int c = 0; c < centrings && !found; ++c)
        found = x.centring[static_cast<size_t>(c)] ==
                V3<int>{reduce24(x.centring[static_cast<size_t>(a)](1) + x.centring[static_cast<size_t>(b)](1)),
                        reduce24(x.centring[static_cast<size_t>(a)](2) + x.centring[static_cast<size_t>(b)](2)),
                        reduce24(x.centring[static_cast<size_t>(a)](3) + x.centring[static_cast<size_t>(b)](3))};
      if (!found) return x;
    }
  x.count = count;
  x.centrings = centrings;
  x.exact = true;
  return x;
}

// The keys of the positions an orbit holds, a small open-addressed set; the entries of earlier orbits are told
// apart by a round number in the bits above the key's 51.
class Held_Keys {
 public:
  void start() {
    if (++round_ == 8192) {
      slots_.fill(0);
      round_ = 1;
    }
  }
  // True when the key was there already; otherwise it is added.
  bool seen_or_add(std::uint64_t key) {
    const std::uint64_t entry = static_cast<std::uint64_t>(round_) << 51 | key;
    std::size_t i = static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 57);
    for (;; i = (i + 1) & 127) {
      if (slots_[i] == entry) return true;
      if ((slots_[i] >> 51) != round_) {
        slots_[i] = entry;
        return false;
      }
    }
  }

 private:
  std::array<std::uint64_t, 128> slots_{};
  std::uint64_t round_ = 0;
};

// The images of an orbit's position found new by their exact values instead of their texts: the text of an
// image is written from those values (within 1e-5 of them), one text for each and no two alike, so the two
// comparisons agree wherever this road is taken. Only the images kept are written. False, with the orbit's
// positions after its first left to the caller, where the position or a text falls outside what that holds:
// a position element outside -2..2, a translation that is no twenty-fourth or lies outside the cell, a table
// text that is not the one the position's values write, a text of the orbit's full 40 characters.
bool exact_orbit(Space_Group& g, Wyckoff_Orbit& orbit, const Exact_Operators& x, const M3<int>& rw, const V3<float>& tw,
                 const M3<float>& rwf, std::string_view first) {
  V3<int> tw24{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      if (rw(i, j) < -2 || rw(i, j) > 2) return false;
    if (!twenty_fourths(tw(i), tw24(i)) || tw24(i) < 0 || tw24(i) > 23) return false;
  }
  if (first.size() >= 40 || held_text(rwf, tw) != first) return false;
  // The packed matrix of R rw is the sum over R's elements R(i,l) of row l of rw packed into the place of row i.
  std::array<std::int64_t, 9> column{};
  for (int i = 1; i <= 3; ++i)
    for (int l = 1; l <= 3; ++l) {
      std::int64_t c = 0;
      for (int j = 1; j <= 3; ++j) c += static_cast<std::int64_t>(rw(l, j)) * (std::int64_t{1} << Matrix_Shift(i, j));
      column[static_cast<size_t>(3 * (i - 1) + l - 1)] = c;
    }
  auto least_key = [&](std::uint64_t m, int t1, int t2, int t3) {
    std::uint64_t best = m | translation_key(t1, t2, t3);
    for (int c = 1; c < x.centrings; ++c) {
      const V3<int>& v = x.centring[static_cast<size_t>(c)];
      const std::uint64_t k = m | translation_key(reduce24(t1 + v(1)), reduce24(t2 + v(2)), reduce24(t3 + v(3)));
      if (k < best) best = k;
    }
    return best;
  };
  static thread_local Held_Keys held;
  held.start();
  {
    std::int64_t m = Matrix_Offset;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m += static_cast<std::int64_t>(rw(i, j)) * (std::int64_t{1} << Matrix_Shift(i, j));
    held.seen_or_add(least_key(static_cast<std::uint64_t>(m), tw24(1), tw24(2), tw24(3)));
  }
  int count = 1;
  for (int k = 2; k <= x.count; ++k) {
    const std::array<int, 9>& r = x.rotation[static_cast<size_t>(k - 1)];
    const V3<int>& tk = x.translation[static_cast<size_t>(k - 1)];
    std::int64_t m = Matrix_Offset;
    for (std::size_t e = 0; e < 9; ++e) m += r[e] * column[e];
    const int t1 = reduce24(tk(1) + r[0] * tw24(1) + r[1] * tw24(2) + r[2] * tw24(3));
    const int t2 = reduce24(tk(2) + r[3] * tw24(1) + r[4] * tw24(2) + r[5] * tw24(3));
    const int t3 = reduce24(tk(3) + r[6] * tw24(1) + r[7] * tw24(2) + r[8] * tw24(3));
    const std::uint64_t key = least_key(static_cast<std::uint64_t>(m), t1, t2, t3);
    if (held.seen_or_add(key)) continue;
    if (count >= 48) break;
    // The text kept is written from the image's values reckoned as the records hold them.
    const Symmetry_Operator& op = g.Operators(k);
    M3<float> mf{};
    V3<float> tf{};
    for (int i = 1; i <= 3; ++i) {
      float s = op.Translation(i);
      for (int j = 1; j <= 3; ++j) {
        int a = 0;
        for (int l = 1; l <= 3; ++l) a += op.Rotation(i, l) * rw(l, j);
        mf(i, j) = static_cast<float>(a);
        s += static_cast<float>(op.Rotation(i, j)) * tw(j);
      }
      tf(i) = s;
    }
    std::string_view pt = held_text(mf, reduce3(tf));
    if (pt.size() >= 40) return false;
    ++count;
    orbit.Position_Texts(count) = pt;
  }
  orbit.Position_Count = count;
  return true;
}

// The matrix and translation of each orbit's text in the reference Wyckoff table, read once for each row a
// thread meets; the reading's error state is not kept (an orbit text the reader refuses gives what it left).
struct Orbit_Position {
  M3<int> rotation{};
  V3<float> translation{};
};

const std::array<Orbit_Position, 26>& orbit_positions(int row) {
  static thread_local std::vector<std::unique_ptr<std::array<Orbit_Position, 26>>> rows;
  const std::size_t r = static_cast<std::size_t>(row);
  if (rows.size() <= r) rows.resize(r + 1);
  if (!rows[r]) {
    auto read = std::make_unique<std::array<Orbit_Position, 26>>();
    const int orbits = ORVL_Symmetry_Tables::Reference_Wyckoff_Orbit_Count(row);
    const bool failed = Symmetry_Error;
    const Text<150> message = Symmetry_Error_Message;
    for (int o = 1; o <= orbits && o <= 26; ++o) {
      const std::string text(ORVL_Symmetry_Tables::Reference_Wyckoff_Orbit_Text(row, o));
      if (vx::rt::trim(text).empty()) continue;
      Orbit_Position& p = (*read)[static_cast<std::size_t>(o - 1)];
      Read_Operator_Text(text, 1, p.rotation, p.translation, true);
    }
    Symmetry_Error = failed;
    Symmetry_Error_Message = message;
    rows[r] = std::move(read);
  }
  return *rows[r];
}

// The orbits of the group's Wyckoff positions; the number of orbits given back is those written whole (every
// byte), the first ones.
int fill_wyckoff(Space_Group& g) {
  static_assert(sizeof(Text<40>) == 40 && sizeof(Wyckoff_Orbit) == 48 * 40 + 40 + 2 * sizeof(int),
                "the texts of an orbit are written as one block and the orbit has no other bytes");
  namespace ST = ORVL_Symmetry_Tables;
  int row = g.Number > 0 ? ST::Reference_Wyckoff_Row_Of_Setting(g.HM_Symbol.view(), g.Hall_Symbol.trimmed())
                         : ST::Reference_Wyckoff_Row(g.HM_Symbol.view());
  if (row <= 0) return 0;
  const int orbits = ST::Reference_Wyckoff_Orbit_Count(row);
  int N = g.Centring_Count > 0 ? g.Centring_Count : 1;
  g.Wyckoff.Orbit_Count = orbits;
  const Exact_Operators exact = orbits > 0 ? exact_operators(g, g.Multiplicity / N, N) : Exact_Operators{};
  for (int o = 1; o <= orbits && o <= 26; ++o) {
    Wyckoff_Orbit& orbit = g.Wyckoff.Orbits(o);
    std::memset(static_cast<void*>(orbit.Position_Texts.v), ' ', sizeof orbit.Position_Texts.v);
    orbit.Position_Count = 0;
    orbit.Multiplicity = 0;
    std::string text(ST::Reference_Wyckoff_Orbit_Text(row, o));
    orbit.Orbit_Text = vx::rt::adjustl(text);
    if (vx::rt::trim(text).empty()) continue;
    orbit.Position_Count = 1;
    orbit.Position_Texts(1) = vx::rt::adjustl(text);
    const Orbit_Position& position = orbit_positions(row)[static_cast<std::size_t>(o - 1)];
    const M3<int>& rw = position.rotation;
    const V3<float>& tw = position.translation;
    M3<float> rwf{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) rwf(i, j) = static_cast<float>(rw(i, j));
    const std::string_view first =
        orbit.Position_Texts(1).view().substr(0, static_cast<std::size_t>(orbit.Position_Texts(1).len_trim()));
    if (exact.exact && exact_orbit(g, orbit, exact, rw, tw, rwf, first)) {
      orbit.Multiplicity = N * orbit.Position_Count;
      continue;
    }
    std::memset(static_cast<void*>(orbit.Position_Texts.v + 1), ' ', sizeof orbit.Position_Texts.v - sizeof(Text<40>));
    orbit.Position_Count = 1;
    // The positions held are the orbit's own texts without their trailing blanks; an image is compared with
    // them by a hash of its text first, as an orbit of 48 positions makes a thousand comparisons.
    std::uint64_t held_hash[48];
    int held_length[48];
    // The hash reads the first and the last eight characters: texts of one length that differ only between
    // them are told apart by the comparison.
    auto text_hash = [](std::string_view p) {
      std::uint64_t h = p.size();
      if (p.size() >= 8) {
        std::uint64_t w1, w2;
        std::memcpy(&w1, p.data(), 8);
        std::memcpy(&w2, p.data() + p.size() - 8, 8);
        h = ((h ^ w1) * 0x9e3779b97f4a7c15ull) ^ w2;
      } else {
        for (char c : p) h = (h << 8) | static_cast<unsigned char>(c);
      }
      h *= 0xff51afd7ed558ccdull;
      return h ^ (h >> 32);
    };
    auto hold = [&](int j, std::string_view p) {
      held_hash[j] = text_hash(p);
      held_length[j] = static_cast<int>(p.size());
    };
    auto is_held = [&](std::string_view p) {
      const std::uint64_t h = text_hash(p);
      for (int j = 0; j < orbit.Position_Count; ++j)
        if (held_hash[j] == h && held_length[j] == static_cast<int>(p.size()) &&
            std::memcmp(orbit.Position_Texts(j + 1).data(), p.data(), p.size()) == 0)
          return true;
      return false;
    };
    hold(0, first);
    for (int k = 2; k <= g.Multiplicity / N; ++k) {
      const Symmetry_Operator& op = g.Operators(k);
      M3<float> m{};
      V3<float> t{};
      for (int i = 1; i <= 3; ++i) {
        float s = op.Translation(i);
        for (int j = 1; j <= 3; ++j) {
          float a = 0.0f;
          for (int l = 1; l <= 3; ++l) a += static_cast<float>(op.Rotation(i, l)) * rwf(l, j);
          m(i, j) = a;
          s += static_cast<float>(op.Rotation(i, j)) * tw(j);
        }
        t(i) = s;
      }
      t = reduce3(t);
      // The texts are compared as the orbit's 40-character texts hold them, without trailing blanks.
      std::string_view pt = held_text(m, t);
      bool seen = is_held(pt);
      for (int c = 2; c <= N && !seen; ++c) {
        V3<float> tc = reduce3(t + V3<float>{g.Centring_Vectors(1, c), g.Centring_Vectors(2, c), g.Centring_Vectors(3, c)});
        seen = is_held(held_text(m, tc));
      }
      if (seen) continue;
      if (orbit.Position_Count >= 48) break;
      // The texts of the centred images took the place of the image's own: it is looked up again.
      if (N >= 2) pt = held_text(m, t);
      ++orbit.Position_Count;
      orbit.Position_Texts(orbit.Position_Count) = pt;
      hold(orbit.Position_Count - 1, pt);
    }
    orbit.Multiplicity = N * orbit.Position_Count;
  }
  return std::min(orbits, 26);
}

}  // namespace

void detail::fill_from_table_row(Space_Group& g, const ORVL_Symmetry_Tables::Setting_Entry& e) {
  g.Number = e.IT_Number;
  g.HM_Symbol = e.HM_Symbol.view();
  Laue_Class_Text(e.Laue_Code, g.Laue_Class);
  Point_Group_Text(e.Point_Group_Code, g.Point_Group);
  g.Setting_Choice = e.Setting_Code.view();
  for (int i = 1; i <= 3; ++i) {
    g.Asymmetric_Unit(i, 1) = static_cast<float>(e.Asu_Limits(i)) / 24.0f;
    g.Asymmetric_Unit(i, 2) = static_cast<float>(e.Asu_Limits(i + 3)) / 24.0f;
  }
}

void Set_SpaceGroup(std::string_view Symbol, Space_Group& Group, const std::vector<std::string>* Generators,
                    std::optional<int> Total, std::optional<std::string_view> Mode, std::optional<bool> Prefer_Hall) {
  // The orbits are cleared as Reset_Space_Group clears them when the call ends, all but those the Wyckoff
  // positions wrote whole, so that no orbit is written twice.
  detail::reset_all_but_orbits(Group);
  struct Orbit_Clearing {
    Space_Group& group;
    int written = 0;
    ~Orbit_Clearing() {
      Wyckoff_Orbit* orbits = group.Wyckoff.Orbits.v;
      std::memset(static_cast<void*>(orbits + written), 0, static_cast<std::size_t>(26 - written) * sizeof(Wyckoff_Orbit));
    }
  } clearing{Group};
  Reset_Symmetry_Error();
  // The loadable tables are there after any call, as callers and the Hall symbol search of
  // user-given generators read them; the construction itself reads the reference tables.
  if (!ORVL_Symmetry_Tables::Setting_Table.allocated()) ORVL_Symmetry_Tables::Load_Setting_Table();
  if (!ORVL_Symmetry_Tables::Wyckoff_Table.allocated()) ORVL_Symmetry_Tables::Load_Wyckoff_Table();
  const auto& table = ORVL_Symmetry_Tables::Reference_Setting_Table();

  // A symbol spelt otherwise than the tables spell it is read as the tables' spelling of it.
  const bool symbol_mode = !Mode || vx::rt::same(vx::rt::upper(vx::rt::trim(vx::rt::adjustl(*Mode))), "HMS") ||
                           vx::rt::same(vx::rt::upper(vx::rt::trim(vx::rt::adjustl(*Mode))), "ITC");
  const std::string respelt = symbol_mode ? table_spelling(Symbol) : std::string();
  if (!respelt.empty()) Symbol = respelt;

  std::string symtext = vx::rt::fit(vx::rt::upper(vx::rt::adjustl(Symbol)), 20);
  std::string mode = "   ";
  int d = 0;
  if (Mode) {
    mode = vx::rt::fit(vx::rt::upper(vx::rt::adjustl(*Mode)), 3);
    if (mode == "HMS") {
      d = find_hm(symtext);
    } else if (mode == "ITC") {
      if (std::optional<int> n = one_integer(symtext.substr(0, 12)))
        d = find_number(*n, true);
      else
        d = find_hm(symtext);
    } else if (mode == "HAL") {
      d = find_hall(symtext.substr(0, 16));
    }
  } else {
    Vec<float> values(10, 0.0f);
    Vec<int> ivalues(10, 0);
    int count = 0;
    ORVL_Text_Tools::GETNUM(symtext, values, ivalues, count);
    ORVL_Text_Tools::reset_err_text();
    bool number = count == 1 && one_integer(symtext).has_value();
    if (number) {
      int n = ivalues(1);
      if (n < 1 || n > 230) {
        detail::set_error(" Number of Space Group out of limits");
        return;
      }
      d = find_number(n, false);
      symtext = vx::rt::fit(table(d).Hall_Symbol.view(), 20);
      mode = "HAL";
    } else {
      d = find_hm(symtext);
      if (d > 0) {
        mode = "HMS";
        static const int by_hall[] = {211, 213, 215, 375, 429, 457, 463};
        bool hall = Prefer_Hall.has_value();
        for (int r : by_hall) hall = hall || d == r;
        if (hall) {
          mode = "HAL";
          symtext = vx::rt::fit(table(d).Hall_Symbol.view(), 20);
        }
      } else {
        d = find_hall(symtext.substr(0, 16));
        if (d > 0) {
          mode = "HAL";
        } else if (Generators) {
          mode = "GEN";
        } else {
          // Read as a Hall symbol only if it is one; a symbol the Hall grammar refuses (full
          // Hermann-Mauguin symbols such as P 2/m 2/m 2/m) goes to the Hermann-Mauguin reader.
          int s0 = 0, c0 = 0, l0 = 0, n0 = 0, g0 = 0;
          Arr3<int> r0(3, 3, 24);
          Mat<float> t0(3, 24);
          Text<2> ls0;
          V3<float> cc0{};
          {
            int lc = Current_Lattice_Code, cc = Current_Centring_Count;
            Text<1> ll = Current_Lattice_Letter;
            Mat<float> cv = Current_Centring_Vectors;
            Hall_Symbol_Operators(s0, c0, l0, n0, r0, t0, ls0, cc0, g0, symtext);
            bool grammar = Symmetry_Error && detail::Hall_Grammar_Failure;
            Current_Lattice_Code = lc;
            Current_Centring_Count = cc;
            Current_Lattice_Letter = ll;
            Current_Centring_Vectors = cv;
            Reset_Symmetry_Error();
            mode = grammar ? "HMS" : "HAL";
          }
        }
      }
    }
  }

  // The operators read from texts or a Hermann-Mauguin symbol take up to 384 columns; a Hall symbol gives 24 at
  // most, and its reader clears every column it is given.
  const bool hall_road = mode == "HAL" || (mode == "HMS" && d > 0 && std::string_view(Symbol).find(':') != std::string_view::npos);
  const int columns = hall_road ? 24 : Work_Capacity;
  Arr3<int> R(3, 3, columns, 0);
  Mat<float> T(3, columns, 0.0f);
  Text<2> lattice_symbol;
  V3<float> centre{0.0f, 0.0f, 0.0f};
  int system = 0, centro = 1, lattice = 0, n = 0, ngen = 0;
  Failure fail;
  bool fix = false;
  auto crystal_system = [&]() {
    if (system >= 1 && system <= 7) Group.Crystal_System = Crystal_System_Names(system).view();
  };
  auto read_texts = [&](int total) {
    for (int k = 1; k <= total; ++k) {
      M3<int> r{};
      V3<float> t{};
      Read_Operator_Text((*Generators)[static_cast<size_t>(k - 1)], 1, r, t, true);
      if (Symmetry_Error) return false;
      for (int i = 1; i <= 3; ++i) {
        T(i, k) = t(i);
        for (int j = 1; j <= 3; ++j) R(i, j, k) = r(i, j);
      }
    }
    return true;
  };
  auto given_total = [&](int& total) {
    total = *Total;
    if (total > static_cast<int>(Generators->size())) total = static_cast<int>(Generators->size());
    if (total < 0) total = 0;
    if (total > Work_Capacity) {
      detail::set_error(" Too many operators: the limit is 384");
      return false;
    }
    return true;
  };

  if (mode == "FIX") {
    if (!Generators || !Total) {
      detail::set_error(" Generators should be provided if FIX option is Used");
      return;
    }
    int total = 0;
    if (!given_total(total)) return;
    if (!read_texts(total)) return;
    Text<1> letter;
    std::string given = vx::rt::len_trim(Symbol) > 0 ? std::string(1, vx::rt::adjustl(Symbol)[0]) : std::string("Z");
    Lattice_Type_Of_Operators(system, centro, lattice, total, R, T, lattice_symbol, centre, letter, given);
    fail.capture();
    n = total;
    fix = true;
    Group.HM_Symbol = "unknown";
    Group.Hall_Symbol = "unknown";
    Group.Setting_Choice = std::string_view("Fixed symmetry operators (no info)").substr(0, 5);
    Group.Setting_Text = "Non-Conventional (user-given operators)";
    Group.Generator_Count = total > 1 ? total - 1 : 0;
    Group.Reduced_Operator_Count = total;
  } else if (mode == "GEN") {
    if (!Generators || !Total) {
      detail::set_error(" Generators should be provided in GEN calling Set_SpaceGroup");
      return;
    }
    int total = 0;
    if (!given_total(total)) return;
    for (int k = 1; k <= total; ++k) {
      bool ok = false;
      Operator_Element_Symbol((*Generators)[static_cast<size_t>(k - 1)], ok);
      if (!ok) {
        if (!Symmetry_Error)
          detail::set_error(" Wrong generator: " + vx::rt::trim((*Generators)[static_cast<size_t>(k - 1)]));
        return;
      }
      // The Hall symbol of the generators is formed first and reduces their translations into the
      // cell: a text that cannot be read or held stops here.
      M3<int> r{};
      V3<float> t{};
      Read_Operator_Text((*Generators)[static_cast<size_t>(k - 1)], 1, r, t, true);
      if (Symmetry_Error) return;
      if (detail::translation_out_of_range(t)) {
        detail::set_error(" Generator translation out of range: operator " + std::to_string(k));
        return;
      }
    }
    Generalized_Hall_Symbol_From_Generators(*Generators, total, Group.Generalized_Hall_Symbol);
    Reset_Symmetry_Error();
    if (!read_texts(total)) return;
    n = total;
    Text<20> letter;
    Reduced_Operators_From_Generators(system, centro, lattice, n, R, T, lattice_symbol, centre, ngen, letter);
    fail.capture();
    d = 0;
    crystal_system();
    Group.Setting_Text = "Non-Conventional (user-given operators)";
  } else if (mode == "HAL") {
    Hall_Symbol_Operators(system, centro, lattice, n, R, T, lattice_symbol, centre, ngen, symtext);
    fail.capture();
    if (d > 0)
      fill_from_entry(Group, d);
    else
      Group.Hall_Symbol = symtext.substr(0, 16);
    crystal_system();
    Group.Setting_Text = "Generated from Hall symbol";
  } else if (mode == "HMS") {
    centre = V3<float>{0.0f, 0.0f, 0.0f};
    bool colon = std::string_view(Symbol).find(':') != std::string_view::npos;
    if (colon && d > 0) {
      symtext = vx::rt::fit(table(d).Hall_Symbol.view(), 20);
      Hall_Symbol_Operators(system, centro, lattice, n, R, T, lattice_symbol, centre, ngen, symtext);
    } else {
      std::string s(Symbol);
      size_t c = s.find(':');
      if (c != std::string::npos) s = s.substr(0, c);
      HM_Symbol_Operators(system, centro, lattice, n, R, T, lattice_symbol, s);
    }
    fail.capture();
    if (d > 0) {
      fill_from_entry(Group, d);
    } else {
      Group.HM_Symbol = vx::rt::fit(Symbol, 20);
      Group.Generator_Count = 0;
    }
    crystal_system();
    if (colon && d > 0) {
      Group.Setting_Text = "Generated from Hall symbol";
      Group.Generator_Count = ngen > 0 ? ngen : 0;
    } else {
      Group.Setting_Text = "IT (Generated from Hermann-Mauguin symbol)";
      if (d > 0) Group.Generator_Count = generators_by_number(table(d).IT_Number);
    }
  } else if (mode == "ITC") {
    Text<130> gentext;
    ORVL_Symmetry_Tables::Get_Group_Generators(d > 0 ? std::to_string(table(d).IT_Number) : symtext, gentext);
    if (ORVL_Symmetry_Tables::Tables_Error) {
      ORVL_Symmetry_Tables::init_err_tables();
      detail::set_error(" Problems in SpaceGroup: " + vx::rt::trim(symtext) + " => the HM symbol or the number is incorrect ");
      return;
    }
    std::string list = gentext.str();
    std::vector<std::string> pieces;
    size_t p0 = 0;
    for (;;) {
      size_t semi = list.find(';', p0);
      if (semi == std::string::npos) {
        pieces.push_back(vx::rt::fit(list.substr(p0), 20));
        break;
      }
      pieces.push_back(vx::rt::fit(vx::rt::adjustl(list.substr(p0, semi - p0)), 20));
      p0 = semi + 1;
    }
    int k = 0;
    for (const std::string& piece : pieces) {
      ++k;
      M3<int> r{};
      V3<float> t{};
      Read_Operator_Text(piece, 1, r, t, true);
      if (Symmetry_Error) return;
      for (int i = 1; i <= 3; ++i) {
        T(i, k) = t(i);
        for (int j = 1; j <= 3; ++j) R(i, j, k) = r(i, j);
      }
    }
    n = k;
    Text<20> letter;
    Reduced_Operators_From_Generators(system, centro, lattice, n, R, T, lattice_symbol, centre, ngen, letter);
    fail.capture();
    if (d > 0) {
      fill_from_entry(Group, d);
      Group.Setting_Text = "Generated from explicit IT generators";
    } else {
      Group.HM_Symbol = vx::rt::fit(Symbol, 20);
    }
    crystal_system();
  } else {
    detail::set_error(" Problems in SpaceGroup");
    return;
  }
  if (fail.on) {
    fail.restore();
    return;
  }
  Reset_Symmetry_Error();

  // Common fields of every road.
  int N = Current_Centring_Count > 0 ? Current_Centring_Count : 1;
  Group.Lattice_Letter = Current_Lattice_Letter.view();
  Group.Centring_Count = N;
  Group.Centring_Vectors.allocate(3, N);
  for (int c = 1; c <= N; ++c)
    for (int i = 1; i <= 3; ++i) Group.Centring_Vectors(i, c) = Current_Centring_Count > 0 ? Current_Centring_Vectors(i, c) : 0.0f;
  Group.Lattice_Symbol = lattice_symbol.view();
  if (lattice >= 1 && lattice <= 8) Group.Centring_Text = Centring_Descriptions(lattice).view();
  Group.Centrosymmetry_Code = centro;
  if (centro >= 0 && centro <= 2) Group.Centrosymmetry_Text = Centrosymmetry_Texts(centro).view();
  Group.Inversion_Centre = centre;
  Group.Reduced_Operator_Count = n;
  if (mode == "HAL" || mode == "ITC" || mode == "GEN") Group.Generator_Count = ngen > 0 ? ngen : 0;
  if (fix) Group.Generator_Count = n > 1 ? n - 1 : 0;

  // Finishing.
  bool hex = false;
  for (int k = 2; k <= n; ++k)
    for (int j = 1; j <= 2; ++j)
      if (std::abs(R(1, j, k)) + std::abs(R(2, j, k)) + std::abs(R(3, j, k)) >= 2) hex = true;
  Group.Hexagonal_Axes = hex;
  Current_Hexagonal_Axes = hex;
  int mult = fix ? n : (centro == 1 ? N * n : 2 * N * n);
  Group.Multiplicity = mult;
  Group.Operators.allocate(mult);
  Group.Operator_Texts.allocate(mult);
  for (int k = 1; k <= n; ++k) {
    Symmetry_Operator& op = Group.Operators(k);
    for (int i = 1; i <= 3; ++i) {
      op.Translation(i) = T(i, k);
      for (int j = 1; j <= 3; ++j) op.Rotation(i, j) = R(i, j, k);
    }
  }
  if (!fix) {
    int l = n;
    if (centro != 1) {
      for (int k = 1; k <= n; ++k) {
        Symmetry_Operator& op = Group.Operators(n + k);
        op.Rotation = -Group.Operators(k).Rotation;
        V3<float> t = centro == 0 ? centre * 2.0f - Group.Operators(k).Translation : -Group.Operators(k).Translation;
        op.Translation = reduce3(t);
      }
      l = 2 * n;
    }
    for (int m = 2; m <= N; ++m) {
      V3<float> v{Group.Centring_Vectors(1, m), Group.Centring_Vectors(2, m), Group.Centring_Vectors(3, m)};
      for (int k = 1; k <= l; ++k) {
        Symmetry_Operator& op = Group.Operators((m - 1) * l + k);
        op.Rotation = Group.Operators(k).Rotation;
        op.Translation = reduce3(Group.Operators(k).Translation + v);
      }
    }
  }
  for (int k = 1; k <= mult; ++k)
    Operator_Text(Group.Operators(k).Rotation, Group.Operators(k).Translation, Group.Operator_Texts(k));
  if (d == 0) Laue_And_Point_Group(Group, Group.Laue_Class, Group.Point_Group);
  Reset_Symmetry_Error();
  if (centro == 0) {
    std::string inv;
    if (!fix) {
      inv = Group.Operator_Texts(n + 1).trimmed();
    } else {
      for (int k = 1; k <= n && inv.empty(); ++k)
        if (Group.Operators(k).Rotation == -M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}) inv = Group.Operator_Texts(k).trimmed();
    }
    Group.Centrosymmetry_Text = Group.Centrosymmetry_Text.trimmed() + "  Gen(-1):" + inv;
  }
  if (mode == "GEN") {
    Hall_Symbol_From_Operators(Group);
    if (Symmetry_Error) return;
    Reset_Symmetry_Error();
  }
  if (Group.HM_Symbol.blank()) return;
  clearing.written = fill_wyckoff(Group);
  Reset_Symmetry_Error();
  std::string hm = Group.HM_Symbol.str();
  Group.HM_Symbol = hm.substr(0, 1) + ORVL_Text_Tools::Lower_Case_Copy(hm.substr(1));
}

}  // namespace ORVL_Crystallographic_Symmetry
