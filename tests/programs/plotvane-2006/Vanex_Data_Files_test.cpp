// Opening pattern data files and raw two-axis files into the store: every layout against its expected points, the
// choice of the format, the order of the names, the checks, the capacity, the calculated-profile kind and the raw
// detectors with their efficiencies and shifts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_files_test_support.hpp"

namespace {

using namespace vanex_files_test;

void expect_points(int k, const std::vector<Point>& want) {
  const P::Diffraction_Pattern& p = P::Pattern(k);
  ASSERT_EQ(p.npts, static_cast<int>(want.size()));
  for (int i = 1; i <= p.npts; ++i) {
    const Point& w = want[static_cast<size_t>(i - 1)];
    ASSERT_FLOAT_EQ(p.x(i), w.x) << "point " << i;
    ASSERT_FLOAT_EQ(p.y(i), w.y) << "point " << i;
    ASSERT_FLOAT_EQ(p.sigma(i), w.v) << "variance of point " << i;
  }
}

// Each layout gives the points its fixture was written with, the variances as the readers store them.
TEST(VanexDataFiles, EachLayoutGivesItsPoints) {
  const auto want = expected_points();
  struct Case {
    std::string file;
    int format;  // 0: by extension
    std::string word;
    int profiles;
  };
  const std::vector<Case> cases = {{"synth.xy", 0, "XYSIGMA", 1},
                                   {"synth.dat", 1, "FreeFormat", 1},
                                   {"synth.gss", 10, "GSAS", 1},
                                   {"synth_isis.dat", 14, "ISIS", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fresh_files();
    if (c.format > 0) answer_format(c.format);
    D::Open_Data_Files(fixture(c.file));
    EXPECT_EQ(K::test::unanswered(), 0);
    ASSERT_EQ(P::Store().nperfiles, c.profiles);
    for (int k = 1; k <= c.profiles; ++k) {
      // Banks are stored as the reader gives them, the last bank in the last slot.
      const std::string key = c.profiles == 1 ? c.file : c.file + "#" + std::to_string(k);
      expect_points(k, want.at(key));
      EXPECT_EQ(P::Info(k).file_name.trimmed(), c.file);
      EXPECT_EQ(P::Info(k).folder.trimmed(), fixture("").substr(0, fixture("").size() - 1));
      EXPECT_EQ(P::Info(k).kind.trimmed(), "DATA");
      EXPECT_EQ(P::Info(k).format_word.trimmed(), c.word);
      EXPECT_EQ(P::Info(k).refl_pos.size(), 0);
      EXPECT_EQ(P::Info(k).n_phases, 0);
    }
    EXPECT_EQ(W::State().RecentFiles(1).trimmed(), fixture(c.file));
    EXPECT_EQ(W::State().Uniform_Profiles, c.profiles >= 2);
    EXPECT_GE(vanex_window_record::count("Update_Recent_Files_Menu"), 1);
  }
}

// Names from a multi-file selection: the last first; the format of the last name for all, without asking.
TEST(VanexDataFiles, SelectionOrderAndFormatOfTheLastName) {
  fresh_files();
  Scratch s;
  answer_files({s.copy("synth.xy", "a.xy"), s.copy("synth.xy", "b.xy"), s.copy("synth.xy", "c.xy")});
  D::Open_Data_Files("");
  EXPECT_EQ(K::test::last_file_dialog().title, "Select data files to open");
  EXPECT_TRUE(K::test::last_file_dialog().multi);
  EXPECT_EQ(file_names(), (std::vector<std::string>{"c.xy", "b.xy", "a.xy"}));
  EXPECT_TRUE(W::State().Uniform_Profiles);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), s.path("a.xy"));
  EXPECT_EQ(W::State().RecentFiles(3).trimmed(), s.path("c.xy"));
  // Only the last slot gives up its status array.
  EXPECT_FALSE(P::Pattern(3).status_allocated);
  EXPECT_TRUE(P::Pattern(1).status_allocated);

  // a.dat with b.xy: XYSIGMA for both, no dialog; one more profile in a non-empty store clears the flag.
  answer_files({s.copy("synth.xy", "a.dat"), s.path("b.xy")});
  D::Open_Data_Files("");
  EXPECT_EQ(K::test::unanswered(), 0);
  EXPECT_EQ(P::Store().nperfiles, 5);
  EXPECT_EQ(P::Info(4).file_name.trimmed(), "b.xy");
  EXPECT_EQ(P::Info(5).format_word.trimmed(), "XYSIGMA");
  EXPECT_FALSE(W::State().Uniform_Profiles);

