#include <gtest/gtest.h>

#include <cmath>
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
      GC::detail::Triangle_Angles(fl.d, fm.d, GC::Cell_Distance(fl.x, fm.x, s.cell), a_i, a_m, a_l);
      const GC::detail::Site centre{i, nullptr, s.atoms.Atoms(i).Position};
      const GC::detail::Site sl{fl.atom, &s.group.Operators(fl.op).Rotation, fl.x};
      const GC::detail::Site sm{fm.atom, &s.group.Operators(fm.op).Rotation, fm.x};
      // Near 0 and 180 degrees the single-precision cosine rule loses figures.
      EXPECT_NEAR(a_i, a, a > 179.0 || a < 1.0 ? 0.05 : 0.01) << line;
      expect_sigma(GC::detail::Angle_Sigma(s.cell, s.atoms, der, sl, centre, sm), sa, line);
    }
  }
  // Nothing more than cctbx finds: every neighbour once, every pair of neighbours once.
  for (int i = 1; i <= s.atoms.Atom_Count; ++i) {
    const int n = static_cast<int>(ours[static_cast<std::size_t>(i)].size());
    EXPECT_EQ(n, distances[static_cast<std::size_t>(i)]) << name << " atom " << i;
    EXPECT_EQ(n * (n - 1) / 2, angles[static_cast<std::size_t>(i)]) << name << " atom " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cod, AgainstCctbx, ::testing::Values("paracetamol", "ZnS_wurtzite", "lidocainementhol"));

}  // namespace
