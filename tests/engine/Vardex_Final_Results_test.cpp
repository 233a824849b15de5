// Whole NaCl jobs through the console engine to their end: the files a finished run writes, the second run
// from the rewritten control file, and the .new file of a run that made the fit worse than the file saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace fs = std::filesystem;
using engine_test::file_lines;
using engine_test::convergence_cycle;
using engine_test::has_line;
using engine_test::Main_Result;
using engine_test::run_main_program;

void copy_job(const std::string& pcr_text) {
  engine_test::write_file("nacl_n.pcr", pcr_text);
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
}

// A finished refinement writes its listing, summary, profile file and control file and ends with END; run
// again from the rewritten file it starts at the converged point and reaches the true values.
TEST(Final_Results, NaClRunsToItsEndAndAgainFromTheRewrittenFile) {
  engine_test::Scratch_Folder folder("final_results_nacl");
  const std::string original = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  copy_job(original);
  const Main_Result first = run_main_program({"nacl_n"});
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.console.empty());
  EXPECT_EQ(first.console.back(), " => END");
  EXPECT_GE(convergence_cycle(first.console), 2);
  for (const char* f : {"nacl_n.out", "nacl_n.sum", "nacl_n.prf", "nacl_n.pcr"})
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
  EXPECT_FALSE(std::filesystem::exists("nacl_n.new"));
  const std::string rewritten = engine_test::read_text("nacl_n.pcr");
  EXPECT_NE(rewritten, original);
  EXPECT_NE(rewritten.find("! Current global Chi2 (Bragg contrib.) ="), std::string::npos);
  const std::vector<std::string> out = file_lines("nacl_n.out");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().substr(0, 21), " => Run finished at: ");
  EXPECT_TRUE(has_line(out, "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"));

  const Main_Result second = run_main_program({"nacl_n"});
  EXPECT_EQ(second.code, 0);
  const int c = convergence_cycle(second.console);
  EXPECT_GE(c, 1);
  EXPECT_LE(c, 2);
  EXPECT_FALSE(std::filesystem::exists("nacl_n.new"));
  EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-5);
  EXPECT_NEAR(static_cast<double>(RD::Pattern(1).Glb(1)), 0.02, 2e-4);
  EXPECT_NEAR(static_cast<double>(RD::Atoms(1).Val(4)), 1.6, 1e-3);
  EXPECT_NEAR(static_cast<double>(RD::Atoms(2).Val(4)), 1.1, 1e-3);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  struct Rel {
    const char* name;
    float got;
    double want;
  };
  // The file carries the occupancies as the job gave them (1/48 as 0.0208333), so the scale comes back itself.
  EXPECT_EQ(RD::Atoms(1).Val(5), 0.0208333f);
  for (const Rel& r : {Rel{"Scale", pp.Val(1), 2.5}, Rel{"U", pp.Val(3), 0.10}, Rel{"V", pp.Val(4), -0.15},
                       Rel{"W", pp.Val(5), 0.10}, Rel{"Y", pp.Val(16), 0.03}})
    EXPECT_NEAR(static_cast<double>(r.got), r.want, 1e-4 * std::fabs(r.want)) << r.name;
}

// The NaCl job with its title followed by a saved chi-square line (none when saved is empty), and the cycle line
// replaced when cycles is not empty.
std::string nacl_job(const std::string& saved, const std::string& cycles = "") {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  if (!saved.empty()) text.insert(text.find('\n') + 1, "! Current global Chi2 (Bragg contrib.) =     " + saved + "\n");
  if (!cycles.empty()) {
    const std::string ncy = "  20  0.10  1.00  1.00  1.00  1.00";
    const size_t at = text.find(ncy);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, ncy.size(), cycles);
  }
  return text;
}

// The NaCl job, one cycle, whose background origin is smaller than the least figure its field holds
// (1.234567e-9 is written 0.000, which the reader takes for no origin and puts at the middle of the range): its
// rewritten file does not read back as the run's data.
std::string job_that_does_not_read_back() {
  return engine_test::replaced(nacl_job("", "   1  0.10  1.00  1.00  1.00  1.00"), " 0.00000   80.000 ",
                               " 0.00000 0.000000001234567 ");
}

