// The viewer's core without a window: its settings file, and the failures of its input and angle files said through
// the core.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "core/recivue_settings.hpp"
#include "programs/recivue/core/recivue_core_scratch.hpp"
#include "rt/system.hpp"

namespace {

namespace fs = std::filesystem;
namespace P = RCVU_PARAM;

using recivue_core_test::Scratch;

TEST(RecivueCoreSettings, TheLastReadableFolderLineWinsAndALongLineCountsToItsLimit) {
  Scratch s("settings");
  fs::create_directories(s.path("x"));
  fs::create_directories(s.path("y"));
  struct Case {
    const char* what;
    std::string text;
    std::string folder;  // where the read leaves the process
  };
  const std::string pad(RCVU_INIT::Settings_Line_Length, ' ');
  const std::vector<Case> cases = {
      {"as written", "! Last Working Directory \n  LastDirectory = " + s.path("x") + "\n   \n", s.path("x")},
      {"line ends of another system, no last end", "  lastdir = " + s.path("x") + "\r\n  LASTDIR=" + s.path("y"),
       s.path("y")},
      {"a missing folder changes nothing", "  LastDirectory = " + s.path("gone") + "\n", s.path()},
      {"beyond the line's limit nothing counts", pad + "lastdir = " + s.path("x") + "\n", s.path()},
      {"an endless line is passed over whole", std::string(3 << 20, 'x') + "\nlastdir = " + s.path("y") + "\n",
       s.path("y")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::current_path(s.path());
    s.write("rcvu.set", c.text);
    RCVU_INIT::Read_Settings_File(s.path("rcvu.set"));
    EXPECT_TRUE(fs::equivalent(fs::current_path(), c.folder)) << fs::current_path();
  }
}

// The read of an input file that names an angle file, with the failures kept by the core.
std::vector<std::string> read_angles(const Scratch& s, int geometry, const std::string& angles) {
  s.write("job.qvl", "CELL 4.0 5.0 6.0 90 100 90\nSPGR P 1 21/c 1\nDIFGEOM " + std::to_string(geometry) +
                         "\nANGFIL job.ang\n");
  s.write("job.ang", angles);
  RCVU_PROC::Set_Failure_Sink(nullptr);
  RCVU_INIT::Reset_Data();
  RCVU_PROC::Set_Input_File("job.qvl");
  RCVU_PROC::READ_INPUT_FILE();
  return RCVU_PROC::Take_Unsaid_Failures();
}

TEST(RecivueCoreAngles, ARefusedAngleFileSaysWhyThroughTheCore) {
  Scratch s("angles");
  struct Case {
    const char* what;
    int geometry;
    std::string angles;
    std::string message;  // blank: read
  };
  const std::vector<Case> cases = {
      {"four-circle, two detectors", 2, "1 2 3 4 5 6\n7 8 9 10 11 12\n", ""},
      {"a line of too few angles", 2, "1 2 3 4 5 6\n7 8 9\n",
       "Line 2 of job.ang does not read as the angles for (4C+2D): 7 8 9"},
      {"an unknown geometry", 7, "1 2 3\n", "Diffractometer Geometry not known!"},
      {"an empty file", 0, "", "No lines could be read for job.ang"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> said = read_angles(s, c.geometry, c.angles);
    if (c.message.empty()) {
      EXPECT_FALSE(P::Input_Error);
      EXPECT_TRUE(said.empty());
      EXPECT_TRUE(P::Ang_Loaded);
      EXPECT_EQ(P::N_Ang_Data, 2);
    } else {
      EXPECT_TRUE(P::Input_Error);
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0], c.message);
    }
  }
}

TEST(RecivueCoreAngles, AFileOfMoreLinesThanTheLimitIsRefusedBeforeItsRecordsAreMade) {
  Scratch s("many");
  const int n = RCVU_PROC::detail::Max_Side_Lines + 1;
  const std::vector<std::string> said = read_angles(s, 0, std::string(static_cast<std::size_t>(n), '\n'));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Too many lines in job.ang: " + std::to_string(n) + " (at most 5000000)");
  EXPECT_FALSE(P::Ang_Loaded);
}

// An input file that cannot be read as one is named with what is wrong with it, not refused for its cell.
TEST(RecivueCoreInput, AMissingEmptyOrFolderInputFileIsNamedWithWhatIsWrong) {
  Scratch s("input");
  s.write("empty.qvl", "");
  fs::create_directory(s.path("folder.qvl"));
  // A pipe counts as no file: counting its lines would wait for a writer for ever.
  ASSERT_EQ(::mkfifo(s.path("pipe.qvl").c_str(), 0600), 0);
  struct Case {
    const char* file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"gone.qvl", "Input file gone.qvl not found. Please check it!"},
      {"folder.qvl", "Input file folder.qvl is a folder. Please check it!"},
      {"pipe.qvl", "Input file pipe.qvl not found. Please check it!"},
      {"empty.qvl", "No lines could be read for empty.qvl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RCVU_PROC::Set_Failure_Sink(nullptr);
    RCVU_INIT::Reset_Data();
    RCVU_PROC::Set_Input_File(c.file);
    RCVU_PROC::READ_INPUT_FILE();
    const std::vector<std::string> said = RCVU_PROC::Take_Unsaid_Failures();
    EXPECT_TRUE(P::Input_Error);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.message);
  }
}

