// The fixture of the tests of the writers of files for other programs: a small P 21/c structure set straight into
// the current structure, the state the writers read cleared around each test, and the golden files they match.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace tabrix_test {

class WriterTest : public ClearedFolderListingTest {
 protected:
  using ClearedFolderListingTest::ClearedFolderListingTest;
  void Reset() override {
    reset_structure();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    Tabrix_Input_Files::Test_Writes::input_files = {};
    Tabrix_Input_Files::Test_Writes::shelx_record = {};
  }

 public:
  static void Cell(const std::array<float, 6>& c, const std::array<float, 6>& esd = {}) {
    Tabrix_Crystal_Data::Test_Writes::crystal_data.cell_parameters = c;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.cell_parameters_esd = esd;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.cell_defined = true;
    Tabrix_Cell::set_cell(c);
    Tabrix_Cell::set_cell_esd(esd, true);
    Tabrix_Cell::volume_calculation("no_out");
  }
  static void Group(const std::string& symbol) {
    Tabrix_Crystal_Data::Test_Writes::crystal_data.current_space_group_symbol = symbol;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.space_group_defined = true;
  }
  static void Species(const std::string& symbol, float per_cell) {
    Tabrix_Crystal_Data::Species s;
    s.symbol = symbol;
    s.cell_content = per_cell;
    s.formula_count = per_cell / 4.f;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.species.push_back(s);
    Tabrix_Crystal_Data::Test_Writes::crystal_data.SFAC_defined = true;
  }
  static void Atom(const std::string& label, const std::string& type, std::array<float, 3> x, float B,
                   float occupancy = 1.f) {
    add_atom(label, type, x);
    Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.back().Biso = B;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.back().occupancy = occupancy;
  }
  // A small P 21/c structure as a CIF would leave it: title, wavelength, cell with deviations, Z,
  // species and five atoms, one of them half occupied on the inversion centre and one without B.
  static void P21c() {
    Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Test_Writes::crystal_data;
    d.job_title = "p21c test";
    d.wavelength = 0.71073f;
    d.wavelength_defined = true;
    d.Z_unit = 4.f;
    d.Z_defined = true;
    Cell({6.2040f, 7.3011f, 8.1002f, 90.f, 101.52f, 90.f}, {0.0012f, 0.0015f, 0.0020f, 0.f, 0.010f, 0.f});
    Group("P 1 21/c 1");
    Species("CU", 2.f);
    Species("S", 4.f);
    Species("O", 8.f);
    Species("C", 4.f);
    Atom("Cu1", "Cu", {0.f, 0.f, 0.f}, 1.2f, 0.5f);
    Atom("S1", "S", {0.1234f, 0.2211f, 0.3105f}, 1.10f);
    Atom("O1", "O", {0.3021f, 0.1102f, 0.4512f}, 1.80f);
    Atom("O2", "O", {-0.0512f, 0.3380f, 0.3921f}, 0.f);
    Atom("C1", "C", {0.4420f, 0.3010f, 0.0712f}, 3.947842f);
  }
  static std::filesystem::path Golden(const std::string& name) {
    return std::filesystem::path(VX_TEST_DATA_DIR) / "tabrix" / "cif_writers" / name;
  }
};

}  // namespace tabrix_test
