// Test helpers for the symmetry tables: exact operators in 24ths, coordinate texts and the cctbx fixture.
#pragma once

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace symtest {

// Affine map x' = R x + t with t in 24ths of the cell edges.
struct Op {
  std::array<std::array<int, 3>, 3> r{};
  std::array<int, 3> t{};
  bool operator<(const Op& o) const { return std::tie(r, t) < std::tie(o.r, o.t); }
  bool operator==(const Op& o) const { return r == o.r && t == o.t; }
};

inline int mod24(int v) { return ((v % 24) + 24) % 24; }

inline Op reduced(Op a) {
  for (int& v : a.t) v = mod24(v);
  return a;
}

inline Op compose(const Op& a, const Op& b) {  // a after b
  Op c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c.r[i][j] += a.r[i][k] * b.r[k][j];
    c.t[i] = a.t[i];
    for (int k = 0; k < 3; ++k) c.t[i] += a.r[i][k] * b.t[k];
  }
  return c;
}

inline int det(const std::array<std::array<int, 3>, 3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// One component of a coordinate text: integer coefficients of x, y, z and a rational constant.
struct Affine {
  std::array<std::array<int, 3>, 3> coef{};
  std::array<int, 3> num{};  // constant = num / den
  std::array<int, 3> den{1, 1, 1};
};

// Parses "x,-y+1/2,z", "-2x+y,-x-y,z", "x+y+z-15/8,..." into an affine map; nullopt when the
// text is not three comma-separated signed sums of x, y, z (with one-digit factors) and fractions.
inline std::optional<Affine> parse_text(std::string_view s) {
  Affine a;
  int comp = 0;
  size_t i = 0;
  bool any = false;
  while (i <= s.size()) {
    if (i == s.size() || s[i] == ',') {
      if (!any) return std::nullopt;
      ++comp;
      any = false;
      ++i;
      if (comp == 3) return i > s.size() ? std::optional<Affine>(a) : std::nullopt;
      if (i > s.size()) return std::nullopt;
      continue;
    }
    int sign = 1;
    if (s[i] == '+' || s[i] == '-') {
      sign = s[i] == '-' ? -1 : 1;
      ++i;
    }
    int n = -1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = (n < 0 ? 0 : n * 10) + (s[i++] - '0');
    if (i < s.size() && (s[i] == 'x' || s[i] == 'y' || s[i] == 'z')) {
      a.coef[comp][s[i] - 'x'] += sign * (n < 0 ? 1 : n);
      ++i;
    } else if (n >= 0) {
      int d = 1;
      if (i < s.size() && s[i] == '/') {
        ++i;
        d = 0;
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') d = d * 10 + (s[i++] - '0');
        if (d == 0) return std::nullopt;
      }
      if (a.num[comp] != 0) return std::nullopt;  // one constant per component
      a.num[comp] = sign * n;
      a.den[comp] = d;
    } else {
      return std::nullopt;
    }
    any = true;
  }
  return std::nullopt;
}

// Operator of a text whose constants are multiples of 1/24.
inline std::optional<Op> op_of(std::string_view s) {
  auto a = parse_text(s);
  if (!a) return std::nullopt;
  Op o;
  o.r = a->coef;
  for (int i = 0; i < 3; ++i) {
    if ((a->num[i] * 24) % a->den[i] != 0) return std::nullopt;
    o.t[i] = a->num[i] * 24 / a->den[i];
  }
  return o;
}

inline std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

inline std::string strip(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The group of one setting as cctbx gives it.
struct Setting_Group {
  int order_z = 0;
  std::vector<std::array<int, 3>> centring;  // 24ths
  std::vector<Op> reps;                       // coset representatives
  std::vector<Op> all() const {
    std::vector<Op> out;
    for (const auto& c : centring)
      for (Op o : reps) {
        for (int i = 0; i < 3; ++i) o.t[i] += c[i];
        out.push_back(reduced(o));
      }
    return out;
  }
};

struct Fixture {
  std::map<int, Setting_Group> setting;                  // by setting-table row
  std::map<std::string, std::vector<int>> multiplicity;  // by Wyckoff key
};

inline const Fixture& fixture() {
  static const Fixture fx = [] {
    Fixture f;
    std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/symmetry/settings_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("S ", 0) == 0) {
        auto parts = split(line, '|');
        std::istringstream head(parts[0].substr(2));
        int row = 0;
        Setting_Group g;
        head >> row >> g.order_z;
        for (const auto& c : split(strip(parts[1]), ';')) {
          auto o = op_of(c);
          if (o) g.centring.push_back(o->t);
        }
        for (const auto& c : split(strip(parts[2]), ';')) {
          auto o = op_of(c);
          if (o) g.reps.push_back(*o);
        }
        f.setting[row] = g;
      } else if (line.rfind("W ", 0) == 0) {
        auto parts = split(line, '|');
        std::istringstream ms(parts[1]);
        std::vector<int> m;
        for (int v; ms >> v;) m.push_back(v);
        f.multiplicity[strip(parts[0].substr(2))] = m;
      }
    }
    return f;
  }();
  return fx;
}

