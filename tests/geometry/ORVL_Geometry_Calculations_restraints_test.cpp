#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/ORVL_Geometry_Calculations_internal.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace SF = ORVL_Structure_Files;
using vx::rt::M3;
using vx::rt::V3;

struct Structure {
  CM::Cell_Type cell;
  CS::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
};

void read_real(const std::string& name, Structure& s) {
  SF::Read_Structure_File(std::string(VX_TEST_DATA_DIR) + "/structfiles/real/" + name + ".cif", s.cell, s.group,
                          s.atoms, "cif");
  ASSERT_FALSE(SF::Format_Error) << name << ": " << SF::Format_Error_Message.trimmed();
}

// One neighbour of the table: its atom, where the operator and translation take it, distance and deviation.
struct Found {
  int atom;
  int op;
  V3<float> x;
  float d, sd;
};

std::vector<std::vector<Found>> table_neighbours(const Structure& s) {
  const GC::Coordination_Table_Record& t = GC::Coordination_Table;
  std::vector<std::vector<Found>> r(static_cast<std::size_t>(s.atoms.Atom_Count) + 1);
  for (int i = 1; i <= s.atoms.Atom_Count; ++i)
    for (int n = 1; n <= t.Coordination(i); ++n) {
      const int k = t.Neighbour_Atoms(n, i), j = t.Neighbour_Operators(n, i);
      V3<float> x = CS::Apply_Operator(s.group.Operators(j), s.atoms.Atoms(k).Position);
      for (int l = 1; l <= 3; ++l) x(l) += t.Translations(l, n, i);
      r[static_cast<std::size_t>(i)].push_back({k, j, x, t.Distances(n, i), t.Distance_Sigmas(n, i)});
    }
  return r;
}

// The image of atom k that an operator text (cctbx's form, translation included) gives.
V3<float> image(const Structure& s, int k, const std::string& op) {
  M3<int> r{};
  V3<float> t{};
  CS::Read_Operator_Text(op, 1, r, t);
  const V3<float>& x = s.atoms.Atoms(k).Position;
  V3<float> y{};
  for (int l = 1; l <= 3; ++l) y(l) = static_cast<float>(r(l, 1)) * x(1) + static_cast<float>(r(l, 2)) * x(2) +
                                      static_cast<float>(r(l, 3)) * x(3) + t(l);
  return y;
}

// The neighbour of the list that is atom k at x, -1 when none.
int find(const std::vector<Found>& list, int k, const V3<float>& x) {
  for (std::size_t n = 0; n < list.size(); ++n)
    if (list[n].atom == k && std::fabs(list[n].x(1) - x(1)) + std::fabs(list[n].x(2) - x(2)) +
                                     std::fabs(list[n].x(3) - x(3)) < 2.0e-3f)
      return static_cast<int>(n);
  return -1;
}

// The deviation agrees within 2% (a deviation of 0 within 1e-6).
void expect_sigma(float ours, double ref, const std::string& what) {
  EXPECT_NEAR(ours, ref, std::max(0.02 * ref, 1.0e-6)) << what;
}

// Every distance up to 3.2 A and every angle at each atom of a real structure, with the deviations from the
// file's su, against cctbx (tools/geometry/gen_geometry_reference.py).
class AgainstCctbx : public ::testing::TestWithParam<const char*> {};

