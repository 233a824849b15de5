// MnF2 given by its magnetic symmetry in the two forms that carry time reversal on the operators themselves: one
// crystal-and-magnetic phase of its magnetic (Shubnikov) group written as text, and a nuclear phase beside a
// magnetic phase of time-inversion operators. Both give the pattern and the moment of the phase given by its
// symbol and time-reversal line, and their rewritten files run again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::replaced;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

constexpr double True_Moment = 4.60;

struct Job_Run {
  Main_Result result;
  std::vector<std::string> out, pcr;
  double mz = -1.0, rwp = -1.0;
};

std::string fixture(const std::string& name, int ncy = -1, bool mag_only = false) {
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + name)) {
    if (mag_only && l == "MnF2") {
      text += "MnF2 MAG_ONLY\n";
      continue;
    }
    if (mag_only && l == "    5    !Number of refined parameters") {
      text += "    4    !Number of refined parameters\n";
      continue;
    }
    if (mag_only && l == "    21.00      51.00       0.00       0.00       0.00       0.00") {
      text += "    21.00      41.00       0.00       0.00       0.00       0.00\n";
      continue;
    }
    // Without nuclear scattering the fluorine position has nothing to refine on.
    if (mag_only && l == "                41.00     41.00      0.00      0.00      0.00") {
      text += "                 0.00      0.00      0.00      0.00      0.00\n";
      continue;
    }
    // NCY 0: the calculated pattern of the starting model alone.
    if (ncy >= 0 && l.rfind("  20  0.05", 0) == 0) {
      text += "   " + std::to_string(ncy) + "  0.05  1.00  1.00  1.00  1.00\n";
      continue;
    }
    text += l + "\n";
  }
  return text;
}

Job_Run run_job(const std::string& code, const std::string& control) {
  engine_test::write_file(code + ".pcr", control);
  std::filesystem::copy_file(Data_Dir + "mnf2_m.dat", "mnf2_m.dat", std::filesystem::copy_options::overwrite_existing);
  Job_Run r;
  r.result = run_main_program({code});
  r.out = file_lines(code + ".out");
  r.pcr = file_lines(code + ".pcr");
  // An su too wide for its field prints as stars.
  const std::regex row(R"(^ Mn\s+(-?[0-9.]+)\(\s*\d+\)\s+(-?[0-9.]+)\(\s*\d+\)\s+(-?[0-9.]+)\(\s*(\d+|\*+)\))");
  const std::regex fit(R"(Rwp:\s*([0-9.E+-]+)\s+Rexp:)");
  for (const std::string& l : file_lines(code + ".sum")) {
    std::smatch m;
    if (std::regex_search(l, m, row)) r.mz = std::stod(m[3]);
    if (std::regex_search(l, m, fit)) r.rwp = std::stod(m[1]);
  }
  return r;
}

std::string last_line(const Main_Result& r) { return r.console.empty() ? std::string() : r.console.back(); }

// The calculated counts of the blocked .prf file: after the five head lines (the fourth gives the number of
// points) come the observed counts of every point, then the calculated ones.
std::vector<double> calculated_profile(const std::string& code) {
  const std::vector<std::string> lines = file_lines(code + ".prf");
  if (lines.size() < 6) return {};
  std::istringstream head(lines[3]);
  int one = 0, npts = 0;
  head >> one >> npts;
  std::vector<double> v;
  for (size_t i = 5; i < lines.size() && static_cast<int>(v.size()) < 2 * npts; ++i) {
    std::istringstream s(lines[i]);
    double x = 0.0;
    while (s >> x) v.push_back(x);
  }
  if (npts <= 0 || static_cast<int>(v.size()) < 2 * npts) return {};
  return std::vector<double>(v.begin() + npts, v.begin() + 2 * npts);
}

