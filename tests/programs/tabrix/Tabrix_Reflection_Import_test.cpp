// The SAINT and SHELX import: the name of the SHELX file of a P4P file, the cosine test of its first line, its
// reflection loop in import.cif, and the RAW file as a SHELX file or as the loop of import.cif.
#include "reflections/Tabrix_Reflection_Import.hpp"

#include <gtest/gtest.h>

#include "model/Tabrix_Settings.hpp"
#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace IM = Tabrix_Reflection_Import;
namespace DS = Tabrix_Data_Stores;
namespace fs = std::filesystem;
using tabrix_reflections::ReflectionTest;
using tabrix_reflections::stop_code;

namespace {

// Each test sets the global switches and settings by hand, writes its input files into dir_, and
// runs one import routine with unit 6 captured. The checks then read the captured listing and the
// files that the routine wrote.
class TabrixReflectionImport : public ReflectionTest {
 protected:
  TabrixReflectionImport() : ReflectionTest("tabrix_import_", 100) {}
  // The switches outlive a test, so they go back to their defaults here; otherwise a P4P or RAW
  // file name would reach the next test.
  void TearDown() override {
    Tabrix_Test_Access::switches = {};
    ReflectionTest::TearDown();
  }
  // The fixed part fills 32 columns: 3I4 for the indices, 2F8.2 for F2 and sigma, I4 for the code.
  // cos must therefore bring six fields of exactly eight characters to match 6F8.5.
  static std::string cosines_line(const std::string& cos) { return "   1   2   3  100.00    5.00   1" + cos; }
};

TEST_F(TabrixReflectionImport, TheShelxFileOfAP4PFile) {
  struct Row {
    std::string p4p;
    std::vector<std::string> present;
    std::string expected;  // "" when the run stops
    std::string stop_line;
  } rows[] = {
      {"ab_0M.P4P", {"ab_0M.HKL", "ab.HKL"}, "ab_0M.HKL", ""},
      {"ab_0M.P4P", {"ab.HKL"}, "ab.HKL", ""},
      {"ab_0M.P4P", {}, "", "    !! ab.HKL does not exist. Program is stopped !!"},
      {"ab.p4p", {"ab_0M.HKL"}, "ab_0M.HKL", ""},
      {"ab.p4p", {"ab.HKL", "ab_0M.HKL"}, "ab.HKL", ""},
  };
  for (const Row& r : rows) {
    // Both candidates are removed first, since a file left by the row before would change which
    // name is found.
    for (const char* f : {"ab_0M.HKL", "ab.HKL"}) fs::remove(dir_ / f);
    for (const std::string& f : r.present) write_file(f, {"   0   0   0"});
    Tabrix_Test_Access::switches.p4p_file_name = r.p4p;
    std::string name;
    int code = -1;
    const vxtest::Lines out = Capture(6, [&] { code = stop_code([&] { name = IM::import_HKL_file_name(); }); });
    SCOPED_TRACE(r.p4p);
    if (r.expected.empty()) {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(out.at(1), r.stop_line);
    } else {
      EXPECT_EQ(name, r.expected);
    }
  }
}

// The second and third rows differ only in the sign of the sixth cosine, 0.00500 against -0.00500,
// and the answer changes with it, so nonzero values alone do not count as cosines. These fields
// touch without a blank and can be told apart only by their width of eight columns.
TEST_F(TabrixReflectionImport, TheFirstLineTellsWhetherTheReflectionsCarryCosines) {
  struct Row {
    std::string cos;
    bool expected;
  } rows[] = {{" 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000", false},
              {"-0.10000-0.20000-0.30000-0.40000-0.50000 0.00500", true},
              {"-0.10000-0.20000-0.30000-0.40000-0.50000-0.00500", false}};
  Tabrix_Test_Access::switches.p4p_file_name = "ab.p4p";
  for (const Row& r : rows) {
    write_file("ab.HKL", {cosines_line(r.cos)});
    // READ_SHELX_HKL extends this format, so each row starts from the short one; otherwise the
    // check of the format below would pass on what the last row left.
    Tabrix_Test_Access::settings.hkl_format = "(3I4,2F8.2)";
    Capture(6, [] { IM::READ_SHELX_HKL("cos"); });
    EXPECT_EQ(DS::Test_Writes::HKL_file_state.dir_cos, r.expected) << r.cos;
    EXPECT_EQ(Tabrix_Settings::settings.hkl_format, "(3I4,2F8.2,I4,6F8.5)");  // switched before the first line
  }
  // The format is still the extended one from the last row here, and the message must quote it
  // with the cosine fields present once.
  write_file("ab.HKL", {"not a reflection"});
  int code = -1;
  const vxtest::Lines out = Capture(6, [&] { code = stop_code([] { IM::READ_SHELX_HKL("cos"); }); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out.at(3), "    ! Error reading .hkl file. Wrong format (3I4,2F8.2,I4,6F8.5) ?");
}

TEST_F(TabrixReflectionImport, TheReflectionLoopEndsAtTheFirstBlankLine) {
  Tabrix_Test_Access::switches.p4p_file_name = "ab.p4p";
  write_file("import.cif", {"data_import"});
  // The line of zeros is a normal line for the copy, whereas the blank line ends the reading, so 4
  // 5 6 stands behind the end.
  write_file("ab.HKL", {cosines_line(" 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000"),
                        "   0   0   0    0.00    0.00   0", "", "   4   5   6   10.00    1.00   1"});
  // Without cosines the loop has six tags, so its data start at loop + 7. With them it has twelve
  // and the data start at loop + 13, as in the RAW test.
  DS::Test_Writes::HKL_file_state.dir_cos = false;
  Capture(6, [] { IM::READ_SHELX_HKL("data"); });
  const vxtest::Lines cif = vxtest::ReadLines((dir_ / "import.cif").string());
  // This has to be fatal: the fixed indices below need the lines, and size() - 3 would wrap round
  // on a shorter list.
  ASSERT_GE(cif.size(), 20u);
  EXPECT_EQ(cif[0], "data_import");  // appended to
  EXPECT_EQ(cif[3], "#                              HKL DATA from SADABS                          #");
  const auto loop = std::find(cif.begin(), cif.end(), "loop_");
  ASSERT_NE(loop, cif.end());
  EXPECT_EQ(*(loop + 6), "_refln_scale_group_code");
  // Each field keeps its SHELX width with a blank put before it, because CIF values must be
  // separated by white space.
  EXPECT_EQ(*(loop + 7), "   1    2    3   100.00     5.00    1");
  EXPECT_EQ(*(loop + 8), "   0    0    0     0.00     0.00    0");  // the end line is copied too
  EXPECT_EQ(*(loop + 9), "");
  EXPECT_EQ(cif[cif.size() - 3], "#                                END OF CIF FILE                             #");
}

TEST_F(TabrixReflectionImport, RawFileAsShelxFileAndAsImportLoop) {
  Tabrix_Test_Access::switches.import_RAW_file_name = "scan.RAW";
  // In the first line l = 0 and F2 = 5000000. touch, so the columns decide. Dividing by 10 would
  // give 500000.00, nine characters, while 100 gives 50000.00, which fills F8.2. The same divisor
  // holds for the whole file: 40.0 becomes 0.40 and sigma 1.0 becomes 0.01. The second line has no
  // cosines and gets six zeros.
  write_file("scan.RAW", {"   1   0   05000000.    10.0   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000",
                          "   2   0   0    40.0     1.0   2"});
  vxtest::Lines out = Capture(6, [] { IM::READ_RAW_FILE("1"); });
  EXPECT_EQ(vxtest::ReadLines((dir_ / "scan_raw.HKL").string()),
            (vxtest::Lines{"   1   0   050000.00    0.10   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000",
                           "   2   0   0    0.40    0.01   2 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000"}));
  EXPECT_NE(std::find(out.begin(), out.end(), "   >> scan_raw.HKL file (SHELX format) has been created."), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "   >> F2 and sigmas have been divided by 10** 2"), out.end());
  // Mode 2: the SAINT title, all twelve tags, each reflection with its cosine line.
  write_file("import.cif", {"data_import"});
  out = Capture(6, [] { IM::READ_RAW_FILE("2"); });
  EXPECT_TRUE(out.empty());
  const vxtest::Lines cif = vxtest::ReadLines((dir_ / "import.cif").string());
  EXPECT_EQ(cif[3], "#                   HKL DATA from SAINT                                      #");
  const auto loop = std::find(cif.begin(), cif.end(), "loop_");
  ASSERT_NE(loop, cif.end());
  EXPECT_EQ(*(loop + 12), "_refln_nonius_diffracted_cos_cstar");
  EXPECT_EQ(*(loop + 13), "   1    0    0 50000.00     0.10    1");
  EXPECT_EQ(*(loop + 14), " 0.10000  0.20000  0.30000  0.40000  0.50000  0.60000");
  // An empty RAW file without a "." in its name: an empty "_raw.HKL" and no scaling line.
  Tabrix_Test_Access::switches.import_RAW_file_name = "scan";
  // The part of the name before the "." is what goes in front of _raw.HKL; with no "." that part
  // is empty.
  write_file("scan", {});
  out = Capture(6, [] { IM::READ_RAW_FILE("1"); });
  EXPECT_TRUE(fs::exists(dir_ / "_raw.HKL"));
  EXPECT_TRUE(vxtest::ReadLines((dir_ / "_raw.HKL").string()).empty());
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.find("10**") != std::string::npos; }), 0);
}

TEST_F(TabrixReflectionImport, ARawFileLargerThanTheStoreStops) {
  Tabrix_Test_Access::settings.Max_ref = 2;
  // The store takes its size from Max_ref, so it must be allocated again after the change. Two
  // entries then fit and the third reflection stops the run.
  DS::allocate_HKL_arrays();
  Tabrix_Test_Access::switches.import_RAW_file_name = "big.RAW";
  write_file("big.RAW", {"   1   0   0    40.0     1.0   1", "   2   0   0    40.0     1.0   1", "   3   0   0    40.0     1.0   1"});
  int code = -1;
  const vxtest::Lines out = Capture(6, [&] { code = stop_code([] { IM::READ_RAW_FILE("1"); }); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out.at(1), "    >> Number of reflections larger than arrays dimensions.");
  // The stop must not leave a partly filled SHELX file behind.
  EXPECT_FALSE(fs::exists(dir_ / "big_raw.HKL"));
}

}  // namespace
