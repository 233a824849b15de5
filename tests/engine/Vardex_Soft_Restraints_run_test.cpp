// Anglesite refined against a noisy X-ray pattern in which the oxygen positions are weakly determined: S-O
// distance and O-S-O angle restraints in whole runs, their reports, the rewritten file and broken restraint lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::lines_after;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

namespace {

const std::string Header = "   5   0   0 0.0 0.0 1.0";

// The four S-O bonds of the sulphate: O1 in the cell below along a, O3 and its mirror image (x, 1/2-y, z), the
// operator -3 being (-x, y, -z) times -1.
std::string distance_lines(const std::string& o1, const std::string& o2, const std::string& o3) {
  return "S      O1      1   -1.00000    0.00000    0.00000    " + o1 + "    0.00500\n" +
         "S      O2      1    0.00000    0.00000    0.00000    " + o2 + "    0.00500\n" +
         "S      O3      1    0.00000    0.00000    0.00000    " + o3 + "    0.00500\n" +
         "S      O3     -3    0.00000    0.50000    0.00000    " + o3 + "    0.00500\n";
}

const std::string Angle_Line = "O1     S      O2       1   1 1.0000 0.0000 0.0000 1.0000 0.0000 0.0000 110.00 0.05\n";

std::string job(int dis, const std::string& distances, int ang, const std::string& angles) {
  std::string text;
  char counts[16];
  std::snprintf(counts, sizeof counts, "   5%4d%4d", dis, ang);
  for (std::string l : file_lines(Data_Dir + "anglesite_x.pcr")) {
    if (l.rfind(Header, 0) == 0) l = counts + l.substr(12);
    text += l + "\n";
  }
  if (dis > 0) text += "! Soft distance constraints:\n" + distances;
  if (ang > 0) text += "! Soft angle constraints:\n" + angles;
  return text;
}

struct Coordinate {
  double value, sigma;
};

struct Job_Run {
  Main_Result result;
  std::vector<std::string> sum, pcr;
  std::map<std::string, std::vector<Coordinate>> atoms;  // x, y, z of the last summary table
};

Job_Run run_job(const std::string& text) {
  engine_test::write_file("anglesite.pcr", text);
  std::filesystem::copy_file(Data_Dir + "anglesite_x.dat", "anglesite.dat",
                             std::filesystem::copy_options::overwrite_existing);
  Job_Run r;
  r.result = run_main_program({"anglesite"});
  r.sum = file_lines("anglesite.sum");
  r.pcr = file_lines("anglesite.pcr");
  const std::regex row(R"(^ (\w+)\s+(-?[0-9.]+)\(\s*(\d+)\)\s+(-?[0-9.]+)\(\s*(\d+)\)\s+(-?[0-9.]+)\(\s*(\d+)\))");
  for (const std::string& l : r.sum) {
    std::smatch m;
    if (!std::regex_search(l, m, row)) continue;
    std::vector<Coordinate> c;
    for (int k = 0; k < 3; ++k)
      c.push_back({std::stod(m[2 + 2 * k]), std::stod(m[3 + 2 * k]) * 1e-5});
    r.atoms[m[1]] = c;
  }
  return r;
}

// The diff/sigma column of the report rows that start with `start`.
std::vector<double> differences(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<double> d;
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) d.push_back(std::stod(l.substr(l.find_last_of(' ') + 1)));
  return d;
}


}  // namespace

// Targets equal to the model's own S-O distances leave the refined positions where the data alone put them,
// within their standard deviations; targets of 1.474(5) bring every S-O distance within 2 sigma of 1.474.
TEST(Soft_Restraints_Run, DistanceRestraintsOnTheSulphateGroup) {
  Scratch_Folder folder("soft_restraints_run");
  const Job_Run unrestrained = run_job(job(0, "", 0, ""));
  ASSERT_EQ(unrestrained.result.code, 0);
  ASSERT_EQ(unrestrained.atoms.size(), 5u);

  const Job_Run same = run_job(job(4, distance_lines("1.45580", "1.47880", "1.48990"), 0, ""));
  ASSERT_EQ(same.result.code, 0);
  for (const char* name : {"S", "O1", "O2", "O3"})
    for (int k = 0; k < 3; ++k) {
      const Coordinate a = unrestrained.atoms.at(name)[static_cast<size_t>(k)], b = same.atoms.at(name)[static_cast<size_t>(k)];
      EXPECT_LE(std::fabs(a.value - b.value), std::max(a.sigma, 1e-5)) << name << " " << k;
    }

  const Job_Run pulled = run_job(job(4, distance_lines("1.47400", "1.47400", "1.47400"), 0, ""));
  ASSERT_EQ(pulled.result.code, 0);
  const std::vector<double> d = differences(pulled.sum, "    (S      - O");
  ASSERT_EQ(d.size(), 4u);
  for (double x : d) EXPECT_LT(std::fabs(x), 2.0) << x;
  const std::vector<std::string> summary = lines_after(pulled.sum, " => Restraints(dist):", 4);
  ASSERT_EQ(summary.size(), 4u);
  EXPECT_EQ(summary[0].rfind("         Sum{W(Dobs-Dcal)**2}/  4 =", 0), 0u) << summary[0];
  EXPECT_EQ(summary[3].rfind("   Rms=Sqrt{Sum[Dobs-Dcal]**2/  4}=", 0), 0u) << summary[3];

  // The rewritten file carries the restraints as read, and runs again to the same distances.
  const std::vector<std::string> lines = lines_after(pulled.pcr, "! Soft distance constraints:", 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "S      O1       1   -1.00000    0.00000    0.00000    1.47400    0.00500");
  EXPECT_EQ(lines[3], "S      O3      -3    0.00000    0.50000    0.00000    1.47400    0.00500");
  const Main_Result again = run_main_program({"anglesite"});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(lines_after(file_lines("anglesite.pcr"), "! Soft distance constraints:", 4), lines);
}

