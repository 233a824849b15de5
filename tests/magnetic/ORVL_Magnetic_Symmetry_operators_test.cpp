// Magnetic groups completed from a whole operator list: order, lattice, centre, reduced set, failures.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ms = ORVL_Magnetic_Symmetry;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

// One operator as a file gives it: its coordinate text and time reversal; the moment part follows.
using Listed = std::pair<std::string, int>;

ms::Magnetic_Space_Group_Type from_list(const std::vector<Listed>& list, const std::string& moment_word = "u") {
  ms::Magnetic_Space_Group_Type g;
  const int n = static_cast<int>(list.size());
  g.Multiplicity = n;
  g.Operators.allocate(n);
  g.Magnetic_Operators.allocate(n);
  g.Operator_Texts.allocate(n);
  g.Magnetic_Operator_Texts.allocate(n);
  for (int k = 1; k <= n; ++k) {
    const auto& [text, tr] = list[static_cast<size_t>(k - 1)];
    CS::Read_Operator_Text(text, 1, g.Operators(k).Rotation, g.Operators(k).Translation);
    const int d = ORVL_Vector_Geometry::Determinant_I3(g.Operators(k).Rotation);
    // A moment is an axial vector, so its matrix is the rotation times its determinant, and time
    // reversal flips it once more. For "-x,-y,-z" with -1 the factor is (-1)*(-1) = 1 and the
    // matrix stays minus the identity, hence "-mx,-my,-mz"; unprimed, the factor is -1 and the
    // moment is unchanged.
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) g.Magnetic_Operators(k).Moment_Rotation(i, j) = tr * d * g.Operators(k).Rotation(i, j);
    g.Magnetic_Operators(k).Time_Reversal = static_cast<float>(tr);
    g.Operator_Texts(k) = text;
    g.Magnetic_Operator_Texts(k) = moment_word;
  }
  return g;
}

// Entry k as "coordinates moments sign".
std::string entry(const ms::Magnetic_Space_Group_Type& g, int k) {
  // The time reversal is stored as a float, so the sign is taken by comparing with zero and not by
  // printing the number.
  return g.Operator_Texts(k).trimmed() + " " + g.Magnetic_Operator_Texts(k).trimmed() + " " +
         (g.Magnetic_Operators(k).Time_Reversal < 0.0f ? "-1" : "+1");
}

// Runs to the multiplicity left by the completion, so a wrong count shows up as a list of the
// wrong length.
std::vector<std::string> entries(const ms::Magnetic_Space_Group_Type& g) {
  std::vector<std::string> out;
  for (int k = 1; k <= g.Multiplicity; ++k) out.push_back(entry(g, k));
  return out;
}

