// The calculator's lookup of typed file names and the names it derives from them.
#include "model/Tabrix_File_Names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/listing_support.hpp"

namespace fs = std::filesystem;
namespace FN = Tabrix_File_Names;

namespace {

// Checks how a typed name is matched to a file on disk and how output names are built from input
// names. The fixture makes a small set of files in its own directory and works from there, because
// both functions are given relative names.
class TabrixFileNamesTest : public vxtest::UnitListingTest {
 protected:
  TabrixFileNamesTest() : UnitListingTest("tabrix_file_names_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories("run.2");
    // Only the spelling of the names matters, not the content. Mixed.Cif and mixed.CIF are two
    // files only where the file system tells upper from lower case.
    for (const char* f : {"Job.QVL", "upper.HKL", "LOWER.ins", "run.2/x.hkl", "Mixed.Cif", "mixed.CIF", "One.Cif"}) {
      std::ofstream(f) << "x\n";
    }
  }
  // The working directory belongs to the whole process, so it is put back before the base class
  // cleans up.
  void TearDown() override {
    fs::current_path(old_);
    UnitListingTest::TearDown();
  }
  fs::path old_;
};

TEST_F(TabrixFileNamesTest, ATypedNameFindsItsFile) {
  struct Case {
    std::string typed, found;
  };
  const std::vector<Case> cases = {
      {"Job.QVL", "Job.QVL"},       {"JOB.QVL", "Job.QVL"},        {"job.qvl", "Job.QVL"},
      {"upper.hkl", "upper.HKL"},   {"UPPER.HKL", "upper.HKL"},    {"lower.ins", "LOWER.ins"},
      {"RUN.2/X.HKL", ""},          {"run.2\\X.HKL", "run.2/x.hkl"}, {"./run.2/x.HKL", "./run.2/x.hkl"},
      {"one.CIF", "One.Cif"},       {"MIXED.cif", ""},             // two spellings match: none is chosen
      {"none.qvl", ""},             {"", ""},                      {"run.2", ""},
  };
  // Case is ignored in the file part only: RUN.2 does not find run.2. A backslash is accepted and
  // comes back as a slash, and a folder is no match.
  for (const Case& c : cases) EXPECT_EQ(FN::resolve_file_name(c.typed), c.found) << c.typed;
}

TEST_F(TabrixFileNamesTest, DerivedNamesKeepTheirFolder) {
  struct Case {
    std::string input;
    FN::Point point;
    std::string ending, derived;
  };
  const std::vector<Case> cases = {
      {"my.data.hkl", FN::Point::First, "_merge.hkl", "my_merge.hkl"},
      {"my.data.hkl", FN::Point::Last, "_sort_d.hkl", "my.data_sort_d.hkl"},
      {"./run.2/x.hkl", FN::Point::First, "_merge.hkl", "./run.2/x_merge.hkl"},
      {"run.2\\x.hkl", FN::Point::Last, "_pat.XY", "run.2\\x_pat.XY"},
      {"noext", FN::Point::Last, "_CIF.INS", "noext_CIF.INS"},
      {"x.hkl", FN::Point::Last, ".hkl", ""},         // the input itself
      {"run.2/x.hkl", FN::Point::Last, ".HKL", ""},   // the same file by another spelling
      {"upper.HKL", FN::Point::Last, ".hkl", ""},
  };
  // Points in the folder do not count, so run.2 is never cut. A name without a point just gets the
  // ending, and an empty result refuses a name that would overwrite the input.
  for (const Case& c : cases) EXPECT_EQ(FN::derived_name(c.input, c.point, c.ending), c.derived) << c.input;
  EXPECT_EQ(FN::file_part("a/b\\c.d"), "c.d");
  EXPECT_EQ(FN::folder_part("a/b\\c.d"), "a/b\\");
}

}  // namespace
