// The viewer's map loading: binary maps written by the built fourier read back whole, damaged copies refused group by
// group with the loaded map kept, the extended grid against a periodic trilinear reference and scipy's resampling of the
// monoclinic map, and the kept menu states.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "Densovue_Map.hpp"
#include "programs/densovue/densovue_map_support.hpp"

namespace {

using namespace densovue_test;
namespace MP = Densovue_Map;

// Tests on this fixture share one global session with all the others, so each starts from empty
// state, instructions and map. A grid left by an earlier test could otherwise pass for the one
// just loaded.
class Map_Load : public ::testing::Test {
 protected:
  void SetUp() override {
    K::test::reset();
    // The session structures are replaced before init_viewer_state and open_main_window run, so
    // whatever those two set up is still there when the test body starts.
    session().state = DS::Viewer_State{};
    session().instructions = DS::Fourier_Instructions{};
    session().map = DS::Density_Map{};
    M::init_viewer_state(session());
    M::open_main_window(session());
  }
  void TearDown() override { K::test::reset(); }
};

// Loads through the same entry point for all input kinds: the kind decides which name field is
// filled, and the other two keep what they held. The error flag is cleared first, so a flag found
// afterwards belongs to this load and not to an earlier refusal.
void load(const std::string& name, int kind) {
  session().state.error_flag = false;
  session().state.input_kind = kind;
  if (kind == 1) session().state.binary_file = name;
  else if (kind == 0) session().state.input_file = name;
  else session().state.text_map_file = name;
  Densovue_Files::read_map_file(session());
}

TEST_F(Map_Load, FourierMapsReadBackAsWritten) {
  Scratch s("map_read");
  // The x and y counts are compared exactly but nz is only a lower bound, because fourier may
  // enlarge that axis. Everything after the grid check therefore uses the loaded counts, not
  // these.
  struct Case {
    const char* fixture;
    int nx, ny, nz, atoms;
    float beta;
    const char* group;
  };
  for (const Case& c : {Case{"cubic", 16, 16, 16, 2, 90.0f, "P m -3 m"}, Case{"monoclinic", 16, 16, 20, 3, 104.5f, "P 1 21/c 1"}}) {
    SCOPED_TRACE(c.fixture);
    const std::string bytes = make_map(s, c.fixture, c.fixture);
    ASSERT_FALSE(bytes.empty());
    // Cleared between the two fixtures so that a cell, title or atom list of the cubic job cannot
    // satisfy the checks of the monoclinic one.
    session().instructions = DS::Fourier_Instructions{};
    load(s.job(std::string(c.fixture) + ".bin"), 1);
    ASSERT_FALSE(session().state.error_flag) << K::test::last_box().text;
    // The grid fourier settled on (it may grow the asked one for its transform), as group 8 holds it.
    const auto& n = session().instructions.grid;
    // Where a group starts depends on how many atoms and grid values precede it, so the offsets
    // can only be worked out once the counts are known. The last argument is the number of atoms
    // in the peak list, zero here as no peak search was asked for.
    const Group_Starts g = group_starts(bytes, c.atoms, n[0], n[1], n[2], 0);
    EXPECT_EQ(n[0], c.nx);
    EXPECT_EQ(n[1], c.ny);
    EXPECT_GE(n[2], c.nz);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(int_at(bytes, g.at[8] + 4u * a), n[a]);
    EXPECT_EQ(session().instructions.title, std::string(c.fixture) + " job for the viewer");
    EXPECT_EQ(session().map.release_text, "04.06");
    EXPECT_FLOAT_EQ(session().instructions.cell.Angles(2), c.beta);
    // The symbol is a fixed-width text, so its padding has to go before it can equal a plain
    // literal.
    EXPECT_EQ(vx::rt::trim(session().instructions.space_group.HM_Symbol.view()), c.group);
    EXPECT_EQ(session().instructions.atoms.Atom_Count, c.atoms);
    // The load was given the name with its folder, yet the state must end up with the bare file
    // name.
    EXPECT_EQ(session().state.binary_file, std::string(c.fixture) + ".bin");
    EXPECT_EQ(session().state.reflection_file, std::string(c.fixture) + ".fou");
    // Exact comparison is right here: mean and sigma must be the two floats stored at the start of
    // group 9, not values recomputed from the density, which could differ in the last bits.
    EXPECT_EQ(session().map.rho_mean, float_at(bytes, g.at[9]));
    EXPECT_EQ(session().map.rho_sigma, float_at(bytes, g.at[9] + 4));
    for (int a = 0; a < 3; ++a) {
      // Limits of 0 to 1 on each axis mean the whole cell, the case in which extending the grid
      // copies values instead of interpolating them.
      EXPECT_EQ(session().map.map_limits[a][0], 0.0f);
      EXPECT_EQ(session().map.map_limits[a][1], 1.0f);
    }
    // The density word for word; the extended grid its periodic copy; the bounds those of the extended grid.
    const vx::rt::Arr3<float>& rho = session().map.rho;
    const int nx = n[0], ny = n[1], nz = n[2];
    // The size must be confirmed before the memory comparison, which reads four bytes per value
    // from both sides: a 16 x 16 x 16 grid is 4096 values, or 16384 bytes.
    ASSERT_EQ(rho.size(), static_cast<size_t>(nx) * ny * nz);
    EXPECT_EQ(std::memcmp(rho.data(), bytes.data() + g.at[10], rho.size() * 4), 0);
    // The density cctbx's fft_map makes of the same reflections on the same grid.
    std::istringstream ref(text_of(std::string(VX_TEST_DATA_DIR) + "/programs/densovue/" + c.fixture + ".rho"));
    std::string banner;
    std::getline(ref, banner);
    int rx = 0, ry = 0, rz = 0;
    ref >> rx >> ry >> rz;
    EXPECT_EQ((std::array<int, 3>{rx, ry, rz}), n);
    std::vector<double> expected;
    double largest = 0.0;
    // Reads until extraction fails at the end of the text, so the number of values is not assumed
    // but compared with the loaded grid afterwards. The largest magnitude is kept as the scale for
    // the tolerance.
    for (double v; ref >> v;) expected.push_back(v), largest = std::max(largest, std::fabs(v));
    ASSERT_EQ(expected.size(), rho.size());
    double worst = 0.0;
    // Only the worst deviation is tested, which gives one failure instead of thousands. It is
    // measured against the largest density, so the bound means the same for maps of different
    // strength.
    for (size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::fabs(static_cast<double>(rho.data()[i]) - expected[i]));
    EXPECT_LE(worst, 1e-5 * largest);
    const vx::rt::Arr3<float>& ext = session().map.rho_ext;
    ASSERT_EQ(ext.extent(1), nx + 1);
    float lo = 1e30f, hi = -1e30f;
    for (int k = 1; k <= nz + 1; ++k)
      for (int j = 1; j <= ny + 1; ++j)
        for (int i = 1; i <= nx + 1; ++i) {
          const float v = ext(i, j, k);
          // The extra node on each axis repeats the first one. With nx = ny = nz = 16, ext(17, 3,
          // 17) must equal rho(1, 3, 1), bit for bit, since nothing is interpolated.
          ASSERT_EQ(v, rho(i > nx ? 1 : i, j > ny ? 1 : j, k > nz ? 1 : k));
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
    EXPECT_EQ(session().map.rho_min, lo);
    EXPECT_EQ(session().map.rho_max, hi);
    // Only beta differs from 90 in the monoclinic cell: the sections perpendicular to b alone are oblique.
    EXPECT_EQ(session().display.oblique_axes, (std::array<bool, 3>{false, false, c.beta != 90.0f}));
  }
}

TEST_F(Map_Load, MenuStatesAfterALoadByInputKind) {
  Scratch s("map_menus");
  ASSERT_FALSE(make_map(s, "cubic", "job").empty());
  for (int kind : {1, 0}) {
    SCOPED_TRACE(kind);
    // For the binary map all six commands start disabled, so each must be switched on by the load.
    // For the input file they start enabled, so 40005 must be switched off while the other five
    // must stay on.
    for (int c : {40005, 40022, 40021, 40011, 40027, 40028}) K::WMenuSetState(c, K::ItemEnabled, kind == 1 ? 0 : 1);
    load(kind == 1 ? s.job("job.bin") : "job.inp", kind);
    ASSERT_FALSE(session().state.error_flag) << K::test::last_box().text;
    EXPECT_EQ(K::WMenuGetState(40005, K::ItemEnabled), kind == 1 ? 1 : 0);
    for (int c : {40022, 40021, 40011, 40027, 40028}) EXPECT_EQ(K::WMenuGetState(c, K::ItemEnabled), 1) << c;
  }
  // A file that does not open: its message, and the menus as they were.
  for (int c : {40005, 40022}) K::WMenuSetState(c, K::ItemEnabled, 0);
  // No file of this name was written. Both commands checked below were just disabled, and a
  // successful binary load would enable them, so finding them still at 0 shows that the failed
  // open did not touch the menus.
  load(s.job("none.bin"), 1);
  EXPECT_TRUE(session().state.error_flag);
  EXPECT_EQ(K::test::last_box().text, MP::Open_Failed);
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_EQ(K::WMenuGetState(40005, K::ItemEnabled), 0);
  EXPECT_EQ(K::WMenuGetState(40022, K::ItemEnabled), 0);
}

TEST_F(Map_Load, APeakSearchReplacesTheAtomsByThePeakList) {
  Scratch s("map_peaks");
  const std::string bytes = make_map(s, "monoclinic", "job", 3);
  ASSERT_FALSE(bytes.empty());
  load(s.job("job.bin"), 1);
  ASSERT_FALSE(session().state.error_flag) << K::test::last_box().text;
  EXPECT_EQ(session().instructions.n_peaks_wanted, 3);
  const ORVL_Atoms::Atom_List& atoms = session().instructions.atoms;
  // The list of group 11 is the last record of the file: its count and its last atom's label end the bytes.
  const size_t start = bytes.size() - 4 - 599u * static_cast<size_t>(atoms.Atom_Count);
  EXPECT_EQ(int_at(bytes, start), atoms.Atom_Count);
  // The last atom is addressed by the count itself in a list numbered from 1, so an empty list
  // must stop the test here.
  ASSERT_GE(atoms.Atom_Count, 1);
  // The final 599 bytes are the last atom's record, which opens with its 20-character label. The
  // padding is compared too.
  EXPECT_EQ(std::string(atoms.Atoms(atoms.Atom_Count).Label.view()), bytes.substr(bytes.size() - 599, 20));
}

TEST_F(Map_Load, DamagedFilesAreRefusedGroupByGroupAndTheLoadedMapStays) {
  Scratch s("map_damage");
  const std::string good = make_map(s, "monoclinic", "good", 3);
  ASSERT_FALSE(good.empty());
  load(s.job("good.bin"), 1);
  ASSERT_FALSE(session().state.error_flag);
  const int peak_atoms = session().instructions.atoms.Atom_Count;
  // This is a reference into the session, not a copy. It can still be used below to build expected
  // messages because refused loads must leave the grid alone; kept_grid is the independent copy
  // that proves they do.
  const auto& n = session().instructions.grid;
  // The two atom counts differ in role: 3 is the job's own list in group 5, while peak_atoms is
  // the length of the peak list in group 11, which has replaced it in the session by now.
  const Group_Starts g = group_starts(good, 3, n[0], n[1], n[2], peak_atoms);
  // Reading back two known values proves the offsets before any bytes are cut or overwritten
  // through them. With a wrong offset the damage would land in another group and the expected
  // messages would make no sense.
  ASSERT_EQ(int_at(good, g.at[5]), 3);
  ASSERT_EQ(int_at(good, g.at[8]), n[0]);
  const std::vector<float> kept(session().map.rho.data(), session().map.rho.data() + session().map.rho.size());
  const std::array<int, 3> kept_grid = session().instructions.grid;

  // Compares the session with copies taken after the good load. The size assertion comes before
  // the memory comparison because a refused load that had shrunk the density would otherwise make
  // it read past the end.
  auto loaded_map_intact = [&] {
    EXPECT_EQ(session().instructions.grid, kept_grid);
    ASSERT_EQ(session().map.rho.size(), kept.size());
    EXPECT_EQ(std::memcmp(session().map.rho.data(), kept.data(), kept.size() * 4), 0);
    EXPECT_EQ(session().map.rho_ext.extent(1), kept_grid[0] + 1);
  };
  // Cut inside each group: its own message. A cut inside the density leaves a grid whose values
  // the rest of the file cannot hold, which group 8 refuses before anything is made for it.
  for (int group = 1; group <= 11; ++group) {
    SCOPED_TRACE(group);
    const int said = group == 10 ? 8 : group;
    // Two bytes past the start leaves all earlier groups whole and the chosen one begun but
    // incomplete, so the message can only come from that group.
    write_text(s.job("cut.bin"), good.substr(0, g.at[group] + 2));
    // The number of boxes shown so far is noted so that exactly one new box can be required: a
    // refusal must not be followed by further messages from later groups.
    const size_t shown = K::test::boxes().size();
    load(s.job("cut.bin"), 1);
    EXPECT_TRUE(session().state.error_flag);
    if (group == 10) {
      ASSERT_EQ(K::test::boxes().size(), shown + 1);
      // Searching backwards from position 0 is a test for a prefix, since the message goes on
      // after the part compared. The message table counts from 0, so group 8 is element 7.
      EXPECT_EQ(K::test::last_box().text.rfind(std::string(MP::Group_Messages[7]) + ": " + s.job("cut.bin") +
                                                   " gives the grid " + std::to_string(n[0]) + " x ",
                                               0),
                0u)
          << K::test::last_box().text;
    } else {
      ASSERT_EQ(K::test::boxes().size(), shown + 1);
      EXPECT_EQ(K::test::last_box().text, MP::Group_Messages[static_cast<size_t>(said - 1)]);
    }
    // Group 11 follows the density, so a cut there makes no promise about the old map. The checks
    // after this loop still hold, because that file carries the same grid and density as the good
    // one.
    if (group <= 10) loaded_map_intact();
  }
  // An empty file: the title's message.
  write_text(s.job("empty.bin"), "");
  load(s.job("empty.bin"), 1);
  EXPECT_EQ(K::test::last_box().text, MP::Group_Messages[0]);
  loaded_map_intact();

  // Grids that no file of this size holds, or none at all: refused at group 8, nothing made for them.
  struct Grid_Case {
    int nx, ny, nz;
  };
  // Zero has to be refused for itself, as no values would fit in any file. 4096 cubed is 2 to the
  // power 36, which becomes 0 in 32-bit arithmetic, so the size check needs wider numbers. The
  // last case is one section more than the real grid.
  for (const Grid_Case& c : {Grid_Case{0, 64, 64}, Grid_Case{-1, 64, 64}, Grid_Case{4096, 4096, 4096},
                             Grid_Case{n[0], n[1], n[2] + 1}}) {
    SCOPED_TRACE(c.nx);
    // Only 100 bytes of density are left, room for 25 floats, while groups 1 to 9 stay whole so
    // that reading does reach the grid check.
    std::string bad = good.substr(0, g.at[10] + 100);
    put_int(bad, g.at[8], c.nx);
    put_int(bad, g.at[8] + 4, c.ny);
    put_int(bad, g.at[8] + 8, c.nz);
    write_text(s.job("grid.bin"), bad);
    load(s.job("grid.bin"), 1);
    EXPECT_TRUE(session().state.error_flag);
    // The refusal names the file and the grid it gives.
    const std::string grid = std::to_string(c.nx) + " x " + std::to_string(c.ny) + " x " + std::to_string(c.nz);
    EXPECT_EQ(K::test::last_box().text.rfind(std::string(MP::Group_Messages[7]) + ": " + s.job("grid.bin") +
                                                 " gives the grid " + grid,
                                             0),
              0u)
        << K::test::last_box().text;
    loaded_map_intact();
  }
  // An atom count that the file cannot hold, or a negative one: the atoms' message.
  for (int count : {-1, 1000000, 2147483647}) {
    std::string bad = good;
    // Group 5 opens with its atom count. The values cover a negative count, one whose records
    // exceed the file, and the largest 32-bit integer, for which a byte size computed in 32 bits
    // would overflow.
    put_int(bad, g.at[5], count);
    write_text(s.job("atoms.bin"), bad);
    load(s.job("atoms.bin"), 1);
    EXPECT_EQ(K::test::last_box().text.rfind(std::string(MP::Group_Messages[4]) + ": " + s.job("atoms.bin") +
                                                 " gives " + std::to_string(count) + " atoms",
                                             0),
              0u)
        << K::test::last_box().text;
    loaded_map_intact();
  }
  // Another version text loads; without a peak search the bytes after the density are never read.
  std::string other = good;
  // The release text sits at bytes 80 to 84, and the replacement has the same length, so no later
  // group moves and the offsets in g stay valid.
  other.replace(80, 5, "99.99");
  // The integer 24 bytes into group 7 is the number of peaks wanted. Set to 0, it makes the loader
  // stop after the density, so neither the old peak list nor the junk added next may cause a
  // message.
  put_int(other, g.at[7] + 24, 0);
  other += std::string(37, '\x7f');
  write_text(s.job("other.bin"), other);
  const size_t shown = K::test::boxes().size();
  load(s.job("other.bin"), 1);
  EXPECT_FALSE(session().state.error_flag);
  EXPECT_EQ(K::test::boxes().size(), shown);
  EXPECT_EQ(session().map.release_text, "99.99");
  EXPECT_EQ(session().instructions.atoms.Atom_Count, 3);
}

// A map of random values on a grid of its own, placed as a load leaves it.
void random_map(int nx, int ny, int nz, unsigned seed) {
  std::mt19937 gen(seed);
  // The range has both signs, so minimum and maximum are both tested, and its upper end of 5 is
  // the scale used for the tolerance later. The fixed seed gives the same engine sequence in each
  // run.
  std::uniform_real_distribution<float> d(-2.0f, 5.0f);
  session().map.rho.allocate(nx, ny, nz);
  for (size_t i = 0; i < session().map.rho.size(); ++i) session().map.rho.data()[i] = d(gen);
  session().instructions.grid = {nx, ny, nz};
  // The extended grid has one node more per axis and is sized here because no load runs in these
  // tests to do it.
  session().map.rho_ext.allocate(nx + 1, ny + 1, nz + 1);
}

TEST(Extend_Density_Grid, CopiesTheWholeCellAndResamplesAnyOtherBoxPeriodically) {
  struct Case {
    float lo, hi;
    bool copy;
  };
  // Three different counts, so that swapped axes cannot go unnoticed.
  const int nx = 12, ny = 10, nz = 8;
  random_map(nx, ny, nz, 7);
  ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, session().instructions.cell);
  // The second box misses the whole cell by less than a small tolerance and must still be copied
  // exactly. The last is also one cell long but starts at -0.3, between nodes (-0.3 x 12 = -3.6),
  // so its length alone must not select the copy.
  for (const Case& c : {Case{0.0f, 1.0f, true}, Case{-1e-5f, 1.00005f, true}, Case{0.0f, 0.5f, false},
                        Case{-0.3f, 0.7f, false}}) {
    SCOPED_TRACE(c.lo);
    const int n[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
      session().map.map_limits[a] = {c.lo, c.hi};
      // The step divides the box into n intervals, giving n + 1 nodes with both ends included: 0
      // to 0.5 over 12 intervals steps by 0.041667, and node 13 lies at 0.5.
      session().map.grid_step[a] = (c.hi - c.lo) / static_cast<float>(n[a]);
    }
    // The oblique flags are only switched on by extend_density_grid, never off, so they have to be
    // cleared before each run.
    session().display = DS::Display_State{};
    MP::extend_density_grid(session());
    const vx::rt::Arr3<float>& rho = session().map.rho;
    const vx::rt::Arr3<float>& ext = session().map.rho_ext;
    float lo = 1e30f, hi = -1e30f;
    double worst = 0.0;
    for (int k = 1; k <= nz + 1; ++k)
      for (int j = 1; j <= ny + 1; ++j)
        for (int i = 1; i <= nx + 1; ++i) {
          lo = std::min(lo, ext(i, j, k));
          hi = std::max(hi, ext(i, j, k));
          if (c.copy) {
            ASSERT_EQ(ext(i, j, k), rho(i > nx ? 1 : i, j > ny ? 1 : j, k > nz ? 1 : k));
          } else {
            // Node i lies i - 1 steps from the lower limit. In the box from -0.3 to 0.7, node 1 is
            // at -0.3 and node 13 at 0.7, the same point one period apart, so the reference has to
            // wrap coordinates outside 0 to 1.
            const double x = static_cast<double>(c.lo) + (i - 1) * static_cast<double>(session().map.grid_step[0]);
            const double y = static_cast<double>(c.lo) + (j - 1) * static_cast<double>(session().map.grid_step[1]);
            const double z = static_cast<double>(c.lo) + (k - 1) * static_cast<double>(session().map.grid_step[2]);
            worst = std::max(worst, std::fabs(static_cast<double>(ext(i, j, k)) - wrapped_trilinear(rho, x, y, z)));
          }
        }
    EXPECT_LE(worst, 1e-5 * 5.0);
    EXPECT_EQ(session().map.rho_min, lo);
    EXPECT_EQ(session().map.rho_max, hi);
    EXPECT_EQ(session().display.oblique_axes, (std::array<bool, 3>{}));
  }
  // Each angle sets its own section's flag; one already set stays.
  struct Angles {
    float al, be, ga;
    std::array<bool, 3> flags;
  };
  // The flags are not in the order of the angles: gamma sets element 0, alpha element 1 and beta
  // element 2. An angle of 90.00005 is close enough to count as right.
  for (const Angles& a : {Angles{90.0f, 95.0f, 90.0f, {false, false, true}}, Angles{80.0f, 90.0f, 90.0f, {false, true, false}},
                          Angles{90.0f, 90.0f, 120.0f, {true, false, false}}, Angles{90.00005f, 90.0f, 90.0f, {}}}) {
    ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 6.0f, 7.0f}, {a.al, a.be, a.ga}, session().instructions.cell);
    session().display = DS::Display_State{};
    MP::extend_density_grid(session());
    EXPECT_EQ(session().display.oblique_axes, a.flags);
  }
  // The cell is still the nearly right-angled one of the last case, which sets no flag, so a true
  // value afterwards can only be the one placed here.
  session().display.oblique_axes = {true, false, false};
  MP::extend_density_grid(session());
  EXPECT_TRUE(session().display.oblique_axes[0]);
}

