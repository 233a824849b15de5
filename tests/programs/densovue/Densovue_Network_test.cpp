// The viewer's atom network file: entries, comments and indents as the layout has them, the centring and its window,
// the refusal of numbers out of range with the loaded network kept, and the Cartesian bonds of the monoclinic job
// (against the cell's metric and against gemmi's distances).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "Densovue_Map.hpp"
#include "core/Densovue_Network.hpp"
#include "programs/densovue/densovue_map_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace {

using namespace densovue_test;
namespace NW = Densovue_Network;

// Besides state and instructions, the display is cleared before each test, because it holds the
// network and its loaded flag, which a refused or missing file leaves as they are.
class Network : public ::testing::Test {
 protected:
  void SetUp() override {
    K::test::reset();
    session().state = DS::Viewer_State{};
    session().instructions = DS::Fourier_Instructions{};
    session().display = DS::Display_State{};
    M::init_viewer_state(session());
    M::open_main_window(session());
  }
  void TearDown() override { K::test::reset(); }
};

// The monoclinic job loaded from the map fourier makes of it (cell, group and its three atoms).
void load_monoclinic(const Scratch& s) {
  // An assertion in a helper returns from the helper only; the calling test goes on and fails at
  // its own checks.
  ASSERT_FALSE(make_map(s, "monoclinic", "job").empty());
  session().state.input_kind = 1;
  session().state.binary_file = "job.bin";
  Densovue_Files::read_map_file(session());
  ASSERT_FALSE(session().state.error_flag);
  // The network reader takes its file from the work folder under the job's code, so these two
  // settings make it find the job.enl that each test writes.
  session().state.code = "job";
  session().state.work_dir = s.job();
}

