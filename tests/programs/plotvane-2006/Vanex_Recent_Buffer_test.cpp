// The recent-file list, its file and the opening of an entry; buffer files: header, list, folders, failures,
// capacity and the uniform-series flag.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "rt/system.hpp"
#include "vanex_files_test_support.hpp"
#include "vanex_io_files.hpp"

namespace {

using namespace vanex_files_test;

TEST(VanexRecentFiles, OpeningAnEntry) {
  fresh_files();
  Scratch s;
  struct Case {
    std::string name, box;
  };
  // Names of blanks count as empty. An extension in mixed case is refused although .DAT and .XY
  // pass below, and the file behind it is a readable copy of the same data, so the name alone
  // decides.
  const std::vector<Case> refused = {{"", "Bad name: len_trim=0"},
                                     {"   ", "Bad name: len_trim=0"},
                                     {s.dir + "/noextension", "Bad name: without extension"},
                                     {s.copy("synth.xy", "mixed.Dat"), "Unknown file extension"},
                                     {s.copy("synth.xy", "other.Xy"), "Unknown file extension"},
                                     {s.path("run.7k5"), "Unknown file extension"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // Each refusal raises a message box, so its answer is queued before the call.
    K::test::answer_box(1);
    FO::Open_Recent_File(c.name);
    EXPECT_EQ(K::test::last_box().text, c.box);
    EXPECT_EQ(P::Store().nperfiles, 0);
  }
  answer_format(9);
  FO::Open_Recent_File(s.copy("synth.xy", "upper.DAT"));
  EXPECT_EQ(file_names(), std::vector<std::string>{"upper.DAT"});
  FO::Open_Recent_File(s.copy("synth.xy", "second.XY"));
  // The second file is added behind the first; opening a recent entry does not replace what is
  // loaded.
  EXPECT_EQ(P::Store().nperfiles, 2);
  EXPECT_EQ(K::test::unanswered(), 0);
}

struct Buffer_Case {
  std::string name;
  std::string text;  // "@" stands for the scratch folder
  // Number of profiles already in the store, which the list's files must follow and not replace.
  int before = 0;
  std::vector<std::string> names;
  std::string title = "Plot multi file";
  // The beginning of the expected message; blank means that no box may appear.
  std::string box;
  bool uniform = false;
};

TEST(VanexBufferFiles, HeaderListFoldersAndFailures) {
  Scratch s;
  s.copy("synth.xy", "a.xy");
  s.copy("synth.xy", "b.xy");
  s.copy("synth.xy", "c.xy");
  fs::create_directory(s.path("other"));
  s.copy("synth.xy", "other/d.xy");
  std::string comm = "COMM   sample one\n";
  for (int i = 0; i < 12; ++i) comm += std::to_string(10.0 + i) + " 100 10\n";
  s.put("comm.xy", comm);
  // Comments are skipped only ahead of the list; in the body "!b.xy" is taken as a file name and
  // fails. A blank line ends the list, so c.xy is left out in the first case. "TITLE  My plot"
  // loses the keyword and one blank, which leaves " My plot". After a failing name even a.xy,
  // listed before it, is gone from the store.
  const std::vector<Buffer_Case> cases = {
      {"title", "! a comment\nTITLE  My plot\na.xy\nb.xy\n\nc.xy\n", 0, {"a.xy", "b.xy"}, " My plot", "", true},
      {"comment", "   # first\nCOMMENT:Twelve runs\n  a.xy\n", 0, {"a.xy"}, "Twelve runs", "", false},
      {"first name", "a.xy\nb.xy\nc.xy\n", 0, {"a.xy", "b.xy", "c.xy"}, "Plot multi file", "", true},
      {"first empty", "\na.xy\n", 0, {}, "Plot multi file", "", false},
      {"lower keyword", "title lower\na.xy\n", 0, {}, "Plot multi file", "ERROR Opening file: title lower", false},
      {"path", "@/other/d.xy\na.xy\n", 0, {"d.xy", "a.xy"}, "Plot multi file", "", true},
      {"one before", "a.xy\nb.xy\n", 1, {"profile.dat", "a.xy", "b.xy"}, "Plot multi file", "", false},
      {"bang in body", "a.xy\n!b.xy\nc.xy\n", 1, {"profile.dat"}, "Plot multi file", "ERROR Opening file: !b.xy", false},
      {"long line", "a.xy\n" + std::string(10000, 'z') + "\n", 0, {}, "Plot multi file",
       "ERROR Opening file: " + std::string(10000, 'z'), false},
      {"binary", std::string("\x7f" "ELF\x01\x02\x03\xff\n", 9), 0, {}, "Plot multi file", "ERROR Opening file: ", false},
      {"comm title", "comm.xy\n", 0, {"comm.xy"}, "Plot multi file", "", false},
  };
  for (const Buffer_Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_files();
    for (int i = 1; i <= c.before; ++i) add_profile("2theta", {10.0f, 20.0f}, 1.54f);
    if (c.before > 0) Vanex_Test_Access::store().xspace = "2theta";
    std::string text = c.text;
    // Replaces each "@" and searches again from the start, so the folder's path must not contain
    // that character itself.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) text.replace(at, 1, s.dir);
    const std::string buffer = s.put("list.buf", text);
    answer_format(9);
    if (!c.box.empty()) K::test::answer_box(1);
    FO::Load_Buffer_File(buffer);
    EXPECT_EQ(file_names(), c.names);
    EXPECT_EQ(vanex_preferences::Preferences().multi_plot_title.trimmed(), c.title);
    if (!c.box.empty()) {
      // Tests for a matching beginning: the binary case gives only the fixed part of the message.
      // The printed text is cut to 80 characters because the long-line case carries 10000.
      EXPECT_EQ(K::test::last_box().text.rfind(c.box, 0), 0u) << K::test::last_box().text.substr(0, 80);
    }
    EXPECT_EQ(K::test::unanswered(), 0);
    EXPECT_EQ(W::State().Uniform_Profiles, c.uniform);
    // The list moves to the top of the recent files in each case, including those where reading
    // one of its entries fails.
    EXPECT_EQ(W::State().RecentFiles(1).trimmed(), buffer);
    EXPECT_EQ(FO::Buffer_File_Name().trimmed(), buffer);
    for (int k = c.before + 1; k <= P::Store().nperfiles; ++k) {
      EXPECT_EQ(P::Info(k).kind.trimmed(), "DATA");
      EXPECT_FALSE(P::Pattern(k).sigma_allocated) << "kept as x and y";
      // The folder is filled only for the entry written with a path. A plain name is read from the
      // list's own folder, but its record keeps a blank one.
      EXPECT_EQ(P::Info(k).folder.trimmed(), P::Info(k).file_name.trimmed() == "d.xy" ? s.path("other") : "");
    }
  }
  // Looks at the store left by the last case, so "comm title" has to stay at the end of the table.
  // The pattern's title comes from the file's COMM line, not from the list.
  EXPECT_EQ(P::Pattern(1).title.trimmed(), "sample one");
}

TEST(VanexBufferFiles, MissingFileCapacityAndDialogs) {
  fresh_files();
  Scratch s;
  // Missing: the box with OK and Cancel; Cancel stops before the recent list, OK goes on to the failed open.
  K::test::answer_box(0);
  FO::Load_Buffer_File(s.path("none.buf"));
  EXPECT_EQ(K::test::last_box().title, "File doesn't exist");
  EXPECT_EQ(K::test::last_box().text, "File doesn't exist...");
  EXPECT_EQ(K::test::last_box().buttons.size(), 2u);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), "-");
  K::test::answer_box(1);
  answer_format(9);
  K::test::answer_box(1);
  // Takes three answers: OK for the missing file, the format, and the box about the failed open.
  // The name enters the recent list although nothing could be read.
  FO::Load_Buffer_File(s.path("none.buf"));
  EXPECT_EQ(K::test::last_box().text, "Unable to read buffer file");
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), s.path("none.buf"));
  EXPECT_EQ(K::test::unanswered(), 0);

  // Format dialog cancelled: the list is updated, nothing loaded.
  const std::string buffer = s.put("two.buf", "a.xy\nb.xy\n");
  s.copy("synth.xy", "a.xy");
  s.copy("synth.xy", "b.xy");
  answer_format(0);
  // A cancelled format dialog comes after the update of the recent list, so the buffer is
  // remembered even though its files were not opened.
  FO::Load_Buffer_File(buffer);
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), buffer);

  // The file dialog when the name is blank.
  K::test::answer({K::test::Answer_Kind::File, 1, {buffer}});
  answer_format(9);
  FO::Load_Buffer_File("");
  EXPECT_EQ(K::test::last_file_dialog().title, "Load Buffer Data File");
  EXPECT_EQ(P::Store().nperfiles, 2);

  // Two names at 1999 profiles: one read, then the capacity message; the flag untouched.
  fresh_files();
  // Leaves exactly one free slot of the 2000: a.xy takes it and b.xy is refused. Unlike a name
  // that cannot be opened, a full store keeps the file already read.
  for (int i = 1; i <= 1999; ++i) add_profile("2theta", {10.0f, 20.0f}, 1.54f);
  Vanex_Test_Access::store().xspace = "2theta";
  // Set to true beforehand so that a change would show. Recomputing it over this mixture of
  // profiles would turn it off, as in the case with one profile loaded before the list.
  Vanex_Test_Access::shared().Uniform_Profiles = true;
  answer_format(9);
  K::test::answer_box(1);
  FO::Load_Buffer_File(buffer);
  EXPECT_EQ(P::Store().nperfiles, 2000);
  EXPECT_EQ(P::Info(2000).file_name.trimmed(), "a.xy");
  EXPECT_EQ(K::test::last_box().text, std::string(P::Max_Profiles_Message));
  EXPECT_TRUE(W::State().Uniform_Profiles);
  EXPECT_EQ(K::test::unanswered(), 0);
}

}  // namespace

