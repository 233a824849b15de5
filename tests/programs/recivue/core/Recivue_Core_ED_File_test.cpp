// The electron-diffraction plane file read through the input file, without a window: a row that is no plane and a
// number out of its domain are refused at their line, and a keyword after the plane list is read as one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_settings.hpp"
#include "programs/recivue/core/recivue_core_scratch.hpp"

namespace {

namespace fs = std::filesystem;
namespace P = RCVU_PARAM;

using recivue_core_test::Scratch;

// The failures said by the read of an input file naming the plane file, without resetting what an earlier read left.
std::vector<std::string> read_ed(const Scratch& s, const std::string& planes) {
  s.write("job.ed", planes);
  s.write("job.qvl", "CELL 4.0 5.0 6.0 90 100 90\nSPGR P 1 21/c 1\nELDFIL job.ed\n");
  RCVU_PROC::Set_Failure_Sink(nullptr);
  RCVU_PROC::Set_Input_File("job.qvl");
  RCVU_PROC::READ_INPUT_FILE();
  return RCVU_PROC::Take_Unsaid_Failures();
}

std::string many_planes(int n) {
  std::string rows;
  for (int i = 1; i <= n; ++i) rows += std::to_string(0.01 * i) + " 0.5 90\n";
  return rows;
}

// Two planes, the settings each given: what a refused file must leave as it found it.
const char* const Loaded =
    "camera_constant 1.0\nmax_unindexed 2\nangular_tolerance 1.0\nreciprocal_length_tolerance 0.005\n"
    "reciprocal_bases\n0.2 0.3 90 ! first\n0.4 0.5 60 ! second\nend_reciprocal_bases\n";

void expect_loaded_table() {
  ASSERT_EQ(P::N_ED_Planes, 2);
  EXPECT_FLOAT_EQ(P::ED_Plane(1).U1_Module, 0.2f);
  EXPECT_FLOAT_EQ(P::ED_Plane(2).U2_Module, 0.5f);
  EXPECT_EQ(P::ED_Plane_Label(2).trimmed(), " second");
  EXPECT_FLOAT_EQ(P::Camera_Constant, 1.0f);
  EXPECT_EQ(P::Max_Unindexed, 2);
  EXPECT_FLOAT_EQ(P::Angular_Tolerance, 1.0f);
  EXPECT_FLOAT_EQ(P::Reciprocal_Length_Tolerance, 0.005f);
}

// A row in the plane list that is no plane, a number that is not finite or gives no net, a setting out of its range:
// refused at its line in one message naming the file, the line and the row as written; the file changes nothing.
TEST(RecivueCoreEDFile, ARowThatIsNoPlaneOrAValueOutOfItsDomainIsRefusedAtItsLine) {
  Scratch s("ed");
  const std::string no_plane = " does not read as a plane (u1 u2 angle [reference angle [centring letter]] [! label]): ";
  const std::string not_finite = " holds a value that is not a finite number: ";
  const std::string no_moduli = " gives a net whose two moduli are not both positive: ";
  const std::string no_net = " gives bases at an angle of 0 or not between -180 and 180 degrees: ";
  struct Case {
    std::string file, message;
  };
  const std::string open = "reciprocal_bases\n0.2 0.3 90\n";
  const std::vector<Case> cases = {
      // Rows that used to end the list without a word, the rows after them lost.
      {open + "zone [001] ! first zone\n0.3 0.4 80\nend_reciprocal_bases\n",
       "Line 3 of job.ed" + no_plane + "zone [001] ! first zone"},
      {open + "0.3 0.4\n", "Line 3 of job.ed" + no_plane + "0.3 0.4"},
      {open + "0.3 ? 80\n", "Line 3 of job.ed" + no_plane + "0.3 ? 80"},
      {open + "end_reciprocal_base\n", "Line 3 of job.ed" + no_plane + "end_reciprocal_base"},
      {open + "  camera_constant 2\n", "Line 3 of job.ed" + no_plane + "  camera_constant 2"},
      {"reciprocal_bases\n" + many_planes(40) + "0.5 0.6 70 ! one more\nend_reciprocal_bases\n",
       "Line 42 of job.ed is a plane beyond the 40 the table holds: 0.5 0.6 70 ! one more"},
      // Rows that used to be told only on the console.
      {open + "0.25 0.3 90 10 X\n", "Line 3 of job.ed has a centring letter other than P, C or L: 0.25 0.3 90 10 X"},
      {open + "0.25 0.3 90 10 5\n", "Line 3 of job.ed has a centring letter other than P, C or L: 0.25 0.3 90 10 5"},
      {open + "0.0 0.3 90\n", "Line 3 of job.ed" + no_moduli + "0.0 0.3 90"},
      {open + "0.2 -0.3 90\n", "Line 3 of job.ed" + no_moduli + "0.2 -0.3 90"},
      {open + "-0.1 0.3 0 0 C\n", "Line 3 of job.ed" + no_moduli + "-0.1 0.3 0 0 C"},
      // Numbers a float does not hold, or that are no number.
      {open + "0.2 1e39 90\n", "Line 3 of job.ed" + not_finite + "0.2 1e39 90"},
      {open + "0.2 0.3 nan\n", "Line 3 of job.ed" + not_finite + "0.2 0.3 nan"},
      {open + "0.2 0.3 90 -Inf C\n", "Line 3 of job.ed" + not_finite + "0.2 0.3 90 -Inf C"},
      {open + "1e30 1e30 0 0 C\n", "Line 3 of job.ed gives a modulus beyond a float: 1e30 1e30 0 0 C"},
      {"camera_constant 1e30\n" + open + "5e8 0.3 90\n",
       "Line 4 of job.ed gives a modulus beyond a float once multiplied by the camera constant: 5e8 0.3 90"},
      // Bases that span no net.
      {open + "0.2 0.3 0\n", "Line 3 of job.ed" + no_net + "0.2 0.3 0"},
      {open + "0.2 0.3 180 10\n", "Line 3 of job.ed" + no_net + "0.2 0.3 180 10"},
      {open + "0.2 0.3 -200\n", "Line 3 of job.ed" + no_net + "0.2 0.3 -200"},
      {open + "0.2 0.0 70 0 C\n", "Line 3 of job.ed" + no_net + "0.2 0.0 70 0 C"},
      // The settings, before or after the list.
      {"Camera_Constant NaN\n", "Line 1 of job.ed" + not_finite + "Camera_Constant NaN"},
      {open + "camera_constant 0\n", "Line 3 of job.ed gives a camera constant that is not positive: camera_constant 0"},
      {"camera_constant -2.5\n", "Line 1 of job.ed gives a camera constant that is not positive: camera_constant -2.5"},
      {"max_unindexed -1\n", "Line 1 of job.ed gives a count of unindexed spots below 0: max_unindexed -1"},
      {"angular_tolerance 200\n",
       "Line 1 of job.ed gives an angular tolerance outside 0 to 180 degrees: angular_tolerance 200"},
      {"angular_tolerance -1\n",
       "Line 1 of job.ed gives an angular tolerance outside 0 to 180 degrees: angular_tolerance -1"},
      {"reciprocal_length_tolerance -0.001\n",
       "Line 1 of job.ed gives a reciprocal length tolerance below 0: reciprocal_length_tolerance -0.001"},
      {"reciprocal_length_tolerance 1e39\n", "Line 1 of job.ed" + not_finite + "reciprocal_length_tolerance 1e39"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RCVU_INIT::Reset_Data();
    ASSERT_TRUE(read_ed(s, Loaded).empty());
    const std::vector<std::string> said = read_ed(s, c.file);
    EXPECT_TRUE(P::Input_Error);
    EXPECT_FALSE(P::ED_Loaded);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.message);
    expect_loaded_table();
  }
}

// The list ends at its end line, at a keyword line, which is then read as such, or at the end of the file; blank and
// comment lines inside it are passed over as everywhere in the file.
TEST(RecivueCoreEDFile, AKeywordAfterThePlaneListEndsItAndIsRead) {
  Scratch s("ed");
  struct Case {
    std::string file;
    int planes;
    float camera, u1_last;
  };
  const std::vector<Case> cases = {
      {"reciprocal_bases\n0.2 0.3 90\n0.3 0.4 80\ncamera_constant 2\n", 2, 2.0f, 0.6f},
      {"reciprocal_bases\n0.2 0.3 90\nCAMERA_CONSTANT 2 ! from the plates\n", 1, 2.0f, 0.4f},
      {"reciprocal_bases\n0.2 0.3 90\n! the next zone\n\n# and its partner\n0.3 0.4 80\nend_reciprocal_bases\n", 2,
       1.0f, 0.3f},
      // A second opening line starts the table again from its first plane.
      {"reciprocal_bases\n0.2 0.3 90\nreciprocal_bases\n0.5 0.6 70\n", 1, 1.0f, 0.5f},
      // The end line, also set in, ends the list and not the file; outside the list it ends the file.
      {"reciprocal_bases\n0.2 0.3 90\n  end_reciprocal_bases\ncamera_constant 3\n", 1, 3.0f, 0.6f},
      {"reciprocal_bases\n0.2 0.3 90\nend_reciprocal_bases\nend_reciprocal_bases\ncamera_constant 3\n", 1, 1.0f,
       0.2f},
      {"reciprocal_bases\n" + many_planes(40) + "end_reciprocal_bases\n", 40, 1.0f, 0.4f},
      {"reciprocal_bases\n" + many_planes(40) + "camera_constant 2\n", 40, 2.0f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RCVU_INIT::Reset_Data();
    ASSERT_TRUE(read_ed(s, "camera_constant 1\n").empty());
    EXPECT_TRUE(read_ed(s, c.file).empty());
    EXPECT_FALSE(P::Input_Error);
    EXPECT_TRUE(P::ED_Loaded);
    ASSERT_EQ(P::N_ED_Planes, c.planes);
    EXPECT_FLOAT_EQ(P::Camera_Constant, c.camera);
    EXPECT_NEAR(P::ED_Plane(c.planes).U1_Module, c.u1_last, 1e-6f);
  }

  // The settings after the list are read as those before it.
  RCVU_INIT::Reset_Data();
  EXPECT_TRUE(read_ed(s, "max_unindexed 3\nreciprocal_bases\n0.2 0.3 90\nangular_tolerance 1.5\n"
                         "reciprocal_length_tolerance 0.01\n")
                  .empty());
  EXPECT_EQ(P::N_ED_Planes, 1);
  EXPECT_EQ(P::Max_Unindexed, 3);
  EXPECT_FLOAT_EQ(P::Angular_Tolerance, 1.5f);
  EXPECT_FLOAT_EQ(P::Reciprocal_Length_Tolerance, 0.01f);
}

}  // namespace
