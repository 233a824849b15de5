// A fourier run's first steps in a folder of its own, for the tests of the instruction and reflection readers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Fourier_Run.hpp"

namespace vxtest::fourier {

class RunSteps : public ::testing::Test {
 protected:
  explicit RunSteps(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / (prefix_ + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

  // Steps 0 and 1 on the instruction text as job.inp (and step 2, the reflections, when asked); the listing after
  // the banner. The run's error flag is the one the steps left.
  std::string run_steps(const std::string& instructions, Fourier_Program::Fourier_Run& run, bool reflections) {
    write("job.inp", instructions);
    Fourier_Program::set_fourier_defaults(run);
    run.inp_file = path("job.inp");
    Fourier_Program::derive_fourier_names(run, true);
    Fourier_Program::open_fourier_files(run);
    EXPECT_FALSE(run.error_flag);
    Fourier_Program::read_fourier_instructions(run);
    if (reflections) {
      EXPECT_FALSE(run.error_flag) << instructions;
      Fourier_Program::read_fourier_reflections(run);
    }
    const bool flag = run.error_flag;
    run.error_flag = false;
    Fourier_Program::close_fourier_files(run);
    run.error_flag = flag;
    std::ifstream in(run.out_file);
    std::stringstream all;
    all << in.rdbuf();
    const std::string listing = all.str();
    const size_t after_banner = listing.find("\n \n");
    return after_banner == std::string::npos ? listing : listing.substr(after_banner + 3);
  }

  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

}  // namespace vxtest::fourier
