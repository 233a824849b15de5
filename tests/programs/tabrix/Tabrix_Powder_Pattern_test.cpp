// The calculator's simulated powder pattern: points and headers, the sum against numpy with and without size
// broadening, floor widths, the stops that leave no file, a file that cannot be written, and the file names.
#include "physdata/Tabrix_Powder_Pattern.hpp"
#include "readers/Tabrix_Input_Files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "support/listing_support.hpp"
#include "tabrix_physdata_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace PP = Tabrix_Powder_Pattern;
namespace RU = ORVL_Reflection_Utilities;
using vxtest::Lines;
namespace fs = std::filesystem;

namespace {

// Feeds hand-made peaks to create_diffraction_pattern and checks its screen lines and the XY and
// PRF files it writes. Make() builds the reflection list with its positions and intensities,
// Pattern() runs the calculation and captures the screen, and Points() reads the XY file back.
// Step, widths and scale come from the global pattern_profile table, row 0 for X-rays and row 1
// for neutrons, so a test changes its row before calling Pattern(). The files have relative names
// and land in the current folder.
struct Peaks {
  RU::Reflection_List list;
  std::vector<float> two_theta, intensity;
};

// The list counts from 1 and the two vectors from 0, so Ref(k) belongs to two_theta[k - 1]. The
// index H is k as well: the third peak is (3 0 0), which makes it easy to find in the PRF file.
Peaks Make(const std::vector<std::pair<float, float>>& peaks) {
  Peaks p;
  RU::Allocate_Reflection_List(p.list, static_cast<int>(peaks.size()));
  int k = 1;
  for (const auto& [position, value] : peaks) {
    p.list.Ref(k).H = vx::rt::V3<int>{k, 0, 0};
    ++k;
    p.two_theta.push_back(position);
    p.intensity.push_back(value);
  }
  return p;
}

// The point lines of an XY file: x and Y.
std::vector<std::pair<double, double>> Points(const std::string& name) {
  std::vector<std::pair<double, double>> v;
  for (const std::string& l : vxtest::ReadLines(name)) {
    // Header lines begin with an exclamation mark; leaving them out makes the size of the result
    // the number of points.
    if (l.empty() || l[0] == '!') continue;
    std::istringstream in(l);
    double x = 0., y = 0.;
    in >> x >> y;
    v.emplace_back(x, y);
  }
  return v;
}

// A file that cannot be opened gives an empty list, which the caller's size check then reports.
std::vector<std::pair<double, double>> Reference(const std::string& kind) {
  std::ifstream in(fs::path(VX_TEST_DATA_DIR) / "tabrix/physdata" / ("pattern_reference_" + kind + ".txt"));
  std::vector<std::pair<double, double>> v;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream l(line);
    double x = 0., y = 0.;
    l >> x >> y;
    v.emplace_back(x, y);
  }
  return v;
}

class TabrixPowderPatternTest : public tabrix_test::PhysdataTest {
 protected:
  TabrixPowderPatternTest() : PhysdataTest("tabrix_pattern_") {}
  // written is optional and is set only when the call returns; after a stop it keeps the caller's
  // value.
  Lines Pattern(const Peaks& p, float from, float to, std::string_view beam = "x", bool* written = nullptr) {
    return Capture(6, [&] {
      const bool ok = PP::create_diffraction_pattern(beam, 1.5406f, from, to, p.list, p.two_theta, p.intensity);
      if (written != nullptr) *written = ok;
    });
  }
  // Compares whole lines, so the expected text needs its leading blanks too.
  static long Count(const Lines& out, const std::string& line) { return std::count(out.begin(), out.end(), line); }
};

