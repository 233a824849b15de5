// The automatic search on powder patterns made from structure factors (NaCl, corundum, a monoclinic cell): the lines
// it finds against the true ones, the doublet partners, the background points against the true level; satellites in
// a profile file; the two result files against a formatter of their layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_prf_reader.hpp"
#include "core/vanex_search.hpp"
#include "core/vanex_shared_state.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_prf_fixtures.hpp"
#include "vanex_search_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace S = vanex_search;
namespace W = vanex_shared_state;
using namespace vanex_search_test;

struct True_Line {
  float pos = 0.0f, height = 0.0f, fwhm = 0.0f;
  bool resolved = false;
  bool alpha2 = false;
  bool shoulder = false;  // put on the flank of a strong line
};
struct Truth {
  float a = 0.0f, b = 0.0f, step = 0.0f;
  std::vector<True_Line> lines;
};

std::string fixture(const std::string& name) {
  return std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/search/" + name;
}

// The pattern NAME.xy as a data file gives it, and its NAME.truth.
Truth load(const std::string& name, Diffraction_Pattern& pat) {
  std::vector<float> x, y;
  std::ifstream in(fixture(name + ".xy"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream ls(line);
    float a = 0, b = 0;
    if (ls >> a >> b) {
      x.push_back(a);
      y.push_back(b);
    }
  }
  const int n = static_cast<int>(x.size());
  pat = Diffraction_Pattern{};
  pat.npts = n;
  pat.x.allocate(n);
  pat.y.allocate(n);
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = x[static_cast<size_t>(i - 1)];
    pat.y(i) = y[static_cast<size_t>(i - 1)];
  }
  pat.file_name = name + ".xy";
  pat.instrument = "XYSIGMA";
  Truth t;
  std::ifstream tin(fixture(name + ".truth"));
  for (std::string line; std::getline(tin, line);) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "background") ls >> t.a >> t.b;
    if (key == "step") ls >> t.step;
    if (key == "line") {
      True_Line l;
      int r = 0;
      std::string kind;
      ls >> l.pos >> l.height >> l.fwhm >> r >> kind;
      l.resolved = r == 1;
      l.alpha2 = kind == "a2";
      l.shoulder = kind == "sh";
      t.lines.push_back(l);
    }
  }
  EXPECT_GT(n, 1000) << name;
  EXPECT_FALSE(t.lines.empty()) << name;
  return t;
}

S::Search_Result search(const Diffraction_Pattern& pat, const std::string& mode, int type = 1) {
  Vanex_Test_Access::values<S::Search_Record>().peak_threshold = 0.02f;
  Vanex_Test_Access::values<S::Search_Record>().shoulder_threshold = 2.0f;
  Vanex_Test_Access::values<S::Search_Record>().bkg_threshold = 0.05f;
  Vanex_Test_Access::values<S::Search_Record>().Iterations = 3;
  Vanex_Test_Access::shared().Peak_Type = type;
  S::Search_Result r;
  S::Automatic_Search(pat, -1.0e30f, 1.0e30f, mode, r);
  EXPECT_FALSE(S::State().Search_Failed) << S::State().Search_Message.trimmed();
  return r;
}

// The found peak nearest to x, its distance.
float nearest(const S::Search_Result& r, float x) {
  float d = 1.0e30f;
  for (int i = 1; i <= r.n; ++i) d = std::min(d, std::fabs(r.x(i) - x));
  return d;
}

TEST(VanexSearchPatterns, ResolvedLinesFoundAndNothingOnTheFlatParts) {
  Scratch_Folder folder;
  // The monoclinic cell's lines crowd: between them the long tails of the pseudo-Voigt lines stand on the
  // background, and the background the search sees under its peaks is that much higher.
  struct Case {
    const char* name;
    float bg_tolerance;  // of the background level
  };
  for (auto [name, bg_tolerance] :
       {Case{"nacl_flat", 0.1f}, Case{"corundum_sloping", 0.1f}, Case{"monoclinic_flat", 0.3f}}) {
    SCOPED_TRACE(name);
    Diffraction_Pattern pat;
    const Truth t = load(name, pat);
    const S::Search_Result r = search(pat, " ");
    const float half_step = t.step / 2.0f;  // one resampled step
    float top = 0.0f;
    for (const True_Line& l : t.lines) top = std::max(top, l.height);
    for (const True_Line& l : t.lines)
      if (l.resolved && l.height >= 0.05f * top) { EXPECT_LE(nearest(r, l.pos), half_step) << "line at " << l.pos; }
    for (int i = 1; i <= r.n; ++i) {
      float d = 1.0e30f;
      for (const True_Line& l : t.lines) d = std::min(d, std::fabs(r.x(i) - l.pos) / l.fwhm);
      EXPECT_LT(d, 2.0f) << "a peak on the background at " << r.x(i);
      EXPECT_NEAR(r.bg(i), t.a + t.b * (r.x(i) - pat.x(1)), bg_tolerance * t.a) << "at " << r.x(i);
    }
  }
}

