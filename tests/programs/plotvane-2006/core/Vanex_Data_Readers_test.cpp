// The readers of observed data without a window: the raw two-axis file's header and data failures, its bound on
// the points, the store's capacity, and the split of a file selection.
#include "core/vanex_data_readers.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "vanex_data_fixtures.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace D = vanex_data_readers;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
using namespace vanex_data_fixtures;

void fresh_store() {
  P::Clear_All_Profiles();
  Vanex_Test_Access::shared().Efficiency_Correction = false;
}

// The header of a raw file of n detectors and no data line.
std::string header_of(const Scratch& s, int n) {
  std::ifstream in(raw_file(s, "header.7k5", n, 0, 12));
  std::string text, l;
  for (int i = 0; i < 12 && std::getline(in, l); ++i) text += l + "\n";
  return text;
}

TEST(VanexDataReaders, RawHeaderAndDataFailures) {
  Scratch s;
  // Header lines missing after each line: its message, store unchanged.
  const std::vector<std::string> messages = {
      "ERROR: Reading line #1", "ERROR: Reading line #2: wavelength", "ERROR: Reading line #4:",
      "ERROR: Reading line #4:", "ERROR: Reading line #5: detectors shift", "ERROR: Reading line #6: alpha1 divergency",
      "ERROR: Reading line #7: monitor value", "ERROR: Reading line #8: omega",
      "ERROR: Reading line #9: sample temperature", "ERROR: Reading line #10: sample owner",
      "ERROR: Reading line #12: descriptors", "ERROR: Reading line #12: descriptors"};
  for (int lines = 0; lines < 12; ++lines) {
    SCOPED_TRACE(lines);
    fresh_store();
    int n = 0;
    bool err = false;
    vx::rt::Text<200> msg;
    D::Read_Two_Axis_Raw_Data(raw_file(s, "cut.7k5", 50, 0, lines), 50, n, err, msg);
    EXPECT_TRUE(err);
    EXPECT_EQ(msg.trimmed(), messages[static_cast<size_t>(lines)]);
    EXPECT_EQ(n, 0);
  }
  // No data line: empty profiles with the empty limits; a bad bank angle: nothing added.
  fresh_store();
  int n = 0;
  bool err = true;
  vx::rt::Text<200> msg;
  const std::string text = header_of(s, 20);
  D::Read_Two_Axis_Raw_Data(s.put("none.7k5", text), 20, n, err, msg);
  EXPECT_FALSE(err);
  ASSERT_EQ(n, 20);
  EXPECT_EQ(P::Pattern(1).npts, 0);
  EXPECT_EQ(P::Pattern(1).xmin, 3.4028235e38f);
  EXPECT_EQ(P::Pattern(1).ymax, -3.4028235e38f);
  n = 0;
  D::Read_Two_Axis_Raw_Data(s.put("bad.7k5", text + "10 1 2\nangle 1 2\n"), 20, n, err, msg);
  EXPECT_TRUE(err);
  EXPECT_EQ(msg.trimmed(), "ERROR: Reading data line #     2");
  EXPECT_EQ(n, 0);
  D::Read_Two_Axis_Raw_Data(s.path("missing.7k5"), 20, n, err, msg);
  EXPECT_EQ(msg.trimmed(), "ERROR 00: File not found");
  // Short data lines keep their points with counts 0; a full store refuses the file.
  D::Read_Two_Axis_Raw_Data(s.put("short.7k5", text + "10 4\n11\n"), 20, n, err, msg);
  EXPECT_FALSE(err);
  EXPECT_EQ(P::Pattern(1).y(2), 0.0f);
  EXPECT_EQ(P::Pattern(2).y(1), 0.0f);
  EXPECT_EQ(P::Pattern(1).y(1), 4.0f);
  // A value that is not a finite number refuses the file, named with its line and detector.
  const std::vector<std::pair<std::string, int>> bad_lines = {
      {"10 1 nan\n", 2}, {"inf 1 2\n", 1}, {"10 1 2 -Infinity\n", 3}, {"10 1 1 1e38\n", 3}};
  for (const auto& [line, detector] : bad_lines) {
    SCOPED_TRACE(line);
    Vanex_Test_Access::shared().Efficiency_Correction = true;
    n = 0;
    std::string eff_text = text;
    // Detector 3's efficiency 1e-30: a count of 1e38 over it overflows.
    eff_text.replace(eff_text.find(" 1.0 1.0 1.0"), 12, " 1.0 1.0 1e-30");
    D::Read_Two_Axis_Raw_Data(s.put("nan.7k5", eff_text + "9 1 1\n" + line), 20, n, err, msg);
    EXPECT_TRUE(err);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(msg.trimmed(), "ERROR in file: nan.7k5\rdata line #     2, detector   " + std::to_string(detector) +
                                 ": a value that is not a finite number");
  }
  Vanex_Test_Access::shared().Efficiency_Correction = false;
  n = 1990;
  D::Read_Two_Axis_Raw_Data(s.path("short.7k5"), 20, n, err, msg);
  EXPECT_TRUE(err);
  EXPECT_EQ(msg.trimmed(), std::string(P::Max_Profiles_Message));
  EXPECT_EQ(n, 1990);
}

// A file of more data lines than a raw file may hold is refused before its counts are kept, the message naming
// the file and the bound; one at the bound is read.
TEST(VanexDataReaders, RawPointsBounded) {
  Scratch s;
  fresh_store();
  std::string text = header_of(s, 20);
  for (int p = 1; p <= D::Max_Raw_Points; ++p) text += "1\n";
  const std::string at_bound = s.put("full.7k5", text);
  int n = 0;
  bool err = true;
  vx::rt::Text<200> msg;
  D::Read_Two_Axis_Raw_Data(at_bound, 20, n, err, msg);
  EXPECT_FALSE(err) << msg.trimmed();
  ASSERT_EQ(n, 20);
  EXPECT_EQ(P::Pattern(20).npts, D::Max_Raw_Points);
  fresh_store();
  n = 0;
  D::Read_Two_Axis_Raw_Data(s.put("over.7k5", text + "2\n"), 20, n, err, msg);
  EXPECT_TRUE(err);
  EXPECT_EQ(msg.trimmed(), "ERROR in file: over.7k5\rmore than 100000 data lines");
  EXPECT_EQ(n, 0);
}

TEST(VanexDataReaders, SelectionAndDetectorCounts) {
  const D::Selection many = D::Split_Selection(std::string("/d\0b.xy\0a.xy\0\0  ", 16), '/');
  EXPECT_EQ(many.folder, "/d");
  EXPECT_EQ(many.names, (std::vector<std::string>{"b.xy", "a.xy"}));
  EXPECT_EQ(many.format, 9);
  const D::Selection one = D::Split_Selection("/d/e/run.uxd", '/');
  EXPECT_EQ(one.folder, "/d/e");
  EXPECT_EQ(one.names, (std::vector<std::string>{"run.uxd"}));
  EXPECT_EQ(one.format, 8);
  EXPECT_TRUE(D::Split_Selection(std::string("\0  ", 3), '/').names.empty());
  EXPECT_EQ(D::Split_Selection("x.dat", '/').format, 0);
  for (const auto& [name, n] : std::vector<std::pair<std::string, int>>{
           {"run12.h07", 70}, {"run12.7k5o", 20}, {"run12.7k5", 50}, {"run12.H07", 50}})
    EXPECT_EQ(D::Raw_Detector_Count(name), n) << name;
}

}  // namespace
