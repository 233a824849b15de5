// Prf 2: the IGOR Pro text file of the NaCl refinement against a golden file (the clock fixed; checked by hand
// once against the record formats), and the text box of a pattern calculation, plain and randomised.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::file_lines;
using engine_test::has_line;
using engine_test::run_main_program;

// The whole heading line must match, since job() searches for it with the line break added. Prf is
// the seventh name, so the seventh value of the new line, 2, picks the IGOR layout.
const std::string Flags = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana";

// Takes a stock control file and swaps the value lines under two headings; dum goes in as the
// second value, so 1 gives "   1   1   1   0   0   0   0".
std::string job(const std::string& file, int dum) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + file);
  auto replace_after = [&](const std::string& head, const std::string& values) {
    const size_t at = text.find(head + "\n");
    EXPECT_NE(at, std::string::npos) << head;
    // EXPECT_NE doesn't stop the lambda. Without this return, npos + head.size() + 1 would wrap
    // round to head.size() and text near the start of the file would be overwritten.
    if (at == std::string::npos) return;
    const size_t line = at + head.size() + 1;
    // The count stops short of the line break, so the next record stays on its own line.
    text.replace(line, text.find('\n', line) - line, values);
  };
  replace_after(Flags, "   0   0   1   0   0   0   2   0   0   0   0");
  replace_after("!Nph Dum Ias Nre Cry Opt Aut", "   1" + vx::rt::sformat("(I4)", dum) + "   1   0   0   0   0");
  return text;
}

TEST(Igor_Text, FileOfTheRefinement) {
  engine_test::Scratch_Folder folder("igor_text");
  engine_test::write_file("nacl_n.pcr", job("nacl_n.pcr", 0));
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  ASSERT_EQ(run_main_program({"nacl_n"}).code, 0);
  // Copied before the comparison, so a new golden file can be had even when the old one no longer
  // matches.
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file("nacl_n.prf", std::string(dir) + "/nacl_n_prf2.prf", fs::copy_options::overwrite_existing);
  vxtest::ExpectSameListingText(engine_test::read_text("nacl_n.prf"),
                                engine_test::read_text(engine_test::Data_Dir + "result_files/nacl_n_prf2.prf"),
                                "nacl_n.prf");
  const std::vector<std::string> l = file_lines("nacl_n.prf");
  // Fatal, because fixed indices follow: three head lines (0 to 2), 2701 points (3 to 2703), then
  // END at 2704 and the tick waves at 2705.
  ASSERT_GT(l.size(), 2701u + 20u);
  EXPECT_EQ(l[0], "IGOR");
  EXPECT_EQ(l[1], "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
  EXPECT_EQ(l[2], "BEGIN");
  EXPECT_EQ(l[2704], "END");
  EXPECT_EQ(l[2705], "WAVES     Phase1, tik1");
  // In the axis label \Z14 is IGOR's two-digit font size, so the text shown starts at "2-Theta".
  for (const char* s : {"X Silent 1", "X DefaultFont Times", "X Display Iobs, Icalc, Diff vs TwoTheta",
                        "X SetAxis bottom    10.00,   145.00", "X Append tik1 vs Phase1", "X Modify mode(tik1)=1",
                        "X Label bottom \"\\Z142-Theta (in degrees)\"", "X | Date of run: 05/03/2024 / 14:03:07.2"})
    EXPECT_TRUE(has_line(l, s)) << s;
  // One phase: no tick offset.
  for (const std::string& s : l) EXPECT_EQ(s.find("offset(tik"), std::string::npos) << s;
}

TEST(Igor_Text, TextBoxOfAPatternCalculation) {
  for (int dum : {0, 1}) {
    SCOPED_TRACE(dum);
    engine_test::Scratch_Folder folder("igor_text_calc");
    engine_test::write_file("nacl_n_calc.pcr", job("nacl_n_calc.pcr", dum));
    engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
    ASSERT_EQ(run_main_program({"nacl_n_calc"}).code, 0);
    const std::vector<std::string> l = file_lines("nacl_n_calc.prf");
    ASSERT_GT(l.size(), 3u);
    // A pattern calculation has no Iobs or Diff wave, only the calculated one.
    EXPECT_EQ(l[1], "WAVES     TwoTheta,       Icalc");
    EXPECT_TRUE(has_line(l, "X Display Icalc vs TwoTheta"));
    // The two texts differ in more than the noise line: the plain one keeps three blanks after the
    // job name, the randomised one has none.
    EXPECT_TRUE(has_line(l, dum == 0 ? "X TextBox /F=2/S=3/A=RT \"File:nacl_n_calc   \\rPattern calculation: \\Z09 05/03/2024/ "
                                       "14:03:07.2\\Z12\\rNaCl\""
                                     : "X TextBox /F=2/S=3/A=RT \"File:nacl_n_calc\\rPattern calculation: \\Z09 05/03/2024/ "
                                       "14:03:07.2\\Z12\\rRandomized with Poisson noise\\rNaCl\""));
  }
}

}  // namespace
