// The absences program's reading without a window: what goes wrong is handed to the reporter, in the order it arises.
#include "core/Absenta_Input.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Absenta_Search.hpp"

namespace AI = Absenta_Input;
namespace AS = Absenta_Search;
namespace fs = std::filesystem;

namespace {

class Recorder final : public AI::Reporter {
 public:
  std::vector<std::string> said;
  void error(std::string_view m) override { said.push_back("error: " + std::string(m)); }
  void warning(std::string_view m) override { said.push_back("warning: " + std::string(m)); }
  void stop(std::string_view m) override { said.push_back("stop: " + std::string(m)); }
  void info_line(std::string_view t, int variant) override {
    said.push_back("info " + std::to_string(variant) + ": " + std::string(t));
  }
};

class AbsentaCore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("absenta_core_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    AI::set_defaults();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Job(const std::string& text) {
    const fs::path p = dir_ / "job.qvl";
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(AbsentaCore, AJobFileSaysEachBadKeywordThenStopsAtAnIllegalSystem) {
  AI::settings.Job_File = Job("THRE abc\nNSIG 2.5\nSYST Q\n");
  Recorder r;
  AI::read_absenta_qvl(r);
  EXPECT_EQ(r.said, (std::vector<std::string>{"error: Error reading the keyword THRE of the job file: THRE abc",
                                              "stop: Illegal crystal system: Q"}));
  EXPECT_EQ(AI::settings.Error, 1);
  EXPECT_FLOAT_EQ(AI::settings.Threshold, 3.0f);  // the number that did not read keeps its value
  EXPECT_FLOAT_EQ(AI::settings.N_Sigma, 2.5f);
}

TEST_F(AbsentaCore, AMissingFileIsReportedAndNothingIsRead) {
  AI::settings.Job_File = (dir_ / "none.qvl").string();
  Recorder r;
  AI::read_absenta_qvl(r);
  EXPECT_EQ(r.said, (std::vector<std::string>{"error: Error opening the file: " + (dir_ / "none.qvl").string()}));
  EXPECT_EQ(AI::settings.Error, 1);

  // Powder data without a wavelength: the search refuses before it reads anything.
  AI::settings.Powder = true;
  AI::settings.Wavelength = 0.0f;
  r.said.clear();
  EXPECT_EQ(AS::search_groups_by_absences(r), AS::Outcome::Not_Read);
  EXPECT_EQ(r.said, (std::vector<std::string>{"warning: Please, Check your Input Information. Try again!"}));
}

}  // namespace
