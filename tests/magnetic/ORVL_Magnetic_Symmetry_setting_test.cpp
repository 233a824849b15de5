// Magnetic space groups in another setting: whole records of the hand cases, the operators of every
// standard group carried into the new axes, the new centrings, and the settings that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "support/magnetic_group_support.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ms = ORVL_Magnetic_Symmetry;

namespace {

ms::Magnetic_Space_Group_Type from_store(std::string_view symbol, std::string_view setting = "",
                                         std::optional<bool> mcif = std::nullopt) {
  vx_test::load_magnetic_database();
  ms::Magnetic_Space_Group_Type g;
  ms::detail::Shubnikov_Group_From_Store(symbol, setting, g, std::nullopt, mcif);
  return g;
}

std::string error_text() { return ms::Magnetic_Symmetry_Error_Text.trimmed(); }

// P1 with a doubled a axis, P-1 with its origin moved to (1/4,1/4,1/4), C2 with a doubled a axis: the
// centring (1/2,1/2,0) becomes (1/4,1/2,0), and with (1/2,0,0) the centrings close into four.
TEST(MagneticSetting, HandCasesFieldByField) {
  struct Case {
    const char* symbol;
    const char* setting;
    std::vector<std::string> lines;
  } cases[] = {
      {"1", "2a,b,c;0,0,0",
       {
           "1 1.1 1.1.1 P1 P1 type 1",
           "parent 1 P1 []",
           "flags 0000",
           "to a/2,b,c;0,0,0 from 2a,b,c;0,0,0   -> det:    2.0",
           "Triclinic [Z  ] [Z   ]",
           "centrings 2 (0,0,0) (1/2,0,0)",
           "anti 0",
           "Non-Centrosymmetric code 0 at (0,0,0)",
           "reduced 1 of 2",
           "x,y,z u,v,w +1",
           "x+1/2,y,z u,v,w +1",
       }},
      {"4", "a,b,c;1/4,1/4,1/4",
       {
           "4 2.4 2.1.4 P-1 P-1 type 1",
           "parent 2 P-1 []",
           "flags 0000",
           "to a,b,c;-1/4,-1/4,-1/4 from a,b,c;1/4,1/4,1/4   -> det:    1.0",
           "Triclinic [P  ] [P   ]",
           "centrings 1 (0,0,0)",
           "anti 0",
           "Centrosymmetric, -1 not @the origin code 1 at (1/4,1/4,1/4)",
           "reduced 2 of 2",
           "x,y,z u,v,w +1",
           "-x+1/2,-y+1/2,-z+1/2 u,v,w +1",
       }},
      {"20", "2a,b,c;0,0,0",
       {
           "20 5.13 5.1.19 C2 C2 type 1",
           "parent 5 C2 []",
           "flags 0000",
           "to a/2,b,c;0,0,0 from 2a,b,c;0,0,0   -> det:    2.0",
           "Monoclinic [Z  ] [Z   ]",
           "centrings 4 (0,0,0) (1/4,1/2,0) (1/2,0,0) (3/4,1/2,0)",
           "anti 0",
           "Non-Centrosymmetric code 0 at (0,0,0)",
           "reduced 2 of 8",
           "x,y,z u,v,w +1",
           "-x,y,-z -u,v,-w +1",
           "x+1/4,y+1/2,z u,v,w +1",
           "-x+1/4,y+1/2,-z -u,v,-w +1",
           "x+1/2,y,z u,v,w +1",
           "-x+1/2,y,-z -u,v,-w +1",
           "x+3/4,y+1/2,z u,v,w +1",
           "-x+3/4,y+1/2,-z -u,v,-w +1",
       }},
  };
  for (const Case& c : cases) {
    const ms::Magnetic_Space_Group_Type g = from_store(c.symbol, c.setting);
    ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << c.symbol << ": " << error_text();
    vx_test::expect_lines(vx_test::group_lines(g), c.lines, std::string(c.symbol) + " in " + c.setting);
    vx_test::expect_group_invariants(g, c.symbol);
  }
}

// Every operator of the standard group, carried into the new setting, is in the new list; the list
// has det x the standard multiplicity and keeps the block structure of a group from the database.
TEST(MagneticSetting, OperatorsAreTheStandardOnesInTheNewAxes) {
  struct Case {
    const char* symbol;
    const char* setting;
    int centrings;
    int centre_code;
  } cases[] = {
      {"4", "2a,b,c;0,0,0", 2, 2},           // P-1: the inversion stays at the origin, its partners follow
      {"4", "a,b,c;1/2,0,0", 1, 2},          // moved to another inversion centre
      {"P11'", "a,b,2c;0,0,0", 2, 0},        // grey: the anti-translations (0,0,0) and (0,0,1/2)
      {"Pn'ma'", "b,c,a;0,0,0", 1, 2},       // an axis permutation
      {"Pn'ma'", "a,b,c;1/4,0,1/4", 1, 1},
      {"P_S-1", "a,b,c;0,0,1/4", 1, 1},      // the unprimed inversion leaves the origin
      {"C2", "a-b,a+b,c;0,0,0", 4, 0},       // twice the C cell: four centrings
      {"1339", "a,b,2c;0,0,0", 2, 0},        // P6 with a doubled c axis
      {"1651", "a,b,c;1/4,1/4,1/4", 2, 0},   // Ia'-3'd': its inversion is primed
      {"Fd-3m", "a,b,c;1/8,1/8,1/8", 4, 1},
      {"C21'", "a,b,c;0,1/2,0", 2, 0},
      {"P-11'", "2a,b,c;1/2,0,0", 2, 2},     // grey and centric: each half followed by its partners
      {"P4/mmm1'", "a-b,a+b,c;0,0,0", 2, 2},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.symbol) + " in " + c.setting;
    const ms::Magnetic_Space_Group_Type s = from_store(c.symbol);
    ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << what << ": " << error_text();
    const ms::Magnetic_Space_Group_Type g = from_store(c.symbol, c.setting, true);
    ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << what << ": " << error_text();
    vx_test::expect_group_invariants(g, what);
    EXPECT_EQ(g.Centring_Count, c.centrings) << what;
    EXPECT_EQ(g.Centre_Code, c.centre_code) << what;
    EXPECT_FALSE(g.Standard_Setting) << what;
    EXPECT_TRUE(g.Mcif_Form) << what;
    EXPECT_EQ(g.Shubnikov_Number, s.Shubnikov_Number) << what;

    vx::rt::M3<float> m{};
    vx::rt::FVec<float, 3> o{};
    ORVL_Text_Tools::Read_Transformation_Symbol(c.setting, m, o);
    // P (columns the new edges) is the transpose of m; A its inverse by cofactors, exact for these settings.
    double P[3][3], A[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) P[i][j] = m(j + 1, i + 1);
    const double det = P[0][0] * (P[1][1] * P[2][2] - P[1][2] * P[2][1]) - P[0][1] * (P[1][0] * P[2][2] - P[1][2] * P[2][0]) +
                       P[0][2] * (P[1][0] * P[2][1] - P[1][1] * P[2][0]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
        A[i][j] = (P[i1][j1] * P[i2][j2] - P[i1][j2] * P[i2][j1]) / det;
      }
    EXPECT_EQ(g.Multiplicity, static_cast<int>(std::lround(det * s.Multiplicity))) << what;
    for (int k = 1; k <= s.Multiplicity; ++k) {
      const auto& op = s.Operators(k);
      vx::rt::M3<int> w{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double x = 0.0;
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) x += A[i][a] * op.Rotation(a + 1, b + 1) * P[b][j];
          w(i + 1, j + 1) = static_cast<int>(std::lround(x));
        }
      vx::rt::V3<float> t{};
      for (int i = 0; i < 3; ++i) {
        double v[3];
        for (int a = 0; a < 3; ++a) {
          v[a] = op.Translation(a + 1);
          for (int b = 0; b < 3; ++b) v[a] += (op.Rotation(a + 1, b + 1) - (a == b ? 1 : 0)) * static_cast<double>(o(b + 1));
        }
        t(i + 1) = static_cast<float>(A[i][0] * v[0] + A[i][1] * v[1] + A[i][2] * v[2]);
      }
      bool found = false;
      for (int j = 1; j <= g.Multiplicity && !found; ++j)
        found = g.Operators(j).Rotation == w && vx_test::same_mod_1(g.Operators(j).Translation, t) &&
                g.Magnetic_Operators(j).Time_Reversal == s.Magnetic_Operators(k).Time_Reversal;
      EXPECT_TRUE(found) << what << ": standard operator " << k << " " << s.Operator_Texts(k).trimmed();
    }
  }
}

