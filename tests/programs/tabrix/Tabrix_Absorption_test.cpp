// The absorption coefficient: mu of three compounds at the seven anode lines and of neutrons against numpy on the
// committed table and against python3-xraylib, F(000), the branches of the beam with the Mo fallback, the species
// left out (no value in the table, not identified), the refused wavelength, the listings and the messages.
#include "physdata/Tabrix_Absorption.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "tabrix_absorption_support.hpp"

namespace AB = Tabrix_Absorption;
namespace CB = Tabrix_CIF_Blocks;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace TS = Tabrix_Settings;
using tabrix_test::bar_fields;
using tabrix_test::float_numbers;
using vxtest::Lines;

namespace {

class TabrixAbsorption : public tabrix_test::AbsorptionTest {
 protected:
  TabrixAbsorption() : AbsorptionTest("tabrix_absorption_") {}
  Lines Run() {
    return Capture(6, [] { AB::absorption_calculation(); });
  }
  static int count_of(const Lines& l, const std::string& start) {
    return static_cast<int>(
        std::count_if(l.begin(), l.end(), [&start](const std::string& s) { return s.rfind(start, 0) == 0; }));
  }
  static bool has(const Lines& l, const std::string& line) { return std::find(l.begin(), l.end(), line) != l.end(); }
};

const std::vector<std::string> Anodes = {"Ag", "Mo", "Cu", "Ni", "Co", "Fe", "Cr"};

// Rock salt takes every cross section from xraylib (3 figures); anglesite's Pb and hematite's Fe rows are the
// printed 1995 values, which differ from xraylib by up to 8 % (Pb at Fe Ka).
TEST_F(TabrixAbsorption, MuAgainstTheTableAndXraylib) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/physdata/absorption_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = bar_fields(line);
    for (std::string& x : f) x = vx::rt::trim(vx::rt::adjustl(x));
    ASSERT_EQ(f.size(), 7u) << line;
    SCOPED_TRACE(line);
    Reset();
    std::vector<std::pair<std::string, float>> content;
    std::stringstream cs(f[2]);
    std::string symbol;
    float n = 0.f;
    while (cs >> symbol >> n) content.emplace_back(symbol, n);
    Content(float_numbers(f[1]), content);
    const bool neutrons = f[3].rfind("neutrons", 0) == 0;
    if (neutrons) {
      Neutrons(float_numbers(f[3].substr(8))[0]);
    } else {
      const auto k = std::find(Anodes.begin(), Anodes.end(), f[3]) - Anodes.begin();
      ASSERT_LT(k, 7);
      Anode(static_cast<int>(k) + 1);
    }
    const Lines out = Run();
    const float table = float_numbers(f[4])[0], xraylib = float_numbers(f[5])[0], third = float_numbers(f[6])[0];
    EXPECT_NEAR(mu(), table, 2e-5f * table);
    if (neutrons) {
      EXPECT_TRUE(has(out, "       neutron velocity (m/s): " + vx::rt::sformat("(f7.2)", third)));
    } else {
      EXPECT_EQ(CB::Test_Writes::CIF_block_values.F000_value, third);
      EXPECT_NEAR(mu(), xraylib, (f[0] == "rock_salt" ? 0.005f : 0.08f) * xraylib);
    }
    ++cases;
  }
  EXPECT_EQ(cases, 24);
}

