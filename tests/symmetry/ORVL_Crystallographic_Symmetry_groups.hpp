// Groups for the symmetry tests, built by hand from generator texts (closure modulo the cell).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "symmetry/ORVL_Symmetry_Tables_data.hpp"

namespace symtest {

namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;
using vx::rt::V3;

// Brings each component into [0,1). For example -1/3 becomes 0.6667 and is then set to exactly
// 16/24.
inline V3<float> cell_reduced(V3<float> t) {
  for (int i = 1; i <= 3; ++i) {
    t(i) = t(i) - std::floor(t(i));
    // Rounding noise just below zero, such as -0.000001, lands just under 1 after the floor and
    // would otherwise look different from 0.
    if (t(i) > 0.9999f) t(i) = 0.0f;
    // Exact fractions keep their twelfths, so equal operators compare equal.
    float tw = std::round(t(i) * 24.0f) / 24.0f;
    // Values off the grid of 24ths stay as they are: 0.1 lies 0.017 from 2/24 and is kept.
    if (std::fabs(tw - t(i)) < 1e-4f) t(i) = tw;
  }
  return t;
}

inline cs::Symmetry_Operator op_of(const std::string& text) {
  cs::Symmetry_Operator o;
  cs::Read_Operator_Text(text, 1, o.Rotation, o.Translation);
  o.Translation = cell_reduced(o.Translation);
  return o;
}

// Rotations must agree exactly and translations up to whole cells: subtracting the nearest integer
// makes 0.99999 and 0 equal.
inline bool same_op(const cs::Symmetry_Operator& a, const cs::Symmetry_Operator& b) {
  if (!(a.Rotation == b.Rotation)) return false;
  for (int i = 1; i <= 3; ++i) {
    float d = a.Translation(i) - b.Translation(i);
    d -= std::round(d);
    if (std::fabs(d) > 1e-4f) return false;
  }
  return true;
}

// Cuts the list at semicolons and drops blank pieces, so an empty list or a trailing semicolon
// adds no generator.
inline std::vector<std::string> split_generators(const std::string& list) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p <= list.size()) {
    size_t q = list.find(';', p);
    std::string s = list.substr(p, q == std::string::npos ? std::string::npos : q - p);
    if (s.find_first_not_of(' ') != std::string::npos) out.push_back(s);
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return out;
}

// Expansion along the first row. For a symmetry rotation it is 1 or -1, and build_group uses the
// sign to separate proper from improper operators.
inline int det_i(const M3<int>& r) {
  return r(1, 1) * (r(2, 2) * r(3, 3) - r(2, 3) * r(3, 2)) - r(1, 2) * (r(2, 1) * r(3, 3) - r(2, 3) * r(3, 1)) +
         r(1, 3) * (r(2, 1) * r(3, 2) - r(2, 2) * r(3, 1));
}

// Moves the origin by s: the operator (R, t) becomes (R, t + (I - R) s).
inline cs::Symmetry_Operator shifted(const cs::Symmetry_Operator& o, const V3<float>& s) {
  cs::Symmetry_Operator r = o;
  for (int i = 1; i <= 3; ++i) {
    float rs = 0.0f;
    for (int k = 1; k <= 3; ++k) rs += static_cast<float>(o.Rotation(i, k)) * s(k);
    // For the inversion and s = (1/4,0,0), rs is -1/4, so the first component becomes 0 + 1/4 +
    // 1/4 = 1/2.
    r.Translation(i) = o.Translation(i) + s(i) - rs;
  }
  r.Translation = cell_reduced(r.Translation);
  return r;
}