void expect_new_file_warning(const Main_Result& r, bool shown) {
  EXPECT_EQ(has_line(r.console, " =>  W A R N I N G!"), shown);
  EXPECT_EQ(has_line(r.console,
                     " =>  Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2)"),
            shown);
  EXPECT_EQ(has_line(r.console, " =>  Current parameters are saved in a file of extension NEW"), shown);
}

// The initial chi-square is the one the control file saved. A run from a changed start that ends well above 1.2
// times it (two cycles from the NaCl start end near 18 against a saved 0.5457) leaves the control file byte for
// byte and writes the refined values to .new, with the three warning lines.
TEST(Final_Results, WorseFitThanTheSavedOneGoesToTheNewFile) {
  engine_test::Scratch_Folder folder("final_results_new");
  const std::string text = nacl_job("0.5457", "   2  0.10  1.00  1.00  1.00  1.00");
  copy_job(text);
  const Main_Result r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 0);
  expect_new_file_warning(r, true);
  EXPECT_EQ(engine_test::read_text("nacl_n.pcr"), text);
  ASSERT_TRUE(std::filesystem::exists("nacl_n.new"));
  EXPECT_EQ(RD::Run.Pcr, 1);  // the run's own Pcr; the file records 2
  // The .new file is a control file: the refined values and Pcr 2, read by the next run.
  const std::vector<std::string> lines = file_lines("nacl_n.new");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[1].find("! Current global Chi2 (Bragg contrib.) ="), std::string::npos);
  EXPECT_GT(std::stof(lines[1].substr(41)), 1.2f * 0.5457f);
  EXPECT_TRUE(has_line(lines, "   0   2   0   0   0   0"));
}

// Where the values go, by the saved chi-square: a file saved at a chi-square the run does not exceed by a fifth,
// or a refinement to convergence from the saved 0.5457, is rewritten in place; without a saved chi-square the
// initial one is the first cycle's, that of the file's own values, so a run that ends above 1.2 times it (shifts
// over-relaxed threefold overshoot, or a cell 3 % long that the run takes away from the minimum) goes to .new and
// leaves the control file byte for byte, while one that improves on its start is rewritten; a saved chi-square
// below 1.0E-4 is replaced by the first cycle's the same way.
TEST(Final_Results, TheSavedChi2DecidesWhereTheValuesGo) {
  struct Row {
    const char* saved;
    const char* control;
    bool to_new;
    const char* cell = nullptr;  // the cell line, when not the file's
  };
  const Row rows[] = {
      {"20.0", "   2  0.10  1.00  1.00  1.00  1.00", false},
      {"0.5457", "", false},
      {"", "", false},
      {"", "   2  0.10  3.00  3.00  3.00  3.00", true},
      {"", "", true, "   5.810000   5.810000   5.810000"},
      {"0.5000E-04", "   2  0.10  3.00  3.00  3.00  3.00", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("saved '") + row.saved + "', control '" + row.control + "'");
    engine_test::Scratch_Folder folder("final_results_saved");
    std::string text = nacl_job(row.saved, row.control);
    if (row.cell) text = engine_test::replaced(text, "   5.635000   5.635000   5.635000", row.cell);
    copy_job(text);
    const Main_Result r = run_main_program({"nacl_n"});
    EXPECT_EQ(r.code, 0);
    expect_new_file_warning(r, row.to_new);
    EXPECT_EQ(std::filesystem::exists("nacl_n.new"), row.to_new);
    EXPECT_EQ(engine_test::read_text("nacl_n.pcr") == text, row.to_new);
    EXPECT_EQ(RD::Run.Pcr, 1);
  }
}

