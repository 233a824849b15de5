// Magnetic groups from the magnetic-symmetry block of a control file: both modes, the completion's
// order, the moment forms and every broken block.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "support/listing_support.hpp"
#include "support/magnetic_group_support.hpp"

namespace ms = ORVL_Magnetic_Symmetry;

using vx::rt::Text;
using vx::rt::Vec;

namespace {

// A fixture's lines as the engine keeps them: 256 characters each, numbered from 1.
Vec<Text<256>> block(const std::string& name) {
  const vxtest::Lines l = vxtest::ReadLines(std::string(VX_TEST_DATA_DIR) + "/magnetic/" + name);
  // EXPECT rather than ASSERT, because an ASSERT returns without a value and this function has to
  // return one. A missing fixture is reported by name and the test goes on with an empty list.
  EXPECT_FALSE(l.empty()) << name;
  Vec<Text<256>> v;
  v.allocate(static_cast<int>(l.size()));
  // The Vec counts from 1 and the vector from 0, hence the shift by one.
  for (int i = 1; i <= v.size(); ++i) v(i) = l[static_cast<size_t>(i - 1)];
  return v;
}

// Parses a whole fixture and returns the group by value. The outcome of the parse stays in the
// namespace-wide error state, which the caller has to check before trusting the group. With uvw
// false the last argument is left out, and the moments are then written with mx,my,mz.
ms::Magnetic_Space_Group_Type read(const std::string& name, std::string_view mode = "PCR", bool uvw = true) {
  const Vec<Text<256>> lines = block(name);
  ms::Magnetic_Space_Group_Type g;
  // The error state is shared by all tests in the process, so it is cleared first; a failure left
  // by another test cannot pass for the result of this one.
  ms::Reset_Magnetic_Symmetry_Error();
  if (uvw)
    ms::Magnetic_Group_From_Text(lines, 1, lines.size(), g, mode, "uvw");
  else
    ms::Magnetic_Group_From_Text(lines, 1, lines.size(), g, mode);
  return g;
}

// The listing ends with one line per operator, so counting Multiplicity lines back from its end
// drops whatever stands before them. This needs a Multiplicity no larger than the number of lines;
// 0 gives an empty result.
std::vector<std::string> operators(const ms::Magnetic_Space_Group_Type& g) {
  std::vector<std::string> l = vx_test::group_lines(g);
  return std::vector<std::string>(l.end() - g.Multiplicity, l.end());
}

TEST(GroupFromPcrText, PcPrimeInBothMomentForms) {
  // The mode has leading blanks here and is in lower case in other tests: neither matters to the
  // reader.
  ms::Magnetic_Space_Group_Type g = read("pcr_pc_prime.txt", "  PCR", false);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(g.BNS_Symbol_Text.trimmed(), "Pc'");
  // trimmed() takes off trailing blanks only, so the two leading blanks of the stored number are
  // part of the expected text.
  EXPECT_EQ(g.BNS_Number_Text.trimmed(), "  7.26");
  EXPECT_EQ(g.Parent_Group_Symbol.trimmed(), "Pc");
  EXPECT_EQ(g.Parent_Group_Number, 7);
  EXPECT_EQ(g.Transform_To_Standard.trimmed(), "a,b,c;0,0,0");
  EXPECT_EQ(g.Magnetic_Group_Type, 0);
  EXPECT_EQ(g.Centre_Code, 0);
  EXPECT_EQ(g.Centring_Count, 1);
  EXPECT_EQ(g.Anti_Translation_Count, 0);
  // With no anti-translations the list is still allocated, with no elements, so a reader of the
  // group can ask for its size without a special case.
  EXPECT_TRUE(g.Anti_Translations.allocated());
  EXPECT_EQ(g.Reduced_Operator_Count, 2);
  EXPECT_EQ(g.Multiplicity, 2);
  EXPECT_TRUE(g.Mcif_Form);
  // Each line holds the coordinates, the moment part and the time reversal, which is -1 for a
  // primed operator.
  EXPECT_EQ(operators(g), (std::vector<std::string>{"x,y,z mx,my,mz +1", "x,-y,z+1/2 mx,-my,mz -1"}));
  // The moment part mx,-my,mz read as a matrix: 1, -1, 1 on the diagonal and zeros elsewhere.
  EXPECT_EQ(g.Magnetic_Operators(2).Moment_Rotation, (vx::rt::M3<int>{1, 0, 0, 0, -1, 0, 0, 0, 1}));

  // The same fixture with "uvw" gives the same two operators; the letters of the moment part
  // change and Mcif_Form turns false.
  g = read("pcr_pc_prime.txt");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error);
  EXPECT_FALSE(g.Mcif_Form);
  EXPECT_EQ(operators(g), (std::vector<std::string>{"x,y,z u,v,w +1", "x,-y,z+1/2 u,-v,w -1"}));
}

