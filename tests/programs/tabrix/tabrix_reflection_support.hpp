// The state the reflection tests start from and give back (the store, the reading state, the cell, the
// wavelength, the FILE options and the settings), a folder to work in, and for the analyses a cleared calculator
// with a reflection file loaded into the store as the reader leaves it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tabrix_geometry_support.hpp"

namespace tabrix_reflections {

inline void reset_reflection_state() {
  Tabrix_Start_Values::set_global_defaults();
  Tabrix_Request_Dispatch::reset_request_data();
  Tabrix_Crystal_Data::reset_crystal_data();
  Tabrix_Cell::reset_cell();
  Tabrix_Data_Stores::deallocate_HKL_arrays();
  Tabrix_Data_Stores::deallocate_PGF_data_arrays();
  Tabrix_Data_Stores::Test_Writes::n_ref = 0;
  Tabrix_Data_Stores::Test_Writes::theta_sorted = false;
  Tabrix_Data_Stores::Test_Writes::HKL_file_state = {};
  Tabrix_Data_Stores::Test_Writes::allocation_refused = nullptr;
  Tabrix_Test_Access::values<Tabrix_Reflection_Geometry::Reflection_Geometry_Store>().theta_computed = false;
}

// The p21c cell (and the wavelength of the data sets when wave is true) as the keywords give them.
inline void set_p21c_cell(bool wave) {
  Tabrix_Cell::set_cell({3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f});
  Tabrix_Cell::volume_calculation("no_out");
  Tabrix_Crystal_Data::Test_Writes::crystal_data.cell_defined = true;
  if (wave) {
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = 0.71073f;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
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

// With a store size, each test starts with an empty store of that many reflections, as FILE allocates it.
class ReflectionTest : public vxtest::UnitListingTest {
 protected:
  explicit ReflectionTest(const std::string& prefix, int store = 0) : UnitListingTest(prefix), store_(store) {}
  void SetUp() override {
    UnitListingTest::SetUp();
    reset_reflection_state();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    if (store_ > 0) {
      Tabrix_Test_Access::settings.Max_ref = store_;
      Tabrix_Data_Stores::allocate_HKL_arrays();
    }
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    reset_reflection_state();
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  static bool has(const vxtest::Lines& out, const std::string& line) {
    return std::find(out.begin(), out.end(), line) != out.end();
  }
  void write_file(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream f(dir_ / name);
    for (const std::string& l : lines) f << l << '\n';
  }
  std::filesystem::path old_;
  int store_;
};

}  // namespace tabrix_reflections

namespace tabrix_test {

class ReflectionAnalysisTest : public ClearedFolderListingTest {
 protected:
  using ClearedFolderListingTest::ClearedFolderListingTest;
  void Reset() override {
    Tabrix_Shell::reset_shell();
    tabrix_reflections::reset_reflection_state();
    Tabrix_Search_Requests::reset_search_requests();
    Tabrix_Test_Access::settings.Max_ref = 5000;  // the fixtures are small
    Tabrix_Space_Group::forget_current_space_group();
    Tabrix_Reflection_Links::reset_reflection_links();
  }
  static void Cell(std::array<float, 6> c) {
    Tabrix_Cell::set_cell(c);
    Tabrix_Cell::volume_calculation("no_out");
  }
  static void Wave(float w) {
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = w;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
  }
  static void Group(const std::string& symbol) { Tabrix_Reflection_Links::make_current_group(symbol); }
  // The store as the reader leaves it for the file named name.
  static void Named(const std::string& name) {
    Tabrix_Request_Keywords::Hkl_File& f = Tabrix_Request_Keywords::Test_Writes::requests.hkl_file;
    f.name = name;
    f.kind = {};
    f.kind[0] = true;
    f.reflection_file_read = true;
  }
  struct Row {
    int h, k, l;
    float F2, sig;
    int code = 0;
  };
  static void Store(const std::vector<Row>& rows, const std::string& name = "data.hkl") {
    Tabrix_Data_Stores::allocate_HKL_arrays();
    Tabrix_Data_Stores::Test_Writes::n_ref = 0;
    for (const Row& r : rows) {
      Tabrix_Reflection_Links::append_reflection(r.h, r.k, r.l, r.F2, r.sig, r.code);
    }
    Named(name);
  }
  // A SHELX HKLF 4 fixture of the reflection data, up to its 0 0 0 line.
  static void Load(const std::string& fixture) {
    std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/reflections/" + fixture);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
      Row r{};
      if (!vx::rt::read_from(line, "(3i4,2f8.2,i4)", r.h, r.k, r.l, r.F2, r.sig, r.code).ok()) break;
      if (r.h == 0 && r.k == 0 && r.l == 0) break;
      rows.push_back(r);
    }
    Store(rows, fixture);
  }
  static bool Holds(const vxtest::Lines& lines, const std::string& text) {
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  static std::string Line(const vxtest::Lines& lines, const std::string& text) {
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) return l;
    }
    return "<none>";
  }
  // The number after the last ":" or "=" of the first line holding text.
  static double Value(const vxtest::Lines& lines, const std::string& text) {
    const std::string l = Line(lines, text);
    const std::size_t p = l.find_last_of(":=");
    return p == std::string::npos ? -1e30 : std::stod(l.substr(p + 1));
  }
};

}  // namespace tabrix_test
