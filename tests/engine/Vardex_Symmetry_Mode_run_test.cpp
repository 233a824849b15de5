// A tetragonal perovskite described by two displacive modes, run from control files: the calculated pattern of
// the mode phase against the same structure given by its displaced positions, and the amplitudes refined back
// from half their values against the pattern of the displaced structure from cctbx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "update/Vardex_Pattern_Globals.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

namespace {

Main_Result run_job(const std::string& code) {
  for (const std::string& f : {code + ".pcr", std::string("perovskite_modes.dat")})
    std::filesystem::copy_file(Data_Dir + "modes/" + f, f, std::filesystem::copy_options::overwrite_existing);
  return run_main_program({code});
}

// The calculated pattern (without background) of the job, computed in this process.
std::vector<double> calculated(const std::string& code) {
  namespace RD = Vardex_Run_Data;
  namespace D = Vardex_Dimensions::Test_Writes;
  // The point loop of the cycles: the job as a refinement of nothing.
  engine_test::write_file(code + ".pcr", engine_test::replaced(engine_test::read_text(Data_Dir + "modes/" + code + ".pcr"),
                                                               "\n   3   7   0", "\n   1   7   0"));
  std::filesystem::copy_file(Data_Dir + "modes/perovskite_modes.dat", "perovskite_modes.dat",
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<double> y;
  EXPECT_EQ(engine_test::read_and_set_up_job(code), 0) << engine_test::read_text("reader.txt");
  Vardex_Refinement_Cycles::Set_Pattern_Flags(1);
  Vardex_Profile_Calculation::Install_Background_Hook();
  Vardex_Reflection_Order::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  Vardex_Symmetry_Modes::Clear_Mode_Tables();
  Vardex_Pattern_Globals::Copy_Wavelengths(1);
  Vardex_Cycle_Background::Evaluate_Background(1);
  int hg = 0, hl = 0;
  Vardex_Refinement_Cycles::Point_Loop(1, false, hg, hl);
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) y.push_back(engine_test::dbl(D::YC(i, 1)));
  engine_test::close_job();
  return y;
}

// The value of a refined parameter in the listing's last list of parameters.
double refined_value(const std::vector<std::string>& out, const std::string& name) {
  double v = std::nan("");
  for (const std::string& line : out) {
    const size_t at = line.find(name);
    if (at == std::string::npos || line.find("Parameter number") == std::string::npos) continue;
    std::istringstream in(line.substr(at + name.size()));
    in >> v;
  }
  return v;
}

}  // namespace

// Amplitudes A on the parent positions give the pattern of the structure written with the displaced positions.
TEST(SymmetryModeRun, ModePhaseGivesThePatternOfTheDisplacedStructure) {
  Scratch_Folder folder("modes_equivalence");
  const std::vector<double> a = calculated("perovskite_displaced");
  const std::vector<double> b = calculated("perovskite_modes_calc");
  ASSERT_GT(a.size(), 2000u);
  ASSERT_EQ(a.size(), b.size());
  double peak = 0;
  for (const double y : a) peak = std::max(peak, y);
  ASSERT_GT(peak, 500.0);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * std::max(a[i], 1.0)) << i;
}

// From half their values the amplitudes come back to those of the cctbx pattern.
TEST(SymmetryModeRun, AmplitudesRefineBackFromHalfTheirValues) {
  Scratch_Folder folder("modes_refinement");
  ASSERT_EQ(run_job("perovskite_modes").code, 0);
  const std::vector<std::string> out = file_lines("perovskite_modes.out");
  EXPECT_NEAR(refined_value(out, "A1_GM4-_ph1_pat1"), 0.20, 1e-4);
  EXPECT_NEAR(refined_value(out, "A2_GM4-_ph1_pat1"), 0.15, 1e-4);
  // The rewritten file carries the mode blocks with the refined amplitudes, and the job runs from it again.
  const std::vector<std::string> pcr = file_lines("perovskite_modes.pcr");
  const auto amplitude = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.find("A1_GM4-") != std::string::npos; });
  ASSERT_NE(amplitude, pcr.end());
  EXPECT_EQ(amplitude->substr(0, 34), "      A1_GM4-             0.200000");
  EXPECT_NE(std::find(pcr.begin(), pcr.end(), "A_MODES    2     2"), pcr.end());
  ASSERT_EQ(run_main_program({"perovskite_modes"}).code, 0);
  EXPECT_NEAR(refined_value(file_lines("perovskite_modes.out"), "A1_GM4-_ph1_pat1"), 0.20, 1e-4);
}

