// Tests of the bond-valence work list, pair tables, sums with their report, and the cost functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/bond_valence_support.hpp"
#include "../support/listing_support.hpp"
#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"

namespace {

namespace BV = ORVL_Bond_Valence;
namespace GC = ORVL_Geometry_Calculations;
namespace SF = ORVL_Structure_Files;
using bond_valence_support::List_Of;

// A structure as read from a file. The neighbour distances are not kept here but in the global
// geometry table, which holds one structure at a time.
struct Structure {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
};

// A fixture's structure with the charges of its elements; the neighbours up to 3 A in the geometry table.
Structure read_structure(const std::string& name, const std::map<std::string, float>& charges) {
  Structure s;
  SF::Read_Structure_File(std::string(VX_TEST_DATA_DIR) + "/bond_valence/" + name, s.cell, s.group, s.atoms, "cif");
  EXPECT_FALSE(SF::Format_Error) << name << ": " << SF::Format_Error_Message.trimmed();
  for (int i = 1; i <= s.atoms.Atom_Count; ++i) {
    ORVL_Atoms::Atom_Record& a = s.atoms.Atoms(i);
    auto c = charges.find(a.Chemical_Symbol.trimmed());
    EXPECT_NE(c, charges.end()) << a.Chemical_Symbol.str();
    // An element without a charge has already failed the test above; the condition keeps the end
    // iterator from being read.
    if (c != charges.end()) a.Charge = c->second;
  }
  // Run for its side effect on the coordination table, from which both Calc_BVS and
  // bond_valence_sum take their distances.
  GC::Print_Distances_Angles(3.0f, 0.0f, s.cell, s.group, s.atoms);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  return s;
}

// The engine's sequence up to the sums: the work list, its species and the pair tables.
BV::BV_Atom_List work_list(const Structure& s) {
  // The order matters: the list is sized first, the atoms are copied with their charges, the
  // species are formed from those charges, and the pair tables are indexed by the species.
  BV::BV_Atom_List list;
  BV::init_err_bv();
  BV::Init_BV_Atom_List(s.atoms.Atom_Count, list);
  for (int i = 1; i <= s.atoms.Atom_Count; ++i) list.Atoms(i) = s.atoms.Atoms(i);
  BV::Set_BV_Species(list, s.group.Multiplicity);
  EXPECT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  BV::Set_BV_Pair_Table(list);
  EXPECT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  return list;
}

// Bond valences of atom i as Calc_BVS forms them, from the geometry table.
float bond_valence_sum(const BV::BV_Atom_List& list, int i) {
  const GC::Coordination_Table_Record& t = GC::Coordination_Table;
  float sum = 0.0f;
  // The first index slot of an atom is its species number, the index into the radii and the pair
  // arrays.
  const int si = list.Atoms(i).Index_Slots(1);
  for (int k = 1; k <= t.Coordination(i); ++k) {
    // The neighbour arrays have the neighbour as first index and the central atom as second.
    const int j = t.Neighbour_Atoms(k, i), sj = list.Atoms(j).Index_Slots(1);
    // Ions of the same sign do not bond and add nothing.
    if ((list.Atoms(i).Charge > 0) == (list.Atoms(j).Charge > 0)) continue;
    // The factor 1.2 is the default tolerance of 20 %, which applies here because work_list passes
    // none.
    if (t.Distances(k, i) > (list.Radius(si) + list.Radius(sj)) * 1.2f) continue;
    // The valence of one bond. In FeO, exp((1.734 - 2.15)/0.37) = 0.3249 for each of six oxygens
    // gives 1.949.
    sum += std::exp((BV::BVS_Pair_d0(si, sj) - t.Distances(k, i)) / BV::BVS_Pair_B0(si, sj));
  }
  return sum;
}

// Runs each test inside its own directory, since Calc_BVS writes its summary file relative to the
// current one.
class BondValenceSums : public vxtest::UnitListingTest {
 protected:
  BondValenceSums() : UnitListingTest("vx_bond_valence_sums_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    BV::init_err_bv();
    // Saved before the change of directory; the current path belongs to the whole process and has
    // to be put back for the other tests.
    here_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The working directory is left before the base class tears down, so that it is no longer in
    // use at that point.
    std::filesystem::current_path(here_);
    UnitListingTest::TearDown();
  }
  // Always compares with the fixture, and first writes the lines out when VX_GOLDEN_OUT is set.
  // That must be an absolute path to be independent of the change of directory in SetUp.
  void ExpectGolden(const vxtest::Lines& got, const std::string& name) {
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + name);
      f << "# Output of the bond-valence report written by tests/bond_valence/ORVL_Bond_Valence_sums_test.cpp "
           "(VX_GOLDEN_OUT) and read through against its layout; the test reads the lines after this one.\n";
      for (const std::string& l : got) f << l << "\n";
    }
    vxtest::ExpectSameLines(got, vxtest::Fixture("bond_valence", name), name);
  }
  std::filesystem::path here_;
};

