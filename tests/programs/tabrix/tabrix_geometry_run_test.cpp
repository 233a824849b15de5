// Whole runs of the calculator's geometry: NaCl's connectivity with its polyhedron, then a P 21/c molecule with its
// reflections, conversions, distances, angles and connectivity, typed at the prompt and as a keyword file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

TEST_F(TabrixGeometryRunTest, TheBatchRunsTheGeometryStepsInItsOrder) {
  // The keyword file gives them in another order; the batch runs HKL, DIST, ANG, CONN, then the conversions.
  {
    std::ofstream(work_ / "b.txt") << "cell 5\nsg p 1\natom c1 c 0 0 0\natom c2 c 0.2 0 0\nconn c1 vol\nstl 0.25\n"
                                      "ang c2 c1 c2\ndist c1 c2\nhkl 1 0 0\n";
  }
  tabrix_test::Run r = Tabrix({}, "x\n2\nb.txt\n0\n");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> order;
  for (const std::string& l : r.log) {
    for (const char* mark : {". d_hkl CALCULATIONS", ". DISTANCES CALCULATIONS", ". ANGLES CALCULATIONS",
                             ">> Connectivity around : C1", "STL(A-1)         Q(A-1)"}) {
      if (l.find(mark) != std::string::npos) order.push_back(mark);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{". d_hkl CALCULATIONS", ". DISTANCES CALCULATIONS", ". ANGLES CALCULATIONS",
                                             ">> Connectivity around : C1", "STL(A-1)         Q(A-1)"}));
  EXPECT_EQ(tabrix_test::count_containing(r.log, "    . d(C1     - C2    ) =    1.00000 A"), 1);
  EXPECT_EQ(tabrix_test::count_containing(r.log, " => Not available in this build: "), 0);
}

}  // namespace
