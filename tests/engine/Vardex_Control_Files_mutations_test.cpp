// Every numeric field of the test jobs set to extreme values, each job run whole in the test's own process: a run
// either stops with status 1 and leaves its control file byte for byte, or ends with status 0 and leaves control
// files (the rewritten one, and a .new file when it wrote one) that the next run reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::join_lines;
using engine_test::Main_Result;
using engine_test::read_text;
using engine_test::run_main_program;
using engine_test::write_file;

// The extreme values. A field written without a point or an exponent is an integer field: it gets 1e5 and 1e12
// in digits, the other texts as they are.
const std::vector<std::string> Real_Values = {"0", "-1", "1e5", "1e12", "1e39", "NaN"};
const std::vector<std::string> Integer_Values = {"0", "-1", "100000", "1000000000000", "1e39", "NaN"};

struct Job {
  const char* pcr;                     // under tests/data/engine/
  const char* data;                    // the data file, under tests/data/engine/, copied as data_name
  const char* data_name;
  std::vector<std::string> arguments;  // after the job code
  std::vector<std::pair<std::string, std::string>> edits;  // texts replaced in the job before its fields are found
  size_t offset;                       // where the job's fields start in the value list
};

// A job and the part of its fields one test case runs: the fields whose number is `part` modulo `parts`.
struct Case {
  Job job;
  size_t part;
  size_t parts;
};

// How a case shows in the test listings.
void PrintTo(const Case& c, std::ostream* os) { *os << c.job.pcr << ", fields " << c.part << " mod " << c.parts; }

// One numeric field: its line (0-based), its columns in the line and its place among the line's words.
struct Field {
  size_t line;
  size_t from;
  size_t length;
  bool integer;
  size_t word;
};

// The numeric fields of the data lines: every line but the title, comments and the space-group symbol.
std::vector<Field> numeric_fields(const std::vector<std::string>& lines) {
  static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?)");
  std::vector<Field> fields;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t first = l.find_first_not_of(' ');
    if (first == std::string::npos || l[first] == '!' || l.find("<--Space group symbol") != std::string::npos) continue;
    size_t word = 0;
    for (size_t at = first; at != std::string::npos; at = l.find_first_not_of(' ', at)) {
      const size_t end = std::min(l.find(' ', at), l.size());
      const std::string token = l.substr(at, end - at);
      if (std::regex_match(token, number))
        fields.push_back({i, at, token.size(), token.find_first_of(".eEdD") == std::string::npos, word});
      ++word;
      at = end;
    }
  }
  return fields;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t from = 0; from < text.size();) {
    const size_t nl = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  return lines;
}

// Whether the control file `file` of the working folder is one the next run reads: the reader takes it whole.
bool next_run_reads(const std::string& file, std::string& why) {
  std::filesystem::copy_file(file, "next.pcr", std::filesystem::copy_options::overwrite_existing);
  const int code = engine_test::read_job_control_file("next");
  if (code == 0) return true;
  why = file + " is refused by the reader (" + std::to_string(code) + "):";
  for (int i = 1; i <= ORVL_Text_Tools::Input_Error_Lines.count; ++i)
    why += "\n  " + ORVL_Text_Tools::Input_Error_Lines.lines(i).trimmed();
  return false;
}

// Values per field: 1 by default, the fields taking the six values in turn (each job from its own place in the
// list, so that the jobs of one layout give a field different values); VX_MUTATION_VALUES=6 runs all six values
// on every field (a long run, some minutes under the sanitizers).
size_t values_per_field() {
  const char* v = std::getenv("VX_MUTATION_VALUES");
  return static_cast<size_t>(std::clamp(v ? std::atoi(v) : 1, 1, 6));
}

// The values of field number n. A cell length of 1e5 or 1e12 A makes a reflection list that the set-up refuses
// only after minutes of generation (the too-many-reflections case): the cell lengths take the next value instead.
std::vector<std::string> values_of(const Field& f, size_t n, size_t count, bool cell_length) {
  const std::vector<std::string>& set = f.integer ? Integer_Values : Real_Values;
  std::vector<std::string> chosen;
  for (size_t k = 0; chosen.size() < count && k < 2 * set.size(); ++k) {
    const std::string& v = set[(n + k) % set.size()];
    if (cell_length && (v == "1e5" || v == "1e12")) continue;
    if (std::find(chosen.begin(), chosen.end(), v) == chosen.end()) chosen.push_back(v);
  }
  return chosen;
}