TEST(Magnetic_Group_Run, MagneticGroupTextGivesThePatternOfTheSymbolForm) {
  Scratch_Folder folder("mnf2_group_start");
  ASSERT_EQ(run_job("mnf2_m", fixture("mnf2_m.pcr", 0)).result.code, 0);
  const std::vector<double> symbol = calculated_profile("mnf2_m");
  const Job_Run g = run_job("mnf2_g", fixture("mnf2_m_group.pcr", 0));
  ASSERT_EQ(g.result.code, 0) << last_line(g.result);
  const std::vector<double> group = calculated_profile("mnf2_g");
  ASSERT_GT(symbol.size(), 1000u);
  ASSERT_EQ(group.size(), symbol.size());
  double top = 0.0;
  for (double v : symbol) top = std::max(top, std::fabs(v));
  for (size_t i = 0; i < symbol.size(); ++i) EXPECT_NEAR(group[i], symbol[i], 1e-5 * top) << i;
  EXPECT_TRUE(engine_test::has_line(
      g.out, " => Full List of symmetry operators for the Shubnikov group P4_2'/mnm' will be used to generate HKL for pattern#   1"));
}

// MAG_ONLY: the phase gives no nuclear contribution, in both forms alike; the magnetic peaks stay.
TEST(Magnetic_Group_Run, MagOnlyLeavesTheMagneticPatternAlone) {
  Scratch_Folder folder("mnf2_mag_only");
  ASSERT_EQ(run_job("mnf2_m", fixture("mnf2_m.pcr", 0)).result.code, 0);
  const std::vector<double> full = calculated_profile("mnf2_m");
  ASSERT_EQ(run_job("mnf2_m", fixture("mnf2_m.pcr", 0, true)).result.code, 0);
  const std::vector<double> symbol = calculated_profile("mnf2_m");
  const Job_Run g = run_job("mnf2_g", fixture("mnf2_m_group.pcr", 0, true));
  ASSERT_EQ(g.result.code, 0) << last_line(g.result);
  const std::vector<double> group = calculated_profile("mnf2_g");
  ASSERT_GT(full.size(), 1000u);
  ASSERT_EQ(symbol.size(), full.size());
  ASSERT_EQ(group.size(), full.size());
  double top = 0.0, full_sum = 0.0, sum = 0.0, lowest = full[0];
  for (size_t i = 0; i < full.size(); ++i) {
    top = std::max(top, full[i]);
    full_sum += full[i];
    sum += symbol[i];
    lowest = std::min(lowest, full[i]);
  }
  for (size_t i = 0; i < full.size(); ++i) EXPECT_NEAR(group[i], symbol[i], 1e-5 * top) << i;
  EXPECT_LT(sum, full_sum);
  // Above the background somewhere (the magnetic (1 0 0) peak), below the full pattern where nuclei scatter.
  double rise = 0.0, loss = 0.0;
  for (size_t i = 0; i < full.size(); ++i) {
    rise = std::max(rise, symbol[i] - lowest);
    loss = std::max(loss, full[i] - symbol[i]);
  }
  EXPECT_GT(rise, 1.0);
  EXPECT_GT(loss, 1.0);
}

TEST(Magnetic_Group_Run, MagneticGroupTextRefinesTheMomentAndRunsAgain) {
  Scratch_Folder folder("mnf2_group");
  const Job_Run g = run_job("mnf2_g", fixture("mnf2_m_group.pcr"));
  ASSERT_EQ(g.result.code, 0) << last_line(g.result);
  EXPECT_NEAR(g.mz, True_Moment, 0.002);
  EXPECT_GE(g.rwp, 0.0);
  EXPECT_LT(g.rwp, 0.05);
  // The group text is written back as read, and the file runs again at once.
  bool operator_kept = false;
  for (const std::string& l : g.pcr) operator_kept = operator_kept || l.rfind("  8 y,x,-z,-1", 0) == 0;
  EXPECT_TRUE(operator_kept);
  EXPECT_FALSE(std::filesystem::exists("mnf2_g.new"));
  const Main_Result again = run_main_program({"mnf2_g"});
  ASSERT_EQ(again.code, 0) << last_line(again);
  const int cycle = engine_test::convergence_cycle(again.console);
  EXPECT_GE(cycle, 1);
  EXPECT_LE(cycle, 2);
}

