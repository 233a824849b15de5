// The exports, the buffer list and the background file without a window: their refusals, their lines, a failed
// write that leaves what stood under the name, and the buffer file's header, list, folders and bound.
#include "core/vanex_profile_exports.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/vanex_buffer_list.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_data_fixtures.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace X = vanex_profile_exports;
namespace B = vanex_buffer_list;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
using namespace vanex_data_fixtures;

// Opened in binary so that line ends are compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A profile of the given x and y = 10 i in slot k.
void put_profile(int k, const std::vector<float>& x, const std::string& name) {
  // The slot must already exist in the store, and x must hold at least one value for front() and
  // back(). Clearing first matters because the same slot is filled more than once.
  P::Diffraction_Pattern& pat = Vanex_Test_Access::pattern(k);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(Vanex_Test_Access::info(k));
  const int n = static_cast<int>(x.size());
  pat.npts = n;
  pat.x.allocate(n);
  pat.y.allocate(n);
  for (int i = 1; i <= n; ++i) {
    // The pattern's arrays count from 1, the vector from 0.
    pat.x(i) = x[static_cast<size_t>(i - 1)];
    pat.y(i) = 10.0f * static_cast<float>(i);
  }
  pat.x_allocated = pat.y_allocated = true;
  // The limits are the first and last x, not a search, so they are right only where x does not
  // decrease.
  pat.xmin = x.front();
  pat.xmax = x.back();
  pat.scat_var = "2theta";
  pat.title = "t";
  Vanex_Test_Access::info(k).file_name = name;
  Vanex_Test_Access::info(k).kind = "DATA";
}

TEST(VanexProfileExports, RefusalsLinesAndFailedWrites) {
  Scratch s;
  // The store and the shared state outlive a single test, so both are emptied before the first
  // expectation.
  P::Clear_All_Profiles();
  Vanex_Test_Access::shared().Profile_Shown = {};
  EXPECT_EQ(X::Exported_Profile(), 0);
  ASSERT_TRUE(P::Add_Profile_Slot());
  ASSERT_TRUE(P::Add_Profile_Slot());
  put_profile(1, {1.0f}, "one.dat");
  put_profile(2, {1.0f, 2.0f, 2.0f}, "flat.dat");
  // With no profile marked as shown, the first slot is exported; once slot 2 is marked, it is
  // taken instead.
  EXPECT_EQ(X::Exported_Profile(), 1);
  Vanex_Test_Access::shared().Profile_Shown(2) = true;
  EXPECT_EQ(X::Exported_Profile(), 2);
  EXPECT_EQ(X::Write_Dat_File(P::Pattern(1), s.path("a.dat")), "Number of Points to Save was Wrong!");
  // The two equal values 2.0 are enough for the refusal: x has to rise strictly.
  EXPECT_EQ(X::Write_Dat_File(P::Pattern(2), s.path("a.dat")), "X values must increase to save as free format");
  // Both refusals come before a file is created under the name.
  EXPECT_FALSE(fs::exists(s.path("a.dat")));
  put_profile(2, {1.0f, 2.0f, 3.0f}, "x.dat");
  ASSERT_EQ(X::Write_Dat_File(P::Pattern(2), s.path("a.dat")), "");
  // The header holds first x, step, last x and title, here 1, 1, 3 and t; the counts follow
  // without their positions.
  EXPECT_EQ(text_of(s.path("a.dat")), "      1.000000      1.000000      3.000000  t\n 10.0000 20.0000 30.0000\n");
  ASSERT_EQ(X::Write_Xys_File(P::Pattern(2), s.path("a.xys"), 1.5f, 3.0f, 1.0f, 0.0f), "");
  const std::string xys = text_of(s.path("a.xys"));
  // The point at x = 1 is below 1.5 and left out, so 2.0 comes first. Its 18.0000 is 20 less 1.0 *
  // 2.0 + 0.0, while 4.4721 is the square root of the full 20, not of 18.
  EXPECT_NE(xys.find("! 2theta     Intensity\n        2.0000           18.0000          4.4721\n"), std::string::npos)
      << xys;
  // A name a file cannot replace (a folder): each writer says so and the folder stays, nothing beside it.
  fs::create_directory(s.path("taken"));
  // Gives the folder a content, so that a plain remove of the name fails as well.
  fs::create_directory(s.path("taken/inside"));
  EXPECT_EQ(X::Write_Dat_File(P::Pattern(2), s.path("taken")), "Unable to write Free Format Pattern File!");
  EXPECT_EQ(X::Write_Xys_File(P::Pattern(2), s.path("taken"), 0.0f, 9.0f, 0.0f, 0.0f), "Unable to write XY Pattern File!");
  EXPECT_EQ(X::Write_Buffer_File(s.path("taken")), "Unable to write buffer file!");
  Vanex_Test_Access::shared().Background_Points.n = 1;
  EXPECT_EQ(X::Write_Background_File(s.path("taken")), "Unable to write background points data file!");
  EXPECT_TRUE(fs::is_directory(s.path("taken/inside")));
  // The three are a.dat, a.xys and taken; a temporary file left by a failed writer would make a
  // fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(s.dir), fs::directory_iterator()), 3);
  // The buffer lists data profiles only, a blank folder as the bare name.
  Vanex_Test_Access::info(1).folder = "/data/run";
  ASSERT_EQ(X::Write_Buffer_File(s.path("list.buf")), "");
  EXPECT_EQ(text_of(s.path("list.buf")), "/data/run/one.dat\nx.dat\n");
  Vanex_Test_Access::shared().Background_Points.x(1) = 12.5f;
  Vanex_Test_Access::shared().Background_Points.y(1) = 100.0f;
  ASSERT_EQ(X::Write_Background_File(s.path("b.bgr")), "");
  // The header names the profile in slot 1, although slot 2 is the one marked as shown.
  EXPECT_EQ(text_of(s.path("b.bgr")), "! Data file : /data/run/one.dat\n! Format    : \n! Position      Background_value\n"
                                      "       12.50000      100.00000\n");
  // Put back because later tests in the same program see the same shared state.
  Vanex_Test_Access::shared().Background_Points.n = 0;
}

