// The 3-D model of the stacked profiles without a window: grids from pattern files through the data layer, the
// smoothing and the surface against numpy (tools/plotvane_fixtures/make_model3d_reference.py), the scale bars and
// labels, the faults of a flat grid and of missing values, and the names of model files.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "viewers/model3d/vanex_3dmodel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"
#include "vanex_data_files.hpp"
#include "vanex_smoothing.hpp"
#include "window/vanex_graphics.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace M = vanex_3dmodel;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;

const std::string Profiles = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/profiles/";
const std::string Reference = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/model3d/model3d_reference.txt";

std::vector<double> reals(const std::string& line) {
  std::istringstream s(line);
  std::vector<double> v;
  for (double f; s >> f;) v.push_back(f);
  return v;
}

struct Vertex_Set {
  float sx = 1, sy = 1, sz = 1;
  std::vector<double> x, y, z;
};
struct Model_Case {
  std::string name;
  float xlow = 0, xhigh = 0;
  int first = 0, last = 0, nx = 0, ny = 0;
  std::vector<std::vector<double>> smooth;  // by profile
  std::vector<Vertex_Set> sets;
  std::vector<std::vector<int>> facets;
};

std::vector<Model_Case> read_reference() {
  std::vector<Model_Case> cases;
  std::ifstream in(Reference);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "CASE") {
      Model_Case& c = cases.emplace_back();
      s >> c.name >> c.xlow >> c.xhigh >> c.first >> c.last >> c.nx >> c.ny;
    } else if (key == "SMOOTH") {
      for (int j = 0; j < cases.back().ny; ++j) {
        std::getline(in, line);
        cases.back().smooth.push_back(reals(line));
      }
    } else if (key == "VERTICES") {
      Vertex_Set& v = cases.back().sets.emplace_back();
      s >> v.sx >> v.sy >> v.sz;
      std::getline(in, line);
      v.x = reals(line);
      std::getline(in, line);
      v.y = reals(line);
      std::getline(in, line);
      v.z = reals(line);
    } else if (key == "FACETS") {
      int n = 0;
      s >> n;
      for (int k = 0; k < n; ++k) {
        std::getline(in, line);
        std::vector<int> f;
        for (double d : reals(line)) f.push_back(static_cast<int>(d));
        cases.back().facets.push_back(f);
      }
    }
  }
  return cases;
}

std::string rise_file(int j) { return "grid_rise_" + std::string(j < 10 ? "0" : "") + std::to_string(j) + ".xy"; }

class Model3D : public ::testing::Test {
 protected:
  void SetUp() override {
    vanex_window_test::open_main_window();
    M::Model3D_State& s = Vanex_Test_Access::values<M::Model3D_Record>();
    s.scale_x = s.scale_y = s.scale_z = 1.0f;
    s.model_colour = M::Rgb(160, 50, 192);
  }
  void TearDown() override { P::Clear_All_Profiles(); }
  // The grid_rise files loaded through the data layer, the grid of first..last made as the main window makes it.
  void load_grid(int files, float xlow, float xhigh, int first, int last) {
    for (int j = 1; j <= files; ++j) vanex_data_files::Open_Data_Files(Profiles + rise_file(j));
    ASSERT_EQ(P::Store().nperfiles, files);
    bool failed = true;
    vx::rt::Text<200> message;
    G::Make_Grid_Data(P::Loaded(), xlow, xhigh, first, last, failed, vx::rt::TextRef(message));
    ASSERT_FALSE(failed) << message.trimmed();
  }
  // A grid set directly: nx x ny values of height(i, j).
  template <typename F>
  void set_grid(int nx, int ny, F height) {
    Vanex_Test_Access::values<G::Graphics_Record>().Grid_X.allocate(nx);
    Vanex_Test_Access::values<G::Graphics_Record>().Grid_Y.allocate(ny);
    Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z.allocate(nx, ny);
    for (int i = 1; i <= nx; ++i)
      Vanex_Test_Access::values<G::Graphics_Record>().Grid_X(i) = 10.0f + static_cast<float>(i);
    for (int j = 1; j <= ny; ++j) Vanex_Test_Access::values<G::Graphics_Record>().Grid_Y(j) = static_cast<float>(j);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(i, j) = height(i, j);
    Vanex_Test_Access::values<G::Graphics_Record>().Grid_Y_Label = "Pattern";
  }
};

