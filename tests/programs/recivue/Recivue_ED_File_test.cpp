// The electron-diffraction plane file: settings and their fallbacks, the plane lines and their conversions, labels,
// the ends of the block, the camera constant and the ordering, and the listing of the input-file reader. The rows
// refused at their line are tested in the core's own tests.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "recivue_test_support.hpp"
#include "rt/units.hpp"

namespace {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace RP = RCVU_PROC;

void initial_settings() {
  PT::D().Max_Unindexed = 0;
  PT::D().Camera_Constant = 1.0f;
  PT::D().Angular_Tolerance = 0.5f;
  PT::D().Reciprocal_Length_Tolerance = 0.002f;
  PT::D().N_ED_Planes = 0;
}

// Reads the text as an electron-diffraction file; what the reader wrote on the console.
std::string read_ed(const std::string& content) {
  recivue_test::Scratch_Folder scratch("ed");
  const std::string file = scratch.file("planes.ed", content);
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  EXPECT_TRUE(vx::rt::open(unit, file, o).ok());
  const std::string console = recivue_test::console_of([unit] { RP::READ_INPUT_ED(unit); });
  vx::rt::close(unit);
  return console;
}

struct Plane {
  float u1, u2, angle, ref;
  char cent;
};

void expect_planes(const std::vector<Plane>& want) {
  ASSERT_EQ(PT::D().N_ED_Planes, static_cast<int>(want.size()));
  for (int i = 1; i <= PT::D().N_ED_Planes; ++i) {
    SCOPED_TRACE("plane " + std::to_string(i));
    const Plane& w = want[static_cast<std::size_t>(i - 1)];
    const P::ED_Plane_Type& e = PT::D().ED_Plane(i);
    EXPECT_NEAR(e.U1_Module, w.u1, 1e-5f);
    EXPECT_NEAR(e.U2_Module, w.u2, 1e-5f);
    EXPECT_NEAR(e.U1U2_Angle, w.angle, 1e-3f);
    EXPECT_NEAR(e.Ref_Angle, w.ref, 1e-5f);
    EXPECT_EQ(e.Cent_Type(1), w.cent);
    EXPECT_TRUE(e.Shown);
  }
}

TEST(RecivueEDFile, SettingsTakeTheirValueOrTheirFallbackWithTheLineOnTheConsole) {
  struct Row {
    const char* file;
    int max_unindexed;
    float camera, angular, length;
    const char* console;
  };
  const Row rows[] = {
      {"Camera_Constant 2.5\nMAX_UNINDEXED 4\nangular_tolerance 1.5, 9\nreciprocal_length_tolerance 0.01\n", 4, 2.5f,
       1.5f, 0.01f, ""},
      {" camera_constant 2.5\n! camera_constant 3\n# camera_constant 3\n\ncamera_constants 3\n", 0, 1.0f, 0.5f, 0.002f,
       ""},
      {"camera_constant\n", 0, 1.0f, 0.5f, 0.002f, " => Error reading camera_constant, line-> camera_constant\n"},
      {"angular_tolerance X  \n", 0, 1.0f, 3.0f, 0.002f,
       " => Error reading angular_tolerance, line-> angular_tolerance x\n"},
      {"max_unindexed 2.5\nreciprocal_length_tolerance none\ncamera_constant 7 \n", 0, 7.0f, 0.5f, 0.002f,
       " => Error reading max_unindexed, line-> max_unindexed 2.5\n"
       " => Error reading reciprocal_length_tolerance, line-> reciprocal_length_tolerance none\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    initial_settings();
    EXPECT_EQ(read_ed(r.file), r.console);
    EXPECT_EQ(PT::D().Max_Unindexed, r.max_unindexed);
    EXPECT_FLOAT_EQ(PT::D().Camera_Constant, r.camera);
    EXPECT_FLOAT_EQ(PT::D().Angular_Tolerance, r.angular);
    EXPECT_FLOAT_EQ(PT::D().Reciprocal_Length_Tolerance, r.length);
    EXPECT_EQ(PT::D().N_ED_Planes, 0);
  }
}

TEST(RecivueEDFile, PlaneLinesGiveTheirNetsByTheCentringLetter) {
  struct Row {
    const char* block;
    std::vector<Plane> planes;
  };
  const Row rows[] = {
      // Reference angles run from 0 by 10; a given one restarts the series.
      {"0.20 0.30 90\n0.25 0.30 80\n", {{0.20f, 0.30f, 90.0f, 0.0f, 'P'}, {0.25f, 0.30f, 80.0f, 10.0f, 'P'}}},
      {"0.20 0.30 90 35\n0.25 0.30 80\n", {{0.20f, 0.30f, 90.0f, 35.0f, 'P'}, {0.25f, 0.30f, 80.0f, 45.0f, 'P'}}},
      {"0.6 0.8 0 0 C\n", {{1.2f, 1.0f, 53.1301f, 0.0f, 'P'}}},
      {"0.5 1.0 70 10 L\n", {{1.0f, 1.0f, 70.0f, 10.0f, 'P'}}},
      {"0.5 1.0 70 10 l\n", {{1.0f, 1.0f, 70.0f, 10.0f, 'P'}}},
      // Without a reference angle the letter is not read: a primitive plane of the series.
      {"0.3 0.4 60 20\n0.6 0.8 90 C\n", {{0.3f, 0.4f, 60.0f, 20.0f, 'P'}, {0.6f, 0.8f, 90.0f, 30.0f, 'P'}}},
      {"0.3,0.4,60,20,p\n", {{0.3f, 0.4f, 60.0f, 20.0f, 'p'}}},
      {"0.3 0.4 60 20 Primitive\n", {{0.3f, 0.4f, 60.0f, 20.0f, 'P'}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.block);
    initial_settings();
    EXPECT_EQ(read_ed(std::string("reciprocal_bases\n") + r.block + "end_reciprocal_bases\n"), "");
    expect_planes(r.planes);
  }
}

TEST(RecivueEDFile, LabelsComeFromTheBangOrTheNumberInTheBlock) {
  initial_settings();
  std::string block = "reciprocal_bases\n0.21 0.3 90 ! [001] zone  \n0.22 0.3 90 !" + std::string(100, 'z') + "\n";
  for (int i = 3; i <= 7; ++i) block += "0.2" + std::to_string(i) + " 0.3 90\n";
  read_ed(block);
  ASSERT_EQ(PT::D().N_ED_Planes, 7);
  EXPECT_EQ(PT::D().ED_Plane_Label(1).trimmed(), " [001] zone");
  EXPECT_EQ(PT::D().ED_Plane_Label(2).trimmed(), std::string(80, 'z'));
  EXPECT_EQ(PT::D().ED_Plane_Label(7).trimmed(), " Input plane number:   7");
  EXPECT_EQ(PT::D().ED_Plane_Label(3).trimmed(), " Input plane number:   3");
}

TEST(RecivueEDFile, TheBlockEndsAtItsEndLineAKeywordOrTheEndOfTheFile) {
  struct Row {
    const char* file;
    int planes;
    float camera;
  };
  const Row rows[] = {
      // The end of the file inside the block keeps the planes read.
      {"reciprocal_bases\n0.2 0.3 90\n0.3 0.3 90", 2, 1.0f},
      // The end line is consumed by the block: the keywords after it are read.
      {"reciprocal_bases\n0.2 0.3 90\nend_reciprocal_bases\ncamera_constant 2\n", 1, 2.0f},
      // A comment inside the block is passed over; the keyword after the planes ends it and is read.
      {"reciprocal_bases\n0.2 0.3 90\n! more\n0.4 0.3 90\ncamera_constant 2\n", 2, 2.0f},
      // Outside the block, the end line ends the file.
      {"end_reciprocal_bases\nreciprocal_bases\n0.2 0.3 90\n", 0, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    initial_settings();
    EXPECT_EQ(read_ed(r.file), "");
    EXPECT_EQ(PT::D().N_ED_Planes, r.planes);
    EXPECT_FLOAT_EQ(PT::D().Camera_Constant, r.camera);
  }
}

TEST(RecivueEDFile, FortyPlanesFillTheTableAndASecondBlockReplacesTheFirst) {
  initial_settings();
  std::string block = "reciprocal_bases\n";
  for (int i = 1; i <= 40; ++i) block += std::to_string(0.01 * i) + " 0.5 90\n";
  read_ed(block + "end_reciprocal_bases\ncamera_constant 3\n");
  ASSERT_EQ(PT::D().N_ED_Planes, 40);
  EXPECT_NEAR(PT::D().ED_Plane(40).U1_Module, 1.20f, 1e-6f);
  EXPECT_FLOAT_EQ(PT::D().Camera_Constant, 3.0f);  // the end line closed the full block, not the file

  initial_settings();
  read_ed("reciprocal_bases\n0.2 0.3 90\n0.3 0.3 90\nend_reciprocal_bases\nreciprocal_bases\n0.7 0.8 60\n");
  expect_planes({{0.7f, 0.8f, 60.0f, 0.0f, 'P'}});
}

TEST(RecivueEDFile, PlanesAreScaledThenOrderedWithTheLeadingGroupBySecondModulus) {
  initial_settings();
  read_ed("reciprocal_bases\n0.300 0.5 90 ! third\n0.200 0.9 90 ! second\n0.200005 0.4 90 ! first\n");
  ASSERT_EQ(PT::D().N_ED_Planes, 3);
  const float u2[] = {0.4f, 0.9f, 0.5f};
  const char* labels[] = {" first", " second", " third"};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(PT::D().ED_Plane(i).U2_Module, u2[i - 1]);
    EXPECT_EQ(PT::D().ED_Plane_Label(i).trimmed(), labels[i - 1]);
  }
  EXPECT_FLOAT_EQ(PT::D().ED_Plane(3).Ref_Angle, 0.0f);  // the angle moves with its plane

  // Only the leading group is ordered by the second modulus: the planes of 0.3 follow 0.2 as the first sort left them.
  read_ed("reciprocal_bases\n0.3 0.9 90\n0.2 0.5 90\n0.3 0.1 90\n");
  ASSERT_EQ(PT::D().N_ED_Planes, 3);
  EXPECT_FLOAT_EQ(PT::D().ED_Plane(1).U1_Module, 0.2f);
  EXPECT_FLOAT_EQ(PT::D().ED_Plane(2).U1_Module, 0.3f);
  EXPECT_FLOAT_EQ(PT::D().ED_Plane(3).U1_Module, 0.3f);
  EXPECT_FLOAT_EQ(PT::D().ED_Plane(2).U2_Module + PT::D().ED_Plane(3).U2_Module, 1.0f);

  // The camera constant multiplies the moduli, and stays for a file that does not give it.
  read_ed("camera_constant 2.0\nreciprocal_bases\n0.1 0.2 60\n");
  expect_planes({{0.2f, 0.4f, 60.0f, 0.0f, 'P'}});
  read_ed("reciprocal_bases\n0.1 0.2 60\n");
  expect_planes({{0.2f, 0.4f, 60.0f, 0.0f, 'P'}});
}

TEST(RecivueEDFile, AFileWithoutABlockLeavesTheTableAsItWas) {
  initial_settings();
  read_ed("reciprocal_bases\n0.3 0.4 60\n0.2 0.5 70\n");
  PT::D().ED_Plane(1).Shown = false;
  PT::D().ED_Plane(2).HKL_U1 = {1, 2, 3};
  for (const char* file : {"", "! only a comment\n# and another\n", "camera_constant 4\n"}) {
    read_ed(file);
    ASSERT_EQ(PT::D().N_ED_Planes, 2);
    EXPECT_FLOAT_EQ(PT::D().ED_Plane(1).U1_Module, 0.2f);
    EXPECT_FALSE(PT::D().ED_Plane(1).Shown);
    EXPECT_EQ(PT::D().ED_Plane(2).HKL_U1(3), 3);
  }
}

TEST(RecivueEDFile, TheInputFileListsTheProcessedPlanes) {
  recivue_test::fresh_state();
  initial_settings();
  const std::string folder = recivue_test::data_dir() + "/ed_listing";
  std::string console;
  {
    recivue_test::Working_Folder here(folder);
    PT::D().Input_File = "four_planes.qvl";
    console = recivue_test::console_of([] { RP::READ_INPUT_FILE(); });
  }
  EXPECT_FALSE(PT::D().Input_Error);
  EXPECT_TRUE(PT::D().ED_Loaded);
  EXPECT_EQ(PT::D().Geometry, 5);
  EXPECT_EQ(PT::D().ED_File.trimmed(), "four_planes.ed");
  std::ifstream in(recivue_test::data_dir() + "/golden/ed_listing_four_planes.golden", std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(console, golden.str());
}

}  // namespace