// The set-up lists the vectors and amplitudes; a vector whose label is no atom of the phase (the case counts)
// would silently leave its mode out of the model: it is reported as not applied, on the listing and the screen,
// and once the whole report is listed the run ends with status 1.
TEST(SymmetryModeRun, ModeReportAndLabelCheck) {
  Scratch_Folder folder("modes_report");
  const Main_Result r = run_job("perovskite_modes_bad_label");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(std::count_if(r.console.begin(), r.console.end(),
                          [](const std::string& l) {
                            return l.find("  W A R N I N G! The atom label o1     is not in the asymmetric unit!") !=
                                   std::string::npos;
                          }),
            1);
  EXPECT_NE(std::find_if(r.console.begin(), r.console.end(),
                         [](const std::string& l) {
                           return l.find(" => Symmetry-mode vectors name atoms that are not in the asymmetric unit of "
                                         "phase 1") != std::string::npos;
                         }),
            r.console.end());
  const std::vector<std::string> out = file_lines("perovskite_modes_bad_label.out");
  const auto at = std::find(out.begin(), out.end(), " ==>  Polarisation Vectors of Symmetry Modes for each atom ");
  ASSERT_NE(at, out.end());
  const std::vector<std::string> expected = {
      " ==>  Polarisation Vectors of Symmetry Modes for each atom ",
      "      Number of vector modes:    5",
      "",
      " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff",
      "       1        Ti            GM4-            0.000000  0.000000  1.000000    0.100000",
      "       1        O1            GM4-            0.000000  0.000000 -1.000000    0.100000",
      "       1        O2            GM4-            0.000000  0.000000 -1.000000    0.050000",
      "       2        o1            GM4-            0.000000  0.000000  1.000000    0.080000",
      "       2        O2            GM4-            0.000000  0.000000 -1.000000    0.040000",
      "",
      "  W A R N I N G! The following polarisation vector contribution not applied ",
      "       2        o1            GM4-            0.000000  0.000000  1.000000",
      "  The atom label o1     is not in the asymmetric unit! ",
      "",
      " ==>   Amplitudes of Symmetry Modes  ",
      "       Number of independent modes:    2",
      "",
      "   Amplitude_Name         Amplitude_value      Refinement_code     ",
      "      A1_GM4-                0.100000             11.0000",
      "      A2_GM4-                0.075000             21.0000",
  };
  ASSERT_GE(out.end() - at, static_cast<long>(expected.size()));
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(expected.size())), expected);
}

// MnF2 with the moment of Mn as the amplitude of one magnetic mode (Jbt -6): the amplitude refines from 3 to the
// moment of the pattern, 4.60 along c.
TEST(SymmetryModeRun, MagneticModeAmplitudeRefinesToTheMoment) {
  Scratch_Folder folder("modes_magnetic");
  std::filesystem::copy_file(Data_Dir + "modes/mnf2_modes.pcr", "mnf2_modes.pcr");
  std::filesystem::copy_file(Data_Dir + "mnf2_m.dat", "mnf2_m.dat");
  ASSERT_EQ(run_main_program({"mnf2_modes"}).code, 0);
  const std::vector<std::string> out = file_lines("mnf2_modes.out");
  EXPECT_NEAR(refined_value(out, "MA1_mGM1+_ph1_pat1"), 4.600, 0.002);
  EXPECT_NEAR(refined_value(out, "X_F_ph1"), 0.305, 1e-4);
  // The moment the mode builds is listed with the moments, its deviation that of the amplitude.
  const std::vector<std::string> sum = file_lines("mnf2_modes.sum");
  const auto row = std::find_if(sum.begin(), sum.end(), [](const std::string& l) { return l.rfind(" Mn      ", 0) == 0 && l.find('(') == std::string::npos; });
  ASSERT_NE(row, sum.end());
  EXPECT_EQ(row->rfind(" Mn        0.0000  0.0000   0.0000  0.0000   4.6000  0.02", 0), 0u) << *row;
}