void run_mutations(const Case& c) {
  const Job& job = c.job;
  std::string base = read_text(Data_Dir + job.pcr);
  for (const auto& [from, to] : job.edits) {
    const size_t at = base.find(from);
    ASSERT_NE(at, std::string::npos) << job.pcr << ": " << from;
    base.replace(at, from.size(), to);
  }
  const std::vector<std::string> lines = split_lines(base);
  const std::vector<Field> fields = numeric_fields(lines);
  ASSERT_GT(fields.size(), 100u) << job.pcr;
  const std::string data = read_text(Data_Dir + job.data);
  std::vector<std::string> arguments = {"job"};
  arguments.insert(arguments.end(), job.arguments.begin(), job.arguments.end());
  // The cell lengths: the first three fields of the line after the "#Cell Info" header.
  size_t cell_line = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find("#Cell Info") != std::string::npos) cell_line = i + 1;
  ASSERT_GT(cell_line, 0u) << job.pcr;

  engine_test::Scratch_Folder folder("mutations");
  // A dimension file sized to the jobs keeps the run arrays of every run small.
  write_file("vardex.dim", "MaxPOINT = 3000 !\nMaxREFLX = 1000 !\nMaxPARAM = 60 !\nMaxOVERL = 2024 !\n");
  // The job itself runs to its end.
  write_file("job.pcr", base);
  write_file(job.data_name, data);
  ASSERT_EQ(run_main_program(arguments).code, 0) << job.pcr;

  int runs = 0, stopped = 0;
  for (size_t n = c.part; n < fields.size(); n += c.parts) {
    const Field& f = fields[n];
    for (const std::string& value : values_of(f, n + job.offset, values_per_field(), f.line == cell_line && f.word < 3)) {
      std::vector<std::string> mutated = lines;
      mutated[f.line].replace(f.from, f.length, value);
      const std::string text = join_lines(mutated);
      const std::string row = std::string(job.pcr) + " line " + std::to_string(f.line + 1) + ", field '" +
                              lines[f.line].substr(f.from, f.length) + "' at column " + std::to_string(f.from + 1) +
                              " set to " + value + ":\n  " + mutated[f.line];
      for (const char* old : {"job.pcr", "job.new", "job.pcr.tmp", "job.new.tmp"}) std::filesystem::remove(old);
      write_file("job.pcr", text);
      write_file(job.data_name, data);
      const Main_Result r = run_main_program(arguments);
      ++runs;
      const std::string last = r.console.empty() ? std::string() : r.console.back();
      if (r.code != 0) {
        ++stopped;
        EXPECT_EQ(r.code, 1) << row << "\n  last screen line: " << last;
        EXPECT_EQ(read_text("job.pcr"), text) << row << "\n  the control file changed; last screen line: " << last;
        EXPECT_FALSE(std::filesystem::exists("job.pcr.tmp")) << row;
        continue;
      }
      std::string why;
      EXPECT_TRUE(next_run_reads("job.pcr", why)) << row << "\n  " << why;
      if (std::filesystem::exists("job.new")) {
        EXPECT_TRUE(next_run_reads("job.new", why)) << row << "\n  " << why;
      }
    }
  }
  std::cout << job.pcr << ", fields " << c.part + 1 << " of every " << c.parts << ": " << runs << " runs, " << stopped
            << " stopped with status 1\n";
}

class Control_File_Mutations : public ::testing::TestWithParam<Case> {};

TEST_P(Control_File_Mutations, EachRunLeavesItsFileOrAFileTheNextRunReads) { run_mutations(GetParam()); }

// The jobs run one cycle (the NCY field takes the extreme values too), so that the table runs in reasonable time
// under the sanitizers; each job's fields are shared out over two test cases.
const std::string Ncy_Multi = "  20  0.10  1.00  1.00  1.00  1.00";
const std::string Ncy_One = "   1  0.10  1.00  1.00  1.00  1.00";

const Job Jobs[] = {
    {"nacl_n.pcr", "nacl_n.dat", "nacl_n.dat", {}, {{Ncy_Multi, Ncy_One}}, 0},
    {"nacl_n0.pcr", "nacl_n.dat", "nacl_n.dat", {}, {{Ncy_Multi, Ncy_One}}, 2},
    {"nacl_n_calc.pcr", "nacl_n.dat", "nacl_n.dat", {}, {{Ncy_Multi, Ncy_One}}, 4},
    {"nacl_n_match.pcr", "nacl_n.dat", "nacl_n.dat", {}, {{Ncy_Multi, Ncy_One}}, 1},
    {"nacl_n_single.pcr", "nacl_n.dat", "nacl_n.dat", {"nacl_n.dat"}, {{"  20  0.10  1.00", "   1  0.10  1.00"}}, 3},
    // The anglesite job on the X-ray pattern of the derivative tests, its range cut to that pattern's.
    {"pbso4_pnma.pcr",
     "derivatives/pbso4_xray.dat",
     "pbso4_xray.dat",
     {"pbso4_xray.dat"},
     {{"  15  0.20  1.00  1.00  1.00  1.00   10.0000   0.020000   120.0000",
       "   1  0.20  1.00  1.00  1.00  1.00   26.0000   0.020000    34.0000"}},
     5},
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Job& j : Jobs)
    for (size_t part = 0; part < 2; ++part) all.push_back({j, part, 2});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Jobs, Control_File_Mutations, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           const std::string name = info.param.job.pcr;
                           return name.substr(0, name.find('.')) + "_part" + std::to_string(info.param.part + 1);
                         });

}  // namespace
