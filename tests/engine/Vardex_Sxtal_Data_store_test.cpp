// The set of a phase read from its .int file into the run's reflection arrays: top-down indices, the phase's
// symmetry, the listing lines, and the stop on a bad file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/units.hpp"
#include "sxtal_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "constants/Vardex_Constants.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace SX = Vardex_Sxtal_Data;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
using engine_test::Scratch_Folder;

namespace {

// The listing is not opened in SetUp: its name sx.out is relative, so each test first makes its
// Scratch_Folder and then calls open_listing, before the reader writes to the unit.
struct Sxtal_Store : ::testing::Test {
  void SetUp() override {
    RD::Set_Control_Defaults();
    SX::Reset_Sxtal_Data_Variables();
    engine_test::allocate_small_arrays(20);
    sxtal_test::anglesite_job(".dat");
    RD::Phase_Pattern(1, 1).Val(Vardex_Run_Data::slot::X_Lambda_Half) = 0.05f;
  }
  // The listing goes to the test's own folder.
  static void open_listing() { vx::rt::open(Vardex_Constants::Listing_Unit, "sx.out", vx::rt::OpenOptions{}); }
  // Runs after the test body has ended. The arrays and set variables are global to the run, so the
  // small sizes must not reach the next test.
  void TearDown() override {
    vx::rt::close(Vardex_Constants::Listing_Unit);
    engine_test::restore_standard_arrays();
    SX::Reset_Sxtal_Data_Variables();
  }
};

// Three records land in slots 10, 9 and 8, in file order. The forbidden 1 0 0 keeps its slot and
// its place in the count; only its code and the statistics show that it is left out.
TEST_F(Sxtal_Store, SetFillsTheArraysFromTheTop) {
  Scratch_Folder folder("sx_store_good");
  open_listing();
  // Title, format, header with the wavelength, then the records. The last two end after the
  // integer code, without the three direction cosines, and are still accepted.
  engine_test::write_file("sx.int", "anglesite\n(3i4,2f10.2,i4,3f8.3)\n 0.71073 0 0\n"
                                    "   2   0   0     100.0       2.0   1   0.100   0.200   0.300\n"
                                    "   1   0   0      50.0       1.0   1\n"   // h00 with h odd: absent in P n m a
                                    "   0   2   0     200.0       4.0   2\n");
  std::string last;
  // The tests take -1 from stop_of as "ran to its end" and 1 as "stopped with an error"; last is
  // then the message to show.
  int status = -1;
  std::tie(last, status) = engine_test::stop_of([] { SX::Read_Integrated_Intensities(1, 1); });
  ASSERT_EQ(status, -1) << last;
  EXPECT_EQ(SX::Phase_Intensity_Count(1, 1), 3);
  // Top slot 10 and three records: 10 - 3 + 1 = 8.
  EXPECT_EQ(SX::Set_Header(1, 1).First, 8);
  EXPECT_EQ(SX::Set_Header(1, 1).Last, 10);
  EXPECT_FLOAT_EQ(SX::Set_Header(1, 1).Lambda, 0.71073f);
  EXPECT_FLOAT_EQ(D::FOBS(10, 1), 100.0f);
  EXPECT_FLOAT_EQ(D::SIGM(10, 1), 2.0f);
  EXPECT_EQ(D::ICOD(10, 1), 1);
  EXPECT_EQ(D::ICOD(9, 1), 0);
  EXPECT_EQ(D::ICOD(8, 1), 2);
  EXPECT_FLOAT_EQ(D::REFS(10, 2, 1), 0.2f);
  // sin(theta)/lambda of 2 0 0 with a = 8.48: 0.5 * 2 / 8.48 = 0.1179.
  EXPECT_FLOAT_EQ(D::REFS(10, 4, 1), 1.0f / 8.48f);
  EXPECT_EQ(SX::Lambda_Half_Flag_Of(10, 1), 1);
  EXPECT_EQ(SX::Lambda_Half_Flag_Of(8, 1), 2);
  // 2 0 0 and 0 2 0 count as observed, 100 + 200 = 300; the 50 of the excluded 1 0 0 is not added.
  EXPECT_EQ(SX::Set_Statistics(1, 1).Nobserv, 2);
  EXPECT_FLOAT_EQ(SX::Set_Statistics(1, 1).SumF2, 300.0f);
}

TEST_F(Sxtal_Store, BadFilesStopTheRun) {
  Scratch_Folder folder("sx_store_bad");
  open_listing();
  struct Case {
    std::string content, last;
  };
  // In the first file the opening record is already 0 0 0, which ends the list with nothing read.
  // In the second the line after the title is the header, so no format is found.
  const Case cases[] = {
      {"t\n(3i4,2f10.2,i4)\n 0.71 0 0\n   0   0   0\n", "Zero reflections!!"},
      {"t\n 0.71 0 0\n", "Error reading the format item in the integrated intensity file"},
  };
  for (const Case& c : cases) {
    engine_test::write_file("sx.int", c.content);
    std::string last;
    int status = -1;
    std::tie(last, status) = engine_test::stop_of([] { SX::Read_Integrated_Intensities(1, 1); });
    EXPECT_EQ(status, 1) << c.last;
    // Only a part of the message is looked for, since the reader pads some of its lines with
    // blanks.
    EXPECT_NE(last.find(c.last), std::string::npos) << last;
    EXPECT_EQ(SX::Phase_Intensity_Count(1, 1), 0);
  }
  // Third case, a file that is not there: only the stop itself is checked, not its text.
  std::remove("sx.int");
  std::string last;
  int status = -1;
  std::tie(last, status) = engine_test::stop_of([] { SX::Read_Integrated_Intensities(1, 1); });
  EXPECT_EQ(status, 1);
}

}  // namespace

