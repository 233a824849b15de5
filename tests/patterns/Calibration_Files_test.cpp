/*
 * Reads calibration files for several instruments through one entry point and checks the detector
 * positions, efficiencies and active flags it fills in, then the refusals. The instrument name
 * given by the caller picks the format, and the file must match it. Error flag, message and the
 * read flag belong to the namespace and not to the calibration record, so they describe the latest
 * call and are checked right after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"

namespace IR = ORVL_Instrument_Runs;

namespace {

std::string cal_file(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/patterns/runs/" + name; }

TEST(CalibrationFiles, K3M) {
  IR::Detector_Calibration c;
  // The name is given in lower case and comes back as "K3M". Efficiencies and active flags are
  // indexed by cell first and detector second.
  IR::Read_Calibration_File(cal_file("k3m.cal"), "k3m", c);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_TRUE(IR::Calibration_Read);
  EXPECT_EQ(c.name.trimmed(), "K3M");
  EXPECT_EQ(c.n_det, 25);
  EXPECT_EQ(c.n_vert, 1);
  EXPECT_EQ(c.positions(1), -10.0f);
  EXPECT_EQ(c.positions(25), 50.0f);
  EXPECT_EQ(c.efficiencies(1, 2), 1.01f);
  EXPECT_EQ(c.active(1, 5), 0);
  EXPECT_EQ(c.active(1, 6), 1);
}

TEST(CalibrationFiles, H6RZonesAndBlocks) {
  IR::Detector_Calibration c;
  IR::Read_Calibration_File(cal_file("h6r.cal"), "H6R", c);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(c.positions(128), 10.0f + 1.25f * 127.0f);
  for (int j = 1; j <= 128; ++j) {
    // Activity and efficiency are kept apart: cell 128 of detector 1 is inactive here, yet its
    // efficiency of 1.128 is still stored below.
    EXPECT_EQ(c.active(j, 1), j <= 64 ? 1 : 0) << j;
    EXPECT_EQ(c.active(j, 2), j <= 57 ? 1 : 0) << j;
    EXPECT_EQ(c.active(j, 4), 1) << j;
  }
  EXPECT_EQ(c.efficiencies(128, 1), 1.128f);
  // The even detector's block runs downwards; its short block leaves cells 1 to 66 at 1.0.
  EXPECT_EQ(c.efficiencies(66, 2), 1.0f);
  // The first value of the block belongs to cell 128 and the count goes down from there, so value
  // k lands in cell 129 - k: value 62, which is 2.062, in cell 67.
  EXPECT_EQ(c.efficiencies(67, 2), 2.062f);
  EXPECT_EQ(c.efficiencies(128, 2), 2.001f);
  // A negative efficiency is stored as it was read, and the cell is marked inactive.
  EXPECT_EQ(c.efficiencies(6, 3), -1.0f);
  EXPECT_EQ(c.active(6, 3), 0);
  EXPECT_EQ(c.active(7, 3), 1);
  EXPECT_EQ(c.efficiencies(1, 4), 1.0f);
}

TEST(CalibrationFiles, N7) {
  IR::Detector_Calibration c;
  IR::Read_Calibration_File(cal_file("n7.cal"), "n7", c);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(c.n_det, 9);
  EXPECT_EQ(c.n_vert, 64);
  EXPECT_EQ(c.positions(9), 140.0f);
  EXPECT_FLOAT_EQ(c.efficiencies(10, 3), 0.95f);
  // The last cell of the last detector, which pins the index order: 64 cells by 9 detectors.
  EXPECT_EQ(c.efficiencies(64, 9), 1.25f);
  EXPECT_EQ(c.active(1, 1), 0);
  EXPECT_EQ(c.active(2, 1), 1);
}

TEST(CalibrationFiles, V35CellOrder) {
  IR::Detector_Calibration c;
  IR::Read_Calibration_File(cal_file("v35.cal"), "V35", c);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  ASSERT_EQ(c.n_det, 4);
  ASSERT_EQ(IR::V35_Cell_Order.size(), 4);
  const int order[] = {2, 1, 4, 3};
  // The zero efficiency of detector 2 is what makes it inactive; 0.25 is low but still active.
  const float eff[] = {0.5f, 0.0f, 1.0f, 0.25f};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(IR::V35_Cell_Order(i), order[i - 1]) << i;
    EXPECT_EQ(c.efficiencies(1, i), eff[i - 1]) << i;
    EXPECT_EQ(c.active(1, i), i == 2 ? 0 : 1) << i;
  }
  // The order list lives in the namespace and outlives the calibration record, so it is released
  // here to keep it from reaching later tests.
  IR::V35_Cell_Order.deallocate();
}

TEST(CalibrationFiles, Refused) {
  struct Row {
    std::string file, instrument, message;
  };
  // Some rows give a file that is good for another instrument, so the format itself has to refuse
  // it. The last row gives a good N7 file under a name with a leading blank, which is not
  // recognised as N7.
  const std::vector<Row> rows = {
      {"k3m_24_positions.cal", "K3M", " Problems reading Positions of Detectors for K3M Instrument"},
      {"h6r_seven_numbers.cal", "H6R", " Problems reading Angles positions for Detectors in H6R Instrument"},
      {"n7_bank_10.cal", "N7", " Problems reading Efficiencies values for Detectors in N7 Instrument"},
      {"k3m.cal", "H6R", " Problems reading Angles positions for Detectors in H6R Instrument"},
      {"k3m.cal", "N7", " Problems reading Angles positions for Detectors in N7 Instrument"},
      {"absent.cal", "K3M", " Problems reading Calibration File for K3M Instrument"},
      {"absent.cal", "V35", " Problems reading Calibration File: " + cal_file("absent.cal") + ", for V35 Instrument"},
      {"k3m.cal", "V35", " Problem reading the number of points of the V35 detector in calibration file: " + cal_file("k3m.cal")},
      {"n7.cal", " N7", " Problems reading Calibration File for  N7 Instrument"},
  };
  for (const Row& r : rows) {
    // Set beforehand so that a reader which clears the flag on failure can be told from a refusal
    // that never reaches a reader.
    IR::Calibration_Read = true;
    IR::Detector_Calibration c;
    IR::Read_Calibration_File(cal_file(r.file), r.instrument, c);
    EXPECT_TRUE(IR::Instrm_Error) << r.file << " " << r.instrument;
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), r.message) << r.file << " " << r.instrument;
    // The dispatcher's own refusal leaves the flag as it was; H6R and N7 keep no arrays of a failed read.
    EXPECT_EQ(IR::Calibration_Read, r.instrument == " N7") << r.file;
    // In these rows that leaves just the K3M file with 24 positions, where the arrays are still
    // allocated after the failure.
    EXPECT_EQ(c.efficiencies.allocated(), r.instrument == "K3M" && r.file != "absent.cal") << r.file;
  }
}

}  // namespace
