// The viewer's text maps: a .map converted into a binary map that loads back to its values, every failing text map
// said and leaving no binary map (an earlier one intact), the .asc check, and the section text of each axis (also
// against numpy's layers of the job's reference density).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "Densovue_Map.hpp"
#include "core/Densovue_Text_Maps.hpp"
#include "rt/io.hpp"
#include "programs/densovue/densovue_map_support.hpp"

namespace {

using namespace densovue_test;
namespace MP = Densovue_Map;
namespace TM = Densovue_Text_Maps;

// Each test begins with fresh state, instructions and map records in the shared session, so values
// left by an earlier test can't pass for the result of a load.
class Text_Maps : public ::testing::Test {
 protected:
  void SetUp() override {
    // The records are replaced before init_viewer_state and open_main_window run, as both work on
    // this session.
    K::test::reset();
    session().state = DS::Viewer_State{};
    session().instructions = DS::Fourier_Instructions{};
    session().map = DS::Density_Map{};
    M::init_viewer_state(session());
    M::open_main_window(session());
  }
  void TearDown() override { K::test::reset(); }
};

// Runs the reader the way the viewer does, through the session's fields. The flag is cleared
// first, so a flag set afterwards belongs to this read and not to an earlier one. Kind 3 is used
// here for a .map and kind 2 for an .asc; both take their name from text_map_file.
void load(const std::string& name, int kind) {
  session().state.error_flag = false;
  session().state.input_kind = kind;
  session().state.text_map_file = name;
  Densovue_Files::read_map_file(session());
}

// The fixed seed gives the same values on every run of a build, and the range from -1.5 to 9 puts
// both signs into the map.
std::vector<float> random_values(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-1.5f, 9.0f);
  std::vector<float> v(n);
  for (float& x : v) x = d(gen);
  return v;
}

TEST_F(Text_Maps, ATextMapConvertsIntoABinaryMapThatLoadsBackItsValues) {
  Scratch s("tmap_good");
  // 12000 values; the third axis differs from the other two, so a mix-up of z with x or y shows in
  // the grid and in the steps.
  const std::vector<float> values = random_values(20 * 20 * 30, 4);
  write_text(s.job("cubic.map"), text_map("converted cubic map", 20, 20, 30, values));
  session().instructions.n_peaks_wanted = 5;  // not the converted file's business
  session().instructions.s_max = 0.75f;
  load("cubic.map", 3);
  ASSERT_FALSE(session().state.error_flag) << K::test::last_box().text;
  ASSERT_TRUE(fs::exists(s.job("cubic.bin")));
  EXPECT_FALSE(fs::exists(s.job("cubic.bin.part")));
  EXPECT_EQ(session().instructions.grid, (std::array<int, 3>{20, 20, 30}));
  ASSERT_EQ(session().map.rho.size(), values.size());
  // A comparison bit for bit is possible because text_map prints nine significant digits, which
  // are enough to give back the same float.
  EXPECT_EQ(std::memcmp(session().map.rho.data(), values.data(), values.size() * 4), 0);
  EXPECT_EQ(session().instructions.title, "converted cubic map");
  EXPECT_EQ(session().instructions.map_kind, 1);
  EXPECT_EQ(session().instructions.f000_term, 0.0f);
  EXPECT_EQ(session().instructions.scale, 1.0f);
  // The text map carries no s_max, so the value set before the load has to survive it, unlike the
  // title and the grid.
  EXPECT_EQ(session().instructions.s_max, 0.75f);
  EXPECT_EQ(session().instructions.atoms.Atom_Count, 2);
  EXPECT_FLOAT_EQ(session().instructions.cell.Lengths(1), 4.0f);
  EXPECT_EQ(session().state.input_file, "");
  EXPECT_EQ(session().state.reflection_file, "");
  EXPECT_EQ(session().state.binary_file, "cubic.bin");
  // The file itself: no peaks in it (so nothing after the density), whole-cell limits, steps of 1/n.
  const std::string bytes = text_of(s.job("cubic.bin"));
  // The offsets are counted back from the end of the file, with 2 atoms and no peak atoms. Bytes
  // after the density would shift groups 5 to 10 and make the checks below fail.
  const Group_Starts g = group_starts(bytes, 2, 20, 20, 30, 0);
  // The last integer of group 7, which is 28 bytes long; the 5 peaks wanted above must not appear
  // here.
  EXPECT_EQ(int_at(bytes, g.at[7] + 24), 0);
  EXPECT_EQ(bytes.substr(80, 5), "04.06");
  EXPECT_EQ(bytes.substr(g.at[6], 150), std::string(150, ' '));
  EXPECT_EQ(bytes.substr(g.at[6] + 300, 150), std::string(150, ' '));
  // Group 8 holds the limits as pairs: lower ones at 20, 28 and 36, upper ones at 24, 32 and 40.
  // The three steps follow at 44, 48 and 52.
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(float_at(bytes, g.at[8] + 20 + 8u * a), 0.0f);
    EXPECT_EQ(float_at(bytes, g.at[8] + 24 + 8u * a), 1.0f);
  }
  EXPECT_EQ(float_at(bytes, g.at[8] + 44), 1.0f / 20.0f);
  EXPECT_EQ(float_at(bytes, g.at[8] + 52), 1.0f / 30.0f);
  // The statistics of the values; the extended grid its periodic copy.
  float hi = -1e30f;
  for (float v : values) hi = std::max(hi, v);
  EXPECT_EQ(float_at(bytes, g.at[8] + 16), hi);
  // Node 21 of 20 and node 31 of 30 are one period beyond node 1.
  EXPECT_EQ(session().map.rho_ext(21, 1, 31), session().map.rho(1, 1, 1));
}

