// The runs a line of runpull selects, the groups the runs read fall into and the names of their files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runpull.hpp"

namespace {

Runpull::Extractor_Settings Blocks(std::vector<std::pair<int, int>> blocks, int step = 1, int skip = 0) {
  Runpull::Extractor_Settings s;
  s.nblocks = static_cast<int>(blocks.size());
  for (int b = 1; b <= s.nblocks; ++b) {
    s.block_first(b) = blocks[static_cast<size_t>(b - 1)].first;
    s.block_last(b) = blocks[static_cast<size_t>(b - 1)].second;
  }
  s.step = step;
  s.skip_multiples = skip > 0;
  s.skip_value = skip;
  return s;
}

// The walk of next_selected_run, as far as limit runs.
std::vector<int> Walk(const Runpull::Extractor_Settings& s, size_t limit = 100) {
  std::vector<int> runs;
  for (int r = Runpull::next_selected_run(s, 0); r != 0 && runs.size() < limit; r = Runpull::next_selected_run(s, r))
    runs.push_back(r);
  for (int r : runs) EXPECT_TRUE(Runpull::run_selected(s, r)) << r;
  return runs;
}

}  // namespace

TEST(RunpullSelection, BlocksStepAndSkip) {
  EXPECT_EQ(Walk(Blocks({{100, 110}}, 2)), (std::vector<int>{100, 102, 104, 106, 108, 110}));
  EXPECT_EQ(Walk(Blocks({{10, 20}}, 1, 3)),
            (std::vector<int>{10, 11, 13, 14, 16, 17, 19, 20}));
  EXPECT_EQ(Walk(Blocks({{1, 5}}, 10)), (std::vector<int>{1}));
  // The step runs from the smallest run of all blocks; runs between the blocks are not taken.
  EXPECT_EQ(Walk(Blocks({{20, 22}, {5, 6}}, 1)), (std::vector<int>{5, 6, 20, 21, 22}));
  EXPECT_EQ(Walk(Blocks({{20, 26}, {5, 9}}, 3)), (std::vector<int>{5, 8, 20, 23, 26}));
  EXPECT_TRUE(Walk(Runpull::Extractor_Settings()).empty());
}

// The walk holds no list: it is counted, stepped from any run to the next, and crosses gaps and blocks that the
// skip rule empties in one step, up to the largest run number.
TEST(RunpullSelection, WalkOfTheWholeRunRange) {
  const Runpull::Extractor_Settings all = Blocks({{100, 2147483647}});
  EXPECT_EQ(Runpull::visited_run_count(all), 2147483548LL);
  EXPECT_EQ(Walk(all, 3), (std::vector<int>{100, 101, 102}));
  EXPECT_EQ(Runpull::next_selected_run(all, 2147483646), 2147483647);
  EXPECT_EQ(Runpull::next_selected_run(all, 2147483647), 0);
  EXPECT_EQ(Walk(Blocks({{1, 2}, {2000000000, 2000000001}})), (std::vector<int>{1, 2, 2000000000, 2000000001}));
  EXPECT_EQ(Runpull::visited_run_count(Blocks({{1, 2}, {2000000000, 2000000001}})), 2000000001LL);
  EXPECT_EQ(Walk(Blocks({{1, 2147483647}, {5, 7}}, 1073741823)), (std::vector<int>{1, 1073741824, 2147483647}));
  EXPECT_TRUE(Walk(Blocks({{3, 2147483646}}, 3, 3)).empty());
  EXPECT_TRUE(Walk(Blocks({{1, 2147483647}}, 1, 1)).empty());
  EXPECT_TRUE(Walk(Blocks({{3, 6}, {9, 2147483646}}, 3, 3)).empty());
  EXPECT_EQ(Walk(Blocks({{4, 8}, {12, 20}}, 2, 4)), (std::vector<int>{6, 14, 18}));
}

TEST(RunpullSelection, Grouping) {
  Runpull::Extractor_Settings s;
  const std::vector<float> t = {10.0f, 11.0f, 13.5f, 14.0f};

  Runpull::Run_Groups g = Runpull::group_runs(s, t);
  EXPECT_EQ(g.group, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(g.count, 4);

  s.add_runs = true;
  g = Runpull::group_runs(s, t);
  EXPECT_EQ(g.group, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(g.count, 1);

  // An incomplete last block is left out, and counted.
  s.add_n = 3;
  g = Runpull::group_runs(s, t);
  EXPECT_EQ(g.count, 1);
  EXPECT_EQ(g.left_out, 1);

  // n takes precedence over dT.
  s.add_dt = 2.0f;
  s.add_n = 2;
  g = Runpull::group_runs(s, t);
  EXPECT_EQ(g.group, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(g.left_out, 0);

  s.add_n = 0;
  g = Runpull::group_runs(s, t);
  EXPECT_EQ(g.group, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(g.count, 2);
  EXPECT_FALSE(g.ungrouped);
  EXPECT_FLOAT_EQ(g.window_temperature[2], 13.5f);

  // 12.0 lies exactly dT from both window centres, inside neither.
  g = Runpull::group_runs(s, {10.0f, 11.0f, 12.0f, 13.5f, 14.0f});
  EXPECT_EQ(g.group, (std::vector<int>{1, 1, 0, 2, 2}));
  EXPECT_TRUE(g.ungrouped);

  // All within dT: one group, no windows.
  g = Runpull::group_runs(s, {10.0f, 11.5f});
  EXPECT_EQ(g.group, (std::vector<int>{1, 1}));
  EXPECT_FLOAT_EQ(g.window_temperature[0], 0.0f);
}

TEST(RunpullSelection, OutputNames) {
  Runpull::Extractor_Settings s;
  s.code = "ymn2";
  std::string previous;
  EXPECT_EQ(Runpull::output_file_name(s, 1, 12345, 300.0f, previous), "ymn2_012345.xys");
  s.add_runs = true;
  s.format_given = true;
  s.format_code = 0;
  EXPECT_EQ(Runpull::output_file_name(s, 7, 12345, 300.0f, previous), "ymn2_0007.dat");
  s.format_code = 3;
  s.detector = 5;
  EXPECT_EQ(Runpull::output_file_name(s, 7, 12345, 300.0f, previous), "ymn2_0007_Det_005");
  s.detector = 0;
  s.format_given = false;
  s.temperature_label = true;
  EXPECT_EQ(Runpull::output_file_name(s, 1, 12345, 300.0f, previous), "ymn2_012345_300p0K.xys");
  EXPECT_EQ(Runpull::output_file_name(s, 2, 12345, 300.0f, previous), "ymn2_012345_300p0K_.xys");
  EXPECT_EQ(Runpull::output_file_name(s, 3, 12346, 4.2f, previous), "ymn2_012346_4p2K.xys");
}