// A weak line on the high flank of NaCl 200 shows no maximum of its own: it is reported as a shoulder.
TEST(VanexSearchPatterns, ShoulderOnTheFlank) {
  Scratch_Folder folder;
  Diffraction_Pattern pat;
  const Truth t = load("nacl_shoulder", pat);
  const S::Search_Result r = search(pat, " ");
  for (const True_Line& l : t.lines) {
    if (!l.shoulder) continue;
    // The line makes no maximum: the pattern falls all the way from the strong top to the shoulder.
    for (int i = 1; i < pat.npts; ++i)
      if (pat.x(i) > 31.75f && pat.x(i + 1) <= l.pos) { ASSERT_GT(pat.y(i), pat.y(i + 1) - 40.0f); }
    EXPECT_LE(nearest(r, l.pos), l.fwhm / 2.0f) << "the shoulder at " << l.pos;
  }
  for (const True_Line& l : t.lines)
    if (l.resolved) { EXPECT_LE(nearest(r, l.pos), t.step / 2.0f) << "line at " << l.pos; }
}

// Cu K-alpha doublets: peak type 2 reports no K-alpha2 partner of a reported K-alpha1 line; type 1 keeps the
// partners that show a maximum of their own.
TEST(VanexSearchPatterns, DoubletPartners) {
  Scratch_Folder folder;
  Diffraction_Pattern pat;
  const Truth t = load("nacl_doublet", pat);
  const S::Search_Result single = search(pat, " ", 1);
  const S::Search_Result cu = search(pat, " ", 2);
  int partners_kept = 0, partners_removed = 0;
  for (size_t k = 0; k + 1 < t.lines.size(); ++k) {
    const True_Line& a1 = t.lines[k];
    const True_Line& a2 = t.lines[k + 1];
    if (a1.alpha2 || !a2.alpha2) continue;
    SCOPED_TRACE(a1.pos);
    ASSERT_LE(nearest(single, a1.pos), a1.fwhm / 2.0f);
    ASSERT_LE(nearest(cu, a1.pos), a1.fwhm / 2.0f);
    if (nearest(single, a2.pos) <= a2.fwhm / 2.0f) ++partners_kept;
    EXPECT_GT(nearest(cu, a2.pos), a2.fwhm / 2.0f) << "no K-alpha2 partner with type 2";
    ++partners_removed;
  }
  EXPECT_GE(partners_kept, 2) << "the split doublets show both lines with type 1";
  EXPECT_EQ(single.n - cu.n, partners_kept);
  EXPECT_GE(partners_removed, 4);
}

// The background points lie on the background within its noise (the sqrt of the level), never at the zone's
// ends, at most the integer part of sqrt(o) of them. Between the crowded lines of the monoclinic cell the tails of
// the lines add to the background: only the count and the ends hold there.
TEST(VanexSearchPatterns, BackgroundPointsOnTheBackground) {
  Scratch_Folder folder;
  for (const char* name : {"nacl_flat", "corundum_sloping", "nacl_doublet", "monoclinic_flat"}) {
    SCOPED_TRACE(name);
    Diffraction_Pattern pat;
    const Truth t = load(name, pat);
    const S::Search_Result b = search(pat, "background");
    EXPECT_GE(b.n, 2);
    EXPECT_LE(b.n, static_cast<int>(std::sqrt(static_cast<double>(pat.npts))));
    const bool level_known = std::string(name) != "monoclinic_flat";
    for (int i = 1; i <= b.n; ++i) {
      EXPECT_GT(b.x(i), pat.x(1));
      EXPECT_LT(b.x(i), pat.x(pat.npts));
      const float level = t.a + t.b * (b.x(i) - pat.x(1));
      if (level_known) { EXPECT_NEAR(b.y(i), level, 2.0f * std::sqrt(level)) << "at " << b.x(i); }
    }
  }
}

