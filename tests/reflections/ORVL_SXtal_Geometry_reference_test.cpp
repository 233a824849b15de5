// Orientation matrices against the independent numpy table: B of every cell, UB from two reflections, the
// metric that UB keeps, the bisecting, normal-beam and white-beam angles, the axis matrices and the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace SG = ORVL_SXtal_Geometry;
namespace CM = ORVL_Cell_Metrics;
using SG::M3f;
using SG::V3f;

namespace {

// One block of the table: the cell and reflections that define a UB, with the values expected from
// it. The expected numbers are mostly held in double precision, while the library works in float.
struct Case {
  float cell[6];
  float lambda, omega;
  V3f h1, h2;
  // Indexed from 0, row first, whereas the library matrices count from 1; the comparisons below
  // therefore subtract 1.
  double b[3][3], ub[3][3];
  struct Bisecting {
    V3f h;
    // In the order of the library's outputs: two-theta, omega, chi, phi.
    double angles[4];
  };
  std::vector<Bisecting> bisecting;
  struct Normal_Beam {
    V3f h;
    double gamma, omega, nu;
  };
  std::vector<Normal_Beam> normal_beam;
  struct White_Beam {
    V3f h, z1;
    // The wavelength that this reflection selects from the white beam, not the wavelength of the
    // case.
    double lambda, gamma, nu;
  };
  std::vector<White_Beam> white_beam;
  float rot_omega = 0, rot_chi = 0, rot_phi = 0;
  std::vector<std::vector<double>> rotations;  // Omega, Chi, Phi, X-axis, 9 by rows
  std::vector<std::pair<V3f, V3f>> frames;     // h and z1 = Omega Chi Phi UB h
  // The UB line as read, put into failure messages to tell which case failed.
  std::string text;
};

// Reads the table line by line, with the first word choosing the layout of the rest. A UB line
// opens a new case and every other known key adds to the latest one, so such a line must not come
// before the first UB line: back() needs a non-empty vector. Lines with unknown keys, blank ones
// included, are skipped. A file that cannot be opened gives an empty table, not an error.
std::vector<Case> reference() {
  std::vector<Case> out;
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/reflections/ub_reference.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "UB") {
      out.emplace_back();
      // The reference is used only within this branch; a later emplace_back may move the cases and
      // would leave it dangling.
      Case& c = out.back();
      c.text = line;
      for (float& v : c.cell) w >> v;
      w >> c.lambda >> c.h1(1) >> c.h1(2) >> c.h1(3) >> c.h2(1) >> c.h2(2) >> c.h2(3) >> c.omega;
    } else if (key == "BIS") {
      Case::Bisecting r;
      w >> r.h(1) >> r.h(2) >> r.h(3);
      for (double& v : r.angles) w >> v;
      out.back().bisecting.push_back(r);
    } else if (key == "NB") {
      Case::Normal_Beam r;
      w >> r.h(1) >> r.h(2) >> r.h(3) >> r.gamma >> r.omega >> r.nu;
      out.back().normal_beam.push_back(r);
    } else if (key == "LAUE") {
      Case::White_Beam r;
      w >> r.h(1) >> r.h(2) >> r.h(3) >> r.z1(1) >> r.z1(2) >> r.z1(3) >> r.lambda >> r.gamma >> r.nu;
      out.back().white_beam.push_back(r);
    } else if (key == "ROT") {
      w >> out.back().rot_omega >> out.back().rot_chi >> out.back().rot_phi;
    } else if (key == "R") {
      // Nine numbers by rows, so element (i, j) counted from 1 sits at 3 * (i - 1) + j - 1; for
      // example (2,3) is at 5.
      std::vector<double> m(9);
      for (double& v : m) w >> v;
      out.back().rotations.push_back(m);
    } else if (key == "Z1") {
      V3f h, z1;
      w >> h(1) >> h(2) >> h(3) >> z1(1) >> z1(2) >> z1(3);
      out.back().frames.emplace_back(h, z1);
    } else if (key == "B" || key == "M") {
      // Must bind by reference, or the numbers would be read into a copy and lost.
      auto& m = key == "B" ? out.back().b : out.back().ub;
      for (auto& row : m)
        for (double& v : row) w >> v;
    }
  }
  return out;
}

