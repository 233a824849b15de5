// MAG and SHANNON: the prefix matching of both look-ups (the ion texts differ: "MN3+" in the ion tables, "MN+3"
// in the radii), the rows each request lists, silence when none matches, the refusal lines of the rows without
// radii, and the whole listing of MAG fe and SHANNON PB against a golden file.
#include "physdata/Tabrix_Ion_Data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/shell/Tabrix_Start_Values.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Ion_Tables.hpp"
#include "tabrix_request_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

using vxtest::Lines;
namespace RK = Tabrix_Request_Keywords;

namespace {

class TabrixIonData : public vxtest::RequestDataTest {
 protected:
  TabrixIonData() : RequestDataTest("tabrix_ion_data_") {}
  Lines mag(const std::string& ion) {
    RK::Test_Writes::requests.magnetic_ion = ion;
    return Capture(6, [] { Tabrix_Ion_Data::write_magnetic_ion_features(); });
  }
  Lines shannon(const std::string& ion) {
    RK::Test_Writes::requests.Shannon_element = ion;
    return Capture(6, [] { Tabrix_Ion_Data::write_Shannon_radii(); });
  }
  // The ions of the listed rows of each table, in order; "|" marks a header.
  static std::string ions(const Lines& out) {
    std::string s;
    for (const std::string& l : out) {
      if (l.rfind("     ion", 0) == 0 || l.rfind("      ion", 0) == 0) s += "|";
      if (l.size() > 9 && l.rfind("     ", 0) == 0 && l[5] != ' ' && l.find(" ion ") == std::string::npos) {
        s += l.substr(5, 4) + ",";
      }
    }
    return s;
  }
};

TEST_F(TabrixIonData, MagneticIonPrefixes) {
  struct Case {
    const char *request, *rows;
  } cases[] = {
      {"FE", "|Fe3+,Fe2+,"},
      {"fe", "|Fe3+,Fe2+,"},
      {"V", "|V4+ ,V3+ ,V2+ ,"},
      {"C", "|Cr3+,Cr2+,Co2+,Cu2+,|Ce3+,"},
      {"MN", "|Mn3+,Mn2+,"},
      {"MN3+", "|Mn3+,"},
      {"MN+3", ""},
      {"TB", "|Tb3+,"},
      {"XX", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ions(mag(c.request)), c.rows) << c.request;
  // Without an argument both tables whole, each under its header after an empty line.
  const Lines all = mag("");
  ASSERT_EQ(all.size(), 2u * (3u + 13u));
  EXPECT_EQ(all[0], "   ");
  EXPECT_EQ(all[1], "     ion    ec    level   g       p_calc_g     S     p_calc_S   p_exp ");
  EXPECT_EQ(all[16 + 1], "     ion    ec     level    L    S    J      g        p       gJ ");
  // Eu3+: blank g and gJ, so the line ends at its p text.
  EXPECT_EQ(all[16 + 3 + 5], "     Eu3+   4f6    7F0      3   3     0               0");
  EXPECT_TRUE(mag("MN+3").empty());
}

TEST_F(TabrixIonData, ShannonPrefixesAndMissingRadii) {
  const auto rows = [](const Lines& out) {
    return out.empty() ? 0 : static_cast<int>(out.size()) - 2;  // the header and its empty line
  };
  struct Case {
    const char* request;
    int rows;
  } cases[] = {{"PB", 12}, {"pb", 12}, {"O", 15}, {"C", 68}, {"CU+2", 4}, {"", 495}, {"MN3+", 0}, {"ZZ", 0}};
  for (const Case& c : cases) EXPECT_EQ(rows(shannon(c.request)), c.rows) << c.request;
  const Lines oh = shannon("OH");
  EXPECT_EQ(oh, (Lines{"      ion   ec     CN      SP    CR     IR ", "   ",
                       "     OH-1          II            1.180  1.320",
                       "     OH-1          III         radii not available in this build",
                       "     OH-1          IV          radii not available in this build",
                       "     OH-1          VI          radii not available in this build"}));
  const Lines all = shannon("");
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const std::string& l) { return l.find("radii not available in this build") != std::string::npos; }),
            4);
  EXPECT_EQ(shannon("RU+7").back(), "     RU+7   4d1    VI          radii not available in this build");
  // Negative radii keep their sign in the seven-character field.
  EXPECT_EQ(shannon("H+1").at(2), "     H+1    1s0    I            -0.240 -0.380");
}

TEST_F(TabrixIonData, GoldenMagFeAndShannonPb) {
  Lines out = mag("FE");
  const Lines pb = shannon("PB");
  out.insert(out.end(), pb.begin(), pb.end());
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/physdata", "mag_fe_shannon_pb.txt"));
}

TEST_F(TabrixIonData, ResetRefillsTheSameRows) {
  const Lines before = mag("CU");
  Tabrix_Start_Values::set_global_defaults();
  EXPECT_FALSE(Tabrix_Ion_Tables::magnetic_ions_filled);
  EXPECT_FALSE(Tabrix_Ion_Tables::Shannon_radii_filled);
  EXPECT_EQ(mag("CU"), before);
  EXPECT_TRUE(Tabrix_Ion_Tables::magnetic_ions_filled);
}

}  // namespace