TEST_P(AgainstCctbx, DistancesAndAnglesWithTheirDeviations) {
  const std::string name = GetParam();
  Structure s;
  read_real(name, s);
  GC::Write_Restraints_File(3.2f, 3.2f, s.cell, s.group, s.atoms);
  ASSERT_FALSE(GC::Err_Geom_Calc) << GC::Err_Geom_Calc_Mess.trimmed();
  const std::vector<std::vector<Found>> ours = table_neighbours(s);
  vx::rt::Arr3<float> der;
  CM::Orthonormal_Matrix_Derivatives(s.cell, der, s.cell.Frame_Code.view());

  const vxtest::Lines ref = vxtest::Fixture("geometry", name + "_reference.txt");
  std::vector<int> distances(ours.size(), 0), angles(ours.size(), 0);
  for (const std::string& line : ref) {
    std::istringstream w(line);
    std::string kind, li, lj, rj;
    int i = 0, j = 0;
    w >> kind >> i >> li >> j >> lj >> rj;
    ASSERT_TRUE(i >= 1 && i <= s.atoms.Atom_Count) << line;
    EXPECT_EQ(s.atoms.Atoms(i).Label.trimmed(), li) << line;
    const std::vector<Found>& around = ours[static_cast<std::size_t>(i)];
    const int nj = find(around, j, image(s, j, rj));
    if (kind == "dist") {
      double d = 0, sd = 0;
      w >> d >> sd;
      ++distances[static_cast<std::size_t>(i)];
      ASSERT_GE(nj, 0) << name << ": not found " << line;
      const Found& f = around[static_cast<std::size_t>(nj)];
      EXPECT_NEAR(f.d, d, 1.0e-4) << line;
      expect_sigma(f.sd, sd, line);
    } else {
      std::string lk, rk;
      int k = 0;
      double a = 0, sa = 0;
      w >> k >> lk >> rk >> a >> sa;
      ++angles[static_cast<std::size_t>(i)];
      const int nk = find(around, k, image(s, k, rk));
      ASSERT_TRUE(nj >= 0 && nk >= 0) << name << ": not found " << line;
      const Found& fl = around[static_cast<std::size_t>(nj)];
      const Found& fm = around[static_cast<std::size_t>(nk)];
      float a_i = 0, a_m = 0, a_l = 0;
      GC::detail::Triangle_Angles(s.cell, s.atoms.Atoms(i).Position, fl.x, fm.x, a_i, a_m, a_l);
      const GC::detail::Site centre{i, nullptr, s.atoms.Atoms(i).Position};
      const GC::detail::Site sl{fl.atom, &s.group.Operators(fl.op).Rotation, fl.x};
      const GC::detail::Site sm{fm.atom, &s.group.Operators(fm.op).Rotation, fm.x};
      // From the vectors the angle keeps its figures next to 0 and 180 degrees too.
      EXPECT_NEAR(a_i, a, 1.0e-3) << line;
      expect_sigma(GC::detail::Angle_Sigma(s.cell, s.atoms, der, sl, centre, sm), sa, line);
    }
  }
  // Nothing more than cctbx finds: every neighbour once, every pair of neighbours once; the listing's search
  // (reduced operators, inversion and centring) finds as many.
  GC::Print_Distances_Angles(3.2f, 0.0f, s.cell, s.group, s.atoms);
  ASSERT_FALSE(GC::Err_Geom_Calc);
  for (int i = 1; i <= s.atoms.Atom_Count; ++i) {
    const int n = static_cast<int>(ours[static_cast<std::size_t>(i)].size());
    EXPECT_EQ(n, distances[static_cast<std::size_t>(i)]) << name << " atom " << i;
    EXPECT_EQ(n * (n - 1) / 2, angles[static_cast<std::size_t>(i)]) << name << " atom " << i;
    EXPECT_EQ(GC::Coordination_Table.Coordination(i), n) << name << " atom " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cod, AgainstCctbx, ::testing::Values("paracetamol", "ZnS_wurtzite", "lidocainementhol"));

// Fe1 with two oxygens in P 21/c: O1 is reached from Fe1 by -x+1,-y,-z at 1.98760(120) A, and Fe1 from O1
// by the same operator; O2 by the identity at 2.05 A, nearly at right angles to O1.
Structure fe_o_p21c() {
  Structure s;
  CM::Set_Cell_Metrics({5.2669f, 6.1785f, 7.3940f}, {90.0f, 105.0f, 90.0f}, s.cell);
  CS::Set_SpaceGroup("P 21/c", s.group);
  ORVL_Atoms::Allocate_Atom_List(3, s.atoms);
  const struct {
    const char* label;
    V3<float> x, sx;
  } sites[] = {{"Fe1", {0.2f, 0.1f, 0.05f}, {0, 0, 0}},
               {"O1", {0.6999996f, 0.2000012f, 0.0000002f}, {0, 0.00020827f, 0}},
               {"O2", {0.48416f, 0.1f, 0.29896f}, {0.0003f, 0.0003f, 0.0003f}}};
  for (int i = 1; i <= 3; ++i) {
    s.atoms.Atoms(i).Label = sites[i - 1].label;
    s.atoms.Atoms(i).Position = sites[i - 1].x;
    s.atoms.Atoms(i).Position_Sigma = sites[i - 1].sx;
  }
  return s;
}

class RestraintsFile : public vxtest::UnitListingTest {
 protected:
  RestraintsFile() : UnitListingTest("vx_geometry_restraints_") {}
  void ExpectGolden(const vxtest::Lines& got, const std::string& name) {
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + name);
      f << "# Output of the restraints-file writer written by tests/geometry/"
           "ORVL_Geometry_Calculations_restraints_test.cpp (VX_GOLDEN_OUT) and read through against the layouts "
           "of the restraints file, the CIF loops and the listing; the test reads the lines after this one.\n";
      for (const std::string& l : got) f << l << "\n";
    }
    vxtest::ExpectSameLines(got, vxtest::Fixture("geometry", name), name);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(RestraintsFile, DistanceAndAngleRestraintsCifLoopsAndListing) {
  const Structure s = fe_o_p21c();
  ASSERT_EQ(s.group.Operator_Texts(3).trimmed(), "-x,-y,-z");
  ASSERT_TRUE(vx::rt::open(21, path("listing.txt"), {.status = "replace", .action = "write"}).ok());
  ASSERT_TRUE(vx::rt::open(23, path("geometry.cif"), {.status = "replace", .action = "write"}).ok());
  GC::Write_Restraints_File(2.2f, 2.2f, s.cell, s.group, s.atoms, 21, 22, 23, path("fe_o.tpcr"), std::nullopt, 50.0f);
  EXPECT_FALSE(GC::Err_Geom_Calc) << GC::Err_Geom_Calc_Mess.trimmed();
  EXPECT_FALSE(vx::rt::is_open(22));  // closed by the writer
  vx::rt::close(21);
  vx::rt::close(23);
  const vxtest::Lines file = vxtest::ReadLines(path("fe_o.tpcr"));
  // The bond seen from both ends is one restraint.
  int fe_o1 = 0;
  for (const std::string& l : file) {
    if (l.rfind("DFIX", 0) == 0 && l.find("Fe1  O1") != std::string::npos) ++fe_o1;
    if (l.rfind("  Fe1   O1 ", 0) == 0 || l.rfind("  O1    Fe1 ", 0) == 0) ++fe_o1;
    // No angle restraint below ramin: the two angles of about 45 degrees at the oxygens give none.
    if (l.rfind("AFIX", 0) == 0) {
      EXPECT_GE(std::stof(l.substr(5, 9)), 50.0f) << l;
    }
  }
  EXPECT_EQ(fe_o1, 2);  // one tabular line and one DFIX line
  EXPECT_NE(std::find(file.begin(), file.end(), "DFIX   1.98760  0.00120  Fe1  O1_3.655"), file.end());
  ExpectGolden(file, "restraints_p21c.tpcr");
  ExpectGolden(vxtest::ReadLines(path("geometry.cif")), "restraints_p21c.cif");
  ExpectGolden(vxtest::ReadLines(path("listing.txt")), "restraints_p21c_listing.txt");

  // The table holds the operators and the deviations.
  const GC::Coordination_Table_Record& t = GC::Coordination_Table;
  ASSERT_GE(t.Coordination(1), 2);
  EXPECT_EQ(t.Neighbour_Atoms(1, 1), 2);
  EXPECT_EQ(t.Neighbour_Operators(1, 1), 3);
  EXPECT_NEAR(t.Distance_Sigmas(1, 1), 0.0012f, 2e-7f);
}

// Without a name the file is ORVL_Restraints.tpcr in the working folder, replacing one of that name.
TEST_F(RestraintsFile, FixedNameReplacesTheFileThere) {
  const Structure s = fe_o_p21c();
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  { std::ofstream(path("ORVL_Restraints.tpcr")) << "an older file\nof two lines\n"; }
  GC::Write_Restraints_File(2.2f, 0.0f, s.cell, s.group, s.atoms, std::nullopt, 22);
  std::filesystem::current_path(here);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  const vxtest::Lines file = vxtest::ReadLines(path("ORVL_Restraints.tpcr"));
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.front(), " FILE with lines for soft distance and angle constraints (restraints).");
  EXPECT_EQ(std::count(file.begin(), file.end(), "an older file"), 0);
  // dangl 0: no help lines for angles and no angle lines.
  for (const std::string& l : file) EXPECT_EQ(l.find("angle restraints around"), std::string::npos) << l;
  EXPECT_EQ(file.back(), "=> Total number of possible angle restraints:     0");
}

