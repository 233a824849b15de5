// Every reader of the suite's programs takes its own valid fixtures and refuses each of them broken in one place: a
// number replaced by a value no file holds or a row cut short gives exit status 1, a message naming the file and the
// line, and no result file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Spot {
  int line;   // 1-based line of the file
  int token;  // 1-based blank-separated word of that line
};

struct Reader {
  const char* what;
  const char* program;
  std::vector<const char*> fixtures;  // under the test data folder; the first is the file broken
  const char* arguments;              // given to the program in the folder of the copies
  std::vector<const char*> results;   // files a refused run must not write
  std::vector<Spot> numbers;          // numbers the reader takes, a sample through the file
  std::vector<Spot> cuts;             // rows cut short: the line keeps its words before `token`
  const char* named_as = nullptr;     // how its messages name the file, where not by its name
  // A CIF: '?' is a value of its own (unknown, an angle's default 90), and a loop's row has no line of its own, so a
  // row cut short is named by any line of its loop.
  bool cif = false;
};

// The values no reader may take in place of a number.
const char* const Bad_Values[] = {"nan", "inf", "1e39", "-1e308", "abc", "?"};

std::vector<Reader> readers() {
  return {
      // A CWTOL line without its tolerance takes the default one: the list's count is cut instead.
      {"vecscan satellites", VX_VECSCAN_PATH, {"programs/vecscan/nio_afm2.sat"}, "nio_afm2", {"nio_afm2.kup"},
       {{2, 2}, {2, 4}, {2, 7}, {4, 2}, {4, 3}, {6, 1}, {10, 1}}, {{2, 5}, {5, 2}}},
      {"supercell satellites", VX_SUPERCELL_PATH, {"programs/supercell/nio_afm2_dstar.sat"}, "nio_afm2_dstar",
       {"nio_afm2_dstar.sup"}, {{3, 1}, {3, 2}, {3, 3}, {3, 5}, {4, 1}, {4, 3}, {4, 5}, {4, 7}, {5, 1}, {9, 1}, {10, 1}, {10, 3}},
       {{3, 4}, {4, 6}, {10, 3}}},
      {"fourier instructions", VX_FOURIER_PATH, {"programs/reader_mutations/p41_map.inp", "programs/fourier/p41.fou"},
       "p41_map", {"p41_map.bin"}, {{2, 2}, {2, 4}, {2, 7}, {5, 2}, {5, 4}}, {{2, 5}, {5, 3}}},
      {"fourier reflections", VX_FOURIER_PATH, {"programs/fourier/p41.fou", "programs/reader_mutations/p41_map.inp"},
       "p41_map", {"p41_map.bin"}, {{3, 1}, {3, 3}, {3, 4}, {3, 6}, {10, 2}, {20, 5}}, {{4, 4}}},
      {"cifconv CIF", VX_CIFCONV_PATH, {"programs/cifconv/nacl.cif"}, "nacl.cif", {"nacl.pcr"},
       {{3, 2}, {5, 2}, {7, 2}, {216, 3}, {216, 5}, {217, 3}, {217, 4}}, {{217, 4}}, nullptr, true},
      {"mcifconv magnetic CIF", VX_MCIFCONV_PATH, {"programs/mcifconv/NiO_magnetic.mcif"}, "NiO_magnetic.mcif",
       {"NiO_magnetic.pcr"}, {{8, 2}, {10, 2}, {12, 2}, {40, 3}, {41, 5}, {48, 2}, {48, 4}}, {{40, 4}, {48, 3}}, nullptr, true},
      {"vardexc pattern data", VX_VARDEXC_PATH, {"../../examples/nacl_n.dat", "../../examples/nacl_n.pcr"},
       "nacl_n", {"nacl_n.prf"}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 6}, {100, 3}, {272, 1}},
       {{1, 3}}},
      // The control file's lines take their trailing fields as optional, as the engine reads them (a cell's angles are
      // set by its group, an atom line ends where its codes are not needed): no row of it is cut, here or in tabrix.
      {"vardexc control file", VX_VARDEXC_PATH, {"../../examples/nacl_n.pcr", "../../examples/nacl_n.dat"},
       "nacl_n", {"nacl_n.prf"}, {{15, 1}, {19, 2}, {43, 3}, {45, 6}, {52, 1}, {55, 1}, {55, 6}},
       {}, "PCR file"},
      {"tabrix control file", VX_TABRIX_PATH, {"../../examples/nacl_n.pcr"}, "nacl_n.pcr", {},
       {{15, 1}, {43, 3}, {45, 5}, {55, 1}, {55, 3}, {55, 6}}, {}},
  };
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::trunc);
  for (const std::string& l : lines) out << l << '\n';
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string joined(const std::vector<std::string>& w) {
  std::string out;
  for (const std::string& x : w) out.append(out.empty() ? "" : " ").append(x);
  return out;
}