int surface_facets(const T::Model_Store& s) {
  int n = 0;
  for (const auto& f : s.facets) n += f.material == 1;
  return n;
}

TEST_F(Model3D, TheFiveWeightsAreTheQuadraticSavitzkyGolayOnes) {
  // scipy.signal.savgol_coeffs(5, 2): an impulse in the middle of a line comes out as the weights (symmetric).
  const double want[5] = {-3.0 / 35, 12.0 / 35, 17.0 / 35, 12.0 / 35, -3.0 / 35};
  std::vector<float> line(9, 0.0f);
  line[4] = 1.0f;
  vanex_smoothing::Low_Pass_Filter(line.data(), 9, 1);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(line[static_cast<size_t>(k + 2)], want[k], 1e-7) << k;
}

// Each reference grid from the pattern files: one pass equals numpy's (rows, then columns, ends unchanged; four
// profiles leave the columns as they are), the surface's vertices and facets equal numpy's at two sets of scale
// factors, and nothing of the bars and texts is left out.
TEST_F(Model3D, SmoothingAndSurfaceEqualNumpy) {
  const std::vector<Model_Case> cases = read_reference();
  ASSERT_EQ(cases.size(), 3u);
  for (const Model_Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    load_grid(10, c.xlow, c.xhigh, c.first, c.last);
    ASSERT_EQ(G::State().Grid_Z.rows(), c.nx);
    ASSERT_EQ(G::State().Grid_Z.cols(), c.ny);
    M::Smooth_Model_Grid();
    for (int j = 1; j <= c.ny; ++j) {
      for (int i = 1; i <= c.nx; ++i) {
        const double want = c.smooth[static_cast<size_t>(j - 1)][static_cast<size_t>(i - 1)];
        ASSERT_NEAR(G::State().Grid_Z(i, j), want, 1e-5 * std::fabs(want) + 1e-6) << i << " " << j;
      }
    }
    const int n = c.nx * c.ny;
    for (const Vertex_Set& v : c.sets) {
      Vanex_Test_Access::values<M::Model3D_Record>().scale_x = v.sx;
      Vanex_Test_Access::values<M::Model3D_Record>().scale_y = v.sy;
      Vanex_Test_Access::values<M::Model3D_Record>().scale_z = v.sz;
      M::Build_Model3D();
      ASSERT_FALSE(M::State().Model_Too_Large);
      const T::Model_Store s = T::model_store();
      // Both bars and the twelve texts are there.
      EXPECT_EQ(s.objects, 14);
      EXPECT_EQ(s.max_objects, 30);
      ASSERT_GE(static_cast<int>(s.x.size()), n);
      for (int k = 0; k < n; ++k) {
        const auto u = static_cast<size_t>(k);
        ASSERT_NEAR(s.x[u], v.x[u], 1e-9) << k;
        ASSERT_NEAR(s.y[u], v.y[u], 1e-5 * (1.0 + std::fabs(v.y[u]))) << k;
        ASSERT_NEAR(s.z[u], v.z[u], 1e-9) << k;
      }
      ASSERT_EQ(surface_facets(s), (c.nx - 1) * (c.ny - 1));
      for (size_t k = 0; k < c.facets.size(); ++k) {
        // The kit drops the closing repeat of the first vertex.
        const std::vector<int> want(c.facets[k].begin(), c.facets[k].end() - 1);
        ASSERT_EQ(s.facets[k].vertices, want) << k;
        ASSERT_EQ(s.facets[k].material, 1);
      }
    }
  }
}

