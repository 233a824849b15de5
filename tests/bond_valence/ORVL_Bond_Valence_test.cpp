// Tests of the bond-valence tables: load and release, the anion list, reference texts and the readers' scans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bond_valence/ORVL_Bond_Valence.hpp"

namespace BV = ORVL_Bond_Valence;

namespace {

// Shared start for the tests below: the four tables live in the namespace and outlast a single
// test, so every test here begins and ends with all of them released and must load the ones it
// reads.
class BondValenceTables : public ::testing::Test {
 protected:
  // Releasing must also work when nothing is loaded, since this runs before the first load.
  // Without it, the opening check of LoadTwiceAndReload could meet a table that another test had
  // loaded.
  void SetUp() override {
    BV::Release_BV_Table();
    BV::Release_BV_Species_Table();
    BV::Release_BVEL_Table();
    BV::Release_Soft_BV_Table();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(BondValenceTables, AnionPositionsAndRadii) {
  struct Row {
    std::string key;
    int position;
  };
  // Keys are compared as four characters with their trailing blank and with case: "O-2 " is found
  // at 1, while "O-2" and "o-2 " give 0. Positions count from 1, so 0 is free to mean that the key
  // is not an anion of the list.
  const std::vector<Row> rows = {{"O-2 ", 1}, {"CL-1", 3}, {"SE-1", 14}, {"o-2 ", 0}, {"O-2", 0}, {"LI+1", 0}};
  for (const Row& r : rows) EXPECT_EQ(BV::BV_Anion_Position(r.key), r.position) << "[" << r.key << "]";
  // The argument is a position as BV_Anion_Position returns it: position 1 is O-2 with 1.4, and
  // position 14 is SE-1 with 1.8. The values are compared exactly, without a tolerance.
  EXPECT_EQ(BV::BV_Anion_Radii(1), 1.4f);
  EXPECT_EQ(BV::BV_Anion_Radii(6), 1.84f);
  EXPECT_EQ(BV::BV_Anion_Radii(12), 2.08f);
  EXPECT_EQ(BV::BV_Anion_Radii(14), 1.8f);
  EXPECT_EQ(BV::BVEL_Anion_Symbol, "O-2 ");
}

TEST_F(BondValenceTables, ReferenceTexts) {
  const auto& t = BV::BV_Reference_Texts();
  ASSERT_EQ(t.lbound(), 0);
  ASSERT_EQ(t.ubound(), 35);
  // Texts keep their fixed width: 7 letters and 73 blanks make 80 characters. Reference_Line gives
  // the same text without the trailing blanks.
  EXPECT_EQ(t(0).str(), "Unknown" + std::string(73, ' '));
  EXPECT_EQ(BV::Reference_Line(0), "   => Reference: Unknown");
  EXPECT_NE(t(33).str().find("Phys. Status Solidi A 208"), std::string::npos);
  EXPECT_NE(t(35).str().find("Solid State Ionics 168, 281-290 (2004)"), std::string::npos);
  // The first letter is left out of the search so that the check holds for either case of it.
  EXPECT_NE(t(5).str().find("rivate communication"), std::string::npos);
  EXPECT_NE(t(32).str().find("rivate communication"), std::string::npos);
  for (int k = 1; k <= 35; ++k) EXPECT_FALSE(t(k).blank()) << k;
}

// Each table: not allocated at first, one allocation for two loads, equal contents after release and load.
TEST_F(BondValenceTables, LoadTwiceAndReload) {
  EXPECT_FALSE(BV::BV_Table.allocated());
  BV::Release_BV_Table();  // nothing to release
  EXPECT_FALSE(BV::BV_Table.allocated());

  BV::Load_BV_Table();
  // The address is kept only to show that a second load leaves the existing allocation in place.
  // It is not compared after the release, when a new allocation could land anywhere.
  const void* first = BV::BV_Table.data();
  // The records are copied because the release below frees the originals. The copy counts from 0
  // and the table from 1, hence the k - 1 in the loop.
  const std::vector<BV::BV_Record> bv(BV::BV_Table.begin(), BV::BV_Table.end());
  BV::Load_BV_Table();
  EXPECT_EQ(BV::BV_Table.data(), first);
  ASSERT_EQ(BV::BV_Table.size(), 247);
  BV::Release_BV_Table();
  EXPECT_FALSE(BV::BV_Table.allocated());
  BV::Load_BV_Table();
  for (int k = 1; k <= 247; ++k) {
    const BV::BV_Record& a = bv[static_cast<size_t>(k - 1)];
    const BV::BV_Record& b = BV::BV_Table(k);
    EXPECT_TRUE(a.Symb == b.Symb.view() && a.d0 == b.d0 && a.B0 == b.B0 && a.Ref_Index == b.Ref_Index) << k;
  }

  BV::Load_BV_Species_Table();
  const void* sp = BV::BV_Species_Table.data();
  BV::Load_BV_Species_Table();
  EXPECT_EQ(BV::BV_Species_Table.data(), sp);
  EXPECT_EQ(BV::BV_Species_Table.size(), 183);
  BV::Load_BVEL_Table();
  const void* el = BV::BVEL_Table.data();
  BV::Load_BVEL_Table();
  EXPECT_EQ(BV::BVEL_Table.data(), el);
  EXPECT_EQ(BV::BVEL_Table.size(), 132);
  BV::Load_Soft_BV_Table();
  // The soft table is copied before its release for the same reason as the first one. The species
  // and energy tables are checked for address and size only.
  const std::vector<BV::Soft_BV_Record> soft(BV::Soft_BV_Table.begin(), BV::Soft_BV_Table.end());
  const void* so = BV::Soft_BV_Table.data();
  BV::Load_Soft_BV_Table();
  EXPECT_EQ(BV::Soft_BV_Table.data(), so);
  BV::Release_Soft_BV_Table();
  BV::Load_Soft_BV_Table();
  ASSERT_EQ(BV::Soft_BV_Table.size(), 168);
  for (int k = 1; k <= 168; ++k) {
    const BV::Soft_BV_Record& a = soft[static_cast<size_t>(k - 1)];
    const BV::Soft_BV_Record& b = BV::Soft_BV_Table(k);
    EXPECT_TRUE(a.Symb == b.Symb.view() && a.R0 == b.R0 && a.B0 == b.B0 && a.Av_Coord == b.Av_Coord &&
                a.R_Cutoff == b.R_Cutoff && a.Ref == b.Ref)
        << k;
  }
}

// The bond-valence table's lookups and cells: the first equal key, never another charge or case.
TEST_F(BondValenceTables, ParameterTableLookups) {
  BV::Load_BV_Table();
  struct Row {
    std::string key;
    int entry;
  };
  // The last three keys miss for different reasons: wrong case, missing trailing blank, and a
  // charge the table does not hold. All three give 0, so a caller cannot tell them apart.
  const std::vector<Row> keys = {{"AC+3", 1},  {"CF+3", 38},  {"FE+2", 71},  {"FE+3", 72}, {"FE+9", 75},
                                 {"B+3 ", 18}, {"H+1 ", 84},  {"NH+1", 129}, {"U+2 ", 224}, {"ZR+4", 247},
                                 {"Fe+3", 0},  {"B+3", 0},    {"FE+5", 0}};
  for (const Row& r : keys) EXPECT_EQ(BV::BV_Table_Entry(r.key), r.entry) << "[" << r.key << "]";
  // Entry 43 repeats CF+3 with its one cell and is never reached by a lookup.
  EXPECT_EQ(BV::BV_Table(43).Symb.view(), "CF+3");
  // Cell 3 is CL-1. The first CF+3 entry, 38, is the one a lookup returns, so this value can be
  // reached only by its index.
  EXPECT_EQ(BV::BV_Table(43).d0(3), 2.45f);
  EXPECT_EQ(BV::BV_Table(43).d0(1), 0.0f);

  struct Cell {
    std::string key, anion;
    float d0, b0;
    int ref;
  };
  // An anion without a parameter has d0 = 0 and reference 0 but still a B0 of 0.37, as in
  // FE+3/BR-1. Only d0 or the reference tells an empty cell from a filled one. The pairs U+2 with
  // O-1 and O-2, and PR+3 with SE-1 and SE-2, show that charges of one anion element do not share
  // a cell.
  const std::vector<Cell> cells = {
      {"FE+3", "O-2 ", 1.759f, 0.37f, 1},   {"FE+3", "N-3 ", 1.815f, 0.37f, 10}, {"FE+3", "BR-1", 0.0f, 0.37f, 0},
      {"FE+2", "O-2 ", 1.734f, 0.37f, 1},   {"FE+2", "I-1 ", 2.47f, 0.35f, 5},   {"FE+9", "O-2 ", 1.74f, 0.38f, 15},
      {"CF+3", "BR-1", 2.55f, 0.4f, 16},    {"PB+2", "O-2 ", 1.963f, 0.49f, 17}, {"U+6 ", "O-2 ", 2.051f, 0.519f, 18},
      {"H+1 ", "O-2 ", 0.569f, 0.94f, 5},   {"H+1 ", "F-1 ", 0.70779f, 0.558f, 34},
      {"NH+1", "CL-1", 2.619f, 0.37f, 19},  {"U+2 ", "O-1 ", 2.08f, 0.37f, 5},   {"U+2 ", "O-2 ", 0.0f, 0.37f, 0},
      {"PR+3", "SE-1", 2.72f, 0.37f, 2},    {"PR+3", "SE-2", 0.0f, 0.37f, 0},    {"AG+2", "F-1 ", 1.79f, 0.37f, 5},
      {"AG+2", "CL-1", 0.0f, 0.37f, 0},     {"TI+9", "CL-1", 2.184f, 0.37f, 11}, {"AL+3", "H-1 ", 1.45f, 0.37f, 2}};
  for (const Cell& c : cells) {
    const int e = BV::BV_Table_Entry(c.key), j = BV::BV_Anion_Position(c.anion);
    // Both lookups give 0 on a miss, which is not a valid index into these tables, so the test
    // stops here before using it.
    ASSERT_GT(e, 0) << c.key;
    ASSERT_GT(j, 0) << c.anion;
    EXPECT_EQ(BV::BV_Table(e).d0(j), c.d0) << c.key << "/" << c.anion;
    EXPECT_EQ(BV::BV_Table(e).B0(j), c.b0) << c.key << "/" << c.anion;
    EXPECT_EQ(BV::BV_Table(e).Ref_Index(j), c.ref) << c.key << "/" << c.anion;
  }
}

TEST_F(BondValenceTables, SpeciesTable) {
  BV::Load_BV_Species_Table();
  struct Row {
    std::string key;
    int entry;
  };
  // The entry number is the row itself, so inserting or reordering rows changes these numbers.
  // OX-2 has its own row after O-2, which is entry 12.
  const std::vector<Row> keys = {{"H+1 ", 1}, {"LI+1", 4},    {"FE+3", 51}, {"FE+4", 53}, {"AR-0", 29},
                                 {"DU-1", 183}, {"li+1", 0}, {"P-3 ", 0},  {"OX-2", 13}};
  for (const Row& r : keys) EXPECT_EQ(BV::BV_Species_Entry(r.key), r.entry) << "[" << r.key << "]";
  const BV::BV_Species_Record& li = BV::BV_Species_Table(4);
  EXPECT_EQ(li.Z, 3);
  EXPECT_EQ(li.Charge, 1);
  EXPECT_EQ(li.Principal_Quantum_Number, 1);
  EXPECT_EQ(li.Element_Kind, 1);
  EXPECT_EQ(li.Eff_Radius, 1.31f);
  EXPECT_EQ(li.Rmin_Term, 0.02847f);
  const BV::BV_Species_Record& du = BV::BV_Species_Table(183);
  // The last entry has a negative Z and a zero radius, so code that walks the whole table cannot
  // take either as positive.
  EXPECT_EQ(du.Z, -1);
  EXPECT_EQ(du.Charge, -1);
  EXPECT_EQ(du.Eff_Radius, 0.0f);
  // O-2 and OX-2 are two entries with the same values.
  const BV::BV_Species_Record &o = BV::BV_Species_Table(12), &ox = BV::BV_Species_Table(13);
  EXPECT_TRUE(o.Z == ox.Z && o.Charge == ox.Charge && o.Eff_Radius == ox.Eff_Radius && o.Rmin_Term == ox.Rmin_Term &&
              o.Principal_Quantum_Number == ox.Principal_Quantum_Number);
  // A row the suite does not print carries its element data and the "not transcribed" mark, never a 0.
  const BV::BV_Species_Record& fe = BV::BV_Species_Table(51);
  EXPECT_EQ(fe.Z, 26);
  EXPECT_EQ(fe.Principal_Quantum_Number, 4);
  EXPECT_EQ(fe.Periodic_Group, 8);
  EXPECT_EQ(fe.Element_Kind, 2);
  // The mark compares equal to itself, so it is an ordinary number and not a NaN. A reader has to
  // test for it before calculating, or it would pass as a radius.
  EXPECT_EQ(fe.Eff_Radius, BV::Not_Transcribed);
  EXPECT_EQ(fe.Rmin_Term, BV::Not_Transcribed);
  EXPECT_EQ(BV::BV_Species_Table(142).Element_Kind, 2);  // LU+3 after the kind-3 entries
  EXPECT_EQ(BV::BV_Species_Table(180).Principal_Quantum_Number, 7);

  // Each expected radius differs from the value r held before, so every call is seen to store its
  // result.
  float r = 0.0f;
  BV::Species_Table_Radius("AR-0", r);
  EXPECT_EQ(r, 1.0f);
  BV::Species_Table_Radius("LI+1", r);
  EXPECT_EQ(r, 1.31f);
  BV::Species_Table_Radius("N+5", r);  // a shorter key compares blank-padded
  EXPECT_EQ(r, 0.74f);
}

TEST_F(BondValenceTables, EnergyTable) {
  BV::Load_BVEL_Table();
  // Symbols are five characters wide here, against the four-character keys of the lookups: "H+1"
  // is stored with two trailing blanks.
  EXPECT_EQ(BV::BVEL_Table(1).Symb.str(), "H+1  ");
  EXPECT_EQ(BV::BVEL_Table(1).R0, 0.87045f);
  EXPECT_EQ(BV::BVEL_Table(132).Symb.str(), "W+6  ");
  struct Row {
    std::string key;
    int entry;
  };
  const std::vector<Row> keys = {{"LI+1", 2}, {"MN+2", 38}, {"W+6 ", 132}, {"TH+4", 0}, {"H+1", 0}};
  for (const Row& r : keys) EXPECT_EQ(BV::BVEL_Entry(r.key), r.entry) << "[" << r.key << "]";
  // The ammonium entry fills five characters, so no four-character key reaches it.
  EXPECT_EQ(BV::BVEL_Table(9).Symb.str(), "NH4+1");
  // "NH4+" equals the first four characters of entry 9 and still misses, so the lookup does not
  // accept a mere prefix.
  EXPECT_EQ(BV::BVEL_Entry("NH4+"), 0);
  EXPECT_EQ(BV::BVEL_Entry("NH+1"), 0);
  for (int k = 1; k <= 132; ++k) EXPECT_EQ(BV::BVEL_Table(k).Ref_Index, 33) << k;
  const BV::BVEL_Record& mn = BV::BVEL_Table(38);
  EXPECT_EQ(mn.D0, 1.64143f);
  EXPECT_EQ(mn.Rmin, 2.02969f);
  EXPECT_EQ(mn.Alpha, 2.079002f);
  EXPECT_EQ(BV::BVEL_Table(2).Nc, BV::Not_Transcribed);  // LI+1 is not printed
}

TEST_F(BondValenceTables, SoftTable) {
  BV::Load_Soft_BV_Table();
  struct Row {
    std::string key;
    int entry;
  };
  const std::vector<Row> keys = {{"AG+1", 1}, {"H+1 ", 50}, {"ZR+4", 168}, {"ag+1", 0}, {"B+3", 0}, {"B+3 ", 9}};
  for (const Row& r : keys) EXPECT_EQ(BV::Soft_BV_Entry(r.key), r.entry) << "[" << r.key << "]";
  const BV::Soft_BV_Record& ag = BV::Soft_BV_Table(1);
  EXPECT_EQ(ag.R0(7), 2.17409f);
  EXPECT_EQ(ag.B0(7), 0.385f);
  EXPECT_EQ(ag.Av_Coord(7), 0.0f);
  const BV::Soft_BV_Record& h = BV::Soft_BV_Table(50);
  // References are held per cell, not per entry: cells 1 and 2 of H+1 cite 33 and 35. R0(2) equals
  // the H+1/F-1 value of the bond-valence table, though that one cites reference 34.
  EXPECT_EQ(h.Ref(1), 33);
  EXPECT_EQ(h.Ref(2), 35);
  EXPECT_EQ(h.R0(2), 0.70779f);
  // XE+2 has an entry whose first cell is all zeros with reference 0, so finding an entry does not
  // mean that it holds parameters for an anion.
  const BV::Soft_BV_Record& xe = BV::Soft_BV_Table(BV::Soft_BV_Entry("XE+2"));
  EXPECT_EQ(xe.R0(1) + xe.B0(1) + xe.Av_Coord(1) + xe.R_Cutoff(1), 0.0f);
  EXPECT_EQ(xe.Ref(1), 0);
  for (int j = 10; j <= 14; ++j) EXPECT_EQ(BV::Soft_BV_Table(168).R0(j), 0.0f) << j;
}

}  // namespace