// NaCl at Mo Ka as the prompt lists it: the header, F(000), one table and its report.
TEST_F(TabrixAbsorption, RockSaltListingAtMolybdenum) {
  Content({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f}, {{"NA", 4.f}, {"CL", 4.f}});
  CD::crystal_data.wavelength = 0.71f;
  Tabrix_Argument_Parsers::incident_beam();  // 0.71 lies within 0.02 A of Mo Ka1
  const Lines out = Run();
  const Lines head = {
      "   ",
      "           Absorption coefficient calculation  (mu)   ",
      "           ----------------------------------------   ",
      "                mu = Si Ni.siT                        ",
      "           with:   Ni: number of atoms i/cm3          ",
      "                  siT: Total interaction cross section",
      "   ",
      "   ",
      "     >> F000 =    112.0",
      "   ",
      "   ",
      "    > Incident beam radiation: X_rays",
      "        ----  Wavelength Ka_Mo =    0.70932 A",
      "   ",
      "   Atom      Z       nb of at.   Total cross section (barns)",
      "   ",
      "    NA          11    4.00               116.000",
      "    CL          17    4.00               677.000",
      "   ",
      "     > mu:     17.68056 cm-1",
      "                1.76806 mm-1",
  };
  ASSERT_GE(out.size(), head.size());
  EXPECT_EQ(Lines(out.begin(), out.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(count_of(out, "        ----  Wavelength"), 1);
  EXPECT_EQ(Tabrix_Element_Table::element_data_table(17).tics_anode, 677.f);  // the selected cross section
}

TEST_F(TabrixAbsorption, BranchesOfTheBeam) {
  struct Case {
    std::string name;
    std::function<void()> beam;
    int tables;             // "Wavelength Ka_" lines
    std::string first;      // the first anode listed
    bool fallback;
  };
  const std::vector<Case> cases = {
      {"no beam, no wavelength", [] {}, 7, "Ag", false},
      {"X-rays at 1.0 A",
       [] {
         Tabrix_Test_Access::beam.beam_defined = true;
         CD::crystal_data.wavelength = 1.f;
       },
       1, "Mo", true},
      {"X-rays at Cu Ka",
       [] {
         Tabrix_Test_Access::beam.beam_defined = true;
         Anode(3);
       },
       1, "Cu", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Content({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f}, {{"NA", 4.f}, {"CL", 4.f}});
    c.beam();
    const Lines out = Run();
    EXPECT_EQ(count_of(out, "        ----  Wavelength Ka_"), c.tables);
    EXPECT_EQ(count_of(out, "     > mu:"), c.tables);
    EXPECT_EQ(count_of(out, "        ----  Wavelength Ka_" + c.first), 1);
    EXPECT_EQ(has(out, "          !! Xrays cross section are not tabulated for the current wavelength (   1.00000 A)"),
              c.fallback);
    if (c.tables == 7) {
      // In table order, and mu is left at the last line's.
      std::vector<std::string> order;
      for (const std::string& l : out) {
        if (l.rfind("        ----  Wavelength Ka_", 0) == 0) order.push_back(l.substr(28, 2));
      }
      EXPECT_EQ(order, Anodes);
    }
    if (c.fallback) {
      // Mo stays selected for later commands; the wavelength is left alone.
      EXPECT_TRUE(TS::X_anode_table[1].selected);
      EXPECT_TRUE(TS::beam.X_anode_found);
      EXPECT_EQ(CD::crystal_data.wavelength, 1.f);
    }
  }
}

TEST_F(TabrixAbsorption, ElectronsAndTheSilentSwitch) {
  Content({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f}, {{"NA", 4.f}, {"CL", 4.f}});
  Tabrix_Test_Access::beam.beam_defined = Tabrix_Test_Access::beam.beam_is_electrons = true;
  Tabrix_Test_Access::beam.beam_is_X_rays = false;
  CB::Test_Writes::CIF_block_values.absorption_mu = 3.f;
  CB::Test_Writes::CIF_block_values.F000_value = 7.f;
  EXPECT_EQ(Run().size(), 7u);  // the header alone
  EXPECT_EQ(mu(), 3.f);
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.F000_value, 7.f);

  // Output off: only the fallback lines, and mu and F(000) all the same.
  Tabrix_Test_Access::beam.beam_is_electrons = false;
  Tabrix_Test_Access::beam.beam_is_X_rays = true;
  CD::crystal_data.wavelength = 1.f;
  Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = false;
  const Lines silent = Run();
  Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = true;
  ASSERT_EQ(silent.size(), 3u);
  EXPECT_EQ(silent[1], "             Molybdenum wavelength values will be used !!");
  EXPECT_NEAR(mu(), 17.68056f, 1e-4f);
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.F000_value, 112.f);
}

// A species without a value for the line, or without neutron data, or not identified, is named and left out of
// mu: never summed as -1 or 0, never read through the row an earlier formula left.
TEST_F(TabrixAbsorption, SpeciesWithoutDataAreLeftOutAndNamed) {
  namespace ET = Tabrix_Element_Table;
  // Einsteinium has no X-ray cross section, polonium no neutron values.
  Content({10.f, 10.f, 10.f, 90.f, 90.f, 90.f}, {{"NA", 4.f}, {"ES", 2.f}, {"PO", 2.f}});
  Anode(2);
  Lines out = Run();
  EXPECT_TRUE(has(out, "    ES          99    2.00               missing"));
  EXPECT_TRUE(has(out, "     !! ES: no X-ray cross section for Ka_Mo in the table, left out of mu !!"));
  ET::use_xray_data();
  const float N = 4.f / 1000.f * 1.0e24f, N2 = 2.f / 1000.f * 1.0e24f;
  EXPECT_NEAR(mu(), N * 1e-24f * ET::element_data_table(11).tics(2) + N2 * 1e-24f * ET::element_data_table(84).tics(2),
              1e-5f * mu());
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.F000_value, 4.f * 11.f + 2.f * 99.f + 2.f * 84.f);

  Neutrons(1.f);
  out = Run();
  EXPECT_TRUE(has(out, "    ES          99    2.00           missing           missing           missing           missing"));
  EXPECT_TRUE(has(out, "     !! ES: no neutron cross sections in the table, left out of mu !!"));
  EXPECT_TRUE(has(out, "     !! PO: no neutron cross sections in the table, left out of mu !!"));
  const ET::Element_Data_Record& na = ET::element_data_table(11);
  const float expected = N * 1e-24f * (12.56636f * na.bcoh * na.bcoh + na.sedinc + na.sea * 2200.f / 3952.f);
  EXPECT_NEAR(mu(), expected, 1e-5f * expected);

  // The identification stops at XX: chlorine after it has no element, whatever row the formula before gave it.
  Reset();
  Content({10.f, 10.f, 10.f, 90.f, 90.f, 90.f}, {{"NA", 4.f}, {"CL", 4.f}});
  Content({10.f, 10.f, 10.f, 90.f, 90.f, 90.f}, {{"NA", 4.f}, {"XX", 4.f}, {"CL", 4.f}});
  Anode(2);
  out = Run();
  EXPECT_TRUE(has(out, "     !! XX: element not identified, left out of mu !!"));
  EXPECT_TRUE(has(out, "     !! CL: element not identified, left out of mu !!"));
  EXPECT_TRUE(has(out, "    CL           0    4.00               missing"));
  EXPECT_NEAR(mu(), N * 1e-24f * na.tics(2), 1e-5f * mu());
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.F000_value, 44.f);
}