TEST_F(Model3D, ASecondPassChangesTheHeightsAgain) {
  load_grid(10, 12.0f, 25.3f, 1, 10);
  M::Smooth_Model_Grid();
  const std::vector<float> once(G::State().Grid_Z.data(), G::State().Grid_Z.data() + G::State().Grid_Z.size());
  M::Smooth_Model_Grid();
  const std::vector<float> twice(G::State().Grid_Z.data(), G::State().Grid_Z.data() + G::State().Grid_Z.size());
  EXPECT_NE(once, twice);
  // The ends of every profile stay.
  for (int j = 1; j <= 10; ++j) {
    const auto first = static_cast<size_t>((j - 1) * G::State().Grid_Z.rows());
    EXPECT_EQ(twice[first], once[first]);
  }
}

// A 10 x 4 grid: 40 surface vertices and 27 facets in material 1, six materials, the bars in material 6, labels
// at the five ticks with values interpolated from the two ends, and only the first and last profile labels while
// four or fewer profiles are loaded.
TEST_F(Model3D, TenByFourWithItsBarsAndLabels) {
  set_grid(10, 4, [](int i, int j) { return static_cast<float>(i * j); });
  // the ends 11 and 20: the middle labels 13.25, 15.5, 17.75 come from them alone
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_X(10) = 20.0f;
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_X(3) = 99.0f;
  Vanex_Test_Access::shared().X_Axis_Title = "2theta (deg)";
  Vanex_Test_Access::store().nperfiles = 4;
  M::Build_Model3D();
  const T::Model_Store s = T::model_store();
  EXPECT_EQ(surface_facets(s), 27);
  // 3 N vertices would not hold the bars: the store has room for them and the texts beside the surface.
  EXPECT_EQ(s.objects, 14);
  EXPECT_GT(s.max_vertices, 120);
  EXPECT_EQ(M::State().Capacity_Vertices, s.max_vertices);
  EXPECT_EQ(M::State().Capacity_Facets, s.max_facets);
  const std::vector<std::pair<int, int>> materials = {{1, M::Rgb(160, 50, 192)}, {2, M::Rgb(30, 212, 192)},
                                                      {3, M::Rgb(192, 0, 0)},    {4, M::Rgb(0, 192, 0)},
                                                      {5, M::Rgb(0, 0, 192)},    {6, 0}};
  EXPECT_EQ(s.materials, materials);
  const std::vector<std::string> texts = {"11.0", "13.2", "15.5", "17.8", "20.0", "2theta (deg)",
                                          "4.0",  "",     "",     "",     "1.0",  "Pattern"};
  EXPECT_EQ(M::State().Model_Texts, texts);
  Vanex_Test_Access::store().nperfiles = 5;
  M::Build_Model3D();
  EXPECT_EQ(M::State().Model_Texts[7], "3.0");  // 3 ny / 4
  EXPECT_EQ(M::State().Model_Texts[8], "2.0");  // ny / 2
  EXPECT_EQ(M::State().Model_Texts[9], "1.0");  // ny / 4
}

// The decorations are in material 6; the x bar lies along x from -V/2 to V/2 at the base in front of the last
// profile, so scale factor 2 on x doubles it with the surface.
TEST_F(Model3D, ScaleTwoOnXDoublesTheSurfaceAndTheXBar) {
  set_grid(12, 5, [](int i, int j) { return static_cast<float>(i + j); });
  auto bar_span = [] {
    const T::Model_Store s = T::model_store();
    const double w = 2.0 * static_cast<double>(M::State().scale_z),
                 b = 2.5 * static_cast<double>(M::State().scale_y) / 3.0;
    double lo = 1e9, hi = -1e9;
    for (const auto& f : s.facets) {
      if (f.material != 6) continue;
      for (int v : f.vertices) {
        const auto u = static_cast<size_t>(v - 1);
        if (std::fabs(s.z[u] - 0.55 * w) <= 0.0251 && std::fabs(s.y[u] + b) <= 0.0251) {
          lo = std::fmin(lo, s.x[u]);
          hi = std::fmax(hi, s.x[u]);
        }
      }
    }
    return std::make_pair(lo, hi);
  };
  M::Build_Model3D();
  const auto one = bar_span();
  const double first_x = T::model_store().x[11];
  EXPECT_NEAR(one.first, -1.5, 1e-9);
  EXPECT_NEAR(one.second, 1.5, 1e-9);
  Vanex_Test_Access::values<M::Model3D_Record>().scale_x = 2.0f;
  M::Build_Model3D();
  const auto two = bar_span();
  EXPECT_NEAR(two.first, -3.0, 1e-9);
  EXPECT_NEAR(two.second, 3.0, 1e-9);
  EXPECT_NEAR(T::model_store().x[11], 2.0 * first_x, 1e-9);
}

