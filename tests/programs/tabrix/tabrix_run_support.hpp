// Runs the built calculator as a child process in a folder of its own, with its keyboard read from a text.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/listing_support.hpp"
#include "tabrix_text_support.hpp"

namespace tabrix_test {

struct Run {
  int status = -1;
  vxtest::Lines screen;
  vxtest::Lines log;
};

// The program runs in folder with TABRIX and PLOTVANE set to settings_folder; its keyboard is the text given.
inline Run run_tabrix(const std::string& program, const std::filesystem::path& folder, const std::vector<std::string>& args,
                      const std::string& keyboard, const std::filesystem::path& settings_folder) {
  const std::string in = (folder / ".keyboard").string();
  const std::string out = (folder / ".screen").string();
  { std::ofstream(in) << keyboard; }
  std::vector<std::string> argv_s = {program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(120);
    const int fi = ::open(in.c_str(), O_RDONLY);
    const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fi < 0 || fo < 0) ::_exit(121);
    ::dup2(fi, 0);
    ::dup2(fo, 1);
    ::dup2(fo, 2);
    ::setenv("TABRIX", settings_folder.c_str(), 1);
    ::setenv("PLOTVANE", settings_folder.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(122);
  }
  Run r;
  int st = 0;
  if (pid > 0 && ::waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  r.screen = vxtest::ReadLines(out);
  const std::filesystem::path log = folder / "tabrix.log";
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(log))) r.log = vxtest::ReadLines(log.string());
  return r;
}

#ifdef VX_PROGRAM_PATH
// The fixture of the whole runs, one for every run test so that they all lay out the folders alike: a settings
// folder and a work folder under the test's own, the built program run in the work folder; with_ini puts the
// committed tabrix.ini into the settings first.
class RunTest : public vxtest::UnitListingTest {
 protected:
  RunTest(const std::string& prefix, bool with_ini) : UnitListingTest(prefix), with_ini_(with_ini) {}
  void SetUp() override {
    UnitListingTest::SetUp();
    settings_ = dir_ / "program";
    work_ = dir_ / "work";
    std::filesystem::create_directories(settings_);
    std::filesystem::create_directories(work_);
    if (with_ini_) {
      std::filesystem::copy_file(std::filesystem::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini",
                                 settings_ / "tabrix.ini");
    }
  }
  tabrix_test::Run Tabrix(const std::vector<std::string>& args, const std::string& keyboard = "") {
    return run_tabrix(VX_PROGRAM_PATH, work_, args, keyboard, settings_);
  }
  bool with_ini_;
  std::filesystem::path settings_, work_;
};
#endif

// "1.37(4)": the value, the su and one unit of the last decimal, as the calculator prints a value with its su.
inline bool value_su(const std::string& text, double& value, double& su, double& unit) {
  static const std::regex form(R"(^(-?\d+)(?:\.(\d+))?\((\d+)\)$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return false;
  unit = std::pow(10.0, -(m[2].matched ? static_cast<int>(m[2].length()) : 0));
  value = std::stod(m[1].str() + (m[2].matched ? "." + m[2].str() : std::string()));
  su = std::stod(m[3].str()) * unit;
  return true;
}

}  // namespace tabrix_test
