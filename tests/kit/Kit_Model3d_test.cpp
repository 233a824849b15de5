// The 3-D model store without OpenGL: counts of a grid, the placing of objects by the transformation, full stores
// and bad facets refused, solids of revolution and outline texts as facets, the model file's round trip and its
// refusals, and rendering refused where the display has no OpenGL.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demos/model3d_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

// A fatal failure in SetUp keeps googletest from running the test body, so each case starts with
// the kit running, after T::reset, and with the error state set up afresh.
class KitModel3d : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    ASSERT_TRUE(K::WInitialise());
    K::init_err_kit();
  }
};

// Coordinates are compared exactly, not within a tolerance, because a reloaded model has to be the
// same to the last bit. The ASSERT on the facet count keeps the loop from indexing past the
// shorter list; it leaves only this helper, and the calling test goes on.
void expect_same(const T::Model_Store& a, const T::Model_Store& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
  ASSERT_EQ(a.facets.size(), b.facets.size());
  for (size_t k = 0; k < a.facets.size(); ++k) {
    EXPECT_EQ(a.facets[k].vertices, b.facets[k].vertices) << "facet " << k + 1;
    EXPECT_EQ(a.facets[k].material, b.facets[k].material) << "facet " << k + 1;
    EXPECT_EQ(a.facets[k].option, b.facets[k].option) << "facet " << k + 1;
  }
  EXPECT_EQ(a.materials, b.materials);
  EXPECT_EQ(a.max_vertices, b.max_vertices);
  EXPECT_EQ(a.max_facets, b.max_facets);
  EXPECT_EQ(a.max_objects, b.max_objects);
  EXPECT_EQ(a.objects, b.objects);
}

