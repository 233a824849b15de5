// Tests of the control file written at the end of a run as the start of the next: run again, it is the same job.
#include "controlfile/Vardex_Control_Writer.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "driver/Vardex_Engine.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::read_text;
using engine_test::replaced;
using engine_test::Scratch_Folder;

const std::string Examples_Dir = std::string(VX_TEST_DATA_DIR) + "/../../examples/";

// Runs the console program on the job in the current folder, as a user would.
int run_job(const std::string& job) {
  const engine_test::Child_Result r =
      engine_test::run_main_program_in_child({job}, "screen.txt", 300, 2LL << 30, Vardex_Engine::Console_Main);
  EXPECT_TRUE(r.ended) << r.why;
  return r.code;
}

// The words of a line that are whole numbers or decimals, as written.
std::vector<std::string> number_words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    double x = 0.0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), x);
    if (ec == std::errc() && end == w.data() + w.size()) words.push_back(w);
  }
  return words;
}

bool has_word(const std::vector<std::string>& lines, const std::string& word) {
  for (const std::string& l : lines)
    for (const std::string& w : number_words(l))
      if (w == word) return true;
  return false;
}

struct Rerun_Case {
  std::string name;
  std::string job;                  // the job's code
  std::string control;              // its control file
  std::vector<std::string> data;    // the files it reads, copied beside it
  std::vector<std::string> kept;    // unrefined values, as the file gives them, that the field's decimals would cut
};

std::vector<Rerun_Case> rerun_cases() {
  std::vector<Rerun_Case> cases;
  for (const fs::directory_entry& e : fs::directory_iterator(Examples_Dir)) {
    if (e.path().extension() != ".pcr") continue;
    std::vector<std::string> data;
    for (const fs::directory_entry& d : fs::directory_iterator(Examples_Dir))
      if (d.path().extension() == ".dat") data.push_back(d.path().string());
    cases.push_back({"example " + e.path().filename().string(), e.path().stem().string(),
                     read_text(e.path().string()), data, {}});
  }
  const std::string nacl = read_text(Examples_Dir + "nacl_n.pcr");
  const std::vector<std::string> nacl_data = {Examples_Dir + "nacl_n.dat"};
  cases.push_back({"nacl occupancies", "nacl_n", nacl, nacl_data, {"0.0208333"}});
  // 1/48 typed to ten digits on both sites, and 1/24 so as the Biso of an empty site: the file keeps the nine digits
  // that give the same float back, or as many as the field holds (eight of a Biso).
  std::string tenth = replaced(nacl, "   2   0   0   0   0   0   0       0.0000   0   0",
                               "   3   0   0   0   0   0   0       0.0000   0   0");
  for (const char* code : {"41.00", "51.00"})
    tenth = replaced(tenth, std::string("1.00000  0.0208333   0   0   0    0\n                 0.00     0.00     0.00    ") + code,
                     std::string("1.00000 0.0208333333 0   0   0    0\n                 0.00     0.00     0.00    ") + code);
  tenth = replaced(tenth, "                 0.00     0.00     0.00    51.00      0.00\n",
                   "                 0.00     0.00     0.00    51.00      0.00\n"
                   "O      O      0.25000  0.25000  0.25000  0.0416666667  0.00000   0   0   0    0\n"
                   "                 0.00     0.00     0.00     0.00      0.00\n");
  cases.push_back({"values of ten digits", "nacl_n", tenth, nacl_data, {".020833334", ".04166667"}});
  // An empty site with long coordinates and Biso, and a long Cthm, none of which the neutron fit sees.
  std::string extra = replaced(nacl, "   2   0   0   0   0   0   0       0.0000   0   0",
                               "   3   0   0   0   0   0   0       0.0000   0   0");
  extra = replaced(extra, "                 0.00     0.00     0.00    51.00      0.00\n",
                   "                 0.00     0.00     0.00    51.00      0.00\n"
                   "O      O      0.187912 0.123457 0.034567 0.234567  0.00000   0   0   0    0\n"
                   "                 0.00     0.00     0.00     0.00      0.00\n");
  extra = replaced(extra, "8.0000  0.0000  0.0000", "8.0000  0.912345  0.0000");
  cases.push_back({"long unrefined values", "nacl_n", extra, nacl_data,
                   {"0.187912", "0.123457", "0.034567", "0.234567", "0.912345"}});
  // The background as six spline points with their codes in place of the polynomial.
  std::string spline = replaced(nacl, "   1   7   0   0   0   0   0   0   0   0   0   0   0   0",
                                "   1   7  -6   0   0   0   0   0   0   0   0   0   0   0");
  spline = replaced(spline, "   10.0000   0.050000   145.0000   0.000   0.000\n",
                    "   10.0000   0.050000   145.0000   0.000   0.000\n"
                    "  10.0  100.0  21.0\n  37.0  100.0  31.0\n  64.0  100.0  121.0\n"
                    "  91.0  100.0  131.0\n 118.0  100.0  141.0\n 145.0  100.0  151.0\n");
  spline = replaced(spline, "   11    !Number of refined parameters", "   15    !Number of refined parameters");
  spline = replaced(spline, "   100.00      0.000      0.000      0.000      0.000      0.000\n"
                            "    21.00      31.00       0.00       0.00       0.00       0.00\n", "");
  cases.push_back({"spline background", "nacl_n", spline, nacl_data, {"121.00", "151.00"}});
  // A fixed moment component beside a refined one.
  const std::string mnf2 = replaced(read_text(Data_Dir + "mnf2_m.pcr"),
                                    "                 0.00000   0.00000   3.00000",
                                    "               0.0123457   0.00000   3.00000");
  cases.push_back({"fixed moment", "mnf2_m", mnf2, {Data_Dir + "mnf2_m.dat"}, {"0.0123457"}});
  // The same in the layout of three decimals.
  const std::string ops = replaced(read_text(Data_Dir + "mnf2_m_ops.pcr"), "0.12500 0.00000 0.00000 3.00000",
                                   "0.12500 0.00716 0.00000 3.00000");
  cases.push_back({"fixed moment of three decimals", "mnf2_m_ops", ops, {Data_Dir + "mnf2_m.dat"}, {"0.00716"}});
  return cases;
}