TEST(BondValenceSpecies, KeysCountsAndRadii) {
  BV::init_err_bv();
  // The charge 2.4 rounds to 2, so the two irons become different species, and the lower-case
  // symbols are folded to capitals in the keys.
  BV::BV_Atom_List list = List_Of({{"Fe", 3.0f, 4}, {"fe", 2.4f, 8}, {"O", -2.0f, 8}, {"cl", -1.0f, 4}});
  BV::Set_BV_Species(list);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  ASSERT_EQ(list.Num_Species, 4);
  EXPECT_EQ(list.Num_Cations, 2);
  EXPECT_EQ(list.Num_Anions, 2);
  // Cations come before anions, each group ordered by key; keys are padded to four characters,
  // hence "O-2 ".
  const std::vector<std::string> keys = {"FE+2", "FE+3", "CL-1", "O-2 "};
  for (int v = 1; v <= 4; ++v) EXPECT_EQ(list.Species(v).str(), keys[static_cast<size_t>(v - 1)]);
  // The atoms keep their own order and only point to the species: atom 1 is FE+3, which is species
  // 2.
  EXPECT_EQ(list.Atoms(1).Index_Slots(1), 2);
  EXPECT_EQ(list.Atoms(2).Index_Slots(1), 1);
  EXPECT_EQ(list.Atoms(4).Index_Slots(1), 3);
  EXPECT_EQ(list.Radius(3), 1.67f);
  EXPECT_EQ(list.Radius(4), 1.4f);
  // The multiplicities add up to 4 + 8 + 8 + 4 = 24 atoms in the cell.
  EXPECT_FLOAT_EQ(list.N_Atoms_UCell, 24.0f);

  // Halves round away from zero.
  BV::BV_Atom_List half = List_Of({{"Fe", 2.5f, 1}, {"N", -2.5f, 1}});
  // Here 2.5 becomes 3 and -2.5 becomes -3; rounding halves to even would give 2 and -2.
  BV::Set_BV_Species(half);
  EXPECT_EQ(half.Species(1).str(), "FE+3");
  EXPECT_EQ(half.Species(2).str(), "N-3 ");

  // Occupancies normalised to the first site: 48 / 48 / (0.5 48 / 24) = 1.
  BV::BV_Atom_List occ = List_Of({{"Mg", 2.0f, 24}, {"O", -2.0f, 48}});
  // Set before the species, as the normalisation happens in that call. The first site then counts
  // 0.5 x 48/24 = 1 and the second 1 x 48/48 = 1, so the ratio is 1.
  occ.Atoms(1).Occupancy = 0.5f;
  BV::Set_BV_Species(occ, 48);
  EXPECT_FLOAT_EQ(occ.Atoms(2).Free_Values(1), 1.0f);
}