// An O-S-O angle pulled 2 degrees off the data with sigma 0.05 degree: the step per degree lands on the target
// in the first cycle and stays there (a step per radian would throw the oxygens 57 times too far).
TEST(Soft_Restraints_Run, AngleRestraintReachesItsTarget) {
  Scratch_Folder folder("soft_angle_run");
  const Job_Run r = run_job(job(0, "", 1, Angle_Line));
  ASSERT_EQ(r.result.code, 0);
  const std::vector<double> d = differences(file_lines("anglesite.out"), "    (O1     - S      - O2    ):");
  ASSERT_GE(d.size(), 3u);
  EXPECT_GT(std::fabs(d[0]), 20.0);  // the start, about 2.25 degrees off
  for (size_t i = 1; i < d.size(); ++i) EXPECT_LT(std::fabs(d[i]), 1.5) << "cycle " << i + 1;
  const std::vector<std::string> lines = lines_after(r.pcr, "! Soft angle constraints:", 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "O1     S      O2       1   1  1.0000 0.0000 0.0000  1.0000 0.0000 0.0000 110.00 0.05");
  EXPECT_EQ(lines_after(r.sum, " => Restraints(Angles):", 1).size(), 1u);

  // A stiffer restraint, 0.75 degree off the data with sigma 0.01 degree: the data's pull is then small beside
  // it, and the angle settles within 0.1 sigma of its target from the second cycle on.
  const std::string stiff = "O1     S      O2       1   1 1.0000 0.0000 0.0000 1.0000 0.0000 0.0000 111.50 0.01\n";
  const Job_Run s = run_job(job(0, "", 1, stiff));
  ASSERT_EQ(s.result.code, 0);
  const std::vector<double> e = differences(file_lines("anglesite.out"), "    (O1     - S      - O2    ):");
  ASSERT_GE(e.size(), 2u);
  EXPECT_GT(std::fabs(e[0]), 50.0);  // the start, about 0.75 degree off
  for (size_t i = 1; i < e.size(); ++i) EXPECT_LT(std::fabs(e[i]), 0.1) << "cycle " << i + 1;
}

TEST(Soft_Restraints_Run, BrokenRestraintLinesStopTheRead) {
  struct Case {
    const char* name;
    int dis, ang;
    std::string lines;
    std::string line;  // a console line, after " => " (empty: only the status)
  };
  const Case cases[] = {
      {"operator 0", 1, 0, "S      O1      0    0.00000    0.00000    0.00000    1.47400    0.00500\n",
       " Distance restraint   1 of phase  1: operator number     0 outside 1 to 36 (or -1 to -36)"},
      {"operator 37", 0, 1, "O1     S      O2      37   1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 110.00 0.05\n",
       " Angle restraint   1 of phase  1: operator number    37 outside 1 to 36 (or -1 to -36)"},
      {"angle label of 5 characters", 0, 1,
       "O1xyz  S      O2       1   1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 110.00 0.05\n", ""},
      {"operator not a number", 1, 0, "S      O1      a    0.00000    0.00000    0.00000    1.47400    0.00500\n", ""},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("soft_restraints_broken");
    const Job_Run r = run_job(job(c.dis, c.lines, c.ang, c.lines));
    EXPECT_EQ(r.result.code, 1) << c.name;
    if (c.line.empty()) continue;
    bool found = false;
    for (const std::string& l : r.result.console)
      if (l.substr(0, l.find_last_not_of(' ') + 1) == " => " + c.line) found = true;
    EXPECT_TRUE(found) << c.name;
  }
}
