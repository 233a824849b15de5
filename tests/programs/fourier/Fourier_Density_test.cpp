#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fourier_Run.hpp"
#include "fourier_run_support.hpp"

using Fourier_Program::Fourier_Run;

namespace {

const std::string Data = std::string(VX_TEST_DATA_DIR) + "/programs/fourier/";

struct Reference {
  int grid[3] = {0, 0, 0};
  double max = 0, min = 0, mean = 0, sigma = 0;
  struct Node {
    int i, j, k;
    double value;
  };
  std::vector<Node> nodes;
};

Reference reference(const std::string& name) {
  Reference r;
  double unit = 0;
  std::ifstream in(Data + name + ".ref");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    if (line.rfind("grid", 0) == 0) {
      std::string w;
      s >> w >> r.grid[0] >> r.grid[1] >> r.grid[2];
    } else if (line.rfind("stats", 0) == 0) {
      std::string w;
      s >> w >> r.max >> r.min >> r.mean >> r.sigma;
    } else if (line.rfind("unit", 0) == 0) {
      std::string w;
      s >> w >> unit;
    } else if (line.rfind("row", 0) == 0) {
      // One row of nodes along the third axis, in steps of the unit.
      std::string w;
      Reference::Node n{};
      s >> w >> n.i >> n.j;
      long q = 0;
      for (n.k = 1; n.k <= r.grid[2] && s >> q; ++n.k) {
        n.value = static_cast<double>(q) * unit;
        r.nodes.push_back(n);
      }
    }
  }
  return r;
}

class FourierDensity : public vxtest::fourier::RunSteps {
 protected:
  FourierDensity() : RunSteps("fourier_density") {}

  // Steps 0 to 3 on the instructions; the listing after the banner.
  std::string map(const std::string& instructions, Fourier_Run& run) {
    std::string listing = run_steps(instructions, run, true);
    EXPECT_FALSE(run.error_flag) << listing;
    if (run.error_flag) return listing;
    Fourier_Program::compute_fourier_density(run);
    return listing;
  }
  std::string job(const std::string& cell, const std::string& group, const std::string& fou,
                  const std::string& more = "four fobs\n") const {
    return "cell " + cell + "\nspgr " + group + "\n" + more + "file fou " + fou + "\nend\n";
  }
};

}  // namespace

// Every node of the grid and its statistics, against the direct synthesis from the atoms (and, for P 6 and
// P 1 21/c 1, cctbx's map of the same reflections):
// the equivalents, their phase shifts, the Friedel mates and (P 6) the grid that no equivalent folds onto.
TEST_F(FourierDensity, MapsEqualTheBruteForceSynthesis) {
  struct Case {
    const char* name;
    std::string cell, group, more;
    int reflections;  // in the file
  } cases[] = {
      {"p1_point", "5 5 5 90 90 90", "P 1", "four fobs\n", 342},
      {"p41", "3.6 3.6 3.6 90 90 90", "P 41", "four fobs\n", 185},
      {"p21_patterson", "6 5 7 90 95 90", "P 1 21 1", "four patt fosq\n", 249},
      {"p41_point", "5 5 8 90 90 90", "P 41", "four fobs\ngrid 16 16 16\n", 104},
      {"p21_patterson_point", "4 4 4.1306 90 90 90", "P 1 21 1", "four patt fosq\ngrid 16 16 16\n", 204},
      {"p6_alias", "6 6 5 90 90 120", "P 6", "four fobs\n", 443},
      {"p21c", "10.13 12.2 15.7 90 101.3 90", "P 1 21/c 1", "four fobs\n", 9229},
  };
  for (const Case& c : cases) {
    const Reference ref = reference(c.name);
    ASSERT_EQ(ref.nodes.size(), static_cast<size_t>(ref.grid[0]) * ref.grid[1] * ref.grid[2]) << c.name;
    Fourier_Run run;
    map(job(c.cell, c.group, Data + c.name + ".fou", c.more), run);
    ASSERT_TRUE(run.RHO.allocated()) << c.name;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(run.grid(a + 1), ref.grid[a]) << c.name;
    EXPECT_EQ(run.n_refl, c.reflections) << c.name;
    EXPECT_EQ(run.n_refl_used, run.n_refl) << c.name;
    const double tol = 1e-4 * ref.max;
    EXPECT_NEAR(run.rho_max, ref.max, tol) << c.name;
    EXPECT_NEAR(run.rho_min, ref.min, tol) << c.name;
    EXPECT_NEAR(run.rho_mean, ref.mean, tol) << c.name;
    EXPECT_NEAR(run.rho_sigma, ref.sigma, tol) << c.name;
    int bad = 0;
    for (const Reference::Node& n : ref.nodes) {
      const double v = run.RHO(n.i, n.j, n.k);
      if (std::abs(v - n.value) > tol && ++bad <= 3)
        ADD_FAILURE() << c.name << " node " << n.i << " " << n.j << " " << n.k << ": " << v << " vs " << n.value;
    }
  }
}