TEST(BondValenceSpecies, Refusals) {
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, float, int>> atoms;
    std::optional<int> mul_g;
    float occupancy;
    std::string message;
  };
  // The charge 0.4 of the first case rounds to 0 and is treated as no charge. The last case gives
  // a multiplicity, without which the occupancies would not be normalised and the 0 not refused.
  const std::vector<Case> cases = {
      {"no charge", {{"Fe", 3.0f, 1}, {"O", 0.4f, 1}}, std::nullopt, 1.0f,
       " The Atom O2                  has not charge"},
      {"anion outside the 14", {{"Si", 4.0f, 1}, {"C", -4.0f, 1}}, std::nullopt, 1.0f,
       " Anion not found on the internal list: C-4 "},
      {"first occupancy 0", {{"Fe", 3.0f, 4}, {"O", -2.0f, 4}}, 48, 0.0f,
       " The Atom Fe1                 has occupancy 0: the occupancies cannot be normalised"}};
  for (const Case& c : cases) {
    BV::init_err_bv();
    BV::BV_Atom_List list = List_Of(c.atoms);
    list.Atoms(1).Occupancy = c.occupancy;
    BV::Set_BV_Species(list, c.mul_g);
    EXPECT_TRUE(BV::Err_BV) << c.what;
    EXPECT_EQ(BV::Err_BV_Mess.trimmed(), vx::rt::trim(c.message)) << c.what;
    // A refused list reports no species, and with that count the pair set-up refuses it as well.
    EXPECT_EQ(list.Num_Species, 0) << c.what;
  }
  // More than 50 species is refused, never left with atoms of species 0.
  std::vector<std::tuple<std::string, float, int>> many;
  // 26 symbols with two charges each make 52 species, two above the limit of 50.
  const char* symbols[] = {"Li", "Na", "K",  "Rb", "Cs", "Be", "Mg", "Ca", "Sr", "Ba", "Sc", "Y",  "La",
                           "Ti", "Zr", "Hf", "V",  "Nb", "Ta", "Cr", "Mo", "W",  "Mn", "Tc", "Re", "Fe"};
  for (const char* s : symbols)
    for (float q : {1.0f, 2.0f}) many.push_back({s, q, 1});
  BV::init_err_bv();
  BV::BV_Atom_List list = List_Of(many);
  BV::Set_BV_Species(list);
  EXPECT_TRUE(BV::Err_BV);
  EXPECT_NE(BV::Err_BV_Mess.str().find("More than 50 different species"), std::string::npos);
  EXPECT_EQ(list.Num_Species, 0);
}

// The valence is exp((1.759 - 2.0)/0.37) = 0.5213. The sigma of the distance carries over as
// 0.5213 x 0.002/0.37 = 0.00282.
TEST(BondValenceSpecies, ValenceAndSigma) {
  float s = 0.0f, ss = 0.0f;
  BV::Valence_And_Sigma(1.759f, 0.37f, 2.0f, 0.002f, s, ss);
  EXPECT_NEAR(s, 0.521341f, 5e-7f);
  EXPECT_NEAR(ss, 0.002818f, 5e-7f);
}

