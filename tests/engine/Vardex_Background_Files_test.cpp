// The files of a pattern's background refuse a value that is no finite number, one beyond what the fit can take,
// and a row that does not read, at the line that holds it: the additional background profiles in both layouts and
// the background file in both forms; in the reader, and in a run, which writes no output file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/Vardex_Engine.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "pattern_data_test_support.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace {

namespace BP = Vardex_Background_Profiles;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::file_lines;
using engine_test::join_lines;
using engine_test::read_text;
using engine_test::write_file;

// The kinds of file: which reader, and the pattern's layout code or step form that chooses its layout.
enum class Kind { Profile_List, Profile_Rows, Bac_List, Bac_Rows };

struct Case {
  Kind kind;
  std::vector<std::string> lines;  // the file
  std::string screen;              // the last screen line; "" : the read goes to its end
};

const std::vector<std::string> six_headers = {"h1", "h2", "h3", "h4", "h5", "h6"};
std::vector<std::string> rows(std::vector<std::string> body) {
  std::vector<std::string> l = six_headers;
  l.insert(l.end(), body.begin(), body.end());
  return l;
}

std::string nan_at(const std::string& file, int line, const std::string& what, const std::string& shown) {
  return " => Background file " + file + ", line " + std::to_string(line) + ": the " + what + " " + shown +
         " is not a finite number";
}
std::string word_at(const std::string& file, int line, const std::string& what, const std::string& w) {
  return " => Background file " + file + ", line " + std::to_string(line) + ": the " + what + " \"" + w +
         "\" is not a number";
}

// Three points in every case.
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {Kind::Profile_List, {"title", "1.0 2.0", "3.0"}, ""},
      {Kind::Profile_List, {"title", "1.0 nan", "3.0"}, nan_at("prof.bac", 2, "value", "nan")},
      {Kind::Profile_List, {"title", "1.0 2.0", "1e39"}, nan_at("prof.bac", 3, "value", "inf")},
      {Kind::Profile_List,
       {"title", "1.0", "-1e30 3.0"},
       " => Background file prof.bac, line 3: the value -1e+30 is beyond the range of the fit"},
      {Kind::Profile_List, {"title", "1.0 2.0", "abc"}, word_at("prof.bac", 3, "value", "abc")},
      {Kind::Profile_List, {"title", "1.0 2.0"}, " =>  Error reading background profile in the file: prof.bac"},
      {Kind::Profile_Rows, rows({"10 1", "20 2", "30 3"}), ""},
      {Kind::Profile_Rows, rows({"10 1", "20 nan", "30 3"}), nan_at("prof.bac", 8, "value", "nan")},
      {Kind::Profile_Rows, rows({"inf 1", "20 2", "30 3"}), nan_at("prof.bac", 7, "abscissa", "inf")},
      {Kind::Profile_Rows, rows({"10 1", "20 2", "30 ?"}), word_at("prof.bac", 9, "value", "?")},
      {Kind::Profile_Rows, rows({"10 1", "abc 2", "30 3"}), word_at("prof.bac", 8, "abscissa", "abc")},
      {Kind::Profile_Rows, rows({"10 1", "20", "30 3"}), word_at("prof.bac", 8, "value", "20")},
      // A file that ends before its points leaves the rest 0, as it says.
      {Kind::Profile_Rows, rows({"10 1", "20 2"}), ""},
      {Kind::Bac_List, {"title", "115 114", "113"}, ""},
      {Kind::Bac_List, {"title", "115 nan", "113"}, nan_at("bk.bac", 2, "background", "nan")},
      {Kind::Bac_List, {"title", "115 114", "x13"}, word_at("bk.bac", 3, "background", "x13")},
      {Kind::Bac_List, {"title", "115 114"}, " =>  End of file *.BAC"},
      {Kind::Bac_Rows, {"title", "! a comment", "10 115", "", "20 114", "30 113"}, ""},
      {Kind::Bac_Rows, {"title", "10 115", "20 -inf", "30 113"}, nan_at("bk.bac", 3, "background", "-inf")},
      {Kind::Bac_Rows, {"title", "10 115", "20 abc", "30 113"}, word_at("bk.bac", 3, "background", "abc")},
      {Kind::Bac_Rows, {"title", "10 115", "20 114", "nan 113"}, nan_at("bk.bac", 4, "abscissa", "nan")},
      {Kind::Bac_Rows, {"title", "10 115", "end", "30 113"}, word_at("bk.bac", 3, "abscissa", "end")},
  };
  return c;
}

bool profile(Kind k) { return k == Kind::Profile_List || k == Kind::Profile_Rows; }

std::string what_of(const Case& c) { return join_lines(c.lines); }