TEST_F(FourierDensity, PointAtomPeakScaleAndF000) {
  Fourier_Run run;
  const std::string fou = Data + "p1_point.fou";
  map(job("5 5 5 90 90 90", "P 1", fou, "four fobs\nscan 1\n"), run);
  EXPECT_EQ(run.n_refl_used, 342);
  EXPECT_NEAR(run.RHO(9, 5, 13), 2.736f, 1e-4f);
  EXPECT_NEAR((run.rho_max - run.rho_mean) / run.rho_sigma, 18.493f, 2e-3f);
  // The inverted position is no maximum: a sign slip of the exponent or of the Friedel mates puts one there.
  EXPECT_LT(run.RHO(25, 29, 21), 0.5f * run.rho_max);
  Fourier_Program::write_peaks_file(run);
  EXPECT_FALSE(run.error_flag);
  ASSERT_EQ(run.n_peaks, 1);
  EXPECT_NEAR(run.PEAKS(1, 1), 0.25f, 1e-4f);
  EXPECT_NEAR(run.PEAKS(2, 1), 0.125f, 1e-4f);
  EXPECT_NEAR(run.PEAKS(3, 1), 0.375f, 1e-4f);
  EXPECT_FLOAT_EQ(run.PEAKS(4, 1), 1.0f);

  Fourier_Run scaled;
  map(job("5 5 5 90 90 90", "P 1", fou, "four fobs\nf000 125 2\n"), scaled);
  EXPECT_NEAR(scaled.rho_mean, 2.000f, 1e-4f);
  EXPECT_NEAR(scaled.rho_max, 7.472f, 1e-3f);
}

TEST_F(FourierDensity, SymmetryImagesAreEqualAndScanKeepsOnePerSet) {
  Fourier_Run run;
  map(job("3.6 3.6 3.6 90 90 90", "P 41", Data + "p41.fou", "four fobs\nscan 4\n"), run);
  // The atom at (2, 4, 1)/16 and its images under 4_1.
  const float top = run.RHO(3, 5, 2);
  for (const auto& n : {std::array{13, 3, 6}, std::array{15, 13, 10}, std::array{5, 15, 14}})
    EXPECT_NEAR(run.RHO(n[0], n[1], n[2]), top, 1e-4f * top);
  EXPECT_NEAR(top, run.rho_max, 1e-4f * top);
  Fourier_Program::write_peaks_file(run);
  ASSERT_GE(run.n_peaks, 1);
  // One peak of the four images; none of the others comes near its height.
  EXPECT_NEAR(run.PEAKS(5, 1), top, 1e-3f * top);
  for (int p = 2; p <= run.n_peaks; ++p) EXPECT_LT(run.PEAKS(5, p), 0.5f * top) << p;
}

