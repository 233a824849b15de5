// Tests of the energy-landscape pair tables: the energy table's rows, the soft derivation and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "../support/bond_valence_support.hpp"
#include "bond_valence/ORVL_Bond_Valence.hpp"

namespace {

namespace BV = ORVL_Bond_Valence;

// A work list of single atoms given by symbol and charge, its species set.
BV::BV_Atom_List list_of(const std::vector<std::tuple<std::string, float>>& atoms) {
  // List_Of also wants a multiplicity; these tests do not depend on it, so it is 1 throughout.
  std::vector<std::tuple<std::string, float, int>> single;
  for (const auto& [symbol, charge] : atoms) single.emplace_back(symbol, charge, 1);
  BV::BV_Atom_List list = bond_valence_support::List_Of(single);
  // Orders the species with the cations first, so in a list of one cation and one anion the pair
  // is (1, 2) whatever order the atoms came in.
  BV::Set_BV_Species(list);
  EXPECT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  return list;
}

// The parameter tables and the error flag are global. Each test starts with the tables released,
// so a check on allocated() tells what the set-up in that test did.
class SoftPairs : public ::testing::Test {
 protected:
  void SetUp() override {
    BV::init_err_bv();
    BV::Release_BVEL_Table();
    BV::Release_Soft_BV_Table();
    BV::Release_BV_Species_Table();
  }
  // Releases again at the end, because a refused set-up leaves its table loaded for whatever test
  // runs next.
  void TearDown() override { SetUp(); }
};

// One cation with its parameters against O-2. In these rows kind is 0 for hydrogen, 1 for
// main-group cations and 2 for transition metals, and it selects the form of D0 in Soft_Pair_D0;
// alpha is the inverse of the softness b.
struct Energy_Row {
  const char* symbol;
  int charge;
  int kind;
  int n;  // principal quantum number
  float nc, r0, cutoff, d0, rmin, alpha;
};
// The printed rows of the energy table, with the ion table's kind and principal quantum number of the cation.
const std::vector<Energy_Row> printed_rows = {
    {"H", 1, 0, 1, 1.923f, 0.87045f, 4.0f, 1.8858f, 1.12768f, 2.188184f},
    {"C", 2, 1, 2, 1.0f, 1.41368f, 5.0f, 2.40553f, 1.03098f, 2.409639f},
    {"N", 5, 1, 2, 3.0f, 1.46267f, 5.0f, 6.27677f, 1.16142f, 2.222222f},
    {"Mn", 7, 2, 4, 4.0f, 1.87362f, 6.5f, 4.9163f, 1.48171f, 1.923077f},
    {"Mn", 6, 2, 4, 4.0f, 1.82018f, 5.5f, 2.82236f, 1.52931f, 2.403846f},
    {"Mn", 5, 2, 4, 4.0f, 1.78879f, 5.5f, 2.46456f, 1.57577f, 2.421308f},
    {"Mn", 4, 2, 4, 5.923f, 1.73272f, 5.0f, 1.85886f, 1.77045f, 2.487562f},
    {"Mn", 3, 2, 4, 5.862f, 1.68993f, 5.5f, 1.81283f, 1.85786f, 2.28833f},
    {"Mn", 2, 2, 4, 5.91f, 1.62758f, 5.5f, 1.64143f, 2.02969f, 2.079002f},
    {"Cu", 2, 2, 4, 2.56f, 1.57422f, 5.0f, 1.85341f, 1.56633f, 2.227171f},
    {"Cu", 1, 2, 4, 2.56f, 1.5873f, 5.0f, 0.66417f, 1.78269f, 2.932551f},
    {"Mo", 6, 2, 5, 4.764f, 1.90934f, 5.0f, 1.9915f, 1.71254f, 2.557545f},
    {"Pt", 2, 2, 6, 4.0f, 1.51205f, 5.5f, 2.14999f, 1.80179f, 1.74216f},
    {"Tl", 3, 1, 6, 5.22f, 2.06297f, 5.0f, 0.67637f, 2.10642f, 2.95858f},
    {"Cs", 1, 1, 6, 11.79f, 2.25899f, 6.5f, 0.23307f, 3.13121f, 2.386635f},
    {"W", 6, 2, 6, 5.688f, 1.90641f, 5.0f, 1.84267f, 1.77713f, 2.493766f}};

// Each printed row reaches the pair of its cation with O-2, with reference 33.
TEST_F(SoftPairs, EnergyTableRows) {
  for (const Energy_Row& r : printed_rows) {
    BV::init_err_bv();
    BV::BV_Atom_List list = list_of({{r.symbol, static_cast<float>(r.charge)}, {"O", -2.0f}});
    // Without the second argument the parameters are taken directly from the energy table and
    // nothing is derived.
    BV::Set_Soft_BV_Pair_Table(list);
    ASSERT_FALSE(BV::Err_BV) << r.symbol << r.charge << ": " << BV::Err_BV_Mess.trimmed();
    // Compared exactly, since a table value passes through without arithmetic. The mix of (1, 2)
    // and (2, 1) in these lines also shows that both orders of the pair are filled.
    EXPECT_EQ(BV::BVEL_Pair_Rmin(1, 2), r.rmin) << r.symbol << r.charge;
    EXPECT_EQ(BV::BVEL_Pair_D0(2, 1), r.d0) << r.symbol << r.charge;
    EXPECT_EQ(BV::BVEL_Pair_Alpha(1, 2), r.alpha) << r.symbol << r.charge;
    EXPECT_EQ(BV::BVEL_Pair_Nc(1, 2), r.nc) << r.symbol << r.charge;
    EXPECT_EQ(BV::BVEL_Pair_R_Cutoff(1, 2), r.cutoff) << r.symbol << r.charge;
    EXPECT_EQ(BV::BVEL_Pair_Ref_Index(1, 2), 33) << r.symbol << r.charge;
  }
  // A set-up that succeeds releases the table it loaded; only the pair arrays stay.
  EXPECT_FALSE(BV::BVEL_Table.allocated());
}

// The derivation gives the published rows: Rmin from the softness terms, D0 by the cation's kind, the
// transition-metal form with its factor sqrt(2), and b the softness given to three decimals (1/alpha).
TEST_F(SoftPairs, DerivationReproducesThePublishedRows) {
  // The arguments repeat the hydrogen row: R0, b = 1/2.188184 = 0.457, Nc and the charge. The last
  // two are the softness terms of cation and anion, so 0.14752 for O-2 returns in the carbon line.
  EXPECT_NEAR(BV::Soft_Pair_Rmin(0.87045f, 0.457f, 1.923f, 1, 0.0f, 0.14752f), 1.12768f, 1e-5f);
  EXPECT_NEAR(BV::Soft_Pair_Rmin(1.41368f, 0.415f, 1.0f, 2, 0.08509f, 0.14752f), 1.03098f, 1e-5f);
  for (const Energy_Row& r : printed_rows) {
    // Recovers b to three decimals from alpha. For H+1, 1000/2.188184 = 457.0, which gives 0.457;
    // using 1/alpha unrounded would bring in the rounding of the printed alpha.
    const float b = std::round(1000.0f / r.alpha) / 1000.0f;
    // The anion is O-2 in each row, hence the fixed charge -2 and principal quantum number 2.
    const float d0 = BV::Soft_Pair_D0(r.kind, r.charge, -2, r.n, 2, b, r.rmin);
    // The tolerance is relative, as D0 runs from 0.233 for CS+1 to 6.277 for N+5.
    EXPECT_NEAR(d0, r.d0, 1e-5f * r.d0) << r.symbol << r.charge;
  }
}

TEST_F(SoftPairs, SoftPathFromTheIonAndSoftTables) {
  BV::BV_Atom_List list = list_of({{"H", 1.0f}, {"O", -2.0f}});
  // True asks for the derivation: Rmin, D0 and alpha are computed, so they are compared within a
  // tolerance, while Nc and the cutoff are taken over unchanged and must match exactly.
  BV::Set_Soft_BV_Pair_Table(list, true);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  EXPECT_NEAR(BV::BVEL_Pair_Rmin(1, 2), 1.12768f, 1e-5f);
  EXPECT_NEAR(BV::BVEL_Pair_D0(1, 2), 1.8858f, 1e-5f);
  EXPECT_NEAR(BV::BVEL_Pair_Alpha(1, 2), 2.188184f, 1e-6f);
  EXPECT_EQ(BV::BVEL_Pair_Nc(2, 1), 1.923f);
  EXPECT_EQ(BV::BVEL_Pair_R_Cutoff(1, 2), 4.0f);
  EXPECT_EQ(BV::BVEL_Pair_Ref_Index(1, 2), 33);
  // Both tables that the derivation reads are released again once the pairs are set.
  EXPECT_FALSE(BV::Soft_BV_Table.allocated());
  EXPECT_FALSE(BV::BV_Species_Table.allocated());
}

// Each case fails at a different lookup. The ion keys in the messages are padded to four
// characters, as in "F-1 ", which explains the blanks at the end of some of them.
TEST_F(SoftPairs, Refusals) {
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, float>> atoms;
    bool soft;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"energy row not transcribed", {{"Si", 4.0f}, {"O", -2.0f}}, false,
       " Energy parameters of SI+4 not transcribed in the internal tables: give the pair through "
       "Set_Soft_BV_User_Pairs"},
      {"soft pair without parameters", {{"Si", 4.0f}, {"O", -2.0f}}, true,
       " Bond-Valence parameters not found for pair: SI+4-O-2 "},
      {"soft term not transcribed", {{"Li", 1.0f}, {"F", -1.0f}}, true,
       " The softness term of F-1 not transcribed in the internal tables: give the pair through "
       "Set_Soft_BV_User_Pairs"},
      {"cation not in the energy table", {{"Th", 4.0f}, {"O", -2.0f}}, false,
       " Cation not found on the internal list: TH+4"},
      {"ammonium is never reached", {{"NH", 1.0f}, {"O", -2.0f}}, false, " Cation not found on the internal list: NH+1"},
      {"energy table is for oxides", {{"Ca", 2.0f}, {"F", -1.0f}}, false, " Anion not found on the internal list: F-1 "},
      {"anion without ion entry", {{"Li", 1.0f}, {"P", -3.0f}}, true, " Anion not found on the internal list: P-3 "}};
  for (const Case& c : cases) {
    // Called by hand in the loop: the table left loaded by the previous refusal would make the
    // allocated() checks below pass for the wrong reason.
    SetUp();
    BV::BV_Atom_List list = list_of(c.atoms);
    // An absent value, not false, stands for the energy table, so the default of the argument is
    // exercised too.
    BV::Set_Soft_BV_Pair_Table(list, c.soft ? std::optional<bool>(true) : std::nullopt);
    EXPECT_TRUE(BV::Err_BV) << c.what;
    EXPECT_EQ(BV::Err_BV_Mess.trimmed(), vx::rt::trim(c.message)) << c.what;
    // A failed set-up leaves its tables loaded.
    if (c.soft)
      EXPECT_TRUE(BV::Soft_BV_Table.allocated()) << c.what;
    else
      EXPECT_TRUE(BV::BVEL_Table.allocated()) << c.what;
  }
}