// The expected counts are tied to the list length: reduced * (centrings + antis), doubled when the
// centre code is 2. The null translation counts as a centring, so a primitive group has 1. For
// type4_centred this is 2 * (2 + 2) = 8, for grey_centric 1 * (1 + 1) * 2 = 4. Keep to this when
// adding a case.
struct Case {
  const char* name;
  std::vector<Listed> list;
  int type, centre_code, reduced, centrings, antis;
  const char* centrosymmetry;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing parameter is shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Completion : public ::testing::TestWithParam<Case> {};

TEST_P(Completion, RebuildsTheListInItsOrder) {
  const Case& c = GetParam();
  // The error flag and text belong to the namespace and not to the record, so they outlive a test;
  // clearing them keeps an earlier failure out of this one.
  ms::Reset_Magnetic_Symmetry_Error();
  ms::Magnetic_Space_Group_Type g = from_list(c.list);
  ms::Complete_Magnetic_Group(g);
  // Fatal on purpose: after a refused completion the fields compared below have no defined
  // expectation.
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << c.name << ": " << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(g.Magnetic_Group_Type, c.type) << c.name;
  EXPECT_EQ(g.Centre_Code, c.centre_code) << c.name;
  EXPECT_EQ(g.Reduced_Operator_Count, c.reduced) << c.name;
  EXPECT_EQ(g.Centring_Count, c.centrings) << c.name;
  EXPECT_EQ(g.Anti_Translation_Count, c.antis) << c.name;
  EXPECT_EQ(g.Centrosymmetry_Text.trimmed(), c.centrosymmetry) << c.name;
  // Compares the order as well as the content: identity first, then the rest of the reduced set,
  // inversion partners, anti-translated blocks and centred blocks.
  EXPECT_EQ(entries(g), c.expected) << c.name;
}

// The prefix makes these run as Lists/Completion, apart from the plain Completion tests below. The
// case name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lists, Completion,
    ::testing::Values(
        // Type 4 with a centring and two anti-translations, the identity last: anti-translated blocks
        // come before the centred one.
        Case{"type4_centred",
             {{"-x+1/2,-y+1/2,z+1/2", -1}, {"x+1/2,y+1/2,z", 1}, {"-x,-y,z+1/2", -1}, {"x,y,z+1/2", -1},
              {"-x,-y,z", 1}, {"x+1/2,y+1/2,z+1/2", -1}, {"-x+1/2,-y+1/2,z", 1}, {"x,y,z", 1}},
             4, 0, 2, 2, 2, "Acentric",
             {"x,y,z mx,my,mz +1", "-x,-y,z -mx,-my,mz +1", "x,y,z+1/2 -mx,-my,-mz -1", "-x,-y,z+1/2 mx,my,-mz -1",
              "x+1/2,y+1/2,z+1/2 -mx,-my,-mz -1", "-x+1/2,-y+1/2,z+1/2 mx,my,-mz -1", "x+1/2,y+1/2,z mx,my,mz +1",
              "-x+1/2,-y+1/2,z -mx,-my,mz +1"}},
        // P-1': the primed inversion at the origin stays in the reduced set as entry 2.
        Case{"p_1_prime", {{"-x,-y,-z", -1}, {"x,y,z", 1}}, 3, 0, 2, 1, 0, "Acentric",
             {"x,y,z mx,my,mz +1", "-x,-y,-z -mx,-my,-mz -1"}},
        // Grey P21' with 1' sorted before the identity; the primed 2 listed first represents its coset.
        Case{"grey_p2_1_prime_first",
             {{"x,y,z", -1}, {"-x,y+1/2,-z", -1}, {"x,y,z", 1}, {"-x,y+1/2,-z", 1}}, 2, 0, 2, 1, 1, "Acentric",
             {"x,y,z mx,my,mz +1", "-x,y+1/2,-z mx,-my,mz -1", "x,y,z -mx,-my,-mz -1", "-x,y+1/2,-z -mx,my,-mz +1"}},
        // Grey P-11': the primed inversion at the origin is the time-reversed copy of the inversion.
        Case{"grey_centric", {{"x,y,z", -1}, {"-x,-y,-z", -1}, {"-x,-y,-z", 1}, {"x,y,z", 1}}, 2, 2, 1, 1, 1,
             "Centric (-1 at origin)",
             {"x,y,z mx,my,mz +1", "-x,-y,-z mx,my,mz +1", "x,y,z -mx,-my,-mz -1", "-x,-y,-z -mx,-my,-mz -1"}},
        // P2'/m' with its inversion: centre at the origin, partners after the reduced set.
        Case{"p2_prime_m_prime",
             {{"x,-y,z", -1}, {"-x,-y,-z", 1}, {"-x,y,-z", -1}, {"x,y,z", 1}}, 3, 2, 2, 1, 0,
             "Centric (-1 at origin)",
             {"x,y,z mx,my,mz +1", "-x,y,-z mx,-my,mz -1", "-x,-y,-z mx,my,mz +1", "x,-y,z mx,-my,mz -1"}},
        // An inversion off the origin stays in the reduced set.
        Case{"centre_off_origin", {{"-x+1/2,-y+1/2,-z+1/2", 1}, {"x,y,z", 1}}, 1, 1, 2, 1, 0,
             "Centric (-1 not at origin)", {"x,y,z mx,my,mz +1", "-x+1/2,-y+1/2,-z+1/2 mx,my,mz +1"}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// An inversion with translation t sends x to t - x, which leaves x = t/2 in place: 1/2 gives 0.25.
// That value is exact in binary, so plain equality is enough.
TEST(Completion, CentreOffTheOriginIsHalfItsTranslation) {
  ms::Magnetic_Space_Group_Type g = from_list({{"x,y,z", 1}, {"-x+1/2,-y+1/2,-z+1/2", 1}});
  ms::Complete_Magnetic_Group(g);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(g.Centre_Coordinates, (vx::rt::V3<float>{0.25f, 0.25f, 0.25f}));
}

// The record goes in with three columns left from earlier use. Counted in, they would make 2 * (1
// + 3) = 8 operators out of a list of 2; the result must hold no columns and be type 3, since the
// primed operator is a rotation and not a translation.
TEST(Completion, StaleAntiTranslationsOfTheRecordAreCleared) {
  ms::Magnetic_Space_Group_Type g = from_list({{"x,y,z", 1}, {"-x,-y,z", -1}});
  g.Anti_Translation_Count = 3;
  g.Anti_Translations.allocate(3, 3, 0.5f);
  ms::Complete_Magnetic_Group(g);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(g.Anti_Translation_Count, 0);
  EXPECT_EQ(g.Anti_Translations.cols(), 0);
  EXPECT_EQ(g.Magnetic_Group_Type, 3);
}

// The message is compared with its leading blank, because trimmed() takes off trailing blanks
// alone.
struct Bad {
  const char* name;
  std::vector<Listed> list;
  const char* message;
};

void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }

class CompletionFails : public ::testing::TestWithParam<Bad> {};

TEST_P(CompletionFails, WithItsMessage) {
  const Bad& b = GetParam();
  ms::Reset_Magnetic_Symmetry_Error();
  ms::Magnetic_Space_Group_Type g = from_list(b.list);
  ms::Complete_Magnetic_Group(g);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error) << b.name;
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(), b.message) << b.name;
}