TEST(VanexBufferList, HeaderListFoldersAndBound) {
  Scratch s;
  std::vector<B::Buffer_Entry> entries;
  std::string message;
  EXPECT_FALSE(B::Read_Buffer_List(s.path("none.buf"), '/', entries, message));
  EXPECT_EQ(message, "Unable to read buffer file ");
  // Blanked so that the title found after the read can only come from the TITLE line.
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().multi_plot_title = "";
  ASSERT_TRUE(B::Read_Buffer_List(s.put("l.buf", "! c\nTITLE  My plot\n a.xy\n/x/y/b.xy\n\nc.xy\n"), '/', entries,
                                  message));
  // One blank after the keyword is dropped and the second stays, so the title starts with a blank.
  EXPECT_EQ(vanex_preferences::Preferences().multi_plot_title.trimmed(), " My plot");
  // The empty line ends the list, so c.xy is not an entry; the comment and TITLE lines are not
  // entries either.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].file, "a.xy");
  EXPECT_EQ(entries[0].folder, "");
  // A bare name is looked up beside the list file, while its folder field stays empty.
  EXPECT_EQ(entries[0].path, s.path("a.xy"));
  EXPECT_EQ(entries[1].file, "b.xy");
  EXPECT_EQ(entries[1].folder, "/x/y");
  EXPECT_EQ(entries[1].path, "/x/y/b.xy");
  // A list longer than the store can take is read to one entry beyond it, which the loader refuses.
  std::string many;
  // Going 50 over the limit tells a cut at one extra entry from a list read whole. The vector
  // still holds two entries from the read above, so the exact size also shows that each read
  // starts afresh.
  for (int i = 0; i < P::Max_Profiles + 50; ++i) many += "f.xy\n";
  ASSERT_TRUE(B::Read_Buffer_List(s.put("many.buf", many), '/', entries, message));
  EXPECT_EQ(entries.size(), static_cast<size_t>(P::Max_Profiles + 1));
  // A listed file the reader refuses names the file.
  P::Clear_All_Profiles();
  ASSERT_TRUE(P::Add_Profile_Slot());
  // The entry's fields are given in the order folder, file, path. Slot 1 is added first because
  // the profile is read into it.
  const std::string failure = B::Read_Buffer_Profile(1, {"", "gone.xy", s.path("gone.xy")}, "XYSIGMA");
  // rfind from position 0 tests the beginning only, leaving the text after the carriage return
  // free.
  EXPECT_EQ(failure.rfind("ERROR Opening file: gone.xy\r", 0), 0u) << failure;
}

TEST(VanexBufferList, RecentEntryKinds) {
  struct Case {
    std::string name;
    B::Recent_Kind kind;
    std::string message;
  };
  // An extension counts when wholly lower or wholly upper case, as in l.buf and L.BUF; the mixed
  // x.Prf is unknown. A blank name and a name without extension each have their own message.
  const std::vector<Case> cases = {
      {"/a/l.buf", B::Recent_Kind::Buffer, ""},   {"L.BUF", B::Recent_Kind::Buffer, ""},
      {"x.DAT", B::Recent_Kind::Data, ""},        {"x.gss", B::Recent_Kind::Data, ""},
      {"x.prf", B::Recent_Kind::Profile, ""},     {"x.Prf", B::Recent_Kind::Unknown, "Unknown file extension "},
      {"   ", B::Recent_Kind::Unknown, "Bad name: len_trim=0"},
      {"noext", B::Recent_Kind::Unknown, "Bad name: without extension"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message from an earlier name cannot stand in for an expected empty
    // one.
    std::string message;
    EXPECT_EQ(B::Kind_Of_Recent(c.name, message), c.kind) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

}  // namespace
