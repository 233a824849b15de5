// The magnetic space-group record: defaults, the initialiser, reset, deep copies and the error state.
#include <gtest/gtest.h>

#include <string>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace ms = ORVL_Magnetic_Symmetry;

namespace {

// A record with something in every part the operations distinguish.
ms::Magnetic_Space_Group_Type filled() {
  ms::Magnetic_Space_Group_Type g;
  // The figures and texts only need to differ from the defaults. The tests compare them with what
  // Init, Reset and a copy leave behind; nothing here checks that they describe a real group.
  g.Shubnikov_Number = 546;
  g.BNS_Number_Text = "62.448";
  g.OG_Number_Text = "62.8.517";
  g.BNS_Symbol_Text = "Pn'ma'";
  g.OG_Symbol_Text = "Pn'ma'";
  g.Magnetic_Group_Type = 3;
  g.Parent_Group_Number = 62;
  g.Parent_Group_Symbol = "Pnma";
  g.Standard_Setting = true;
  g.Mcif_Form = false;
  g.Magnetic_Cell = true;
  g.Moment_Constraints = true;
  g.Transform_From_Parent = "a,b,c;0,0,0";
  g.Transform_To_Standard = "a,b,c;0,0,0";
  g.Transform_From_Standard = "b,c,a;0,0,0";
  g.Crystal_System = "Orthorhombic";
  g.Centring_Count = 1;
  g.Centring_Vectors.allocate(3, 1, 0.0f);
  // Three rows and no columns: the list is allocated yet has no elements. The copy test needs this
  // state to tell an empty list from one that was not allocated.
  g.Anti_Translations.allocate(3, 0, 0.0f);
  g.Centre_Code = 2;
  // Counts and lists are set by hand, so keep them in step: Multiplicity 8 goes with eight entries
  // in each of the four operator lists below.
  g.Reduced_Operator_Count = 4;
  g.Multiplicity = 8;
  g.Spare_Count = 3;
  g.Propagation_Vector_Count = 1;
  g.Propagation_Vectors.allocate(3, 1, 0.5f);
  g.Irrep_Count = 2;
  g.Irrep_Id.allocate(2);
  g.Irrep_Id(1) = "mGM1+";
  g.Operators.allocate(8);
  // Entry 2 is the marked one in all four operator lists. The later tests read index 2 back to see
  // whether a list was kept or is shared.
  g.Operators(2).Rotation(1, 1) = -1;
  g.Operator_Texts.allocate(8);
  g.Operator_Texts(2) = "-x+1/2,-y,z+1/2";
  g.Magnetic_Operators.allocate(8);
  g.Magnetic_Operators(2).Time_Reversal = -1.0f;
  g.Magnetic_Operator_Texts.allocate(8);
  g.Magnetic_Operator_Texts(2) = "mx,my,-mz";
  return g;
}

TEST(MagneticGroupRecord, DefaultsOwnNothing) {
  const ms::Magnetic_Space_Group_Type g;
  EXPECT_EQ(g.Shubnikov_Number, 0);
  // str() gives the full padded width, so this pins the length of the field as well as its blank
  // content; trimmed() would hide a change of width.
  EXPECT_EQ(g.BNS_Symbol_Text.str(), std::string(34, ' '));
  EXPECT_EQ(g.Transform_From_Standard.str(), std::string(40, ' '));
  EXPECT_EQ(g.Centrosymmetry_Text.str(), std::string(80, ' '));
  EXPECT_FALSE(g.Standard_Setting);
  EXPECT_TRUE(g.Mcif_Form);
  EXPECT_FALSE(g.Magnetic_Cell);
  EXPECT_FALSE(g.Moment_Constraints);
  // The outer parentheses keep the preprocessor from splitting the braced list at its commas into
  // extra macro arguments.
  EXPECT_EQ(g.Centre_Coordinates, (vx::rt::V3<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(g.Centring_Vectors.allocated());
  EXPECT_FALSE(g.Anti_Translations.allocated());
  EXPECT_FALSE(g.Irrep_Dimension.allocated());
  EXPECT_FALSE(g.Propagation_Vectors.allocated());
  EXPECT_FALSE(g.Spare_Texts.allocated());
  EXPECT_FALSE(g.Operators.allocated());
  EXPECT_FALSE(g.Magnetic_Operator_Texts.allocated());
}

// The first group of checks covers fields that go back to their defaults, the second those that
// must survive. An initialiser that simply assigned a new record would pass the first and fail the
// second.
TEST(MagneticGroupRecord, InitClearsOnlyTheIdentification) {
  ms::Magnetic_Space_Group_Type g = filled();
  ms::Init_Magnetic_Space_Group(g);
  EXPECT_EQ(g.Shubnikov_Number, 0);
  EXPECT_EQ(g.BNS_Number_Text.trimmed(), "");
  EXPECT_EQ(g.OG_Number_Text.trimmed(), "");
  EXPECT_EQ(g.BNS_Symbol_Text.trimmed(), "");
  EXPECT_EQ(g.OG_Symbol_Text.trimmed(), "");
  EXPECT_EQ(g.Magnetic_Group_Type, 0);
  EXPECT_EQ(g.Parent_Group_Number, 0);
  EXPECT_EQ(g.Parent_Group_Symbol.trimmed(), "");
  EXPECT_FALSE(g.Standard_Setting);
  // filled() sets this flag to false, so true here shows that the initialiser wrote it.
  EXPECT_TRUE(g.Mcif_Form);
  EXPECT_FALSE(g.Magnetic_Cell);
  EXPECT_FALSE(g.Moment_Constraints);
  EXPECT_EQ(g.Transform_From_Parent.trimmed(), "");
  EXPECT_EQ(g.Transform_To_Standard.trimmed(), "");
  // The count drops to 0 while the operator lists keep their eight entries, so after this call the
  // size of a list no longer tells how many operators count.
  EXPECT_EQ(g.Multiplicity, 0);
  EXPECT_EQ(g.Spare_Count, 0);
  EXPECT_EQ(g.Propagation_Vector_Count, 0);
  // Kept: the setting, the lattice, the counts of the reduced set and the lists.
  EXPECT_EQ(g.Transform_From_Standard.trimmed(), "b,c,a;0,0,0");
  EXPECT_EQ(g.Irrep_Count, 2);
  EXPECT_EQ(g.Crystal_System.trimmed(), "Orthorhombic");
  EXPECT_EQ(g.Centre_Code, 2);
  EXPECT_EQ(g.Reduced_Operator_Count, 4);
  EXPECT_EQ(g.Operators.size(), 8);
  EXPECT_EQ(g.Operator_Texts(2).trimmed(), "-x+1/2,-y,z+1/2");
  EXPECT_EQ(g.Magnetic_Operators(2).Time_Reversal, -1.0f);
  EXPECT_EQ(g.Irrep_Id(1).trimmed(), "mGM1+");
  EXPECT_TRUE(g.Propagation_Vectors.allocated());
}

TEST(MagneticGroupRecord, CopiesAreDeepAndResetReleases) {
  ms::Magnetic_Space_Group_Type a = filled();
  ms::Magnetic_Space_Group_Type b = a;
  // One element is changed in each of four lists with different element types. If the copy shared
  // storage, the new values would show up in a.
  b.Operators(2).Rotation(1, 1) = 1;
  b.Magnetic_Operator_Texts(2) = "mx,my,mz";
  b.Irrep_Id(1) = "mGM2+";
  b.Propagation_Vectors(1, 1) = 0.0f;
  EXPECT_EQ(a.Operators(2).Rotation(1, 1), -1);
  EXPECT_EQ(a.Magnetic_Operator_Texts(2).trimmed(), "mx,my,-mz");
  EXPECT_EQ(a.Irrep_Id(1).trimmed(), "mGM1+");
  EXPECT_EQ(a.Propagation_Vectors(1, 1), 0.5f);

  // An empty anti-translation list stays allocated through a copy.
  EXPECT_TRUE(b.Anti_Translations.allocated());
  // Reset goes further than Init: Transform_From_Standard, which Init keeps, is blanked, and the
  // lists are released.
  ms::Reset_Magnetic_Space_Group(b);
  EXPECT_EQ(b.Shubnikov_Number, 0);
  EXPECT_TRUE(b.Mcif_Form);
  EXPECT_EQ(b.Transform_From_Standard.trimmed(), "");
  EXPECT_FALSE(b.Operators.allocated());
  EXPECT_FALSE(b.Anti_Translations.allocated());
  EXPECT_FALSE(b.Irrep_Id.allocated());
  // allocated() could turn false while the memory is still held; a capacity of 0 shows that the
  // storage itself was given up.
  EXPECT_EQ(b.Operators.storage().capacity(), 0u);
}

TEST(MagneticGroupRecord, ErrorStateCutsAndClears) {
  // The prefix has 25 characters, so the message is 225 long. The 150 that are kept are the prefix
  // and 125 of the x's.
  ms::Set_Magnetic_Symmetry_Error(" => Wrong magnetic group " + std::string(200, 'x'));
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.str(), (" => Wrong magnetic group " + std::string(200, 'x')).substr(0, 150));
  ms::Reset_Magnetic_Symmetry_Error();
  EXPECT_FALSE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.str(), std::string(150, ' '));
}

}  // namespace