TEST(MagneticSetting, RefusedSettings) {
  struct Case {
    const char* symbol;
    const char* setting;
    const char* message;
  } cases[] = {
      // P6: the six-fold axis has no integral matrix on the edges a and a+2b.
      {"1339", "a,a+2b,c;0,0,0", " => The setting change is not compatible with the group"},
      {"1", "a,b,c/2;0,0,0", " => The transformation matrix should have a positive determinant!"},
      {"1", "b,a,c;0,0,0", " => The transformation matrix should have a positive determinant!"},
      {"1", "-a,-b,-c;0,0,0", " => The transformation matrix should have a positive determinant!"},
      {"1", "garbage", " No appropriate separator (;) is present in the input string:garbage"},
      {"1", "a,b,c,0,0,0", " No appropriate separator (;) is present in the input string:a,b,c,0,0,0"},
      {"1", "a,b;0,0", " Bad origin setting...: 0,0"},
      // A cell of 1.5 old cells holds no whole number of lattice points.
      {"1", "1.5a,b,c;0,0,0", " => Error! The total multiplicity has not been recovered"},
      // More lattice points than a lattice's list of centrings holds.
      {"1", "200a,b,c;0,0,0", " => Error! The total multiplicity has not been recovered"},
      {"20", "a,b,100c;0,0,0", " => Error! The total multiplicity has not been recovered"},
      // A matrix that no integer rotation survives, and one whose number is no finite one (refused as it is read).
      {"8", "a+100000000b,b,c;0,0,0", " => The setting change is not compatible with the group"},
      {"1", "1e39a,b,c;0,0,0",
       " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: 1e39 :: 0,0,0"},
  };
  for (const Case& c : cases) {
    const ms::Magnetic_Space_Group_Type g = from_store(c.symbol, c.setting);
    EXPECT_TRUE(ms::Magnetic_Symmetry_Error) << c.setting;
    EXPECT_EQ(error_text(), c.message) << c.setting;
    EXPECT_FALSE(g.Operators.allocated()) << c.setting;
    EXPECT_FALSE(g.Magnetic_Operators.allocated()) << c.setting;
  }
  // Called alone with a blank setting.
  ms::Magnetic_Space_Group_Type g;
  ms::Set_Magnetic_Space_Group("   ", from_store("1"), g);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(error_text(), " => The string containing the setting change is empty!");
}

TEST(MagneticSetting, TransformFromStandardIsCut) {
  const ms::Magnetic_Space_Group_Type g = from_store("1", "a+b+c,a-b+c,a+b-c;1/2,1/2,1/2");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  // The setting takes 30 of the 40 characters: the determinant finds no room.
  EXPECT_EQ(g.Transform_From_Standard.trimmed(), "a+b+c,a-b+c,a+b-c;1/2,1/2,1/2   -> det:");
  EXPECT_EQ(g.Centring_Count, 4);
  EXPECT_EQ(g.Multiplicity, 4);
}

}  // namespace
