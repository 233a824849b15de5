// Helpers of the plotting program's file tests: fixtures, a scratch folder, scripted format dialogs, the expected points.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_data_fixtures.hpp"
#include "core/vanex_preferences.hpp"
#include "vanex_data_files.hpp"
#include "vanex_file_openers.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace vanex_files_test {

using namespace vanex_test;
namespace D = vanex_data_files;
namespace R = vanex_recent_files;
namespace FO = vanex_file_openers;
namespace fs = std::filesystem;

using namespace vanex_data_fixtures;

// The window and the store empty, the recent files empty, the file dialogs registered.
inline void fresh_files() {
  fresh_window();
  D::Register_Data_Dialogs();
  D::Set_Format_Index(1);
  Vanex_Test_Access::shared().Uniform_Profiles = false;
  Vanex_Test_Access::shared().Efficiency_Correction = false;
  Vanex_Test_Access::shared().Show_Calculated = {};
  for (int i = 1; i <= 5; ++i) Vanex_Test_Access::shared().RecentFiles(i) = "-";
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = vanex_preferences::Plot_Preferences{};
}

// Dialog 104 answered with the format index's button and OK, or cancelled (index 0).
inline void answer_format(int index) {
  when_shown(D::Dialog_Data_Format, [index]() {
    if (index > 0) K::test::click_button(D::Dialog_Data_Format, D::Format_Field(index));
    K::test::click_button(D::Dialog_Data_Format, index > 0 ? K::IDOK : K::IDCANCEL);
  });
}

inline void answer_files(const std::vector<std::string>& paths) {
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::File;
  a.code = 1;
  a.paths = paths;
  K::test::answer(a);
}

struct Point {
  float x, y, v;
};
// expected.txt: "FILE name n" or "RAW name detector n", then n lines of three numbers.
inline std::map<std::string, std::vector<Point>> expected_points() {
  std::map<std::string, std::vector<Point>> m;
  std::ifstream in(fixture("expected.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string kind, name, key;
    int n = 0, det = 0;
    head >> kind >> name;
    if (kind == "RAW") {
      head >> det >> n;
      key = name + "/" + std::to_string(det);
    } else {
      head >> n;
      key = name;
    }
    std::vector<Point>& pts = m[key];
    for (int i = 0; i < n && std::getline(in, line); ++i) {
      std::istringstream v(line);
      Point p{};
      v >> p.x >> p.y >> p.v;
      pts.push_back(p);
    }
  }
  return m;
}

inline std::vector<std::string> file_names() {
  std::vector<std::string> v;
  for (int i = 1; i <= P::Store().nperfiles; ++i) v.push_back(P::Info(i).file_name.trimmed());
  return v;
}

}  // namespace vanex_files_test