// The lines of a generated reference of the fixture folder, its banner left out.
std::vector<std::string> reference_lines(const std::string& name) {
  std::istringstream in(text_of(std::string(VX_TEST_DATA_DIR) + "/programs/densovue/" + name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '!') lines.push_back(line);
  return lines;
}

TEST(Extend_Density_Grid, ResamplesTheMonoclinicMapAsScipyDoes) {
  // The cctbx density of the monoclinic job, and the nodes scipy's periodic trilinear resampling gives for two boxes.
  const std::vector<std::string> map = reference_lines("monoclinic.rho");
  int nx = 0, ny = 0, nz = 0;
  ASSERT_EQ(std::sscanf(map[0].c_str(), "%d %d %d", &nx, &ny, &nz), 3);
  // One line with the three counts, then one line per value. The check protects the indexing by i
  // + 1 below.
  ASSERT_EQ(map.size(), 1u + static_cast<size_t>(nx) * ny * nz);
  session().map.rho.allocate(nx, ny, nz);
  float biggest = 0.0f;
  for (size_t i = 0; i < session().map.rho.size(); ++i) {
    session().map.rho.data()[i] = std::stof(map[i + 1]);
    biggest = std::max(biggest, std::fabs(session().map.rho.data()[i]));
  }
  session().instructions.grid = {nx, ny, nz};
  ORVL_Cell_Metrics::Set_Cell_Metrics({5.2f, 6.1f, 7.3f}, {90.0f, 104.5f, 90.0f}, session().instructions.cell);
  const std::vector<std::string> ref = reference_lines("monoclinic_extend.ref");
  const size_t nodes = static_cast<size_t>(nx + 1) * (ny + 1) * (nz + 1);
  int boxes = 0;
  for (size_t at = 0; at < ref.size(); at += nodes + 1, ++boxes) {
    float lo = 0.0f, hi = 0.0f;
    int ex = 0, ey = 0, ez = 0;
    ASSERT_EQ(std::sscanf(ref[at].c_str(), "limits %f %f nodes %d %d %d", &lo, &hi, &ex, &ey, &ez), 5) << ref[at];
    ASSERT_EQ((std::array<int, 3>{ex, ey, ez}), (std::array<int, 3>{nx + 1, ny + 1, nz + 1}));
    // The block's last node is at index at + nodes, which must exist before the loop reads it. A
    // truncated reference stops here.
    ASSERT_LE(at + nodes, ref.size() - 1);
    SCOPED_TRACE(lo);
    const int n[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
      session().map.map_limits[a] = {lo, hi};
      session().map.grid_step[a] = (hi - lo) / static_cast<float>(n[a]);
    }
    session().map.rho_ext.allocate(nx + 1, ny + 1, nz + 1);
    MP::extend_density_grid(session());
    double worst = 0.0;
    for (size_t i = 0; i < nodes; ++i)
      worst = std::max(worst, std::fabs(static_cast<double>(session().map.rho_ext.data()[i]) - std::stod(ref[at + 1 + i])));
    EXPECT_LE(worst, 1e-5 * static_cast<double>(biggest));
  }
  // Guards against a pass without work: an empty reference would skip the loop and meet no other
  // check.
  EXPECT_EQ(boxes, 2);
}

TEST_F(Map_Load, RestoreGivesBackTheFiveSavedStatesWhateverHappenedBetween) {
  const std::array<int, 5> states = {1, 0, 1, 0, 0};
  for (size_t i = 0; i < 5; ++i) K::WMenuSetState(MP::Kept_Commands[i], K::ItemEnabled, states[i]);
  MP::save_menu_states();
  // The first saved state is 1, so this disables all five, and the next line enables the second.
  // The first three then differ from what was saved, so restoring them needs the stored values and
  // not one common state.
  for (int c : MP::Kept_Commands) K::WMenuSetState(c, K::ItemEnabled, states[0] ? 0 : 1);
  K::WMenuSetState(MP::Kept_Commands[1], K::ItemEnabled, 1);
  MP::restore_menu_states();
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(K::WMenuGetState(MP::Kept_Commands[i], K::ItemEnabled), states[i]) << i;
}

}  // namespace
