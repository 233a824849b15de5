// Test helpers for magnetic space groups: the database loaded once per process, a group as lines of
// text, and the structural invariants every group built from the database keeps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace vx_test {

namespace ms_ = ORVL_Magnetic_Symmetry;

// Loads the suite's table into the store the first time; later calls find it loaded.
inline void load_magnetic_database() {
  // The flag alone does not settle it: if the store has been released since, Database_Allocated is
  // false and the table is read again.
  static bool loaded = false;
  if (loaded && ORVL_Magnetic_Database::Database_Allocated) return;
  ::setenv("VARDEX", VX_SHARE_DIR, 1);
  ORVL_Magnetic_Database::Read_Magnetic_Database();
  // A failed ASSERT returns from this function only: loaded stays false, so the next call tries
  // again, while the caller runs on unless it checks for a fatal failure itself.
  ASSERT_FALSE(ORVL_Magnetic_Database::Database_Error) << ORVL_Magnetic_Database::Database_Error_Text.trimmed();
  loaded = true;
}

// Denominators are tried in rising order, so the first hit is in lowest terms: 0.5 gives "1/2",
// never "2/4". The tolerance applies to the numerator, so 0.6667 times 3 = 2.0001 still prints as
// "2/3".
inline std::string fraction_text(float x) {
  for (int den : {1, 2, 3, 4, 6, 8, 12}) {
    const float num = x * static_cast<float>(den);
    if (std::fabs(num - std::nearbyint(num)) < 1.0e-3f) {
      const int n = static_cast<int>(std::nearbyint(num));
      if (den == 1) return std::to_string(n);
      return std::to_string(n) + "/" + std::to_string(den);
    }
  }
  // Values that fit none of the denominators print as decimals, 0.2 as "0.200000".
  return std::to_string(x);
}

inline std::string vector_text(float a, float b, float c) {
  return "(" + fraction_text(a) + "," + fraction_text(b) + "," + fraction_text(c) + ")";
}

// Every field but the irreducible representations, one per line, then the operators.
inline std::vector<std::string> group_lines(const ms_::Magnetic_Space_Group_Type& g) {
  std::vector<std::string> l;
  std::ostringstream s;
  s << g.Shubnikov_Number << " " << g.BNS_Number_Text.trimmed() << " " << g.OG_Number_Text.trimmed() << " "
    << g.BNS_Symbol_Text.trimmed() << " " << g.OG_Symbol_Text.trimmed() << " type " << g.Magnetic_Group_Type;
  l.push_back(s.str());
  // The stream is reused for each line; without emptying it, every entry would repeat the text
  // before it.
  s.str("");
  s << "parent " << g.Parent_Group_Number << " " << g.Parent_Group_Symbol.trimmed() << " ["
    << g.Transform_From_Parent.trimmed() << "]";
  l.push_back(s.str());
  s.str("");
  s << "flags " << g.Standard_Setting << g.Mcif_Form << g.Magnetic_Cell << g.Moment_Constraints;
  l.push_back(s.str());
  l.push_back("to " + g.Transform_To_Standard.trimmed() + " from " + g.Transform_From_Standard.trimmed());
  l.push_back(g.Crystal_System.trimmed() + " [" + g.Lattice_Type.str() + "] [" + g.Lattice_Symbol.str() + "]");
  s.str("");
  s << "centrings " << g.Centring_Count;
  for (int k = 1; k <= g.Centring_Count; ++k)
    s << " " << vector_text(g.Centring_Vectors(1, k), g.Centring_Vectors(2, k), g.Centring_Vectors(3, k));
  l.push_back(s.str());
  s.str("");
  // Keeps an array that was never allocated apart from an allocated one of size zero, since both
  // would otherwise print just a count of 0.
  s << "anti " << g.Anti_Translation_Count << (g.Anti_Translations.allocated() ? "" : " unallocated");
  for (int k = 1; k <= g.Anti_Translation_Count; ++k)
    s << " " << vector_text(g.Anti_Translations(1, k), g.Anti_Translations(2, k), g.Anti_Translations(3, k));
  l.push_back(s.str());
  s.str("");
  s << g.Centrosymmetry_Text.trimmed() << " code " << g.Centre_Code << " at "
    << vector_text(g.Centre_Coordinates(1), g.Centre_Coordinates(2), g.Centre_Coordinates(3));
  l.push_back(s.str());
  s.str("");
  s << "reduced " << g.Reduced_Operator_Count << " of " << g.Multiplicity;
  l.push_back(s.str());
  for (int k = 1; k <= g.Multiplicity; ++k) {
    s.str("");
    s << g.Operator_Texts(k).trimmed() << " " << g.Magnetic_Operator_Texts(k).trimmed() << " "
      << (g.Magnetic_Operators(k).Time_Reversal > 0.0f ? "+1" : "-1");
    l.push_back(s.str());
  }
  return l;
}

inline void expect_lines(const std::vector<std::string>& ours, const std::vector<std::string>& expected,
                         const std::string& what) {
  const size_t n = std::max(ours.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string a = i < ours.size() ? ours[i] : "<none>";
    const std::string b = i < expected.size() ? expected[i] : "<none>";
    EXPECT_EQ(a, b) << what << ", line " << i + 1;
  }
}

// Measures the distance of each difference from the nearest integer, so 0.75 and -0.25 agree, as
// do 0.99999 and 0.
inline bool same_mod_1(const vx::rt::V3<float>& a, const vx::rt::V3<float>& b) {
  for (int i = 1; i <= 3; ++i) {
    const float d = a(i) - b(i);
    if (std::fabs(d - std::nearbyint(d)) > 1.0e-4f) return false;
  }
  return true;
}

