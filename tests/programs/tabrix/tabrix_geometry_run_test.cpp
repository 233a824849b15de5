// Whole runs of the calculator's geometry: NaCl's connectivity with its polyhedron, then a P 21/c molecule with its
// reflections, conversions, distances, angles and connectivity, typed at the prompt and as a keyword file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rt/text.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using tabrix_test::run_tabrix;
using vxtest::Lines;

namespace {

class TabrixGeometryRunTest : public vxtest::UnitListingTest {
 protected:
  TabrixGeometryRunTest() : UnitListingTest("tabrix_geometry_run_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    settings_ = dir_ / "program";
    work_ = dir_ / "work";
    fs::create_directories(settings_);
    fs::create_directories(work_);
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini", settings_ / "tabrix.ini");
  }
  tabrix_test::Run Tabrix(const std::vector<std::string>& args, const std::string& keyboard = "") {
    return run_tabrix(VX_PROGRAM_PATH, work_, args, keyboard, settings_);
  }
  static std::string Session() {
    std::ifstream in(fs::path(VX_TEST_DATA_DIR) / "tabrix/geometry/session_nacl_organic.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Expect_Files() {
    // The octahedron's SHAPE file stays; the distance file never does.
    const Lines shape = vxtest::ReadLines((work_ / "shape_NA1.dat").string());
    ASSERT_EQ(shape.size(), 16u);
    EXPECT_EQ(vx::rt::trim(shape[3]), "6   1");
    EXPECT_FALSE(fs::exists(work_ / "distangle.out"));
  }
  fs::path settings_, work_;
};

TEST_F(TabrixGeometryRunTest, TheSessionTypedAtThePrompt) {
  tabrix_test::Run r = Tabrix({}, Session() + "xx\n");
  EXPECT_EQ(r.status, 1);  // WAVE's own features are refused in their line
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/geometry", "session_nacl_organic_typed.log"));
  EXPECT_EQ(r.screen, r.log);
  Expect_Files();
}

TEST_F(TabrixGeometryRunTest, TheSessionAsAKeywordFile) {
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/geometry/session_nacl_organic.txt", work_ / "session.qvl");
  tabrix_test::Run r = Tabrix({"session"});
  EXPECT_EQ(r.status, 1);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/geometry", "session_nacl_organic_file.log"));
  EXPECT_EQ(r.screen, r.log);
  Expect_Files();
}

}  // namespace