TEST(BondValencePairs, TablesUserLinesAndRefusals) {
  BV::init_err_bv();
  // By key, FE+2 is species 1, FE+3 species 2 and O-2 species 3, so the indices below do not
  // follow the order of the atoms.
  BV::BV_Atom_List list = List_Of({{"Fe", 3.0f, 1}, {"Fe", 2.0f, 1}, {"O", -2.0f, 1}});
  BV::Set_BV_Species(list);
  BV::Set_BV_Pair_Table(list);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  EXPECT_EQ(BV::BVS_Pair_d0(2, 3), 1.759f);
  EXPECT_EQ(BV::BVS_Pair_d0(3, 2), 1.759f);
  EXPECT_EQ(BV::BVS_Pair_d0(1, 3), 1.734f);
  EXPECT_EQ(BV::BVS_Pair_Ref_Index(3, 1), 1);
  EXPECT_EQ(BV::BVS_Pair_d0(1, 2), 0.0f);  // two cations keep the preset
  EXPECT_EQ(BV::BVS_Pair_B0(1, 2), 0.37f);
  // A set-up that succeeds releases the big table; the cases below show that a refused one does
  // not.
  EXPECT_FALSE(BV::BV_Table.allocated());

  // Lines name the pair in either order and case; they override the table and cite "Unknown".
  const std::vector<std::string> lines = {"o-2 fe+3 1.8 0.4", "", "FE+2 O-2 1.7"};
  // The count of 3 includes the blank line, which is passed over without an error.
  BV::Set_BV_Pair_Table(list, 3, lines);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  EXPECT_EQ(BV::BVS_Pair_d0(2, 3), 1.8f);
  EXPECT_EQ(BV::BVS_Pair_B0(3, 2), 0.4f);
  // Reference 0 is the entry for "Unknown", used for a pair given by a line.
  EXPECT_EQ(BV::BVS_Pair_Ref_Index(2, 3), 0);
  EXPECT_EQ(BV::BVS_Pair_d0(1, 3), 1.7f);
  // The second line gives no b, so the usual 0.37 is taken.
  EXPECT_EQ(BV::BVS_Pair_B0(1, 3), 0.37f);

  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, float, int>> atoms;
    std::vector<std::string> lines;
    std::string message;
    bool table_loaded;
  };
  const std::vector<Case> cases = {
      {"pair without a parameter", {{"U", 2.0f, 1}, {"O", -2.0f, 1}}, {},
       " Bond-Valence parameters not found for pair: U+2-O-2 ", true},
      {"cation in no table", {{"Fe", 5.0f, 1}, {"O", -2.0f, 1}}, {}, " Cation not found on the internal list: FE+5",
       true},
      {"too few words", {{"Fe", 3.0f, 1}, {"O", -2.0f, 1}}, {"FE+3 O-2"}, "Cation-Anion D0,b parameters must be provided",
       true},
      {"unknown species", {{"Fe", 3.0f, 1}, {"O", -2.0f, 1}}, {"MN+2 O-2 1.7"},
       "The given Cation or Anion cannot be found in the atom list", true},
      {"two anions", {{"Fe", 3.0f, 1}, {"O", -2.0f, 1}, {"F", -1.0f, 1}}, {"O-2 F-1 1.7 0.4"},
       "One of the given cations is not found in the atom list", true},
      {"not a number", {{"Fe", 3.0f, 1}, {"O", -2.0f, 1}}, {"FE+3 O-2 x1.7"}, "Bad d0 or B0 in the line: FE+3 O-2 x1.7",
       true}};
  for (const Case& c : cases) {
    BV::init_err_bv();
    // Needed in each round, because a refused set-up leaves the table loaded and the next case
    // would find it already there.
    BV::Release_BV_Table();
    BV::BV_Atom_List l = List_Of(c.atoms);
    BV::Set_BV_Species(l);
    ASSERT_FALSE(BV::Err_BV) << c.what << BV::Err_BV_Mess.trimmed();
    // With no lines the call is made without the optional arguments, so the path through the table
    // alone is tested as well.
    if (c.lines.empty())
      BV::Set_BV_Pair_Table(l);
    else
      BV::Set_BV_Pair_Table(l, static_cast<int>(c.lines.size()), c.lines);
    EXPECT_TRUE(BV::Err_BV) << c.what;
    EXPECT_EQ(BV::Err_BV_Mess.trimmed(), vx::rt::trim(c.message)) << c.what;
    EXPECT_EQ(BV::BV_Table.allocated(), c.table_loaded) << c.what;  // a failed set-up leaves it loaded
  }
  // The pair the table lacks, given by a line, is accepted.
  BV::init_err_bv();
  // The same U+2/O-2 pair that was refused above for want of a parameter; a line for it is enough
  // to complete the set-up.
  BV::BV_Atom_List u = List_Of({{"U", 2.0f, 1}, {"O", -2.0f, 1}});
  BV::Set_BV_Species(u);
  const std::vector<std::string> given = {"U+2 O-2 1.95 0.40"};
  BV::Set_BV_Pair_Table(u, 1, given);
  EXPECT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  EXPECT_EQ(BV::BVS_Pair_d0(1, 2), 1.95f);
  EXPECT_EQ(BV::BVS_Pair_B0(1, 2), 0.4f);
  // No species: nothing to set.
  BV::init_err_bv();
  // Set_BV_Species is not called on this list, so its species count is still zero.
  BV::BV_Atom_List empty;
  BV::Set_BV_Pair_Table(empty);
  EXPECT_EQ(BV::Err_BV_Mess.trimmed(), " The number of different species is zero, tables cannot be set");
}

