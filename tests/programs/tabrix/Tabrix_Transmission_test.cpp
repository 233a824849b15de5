// The transmission report: mu in both units, the mean radius, the expected transmissions, the SADABS note and
// factor, the table of TRANSMISSION distances, the sources and the CIF items in their order.
#include "physdata/Tabrix_Transmission.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "tabrix_absorption_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace TR = Tabrix_Transmission;
namespace CB = Tabrix_CIF_Blocks;
using vxtest::Lines;

namespace {

class TabrixTransmission : public tabrix_test::AbsorptionTest {
 protected:
  TabrixTransmission() : AbsorptionTest("tabrix_transmission_") {}
  static void Mu(float mu_cm) { CB::Test_Writes::CIF_block_values.absorption_mu = mu_cm; }
  Lines Report(const std::string& origin) {
    return Capture(6, [&origin] { TR::write_mu(origin); });
  }
  void Import(const std::string& text) { std::ofstream(dir_ / "import.cif") << text; }
  // What the report appended to a fresh tabrix.cif after "data_tabrix" and its empty line.
  Lines CIF(const std::string& origin) {
    Request("ACTA");
    Capture(6, [] { Tabrix_CIF_Output::open_CIF_result_file(); });
    Capture(6, [&origin] { TR::write_mu(origin); });
    Tabrix_CIF_Output::close_CIF_result_file();
    Lines all = File("tabrix.cif");
    const auto data = std::find(all.begin(), all.end(), "data_tabrix");
    return Lines(data + 2, all.end());
  }
};

// The transmissions through 0.3, 0.1 and 0.2 mm at mu = 10 cm-1, checked against exp(-1 x).
TEST_F(TabrixTransmission, MuRadiusTransmissionsTableAndSources) {
  Mu(10.f);
  Size(0.1f, 0.2f, 0.3f);
  Tabrix_Value_Requests::Test_Writes::value_requests.transmission_values = {0.2f};
  const Lines expected = {
      "   ",
      "     > mu:     10.00000 cm-1",
      "                1.00000 mm-1",
      "   ",
      "     > <R>   :    0.11273 mm",
      "     > mu*<R>:    0.11273",
      "   ",
      "   ",
      "      . Min of transmission (for x =   0.3000 mm) =     0.7408",
      "      . Max of transmission (for x =   0.1000 mm) =     0.9048",
      "   ",
      "        dimension (mm)             transmission coefficient",
      "             0.2000                        0.8187",
      "   ",
      "   ",
      "    Xrays total interaction cross sections values (in barns) are extracted from: ",
      "      Crystallographic Internationales Tables vol.C  1995, p.193-199 ",
      "   ",
  };
  EXPECT_EQ(Report("yes"), expected);
  EXPECT_NEAR(CB::Test_Writes::CIF_block_values.transmission_min, std::exp(-0.3), 1e-6);
  EXPECT_NEAR(CB::Test_Writes::CIF_block_values.transmission_max, std::exp(-0.1), 1e-6);
  EXPECT_NEAR(TR::calcul_transmission(1.f, 0.2f), std::exp(-0.2), 1e-7);

  // "no" leaves out the sources; a radius of 0.001 mm or less the radius lines, not the transmissions.
  Size(0.001f, 0.001f, 0.001f);
  Tabrix_Value_Requests::Test_Writes::value_requests.transmission_values.clear();
  const Lines small = Report("no");
  EXPECT_EQ(small, Lines({"   ", "     > mu:     10.00000 cm-1", "                1.00000 mm-1", "   ",
                          "      . Min of transmission (for x =   0.0010 mm) =     0.9990",
                          "      . Max of transmission (for x =   0.0010 mm) =     0.9990"}));
}

TEST_F(TabrixTransmission, SourcesFollowTheBeamAndTheArgument) {
  Mu(2.f);
  struct Case {
    bool neutrons;
    std::string origin;
    std::string source;  // the first source line, empty for none
  };
  const std::vector<Case> cases = {
      {false, "yes", "    Xrays total interaction cross sections values (in barns) are extracted from: "},
      {true, "yes  ", "    Neutron cross-sections values (in barns) are extracted from:"},
      {true, "no", ""},
      {false, "yes please", ""},
  };
  for (const Case& c : cases) {
    Tabrix_Test_Access::beam.beam_is_X_rays = !c.neutrons;
    Tabrix_Test_Access::beam.beam_is_neutrons = c.neutrons;
    const Lines out = Report(c.origin);
    if (c.source.empty()) {
      EXPECT_EQ(out.size(), 3u) << c.origin;
    } else {
      ASSERT_EQ(out.size(), 7u) << c.origin;
      EXPECT_EQ(out[4], c.source) << c.origin;
      if (c.neutrons) {
        EXPECT_NE(out[5].find("Neutron News 3 (1992) 26-37"), std::string::npos);
      }
    }
  }
}

TEST_F(TabrixTransmission, WithoutSizeNothingOfTheCrystal) {
  Mu(10.f);
  CB::Test_Writes::CIF_block_values.transmission_min = 0.25f;
  CB::Test_Writes::CIF_block_values.transmission_max = 0.5f;
  const Lines cif = CIF("no");
  // Only the absorption block: no SADABS, T_min or T_max items, and the transmissions as they were.
  EXPECT_EQ(std::count_if(cif.begin(), cif.end(), [](const std::string& l) { return l.find("_exptl_") == 0; }), 1);
  EXPECT_NE(std::find(cif.begin(), cif.end(), "_exptl_absorpt_coefficient_mu" + std::string(25, ' ') + "  1.000"), cif.end());
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.transmission_min, 0.25f);
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.transmission_max, 0.5f);
}