// The rotations of a group on hexagonal axes are numbered among the hexagonal standard ones (25 to 36).
TEST_F(RestraintsFile, HexagonalGroupsNumberTheirRotationsFrom25) {
  Structure s;
  read_real("ZnS_wurtzite", s);
  ASSERT_TRUE(s.group.Hexagonal_Axes);
  GC::Write_Restraints_File(3.2f, 0.0f, s.cell, s.group, s.atoms, std::nullopt, 22, std::nullopt, path("zns.tpcr"));
  ASSERT_FALSE(GC::Err_Geom_Calc);
  const vxtest::Lines file = vxtest::ReadLines(path("zns.tpcr"));
  const auto head = std::find(file.begin(), file.end(),
                              " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
  ASSERT_NE(head, file.end());
  int lines = 0;
  for (auto l = head + 1; l != file.end() && !l->empty(); ++l, ++lines) {
    const int it = std::abs(std::stoi(l->substr(12, 5)));
    EXPECT_TRUE(it >= 25 && it <= 36) << *l;
  }
  EXPECT_EQ(lines, 2);  // Zn-S at 2.3141 and at 2.4001, each seen from both atoms
}

// A full table stops the search, and the file still ends with the summary of what was found and is closed.
TEST_F(RestraintsFile, FullTableStillClosesTheFileWithItsSummary) {
  Structure s;
  CM::Set_Cell_Metrics({0.3f, 0.3f, 0.3f}, {90, 90, 90}, s.cell);
  CS::Set_SpaceGroup("P 1", s.group);
  ORVL_Atoms::Allocate_Atom_List(1, s.atoms);
  s.atoms.Atoms(1).Label = "Fe1";
  GC::Write_Restraints_File(1.2f, 1.2f, s.cell, s.group, s.atoms, std::nullopt, 22, std::nullopt, path("full.tpcr"));
  ASSERT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), " => Too many distances around atom:  Fe1");
  EXPECT_FALSE(vx::rt::is_open(22));
  const vxtest::Lines file = vxtest::ReadLines(path("full.tpcr"));
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.back().rfind("=> Total number of possible angle restraints:", 0), 0u);
  EXPECT_EQ(GC::Coordination_Table.Coordination(1), 0);
}

