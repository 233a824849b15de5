// Helpers of the generic-graphs window's tests: a scratch folder, the fixtures and their expected curves, the kit reset.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "viewers/generic/vanex_generic_graphs.hpp"

namespace vanex_generic_test {

namespace K = vx::kit;
namespace G = vanex_generic_graphs;

inline std::string fixture(const std::string& name) {
  return std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/generic/" + name;
}

struct Scratch {
  std::string dir;
  Scratch() {
    std::string t = (std::filesystem::temp_directory_path() / "vanex_generic_XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string put(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
};

// A box the kit shows unanswered is cancelled without its record: every test scripts an OK for the boxes it may meet.
inline void answer_boxes(int n = 4) {
  for (int i = 0; i < n; ++i) K::test::answer_box(1);
}

// The kit's seam on, every window gone, the store empty and the preferences at their defaults.
inline void fresh() {
  K::WInitialise();
  K::test::reset();
  Vanex_Test_Access::values<G::Generic_Window_Record>().handle = 0;
  G::Dialog_Idle() = nullptr;
  G::Release_Sequential_Selection();
  G::Empty_Generic_Store();
  G::Generic_Graph_Record& store = Vanex_Test_Access::values<G::Generic_Graph_Store_Record>();
  store.x_values.deallocate();
  store.y_values.deallocate();
  store.z_values.deallocate();
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = vanex_preferences::Plot_Preferences{};
  answer_boxes();
  K::WInfoError();
}

// The last box's text, blank when none was shown.
inline std::string last_box_text() { return K::test::boxes().empty() ? std::string() : K::test::last_box().text; }

// A .gdf's expected curves: per curve its key and points.
struct Expected_Curve {
  std::string key;
  std::vector<std::vector<double>> points;
};
inline std::vector<Expected_Curve> expected_gdf(const std::string& gdf) {
  std::ifstream in(fixture(gdf.substr(0, gdf.rfind('.')) + ".expected"));
  std::vector<Expected_Curve> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "curve") {
      int c = 0;
      w >> c;
      std::string key;
      std::getline(w, key);
      out.push_back({key.empty() ? key : key.substr(1), {}});
    } else if (tag == "point") {
      double x = 0, y = 0, z = 0;
      w >> x >> y >> z;
      out.back().points.push_back({x, y, z});
    }
  }
  return out;
}

// A .seq's expected names and (value, sd) by block and quantity.
struct Expected_Series {
  std::vector<std::string> names;
  std::vector<std::vector<std::pair<double, double>>> values;  // [block - 1][quantity - 1]
};
inline Expected_Series expected_seq(const std::string& seq) {
  std::ifstream in(fixture(seq.substr(0, seq.rfind('.')) + ".expected"));
  Expected_Series out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "name") {
      int n = 0;
      w >> n;
      std::string t;
      std::getline(w, t);
      out.names.push_back(t.substr(1));
    } else if (tag == "value") {
      int b = 0, n = 0;
      double v = 0, s = 0;
      w >> b >> n >> v >> s;
      if (static_cast<int>(out.values.size()) < b) out.values.resize(static_cast<size_t>(b));
      out.values[static_cast<size_t>(b - 1)].push_back({v, s});
    }
  }
  return out;
}

}  // namespace vanex_generic_test
