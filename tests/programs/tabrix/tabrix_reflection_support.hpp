// The state the reflection tests start from and give back: the store, the reading state, the cell, the wavelength,
// the FILE options and the settings; and a folder to work in.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Crystal_Data.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "rt/stop.hpp"
#include "shell/Tabrix_Settings.hpp"
#include "shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

namespace tabrix_reflections {

inline void reset_reflection_state() {
  Tabrix_Settings::set_global_defaults();
  Tabrix_Request_Keywords::reset_request_data();
  Tabrix_Crystal_Data::reset_crystal_data();
  Tabrix_Cell::reset_cell();
  Tabrix_Data_Stores::deallocate_HKL_arrays();
  Tabrix_Data_Stores::deallocate_PGF_data_arrays();
  Tabrix_Data_Stores::n_ref = 0;
  Tabrix_Data_Stores::theta_sorted = false;
  Tabrix_Data_Stores::HKL_file_state = {};
  Tabrix_Data_Stores::allocation_refused = nullptr;
  Tabrix_Reflection_Geometry::theta_computed = false;
}

// The p21c cell (and the wavelength of the data sets when wave is true) as the keywords give them.
inline void set_p21c_cell(bool wave) {
  Tabrix_Cell::set_cell({3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f});
  Tabrix_Cell::volume_calculation("no_out");
  Tabrix_Crystal_Data::crystal_data.cell_defined = true;
  if (wave) {
    Tabrix_Crystal_Data::crystal_data.wavelength = 0.71073f;
    Tabrix_Crystal_Data::crystal_data.wavelength_defined = true;
  }
}

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(VX_TEST_DATA_DIR) / "tabrix" / "reflections" / name;
}

// The values of one line "key v1 v2 ..." of a reference file.
inline std::vector<double> expected_values(const std::string& file, const std::string& key) {
  std::vector<double> v;
  for (const std::string& line : vxtest::ReadLines(fixture(file).string())) {
    if (line.rfind(key + " ", 0) != 0) continue;
    std::size_t p = key.size();
    while (p < line.size()) {
      std::size_t used = 0;
      try {
        v.push_back(std::stod(line.substr(p), &used));
      } catch (...) {
        break;
      }
      p += used;
    }
    break;
  }
  return v;
}

// Runs the call; the code of a program stop, -1 when it returned.
inline int stop_code(const std::function<void()>& call) {
  try {
    call();
  } catch (const vx::rt::Stop_Request& s) {
    return s.code();
  }
  return -1;
}

class ReflectionTest : public vxtest::UnitListingTest {
 protected:
  explicit ReflectionTest(const std::string& prefix) : UnitListingTest(prefix) {}
  void SetUp() override {
    UnitListingTest::SetUp();
    reset_reflection_state();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    reset_reflection_state();
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  void write_file(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream f(dir_ / name);
    for (const std::string& l : lines) f << l << '\n';
  }
  std::filesystem::path old_;
};

}  // namespace tabrix_reflections
