// The plot limits taken from pattern files opened through the data layer, against the values the fixture generator
// computed for each case (tools/plotvane_fixtures/make_profiles.py): spans of several files, excluded regions at
// the sides, covered profiles, a flat pattern, and the temperatures the files carry.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_data_files.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace VP = vanex_preferences;

const std::string Folder = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/profiles/";

// One FILE line of limits.txt, with the numbers in the order the line gives them: point count,
// first and last x, the extremes of y and the temperature.
struct File_Row {
  int npts = 0;
  float first = 0, last = 0, ymin = 0, ymax = 0, temperature = 0;
};
struct Region {
  int place = 0;
  float low = 0, high = 0;
};
// One CASE line together with the REGION and EXPECT lines that follow it. Both vectors grow line
// by line, so their lengths come from the text and are unchecked until the test asserts on them.
struct Case_Row {
  std::string name;
  bool ignore_sides = false;
  std::vector<std::string> files;
  std::vector<Region> regions;
  std::vector<float> expect;
};

struct Limits_File {
  std::map<std::string, File_Row> files;
  std::vector<Case_Row> cases;
};

// A REGION or EXPECT line goes to cases.back(), so its CASE line must come before it. An
// unreadable file gives an empty table and no error here; the size checks at the head of the test
// stop the run in that case.
Limits_File read_limits() {
  Limits_File t;
  std::ifstream in(Folder + "limits.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "FILE") {
      std::string name;
      File_Row r;
      s >> name >> r.npts >> r.first >> r.last >> r.ymin >> r.ymax >> r.temperature;
      t.files[name] = r;
    } else if (word == "CASE") {
      Case_Row c;
      int ignore = 0, n = 0;
      s >> c.name >> ignore >> n;
      c.ignore_sides = ignore != 0;
      // The count stands before the names on the line, so the vector is sized first and then
      // filled in place.
      c.files.resize(static_cast<size_t>(n));
      for (auto& f : c.files) s >> f;
      t.cases.push_back(c);
    } else if (word == "REGION") {
      Region r;
      s >> r.place >> r.low >> r.high;
      t.cases.back().regions.push_back(r);
    } else if (word == "EXPECT") {
      // Reads until extraction fails, which is the end of the line or a word that is no number.
      for (float v; s >> v;) t.cases.back().expect.push_back(v);
    }
  }
  return t;
}

class PlotLimitsFiles : public ::testing::Test {
 protected:
  // Copied while the fixture is constructed, before SetUp runs, so TearDown can put back the
  // record as it was.
  VP::Plot_Preferences saved = VP::Preferences();
  void SetUp() override { open_main_window(); }
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<VP::Preferences_Record>() = saved;
  }
};

TEST_F(PlotLimitsFiles, EveryCaseOfTheGenerator) {
  const Limits_File t = read_limits();
  // These sizes are fixed here, so a FILE or CASE line added to the fixture needs its count raised
  // too.
  ASSERT_EQ(t.files.size(), 4u);
  ASSERT_EQ(t.cases.size(), 8u);
  for (const Case_Row& c : t.cases) {
    SCOPED_TRACE(c.name);
    open_main_window();
    Vanex_Test_Access::values<VP::Preferences_Record>().ignore_excluded_at_sides = c.ignore_sides;
    // The order of opening gives the numbers: file k of the list, counted from 0, is checked below
    // as pattern k + 1.
    for (const std::string& f : c.files) vanex_data_files::Open_Data_Files(Folder + f);
    ASSERT_EQ(P::Store().nperfiles, static_cast<int>(c.files.size()));
    // The files are taken as read: their points, extremes and temperature.
    for (size_t k = 0; k < c.files.size(); ++k) {
      const File_Row& r = t.files.at(c.files[k]);
      const auto& pat = P::Pattern(static_cast<int>(k) + 1);
      EXPECT_EQ(pat.npts, r.npts);
      EXPECT_FLOAT_EQ(pat.ymin, r.ymin);
      EXPECT_FLOAT_EQ(pat.ymax, r.ymax);
      EXPECT_FLOAT_EQ(pat.tsample, r.temperature);
    }
    for (const Region& r : c.regions) {
      auto& info = Vanex_Test_Access::info(r.place);
      // The region arrays count from 1, so the counter is raised first and is then the index of
      // the new region: with none present it goes from 0 to 1 and element 1 is filled. The regions
      // must be in place before Plot_ReMake, because the limits are read right after it.
      ++info.n_excl;
      info.excl_min(info.n_excl) = r.low;
      info.excl_max(info.n_excl) = r.high;
    }
    WC::Plot_ReMake();
    ASSERT_EQ(c.expect.size(), 8u);
    // The order has to match the EXPECT lines: the limits of the data first, x before y, then the
    // same four for the plot.
    const float got[8] = {G::State().Xmin_Data, G::State().Xmax_Data, G::State().Ymin_Data, G::State().Ymax_Data,
                          W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(got[i], c.expect[static_cast<size_t>(i)]) << "value " << i + 1;
    EXPECT_EQ(W::State().Plot_Mode.trimmed(), c.files.size() == 1 ? "single" : "multi");
  }
}

}  // namespace