// A file that cannot be opened gives an empty array, just as an empty file does. Two failed reads
// would therefore compare equal, and the round-trip test also checks how the bytes begin.
QByteArray read_all(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The refusal cases write one name again and again, so Truncate is needed to drop the tail of a
// longer earlier text. The QFile closes as it leaves scope, which puts the bytes on disk before
// the load that follows.
void write_all(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

TEST_F(KitModel3d, AGridOfTenByFourGivesFortyVerticesAndTwentySevenFacets) {
  // Ten points by four make 40 vertices, and the cells between them 9 x 3 = 27 facets.
  kit_demo::grid_model(10, 4, kit_demo::bump);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  int vertices = 0, facets = 0, max_vertices = 0, max_facets = 0;
  K::W3dCounts(vertices, facets, max_vertices, max_facets);
  EXPECT_EQ(vertices, 40);
  EXPECT_EQ(facets, 27);
  EXPECT_EQ(max_vertices, 120);
  EXPECT_EQ(max_facets, 360);
  const T::Model_Store s = T::model_store();
  // The closing repeat of each cell's list is dropped: a quadrilateral of the grid's numbering.
  EXPECT_EQ(s.facets.front().vertices, (std::vector<int>{1, 2, 12, 11}));
  // Vertices are numbered from 1 along rows of ten. The last cell starts at column 9 of row 3, 2 *
  // 10 + 9 = 29, and the two points above it in row 4 are 39 and 40.
  EXPECT_EQ(s.facets.back().vertices, (std::vector<int>{29, 30, 40, 39}));
  EXPECT_EQ(s.facets.back().material, 1);
  // A colour is one integer with red in the low byte: 160 + 12800 + 12582912 = 12595872, the
  // number that also stands in the saved file's material line.
  EXPECT_EQ(s.materials, (std::vector<std::pair<int, int>>{{1, 160 + 256 * 50 + 65536 * 192}}));
  // A new store discards the model.
  K::W3dNew(10, 10, 1);
  K::W3dCounts(vertices, facets, max_vertices, max_facets);
  EXPECT_EQ(vertices + facets, 0);
  EXPECT_TRUE(T::model_store().materials.empty());
}

TEST_F(KitModel3d, TheNextObjectLandsAtRotationTimesScalingOfPointPlusTranslation) {
  // The expected places were computed with numpy as R @ S @ (p + t), R the product of the rotations in their order
  // (right-handed about x, y, z), S = diag(s), and are written here as literals.
  struct Case {
    const char* what;
    std::vector<std::pair<int, double>> rotations;
    double s[3], t[3], p[3], expected[3];
  };
  // First case: (1, 0, 0) moves to (2, 0, 0), is scaled to (4, 0, 0), and the quarter turn about y
  // takes x to -z. Second case: (1.3, 1.3, 4.1) scales to (0.65, 2.6, 12.3); the turn about z,
  // though asked for last, acts first and gives x = 2.298, then the turn about x gives z = 11.34.
  // Swapping the two rotations would give other numbers.
  const std::vector<Case> cases = {
      {"R about y by 90, S (2, 1, 1), t (1, 0, 0)", {{2, 90.0}}, {2, 1, 1}, {1, 0, 0}, {1, 0, 0}, {0.0, 0.0, -4.0}},
      {"R about x by 30 then about z by -45, S (0.5, 2, 3), t (1, 2, 3)",
       {{1, 30.0}, {3, -45.0}},
       {0.5, 2, 3},
       {1, 2, 3},
       {0.3, -0.7, 1.1},
       {2.2980970388562794, -4.955873750393199, 11.341541578205478}},
  };
  for (const Case& c : cases) {
    // W3dNew has to reset the transformation as well as the store: in the second round the vertex
    // at (5, 6, 7) would otherwise be placed by the first case's matrix. Its x is still 5 after
    // the later calls, so a transformation acts only on vertices added after it.
    K::W3dNew(10, 10, 1);
    K::W3dVertices({5.0}, {6.0}, {7.0}, 1);  // placed by the identity
    for (const auto& [axis, degrees] : c.rotations) K::W3dRotate(axis, degrees);
    K::W3dScale(c.s[0], c.s[1], c.s[2]);
    K::W3dTranslate(c.t[0], c.t[1], c.t[2]);
    K::W3dVertices({c.p[0]}, {c.p[1]}, {c.p[2]}, 1);
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    const T::Model_Store s = T::model_store();
    ASSERT_EQ(s.x.size(), 2u) << c.what;
    EXPECT_EQ(s.x[0], 5.0);
    EXPECT_NEAR(s.x[1], c.expected[0], 1e-12) << c.what;
    EXPECT_NEAR(s.y[1], c.expected[1], 1e-12) << c.what;
    EXPECT_NEAR(s.z[1], c.expected[2], 1e-12) << c.what;
  }
  // The matrix read back, set again after a reset, places the same way; the reset places as given.
  std::vector<double> m;
  // This is the matrix of the last case in the list, and the vertices below repeat that case's
  // point. The store still holds that case's two vertices, so the new ones are at indices 2 and 3.
  K::W3dGetMatrix(m);
  ASSERT_EQ(m.size(), 16u);
  K::W3dIdentity();
  K::W3dSetMatrix(m);
  K::W3dVertices({0.3}, {-0.7}, {1.1}, 1);
  K::W3dIdentity();
  K::W3dVertices({0.3}, {-0.7}, {1.1}, 1);
  const T::Model_Store s = T::model_store();
  EXPECT_NEAR(s.z[2], 11.341541578205478, 1e-12);
  EXPECT_EQ(s.z[3], 1.1);
  K::W3dRotate(4, 10.0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  K::W3dSetMatrix(std::vector<double>(16, std::nan("")));
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
}

TEST_F(KitModel3d, AFullStoreAndBadFacetsAreRefusedAndTheStoreKeepsWhatItHolds) {
  K::W3dNew(4, 2, 1);
  K::W3dVertices({0, 1, 1}, {0, 0, 1}, {0, 0, 0}, 3);
  // Three of four places are taken, so neither of these two vertices may go in. Had the first been
  // kept, the single vertex added next would find the store full; it must fit, as the facets below
  // name vertex 4.
  K::W3dVertices({0, 2}, {1, 2}, {0, 0}, 2);  // one more than the room left: nothing is added
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::W3dVertices({0}, {1}, {0}, 1);
  ASSERT_FALSE(K::Err_Kit);
  struct Bad {
    const char* what;
    std::vector<int> vertices;
    int count, option, error;
  };
  // Each entry breaks one rule against a store of four vertices. The list 1, 2, 1 has the count of
  // a triangle, but dropping its closing repeat leaves two vertices, too few for a facet. An
  // unknown option is a bad value, while the wrong numbers and counts are bad ranges.
  const std::vector<Bad> bad = {
      {"vertex 0", {0, 1, 2}, 3, 1, K::ErrBadRange},
      {"vertex 5 of 4", {1, 2, 5}, 3, 1, K::ErrBadRange},
      {"two vertices", {1, 2}, 2, 1, K::ErrBadRange},
      {"two vertices closed by the first", {1, 2, 1}, 3, 1, K::ErrBadRange},
      {"a count beyond the list", {1, 2, 3}, 4, 1, K::ErrBadRange},
      {"option 2", {1, 2, 3}, 3, 2, K::ErrBadValue},
      {"a negative count", {1, 2, 3}, -1, 1, K::ErrBadRange},
  };
  for (const Bad& b : bad) {
    K::W3dFacet(b.vertices, b.count, b.option);
    EXPECT_EQ(K::WInfoError(), b.error) << b.what;
  }
  // Five entries are given and four are stored, since the last repeats the first. This facet and
  // the next fill both places, so the valid triangle after them is refused for want of room alone.
  K::W3dFacet({1, 2, 3, 4, 1}, 5, 1);
  K::W3dFacet({1, 2, 3}, 3, 0);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  K::W3dFacet({2, 3, 4}, 3, 1);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "the third facet of a store of two";
  int vertices = 0, facets = 0, max_vertices = 0, max_facets = 0;
  K::W3dCounts(vertices, facets, max_vertices, max_facets);
  EXPECT_EQ(vertices, 4);
  EXPECT_EQ(facets, 2);
  K::W3dVertices({0}, {0}, {0}, 1);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::W3dVertices({std::nan("")}, {0}, {0}, 1);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::W3dCounts(vertices, facets, max_vertices, max_facets);
  EXPECT_EQ(vertices, 4);
  EXPECT_EQ(facets, 2);
  const T::Model_Store s = T::model_store();
  EXPECT_EQ(s.facets[0].vertices, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(s.facets[1].option, 0);
  // The refusal must come before the old model is discarded, which the capacity of 4 read back
  // below shows.
  K::W3dNew(-1, 10, 10);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::W3dCounts(vertices, facets, max_vertices, max_facets);
  EXPECT_EQ(max_vertices, 4) << "a refused store leaves the model as it was";
  K::W3dMaterial(0, 255);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::W3dMaterialN(K::W3dMaxMaterials + 1);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
}

TEST_F(KitModel3d, ASolidOfRevolutionIsRingsAboutTheObjectsYAxisClosedOnIt) {
  // The scale bar of the plotting program's model: 20 profile points, the ends on the axis, 8 segments.
  const double L = 3.0, e = 0.005, t = 0.0025;
  // a holds positions along the axis and r the radius at each. Positions may repeat, which makes a
  // flat disc face, and may step back, as from L / 2 to L / 2 - e at the end.
  const std::vector<double> a = {-L / 2, -L / 2, -L / 2 + e, -L / 2 + e, -L / 4, -L / 4, -L / 4 + e, -L / 4 + e, -t, -t,
                                 t,      t,      L / 4,      L / 4,      L / 4 - e, L / 4 - e, L / 2, L / 2, L / 2 - e,
                                 L / 2 - e};
  const std::vector<double> r = {0,     0.025, 0.025, 0.005, 0.005, 0.025, 0.025, 0.005, 0.005, 0.025,
                                 0.025, 0.005, 0.005, 0.025, 0.025, 0.005, 0.005, 0.025, 0.025, 0};
  K::W3dNew(1000, 1000, 2);
  K::W3dRotate(3, -90.0);
  K::W3dTranslate(0.5, 0.0, 1.1);
  K::W3dRevolve(r, a, 20, 8);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const T::Model_Store s = T::model_store();
  // The 18 points off the axis each become a ring of 8 vertices and the two end points stay
  // single: 146. The 19 steps between points give 8 facets each: 152, the first 8 being the
  // triangles of the cap.
  EXPECT_EQ(s.x.size(), 18u * 8u + 2u);
  EXPECT_EQ(s.facets.size(), 19u * 8u);
  EXPECT_EQ(s.objects, 1);
  EXPECT_EQ(s.facets.front().vertices.size(), 3u) << "the cap at the axis";
  EXPECT_EQ(s.facets[8].vertices.size(), 4u);
  // Turned -90 about z after moving by (0.5, 0, 1.1): the bar runs along x at height -0.5 and z 1.1.
  for (size_t k = 0; k < s.x.size(); ++k) {
    EXPECT_LE(std::hypot(s.y[k] + 0.5, s.z[k] - 1.1), 0.025 + 1e-12) << "vertex " << k + 1;
    EXPECT_LE(std::abs(s.x[k]), L / 2 + 1e-12) << "vertex " << k + 1;
  }
  // The first profile point (0, -1.5, 0) moves to (0.5, -1.5, 1.1), and the turn by -90 about z
  // makes it (-1.5, -0.5, 1.1).
  EXPECT_NEAR(s.x.front(), -L / 2, 1e-12);
  // The second solid fits. A third would bring the store to 438 vertices and 456 facets, well
  // under 1000 of each, so only the limit of two objects can refuse it.
  K::W3dRevolve(r, a, 20, 8);
  K::W3dRevolve(r, a, 20, 8);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "a third object in a store of two";
  EXPECT_EQ(T::model_store().objects, 2);
  K::W3dRevolve(r, a, 1, 8);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::W3dRevolve({-1.0, 1.0}, {0.0, 1.0}, 2, 8);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
}

TEST_F(KitModel3d, TextTenGivesGlyphFacetsInsideItsBox) {
  // Centred on the object's origin: half the advance of "10" each way, from the baseline up to the digits' height.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(100);
  // The advance is measured at 100 pixels and divided by 100, giving it for a font size of one
  // unit. Centring leaves half of it on each side and the scale of 2 doubles that, so the text
  // must lie between -width and width.
  const double width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("10")) / 100.0;
  ASSERT_GT(width, 0.5);
  K::W3dNew(5000, 5000, 2);
  K::W3dTextFont(K::FontSans, K::W3dJustifyCentre);
  K::W3dScale(2.0, 2.0, 2.0);
  K::W3dTranslate(0.0, 0.0, 0.5);
  K::W3dText("10");
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const T::Model_Store s = T::model_store();
  ASSERT_GT(s.facets.size(), 10u);
  EXPECT_EQ(s.objects, 1);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (const T::Model_Facet& f : s.facets) {
    ASSERT_EQ(f.vertices.size(), 3u);
    for (const int v : f.vertices) {
      // Facets number their vertices from 1, the coordinate arrays from 0.
      const size_t k = static_cast<size_t>(v - 1);
      xmin = std::min(xmin, s.x[k]);
      xmax = std::max(xmax, s.x[k]);
      ymin = std::min(ymin, s.y[k]);
      ymax = std::max(ymax, s.y[k]);
      // The text is flat at z = 0, moved to 0.5 and then doubled by the scale, which is exact in
      // binary, so no tolerance is needed.
      EXPECT_EQ(s.z[k], 1.0);
    }
  }
  EXPECT_GE(xmin, -width);
  EXPECT_LE(xmax, width);
  // The whole box is 2 * width wide, and one digit's advance takes half of it, so a wider extent
  // needs both digits.
  EXPECT_GT(xmax - xmin, width) << "both glyphs";
  EXPECT_GE(ymin, 2.0 * -0.02) << "the round digit dips a little below the baseline";
  EXPECT_LE(ymax, 2.0 * 0.76);
  EXPECT_GT(ymax, 2.0 * 0.7);
  K::W3dNew(20, 20, 2);
  K::W3dText("10");
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "more glyph points than the store holds";
  EXPECT_TRUE(T::model_store().x.empty());
  K::W3dTextFont(7, 0);
  EXPECT_EQ(K::WInfoError(), K::ErrUnknownName);
}

TEST_F(KitModel3d, TheModelFileReadsBackToTheSameStoreAndTheSameBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  kit_demo::grid_model(10, 4, kit_demo::bump);
  K::W3dMaterial(6, 0);
  K::W3dMaterialN(6);
  // The turn by 33.3 degrees gives coordinates with no short decimal form, so the exact comparison
  // after loading holds only if the file carries enough digits to restore each double.
  K::W3dRotate(1, 33.3);
  K::W3dRevolve({0.0, 0.1, 0.0}, {-1.0, 0.0, 1.0}, 3, 5);
  K::W3dFacet({1, 2, 3}, 3, 0);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const T::Model_Store saved = T::model_store();
  const QString first = dir.filePath("grid.w3d"), second = dir.filePath("again.w3d");
  K::W3dSave(first.toStdString());
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"grid.w3d"}) << "no work file is left";
  // The capacities differ from the saved ones and are too small for the 47 saved vertices, so the
  // load has to bring back the file's capacities, not just fill the current store.
  K::W3dNew(5, 5, 5);
  K::W3dLoad(first.toStdString());
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  expect_same(T::model_store(), saved);
  K::W3dSave(second.toStdString());
  const QByteArray bytes = read_all(first);
  EXPECT_EQ(read_all(second), bytes);
  EXPECT_TRUE(bytes.startsWith("W3D-VARDEX-KIT 1\ncapacity 120 360 30\nobjects 1\nmaterial 1 12595872\n"));

  // Refusals, each with its line number; the model stays the one loaded.
  const int lines = static_cast<int>(bytes.count('\n'));
  struct Bad {
    const char* what;
    QByteArray text;
    const char* line;
  };
  QByteArray vertex0 = bytes;
  // Searching with the line break in front finds the word only at the start of a line; adding 1
  // steps over that break. The breaks before that point, plus one, give the line number the
  // message must name.
  const qsizetype facet_at = vertex0.indexOf("\nfacet ") + 1;
  const int facet_line = static_cast<int>(vertex0.left(facet_at).count('\n')) + 1;
  vertex0.replace(facet_at, vertex0.indexOf('\n', facet_at) - facet_at, "facet 1 1 4 0 2 12 11");
  QByteArray nan_vertex = bytes;
  const qsizetype vertex_at = nan_vertex.indexOf("\nvertex ") + 1;
  // Common number parsers accept the word nan, so the loader has to reject it as a value and not
  // rely on the parse failing.
  nan_vertex.replace(vertex_at, nan_vertex.indexOf('\n', vertex_at) - vertex_at, "vertex 1 nan 0");
  const std::vector<Bad> bad = {
      {"cut in the middle of a line", bytes.left(bytes.size() / 2), nullptr},
      {"cut before its end line", bytes.left(bytes.lastIndexOf("end\n")), nullptr},
      {"another version", QByteArray(bytes).replace(0, 16, "W3D-VARDEX-KIT 2"), "Line 1 "},
      {"another file", "solid ascii\nfacet normal 0 0 1\n", "Line 1 "},
      {"a facet naming vertex 0", vertex0, nullptr},
      {"a vertex that is not a number", nan_vertex, "Line 6 "},
      {"more vertices than its capacity", QByteArray(bytes).replace("capacity 120", "capacity 39"), "Line 45 "},
  };
  // With its end line cut off the file has one line fewer, so the loader misses it at the number
  // that line had, which is the full file's line count.
  const std::string cut_line = "Line " + std::to_string(lines) + " ";
  const std::string at_facet = "Line " + std::to_string(facet_line) + " ";
  const QString name = dir.filePath("bad.w3d");
  for (const Bad& b : bad) {
    write_all(name, b.text);
    K::W3dLoad(name.toStdString());
    // The message is copied before WInfoError is called, so the check does not depend on what that
    // call does to the error state.
    const std::string mess = K::Err_Kit_Mess.trimmed();
    EXPECT_EQ(K::WInfoError(), K::ErrFileIo) << b.what;
    const std::string expected = b.line ? b.line
                                 : std::string(b.what) == "a facet naming vertex 0" ? at_facet
                                 : std::string(b.what) == "cut before its end line" ? cut_line
                                                                                      : "Line ";
    EXPECT_EQ(mess.rfind(expected, 0), 0u) << b.what << ": " << mess;
    expect_same(T::model_store(), saved);
  }
  K::W3dLoad(dir.filePath("missing.w3d").toStdString());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
  K::W3dLoad(dir.path().toStdString());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo) << "a folder is no model file";
  expect_same(T::model_store(), saved);
}

