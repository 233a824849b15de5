/*
 * Reads numor files through Read_SXtal_Numor and compares the filled record, or the reported
 * error, with expected values. Errors arrive in the namespace variables Instrm_Error and
 * Instrm_Error_Message, so they have to be checked before the next read. The first test takes one
 * record through full and header-only reads; the second runs a table of refused files, then looks
 * at what a failed read leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"

namespace IR = ORVL_Instrument_Runs;

namespace {

std::string run_file(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/patterns/runs/" + name; }

TEST(SXtalRuns, T4Header) {
  IR::SXtal_Numor n;
  // Case and surrounding blanks in the instrument name must not matter: all three spellings have
  // to read the same file.
  for (const char* inst : {" t4", "T4", "t4  "}) {
    IR::Read_SXtal_Numor(run_file("t4_omega.dat"), inst, n);
    ASSERT_FALSE(IR::Instrm_Error) << inst << IR::Instrm_Error_Message.trimmed();
    EXPECT_EQ(n.numor, 12345) << inst;
  }
  EXPECT_EQ(n.instrument.trimmed(), "T4");
  EXPECT_EQ(n.header.trimmed(), "EXPSINGLE1   27-Dec-26 13:00:00");
  EXPECT_EQ(n.title.trimmed(), "YMn2O5 crystal");
  EXPECT_EQ(n.scan_type.trimmed(), "omega");
  EXPECT_EQ(n.principal_angle, 3);
  EXPECT_EQ(n.calc_angle_type, 1);
  EXPECT_EQ(n.control_codes(7), 107);
  EXPECT_EQ(n.hmin(3), 3.0f);
  EXPECT_EQ(n.angles(4), 40.0f);
  // Indices start at 1 and rows come first: 0.2 is second and 0.4 fourth in row order, so a
  // transposed matrix fails here.
  EXPECT_EQ(n.ub(1, 2), 0.2f);
  EXPECT_EQ(n.ub(2, 1), 0.4f);
  EXPECT_EQ(n.ub(3, 3), 0.9f);
  EXPECT_EQ(n.wavelength, 1.1f);
  EXPECT_EQ(n.hmax(1), 4.0f);
  EXPECT_EQ(n.dh(3), 0.03f);
  EXPECT_EQ(n.extra_parameter, 7.5f);
  EXPECT_EQ(n.scans(2), 0.05f);
  EXPECT_EQ(n.preset, 1000.0f);
  EXPECT_EQ(n.coupling_factor, 0.75f);
  EXPECT_EQ(n.conditions(5), 1.5f);
  // The extents are asserted first because the indexed reads below need them.
  ASSERT_EQ(n.frame_values.extent(1), 4);
  ASSERT_EQ(n.counts.extent(2), 2);
  EXPECT_EQ(n.frame_values(1, 2), 2.0f);
  EXPECT_EQ(n.frame_values(2, 2), 502.0f);
  EXPECT_EQ(n.frame_values(3, 2), 42.0f);
  EXPECT_EQ(n.frame_values(4, 2), 2.0f);
  EXPECT_EQ(n.counts(4, 2), 24.0f);
  // The record still holds arrays from the full read; a header-only read must release them yet
  // keep the frame count.
  IR::Read_SXtal_Numor(run_file("t4_omega.dat"), "T4", n, true);
  EXPECT_FALSE(IR::header_only);
  EXPECT_EQ(n.nb_frames, 2);
  EXPECT_FALSE(n.counts.allocated() || n.frame_values.allocated());
  IR::Read_SXtal_Numor(run_file("t4_qscan.dat"), "T4", n);
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(n.scan_type.trimmed(), "q-scan");
  EXPECT_FLOAT_EQ(n.frame_values(6, 1), 3.0f);
  IR::Read_SXtal_Numor(run_file("f62_area.dat"), "F62", n);
  EXPECT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(n.counts(1, 1), 11.0f);
}

TEST(SXtalRuns, Refused) {
  struct Row {
    std::string file, instrument, message;
  };
  // Messages are compared whole; the leading blank in some of them stays because trimmed() does
  // not remove it.
  const std::vector<Row> rows = {
      {"t4_frame2_three.dat", "T4",
       "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:012345"},
      {"t4_frame2_short_counts.dat", "T4", "Problem reading Counts in the Frame: 2"},
      {"b58_point.dat", "B58", "This numor was made using Point detector in the B58 Instrument"},
      {"b58_area_five.dat", "B58",
       "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 1, Numor:012345"},
      {"t4_omega.dat", "F62", "This numor does not correspond with F62 Format"},
      {"absent.dat", "B58", " Problems trying to read the Numor for B58 Instrument in file " + run_file("absent.dat")},
      {"t4_omega.dat", "M840", " Not Implemented for the SXTAL Instrument name: M840"},
      {"t4_omega.dat", "M84", "This numor does not match with M84 Format"},
      {"t4_omega.dat.Z", "T4", " Numor file is compressed. Please uncompress the numor before to use this routine"},
  };
  for (const Row& r : rows) {
    IR::SXtal_Numor n;
    IR::Read_SXtal_Numor(run_file(r.file), r.instrument, n);
    EXPECT_TRUE(IR::Instrm_Error) << r.file;
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), r.message) << r.file;
  }
  IR::SXtal_Numor n;
  // This read is refused, yet the numor and scan type are already filled while the frame count and
  // wavelength are zero.
  IR::Read_SXtal_Numor(run_file("b58_point.dat"), "B58", n);
  EXPECT_EQ(n.numor, 12345);
  EXPECT_EQ(n.scan_type.trimmed(), "omega");
  EXPECT_EQ(n.nb_frames, 0);
  EXPECT_EQ(n.wavelength, 0.0f);
  IR::Read_SXtal_Numor(run_file("t4_frame2_short_counts.dat"), "T4", n);
  // The complete first frame is kept; the frame that failed reads as zero.
  EXPECT_EQ(n.counts(4, 1), 4.0f);
  EXPECT_EQ(n.counts(1, 2), 0.0f);
  // 77 differs from the 12345 read before, so its survival shows that the call left the record
  // alone.
  n.numor = 77;
  IR::Read_SXtal_Numor("", "T4", n);
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(n.numor, 77);
}

}  // namespace
