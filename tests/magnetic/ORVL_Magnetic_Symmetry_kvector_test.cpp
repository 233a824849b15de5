// A magnetic group and its propagation-vector description, taken one into the other and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ms = ORVL_Magnetic_Symmetry;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

// Every operator as its rotation, translation (in [0,1), to 1e-4) and moment part, order ignored.
using Key = std::tuple<std::string, std::string>;

// Two operators get the same key when they agree up to whole lattice translations and rounding.
// The commas keep neighbouring numbers apart, so that 1,-1 and 1-1 cannot be confused.
std::string key_of(const CS::Symmetry_Operator& s, const ms::Magnetic_Operator& m) {
  std::string k;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) k += std::to_string(s.Rotation(i, j)) + ",";
  for (int i = 1; i <= 3; ++i) {
    // The cast cuts towards zero, so a negative translation keeps its sign and needs the +1 of the
    // next line: -1.25 becomes -0.25 and then 0.75.
    float t = s.Translation(i) - static_cast<float>(static_cast<int>(s.Translation(i)));
    if (t < 0.0f) t += 1.0f;
    // A value just below 1 is a whole translation with rounding error: -0.00001 becomes 0.99999
    // above and must give the same key as 0.
    if (t > 0.9999f) t = 0.0f;
    k += std::to_string(static_cast<int>(t * 10000.0f + 0.5f)) + ",";
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) k += std::to_string(m.Moment_Rotation(i, j)) + ",";
  // Time_Reversal holds a sign in a group but a phase in a propagation-vector description, so it
  // is kept in thousandths: -1 gives -1000 and 0.5 gives 500, where a plain integer would lose the
  // half.
  k += std::to_string(static_cast<int>(m.Time_Reversal * 1000.0f));
  return k;
}

// Equal keys merge in the set, so comparing two sets shows neither order nor repeated operators;
// the multiplicity has to be checked on its own.
std::set<std::string> operator_set(const ms::Magnetic_Space_Group_Type& g) {
  std::set<std::string> out;
  for (int k = 1; k <= g.Multiplicity; ++k) out.insert(key_of(g.Operators(k), g.Magnetic_Operators(k)));
  return out;
}

CS::Symmetry_Operator op(const std::string& text) {
  CS::Symmetry_Operator s;
  CS::Read_Operator_Text(text, 1, s.Rotation, s.Translation);
  return s;
}

// Only the rotation part of the text is read, and the phase is given separately because the text
// does not carry it.
ms::Magnetic_Operator mop(const std::string& text, float phase) {
  ms::Magnetic_Operator m;
  CS::Read_Operator_Text(text, 1, m.Moment_Rotation);
  m.Time_Reversal = phase;
  return m;
}

}  // namespace

TEST(MagneticKvector, PnPrimeMaPrimeThereAndBackKeepsTheOperators) {
  ::setenv("VARDEX", VX_SHARE_DIR, 1);
  ms::Magnetic_Space_Group_Type g;
  ms::Set_Shubnikov_Group("546", "", g, std::nullopt, true);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  // The flag is set by hand because mode MC refuses a group without it, as the next test shows.
  g.Magnetic_Cell = true;

  ms::Magnetic_Kvector_Symmetry kv;
  ms::Magnetic_Group_To_Kvector_Symmetry(g, "MC", kv);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(kv.Model_Name.trimmed(), "Using the magnetic cell");
  EXPECT_EQ(kv.Operator_Count, 8);
  EXPECT_EQ(kv.Kvector_Count, 1);
  EXPECT_EQ(kv.Magnetic_Set_Count, 1);
  // The moment texts change notation and gain a null phase.
  for (int k = 1; k <= 8; ++k) {
    // The group was requested with mx,my,mz texts, so an m left in any of these would mean that
    // the notation was not converted.
    const std::string t = kv.Magnetic_Operator_Texts(k, 1).trimmed();
    EXPECT_EQ(t.find('m'), std::string::npos) << t;
    EXPECT_EQ(t.substr(t.size() - 5), ", 0.0") << t;
  }

  ms::Magnetic_Space_Group_Type back;
  // The result comes back twice, through the second argument and as the return value, and both are
  // compared with the starting group.
  const ms::Magnetic_Space_Group_Type returned = ms::Kvector_Symmetry_To_Magnetic_Group(kv, back);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(back.Multiplicity, 8);
  EXPECT_EQ(operator_set(back), operator_set(g));
  EXPECT_EQ(operator_set(returned), operator_set(g));
}

