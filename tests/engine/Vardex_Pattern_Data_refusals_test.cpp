// The engine's data layouts refuse a count, a deviation or an abscissa that is no finite number, one beyond what the
// fit can take, and a field that does not read, at the line of the file that holds it: in the reader, and in a run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/Vardex_Engine.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "pattern_data_test_support.hpp"

using engine_test::file_lines;
using engine_test::formats_dir;
using engine_test::join_lines;
using engine_test::read_text;
using engine_test::write_file;

namespace {

// The finite-number checks of the data-line reader of Ins 10 and 14: its lines, then the stop.
std::vector<std::string> data_line_error(const std::string& line, int number) {
  return {" =>  Error reading a profile DATA file:",
          " =>  FindFMT: invalid character in a numeric field !",
          " =>  '" + line + "'",
          " =>  ----------------------^",
          " => Please check your input file at line: " + vx::rt::sformat("(i6)", number) + " !",
          " =>  Program interrupted"};
}

struct Case {
  const char* layout;
  const char* fixture;
  int ins;
  int line;    // of the file, from 1
  int c1, c2;  // the field replaced, right-justified in its columns; 0, 0: the whole line
  std::string text;
  std::vector<std::string> screen;  // {} : the one line " => Data file bad<ext>, line <line>: " + message
  std::string message;
};

// The fixture with the field replaced.
std::string mutated(const Case& c) {
  std::vector<std::string> lines = file_lines(formats_dir() + c.fixture);
  std::string& l = lines.at(static_cast<size_t>(c.line - 1));
  if (c.c1 == 0) {
    l = c.text;
  } else {
    const size_t width = static_cast<size_t>(c.c2 - c.c1 + 1);
    if (l.size() < static_cast<size_t>(c.c2)) l.resize(static_cast<size_t>(c.c2), ' ');
    l.replace(static_cast<size_t>(c.c1 - 1), width, std::string(width - c.text.size(), ' ') + c.text);
  }
  return join_lines(lines);
}

std::string ext_of(const std::string& file) { return file.substr(file.rfind('.')); }

std::vector<std::string> screen_of(const Case& c) {
  if (!c.screen.empty()) return c.screen;
  return {" => Data file bad" + ext_of(c.fixture) + ", line " + std::to_string(c.line) + ": " + c.message};
}

const std::string nan_count = "the count nan is not a finite number";
const std::string inf_count = "the count inf is not a finite number";
const std::string huge_count = "the count -1e+30 is beyond the range of the fit";
const std::string inf_deviation = "the deviation inf is not a finite number";
std::string word(const std::string& what, const std::string& w) {
  return "the " + what + " \"" + w + "\" is not a number";
}

// Each layout with a count that is no number, a deviation (or a count, for the layouts without one) beyond a real or
// the fit, and a word; the first case of each layout is also run through the console engine.
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"K3M", "k3m_ins1.dat", 1, 2, 3, 8, "nan", {}, nan_count},
      {"K3M", "k3m_ins1.dat", 1, 3, 11, 16, "-1e30", {}, huge_count},
      {"K3M", "k3m_ins1.dat", 1, 4, 3, 8, "abc", {}, word("count", "abc")},
      {"P8T 400 cells", "p8t400_ins2.dat", 2, 7, 8, 13, "nan", {}, nan_count},
      {"P8T 400 cells", "p8t400_ins2.dat", 2, 8, 8, 13, "1e39", {}, inf_count},
      {"P8T 400 cells", "p8t400_ins2.dat", 2, 9, 14, 19, "x1", {}, word("count", "x1")},
      {"P8T sets", "p8t_ins3.dat", 3, 6, 3, 10, "nan", {}, nan_count},
      {"P8T sets", "p8t_ins3.dat", 3, 7, 13, 20, "-1e30", {}, huge_count},
      {"P8T sets", "p8t_ins3.dat", 3, 8, 3, 10, "?", {}, word("count", "?")},
      {"synchrotron pairs", "pairs_ins4.dat", 4, 4, 1, 8, "nan", {}, nan_count},
      {"synchrotron pairs", "pairs_ins4.dat", 4, 5, 9, 16, "inf", {}, inf_deviation},
      {"synchrotron pairs", "pairs_ins4.dat", 4, 6, 9, 16, "abc", {}, word("count", "abc")},
      {"synchrotron blocks", "blocks_ins-4.dat", -4, 4, 25, 31, "nan", {}, nan_count},
      {"synchrotron blocks", "blocks_ins-4.dat", -4, 5, 33, 39, "inf", {}, "the monitor inf is not a finite number"},
      {"synchrotron blocks", "blocks_ins-4.dat", -4, 6, 25, 31, "abc", {}, word("count", "abc")},
      {"two-axis", "twoaxis_ins5.dat", 5, 8, 1, 8, "nan", {}, nan_count},
      {"two-axis", "twoaxis_ins5.dat", 5, 70, 10, 18, "inf", {}, inf_deviation},
      {"two-axis", "twoaxis_ins5.dat", 5, 9, 9, 16, "abc", {}, word("count", "abc")},
      {"K3M summed", "k3m_sum_ins6.dat", 6, 5, 3, 8, "nan", {}, nan_count},
      {"K3M summed", "k3m_sum_ins6.dat", 6, 6, 3, 8, "-1e30", {}, huge_count},
      {"K3M summed", "k3m_sum_ins6.dat", 6, 7, 3, 8, "abc", {}, word("count", "abc")},
      {"N7", "n7_ins7.dat", 7, 2, 9, 16, "nan", {}, nan_count},
      {"N7", "n7_ins7.dat", 7, 3, 18, 22, "inf", {}, inf_deviation},
      {"N7", "n7_ins7.dat", 7, 4, 1, 7, "abc", {}, word("abscissa", "abc")},
      {"DMC", "dmc_ins8.dat", 8, 4, 1, 8, "nan", {}, nan_count},
      {"DMC", "dmc_ins8.dat", 8, 65, 9, 16, "inf", {}, inf_deviation},
      {"DMC", "dmc_ins8.dat", 8, 5, 9, 16, "abc", {}, word("count", "abc")},
      {"UXD", "cps.uxd", 9, 8, 0, 0, "  10.000    nan", {}, nan_count},
      {"UXD", "cps.uxd", 9, 9, 0, 0, "  10.050    1e39", {}, inf_count},
      {"UXD", "cps.uxd", 9, 10, 0, 0, "  10.100    abc", {}, word("count", "abc")},
      {"variable time", "vartime_ins11.dat", 11, 6, 7, 16, "nan", {}, nan_count},
      {"variable time", "vartime_ins11.dat", 11, 7, 1, 6, "inf", {}, "the counting time inf is not a finite number"},
      {"variable time", "vartime_ins11.dat", 11, 8, 7, 16, "abc", {}, word("count", "abc")},
      {"GSAS STD", "gsas_std_const.gsa", 12, 3, 3, 8, "nan", {}, nan_count},
      {"GSAS STD", "gsas_std_const.gsa", 12, 4, 11, 16, "-1e30", {}, huge_count},
      {"GSAS STD", "gsas_std_const.gsa", 12, 5, 3, 8, "abc", {}, word("count", "abc")},
      {"GSAS ESD", "gsas_esd_const.gsa", 12, 3, 1, 8, "nan", {}, nan_count},
      {"GSAS ESD", "gsas_esd_const.gsa", 12, 4, 9, 16, "inf", {}, inf_deviation},
      {"GSAS ESD", "gsas_esd_const.gsa", 12, 5, 17, 24, "abc", {}, word("count", "abc")},
      {"GSAS ALT", "gsas_alt_ralf.gsa", 12, 3, 9, 15, "nan", {}, nan_count},
      {"GSAS ALT", "gsas_alt_ralf.gsa", 12, 4, 16, 20, "inf", {}, inf_deviation},
      {"GSAS ALT", "gsas_alt_ralf.gsa", 12, 5, 1, 8, "abc", {}, word("abscissa", "abc")},
      {"PANalytical CSV", "scan.csv", 13, 12, 0, 0, "10.0000,nan", {}, nan_count},
      {"PANalytical CSV", "scan.csv", 13, 13, 0, 0, "10.0500,1e39", {}, inf_count},
      {"PANalytical CSV", "scan.csv", 13, 14, 0, 0, "10.1000,abc", {}, word("count", "abc")},
      {"PANalytical CSV", "scan.csv", 13, 15, 0, 0, "abc,108.7500", {}, word("abscissa", "abc")},
      {"PANalytical CSV", "scan.csv", 13, 16, 0, 0, "abc 108.7500", {}, word("abscissa", "abc")},
      {"PANalytical UDF", "scan_10_80.udf", 13, 10, 1, 8, "nan", {}, nan_count},
      {"PANalytical UDF", "scan_10_80.udf", 13, 11, 10, 17, "1e39", {}, inf_count},
      {"PANalytical UDF", "scan_10_80.udf", 13, 12, 1, 8, "abc", {}, word("count", "abc")},
      {"PANalytical JCP", "scan.jcp", 13, 11, 11, 21, "nan", {}, nan_count},
      // Three implied decimals: -1e33 is read as -1e30.
      {"PANalytical JCP", "scan.jcp", 13, 12, 22, 32, "-1e33", {}, huge_count},
      {"PANalytical JCP", "scan.jcp", 13, 13, 11, 21, "abc", {}, word("count", "abc")},
      {"PANalytical XRDML", "nacl_n_xrdml.xrdml", 13, 11, 32, 39, "nan", {}, nan_count},
      {"PANalytical XRDML", "nacl_n_xrdml.xrdml", 13, 11, 32, 39, "1e39", {}, inf_count},
      {"PANalytical XRDML", "nacl_n_xrdml.xrdml", 13, 11, 32, 39, "abc", {}, word("count", "abc")},
      {"ISIS", "isis_two_banks.dat", 14, 5, 14, 24, "nan", data_line_error("   5000.00           nan    0.010428", 5),
       ""},
      {"ISIS", "isis_two_banks.dat", 14, 6, 27, 37, "1e39", {}, inf_deviation},
      {"ISIS", "isis_two_banks.dat", 14, 7, 14, 24, "abc", data_line_error("   5020.00           abc    0.010428", 7),
       ""},
      // A number beyond a real, written in its columns, is refused at its line in every layout.
      {"K3M", "k3m_ins1.dat", 1, 5, 3, 8, "1e39", {}, inf_count},
      {"synchrotron pairs", "pairs_ins4.dat", 4, 8, 1, 8, "1e39", {}, inf_count},
      {"synchrotron blocks", "blocks_ins-4.dat", -4, 7, 25, 31, "1e39", {}, inf_count},
      {"K3M summed", "k3m_sum_ins6.dat", 6, 8, 3, 8, "1e39", {}, inf_count},
      {"variable time", "vartime_ins11.dat", 11, 9, 7, 16, "1e39", {}, inf_count},
      {"GSAS STD", "gsas_std_const.gsa", 12, 6, 3, 8, "1e39", {}, inf_count},
      // The values of a parameter line that the listing and the DATT record show.
      {"two-axis", "twoaxis_ins5.dat", 5, 6, 0, 0, "601 nan 300.0 1 5000 2500", {},
       "the temperature nan is not a finite number"},
      {"N7", "n7_ins7.dat", 7, 1, 7, 11, "nan", {}, "the temperature nan is not a finite number"},
      {"P8T sets", "p8t_ins3.dat", 3, 4, 105, 112, "inf", {}, "the temperature inf is not a finite number"},
      // A field the line check takes and the read does not: the line was left out without a word.
      {"ISIS", "isis_two_banks.dat", 14, 8, 14, 24, "1e", {}, word("value", "1e")},
  };
  return c;
}

