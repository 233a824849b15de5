// A whole run on a real structure whose CIF gives the su of its coordinates (paracetamol, from COD): CONN's report
// and the geometry loops of tabrix.cif carry the su propagated from the coordinates and the cell, as cctbx gives
// them for the same file (tests/data/geometry/paracetamol_reference.txt, tools/geometry/gen_geometry_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "rt/text.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

struct Row {
  std::string a, b, c;  // b is the vertex of an angle; c is empty for a distance
  double value = 0, su = 0;
};

// The rows of the reference around its first atom, O1.
void read_reference(std::vector<Row>& distances, std::vector<Row>& angles) {
  for (const std::string& line : vxtest::Fixture("geometry", "paracetamol_reference.txt")) {
    std::istringstream w(line);
    std::string kind, li, lj, rj;
    int i = 0, j = 0;
    w >> kind >> i >> li >> j >> lj >> rj;
    if (i != 1) continue;
    Row r;
    if (kind == "dist") {
      r.a = li;
      r.b = lj;
      w >> r.value >> r.su;
      distances.push_back(r);
    } else {
      int k = 0;
      std::string lk, rk;
      w >> k >> lk >> rk >> r.value >> r.su;
      r.a = lj;
      r.b = li;
      r.c = lk;
      angles.push_back(r);
    }
  }
}

class TabrixConnSuRun : public tabrix_test::RunTest {
 protected:
  TabrixConnSuRun() : RunTest("tabrix_conn_su_run_", true) {}
};

TEST_F(TabrixConnSuRun, TheReportAndTheCifOfARealStructureCarryThePropagatedSu) {
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "structfiles/real/paracetamol.cif", work_ / "paracetamol.cif");
  std::ofstream(work_ / "job.qvl") << "ACTA\nREAD_CIF paracetamol.cif\nCONN O1 ANG\n";
  const tabrix_test::Run r = Tabrix({"job"});
  ASSERT_EQ(r.status, 0);
  std::vector<Row> distances, angles;
  read_reference(distances, angles);
  ASSERT_FALSE(distances.empty());

  // The report: O1's distances and the angles at O1, each su within 5 % of the full propagation beside its
  // rounding; the CIF rows with the same texts.
  static const std::regex distance(R"(^\s+\d+\s+\d+\s+\d+\s+\( O1\s*\)-\(\s*(\S+)\s*\):\s*(\S+)\s)");
  static const std::regex angle(R"(^\s*\(\s*(\S+)\s*\)-\( O1\s*\)-\(\s*(\S+)\s*\):\s*(\S+)\s*$)");
  std::vector<std::string> bond_rows, angle_rows;
  // The window of the settings: "Distances less than  3.2000  to atom:  O1".
  double d_max = 0;
  for (const std::string& line : r.log) {
    const std::size_t p = line.find("Distances less than");
    if (p != std::string::npos && line.find(" O1 ") != std::string::npos) d_max = std::stod(line.substr(p + 19));
  }
  ASSERT_GT(d_max, 0.0);
  std::size_t near = 0;
  for (const Row& d : distances) near += d.value <= d_max ? 1 : 0;
  std::size_t found_distances = 0, found_angles = 0;
  for (const std::string& line : r.log) {
    std::smatch m;
    double v = 0, s = 0, unit = 0;
    if (std::regex_search(line, m, distance)) {
      ASSERT_TRUE(tabrix_test::value_su(m[2].str(), v, s, unit)) << line;
      const Row* best = nullptr;
      for (const Row& d : distances) {
        if (d.b == m[1].str() && std::fabs(d.value - v) <= 0.5 * unit + 1e-5 &&
            (!best || std::fabs(d.value - v) < std::fabs(best->value - v)))
          best = &d;
      }
      ASSERT_NE(best, nullptr) << line;
      EXPECT_NEAR(s, best->su, 0.05 * best->su + 0.5 * unit) << line << " (reference " << best->su << ")";
      bond_rows.push_back(m[2].str());
      ++found_distances;
    } else if (std::regex_match(line, m, angle)) {
      ASSERT_TRUE(tabrix_test::value_su(m[3].str(), v, s, unit)) << line;
      const Row* best = nullptr;
      for (const Row& a : angles) {
        const bool same = (a.a == m[1].str() && a.c == m[2].str()) || (a.a == m[2].str() && a.c == m[1].str());
        if (same && std::fabs(a.value - v) <= 0.5 * unit + 1e-4 &&
            (!best || std::fabs(a.value - v) < std::fabs(best->value - v)))
          best = &a;
      }
      ASSERT_NE(best, nullptr) << line;
      EXPECT_NEAR(s, best->su, 0.05 * best->su + 0.5 * unit) << line << " (reference " << best->su << ")";
      angle_rows.push_back(m[3].str());
      ++found_angles;
    }
  }
  EXPECT_EQ(found_distances, near);
  EXPECT_GT(found_angles, 0u);
  // O1-C7: the coordinates' 0.036 A, not the cell's 0.0005.
  EXPECT_EQ(tabrix_test::count_containing(r.log, "( O1   )-( C7   ): 1.37(4) "), 1);
  EXPECT_EQ(tabrix_test::count_containing(r.log, "exclude the coordinates"), 0);

  const Lines cif = vxtest::ReadLines((work_ / "tabrix.cif").string());
  std::vector<std::string> cif_bonds, cif_angles;
  for (const std::string& line : cif) {
    std::istringstream w(line);
    std::vector<std::string> t;
    for (std::string s; w >> s;) t.push_back(s);
    if (t.size() == 5 && t[0] == "O1" && t[4] == "?") cif_bonds.push_back(t[2]);
    if (t.size() == 7 && t[1] == "O1" && t[6] == "?") cif_angles.push_back(t[3]);
  }
  EXPECT_EQ(cif_bonds, bond_rows);
  // The loop holds the angles at O1 once each, as the report lists them in its first line of each triangle.
  EXPECT_EQ(cif_angles, angle_rows);
}

}  // namespace