  // The file dialog cancelled: nothing.
  K::test::answer({K::test::Answer_Kind::File, 0, {}});
  D::Open_Data_Files("");
  EXPECT_EQ(P::Store().nperfiles, 5);
}

TEST(VanexDataFiles, FormatDialogAndExtensions) {
  fresh_files();
  Scratch s;
  // A .dat alone asks; Cancel leaves everything and shows nothing.
  answer_format(0);
  D::Open_Data_Files(s.copy("synth.xy", "x.dat"));
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(K::test::unanswered(), 0);
  EXPECT_FALSE(W::State().Uniform_Profiles);

  // The extension's case does not count: scan.Xrdml is PANALYTICAL (which this content is not).
  const std::string bad = s.put("scan.Xrdml", "not a diffractometer file\n");
  K::test::answer_box(1);
  D::Open_Data_Files(bad);
  EXPECT_EQ(D::Format_Index(), 12);
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_EQ(K::test::last_box().text.rfind("ERROR in file: scan.Xrdml\n", 0), 0u) << K::test::last_box().text;

  for (const auto& [ext, index] : std::vector<std::pair<std::string, int>>{
           {".CSV", 12}, {".udf", 12}, {".jcp", 12}, {".xrdml", 12}, {".xy", 9}, {".Xys", 9}, {".XYE", 9},
           {".uxd", 8}, {".sim", 1}, {".dat", 0}, {".gss", 0}, {"", 0}})
    EXPECT_EQ(D::Format_From_Extension(vx::rt::upper(ext)), index) << ext;
  const std::vector<int> fields = {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1599, 1601, 1600, 1602};
  for (int i = 1; i <= D::N_Formats; ++i) EXPECT_EQ(D::Format_Field(i), fields[static_cast<size_t>(i - 1)]);
}

// The checks of a single-pattern file end the call at the first failure; the profiles read before stay.
TEST(VanexDataFiles, ChecksAndReaderErrors) {
  fresh_files();
  Scratch s;
  std::string decreasing = "decreasing x\n";
  for (int i = 0; i < 12; ++i) decreasing += std::to_string(20.0 - 0.5 * i) + " 100 10\n";
  const std::string a = s.copy("synth.xy", "a.xy"), c = s.copy("synth.xy", "c.xy");
  s.put("b.xy", decreasing);
  Vanex_Test_Access::shared().Uniform_Profiles = true;
  answer_files({a, s.path("b.xy"), c});
  K::test::answer_box(1);
  D::Open_Data_Files("");
  EXPECT_EQ(file_names(), std::vector<std::string>{"c.xy"});
  EXPECT_EQ(K::test::last_box().text, "ERROR Opening file: b.xy\nxmin value >= xmax value");
  EXPECT_TRUE(W::State().Uniform_Profiles) << "the call ended before the flag";
  EXPECT_EQ(K::test::unanswered(), 0);

  // Reader refusals: empty, truncated, non-numeric, binary.
  struct Bad {
    std::string name, text;
  };
  const std::vector<Bad> bad = {{"empty.xy", ""},
                                {"title_only.xy", "only a title\n"},
                                {"one_point.xy", "title\n10.0 5 1\n"},
                                {"letters.xy", "title\n10.0 5 1\n10.5 x 1\n11.0 7 1\n"},
                                {"binary.xy", std::string("\x7f" "ELF\0\x01\x02\xff\xfe", 10)}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    fresh_files();
    K::test::answer_box(1);
    D::Open_Data_Files(s.put(b.name, b.text));
    EXPECT_EQ(P::Store().nperfiles, 0);
    EXPECT_EQ(K::test::last_box().text.rfind("ERROR in file: " + b.name + "\n", 0), 0u) << K::test::last_box().text;
    EXPECT_EQ(K::test::unanswered(), 0);
  }
}

