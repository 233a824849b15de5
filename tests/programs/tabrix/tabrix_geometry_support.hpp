// The fixtures of the calculator's geometry tests: a cell and atoms set straight into the current structure, a
// listing fixture that clears the state its tests use before and after each of them, and CONN's fixture.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tabrix_text_support.hpp"

namespace tabrix_test {

// The six parameters (a, b, c, alpha, beta, gamma) as the current, known cell; its volume and metrics are left to
// the test.
template <class Parameters>
void set_cell_parameters(const Parameters& p) {
  Tabrix_Unit_Cell::Current_Cell& k = Tabrix_Test_Access::cell_record.cell;
  k.a = p[0];
  k.b = p[1];
  k.c = p[2];
  k.alpha = p[3];
  k.beta = p[4];
  k.gamma = p[5];
  Tabrix_Test_Access::cell_record.cell_known = true;
}

inline void add_atom(const std::string& label, const std::string& type, const std::array<float, 3>& x) {
  Tabrix_Crystal_Data::Atom a;
  a.label = label;
  a.type = type;
  a.coord = x;
  Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.push_back(a);
}

// The calculator as it starts: no shell state, the default settings, and no crystal, cell or current group.
inline void reset_structure() {
  Tabrix_Shell::reset_shell();
  Tabrix_Start_Values::set_global_defaults();
  Tabrix_Crystal_Data::reset_crystal_data();
  Tabrix_Cell::reset_cell();
  Tabrix_Space_Group::forget_current_space_group();
}

// One fixture for the tests that clear the calculator's state on both sides of each test, so that none sees what
// another left: Reset() clears what the family's tests touch.
class ClearedListingTest : public vxtest::UnitListingTest {
 protected:
  using vxtest::UnitListingTest::UnitListingTest;
  void SetUp() override {
    UnitListingTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    UnitListingTest::TearDown();
  }
  virtual void Reset() = 0;
};

// The cleared fixture for the commands that write their files into the working folder: each test runs in its
// own folder and gives the previous one back.
class ClearedFolderListingTest : public ClearedListingTest {
 protected:
  using ClearedListingTest::ClearedListingTest;
  void SetUp() override {
    ClearedListingTest::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    ClearedListingTest::TearDown();
  }
  std::filesystem::path previous_;
};

// CONN's tests, of the report and of the polyhedron alike: the structure, the settings and the requests cleared,
// and each test run in its own folder, where CONN writes its distance and SHAPE files.
class ConnectivityTest : public ClearedFolderListingTest {
 protected:
  using ClearedFolderListingTest::ClearedFolderListingTest;
  void Reset() override {
    reset_structure();
    Tabrix_Geometry_Requests::reset_geometry_requests();
  }
  static void Atom(const std::string& label, const std::string& type, std::array<float, 3> x) { add_atom(label, type, x); }
};

}  // namespace tabrix_test