// Sums of the fixtures' structures, the distances from the geometry table (checked against cctbx).
TEST_F(BondValenceSums, FixtureSums) {
  // One atom of one file, with its expected sum; the tolerance follows the number of decimals to
  // which that sum is given.
  struct Case {
    const char* file;
    std::map<std::string, float> charges;
    int atom;
    float bvs;
    float tolerance;
  };
  // In rock salt both ions have six neighbours at the same distance, so atoms 1 and 2 of FeO must
  // have equal sums.
  const std::vector<Case> cases = {{"FeO_rocksalt.cif", {{"Fe", 2.0f}, {"O", -2.0f}}, 1, 1.9492f, 5e-5f},
                                   {"FeO_rocksalt.cif", {{"Fe", 2.0f}, {"O", -2.0f}}, 2, 1.9492f, 5e-5f},
                                   {"hematite.cif", {{"Fe", 3.0f}, {"O", -2.0f}}, 1, 2.958f, 5e-4f},
                                   {"corundum.cif", {{"Al", 3.0f}, {"O", -2.0f}}, 1, 2.764f, 5e-4f},
                                   {"uranyl.cif", {{"U", 6.0f}, {"O", -2.0f}}, 1, 6.0755f, 5e-5f},
                                   {"PbO_rocksalt.cif", {{"Pb", 2.0f}, {"O", -2.0f}}, 1, 2.0054f, 5e-5f},
                                   {"water_OH.cif", {{"H", 1.0f}, {"O", -2.0f}}, 2, 0.64582f, 5e-6f}};
  for (const Case& c : cases) {
    Structure s = read_structure(c.file, c.charges);
    BV::BV_Atom_List list = work_list(s);
    EXPECT_NEAR(bond_valence_sum(list, c.atom), c.bvs, c.tolerance) << c.file << " atom " << c.atom;
    // The report's sum line shows the same value.
    const vxtest::Lines out = Capture(31, [&] { BV::Calc_BVS(list, 31); });
    ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
    // Counts the atom headings of the report from 1, so that it can be compared with the atom
    // number of the case.
    int block = 0;
    bool seen = false;
    for (const std::string& l : out) {
      if (l.find(" => Bond-valence and coordination of atom: ") == 0) ++block;
      if (block == c.atom && l.find("Sums:") != std::string::npos) {
        // Takes the nine characters after the label. The tolerance is wider than above because the
        // report shows the sum rounded.
        EXPECT_NEAR(std::stof(l.substr(l.find("Sums:") + 5, 9)), c.bvs, 6e-4f) << c.file << ": " << l;
        seen = true;
      }
    }
    // Without this check a report that lacks the sum line would pass, since the comparison in the
    // loop would never run.
    EXPECT_TRUE(seen) << c.file;
  }
}