// A grid large enough that 3 N and 9 N leave room for the bars and texts: those are the capacities.
TEST_F(Model3D, ALargeGridTakesThreeAndNineTimesItsPoints) {
  set_grid(500, 20, [](int i, int j) { return static_cast<float>(i % 7 + j); });
  Vanex_Test_Access::store().nperfiles = 20;
  M::Build_Model3D();
  const T::Model_Store s = T::model_store();
  EXPECT_EQ(s.max_vertices, 30000);
  EXPECT_EQ(s.max_facets, 90000);
  EXPECT_EQ(surface_facets(s), 499 * 19);
  EXPECT_EQ(s.objects, 14);
}

TEST_F(Model3D, ANewColourKeepsTheVertices) {
  set_grid(10, 4, [](int i, int j) { return std::sin(static_cast<float>(i)) * static_cast<float>(j); });
  M::Build_Model3D();
  const T::Model_Store before = T::model_store();
  Vanex_Test_Access::values<M::Model3D_Record>().model_colour = M::Rgb(10, 20, 30);
  M::Build_Model3D();
  const T::Model_Store after = T::model_store();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.z, before.z);
  EXPECT_EQ(after.materials.front(), std::make_pair(1, M::Rgb(10, 20, 30)));
}

// All heights equal: the surface lies flat at the base, every vertex a number, the labels as for any grid.
TEST_F(Model3D, AFlatGridBuildsAtTheBase) {
  set_grid(10, 4, [](int, int) { return 7.0f; });
  M::Build_Model3D();
  const T::Model_Store s = T::model_store();
  ASSERT_FALSE(M::State().Model_Too_Large);
  for (int k = 0; k < 40; ++k) EXPECT_DOUBLE_EQ(s.y[static_cast<size_t>(k)], -2.5 / 3.0) << k;
  for (double v : s.y) EXPECT_FALSE(std::isnan(v));
  EXPECT_EQ(surface_facets(s), 27);
}

// A value that is not a number: the range is that of the others, and the four facets around it are left out.
TEST_F(Model3D, AMissingValueLeavesOutTheFacetsAroundIt) {
  set_grid(10, 4, [](int i, int j) { return static_cast<float>(i + 10 * j); });
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(5, 2) = std::nanf("");
  M::Build_Model3D();
  const T::Model_Store s = T::model_store();
  EXPECT_EQ(surface_facets(s), 27 - 4);
  for (double v : s.y) ASSERT_FALSE(std::isnan(v));
  EXPECT_DOUBLE_EQ(s.y[0], -2.5 / 3.0);                // the lowest value at the base
  EXPECT_NEAR(s.y[39], 2.0 * 2.5 / 3.0, 1e-12);        // the highest at the top
}

TEST(Model3DNames, ModelFileNamesAndLabelTexts) {
  const std::pair<const char*, const char*> names[] = {
      {"model", "model.w3d"},         {"model.", "model.w3d"},          {"model.obj", "model.w3d"},
      {"/tmp/a.b/model", "/tmp/a.b/model.w3d"}, {"/tmp/a.b/model.w3d", "/tmp/a.b/model.w3d"},
      {"model  ", "model.w3d"}};
  for (const auto& [in, want] : names) EXPECT_EQ(M::W3d_File_Name(in), want) << in;
  EXPECT_EQ(M::Label_Text(12.5f), "12.5");
  EXPECT_EQ(M::Label_Text(-0.04f), "-0.0");
  EXPECT_EQ(M::Label_Text(1234567.0f), "1234567.0");
}

}  // namespace