// A read-only control file is read: with Pcr 0 the run ends normally and the file stays as it was; with Pcr 1
// the rewrite cannot open it for writing, so the values go to .new and the run ends with status 1 (the
// administrator can write a read-only file: there the file is rewritten).
TEST(Final_Results, ReadOnlyControlFile) {
  for (const char* pcr : {"0", "1"}) {
    SCOPED_TRACE(std::string("Pcr ") + pcr);
    engine_test::Scratch_Folder folder("final_results_read_only");
    std::string text = nacl_job("");
    const std::string flags = "!Mat Pcr NLI Rpa Sym Sho\n   0   1";
    text.replace(text.find(flags), flags.size(), std::string("!Mat Pcr NLI Rpa Sym Sho\n   0   ") + pcr);
    copy_job(text);
    fs::permissions("nacl_n.pcr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const bool writable_anyway = ::access("nacl_n.pcr", W_OK) == 0;
    const Main_Result r = run_main_program({"nacl_n"});
    EXPECT_TRUE(fs::exists("nacl_n.out"));
    if (std::string(pcr) == "0") {
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.console.back(), " => END");
      EXPECT_EQ(engine_test::read_text("nacl_n.pcr"), text);
      EXPECT_FALSE(fs::exists("nacl_n.new"));
    } else if (writable_anyway) {
      EXPECT_EQ(r.code, 0);
      EXPECT_NE(engine_test::read_text("nacl_n.pcr"), text);
    } else {
      EXPECT_EQ(r.code, 1);
      EXPECT_TRUE(has_line(r.console, " => Control file nacl_n.pcr not replaced: it cannot be opened for writing"));
      EXPECT_EQ(r.console.back(), " => nacl_n.pcr left unchanged; the values of the run are in nacl_n.new");
      EXPECT_EQ(engine_test::read_text("nacl_n.pcr"), text);
      EXPECT_TRUE(fs::exists("nacl_n.new"));
    }
    fs::permissions("nacl_n.pcr", fs::perms::owner_write, fs::perm_options::add);
  }
}

// A scale that overflows the calculated counts makes the Chi2 infinite: the run ends as a divergence with status 1
// and writes no control file. (An infinite count is refused by the data reader before any cycle.)
TEST(Final_Results, NotFiniteChi2EndsTheRunWithoutAControlFile) {
  engine_test::Scratch_Folder folder("final_results_not_finite");
  const std::string text = engine_test::replaced(nacl_job(""), "   2.0000       0.0000", "   3.0E+38      0.0000");
  copy_job(text);
  const Main_Result r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has_line(r.console, " ==> DIVERGENCE!!, a value is not a finite number at cycle no.:       1"));
  EXPECT_TRUE(has_line(r.console, "==> Chi2 is NaN or infinite"));
  EXPECT_EQ(engine_test::read_text("nacl_n.pcr"), text);
  EXPECT_FALSE(std::filesystem::exists("nacl_n.new"));
  EXPECT_FALSE(std::filesystem::exists("nacl_n.pcr.tmp"));
}

// A rewritten file that does not read back as the run's data leaves the control file byte for byte, goes to .new,
// says so and ends with status 1.
TEST(Final_Results, RewriteThatDoesNotReadBackGoesToTheNewFile) {
  engine_test::Scratch_Folder folder("final_results_read_back");
  const std::string text = job_that_does_not_read_back();
  copy_job(text);
  const Main_Result r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has_line(r.console,
                       " => Control file nacl_n.pcr not replaced: the file written does not read back: line 19 reads "
                       "back as other values:"));
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => nacl_n.pcr left unchanged; the values of the run are in nacl_n.new");
  EXPECT_EQ(engine_test::read_text("nacl_n.pcr"), text);
  EXPECT_TRUE(has_line(file_lines("nacl_n.new"),
                       " 1.540000 1.540000  0.00000    0.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000"));
  EXPECT_FALSE(std::filesystem::exists("nacl_n.pcr.tmp"));
}

// A setting of more decimals than its field's format (Eps 0.004 in F5.2, once written 0.00, which the next run took
// as 0.01, so that the file did not read back) is written as it was given: the control file is replaced and the run
// ends with status 0.
TEST(Final_Results, SmallSettingComesBackFromTheRewrittenFile) {
  engine_test::Scratch_Folder folder("final_results_small_setting");
  const std::string text = nacl_job("", "  20 0.004  1.00  1.00  1.00  1.00");
  copy_job(text);
  const Main_Result r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 0);
  for (const std::string& l : r.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  EXPECT_TRUE(has_line(file_lines("nacl_n.pcr"), " 20 0.004  1.00  1.00  1.00  1.00"));
  EXPECT_FALSE(std::filesystem::exists("nacl_n.new"));
  EXPECT_FALSE(std::filesystem::exists("nacl_n.pcr.tmp"));
}

