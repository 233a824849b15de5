// Profile files written by the console engine (output flag Prf 3 and -3) read as a small parser of their columns
// reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_prf_fixtures.hpp"
#include "core/vanex_prf_reader.hpp"

namespace {

using namespace vanex_prf_fixtures;
namespace fs = std::filesystem;

// The control file with the output flag Prf (the seventh of the line after "!Ipr") set to prf.
void set_prf_flag(const std::string& pcr, int prf) {
  std::istringstream in(read_file(pcr));
  std::string line, out;
  bool next = false;
  while (std::getline(in, line)) {
    if (next) {
      // Extraction stops at the first item that is not an integer, and the line is rebuilt from
      // the integers read.
      std::istringstream items(line);
      std::vector<int> v;
      for (int x = 0; items >> x;) v.push_back(x);
      // A fatal assertion returns from this helper at once, before write_lines, so a line that is
      // too short leaves the control file unchanged.
      ASSERT_GE(v.size(), 7u);
      v[6] = prf;
      line.clear();
      // Each integer takes a field of width 4, so -3 is written as two blanks and "-3".
      for (int x : v) line += vx::rt::sformat("(i4)", x);
      next = false;
    }
    // Tested after the replacement, so the header itself passes unchanged and the line after it is
    // rewritten.
    if (line.rfind("!Ipr", 0) == 0) next = true;
    out += line + "\n";
  }
  write_lines(pcr, {out.substr(0, out.size() - 1)});
}

std::string run(const std::string& command) {
  std::string text;
  FILE* p = popen(command.c_str(), "r");
  // A command that cannot be started gives empty text, which the caller notices when the point
  // counts differ.
  if (p == nullptr) return text;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  pclose(p);
  return text;
}

class VanexEnginePrf : public ::testing::TestWithParam<int> {};

TEST_P(VanexEnginePrf, ReaderAgreesWithTheColumnParser) {
  // Adding 10 turns the flags 3 and -3 into 13 and 7, giving each run its own folder without a
  // minus sign in the name.
  const std::string dir = scratch_folder("engine_prf" + std::to_string(GetParam() + 10));
  for (const char* f : {"nacl_n.pcr", "nacl_n.dat"})
    fs::copy_file(fs::path(VX_SOURCE_DIR) / "examples" / f, fs::path(dir) / f);
  set_prf_flag(dir + "/nacl_n.pcr", GetParam());
  ASSERT_EQ(std::system(("cd \"" + dir + "\" && \"" VX_VARDEXC_PATH "\" nacl_n > run.log 2>&1").c_str()), 0);
  const std::string prf = dir + "/nacl_n.prf";
  ASSERT_TRUE(fs::exists(prf));

  vanex_profile_store::Diffraction_Pattern pat;
  vanex_profile_store::Profile_Info info;
  // Starts as true, so the reader has to clear it to pass.
  bool failed = true;
  vx::rt::Text<200> msg;
  vanex_prf_reader::Read_Prf_File(prf, pat, info, failed, msg);
  ASSERT_FALSE(failed) << msg.trimmed();

  std::istringstream parsed(
      run("/usr/bin/python3 \"" VX_SOURCE_DIR "/tools/plotvane_fixtures/parse_prf.py\" \"" + prf + "\""));
  int np = 0, nr = 0;
  std::string kind;
  while (parsed >> kind) {
    if (kind == "P") {
      float x = 0, y = 0, yc = 0, bg = 0;
      parsed >> x >> y >> yc >> bg;
      ++np;
      // Checked before the indexing: a parser that finds more points than the reader stops here,
      // and the count after the loop catches the opposite case.
      ASSERT_LE(np, pat.npts);
      EXPECT_NEAR(pat.x(np), x, 1e-4f) << np;
      EXPECT_EQ(pat.y(np), y) << np;
      EXPECT_EQ(pat.ycalc(np), yc) << np;
      EXPECT_EQ(pat.bgr(np), bg) << np;
    } else {
      float pos = 0;
      int h = 0, k = 0, l = 0;
      parsed >> pos >> h >> k >> l;
      ++nr;
      ASSERT_LE(nr, info.n_refl);
      EXPECT_NEAR(info.refl_pos(nr), pos, 1e-4f) << nr;
      int p = 0, w = 0, hh = 0, kk = 0, ll = 0;
      // The code also carries p and w, but the parser prints just h, k and l, so these three are
      // compared.
      vanex_prf_reader::Decode_Reflection_Code(info.refl_code(nr), p, w, hh, kk, ll);
      EXPECT_EQ(std::vector<int>({hh, kk, ll}), std::vector<int>({h, k, l})) << nr;
    }
  }
  EXPECT_EQ(np, pat.npts);
  EXPECT_EQ(nr, info.n_refl);
  // Two empty results would agree as well, so minimum sizes are required.
  EXPECT_GT(pat.npts, 1000);
  EXPECT_GT(info.n_refl, 10);
}

INSTANTIATE_TEST_SUITE_P(PrfFlags, VanexEnginePrf, ::testing::Values(3, -3));

}  // namespace