// A side file named by the input file that is missing or a folder is named, as the kind of file it is, with which of
// the two it is.
TEST(RecivueCoreInput, AMissingOrFolderSideFileIsNamedWithWhatIsWrong) {
  Scratch s("side");
  fs::create_directory(s.path("folder.hkl"));
  struct Case {
    std::string keyword, file, message;
  };
  const std::vector<Case> cases = {
      {"HKLFIL", "gone.hkl", "Reflection file gone.hkl not found. Please check it!"},
      {"HKLFIL", "folder.hkl", "Reflection file folder.hkl is a folder. Please check it!"},
      {"REFFIL", "gone.spt", "Spot file gone.spt not found. Please check it!"},
      {"DIFGEOM 2\nANGFIL", "folder.hkl", "Angle file folder.hkl is a folder. Please check it!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword + " " + c.file);
    s.write("job.qvl", "CELL 4.0 5.0 6.0 90 100 90\nSPGR P 1 21/c 1\n" + c.keyword + " " + c.file + "\n");
    RCVU_PROC::Set_Failure_Sink(nullptr);
    RCVU_INIT::Reset_Data();
    RCVU_PROC::Set_Input_File("job.qvl");
    RCVU_PROC::READ_INPUT_FILE();
    const std::vector<std::string> said = RCVU_PROC::Take_Unsaid_Failures();
    EXPECT_TRUE(P::Input_Error);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.message);
  }
}

// A row of a side file whose numbers read, one of them beyond a float or not a number, is refused at its line.
TEST(RecivueCoreInput, ASideFileRowBeyondAFloatIsRefusedAtItsLine) {
  Scratch s("side_rows");
  struct Case {
    std::string keyword, file, rows, message;
  };
  const std::vector<Case> cases = {
      {"HKLFIL", "job.hkl", "1 0 0 10.0 1.0\n2 0 0 1e39 1.0\n",
       "Line 2 of job.hkl holds a value that is not a finite number: 2 0 0 1e39 1.0"},
      {"HKLFIL", "job.hkl", "1 0 0 10.0 -1e39 1.0\n",
       "Line 1 of job.hkl holds a value that is not a finite number: 1 0 0 10.0 -1e39 1.0"},
      {"REFFIL", "job.spt", "0.1 0.2 0.3 5\n0.1 0.2 0.3 1e39\n",
       "Line 2 of job.spt holds a value that is not a finite number: 0.1 0.2 0.3 1e39"},
      {"DIFGEOM 2\nANGFIL", "job.ang", "1 2 3 4 5 1e39\n",
       "Line 1 of job.ang holds a value that is not a finite number: 1 2 3 4 5 1e39"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    s.write(c.file, c.rows);
    s.write("job.qvl", "CELL 4.0 5.0 6.0 90 100 90\nSPGR P 1 21/c 1\n" + c.keyword + " " + c.file + "\n");
    RCVU_PROC::Set_Failure_Sink(nullptr);
    RCVU_INIT::Reset_Data();
    RCVU_PROC::Set_Input_File("job.qvl");
    RCVU_PROC::READ_INPUT_FILE();
    const std::vector<std::string> said = RCVU_PROC::Take_Unsaid_Failures();
    EXPECT_TRUE(P::Input_Error);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.message);
  }
}

}  // namespace

