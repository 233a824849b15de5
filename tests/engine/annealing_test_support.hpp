// The fixtures of the global-search tests: the search module's own store, a repeatable stream of uniform deviates,
// and a search job (control file and integrated intensities) read and set up in the test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "cycle_test_support.hpp"
#include "engine_test_support.hpp"
#include "test_access.hpp"

namespace annealing_test {

inline auto& sa_values() { return Vardex_Test_Access::values<Vardex_Annealing::Annealing_Store>(); }

// A stream of uniform deviates that repeats: the same numbers in every run.
inline std::function<float()> fixed_stream(unsigned seed) {
  return [state = seed]() mutable {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
}

// The job `code` made of a fixture control file and intensity set (paths below the engine's data folder), read and
// set up in a folder of the test's own, with the search module's variables cleared on both sides.
class Search_Job_Test : public ::testing::Test {
 protected:
  Search_Job_Test(std::string folder_prefix, std::string code, std::string pcr, std::string intensities)
      : folder{folder_prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())},
        code_(std::move(code)), pcr_(std::move(pcr)), intensities_(std::move(intensities)) {}
  void SetUp() override {
    Vardex_Annealing::Reset_Annealing_Variables();
    engine_test::write_file(code_ + ".pcr", engine_test::read_text(engine_test::Data_Dir + pcr_));
    engine_test::write_file(code_ + ".int", engine_test::read_text(engine_test::Data_Dir + intensities_));
    ASSERT_EQ(engine_test::read_and_set_up_job(code_), 0);
  }
  void TearDown() override {
    engine_test::close_job();
    Vardex_Annealing::Reset_Annealing_Variables();
  }
  engine_test::Scratch_Folder folder;

 private:
  std::string code_, pcr_, intensities_;
};

}  // namespace annealing_test