TEST_F(Text_Maps, FailingTextMapsAreSaidAndWriteNoBinaryMap) {
  Scratch s("tmap_bad");
  const std::string good = text_map("t", 2, 2, 2, std::vector<float>(8, 1.0f));
  // Replaces the first occurrence only. The check on the position catches a case whose search text
  // no longer matches what text_map writes, which would otherwise test nothing.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const size_t p = t.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    return t.replace(p, from.size(), to);
  };
  // The search includes the three blanks before GRID, so the cut drops the whole line. Those
  // blanks are accepted before GRID, while a single one before DENSITY_MAP is a failure below.
  const size_t grid_at = good.find("   GRID");
  struct Case {
    const char* what;
    std::string text;
    std::string_view box;
  };
  // Each case changes one thing in a file that is otherwise complete. The huge grid has 4096^3 =
  // 2^36 nodes, a product that would wrap to 0 in 32 bits; its three counts are valid, so the
  // message is about the data and not the grid.
  const std::vector<Case> cases = {
      {"grid of zero", with("GRID 2 2 2", "GRID 0 2 2"), TM::Grid_Failed},
      {"negative grid", with("GRID 2 2 2", "GRID 2 -2 2"), TM::Grid_Failed},
      {"lower-case grid", with("GRID 2 2 2", "grid 2 2 2"), TM::Grid_Missing},
      {"keyword behind a blank", with("\nDENSITY_MAP", "\n DENSITY_MAP"), TM::Density_Keyword_Missing},
      {"text among the values", with("DENSITY_MAP\n 1", "DENSITY_MAP\n 1 1.0e0x"), TM::Data_Failed},
      {"fewer values", good.substr(0, good.rfind(" 1")), TM::Data_Failed},
      {"end before GRID", good.substr(0, grid_at), TM::Grid_Missing},
      {"end after GRID", good.substr(0, good.find("DENSITY_MAP")), TM::Grid_Failed},
      {"eight integers", with("0 1 0 1 0 1", "0 1 0 1 0"), TM::Grid_Failed},
      {"a huge grid", with("GRID 2 2 2", "GRID 4096 4096 4096"), TM::Data_Failed},
  };
  // Written once before the loop: keep.map converts to keep.bin, so these bytes must outlast all
  // the cases.
  write_text(s.job("keep.bin"), "earlier map");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(s.job("keep.map"), c.text);
    load("keep.map", 3);
    // Neighbouring cases may expect the same message, so the flag is what shows that this load
    // failed too.
    EXPECT_TRUE(session().state.error_flag);
    EXPECT_EQ(K::test::last_box().text, c.box);
    EXPECT_EQ(text_of(s.job("keep.bin")), "earlier map");
    EXPECT_FALSE(fs::exists(s.job("keep.bin.part")));
  }
  // A file whose structure does not read: the library's message, nothing converted.
  write_text(s.job("nocell.map"), "x\ny\nGRID 1 1 1 0 0 0 0 0 0\nDENSITY_MAP\n1\n");
  load("nocell.map", 3);
  EXPECT_TRUE(session().state.error_flag);
  EXPECT_FALSE(K::test::last_box().text.empty());
  EXPECT_FALSE(fs::exists(s.job("nocell.bin")));
  // A text map that does not open.
  load("none.map", 3);
  EXPECT_TRUE(session().state.error_flag);
  EXPECT_FALSE(fs::exists(s.job("none.bin")));
}

TEST_F(Text_Maps, AnAscInputLoadsTheBinaryMapOfItsName) {
  Scratch s("tmap_asc");
  load("none.asc", 2);
  EXPECT_EQ(K::test::last_box().text, TM::Ascii_Open_Failed);
  write_text(s.job("sec.asc"), "x\n");
  load("sec.asc", 2);
  EXPECT_EQ(K::test::last_box().text, MP::Open_Failed);
  // make_map returns an empty string when fourier leaves no map. The code "sec" names the result
  // sec.bin, the file the previous load lacked.
  ASSERT_FALSE(make_map(s, "cubic", "sec").empty());
  load("sec.asc", 2);
  EXPECT_FALSE(session().state.error_flag) << K::test::last_box().text;
  EXPECT_EQ(session().instructions.grid[0], 16);
}