// The console program reads its job's rewritten control file back in its own process at the end, after the last
// screen lines of the job: a file that reads back replaces the control file with the same bytes as the read-back
// in a copy of the process gives, and one that does not goes to .new with the same lines, last on the screen.
TEST(Final_Results, ConsoleProgramReadsTheControlFileBackAtItsEnd) {
  struct Case {
    const char* name;
    const char* cycles;  // the cycle line, or "" for the job's own
    int code;
  };
  for (const Case& c :
       {Case{"reads_back", "", 0}, Case{"does_not_read_back", "", 1}}) {
    SCOPED_TRACE(c.name);
    engine_test::Scratch_Folder folder(std::string("final_results_console_") + c.name);
    const std::string text = c.code == 0 ? nacl_job("", c.cycles) : job_that_does_not_read_back();
    copy_job(text);
    const Main_Result copy = run_main_program({"nacl_n"});
    EXPECT_EQ(copy.code, c.code);
    const std::string pcr_by_copy = engine_test::read_text("nacl_n.pcr");
    const bool new_by_copy = fs::exists("nacl_n.new");
    const std::string new_text_by_copy = new_by_copy ? engine_test::read_text("nacl_n.new") : "";
    fs::remove("nacl_n.new");

    copy_job(text);
    const engine_test::Child_Result r =
        engine_test::run_main_program_in_child({"nacl_n"}, "screen.txt", 300, 2LL << 30, Vardex_Engine::Console_Main);
    ASSERT_TRUE(r.ended) << r.why;
    EXPECT_EQ(r.code, c.code);
    const std::vector<std::string> screen = file_lines("screen.txt");
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(engine_test::read_text("nacl_n.pcr"), pcr_by_copy);
    EXPECT_EQ(fs::exists("nacl_n.new"), new_by_copy);
    if (new_by_copy) {
      EXPECT_EQ(engine_test::read_text("nacl_n.new"), new_text_by_copy);
    }
    EXPECT_FALSE(fs::exists("nacl_n.pcr.tmp"));
    if (c.code == 0) {
      EXPECT_NE(pcr_by_copy, text);
      EXPECT_EQ(screen.back(), " => END");
    } else {
      EXPECT_EQ(pcr_by_copy, text);
      EXPECT_TRUE(has_line(screen,
                           " => Control file nacl_n.pcr not replaced: the file written does not read back: line 19 "
                           "reads back as other values:"));
      EXPECT_EQ(screen.back(), " => nacl_n.pcr left unchanged; the values of the run are in nacl_n.new");
      EXPECT_TRUE(has_line(screen, " => PCR  File  : nacl_n"));
    }
  }
}

}  // namespace

namespace {

// The integers of the rows that follow the head line of a constant-step .bac file.
std::vector<int> bac_heights(const std::vector<std::string>& lines) {
  std::vector<int> v;
  for (size_t l = 1; l < lines.size(); ++l)
    for (size_t at = 0; at + 8 <= lines[l].size(); at += 8) v.push_back(std::stoi(lines[l].substr(at, 8)));
  return v;
}

}  // namespace