// The magnetization per cell: the antiparallel moments of P4_2'/mnm' cancel; a group of the identity alone gives
// the occupancy (0.125) times the moment of its one atom.
TEST(Magnetic_Group_Run, MagnetizationPerCell) {
  Scratch_Folder folder("mnf2_magnetization");
  const auto vector_line = [](const std::vector<std::string>& sum) {
    std::vector<double> v;
    for (const std::string& l : sum)
      if (l.rfind(" => Vector Magnetization per unit cell:", 0) == 0) {
        std::string t = l.substr(39);
        for (char& c : t)
          if (c == '(' || c == ')') c = ' ';
        std::istringstream s(t);
        double x = 0.0;
        v.clear();
        while (s >> x) v.push_back(x);
      }
    return v;
  };
  ASSERT_EQ(run_job("mnf2_g", fixture("mnf2_m_group.pcr")).result.code, 0);
  const std::vector<std::string> sum = file_lines("mnf2_g.sum");
  std::vector<double> v = vector_line(sum);
  ASSERT_EQ(v.size(), 6u);
  for (size_t i = 0; i < 6; i += 2) EXPECT_NEAR(v[i], 0.0, 1e-3) << i;
  EXPECT_TRUE(engine_test::has_line(
      sum, "                                            Ma  (sMa)        Mb  (sMb)        Mc  (sMc)"));
  EXPECT_NE(sum.end(), std::find_if(sum.begin(), sum.end(), [](const std::string& l) {
              return l.rfind(" => Module of Magnetization per unit cell:   0.000(", 0) == 0;
            }));

  // The identity alone is a model far from the data: its first cycle moves the moment by some 60 muB, and its
  // later cycles wander (Chi2 from 23 to 3e4 and back, never converging in 20 cycles) on a path that a rounding
  // moves from the third cycle on. One cycle gives the sum over the cell all the same
  // (its moment's su, some 45 muB, prints as stars).
  std::string identity;
  std::istringstream group(fixture("mnf2_m_group.pcr", 1));
  for (std::string l; std::getline(group, l);)
    identity += (l == "     8     2     0     0" ? std::string("     1     1     0     0") : l) + "\n";
  const Job_Run one = run_job("mnf2_i", identity);
  ASSERT_EQ(one.result.code, 0) << last_line(one.result);
  v = vector_line(file_lines("mnf2_i.sum"));
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[4], 0.125 * one.mz, 1e-3 + 1e-4 * std::fabs(one.mz));
}

TEST(Magnetic_Group_Run, TimeInversionOperatorsGiveTheMomentOfTheSymbolForm) {
  Scratch_Folder folder("mnf2_tinv");
  const Job_Run one = run_job("mnf2_m", fixture("mnf2_m.pcr"));
  ASSERT_EQ(one.result.code, 0);
  const Job_Run two = run_job("mnf2_t", fixture("mnf2_m_tinv.pcr"));
  ASSERT_EQ(two.result.code, 0) << last_line(two.result);
  EXPECT_NEAR(two.mz, one.mz, 1e-4);
  EXPECT_NEAR(two.rwp, one.rwp, 1e-5);
  size_t reversed = 0;
  for (const std::string& l : two.pcr)
    if (l.rfind("SYMM ", 0) == 0 && l.size() > 3 && l.substr(l.size() - 3) == ",-1") ++reversed;
  EXPECT_EQ(reversed, 8u);
  EXPECT_FALSE(std::filesystem::exists("mnf2_t.new"));
  EXPECT_EQ(run_main_program({"mnf2_t"}).code, 0);
}