TEST_F(Text_Maps, SectionTextListsTheLayerOfEachAxis) {
  Scratch s("tmap_section");
  ASSERT_FALSE(make_map(s, "monoclinic", "job").empty());
  session().state.input_kind = 1;
  session().state.binary_file = "job.bin";
  Densovue_Files::read_map_file(session());
  ASSERT_FALSE(session().state.error_flag);
  const auto n = session().instructions.grid;
  const vx::rt::Arr3<float>& e = session().map.rho_ext;
  // The counts are one more than the grid's, since the extended density repeats the first node at
  // the far end.
  struct Case {
    int axis;
    int outer, inner;  // node counts of the outer and inner loop
  };
  // The same layers as numpy takes them from the extended cctbx density of the job (a line each: the two
  // coordinates and the value), and the largest magnitude of that density for the tolerance.
  std::map<int, std::vector<std::array<double, 3>>> numpy_layers;
  {
    std::istringstream ref(text_of(std::string(VX_TEST_DATA_DIR) + "/programs/densovue/monoclinic_sections.ref"));
    int axis = 0, lines = 0;
    for (std::string line; std::getline(ref, line);) {
      std::array<double, 3> v{};
      if (line.empty() || line[0] == '!') continue;
      // An axis line names the section to which the number lines after it belong.
      if (std::sscanf(line.c_str(), "axis %d lines %d", &axis, &lines) == 2) continue;
      ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]), 3) << line;
      numpy_layers[axis].push_back(v);
    }
  }
  float biggest = 0.0f;
  for (size_t i = 0; i < session().map.rho.size(); ++i) biggest = std::max(biggest, std::fabs(session().map.rho.data()[i]));
  for (const Case& c : {Case{1, n[0] + 1, n[1] + 1}, Case{2, n[1] + 1, n[2] + 1}, Case{3, n[2] + 1, n[0] + 1}}) {
    SCOPED_TRACE(c.axis);
    const std::vector<std::array<double, 3>>& expected = numpy_layers[c.axis];
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.outer) * c.inner);
    session().display.section_axis = c.axis;
    // One layer for each of x, y and z, all different: axis 1 fixes z at 5, axis 2 fixes x at 3
    // and axis 3 fixes y at 4.
    session().display.section_layer = {3, 4, 5};
    session().display.section_origin = {0.0f, 0.0f, 0.0f};
    // With n + 1 nodes the step is 1/n, so the last node prints as 1.0000.
    session().display.section_step = {1.0f / static_cast<float>(c.outer - 1), 1.0f / static_cast<float>(c.inner - 1), 0.1f};
    session().state.text_map_file = s.job("section.asc");
    TM::write_section_text_file(session());
    ASSERT_FALSE(session().state.error_flag);
    std::istringstream in(text_of(s.job("section.asc")));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, vx::rt::fit("monoclinic job for the viewer", 80));
    std::getline(in, line);
    EXPECT_EQ(line, "CELL      5.20000     6.10000     7.30000    90.00000   104.50000    90.00000");
    int count = 0;
    while (std::getline(in, line)) {
      ASSERT_EQ(line.size(), 38u) << line;
      const int i = count / c.inner + 1, j = count % c.inner + 1;
      const float value = c.axis == 1 ? e(i, j, 5) : c.axis == 2 ? e(3, i, j) : e(j, 4, i);
      EXPECT_EQ(line, vx::rt::sformat("(2f10.4,3x,f15.3)", (i - 1) * session().display.section_step[0],
                                      (j - 1) * session().display.section_step[1], value));
      // Within the printed digits (and fourier's density within 1e-5 of the largest value of cctbx's).
      double u = 0.0, v = 0.0, w = 0.0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%10lf%10lf%lf", &u, &v, &w), 3) << line;
      const std::array<double, 3>& want = expected[static_cast<size_t>(count)];
      // Half of the last printed digit, 0.00005, and a little over.
      EXPECT_NEAR(u, want[0], 5.01e-5) << line;
      EXPECT_NEAR(v, want[1], 5.01e-5) << line;
      EXPECT_NEAR(w, want[2], 5.01e-4 + 1e-5 * static_cast<double>(biggest)) << line;
      ++count;
    }
    // Catches a file that ends early, which the loop alone would accept.
    EXPECT_EQ(count, c.outer * c.inner);
  }
  // Another axis: the two header lines alone; a file that cannot be made: its message.
  session().display.section_axis = 4;
  TM::write_section_text_file(session());
  // The file still held the axis 3 section, so two lines also show that it was written anew.
  const std::string headers = text_of(s.job("section.asc"));
  EXPECT_EQ(std::count(headers.begin(), headers.end(), '\n'), 2);
  session().state.text_map_file = s.job("no/such/folder.asc");
  EXPECT_EQ(TM::write_section_text_file(session()).message, TM::Ascii_Open_Failed);
  EXPECT_TRUE(session().state.error_flag);
}

}  // namespace
