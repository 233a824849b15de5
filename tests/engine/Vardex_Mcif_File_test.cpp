/*
 * Builds magnetic phases by hand and checks the text lines that Mcif_Lines makes from them.
 * triclinic() returns a fresh phase by value, so a test can change its copy freely. The golden
 * test compares the whole text with a stored file, while the grey-group test replaces the
 * operators, drops the atoms and looks for single lines. Both also expect CifProblems to find
 * nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "final/Vardex_Mcif_File.hpp"
#include "support/cif_check_support.hpp"
#include "support/listing_support.hpp"

namespace {

namespace MF = Vardex_Mcif_File;
using Lines = std::vector<std::string>;

// Fe in P-1' (BNS 2.6) with an anisotropic O beside it.
MF::Phase triclinic() {
  MF::Phase p;
  p.Block_Code = "fe_tri2";
  p.G.BNS_Number = "2.6";
  p.G.BNS_Symbol = "P-1'";
  p.G.Parent_Symbol = "P -1";
  p.G.Parent_Number = 2;
  p.G.From_Parent = "a,b,c;0,0,0";
  p.G.To_Standard = "a,b,c;0,0,0";
  p.G.Type = 3;
  p.G.Operator_Count = 2;
  p.G.Centring_Count = 1;
  // The flag is true where the rotation part is the identity, whatever the translation or sign,
  // and has to agree with the operator's text.
  p.G.Operators = {{"x,y,z", 1, true}, {"-x,-y,-z", -1, false}};
  p.Cell = {{{5.1234f, 0.0012f}, {6.2f, 0.0f}, {7.3f, 0.0f}, {80.0f, 0.0f}, {95.5f, 0.02f}, {100.0f, 0.0f}}};
  p.Aniso_Mark = true;
  MF::Atom fe;
  fe.Label = "Fe1";
  fe.Type_Symbol = "Fe";
  fe.X = {{{0.1f, 0.0f}, {0.25f, 0.012f}, {-0.1f, 0.0f}}};
  fe.U = {0.01267f, 0.0f};
  fe.Occ = {1.0f, 0.0f};
  fe.Magnetic = true;
  fe.M = {{{1.5f, 0.02f}, {0.0f, 0.0f}, {-2.25f, 0.0f}}};
  MF::Atom o;
  o.Label = "O1";
  o.Type_Symbol = "O";
  o.X = {{{0.3f, 0.0f}, {0.4f, 0.0f}, {0.5f, 0.0f}}};
  o.U = {0.02f, 0.0f};
  o.Anisotropic = true;
  o.Uij = {{{0.02f, 0.0f}, {0.03f, 0.0f}, {0.01f, 0.0f}, {0.001f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}};
  o.Occ = {0.5f, 0.0f};
  p.Atoms = {fe, o};
  return p;
}

TEST(Mcif_File, Golden) {
  const Lines l = MF::Mcif_Lines(triclinic());
  EXPECT_TRUE(vxtest::CifProblems(l).empty());
  for (const auto& e : vxtest::CifProblems(l)) ADD_FAILURE() << e;
  vxtest::ExpectSameLines(l, vxtest::Fixture("engine/final", "fe_triclinic.mcif"), "fe_triclinic.mcif");
}

// A grey group lists twice its operators; anti-translations give the centring loop of the identity rotations.
TEST(Mcif_File, Grey_Group_And_Centrings) {
  MF::Phase p = triclinic();
  p.G.Type = 2;
  // Operator_Count is still 2, so the operator loop takes 2 x 2 = 4 entries and the fifth must not
  // follow them. The flagged entries 1, 3 and 5 form the centring loop, numbered afresh from 1.
  p.G.Operators = {{"x,y,z", 1, true}, {"-x,-y,-z", 1, false}, {"x,y,z", -1, true}, {"-x,-y,-z", -1, false},
                   {"x+1/2,y,z", -1, true}, {"-x+1/2,-y,-z", 1, false}};
  p.G.Anti_Translation_Count = 1;
  p.Atoms.clear();
  const Lines l = MF::Mcif_Lines(p);
  EXPECT_TRUE(vxtest::CifProblems(l).empty());
  EXPECT_EQ(std::count(l.begin(), l.end(), "   4  -x,-y,-z,-1"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "   5  x+1/2,y,z,-1"), 0);
  const auto c = std::find(l.begin(), l.end(), "    _space_group_symop.magn_centering_xyz");
  // Stops here if the heading is missing, since the next checks dereference the lines after it.
  ASSERT_NE(c, l.end());
  EXPECT_EQ(*(c + 1), "   1  x,y,z,+1");
  EXPECT_EQ(*(c + 2), "   2  x,y,z,-1");
  EXPECT_EQ(*(c + 3), "   3  x+1/2,y,z,-1");
  // No atoms: neither a site loop nor a moment loop.
  EXPECT_EQ(std::count(l.begin(), l.end(), "loop_"), 3);
}

}  // namespace
