// Time-of-flight and energy-dispersive jobs read whole: the bank's instrument line, its calibration totals and
// the lines a bank adds to the pattern and phase blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace RD = Vardex_Run_Data;
namespace TT = ORVL_Text_Tools;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::Scratch_Folder;
using engine_test::write_file;

namespace {

std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// Reads the job text as tof.pcr beside a copy of the bank's data; the reader's error code (stop + 1000).
int read_job(const std::string& text) {
  write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  write_file("tof.pcr", text);
  return engine_test::read_job_control_file("tof");
}

const std::string Instrument = "  5.00000  11.00 7000.000   0.00 -2.00000  21.00  90.0000   0.00   0\n";

}  // namespace

// The shipped job at the generator's true values: every bank value lands in its slot.
TEST(Read_Control_File, TimeOfFlightJob) {
  Scratch_Folder folder("reader_tof");
  ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_tof0.pcr")), 0);
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.Uni, 1);
  EXPECT_EQ(p.Npr, 9);
  EXPECT_EQ(p.Prf, 3);  // the time-of-flight profile file
  EXPECT_EQ(p.Bkpos, 14000.0f);
  EXPECT_EQ(p.Wdt, 8.0f);
  EXPECT_EQ(p.Iabscor, 0);
  EXPECT_EQ(p.Lambda1, 1.0f);
  EXPECT_EQ(p.Weights(2), 1.0f);
  EXPECT_EQ(p.Thmin, 4000.0f);
  EXPECT_EQ(p.Thmax, 24000.0f);
  EXPECT_NEAR(p.Glb(RD::glb::Lambda), std::sqrt(2.0f), 2.0e-6f);
  EXPECT_EQ(p.TwoThetaBank, 90.0f);
  EXPECT_EQ(p.Dtt1, 7000.0f);
  EXPECT_EQ(p.Dtt2, -2.0f);
  EXPECT_EQ(p.Glb_Code(RD::glb::Zero), 11.0f);
  EXPECT_EQ(p.Glb_Code(RD::glb::Dtt2), 21.0f);
  EXPECT_EQ(p.Glb(RD::glb::Back(2)), -5.0f);
  EXPECT_EQ(RD::Run.N_Refined, 13);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  EXPECT_EQ(pp.Npr, 9);
  EXPECT_EQ(pp.Val(RD::slot::U), 1.5f);  // Sig-2
  EXPECT_EQ(pp.Code(RD::slot::U + 1), 91.0f);
  EXPECT_EQ(pp.Val(RD::slot::Asy2), 0.03f);  // beta0
  EXPECT_EQ(pp.Val(RD::slot::Asy3), 0.6f);   // alph1
  EXPECT_EQ(pp.Code(RD::slot::Asy4), 131.0f);
  EXPECT_EQ(RD::Pattern(1).Plot_Max, 24000.0f);
}