TEST_F(Network, EntriesCommentsAndIndentsReadAsTheLayoutSays) {
  Scratch s("network_read");
  load_monoclinic(s);
  // Four operators make 1 to 4 the valid operator numbers in the network files of these tests.
  ASSERT_EQ(session().instructions.space_group.Multiplicity, 4);
  struct Case {
    const char* what;
    std::string file;
    int count;
    std::vector<std::array<int, 4>> entries;  // atom, neighbour count, first two neighbours
  };
  // A line gives atom, operator, number of neighbours and the neighbours' entry numbers: "2 1 2 1
  // 3" is atom 2 under operator 1, bonded to entries 1 and 3. The count is the number of lines
  // less one, whatever the comments, so four lines with two comments give 3 entries, the last
  // unfilled.
  const std::vector<Case> cases = {
      {"comment first", "! network\n1 1 1 2\n2 1 2 1 3\n3 2 0\n", 3, {{1, 1, 2, 0}, {2, 2, 1, 3}, {3, 0, 0, 0}}},
      {"comment last, indents", "   1 1 1 2\n      2 1 2 1 3\n  3 2 0\n    ! last\n", 3, {{1, 1, 2, 0}, {2, 2, 1, 3}, {3, 0, 0, 0}}},
      {"two comments", "! a\n1 1 1 2\n   ! b text\n2 1 1 1\n", 3, {{1, 1, 2, 0}, {2, 1, 1, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(s.job("job.enl"), c.file);
    // Cleared so that a true flag after the read comes from this file and not from the previous
    // case.
    session().display.network_loaded = false;
    NW::read_network_file(session());
    EXPECT_TRUE(session().display.network_loaded);
    ASSERT_EQ(session().display.network_count, c.count);
    for (int e = 0; e < c.count; ++e) {
      const DS::Network_Entry& got = session().display.network_entries[static_cast<size_t>(e)];
      EXPECT_EQ(got.atom, c.entries[e][0]) << e;
      EXPECT_EQ(got.neighbour_count, c.entries[e][1]) << e;
      EXPECT_EQ(got.neighbours[0], c.entries[e][2]) << e;
      // Slots beyond the neighbour count must be 0. The third case shows that they are not left
      // over: entry 2 had neighbours 1 and 3 in the case before and now has only 1.
      EXPECT_EQ(got.neighbours[1], c.entries[e][3]) << e;
    }
    // The entry no line filled stays at the cell's origin, and still counts in the centroid.
    float sum = 0.0f;
    // Centring takes off the mean over the full count, so the x coordinates add up to zero only if
    // an unfilled entry is included in both the sum and the divisor.
    for (int e = 1; e <= c.count; ++e) sum += session().display.network_cartesian(1, e);
    EXPECT_NEAR(sum, 0.0f, 1e-4f);
  }
  // Entry 3 of the first case: atom 3 under operator 2 of the group.
  write_text(s.job("job.enl"), cases[0].file);
  NW::read_network_file(session());
  const auto p = ORVL_Crystallographic_Symmetry::Apply_Operator(session().instructions.space_group.Operators(2),
                                                                session().instructions.atoms.Atoms(3).Position);
  // Exact equality: the stored position is the operator's result as it stands, not brought back
  // into the cell.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(session().display.network_fractional(k, 3), p(k));
}

TEST_F(Network, CartesianBondsKeepTheDistancesOfTheCell) {
  Scratch s("network_bonds");
  load_monoclinic(s);
  // The four entries use four different operators, so the bonds run between symmetry copies. The
  // first line links entry 1 to entries 2, 3 and 4, and each of those links back.
  write_text(s.job("job.enl"), "! bonds\n1 1 3 2 3 4\n2 3 1 1\n3 2 1 1\n2 4 1 1\n");
  NW::read_network_file(session());
  ASSERT_TRUE(session().display.network_loaded);
  const double d2r = 3.14159265358979323846 / 180.0;
  const double a = 5.2, b = 6.1, c = 7.3, cb = std::cos(104.5 * d2r);
  const auto& f = session().display.network_fractional;
  const auto& x = session().display.network_cartesian;
  for (int e = 1; e <= session().display.network_count; ++e) {
    // Entries are numbered from 1 in the file and in the coordinate arrays, but the entry list
    // itself counts from 0, hence the shift.
    const DS::Network_Entry& entry = session().display.network_entries[static_cast<size_t>(e - 1)];
    for (int i = 0; i < entry.neighbour_count; ++i) {
      const int o = entry.neighbours[static_cast<size_t>(i)];
      const double dx = f(1, e) - f(1, o), dy = f(2, e) - f(2, o), dz = f(3, e) - f(3, o);
      // With alpha and gamma at 90 degrees, only the a-c cross term of the metric remains. This
      // length comes from the fractional positions alone, so it checks the Cartesian conversion
      // independently; the centring moves all entries equally and cancels in the differences.
      const double metric = std::sqrt(a * a * dx * dx + b * b * dy * dy + c * c * dz * dz + 2 * a * c * cb * dx * dz);
      const double cart = std::sqrt(std::pow(x(1, e) - x(1, o), 2.0) + std::pow(x(2, e) - x(2, o), 2.0) +
                                    std::pow(x(3, e) - x(3, o), 2.0));
      EXPECT_NEAR(cart, metric, 1e-4) << e << "-" << o;
    }
  }
}

TEST_F(Network, CartesianBondsMatchGemmisDistancesOfTheMonoclinicJob) {
  // The generated network of the job's atoms, its entries' fractional positions and its bond lengths from gemmi.
  Scratch s("network_gemmi");
  load_monoclinic(s);
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/densovue/";
  write_text(s.job("job.enl"), text_of(data + "monoclinic_bonds.enl"));
  NW::read_network_file(session());
  ASSERT_TRUE(session().display.network_loaded);
  const auto& f = session().display.network_fractional;
  const auto& x = session().display.network_cartesian;
  std::istringstream in(text_of(data + "monoclinic_bonds.ref"));
  int entries = 0, bonds = 0;
  for (std::string line; std::getline(in, line);) {
    int e = 0, o = 0;
    double p[3] = {};
    // The number of converted fields tells the line types apart: 4 for an entry, 3 for a bond.
    // Lines that match neither are passed over, which is why both kinds are counted at the end.
    if (std::sscanf(line.c_str(), "entry %d %lf %lf %lf", &e, &p[0], &p[1], &p[2]) == 4) {
      ASSERT_LE(e, session().display.network_count);
      for (int k = 1; k <= 3; ++k) EXPECT_NEAR(f(k, e), p[k - 1], 1e-5) << "entry " << e;
      ++entries;
    } else if (std::sscanf(line.c_str(), "bond %d %d %lf", &e, &o, &p[0]) == 3) {
      const DS::Network_Entry& entry = session().display.network_entries[static_cast<size_t>(e - 1)];
      // A bond in the reference must also be listed by the loaded entry. The search ends at the
      // neighbour count, so unused slots do not take part.
      EXPECT_NE(std::find(entry.neighbours.begin(), entry.neighbours.begin() + entry.neighbour_count, o),
                entry.neighbours.begin() + entry.neighbour_count) << e << "-" << o;
      const double cart = std::sqrt(std::pow(x(1, e) - x(1, o), 2.0) + std::pow(x(2, e) - x(2, o), 2.0) +
                                    std::pow(x(3, e) - x(3, o), 2.0));
      EXPECT_NEAR(cart, p[0], 1e-5) << e << "-" << o;
      ++bonds;
    }
  }
  // Every entry of the network must have had a reference line; without the two counts, a reference
  // that matched no pattern would pass.
  EXPECT_EQ(entries, session().display.network_count);
  EXPECT_EQ(bonds, 6);
}

TEST_F(Network, CentringRemovesTheCentroidAndFramesTheEntries) {
  ORVL_Cell_Metrics::Set_Cell_Metrics({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, session().instructions.cell);
  DS::Display_State& d = session().display;
  // The network is placed by hand, as centring needs only the count, the fractional positions and
  // the cell. The z coordinates keep the fill value 0.
  d.network_count = 4;
  d.network_fractional.allocate(3, 4, 0.0f);
  const float fx[4] = {0.3f, 0.7f, 0.5f, 0.5f}, fy[4] = {0.4f, 0.4f, 0.8f, 0.4f};
  for (int e = 1; e <= 4; ++e) d.network_fractional(1, e) = fx[e - 1], d.network_fractional(2, e) = fy[e - 1];
  NW::centre_network(session());
  EXPECT_NEAR(d.network_centroid[0], 5.0f, 1e-5f);
  EXPECT_NEAR(d.network_centroid[1], 5.0f, 1e-5f);
  // The window is the range of the centred coordinates widened by 0.8 on each side. In x the
  // entries run from -2 to 2, giving -2.8 to 2.8; in y from -1 to 3, giving -1.8 to 3.8.
  EXPECT_NEAR(d.oblique_origin[0], -2.8f, 1e-5f);
  EXPECT_NEAR(d.oblique_end[0], 2.8f, 1e-5f);
  EXPECT_NEAR(d.oblique_origin[1], -1.8f, 1e-5f);
  EXPECT_NEAR(d.oblique_end[1], 3.8f, 1e-5f);
  EXPECT_NEAR(d.network_cartesian(1, 1), -2.0f, 1e-5f);
}

TEST_F(Network, FilesOutOfRangeAreRefusedWholeAndAMissingFileChangesNothing) {
  Scratch s("network_bad");
  load_monoclinic(s);
  write_text(s.job("job.enl"), "! good\n1 1 1 2\n2 1 1 1\n");
  NW::read_network_file(session());
  ASSERT_EQ(session().display.network_count, 2);
  const std::vector<DS::Network_Entry> kept = session().display.network_entries;
  struct Case {
    std::string file, box;
  };
  // Line numbers in the messages count the comment line. Neighbours are checked against the number
  // of entries the file allows: three lines allow two entries, so neighbour 3 is refused. Without
  // a comment, two lines allow only one entry, and the second is one too many.
  const std::vector<Case> cases = {
      {"! c\n1 1 0\n2 1 0\n9 1 0\n", "Network file job.enl, line 4: atom 9 does not exist"},
      {"! c\n1 5 0\n", "Network file job.enl, line 2: operator 5 does not exist"},
      {"! c\n1 0 0\n", "Network file job.enl, line 2: operator 0 does not exist"},
      {"! c\n1 1 1 3\n2 1 0\n", "Network file job.enl, line 2: entry 3 does not exist"},
      {"! c\n1 1 11 1 1 1 1 1 1 1 1 1 1 1\n", "Network file job.enl, line 2: 11 neighbours: at most 10 can be listed"},
      {"! c\n1 1 2 1\n2 1 0\n", "Network file job.enl, line 2: 2 neighbours announced, 1 given"},
      {"1 1 0\n2 1 0\n", "Network file job.enl, line 2: more entries than the file's lines allow (its comment line is missing)"},
      {"! c\n1 1\n", "Network file job.enl, line 2: an atom, an operator and a number of neighbours are needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    write_text(s.job("job.enl"), c.file);
    EXPECT_EQ(NW::read_network_file(session()), c.box);
    // The good network must survive each refusal, including files whose first lines are valid: the
    // first case fails only at its third entry, by which time two have been read.
    ASSERT_EQ(session().display.network_count, 2);
    EXPECT_EQ(session().display.network_entries[0].neighbours, kept[0].neighbours);
  }
  // Missing, or a single line: nothing changes and nothing is said.
  fs::remove(s.job("job.enl"));
  EXPECT_EQ(NW::read_network_file(session()), "");
  // A single line leaves room for no entry, so it is treated like a missing file: an empty
  // message, with the count and the loaded flag still those of the good file.
  write_text(s.job("job.enl"), "! only\n");
  EXPECT_EQ(NW::read_network_file(session()), "");
  EXPECT_EQ(session().display.network_count, 2);
  EXPECT_TRUE(session().display.network_loaded);
}

}  // namespace