class ReaderMutations : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("reader_mutations_" + std::to_string(getpid()) + "_" + std::to_string(GetParam()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A fresh folder with the reader's fixtures, the first of them as `lines` says.
  void lay_out(const Reader& r, const std::vector<std::string>* lines) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : r.fixtures) fs::copy_file(fs::path(VX_TEST_DATA_DIR) / f, dir_ / fs::path(f).filename());
    if (lines) write_lines(dir_ / fs::path(r.fixtures[0]).filename(), *lines);
    laid_out_.clear();
    for (const char* f : r.fixtures) laid_out_.push_back(text_of(dir_ / fs::path(f).filename()));
  }

  static std::string text_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  int run(const Reader& r) {
    const std::string command = "cd '" + dir_.string() + "' && '" + r.program + "' " + r.arguments +
                                " </dev/null >run.log 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(dir_ / "run.log");
    std::stringstream all;
    all << in.rdbuf();
    said_ = all.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The run refuses the file broken at `line`: exit 1, the file and the line named, no result written.
  void expect_refused(const Reader& r, int line, const std::string& change, bool any_line = false) {
    SCOPED_TRACE(std::string(r.what) + ", line " + std::to_string(line) + ": " + change);
    EXPECT_EQ(run(r), 1) << said_;
    const std::string file = r.named_as ? r.named_as : fs::path(r.fixtures[0]).filename().string();
    EXPECT_NE(said_.find(file), std::string::npos) << "the file is not named: " << said_;
    const std::regex at_line("line[:\\s]+" + (any_line ? std::string("[0-9]+") : std::to_string(line)) + "\\b",
                             std::regex::icase);
    EXPECT_TRUE(std::regex_search(said_, at_line)) << "the line is not named: " << said_;
    for (const char* result : r.results) EXPECT_FALSE(fs::exists(dir_ / result)) << result << " was written";
    // A refused run leaves the files it read as they were (a control file is not rewritten).
    for (size_t k = 0; k < r.fixtures.size(); ++k) {
      const fs::path copy = dir_ / fs::path(r.fixtures[k]).filename();
      EXPECT_EQ(text_of(copy), laid_out_[k]) << copy.filename() << " was changed";
    }
  }

  fs::path dir_;
  std::string said_;
  std::vector<std::string> laid_out_;
};

// Each reader is a part of its own, run beside the others.
const int Readers = 9;

TEST(ReaderMutationsTable, NamesEveryReaderOnce) { EXPECT_EQ(static_cast<int>(readers().size()), Readers); }

TEST_P(ReaderMutations, EveryReaderTakesItsValidFixture) {
  const Reader r = readers().at(static_cast<size_t>(GetParam()));
  SCOPED_TRACE(r.what);
  lay_out(r, nullptr);
  EXPECT_EQ(run(r), 0) << said_;
  for (const char* result : r.results) EXPECT_TRUE(fs::exists(dir_ / result)) << result;
  // The sample names numbers of the file: a spot past a line's words is a fault of the table.
  const std::vector<std::string> lines = lines_of(fs::path(VX_TEST_DATA_DIR) / r.fixtures[0]);
  for (const Spot& s : r.numbers) {
    ASSERT_LE(s.line, static_cast<int>(lines.size()));
    const std::vector<std::string> w = words(lines[s.line - 1]);
    ASSERT_LE(s.token, static_cast<int>(w.size())) << "line " << s.line;
    char* end = nullptr;
    std::strtod(w[s.token - 1].c_str(), &end);
    EXPECT_EQ(*end, '\0') << "line " << s.line << " word " << s.token << " is no number: " << w[s.token - 1];
  }
}

TEST_P(ReaderMutations, ANumberNoFileHoldsIsRefusedAtItsLine) {
  const Reader r = readers().at(static_cast<size_t>(GetParam()));
  const std::vector<std::string> lines = lines_of(fs::path(VX_TEST_DATA_DIR) / r.fixtures[0]);
  for (const Spot& s : r.numbers) {
    for (const char* bad : Bad_Values) {
      if (r.cif && std::string(bad) == "?") continue;
      std::vector<std::string> broken = lines;
      std::vector<std::string> w = words(broken[s.line - 1]);
      const std::string was = w[s.token - 1];
      w[s.token - 1] = bad;
      broken[s.line - 1] = joined(w);
      lay_out(r, &broken);
      expect_refused(r, s.line, was + " -> " + bad);
    }
  }
}

TEST_P(ReaderMutations, ARowCutShortIsRefusedAtItsLine) {
  const Reader r = readers().at(static_cast<size_t>(GetParam()));
  const std::vector<std::string> lines = lines_of(fs::path(VX_TEST_DATA_DIR) / r.fixtures[0]);
  for (const Spot& c : r.cuts) {
    std::vector<std::string> broken = lines;
    std::vector<std::string> w = words(broken[c.line - 1]);
    w.resize(static_cast<size_t>(c.token - 1));
    broken[c.line - 1] = joined(w);
    lay_out(r, &broken);
    expect_refused(r, c.line, "cut to " + broken[c.line - 1], r.cif);
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, ReaderMutations, ::testing::Range(0, Readers));

}  // namespace
