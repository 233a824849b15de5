// The stacked-profile grid built from pattern files opened through the data layer, against the grid numpy computes
// from the same files (tools/plotvane_fixtures/make_grid_reference.py): every value equal, each failure's text, and
// the grid of the last success kept after a failure.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_data_files.hpp"
#include "vanex_window_test_support.hpp"
#include "vanex_xspace.hpp"
#include "window/vanex_graphics.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;

const std::string Folder = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/profiles/";

// One case of the reference file: the arguments for Make_Grid_Data and the pattern files to load,
// followed by either a failure text or the expected grid. When fail is set, the grid members keep
// their empty defaults.
struct Grid_Case {
  std::string name;
  float xlow = 0, xhigh = 0;
  int first = 0, last = 0;
  std::vector<std::string> files;
  std::string fail;  // the text of the check that fails; empty for a grid
  int nx = 0, ny = 0;
  std::string label;
  std::vector<float> x, y;
  std::vector<std::vector<float>> z;  // by column
};

// Reads numbers until the line ends or something is not a number. A short line therefore gives a
// short vector, which shows up later as a difference from the grid.
std::vector<float> reals(const std::string& line) {
  std::istringstream s(line);
  std::vector<float> v;
  for (float f; s >> f;) v.push_back(f);
  return v;
}

// A CASE line opens a case, and the FAIL or GRID line after it fills the last one opened. CASE has
// to come first, because the other two use cases.back(). A file that cannot be opened gives no
// cases, which the count check in the test catches.
std::vector<Grid_Case> read_reference() {
  std::vector<Grid_Case> cases;
  std::ifstream in(Folder + "grid_reference.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("CASE ", 0) == 0) {
      std::istringstream s(line.substr(5));
      Grid_Case c;
      int n = 0;
      // Fields are separated by blanks, so case names, file names and labels cannot contain any.
      // The failure text is taken as the rest of its line and may.
      s >> c.name >> c.xlow >> c.xhigh >> c.first >> c.last >> n;
      c.files.resize(static_cast<size_t>(n));
      for (auto& f : c.files) s >> f;
      cases.push_back(c);
    } else if (line.rfind("FAIL ", 0) == 0) {
      cases.back().fail = line.substr(5);
    } else if (line.rfind("GRID ", 0) == 0) {
      Grid_Case& c = cases.back();
      std::istringstream s(line.substr(5));
      s >> c.nx >> c.ny >> c.label;
      // A GRID header is followed by one line of x, one line of y and ny lines of z. They are
      // consumed here, so the outer loop goes on at the next keyword line.
      std::getline(in, line);
      c.x = reals(line);
      std::getline(in, line);
      c.y = reals(line);
      for (int j = 0; j < c.ny; ++j) {
        std::getline(in, line);
        c.z.push_back(reals(line));
      }
    }
  }
  return cases;
}

class StackedGrid : public ::testing::Test {
 protected:
  void SetUp() override { open_main_window(); }
  void TearDown() override { P::Clear_All_Profiles(); }
  // Opens the window anew before loading, so that one test can load several sets in turn. The
  // count check then shows that every file gave exactly one profile and none were left over.
  void load(const std::vector<std::string>& files) {
    open_main_window();
    for (const std::string& f : files) vanex_data_files::Open_Data_Files(Folder + f);
    ASSERT_EQ(P::Store().nperfiles, static_cast<int>(files.size()));
  }
};

// The grid as it stands, flattened: x, y, then z column by column.
std::vector<float> grid_values() {
  // The grid tables are 1-based, with the first z index running along x. Flattening everything in
  // this fixed order lets a single comparison cover all values; the caller builds its expected
  // vector in the same order.
  std::vector<float> v;
  for (int i = 1; i <= G::State().Grid_X.size(); ++i) v.push_back(G::State().Grid_X(i));
  for (int j = 1; j <= G::State().Grid_Y.size(); ++j) v.push_back(G::State().Grid_Y(j));
  for (int j = 1; j <= G::State().Grid_Z.cols(); ++j)
    for (int i = 1; i <= G::State().Grid_Z.rows(); ++i) v.push_back(G::State().Grid_Z(i, j));
  return v;
}