TEST_F(BondValenceSums, FeOListingAndSummary) {
  Structure s = read_structure("FeO_rocksalt.cif", {{"Fe", 2.0f}, {"O", -2.0f}});
  BV::BV_Atom_List list = work_list(s);
  const vxtest::Lines out = Capture(31, [&] { BV::Calc_BVS(list, 31, std::nullopt, {}, std::string("code")); });
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  ExpectGolden(out, "FeO_listing.txt");
  // The code name sets the name of the summary: "code" gives code_sum.bvs in the current
  // directory.
  ExpectGolden(vxtest::ReadLines((dir_ / "code_sum.bvs").string()), "FeO_code_sum.bvs");

  // Without a listing the summary holds its header and the four indices; without a code it is summary.bvs.
  { std::ofstream(dir_ / "summary.bvs") << "an older summary\n"; }
  // The older summary.bvs written just above must be replaced and not extended, which the exact
  // line count below confirms.
  BV::Calc_BVS(list);
  const vxtest::Lines summary = vxtest::ReadLines((dir_ / "summary.bvs").string());
  ASSERT_EQ(summary.size(), 7u);
  EXPECT_EQ(summary[1], "  Title: Summary of Bond-Valence calculations ");
  // Both atoms deviate by 2 - 1.9492 = 0.0508 from their charge, so the root mean square is the
  // same and is printed times 100 as 5.08.
  EXPECT_EQ(summary[3], " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =   5.08 /100");
}

// Two atoms of valence 2 with sums 1.9 and 2.1, multiplicities 4: GII 10, GII(a) 10, GII(b) 5 %, GII(c) 10.
TEST_F(BondValenceSums, InstabilityIndices) {
  BV::BV_Atom_List list = List_Of({{"Mg", 2.0f, 4}, {"O", -2.0f, 4}});
  BV::Set_BV_Species(list);
  const std::vector<std::string> lines = {"MG+2 O-2 2.0 0.37"};
  BV::Set_BV_Pair_Table(list, 1, lines);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  GC::Coordination_Table_Record& t = GC::Coordination_Table;
  // The table is filled by hand from here on, so whatever an earlier structure left in it has to
  // go first.
  GC::Release_Coordination_Table();
  t.Atom_Count = 2;
  t.Max_Neighbours = 1;
  // The second argument is the fill value: each of the two atoms has one neighbour.
  t.Coordination.allocate(2, 1);
  t.Neighbour_Atoms.allocate(1, 2);
  t.Distances.allocate(1, 2);
  t.Distance_Sigmas.allocate(1, 2);
  t.Neighbour_Atoms(1, 1) = 2;
  t.Neighbour_Atoms(1, 2) = 1;
  // The valence formula solved for the distance: d = d0 - b ln(s) makes the single bond of this
  // atom carry exactly 1.9, and the next line gives 2.1.
  t.Distances(1, 1) = 2.0f - 0.37f * std::log(1.9f);
  t.Distances(1, 2) = 2.0f - 0.37f * std::log(2.1f);
  BV::Calc_BVS(list, std::nullopt, std::nullopt, {}, std::string("gii"));
  const vxtest::Lines summary = vxtest::ReadLines((dir_ / "gii_sum.bvs").string());
  ASSERT_EQ(summary.size(), 7u);
  // The mean of 0.1^2 and 0.1^2 is 0.01, its root 0.1. The next line has (0.1 x 4 + 0.1 x 4)/8 =
  // 0.1, the one after it divides each term by the charge 2 and gives 5 %, and the last one is the
  // root of (0.01 x 4 + 0.01 x 4)/8.
  EXPECT_EQ(summary[3], " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =  10.00 /100");
  EXPECT_EQ(summary[4], " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =  10.00 /100");
  EXPECT_EQ(summary[5], " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =   5.00 %");
  EXPECT_EQ(summary[6], " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=  10.00 /100");

  // The -1 shows whether the repulsion is really written, as the expected result is 0.
  float gii = 0.0f, rep = -1.0f;
  BV::GII_Cost(list, gii, &rep);
  EXPECT_NEAR(gii, 10.0f, 1e-3f);
  EXPECT_EQ(rep, 0.0f);
  EXPECT_EQ(list.Atoms(1).Free_Values(3), 1.0f);
  BV::GII_Cost(list, gii, nullptr, true);
  EXPECT_NEAR(gii, 10.0f, 1e-3f);
  list.Atoms(2).Free_Values(5) = 1.0f;  // the second atom left out
  BV::GII_Cost(list, gii);
  // Only the term of the first atom remains, but the divisor is still 8 atoms: 0.1 x 4/8 = 0.05.
  // The cost thus follows GII(a); the root form would give 7.07.
  EXPECT_NEAR(gii, 5.0f, 1e-3f);
  float energy = -1.0f;
  BV::GII_Coulomb_Cost(list, gii, energy);
  // The mark on the second atom is still set, yet the result is 10: this cost counts both atoms.
  EXPECT_NEAR(gii, 10.0f, 1e-3f);
  EXPECT_EQ(energy, 0.0f);
  // The table made by hand is global and must not be taken for real distances by a later test.
  GC::Release_Coordination_Table();
}

