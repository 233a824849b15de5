// Instrument runs as profiles (ranges, picked files, compressed runs unpacked in a private folder), the instrument
// catalogue, the header viewer, and the run-range dialog with the run extractor's instruction file.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_instrument_runs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QComboBox>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTimer>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_prf_fixtures.hpp"
#include "kit/kit_test.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "support/program_run_support.hpp"
#include "vanex_run_range.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;
using namespace vanex_prf_fixtures;
namespace IR = vanex_instrument_runs;
namespace RR = vanex_run_range;
namespace T = vx::kit::test;
namespace fs = std::filesystem;

std::string runs(const std::string& rel) {
  return std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/runs/" + rel;
}

// Each step runs a little after the one before, the first once the dialog is shown.
void steps(int dialog, std::vector<std::function<void()>> list) {
  struct Next {
    static void at(std::shared_ptr<std::vector<std::function<void()>>> l, std::size_t i) {
      if (i >= l->size()) return;
      (*l)[i]();
      QTimer::singleShot(20, [l, i] { at(l, i + 1); });
    }
  };
  auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(list));
  when_shown(dialog, [shared] { Next::at(shared, 0); });
}

// A drop-down list changed as the user does it: its item chosen and the change told.
void choose(int dialog, int field, int index) {
  auto* c = qobject_cast<QComboBox*>(T::field_widget(dialog, field));
  ASSERT_NE(c, nullptr);
  c->setCurrentIndex(index - 1);
  Q_EMIT c->activated(index - 1);
}

std::vector<std::string> items(int dialog, int field) {
  std::vector<std::string> out;
  auto* c = qobject_cast<QComboBox*>(T::field_widget(dialog, field));
  if (c)
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
  return out;
}

// What a case changes of the process and the next case must not inherit: the current folder (the range dialog's
// browse makes the folder chosen the current one, as the program's users expect, and a case removes its folders at
// its end) and the temporary folder that private_temp gives the run module.
const std::filesystem::path Start_Folder = std::filesystem::current_path();
const char* const Start_TMP = std::getenv("TMP");
const std::optional<std::string> Start_Temp_Dir = Start_TMP ? std::optional<std::string>(Start_TMP) : std::nullopt;
const char* const Start_TEMP = std::getenv("TEMP");
const std::optional<std::string> Start_Temp = Start_TEMP ? std::optional<std::string>(Start_TEMP) : std::nullopt;

void restore_variable(const char* name, const std::optional<std::string>& value) {
  if (value) ::setenv(name, value->c_str(), 1);
  else ::unsetenv(name);
}

// Every case starts in the folder and with the temporary folder the test program started with.
class Instrument_Runs_Case : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::current_path(Start_Folder);
    restore_variable("TMP", Start_Temp_Dir);
    restore_variable("TEMP", Start_Temp);
  }
};
using VanexInstrumentRuns = Instrument_Runs_Case;
using VanexRunRange = Instrument_Runs_Case;

// The temporary folder of the run module in a scratch folder of the test's own.
std::string private_temp(const std::string& name) {
  const std::string tmp = scratch_folder(name);
  ::unsetenv("TEMP");
  ::setenv("TMP", tmp.c_str(), 1);
  return tmp;
}

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().string());
  return out;
}

void fresh_runs() {
  fresh_window();
  Vanex_Test_Access::shared().Uniform_Profiles = false;
  for (int i = 1; i <= 5; ++i) Vanex_Test_Access::shared().RecentFiles(i) = "-";
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = vanex_preferences::Plot_Preferences{};
}

// The range dialog answered with a folder, two run numbers, the compressed button and OK.
void answer_range(const std::string& folder, int first, int last, bool compressed, int instrument = 1) {
  steps(RR::Dialog_Run_Range, {[=] {
          K::WDialogSelect(RR::Dialog_Run_Range);
          if (instrument != 1) choose(RR::Dialog_Run_Range, RR::Field_Range_Instrument, instrument);
          K::WDialogPutString(RR::Field_Range_Folder, folder);
          K::WDialogPutInteger(RR::Field_Range_First, first);
          K::WDialogPutInteger(RR::Field_Range_Last, last);
          if (compressed) K::WDialogPutRadioButton(RR::Field_Range_Compressed);
          T::click_button(RR::Dialog_Run_Range, K::IDOK);
        }});
}