// Satellites in a profile file of the engine's layout (observed = calculated + satellites): the satellites are
// found, and the one on the calculated hump, whose top has observed 500, calculated 450 and background 100, enters
// with 150.
TEST(VanexSearchPatterns, SatellitesInAProfileFile) {
  Scratch_Folder folder;
  namespace PF = vanex_prf_fixtures;
  const int n = 2000;
  PF::Lines f = {"  Title: satellites  TEMP: 300", PF::header_line(1, n, 1.5406f, 0.0f, 0.0f, 0.0f), " 0 0 0",
                 PF::heading(46)};
  auto bump = [](float x, float at, float height, float width) {
    return std::round(height * std::exp(-(x - at) * (x - at) / (width * width)));
  };
  const std::vector<float> satellites = {35.0f, 40.0f, 55.0f};
  for (int i = 1; i <= n; ++i) {
    const float x = 20.0f + 0.02f * static_cast<float>(i - 1);
    const float calc =
        100.0f + bump(x, 40.0f, 350.0f, 1.0f) + bump(x, 30.0f, 3000.0f, 0.06f) + bump(x, 47.0f, 2000.0f, 0.06f);
    const float sat = bump(x, 40.0f, 50.0f, 0.06f) + bump(x, 55.0f, 80.0f, 0.06f) + bump(x, 35.0f, 60.0f, 0.06f);
    f.push_back(PF::point(x, calc + sat, calc, 100.0f));
  }
  const std::string path = (folder.dir / "sat.prf").string();
  PF::write_lines(path, f);
  Diffraction_Pattern pat;
  vanex_profile_store::Profile_Info info;
  bool failed = true;
  vx::rt::Text<200> msg;
  vanex_prf_reader::Read_Prf_File(path, pat, info, failed, vx::rt::TextRef(msg));
  ASSERT_FALSE(failed) << msg.trimmed();
  ASSERT_EQ(pat.npts, n);
  ASSERT_GE(pat.ycalc.size(), n);
  ASSERT_GE(pat.bgr.size(), n);
  const int top = 1001;  // x = 40
  ASSERT_EQ(pat.y(top), 500.0f);
  ASSERT_EQ(pat.ycalc(top), 450.0f);
  ASSERT_EQ(pat.bgr(top), 100.0f);

  const S::Search_Result r = search(pat, "satellites");
  ASSERT_EQ(r.n, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(r.x(i), satellites[static_cast<size_t>(i - 1)], 0.01f);
  EXPECT_NEAR(r.y(2), 150.0f, 1.0f);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(r.bg(i), 100.0f, 1.0f);
  // The peak search of the same file sees the calculated lines.
  const S::Search_Result peaks = search(pat, " ");
  EXPECT_LE(nearest(peaks, 30.0f), 0.01f);
  EXPECT_LE(nearest(peaks, 47.0f), 0.01f);
}

// What the formatter of the files' layout makes of the values of a result.
std::vector<std::string> formatted(const Diffraction_Pattern& pat, const S::Search_Result& r, bool background,
                                   const Scratch_Folder& folder) {
  const std::string values = (folder.dir / "values.txt").string(), out = (folder.dir / "expected.txt").string();
  {
    std::ofstream v(values);
    v << "file " << pat.file_name.trimmed() << "\nformat " << pat.instrument.trimmed() << "\nmode "
      << (background ? "background" : "peaks") << "\n";
    char b[64];
    for (int i = 1; i <= r.n; ++i) {
      v << "point";
      for (float x : background ? std::vector<float>{r.x(i), r.y(i)} : std::vector<float>{r.x(i), r.y(i), r.bg(i)}) {
        std::snprintf(b, sizeof b, " %.17g", static_cast<double>(x));
        v << b;
      }
      v << "\n";
    }
  }
  const std::string tool = std::string(VX_TEST_DATA_DIR) + "/../../tools/plotvane_fixtures/format_search_files.py";
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + tool + "' '" + values + "' > '" + out + "'").c_str()), 0);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(VanexSearchPatterns, FilesMatchTheFormatter) {
  Scratch_Folder folder;
  for (const char* name : {"nacl_flat", "corundum_sloping"}) {
    SCOPED_TRACE(name);
    Diffraction_Pattern pat;
    load(name, pat);
    const S::Search_Result b = search(pat, "background");
    EXPECT_EQ(folder.lines("background.xy"), formatted(pat, b, true, folder));
    const S::Search_Result p = search(pat, " ");
    EXPECT_EQ(folder.lines("peak.aps"), formatted(pat, p, false, folder));
  }
}

}  // namespace