// ACTA with REF_APEX: the absorption block, the SADABS block, T_min and T_max in that order, and on the screen the
// note with the factor SADABS gave.
TEST_F(TabrixTransmission, ActaWithApexWritesItsBlocksInOrder) {
  Mu(10.f);
  Size(0.1f, 0.2f, 0.3f);
  Request("REF_APEX");
  Import("data_import\n  # Ratio of minimum to maximum apparent transmission: 0.810000\n");
  const Lines cif = CIF("yes");
  const auto at = [&cif](const std::string& start) {
    const auto i = std::find_if(cif.begin(), cif.end(), [&start](const std::string& l) { return l.find(start) == 0; });
    return i == cif.end() ? -1 : static_cast<int>(i - cif.begin());
  };
  const int mu = at("_exptl_absorpt_coefficient_mu"), type = at("_exptl_absorpt_correction_type");
  const int tmin = at("_exptl_absorpt_correction_T_min"), tmax = at("_exptl_absorpt_correction_T_max");
  ASSERT_GE(mu, 0);
  EXPECT_LT(mu, type);
  EXPECT_LT(type, tmin);
  EXPECT_LT(tmin, tmax);
  EXPECT_EQ(cif[static_cast<std::size_t>(tmin)], "_exptl_absorpt_correction_T_min" + std::string(23, ' ') + "  0.741");
  EXPECT_EQ(cif[static_cast<std::size_t>(tmax)], "_exptl_absorpt_correction_T_max" + std::string(23, ' ') + "  0.905");

  // The screen of the same report, without the CIF file this time.
  CB::Test_Writes::CIF_block_values.sadabs_ratio = -999.f;
  const Lines out = Report("no");
  const Lines note = {"   ",
                      "     Tmax and Tmin values correspond to EXPECTED values calculated from crystal size.",
                      "     If SADABS program has been used for absorption correction, it provided one ",
                      "     'relative-correction-factor'. In such a case, Tmax should be given as",
                      "     Tmax_expected and Tmin = Tmax * 'relative-correction-factor'",
                      "      Tmin = Tmax *   0.8100 =   0.7329",
                      "   "};
  ASSERT_GE(out.size(), note.size());
  EXPECT_EQ(Lines(out.end() - static_cast<long>(note.size()), out.end()), note);
  // Outside archive mode the minimum stays the one of the crystal size.
  EXPECT_NEAR(CB::Test_Writes::CIF_block_values.transmission_min, std::exp(-0.3), 1e-6);
}

// The archive run: T_min = 0.85 T_max from SADABS's factor, and none of the mu and transmission lines.
TEST_F(TabrixTransmission, ArchiveModeTakesTheSadabsFactor) {
  Mu(10.f);
  Size(0.1f, 0.2f, 0.3f);
  Import("# Ratio of minimum to maximum apparent transmission: 0.85\n");
  Tabrix_Test_Access::switches.CREATE_ARCHIVE = true;
  const Lines out = Report("no");
  EXPECT_TRUE(out.empty()) << out.front();
  const CB::CIF_Block_Values& v = CB::Test_Writes::CIF_block_values;
  EXPECT_NEAR(v.transmission_max, std::exp(-0.1), 1e-6);
  EXPECT_FLOAT_EQ(v.transmission_min, 0.85f * v.transmission_max);

  // Without a factor the minimum of the crystal size stays.
  std::filesystem::remove(dir_ / "import.cif");
  CB::Test_Writes::CIF_block_values.sadabs_ratio = -999.f;
  const Lines missing = Report("no");
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "   >>> import.cif does not exist !"), 2);
  EXPECT_NEAR(v.transmission_min, std::exp(-0.3), 1e-6);
}

}  // namespace