// The pattern the library gives for one run file.
P::Diffraction_Pattern direct(const std::string& path) {
  ORVL_Instrument_Runs::Powder_Numor num;
  ORVL_Instrument_Runs::Reset_Instrm_Error();
  ORVL_Instrument_Runs::Read_Powder_Numor(path, "P8T", num);
  EXPECT_FALSE(ORVL_Instrument_Runs::Instrm_Error) << path;
  vx::rt::Vec<ORVL_Instrument_Runs::Powder_Numor> list(1);
  list(1) = num;
  const std::array<bool, 1> active{true};
  P::Diffraction_Pattern pat;
  ORVL_Instrument_Runs::Numors_To_Pattern(list, 1, active, pat);
  return pat;
}

void expect_same_points(const P::Diffraction_Pattern& got, const P::Diffraction_Pattern& want) {
  ASSERT_EQ(got.npts, want.npts);
  ASSERT_GE(got.npts, 1);
  for (int i = 1; i <= want.npts; ++i) {
    EXPECT_EQ(got.x(i), want.x(i)) << i;
    EXPECT_EQ(got.y(i), want.y(i)) << i;
  }
}

TEST_F(VanexInstrumentRuns, RangePlainAndCompressedGiveTheLibrarysPatterns) {
  for (const char* kind : {"", "compress", "gzip"}) {
    SCOPED_TRACE(kind);
    fresh_runs();
    const std::string tmp = private_temp(std::string("runs_tmp_") + (*kind ? kind : "plain"));
    const std::string folder = *kind ? runs("data/p8t/") + kind : runs("data/p8t");
    answer_range(folder, 123455, 123457, *kind != 0);
    T::record_commands(true, true);
    IR::Open_Instrument_Numors();
    ASSERT_EQ(P::Store().nperfiles, 3);
    for (int k = 1; k <= 3; ++k) {
      const std::string name = std::to_string(123454 + k);
      expect_same_points(P::Pattern(k), direct(runs("data/p8t/") + name));
      EXPECT_EQ(P::Info(k).kind.trimmed(), "DATA");
      EXPECT_EQ(P::Info(k).format_word.trimmed(), "P8T");
      EXPECT_EQ(P::Info(k).file_name.trimmed(), folder + "/" + name + (*kind ? ".Z" : ""));
      EXPECT_EQ(P::Info(k).refl_pos.size(), 0);
    }
    EXPECT_TRUE(P::Pattern(3).sigma_allocated);  // 20 profiles or fewer: the last one purged for a refinement
    EXPECT_TRUE(W::State().Uniform_Profiles);
    EXPECT_EQ(W::State().RecentFiles(1).trimmed(), folder + "/123457" + (*kind ? ".Z" : ""));
    EXPECT_TRUE(listing(tmp).empty()) << listing(tmp).size();
    if (*kind) {
      ASSERT_EQ(T::commands().size(), 3u);
      EXPECT_EQ(T::commands()[0].program, "/usr/bin/gzip");
      EXPECT_EQ(T::commands()[0].args, (std::vector<std::string>{"-d", "-f", "123455.Z"}));
    } else {
      EXPECT_TRUE(T::commands().empty());
    }
    EXPECT_EQ(T::unanswered(), 0);
  }
}

TEST_F(VanexInstrumentRuns, EmptyRangeAndAReadErrorInTheMiddle) {
  fresh_runs();
  private_temp("runs_tmp_errors");
  add_profile("2theta", {1, 2, 3});
  answer_range(runs("data/p8t"), 123457, 123455, false);
  T::answer_box(1);  // "No Numors for allocating are present!!!"
  IR::Open_Instrument_Numors();
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(T::last_box().text, "No Numors for allocating are present!!!");
  EXPECT_FALSE(W::State().Uniform_Profiles);

  // Run 3 of 5 cut short: 1 and 2 stay, the error box tells the library's message, 4 and 5 are not read, and the
  // final steps are not done.
  answer_range(runs("data/p8t/broken"), 1, 5, false);
  T::answer_box(1);
  IR::Open_Instrument_Numors();
  EXPECT_EQ(P::Store().nperfiles, 2);
  EXPECT_EQ(T::last_box().title, "Error Message");
  EXPECT_EQ(T::last_box().text, "This numor does not correspond with P8T Format");
  EXPECT_FALSE(W::State().Uniform_Profiles);
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), runs("data/p8t/broken") + "/000002");
  EXPECT_EQ(T::unanswered(), 0);
}

