// Propagation vectors: k-vector equivalence, the group of k, its space group and the report.
#include <gtest/gtest.h>

#include "math/orvl_math_general.hpp"
#include "reflection_test_support.hpp"
#include "reflections/ORVL_Propagation_Vectors.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace pv = ORVL_Propagation_Vectors;
using refltest::cs::Space_Group;
using vx::rt::V3;

namespace {

// k equals -k when 2k is a vector of the reciprocal lattice, so the expected values follow from 2k
// and the reflection condition of the centring letter.
TEST(KVectors, EquivalenceByLattice) {
  // For k = (1/2, 0, 0), 2k = (1, 0, 0) is allowed in P, but its odd h+k+l rules it out in I. For
  // (1/2, 1/2, 0), 2k = (1, 1, 0) has mixed parity in F, yet -h+k+l = 0 satisfies R. Letters count
  // in either case, and with an unknown letter even k = 0 gives false.
  struct Case { V3<float> k; const char* lattice; bool minus; } cases[] = {
      {{0.5f, 0.f, 0.f}, "P", true},        {{0.5f, 0.f, 0.f}, "I", false},     {{1.f, 0.f, 0.f}, "I", true},
      {{0.5f, 0.5f, 0.5f}, "F", true},      {{0.5f, 0.5f, 0.f}, "F", false},    {{0.5f, 0.5f, 0.f}, "R", true},
      {{0.5f, 0.f, 0.f}, "R", false},       {{0.50001f, 0.f, 0.f}, "P", false}, {{1.f, 0.f, 0.f}, "i", true},
      {{0.5f, 0.f, 0.f}, "i", false},       {{0.f, 0.5f, 0.5f}, "A", true},     {{0.5f, 0.f, 0.f}, "C", false},
      {{0.f, 0.f, 0.f}, "X", false},        {{0.f, 0.f, 0.f}, "", false},       {{0.5f, 0.f, 0.5f}, "b", true}};
  for (const auto& c : cases)
    EXPECT_EQ(pv::Is_K_Equivalent_To_Minus_K(c.k, c.lattice), c.minus)
        << c.lattice << " " << c.k(1) << "," << c.k(2) << "," << c.k(3);
  // 2k = 1.00002 misses the integer by 2e-5, which this tolerance accepts. The tolerance is shared
  // state, so it has to go back to its default before another test runs.
  orvl_math_general::set_epsg(1e-4f);
  EXPECT_TRUE(pv::Is_K_Equivalent_To_Minus_K(V3<float>{0.50001f, 0.f, 0.f}, "P"));
  orvl_math_general::set_epsg_default();
}

TEST(KVectors, LittleGroupStarAndExtension) {
  Space_Group pmmm = refltest::numbered_group(47);
  pv::Kvector_Group kg;
  pv::Set_Kvector_Group(V3<float>{0.25f, 0.f, 0.f}, pmmm, kg);
  // The operators of G_k times the arms of the star give the number of rotations in the group: 4 *
  // 2 = 8.
  EXPECT_EQ(kg.Num_Gk_Ops, 4);
  EXPECT_EQ(kg.Num_Arms, 2);
  EXPECT_FALSE(kg.Minus_K_Equivalent);
  EXPECT_EQ(kg.Gk_Ops(1), 1);
  // Slot 192 holds 1 although slot 5 is 0, so the list must be read up to its count and not by
  // looking for nonzero entries.
  EXPECT_EQ(kg.Gk_Ops(192), 1);
  EXPECT_EQ(kg.Gk_Ops(5), 0);
  EXPECT_NEAR(kg.Star(1, 2), -0.25f, 1e-6f);
  // The first coset is G_k itself, in the same order.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(kg.Coset_Ops(i, 1), kg.Gk_Ops(i)) << i;
  // G_k of k along a: the operators that keep the first index.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(pmmm.Operators(kg.Gk_Ops(i)).Rotation(1, 1), 1) << i;

  pv::Kvector_Group ext;
  pv::Set_Kvector_Group(V3<float>{0.25f, 0.f, 0.f}, pmmm, ext, false);  // presence alone counts
  for (int i = 5; i <= 8; ++i) EXPECT_NE(ext.Gk_Ops(i), 0) << i;
  EXPECT_EQ(ext.Gk_Ops(9), 0);
  // The appended operators begin with the first operator of the second coset, the one that belongs
  // to the arm -k.
  EXPECT_EQ(ext.Gk_Ops(5), ext.Coset_Ops(1, 2));

  pv::Kvector_Group zero;
  pv::Set_Kvector_Group(V3<float>{0.f, 0.f, 0.f}, pmmm, zero);
  EXPECT_EQ(zero.Num_Gk_Ops, 8);
  EXPECT_EQ(zero.Num_Arms, 1);
  EXPECT_TRUE(zero.Minus_K_Equivalent);

  // An unknown lattice letter makes no two vectors equivalent.
  Space_Group odd = pmmm;
  odd.Lattice_Letter = "X";
  pv::Kvector_Group none;
  pv::Set_Kvector_Group(V3<float>{0.f, 0.f, 0.f}, odd, none);
  // The counts still multiply to 8, here as one operator and eight arms.
  EXPECT_EQ(none.Num_Gk_Ops, 1);
  EXPECT_EQ(none.Num_Arms, 8);

  // A group never set up gives the default record.
  pv::Kvector_Group dflt = kg;
  // dflt starts as a copy of a filled record, so the zeros below show that old contents are wiped.
  pv::Set_Kvector_Group(V3<float>{0.25f, 0.f, 0.f}, Space_Group{}, dflt);
  EXPECT_EQ(dflt.Num_Gk_Ops, 0);
  EXPECT_EQ(dflt.Num_Arms, 0);
  EXPECT_EQ(dflt.Gk_Ops(1), 0);
  EXPECT_EQ(dflt.Group.Multiplicity, 0);
}

TEST(KVectors, ReflectionsEquivalentUnderGk) {
  Space_Group p222 = refltest::numbered_group(16);
  // h2 is h1 turned by the twofold axis along b. In P222 no rotation gives -h2 = (1, -2, 3), so
  // that match needs Friedel's law.
  const V3<float> h1{1.f, 2.f, 3.f}, h2{-1.f, 2.f, -3.f};
  pv::Kvector_Group k0;
  pv::Set_Kvector_Group(V3<float>{0.f, 0.f, 0.f}, p222, k0);
  EXPECT_TRUE(pv::Equal_Reflections_Gk(h1, h1, k0));
  EXPECT_TRUE(pv::Equal_Reflections_Gk(h1, h2, k0));
  EXPECT_FALSE(pv::Equal_Reflections_Gk(h1, -h2, k0));
  EXPECT_TRUE(pv::Equal_Reflections_Gk(h1, -h2, k0, true));
  pv::Kvector_Group kq;
  pv::Set_Kvector_Group(V3<float>{0.25f, 0.f, 0.f}, p222, kq);
  ASSERT_FALSE(kq.Minus_K_Equivalent);
  // -h1 is the Friedel mate of h1, but the flag gives no match when k and -k are not equivalent.
  EXPECT_FALSE(pv::Equal_Reflections_Gk(h1, -h1, kq, true));
  EXPECT_FALSE(pv::Equal_Reflections_Gk(h1, h1, pv::Kvector_Group{}));
}

TEST(KVectors, SpaceGroupOfGk) {
  Space_Group pmmm = refltest::numbered_group(47);
  pv::Kvector_Group kg;
  pv::Set_Kvector_Group(V3<float>{0.25f, 0.f, 0.f}, pmmm, kg, true);
  Space_Group out;
  // The error flag is shared state; clearing it first ties the assertion below to this call.
  ORVL_Crystallographic_Symmetry::Reset_Symmetry_Error();
  pv::Space_Group_From_Kvector_Group(kg, out);
  ASSERT_FALSE(ORVL_Crystallographic_Symmetry::Symmetry_Error) << ORVL_Crystallographic_Symmetry::Symmetry_Error_Message.trimmed();
  EXPECT_EQ(out.Multiplicity, 4);
  // The flag brings in the operators that turn k into -k, so the multiplicity goes from 4 to 8.
  pv::Space_Group_From_Kvector_Group(kg, out, true);
  EXPECT_EQ(out.Multiplicity, 8);
}

TEST(KVectors, Report) {
  Space_Group pmmm = refltest::numbered_group(47);
  pv::Kvector_Group kg;
  pv::Set_Kvector_Group(V3<float>{0.25f, 0.f, 0.f}, pmmm, kg, true);
  auto lines = refltest::captured("kgroup.txt", [&](int u) { pv::Write_Kvector_Group(kg, u); });
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[1], "      PROPAGATION VECTOR GROUP INFORMATION");
  EXPECT_EQ(lines[4], " => The input propagation vector is: K=(  0.2500  0.0000  0.0000 )");
  EXPECT_EQ(lines[5], " => K .. IS NOT .. equivalent to -K ");
  std::string numerals = " => Numerals of the extended little group operators:  {";
  for (int i = 1; i <= 8; ++i) numerals += vx::rt::sformat("(i3)", kg.Gk_Ops(i)) + (i < 8 ? "," : " }");
  EXPECT_EQ(lines[8], numerals);
  EXPECT_EQ(lines[9], " => The star of K is formed by the following   2 vectors:");
  // The 11 blanks are as wide as the "Eqv. -K:" mark of the other arm, which keeps the columns
  // aligned. The comparison stops after 54 characters, before the text of the operator.
  EXPECT_EQ(lines[12].substr(0, 54), std::string(11, ' ') + "k_1  = (  0.2500  0.0000  0.0000 )    Op: (");
  bool arm2 = false, member = false;
  for (const auto& l : lines) {
    arm2 = arm2 || l.rfind("  Eqv. -K: k_2  = ( -0.2500  0.0000  0.0000 )    Op: (", 0) == 0;
    // The 49 blanks put "Op:" in the same column as on an arm's line: 11 for the mark and 38 for
    // the vector.
    member = member || (l.rfind(std::string(49, ' ') + "Op: (", 0) == 0 && l.find("  -> ( ") != std::string::npos);
  }
  EXPECT_TRUE(arm2);
  EXPECT_TRUE(member);
  // The numerals above cover eight operators, but this listing ends with the fourth, the last one
  // of G_k without the extension.
  EXPECT_EQ(lines.back(), "      4 SYMM(" + vx::rt::sformat("(i3)", kg.Gk_Ops(4)) + ") = " +
                              vx::rt::trim(pmmm.Operator_Texts(kg.Gk_Ops(4)).view()));

  // An acentric group with k not equivalent to -k ends with the advice.
  Space_Group p222 = refltest::numbered_group(16);
  pv::Set_Kvector_Group(V3<float>{0.25f, 0.f, 0.f}, p222, kg);
  lines = refltest::captured("kgroup.txt", [&](int u) { pv::Write_Kvector_Group(kg, u); });
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[lines.size() - 5], " => The original space group is non-centrosymmetric and K is not equivalent to -K");
  EXPECT_EQ(lines.back(), "");
}

}  // namespace