// Reads the case's file as pattern 1 of three points would; the stop code when the reader ended the run.
std::optional<int> read_case(const Case& c) {
  RD::Pattern_Record& p = RD::Pattern(1);
  p.NPTS = 3;
  p.Int = false;
  p.Ins = c.kind == Kind::Profile_Rows ? 10 : 0;
  p.Step_Constant = c.kind == Kind::Bac_Rows ? 0 : 1;
  if (profile(c.kind)) {
    p.More = 2;
    p.Nba = 0;
    p.N_Back_Profiles = 1;
    p.Back_File_Codes(1) = "prof";
    write_file("prof.bac", join_lines(c.lines));
  } else {
    p.More = 0;
    p.Nba = 1;
    p.Nba_Sign = 1;
    write_file("bk.bac", join_lines(c.lines));
  }
  try {
    Vardex_Setup::detail::Initial_Background(1);
  } catch (const vx::rt::Stop_Request& s) {
    return s.code();
  }
  return std::nullopt;
}

}  // namespace

TEST(Background_Files, ABadValueOrRowIsRefusedAtItsLine) {
  for (const Case& c : cases()) {
    engine_test::Pattern_Job job("background_files");
    job.name(1, "bk", ".dat", 0);
    BP::Reset_Background_Profiles();
    const std::optional<int> code = read_case(c);
    const std::vector<std::string> screen = job.screen();
    if (c.screen.empty()) {
      EXPECT_FALSE(code.has_value()) << what_of(c) << "\n" << join_lines(screen);
      continue;
    }
    if (!code.has_value()) {
      ADD_FAILURE() << "read to its end: " << what_of(c) << "\n" << join_lines(screen);
      continue;
    }
    EXPECT_EQ(*code, 1) << what_of(c);
    ASSERT_FALSE(screen.empty()) << what_of(c);
    EXPECT_EQ(screen.back(), c.screen) << what_of(c);
  }
  BP::Reset_Background_Profiles();
}

// What the readers keep of files that read: the values in order, comments and blank rows passed over, and the
// points past a profile's end 0 and told.
TEST(Background_Files, TheValuesOfAFileThatReadsAreKept) {
  {
    engine_test::Pattern_Job job("background_files_kept");
    job.name(1, "bk", ".dat", 0);
    BP::Reset_Background_Profiles();
    ASSERT_FALSE(read_case(cases()[12]).has_value());
    EXPECT_EQ(BP::Profile_At(1, 1, 1), 1.0f);
    EXPECT_EQ(BP::Profile_At(2, 1, 1), 2.0f);
    EXPECT_EQ(BP::Profile_At(3, 1, 1), 0.0f);
    EXPECT_EQ(job.screen().back(), " =>  Read background has been nullified at point:      3");
    BP::Reset_Background_Profiles();
  }
  engine_test::Pattern_Job job("background_files_kept");
  job.name(1, "bk", ".dat", 0);
  ASSERT_FALSE(read_case(cases()[17]).has_value());
  namespace D = Vardex_Dimensions;
  EXPECT_EQ(D::BK(1, 1), 115.0f);
  EXPECT_EQ(D::BK(2, 1), 114.0f);
  EXPECT_EQ(D::BK(3, 1), 113.0f);
}

// Run by the console engine, a refusal in either kind of file ends the run with status 1 and its line last on the
// screen, and the run writes no file: the profile file and the control file of an earlier run are left as they were.
TEST(Background_Files, ARunWithABadValueEndsWithStatusOneAndWritesNothing) {
  struct Run_Case {
    const char* job;
    const char* file;  // the background file spoilt, a copy of the fixture of that name
    int line;
    std::string text;  // in place of the line's first value
    std::string screen;
  };
  const Run_Case runs[] = {
      {"nacl_n_profiles", "nacl_bp2.bac", 5, "nan", nan_at("nacl_bp2.bac", 5, "value", "nan")},
      {"nacl_n_file", "nacl_n_file.bac", 3, "abc", word_at("nacl_n_file.bac", 3, "background", "abc")},
  };
  for (const Run_Case& c : runs) {
    SCOPED_TRACE(c.job);
    engine_test::Scratch_Folder folder{std::string("background_file_runs_") + c.job};
    const std::string pcr = read_text(engine_test::Data_Dir + c.job + ".pcr");
    write_file(std::string(c.job) + ".pcr", pcr);
    write_file(std::string(c.job) + ".dat", read_text(engine_test::Data_Dir + c.job + ".dat"));
    for (const char* bac : {"nacl_bp1.bac", "nacl_bp2.bac", "nacl_n_file.bac"}) {
      std::vector<std::string> lines = file_lines(engine_test::Data_Dir + bac);
      if (std::string(bac) == c.file) {
        std::string& l = lines.at(static_cast<size_t>(c.line - 1));
        const size_t first = l.find_first_not_of(' ');
        l.replace(first, l.find(' ', first) - first, c.text);
      }
      write_file(bac, join_lines(lines));
    }
    write_file(std::string(c.job) + ".prf", "earlier run\n");
    const engine_test::Child_Result r =
        engine_test::run_main_program_in_child({c.job}, "screen.txt", 120, 2LL << 30, Vardex_Engine::Console_Main);
    ASSERT_TRUE(r.ended) << r.why;
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> screen = file_lines("screen.txt");
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.back(), c.screen) << join_lines(screen);
    EXPECT_EQ(file_lines(std::string(c.job) + ".prf"), std::vector<std::string>{"earlier run"});
    EXPECT_EQ(read_text(std::string(c.job) + ".pcr"), pcr);
  }
}