std::string what_of(const Case& c) { return std::string(c.layout) + " line " + std::to_string(c.line) + " " + c.text; }

}  // namespace

TEST(Data_Layouts, ABadValueOrWordIsRefusedAtItsLine) {
  for (const Case& c : cases()) {
    engine_test::Pattern_Job job("refusals");
    const std::string ext = ext_of(c.fixture);
    write_file("bad" + ext, mutated(c));
    job.name(1, "bad", ext, c.ins);
    const std::optional<int> code = job.read(1);
    if (!code.has_value()) {
      ADD_FAILURE() << "read to its end: " << what_of(c);
      continue;
    }
    EXPECT_EQ(*code, 1) << what_of(c);
    EXPECT_EQ(job.screen(), screen_of(c)) << what_of(c);
  }
}

// Run by the console engine, the refusal ends the run with status 1 and its line last on the screen, and the run
// writes no profile file: the one of an earlier run is left as it was.
TEST(Data_Layouts, ARunWithABadValueEndsAtTheReaderWithStatusOne) {
  const std::string pcr = engine_test::read_text(formats_dir() + "nacl_n_xrdml.pcr");
  const char* done = "";
  for (const Case& c : cases()) {
    if (std::string(c.layout) == done) continue;
    done = c.layout;
    engine_test::Scratch_Folder folder{"refusal_runs"};
    const std::string ext = ext_of(c.fixture);
    write_file("bad" + ext, mutated(c));
    std::string job = pcr;
    const size_t name = job.find("nacl_n_xrdml.xrdml");
    ASSERT_NE(name, std::string::npos);
    job.replace(name, 18, "bad" + ext);
    const std::string ins_line = "   0   0   1   0   0   0   1  13   0   0   0";
    const size_t ins = job.find(ins_line);
    ASSERT_NE(ins, std::string::npos);
    job.replace(ins + 29, 4, vx::rt::sformat("(i4)", c.ins));
    write_file("job.pcr", job);
    write_file("job.prf", "earlier run\n");
    const engine_test::Child_Result r =
        engine_test::run_main_program_in_child({"job"}, "screen.txt", 120, 2LL << 30, Vardex_Engine::Console_Main);
    if (!r.ended) {
      ADD_FAILURE() << c.layout << ": " << r.why;
      continue;
    }
    EXPECT_EQ(r.code, 1) << c.layout;
    const std::vector<std::string> screen = file_lines("screen.txt");
    ASSERT_FALSE(screen.empty()) << c.layout;
    EXPECT_EQ(screen.back(), screen_of(c).back()) << c.layout << "\n" << join_lines(screen);
    EXPECT_EQ(file_lines("job.prf"), std::vector<std::string>{"earlier run"}) << c.layout;
  }
}