// A point atom with every reflection of the box -4..4 (728; one of each set in the file): the heights follow
// from the count and the volume alone, so a lost equivalent or a doubled coefficient shows at once.
TEST_F(FourierDensity, PointAtomHeightsInP41AndInAPatterson) {
  Fourier_Run run;
  map(job("5 5 8 90 90 90", "P 41", Data + "p41_point.fou", "four fobs\ngrid 16 16 16\nscan 4\n"), run);
  EXPECT_EQ(run.n_refl_used, 104);
  for (int a = 1; a <= 3; ++a) EXPECT_EQ(run.grid(a), 16);
  // The atom at (2, 6, 5)/16 and its three images: 728 / 200 each.
  for (const auto& n : {std::array{3, 7, 6}, std::array{11, 3, 10}, std::array{15, 11, 14}, std::array{7, 15, 2}})
    EXPECT_NEAR(run.RHO(n[0], n[1], n[2]), 3.640f, 1e-4f) << n[0] << " " << n[1] << " " << n[2];
  EXPECT_NEAR(run.rho_max, 3.640f, 1e-4f);
  const auto normalised = [&run](int i, int j, int k) { return (run.RHO(i, j, k) - run.rho_mean) / run.rho_sigma; };
  EXPECT_NEAR(normalised(3, 7, 6), 13.491f, 1e-3f);
  // Where a transposed rotation, (y, -x, z + 1/4), or a translation of the wrong sign, (-y, x, z - 1/4), would
  // put the image, the map is low.
  EXPECT_NEAR(normalised(7, 15, 10), 1.631f, 1e-3f);
  EXPECT_NEAR(normalised(11, 3, 2), 1.631f, 1e-3f);
  Fourier_Program::write_peaks_file(run);
  ASSERT_GE(run.n_peaks, 1);
  EXPECT_NEAR(run.PEAKS(5, 1), 3.640f, 1e-3f);
  for (int p = 2; p <= run.n_peaks; ++p) EXPECT_LT(run.PEAKS(5, p), 0.5f * 3.640f) << p;

  // Its Patterson in P 1 21 1 (atom at 0.125 0 0.3125, volume 66.09): the origin 1452 / V, the Harker pair
  // +-(0.25, 0.5, 0.625) 732 / V, and (0, 0.5, 0) 140 / V, where a shifted synthesis would put a false peak.
  Fourier_Run patt;
  map(job("4 4 4.1306 90 90 90", "P 1 21 1", Data + "p21_patterson_point.fou", "four patt fosq\ngrid 16 16 16\n"),
      patt);
  EXPECT_EQ(patt.n_refl_used, 204);
  EXPECT_NEAR(patt.RHO(1, 1, 1), 21.970f, 1e-3f);
  EXPECT_NEAR(patt.RHO(5, 9, 11), 11.076f, 1e-3f);
  EXPECT_NEAR(patt.RHO(13, 9, 7), 11.076f, 1e-3f);
  EXPECT_NEAR(patt.RHO(1, 9, 1), 2.118f, 1e-3f);
}

// One reflection (1 0 0) with Fo 10, Fc 4, phase 0 (A 3, B 4 for the user's coefficients), weight 1:
// rho(0) = 2 c / V with c the kind's coefficient, its Friedel mate included.
TEST_F(FourierDensity, MapKindsAndSelection) {
  write("one.fou", "1 0 0 10 4 0 3 4 2\n");
  struct Case {
    const char* what;
    std::string more;
    float coefficient;
  } cases[] = {
      {"fobs", "four fobs\n", 10.0f},
      {"fcal", "four fcal\n", 4.0f},
      {"diff", "four diff\n", 6.0f},
      {"patt fosq", "four patt fosq\n", 100.0f},
      {"patt fcsq", "four patt fcsq\n", 16.0f},
      {"aabb", "four aabb\nform h k l fo fc ph a b si\n", 3.0f},
      {"sigma cut at Fo = n sigma", "four fobs\nform h k l fo fc ph a b si\nrefl sigm 5\n", 10.0f},
      {"outside the range", "four fobs\nrefl sran 0.5 0.6\n", 0.0f},
      {"sigma cut above", "four fobs\nform h k l fo fc ph a b si\nrefl sigm 5.01\n", 0.0f},
  };
  for (const Case& c : cases) {
    Fourier_Run run;
    map(job("5 5 5 90 90 90", "P 1", path("one.fou"), c.more), run);
    ASSERT_TRUE(run.RHO.allocated()) << c.what;
    EXPECT_NEAR(run.RHO(1, 1, 1), 2.0f * c.coefficient / 125.0f, 1e-5f) << c.what;
    EXPECT_EQ(run.n_refl_used, c.coefficient != 0.0f ? 1 : 0) << c.what;
    if (c.coefficient == 0.0f) {
      EXPECT_EQ(run.rho_max, 0.0f) << c.what;
    }
  }
}