// The bond criterion: a neighbour at exactly (Ri + Rj)(1 + t) is a bond, t = Tolerance/100 or 0.2 for a
// tolerance of 0 or less; like-sign neighbours never are.
TEST_F(BondValenceSums, BondCriterion) {
  struct Case {
    float tolerance;
    float factor;  // of the radius sum, for the neighbour's distance
    bool like_sign;
    bool bond;
  };
  // The factors on the limit are written as 1.0f + 0.2f, so that they round in the same way as (1
  // + t) in float. The last case is a close neighbour, at half the radius sum, that is rejected by
  // its sign alone.
  const std::vector<Case> cases = {{20.0f, 1.0f + 0.2f, false, true},    {0.0f, 1.0f + 0.2f, false, true},
                                   {-5.0f, 1.0f + 0.2f, false, true},    {35.0f, 1.0f + 0.35f, false, true},
                                   {20.0f, 1.2001f, false, false},       {35.0f, 1.3501f, false, false},
                                   {20.0f, 0.5f, true, false}};
  for (const Case& c : cases) {
    BV::init_err_bv();
    // The third atom serves as the neighbour of like sign. Both Mg share species 1, and O-2 is
    // species 2.
    BV::BV_Atom_List list = List_Of({{"Mg", 2.0f, 1}, {"O", -2.0f, 1}, {"Mg", 2.0f, 1}});
    BV::Set_BV_Species(list, std::nullopt, c.tolerance);
    const std::vector<std::string> lines = {"MG+2 O-2 2.0 0.37"};
    BV::Set_BV_Pair_Table(list, 1, lines);
    ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
    GC::Coordination_Table_Record& t = GC::Coordination_Table;
    GC::Release_Coordination_Table();
    t.Atom_Count = 3;
    t.Max_Neighbours = 1;
    // All counts start at 0 and only atom 1 gets a neighbour, so the report lines about Mg1 depend
    // on that one distance.
    t.Coordination.allocate(3, 0);
    t.Coordination(1) = 1;
    t.Neighbour_Atoms.allocate(1, 3);
    t.Distances.allocate(1, 3);
    t.Distance_Sigmas.allocate(1, 3);
    t.Neighbour_Atoms(1, 1) = c.like_sign ? 3 : 2;
    // Built from the list's own radii, so the test stays on the limit whatever the radii are; a
    // like-sign pair uses the radius of species 1 twice.
    t.Distances(1, 1) = (list.Radius(1) + list.Radius(c.like_sign ? 1 : 2)) * c.factor;
    const vxtest::Lines out = Capture(31, [&] { BV::Calc_BVS(list, 31); });
    // A lone bond gives coordination 1 and an effective number of 1.00; the whole line is
    // compared, blanks included.
    const bool bonded = std::find(out.begin(), out.end(),
                                  " Coordination number:     1      Eff.Coor. number:  1.00  for atom: Mg1 ") != out.end();
    EXPECT_EQ(bonded, c.bond) << "tolerance " << c.tolerance << " factor " << c.factor;
    if (!c.bond) {
      // An atom whose only neighbour is rejected must be reported, not passed over in silence.
      EXPECT_NE(std::find(out.begin(), out.end(), "  => Warning!! atom: Mg1                  is non-coordinated"),
                out.end());
    }
    GC::Release_Coordination_Table();
  }
}

}  // namespace
