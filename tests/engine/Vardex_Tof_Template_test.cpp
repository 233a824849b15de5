// The end of a time-of-flight run without resolution file: the final pass of the bank (its Bragg R-factor), the
// resolution template TOF_irf_file.irf, and the template completed by hand read back as a tabulated resolution.
#include "final/Vardex_Tof_Template.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace {

namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace RZ = Vardex_Resolution_File;
namespace IW = Vardex_Instrumental_Widths;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::read_text;
using engine_test::Scratch_Folder;

// The value after the label of the first listing line that starts with it.
double value_after(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines)
    if (l.rfind(label, 0) == 0) return std::stod(l.substr(label.size()));
  ADD_FAILURE() << "no line " << label;
  return 1e30;
}

}  // namespace

TEST(Tof_Template, BankWithoutResolutionFileWritesItsTemplate) {
  Scratch_Folder folder("tof_template");
  engine_test::write_file("nacl_tof0.pcr", read_text(Data_Dir + "nacl_tof0.pcr"));
  engine_test::write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_tof0"});
  ASSERT_EQ(r.code, 0);

  // The final pass places the bank's peaks with its own calibration: its Bragg R-factor is the cycles' one (a 2theta
  // placement gave 0.29).
  EXPECT_LT(value_after(file_lines("nacl_tof0.out"), " => Bragg R-factor:"), 0.001);

  const std::vector<std::string> t = file_lines("TOF_irf_file.irf");
  ASSERT_GE(t.size(), 16u);
  const std::vector<std::string> head = {
      "  Instrumental Resolution Parameters for TOF (numerical look-up table)",
      "! To be used with function NPROF=9 in Vardex (Res=5)",
      "! ----------------------------------------------------  Bank 1",
      "!  Type of profile function: back-to-back expon * pseudo-Voigt",
      "NPROF   9",
      "!       Tof-min(us)       step      Tof-max(us)",
      "TOFRG    4000.00000       4.00000   24000.00000",
      "!             Zero        Dtt1              Dtt2"};
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(t[i], head[i]) << i;
  // The refined calibration.
  ASSERT_EQ(t[8].substr(0, 6), "ZD2TOF");
  std::istringstream zd(t[8].substr(6));
  double zero = 0.0, dtt1 = 0.0, dtt2 = 0.0;
  zd >> zero >> dtt1 >> dtt2;
  EXPECT_NEAR(zero, 5.0, 0.02);
  EXPECT_EQ(dtt1, 7000.0);
  EXPECT_NEAR(dtt2, -2.0, 1e-3);
  EXPECT_EQ(t[9], "!     TOF-TWOTH of the bank");
  EXPECT_EQ(t[10], "TWOTH      90.000");
  EXPECT_EQ(t[11],
            "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern # 1");
  EXPECT_EQ(t[12], "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below");
  // One row per listed reflection more than 0.001 A beyond the last: the equal d of a family gives one row.
  const size_t rows = t.size() - 15;
  EXPECT_EQ(t[t.size() - 2], vx::rt::sformat("(a,i6,a)", "NPOINTS", static_cast<int>(rows),
                                             "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET"));
  EXPECT_EQ(t.back(), "END");
  // The first row: d, sigma^2 = Sig-1 d^2 + Sig-2 d^4, no Lorentzian width, alpha = alph1 / d, beta0 + beta1 / d^4.
  std::istringstream row(t[13]);
  float d1 = 0.0f, sig2 = 0.0f, gamma = 0.0f, alpha = 0.0f, beta = 0.0f, shift = 0.0f;
  row >> d1 >> sig2 >> gamma >> alpha >> beta >> shift;
  // (7 7 3) and (9 5 1), the shortest d whose window reaches the bank's first points: the file lists the entries of
  // the range, as the cycles take them.
  const double d = 5.6402 / std::sqrt(107.0);
  EXPECT_NEAR(d1, d, 2e-5);
  EXPECT_NEAR(sig2, 25.0 * d * d + 1.5 * d * d * d * d, 1e-3);
  EXPECT_EQ(gamma, 0.0f);
  EXPECT_NEAR(alpha, 0.6 / d, 1e-4);
  EXPECT_NEAR(beta, 0.03 + 0.005 / (d * d * d * d), 1e-4);
  EXPECT_EQ(shift, 0.0f);
  double last = 0.0;
  for (size_t i = 13; i < 13 + rows; ++i) {
    const double d = std::stod(t[i]);
    EXPECT_GT(d, last + 0.001) << t[i];
    last = d;
  }

  // A run again replaces a template that differs (the zero refined once more) and keeps the former one.
  const engine_test::Main_Result again = engine_test::run_main_program({"nacl_tof0"});
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(file_lines("TOF_irf_file.irf.bak"), t);

  // Completed by hand (the row count in the LIST item, the NPOINTS line removed) it reads as a Res 5 table.
  std::string completed;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i == t.size() - 2) continue;
    completed += (i == 12 ? "LIST_SIG_GAM_ALF_BET_SHIFT  " + std::to_string(rows) : t[i]) + "\n";
  }
  engine_test::write_file("bank.irf", completed);
  RD::Set_Control_Defaults();
  RD::Run.NPATT = 1;
  FE::Init_Engine_Error();
  RZ::Reset_Resolution_Variables();
  Vardex_Test_Access::values<FE::Front_End_Store>().Resolution_File_Name(1) = "bank.irf";
  RD::Pattern(1).Res = 5;
  RD::Pattern(1).Uni = 1;
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "reader.out", o);
  std::optional<int> stop;
  try {
    RZ::Read_Resolution_File(1);
  } catch (const vx::rt::Stop_Request& s) {
    stop = s.code();
  }
  EXPECT_FALSE(stop.has_value());
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(1);
  EXPECT_TRUE(e.SigGam_Table && e.AlfBet_Table && e.Shift_Table && e.Range_Given);
  EXPECT_EQ(e.Table_Rows, static_cast<int>(rows));
  EXPECT_FLOAT_EQ(e.Tof_Min, 4000.0f);
  EXPECT_FLOAT_EQ(e.Tof_Max, 24000.0f);
  EXPECT_FLOAT_EQ(e.Dtt1_i, 7000.0f);
  const IW::Tof_Terms first = IW::Terms_At_D_Spacing(1, d1);
  EXPECT_FLOAT_EQ(first.sig2, sig2);
  EXPECT_FLOAT_EQ(first.alpha, alpha);
  EXPECT_FLOAT_EQ(first.beta, beta);
  vx::rt::close(RZ::Resolution_Unit);
  vx::rt::close(7);
  RZ::Reset_Resolution_Variables();
  Vardex_Test_Access::values<FE::Front_End_Store>().Resolution_File_Name(1) = "";
  FE::Init_Engine_Error();
}

// A template name that leads to a device (a link to /dev/full) is not read to be compared with the new template,
// which would never end: the run says the file is not replaced, leaves it, and ends with status 1.
TEST(Tof_Template, ATemplateNameThatIsADeviceIsNotRead) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Scratch_Folder folder("tof_template_device");
  engine_test::write_file("nacl_tof0.pcr", read_text(Data_Dir + "nacl_tof0.pcr"));
  engine_test::write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  std::filesystem::create_symlink("/dev/full", "TOF_irf_file.irf");
  const engine_test::Child_Result r = engine_test::run_main_program_in_child({"nacl_tof0"}, "screen.txt");
  ASSERT_TRUE(r.ended) << r.why;
  EXPECT_EQ(r.code, 1);
  const std::vector<std::string> screen = file_lines("screen.txt");
  EXPECT_EQ(std::count(screen.begin(), screen.end(),
                       " => Error copying TOF_irf_file.irf to TOF_irf_file.irf.bak: TOF_irf_file.irf not replaced"),
            1);
  EXPECT_TRUE(std::filesystem::is_symlink("TOF_irf_file.irf"));
  EXPECT_EQ(file_lines("nacl_tof0.out").back().substr(0, 21), " => Run finished at: ");
}