// Runs that give no profile: each case its boxes (the last one's title and the start of its text) and the
// profiles that stay; nothing is left in the temporary folder.
TEST_F(VanexInstrumentRuns, RunsThatGiveNoProfile) {
  const std::string tree = scratch_folder("runs_bad_tree");
  const std::string bad = tree + "/data";
  fs::create_directories(bad + "/empty/p8t");
  for (const char* inst : {"p8t", "k3m", "h6r", "n7", "v35"}) {
    fs::create_directories(bad + "/" + inst);
    fs::copy_file(runs("data/p8t/broken/000003"), bad + "/" + inst + "/000003");
    write_lines(bad + "/" + inst + "/000004", {});
  }
  fs::create_directories(bad + "/p8t/dots");
  fs::copy_file(runs("data/p8t/gzip/123455.Z"), bad + "/p8t/dots/12..55.Z");
  struct Case {
    std::string name;
    std::function<void(int)> start;  // scripts the dialogs, with this many boxes answered, and runs the command
    int boxes;
    std::string title, text;
    int profiles;
  };
  // The script answers in the order the dialogs come.
  auto pick = [](std::string path) {
    return [path](int boxes) {
      T::answer({T::Answer_Kind::File, 1, {path}, 1, 0});
      for (int b = 0; b < boxes; ++b) T::answer_box(1);
      IR::Open_Numor_Files();
    };
  };
  auto range = [](std::string folder, int first, int last, bool compressed) {
    return [=](int boxes) {
      answer_range(folder, first, last, compressed);
      for (int b = 0; b < boxes; ++b) T::answer_box(1);
      IR::Open_Instrument_Numors();
    };
  };
  std::vector<Case> cases = {
      // A run of one point is dropped with the first test's text; the next run is still read.
      {"one point", range(runs("data/p8t/one_point"), 1, 2, false), 1, "Error Message",
       "ERROR Opening file: " + runs("data/p8t/one_point") + "/000001\nxmin value >= xmax value", 1},
      {"folder without runs", range(bad + "/empty/p8t", 1, 3, false), 1, "Error Message", "", 0},
      {"archive program missing", range(runs("data/p8t/gzip"), 123455, 123457, true), 1, "Error Message", "", 0},
      {"bad run name", pick(bad + "/p8t/dots/12..55.Z"), 1, "Error Message", "Bad run name", 0},
  };
  for (const char* inst : {"p8t", "k3m", "h6r", "n7", "v35"}) {
    cases.push_back({std::string(inst) + " cut short", pick(bad + "/" + inst + "/000003"), 1, "Error Message", "", 0});
    cases.push_back({std::string(inst) + " empty", pick(bad + "/" + inst + "/000004"), 1, "Error Message", "", 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_runs();
    const std::string tmp = private_temp("runs_tmp_bad");
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().archive_command = "no_such_unpacker_here";
    c.start(c.boxes);
    EXPECT_EQ(P::Store().nperfiles, c.profiles);
    EXPECT_EQ(T::unanswered(), 0);
    EXPECT_EQ(T::last_box().title, c.title);
    EXPECT_EQ(T::last_box().text.substr(0, c.text.size()), c.text) << T::last_box().text;
    EXPECT_TRUE(listing(tmp).empty());
  }

  // A window in another x-space refuses every run, and every run is tried.
  fresh_runs();
  private_temp("runs_tmp_merge");
  Vanex_Test_Access::store().xspace = "TOF";
  range(runs("data/p8t"), 123455, 123457, false)(3);
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(T::unanswered(), 0);
  EXPECT_EQ(T::last_box().text.substr(0, 34), "Present space: TOF, file in 2theta") << T::last_box().text;
  EXPECT_FALSE(W::State().Uniform_Profiles);

  fs::remove_all(tree);
}

TEST_F(VanexInstrumentRuns, TheStoreFillsUpWithOneBox) {
  fresh_runs();
  private_temp("runs_tmp_full");
  const std::string dir = scratch_folder("runs_2001") + "/data/p8t";
  fs::create_directories(dir);
  for (int n = 1; n <= P::Max_Profiles + 1; ++n)
    fs::copy_file(runs("data/p8t/123455"), dir + "/" + vx::rt::sformat("(i6.6)", n));
  answer_range(dir, 1, P::Max_Profiles + 1, false);
  T::answer_box(1);
  IR::Open_Instrument_Numors();
  EXPECT_EQ(P::Store().nperfiles, P::Max_Profiles);
  EXPECT_EQ(T::last_box().text, P::Max_Profiles_Message);
  EXPECT_EQ(T::unanswered(), 0);
  EXPECT_TRUE(W::State().Uniform_Profiles);
  // Hundreds of files picked at once.
  T::Answer pick{T::Answer_Kind::File, 1, {}, 1, 0};
  for (int n = 1; n <= 300; ++n) pick.paths.push_back(dir + "/" + vx::rt::sformat("(i6.6)", n));
  T::answer(pick);
  IR::Open_Numor_Files();
  EXPECT_EQ(P::Store().nperfiles, 300);
  EXPECT_EQ(P::Info(300).file_name.trimmed(), "000300");
  // Above 20 profiles the last one keeps only its points.
  EXPECT_FALSE(P::Pattern(300).sigma_allocated);
  EXPECT_TRUE(P::Pattern(299).sigma_allocated);
  fs::remove_all(dir);
}

TEST_F(VanexInstrumentRuns, PickedFilesAndTheCatalogue) {
  fresh_runs();
  private_temp("runs_tmp_pick");
  // Two files of .../data/p8t: the instrument from the folder names, each file one profile named by its label.
  const std::string tree = scratch_folder("runs_tree");
  fs::create_directories(tree + "/data/p8t");
  for (const char* n : {"123455", "123456"}) fs::copy_file(runs("data/p8t/") + n, tree + "/data/p8t/" + n);
  T::answer({T::Answer_Kind::File, 1, {tree + "/data/p8t/123455", tree + "/data/p8t/123456"}, 1, 0});
  IR::Open_Numor_Files();
  ASSERT_EQ(P::Store().nperfiles, 2);
  EXPECT_EQ(P::Info(2).file_name.trimmed(), "123456");
  EXPECT_EQ(T::last_file_dialog().title, "Select Numors to open");
  EXPECT_TRUE(T::last_file_dialog().multi);
  expect_same_points(P::Pattern(1), direct(runs("data/p8t/123455")));
  // A K3M run under a cycle folder.
  fs::create_directories(tree + "/071/k3m");
  fs::copy_file(runs("071/k3m/001234"), tree + "/071/k3m/001234");
  T::answer({T::Answer_Kind::File, 1, {tree + "/071/k3m/001234"}, 1, 0});
  IR::Open_Numor_Files();
  ASSERT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).format_word.trimmed(), "K3M");
  EXPECT_GE(P::Pattern(1).npts, 1);

  // A folder without a marker: the catalogue asks; Cancel ends the command with the store as it was.
  const std::string dir = scratch_folder("runs_no_marker");
  fs::copy_file(runs("data/p8t/123455"), dir + "/123455");
  steps(IR::Dialog_Instrument, {[] { T::click_button(IR::Dialog_Instrument, K::IDCANCEL); }});
  T::answer({T::Answer_Kind::File, 1, {dir + "/123455"}, 1, 0});
  IR::Open_Numor_Files();
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(T::unanswered(), 0);
}

