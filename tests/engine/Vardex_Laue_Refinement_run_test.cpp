// A whole Laue job: the anglesite sets of the generator refine positions, B and the spectrum back from their
// offsets, the listing gives the factors, and the rewritten control file runs again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using engine_test::file_lines;
using Lines = std::vector<std::string>;

const std::string Dir = std::string(VX_TEST_DATA_DIR) + "/engine/laue/";

bool has(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

// The values of the line after the one that starts with the given text.
std::vector<float> values_after(const Lines& lines, const std::string& start, int skip = 0) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(start, 0) == 0 && i + 1 + static_cast<std::size_t>(skip) < lines.size()) {
      std::istringstream in(lines[i + 1 + static_cast<std::size_t>(skip)]);
      std::vector<float> v;
      for (float x; in >> x;) v.push_back(x);
      return v;
    }
  return {};
}

// x, y, z and B of an atom line.
std::vector<float> atom(const Lines& pcr, const std::string& label) {
  for (const std::string& l : pcr)
    if (l.rfind(label + " ", 0) == 0) {
      std::istringstream in(l);
      std::string name, typ;
      float x = 0, y = 0, z = 0, b = 0;
      in >> name >> typ >> x >> y >> z >> b;
      return {x, y, z, b};
    }
  return {};
}

TEST(Laue_Refinement_Run, AnglesiteRefinesStructureAndSpectrumBack) {
  engine_test::Scratch_Folder folder("laue_run");
  for (const char* f : {"anglesite_laue_1.int", "anglesite_laue_2.int"}) std::filesystem::copy_file(Dir + f, f);
  std::filesystem::copy_file(Dir + "anglesite_laue_start.pcr", "laue.pcr");
  const auto r = engine_test::run_main_program({"laue"});
  ASSERT_EQ(r.code, 0);
  for (const std::string& l : r.console) EXPECT_EQ(l.find("Not available"), std::string::npos) << l;
  EXPECT_TRUE(has(r.console, " => Unasigned    reflections:     0"));
  EXPECT_TRUE(has(r.console, " => Asigned      reflections:  1656"));

  const Lines pcr = file_lines("laue.pcr");
  struct Truth {
    const char* label;
    float x, y, z, b;
  };
  const Truth truth[] = {{"Pb", 0.1879f, 0.25f, 0.1670f, 1.2f}, {"S", 0.0633f, 0.25f, 0.6842f, 0.6f},
                         {"O1", 0.9079f, 0.25f, 0.5953f, 1.1f}, {"O2", 0.1934f, 0.25f, 0.5427f, 1.3f},
                         {"O3", 0.0811f, 0.0272f, 0.8086f, 1.2f}};
  for (const Truth& t : truth) {
    const std::vector<float> a = atom(pcr, t.label);
    ASSERT_EQ(a.size(), 4u) << t.label;
    EXPECT_NEAR(a[0], t.x, 1e-4f) << t.label;
    EXPECT_NEAR(a[1], t.y, 1e-4f) << t.label;
    EXPECT_NEAR(a[2], t.z, 1e-4f) << t.label;
    EXPECT_NEAR(a[3], t.b, 1e-3f) << t.label;
  }
  // The four Chebyshev coefficients of the spectrum, from 20 % off.
  const std::vector<float> flux = values_after(pcr, "!   Lambda_min", 2);
  ASSERT_GE(flux.size(), 4u);
  const float c[4] = {0.30f, -0.20f, 0.10f, 0.05f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(flux[static_cast<std::size_t>(i)], c[i], 1e-4f * std::fabs(c[i]) + 1e-5f) << i;

  const Lines out = file_lines("laue.out");
  EXPECT_TRUE(has(out, " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"));
  EXPECT_TRUE(has(out, "     R-Factors and Chi2 for Integrated Intensity Pattern #  1"));
  // RF2 of the final factors, in percent, below 0.01.
  const auto title = std::find(out.begin(), out.end(), "     R-Factors and Chi2 for Integrated Intensity Pattern #  1");
  const auto rf2 = std::find_if(title, out.end(), [](const std::string& l) { return l.rfind(" =>    RF2 -factor :", 0) == 0; });
  ASSERT_NE(rf2, out.end());
  EXPECT_LT(std::stof(rf2->substr(21)), 0.01f) << *rf2;
  EXPECT_EQ(file_lines("exp_wavelength_histogram.dat").size(), 11u);

  // The rewritten control file reads back and starts converged.
  const auto again = engine_test::run_main_program({"laue"});
  EXPECT_EQ(again.code, 0);
}

// The histogram form of the spectrum (Inc_Spect 12): its twelve fluxes, 20 % off, come back.
TEST(Laue_Refinement_Run, TwelvePointSpectrumRefinesBack) {
  engine_test::Scratch_Folder folder("laue_run_hist");
  std::filesystem::copy_file(Dir + "anglesite_laue_hist.int", "anglesite_laue_hist.int");
  std::filesystem::copy_file(Dir + "anglesite_laue_hist_start.pcr", "hist.pcr");
  const auto r = engine_test::run_main_program({"hist"});
  ASSERT_EQ(r.code, 0);
  // The generator's twelve points: the Chebyshev spectrum of the other sets at W_j.
  const float truth[12] = {2.22554f, 1.77779f, 1.43541f, 1.20416f, 1.06759f, 1.00691f,
                           1.00630f, 1.05041f, 1.11700f, 1.16800f, 1.14706f, 1.00000f};
  const Lines pcr = file_lines("hist.pcr");
  const auto head = std::find(pcr.begin(), pcr.end(), "!    Wavelength         Flux             Code");
  ASSERT_NE(head, pcr.end());
  for (int j = 0; j < 12; ++j) {
    std::istringstream in(*(head + 1 + j));
    float w = 0, f = 0;
    in >> w >> f;
    EXPECT_NEAR(f, truth[j], 1e-4f * truth[j]) << "point " << j + 1;
  }
}

}  // namespace