// The group generated, in the order the constructor keeps: reduced operators, their products
// with the inversion, then the centring-translated copies. hm is the upper-case symbol.
inline cs::Space_Group build_group(const std::string& hm, const std::string& generators,
                                   V3<float> origin_shift = V3<float>{}) {
  std::vector<cs::Symmetry_Operator> all;
  cs::Symmetry_Operator id;
  id.Rotation = M3<int>::identity();
  // The identity goes in first, which makes the zero vector the first centring and the identity
  // the first operator of the finished group.
  all.push_back(id);
  std::vector<cs::Symmetry_Operator> gens;
  for (const std::string& t : split_generators(generators)) gens.push_back(shifted(op_of(t), origin_shift));
  // The list grows while it is walked, hence the index instead of an iterator. Every operator is
  // multiplied by every generator, and the walk ends when no product is new; comparing modulo the
  // cell is what keeps the list finite.
  for (size_t i = 0; i < all.size(); ++i)
    for (const cs::Symmetry_Operator& g : gens) {
      cs::Symmetry_Operator p = cs::Operator_Product(g, all[i]);
      p.Translation = cell_reduced(p.Translation);
      bool found = false;
      for (const auto& q : all) found = found || same_op(p, q);
      if (!found) all.push_back(p);
    }
  std::vector<V3<float>> centring;
  std::vector<cs::Symmetry_Operator> reps;
  for (const auto& o : all) {
    // Operators with the identity rotation are pure translations, that is, the centrings. The
    // first operator met with each rotation represents it: the 192 operators of "F d -3 m" give 4
    // centrings and 48 representatives.
    if (o.Rotation == M3<int>::identity()) centring.push_back(o.Translation);
    bool have = false;
    for (const auto& r : reps) have = have || r.Rotation == o.Rotation;
    if (!have) reps.push_back(o);
  }
  M3<int> minus = M3<int>::identity() * -1;
  int inversion = -1;
  for (size_t k = 0; k < reps.size(); ++k)
    if (reps[k].Rotation == minus) inversion = static_cast<int>(k);
  cs::Space_Group g;
  g.HM_Symbol = hm;
  std::vector<cs::Symmetry_Operator> ordered;
  if (inversion >= 0) {
    V3<float> ti = reps[static_cast<size_t>(inversion)].Translation;
    // Only proper operators are taken from the representatives. The improper half is rebuilt as
    // products with the inversion, so operator half + k is always the inversion times operator k.
    for (const auto& r : reps)
      if (det_i(r.Rotation) > 0) ordered.push_back(r);
    size_t half = ordered.size();
    for (size_t k = 0; k < half; ++k) {
      cs::Symmetry_Operator p = cs::Operator_Product(reps[static_cast<size_t>(inversion)], ordered[k]);
      p.Translation = cell_reduced(p.Translation);
      ordered.push_back(p);
    }
    // The centre counts as lying at the origin when the inversion's translation is a centring
    // vector. The exact test against 0 works because cell_reduced snaps to the grid.
    bool at_origin = false;
    for (const auto& c : centring) {
      V3<float> d = cell_reduced(ti - c);
      at_origin = at_origin || (d(1) == 0.0f && d(2) == 0.0f && d(3) == 0.0f);
    }
    g.Centrosymmetry_Code = at_origin ? 2 : 0;
    // The inversion -x + t leaves x = t/2 fixed, so a translation of 1/2 puts the centre at 1/4.
    g.Inversion_Centre = ti * 0.5f;
    g.Reduced_Operator_Count = static_cast<int>(half);
  } else {
    ordered = reps;
    g.Centrosymmetry_Code = 1;
    g.Reduced_Operator_Count = static_cast<int>(reps.size());
  }
  // Fixed before the loop because ordered grows inside it. Starting at c = 1 skips the zero
  // vector, whose block is already there; each further centring adds a block of m0 in the same
  // order.
  const int m0 = static_cast<int>(ordered.size());
  for (size_t c = 1; c < centring.size(); ++c)
    for (int k = 0; k < m0; ++k) {
      cs::Symmetry_Operator p = ordered[static_cast<size_t>(k)];
      p.Translation = cell_reduced(p.Translation + centring[c]);
      ordered.push_back(p);
    }
  g.Multiplicity = static_cast<int>(ordered.size());
  g.Operators.allocate(g.Multiplicity);
  g.Operator_Texts.allocate(g.Multiplicity);
  for (int k = 1; k <= g.Multiplicity; ++k) {
    g.Operators(k) = ordered[static_cast<size_t>(k - 1)];
    cs::Operator_Text(g.Operators(k).Rotation, g.Operators(k).Translation, g.Operator_Texts(k));
  }
  g.Centring_Count = static_cast<int>(centring.size());
  g.Centring_Vectors.allocate(3, g.Centring_Count, 0.0f);
  // The centring set without its zero vector, and with no columns for a primitive lattice.
  vx::rt::Mat<float> nonnull(3, g.Centring_Count > 1 ? g.Centring_Count - 1 : 0, 0.0f);
  for (int k = 1; k <= g.Centring_Count; ++k)
    for (int i = 1; i <= 3; ++i) {
      g.Centring_Vectors(i, k) = centring[static_cast<size_t>(k - 1)](i);
      if (k > 1) nonnull(i, k - 1) = centring[static_cast<size_t>(k - 1)](i);
    }
  cs::Lattice_Letter_Of_Centring_Set(g.Centring_Count - 1, nonnull, vx::rt::TextRef(g.Lattice_Letter));
  // Only the reduced operators go in; inversion products and centred copies are left out.
  vx::rt::Arr3<int> rot(3, 3, g.Reduced_Operator_Count, 0);
  for (int k = 1; k <= g.Reduced_Operator_Count; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) rot(i, j, k) = g.Operators(k).Rotation(i, j);
  g.Hexagonal_Axes = cs::Has_Hexagonal_Rotations(g.Reduced_Operator_Count, rot);
  int code = 0;
  vx::rt::Text<1> family;
  cs::Crystal_System_From_Rotations(g.Reduced_Operator_Count, rot, code, family);
  // A code outside 1 to 7 leaves the crystal system at its default.
  if (code >= 1 && code <= 7) g.Crystal_System = cs::Crystal_System_Names(code);
  g.Lattice_Symbol = family.str() + g.Lattice_Letter.str();
  g.Centrosymmetry_Text = cs::Centrosymmetry_Texts(g.Centrosymmetry_Code).view();
  return g;
}