// --- floating-point geometry of special positions -------------------------------------------

using V = std::array<double, 3>;

inline V point(const Affine& a, const V& par) {
  V p{};
  for (int i = 0; i < 3; ++i) {
    p[i] = static_cast<double>(a.num[i]) / a.den[i];
    for (int j = 0; j < 3; ++j) p[i] += a.coef[i][j] * par[j];
  }
  return p;
}

inline V apply(const Op& o, const V& p) {
  V q{};
  for (int i = 0; i < 3; ++i) {
    q[i] = o.t[i] / 24.0;
    for (int j = 0; j < 3; ++j) q[i] += o.r[i][j] * p[j];
  }
  return q;
}

inline bool integral(double v) { return std::fabs(v - std::round(v)) < 1e-7; }

inline bool same_mod_lattice(const V& a, const V& b) {
  return integral(a[0] - b[0]) && integral(a[1] - b[1]) && integral(a[2] - b[2]);
}

inline int rank(std::vector<std::array<double, 4>> m, int cols) {
  int r = 0;
  for (int c = 0; c < cols && r < static_cast<int>(m.size()); ++c) {
    int p = -1;
    double best = 1e-9;
    for (int i = r; i < static_cast<int>(m.size()); ++i)
      if (std::fabs(m[i][c]) > best) best = std::fabs(m[i][c]), p = i;
    if (p < 0) continue;
    std::swap(m[p], m[r]);
    for (int i = 0; i < static_cast<int>(m.size()); ++i) {
      if (i == r) continue;
      double f = m[i][c] / m[r][c];
      for (int k = 0; k < cols; ++k) m[i][k] -= f * m[r][k];
    }
    ++r;
  }
  return r;
}

// Number of positions in the cell equivalent to p.
inline int multiplicity(const std::vector<Op>& ops, const V& p) {
  std::vector<V> seen;
  for (const Op& o : ops) {
    V q = apply(o, p);
    bool dup = false;
    for (const V& s : seen) dup = dup || same_mod_lattice(q, s);
    if (!dup) seen.push_back(q);
  }
  return static_cast<int>(seen.size());
}

// Dimension of the space that the site group of p leaves fixed.
inline int fixed_dimension(const std::vector<Op>& ops, const V& p) {
  std::vector<std::array<double, 4>> rows;
  for (const Op& o : ops) {
    if (!same_mod_lattice(apply(o, p), p)) continue;
    for (int i = 0; i < 3; ++i) {
      std::array<double, 4> r{};
      for (int j = 0; j < 3; ++j) r[j] = o.r[i][j] - (i == j ? 1.0 : 0.0);
      rows.push_back(r);
    }
  }
  return 3 - rank(rows, 3);
}

// Whether q lies on the site a (any parameter values) or on a lattice translate of it. The site
// is a table text: each component holds one parameter at most, so every parameter can be read
// off the component where it first occurs (two ways for a doubled one).
inline bool on_site(const Affine& a, const V& q) {
  std::vector<V> cands{V{0, 0, 0}};
  for (int j = 0; j < 3; ++j) {
    int first = -1;
    for (int i = 0; i < 3 && first < 0; ++i)
      if (a.coef[i][j] != 0) first = i;
    if (first < 0) continue;
    const int f = a.coef[first][j];
    const double base = (q[first] - static_cast<double>(a.num[first]) / a.den[first]) / f;
    std::vector<V> next;
    for (const V& c : cands)
      for (int n = 0; n < std::abs(f); ++n) {
        V u = c;
        u[j] = base + static_cast<double>(n) / f;
        next.push_back(u);
      }
    cands = next;
  }
  for (const V& u : cands)
    if (same_mod_lattice(point(a, u), q)) return true;
  return false;
}

}  // namespace symtest