TEST(SXtal_Geometry_Reference, BAndUBOfEveryCase) {
  const std::vector<Case> table = reference();
  // Stops the test if the table is missing or cut short, when the loop below would have little or
  // nothing to check.
  ASSERT_GE(table.size(), 16u);
  for (const Case& c : table) {
    CM::Cell_Type cell;
    CM::Set_Cell_Metrics(V3f{c.cell[0], c.cell[1], c.cell[2]}, V3f{c.cell[3], c.cell[4], c.cell[5]}, cell);
    M3f b{}, ub{};
    SG::B_Matrix_From_Cell(cell, b);
    bool ok = false;
    std::string msg(120, ' ');
    // Builds UB from the cell and the two reflections alone; the table's matrix is used only for
    // the comparison.
    SG::UB_From_Two_Reflections(c.lambda, cell, c.h1, c.h2, c.omega, ub, ok, msg);
    ASSERT_TRUE(ok) << c.text << ": " << msg;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(b(i, j), c.b[i - 1][j - 1], 1e-5) << c.text << " B" << i << j;
        EXPECT_NEAR(ub(i, j), c.ub[i - 1][j - 1], 1e-5) << c.text << " UB" << i << j;
      }
    // U is a rotation: UB keeps the metric of B.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float gub = 0.0f, gb = 0.0f;
        // Summing over the rows k gives the dot products of columns i and j, the elements of the
        // metric.
        for (int k = 1; k <= 3; ++k) {
          gub += ub(k, i) * ub(k, j);
          gb += b(k, i) * b(k, j);
        }
        EXPECT_NEAR(gub, gb, 1e-6f) << c.text << " " << i << j;
      }
  }
}

TEST(SXtal_Geometry_Reference, BisectingAnglesOfTheTableUBs) {
  int n = 0;
  for (const Case& c : reference()) {
    M3f ub{};
    // Takes UB from the table rather than from the library, so a fault in building UB cannot
    // spread into the check of the angles.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) ub(i, j) = static_cast<float>(c.ub[i - 1][j - 1]);
    for (const Case::Bisecting& r : c.bisecting) {
      const V3f z4 = vx::rt::matmul(ub, r.h);
      float angles[4] = {};
      // A value outside the expected result, so a call that leaves the code unset fails the
      // assertion.
      int ierr = -9;
      SG::Bisecting_Angles_From_Z4(c.lambda, z4, angles[0], angles[1], angles[2], angles[3], ierr);
      ASSERT_EQ(ierr, 0) << c.text;
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(angles[k], r.angles[k], 2e-3) << c.text << " h " << r.h(1) << r.h(2) << r.h(3) << " angle " << k;
      ++n;
    }
  }
  // Counts the reflections really compared; without it a table lacking these lines would pass
  // unnoticed.
  EXPECT_GE(n, 80);
}

