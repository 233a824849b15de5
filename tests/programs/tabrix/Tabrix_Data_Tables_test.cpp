// The DATA_* listings: the neutron table's rows, the resonant listing of a nuclide with its wavelengths, the plot
// files of each kind (the missing-value marks left out of the points and ranges), the plot step's warning once per
// row of files, the refusal for the radii this build lacks, and the three-pattern file of a nuclide.
#include "physdata/Tabrix_Data_Tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "services/Tabrix_Screen.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "tables/Tabrix_Resonant_Table.hpp"
#include "tabrix_request_support.hpp"
#include "tabrix_text_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

using tabrix_test::count_containing;
using vxtest::Lines;
namespace DT = Tabrix_Data_Tables;
namespace RK = Tabrix_Request_Keywords;

namespace {

// Drives the data listings as a typed request would: the keyword line is parsed first, which
// leaves the options in shared state, and write_data then lists the requested kind. Screen lines
// come back from the capture of unit 6, plot files are read from the test's folder. Expected
// values are literal lines, a fixture file swept point by point, or counts taken from the element
// table itself.
class TabrixDataTables : public vxtest::RequestDataFolderTest {
 protected:
  TabrixDataTables() : RequestDataFolderTest("tabrix_data_tables_") {}
  void SetUp() override {
    RequestDataFolderTest::SetUp();
    // With no plot program set, the plot step prints its not-installed warning on any machine, and
    // the tests can count it.
    Tabrix_Test_Access::settings.Plotvane_exe.clear();
  }
  // The keyword line read as the prompt reads it, then the listing of the kind.
  Lines data(const std::string& keyword, const std::string& arguments, const std::string& kind) {
    return Capture(6, [&] {
      // This must come before write_data, because the nuclide and the PLOT options reach the
      // listing through the request and not through its argument.
      Tabrix_Request_Dispatch::take_request_keyword(keyword, Tabrix_Line_Parser::cut_line(keyword + " " + arguments), false);
      DT::write_data(kind);
    });
  }
  Lines file(const std::string& name) { return vxtest::ReadLines((dir_ / name).string()); }
  // The data lines of a plot file (after each "DATA" line up to the next comment).
  static int points(const Lines& plot) {
    // Everything that is neither empty nor a comment counts, over the whole file: three patterns
    // of 100 points give 300.
    return static_cast<int>(std::count_if(plot.begin(), plot.end(), [](const std::string& l) { return !l.empty() && l[0] != '#'; }));
  }
};

TEST_F(TabrixDataTables, NeutronTableAndItsPlots) {
  const Lines out = data("DATA_NEUTRONS", "", "neutrons");
  // Four heading lines, then a row for each of the 96 elements, so element n stands at index n +
  // 3.
  ASSERT_EQ(out.size(), 4u + 96u);
  EXPECT_EQ(out[0], "       Element        coherent scattering length (10-12 cm)");
  EXPECT_EQ(out[3], "   ");
  EXPECT_EQ(out[4], "      1     H                    -0.37390       80.26000        0.33260");
  EXPECT_EQ(out[99].substr(0, 17), "     96     CM   ");
  // Without PLOT the listing leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "neutrons_bcoh.pgf"));
  // With PLOT, the three files and one warning for the row of them.
  const Lines plotted = data("DATA_NEUTRONS", "PLOT", "neutrons");
  EXPECT_EQ(count_containing(plotted, " Warning: Plotvane is not installed"), 1);
  for (const char* f : {"neutrons_bcoh.pgf", "neutrons_sedinc.pgf", "neutrons_sea.pgf"}) {
    const Lines plot = file(f);
    ASSERT_FALSE(plot.empty()) << f;
    // The closing line shows that the file was written through to its end.
    EXPECT_EQ(plot.back(), "# END OF FILE") << f;
    // Elements without neutron data (all three values 0) are no points.
    EXPECT_EQ(count_containing(plot, "PM: "), 0) << f;
    EXPECT_GT(points(plot), 80) << f;
  }
}

TEST_F(TabrixDataTables, ResonantNuclideListing) {
  // Gd_157 and Sm_nat together: the earlier one in the list, Sm_nat.
  Lines out = data("DATA_NEUTRONS", "GD_157 SM_NAT", "neutrons_RE");
  EXPECT_EQ(out[0], "       Element : Sm_nat");
  EXPECT_EQ(out[6], "       1     0.010     2.860     0.124    -0.116     0.170");
  out = data("DATA_NEUTRONS", "GD_157", "neutrons_RE");
  // Six heading lines come before the points, so point n stands at index n + 5.
  ASSERT_EQ(out.size(), 6u + 100u);
  EXPECT_EQ(out[2], "         b : neutrons scattering length (10^-12cm)");
  EXPECT_EQ(out[4], "              E(ev)     l(A)     Re(b)     Im(b)       |b|");
  // At 0.001 eV the wavelength is 9.045 / sqrt(1) = 9.045, and here |b| agrees with its parts:
  // sqrt(2.436^2 + 5.467^2) = 5.985.
  EXPECT_EQ(out[6], "       1     0.001     9.045    -2.436    -5.467     5.985");
  EXPECT_EQ(out.back().substr(0, 18), "     100     0.500");
  // The stored |b| of Sm_149's point 23, scaled.
  out = data("DATA_NEUTRONS", "SM_149", "neutrons_RE");
  // The parts alone would give sqrt(2.073^2 + 0.347^2) = 2.102, so 2.111 shows that the table's
  // own modulus is printed and not recomputed.
  EXPECT_EQ(out[6 + 22], "      23     0.230     0.596     2.073    -0.347     2.111");
  // These two have 11 points from 0.050 to 0.550 eV instead of 100, so the listing must take its
  // length from the nuclide.
  for (const char* key : {"DY_164", "YB_174"}) {
    out = data("DATA_NEUTRONS", key, "neutrons_RE");
    EXPECT_EQ(out.size(), 6u + 11u) << key;
    // The point number ends at column 8 and the energy takes the next ten, two blanks and eight
    // for the value.
    EXPECT_EQ(out[6].substr(8, 10), "     0.050") << key;
    EXPECT_EQ(out.back().substr(8, 10), "     0.550") << key;
  }
  // 9.045 / sqrt(25.3) = 1.798.
  EXPECT_EQ(vx::rt::sformat("(f8.3)", DT::RE_wavelength(0.0253f)), "   1.798");
}

// Every listed point of the 14 nuclides against the fixture, the wavelength 9.045 / sqrt(1000 E) beside it.
TEST_F(TabrixDataTables, ResonantListingsSweptWhole) {
  // Expected rows are grouped by nuclide name, in file order, before any listing is made.
  std::map<std::string, Lines> expected;
  for (const std::string& l : vxtest::ReadLines(std::string(VX_TEST_DATA_DIR) + "/tabrix/physdata/resonant_periodictable.txt")) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::string name;
    int j = 0;
    double E = 0, re = 0, im = 0, mod = 0;
    in >> name >> j >> E >> re >> im >> mod;
    // The fixture's lengths are ten times the listing's unit of 10^-12 cm, hence the factor 0.1;
    // the modulus is read from the file, not derived from the parts.
    expected[name].push_back(vx::rt::sformat("(2x,i4,5(2x,f8.3))", j, static_cast<float>(E),
                                             static_cast<float>(9.045 / std::sqrt(1000.0 * E)), static_cast<float>(0.1 * re),
                                             static_cast<float>(0.1 * im), static_cast<float>(0.1 * mod)));
  }
  int total = 0;
  for (const Tabrix_Resonant_Table::RE_Nuclide& n : Tabrix_Resonant_Table::RE_nuclide_directory) {
    // The directory's key is what the keyword line accepts, such as GD_157, while the fixture is
    // looked up by the display name, Gd_157.
    const Lines out = data("DATA_NEUTRONS", std::string(n.key), "neutrons_RE");
    // A name the fixture lacks yields an empty list here, and the size check then fails for a
    // nuclide that lists points.
    const Lines& e = expected[std::string(n.name)];
    ASSERT_EQ(out.size(), 6u + e.size()) << n.name;
    for (std::size_t i = 0; i < e.size(); ++i) EXPECT_EQ(out[6 + i], "  " + e[i]) << n.name << " " << i + 1;
    total += static_cast<int>(e.size());
  }
  // The total catches a nuclide dropped from the directory, which the loop alone would pass over
  // in silence.
  EXPECT_EQ(total, 748);
}