TEST(VanexDataFiles, MultiBankFiles) {
  // The library's reader refuses a file with an empty bank as a whole: nothing is added, and the next name is read.
  fresh_files();
  Scratch s;
  answer_format(14);
  answer_files({s.copy("synth_isis.dat", "full.dat"), s.copy("synth_isis_empty.dat", "hole.dat")});
  K::test::answer_box(1);
  D::Open_Data_Files("");
  EXPECT_EQ(K::test::last_box().text.rfind("ERROR in file: hole.dat\n", 0), 0u) << K::test::last_box().text;
  EXPECT_EQ(file_names(), (std::vector<std::string>{"full.dat", "full.dat", "full.dat"}));
  EXPECT_EQ(P::Pattern(2).file_name.trimmed(), "full.dat");
  EXPECT_TRUE(W::State().Uniform_Profiles);

  // 1999 profiles and three banks: one bank joins, then the capacity message.
  fresh_files();
  for (int i = 1; i <= 1999; ++i) add_profile("TOF", {1000.0f, 2000.0f}, 5000.0f);
  Vanex_Test_Access::store().xspace = "TOF";
  K::test::answer_box(1);
  answer_format(14);
  D::Open_Data_Files(s.path("full.dat"));
  EXPECT_EQ(P::Store().nperfiles, 2000);
  EXPECT_EQ(K::test::last_box().text, std::string(P::Max_Profiles_Message));
  EXPECT_EQ(P::Info(2000).file_name.trimmed(), "full.dat");
  EXPECT_EQ(K::test::unanswered(), 0);
  // Beyond 20 profiles the last slot keeps x and y only.
  EXPECT_FALSE(P::Pattern(2000).sigma_allocated);
}

