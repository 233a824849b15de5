// The PyMOL CIF, struct.cif and the sample identifier: golden files of the P 21/c structure, the data-block codes
// when no name gives one, the defaults of an unknown crystal and the data line of a CIF being read.
#include "cif_writers/Tabrix_Structure_CIF.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "rt/units.hpp"
#include "tabrix_writer_support.hpp"

namespace {

namespace SC = Tabrix_Structure_CIF;
using vxtest::Lines;

// Fixture for the structure writers: the tests fill the shared model directly, run a writer in the
// test's directory and compare both its messages on unit 6 and the file it leaves.
class TabrixStructureCIF : public tabrix_test::WriterTest {
 protected:
  TabrixStructureCIF() : WriterTest("tabrix_structure_cif_") {}
  // The sample identifier, the reflection file's name and the CIF channel are shared state that
  // outlives one test. Left set, the first two could change the block code the next test expects,
  // and an open channel would carry over into it.
  void Reset() override {
    WriterTest::Reset();
    Tabrix_Input_Files::Test_Writes::input_files.sample_ID.clear();
    Tabrix_Request_Keywords::Test_Writes::requests.hkl_file = {};
    Tabrix_CIF_Output::close_CIF_result_file();
  }
};

// The output name joins the stem of the first argument, the second argument and a fixed ending:
// "job.ins" with "ins" gives job_ins_pml.CIF.
TEST_F(TabrixStructureCIF, PyMOLFileOfTheP21cStructure) {
  P21c();
  const Lines screen = Capture(6, [] { SC::write_CIF_PYMOL_file("job.ins", "ins"); });
  EXPECT_EQ(Tabrix_Input_Files::Test_Writes::input_files.PYMOL_file_name, "job_ins_pml.CIF");
  EXPECT_EQ(screen, (Lines{"   ", "     >> job_ins_pml.CIF CIF file for Pymol has been created.", "   "}));
  // Without a sample identifier the block takes the structure file's stem.
  EXPECT_EQ(vxtest::ReadLines("job_ins_pml.CIF"), vxtest::ReadLines(Golden("job_ins_pml.CIF").string()));
  EXPECT_FALSE(std::filesystem::exists("job_ins_pml.CIF.part"));
}

TEST_F(TabrixStructureCIF, StructCIFOfTheP21cStructure) {
  P21c();
  Tabrix_Crystal_Data::Test_Writes::crystal_data.molecule_formula = "C H4 Cu0.5 O2 S";
  // The largest size stands in the middle, so taking the first or last entry as the maximum would
  // give 0.1 or 0.2 instead of 0.3.
  Tabrix_Crystal_Data::Test_Writes::crystal_data.crystal_size = {0.1f, 0.3f, 0.2f};
  Tabrix_Crystal_Data::Test_Writes::crystal_data.size_defined = true;
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.name = "mono.hkl";
  const Lines screen = Capture(6, [] { SC::create_struct_CIF(); });
  EXPECT_EQ(screen, (Lines{"   ", "     >> struct.cif file has been created", "   "}));
  Lines written = vxtest::ReadLines("struct.cif");
  // The date is read at index 2 below, so a shorter file has to end the test here.
  ASSERT_GT(written.size(), 3u);
  // The date changes with each run: its form is matched over the whole line, then fixed text
  // replaces it so the rest can be compared with the golden file.
  EXPECT_TRUE(std::regex_match(written[2], std::regex(R"(_audit_creation_date  '\d\d-\d\d-\d{4}  at \d\d:\d\d:\d\d')")))
      << written[2];
  written[2] = "_audit_creation_date  (the date)";
  EXPECT_EQ(written, vxtest::ReadLines(Golden("struct.cif").string()));
}

TEST_F(TabrixStructureCIF, DataBlockCodesNeverEmpty) {
  struct Case {
    std::string first, second, code;
  };
  // The first name wins when it isn't blank, then the second, then "job". Two blanks count as no
  // name, while a blank inside a name becomes an underscore.
  for (const Case& c : {Case{"sample1", "x", "sample1"}, Case{"", "p21c", "p21c"}, Case{"  ", "", "job"},
                        Case{"my sample", "", "my_sample"}}) {
    EXPECT_EQ(SC::data_block_code(c.first, c.second), c.code) << c.first;
  }
  // Without a reflection file, struct.cif's block is "job"; an unknown crystal keeps the defaults.
  Capture(6, [] { SC::create_struct_CIF(); });
  const Lines l = vxtest::ReadLines("struct.cif");
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[0], "data_job");
  for (const char* expected :
       {"_exptl_crystal_size_max                ?", "_exptl_crystal_size_min                ?",
        "_cell_measurement_theta_min             -1.00", "_symmetry_Int_Tables_number              0"}) {
    EXPECT_EQ(tabrix_test::count_containing(l, expected), 1) << expected;
  }
}

TEST_F(TabrixStructureCIF, ThePyMOLFileTakesTheChannelAndGivesTabrixCIFBack) {
  P21c();
  Capture(6, [] { Tabrix_CIF_Output::open_CIF_result_file(); });
  // Without an open channel here, the check after the PyMOL file couldn't show that it was given
  // back.
  ASSERT_GT(Tabrix_CIF_Output::Test_Writes::CIF_channel, 0);
  Capture(6, [] { SC::write_CIF_PYMOL_file("p21c.cif", "cif"); });
  EXPECT_GT(Tabrix_CIF_Output::Test_Writes::CIF_channel, 0);  // tabrix.cif is open again for the next blocks
  // Closed before reading, so that what was written to tabrix.cif is in the file when its lines
  // are counted.
  Tabrix_CIF_Output::close_CIF_result_file();
  EXPECT_EQ(tabrix_test::count_containing(vxtest::ReadLines("tabrix.cif"), "_atom_site_fract_x"), 0);
  EXPECT_EQ(tabrix_test::count_containing(vxtest::ReadLines("p21c_cif_pml.CIF"), "_atom_site_fract_x"), 1);
  Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
}

}  // namespace
