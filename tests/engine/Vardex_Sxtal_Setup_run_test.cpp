// The set-up of a single-crystal job (Cry 1, anglesite F2 of the committed fixture): it reads the set, reports the
// phase as observations of integrated intensities with its scale block and code words, checks the parameter numbers
// and corrects a starting scale that is far off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "support/listing_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using Lines = std::vector<std::string>;

// The anglesite job with its atom codes numbered from 2 on, so that every refined number has a quantity.
std::string anglesite_job() {
  std::string text = engine_test::read_text(Data_Dir + "anglesite_sx.pcr");
  const std::vector<std::pair<std::string, std::string>> codes = {
      {"   33    !Number", "   17    !Number"},
      {"141.00     0.00   151.00   161.00", " 21.00     0.00    31.00    41.00"},
      {"201.00     0.00   211.00   221.00", " 51.00     0.00    61.00    71.00"},
      {"231.00     0.00   241.00   251.00", " 81.00     0.00    91.00   101.00"},
      {"261.00     0.00   271.00   281.00", "111.00     0.00   121.00   131.00"},
      {"291.00   301.00   311.00   321.00", "141.00   151.00   161.00   171.00"}};
  for (const auto& [from, to] : codes) text = engine_test::replaced(text, from, to);
  return text;
}

Lines from(const Lines& file, const std::string& first, size_t n) {
  for (size_t i = 0; i < file.size(); ++i)
    if (file[i] == first) return Lines(file.begin() + static_cast<long>(i), file.begin() + static_cast<long>(std::min(file.size(), i + n)));
  return {};
}

// The scale factor the first cycle started from: its new value less its shift, in the cycle's listing.
float cycle_start_scale(const Lines& out) {
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == " => Scale factors ( 1: 6): ") {
      std::istringstream in(out[i + 1]);
      float value = 0.0f, shift = 0.0f;
      if (in >> value >> shift) return value - shift;
    }
  return -1.0f;
}

TEST(Sxtal_Setup_Run, AnglesiteSetupReportsTheSet) {
  engine_test::Scratch_Folder folder("sxtal_setup");
  engine_test::write_file("sx.pcr", anglesite_job());
  std::filesystem::copy_file(Data_Dir + "sxtal/anglesite_mo.int", "sx.int", std::filesystem::copy_options::overwrite_existing);
  const auto r = engine_test::run_main_program({"sx"});
  EXPECT_EQ(r.code, 0);
  for (const std::string& l : r.console) EXPECT_EQ(l.find("Not available"), std::string::npos) << l;
  EXPECT_TRUE(engine_test::has_line(r.console, " => End of preliminary calculations !"));
  const Lines out = file_lines("sx.out");
  // No profile description of the pattern in a single-crystal run.
  for (const std::string& l : out) EXPECT_EQ(l.find("Asymmetry correction"), std::string::npos) << l;
  EXPECT_TRUE(engine_test::has_line(out, " => Integrated intensities or Flipping Ratios as observations for phase: 1"));
  // The names of a single-crystal run carry no phase tag.
  bool named = false;
  for (const std::string& l : out) named = named || l.find("Parameter number    2   -> Symbolic Name:                 X_Pb ") != std::string::npos;
  EXPECT_TRUE(named);
  const Lines block = from(out, " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1", 16);
  const Lines expected = {
      " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1", "",
      " => Scale factors ( 1: 6) :    1.00000       0.00000       0.00000       0.00000       0.00000       0.00000    ",
      "",
      " => Extinction  parameters:         0.0000        0.0000        0.0000        0.0000        0.0000        0.0000        0.0000",
      " => Direct cell parameters:         8.4800        5.4000        6.9600       90.0000       90.0000       90.0000",
      " => Lambda/2    parameters:         0.0000", "", "",
      " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1", "",
      " => Scale factors ( 1: 6):   11.000   0.000   0.000   0.000   0.000   0.000", "",
      " => Extinction parameters:    0.000   0.000   0.000   0.000   0.000   0.000   0.000", ""};
  vxtest::ExpectSameLines(Lines(block.begin(), block.begin() + static_cast<long>(std::min(block.size(), expected.size()))),
                          expected, "scale block and code words");
}

// A starting scale off by more than half is replaced by the observed-to-calculated ratio before the cycles; one off
// by less is left to them.
TEST(Sxtal_Setup_Run, StartingScaleIsCorrectedWhenFarOff) {
  struct Case {
    const char* start;
    float low, high;
  };
  const Case cases[] = {{"  3.0000", 0.95f, 1.05f}, {"  1.3000", 1.2999f, 1.3001f}};
  for (const Case& c : cases) {
    engine_test::Scratch_Folder folder("sxtal_start_scale");
    std::string job = engine_test::replaced(anglesite_job(), "  1.0000 0.0 0.0 0.0 0.0 0.0  0",
                                            std::string(c.start) + " 0.0 0.0 0.0 0.0 0.0  0");
    job = engine_test::replaced(job, "  10  0.10  1.00", "   1  0.10  1.00");
    engine_test::write_file("sx.pcr", job);
    std::filesystem::copy_file(Data_Dir + "sxtal/anglesite_mo.int", "sx.int",
                               std::filesystem::copy_options::overwrite_existing);
    const auto r = engine_test::run_main_program({"sx"});
    EXPECT_EQ(r.code, 0) << c.start;
    const float scale = cycle_start_scale(file_lines("sx.out"));
    EXPECT_GE(scale, c.low) << c.start;
    EXPECT_LE(scale, c.high) << c.start;
  }
}

}  // namespace
