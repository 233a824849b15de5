// The reflection list of the set-up in the listing (Ls1 1) of the NaCl job, for the pseudo-Voigt of profile 7 and
// another profile function, against golden files under tests/data/engine/result_files/ (checked by hand against
// the line formats; the d-spacing column against a/sqrt(h^2+k^2+l^2) of the starting cell).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "rt/io.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace {

using engine_test::file_lines;

std::string job_with(std::string text, const std::string& head, const std::string& values) {
  const size_t at = text.find(head + "\n");
  EXPECT_NE(at, std::string::npos) << head;
  if (at == std::string::npos) return text;
  const size_t line = at + head.size() + 1;
  text.replace(line, text.find('\n', line) - line, values);
  return text;
}

// From the first column head of the list to its last reflection line.
std::vector<std::string> listed_block(const std::vector<std::string>& out, const std::string& head) {
  std::vector<std::string> block;
  size_t i = 0;
  while (i < out.size() && out[i] != head) ++i;
  for (; i < out.size(); ++i) {
    const bool reflection =
        out[i].size() > 9 && out[i][0] == ' ' && out[i].find_first_not_of(" 0123456789.-") == std::string::npos;
    if (out[i] != head && !out[i].empty() && !reflection) break;
    block.push_back(out[i]);
  }
  return block;
}

TEST(Setup_Reflection_Listing, BothLayoutsOfTheNaClJob) {
  struct Case {
    const char* npr;
    const char* head;
    const char* golden;
  };
  const Case cases[] = {
      {"   0   7   0   0   0",
       "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ",
       "nacl_n_ls1_npr7.out"},
      {"   0   5   0   0   0",
       "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta",
       "nacl_n_ls1_npr5.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npr);
    engine_test::Scratch_Folder folder("setup_reflection_listing");
    std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
    text = job_with(text, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana", "   0   0   1   1   0   0   1   0   0   0   0");
    text = job_with(text, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1", c.npr);
    engine_test::write_file("nacl_n.pcr", text);
    engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
    const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n"});
    // The refined Y means nothing to profile 5 and the refinement stops singular, after the listing.
    if (c.npr[7] == '7') {
      EXPECT_EQ(r.code, 0);
    }
    const std::vector<std::string> block = listed_block(file_lines("nacl_n.out"), c.head);
    ASSERT_GE(block.size(), 3u);
    EXPECT_EQ(block[1], "");
    EXPECT_EQ(block[2].substr(0, 9), "    1   1");
    if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
      engine_test::write_file(std::string(dir) + "/" + c.golden, engine_test::join_lines(block));
    EXPECT_EQ(engine_test::join_lines(block),
              engine_test::read_text(engine_test::Data_Dir + "result_files/" + c.golden));
  }
}

// Anglesite with both copper lines lists hundreds of reflections of codes 1 and 2: the column head comes back
// before numbers 1, 61, 121 ..., each followed by an empty line, and every number is listed once in order.
TEST(Setup_Reflection_Listing, HeadEverySixtyReflections) {
  engine_test::Scratch_Folder folder("setup_reflection_listing_60");
  std::string text = engine_test::read_text(engine_test::Data_Dir + "anglesite_x.pcr");
  text = job_with(text, "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
                  "   0   0   1   0   1   1   0   0   0   1   0   0   0   0   0   0   0");
  engine_test::write_file("anglesite_x.pcr", text);
  engine_test::write_file("anglesite_x.dat", engine_test::read_text(engine_test::Data_Dir + "anglesite_x.dat"));
  engine_test::run_main_program({"anglesite_x"});
  const std::string head =
      "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ";
  const std::vector<std::string> out = file_lines("anglesite_x.out");
  int expected = 1, heads = 0;
  bool both_codes = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == head) {
      ++heads;
      ASSERT_LT(i + 2, out.size());
      EXPECT_EQ(out[i + 1], "");
      EXPECT_EQ(std::stoi(out[i + 2].substr(0, 5)), expected) << "head " << heads;
      EXPECT_EQ((expected - 1) % 60, 0);
      continue;
    }
    if (heads == 0 || out[i].empty()) continue;
    // The list ends at the first line that is not a reflection line of the next number.
    const bool numbered = out[i].size() > 9 && out[i][4] >= '0' && out[i][4] <= '9' &&
                          out[i].find_first_not_of(" 0123456789.-") == std::string::npos;
    if (!numbered || std::stoi(out[i].substr(0, 5)) != expected) break;
    both_codes = both_codes || out[i].substr(5, 4) == "   2";
    ++expected;
  }
  const int listed = expected - 1;
  EXPECT_GT(listed, 120);
  EXPECT_EQ(heads, (listed + 59) / 60);
  EXPECT_TRUE(both_codes);
}

}  // namespace

namespace {

// A phase with no reflection in the pattern lists nothing, not even a column head; the phase before it lists its own.
TEST(Setup_Reflection_Listing, NothingForAPhaseWithoutReflections) {
  engine_test::Scratch_Folder folder("setup_listing_empty");
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  engine_test::close_job();
  namespace RD = Vardex_Run_Data::Test_Writes;
  RD::Pattern(1).Ls1 = 1;
  RD::Phase_Pattern(2, 1).N_Refl = 0;
  vx::rt::OpenOptions out;
  out.status = "replace";
  out.action = "write";
  vx::rt::open(7, "empty.out", out);
  Vardex_Setup::detail::List_Setup_Reflections(2, 1);
  vx::rt::close(7);
  vx::rt::open(7, "first.out", out);
  Vardex_Setup::detail::List_Setup_Reflections(1, 1);
  vx::rt::close(7);
  EXPECT_TRUE(file_lines("empty.out").empty());
  EXPECT_EQ(file_lines("first.out").size(), 2u + 22u);
}

}  // namespace