// A file with a calculated profile above 1.0E-4 over points 2..10 is a Rietveld profile while k <= 20.
TEST(VanexDataFiles, CalculatedProfileMakesRietveldKind) {
  Scratch s;
  std::string fit = "fitted\n", bare = "three points\n", first = "first only\n";
  for (int i = 0; i < 12; ++i) fit += std::to_string(10.0 + i) + " 100 10 " + (i == 5 ? "0.0002" : "0") + "\n";
  bare += "10 1 1 0\n11 1 1 0\n12 1 1 0.0002\n";
  first += "10 1 1 5\n11 1 1 0\n12 1 1 0\n";
  struct Case {
    std::string file;
    int before;
    std::string kind;
  };
  const std::vector<Case> cases = {{s.put("fit.xy", fit), 0, "RIETV"},
                                   {s.put("fit.xy", fit), 19, "RIETV"},
                                   {s.put("fit.xy", fit), 20, "DATA"},
                                   {s.put("bare.xy", bare), 0, "RIETV"},
                                   {s.put("first.xy", first), 0, "DATA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " after " + std::to_string(c.before));
    fresh_files();
    for (int i = 1; i <= c.before; ++i) add_profile("2theta", {10.0f, 20.0f}, 1.54f);
    if (c.before > 0) Vanex_Test_Access::store().xspace = "2theta";
    D::Open_Data_Files(c.file);
    ASSERT_EQ(P::Store().nperfiles, c.before + 1);
    EXPECT_EQ(P::Info(P::Store().nperfiles).kind.trimmed(), c.kind);
    EXPECT_EQ(W::State().Show_Calculated(P::Store().nperfiles), c.kind == "RIETV");
  }
}

void choose_efficiency(bool correct) {
  when_shown(D::Dialog_Raw_Data, [correct]() {
    K::test::click_button(D::Dialog_Raw_Data, correct ? D::Field_Correct_Efficiency : D::Field_No_Efficiency);
    K::test::click_button(D::Dialog_Raw_Data, K::IDOK);
  });
}

// Raw files: one profile per detector, x the bank angle less the shift, y the count over the efficiency.
TEST(VanexDataFiles, RawDetectorsFromTheirFixtures) {
  const auto want = expected_points();
  for (const auto& [file, n] : std::vector<std::pair<std::string, int>>{{"run12.7k5", 50}, {"run12.h07", 70}}) {
    SCOPED_TRACE(file);
    fresh_files();
    add_profile("2theta", {1.0f, 90.0f}, 1.594f);
    add_profile("2theta", {1.0f, 90.0f}, 1.594f);
    add_profile("2theta", {1.0f, 90.0f}, 1.594f);
    Vanex_Test_Access::store().xspace = "2theta";
    choose_efficiency(true);
    D::Open_Raw_Data_File(fixture(file));
    EXPECT_EQ(K::test::unanswered(), 0);
    ASSERT_EQ(P::Store().nperfiles, 3 + n);
    EXPECT_TRUE(W::State().Efficiency_Correction);
    for (int d = 1; d <= n; ++d) {
      const int k = 3 + d;
      const std::vector<Point>& pts = want.at(file + "/" + std::to_string(d));
      const P::Diffraction_Pattern& p = P::Pattern(k);
      ASSERT_EQ(p.npts, 8);
      for (int i = 1; i <= 8; ++i) {
        ASSERT_FLOAT_EQ(p.x(i), pts[static_cast<size_t>(i - 1)].x) << "detector " << d;
        ASSERT_FLOAT_EQ(p.y(i), pts[static_cast<size_t>(i - 1)].y) << "detector " << d;
      }
      EXPECT_FLOAT_EQ(p.x_conversion(1), 1.594f);
      EXPECT_EQ(P::Info(k).kind.trimmed(), "RAW");
      EXPECT_EQ(P::Info(k).file_name.trimmed(), file);
    }
    EXPECT_EQ(P::Pattern(4).title.trimmed(), "Detector No.      1 of " + file);
    // Without the correction every efficiency is 1: y is the count itself.
    fresh_files();
    choose_efficiency(false);
    D::Open_Raw_Data_File(fixture(file));
    ASSERT_EQ(P::Store().nperfiles, n);
    EXPECT_FALSE(W::State().Efficiency_Correction);
    for (int d = 1; d <= n; ++d)
      EXPECT_FLOAT_EQ(P::Pattern(d).y(1), want.at(file + "/" + std::to_string(d))[0].v) << "detector " << d;
  }
}

TEST(VanexDataFiles, RawFilesByNameAndFailures) {
  Scratch s;
  for (const auto& [name, n] : std::vector<std::pair<std::string, int>>{
           {"run12.h07", 70}, {"run12.7k5o", 20}, {"run12.7k5", 50}, {"run12.H07", 50}}) {
    SCOPED_TRACE(name);
    fresh_files();
    choose_efficiency(false);
    D::Open_Raw_Data_File(raw_file(s, name, 70, 0));
    EXPECT_EQ(P::Store().nperfiles, n);
  }
  // The third detector refused by the x-space: none of the file's profiles stay.
  fresh_files();
  add_profile("2theta", {10.0f, 20.0f}, 1.5f);
  Vanex_Test_Access::store().xspace = "d-space";
  choose_efficiency(false);
  K::test::answer_box(1);
  D::Open_Raw_Data_File(raw_file(s, "shifted.7k5", 50, 3));
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(K::test::last_box().text.rfind("Value outside the conversion range in ", 0), 0u) << K::test::last_box().text;

  // Several files chosen.
  K::test::answer_box(1);
  D::Open_Raw_Data_File(std::string("a.7k5\0b.7k5", 11));
  EXPECT_EQ(K::test::last_box().text, "Trying to select more than one file!");
}

}  // namespace

namespace {

using namespace vanex_files_test;

// Every format on files it cannot take: an error box that names the file, nothing added, no other dialog.
TEST(VanexDataFiles, EveryFormatRefusesDamagedFiles) {
  Scratch s;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty.dat", ""},
      {"truncated.dat", "   10.000    0.050   11.450  title\n  100  200\n"},
      {"letters.dat", "title\nabc def ghi\nx y z\n"},
      {"binary.dat", std::string("\x7f" "ELF\0\x01\x02\xff\xfe\n\x80\x81", 13)}};
  for (int index = 1; index <= D::N_Formats; ++index) {
    for (const auto& [name, text] : files) {
      SCOPED_TRACE(std::to_string(index) + " " + name);
      fresh_files();
      answer_format(index);
      K::test::answer_box(1);
      D::Open_Data_Files(s.put(name, text));
      EXPECT_EQ(P::Store().nperfiles, 0);
      const std::string box = K::test::last_box().text;
      EXPECT_TRUE(box.rfind("ERROR in file: " + name + "\n", 0) == 0 || box.rfind("ERROR Opening file: " + name + "\n", 0) == 0)
          << box;
      EXPECT_EQ(K::test::unanswered(), 0);
    }
  }
}

}  // namespace