TEST_F(KitModel3d, ASaveThatCannotBeWrittenLeavesNoFileAndTheOldOneWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  kit_demo::grid_model(10, 4, kit_demo::bump);
  // Saving does not create the folders of a path; the check below finds that not even the first of
  // them was made.
  K::W3dSave(dir.filePath("no/such/folder/model.w3d").toStdString());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
  EXPECT_FALSE(QDir(dir.filePath("no")).exists());
  // A folder under the name stays a folder, nothing written beside it.
  ASSERT_TRUE(QDir(dir.path()).mkdir("model.w3d"));
  K::W3dSave(dir.filePath("model.w3d").toStdString());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"model.w3d"});
  K::W3dSave("");
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
}

TEST_F(KitModel3d, WithoutOpenGLTheModelIsStoredAndRenderingIsRefused) {
  // The offscreen display gives no OpenGL context.
  int bmp = 0;
  K::WBitmapCreate(bmp, 64, 48);
  K::WglSelect(K::TargetBitmap, bmp);
  EXPECT_EQ(K::WInfoError(), K::ErrNotAvailable);
  kit_demo::grid_model(10, 4, kit_demo::bump);
  EXPECT_FALSE(K::Err_Kit);
  EXPECT_EQ(T::model_store().facets.size(), 27u);
  K::W3dRender(K::W3dLitSmooth);
  EXPECT_EQ(K::WInfoError(), K::ErrNotAvailable);
  // The mode is checked before the display: an unknown one gives a bad value even here, where a
  // known mode is refused as not available.
  K::W3dRender(6);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  // The bitmap still takes drawing.
  K::IGrSelect(K::TargetBitmap, bmp);
  K::IGrColourN(255);
  K::IGrFillPattern(K::FillSolid);
  K::IGrRectangle(0.0, 0.0, 1.0, 1.0);
  EXPECT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  // Colour 255 has only its low byte set, which is red, while Qt's pixel value holds red in the
  // third byte; the mask removes the alpha. The point (32, 24) is the middle of the 64 x 48
  // bitmap.
  EXPECT_EQ(T::picture(K::TargetBitmap, bmp).pixel(32, 24) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