// The identity plus count shifts along x. With 200 as denominator the shifts stay below a full
// cell for count up to 199, so none falls on another or on the null translation.
std::vector<Listed> many_translations(int count) {
  std::vector<Listed> l{{"x,y,z", 1}};
  for (int k = 1; k <= count; ++k) l.push_back({"x+" + std::to_string(k) + "/200,y,z", 1});
  return l;
}

// An identity needs the unit rotation, no translation and no time reversal, and the first three
// lists each lack such an entry. In incomplete_centring two reduced operators and two centrings
// call for 2 * 2 = 4 entries where 3 are given. 193 shifts are one above the limit of 192.
INSTANTIATE_TEST_SUITE_P(
    Lists, CompletionFails,
    ::testing::Values(
        Bad{"empty", {}, "The identity operator is not provided in the mCIF file"},
        Bad{"only_time_reversal", {{"x,y,z", -1}, {"-x,-y,z", 1}},
            "The identity operator is not provided in the mCIF file"},
        Bad{"shifted_identity", {{"x+1/2,y,z", 1}}, "The identity operator is not provided in the mCIF file"},
        // A centring with only some of its copies.
        Bad{"incomplete_centring", {{"x,y,z", 1}, {"-x,-y,z", 1}, {"x+1/2,y+1/2,z", 1}},
            " Warning! Multip=3 Calculated Multip: 4"},
        Bad{"too_many_centrings", many_translations(193),
            " => More than 192 centring translations in the operator list"}),
    [](const ::testing::TestParamInfo<Bad>& i) { return std::string(i.param.name); });

// The multiplicity is raised after from_list, which sets it to the list length of 2. The
// completion must compare it with the lists before it reads entries 3 and 4.
TEST(CompletionFails, ListsShorterThanTheMultiplicity) {
  ms::Magnetic_Space_Group_Type g = from_list({{"x,y,z", 1}, {"-x,-y,z", 1}});
  g.Multiplicity = 4;
  ms::Complete_Magnetic_Group(g);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(),
            " => The operator lists hold fewer entries than the multiplicity 4");
}

// Column 1 is (1/2,0,0) and column 2 is (1/2,1/2,0). Starting from -1 shows that the index is
// written even when no column matches.
TEST(Completion, IsListedTranslationNamesTheColumn) {
  vx::rt::Mat<float> list;
  list.allocate(3, 2, 0.0f);
  list(1, 1) = 0.5f;
  list(1, 2) = 0.5f;
  list(2, 2) = 0.5f;
  int which = -1;
  // Whole-cell shifts count as listed although no column holds them, and report 0. A miss reports
  // 0 too, so a caller needs the return value to tell the two apart.
  EXPECT_TRUE(ms::Is_Listed_Translation(vx::rt::V3<float>{1.0f, -2.0f, 0.0f}, list, 2, which));
  EXPECT_EQ(which, 0);
  // Compared modulo whole cells: (-0.5,1.5,3) reduces to (0.5,0.5,0), which is column 2.
  EXPECT_TRUE(ms::Is_Listed_Translation(vx::rt::V3<float>{-0.5f, 1.5f, 3.0f}, list, 2, which));
  EXPECT_EQ(which, 2);
  // With a count of 1 the search stops before column 2, and the index left by the previous call is
  // set back to 0.
  EXPECT_FALSE(ms::Is_Listed_Translation(vx::rt::V3<float>{-0.5f, 1.5f, 3.0f}, list, 1, which));
  EXPECT_EQ(which, 0);
  // A count beyond the list is cut to it.
  EXPECT_FALSE(ms::Is_Listed_Translation(vx::rt::V3<float>{0.25f, 0.0f, 0.0f}, list, 50, which));
}

}  // namespace
