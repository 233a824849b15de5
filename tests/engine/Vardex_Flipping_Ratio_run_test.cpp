// A whole refinement of polarised-neutron flipping ratios: the P 1 Fe3+ set made by the engine's own kernel from
// <j0> 2.0 and <j2> 0.3 (tools/engine_fixtures/make_flipping_ratio_set.py), refined back from 1.6 and 0.15.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "sxtal_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using Lines = std::vector<std::string>;
using sxtal_test::final_value;

double last_factor(const Lines& lines, const std::string& text) {
  double v = -1.0;
  for (const std::string& l : lines)
    if (const size_t at = l.find(text); at != std::string::npos) v = std::atof(l.c_str() + at + text.size());
  return v;
}

TEST(Flipping_Ratio_Run, FormFactorWeightsRefineBackFromOffsets) {
  engine_test::Scratch_Folder folder("flipping_ratio_run");
  std::filesystem::copy_file(Data_Dir + "fe3_p1_flip_from_offsets.pcr", "sx.pcr");
  std::filesystem::copy_file(Data_Dir + "sxtal/fe3_p1_flip.int", "sx.int");
  const auto result = engine_test::run_main_program({"sx"});
  ASSERT_EQ(result.code, 0) << (result.console.empty() ? std::string() : result.console.back());
  const Lines out = file_lines("sx.out");
  // The set's five decimals bound what comes back.
  EXPECT_NEAR(final_value(out, "FF1_Fe3"), 2.0, 1.0e-4);
  EXPECT_NEAR(final_value(out, "FF2_Fe3"), 0.3, 5.0e-4);
  const double rflip = last_factor(out, " =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ");
  EXPECT_GE(rflip, 0.0);
  EXPECT_LT(rflip, 0.01);
  EXPECT_LT(last_factor(out, " =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = "), 1e-3);
  // Every listed ratio is the observed one, and the list carries the kernel's parts: a nucleus and a moment at work.
  const Lines list = engine_test::lines_after(out, " => Flipping Ratios (I+/I-):", 100000);
  int listed = 0;
  for (const std::string& l : list) {
    std::istringstream in(l);
    int h, k, lidx, ivk, cod;
    double obs, cal, dif, na, nb, ma, mb, y, s, q2;
    if (!(in >> h >> k >> lidx >> ivk >> cod >> obs >> cal >> dif >> na >> nb >> ma >> mb >> y >> s >> q2)) continue;
    ++listed;
    EXPECT_NEAR(cal, obs, 2.0e-4 * obs) << l;
    EXPECT_EQ(y, 1.0) << l;
    EXPECT_GT(ma * ma + mb * mb, 0.0) << l;
    EXPECT_GT(na * na + nb * nb, 0.0) << l;
  }
  EXPECT_EQ(listed, 42);
  // The rewritten control file holds the refined weights and reads back (it replaced the job's file).
  for (const std::string& l : result.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  bool rewritten = false;
  for (const std::string& l : file_lines("sx.pcr")) rewritten = rewritten || l.find("     2.00000   0.3000") == 0;
  EXPECT_TRUE(rewritten);
}

}  // namespace