TEST_F(SoftPairs, UserLinesAndSeparateReferences) {
  // A bond-valence set-up first: its references survive an energy set-up on another list.
  BV::BV_Atom_List fe = list_of({{"Fe", 3.0f}, {"O", -2.0f}});
  BV::Set_BV_Pair_Table(fe);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  // Reference 1 is noted here so that the end of the test can tell whether the energy set-up has
  // touched it.
  ASSERT_EQ(BV::BVS_Pair_Ref_Index(1, 2), 1);

  // Within the cations the species are ordered by key, so MN+2 is species 1 and SI+4 species 2,
  // although silicon is given first.
  BV::BV_Atom_List list = list_of({{"Si", 4.0f}, {"Mn", 2.0f}, {"O", -2.0f}});
  // SI+4 has no row of its own in the energy table, as the refusals show, so the set-up succeeds
  // only because this line supplies the pair. The ions may be in lower case.
  const std::vector<std::string> lines = {"si+4 o-2 4 1.6 5 2.0 1.6 2.0"};
  BV::Set_Soft_BV_Pair_Table(list, 1, lines);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  EXPECT_EQ(list.Species(2).str(), "SI+4");
  EXPECT_EQ(BV::BVEL_Pair_D0(2, 3), 2.0f);
  EXPECT_EQ(BV::BVEL_Pair_Rmin(3, 2), 1.6f);
  // Reference 0 marks a pair given by the user, while MN+2, which no line names, keeps the table's
  // 33.
  EXPECT_EQ(BV::BVEL_Pair_Ref_Index(2, 3), 0);
  EXPECT_EQ(BV::BVEL_Pair_D0(1, 3), 1.64143f);  // MN+2 from the table
  EXPECT_EQ(BV::BVEL_Pair_Ref_Index(1, 3), 33);
  EXPECT_EQ(BV::BVS_Pair_Ref_Index(1, 2), 1);
  // The extent is still 2, from the iron list, though the current list has three species: the two
  // families of pair arrays are sized separately.
  EXPECT_EQ(BV::BVS_Pair_Ref_Index.extent(1), 2);

  BV::init_err_bv();
  // One number short: after the two ions come five values where six are needed.
  const std::vector<std::string> short_line = {"SI+4 O-2 4 1.6 5 2.0 1.6"};
  BV::Set_Soft_BV_Pair_Table(list, 1, short_line);
  EXPECT_EQ(BV::Err_BV_Mess.trimmed(), "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
}

}  // namespace