// The reflections of pattern 1 as (h, k, l) -> (multiplicity, parts kept in IHKL), from the last run.
std::map<std::tuple<int, int, int>, std::pair<int, int>> reflection_parts() {
  std::map<std::tuple<int, int, int>, std::pair<int, int>> m;
  for (int r = 1; r <= RD::Phase_Pattern(1, 1).N_Refl; ++r) {
    const int c = std::abs(D::IREFS(r, 1));
    m[{(c / 65536) % 256 - 128, (c / 256) % 256 - 128, c % 256 - 128}] = {D::MLT(r, 1), D::IHKL(r, 1)};
  }
  return m;
}

// A list of indices (Irf 1) for the phase given by its magnetic group: each reflection takes the parts the group's
// generation gives it, so the list of the generation read back gives the same pattern and refines the moment.
TEST(Magnetic_Group_Run, ReflectionListReadFromFileSortsTheParts) {
  Scratch_Folder folder("mnf2_group_file");
  ASSERT_EQ(run_job("mnf2_g", fixture("mnf2_m_group.pcr", 0)).result.code, 0);
  const std::vector<double> generated = calculated_profile("mnf2_g");
  const auto parts = reflection_parts();
  ASSERT_GT(parts.size(), 20u);
  std::set<int> kinds;
  std::string hkl = "MnF2 reflections of P4_2'/mnm'\n h k l mult\n column header\n";
  for (const auto& [h, v] : parts) {
    kinds.insert(v.second);
    hkl += std::to_string(std::get<0>(h)) + " " + std::to_string(std::get<1>(h)) + " " + std::to_string(std::get<2>(h)) +
           " " + std::to_string(v.first) + "\n";
  }
  // MnF2 has magnetic-only reflections and reflections of both parts.
  EXPECT_EQ(kinds, (std::set<int>{1, 2}));
  engine_test::write_file("mnf2_f1.hkl", hkl);
  const auto from_file = [](int ncy) {
    return replaced(fixture("mnf2_m_group.pcr", ncy), "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7",
                    "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   1   7");
  };
  const Job_Run f = run_job("mnf2_f", from_file(0));
  ASSERT_EQ(f.result.code, 0) << last_line(f.result);
  EXPECT_EQ(last_line(f.result), " => END");
  EXPECT_EQ(reflection_parts(), parts);
  const std::vector<double> read = calculated_profile("mnf2_f");
  ASSERT_EQ(read.size(), generated.size());
  double top = 0.0;
  for (double v : generated) top = std::max(top, std::fabs(v));
  for (size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], generated[i], 1e-5 * top) << i;

  const Job_Run refined = run_job("mnf2_f", from_file(-1));
  ASSERT_EQ(refined.result.code, 0) << last_line(refined.result);
  EXPECT_NEAR(refined.mz, True_Moment, 0.002);

  // The same list with a factor F of 1 on every line (Irf 2) gives the same pattern.
  std::string with_f = "MnF2 reflections of P4_2'/mnm'\n h k l mult F\n";
  for (const auto& [h, v] : parts)
    with_f += std::to_string(std::get<0>(h)) + " " + std::to_string(std::get<1>(h)) + " " +
              std::to_string(std::get<2>(h)) + " " + std::to_string(v.first) + " 1.0\n";
  engine_test::write_file("mnf2_f1.hkl", with_f);
  const Job_Run two = run_job("mnf2_f", replaced(from_file(0), "Pattern#  1\n   1   7", "Pattern#  1\n   2   7"));
  ASSERT_EQ(two.result.code, 0) << last_line(two.result);
  EXPECT_EQ(last_line(two.result), " => END");
  const std::vector<double> factor = calculated_profile("mnf2_f");
  ASSERT_EQ(factor.size(), generated.size());
  for (size_t i = 0; i < factor.size(); ++i) EXPECT_NEAR(factor[i], generated[i], 1e-5 * top) << i;
}

}  // namespace