TEST_F(FourierDensity, GridsBeyondTheLimitAndMemoryAreRefused) {
  write("one.fou", "1 0 0 10 4 0\n");
  struct Case {
    const char* what;
    std::string cell, more, message;
    bool reflections_step;
  } cases[] = {
      // A cell or a given grid beyond every axis is refused at its line of the instructions.
      // Every axis within its limit, the grid beyond 2^27 points: refused in the step that fixes it.
      {"long cell", "5 65536 5 90 90 90", "four fobs\n",
       "Grid 32 x 262144 x 32 of 268435456 points: a map has at most 134217728 (check the cell and the indices)", true},
      {"given grid", "5 5 5 90 90 90", "four fobs\ngrid 1024 512 512\n",
       "Grid 1024 x 512 x 512 of 268435456 points: a map has at most 134217728 (check the cell and the indices)", true},
      {"largest grid", "5 5 5 90 90 90", "four fobs\ngrid 512 512 512\n", "", true},
      {"no memory", "5 5 5 90 90 90", "four fobs\n", "Allocating memory for RHO array", false},
  };
  for (const Case& c : cases) {
    Fourier_Run run;
    const std::string listing = run_steps(job(c.cell, "P 1", path("one.fou"), c.more), run, true);
    if (c.reflections_step) {
      EXPECT_EQ(run.error_flag, !c.message.empty()) << c.what;
      EXPECT_EQ(listing, c.message.empty() ? "" : " => Message Error: " + c.message + "\n") << c.what;
      EXPECT_FALSE(run.RHO.allocated()) << c.what;
      continue;
    }
    ASSERT_FALSE(run.error_flag) << c.what << listing;
    // A grid no machine holds, as the synthesis would meet it: refused before the map is allocated.
    run.grid = {1 << 20, 1 << 20, 1 << 20};
    testing::internal::CaptureStderr();
    Fourier_Program::compute_fourier_density(run);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.error_flag) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << err;
    EXPECT_FALSE(run.RHO.allocated()) << c.what;
  }
}

namespace {

// A maximum-entropy density file: the counts, three axis lines (limits and the row of the axis matrix), then
// the values eight to a line in fields of 10.
std::string mem_file(const int n[3], const float lower[3], const float upper[3], const std::vector<std::string>& values,
                     bool identity = true) {
  std::ostringstream s;
  s << "MEM density\n";
  char buf[128];
  std::snprintf(buf, sizeof buf, "%4d%4d%4d\n", n[0], n[1], n[2]);
  s << buf;
  for (int r = 0; r < 3; ++r) {
    const int c = identity ? r : (r + 1) % 3;
    std::snprintf(buf, sizeof buf, "%6.3f%6.3f  %6.3f%6.3f%6.3f\n", static_cast<double>(lower[r]), static_cast<double>(upper[r]), c == 0 ? 1.0 : 0.0,
                  c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0);
    s << buf;
  }
  s << "values\n";
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%10s", values[i].c_str());
    s << buf;
    if (i % 8 == 7 || i + 1 == values.size()) s << "\n";
  }
  return s.str();
}

}  // namespace