// Narrows the table's double values to the float matrix that the library takes, moving from
// 0-based to 1-based indices.
M3f ub_of(const Case& c) {
  M3f ub{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ub(i, j) = static_cast<float>(c.ub[i - 1][j - 1]);
  return ub;
}

// Label for failure messages. The cast cuts off any fraction, which does no harm for whole-number
// indices.
std::string hkl(const V3f& h) {
  return " h " + std::to_string(static_cast<int>(h(1))) + " " + std::to_string(static_cast<int>(h(2))) + " " +
         std::to_string(static_cast<int>(h(3)));
}

TEST(SXtal_Geometry_Reference, NormalBeamAnglesOfTheTableUBs) {
  int n = 0;
  for (const Case& c : reference()) {
    const M3f ub = ub_of(c);
    for (const Case::Normal_Beam& r : c.normal_beam) {
      const V3f z4 = vx::rt::matmul(ub, r.h);
      float gamma = 0, omega = 0, nu = 0;
      int ierr = -9;
      // The two zeros are chi and phi: in normal-beam geometry only omega turns the crystal, and
      // the detector moves in gamma and nu.
      SG::Normal_Beam_Angles_From_Z4(c.lambda, z4, 0.0f, 0.0f, gamma, omega, nu, ierr);
      ASSERT_EQ(ierr, 0) << c.text << hkl(r.h);
      EXPECT_NEAR(gamma, r.gamma, 2e-3) << c.text << hkl(r.h);
      EXPECT_NEAR(omega, r.omega, 2e-3) << c.text << hkl(r.h);
      EXPECT_NEAR(nu, r.nu, 2e-3) << c.text << hkl(r.h);
      // The same setting from the indices, on the detector's positive side.
      int side = 1;
      vx::rt::FVec<float, 4> angles{};
      // The side goes in as a variable because the routine may write to it, replacing a 0 by 1.
      // The angles come back as gamma, omega, nu and a fourth value that is not compared here.
      SG::Normal_Beam_Angles_From_Hkl(c.lambda, ub, r.h, side, angles, ierr);
      ASSERT_EQ(ierr, 0) << c.text << hkl(r.h);
      EXPECT_NEAR(angles(1), r.gamma, 2e-3) << c.text << hkl(r.h);
      // Close to the beam its omega comes from sqrt(1 - cos^2 gamma) and loses digits in single precision.
      const double omega_tol = 2e-3 * std::max(1.0, 5.0 / r.gamma);
      // This omega may differ from the table by a full turn, so the difference is folded before it
      // is compared.
      EXPECT_NEAR(SG::Angle_Mod_180(angles(2) - static_cast<float>(r.omega)), 0.0f, omega_tol) << c.text << hkl(r.h);
      EXPECT_NEAR(angles(3), r.nu, 2e-3) << c.text << hkl(r.h);
      ++n;
    }
  }
  EXPECT_GE(n, 100);
}

TEST(SXtal_Geometry_Reference, WhiteBeamAnglesOfTheTableUBs) {
  int n = 0;
  for (const Case& c : reference())
    for (const Case::White_Beam& r : c.white_beam) {
      float lambda = 0, gamma = 0, nu = 0;
      int ierr = 0;
      // No wavelength goes in: the position of z1 in the laboratory frame alone decides which one
      // is diffracted.
      SG::Laue_Angles_From_Z1(r.z1, lambda, gamma, nu, ierr);
      ASSERT_EQ(ierr, 0) << c.text << hkl(r.h);
      // Relative tolerance, as the selected wavelengths vary in size from one reflection to
      // another.
      EXPECT_NEAR(lambda, r.lambda, 1e-5 * r.lambda) << c.text << hkl(r.h);
      EXPECT_NEAR(gamma, r.gamma, 2e-3) << c.text << hkl(r.h);
      EXPECT_NEAR(nu, r.nu, 2e-3) << c.text << hkl(r.h);
      ++n;
    }
  EXPECT_GE(n, 30);
}

TEST(SXtal_Geometry_Reference, AxisMatricesAndFramesOfTheTable) {
  for (const Case& c : reference()) {
    ASSERT_EQ(c.rotations.size(), 4u) << c.text;
    // Must follow the order of the R lines in the table. Omega and phi share one matrix function
    // because both turn about z in the same sense.
    const M3f got[4] = {SG::Phi_Matrix(c.rot_omega), SG::Chi_Matrix(c.rot_chi), SG::Phi_Matrix(c.rot_phi),
                        SG::X_Axis_Matrix(c.rot_omega)};
    for (int m = 0; m < 4; ++m)
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          EXPECT_NEAR(got[m](i, j), c.rotations[static_cast<size_t>(m)][static_cast<size_t>(3 * (i - 1) + j - 1)],
                      1e-6)
              << c.text << " matrix " << m << " " << i << j;
    const M3f ub = ub_of(c);
    for (const auto& [h, z1_ref] : c.frames) {
      V3f z1{}, back{};
      // Applies the whole chain of turns to UB h, so a wrong order of the matrices shows up here
      // even when each of them is right by itself.
      SG::Z1_From_Z4(vx::rt::matmul(ub, h), c.rot_omega, c.rot_chi, c.rot_phi, z1);
      // Starts from the computed z1, not the table's, so the way back is tested as the inverse of
      // the way out.
      SG::Z4_From_Z1(z1, c.rot_omega, c.rot_chi, c.rot_phi, back);
      for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(z1(i), z1_ref(i), 2e-6) << c.text << hkl(h);
        EXPECT_NEAR(back(i), vx::rt::matmul(ub, h)(i), 2e-6) << c.text << hkl(h);
      }
    }
  }
}

}  // namespace