TEST_F(VanexInstrumentRuns, CatalogueGroupsAndTypes) {
  fresh_runs();
  std::vector<std::vector<std::string>> seen;
  auto look = [&seen] {
    seen.push_back(items(IR::Dialog_Instrument, IR::Field_Instrument_Type));
    seen.push_back(items(IR::Dialog_Instrument, IR::Field_Instrument_Name));
  };
  steps(IR::Dialog_Instrument,
        {look, [] { choose(IR::Dialog_Instrument, IR::Field_Instrument_Group, 4); }, look,
         [] { choose(IR::Dialog_Instrument, IR::Field_Instrument_Type, 2); }, look,
         [] { choose(IR::Dialog_Instrument, IR::Field_Instrument_Group, 2); }, look,
         [] { choose(IR::Dialog_Instrument, IR::Field_Instrument_Type, 2); }, look,
         [] { choose(IR::Dialog_Instrument, IR::Field_Instrument_Name, 3); },
         [] { T::click_button(IR::Dialog_Instrument, K::IDOK); }});
  vx::rt::Text<4> name;
  IR::Select_Instrument_Name(name);
  using V = std::vector<std::string>;
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen[0], (V{"Powder Diffractometers", "Single-crystal Diffractometers"}));
  EXPECT_EQ(seen[1], (V{"K3M", "P8T", "H6R", "N7", "V35", "NEPTO"}));
  EXPECT_EQ(seen[2], (V{"Three-axis Spectrometers", " "}));
  EXPECT_EQ(seen[3], (V{"TQ7", "FW6", "KC85", "LY72", "CS51", "MJ60"}));
  EXPECT_EQ(seen[5], seen[3]);  // the blank type leaves the names
  EXPECT_EQ(seen[6], (V{"Large-scale structure Diffractometers", "Reflectometers"}));
  EXPECT_EQ(seen[7], (V{"R28", "B58", "J57", "VOKS-VII"}));
  EXPECT_EQ(seen[9], (V{"KolinBRUT", "S45", "TELUMA"}));
  EXPECT_EQ(name.trimmed(), "TELU");
}