TEST_F(TabrixDataTables, ResonantPlotFiles) {
  Lines out = data("DATA_NEUTRONS", "GD_157 PLOT", "neutrons_RE");
  EXPECT_EQ(count_containing(out, " Warning: Plotvane is not installed"), 1);
  // PLOT writes modulus, real and imaginary part to separate files; PLOT_ALL below puts the three
  // into one file without a suffix.
  for (const char* f : {"neutrons_Gd_157_mod.pgf", "neutrons_Gd_157_Re.pgf", "neutrons_Gd_157_Im.pgf"}) {
    const Lines plot = file(f);
    EXPECT_EQ(points(plot), 100) << f;
    EXPECT_EQ(count_containing(plot, "# MAIN LEGEND TEXT: Neutron coherent scattering length for Gd_157"), 1) << f;
  }
  // A data line carries its own label text, with energy, wavelength and length at that point.
  EXPECT_EQ(count_containing(file("neutrons_Gd_157_mod.pgf"), "E(ev)=    0.001, l(A)=    9.045, b=    5.985 10^-12cm"), 1);
  out = data("DATA_NEUTRONS", "GD_157 PLOT_ALL", "neutrons_RE_ALL");
  const Lines all = file("neutrons_Gd_157.pgf");
  ASSERT_GT(all.size(), 20u);
  EXPECT_EQ(all[0], "# .PGF (Plotvane Graphics file) created by TABRIX:");
  EXPECT_EQ(all[5], "# MAIN LEGEND TEXT: Neutron coherent scattering length for Gd_157");
  EXPECT_EQ(all[7], "# Y LEGEND TEXT   : b (10^-12 cm) [Re, Im, Mod]");
  // One Y range serves the three patterns; it starts below zero because the real and imaginary
  // parts can be negative.
  EXPECT_EQ(all[8], "#   YMIN YMAX     :         -7.23500         7.29700");
  EXPECT_EQ(all[9], "# NUMBER OF PATTERNS: 3");
  EXPECT_EQ(all[10], std::string("#").append(80, '-'));
  EXPECT_EQ(all[11], "# >>>>>>>> PATTERN #:      1");
  EXPECT_EQ(all[12], "#             TITLE : Re_b = f(energy)");
  EXPECT_EQ(all[13], "#  NUMBER OF POINTS :      100");
  // The real part comes first, so the first point of the file repeats the -2.436 of the listing.
  EXPECT_EQ(all[18], "  0.001000        -2.43600     E(ev)=    0.001, l(A)=    9.045, Re(b)=   -2.436 10^-12cm");
  EXPECT_EQ(points(all), 300);
  EXPECT_EQ(count_containing(all, "#             TITLE : Mod(b) = f(energy)"), 1);
  EXPECT_EQ(all.back(), "# END OF FILE");
}