// Every file of the examples and jobs with long unrefined values, run twice from the file each run writes: the
// second run writes the values of the first, and every unrefined value as the file first gave it.
TEST(Control_Writer_Rerun, ASecondRunIsTheSameJob) {
  const std::vector<Rerun_Case> cases = rerun_cases();
  ASSERT_GE(cases.size(), 5u);
  for (const Rerun_Case& k : cases) {
    SCOPED_TRACE(k.name);
    Scratch_Folder folder("writer_rerun");
    for (const std::string& d : k.data) fs::copy_file(d, fs::path(d).filename());
    engine_test::write_file(k.job + ".pcr", k.control);
    ASSERT_EQ(run_job(k.job), 0) << read_text("screen.txt");
    const std::vector<std::string> first = file_lines(k.job + ".pcr");
    ASSERT_EQ(run_job(k.job), 0) << read_text("screen.txt");
    const std::vector<std::string> second = file_lines(k.job + ".pcr");
    ASSERT_FALSE(fs::exists(k.job + ".new"));
    for (const std::string& v : k.kept) {
      EXPECT_TRUE(has_word(first, v)) << v << " cut in\n" << read_text(k.job + ".pcr");
      EXPECT_TRUE(has_word(second, v)) << v;
    }
    // The comment lines carry figures of the fit (Chi2, R_Bragg); every data line holds the same values.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
      if (first[i].rfind('!', 0) == 0) continue;
      const std::vector<std::string> a = number_words(first[i]), b = number_words(second[i]);
      ASSERT_EQ(a.size(), b.size()) << "line " << i + 1 << "\n" << first[i] << "\n" << second[i];
      for (size_t j = 0; j < a.size(); ++j) {
        const double x = std::stod(a[j]), y = std::stod(b[j]);
        EXPECT_LE(std::fabs(x - y), 1.0e-6 * std::fabs(x)) << "line " << i + 1 << "\n" << first[i] << "\n" << second[i];
      }
    }
  }
}

// A simulation refines nothing whatever its codes and numbering: its file written again reads back and replaces the
// job's file, with the number of parameters the file gave, so that the job turned into a refinement finds it.
TEST(Control_Writer_Rerun, ASimulationIsRewritten) {
  const std::string nacl = read_text(Examples_Dir + "nacl_n.pcr");
  for (const char* job : {"2", "3"})
    for (const char* aut : {"0", "1"}) {
      SCOPED_TRACE(std::string("Job ") + job + ", Aut " + aut);
      Scratch_Folder folder("writer_simulation");
      fs::copy_file(Examples_Dir + "nacl_n.dat", "nacl_n.dat");
      std::string control = replaced(nacl, "   1   0   1   0   0   0   0\n", std::string("   1   0   1   0   0   0   ") + aut + "\n");
      control = replaced(control, "   1   7   0   0   0   0   0   0   0   0   0   0   0   0",
                         std::string("   ") + job + "   7   0   0   0   0   0   0   0   0   0   0   0   0");
      engine_test::write_file("sim.pcr", control);
      EXPECT_EQ(run_job("sim"), 0) << read_text("screen.txt");
      EXPECT_FALSE(fs::exists("sim.new"));
      const std::vector<std::string> lines = file_lines("sim.pcr");
      EXPECT_TRUE(has_word(lines, "0.0208333")) << read_text("sim.pcr");
      bool count = false;
      for (const std::string& l : lines)
        if (l.find("!Number of refined parameters") != std::string::npos) {
          count = true;
          EXPECT_EQ(number_words(l), std::vector<std::string>{"11"}) << l;
        }
      EXPECT_TRUE(count) << read_text("sim.pcr");
      // The file written reads as a job again, and the simulation rewrites it once more.
      EXPECT_EQ(run_job("sim"), 0) << read_text("screen.txt");
      EXPECT_FALSE(fs::exists("sim.new"));
      EXPECT_EQ(file_lines("sim.pcr"), lines);
    }
}

}  // namespace