// Cen 2, one centring and one anti-translation: 2 x 2 x 3 entries, the read operators, their inversion
// partners, the centred block, then the anti-translated block with moments and time reversal turned.
TEST(GroupFromPcrText, CentredTypeFourCompletedInItsOrder) {
  const ms::Magnetic_Space_Group_Type g = read("pcr_type4_centred.txt");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(g.Magnetic_Group_Type, 4);
  EXPECT_EQ(g.Centre_Code, 2);
  EXPECT_EQ(g.Centring_Count, 2);
  EXPECT_EQ(g.Anti_Translation_Count, 1);
  EXPECT_EQ(g.Multiplicity, 12);
  EXPECT_EQ(g.Transform_From_Parent.trimmed(), "a,b,2c;0,0,0");
  // Translations are brought back into the cell. The inversion partner of -x,y,-z+1/2 has z-1/2,
  // written z+1/2, and keeps its moment part, since inversion does not turn an axial vector. The
  // anti-translation 0,0,1/2 takes -z+1/2 to -z+1, written -z, and there the moment signs and the
  // time reversal flip.
  EXPECT_EQ(operators(g), (std::vector<std::string>{
                              "x,y,z u,v,w +1",
                              "-x,y,-z+1/2 -u,v,-w +1",
                              "-x,-y,-z u,v,w +1",
                              "x,-y,z+1/2 -u,v,-w +1",
                              "x+1/2,y+1/2,z u,v,w +1",
                              "-x+1/2,y+1/2,-z+1/2 -u,v,-w +1",
                              "-x+1/2,-y+1/2,-z u,v,w +1",
                              "x+1/2,-y+1/2,z+1/2 -u,v,-w +1",
                              "x,y,z+1/2 -u,-v,-w -1",
                              "-x,y,-z u,-v,w -1",
                              "-x,-y,-z+1/2 -u,-v,-w -1",
                              "x,-y,z u,-v,w -1",
                          }));
}

// Operators given as label, coordinates and time reversal only, a listed inversion, Cen 1.
TEST(GroupFromPcrText, TwoWordOperatorsAndAListedInversion) {
  // The counts line asks for three operators, Cen 1 and no centring or anti-centring vectors. The
  // block therefore goes straight on to the SYMM lines, with no vector headings between.
  const std::vector<std::string> text{
      "P-1'   number:  2.6   <--Magnetic Space Group Symbol", "!  Nsym   Cen  N_Clat  N_Ant", " 3 1 0 0",
      "SYMM x,y,z,+1",       "! a comment between operators",
      "SYMM -x,-y,-z,-1",    "SYMM -x+1/2,-y,-z,+1",
      "SYMM x,-y,z,+1",  // beyond Nsym: not read
  };
  // Plain strings instead of the fixed 256-character texts: the reader takes either kind of list.
  Vec<std::string> lines;
  lines.allocate(static_cast<int>(text.size()));
  for (int i = 1; i <= lines.size(); ++i) lines(i) = text[static_cast<size_t>(i - 1)];
  ms::Magnetic_Space_Group_Type g;
  // A failure of an earlier call is not carried into this one.
  ms::Set_Magnetic_Symmetry_Error("earlier");
  ms::Magnetic_Group_From_Text(lines, 1, lines.size(), g, "pcr");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(g.BNS_Number_Text.trimmed(), "  2.6");
  EXPECT_EQ(g.Multiplicity, 3);
  // Without a moment part in the text, the matrix is derived from the rotation. For -x,-y,-z with
  // -1 the determinant -1 times the rotation gives the identity, and the time reversal -1 turns
  // that into minus the identity.
  EXPECT_EQ(g.Magnetic_Operators(2).Moment_Rotation, (vx::rt::M3<int>{-1, 0, 0, 0, -1, 0, 0, 0, -1}));
  EXPECT_EQ(g.Magnetic_Operators(2).Time_Reversal, -1.0f);
  // The unprimed inversion off the origin: the centre's code says so, and where.
  EXPECT_EQ(g.Centre_Code, 1);
  // -x+1/2 leaves x = 1/4 in place, so the centre lies at 1/4,0,0. The inversion at the origin is
  // primed and does not count as the centre.
  EXPECT_EQ(g.Centre_Coordinates, (vx::rt::V3<float>{0.25f, 0.0f, 0.0f}));
}