namespace {

using namespace vanex_files_test;

// The buffer written by the buffer-list command reads back into the same three patterns, also the one whose
// folder is blank (taken from the list's own folder).
TEST(VanexBufferFiles, SavedBufferRoundTrip) {
  fresh_files();
  Scratch s;
  const std::string old_folder = vx::rt::current_folder();
  std::string other = "another pattern\n";
  // Thirty points from 20.0 in steps of 0.1 with y = 50 + 3i, so b.xy can be told from the other
  // two, which are copies of one file.
  for (int i = 0; i < 30; ++i) other += std::to_string(20.0 + 0.1 * i) + " " + std::to_string(50 + 3 * i) + " 2\n";
  answer_files({s.copy("synth.xy", "a.xy"), s.put("b.xy", other), s.copy("synth.xy", "c.xy")});
  D::Open_Data_Files("");
  ASSERT_EQ(P::Store().nperfiles, 3);
  // With a blank folder the saved line is just "b.xy", and reading it back works only if the name
  // is looked up beside the list, where the file lies.
  Vanex_Test_Access::info(2).folder = "";
  std::vector<std::vector<float>> before;
  // Flattens each pattern to x1, y1, x2, y2 and so on, 60 values for 30 points, so that one exact
  // comparison covers both arrays after the reload.
  for (int k = 1; k <= 3; ++k) {
    std::vector<float> v;
    for (int i = 1; i <= P::Pattern(k).npts; ++i) v.insert(v.end(), {P::Pattern(k).x(i), P::Pattern(k).y(i)});
    before.push_back(v);
  }
  answer_files({s.path("list.buf")});
  vanex_io_files::Save_Buffer_File();
  std::ifstream in(s.path("list.buf"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, s.path("c.xy") + "\nb.xy\n" + s.path("a.xy") + "\n");

  // Empties the store before the reload; otherwise the three patterns still in memory could pass
  // for the ones read back.
  fresh_files();
  answer_format(9);
  FO::Load_Buffer_File(s.path("list.buf"));
  ASSERT_EQ(P::Store().nperfiles, 3);
  EXPECT_EQ(file_names(), (std::vector<std::string>{"c.xy", "b.xy", "a.xy"}));
  for (int k = 1; k <= 3; ++k) {
    // x, y and the constants as before; the buffer keeps no variances.
    EXPECT_EQ(P::Pattern(k).npts, 30);
    std::vector<float> now;
    for (int i = 1; i <= P::Pattern(k).npts; ++i) now.insert(now.end(), {P::Pattern(k).x(i), P::Pattern(k).y(i)});
    EXPECT_EQ(now, before[static_cast<size_t>(k - 1)]) << k;
    EXPECT_EQ(P::Pattern(k).x.size(), 30) << "the arrays as long as the points";
  }
  // The current folder belongs to the whole process, so it is put back for the tests that run
  // afterwards.
  vx::rt::set_current_folder(old_folder);
}

}  // namespace