// The bank angle as an angle or as 2 sin(theta), totals with the thermal line of Npr 10, the energy calibration
// from the bank angle, and the profiles a bank takes.
TEST(Read_Control_File, BankLinesByKind) {
  Scratch_Folder folder("reader_tof_kinds");
  const std::string job = read_text(Data_Dir + "nacl_tof0.pcr");
  const std::string flags = "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n";

  ASSERT_EQ(read_job(replaced(job, {{"90.0000   0.00   0", "1.90743  11.00   0"}})), 0);
  EXPECT_NEAR(RD::Pattern(1).TwoThetaBank, 145.0f, 2.0e-3f);
  EXPECT_EQ(RD::Pattern(1).Glb(RD::glb::Lambda), 1.90743f);
  EXPECT_EQ(RD::Pattern(1).Glb_Code(RD::glb::Lambda), 0.0f);  // the bank is never refined

  // every profile but the bank's own shapes becomes the back-to-back profile, the phase's with it; 13 is kept
  for (const char* npr : {"   5", "  12", "  14", "  -1"}) {
    const std::string line = std::string("  -1") + npr + "   0   0   0   0   0   0   0   0   1   0   0   0\n";
    ASSERT_EQ(read_job(replaced(job, {{flags, line},
                                      {"   0   9   0   0   0\n", "   0   0   0   0   0\n"}})),
              0)
        << npr;
    EXPECT_EQ(RD::Pattern(1).Npr, 9) << npr;
    EXPECT_EQ(RD::Phase_Pattern(1, 1).Npr, 9) << npr;
  }
  ASSERT_EQ(read_job(replaced(job, {{flags, "  -1  13   0   0   0   0   0   0   0   0   1   0   0   0\n"},
                                    {"   0   9   0   0   0\n", "   0  13   0   0   0\n"}})),
            0);
  EXPECT_EQ(RD::Pattern(1).Npr, 13);

  // the crossover profile: thermal calibration after the instrument line, thermal decay after the asymmetry
  const std::string thermal_cal = "  1.5 6990.0 -1.0 0.9 0.02\n  0 0 0 0 0\n";
  const std::string thermal_decay = "  0.1 0.2 0.3 0.4 0 0\n  141 0 0 0 0 0\n";
  ASSERT_EQ(read_job(replaced(job, {{flags, "  -1  10   0   0   0   0   0   0   0   0   1   0   0   0\n"},
                                    {"   0   9   0   0   0\n", "   0  10   0   0   0\n"},
                                    {Instrument, Instrument + thermal_cal},
                                    {"!  Shp1", thermal_decay + "!  Shp1"}})),
            0);
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.Glb(RD::glb::Zerot), 1.5f);
  EXPECT_EQ(p.Glb(RD::glb::Width), 0.02f);
  EXPECT_EQ(p.Dtt1t, 6990.0f);
  EXPECT_EQ(p.Dtt2t, -1.0f);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::Beta1t), 0.4f);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Code(RD::slot::Alph0t), 141.0f);

  // energy dispersion: no resolution file and no Dtt1, so the bank's 2 sin(theta) 0.2 gives the calibration
  const std::string energy =
      replaced(job, {{flags, "   1   7   0   0   0   0   0   0   0   0   2   0   0   0\n"},
                     {"   0   9   0   0   0\n", "   0   7   0   0   0\n"},
                     {Instrument, "  0.0  0.00  0.0  0.00  0.0  0.00  0.2000  0.00  0\n"},
                     {"!    Gam-2     Gam-1      Gam-0      LStr      LSiz\n"
                      "   0.000000   0.000000   0.000000   0.000000   0.000000\n"
                      "      0.000      0.000      0.000      0.000      0.000\n",
                      ""},
                     {"  0.00000  0.00000  0.00000  0.03000  0.60000  0.00500\n"
                      "     0.00     0.00     0.00   111.00   121.00   131.00\n"
                      "!  Shp1   CShp1    Shp2   CShp2\n"
                      "  0.00000  0.00  0.00000  0.00\n",
                      "  0 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0 0\n"}});
  ASSERT_EQ(read_job(energy), 0);
  EXPECT_NEAR(RD::Pattern(1).Dtt1, 61.992095f, 1.0e-4f);
  EXPECT_EQ(RD::Pattern(1).Glb(RD::glb::Dtt1), RD::Pattern(1).Dtt1);
  EXPECT_EQ(RD::Pattern(1).Npr, 7);
}

// A bank value below -2 is neither an angle nor 2 sin(theta); other scattering variables stay refused.
TEST(Read_Control_File, BankAngleWithoutArcSineIsRefused) {
  Scratch_Folder folder("reader_tof_bad");
  const std::string job = read_text(Data_Dir + "nacl_tof0.pcr");
  EXPECT_EQ(read_job(replaced(job, {{"90.0000   0.00   0", "-2.5000   0.00   0"}})), 100);
  ASSERT_EQ(TT::Input_Error_Lines.count, 1);
  EXPECT_EQ(TT::Input_Error_Lines.lines(1).trimmed(),
            " => The bank angle of pattern#   1 is neither an angle nor a 2sin(theta) value");
  EXPECT_EQ(read_job(replaced(job, {{"  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n",
                                     "  -1   9   0   0   0   0   0   0   0   0   3   0   0   0\n"}})),
            1001);
}

// The job read whole runs to its end and rewrites its control file, which reads back to the same run data; the
// crossover job (profile 10, its thermal lines refined from beside the values its pattern was made with) comes back to
// those values.
TEST(Read_Control_File, TimeOfFlightJobRunsToItsEnd) {
  struct Case {
    const char* file;
    const char* data;
    int refined;
  };
  for (const Case& k : {Case{"nacl_tof0.pcr", "nacl_tof.dat", 13}, Case{"nacl_tof10.pcr", "nacl_tof_cross.dat", 15}}) {
    SCOPED_TRACE(k.file);
    Scratch_Folder folder("reader_tof_run");
    write_file(k.data, read_text(Data_Dir + k.data));
    write_file("tof.pcr", read_text(Data_Dir + k.file));
    const engine_test::Main_Result r = engine_test::run_main_program({"tof"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(std::find(r.console.begin(), r.console.end(), " => Normal end, final calculations and writing..."),
              r.console.end());
    ASSERT_EQ(read_job(read_text("tof.pcr")), 0);
    EXPECT_EQ(RD::Run.N_Refined, k.refined);
    EXPECT_EQ(RD::Pattern(1).Uni, 1);
    EXPECT_NEAR(RD::Pattern(1).TwoThetaBank, 90.0f, 1e-3f);
    if (RD::Pattern(1).Npr != 10) continue;
    EXPECT_NEAR(RD::Pattern(1).Glb(RD::glb::Zerot), -20.0f, 0.05f);
    EXPECT_NEAR(RD::Pattern(1).Glb(RD::glb::X_Cross), 0.9f, 1e-3f);
    EXPECT_NEAR(RD::Phase_Pattern(1, 1).Val(RD::slot::Alph0t), 3.0f, 0.02f);
  }
}