TEST_F(FourierDensity, MaximumEntropyMapsOverTheCellAndOverPartOfIt) {
  const std::string steps = "cell 5 5 5 90 90 90\nspgr P -1\nfour fobs mem " + path("job.mem") + "\nend\n";
  {
    // The whole cell: copied point for point; a field without a point has three decimals.
    const int n[3] = {8, 8, 8};
    const float lo[3] = {0, 0, 0}, up[3] = {1, 1, 1};
    std::vector<std::string> v(512, "0.5");
    v[0] = "1234";
    v[9] = "-2.5";
    write("job.mem", mem_file(n, lo, up, v));
    Fourier_Run run;
    run_steps(steps, run, true);
    ASSERT_FALSE(run.error_flag);
    Fourier_Program::read_mem_density(run);
    ASSERT_FALSE(run.error_flag);
    EXPECT_EQ(run.grid(1), 8);
    EXPECT_FLOAT_EQ(run.RHO(1, 1, 1), 1.234f);
    EXPECT_FLOAT_EQ(run.RHO(2, 2, 1), -2.5f);
    EXPECT_FLOAT_EQ(run.rho_max, 1.234f);
    EXPECT_FLOAT_EQ(run.grid_step(3), 0.125f);
    EXPECT_EQ(run.n_refl_used, 0);
  }
  // Half the cell along a, from 0 or from 0.5: multiplier 2, grid 64, the file's nodes where they lie and the
  // other half from their images through the centre of symmetry.
  for (const float from : {0.0f, 0.5f}) {
    const int n[3] = {32, 8, 8};
    const float lo[3] = {from, 0, 0}, up[3] = {from + 0.5f, 1, 1};
    std::vector<std::string> v;
    for (int i = 0; i < 32 * 64; ++i) v.push_back(std::to_string(1 + i % 997) + ".0");
    write("job.mem", mem_file(n, lo, up, v));
    Fourier_Run run;
    run_steps(steps, run, true);
    Fourier_Program::read_mem_density(run);
    ASSERT_FALSE(run.error_flag) << from;
    EXPECT_EQ(run.grid(1), 64);
    EXPECT_EQ(run.grid(2), 8);
    EXPECT_FLOAT_EQ(run.grid_step(1), 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(run.map_limits(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(run.map_limits(1, 2), 1.0f);
    // File node (i, j, k) lies at x = from + (i-1)/64; its inverse image -x lands on the other half.
    const int first = from == 0.0f ? 1 : 33;
    EXPECT_FLOAT_EQ(run.RHO(first + 3, 2, 3), static_cast<float>(1 + (3 + 32 * (1 + 8 * 2)) % 997)) << from;
    const int ii = (64 - (first - 1 + 3)) % 64 + 1, jj = (8 - 1) % 8 + 1, kk = (8 - 2) % 8 + 1;
    EXPECT_FLOAT_EQ(run.RHO(ii, jj, kk), run.RHO(first + 3, 2, 3)) << from;
  }
  struct Bad {
    const char* what;
    int n;
    float upper, upper_bc;
    bool identity;
    const char* message;
  } bad[] = {{"upper limit 0", 8, 0.0f, 1.0f, true, "Maximum Entropy Density file: wrong limits of the map"},
             {"axes permuted", 8, 1.0f, 1.0f, false,
              "Maximum Entropy Density file: only the axes a, b, c in this order (identity matrix) are read"},
             // Grids beyond 2^27 points, refused before they are allocated: the file's own, and the cell's that a
             // box of a hundredth of each axis makes.
             {"file grid", 1000, 1.0f, 1.0f, true,
              " => Message Error: Grid 1000 x 1000 x 1000 of 1000000000 points: a map has at most 134217728\n"},
             {"cell grid", 8, 0.01f, 0.01f, true,
              " => Message Error: Grid 800 x 800 x 800 of 512000000 points: a map has at most 134217728\n"}};
  // A density beyond a real is refused at its line.
  for (const char* value : {"nan", "1.0e39", "-inf"}) {
    const int n[3] = {8, 8, 8};
    const float lo[3] = {0, 0, 0}, up[3] = {1, 1, 1};
    std::vector<std::string> v(512, "0.5");
    v[9] = value;
    write("job.mem", mem_file(n, lo, up, v));
    Fourier_Run run;
    run_steps(steps, run, true);
    testing::internal::CaptureStderr();
    Fourier_Program::read_mem_density(run);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.error_flag) << value;
    EXPECT_NE(err.find("Maximum Entropy Density file " + path("job.mem") + ", line 8: the density "), std::string::npos)
        << value << err;
    EXPECT_FALSE(run.map_computed) << value;
  }
  for (const Bad& b : bad) {
    const int n[3] = {b.n, b.n, b.n};
    const float lo[3] = {0, 0, 0}, up[3] = {b.upper, b.upper_bc, b.upper_bc};
    write("job.mem", mem_file(n, lo, up, std::vector<std::string>(512, "1.0"), b.identity));
    Fourier_Run run;
    run_steps(steps, run, true);
    testing::internal::CaptureStderr();
    Fourier_Program::read_mem_density(run);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.error_flag) << b.what;
    EXPECT_NE(err.find(b.message), std::string::npos) << b.what << err;
    EXPECT_FALSE(run.map_computed) << b.what;
    EXPECT_FALSE(run.RHO.allocated()) << b.what;
  }
}
