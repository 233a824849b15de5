// CONN on structures read from CIFs that give the su of their coordinates and cells: every distance and angle of
// the listing with its su against a full propagation (tools/tabrix/make_conn_su_fixtures.py, cctbx), the value and
// its su printed whole, exact right and straight angles at special positions, and the note when the file gives no
// coordinate su.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/Tabrix_Connectivity.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "readers/Tabrix_CIF_Input.hpp"
#include "rt/text.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace {

namespace fs = std::filesystem;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace GR = Tabrix_Geometry_Requests;
namespace GC = ORVL_Geometry_Calculations;
using tabrix_test::count_containing;
using vxtest::Lines;

struct Reference_Row {
  std::vector<std::string> labels;  // two for a distance, three (vertex in the middle) for an angle
  double value = 0, su = 0;
};

struct Reference {
  std::vector<Reference_Row> distances, angles;
};

Reference read_reference(const std::string& name) {
  Reference r;
  for (const std::string& line : vxtest::Fixture("tabrix/geometry/conn_su", name + "_reference.txt")) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    Reference_Row row;
    row.labels.resize(kind == "dist" ? 2 : 3);
    for (std::string& l : row.labels) {
      w >> l;
      l = vx::rt::upper(l);
    }
    w >> row.value >> row.su;
    (kind == "dist" ? r.distances : r.angles).push_back(row);
  }
  return r;
}

// A printed value and its su ("2.0(10)" is 2.0 and 1.0); unit is one in the value's last decimal.
struct Printed {
  bool ok = false, has_su = false;
  double value = 0, su = 0, unit = 0;
};

Printed parse(const std::string& text) {
  static const std::regex form(R"(^(-?\d+)(?:\.(\d+))?(?:\((\d+)\))?$)");
  std::smatch m;
  Printed p;
  if (!std::regex_match(text, m, form)) return p;
  const int decimals = m[2].matched ? static_cast<int>(m[2].length()) : 0;
  p.ok = true;
  p.value = std::stod(m[1].str() + (m[2].matched ? "." + m[2].str() : std::string()));
  p.unit = std::pow(10.0, -decimals);
  p.has_su = m[3].matched;
  if (p.has_su) p.su = std::stod(m[3].str()) * p.unit;
  return p;
}

bool same_labels(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a == b) return true;
  return a.size() == 3 && b.size() == 3 && a[0] == b[2] && a[1] == b[1] && a[2] == b[0];
}

// The row of these labels nearest in value, nullptr when none lies within the printed rounding.
const Reference_Row* match(const std::vector<Reference_Row>& rows, const std::vector<std::string>& labels,
                           double value, double tolerance) {
  const Reference_Row* best = nullptr;
  for (const Reference_Row& r : rows) {
    if (!same_labels(r.labels, labels) || std::fabs(r.value - value) > tolerance) continue;
    if (!best || std::fabs(r.value - value) < std::fabs(best->value - value)) best = &r;
  }
  return best;
}

// A printed su agrees with the propagation within 5 %, beside its rounding to the printed digits.
void expect_su(const Printed& p, const Reference_Row& r, const std::string& line) {
  if (r.su == 0.0) {
    EXPECT_FALSE(p.has_su) << line;
    return;
  }
  ASSERT_TRUE(p.has_su) << line;
  EXPECT_NEAR(p.su, r.su, 0.05 * r.su + 0.5 * p.unit) << line << " (reference " << r.su << ")";
}

class TabrixConnectivitySu : public tabrix_test::ConnectivityTest {
 protected:
  TabrixConnectivitySu() : ConnectivityTest("tabrix_connectivity_su_") {}
  void Reset() override {
    ConnectivityTest::Reset();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
  }
  // The CIF read as READ_CIF reads it; strip takes the coordinates' su out of the atom lines.
  void Read(const std::string& name, bool strip = false) {
    std::ifstream in(fs::path(VX_TEST_DATA_DIR) / "tabrix/geometry/conn_su" / (name + ".cif"));
    std::ofstream out(name + ".cif");
    std::string line;
    bool atoms = false;
    while (std::getline(in, line)) {
      atoms = atoms || line.find("_atom_site_occupancy") != std::string::npos;
      if (strip && atoms) line = std::regex_replace(line, std::regex(R"(\(\d+\))"), "");
      out << line << "\n";
    }
    out.close();
    Capture(6, [&] { ASSERT_TRUE(Tabrix_CIF_Input::READ_CIF_INPUT_FILE(name + ".cif", "?")); });
  }
  // CONN ALL with the angles: the whole listing.
  Lines ConnAll() {
    GR::Conn_Request& c = GR::Test_Writes::geometry_requests.conn;
    c = GR::Conn_Request{};
    c.all = true;
    c.angles = true;
    return Capture(6, [] { Tabrix_Connectivity::calcul_connectivity_atom(); });
  }
  // The angle block of the listing around one atom.
  static Lines AnglesAround(const Lines& listing, const std::string& label) {
    Lines block;
    bool in = false;
    for (const std::string& s : listing) {
      if (s.find("Angles around atom:") != std::string::npos || s.find("Distances less than") != std::string::npos) {
        in = s.find("Angles around atom:  " + label + " ") != std::string::npos;
      }
      if (in) block.push_back(s);
    }
    return block;
  }
  // Every distance and angle line of the listing against the reference, and as many of each.
  static void ExpectListing(const Lines& listing, const Reference& ref, const std::string& name) {
    static const std::regex distance(R"(^\s+\d+\s+\d+\s+\d+\s+\(\s*(\S+)\s*\)-\(\s*(\S+)\s*\):\s*(\S+)\s)");
    static const std::regex angle(R"(^\s*\(\s*(\S+)\s*\)-\(\s*(\S+)\s*\)-\(\s*(\S+)\s*\):\s*(\S+)\s*$)");
    std::size_t distances = 0, angles = 0;
    for (const std::string& line : listing) {
      std::smatch m;
      if (std::regex_search(line, m, distance)) {
        ++distances;
        const Printed p = parse(m[3].str());
        ASSERT_TRUE(p.ok) << name << ": " << line;
        const Reference_Row* r =
            match(ref.distances, {vx::rt::upper(m[1].str()), vx::rt::upper(m[2].str())}, p.value, 0.5 * p.unit + 1e-5);
        ASSERT_NE(r, nullptr) << name << ": " << line;
        expect_su(p, *r, name + ": " + line);
      } else if (std::regex_match(line, m, angle)) {
        ++angles;
        const Printed p = parse(m[4].str());
        ASSERT_TRUE(p.ok) << name << ": " << line;
        const Reference_Row* r = match(ref.angles, {vx::rt::upper(m[1].str()), vx::rt::upper(m[2].str()), vx::rt::upper(m[3].str())},
                                       p.value, 0.5 * p.unit + 1e-4);
        ASSERT_NE(r, nullptr) << name << ": " << line;
        // A straight angle has no first-order su; one of 0 degrees none that means anything.
        if (std::fabs(r->value - 180.0) < 1e-6) {
          EXPECT_EQ(std::string(m[4]), "180.00000") << name << ": " << line;
        } else if (r->value > 1e-6) {
          expect_su(p, *r, name + ": " + line);
        }
      }
    }
    EXPECT_EQ(distances, ref.distances.size()) << name;
    EXPECT_EQ(angles, ref.angles.size()) << name;
  }
};