namespace {

// The cctbx sets read with the phase's own symmetry: every reflection cctbx lists is present for the engine's
// group too, and none lies beyond sin(theta)/lambda 0.8.
TEST_F(Sxtal_Store, CctbxSetsReadWhole) {
  Scratch_Folder folder("sx_store_cctbx");
  open_listing();
  // The 742 reflections need more room than SetUp gave. The arrays are freed before the limits
  // change and allocated again after; the loop below counts on 1000 being the top slot.
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 1000;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 1000;
  D::Allocate_Arrays();
  struct Case {
    const char *file, *group;
    vx::rt::V3<float> lengths, angles;
    int count;
  };
  const Case cases[] = {{"anglesite_mo.int", "P n m a", {8.48f, 5.40f, 6.96f}, {90.0f, 90.0f, 90.0f}, 742},
                        {"quartz_n.int", "P 32 2 1", {4.9134f, 4.9134f, 5.4052f}, {90.0f, 90.0f, 120.0f}, 202}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Without this reset the second set would not start from a clean state: quartz is expected in
    // slots 1000 - 202 + 1 = 799 to 1000, as if anglesite had not been read.
    SX::Reset_Sxtal_Data_Variables();
    RD::Phase_Record& ph = RD::Phase(1);
    ORVL_Cell_Metrics::Set_Cell_Metrics(c.lengths, c.angles, RD::Phase_Cell(ph));
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup(c.group, ph.SpG);
    engine_test::write_file("sx.int", engine_test::read_text(engine_test::Data_Dir + "sxtal/" + c.file));
    std::string last;
    int status = -1;
    std::tie(last, status) = engine_test::stop_of([] { SX::Read_Integrated_Intensities(1, 1); });
    ASSERT_EQ(status, -1) << last;
    ASSERT_EQ(SX::Phase_Intensity_Count(1, 1), c.count);
    for (int r = 1000 - c.count + 1; r <= 1000; ++r) {
      // A reflection that the engine's group wrongly held to be absent would have code 0 here,
      // although the count would still agree.
      EXPECT_EQ(D::ICOD(r, 1), 1) << r;
      EXPECT_LE(D::REFS(r, 4, 1), 0.8f) << r;
      EXPECT_NEAR(D::SIGM(r, 1), 0.01f * D::FOBS(r, 1) + 1.0f, 2e-4f) << r;
    }
  }
}

}  // namespace