// A Fourier-filtered background starts from the job's .bac file (here the generator's file background, whose
// true level in the data is 1.2 times it plus 5), is filtered after every cycle, and the whole run ends with
// the filtered background written back to the .bac file in the constant-step layout, whatever Ppl the control
// file gave; a second run starts from it.
TEST(Final_Results, FourierFilteredBackgroundRunsToItsEndAndWritesItsFile) {
  engine_test::Scratch_Folder folder("final_results_fourier");
  engine_test::write_file("nacl_fourier.pcr", engine_test::read_text(engine_test::Data_Dir + "nacl_n_fourier.pcr"));
  engine_test::write_file("nacl_n_file.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n_file.dat"));
  const std::vector<std::string> start = file_lines(engine_test::Data_Dir + "nacl_n_file.bac");
  engine_test::write_file("nacl_fourier.bac", engine_test::join_lines(start));
  std::vector<double> truth;  // the generator's background at every point
  for (size_t l = 1; l < start.size(); ++l)
    for (size_t at = 0; at + 12 <= start[l].size(); at += 12) truth.push_back(1.2 * std::stod(start[l].substr(at, 12)) + 5.0);

  const Main_Result r = run_main_program({"nacl_fourier"});
  EXPECT_EQ(r.code, 0);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => END");
  EXPECT_EQ(RD::Pattern(1).Ppl, 2);
  const std::vector<std::string> out = file_lines("nacl_fourier.out");
  EXPECT_TRUE(has_line(out, " => Generate bacground file *.bac"));
  EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 1e-4);

  const std::vector<std::string> bac = file_lines("nacl_fourier.bac");
  ASSERT_GE(bac.size(), 2u);
  // The head gives the range less the refined zero, and the data file's name in all its 512 characters.
  const double zero = static_cast<double>(RD::Pattern(1).Glb(1));
  EXPECT_GT(std::fabs(zero), 1e-3);
  EXPECT_NEAR(std::stod(bac[0].substr(0, 16)), 10.0 - zero, 2e-6);
  EXPECT_EQ(bac[0].substr(16, 16), "        0.050000");
  EXPECT_NEAR(std::stod(bac[0].substr(32, 16)), 145.0 - zero, 2e-5);
  EXPECT_EQ(bac[0].substr(48, 28), "  Background of: nacl_n_file");
  EXPECT_EQ(bac[0].size(), 48u + 17u + 512u);
  const std::vector<int> b = bac_heights(bac);
  ASSERT_EQ(b.size(), truth.size());
  EXPECT_EQ(bac.size(), 1 + (truth.size() + 9) / 10);
  EXPECT_EQ(bac.back().size(), 8 * (truth.size() % 10 == 0 ? 10 : truth.size() % 10));
  // Away from the ends of the pattern the filter draws the background from the file's level (about 18 % low)
  // to within 10 % of the true one. The job does not converge in its cycles: the filtered level trades with
  // the scale and the peaks' tails, so which side of the truth it stands on is the path's, not the filter's.
  const auto mean_error = [&truth](const std::vector<int>& h) {
    double sum = 0.0;
    const size_t from = truth.size() / 10, to = truth.size() - truth.size() / 10;
    for (size_t i = from; i < to; ++i) sum += (h[i] - truth[i]) / truth[i];
    return sum / static_cast<double>(to - from);
  };
  const double first_error = mean_error(b);
  EXPECT_LT(std::fabs(first_error), 0.1);
  const auto bragg_chi2 = [](const std::vector<std::string>& listing) {
    std::vector<double> chi2;
    const std::string label = " => Global user-weigthed Chi2 (Bragg contrib.):";
    for (const std::string& l : listing)
      if (l.rfind(label, 0) == 0) chi2.push_back(std::stod(l.substr(label.size())));
    return chi2;
  };
  const std::vector<double> first_chi2 = bragg_chi2(out);
  ASSERT_FALSE(first_chi2.empty());

  // Run again: the control file rewritten with Ppl 2 and the filtered background read back.
  const Main_Result again = run_main_program({"nacl_fourier"});
  EXPECT_EQ(again.code, 0);
  EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 1e-4);
  const std::vector<int> next = bac_heights(file_lines("nacl_fourier.bac"));
  ASSERT_EQ(next.size(), truth.size());
  // The next run goes on from where the first ended, not from the file's level (whose first cycle gives a
  // Chi2 about a hundred times higher), and its background stays near the truth.
  const std::vector<double> next_chi2 = bragg_chi2(file_lines("nacl_fourier.out"));
  ASSERT_FALSE(next_chi2.empty());
  EXPECT_LT(next_chi2.front(), first_chi2.back());
  EXPECT_LT(std::fabs(mean_error(next)), 0.1);
}
