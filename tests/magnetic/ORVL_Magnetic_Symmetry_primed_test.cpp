// Groups from symbols with primes: the signs of time inversion, refused symbols, and the summary listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/listing_support.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ms = ORVL_Magnetic_Symmetry;

namespace {

std::vector<int> signs_of(const ms::Primed_Space_Group& p) {
  std::vector<int> s;
  for (int i = 1; i <= p.Group.Multiplicity; ++i) s.push_back(p.Time_Inversion(i));
  return s;
}

struct Case {
  const char* symbol;
  std::vector<int> signs;  // in the group's operator order, checked by hand against its operator texts
};

// Operator orders: P -1 (1, -1); P 2 2 2 (1, 2x, 2y, 2z); P 2/m (1, 2y, -1, my); P n m a (1, 2x, 2y, 2z,
// -1, n, m, a); P 4 2 2 (1, 4+, 2z, 4-, 2xx, 2x, 2x-x, 2y); C 2/c (1, 2y, -1, c, then their centred copies).
TEST(ShubnikovGroupFromSymbol, SignsAreClosedUnderMultiplication) {
  const std::vector<Case> cases = {
      {"P -1'", {1, -1}},
      {"P 2' 2' 2", {1, -1, -1, 1}},
      // Only the mirror is primed in the symbol; the inversion, its product with the two-fold, follows.
      {"P 2/m'", {1, 1, -1, -1}},
      {"P 2'/m", {1, -1, -1, 1}},
      {"P n m a", {1, 1, 1, 1, 1, 1, 1, 1}},
      {"P n' m a'", {1, -1, 1, -1, 1, -1, 1, -1}},
      // The primed two-fold along a is not the first two-fold whose element names x (that is x,x,0).
      {"P 4' 2' 2", {1, -1, 1, -1, 1, -1, 1, -1}},
      {"P 4 2' 2'", {1, 1, 1, 1, -1, -1, -1, -1}},
      // The centring copies carry the signs of the operators they copy.
      {"C 2'/c", {1, -1, -1, 1, 1, -1, -1, 1}},
      // A two-fold in the first place of a tetragonal symbol names no operator: nothing is primed.
      {"P 2' 4 2", {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    ms::Primed_Space_Group p;
    ms::Magnetic_Kvector_Symmetry k;
    ms::Shubnikov_Group_From_Symbol(c.symbol, p, k);
    ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << c.symbol << ": " << ms::Magnetic_Symmetry_Error_Text.trimmed();
    EXPECT_EQ(signs_of(p), c.signs) << c.symbol;
    for (int i = p.Group.Multiplicity + 1; i <= 192; ++i) ASSERT_EQ(p.Time_Inversion(i), 1) << c.symbol << " slot " << i;
  }
}

TEST(ShubnikovGroupFromSymbol, LatticeKeepsCaseAndElementsAreLowered) {
  ms::Primed_Space_Group p;
  ms::Magnetic_Kvector_Symmetry k;
  ms::Shubnikov_Group_From_Symbol("  P N' M A'", p, k);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(p.Symbol.trimmed(), "P n' m a'");
  EXPECT_EQ(p.Group.Number, 62);
  EXPECT_EQ(signs_of(p), (std::vector<int>{1, -1, 1, -1, 1, -1, 1, -1}));
}

// Primes that no homomorphism to the signs allows, and symbols that are no group, are refused; the
// record then holds no operators and the k-vector record is initialised all the same.
TEST(ShubnikovGroupFromSymbol, RefusesInconsistentAndWrongSymbols) {
  for (const char* symbol : {"P 2' 2' 2'", "P 2' 2 2", "P 4 2' 2", "P 2/m 2/m 2/m'", "P -42' m",
                             "P 2' 2 2 2 2", "P 21'/c'' 2 2' 2' 2' 2' 2' 2'", "P 2' 2' 2' 2' 2' 2' 2' 2' 2' 2' 2'"}) {
    ms::Primed_Space_Group p;
    ms::Magnetic_Kvector_Symmetry k;
    k.Kvector_Count = 3;
    k.Operator_Count = 5;
    ms::Shubnikov_Group_From_Symbol(symbol, p, k);
    EXPECT_TRUE(ms::Magnetic_Symmetry_Error) << symbol;
    EXPECT_FALSE(ms::Magnetic_Symmetry_Error_Text.blank()) << symbol;
    EXPECT_EQ(p.Group.Multiplicity, 0) << symbol;
    EXPECT_FALSE(p.Group.Operators.allocated()) << symbol;
    EXPECT_EQ(signs_of(p), std::vector<int>{}) << symbol;
    EXPECT_EQ(k.Kvector_Count, 0) << symbol;
    EXPECT_EQ(k.Operator_Count, 0) << symbol;
    EXPECT_EQ(k.Model_Name.trimmed(), "Unnamed Model") << symbol;
  }
  ms::Primed_Space_Group p;
  ms::Magnetic_Kvector_Symmetry k;
  ms::Shubnikov_Group_From_Symbol("P -1'", p, k);
  EXPECT_FALSE(ms::Magnetic_Symmetry_Error) << "a good symbol clears the error state";
}

class PrimedGroupListing : public vxtest::UnitListingTest {
 protected:
  PrimedGroupListing() : vxtest::UnitListingTest("vx_primed_listing_") {}
};

// Acentric, with a centre away from the origin, primitive and centred lattices.
TEST_F(PrimedGroupListing, MatchesGoldenFiles) {
  for (const auto& [symbol, fixture] : std::vector<std::pair<std::string, std::string>>{
           {"C 2'/c", "primed/info_c2prime_c.txt"},
           {"P n' n n", "primed/info_pnprime_nn.txt"},
           {"F d' d 2'", "primed/info_fdprime_d2prime.txt"}}) {
    ms::Primed_Space_Group p;
    ms::Magnetic_Kvector_Symmetry k;
    ms::Shubnikov_Group_From_Symbol(symbol, p, k);
    ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << symbol;
    const auto got = Capture(31, [&] { ms::Write_Primed_Group_Info(p, 31); });
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + fixture.substr(fixture.find('/') + 1));
      f << "# Write_Primed_Group_Info of Shubnikov_Group_From_Symbol(\"" << symbol << "\")\n";
      for (const auto& l : got) f << l << "\n";
    }
    EXPECT_FALSE(ms::Magnetic_Symmetry_Error) << symbol;
    vxtest::ExpectSameLines(got, vxtest::Fixture("magnetic", fixture), symbol);
  }
}

TEST_F(PrimedGroupListing, RefusesMoreCentringVectorsThanTheStoreHolds) {
  ms::Primed_Space_Group p;
  ms::Magnetic_Kvector_Symmetry k;
  ms::Shubnikov_Group_From_Symbol("P 1", p, k);
  p.Group.Lattice_Letter = "Z";
  p.Group.Centring_Count = 50;
  p.Group.Centring_Vectors.allocate(3, 50);
  for (int j = 1; j <= 50; ++j) p.Group.Centring_Vectors(1, j) = static_cast<float>(j - 1) / 50.0f;
  const auto got = Capture(31, [&] { ms::Write_Primed_Group_Info(p, 31); });
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_TRUE(got.empty());

  p.Group.Centring_Count = 49;  // 48 non-null vectors: the store is full, not over
  const auto full = Capture(31, [&] { ms::Write_Primed_Group_Info(p, 31); });
  EXPECT_FALSE(ms::Magnetic_Symmetry_Error);
  // 24 lines of two vectors, then the blank line an even count ends with.
  int latt = 0, line48 = 0;
  for (size_t i = 0; i < full.size(); ++i)
    if (full[i].find("Latt(48)") != std::string::npos) ++latt, line48 = static_cast<int>(i);
  ASSERT_EQ(latt, 1);
  EXPECT_EQ(full[static_cast<size_t>(line48 + 1)], std::string(100, ' '));
  EXPECT_EQ(full[static_cast<size_t>(line48 + 2)], "");
  EXPECT_EQ(full[static_cast<size_t>(line48 + 3)], " => List of all Symmetry Operators and Symmetry Symbols");
}

}  // namespace
