// Ins -11: the profile file of a job whose counts came with a counting time per point shows the raw counts and
// the calculated profile on their scale (times over their mean), and so do the plot-file pair and the Grace
// project; a raw file that cannot be read again gives one line and the normalised profile.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"

namespace {

using engine_test::file_lines;
using engine_test::has_line;

constexpr int Points = 2701;
float time_of(int i) { return i % 2 == 0 ? 3.0f : 1.0f; }  // point i from 1

// The calculation job of NaCl with the data in the counting-time layout (Ins ins) and the tabbed profile file.
std::string job(int ins, const std::string& data, int prf = 3) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n_calc.pcr");
  auto replace_after = [&](const std::string& head, const std::string& values) {
    const size_t at = text.find(head + "\n");
    EXPECT_NE(at, std::string::npos) << head;
    const size_t line = at + head.size() + 1;
    text.replace(line, text.find('\n', line) - line, values);
  };
  replace_after("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana", "   0   0   1   0   0   0" + vx::rt::sformat("(2I4)", prf, ins) + "   0   0   0");
  replace_after("!File names of data(patterns) files", data);
  return text;
}

// Four head lines, the range, then (time, counts) pairs in (5(F6.0,F10.0)).
std::string raw_file() {
  std::string t = "raw counts\nsecond\nthird\nfourth\n  10.0  0.05  145.0\n";
  std::string line;
  for (int i = 1; i <= Points; ++i) {
    line += vx::rt::sformat("(F6.0,F10.0)", time_of(i), 100.0f * time_of(i));
    if (i % 5 == 0 || i == Points) {
      t += line + "\n";
      line.clear();
    }
  }
  return t;
}

// The observed and calculated columns of the tabbed profile file.
std::vector<std::pair<float, float>> columns(const std::string& prf) {
  const std::vector<std::string> l = file_lines(prf);
  size_t at = 0;
  while (at < l.size() && l[at].rfind(" 2Theta\t", 0) != 0) ++at;
  std::vector<std::pair<float, float>> v;
  for (size_t i = at + 1; i < l.size() && v.size() < static_cast<size_t>(Points); ++i) {
    std::istringstream in(l[i]);
    float x = 0.0f, yo = 0.0f, yc = 0.0f;
    in >> x >> yo >> yc;
    v.emplace_back(yo, yc);
  }
  return v;
}

TEST(Raw_Counts, ProfileOnTheRawCountingScale) {
  engine_test::Scratch_Folder folder("raw_counts");
  engine_test::write_file("raw_n.dat", raw_file());
  engine_test::write_file("nacl_n_calc.pcr", job(11, "raw_n"));
  ASSERT_EQ(engine_test::run_main_program({"nacl_n_calc"}).code, 0);
  const auto normalised = columns("nacl_n_calc.prf");
  engine_test::write_file("nacl_n_calc.pcr", job(-11, "raw_n"));
  ASSERT_EQ(engine_test::run_main_program({"nacl_n_calc"}).code, 0);
  const auto raw = columns("nacl_n_calc.prf");
  ASSERT_EQ(normalised.size(), static_cast<size_t>(Points));
  ASSERT_EQ(raw.size(), normalised.size());
  const float mean = (1.0f * 1351.0f + 3.0f * 1350.0f) / static_cast<float>(Points);
  for (int i = 1; i <= Points; i += 97) {
    const size_t k = static_cast<size_t>(i - 1);
    EXPECT_NEAR(raw[k].second, normalised[k].second * time_of(i) / mean, 0.01f + 1.0e-4f * raw[k].second) << i;
  }
}

TEST(Raw_Counts, UnreadableRawFileGivesTheNormalisedProfile) {
  engine_test::Scratch_Folder folder("raw_counts_lost");
  // The data are read under another extension, so the raw file named with .dat is not there.
  engine_test::write_file("raw_n.uxd", raw_file());
  engine_test::write_file("nacl_n_calc.pcr", job(-11, "raw_n.uxd"));
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n_calc"});
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(has_line(r.console, " => The raw counts of raw_n.dat could not be read: the profile is written on the normalised scale"));
  EXPECT_EQ(columns("nacl_n_calc.prf").size(), static_cast<size_t>(Points));
}

// The observed and calculated values of the plot files: the .pl1 columns of Prf 6, the first two sets of the
// Grace project of Prf 7.
std::vector<std::pair<float, float>> plot_columns(int prf) {
  std::vector<std::pair<float, float>> v;
  if (prf == 6) {
    for (const std::string& l : file_lines("nacl_n_calc.pl1")) {
      std::istringstream in(l);
      float x = 0.0f, yo = 0.0f, yc = 0.0f;
      in >> x >> yo >> yc;
      v.emplace_back(yo, yc);
    }
    return v;
  }
  const std::vector<std::string> l = file_lines("nacl_n_calc.agr");
  std::vector<float> sets[2];
  int set = -1;
  for (const std::string& line : l) {
    if (line.rfind("@target G0.S", 0) == 0) set = std::stoi(line.substr(12));
    if (line.empty() || line[0] == '@' || line[0] == '#' || set < 0 || set > 1) continue;
    std::istringstream in(line);
    float x = 0.0f, y = 0.0f;
    in >> x >> y;
    sets[set].push_back(y);
  }
  for (size_t i = 0; i < sets[0].size() && i < sets[1].size(); ++i) v.emplace_back(sets[0][i], sets[1][i]);
  return v;
}

TEST(Raw_Counts, PlotFilesOnTheRawCountingScale) {
  const float mean = (1.0f * 1351.0f + 3.0f * 1350.0f) / static_cast<float>(Points);
  for (int prf : {6, 7}) {
    SCOPED_TRACE(prf);
    engine_test::Scratch_Folder folder("raw_counts_plot");
    engine_test::write_file("raw_n.dat", raw_file());
    engine_test::write_file("nacl_n_calc.pcr", job(11, "raw_n", prf));
    ASSERT_EQ(engine_test::run_main_program({"nacl_n_calc"}).code, 0);
    const auto normalised = plot_columns(prf);
    engine_test::write_file("nacl_n_calc.pcr", job(-11, "raw_n", prf));
    ASSERT_EQ(engine_test::run_main_program({"nacl_n_calc"}).code, 0);
    const auto raw = plot_columns(prf);
    ASSERT_EQ(normalised.size(), static_cast<size_t>(Points));
    ASSERT_EQ(raw.size(), normalised.size());
    for (int i = 1; i <= Points; i += 97) {
      const size_t k = static_cast<size_t>(i - 1);
      EXPECT_NEAR(raw[k].first, 100.0f * time_of(i), 1.0e-3f) << i;
      EXPECT_NEAR(raw[k].second, normalised[k].second * time_of(i) / mean, 0.01f + 1.0e-4f * raw[k].second) << i;
    }
  }
}

}  // namespace
