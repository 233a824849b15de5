// The records of magnetic structures by propagation vectors: declared state, initialiser and release.
#include <gtest/gtest.h>

#include <string>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace ms = ORVL_Magnetic_Symmetry;

namespace {

// A declared text holds NUL characters, not blanks, so the tests compare its full length through
// str().
std::string zeros(int n) { return std::string(static_cast<size_t>(n), '\0'); }

TEST(MagneticKvectorSymmetry, DeclaredRecordHoldsZerosAndNoLists) {
  ms::Magnetic_Kvector_Symmetry r;
  EXPECT_EQ(r.Model_Name.str(), zeros(31));
  EXPECT_EQ(r.Lattice_Letter.str(), zeros(1));
  EXPECT_EQ(r.Centring_Code, 0);
  EXPECT_EQ(r.Lattice_Vector_Count, 0);
  EXPECT_FALSE(r.Operators.allocated());
  EXPECT_FALSE(r.Magnetic_Operators.allocated());

  ms::Magnetic_Domain d;
  EXPECT_EQ(d.Domain_Count, 0);
  EXPECT_EQ(d.Domain_Labels(2, 24).str(), zeros(10));

  ms::Primed_Space_Group p;
  // Time_Inversion is the exception to the zeros: each of the 192 entries starts at 1, which means
  // no reversal.
  for (int i = 1; i <= 192; ++i) ASSERT_EQ(p.Time_Inversion(i), 1) << i;
}

TEST(MagneticKvectorSymmetry, InitialiserKeepsOperatorListsAndSetsWorkingValues) {
  ms::Magnetic_Kvector_Symmetry r;
  // The record is filled with non-default values first, so that each check below proves a reset or
  // a deliberate keep.
  r.Operator_Count = 2;
  r.Kvector_Count = 1;
  r.Kvectors(1, 1) = 0.5f;
  r.Basis_Count(3) = -2;
  r.Basis_Functions(3, 12, 48, 4) = {1.0f, -1.0f};
  r.Operator_Texts.allocate(2);
  r.Operator_Texts(2) = "-x,-y,z";
  r.Magnetic_Operators.allocate(2, 1);
  r.Magnetic_Operators(2, 1).Time_Reversal = 0.25f;

  ms::Init_Magnetic_Kvector_Symmetry(r);
  // The initialiser pads with blanks where the declared record has NULs: 13 letters and 18 blanks
  // fill the 31 characters.
  EXPECT_EQ(r.Model_Name.str(), "Unnamed Model" + std::string(18, ' '));
  EXPECT_EQ(r.Coefficient_Frame.str(), "Crystal_Frame  ");
  EXPECT_EQ(r.BNS_Symbol.str(), std::string(34, ' '));
  EXPECT_EQ(r.Lattice_Letter.str(), "P");
  EXPECT_EQ(r.Centring_Code, 1);
  EXPECT_EQ(r.Magnetic_Centring_Code, 1);
  EXPECT_EQ(r.Lattice_Vector_Count, 1);
  EXPECT_EQ(r.Operator_Count, 0);
  EXPECT_EQ(r.Kvector_Count, 0);
  EXPECT_EQ(r.Kvectors(1, 1), 0.0f);
  EXPECT_EQ(r.Basis_Count(3), 0);
  EXPECT_EQ(r.Basis_Functions(3, 12, 48, 4), std::complex<float>(0.0f, 0.0f));
  // The allocated lists keep both their size and their contents; only the fixed fields are reset.
  ASSERT_EQ(r.Operator_Texts.size(), 2);
  EXPECT_EQ(r.Operator_Texts(2).trimmed(), "-x,-y,z");
  EXPECT_EQ(r.Magnetic_Operators(2, 1).Time_Reversal, 0.25f);

  // Release goes further than the initialiser: the lists are freed, and name and centring code
  // return to the declared NULs and zero, not to the working values.
  ms::Release_Magnetic_Kvector_Symmetry(r);
  EXPECT_FALSE(r.Operator_Texts.allocated());
  EXPECT_FALSE(r.Magnetic_Operators.allocated());
  EXPECT_EQ(r.Model_Name.str(), zeros(31));
  EXPECT_EQ(r.Centring_Code, 0);
}

}  // namespace
