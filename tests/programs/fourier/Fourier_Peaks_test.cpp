#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fourier_Run.hpp"
#include "fourier_run_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

using Fourier_Program::Fourier_Run;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

const std::string Data = std::string(VX_TEST_DATA_DIR) + "/programs/fourier/";

// The peaks of cctbx's search of a Patterson map (tools/fourier_fixtures/make_patterson_peaks.py), with the grid
// of its map.
struct Reference_Peaks {
  int grid[3] = {0, 0, 0};
  struct Peak {
    float x[3];
    float occ, density;
    std::string vector;
  };
  std::vector<Peak> peaks;
};

Reference_Peaks reference_peaks(const std::string& name) {
  Reference_Peaks r;
  std::ifstream in(Data + name + ".pkref");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("! grid ", 0) == 0) {
      std::istringstream s(line.substr(7));
      s >> r.grid[0] >> r.grid[1] >> r.grid[2];
    }
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    Reference_Peaks::Peak p{};
    s >> p.x[0] >> p.x[1] >> p.x[2] >> p.occ >> p.density >> p.vector;
    r.peaks.push_back(p);
  }
  return r;
}

std::string grid_line(const Reference_Peaks& r) {
  return "grid " + std::to_string(r.grid[0]) + " " + std::to_string(r.grid[1]) + " " + std::to_string(r.grid[2]) + "\n";
}

class FourierPeaks : public vxtest::fourier::RunSteps {
 protected:
  FourierPeaks() : RunSteps("fourier_peaks") {}

