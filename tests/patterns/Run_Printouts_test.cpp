/*
 * Prints run records to a numbered output unit, captures the lines and compares them with stored
 * listings or with lines spelled out here. Records come from a reader or are filled in by hand, so
 * that fields left alone show their defaults. Capture takes the same unit number as the writer
 * inside it; the two must agree for the lines to be caught.
 */
#include <gtest/gtest.h>

#include <string>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "support/listing_support.hpp"

namespace IR = ORVL_Instrument_Runs;

namespace {

class RunPrintouts : public vxtest::UnitListingTest {
 protected:
  RunPrintouts() : UnitListingTest("vx_run_printouts_") {}
};

TEST_F(RunPrintouts, PowderInfoOfTheK3MRun) {
  IR::Powder_Numor n;
  IR::Read_Powder_Numor(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/k3m_3frames.dat", "K3M", n);
  ASSERT_FALSE(IR::Instrm_Error);
  auto got = Capture(31, [&] { IR::Write_Powder_Numor_Info(n, 31); });
  vxtest::ExpectSameLines(got, vxtest::Fixture("patterns", "runs/k3m_3frames.info"));
  // A header-only record ends with the profile's heading.
  IR::Read_Powder_Numor(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/k3m_3frames.dat", "K3M", n, true);
  got = Capture(31, [&] { IR::Write_Powder_Numor_Info(n, 31); });
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "  Profile with all counts in detector: ");
}

TEST_F(RunPrintouts, PowderHeaderAndRounding) {
  IR::Powder_Numor n;
  n.numor = 42;
  n.instrument = "P8T";
  n.title = "short";
  n.time = 2.5f;
  // The second scan value is the step; the start, the first one, keeps its default and prints as
  // 0.000.
  n.scans(2) = 0.1f;
  auto got = Capture(32, [&] { IR::Write_Powder_Numor_Header(n, 32); });
  // Spacing is part of the format and differs between labels, as in "SCAN_STEP :" and
  // "SCAN_START:", so these strings must follow the writer to the blank.
  const vxtest::Lines expected = {
      " " + std::string(75, '-'),
      " ---  Header Information about the NUMOR:     42 of instrument P8T",
      " " + std::string(75, '-'),
      " ",
      "         HEADER: ",
      "          TITLE: short",
      "      INTRUMENT: P8T",
      "      SCAN_TYPE: ",
      "     SCAN_START:          0.000",
      "     SCAN_STEP :          0.100",
      "      MONITOR:          0.000",
      "    TIME(seg):          2.500",
      "    Temp-SETPNT:          0.000 Kelvin",
      "    Temp-REGUL.:          0.000 Kelvin",
      "    Temp-SAMPLE:          0.000 Kelvin",
      " Magnetic Field:          0.000",
      " ",
  };
  vxtest::ExpectSameLines(got, expected);
  n.nb_pixels = 2;
  n.nb_frames = 1;
  n.counts.allocate(2, 1);
  // Halves round away from zero: 2.5 prints as 3 and -2.5 as -3. Rounding to even would give 2 and
  // -2.
  n.counts(1, 1) = 2.5f;
  n.counts(2, 1) = -2.5f;
  got = Capture(32, [&] { IR::Write_Powder_Numor_Info(n, 32); });
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "       3      -3");
}

TEST_F(RunPrintouts, SXtalFullInfoOfTheT4Run) {
  IR::Set_Default_Instrm();
  IR::SXtal_Numor n;
  IR::Read_SXtal_Numor(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/t4_qscan.dat", "T4", n);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  auto got = Capture(33, [&] { IR::Write_SXtal_Numor_Full_Info(n, 33); });
  vxtest::ExpectSameLines(got, vxtest::Fixture("patterns", "runs/t4_qscan.info"));
  // A header-only record, and one of four frame rows, end with the profile's heading.
  for (bool header : {true, false}) {
    IR::Read_SXtal_Numor(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/t4_omega.dat", "T4", n, header);
    got = Capture(33, [&] { IR::Write_SXtal_Numor_Full_Info(n, 33); });
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "  Profile with all counts in detector: ");
  }
}

TEST_F(RunPrintouts, SXtalShortInfo) {
  IR::Set_Default_Instrm();
  IR::SXtal_Numor n;
  n.numor = 7;
  n.instrument = "M84";
  n.scan_type = "phi";
  n.scans(1) = 1.5f;
  // A single element off the diagonal tells rows from columns: it must appear as the third number
  // of the second matrix row, at got[23].
  n.ub(2, 3) = -0.25f;
  auto got = Capture(34, [&] { IR::Write_SXtal_Numor_Info(n, 34); });
  // Stops the test if the length is wrong, since the lines below are picked by index.
  ASSERT_EQ(got.size(), 26u);
  EXPECT_EQ(got[1], " ---  Information about the NUMOR:      7 of instrument M84");
  EXPECT_EQ(got[6], "      INTRUMENT: M84");
  EXPECT_EQ(got[8], "      HKL(Min.):    0.000   0.000   0.000");
  EXPECT_EQ(got[10], "     SCAN_START:          1.500 r.l.u.");
  EXPECT_EQ(got[12], "     SCAN_WIDTH:          0.000 r.l.u.");
  EXPECT_EQ(got[16], "      VOLTMETER:          0.000");
  EXPECT_EQ(got[19], "       ORIENTATION MATRIX  UB");
  EXPECT_EQ(got[23], "     0.0000000   0.0000000  -0.2500000");
  EXPECT_EQ(got.back(), " ");
  // The unit printed after the scan limits depends on the scan type: phi gave r.l.u., omega gives
  // deg.
  n.scan_type = "omega";
  got = Capture(34, [&] { IR::Write_SXtal_Numor_Info(n, 34); });
  EXPECT_EQ(got[10], "     SCAN_START:          1.500 deg ");
}

}  // namespace
