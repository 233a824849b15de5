// Whole single-crystal refinements of an MnO-type antiferromagnet (tools/engine_fixtures/make_mno_sxtal.py): every
// shift a cycle lists is the change it made to the value, the set-up's starting moment included, the convergence
// test sees those shifts, and the moment comes back to the generator's 4.58 Bohr magnetons.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using Lines = std::vector<std::string>;

constexpr double True_Moment = 4.58;

struct Job_Run {
  engine_test::Main_Result result;
  Lines out, sum;
};

// Runs the control file with the sets named (copied as sx.int, or sx1.int, sx2.int ... for one set per phase).
Job_Run run_job(const std::string& control, const std::vector<std::string>& sets) {
  engine_test::Scratch_Folder folder("sxtal_moment_shifts_" + control);
  engine_test::write_file("sx.pcr", engine_test::read_text(Data_Dir + control));
  for (size_t i = 0; i < sets.size(); ++i) {
    const std::string name = sets.size() == 1 ? "sx.int" : "sx" + std::to_string(i + 1) + ".int";
    std::filesystem::copy_file(Data_Dir + "sxtal/" + sets[i], name, std::filesystem::copy_options::overwrite_existing);
  }
  Job_Run r;
  r.result = engine_test::run_main_program({"sx"});
  r.out = file_lines("sx.out");
  r.sum = file_lines("sx.sum");
  return r;
}

// One listed value with the shift and the deviation beside it.
struct Listed {
  double value = 0.0, shift = 0.0, sigma = 0.0;
};

// What one cycle block of the listing gives: Mn1's Mx and My, the moment's length, and the first scale factor.
struct Cycle_Block {
  int cycle = 0;
  Listed mx, my, scale;
  double moment = 0.0, moment_sigma = 0.0;
  bool has_scale = false;
};

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  std::string word;
  for (double x; in >> word;) {
    std::istringstream w(word);
    if (w >> x && w.eof()) v.push_back(x);
  }
  return v;
}

// The cycle blocks in their order (the pass after convergence repeats the number of the last cycle).
std::vector<Cycle_Block> cycle_blocks(const Lines& out) {
  std::vector<Cycle_Block> blocks;
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string& l = out[i];
    if (l.rfind(" => CYCLE No.:", 0) == 0) {
      blocks.push_back({});
      blocks.back().cycle = std::stoi(l.substr(15));
      continue;
    }
    if (blocks.empty()) continue;
    Cycle_Block& b = blocks.back();
    if (l.rfind(" Mn1 ", 0) == 0 && i >= 1 && out[i - 1].find("dMx") != std::string::npos) {
      const std::vector<double> v = numbers(l);
      if (v.size() < 11) continue;
      b.mx = {v[0], v[1], v[2]};
      b.my = {v[3], v[4], v[5]};
      b.moment = v[9];
      b.moment_sigma = v[10];
    }
    if (l == " => Scale factors ( 1: 6): " && i + 1 < out.size() && !b.has_scale) {
      const std::vector<double> v = numbers(out[i + 1]);
      if (v.size() == 3) b.scale = {v[0], v[1], v[2]}, b.has_scale = true;
    }
  }
  return blocks;
}

// The screen's convergence lines: the cycle numbers whose test failed, and the cycle that converged (0 for none).
struct Convergence {
  std::vector<std::string> not_yet;
  int converged = 0;
};

Convergence convergence_of(const Lines& console) {
  Convergence c;
  for (const std::string& l : console) {
    if (l.find("Conv. not yet reached") != std::string::npos) c.not_yet.push_back(l);
    const std::string mark = "Convergence reached at this CYCLE !!!!: CYCLE No.";
    if (const size_t at = l.find(mark); at != std::string::npos) c.converged = std::stoi(l.substr(at + mark.size()));
  }
  return c;
}

// Each cycle's listed shift is the change of the value from the cycle before (start for the first), within the
// rounding of the listing's three or six decimals.
void expect_shifts_are_changes(const std::vector<Cycle_Block>& blocks, double mx0, double my0, double scale0,
                               double rounding, bool scale) {
  double mx = mx0, my = my0, sc = scale0;
  for (const Cycle_Block& b : blocks) {
    EXPECT_NEAR(b.mx.shift, b.mx.value - mx, rounding) << "cycle " << b.cycle;
    EXPECT_NEAR(b.my.shift, b.my.value - my, rounding) << "cycle " << b.cycle;
    if (scale) {
      ASSERT_TRUE(b.has_scale) << "cycle " << b.cycle;
      EXPECT_NEAR(b.scale.shift, b.scale.value - sc, 3.0e-6) << "cycle " << b.cycle;
      sc = b.scale.value;
    }
    mx = b.mx.value;
    my = b.my.value;
  }
}