TEST_F(TabrixAbsorption, NeutronWavelengthNotAboveZeroIsRefused) {
  Content({3.524f, 3.524f, 3.524f, 90.f, 90.f, 90.f}, {{"NI", 4.f}});
  for (float w : {0.f, -1.5f}) {
    Neutrons(w);
    CB::Test_Writes::CIF_block_values.absorption_mu = 5.f;
    Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = false;
    const Lines out = Run();
    Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = true;
    EXPECT_EQ(out, Lines({"    !! The neutron wavelength has to be greater than 0 for the absorption coefficient (WAVE) !!"}));
    EXPECT_EQ(mu(), 5.f);
  }
}

// Nickel at 1.798 A (v = 2198.00 m/s) as listed, and deuterium's rows: index 201 for neutrons, Z = 1 for X-rays.
TEST_F(TabrixAbsorption, NeutronListingAndDeuterium) {
  Content({3.524f, 3.524f, 3.524f, 90.f, 90.f, 90.f}, {{"NI", 4.f}});
  Neutrons(1.798f);
  const Lines out = Run();
  const Lines expected = {
      "   ",
      "    > Incident beam radiation: neutrons",
      "               Wavelength (A):   1.798000",
      "       neutron velocity (m/s): 2198.00",
      "   ",
      "   Atom   num. at.   nb of atoms     coh_scat.     inc_scat.      abs. (2200m/s)              abs. ",
      "   ",
      "    NI          28    4.00            13.332             5.200             4.490             4.494",
      "   ",
      "     > mu:      2.10458 cm-1",
      "                0.21046 mm-1",
  };
  ASSERT_GE(out.size(), 7 + expected.size());
  EXPECT_EQ(Lines(out.begin() + 7, out.begin() + 7 + static_cast<long>(expected.size())), expected);

  Content({4.5f, 7.8f, 7.3f, 90.f, 90.f, 90.f}, {{"D", 8.f}, {"O", 4.f}});
  EXPECT_EQ(count_of(Run(), "    D          201    8.00"), 1);
  Reset();
  Content({4.5f, 7.8f, 7.3f, 90.f, 90.f, 90.f}, {{"D", 8.f}, {"O", 4.f}});
  Anode(3);
  const Lines x = Run();
  EXPECT_EQ(count_of(x, "    D            1    8.00"), 1);
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.F000_value, 8.f + 32.f);
}

TEST_F(TabrixAbsorption, NoSpeciesGivesZeros) {
  Content({5.f, 5.f, 5.f, 90.f, 90.f, 90.f}, {});
  Anode(3);
  CB::Test_Writes::CIF_block_values.absorption_mu = 9.f;
  const Lines out = Run();
  EXPECT_EQ(mu(), 0.f);
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.F000_value, 0.f);
  EXPECT_TRUE(has(out, "     >> F000 =      0.0"));
  Neutrons(1.f);
  CB::Test_Writes::CIF_block_values.absorption_mu = 9.f;
  Run();
  EXPECT_EQ(mu(), 0.f);
}

TEST_F(TabrixAbsorption, RoutineAsksForCellAndWavelength) {
  const Lines no_cell = Capture(6, [] { AB::absorption_routine(); });
  EXPECT_EQ(no_cell, Lines({"   Cell parameters are mandatory for a absorption coefficient calculation. Please enter "
                            "CELL keyword to input cell parameters.",
                            "   "}));
  tabrix_test::set_cell_parameters(std::vector<float>{5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f});
  const Lines no_wave = Capture(6, [] { AB::absorption_routine(); });
  EXPECT_EQ(no_wave, Lines({"   Wavelength value of incident beam is mandatory for a absorption coefficient calculation. "
                            "Please enter WAVE keyword to input incident wavelength.",
                            "   "}));
  // With both, the species are identified and counted before the calculation.
  Capture(6, [] { Tabrix_Cell::volume_calculation("no_out"); });
  CD::crystal_data.species = {{"NA", 0.f, 4.f}, {"CL", 0.f, 4.f}};
  Anode(2);
  Capture(6, [] { AB::absorption_routine(); });
  EXPECT_NEAR(mu(), 17.68056f, 1e-4f);
}

}  // namespace