TEST_F(StackedGrid, EveryCaseOfTheReference) {
  const std::vector<Grid_Case> cases = read_reference();
  ASSERT_EQ(cases.size(), 10u);
  // Hold the grid and label of the latest success. Until a case succeeds they are empty, so a
  // failure at the start expects an empty grid too.
  std::vector<float> last_grid;
  std::string last_label;
  for (const Grid_Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.files);
    ASSERT_EQ(P::Store().xspace.trimmed(), "2theta");
    bool failed = false;
    vx::rt::Text<500> message;
    G::Make_Grid_Data(P::Loaded(), c.xlow, c.xhigh, c.first, c.last, failed, vx::rt::TextRef(message));
    if (!c.fail.empty()) {
      EXPECT_TRUE(failed);
      // The message is a fixed-length text filled up with blanks. Its beginning must equal the
      // reference text, and the next check allows nothing but blanks after it.
      EXPECT_EQ(std::string(message.view().substr(0, c.fail.size())), c.fail);
      EXPECT_TRUE(message.view().substr(c.fail.size()).find_first_not_of(' ') == std::string_view::npos);
      // The grid of the last success stays as it was.
      EXPECT_EQ(grid_values(), last_grid);
      EXPECT_EQ(G::State().Grid_Y_Label.trimmed(), last_label);
      continue;
    }
    // A failure here ends the test, since the sizes and values below would otherwise describe an
    // older grid.
    ASSERT_FALSE(failed) << message.trimmed();
    ASSERT_EQ(G::State().Grid_X.size(), c.nx);
    ASSERT_EQ(G::State().Grid_Y.size(), c.ny);
    ASSERT_EQ(G::State().Grid_Z.rows(), c.nx);
    ASSERT_EQ(G::State().Grid_Z.cols(), c.ny);
    EXPECT_EQ(G::State().Grid_Y_Label.trimmed(), c.label);
    std::vector<float> want = c.x;
    want.insert(want.end(), c.y.begin(), c.y.end());
    for (const auto& col : c.z) want.insert(want.end(), col.begin(), col.end());
    // Compared without a tolerance: the single-precision results must equal the reference exactly.
    EXPECT_EQ(grid_values(), want);
    last_grid = grid_values();
    last_label = G::State().Grid_Y_Label.trimmed();
  }
}

// Profiles converted to d-spacing by the data layer cannot form the view.
TEST_F(StackedGrid, ReciprocalSpaceIsRefused) {
  std::vector<std::string> files;
  // The names run from grid_rise_01.xy to grid_rise_10.xy, so numbers under 10 get a leading zero.
  for (int j = 1; j <= 10; ++j) files.push_back("grid_rise_" + std::string(j < 10 ? "0" : "") + std::to_string(j) + ".xy");
  load(files);
  for (int k = 1; k <= P::Store().nperfiles; ++k) {
    // Both conversion values are filled in for every loaded profile before the conversion is asked
    // for. The two ASSERTs after the call make sure it really took place, as the refusal below
    // depends on it.
    Vanex_Test_Access::pattern(k).x_conversion(1) = 1.54f;
    Vanex_Test_Access::pattern(k).x_conversion(2) = 1.54f;
  }
  bool err = true;
  vx::rt::Text<200> msg;
  vanex_xspace::Convert_Xspace("d-space", err, vx::rt::TextRef(msg));
  ASSERT_FALSE(err) << msg.trimmed();
  ASSERT_EQ(P::Store().xspace.trimmed(), "d-space");
  // Starts as false, the opposite of the expected result, so the call has to set it. In the same
  // way err starts as true above, and the conversion has to clear it.
  bool failed = false;
  vx::rt::Text<100> message;
  G::Make_Grid_Data(P::Loaded(), 0.0f, 100.0f, 1, 10, failed, vx::rt::TextRef(message));
  EXPECT_TRUE(failed);
  EXPECT_EQ(message.trimmed(), "Graphic type not permitted in present xspace");
}

}  // namespace