TEST(MagneticKvector, ModesAreRefusedWithoutWhatTheyNeed) {
  ms::Magnetic_Space_Group_Type g;
  ms::Magnetic_Kvector_Symmetry kv;
  g.Magnetic_Cell = false;
  // The mode is given in lower case here and in upper case in the test above; both spellings are
  // recognised, as the message is about the cell and not about the mode.
  ms::Magnetic_Group_To_Kvector_Symmetry(g, "mc", kv);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(),
            " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
  g.Parent_Group_Symbol = "Pnma";  // known parent, but no transformation from it
  ms::Magnetic_Group_To_Kvector_Symmetry(g, "cc", kv);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(),
            " This option is available only if the parent group and the transformation has ben provided! Use mode MC!");
  // The same record now has both parent symbol and transformation, so mode CC succeeds although
  // Magnetic_Cell is still false, and the error left by the previous call is cleared.
  g.Transform_From_Parent = "a,b,c;0,0,0";
  ms::Magnetic_Group_To_Kvector_Symmetry(g, "cc", kv);
  EXPECT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(kv.Lattice_Letter.trimmed(), "P");
  EXPECT_EQ(kv.Model_Name.trimmed(), "Using the crystal cell and k-ve");
}

TEST(MagneticKvector, StructureWithHalfKThereAndBackKeepsKAndOperators) {
  // P 2/m with k = (0,0,1/2): the operators and their moment parts with phases.
  ms::Magnetic_Kvector_Symmetry kv;
  ms::Init_Magnetic_Kvector_Symmetry(kv);
  kv.Kvector_Count = 1;
  // The first index is the component and the second the vector, so this sets the z component of
  // the only k.
  kv.Kvectors(3, 1) = 0.5f;
  kv.Operator_Count = 2;
  kv.Magnetic_Set_Count = 1;
  // Code 2 stands for a centre at the origin, which is why the two operators listed below are
  // enough for the four of 2/m.
  kv.Centring_Code = 2;
  kv.Magnetic_Centring_Code = 1;
  kv.Operators.allocate(2);
  kv.Operator_Texts.allocate(2);
  kv.Magnetic_Operators.allocate(2, 1);
  kv.Magnetic_Operator_Texts.allocate(2, 1);
  kv.Operators(1) = op("x,y,z");
  kv.Operators(2) = op("-x,y,-z");
  kv.Operator_Texts(1) = "x,y,z";
  kv.Operator_Texts(2) = "-x,y,-z";
  kv.Magnetic_Operators(1, 1) = mop("x,y,z", 0.0f);
  kv.Magnetic_Operators(2, 1) = mop("-x,y,-z", 0.5f);
  kv.Magnetic_Operator_Texts(1, 1) = "u,v,w,0.0";
  kv.Magnetic_Operator_Texts(2, 1) = "-u,v,-w,0.5";

  ms::Magnetic_Space_Group_Type g;
  ms::Kvector_Symmetry_To_Magnetic_Group(kv, g);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  // Two listed operators and their two inversion partners make 4. The half k adds no further
  // operators: it stays in the group as a propagation vector, so its count is 1.
  ASSERT_EQ(g.Multiplicity, 4);
  ASSERT_EQ(g.Propagation_Vector_Count, 1);
  g.Magnetic_Cell = true;

  ms::Magnetic_Kvector_Symmetry again;
  ms::Magnetic_Group_To_Kvector_Symmetry(g, "mc", again);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  ASSERT_EQ(again.Kvector_Count, 1);
  EXPECT_FLOAT_EQ(again.Kvectors(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(again.Kvectors(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(again.Kvectors(3, 1), 0.5f);
  ms::Magnetic_Space_Group_Type g2;
  ms::Kvector_Symmetry_To_Magnetic_Group(again, g2);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error);
  // The phase of 0.5 enters the keys as 500, so a phase lost or turned into a sign on the way
  // would make the sets differ.
  EXPECT_EQ(operator_set(g2), operator_set(g));
  // The first half is the description's own list.
  for (int k = 1; k <= 2; ++k)
    EXPECT_EQ(key_of(again.Operators(k), again.Magnetic_Operators(k, 1)),
              key_of(kv.Operators(k), kv.Magnetic_Operators(k, 1)));
}

TEST(MagneticKvector, OperatorsThatDoNotCloseAreRefused) {
  ms::Magnetic_Kvector_Symmetry kv;
  ms::Init_Magnetic_Kvector_Symmetry(kv);
  // The list holds the identity and one quarter turn. Applying y,-x,z twice gives -x,-y,z, which
  // is not in the list, so the two do not form a group.
  kv.Operator_Count = 2;
  kv.Magnetic_Set_Count = 1;
  kv.Operators.allocate(2);
  kv.Magnetic_Operators.allocate(2, 1);
  kv.Operators(1) = op("x,y,z");
  kv.Operators(2) = op("y,-x,z");  // a four-fold alone generates four operators
  kv.Magnetic_Operators(1, 1) = mop("x,y,z", 1.0f);
  kv.Magnetic_Operators(2, 1) = mop("y,-x,z", 1.0f);
  ms::Magnetic_Space_Group_Type g;
  ms::Kvector_Symmetry_To_Magnetic_Group(kv, g);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  // The refused conversion must leave no partial operator list behind.
  EXPECT_EQ(g.Multiplicity, 0);
  // A description that was neither initialised nor given operators has to be refused as well, not
  // turned into an empty group.
  ms::Magnetic_Kvector_Symmetry empty;
  ms::Kvector_Symmetry_To_Magnetic_Group(empty, g);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
}