TEST(GroupFromPcrText, MomentPartText) {
  // Lower-case x, y and z are replaced, blanks are dropped and the capital Z passes unchanged. The
  // result keeps the 11 characters of the argument: eight are left without blanks, three added m's
  // fill the width again.
  EXPECT_EQ(ms::Moment_Part_Text("-x, y+z,Z  ", true), "-mx,my+mz,Z");
  // One letter replaces one letter here, so the eight characters are padded with three blanks.
  EXPECT_EQ(ms::Moment_Part_Text("-x, y+z,Z  ", false), "-u,v+w,Z   ");
}

// ---------------------------------------------------------------------------------------------

class GroupFromDatabaseText : public ::testing::Test {
 protected:
  // The tests that use the group database need VARDEX to point at the shared data. The last
  // argument 1 overwrites a value from the caller's environment, and the setting lasts for the
  // rest of the process.
  void SetUp() override { ::setenv("VARDEX", VX_SHARE_DIR, 1); }
};

// The key line in any case selects the database mode; the group is the table's in the given setting.
TEST_F(GroupFromDatabaseText, SettingAndParentGoToTheDatabase) {
  // The mode handed over is "pcr"; the key line in the fixture takes precedence over it.
  const ms::Magnetic_Space_Group_Type g = read("database_mode_setting.txt", "pcr");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  ms::Magnetic_Space_Group_Type expected;
  // The reference group is built by a direct call with the symbol, the setting and the parent
  // text. Equal listings then show that the block reader passes on all three unchanged.
  ms::Set_Shubnikov_Group("Pn'ma'", "b,c,a;0,0,0", expected, "Pnma 62  a,b,c;0,0,0");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error);
  vx_test::expect_lines(vx_test::group_lines(g), vx_test::group_lines(expected), "database mode");
  EXPECT_EQ(g.Parent_Group_Symbol.trimmed(), "Pnma");
  EXPECT_EQ(g.Parent_Group_Number, 62);
  EXPECT_EQ(g.Multiplicity, 8);
}

TEST_F(GroupFromDatabaseText, LastLineBoundsTheBlock) {
  // With last at the symbol line, the transformation line is not part of the block.
  const Vec<Text<256>> lines = block("database_mode_setting.txt");
  ms::Magnetic_Space_Group_Type g;
  // The bounds are numbers from 1 and both are included, so 1, 1 hands over the symbol line alone.
  ms::Magnetic_Group_From_Text(lines, 1, 1, g, "database");
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(),
            " The transformation from standard is needed even if it is: a,b,c;0,0,0");
  // A first line beyond the list is blank.
  ms::Magnetic_Group_From_Text(lines, 9, 12, g, "database");
  // The error state was not cleared between the two calls, so the new message also shows that each
  // call starts it afresh. The wording speaks of the PCR file in database mode too.
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(), " The Magnetic Space Group symbol is not provided in the PCR file!");
}

// ---------------------------------------------------------------------------------------------

struct Broken {
  // Path relative to the broken directory; a leading ../ reaches a good fixture one level up.
  const char* file;
  const char* mode;
  // The whole expected message, leading blank included; only trailing blanks are ignored in the
  // comparison.
  const char* message;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Broken. Without it a failing row is shown as the raw bytes of the struct.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.file << " (" << b.mode << ")"; }

