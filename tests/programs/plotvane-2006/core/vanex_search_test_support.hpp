// Helpers of the plotting program's search tests: generated patterns of known peaks on a known background, a scratch folder made current.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/vanex_search.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace vanex_search_test {

using ORVL_Diffraction_Patterns::Diffraction_Pattern;
namespace fs = std::filesystem;

// The search's thresholds as a fresh start sets them, single peaks, and no peak list or background points.
inline void fresh_search() {
  auto& search = Vanex_Test_Access::values<vanex_search::Search_Record>();
  search.peak_threshold = 0.02f;
  search.shoulder_threshold = 2.0f;
  search.bkg_threshold = 0.05f;
  search.Iterations = 3;
  Vanex_Test_Access::shared().Peak_Type = 1;
  Vanex_Test_Access::shared().Peak_List = {};
  Vanex_Test_Access::shared().Background_Points = {};
}

struct Line {
  double pos = 0.0;
  double height = 0.0;  // above the background
  double fwhm = 0.1;
};

// A pattern of n points from x0 by step: background a + b (x - x0), Gaussian lines, and uniform noise of the given
// half-width drawn from a fixed seed. Filled as a data file leaves it (x, y, sigma; no calculated profile).
inline void make_pattern(Diffraction_Pattern& pat, int n, double x0, double step, const std::vector<Line>& lines,
                         double a = 100.0, double b = 0.0, double noise = 0.0, unsigned seed = 7) {
  pat = Diffraction_Pattern{};
  pat.npts = n;
  pat.x.allocate(n);
  pat.y.allocate(n);
  pat.sigma.allocate(n);
  pat.x_allocated = pat.y_allocated = pat.sigma_allocated = true;
  pat.file_name = "generated.dat";
  pat.instrument = "FREE";
  pat.scat_var = "2theta";
  pat.step = static_cast<float>(step);
  std::mt19937 gen(seed);
  for (int i = 1; i <= n; ++i) {
    const double x = x0 + step * (i - 1);
    double y = a + b * (x - x0);
    for (const Line& l : lines) {
      const double s = l.fwhm / 2.354820045;
      // Beyond 40 sigma a line adds nothing a float can hold.
      if (std::fabs(x - l.pos) < 40.0 * s) y += l.height * std::exp(-0.5 * (x - l.pos) * (x - l.pos) / (s * s));
    }
    if (noise > 0.0) y += noise * (2.0 * (static_cast<double>(gen()) / 4294967295.0) - 1.0);
    pat.x(i) = static_cast<float>(x);
    pat.y(i) = static_cast<float>(y);
    pat.sigma(i) = static_cast<float>(std::max(y, 1.0));
  }
  pat.xmin = pat.x(1);
  pat.xmax = pat.x(n);
}

// A folder of its own made current for the test (the search writes its files there), left and removed afterwards.
struct Scratch_Folder {
  fs::path dir, before;
  Scratch_Folder() {
    std::string t = (fs::temp_directory_path() / "vanex_search_XXXXXX").string();
    dir = ::mkdtemp(t.data());
    before = fs::current_path();
    fs::current_path(dir);
  }
  ~Scratch_Folder() {
    std::error_code ec;
    fs::current_path(before, ec);
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> lines(const std::string& name) const {
    std::ifstream in(dir / name);
    std::vector<std::string> v;
    for (std::string s; std::getline(in, s);) v.push_back(s);
    return v;
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
};

}  // namespace vanex_search_test