// The header viewer: what the child window's editor shows, the file removed afterwards.
TEST_F(VanexInstrumentRuns, HeaderViewer) {
  fresh_runs();
  private_temp("runs_tmp_view");
  const std::string work = scratch_folder("runs_view_work");
  Vanex_Test_Access::shared().Working_Folder = work + "/";
  std::string shown;
  bool file_there = false;
  struct Viewer {
    std::string title;
    bool read_only = false, fixed_pitch = false;
  } viewer;
  // Polls until the viewer shows, reads it and closes it.
  std::function<void(int)> poll = [&](int tries) {
    for (int h = 1; h <= 60; ++h) {
      QWidget* w = T::window_widget(h);
      auto* e = w && w->isVisible() ? w->findChild<QPlainTextEdit*>() : nullptr;
      if (!e) continue;
      shown = e->toPlainText().toStdString();
      file_there = fs::exists(work + "/headerinfo.tmp");
      viewer = {w->windowTitle().toStdString(), e->isReadOnly(), QFontInfo(e->font()).fixedPitch()};
      T::close_window(h);
      return;
    }
    if (tries > 0) QTimer::singleShot(10, [&poll, tries] { poll(tries - 1); });
  };
  auto read_viewer = [&poll] { QTimer::singleShot(10, [&poll] { poll(3000); }); };
  read_viewer();
  const std::string tree = scratch_folder("runs_view_tree") + "/data/p8t";
  fs::create_directories(tree);
  fs::copy_file(runs("data/p8t/123455"), tree + "/123455");
  fs::copy_file(runs("data/p8t/gzip/123456.Z"), tree + "/123456.Z");
  fs::copy_file(runs("data/p8t/broken/000003"), tree + "/000003");
  T::answer({T::Answer_Kind::File, 1, {tree + "/123455", tree + "/123456.Z"}, 1, 0});
  IR::View_Numor_Header();
  EXPECT_TRUE(file_there);
  EXPECT_EQ(viewer.title, "Internal Viewer Window");
  EXPECT_TRUE(viewer.read_only);
  EXPECT_TRUE(viewer.fixed_pitch);
  EXPECT_NE(shown.find("123455"), std::string::npos) << shown;
  EXPECT_NE(shown.find("123456"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(work + "/headerinfo.tmp"));
  EXPECT_EQ(P::Store().nperfiles, 0);

  // NEPTO, chosen from the catalogue: the box names NEPT, then the viewer comes with nothing in it.
  const std::string dir = scratch_folder("runs_nepto");
  fs::copy_file(runs("data/p8t/123455"), dir + "/123455");
  steps(IR::Dialog_Instrument, {[] { choose(IR::Dialog_Instrument, IR::Field_Instrument_Name, 6); },
                                [] { T::click_button(IR::Dialog_Instrument, K::IDOK); }});
  T::answer({T::Answer_Kind::File, 1, {dir + "/123455"}, 1, 0});
  T::answer_box(1);
  shown = "unchanged";
  read_viewer();
  IR::View_Numor_Header();
  EXPECT_EQ(T::last_box().text, "Impossible to read Numor of Instrument NEPT");
  EXPECT_EQ(shown, "");
  EXPECT_FALSE(fs::exists(work + "/headerinfo.tmp"));

  // A single-crystal run of T4: its information block.
  const std::string t4 = scratch_folder("runs_view_t4") + "/data/t4";
  fs::create_directories(t4);
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/t4_omega.dat", t4 + "/012345");
  T::answer({T::Answer_Kind::File, 1, {t4 + "/012345"}, 1, 0});
  shown = "";
  read_viewer();
  IR::View_Numor_Header();
  EXPECT_NE(shown.find("Information about the NUMOR"), std::string::npos) << shown;
  EXPECT_NE(shown.find("12345"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(work + "/headerinfo.tmp"));

  // A run the library cannot read: the error box, no viewer, and the header file gone.
  T::answer({T::Answer_Kind::File, 1, {tree + "/000003"}, 1, 0});
  T::answer_box(1);
  IR::View_Numor_Header();
  EXPECT_EQ(T::last_box().title, "Error Message");
  EXPECT_FALSE(fs::exists(work + "/headerinfo.tmp"));
  EXPECT_EQ(T::unanswered(), 0);
}

// ---- the run-range dialog ----

TEST_F(VanexRunRange, BrowsesWidenTheRangeAndTheInstructionFile) {
  fresh_runs();
  const std::string a = scratch_folder("range_a"), b = scratch_folder("range_b"), work = scratch_folder("range_w");
  for (const char* n : {"000120", "000130.Z", "12345", "abc123", "000100x"}) write_lines(a + "/" + n, {"x"});
  for (const char* n : {"000090", "000125"}) write_lines(b + "/" + n, {"x"});
  const fs::path here = fs::current_path();
  fs::current_path(work);
  vx::rt::Text<4> instrument;
  vx::rt::Text<512> folder;
  int first = 0, last = 0;
  bool compressed = true, save_only = true;
  int shown_first = 0, shown_last = 0;
  // The script answers in the order the dialogs come.
  T::answer({T::Answer_Kind::Dir, 1, {a}, 1, 0});
  T::answer({T::Answer_Kind::Dir, 1, {b}, 1, 0});
  T::answer_box(1);
  steps(RR::Dialog_Run_Range,
        {[&] { T::click_button(RR::Dialog_Run_Range, RR::Button_Range_Browse); },
         [&] { T::click_button(RR::Dialog_Run_Range, RR::Button_Range_Browse); },
         [&] {
           K::WDialogSelect(RR::Dialog_Run_Range);
           K::WDialogGetInteger(RR::Field_Range_First, shown_first);
           K::WDialogGetInteger(RR::Field_Range_Last, shown_last);
           choose(RR::Dialog_Run_Range, RR::Field_Range_Instrument, 6);
           K::WDialogPutString(RR::Field_Range_Output_Folder, "/typed/without/browse");
           K::WDialogPutCheckBox(RR::Field_Range_Write_File, 1);
           K::WDialogPutRadioButton(RR::Field_Range_Add_All);
           K::WDialogPutRadioButton(RR::Field_Range_Compressed);
           T::click_button(RR::Dialog_Run_Range, K::IDOK);
         }});
  RR::Select_Numor_Range(instrument, folder, first, last, compressed, save_only);
  fs::current_path(here);
  EXPECT_EQ(shown_first, 90);
  EXPECT_EQ(shown_last, 12345);
  EXPECT_EQ(instrument.trimmed(), "NEPT");
  EXPECT_EQ(folder.trimmed(), b);
  EXPECT_EQ(first, 90);
  EXPECT_EQ(last, 12345);
  EXPECT_TRUE(compressed);
  EXPECT_FALSE(save_only);
  const std::string line = "-ins NEPT -dir \"" + b + "\" -num 90   12345 -nor 10000.00 -fmt 1 -add";
  EXPECT_EQ(read_file(b + "/runpull.inp"), line + "\n");  // the browse made b the current folder
  EXPECT_EQ(T::last_box().text,
            "Input File for Runpull: runpull.inp has been created \nThe written command line is: \n" + line);
  EXPECT_EQ(T::unanswered(), 0);
}

// A folder of 100000 run names: the listing (sorted) is read up to its 90000th name.
TEST_F(VanexRunRange, TheScanStopsAt90000Names) {
  const std::string dir = scratch_folder("range_100000");
  for (int n = 1; n <= 100000; ++n) {
    const std::string name = dir + "/" + vx::rt::sformat("(i6.6)", n);
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  int first = 999999, last = 0;
  RR::Scan_Run_Numbers(dir, first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, RR::Max_Listed_Names);
  fs::remove_all(dir);
}

TEST_F(VanexRunRange, SaveOnlyOutputFolderAndRefusals) {
  fresh_runs();
  const std::string out = scratch_folder("range_out");
  const std::string quoted = scratch_folder("range_q") + "/a\"b";
  vx::rt::Text<4> instrument;
  vx::rt::Text<512> folder;
  int first = 0, last = 0;
  bool compressed = false, save_only = false;
  steps(RR::Dialog_Run_Range,
        {[&] {
           K::WDialogSelect(RR::Dialog_Run_Range);
           K::WDialogPutString(RR::Field_Range_Folder, quoted);
           K::WDialogPutInteger(RR::Field_Range_First, 5);
           K::WDialogPutInteger(RR::Field_Range_Last, 1000000);
           T::click_button(RR::Dialog_Run_Range, K::IDOK);  // refused: the range
         },
         [&] {
           K::WDialogSelect(RR::Dialog_Run_Range);
           K::WDialogPutInteger(RR::Field_Range_Last, 1);
           EXPECT_TRUE(T::type_into(RR::Dialog_Run_Range, RR::Field_Range_Last, "2a"));
           T::click_button(RR::Dialog_Run_Range, K::IDOK);  // refused: no number
         },
         [&] {
           K::WDialogSelect(RR::Dialog_Run_Range);
           K::WDialogPutInteger(RR::Field_Range_Last, 8);
           K::WDialogPutCheckBox(RR::Field_Range_Save_Only, 1);
           T::click_button(RR::Dialog_Run_Range, K::IDOK);  // refused: the quote
         },
         [&] { T::click_button(RR::Dialog_Run_Range, RR::Button_Range_Output_Browse); },
         [&] {
           K::WDialogSelect(RR::Dialog_Run_Range);
           K::WDialogPutString(RR::Field_Range_Folder, "/runs/p8t");
           K::WDialogPutString(RR::Field_Range_File_Name, "p8t.inp");
           K::WDialogPutRadioButton(RR::Field_Range_Add_Blocks);
           K::WDialogPutInteger(RR::Field_Range_Add_N, 5);
           K::WDialogPutReal(RR::Field_Range_Monitor, 99.0f);
           T::click_button(RR::Dialog_Run_Range, K::IDOK);
         }});
  T::answer_box(1);
  T::answer_box(1);
  T::answer_box(1);
  T::answer({T::Answer_Kind::Dir, 1, {out}, 1, 0});
  T::answer_box(1);
  RR::Select_Numor_Range(instrument, folder, first, last, compressed, save_only);
  EXPECT_TRUE(save_only);
  EXPECT_EQ(instrument.trimmed(), "P8T");
  const std::string line = "-ins P8T -dir \"/runs/p8t\" -num 5       8 -fmt 1 -add N 5";
  EXPECT_EQ(read_file(out + "/p8t.inp"), line + "\n");
  EXPECT_EQ(T::last_box().text, "Input File for Runpull: p8t.inp has been created \nThe directory to store data files "
                                "is: \n" + out + "\nThe written command line is: \n" + line);
  EXPECT_EQ(T::unanswered(), 0);

  // Save only: the loader loads nothing and keeps the store.
  add_profile("2theta", {1, 2, 3});
  steps(RR::Dialog_Run_Range, {[&] {
          K::WDialogSelect(RR::Dialog_Run_Range);
          K::WDialogPutString(RR::Field_Range_Folder, runs("data/p8t"));
          K::WDialogPutInteger(RR::Field_Range_First, 123455);
          K::WDialogPutInteger(RR::Field_Range_Last, 123455);
          K::WDialogPutCheckBox(RR::Field_Range_Save_Only, 1);
          K::WDialogPutString(RR::Field_Range_File_Name, out + "/only.inp");
          T::click_button(RR::Dialog_Run_Range, K::IDOK);
        }});
  T::answer_box(1);
  IR::Open_Instrument_Numors();
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_TRUE(fs::exists(out + "/only.inp"));
  // Cancel: blank results.
  steps(RR::Dialog_Run_Range, {[] { T::click_button(RR::Dialog_Run_Range, K::IDCANCEL); }});
  RR::Select_Numor_Range(instrument, folder, first, last, compressed, save_only);
  EXPECT_TRUE(instrument.blank());
  EXPECT_EQ(first, 999999);
  EXPECT_EQ(last, 0);
  EXPECT_FALSE(save_only);
}

#ifdef VX_RUNPULL_PATH
// The pattern the library makes of runs n1..n2 of the fixtures summed, normalised to monitor when it is above 99.
P::Diffraction_Pattern summed(int n1, int n2, float monitor) {
  namespace LR = ORVL_Instrument_Runs;
  const int n = n2 - n1 + 1;
  vx::rt::Vec<LR::Powder_Numor> list(n);
  std::vector<char> on(static_cast<std::size_t>(n), 1);
  for (int k = 1; k <= n; ++k) {
    LR::Reset_Instrm_Error();
    LR::Read_Powder_Numor(runs("data/p8t/") + std::to_string(n1 + k - 1), "P8T", list(k));
  }
  const std::span<const bool> active(reinterpret_cast<const bool*>(on.data()), on.size());
  P::Diffraction_Pattern pat;
  std::optional<float> norm;
  if (monitor > 99.0f) norm = monitor;
  LR::Numors_To_Pattern(list, n, active, pat, norm);
  return pat;
}

// The instruction file of the dialog carried out by the run extractor: the files its options ask for, each read back
// as the library's pattern of the same runs.
TEST_F(VanexRunRange, TheExtractorCarriesOutTheInstructionFile) {
  struct Case {
    int add_mode, add_n, format;
    float monitor;
    std::string code, read_as;
    std::vector<std::pair<std::string, std::pair<int, int>>> files;  // name, first and last run summed
  };
  const std::vector<Case> cases = {
      {1, 0, 1, 99.0f, "nio", "XYSIGMA",
       {{"nio_123455.xys", {123455, 123455}}, {"nio_123456.xys", {123456, 123456}},
        {"nio_123457.xys", {123457, 123457}}}},
      {3, 0, 2, 10000.0f, "", "P83", {{"P8T_0001.dat", {123455, 123457}}}},
      // Blocks of two: the third run, alone in its block, is left out.
      {2, 2, 1, 5000.0f, "blk", "XYSIGMA", {{"blk_0001.xys", {123455, 123456}}}},
  };
  const fs::path here = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front().first);
    fresh_runs();
    const fs::path work = vxtest::program::Work("vanex_runpull", c.files.front().first);
    fs::current_path(work);
    steps(RR::Dialog_Run_Range, {[&] {
            K::WDialogSelect(RR::Dialog_Run_Range);
            K::WDialogPutString(RR::Field_Range_Folder, runs("data/p8t"));
            K::WDialogPutInteger(RR::Field_Range_First, 123455);
            K::WDialogPutInteger(RR::Field_Range_Last, 123457);
            K::WDialogPutCheckBox(RR::Field_Range_Save_Only, 1);
            K::WDialogPutReal(RR::Field_Range_Monitor, c.monitor);
            K::WDialogPutRadioButton(c.format == 1 ? RR::Field_Range_Format_Xys : RR::Field_Range_Format_Inst5);
            K::WDialogPutCheckBox(RR::Field_Range_Code, c.code.empty() ? 0 : 1);
            K::WDialogPutString(RR::Field_Range_Code_File, c.code);
            const int modes[] = {RR::Field_Range_Add_Each, RR::Field_Range_Add_Blocks, RR::Field_Range_Add_All,
                                 RR::Field_Range_Add_Temperature};
            K::WDialogPutRadioButton(modes[c.add_mode - 1]);
            K::WDialogPutInteger(RR::Field_Range_Add_N, c.add_n);
            T::click_button(RR::Dialog_Run_Range, K::IDOK);
          }});
    T::answer_box(1);
    vx::rt::Text<4> instrument;
    vx::rt::Text<512> folder;
    int first = 0, last = 0;
    bool compressed = false, save_only = false;
    RR::Select_Numor_Range(instrument, folder, first, last, compressed, save_only);
    fs::current_path(here);
    ASSERT_TRUE(save_only);
    ASSERT_TRUE(fs::exists(work / "runpull.inp"));
    // As the user starts it: "runpull -fil runpull.inp" in the folder of the file.
    const std::string command = "cd '" + work.string() + "' && '" + VX_RUNPULL_PATH +
                                "' -fil runpull.inp < /dev/null > screen.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << vxtest::program::Read(work / "screen.txt");
    for (const auto& [name, range] : c.files) {
      SCOPED_TRACE(name);
      P::Diffraction_Pattern got;
      ORVL_Diffraction_Patterns::Read_Pattern((work / name).string(), got, c.read_as);
      const P::Diffraction_Pattern want = summed(range.first, range.second, c.monitor);
      ASSERT_EQ(got.npts, want.npts);
      ASSERT_GE(got.npts, 1);
      for (int i = 1; i <= want.npts; ++i) {
        EXPECT_NEAR(got.x(i), want.x(i), 1e-3f) << i;
        EXPECT_NEAR(got.y(i), want.y(i), 1e-3f * std::max(1.0f, std::abs(want.y(i)))) << i;
      }
    }
    int written = 0;
    for (const auto& e : fs::directory_iterator(work))
      if (e.path().extension() == ".xys" || e.path().extension() == ".dat") ++written;
    EXPECT_EQ(written, static_cast<int>(c.files.size()));
    fs::remove_all(work);
  }
}
#endif

}  // namespace