namespace {

// The failures said by the read of a job naming one side file, without resetting what an earlier read left.
std::vector<std::string> read_side(const Scratch& s, const std::string& keyword, const std::string& file,
                                   const std::string& rows) {
  s.write(file, rows);
  s.write("job.qvl", "CELL 4.0 5.0 6.0 90 100 90\nSPGR P 1 21/c 1\n" + keyword + " " + file + "\n");
  RCVU_PROC::Set_Failure_Sink(nullptr);
  RCVU_PROC::Set_Input_File("job.qvl");
  RCVU_PROC::READ_INPUT_FILE();
  return RCVU_PROC::Take_Unsaid_Failures();
}

// A row that does not read as its file's record (text, "?", too few or too many numbers, a word that is no number)
// is refused at its line, naming the file, the line and the row; blank and comment lines stay allowed where the
// file allows them. A refused reflection or spot file leaves the list of the file before.
TEST(RecivueCoreInput, ASideFileRowThatDoesNotReadIsRefusedAtItsLine) {
  Scratch s("unread_rows");
  const std::string reflection = " does not read as a reflection (h k l Fobs sigma, or h k l Fobs Fcalc sigma): ";
  const std::string spot = " does not read as a spot (h k l intensity): ";
  const std::string angles = " does not read as the angles for (4C+2D): ";
  struct Case {
    std::string keyword, file, rows, message;
  };
  const std::vector<Case> cases = {
      {"HKLFIL", "job.hkl", "1 0 0 10.0 1.0\n2 0 0 ? 1.0\n", "Line 2 of job.hkl" + reflection + "2 0 0 ? 1.0"},
      {"HKLFIL", "job.hkl", "1 0 0 10.0 1.0\n\nobserved at 300 K\n",
       "Line 3 of job.hkl" + reflection + "observed at 300 K"},
      {"HKLFIL", "job.hkl", "2 0 0 15.0\n1 0 0 10.0 1.0\n", "Line 1 of job.hkl" + reflection + "2 0 0 15.0"},
      {"HKLFIL", "job.hkl", "1 0 0 10.0 1.0 2.0 3.0\n", "Line 1 of job.hkl" + reflection + "1 0 0 10.0 1.0 2.0 3.0"},
      {"HKLFIL", "job.hkl", "1 0 0 10.0 1.0 x\n", "Line 1 of job.hkl" + reflection + "1 0 0 10.0 1.0 x"},
      {"HKLFIL", "job.hkl", "1 0 0 1-0 1.0\n", "Line 1 of job.hkl" + reflection + "1 0 0 1-0 1.0"},
      {"REFFIL", "job.spt", "0.1 0.2 0.3 5\nheader text\n", "Line 2 of job.spt" + spot + "header text"},
      {"REFFIL", "job.spt", "0.1 0.2 0.3\n0.1 0.2 0.3 5\n", "Line 1 of job.spt" + spot + "0.1 0.2 0.3"},
      {"REFFIL", "job.spt", "0.1 0.2 0.3 ?\n", "Line 1 of job.spt" + spot + "0.1 0.2 0.3 ?"},
      {"DIFGEOM 2\nANGFIL", "job.ang", "1 2 3 4 5 6\n1 2 3 4 5 six\n", "Line 2 of job.ang" + angles + "1 2 3 4 5 six"},
      {"DIFGEOM 2\nANGFIL", "job.ang", "1 2 3 4 5 6\n\n", "Line 2 of job.ang" + angles + "(a blank line)"},
      {"DIFGEOM 2\nANGFIL", "job.ang", "! angles\n1 2 3 4 5 6\n", "Line 1 of job.ang" + angles + "! angles"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    RCVU_INIT::Reset_Data();
    ASSERT_TRUE(read_side(s, "HKLFIL", "good.hkl", "1 0 0 10.0 1.0\n0 1 0 20.0 2.0\n").empty());
    ASSERT_TRUE(read_side(s, "REFFIL", "good.spt", "0.5 0 0 3\n").empty());
    const std::vector<std::string> said = read_side(s, c.keyword, c.file, c.rows);
    EXPECT_TRUE(P::Input_Error);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.message);
    EXPECT_EQ(P::Ref_Obs.NRef, 2);
    EXPECT_EQ(P::N_Ref_Points, 1);
    EXPECT_FALSE(P::Ang_Loaded);
  }

  // Blank and comment lines: an empty record in the reflection file, passed over in the spot file.
  RCVU_INIT::Reset_Data();
  EXPECT_TRUE(read_side(s, "HKLFIL", "job.hkl", "! observed at 300 K\n1 0 0 10.0 1.0\n\n# last\n0 1 0 20.0 5.0 2.0\n")
                  .empty());
  EXPECT_FALSE(P::Input_Error);
  ASSERT_EQ(P::Ref_Obs.NRef, 5);
  EXPECT_EQ(P::Ref_Obs.Ref(1).H, (vx::rt::V3<int>{0, 0, 0}));
  EXPECT_EQ(P::Ref_Obs.Ref(1).S, 0.0f);
  EXPECT_EQ(P::Ref_Obs.Ref(2).Fo, 10.0f);
  EXPECT_EQ(P::Ref_Obs.Ref(5).Fc, 5.0f);
  EXPECT_TRUE(read_side(s, "REFFIL", "job.spt", "! spots\n0.1 0.2 0.3 5\n\n# more\n0.4 0.5 0.6 7\n").empty());
  ASSERT_EQ(P::N_Ref_Points, 2);
  EXPECT_EQ(P::Ref_Points(2).Intensity, 7.0f);
}

}  // namespace
