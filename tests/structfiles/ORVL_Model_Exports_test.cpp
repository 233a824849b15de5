/*
 * Exercises the grid exports (.vts, .pgrid, .ggrid) and the PDB export by writing real files and
 * reading them back, either against golden files or field by field at fixed offsets and columns.
 * Small builders make the cells, groups, atoms and grids; the fixture supplies a scratch folder
 * and resets the exporter's shared state, Export_Error and Export_Error_Message, before each test.
 * The writers return nothing that the tests use, so every outcome is read from that state and from
 * the disk. The last two tests cover failure: refused input must leave no file, and a failed write
 * must leave the earlier file untouched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "structfiles/ORVL_Model_Exports.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace EX = ORVL_Model_Exports;
namespace fs = std::filesystem;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::Arr3;
using vx::rt::V3;

// Ends in a slash because golden file names are appended to it directly; binary goldens are read
// through this path byte for byte.
const std::string Golden = std::string(VX_TEST_DATA_DIR) + "/structfiles/golden/";
// Text goldens carry a banner and go through vxtest::Fixture, which takes this family name instead
// of a full path.
const std::string Golden_Banner_Family = "structfiles/golden";

// Binary mode keeps every byte as stored, which the size and offset checks need. A file that
// cannot be opened gives an empty string, not an error.
std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text is trimmed so that blanks around it play no part in the exact comparisons of the tests.
std::string message() { return EX::Export_Error_Message.trimmed(); }

// The frame letter goes to Set_Cell_Metrics and decides how the Cartesian axes lie on the cell:
// "A" puts x along a. Most tests take the default "C", while the PDB coordinates are expected in
// the "A" frame.
Cell_Type cell_of(V3<float> lengths, V3<float> angles, const char* frame = "C") {
  Cell_Type c;
  ORVL_Cell_Metrics::Set_Cell_Metrics(lengths, angles, c, frame);
  return c;
}

Space_Group group_of(const char* symbol) {
  Space_Group g;
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, g);
  return g;
}

// Labels are the symbol and the 1-based atom number, so two sites give Fe1 and Fe2, the names that
// the refusal messages are expected to quote. An empty vector gives an empty list, which some
// refusal cases use to show that the atoms are not the cause.
ORVL_Atoms::Atom_List atoms_of(const std::vector<V3<float>>& sites, const char* symbol = "Fe") {
  ORVL_Atoms::Atom_List list;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(sites.size()), list);
  for (int n = 1; n <= list.Atom_Count; ++n) {
    list.Atoms(n).Label = std::string(symbol) + std::to_string(n);
    list.Atoms(n).Chemical_Symbol = symbol;
    // Atoms counts from 1 and the vector from 0, hence the shift.
    list.Atoms(n).Position = sites[static_cast<size_t>(n - 1)];
  }
  return list;
}

// The grid of the golden files: 1.5, 2.5, ..., 8.5, first index fastest.
Arr3<float> golden_grid() {
  Arr3<float> g(2, 2, 2);
  float v = 1.5f;
  // The value advances only in the innermost loop: g(1,1,1) is 1.5, g(2,1,1) is 2.5, g(1,2,1) is
  // 3.5, g(1,1,2) is 5.5 and g(2,2,2) is 8.5. Another loop order would no longer match the golden
  // bytes.
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i, v += 1.0f) g(i, j, k) = v;
  return g;
}

// The same values as every other element of a 3x4x5 array with a lower bound of 0 in the first dimension.
Arr3<float> spread_grid() {
  Arr3<float> g;
  // The fill of -1 occurs nowhere in the golden grid, so a writer that ignores a stride or the
  // lower bound picks up a value that shows.
  g.allocate_range(0, 2, 1, 4, 1, 5, -1.0f);
  const Arr3<float> small = golden_grid();
  // The indices land on 0 and 2 in the first dimension, 1 and 3 in the second, 2 and 4 in the
  // third. A section over these elements has to start at {0, 1, 2} and step by 2 in each
  // direction.
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) g(2 * (i - 1), 2 * j - 1, 2 * k) = small(i, j, k);
  return g;
}

// A cubic cell of 10 A whose matrices are exactly 10 and 1/10 times the identity (the computed ones carry the
// rounding of cos 90 in their off-diagonal terms).
Cell_Type cubic10() {
  Cell_Type c = cell_of({10.f, 10.f, 10.f}, {90.f, 90.f, 90.f});
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      // Only the two matrices are replaced; lengths and angles stay as Set_Cell_Metrics left them.
      // Both are set together so that they remain inverse to each other.
      c.Cr_Orth_cel(i, j) = i == j ? 10.0f : 0.0f;
      c.Orth_Cr_cel(i, j) = i == j ? 0.1f : 0.0f;
    }
  return c;
}

// 34 characters long, so it fills only part of the 79 characters a grid file keeps for its title,
// and the golden files also cover the padding.
const char* Title34 = "Spin density of Fe1, P m -3 m grid";

// Gives each test an empty start: a scratch folder made before it and deleted after it, and a
// cleared error state. The state is global to the exporter, so without the reset a refusal in one
// test would still be set in the next.
class ModelExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    dir_ = fs::temp_directory_path() / ("orvl_exports_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    EX::Export_Error = false;
    EX::Export_Error_Message = "";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writers are given the name without its extension and append it themselves, so the tests pass
  // path("s") to a writer and read path("s.pdb") back.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // The golden PDB file's lines after its banner.
  static std::string pdb_golden(const std::string& name) {
    // Every line gets its newline back, the last one too, so the comparison also requires the
    // written file to end in a newline.
    vxtest::Lines lines = vxtest::Fixture(Golden_Banner_Family, name);
    std::string s;
    for (const std::string& l : lines) s.append(l).append("\n");
    return s;
  }
  // With VX_GOLDEN_OUT set, a written PDB file is copied there with its banner, to renew a golden file.
  static void offer_golden(const std::string& written, const std::string& name) {
    const char* out = std::getenv("VX_GOLDEN_OUT");
    if (out == nullptr) return;
    // Callers offer the file before they compare it, so a file that differs from the present
    // golden is still copied. The banner is a single line ending in a newline, ahead of the
    // exported text.
    std::ofstream f(fs::path(out) / name, std::ios::binary);
    f << "# golden of Write_PDB_File, written through VX_GOLDEN_OUT by tests/structfiles/ORVL_Model_Exports_test.cpp,"
         " checked with gemmi by tools/structfiles/check_export_files.py\n"
      << bytes_of(written);
  }
  fs::path dir_;
};

TEST_F(ModelExports, BinaryGridFilesMatchTheirGoldenBytes) {
  const Cell_Type cubic = cubic10();
  const Arr3<float> grid = golden_grid();
  const Arr3<float> spread = spread_grid();
  // Picks the eight golden values out of the larger array: 0 to 2, 1 to 3 and 2 to 4, each in
  // steps of 2. The file must equal that of the plain 2x2x2 grid.
  const auto section = EX::Grid_Section_Of(spread, {0, 1, 2}, {2, 3, 4}, {2, 2, 2});
  // Widening from float to double is exact, so both precisions export the same numbers and differ
  // only in the width of the values.
  Arr3<double> grid_dp(2, 2, 2);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) grid_dp(i, j, k) = static_cast<double>(grid(i, j, k));

  // The writer gets a name without extension; the extension says which file must then exist, and
  // so also tests the choice made from the kind.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> write;
    const char* extension;
    const char* golden;
    size_t size;
  };
  // Kinds "P" and "p  " must give .pgrid, "G" and "PP" .ggrid, and blanks after a file name must
  // not reach the disk. The grid sizes follow from a 152-byte header: 152 + 8 * 4 = 184 for float
  // values and 152 + 8 * 8 = 216 for double.
  const std::vector<Case> cases = {
      {"vts, whole grid", [&](const std::string& n) { EX::Write_VTK_Grid(grid, cubic, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, n); },
       ".vts", "vts_2x2x2_cubic10.vts", 641},
      {"vts, strided section",
       [&](const std::string& n) { EX::Write_VTK_Grid(section, cubic, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, n + "   "); },
       ".vts", "vts_2x2x2_cubic10.vts", 641},
      {"pgrid, kind P", [&](const std::string& n) { EX::Write_Grid_File(grid, cubic, Title34, n, "P"); }, ".pgrid",
       "pgrid_2x2x2_title34.pgrid", 184},
      {"pgrid, kind p with blanks",
       [&](const std::string& n) { EX::Write_Grid_File(grid, cubic, Title34, n + "  ", "p  "); }, ".pgrid",
       "pgrid_2x2x2_title34.pgrid", 184},
      {"pgrid, strided section", [&](const std::string& n) { EX::Write_Grid_File(section, cubic, Title34, n, "P"); },
       ".pgrid", "pgrid_2x2x2_title34.pgrid", 184},
      {"ggrid, kind G", [&](const std::string& n) { EX::Write_Grid_File(grid, cubic, Title34, n, "G"); }, ".ggrid",
       "ggrid_2x2x2_title34.ggrid", 184},
      {"ggrid, kind PP", [&](const std::string& n) { EX::Write_Grid_File(grid, cubic, Title34, n, "PP"); }, ".ggrid",
       "ggrid_2x2x2_title34.ggrid", 184},
      {"pgrid, double precision",
       [&](const std::string& n) { EX::Write_Grid_File_DP(grid_dp, cubic, Title34, n, "P"); }, ".pgrid",
       "pgrid_2x2x2_title34_dp.pgrid", 216},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("grid") + c.extension;
    {
      std::ofstream old(file);  // a longer file of the same name is replaced
      old << std::string(5000, 'x');
    }
    EX::Export_Error = true;  // cleared by a successful export
    c.write(path("grid"));
    EXPECT_FALSE(EX::Export_Error) << message();
    const std::string got = bytes_of(file);
    EXPECT_EQ(got.size(), c.size);
    // Compared as a plain condition, because EXPECT_EQ would print the raw bytes of both files
    // when they differ.
    EXPECT_TRUE(got == bytes_of(Golden + c.golden)) << "differs from " << c.golden;
    fs::remove(file);
  }
}

TEST_F(ModelExports, GridFileHeaderFieldsSitAtTheirOffsets) {
  // Three different extents make a swap of dimensions visible, and the single value 0.25 marks
  // where the data begin.
  Arr3<float> grid(3, 1, 2, 0.25f);
  EX::Write_Grid_File(grid, cell_of({5.f, 6.f, 7.f}, {90.f, 100.f, 90.f}), "abc", path("h"), "G");
  ASSERT_FALSE(EX::Export_Error) << message();
  const std::string b = bytes_of(path("h.ggrid"));
  // A header of 152 bytes and 3 * 1 * 2 = 6 floats, 176 bytes in all. This is asserted because the
  // reads below index into the buffer unchecked.
  ASSERT_EQ(b.size(), 152u + 4u * 6u);
  // Copying the bytes out avoids an unaligned access and reads the number in the byte order of the
  // machine running the test.
  auto i32 = [&](size_t at) {
    int v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto r32 = [&](size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  // The title field is 80 bytes from offset 16: the text padded with blanks to 79, then a newline.
  EXPECT_EQ(b.substr(16, 80), std::string("abc") + std::string(76, ' ') + "\n");
  // Offsets 112, 116 and 120 hold the extents 3, 1 and 2, and 124 their product 6. The title fills
  // the gap between 16 and 96.
  const std::vector<std::pair<size_t, int>> ints = {{0, 3}, {4, 0}, {8, 0},   {12, 0},  {96, 0}, {100, 0},
                                                     {104, 1}, {108, 3}, {112, 3}, {116, 1}, {120, 2}, {124, 6}};
  for (auto [at, v] : ints) EXPECT_EQ(i32(at), v) << "offset " << at;
  // The three lengths and three angles of the cell take 128 to 151, and the first grid value
  // follows at 152.
  const std::vector<std::pair<size_t, float>> reals = {{128, 5.f}, {132, 6.f}, {136, 7.f},
                                                       {140, 90.f}, {144, 100.f}, {148, 90.f}, {152, 0.25f}};
  for (auto [at, v] : reals) EXPECT_EQ(r32(at), v) << "offset " << at;
}

TEST_F(ModelExports, VtkPointsAreCartesianWithTheUpperLimitLeftOut) {
  // Every point is Cr_Orth_cel times (x, y, z), each range cut into as many intervals as it has points; the
  // densities follow in the same order. The large grid is a section and spans several blocks of points.
  struct Case {
    const char* what;
    V3<float> lengths, angles;
    // Only the first dimension is strided: with a step of 2 the array is twice as long there and
    // the section takes its elements 1, 3, 5 and so on.
    int na, nb, nc, step;
    float limits[6];
  };
  const std::vector<Case> cases = {
      {"monoclinic 3x2x1", {5.f, 6.f, 7.f}, {90.f, 100.f, 90.f}, 3, 2, 1, 1, {0.25f, 1.75f, -0.5f, 0.5f, 0.1f, 0.9f}},
      {"triclinic 150x130x3 section", {5.f, 6.f, 7.f}, {80.f, 100.f, 110.f}, 150, 130, 3, 2,
       {-0.5f, 0.5f, 0.f, 1.f, 0.f, 0.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Cell_Type cell = cell_of(c.lengths, c.angles);
    Arr3<float> array(c.na * c.step, c.nb, c.nc);
    // Each element gets its own value, exact in a float at these sizes (at most 117000 elements),
    // so a density written at the wrong place cannot pass for the right one.
    for (size_t n = 0; n < array.size(); ++n) array.data()[n] = 0.5f * static_cast<float>(n);
    const auto section = EX::Grid_Section_Of(array, {1, 1, 1}, {c.na * c.step, c.nb, c.nc}, {c.step, 1, 1});
    const float* l = c.limits;
    EX::Write_VTK_Grid(section, cell, l[0], l[1], l[2], l[3], l[4], l[5], path("m"));
    ASSERT_FALSE(EX::Export_Error) << message();
    const std::string b = bytes_of(path("m.vts"));
    // Extents run from 0 to the number of points less one, so the 3x2x1 case reads "0 2 0 1 0 0".
    const std::string extent = "0 " + std::to_string(c.na - 1) + " 0 " + std::to_string(c.nb - 1) + " 0 " +
                               std::to_string(c.nc - 1);
    EXPECT_NE(b.find("<StructuredGrid WholeExtent=\"" + extent + "\">\n<Piece Extent=\"" + extent + "\">\n"),
              std::string::npos);
    const int ntot = c.na * c.nb * c.nc;
    // The densities start behind the block of points, which is a 4-byte count and three floats per
    // point. With 6 points the offset is 12 * 6 + 4 = 76.
    EXPECT_NE(b.find("offset=\"" + std::to_string(12 * ntot + 4) + "\" type=\"Float32\" Name=\"density\""),
              std::string::npos);
    const size_t data = b.find("<AppendedData encoding=\"raw\">\n_");
    ASSERT_NE(data, std::string::npos);
    // After the 31 characters of the marker, up to and including the underscore, come two 4-byte
    // counts, 12 bytes of coordinates and 4 of density per point, and 28 characters of closing
    // tags.
    ASSERT_EQ(b.size(), data + 31 + 8 + 16u * static_cast<size_t>(ntot) + 28);
    const char* p = b.data() + data + 31;
    auto i32 = [](const char* q) {
      int v;
      std::memcpy(&v, q, 4);
      return v;
    };
    // Each count gives the bytes that follow it and leaves itself out: 72 and 24 for 6 points.
    EXPECT_EQ(i32(p), 12 * ntot);
    EXPECT_EQ(i32(p + 4 + 12 * ntot), 4 * ntot);
    int n = 0, wrong = 0;
    for (int k = 0; k < c.nc; ++k)
      for (int j = 0; j < c.nb; ++j)
        for (int i = 0; i < c.na; ++i, ++n) {
          // Dividing by the number of points, not by one less, is what leaves out the upper limit:
          // 0.25 to 1.75 in three points gives 0.25, 0.75 and 1.25. The results are compared
          // without a tolerance, so these float operations must round as the writer's do;
          // rearranging them can break the test.
          const V3<float> x{l[0] + static_cast<float>(i) * (l[1] - l[0]) / static_cast<float>(c.na),
                            l[2] + static_cast<float>(j) * (l[3] - l[2]) / static_cast<float>(c.nb),
                            l[4] + static_cast<float>(k) * (l[5] - l[4]) / static_cast<float>(c.nc)};
          for (int r = 1; r <= 3; ++r) {
            float v;
            std::memcpy(&v, p + 4 + 12 * n + 4 * (r - 1), 4);
            const float expected =
                cell.Cr_Orth_cel(r, 1) * x(1) + cell.Cr_Orth_cel(r, 2) * x(2) + cell.Cr_Orth_cel(r, 3) * x(3);
            // Every mismatch is counted but only the first four are printed, since the large case
            // has 58500 points. The density check shares the counter.
            if (v != expected && ++wrong < 5) ADD_FAILURE() << "point " << n << " component " << r << ": " << v;
          }
          float rho;
          // Skips both counts and all coordinates, then one float per point in the order of n,
          // first index fastest.
          std::memcpy(&rho, p + 8 + 12 * ntot + 4 * n, 4);
          if (rho != array(1 + i * c.step, j + 1, k + 1) && ++wrong < 5) ADD_FAILURE() << "density " << n;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(b.substr(b.size() - 28), "\n</AppendedData>\n</VTKFile>\n");
  }
}

TEST_F(ModelExports, PdbFilesMatchTheirGoldenText) {
  struct Case {
    const char* what;
    Cell_Type cell;
    const char* group;
    V3<float> site;
    const char* golden;
    int atom_records;
  };
  const std::vector<Case> cases = {
      {"Fe at (0, 1/2, 1/2) in P m -3 m", cell_of({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}), "P m -3 m", {0.f, 0.5f, 0.5f},
       "pdb_fe_3c_pm-3m.pdb", 3},
      // Coordinates given to four decimals still find their images: 2 sites, not 6.
      {"Fe at (0.3333, 0.6667, 0.25) in P 63/m m c", cell_of({2.5f, 2.5f, 4.0f}, {90.f, 90.f, 120.f}), "P 63/m m c",
       {0.3333f, 0.6667f, 0.25f}, "pdb_fe_2c_p63mmc.pdb", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Space_Group g = group_of(c.group);
    // The cases rest on symmetry images, so a group that ends up with the identity alone stops the
    // test here.
    ASSERT_GT(g.Multiplicity, 1);
    EX::Write_PDB_File(c.cell, g, atoms_of({c.site}), path("s"));
    ASSERT_FALSE(EX::Export_Error) << message();
    offer_golden(path("s.pdb"), c.golden);
    const std::string got = bytes_of(path("s.pdb"));
    EXPECT_EQ(got, pdb_golden(c.golden));
    const vxtest::Lines lines = vxtest::ReadLines(path("s.pdb"));
    ASSERT_GE(lines.size(), 2u);
    // The second line is the CRYST1 record, whose length shows whether a field has pushed the
    // others along.
    EXPECT_EQ(lines[1].size(), 69u) << lines[1];
    int atoms = 0;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for the prefix.
    for (const std::string& l : lines)
      if (l.rfind("ATOM  ", 0) == 0) ++atoms;
    EXPECT_EQ(atoms, c.atom_records);
  }
}

TEST_F(ModelExports, PdbRecordsInTheFrameWithXAlongA) {
  // The same hexagonal structure from cells in either frame gives the same file; images are reduced into the
  // cell, a long symbol is cut, each field keeps its columns.
  const Space_Group g = group_of("P 63/m m c");
  const auto atoms = atoms_of({{-0.25f, 0.f, 0.f}});
  EX::Write_PDB_File(cell_of({2.5f, 2.5f, 4.f}, {90.f, 90.f, 120.f}, "A"), g, atoms, path("a"));
  ASSERT_FALSE(EX::Export_Error) << message();
  EX::Write_PDB_File(cell_of({2.5f, 2.5f, 4.f}, {90.f, 90.f, 120.f}, "C"), g, atoms, path("c"));
  ASSERT_FALSE(EX::Export_Error) << message();
  // The writer has to derive its own Cartesian axes from the lengths and angles; using the
  // matrices of the given cell would make the two files differ.
  EXPECT_EQ(bytes_of(path("a.pdb")), bytes_of(path("c.pdb")));
  const vxtest::Lines lines = vxtest::ReadLines(path("c.pdb"));
  ASSERT_GE(lines.size(), 9u);
  // The rows turn Cartesian coordinates into fractions: 1 / 2.5 = 0.4, 0.4 / sqrt(3) = 0.230940
  // for the 120 degree angle, and 1 / 4 = 0.25 along c. The signs of the zeros belong to the
  // expected text.
  EXPECT_EQ(lines[5], "SCALE1      0.400000  0.230940 -0.000000        0.00000");
  EXPECT_EQ(lines[7], "SCALE3      0.000000 -0.000000  0.250000        0.00000");
  // x = -0.25 is the image at 0.75: 1.875 A along a.
  EXPECT_EQ(lines[8], "ATOM      1   Fe                 1.875   0.000   0.000  1.00  0.00          Fe");

  Space_Group long_symbol = group_of("P 1");
  // Only the text is changed after the group is built, so the operators are still those of P 1 and
  // one atom stays one atom.
  long_symbol.HM_Symbol = "P 1 (a long setting text)";
  EX::Write_PDB_File(cell_of({3.f, 4.f, 5.f}, {90.f, 90.f, 90.f}), long_symbol, atoms_of({{0.5f, 0.5f, 0.5f}}, "O"),
                     path("p1"));
  const vxtest::Lines p1 = vxtest::ReadLines(path("p1.pdb"));
  // Eight lines come before the atoms, so a single atom in P 1 makes nine.
  ASSERT_EQ(p1.size(), 9u);
  // The symbol is cut to its first 11 characters, "P 1 (a long", and the count after it keeps its
  // columns.
  EXPECT_EQ(p1[1], "CRYST1    3.000    4.000    5.000  90.00  90.00  90.00P 1 (a long   1");
  EXPECT_EQ(p1[8], "ATOM      1    O                 1.500   2.000   2.500  1.00  0.00          O ");
}

// A field of PDB's fixed columns as a reader takes it (gemmi reads each from its columns alone).
double pdb_field(const std::string& line, std::size_t first_column, std::size_t width) {
  // Columns count from 1 as in the PDB format, string positions from 0. Whatever strtod leaves of
  // the field must be blank, so asterisks or a piece of a neighbouring number are caught.
  const std::string text = line.substr(first_column - 1, width);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  EXPECT_EQ(std::string(end).find_first_not_of(' '), std::string::npos) << "field \"" << text << "\" of " << line;
  return v;
}

TEST_F(ModelExports, PdbValuesTooLargeForTheirDecimalsKeepTheirColumns) {
  // Cells up to the longest edge a reader takes put coordinates beyond 9999.999 and below -999.999, and edges
  // beyond 99999.999: each field gives up decimals and stays in its columns, where a reader finds it.
  struct Case {
    const char* what;
    Cell_Type cell;
    const char* group;
    std::vector<V3<float>> sites;
    const char* golden;  // or nullptr
  };
  // An edge of 100000 with three decimals needs 10 characters and the field has 9, so it is
  // written with two. In the 2100 A hexagonal cell y = 0.99 gives x = -0.5 * 0.99 * 2100 =
  // -1039.5, which with three decimals takes 9 characters where a coordinate has 8.
  const std::vector<Case> cases = {
      {"edges of 1e5, 5000 and 12000 A, gamma 120", cell_of({100000.f, 5000.f, 12000.f}, {90.f, 90.f, 120.f}),
       "P -1", {{0.9f, 0.1f, 0.95f}, {0.01f, 0.99f, 0.5f}}, "pdb_fe_large_cell_p-1.pdb"},
      {"the longest edges on every axis", cell_of({100000.f, 100000.f, 100000.f}, {60.f, 70.f, 80.f}), "P 1",
       {{0.999f, 0.999f, 0.999f}, {0.f, 0.999f, 0.f}}, nullptr},
      {"a protein-sized hexagonal cell", cell_of({2100.f, 2100.f, 900.f}, {90.f, 90.f, 120.f}), "P 1",
       {{0.f, 0.99f, 0.5f}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Space_Group g = group_of(c.group);
    EX::Write_PDB_File(c.cell, g, atoms_of(c.sites), path("big"));
    ASSERT_FALSE(EX::Export_Error) << message();
    if (c.golden != nullptr) {
      offer_golden(path("big.pdb"), c.golden);
      EXPECT_EQ(bytes_of(path("big.pdb")), pdb_golden(c.golden));
    }
    const vxtest::Lines lines = vxtest::ReadLines(path("big.pdb"));
    ASSERT_GE(lines.size(), 9u);
    // The cells of the cases are in the "C" frame but the file has x along a, so the way back to
    // fractions needs the matrices of the same cell in the "A" frame.
    Cell_Type a_frame = c.cell;
    ORVL_Cell_Metrics::Set_Cell_Metrics(c.cell.Lengths, c.cell.Angles, a_frame, "A");
    std::size_t atom = 0;
    for (const std::string& l : lines) {
      // Asterisks are the customary filler for a number too wide for its field.
      EXPECT_EQ(l.find('*'), std::string::npos) << l;
      if (l.rfind("CRYST1", 0) == 0) {
        EXPECT_EQ(l.size(), 69u) << l;
        for (int i = 1; i <= 3; ++i) {
          // Lengths start at columns 7, 16 and 25, angles at 34, 41 and 48. The tolerance of 0.005
          // is the rounding of two decimals, the most that an edge of 100000 can keep.
          EXPECT_NEAR(pdb_field(l, 7 + 9 * static_cast<std::size_t>(i - 1), 9), c.cell.Lengths(i), 0.005) << l;
          EXPECT_NEAR(pdb_field(l, 34 + 7 * static_cast<std::size_t>(i - 1), 7), c.cell.Angles(i), 0.005) << l;
        }
      }
      if (l.rfind("ATOM  ", 0) != 0) continue;
      // Sites times operators is the upper bound; a site that lies on a symmetry element gives
      // fewer records.
      ASSERT_LT(atom, c.sites.size() * static_cast<std::size_t>(g.Multiplicity));
      EXPECT_EQ(l.size(), 78u) << l;
      EXPECT_EQ(l.substr(76, 2), "Fe") << l;
      EXPECT_NEAR(pdb_field(l, 55, 6), 1.0, 1e-9) << l;
      // The site the record gives, back in fractions of the cell: one of the given sites or its image.
      const V3<float> xyz{static_cast<float>(pdb_field(l, 31, 8)), static_cast<float>(pdb_field(l, 39, 8)),
                          static_cast<float>(pdb_field(l, 47, 8))};
      V3<float> frac{};
      for (int i = 1; i <= 3; ++i)
        frac(i) = a_frame.Orth_Cr_cel(i, 1) * xyz(1) + a_frame.Orth_Cr_cel(i, 2) * xyz(2) +
                  a_frame.Orth_Cr_cel(i, 3) * xyz(3);
      bool found = false;
      for (const V3<float>& s : c.sites)
        for (int k = 1; k <= g.Multiplicity && !found; ++k) {
          const V3<float> y = ORVL_Crystallographic_Symmetry::Apply_Operator(g.Operators(k), s);
          bool same = true;
          for (int i = 1; i <= 3; ++i) {
            // Taking off the nearest integer ignores whole cell translations, since the writer
            // moves images into the cell: in P -1 the image of x = 0.9 is -0.9, written as 0.1,
            // and the difference of 1 becomes 0. The tolerance is a fraction of the edge, 0.009 A
            // on 900 A and 1 A on 100000 A.
            const float d = frac(i) - y(i);
            same = same && std::fabs(d - std::nearbyint(d)) < 1e-5f;
          }
          found = same;
        }
      EXPECT_TRUE(found) << l;
      ++atom;
    }
    // Without any ATOM record the checks in the loop would be skipped unnoticed.
    EXPECT_GT(atom, 0u);
  }
}

TEST_F(ModelExports, RefusedInputWritesNothing) {
  const Cell_Type cubic = cell_of({10.f, 10.f, 10.f}, {90.f, 90.f, 90.f});
  const Space_Group pm3m = group_of("P m -3 m");
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Cell_Type bad_cell = cubic;
  bad_cell.Lengths(2) = inf;
  Arr3<float> grid = golden_grid();
  Arr3<float> nan_grid = golden_grid();
  nan_grid(2, 1, 2) = nan;
  Arr3<double> inf_grid_dp(2, 2, 2, 1.0);
  inf_grid_dp(1, 2, 1) = -std::numeric_limits<double>::infinity();
  const Arr3<float> empty(2, 0, 2);
  Arr3<float> spread = spread_grid();
  // A whole 2x2x2 grid reaches its eighth element, so a storage of 7 is one short.
  auto too_short = EX::Whole_Grid(grid);
  too_short.Storage = 7;
  auto zero_step = EX::Whole_Grid(grid);
  zero_step.Step_B = 0;
  auto wrapping_step = EX::Whole_Grid(grid);  // (5 - 1) * 2^62 wraps around to 0 when multiplied unchecked
  wrapping_step.Nc = 5;
  wrapping_step.Step_C = std::ptrdiff_t{1} << 62;
  // The first dimension ends at 2 and the section asks for 3. Grid_Section_Of raises nothing here;
  // the writer then refuses the section as one with a zero extent.
  const auto outside = EX::Grid_Section_Of(spread, {0, 1, 1}, {3, 4, 5}, {1, 1, 1});
  // Sections that repeat a few values over a large extent: only their counts are ever looked at.
  std::vector<float> few(2200, 1.0f);
  // 711 cubed is 359425431 points, and at 12 bytes each the coordinates take 4313105172 bytes,
  // just over the 4294967296 of 4 GiB. A cube of 710 would still fit.
  EX::Grid_Section<float> vtk_over_4gib{few.data(), few.size(), 711, 711, 711, 1, 1, 1};
  // 1291 cubed is 2151685171, above the largest 32-bit signed integer, 2147483647. With steps of 1
  // the last element would be number 3871 of only 2200 stored, yet the message expected is that of
  // the count, so the count has to be checked before the storage.
  EX::Grid_Section<float> over_32_bits{few.data(), few.size(), 1291, 1291, 1291, 1, 1, 1};
  auto hundred_thousand = atoms_of(std::vector<V3<float>>(100000, V3<float>{0.1f, 0.2f, 0.3f}));
  auto with_nan = atoms_of({{0.f, 0.f, 0.f}, {0.5f, nan, 0.5f}});
  auto with_inf = atoms_of({{inf, 0.f, 0.f}});
  const Cell_Type huge = cell_of({1.e9f, 1.e9f, 1.e9f}, {90.f, 90.f, 90.f});
  // This edge still fits the CRYST1 record, so the refusal must come from the coordinate of the
  // atom at half of it.
  const Cell_Type long_a = cell_of({5.e7f, 10.f, 10.f}, {90.f, 90.f, 90.f});

  struct Case {
    const char* what;
    std::function<void(const std::string&)> write;
    const char* file;
    std::string message;
  };
  const std::string d = dir_.string() + "/";
  // Some cases also fix the order of the checks. A bad cell together with a bad atom reports the
  // cell, an edge of 1e9 is refused even with no atoms, and a bad atom aimed at a missing folder
  // reports the atom, so the input is checked before anything is opened. The cases with a missing
  // folder ignore the name they are given and use their own.
  const std::vector<Case> cases = {
      {"NaN in an atom", [&](const std::string& n) { EX::Write_PDB_File(cubic, pm3m, with_nan, n); }, "x.pdb",
       "Non-finite coordinates of the atom Fe2 for the file: " + d + "x.pdb"},
      {"Inf in an atom", [&](const std::string& n) { EX::Write_PDB_File(cubic, pm3m, with_inf, n); }, "x.pdb",
       "Non-finite coordinates of the atom Fe1 for the file: " + d + "x.pdb"},
      {"Inf in the cell of a PDB file", [&](const std::string& n) { EX::Write_PDB_File(bad_cell, pm3m, with_inf, n); },
       "x.pdb", "Non-finite cell parameters for the file: " + d + "x.pdb"},
      // Far beyond any cell a reader takes: no column holds the numbers even without decimals.
      {"an edge of 1e9 A", [&](const std::string& n) { EX::Write_PDB_File(huge, pm3m, atoms_of({}), n); }, "x.pdb",
       "Cell parameters beyond the columns of CRYST1 for the file: " + d + "x.pdb"},
      {"an atom 2.5e7 A along a",
       [&](const std::string& n) { EX::Write_PDB_File(long_a, group_of("P 1"), atoms_of({{0.5f, 0.f, 0.f}}), n); },
       "x.pdb", "Cartesian coordinates of the atom Fe1 beyond the columns of PDB for the file: " + d + "x.pdb"},
      {"100000 atoms", [&](const std::string& n) { EX::Write_PDB_File(cubic, group_of("P 1"), hundred_thousand, n); },
       "x.pdb", "More than 99999 atoms in the cell for the file: " + d + "x.pdb"},
      {"NaN in a grid", [&](const std::string& n) { EX::Write_Grid_File(nan_grid, cubic, "t", n, "P"); }, "x.pgrid",
       "Non-finite grid values for the file: " + d + "x.pgrid"},
      {"NaN in a VTK grid",
       [&](const std::string& n) { EX::Write_VTK_Grid(nan_grid, cubic, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, n); }, "x.vts",
       "Non-finite grid values for the file: " + d + "x.vts"},
      {"Inf in a double grid", [&](const std::string& n) { EX::Write_Grid_File_DP(inf_grid_dp, cubic, "t", n, "G"); },
       "x.ggrid", "Non-finite grid values for the file: " + d + "x.ggrid"},
      {"NaN limit of a VTK region",
       [&](const std::string& n) { EX::Write_VTK_Grid(grid, cubic, 0.f, nan, 0.f, 1.f, 0.f, 1.f, n); }, "x.vts",
       "Non-finite limits of the region for the file: " + d + "x.vts"},
      {"Inf in the cell of a grid", [&](const std::string& n) { EX::Write_Grid_File(grid, bad_cell, "t", n, "P"); },
       "x.pgrid", "Non-finite cell parameters for the file: " + d + "x.pgrid"},
      {"zero extent", [&](const std::string& n) { EX::Write_Grid_File(empty, cubic, "t", n, "P"); }, "x.pgrid",
       "Grid with a zero extent for the file: " + d + "x.pgrid"},
      {"zero extent in VTK",
       [&](const std::string& n) { EX::Write_VTK_Grid(empty, cubic, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, n); }, "x.vts",
       "Grid with a zero extent for the file: " + d + "x.vts"},
      {"section beyond its storage", [&](const std::string& n) { EX::Write_Grid_File(too_short, cubic, "t", n, "P"); },
       "x.pgrid", "Grid with inconsistent sizes for the file: " + d + "x.pgrid"},
      {"zero step", [&](const std::string& n) { EX::Write_Grid_File(zero_step, cubic, "t", n, "P"); }, "x.pgrid",
       "Grid with inconsistent sizes for the file: " + d + "x.pgrid"},
      {"stride beyond the storage", [&](const std::string& n) { EX::Write_Grid_File(wrapping_step, cubic, "t", n, "P"); },
       "x.pgrid", "Grid with inconsistent sizes for the file: " + d + "x.pgrid"},
      {"section limits outside the array",
       [&](const std::string& n) { EX::Write_Grid_File(outside, cubic, "t", n, "P"); }, "x.pgrid",
       "Grid with a zero extent for the file: " + d + "x.pgrid"},
      {"VTK block over 4 GiB",
       [&](const std::string& n) { EX::Write_VTK_Grid(vtk_over_4gib, cubic, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, n); },
       "x.vts", "VTK data block over 4 GiB for the file: " + d + "x.vts"},
      {"more points than a 32-bit count",
       [&](const std::string& n) { EX::Write_Grid_File(over_32_bits, cubic, "t", n, "P"); }, "x.pgrid",
       "Grid with more points than a 32-bit count holds for the file: " + d + "x.pgrid"},
      {"missing folder", [&](const std::string&) { EX::Write_Grid_File(grid, cubic, "t", d + "no/such", "P"); },
       "no/such.pgrid", "Error opening the file: " + d + "no/such.pgrid"},
      {"missing folder, VTK",
       [&](const std::string&) { EX::Write_VTK_Grid(grid, cubic, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, d + "no/such"); },
       "no/such.vts", "Error opening the file: " + d + "no/such.vts"},
      {"bad atom refused before the open",
       [&](const std::string&) { EX::Write_PDB_File(cubic, pm3m, with_inf, d + "no/such"); },
       "no/such.pdb", "Non-finite coordinates of the atom Fe1 for the file: " + d + "no/such.pdb"},
      {"missing folder, PDB", [&](const std::string&) { EX::Write_PDB_File(cubic, pm3m, atoms_of({}), d + "no/such"); },
       "no/such.pdb", "Error opening the file: " + d + "no/such.pdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that the flag seen below was raised by this export and not by the
    // one before.
    EX::Export_Error = false;
    c.write(d + "x");
    EXPECT_TRUE(EX::Export_Error);
    EXPECT_EQ(message(), c.message);
    // A refusal must come before the target is created; even an empty file would fail here.
    EXPECT_FALSE(fs::exists(d + c.file));
  }
}

TEST_F(ModelExports, FailedWritesKeepTheEarlierFileAndAreReported) {
  // Every export sent to a full device through a link of its work file's name: the earlier file of the target's name
  // stays byte for byte and no work file is left.
  const Cell_Type cubic = cell_of({10.f, 10.f, 10.f}, {90.f, 90.f, 90.f});
  const Arr3<float> grid = golden_grid();
  Arr3<double> grid_dp(2, 2, 2, 1.0);
  struct Case {
    const char* file;
    std::function<void(const std::string&)> write;
  };
  const std::vector<Case> cases = {
      {"f.vts", [&](const std::string& n) { EX::Write_VTK_Grid(grid, cubic, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, n); }},
      {"f.pgrid", [&](const std::string& n) { EX::Write_Grid_File(grid, cubic, "t", n, "P"); }},
      {"f.ggrid", [&](const std::string& n) { EX::Write_Grid_File_DP(grid_dp, cubic, "t", n, "G"); }},
      {"f.pdb",
       [&](const std::string& n) { EX::Write_PDB_File(cubic, group_of("P m -3 m"), atoms_of({{0.f, 0.f, 0.f}}), n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The unnamed stream is closed at the end of the statement, so the earlier content is on disk
    // before the export starts.
    std::ofstream(dir_ / c.file) << "earlier";
    // On Linux /dev/full opens normally and fails every write for lack of space. The exporter
    // opens its work file, the target's name with ".part", and through the link its data go there,
    // so the failure comes while writing and not on opening.
    fs::create_symlink("/dev/full", dir_ / (std::string(c.file) + ".part"));
    c.write(path("f"));
    EXPECT_TRUE(EX::Export_Error);
    EXPECT_EQ(message(), "Error writing the file: " + path(c.file));
    // The target may be replaced only once the work file is complete, which is what keeps the
    // earlier content through a failure.
    EXPECT_EQ(bytes_of(dir_ / c.file), "earlier");
    // symlink_status looks at the link itself and not at the device behind it, so this shows that
    // the work file's name is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / (std::string(c.file) + ".part"))));
    // Written again without the fault, the file is the export and no work file is left.
    c.write(path("f"));
    // Success here also depends on the failed export having removed the link; otherwise this one
    // would be sent to the full device again.
    EXPECT_FALSE(EX::Export_Error);
    EXPECT_NE(bytes_of(dir_ / c.file), "earlier");
    EXPECT_FALSE(fs::exists(dir_ / (std::string(c.file) + ".part")));
  }
}

}  // namespace
