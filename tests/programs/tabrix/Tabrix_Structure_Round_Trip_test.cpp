// A structure read from a CIF, written as a SHELXL file and as a keyword file, and read back through the SHELX
// reader and the keyword reader: each gives the structure it came from (cell, group, atoms, occupancies, B).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/keywords/Tabrix_Batch.hpp"
#include "cif_writers/Tabrix_INS_Writer.hpp"
#include "cif_writers/Tabrix_QVL_TIDY_Files.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_CIF_Input.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "tabrix_geometry_support.hpp"

namespace {

namespace CD = Tabrix_Crystal_Data::Test_Writes;

class TabrixStructureRoundTrip : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixStructureRoundTrip() : ClearedFolderListingTest("tabrix_round_trip_") {}
  void Reset() override {
    tabrix_test::reset_structure();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    Tabrix_Input_Files::Test_Writes::input_files = {};
    Tabrix_Input_Files::Test_Writes::shelx_record = {};
  }
  // The CIF read as on the command line; the structure it gave.
  CD::Crystal_Data ReadCif() {
    std::filesystem::copy_file(std::filesystem::path(VX_TEST_DATA_DIR) / "tabrix/readers/p21c.cif", "p21c.cif");
    Capture(6, [] { EXPECT_TRUE(Tabrix_CIF_Input::READ_CIF_INPUT_FILE("p21c.cif", "?")); });
    Tabrix_Input_Files::note_structure_file("p21c.cif", "cif");
    return CD::crystal_data;
  }
  // Cell to the writers' decimals, group, and per atom label, type, site, occupancy and B (U to five decimals); with
  // adp, the anisotropic U too.
  static void ExpectSameStructure(const CD::Crystal_Data& cif, const std::string& what, bool adp = false) {
    const CD::Crystal_Data& d = CD::crystal_data;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(d.cell_parameters[i], cif.cell_parameters[i], 6e-4f) << what << i;
    EXPECT_TRUE(d.space_group_defined) << what;
    EXPECT_EQ(vx::rt::upper(vx::rt::trim(d.current_space_group_symbol)), "P 1 21/C 1") << what;
    ASSERT_EQ(d.atoms.size(), cif.atoms.size()) << what;
    for (std::size_t j = 0; j < d.atoms.size(); ++j) {
      const CD::Atom &a = d.atoms[j], &w = cif.atoms[j];
      EXPECT_EQ(vx::rt::upper(vx::rt::trim(a.label)), vx::rt::upper(w.label)) << what;
      EXPECT_EQ(vx::rt::upper(vx::rt::trim(a.type)), vx::rt::upper(w.type)) << what;
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.coord[k], w.coord[k], 5e-6f) << what << " " << w.label;
      EXPECT_NEAR(a.occupancy, w.occupancy, 5e-5f) << what << " " << w.label;
      EXPECT_NEAR(a.Biso, w.Biso, 79.f * 5e-6f) << what << " " << w.label;
      if (!adp) continue;
      EXPECT_EQ(a.aniso, w.aniso) << what << " " << w.label;
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(a.Uaniso[k], w.Uaniso[k], 5e-6f) << what << " " << w.label << k;
    }
  }
};

TEST_F(TabrixStructureRoundTrip, CifThroughTheShelxlFileAndTheShelxReader) {
  const CD::Crystal_Data cif = ReadCif();
  ASSERT_EQ(cif.atoms.size(), 3u);
  Capture(6, [] { EXPECT_TRUE(Tabrix_INS_Writer::create_INS_file("p21c.cif", "cif")); });
  ASSERT_TRUE(std::filesystem::exists("p21c_cif.INS"));
  Reset();
  Capture(6, [] { EXPECT_TRUE(Tabrix_SHELX_Reader::read_INS_input_file("p21c_cif.INS", "ALL")); });
  ExpectSameStructure(cif, "INS", true);
  // Fe1 stands on the inversion centre: the sof 10.5 of the file is the whole occupancy of that site.
  EXPECT_EQ(CD::crystal_data.atoms[0].multiplicity, 2);
  EXPECT_EQ(CD::crystal_data.atoms[1].multiplicity, 4);
}

TEST_F(TabrixStructureRoundTrip, CifThroughTheKeywordFileAndTheKeywordReader) {
  const CD::Crystal_Data cif = ReadCif();
  Capture(6, [] { Tabrix_QVL_TIDY_Files::create_QVL_file("p21c.cif", "cif"); });
  ASSERT_TRUE(std::filesystem::exists("p21c_cif.QVL"));
  Reset();
  const int unit = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(unit, "p21c_cif.QVL", {.status = "old", .action = "read"}).ok());
  Capture(6, [&] { EXPECT_TRUE(Tabrix_Batch::read_qvl_input_file(unit)); });
  vx::rt::close(unit);
  ExpectSameStructure(cif, "QVL");
  EXPECT_EQ(vx::rt::upper(vx::rt::trim(CD::crystal_data.job_title)), "P 21/C TEST STRUCTURE");
}

}  // namespace
