// The efficiency files: their records and reading, and their correction of every profile.
#include "core/vanex_efficiency_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_profile_test_support.hpp"
#include "vanex_search_test_support.hpp"

namespace {

using namespace vanex_test;
namespace E = vanex_efficiency;

// A file of the given text in the scratch folder; its path.
std::string put(const vanex_search_test::Scratch_Folder& folder, const std::string& name, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is complete on disk
  // before the path is handed back; binary mode keeps each "\n" a single byte.
  std::ofstream(folder.dir / name, std::ios::binary) << text;
  return (folder.dir / name).string();
}

// Profiles of four points, y 10, 20, 30, 40.
void store_of(int profiles, int points = 4) {
  for (int k = 1; k <= profiles; ++k) {
    // Point i lies at x = i, so a shifted point can be checked as i plus its shift.
    std::vector<float> x;
    for (int i = 1; i <= points; ++i) x.push_back(static_cast<float>(i));
    add_profile("2theta", x, 1.54f, 0.0f, "p" + std::to_string(k) + ".dat");
  }
}

int apply_file(const std::string& path, vx::rt::Text<500>& msg) {
  int status = 0;
  E::Correct_By_Efficiency_File(Vanex_Test_Access::loaded_patterns(), path, status, msg);
  return status;
}

struct File_Case {
  std::string name, text;
  std::vector<float> y, dx;  // of each of the four points: y after, x added
};

TEST(VanexEfficiency, CorrectionFilesAsATable) {
  // Only indices 1 to 4 meet a point here; the other records must be read past without harm.
  std::string million;
  for (int k = 1; k <= 1000000; ++k) million += std::to_string(k) + " 0.0 2.0\n";
  // A record is a point's index, its x shift and its efficiency, which divides y: "3 0.1 2.0"
  // turns y 30 into 15 and x 3 into 3.1. Efficiency 0.0001 still divides (40 becomes 400000),
  // while 0.00005 leaves y alone. Repeated records replace each other instead of adding up: 2 then
  // 4 gives 10 / 4 = 2.5, not 1.25.
  const std::vector<File_Case> cases = {
      {"records 1 and 3", "1, 0.0, 0.5\n3 0.1 2.0\n", {20, 20, 15, 40}, {0, 0, 0.1f, 0}},
      {"small and negative efficiencies", "1 0 0.0\n2 0 -1.0\n3 0 0.00005\n4 0 0.0001\n", {10, 20, 30, 400000}, {0, 0, 0, 0}},
      {"more records than points", "1 0 1\n2 0 1\n3 0 1\n4 0 1\n2 0 4.0\n", {10, 20, 30, 40}, {0, 0, 0, 0}},
      {"a later record wins", "1 0 2\n1 0.5 4\n", {2.5f, 20, 30, 40}, {0.5f, 0, 0, 0}},
      {"x-y pairs", "10.5 100.0 3\n11.0 120 3\n", {10, 20, 30, 40}, {0, 0, 0, 0}},
      {"indices outside the table", "0 1 2\n-5 1 2\n1000000000 1 2\n2 0 2\n", {10, 10, 30, 40}, {0, 0, 0, 0}},
      {"letters end the reading", "1 0 2\nabc 1 2\n2 0 2\n", {5, 20, 30, 40}, {0, 0, 0, 0}},
      {"a letter in the efficiency", "1 0 2\n2 0 x\n3 0 2\n", {5, 20, 30, 40}, {0, 0, 0, 0}},
      {"a record over two lines", "1 0.5\n 2.0 trailing words\n4 0 4\n", {5, 20, 30, 10}, {0.5f, 0, 0, 0}},
      {"empty", "", {10, 20, 30, 40}, {0, 0, 0, 0}},
      {"a million records", million, {5, 10, 15, 20}, {0, 0, 0, 0}},
  };
  for (const File_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The correction changes the stored profiles in place, so each case needs a new store or the
    // divisions would pile up.
    vanex_search_test::Scratch_Folder wf;
    fresh_store();
    store_of(2);
    Vanex_Test_Access::info(2).kind = "PRF";  // every kind is corrected
    // Copies taken before the correction, to compare with afterwards.
    const std::vector<float> sigma = {P::Pattern(1).sigma(1), P::Pattern(1).sigma(4)};
    const float ymax = P::Pattern(1).ymax, xmax = P::Pattern(1).xmax;
    vx::rt::Text<500> msg;
    // Status 0 is expected even for the empty file and those cut short by letters.
    EXPECT_EQ(apply_file(put(wf, "e.eff", c.text), msg), 0);
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= 4; ++i) {
        EXPECT_FLOAT_EQ(P::Pattern(j).y(i), c.y[static_cast<size_t>(i - 1)]) << j << " " << i;
        EXPECT_FLOAT_EQ(P::Pattern(j).x(i), static_cast<float>(i) + c.dx[static_cast<size_t>(i - 1)]);
      }
    }
    EXPECT_EQ(P::Pattern(1).sigma(1), sigma[0]);
    EXPECT_EQ(P::Pattern(1).sigma(4), sigma[1]);
    // The limits are not recomputed, even where a corrected y rises to 400000.
    EXPECT_EQ(P::Pattern(1).ymax, ymax) << "limits as they were";
    EXPECT_EQ(P::Pattern(1).xmax, xmax);
  }
}

}  // namespace