TEST_F(TabrixDataTables, XrayTablesAndFilesLeaveTheMissingMarksOut) {
  Lines out = data("DATA_XRAYS", "PLOT", "xrays");
  EXPECT_EQ(out[0], "                      total interaction cross section (in barns)");
  // The heading holds a tab between Ni and Co; replacing it with blanks would break the
  // comparison.
  EXPECT_EQ(out[1], "       Element               Ag             Mo             Cu             Ni\t   Co             Fe             Cr");
  // The two tables are plotted apart, one file each, so the warning comes twice; the three neutron
  // files went out together and gave one.
  EXPECT_EQ(count_containing(out, " Warning: Plotvane is not installed"), 2);
  EXPECT_EQ(count_containing(out, "                      Mass attenuation coefficient (cm2/g)"), 1);
  for (const char* f : {"X_rays_tics.pgf", "X_rays_mac.pgf"}) {
    const Lines plot = file(f);
    ASSERT_GT(plot.size(), 10u) << f;
    EXPECT_EQ(plot[1], "# X LEGEND TEXT   : Atomic number") << f;
    EXPECT_EQ(plot[3], "#   XMIN XMAX     :    0.00  96.10") << f;
    EXPECT_EQ(plot[5], "# NUMBER OF PATTERNS:      7") << f;
    EXPECT_EQ(count_containing(plot, "# >>>>>>>> PATTERN #:"), 7) << f;
    // A missing value is marked -1 in the table and must not reach the file as a point.
    EXPECT_EQ(count_containing(plot, "-1.00000"), 0) << f;
    // The Cr range holds only tabulated values: its minimum is positive.
    EXPECT_GT(std::stof(plot[4].substr(20, 16)), 0.f) << f;
  }
  EXPECT_EQ(file("X_rays_mac.pgf")[0], "# MAIN LEGEND TEXT: Mass attenuation coefficient");
}

TEST_F(TabrixDataTables, RadiiThisBuildLacksAreRefusedAndLeftOut) {
  const Lines out = data("DATA_ATOMIC_RADIUS", "PLOT", "radius");
  EXPECT_EQ(out[0], "       Element        atomic radius");
  EXPECT_EQ(out[2], "      1     H                     0.78000");
  int rows = 0, known = 0;
  Tabrix_Element_Table::use_element_properties();
  // The expected number is counted from the table, each comparison adding 0 or 1, so the test
  // follows the table if radii are added.
  for (int i = 1; i <= 96; ++i) known += Tabrix_Element_Table::element_data_table(i).radius > 0.f;
  // An element row has its number ending at column 7, five blanks and then the symbol. The length
  // test comes first so that substr and l[12] stay inside the line.
  for (const std::string& l : out) rows += l.size() > 30 && l.substr(7, 5) == "     " && l[12] != ' ';
  EXPECT_EQ(rows, known);
  EXPECT_EQ(count_containing(out, " => Not available in this build: the atomic radius of He") , 0);
  // One line gathers the elements whose radius is lacking, instead of a line for each.
  EXPECT_EQ(count_containing(out, " => Not available in this build: the atomic radius of Be, B, "), 1);
  // The refusal also raises this shared flag, beside the printed line.
  EXPECT_TRUE(Tabrix_Screen::path_refused);
  EXPECT_EQ(points(file("atomic_radius.pgf")), known);
  // The density and weight plots: rows without a value are no points.
  data("DATA_ATOMIC_DENSITY", "PLOT", "density");
  EXPECT_EQ(count_containing(file("atomic_density.pgf"), "AT  : "), 0);
  data("DATA_ATOMIC_WEIGHT", "PLOT", "weight");
  EXPECT_EQ(points(file("atomic_weight.pgf")), 96);
  // Another kind does the preparation only.
  EXPECT_TRUE(data("DATA_ATOMIC_WEIGHT", "", "other").empty());
}

}  // namespace