  // Steps 0 to 4 on the instructions: the map and its peaks.
  void peaks(const std::string& instructions, Fourier_Run& run) {
    const std::string listing = run_steps(instructions, run, true);
    ASSERT_FALSE(run.error_flag) << listing;
    Fourier_Program::compute_fourier_density(run);
    ASSERT_FALSE(run.error_flag);
    Fourier_Program::write_peaks_file(run);
    ASSERT_FALSE(run.error_flag);
  }
  std::string pks(const Fourier_Run& run) const {
    std::ifstream in(run.pks_file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
};

// The shortest distance (angstrom) between a listed peak and the images of a position under the group's operators
// and the lattice.
float distance_to_orbit(const Fourier_Run& run, int peak, const float x[3], const CS::Space_Group& group) {
  float best = 1.0e9f;
  for (int k = 1; k <= group.Multiplicity; ++k) {
    const vx::rt::V3<float> y = CS::Apply_Operator(group.Operators(k), {x[0], x[1], x[2]});
    vx::rt::V3<float> d{};
    for (int i = 1; i <= 3; ++i) {
      d(i) = run.PEAKS(i, peak) - y(i);
      d(i) -= std::nearbyint(d(i));
    }
    float d2 = 0.0f;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) d2 += d(i) * run.cell.GD(i, j) * d(j);
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

}  // namespace

// The two Ti atoms of rutile, (0,0,0) and (1/2,1/2,1/2): their Patterson has the origin and the Ti-Ti vector, of
// equal height. The crystal's group P 42/m n m and its Patterson group P 4/m m m give the same peaks file, the
// vector listed with its site factor in 4/m m m (1/16, as the origin).
TEST_F(FourierPeaks, PattersonPeaksAreTheSameInTheCrystalGroupAndInItsPattersonGroup) {
  const Reference_Peaks ref = reference_peaks("rutile_ti");
  ASSERT_EQ(ref.peaks.size(), 2u);
  std::string files[2];
  const char* groups[2] = {"P 42/m n m", "P 4/m m m"};
  for (int g = 0; g < 2; ++g) {
    Fourier_Run run;
    peaks("cell 4.5937 4.5937 2.9587 90 90 90\nspgr " + std::string(groups[g]) + "\nfour patt fosq\nfile fou " + Data +
              "rutile_ti.fou\n" + grid_line(ref) + "scan 10\nend\n",
          run);
    files[g] = pks(run);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(run.grid(a + 1), ref.grid[a]);
    ASSERT_GE(run.n_peaks, 2) << groups[g];
    for (int p = 1; p <= 2; ++p) {
      const Reference_Peaks::Peak& r = ref.peaks[static_cast<size_t>(p - 1)];
      for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(run.PEAKS(i, p), r.x[i - 1]) << groups[g] << " peak " << p;
      EXPECT_FLOAT_EQ(run.PEAKS(4, p), r.occ) << groups[g] << " peak " << p;
      EXPECT_NEAR(run.PEAKS(5, p), r.density, 1e-5f * r.density) << groups[g] << " peak " << p;
    }
  }
  EXPECT_EQ(files[0], files[1]);
}

// A bromine compound in P 1 21/c 1: cctbx's peaks of its Patterson (the origin, the Br-Br vectors on the Harker line
// (0, v, 1/2) and the Harker plane (u, 1/2, w), the general Br-Br vector) are each listed once, where cctbx finds
// them, at the grid height next to cctbx's interpolated one, with the site factor of the Patterson group P 1 2/m 1
// (1/2 on its twofold axes and mirrors). The Fobs map of the same structure keeps the crystal's group: the Br atom
// and its images under the screw axis and the glide are one peak.
TEST_F(FourierPeaks, HarkerPeaksOfAMonoclinicStructureAreListedAtTheirPositions) {
  const Reference_Peaks ref = reference_peaks("p21c_harker");
  ASSERT_EQ(ref.peaks.size(), 4u);
  const std::string job = "cell 7.10 9.35 11.62 90 97.4 90\nspgr P 1 21/c 1\nfile fou " + Data + "p21c_harker.fou\n";
  Fourier_Run run;
  peaks(job + grid_line(ref) + "four patt fosq\nscan 12\nend\n", run);
  ASSERT_EQ(run.n_peaks, 12);
  CS::Space_Group laue;
  CS::Set_SpaceGroup("P 1 2/m 1", laue);
  for (const Reference_Peaks::Peak& r : ref.peaks) {
    std::vector<int> near;
    for (int p = 1; p <= run.n_peaks; ++p)
      if (distance_to_orbit(run, p, r.x, laue) < 0.05f) near.push_back(p);
    ASSERT_EQ(near.size(), 1u) << r.vector << " at " << r.x[0] << " " << r.x[1] << " " << r.x[2];
    const int p = near.front();
    EXPECT_FLOAT_EQ(run.PEAKS(4, p), r.occ) << r.vector;
    EXPECT_LE(run.PEAKS(5, p), r.density * 1.00001f) << r.vector;
    EXPECT_GE(run.PEAKS(5, p), r.density * 0.97f) << r.vector;
  }
  // No two listed peaks are images of one another in the Patterson group.
  for (int p = 2; p <= run.n_peaks; ++p)
    for (int q = 1; q < p; ++q) {
      const float x[3] = {run.PEAKS(1, q), run.PEAKS(2, q), run.PEAKS(3, q)};
      EXPECT_GT(distance_to_orbit(run, p, x, laue), 0.25f) << p << " " << q;
    }

  Fourier_Run fobs;
  peaks(job + "four fobs\nscan 1\nend\n", fobs);
  ASSERT_EQ(fobs.n_peaks, 1);
  const float br[3] = {0.0815f, 0.08125f, 0.6665f};
  EXPECT_LT(distance_to_orbit(fobs, 1, br, fobs.spg), 0.05f);
  EXPECT_FLOAT_EQ(fobs.PEAKS(4, 1), 1.0f);
}

// Every setting of the table: the Patterson group holds the group's rotations and their negatives with the centring
// translations alone, and is the table's own setting of the Laue group with the lattice (one of the 24 Patterson
// groups) but for the seven rows (five Hall symbols) whose Patterson setting the table lacks (B 1 2/m 1, C 1 1 2/m,
// C 4/m m m), which search the whole cell; the current lattice and the error state are left as the crystal's group set them. A group
// outside the table (no Hall symbol) gets the same operators and the whole cell too.
// The densest maxima a grid holds, a quarter of its points (x and y even on the even sections, both odd on the
// others), are all found by a scan that asks for more: the list's bound is what the grid can hold.
TEST_F(FourierPeaks, TheDensestMapGivesAsManyPeaksAsTheBoundHolds) {
  Fourier_Run run;
  Fourier_Program::set_fourier_defaults(run);
  run.pks_file = path("dense.pks");
  run.out_unit = 0;
  ORVL_Cell_Metrics::Set_Cell_Metrics({40.0f, 40.0f, 40.0f}, {90.0f, 90.0f, 90.0f}, run.cell);
  CS::Set_SpaceGroup("P 1", run.spg);
  ASSERT_FALSE(CS::Symmetry_Error);
  run.RHO.allocate(8, 8, 8);
  for (int k = 1; k <= 8; ++k)
    for (int j = 1; j <= 8; ++j)
      for (int i = 1; i <= 8; ++i) {
        const int odd = (k - 1) % 2;
        run.RHO(i, j, k) = (i - 1) % 2 == odd && (j - 1) % 2 == odd ? 2.0f : 1.0f;
      }
  EXPECT_EQ(Fourier_Program::grid_maxima_bound(8, 8, 8), 128);
  EXPECT_EQ(Fourier_Program::grid_maxima_bound(7, 5, 3), 4 * 3 * 3);
  EXPECT_EQ(Fourier_Program::grid_maxima_bound(0, 8, 8), 0);
  run.n_peaks_wanted = 1000000;
  Fourier_Program::write_peaks_file(run);
  ASSERT_FALSE(run.error_flag);
  EXPECT_EQ(run.n_peaks, 128);
  EXPECT_EQ(run.PEAKS.cols(), 128);
}

TEST(FourierPattersonGroup, EverySettingOfTheTable) {
  const int patterson_numbers[] = {2,   10,  12,  47,  65,  69,  71,  83,  87,  123, 139, 147,
                                   148, 162, 164, 166, 175, 191, 200, 202, 204, 221, 225, 229};
  const std::string untabled[] = {"-B 2yb", "-B 2ybc", "-C 2a", "C 4b 2", "C -4 2b"};
  int whole_cell = 0;
  const auto& table = ORVL_Symmetry_Tables::Reference_Setting_Table();
  ASSERT_EQ(table.size(), 612);
  const auto expected_operators = [](const CS::Space_Group& g, const CS::Space_Group& p, const std::string& what) {
    std::vector<vx::rt::M3<int>> rotations;
    for (int k = 1; k <= g.Multiplicity; ++k)
      for (const vx::rt::M3<int>& r : {g.Operators(k).Rotation, vx::rt::M3<int>(-g.Operators(k).Rotation)})
        if (std::find(rotations.begin(), rotations.end(), r) == rotations.end()) rotations.push_back(r);
    ASSERT_EQ(p.Multiplicity, static_cast<int>(rotations.size()) * g.Centring_Count) << what;
    ASSERT_EQ(p.Centring_Count, g.Centring_Count) << what;
    for (const vx::rt::M3<int>& r : rotations)
      for (int c = 1; c <= g.Centring_Count; ++c) {
        int found = 0;
        for (int k = 1; k <= p.Multiplicity; ++k) {
          bool same = p.Operators(k).Rotation == r;
          for (int i = 1; i <= 3 && same; ++i) {
            const float d = p.Operators(k).Translation(i) - g.Centring_Vectors(i, c);
            same = std::fabs(d - std::nearbyint(d)) < 2e-4f;
          }
          found += same;
        }
        EXPECT_EQ(found, 1) << what << " centring " << c;
      }
  };
  for (int row = 1; row <= table.size(); ++row) {
    const std::string hall = table(row).Hall_Symbol.trimmed();
    const std::string what = table(row).HM_Symbol.trimmed() + " (" + hall + ")";
    CS::Space_Group g;
    CS::Set_SpaceGroup(hall, g, "HAL");
    ASSERT_FALSE(CS::Symmetry_Error) << what;
    const int lattice = CS::Current_Lattice_Code, centrings = CS::Current_Centring_Count;
    const std::string letter = CS::Current_Lattice_Letter.str();
    const vx::rt::Mat<float> vectors = CS::Current_Centring_Vectors;
    const bool hexagonal = CS::Current_Hexagonal_Axes;
    CS::Space_Group p;
    Fourier_Program::patterson_group(g, p);
    if (std::find(std::begin(untabled), std::end(untabled), hall) != std::end(untabled)) {
      ++whole_cell;
      EXPECT_EQ(p.Number, 0) << what;
      for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(p.Asymmetric_Unit(i, 1), 0.0f) << what;
        EXPECT_EQ(p.Asymmetric_Unit(i, 2), 1.0f) << what;
      }
    } else {
      EXPECT_NE(std::find(std::begin(patterson_numbers), std::end(patterson_numbers), p.Number),
                std::end(patterson_numbers))
          << what << " gives " << p.Number << " " << p.HM_Symbol.trimmed();
    }
    EXPECT_EQ(p.Laue_Class.trimmed(), g.Laue_Class.trimmed()) << what;
    EXPECT_EQ(p.Lattice_Letter.str(), g.Lattice_Letter.str()) << what;
    expected_operators(g, p, what);
    EXPECT_FALSE(CS::Symmetry_Error) << what;
    EXPECT_EQ(CS::Current_Lattice_Code, lattice) << what;
    EXPECT_EQ(CS::Current_Centring_Count, centrings) << what;
    EXPECT_EQ(CS::Current_Lattice_Letter.str(), letter) << what;
    EXPECT_EQ(CS::Current_Hexagonal_Axes, hexagonal) << what;
    bool same_vectors = true;
    for (int c = 1; c <= 192; ++c)
      for (int i = 1; i <= 3; ++i) same_vectors = same_vectors && CS::Current_Centring_Vectors(i, c) == vectors(i, c);
    EXPECT_TRUE(same_vectors) << what;

    if (row % 50 != 1) continue;
    CS::Space_Group outside = g;
    outside.Hall_Symbol = "";
    CS::Space_Group q;
    Fourier_Program::patterson_group(outside, q);
    EXPECT_EQ(q.Number, 0) << what;
    expected_operators(g, q, what + " outside the table");
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(q.Asymmetric_Unit(i, 1), 0.0f) << what;
      EXPECT_EQ(q.Asymmetric_Unit(i, 2), 1.0f) << what;
    }
  }
  EXPECT_EQ(whole_cell, 7);
}