// The invariants of a group from the database: n = Multiplicity / Centring_Count entries repeated for each
// centring; moment matrices TR·det(R)·R; the anti-translations listed; with the centre at the origin the
// second half of the reduced set (or of each of its halves, grey groups) holds the inversion partners.
inline void expect_group_invariants(const ms_::Magnetic_Space_Group_Type& g, const std::string& what) {
  // These checks are fatal because the code below divides by Centring_Count and indexes both
  // operator arrays up to Multiplicity.
  ASSERT_GT(g.Centring_Count, 0) << what;
  ASSERT_EQ(g.Multiplicity % g.Centring_Count, 0) << what;
  ASSERT_EQ(g.Operators.size(), g.Multiplicity) << what;
  ASSERT_EQ(g.Magnetic_Operators.size(), g.Multiplicity) << what;
  const int n = g.Multiplicity / g.Centring_Count;
  const bool grey = g.Magnetic_Group_Type == 2;
  // The reduced set leaves out the centring copies, the inversion partners and, in grey groups,
  // the time-reversed half. A grey group with 4 reduced operators and its centre at the origin has
  // n = 4 * 2 * 2 = 16.
  EXPECT_EQ(g.Reduced_Operator_Count * (grey ? 2 : 1) * (g.Centre_Code == 2 ? 2 : 1), n) << what;
  const vx::rt::M3<int> one{1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(g.Operators(1).Rotation, one) << what;
  EXPECT_GT(g.Magnetic_Operators(1).Time_Reversal, 0.0f) << what;
  int anti = 0;
  for (int m = 1; m <= g.Multiplicity; ++m) {
    const auto& op = g.Operators(m);
    const auto& mo = g.Magnetic_Operators(m);
    const int det = op.Rotation(1, 1) * (op.Rotation(2, 2) * op.Rotation(3, 3) - op.Rotation(3, 2) * op.Rotation(2, 3)) -
                    op.Rotation(1, 2) * (op.Rotation(2, 1) * op.Rotation(3, 3) - op.Rotation(3, 1) * op.Rotation(2, 3)) +
                    op.Rotation(1, 3) * (op.Rotation(2, 1) * op.Rotation(3, 2) - op.Rotation(3, 1) * op.Rotation(2, 2));
    // A moment is an axial vector, so an improper rotation brings an extra sign. The mirror
    // diag(1,1,-1) without time reversal has s = -1 and moment matrix diag(-1,-1,1), which keeps a
    // moment along z; with time reversal s = +1.
    const int s = det * (mo.Time_Reversal > 0.0f ? 1 : -1);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) ASSERT_EQ(mo.Moment_Rotation(i, j), s * op.Rotation(i, j)) << what << " entry " << m;
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(op.Translation(i) >= 0.0f && op.Translation(i) < 1.0f) << what << " entry " << m;
    if (op.Rotation == one && mo.Time_Reversal < 0.0f) {
      ++anti;
      // Fatal, since anti is the index into the list on the next line. That list must follow the
      // order of the operators and match their translations exactly.
      ASSERT_LE(anti, g.Anti_Translation_Count) << what;
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(g.Anti_Translations(i, anti), op.Translation(i)) << what;
    }
    // Splits m into place k within block l, one block per centring: with n = 8, entry 11 is k = 3
    // of block l = 2. Block 1 is the reference for the others.
    const int k = (m - 1) % n + 1, l = (m - 1) / n + 1;
    if (l > 1) {
      EXPECT_EQ(op.Rotation, g.Operators(k).Rotation) << what << " entry " << m;
      EXPECT_EQ(mo.Time_Reversal, g.Magnetic_Operators(k).Time_Reversal) << what << " entry " << m;
      vx::rt::V3<float> t{};
      // The sum may leave the cell, 0.75 + 0.5 = 1.25 where the operator stores 0.25, hence the
      // comparison modulo 1.
      for (int i = 1; i <= 3; ++i) t(i) = g.Operators(k).Translation(i) + g.Centring_Vectors(i, l);
      EXPECT_TRUE(same_mod_1(op.Translation, t)) << what << " entry " << m;
    }
  }
  // Catches a list longer than the operators bear out; the check inside the loop catches one that
  // is too short.
  EXPECT_EQ(anti, g.Anti_Translation_Count) << what;
  if (g.Centre_Code == 2) {
    // Only the first centring block is paired. For a grey group with n = 16, h is 4: entries 1-4
    // pair with 5-8, and 9-12 with 13-16.
    const int parts = grey ? 2 : 1, h = n / parts / 2;
    for (int part = 0; part < parts; ++part)
      for (int k = 1; k <= h; ++k) {
        const auto& a = g.Operators(part * 2 * h + k);
        const auto& b = g.Operators(part * 2 * h + h + k);
        vx::rt::V3<float> t{};
        // Inversion at the origin turns (R, t) into (-R, -t). The stored partner may differ from
        // that by a centring vector, so each one is tried before the pair is rejected.
        for (int i = 1; i <= 3; ++i) t(i) = -a.Translation(i);
        bool partner = false;
        for (int c = 1; c <= g.Centring_Count && !partner; ++c) {
          vx::rt::V3<float> u = t;
          for (int i = 1; i <= 3; ++i) u(i) += g.Centring_Vectors(i, c);
          partner = same_mod_1(b.Translation, u);
        }
        bool negated = true;
        for (int j = 1; j <= 3; ++j)
          for (int i = 1; i <= 3; ++i) negated = negated && b.Rotation(i, j) == -a.Rotation(i, j);
        EXPECT_TRUE(partner && negated) << what << " entries " << part * 2 * h + k << " and " << part * 2 * h + h + k;
      }
  }
}

}  // namespace vx_test
