// The simulated pattern of a calculation job (Dum not 0): the .sim file against a golden file drawn from a fixed
// stream, the noisy counts kept as the observed profile of the later files, and other noise at every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "math/ORVL_Random_Deviates.hpp"
#include "rt/io.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::run_main_program;

const std::string Golden = engine_test::Data_Dir + "result_files/";
const std::string Title = "NaCl neutron, one wavelength, multi-pattern layout, calculation at the true values";

// The calculation job with Dum 1 and the tabbed profile file.
void write_job() {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n_calc.pcr");
  auto replace_after = [&](const std::string& head, const std::string& values) {
    const size_t at = text.find(head + "\n");
    ASSERT_NE(at, std::string::npos) << head;
    const size_t line = at + head.size() + 1;
    text.replace(line, text.find('\n', line) - line, values);
  };
  replace_after("!Nph Dum Ias Nre Cry Opt Aut", "   1   1   1   0   0   0   0");
  replace_after("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana", "   0   0   1   0   0   0   3   0   0   0   0");
  engine_test::write_file("nacl_n_calc.pcr", text);
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
}

// A fixed uniform stream strictly inside (0, 1).
struct Fixed_Stream {
  Fixed_Stream() {
    ORVL_Random_Deviates::Uniform_Source = [state = std::uint64_t{12345}]() mutable {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return (static_cast<float>(state >> 40) + 0.5f) / 16777216.0f;
    };
  }
  ~Fixed_Stream() { ORVL_Random_Deviates::Uniform_Source = nullptr; }
};

std::vector<long> counts_of(const std::vector<std::string>& sim) {
  std::vector<long> v;
  for (size_t i = 1; i < sim.size(); ++i) {
    std::istringstream in(sim[i]);
    long c = 0;
    while (in >> c) v.push_back(c);
  }
  return v;
}

TEST(Result_Files_Simulated, NoisyPatternOfACalculation) {
  engine_test::Scratch_Folder folder("result_files_sim");
  write_job();
  {
    Fixed_Stream stream;
    const Main_Result r = run_main_program({"nacl_n_calc"});
    EXPECT_EQ(r.code, 0);
  }
  ASSERT_TRUE(fs::exists("nacl_n_calc.sim"));
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file("nacl_n_calc.sim", std::string(dir) + "/nacl_n_calc_dum1.sim", fs::copy_options::overwrite_existing);
  vxtest::ExpectSameListingText(engine_test::read_text("nacl_n_calc.sim"),
                                engine_test::read_text(Golden + "nacl_n_calc_dum1.sim"), "nacl_n_calc.sim");
  EXPECT_FALSE(fs::exists("nacl_n_calc.sim.tmp"));

  const std::vector<std::string> sim = file_lines("nacl_n_calc.sim");
  ASSERT_EQ(sim.size(), 1u + (2701u + 7u) / 8u);
  EXPECT_EQ(sim[0], "       10.000000        0.050000      145.000000  " + Title);
  EXPECT_EQ(sim[1].size(), 80u);
  EXPECT_EQ(sim.back().size(), 10u * (2701u % 8u));
  const std::vector<long> counts = counts_of(sim);
  ASSERT_EQ(counts.size(), 2701u);

  // The profile file written after it shows the counts as the observed profile, beside the calculated one.
  const std::vector<std::string> prf = file_lines("nacl_n_calc.prf");
  size_t head = 0;
  while (head < prf.size() && prf[head].rfind(" 2Theta\t", 0) != 0) ++head;
  ASSERT_LT(head + 2701u, prf.size());
  double sum_obs = 0.0, sum_calc = 0.0;
  for (size_t i = 0; i < 2701u; ++i) {
    std::istringstream in(prf[head + 1 + i]);
    double x = 0.0, yobs = 0.0, ycal = 0.0;
    in >> x >> yobs >> ycal;
    ASSERT_EQ(yobs, static_cast<double>(counts[i])) << prf[head + 1 + i];
    sum_obs += yobs;
    sum_calc += ycal;
  }
  // Counting noise, not a changed pattern: the totals agree to well within a percent.
  EXPECT_NE(sum_obs, sum_calc);
  EXPECT_NEAR(sum_obs / sum_calc, 1.0, 0.01);
}

// Without a fixed stream the generator is seeded from the clock: the same job draws other noise.
TEST(Result_Files_Simulated, EveryRunDrawsOtherNoise) {
  engine_test::Scratch_Folder folder("result_files_sim_twice");
  write_job();
  ASSERT_EQ(run_main_program({"nacl_n_calc"}).code, 0);
  const std::vector<long> first = counts_of(file_lines("nacl_n_calc.sim"));
  ASSERT_EQ(run_main_program({"nacl_n_calc"}).code, 0);
  const std::vector<long> second = counts_of(file_lines("nacl_n_calc.sim"));
  ASSERT_EQ(first.size(), 2701u);
  ASSERT_EQ(second.size(), 2701u);
  EXPECT_NE(first, second);
}

// A .sim file that cannot be put under its name fails the run and leaves nothing behind.
TEST(Result_Files_Simulated, AFileThatCannotBeWrittenFailsTheRun) {
  engine_test::Scratch_Folder folder("result_files_sim_blocked");
  write_job();
  fs::create_directory("nacl_n_calc.sim");
  const Main_Result r = run_main_program({"nacl_n_calc"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(engine_test::has_line(r.console, " => Error writing file: nacl_n_calc.sim.tmp (nacl_n_calc.sim not written)"));
  EXPECT_FALSE(fs::exists("nacl_n_calc.sim.tmp"));
}

}  // namespace
