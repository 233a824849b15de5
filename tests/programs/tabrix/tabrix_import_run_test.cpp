// The command-line import of a Bruker collection in a scratch copy of the experiment folder: import.cif equal to
// its golden file, the RAW road, the pick among two P4P files, failures that keep the log and the old import.cif,
// and the P4P keyword's P4P.cif.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/listing_support.hpp"
#include "tabrix_run_support.hpp"
#include "tabrix_text_support.hpp"

namespace fs = std::filesystem;
using tabrix_test::count_containing;
using vxtest::Lines;

namespace {

// The version and the date of the experiment vary with the build and the fixture, not with the import.
Lines masked(Lines lines) {
  for (std::string& l : lines) {
    if (l.find("CIF file created by TABRIX (") != std::string::npos) l = "<version line>";
    if (l.rfind("# Date of experiment    : ", 0) == 0) l = "<date line>";
  }
  return lines;
}

class TabrixImportRun : public vxtest::UnitListingTest {
 protected:
  TabrixImportRun() : UnitListingTest("tabrix_import_run_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    // Research team, proposer and sample folders above the working folder, the first frame in the sample folder.
    const fs::path archive = fs::path(VX_TEST_DATA_DIR) / "tabrix/archive";
    sample_ = dir_ / "VXL" / "Jane_Doe" / "S1";
    work_ = sample_ / "abc12_nov16";
    fs::create_directories(sample_);
    fs::copy(archive / "abc12_nov16", work_, fs::copy_options::recursive);
    fs::copy_file(archive / "Mo_abc12_01_0001.sfrm", sample_ / "Mo_abc12_01_0001.sfrm");
    settings_ = dir_ / "program";
    fs::create_directories(settings_);
  }
  tabrix_test::Run Tabrix(const std::vector<std::string>& args, const std::string& keyboard = "") {
    return tabrix_test::run_tabrix(VX_PROGRAM_PATH, work_, args, keyboard, settings_);
  }
  Lines file(const std::string& name) { return vxtest::ReadLines((work_ / name).string()); }
  fs::path sample_, work_, settings_;
};

TEST_F(TabrixImportRun, TheImportCifOfTheCollection) {
  const tabrix_test::Run r = Tabrix({"abc12_0m.p4p"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, "    >>> import.cif file has been created."), 1);
  vxtest::ExpectSameLines(masked(file("import.cif")), masked(vxtest::Fixture("tabrix/archive/golden", "import.cif")),
                          "import.cif");
  // The log of a completed import is removed, and no work file stays.
  EXPECT_FALSE(fs::exists(work_ / "tabrix.log"));
  EXPECT_FALSE(fs::exists(work_ / "import.cif.part"));
  const Lines cif = file("import.cif");
  EXPECT_EQ(count_containing(cif, "# Crystal to detector distance (mm) : 45.00"), 1);
  ASSERT_FALSE(cif.empty());
  EXPECT_EQ(cif.front(), "");
}

TEST_F(TabrixImportRun, TheRawRoadAndThePick) {
  fs::copy_file(work_ / "abc12_0m.p4p", work_ / "zz_0m.p4p");
  const tabrix_test::Run r = Tabrix({"P4P", "RAW=abc12_0m.raw"}, "7\nx\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, " >> Select .P4P file:"), 3);
  EXPECT_EQ(count_containing(r.screen, "    1: abc12_0m.p4p"), 1);
  EXPECT_EQ(count_containing(r.screen, "SADABS output file"), 0);  // a RAW import reads no absorption listing
  const Lines cif = file("import.cif");
  EXPECT_EQ(count_containing(cif, "#  . RAW file (SAINT V8.38A) : abc12_0m.raw"), 1);
  EXPECT_EQ(count_containing(cif, "HKL DATA from SAINT"), 1);
  EXPECT_EQ(count_containing(cif, "_refln_nonius_diffracted_cos_cstar"), 1);
  EXPECT_EQ(count_containing(cif, "END OF CIF FILE"), 1);
}

TEST_F(TabrixImportRun, FailuresKeepTheLogAndTheOldImport) {
  std::ofstream(work_ / "import.cif") << "old import\n";
  // The refinement's abc12.hkl is the import's other derived name: both go, so that no reflection file is left.
  fs::remove(work_ / "abc12_0m.hkl");
  fs::remove(work_ / "abc12.hkl");
  tabrix_test::Run r = Tabrix({"abc12_0m.p4p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(file("import.cif"), Lines{"old import"});
  EXPECT_FALSE(fs::exists(work_ / "import.cif.part"));
  EXPECT_EQ(count_containing(r.log, "does not exist. Program is stopped !!"), 1);
  // A RAW file that is not there, and a P4P file that is not there.
  r = Tabrix({"abc12_0m.p4p", "RAW=none.raw"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.log, " >>> none.raw does not exist !"), 1);
  EXPECT_EQ(file("import.cif"), Lines{"old import"});
  r = Tabrix({"none.p4p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.log, " >>> none.p4p does not exist !"), 1);
  EXPECT_EQ(count_containing(r.log, " !! Problem reading .P4P file !!"), 1);
  EXPECT_EQ(file("import.cif"), Lines{"old import"});
}

TEST_F(TabrixImportRun, TheP4PKeywordWritesP4PCif) {
  const tabrix_test::Run r = Tabrix({}, "P4P abc12_0m.p4p\nxx\n");
  EXPECT_EQ(r.status, 0);
  const Lines cif = file("P4P.cif");
  EXPECT_EQ(count_containing(cif, "data_P4P"), 1);
  EXPECT_EQ(count_containing(cif, "_cell_length_b                         10.8215(5)"), 1);
  EXPECT_EQ(count_containing(cif, "_symmetry_space_group_name_H-M          'P2'"), 1);
  EXPECT_FALSE(fs::exists(work_ / "import.cif"));
}

}  // namespace
