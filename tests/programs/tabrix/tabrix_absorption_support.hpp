// The fixture of the absorption and transmission tests: the program-wide state at its defaults in a folder of the
// test's own (import.cif and tabrix.cif are looked for there), a cell content set straight into the structure.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Crystal_Volume.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace tabrix_test {

class AbsorptionTest : public vxtest::UnitListingTest {
 protected:
  explicit AbsorptionTest(const std::string& prefix) : UnitListingTest(prefix) {}
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    Reset();
  }
  void TearDown() override {
    Tabrix_CIF_Output::close_CIF_result_file();
    Reset();
    std::filesystem::current_path(old_);
    UnitListingTest::TearDown();
  }
  static void Reset() {
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Shell::reset_shell();
    Tabrix_Value_Requests::reset_value_requests();
    Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry = Tabrix_Chemistry::Chemistry_Results{};
    Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = true;
    Tabrix_CIF_Output::Test_Writes::CIF_result_file_begun = false;
    Tabrix_CIF_Output::Test_Writes::create_archive_run = false;
  }
  // The cell and its content (atoms per cell), identified and counted per cm3 without a line on the screen.
  void Content(const std::vector<float>& cell, const std::vector<std::pair<std::string, float>>& species) {
    set_cell_parameters(cell);
    Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Test_Writes::crystal_data;
    d.cell_defined = true;
    d.species.clear();
    for (const auto& [symbol, n] : species) d.species.push_back({symbol, 0.f, n});
    d.SFAC_defined = true;
    Capture(6, [] {
      Tabrix_Cell::volume_calculation("no_out");
      Tabrix_Chemistry::atomic_identification();
      Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = false;
      Tabrix_Chemistry::atomic_density_calculation();
      Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = true;
    });
  }
  void Neutrons(float wavelength) {
    Tabrix_Settings::Beam_State& b = Tabrix_Test_Access::beam;
    b.beam_defined = b.beam_is_neutrons = true;
    b.beam_is_X_rays = b.beam_is_electrons = false;
    b.beam_text = "neutrons";
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = wavelength;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
  }
  // The anode line k (1 Ag ... 7 Cr) selected as the keyword parser selects it.
  static void Anode(int k) {
    auto& row = Tabrix_Test_Access::X_anode_table[static_cast<std::size_t>(k - 1)];
    row.selected = true;
    Tabrix_Test_Access::beam.X_anode_found = true;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = row.Ka1;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
  }
  static void Request(const std::string& name) { Tabrix_Request_Keywords::Test_Writes::keyword_requests.emplace(name); }
  // SIZE as the keyword gives it, with the volume and the mean radius worked out.
  static void Size(float a, float b, float c) {
    Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Test_Writes::crystal_data;
    d.crystal_size = {a, b, c};
    d.size_defined = true;
    Tabrix_Crystal_Size::set_crystal_dimensions({a, b, c});
    Tabrix_Crystal_Volume::crystal_volume_calculation("no_out");
  }
  static float mu() { return Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.absorption_mu; }
  vxtest::Lines File(const std::string& name) { return vxtest::ReadLines((dir_ / name).string()); }
  std::filesystem::path old_;
};

}  // namespace tabrix_test