class BrokenBlocks : public ::testing::TestWithParam<Broken> {
 protected:
  // Set for every row, because the table mixes database blocks with PCR blocks.
  void SetUp() override { ::setenv("VARDEX", VX_SHARE_DIR, 1); }
};

TEST_P(BrokenBlocks, EndWithAMessage) {
  const Broken& b = GetParam();
  // The pieces join to a path such as broken/../pcr_pc_prime.txt. Rows of that kind use a readable
  // block, so what fails there is the mode and not the text.
  const ms::Magnetic_Space_Group_Type g = read(std::string("broken/") + b.file, b.mode);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error) << b.file;
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(), b.message) << b.file;
  // Whatever was filled stays within its lists.
  EXPECT_LE(g.Multiplicity, g.Operators.allocated() ? g.Operators.size() : 0) << b.file;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenBlocks,
    ::testing::Values(
        Broken{"pcr_no_symbol_key.txt", "pcr", " The Magnetic Space Group symbol is not provided in the PCR file!"},
        Broken{"pcr_symbol_line_only.txt", "pcr", " The number of symmetry operators is not provided in the PCR file!"},
        Broken{"pcr_no_counts_key.txt", "pcr", " The number of symmetry operators is not provided in the PCR file!"},
        Broken{"pcr_nsym_zero.txt", "pcr", " The number of symmetry operators is not provided in the PCR file!"},
        Broken{"pcr_cen_three.txt", "pcr", " The centrosymmetry code Cen must be 0, 1 or 2 in the PCR file!"},
        Broken{"pcr_counts_unreadable.txt", "pcr",
               " Error reading Nsym, Cen, N_Clat and N_Ant in line: 2     0      zero   0"},
        Broken{"pcr_cut_after_counts_key.txt", "pcr", " Error reading Nsym, Cen, N_Clat and N_Ant in line:"},
        Broken{"pcr_no_centring_vectors_line.txt", "pcr", " 'Centring vectors' line is not provided in the PCR file!"},
        Broken{"pcr_no_anti_centring_vectors_line.txt", "pcr",
               " 'Anti-Centring vectors' line is not provided in the PCR file!"},
        Broken{"pcr_short_centring_vector.txt", "pcr",
               " Error reading the vector 1 after 'Centring vectors' in line: 0.50000  0.50000"},
        Broken{"pcr_operator_five_words.txt", "pcr", " Error in Shubnikov operator: SYMM  x,y,z  mx,my,mz  +1  extra"},
        Broken{"pcr_time_inversion_unreadable.txt", "pcr",
               " Error reading the time inversion in line: SYMM  x,-y,z+1/2   mx,-my,mz    minus     ! the primed c glide"},
        Broken{"pcr_no_moment_part.txt", "pcr", " The moment part of the operator is missing in line: SYMM  x,y,z        +1"},
        Broken{"pcr_fewer_operators.txt", "pcr", " Only 1 of the 2 symmetry operators are given in the PCR file!"},
        Broken{"pcr_bad_operator_text.txt", "pcr",
               " Error in Shubnikov operator: SYMM  x,-y,q+1/2   mx,-my,mz    -1  Invalid character... q in operator string"},
        Broken{"database_no_transformation.txt", "database",
               " The transformation from standard is needed even if it is: a,b,c;0,0,0"},
        Broken{"database_unknown_symbol.txt", "database", " => The BNS symbol: Pq'ma' is illegal!"},
        Broken{"../pcr_pc_prime.txt", "qvl", " => Magnetic groups from QVL text are not available"},
        Broken{"../pcr_pc_prime.txt", "cif", " => Unknown kind of magnetic-group text: cif"}),
    [](const ::testing::TestParamInfo<Broken>& i) {
      // Test names must be unique and may hold only letters, digits and underscores.
      // pcr_pc_prime.txt occurs twice, so the mode is appended: ../pcr_pc_prime.txt with qvl
      // becomes ___pcr_pc_prime_txt_qvl.
      std::string n = std::string(i.param.file) + "_" + i.param.mode;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