TEST_F(TabrixPowderPatternTest, AnEmptyListGivesTheHeadersAndTheBackground) {
  const Lines out = Pattern(Make({}), 10.f, 20.f);
  EXPECT_EQ(Count(out, "     X-ray diffraction pattern has been created (tabrix_pat.xy and tabrix_pat.prf files)."), 1);
  const auto points = Points("tabrix_pat.xy");
  // From 10 to 20 in steps of 0.01 gives 1000 points; the end of the range is left out, so the
  // last is at 19.99.
  ASSERT_EQ(points.size(), 1000u);
  EXPECT_DOUBLE_EQ(points.front().first, 10.0);
  EXPECT_NEAR(points.back().first, 19.99, 1e-4);
  // Without peaks each point is exactly the background, so no tolerance is needed.
  for (const auto& p : points) EXPECT_EQ(p.second, 50.0);
  const Lines xy = vxtest::ReadLines("tabrix_pat.xy");
  EXPECT_EQ(xy[0], "! Simulation of X-ray diffraction pattern. XY file created by TABRIX");
  EXPECT_EQ(xy[6], "! Constant background value  =    50.");
  EXPECT_EQ(xy[11], "! Constant background value  =    50.");
  EXPECT_EQ(xy[12], "!" + std::string(80, '-'));
  const Lines prf = vxtest::ReadLines("tabrix_pat.prf");
  ASSERT_EQ(prf.size(), 1004u);  // four header lines, the points, no marker
  EXPECT_EQ(prf[0], "Simulation of X-ray diffraction pattern. PRF file created by TABRIX");
  EXPECT_EQ(prf[1], "  1   1000     1.54060     1.54060     0.00000     0.00000     0.00000    0");
  EXPECT_EQ(prf[2], "    0    0    0");
  EXPECT_EQ(prf[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  EXPECT_EQ(prf[4], "     10.0000\t 50.0000\t 50.0000\t  0.0000\t 50.0000");
}

TEST_F(TabrixPowderPatternTest, ThePseudoVoigtSumAgainstNumpy) {
  Tabrix_Test_Access::pattern_profile[0].eta1 = 0.001f;  // eta 0.4 at 100 degrees
  const Peaks peaks = Make({{100.f, 5000.f}, {101.5f, 2000.f}, {103.f, 800.f}});
  // The pass with size broadening has to come last: the PRF checks after the loop read the file it
  // leaves, whose title names the particle size.
  for (const bool size : {false, true}) {
    Tabrix_Generation_Requests::Test_Writes::hkl_generation.size_given = size;
    // The size is set in both passes, so size_given alone must decide whether it is used.
    Tabrix_Generation_Requests::Test_Writes::hkl_generation.particle_size = 500.f;
    Pattern(peaks, 95.f, 105.f);
    const auto ours = Points("tabrix_pat.xy");
    const auto ref = Reference(size ? "size" : "plain");
    ASSERT_EQ(ours.size(), ref.size()) << size;
    for (std::size_t j = 0; j < ref.size(); ++j) {
      ASSERT_NEAR(ours[j].first, ref[j].first, 1e-4) << j;
      // The tolerance is relative to the reference value, so the low tails are checked as strictly
      // as the peak tops.
      EXPECT_NEAR(ours[j].second, ref[j].second, 1e-5 * ref[j].second) << "point " << ref[j].first << " size " << size;
    }
  }
  const Lines prf = vxtest::ReadLines("tabrix_pat.prf");
  EXPECT_EQ(prf[0], "Simulation of X-ray diffraction pattern. PRF file created by TABRIX (particle size=  500.00 A)");
  // The peak markers follow the points, so the file ends with the third peak, (3 0 0) at 103
  // degrees.
  EXPECT_EQ(prf.back(), "    103.0000\t        \t        \t        \t        \t       0\t(  3  0  0)\t  0  1");
}

TEST_F(TabrixPowderPatternTest, AVeryLargeParticleLeavesTheInstrumentalWidth) {
  // Size broadening falls as one over the size, so at 1.0e9 almost nothing is added and the width
  // 0.1 and eta 0.4 that went in come back.
  const PP::Peak_Width w = PP::calcul_new_profile(0.1f, 0.4f, 60.f, 1.0e9f, 1.5406f);
  EXPECT_NEAR(w.H, 0.1f, 1e-5f);
  EXPECT_NEAR(w.eta, 0.4f, 1e-4f);
  // With a Lorentzian width of 0 the peak is purely Gaussian: the width is unchanged and eta is
  // exactly 0.
  const PP::Peak_Width g = PP::calcul_TCH_width(0.1f, 0.f);
  EXPECT_NEAR(g.H, 0.1f, 1e-7f);
  EXPECT_EQ(g.eta, 0.f);
}

TEST_F(TabrixPowderPatternTest, WidthsWithoutARealRootTakeTheFloorWithOneWarning) {
  // Row 1 is the neutron row, which is why the pattern below is asked for with "n".
  Tabrix_Settings::Pattern_Simulation_Profile& p = Tabrix_Test_Access::pattern_profile[1];
  p.U = 0.f;
  p.V = 0.f;
  // With U and V at 0 the squared width is W alone, -0.01 at every angle, so it has no real root.
  p.W = -0.01f;  // no width anywhere
  // The second peak lies outside the range at 180 degrees, where theta is 90 and its tangent has
  // no finite value; it must not bring nan into the files.
  const Lines out = Pattern(Make({{30.f, 10.f}, {180.f, 10.f}}), 20.f, 40.f, "n");
  EXPECT_EQ(Count(out, "    ! Warning: the peak width is not defined at 799 points: a floor width of 0.0250 deg. is used there"), 1);
  EXPECT_EQ(Count(out, "     Neutrons diffraction pattern has been created (tabrix_pat.xy and tabrix_pat.prf files)."), 1);
  const auto points = Points("tabrix_pat.xy");
  ASSERT_EQ(points.size(), 799u);  // 20 / 0.025 in single precision is just below 800
  double top = 0.;
  for (const auto& q : points) {
    ASSERT_TRUE(std::isfinite(q.second));
    top = std::max(top, q.second);
  }
  EXPECT_GT(top, 1000.);  // the peak at 30 is there, one step wide
  for (const std::string& l : vxtest::ReadLines("tabrix_pat.prf")) EXPECT_EQ(l.find("nan"), std::string::npos);
}

TEST_F(TabrixPowderPatternTest, NotFinitePointsAreLeftOutWithTheirCount) {
  // An infinite intensity spoils the points its peak reaches. Their number is not fixed here, but
  // it must be below 1000, so the warning naming all 1000 points may not appear.
  const Lines out = Pattern(Make({{15.f, INFINITY}}), 10.f, 20.f);
  EXPECT_EQ(Count(out, "    ! Warning: 1000 points whose value is not a finite number are left out of the pattern"), 0);
  const long said = std::count_if(out.begin(), out.end(), [](const std::string& l) {
    return l.find("points whose value is not a finite number are left out of the pattern") != std::string::npos;
  });
  EXPECT_EQ(said, 1);
  const auto points = Points("tabrix_pat.xy");
  EXPECT_LT(points.size(), 1000u);
  for (const auto& q : points) EXPECT_TRUE(std::isfinite(q.second));
  // The count in the PRF header must be that of the points written, not of those calculated; it is
  // an integer field seven characters wide.
  EXPECT_EQ(vxtest::ReadLines("tabrix_pat.prf")[1].substr(3, 7), vx::rt::sformat("(i7)", static_cast<int>(points.size())));
}

TEST_F(TabrixPowderPatternTest, TooHighAPatternStopsWithItsBoxAndLeavesNoFile) {
  { std::ofstream("tabrix_pat.xy") << "an older pattern\n"; }
  // The scale makes the peak too high for the number columns of the PRF file, which ends the run
  // with a stop request.
  Tabrix_Test_Access::pattern_profile[0].scale = 1.0e6f;
  int code = -1;
  const Lines out = Capture(6, [&] {
    // Caught inside the captured call, so the capture ends normally and the box can be read. The
    // code starts at -1, so the 1 below must come from the stop.
    try {
      const Peaks p = Make({{15.f, 5000.f}});
      PP::create_diffraction_pattern("x", 1.5406f, 10.f, 20.f, p.list, p.two_theta, p.intensity);
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
  });
  EXPECT_EQ(code, 1);
  const std::string dash = "   !! " + std::string(89, '-') + " !!";
  // The checks below count back from the end by up to 7 lines, so the size is tested first.
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(out[out.size() - 7], dash);
  EXPECT_EQ(out[out.size() - 5],
            "   !! Problem of writing format in PRF file; Ymax too high: try changing the scale factor value !!");
  // The box is as wide as its message, 89 characters; this text has 22, so 67 blanks fill it up.
  EXPECT_EQ(out[out.size() - 4], "   !! Tabrix will be stopped" + std::string(89 - 22, ' ') + " !!");
  // The older pattern is still whole, because the new lines go to a .part file and do not touch
  // the finished name before they are complete.
  EXPECT_EQ(vxtest::ReadLines("tabrix_pat.xy"), Lines{"an older pattern"});
  EXPECT_FALSE(fs::exists("tabrix_pat.prf"));
  EXPECT_FALSE(fs::exists("tabrix_pat.xy.part"));
}

TEST_F(TabrixPowderPatternTest, AFileThatDoesNotTakeItsLinesLeavesNothingBehind) {
  // On Linux /dev/full can be opened, but writing to it fails for lack of space. The link sits
  // under the temporary name, so the pattern's own lines run into that failure.
  fs::create_symlink("/dev/full", "tabrix_pat.xy.part");
  bool written = true;
  const Lines out = Pattern(Make({{15.f, 100.f}}), 10.f, 20.f, "x", &written);
  EXPECT_FALSE(written);
  EXPECT_EQ(Count(out, "  Error writing the file: tabrix_pat.xy (No space left on device)"), 1);
  EXPECT_FALSE(fs::exists("tabrix_pat.xy"));
  EXPECT_FALSE(fs::exists("tabrix_pat.prf"));
  // symlink_status looks at the link itself and not at the device behind it, so this shows that
  // the temporary name is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status("tabrix_pat.xy.part")));
}

TEST_F(TabrixPowderPatternTest, AStepThatMakesNoPointsIsRefused) {
  // The number of points is the range divided by the step, which has no value for 0; the call must
  // return false before any file is made.
  Tabrix_Test_Access::pattern_profile[0].step = 0.f;
  // Starts as true, so the false checked below can only come from the call.
  bool written = true;
  const Lines out = Pattern(Make({{15.f, 100.f}}), 10.f, 20.f, "x", &written);
  EXPECT_FALSE(written);
  EXPECT_EQ(Count(out, "    !! The pattern step (0.00000 deg.) does not divide the 2theta range into points: no pattern is "
                       "created !!"),
            1);
  EXPECT_FALSE(fs::exists("tabrix_pat.xy"));
}

TEST_F(TabrixPowderPatternTest, TheNamesComeFromTheFileNamePartOfTheStructureFile) {
  struct Case {
    bool cif, ins;
    std::string cif_name, ins_name, xy, prf;
  };
  // The folder is kept and the file name is cut at its first dot: data.v2/nacl.final.cif gives
  // data.v2/nacl. In the third case a blank CIF name gives way to the INS name. In the fourth
  // a.cif is ignored because its flag is off, and pbso4, having no dot, is used whole.
  for (const Case& c : {Case{false, false, "", "", "tabrix_pat.xy", "tabrix_pat.prf"},
                        Case{true, false, "data.v2/nacl.final.cif", "", "data.v2/nacl_pat.XY", "data.v2/nacl_tabrix.PRF"},
                        Case{true, true, " ", "run/x.res.ins", "run/x_pat.XY", "run/x_tabrix.PRF"},
                        Case{false, true, "a.cif", "pbso4", "pbso4_pat.XY", "pbso4_tabrix.PRF"}}) {
    // The record is global and lives through the loop, so all four fields are set again for each
    // case.
    Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::Test_Writes::input_files;
    f.cif_file_read = c.cif;
    f.ins_file_read = c.ins;
    f.cif_file_name = c.cif_name;
    f.ins_file_name = c.ins_name;
    const PP::Pattern_File_Names n = PP::pattern_file_names();
    EXPECT_EQ(n.XY, c.xy) << c.cif_name << c.ins_name;
    EXPECT_EQ(n.PRF, c.prf) << c.cif_name << c.ins_name;
  }
}

}  // namespace