// The special positions of the Wyckoff table row of the symbol, filled as the constructor does.
inline void fill_wyckoff(cs::Space_Group& g, const std::string& table_symbol) {
  int row = ORVL_Symmetry_Tables::Find_Wyckoff_Row(table_symbol);
  // An unknown symbol leaves the group unchanged.
  if (row == 0) return;
  const auto& e = ORVL_Symmetry_Tables::Wyckoff_Table(row);
  g.Wyckoff.Orbit_Count = e.Orbit_Count;
  for (int k = 1; k <= e.Orbit_Count; ++k) {
    cs::Wyckoff_Orbit& o = g.Wyckoff.Orbits(k);
    int n = 0;
    cs::Position_Orbit_Texts(g, e.Orbit_Texts(k).view(), n, o.Position_Texts);
    o.Position_Count = n;
    // n leaves out the centring copies: with four centrings, 2 positions give a multiplicity of 8.
    o.Multiplicity = n * g.Centring_Count;
  }
}

// n counts from 1 and must not exceed the table. The symbol is stored in upper case, so "P 4/m m
// m" appears as "P 4/M M M" in messages.
inline cs::Space_Group group_number(int n, V3<float> origin_shift = V3<float>{}) {
  const auto& row = ORVL_Symmetry_Tables::data::Generator_Rows[n - 1];
  std::string hm = vx::rt::upper(row.symbol);
  return build_group(hm, row.generators, origin_shift);
}

// The symbol must match the table's spelling exactly, including case and blanks. Without a match
// the result is a default group and no error is raised.
inline cs::Space_Group group_named(const std::string& symbol, V3<float> origin_shift = V3<float>{}) {
  for (int n = 1; n <= 230; ++n)
    if (std::string(ORVL_Symmetry_Tables::data::Generator_Rows[n - 1].symbol) == symbol)
      return group_number(n, origin_shift);
  return cs::Space_Group();
}

}  // namespace symtest
