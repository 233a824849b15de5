#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class FourierProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fourier_program_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in the test's folder; returns its exit status and keeps what it printed.
  int run(const std::string& args) {
    const std::string command = "cd '" + dir_.string() + "' && '" VX_PROGRAM_PATH "' " + args +
                                " > console.txt 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    console_ = text("console.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string text(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }

  fs::path dir_;
  std::string console_;
};

}  // namespace

TEST_F(FourierProgram, CommandLineErrorsEndWithStatusOne) {
  EXPECT_EQ(run("a b c"), 1);
  EXPECT_EQ(console_.rfind(" => Message Error: Wrong arguments in command line\n", 0), 0u) << console_;
  EXPECT_NE(console_.find("       Fourier Program finished in Error\n"), std::string::npos);

  EXPECT_EQ(run("missing"), 1);
  EXPECT_EQ(console_.rfind(" => Message Error: Input Control File does not exist\n", 0), 0u) << console_;
  EXPECT_FALSE(exists("missing.fout"));

  // No argument: the prompts; a blank answer ends the run at once.
  EXPECT_EQ(run(""), 1);
  EXPECT_NE(console_.find(" Input Data File (.inp): "), std::string::npos) << console_;
  EXPECT_EQ(console_.find("Output Data File"), std::string::npos) << console_;
}

TEST_F(FourierProgram, RunWritesTheMapAndItsExports) {
  std::ofstream(dir_ / "run.inp") << "titl test\ncell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\nend\n";
  std::ofstream(dir_ / "run.fou") << "1 0 0 10 10 0\n";
  EXPECT_EQ(run("run"), 0);
  EXPECT_EQ(console_, "");
  ASSERT_TRUE(exists("run.fout"));
  const std::string listing = text("run.fout");
  EXPECT_NE(listing.find("       Fourier Program finished OK\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("       Cpu Time: "), std::string::npos);
  for (const char* name : {"run.vts", "run.pdb", "run.pgrid"}) EXPECT_TRUE(exists(name)) << name;
  // Neither scan nor file bin: no peaks file and no map file.
  EXPECT_FALSE(exists("run.pks"));
  EXPECT_FALSE(exists("run.bin"));

  // A failed rerun keeps the exports of the good run.
  const std::string vts = text("run.vts");
  std::ofstream(dir_ / "run.fou") << "1 0 0\n2 0 0\n3 0 0\n4 0 0\n";
  EXPECT_EQ(run("run"), 1);
  EXPECT_NE(text("run.fout").find(" => Message Error: In the Reflections File...\n"), std::string::npos);
  EXPECT_EQ(text("run.vts"), vts);

  // A faulty instruction ends the run in its step, the message in the listing.
  std::ofstream(dir_ / "bad.inp") << "cell 5 5 5 90 90\n";
  EXPECT_EQ(run("bad listing"), 1);
  const std::string bad = text("listing.fout");
  EXPECT_NE(bad.find("\n => Message Error: Cell Parameters in Input File\n"), std::string::npos) << bad;
  EXPECT_EQ(bad.find("Not available"), std::string::npos);
}

TEST_F(FourierProgram, BannerAndClosingLinesKeepTheirLayout) {
  std::ofstream(dir_ / "run.inp") << "end\n";
  run("run");
  std::istringstream in(text("run.fout"));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 6u);
  const std::string stars = " !" + std::string(75, '*') + "!";
  EXPECT_EQ(lines[0], stars);
  EXPECT_EQ(lines[1], " !****  FOURIER MAPS CALCULATION PROGRAM (Version: Windows XP/Vista/7)   ****!");
  EXPECT_EQ(lines[2], " !****" + std::string(51, ' ') + "Release:  04.06 ****!");
  ASSERT_EQ(lines[3].size(), 78u);
  EXPECT_EQ(lines[3].substr(0, 14), " !****  Date: ");
  EXPECT_EQ(lines[3].substr(57, 6), "Time: ");
  EXPECT_EQ(lines[3].substr(71), "  ****!");
  EXPECT_EQ(lines[4], stars);
  EXPECT_EQ(lines[5], " ");
  ASSERT_GE(lines.size(), 11u);
  const size_t n = lines.size();
  EXPECT_EQ(lines[n - 1], stars);
  EXPECT_EQ(lines[n - 2], " !****" + std::string(67, ' ') + "****!");
  EXPECT_EQ(lines[n - 4], " !****" + std::string(67, ' ') + "****!");  // the short title, blank here
  EXPECT_EQ(lines[n - 5], stars);
  EXPECT_EQ(lines[n - 7], "       Fourier Program finished in Error");
  EXPECT_EQ(lines[n - 9].substr(0, 17), "       Cpu Time: ");
  EXPECT_EQ(lines[n - 9].size(), 30u);
}