// The last cycle's shifts lie below Eps times their deviations (0.01 in both jobs), the earlier ones did not pass.
void expect_converged_on_small_shifts(const Job_Run& r, const std::vector<Cycle_Block>& blocks) {
  const Convergence c = convergence_of(r.result.console);
  ASSERT_GE(blocks.size(), 2u);
  const Cycle_Block& last = blocks[blocks.size() - 2];  // the cycle that converged; the pass after it follows
  EXPECT_EQ(c.converged, last.cycle);
  EXPECT_EQ(static_cast<int>(c.not_yet.size()), last.cycle - 1);
  for (const Listed& x : {last.mx, last.my}) EXPECT_LE(std::fabs(x.shift), 0.01 * x.sigma + 0.0005);
}

TEST(Sxtal_Moment_Shifts_Run, StartingMomentIsTheFirstCyclesShiftAndConvergenceWaitsForIt) {
  const Job_Run r = run_job("mno_sx_moment_from_start.pcr", {"mno_satellites.int"});
  ASSERT_EQ(r.result.code, 0);
  const std::vector<Cycle_Block> blocks = cycle_blocks(r.out);
  ASSERT_GE(blocks.size(), 3u);
  // Started at Rx = 1, Ry = -1 (1.41 muB): the set-up scales the moment to the data before the first cycle, and that
  // cycle lists the whole change, 2.24 on each component.
  const Cycle_Block& first = blocks.front();
  EXPECT_EQ(first.cycle, 1);
  EXPECT_NEAR(first.mx.shift, 2.239, 0.0015);
  EXPECT_NEAR(first.my.shift, -2.239, 0.0015);
  expect_shifts_are_changes(blocks, 1.0, -1.0, 1.0, 0.0015, false);
  // Far above Eps times its deviation, the first cycle's shift of the moment keeps the cycles going.
  const Convergence c = convergence_of(r.result.console);
  ASSERT_FALSE(c.not_yet.empty());
  EXPECT_NE(c.not_yet.front().find("Shift(  Rx_Mn1)"), std::string::npos) << c.not_yet.front();
  expect_converged_on_small_shifts(r, blocks);
  EXPECT_NEAR(blocks.back().moment, True_Moment, std::max(blocks.back().moment_sigma, 1.0e-4));
  // The summary gives the same moment.
  bool found = false;
  for (size_t i = 0; i < r.sum.size(); ++i)
    if (r.sum[i].rfind(" Mn1 ", 0) == 0 && r.sum[i].find("4.5800(") != std::string::npos) found = true;
  EXPECT_TRUE(found);
}

TEST(Sxtal_Moment_Shifts_Run, MomentTwoComponentsAndScaleFromWrongStartsListTheChangesTheyMake) {
  // Scale 1.5, moment (2, -1, 0) with both components free; the nuclear set shares the scale and so pins it.
  const Job_Run r = run_job("mno_sx_moment_and_scale.pcr", {"mno_nuclear.int", "mno_satellites.int"});
  ASSERT_EQ(r.result.code, 0);
  std::vector<Cycle_Block> blocks = cycle_blocks(r.out);
  ASSERT_GE(blocks.size(), 4u);  // more than one cycle, then the pass after convergence
  // The magnetic phase's block carries the moment; the scale of both sets is the first listed, the nuclear one.
  expect_shifts_are_changes(blocks, 2.0, -1.0, 1.5, 0.0015, true);
  expect_converged_on_small_shifts(r, blocks);
  const Cycle_Block& last = blocks.back();
  EXPECT_NEAR(last.moment, True_Moment, std::max(last.moment_sigma, 1.0e-4));
  EXPECT_NEAR(last.mx.value, True_Moment / std::sqrt(2.0), std::max(last.mx.sigma, 0.001));
  EXPECT_NEAR(last.my.value, -True_Moment / std::sqrt(2.0), std::max(last.my.sigma, 0.001));
  EXPECT_NEAR(last.scale.value, 1.0, std::max(last.scale.sigma, 1.0e-5));
}

}  // namespace