TEST_F(TabrixConnectivitySu, DistancesAndAnglesWithTheCoordinatesAndTheCellSu) {
  for (const std::string name : {"p1_two_atoms", "srtio3_cubic", "catio3_pnma", "p21c_precise"}) {
    Reset();
    Read(name);
    const Lines listing = ConnAll();
    const Reference ref = read_reference(name);
    ExpectListing(listing, ref, name);
    // Every coordinate of the cubic perovskite is fixed by its site: the file has no su of them to give.
    EXPECT_EQ(count_containing(listing, "exclude the coordinates"), name == std::string("srtio3_cubic") ? 1 : 0)
        << name;
    // The table the listing was made from, before its su were rounded for printing.
    const GC::Coordination_Table_Record& t = GC::Coordination_Table;
    std::size_t checked = 0;
    for (int i = 1; i <= t.Atom_Count; ++i) {
      for (int k = 1; k <= t.Coordination(i); ++k) {
        const std::string li = vx::rt::upper(CD::crystal_data.atoms[static_cast<std::size_t>(i - 1)].label);
        const std::string lk =
            vx::rt::upper(CD::crystal_data.atoms[static_cast<std::size_t>(t.Neighbour_Atoms(k, i) - 1)].label);
        const Reference_Row* r = match(ref.distances, {li, lk}, t.Distances(k, i), 2e-4);
        ASSERT_NE(r, nullptr) << name << " " << li << "-" << lk << " " << t.Distances(k, i);
        EXPECT_NEAR(t.Distance_Sigmas(k, i), r->su, std::max(0.05 * r->su, 1e-7)) << name << " " << li << "-" << lk;
        ++checked;
      }
    }
    EXPECT_EQ(checked, ref.distances.size()) << name;
  }
}

TEST_F(TabrixConnectivitySu, ThePairOfP1AndTheExactAnglesAtSpecialPositions) {
  // a = 10.0(1), x = 0.2(1): the coordinate gives 1.0 A of the su, the cell 0.02.
  Read("p1_two_atoms");
  Lines l = ConnAll();
  EXPECT_EQ(count_containing(l, "( A1   )-( A2   ): 2.0(10)"), 1);
  EXPECT_EQ(count_containing(l, "( A2   )-( A1   ): 2.0(10)"), 1);

  // Ti on the cubic perovskite's m-3m site: right and straight O-Ti-O angles exactly.
  Reset();
  Read("srtio3_cubic");
  l = AnglesAround(ConnAll(), "Ti1");
  EXPECT_EQ(count_containing(l, "( O1   )-( Ti1  )-( O1   ): 90.00000"), 12);
  EXPECT_EQ(count_containing(l, "( O1   )-( Ti1  )-( O1   ): 180.00000"), 3);

  // Ti on an inversion centre of CaTiO3: each of its three trans pairs is straight, the others are not.
  Reset();
  Read("catio3_pnma");
  l = AnglesAround(ConnAll(), "Ti1");
  EXPECT_EQ(count_containing(l, ")-( Ti1  )-( O"), 15);
  EXPECT_EQ(count_containing(l, ")-( Ti1  )-( O1   ): 180.00000"), 1);
  EXPECT_EQ(count_containing(l, ")-( Ti1  )-( O2   ): 180.00000"), 2);
  EXPECT_EQ(count_containing(l, "): 179."), 0);
}

TEST_F(TabrixConnectivitySu, WithoutCoordinateSuTheCellSuStayAndTheReportSaysSo) {
  Read("catio3_pnma", true);
  const Lines l = ConnAll();
  EXPECT_EQ(count_containing(
                l, "    !! The su of distances and angles exclude the coordinates: the structure gives no su of them !!"),
            1);
  // The cell alone: Ti1-O1 is 1.9494(8) with the coordinates' su, 1.94942(10) from the cell's.
  EXPECT_EQ(count_containing(l, "( Ti1  )-( O1   ): 1.94942(10) "), 2);
  EXPECT_EQ(count_containing(l, "( Ti1  )-( O2   ): 1.95572(8) "), 2);
}

}  // namespace
