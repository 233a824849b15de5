// Whole runs of the calculator's geometry: NaCl's connectivity with its polyhedron and its chemistry, then a P 21/c
// molecule with its reflections, conversions, distances, angles, connectivity, planes, centroids, vector angles,
// chemistry, crystal size and Niggli cell, typed at the prompt and as a keyword file, archived under ACTA.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

class TabrixGeometryRunTest : public tabrix_test::RunTest {
 protected:
  TabrixGeometryRunTest() : RunTest("tabrix_geometry_run_", true) {}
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
};

TEST_F(TabrixGeometryRunTest, TheSessionTypedAtThePrompt) {
  tabrix_test::Run r = Tabrix({}, Session() + "xx\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/geometry", "session_nacl_organic_typed.log"));
  EXPECT_EQ(r.screen, r.log);
  Expect_Files();
}

TEST_F(TabrixGeometryRunTest, TheSessionAsAKeywordFile) {
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/geometry/session_nacl_organic.txt", work_ / "session.qvl");
  tabrix_test::Run r = Tabrix({"session"});
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/geometry", "session_nacl_organic_file.log"));
  EXPECT_EQ(r.screen, r.log);
  Expect_Files();
}

// The tokens of each data block of an archive, as the suite's CIF reader gives them.
struct Archive {
  std::vector<std::string> blocks;
  std::vector<std::vector<ORVL_Structure_Files::CIF_Token>> tokens;
  std::vector<int> first_line;
  ORVL_Structure_Files::Text_Lines lines;
  // The value after a tag of block b (outside loops).
  std::string value(std::size_t b, const std::string& tag) const {
    const std::vector<ORVL_Structure_Files::CIF_Token>& t = tokens[b];
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i].Kind == ORVL_Structure_Files::CIF_Token_Kind::Tag && t[i].Text == tag) return t[i + 1].Text;
    }
    return "<none>";
  }
  // True when block b holds these values one after the other (a row of a loop).
  bool row(std::size_t b, const std::vector<std::string>& values) const {
    const std::vector<ORVL_Structure_Files::CIF_Token>& t = tokens[b];
    for (std::size_t i = 0; i + values.size() <= t.size(); ++i) {
      bool all = true;
      for (std::size_t k = 0; k < values.size() && all; ++k) all = t[i + k].Text == values[k];
      if (all) return true;
    }
    return false;
  }
};

Archive Read_Archive(const fs::path& file) {
  Archive a;
  const std::vector<std::string> text = vxtest::ReadLines(file.string());
  a.lines = ORVL_Structure_Files::Text_Lines(static_cast<int>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) a.lines(static_cast<int>(i) + 1) = text[i];
  ORVL_Structure_Files::CIF_Token_List tokens;
  ORVL_Structure_Files::Read_CIF_Tokens(a.lines, 1, a.lines.size(), tokens);
  EXPECT_FALSE(tokens.Failed) << tokens.Message;
  for (int i = 1; i <= tokens.Count; ++i) {
    const ORVL_Structure_Files::CIF_Token& k = tokens.Tokens(i);
    if (k.Kind == ORVL_Structure_Files::CIF_Token_Kind::Block) {
      a.blocks.push_back(k.Text);
      a.tokens.emplace_back();
      a.first_line.push_back(k.Line);
    } else if (!a.tokens.empty()) {
      a.tokens.back().push_back(k);
    }
  }
  return a;
}

TEST_F(TabrixGeometryRunTest, TheArchiveReadsBackThroughTheSuitesCIFReader) {
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/geometry/session_nacl_organic.txt", work_ / "session.qvl");
  ASSERT_EQ(Tabrix({"session"}).status, 0);
  const Archive a = Read_Archive(work_ / "tabrix.cif");
  // NaCl, then the molecule (ACTA again after RESET): its cell, group and C7's connectivity, then one block per
  // carbon atom of CONN ALL_C, the last one with the chemistry.
  ASSERT_EQ(a.blocks, (std::vector<std::string>{"tabrix", "tabrix_2", "tabrix_3", "tabrix_4", "tabrix_5", "tabrix_6",
                                                "tabrix_7", "tabrix_8", "tabrix_9", "tabrix_10"}));
  EXPECT_EQ(a.value(0, "_cell_length_a"), "5.64020");
  EXPECT_EQ(a.value(0, "_space_group_IT_number"), "225");
  EXPECT_TRUE(a.row(0, {"NA1", "CL1", "2.82010", "49_444", "?"}));
  EXPECT_TRUE(a.row(0, {"NA1", "CL1", "2.82010", "145_544", "?"}));
  EXPECT_EQ(a.value(0, "_chemical_formula_sum"), "Na1 Cl1");
  EXPECT_EQ(a.value(0, "_chemical_formula_weight"), "58.44");
  EXPECT_EQ(a.value(0, "_exptl_crystal_density_diffrn"), "2.164");  // the density computed, not "?"

  EXPECT_EQ(a.value(1, "_cell_angle_beta"), "101.50000");
  EXPECT_EQ(a.value(1, "_space_group_name_H-M_alt"), "P 21/c");
  EXPECT_TRUE(a.row(1, {"C7", "O1", "1.20987", ".", "?"}));
  EXPECT_TRUE(a.row(1, {"C7", "O2", "1.34013", ".", "?"}));
  EXPECT_TRUE(a.row(1, {"O1", "C7", "O2", "120.00235"}));
  EXPECT_TRUE(a.row(2, {"C1", "N1", "1.38012", ".", "?"}));
  EXPECT_TRUE(a.row(6, {"C5", "C8", "3.18036", "3_655", "?"}));  // across the centre of symmetry
  EXPECT_TRUE(a.row(9, {"C8", "C8", "3.12452", "3_755", "?"}));
  EXPECT_EQ(a.value(9, "_chemical_formula_sum"), "C8 H9 N1 O2");
  EXPECT_EQ(a.value(9, "_chemical_formula_weight"), "151.16");
  EXPECT_EQ(a.value(9, "_exptl_crystal_density_diffrn"), "1.305");
  EXPECT_EQ(a.value(9, "_exptl_crystal_size_max"), "0.300");
  EXPECT_EQ(a.value(9, "_exptl_crystal_size_min"), "0.120");

  // The library's item readers find the cell and the formula.
  int first = a.first_line[1];
  vx::rt::FVec<float, 6> cell{};
  ORVL_Structure_Files::Read_CIF_Cell(a.lines, first, a.lines.size(), cell);
  EXPECT_FLOAT_EQ(cell(2), 10.9f);
  EXPECT_FLOAT_EQ(cell(5), 101.5f);
  first = a.first_line[9];
  int count = 0;
  vx::rt::Vec<std::string> species;
  vx::rt::Vec<float> counts;
  ORVL_Structure_Files::Read_CIF_Formula(a.lines, first, a.lines.size(), count, species, &counts);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(species(1), "C");
  EXPECT_FLOAT_EQ(counts(1), 8.f);
  EXPECT_EQ(species(4), "O");
  EXPECT_FLOAT_EQ(counts(4), 2.f);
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
