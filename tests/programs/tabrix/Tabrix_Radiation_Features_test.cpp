// The calculator's radiation reports: the derived quantities of each beam with the program's constants against numpy,
// the beam names, the diffractometer block, the anode table with its selection, and the output switch.
#include "physdata/Tabrix_Radiation_Features.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"

namespace RF = Tabrix_Radiation_Features;
namespace TS = Tabrix_Settings;
using vxtest::Lines;

namespace {

// Each report reads the wavelength, beam, device, anode table and output switch from global
// settings. The fixture restores the start values, then gives the wavelength 1.5406 that the
// expected listings are worked out for; tests alter one setting at a time and compare the captured
// lines.
class TabrixRadiationFeaturesTest : public vxtest::UnitListingTest {
 protected:
  TabrixRadiationFeaturesTest() : UnitListingTest("tabrix_radiation_features_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Shell::reset_shell();
    // Set after the defaults and the shell reset, so that neither can replace it.
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = 1.5406f;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
  }
  void TearDown() override {
    // The tests change the beam, the device texts, the anode selection and the output switch, so
    // the start values are set once more for whatever runs next in the same program.
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // Starts from a fresh Beam_State so that no flag of the case before survives. The flags follow
  // the exact lower-case text: one of the three names raises one flag, any other text none.
  static void Beam(bool defined, const std::string& text) {
    Tabrix_Test_Access::beam = TS::Beam_State{};
    Tabrix_Test_Access::beam.beam_defined = defined;
    Tabrix_Test_Access::beam.beam_text = text;
    Tabrix_Test_Access::beam.beam_is_neutrons = text == "neutrons";
    Tabrix_Test_Access::beam.beam_is_electrons = text == "electrons";
    Tabrix_Test_Access::beam.beam_is_X_rays = text == "x-rays";
  }
};

// v = 3.956/l, E = (9.045/l)^2, T = (30.81/l)^2, k = 2pi/l, Ex = 12.398/l for l = 1.5406, by numpy in float32.
const Lines Unknown_Beam = {
    "   ",
    "    > WAVELENGTH (A):   1.54060",
    "            . wave vector         [2pi/lambda]        :    4.07840 A-1",
    "            . neutron velocity    [3.956/lambda]      :    2.56783 Km/s",
    "            . neutron energy      [(9.045/lambda)**2] :   34.46969 meV",
    "            . neutron temperature [(30.81/lambda)**2] :  399.94812 K",
    "            . X-rays energy       [12.398/lambda]     :    8.04751 KeV",
    "   "};
// Same values as for the unknown beam, such as 3.956 / 1.5406 = 2.56783, but the wave vector comes
// last, under its own label, and the X-ray energy is left out.
const Lines Neutrons = {
    "   ",
    "    > WAVELENGTH (A):   1.54060",
    "            . neutron velocity    [3.956/lambda]      :    2.56783 Km/s",
    "            . neutron energy      [(9.045/lambda)**2] :   34.46969 meV",
    "            . neutron temperature [(30.81/lambda)**2] :  399.94812 K",
    "            . neutron wave vector [2pi/lambda]        :    4.07840 A-1",
    "   "};
// Expected for electrons as well as X-rays: both get the 12.398 / lambda energy line.
const Lines X_Rays = {
    "   ",
    "    > WAVELENGTH (A):   1.54060",
    "            . X-rays energy      [12.398/lambda]      :    8.04751 KeV",
    "            . X-rays wave vector [2pi/lambda]         :    4.07840 A-1",
    "   "};

TEST_F(TabrixRadiationFeaturesTest, EachBeamGivesItsLinesAndTheBeamWriterNamesIt) {
  struct Case {
    bool defined;
    const char* text;
    const Lines* lines;
    const char* name;
  };
  // The first case has the text and the flag of X-rays but an undefined beam: it is named X-rays,
  // yet gets the full list. So beam_defined, not the name, decides between the full and the
  // selected lines.
  for (const Case& c : {Case{false, "x-rays", &Unknown_Beam, "X-rays"}, Case{true, "neutrons", &Neutrons, "neutrons"},
                        Case{true, "x-rays", &X_Rays, "X-rays"}, Case{true, "electrons", &X_Rays, "electrons"}}) {
    Beam(c.defined, c.text);
    EXPECT_EQ(Capture(6, [] { RF::write_wave_features(); }), *c.lines) << c.text;
    // The beam writer puts two lines of its own before the same listing that write_wave_features
    // gives alone.
    Lines beam = {"   ", std::string("   > Incident radiation beam : ").append(c.name)};
    beam.insert(beam.end(), c.lines->begin(), c.lines->end());
    EXPECT_EQ(Capture(6, [] { RF::write_beam_features(); }), beam) << c.text;
  }
}

TEST_F(TabrixRadiationFeaturesTest, AWavelengthOfZeroOrLessHasNoDerivedValues) {
  for (const float lambda : {0.f, -1.f}) {
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = lambda;
    const Lines l = Capture(6, [] { RF::write_beam_features(); });
    // Stops this test before l[4] is read from a shorter listing. The message is at index 4
    // because the two beam lines and the first two lines of the wave listing come before it.
    ASSERT_EQ(l.size(), 6u) << lambda;
    EXPECT_EQ(l[4], "    !! No wavelength features for a wavelength of 0 or less !!");
    // Dividing by a wavelength of 0 would give infinite values; no line may show one.
    for (const std::string& s : l) EXPECT_EQ(s.find("Infinity"), std::string::npos) << s;
  }
}

TEST_F(TabrixRadiationFeaturesTest, DiffractometerAndLaboratoryWhenGiven) {
  const Lines wavelength = {"   ", "    > WAVELENGTH (A):   1.54060", "   "};
  // With the default texts neither device line appears, only the wavelength.
  EXPECT_EQ(Capture(6, [] { RF::write_device_features(); }), wavelength);  // both "?" by default
  // The three trailing blanks are deliberate: the expected line ends at "Bruker", so the writer
  // must trim the text.
  Tabrix_Test_Access::device.DEVICE_diffractometer = "APEXII AXS Bruker   ";
  Tabrix_Test_Access::device.DEVICE_lab = "Crystallography lab";
  Lines both = {"   ", "    > DIFFRACTOMETER: APEXII AXS Bruker", "   ", "    > Laboratory    : Crystallography lab"};
  both.insert(both.end(), wavelength.begin(), wavelength.end());
  EXPECT_EQ(Capture(6, [] { RF::write_device_features(); }), both);
}

TEST_F(TabrixRadiationFeaturesTest, AnodeTableWithItsSelection) {
  const Lines head = {"   ", "    >> Main Xrays wavelength (A):", "   ",
                      "               Ka1         Ka2        <Ka>       <Kb1>", "   "};
  Lines all = Capture(6, [] { RF::write_xrays_wavelength(); });
  // Five heading lines, seven anode rows at indexes 5 to 11, from Ag to Cr, and one closing line.
  ASSERT_EQ(all.size(), head.size() + 8);
  EXPECT_EQ(Lines(all.begin(), all.begin() + 5), head);
  EXPECT_EQ(all[5], "    Ag     0.55942     0.56380     0.56088     0.49710");
  EXPECT_EQ(all[11], "    Cr     2.28975     2.29365     2.29105     2.08491");
  // X_WAVE CU: the Cu row alone, <Ka> = (2 x 1.5406 + 1.5444) / 3.
  for (TS::Anode_Row& row : Tabrix_Test_Access::X_anode_table) row.listed = row.symbol == "Cu";
  Lines cu = head;
  cu.push_back("    Cu     1.54060     1.54440     1.54187     1.39220");
  cu.push_back("   ");
  EXPECT_EQ(Capture(6, [] { RF::write_xrays_wavelength(); }), cu);
  // The output switch silences the other three writers, never the anode table.
  Tabrix_Test_Access::switches.results_output = false;
  Beam(true, "neutrons");
  // All three run inside one capture, so an empty result shows that each of them stayed silent.
  EXPECT_TRUE(Capture(6, [] {
                RF::write_wave_features();
                RF::write_beam_features();
                RF::write_device_features();
              }).empty());
  // The Cu selection made above still holds, so the table is the same with the switch off.
  EXPECT_EQ(Capture(6, [] { RF::write_xrays_wavelength(); }), cu);
}

}  // namespace