// A file that cannot be made is reported and nothing is left open; a dmax refused opens nothing.
TEST_F(RestraintsFile, FailuresBeforeTheSearch) {
  const Structure s = fe_o_p21c();
  GC::Write_Restraints_File(2.2f, 2.2f, s.cell, s.group, s.atoms, std::nullopt, 22, std::nullopt,
                            path("no/such/folder/x.tpcr"));
  EXPECT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed().rfind("Error opening the file: ", 0), 0u);
  EXPECT_FALSE(vx::rt::is_open(22));
  GC::Write_Restraints_File(-1.0f, 2.2f, s.cell, s.group, s.atoms, std::nullopt, 22, std::nullopt, path("neg.tpcr"));
  EXPECT_TRUE(GC::Err_Geom_Calc);
  EXPECT_FALSE(std::filesystem::exists(path("neg.tpcr")));
}

// More than 3500 independent distances: every one is kept, none overwrites another.
TEST_F(RestraintsFile, LongListsGrow) {
  Structure s;
  CM::Set_Cell_Metrics({10, 10, 10}, {90, 90, 90}, s.cell);
  CS::Set_SpaceGroup("P 1", s.group);
  const int n = 200;
  ORVL_Atoms::Allocate_Atom_List(n, s.atoms);
  unsigned seed = 12345u;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
  };
  for (int i = 1; i <= n; ++i) {
    s.atoms.Atoms(i).Label = "A" + std::to_string(i);
    s.atoms.Atoms(i).Position = V3<float>{next(), next(), next()};
  }
  GC::Write_Restraints_File(3.8f, 0.0f, s.cell, s.group, s.atoms, std::nullopt, 22, std::nullopt, path("long.tpcr"));
  ASSERT_FALSE(GC::Err_Geom_Calc) << GC::Err_Geom_Calc_Mess.trimmed();
  const vxtest::Lines file = vxtest::ReadLines(path("long.tpcr"));
  std::vector<std::string> dfix;
  for (const std::string& l : file)
    if (l.rfind("DFIX", 0) == 0) dfix.push_back(l);
  int pairs = 0;
  for (int i = 1; i <= n; ++i) pairs += GC::Coordination_Table.Coordination(i);
  ASSERT_GT(dfix.size(), 3500u);
  // Each bond is listed from both ends; distinct random distances make one restraint per bond.
  EXPECT_EQ(static_cast<int>(dfix.size()), pairs / 2);
  std::sort(dfix.begin(), dfix.end());
  EXPECT_EQ(std::adjacent_find(dfix.begin(), dfix.end()), dfix.end());
}

}  // namespace