// A heading's temperature that is no finite number is as unreadable as a word: 0, and reading goes on.
TEST(Data_Layouts, ATemperatureThatIsNoNumberIsZero) {
  struct Temperature_Case {
    const char* what;
    std::string file;
    int ins;
    std::string content;
  };
  const std::string dmc = engine_test::read_text(formats_dir() + "dmc_ins8.dat");
  const Temperature_Case cases[] = {
      {"TSAMP nan", "pat.dat", 8, "NaCl TSAMP nan" + dmc.substr(dmc.find('\n'))},
      {"TSAMP 1e39", "pat.dat", 8, "NaCl TSAMP 1e39" + dmc.substr(dmc.find('\n'))},
      {"TEMP nan", "pat.dat", 10, "XYDATA\nTEMP nan\n\n\n\n\n10 1 1\n11 1 1\n"},
  };
  for (const Temperature_Case& c : cases) {
    engine_test::Pattern_Job job("temperatures");
    write_file(c.file, c.content);
    job.name(1, "pat", ".dat", c.ins);
    Vardex_Run_Data::Test_Writes::Pattern(1).Tsamp = 7.0f;
    ASSERT_FALSE(job.read(1).has_value()) << c.what << "\n" << join_lines(job.screen());
    EXPECT_EQ(Vardex_Run_Data::Pattern(1).Tsamp, 0.0f) << c.what;
  }
}
