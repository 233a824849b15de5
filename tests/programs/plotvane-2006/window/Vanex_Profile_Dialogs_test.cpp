// The dialogs on the loaded profiles through the kit's seam: the excluded-region tree with its deletions and the
// insertion dialog, normalisation by monitor and the exact view limits, with their refusals and the repaint served
// from their loops.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "window/vanex_profile_dialogs.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "kit/kit_internal.hpp"
#include "vanex_data_files.hpp"
#include "vanex_file_openers.hpp"
#include "vanex_io_files.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace D = vanex_dialogs;
namespace T = vx::kit::test;
using vanex_plot_pending::Calls;

// Runs act once the dialog is shown (its own loop then runs; act answers it).
void when_shown(int dialog, std::function<void()> act, int tries = 5000) {
  // The wait is a chain of one-shot timers 1 ms apart, which fire inside the nested loop of the
  // dialog. So when_shown has to be called before the call that opens the dialog, because that
  // call does not return until the dialog is answered. When the tries run out, the chain ends
  // silently and act never runs.
  QTimer::singleShot(1, [dialog, act, tries]() {
    // The widget is looked up again on every try, since it does not exist until the dialog has
    // been built.
    QWidget* d = T::dialog_widget(dialog);
    if (d && d->isVisible()) act();
    else if (tries > 0) when_shown(dialog, act, tries - 1);
  });
}

// Fills the next store slot by hand, without a file, and returns its 1-based number. The four
// points are round numbers, so the tests can state exact results. The new number depends on what
// is already stored: the tests that speak of profile 1 count on an empty store at their start.
int add_profile(const std::string& name, std::vector<std::pair<float, float>> regions = {}, float monitor = 0.0f,
                const char* kind = "DATA") {
  const int k = ++Vanex_Test_Access::store().nperfiles;
  P::Diffraction_Pattern& pat = Vanex_Test_Access::pattern(k);
  P::Profile_Info& info = Vanex_Test_Access::info(k);
  // The slot may still hold an earlier profile, so pattern and information are cleared before the
  // points are allocated. Otherwise old regions would stay and n_excl would not start at 0 for the
  // loop below.
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(info);
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, 4);
  pat.scat_var = "2theta";
  // Point i of profile k gets x = 10 i and y = 100 (i + k). Profile 1 has y = 200, 300, 400, 500
  // and profile 2 has 300, 400, 500, 600, so a value read back tells which profile it came from.
  for (int i = 1; i <= 4; ++i) {
    pat.x(i) = 10.0f * static_cast<float>(i);
    pat.y(i) = 100.0f * static_cast<float>(i + k);
    pat.sigma(i) = 3.0f * static_cast<float>(i);
  }
  pat.xmin = 10.0f;
  pat.xmax = 40.0f;
  // The first and last points can serve as limits because y rises with i.
  pat.ymin = pat.y(1);
  pat.ymax = pat.y(4);
  pat.monitor = monitor;
  info.file_name = name;
  info.kind = kind;
  for (const auto& [lo, hi] : regions) {
    // The count goes up first because the region lists are 1-based. The bounds are stored as
    // given, even reversed ones, and nothing here stops at the capacity of the list.
    ++info.n_excl;
    info.excl_min(info.n_excl) = lo;
    info.excl_max(info.n_excl) = hi;
  }
  // The flag lies in the shared window state and not in the store, so filling the slot does not
  // set it.
  Vanex_Test_Access::shared().Profile_Shown(k) = true;
  return k;
}

// Null while the dialog is not open, because qobject_cast passes a null pointer through.
QTreeWidget* tree() { return qobject_cast<QTreeWidget*>(T::field_widget(D::Dialog_Admin_Regions, D::Tree_Regions)); }

// The tree as "top" and "  child" lines.
std::vector<std::string> tree_lines() {
  // A closed dialog gives an empty list, which a comparison then reports as a difference instead
  // of a crash.
  std::vector<std::string> lines;
  QTreeWidget* t = tree();
  if (!t) return lines;
  for (int i = 0; i < t->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = t->topLevelItem(i);
    lines.push_back(top->text(0).toStdString());
    for (int c = 0; c < top->childCount(); ++c) lines.push_back("  " + top->child(c)->text(0).toStdString());
  }
  return lines;
}

// Selects a profile's item (child -1) or its child item c (0-based).
void select_item(int profile, int child) {
  // Profiles count from 1 and top-level items from 0. Nothing is checked here, so the dialog has
  // to be open and the item has to exist.
  QTreeWidget* t = tree();
  QTreeWidgetItem* top = t->topLevelItem(profile - 1);
  t->setCurrentItem(child < 0 ? top : top->child(child));
}

// Runs act once the dialog's loop has taken every message queued so far (a fixed delay would race a slow redraw).
void later(std::function<void()> act) {
  // Looks again every 5 ms until the kit's queue is empty. There is no limit on the tries, unlike
  // in when_shown, so a queue that never empties would keep act waiting. Nested calls give a
  // sequence in which each step sees the result of the one before.
  QTimer::singleShot(5, [act] {
    if (!vx::kit::detail::S().queue.empty()) later(act);
    else act();
  });
}

void click(int dialog, int button) { T::click_button(dialog, button); }

// ASSERT_NE returns from this helper alone: a missing field marks the test as failed, but the
// caller carries on. The old text is cleared first so that the new text replaces what the dialog
// offered.
void set_field(int dialog, int field, const std::string& text) {
  auto* e = qobject_cast<QLineEdit*>(T::field_widget(dialog, field));
  ASSERT_NE(e, nullptr);
  e->clear();
  T::type_into(dialog, field, text);
}

// The getter works on the selected dialog, so the dialog is selected first and stays selected
// afterwards. The start value -999 is one that no test expects, so a read that delivers nothing
// shows up as a wrong number.
float field_real(int dialog, int field) {
  K::WDialogSelect(dialog);
  float v = -999.0f;
  K::WDialogGetReal(field, v);
  return v;
}

// The kit's grid calls take the column before the row, both counted from 1.
float grid_real_cell(int dialog, int grid, int column, int row) {
  K::WDialogSelect(dialog);
  float v = -999.0f;
  K::WGridGetCellReal(grid, column, row, v);
  return v;
}
// A start value of -1 is neither ticked (1) nor cleared (0), so a failed read cannot pass for
// either state.
int grid_box_cell(int dialog, int grid, int column, int row) {
  K::WDialogSelect(dialog);
  int s = -1;
  K::WGridGetCheckBox(grid, column, row, s);
  return s;
}

// Column 3 of the insertion grid holds the tick boxes. The cell is set directly, without a click,
// and the insertion dialog becomes the selected one. The tick() without arguments further down is
// a different helper that injects a timer message.
void tick(int row, int state = 1) {
  K::WDialogSelect(D::Dialog_Add_Region);
  K::WGridPutCellCheckBox(D::Grid_Add_Region, 3, row, state);
}

// Returns the stored pairs in list order, lower bound first as stored, so both a reversed pair and
// a changed order would be seen.
std::vector<std::pair<float, float>> regions(int k) {
  std::vector<std::pair<float, float>> r;
  for (int i = 1; i <= P::Info(k).n_excl; ++i) r.emplace_back(P::Info(k).excl_min(i), P::Info(k).excl_max(i));
  return r;
}

// Every byte of every profile's points, limits and regions, for "nothing changed".
std::string fingerprint_all() {
  // Numbers go in as std::to_string text with six decimals. The point count is covered too, since
  // the text grows with it; sigma is not part of the text.
  std::string s;
  for (int k = 1; k <= P::Store().nperfiles; ++k) {
    const P::Diffraction_Pattern& p = P::Pattern(k);
    for (int i = 1; i <= p.x.size(); ++i) s += std::to_string(p.x(i)) + "," + std::to_string(p.y(i)) + ";";
    for (float v : {p.xmin, p.xmax, p.ymin, p.ymax}) s += std::to_string(v) + ";";
    for (const auto& [lo, hi] : regions(k)) s += std::to_string(lo) + "-" + std::to_string(hi) + ";";
  }
  return s;
}

// The texts come in the order in which the boxes appeared, so a comparison checks their order and
// number as well as their wording.
std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const auto& b : T::boxes()) t.push_back(b.text);
  return t;
}

// Each test starts from a newly opened main window and then adds its own profiles.
class ProfileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    open_main_window();
    // Normalisation requires uniform profiles. With the flag off by default, the tests that need
    // it on have to say so, as normalise::three_profiles does.
    Vanex_Test_Access::shared().Uniform_Profiles = false;
  }
};

// ---- dialog 110 ----

TEST_F(ProfileDialogs, TreeListsRegionsInTheirFieldsAndAPlaceholderForAnEmptyList) {
  // The second region is deliberately reversed and wide: 12345.5 and -3.25 show that the columns
  // hold large and negative numbers and that the tree lists bounds as stored, without sorting
  // them.
  add_profile("empty.dat");
  add_profile("two.dat", {{10.0f, 20.0f}, {12345.5f, -3.25f}});
  std::vector<std::string> seen;
  // The lambda may take locals by reference because Admin_Excluded_Regions does not return before
  // the Return button has been clicked, so seen is still alive when it is filled.
  when_shown(D::Dialog_Admin_Regions, [&] {
    seen = tree_lines();
    // "Delete" on the placeholder and with nothing selected asks nothing and changes nothing.
    click(D::Dialog_Admin_Regions, D::Button_Region_Delete);
    // The placeholder is an ordinary child item, so it can be selected like a region. Delete
    // therefore has to tell it from region 1 of a profile that has none.
    select_item(1, 0);
    click(D::Dialog_Admin_Regions, D::Button_Region_Delete);
    click(D::Dialog_Admin_Regions, D::Button_Region_Return);
  });
  D::Admin_Excluded_Regions();
  // Each bound takes twelve characters with four decimals: 12345.5000 has ten and gets two blanks
  // in front.
  const std::vector<std::string> want = {"empty.dat", "  No excluded regions", "two.dat",
                                         "  ( 1)     10.0000 /     20.0000", "  ( 2)  12345.5000 /     -3.2500"};
  EXPECT_EQ(seen, want);
  EXPECT_TRUE(T::boxes().empty());
  EXPECT_EQ(regions(2).size(), 2u);
  EXPECT_EQ(T::dialog_widget(D::Dialog_Admin_Regions), nullptr);
}

// The queued answers are used in order: 2 (No) for the first question and 1 (Yes) for the second.
// Both questions concern region 1, so the first must leave three regions for the second to work
// on.
TEST_F(ProfileDialogs, DeletingARegionMovesTheLaterOnesUpAndNoKeepsThem) {
  add_profile("a.dat", {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}});
  T::answer_box(2);  // No to the first question
  T::answer_box(1);
  std::vector<std::string> after;
  when_shown(D::Dialog_Admin_Regions, [&] {
    select_item(1, 0);
    click(D::Dialog_Admin_Regions, D::Button_Region_Delete);
    select_item(1, 0);
    click(D::Dialog_Admin_Regions, D::Button_Region_Delete);
    // The tree is read after the loop has taken the messages of both clicks, when it has been
    // filled again and renumbered.
    later([&] {
      after = tree_lines();
      click(D::Dialog_Admin_Regions, D::Button_Region_Return);
    });
  });
  // Cleared after the setup and just before the dialog opens, so that the count below covers the
  // dialog's own redraws.
  vanex_plot_pending::Clear_Calls();
  D::Admin_Excluded_Regions();
  ASSERT_EQ(T::boxes().size(), 2u);
  EXPECT_EQ(T::boxes()[0].title, "Confirmation....");
  EXPECT_EQ(T::boxes()[0].text, "Do you want to delete the excluded region\nNo   1 of profile: a.dat ?");
  // Removing region 1 of (1,2), (3,4), (5,6) shifts the other two up, so the former region 2 is
  // listed as number 1.
  EXPECT_EQ(regions(1), (std::vector<std::pair<float, float>>{{3.0f, 4.0f}, {5.0f, 6.0f}}));
  EXPECT_EQ(after, (std::vector<std::string>{"a.dat", "  ( 1)      3.0000 /      4.0000",
                                             "  ( 2)      5.0000 /      6.0000"}));
  EXPECT_EQ(Calls("Plot_Current_Mode"), 1);  // the Yes only
}

// Uses a list filled to its capacity, with region k running from k to k + 0.5, so that the last
// entry borders on the next profile's item. A mistake in turning an item into a profile and a
// region number would touch next.dat or delete another region.
TEST_F(ProfileDialogs, RegionHundredIsItsOwnItemAndLeavesTheNextProfileAlone) {
  std::vector<std::pair<float, float>> full;
  for (int k = 1; k <= P::Max_Excluded_Regions; ++k) full.emplace_back(static_cast<float>(k), static_cast<float>(k) + 0.5f);
  add_profile("full.dat", full);
  add_profile("next.dat", {{7.0f, 8.0f}});
  T::answer_box(1);
  std::string shown;
  when_shown(D::Dialog_Admin_Regions, [&] {
    // Child items count from 0, so child 99 is region 100. Its number needs three digits where the
    // tree otherwise shows two.
    shown = tree()->topLevelItem(0)->child(99)->text(0).toStdString();
    select_item(1, 99);
    click(D::Dialog_Admin_Regions, D::Button_Region_Delete);
    click(D::Dialog_Admin_Regions, D::Button_Region_Return);
  });
  D::Admin_Excluded_Regions();
  EXPECT_EQ(shown, "(100)    100.0000 /    100.5000");
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].text, "Do you want to delete the excluded region\nNo 100 of profile: full.dat ?");
  // The last region has nothing behind it to move up. Region 99 therefore has to keep its upper
  // bound 99.5 while the count drops to 99.
  EXPECT_EQ(P::Info(1).n_excl, 99);
  EXPECT_EQ(P::Info(1).excl_max(99), 99.5f);
  EXPECT_EQ(regions(2), (std::vector<std::pair<float, float>>{{7.0f, 8.0f}}));
}

// Three questions are asked, answered Yes, No, Yes in the order of the answer_box calls: the list
// of a.dat, then all profiles twice. The counts taken after the No show that the first Yes emptied
// a.dat alone.
TEST_F(ProfileDialogs, TheProfileItemEmptiesItsListAndDeleteAllEmptiesEvery) {
  add_profile("a.dat", {{1.0f, 2.0f}, {3.0f, 4.0f}});
  add_profile("b.dat", {{5.0f, 6.0f}});
  add_profile("c.dat", {{7.0f, 8.0f}});
  T::answer_box(1);
  T::answer_box(2);
  std::vector<int> counts_after_no;
  T::answer_box(1);
  when_shown(D::Dialog_Admin_Regions, [&] {
    // Child -1 selects the profile's own item, which turns Delete into the question about all
    // regions of that profile.
    select_item(1, -1);
    click(D::Dialog_Admin_Regions, D::Button_Region_Delete);
    click(D::Dialog_Admin_Regions, D::Button_Region_Delete_All);
    // The second Delete All waits here so that the counts are read between the No and the final
    // Yes.
    later([&] {
      counts_after_no = {P::Info(1).n_excl, P::Info(2).n_excl, P::Info(3).n_excl};
      click(D::Dialog_Admin_Regions, D::Button_Region_Delete_All);
      click(D::Dialog_Admin_Regions, D::Button_Region_Return);
    });
  });
  D::Admin_Excluded_Regions();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Do you want to delete ALL excluded regions\nof profile: a.dat ?",
                                                   "Do you want to delete ALL excluded regions\nof ALL profiles?",
                                                   "Do you want to delete ALL excluded regions\nof ALL profiles?"}));
  EXPECT_EQ(counts_after_no, (std::vector<int>{0, 1, 1}));
  for (int k = 1; k <= 3; ++k) {
    // The bounds are checked as well as the count: emptying a list sets its entries back to zero,
    // so that no old bound is left behind the new count.
    EXPECT_EQ(P::Info(k).n_excl, 0);
    EXPECT_EQ(P::Info(k).excl_min(1), 0.0f);
    EXPECT_EQ(P::Info(k).excl_max(2), 0.0f);
  }
}

// A dialog's loop also receives messages meant for the main window. Two are injected: a repaint,
// which must be served, and a menu command, which must vanish. The command would open this same
// dialog, so running it would nest a second one.
TEST_F(ProfileDialogs, ItsLoopServesTheMainWindowsRepaintAndDropsItsCommands) {
  add_profile("a.dat", {{1.0f, 2.0f}});
  when_shown(D::Dialog_Admin_Regions, [&] {
    K::Win_Message m;
    T::inject(K::Expose, m);
    m.value1 = D::Cmd_Admin_Regions;
    T::inject(K::CommandRequested, m);
    later([] { click(D::Dialog_Admin_Regions, D::Button_Region_Return); });
  });
  vanex_plot_pending::Clear_Calls();
  D::Admin_Excluded_Regions();
  // At least one refresh is asked for, since the windowing system may add repaints of its own.
  // Plot_ReMake must stay at 0: a repaint is served without building the plot again.
  EXPECT_GE(Calls("Refresh_Plot_Window"), 1);
  EXPECT_EQ(Calls("Plot_ReMake"), 0);
  // The dropped command must not stay queued either, or the main loop would carry it out after the
  // dialog has closed.
  EXPECT_TRUE(queued_kinds().empty());
}

// Two dialogs are nested here. The inner when_shown is registered before Insert is clicked,
// because that click starts the second dialog's loop inside the first one's.
TEST_F(ProfileDialogs, InsertFromTheAdminDialogRefillsTheTree) {
  add_profile("a.dat");
  std::vector<std::string> after;
  when_shown(D::Dialog_Admin_Regions, [&] {
    when_shown(D::Dialog_Add_Region, [&] {
      set_field(D::Dialog_Add_Region, D::Field_Region_Lower, "5");
      set_field(D::Dialog_Add_Region, D::Field_Region_Upper, "6.5");
      tick(1);
      click(D::Dialog_Add_Region, K::IDOK);
      // The queue empties after the insertion dialog has ended, so this step already runs in the
      // administration dialog's loop and finds its tree filled again.
      later([&] {
        K::WDialogSelect(D::Dialog_Admin_Regions);
        after = tree_lines();
        click(D::Dialog_Admin_Regions, D::Button_Region_Return);
      });
    });
    click(D::Dialog_Admin_Regions, D::Button_Region_Insert);
  });
  D::Admin_Excluded_Regions();
  EXPECT_EQ(after, (std::vector<std::string>{"a.dat", "  ( 1)      5.0000 /      6.5000"}));
  EXPECT_TRUE(T::boxes().empty());
}

// ---- dialog 121 ----

struct Insert_Result {
  // The value 99 is neither success (0) nor refusal (-1), so a call that leaves ierr unset is
  // noticed.
  int ierr = 99;
  std::string message;
};
// Opens the insertion dialog directly, without the menu command, so that a test gets the error
// number and the message instead of a box. The act must end the dialog, or the call does not
// return.
Insert_Result insert(float x1, float x2, std::function<void()> act) {
  when_shown(D::Dialog_Add_Region, std::move(act));
  Insert_Result r;
  D::Insert_Excluded_Region(x1, x2, r.ierr, r.message);
  return r;
}

// Four profiles cover the outcomes of one OK: a.dat gets a second region, full.dat already has
// 100, c.dat gets its first and unticked.dat is left out. The limits go in reversed, 30 and 20,
// and have to be offered as 20 and 30.
TEST_F(ProfileDialogs, InsertAppendsToTheTickedProfilesAndRefusesAFullOneInItsBox) {
  std::vector<std::pair<float, float>> full(100, {1.0f, 2.0f});
  add_profile("a.dat", {{1.0f, 2.0f}});
  add_profile("full.dat", full);
  add_profile("c.dat");
  add_profile("unticked.dat");
  std::vector<std::string> cells;
  float from = 0.0f, to = 0.0f;
  const Insert_Result r = insert(30.0f, 20.0f, [&] {
    from = field_real(D::Dialog_Add_Region, D::Field_Region_Lower);
    to = field_real(D::Dialog_Add_Region, D::Field_Region_Upper);
    // Row 3 is c.dat: column 1 shows its file name and column 2 its kind.
    vx::rt::Text<250> t;
    for (int c = 1; c <= 2; ++c) {
      K::WGridGetCellString(D::Grid_Add_Region, c, 3, t);
      cells.push_back(t.trimmed());
    }
    click(D::Dialog_Add_Region, D::Button_Region_Select_All);
    // Clearing row 4 has to wait until the loop has handled Select All, which would otherwise tick
    // the row again.
    later([] {
      tick(4, 0);
      click(D::Dialog_Add_Region, K::IDOK);
    });
  });
  EXPECT_EQ(from, 20.0f);  // the smaller limit under "from"
  EXPECT_EQ(to, 30.0f);
  EXPECT_EQ(cells, (std::vector<std::string>{"c.dat", "DATA"}));
  // A full profile counts as a warning and not as a failure: ierr stays 0, the box names the
  // profile, and the profile after it still receives its region.
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Profile No     2 has too many Excluded Regions"});
  EXPECT_EQ(regions(1), (std::vector<std::pair<float, float>>{{1.0f, 2.0f}, {20.0f, 30.0f}}));
  EXPECT_EQ(P::Info(2).n_excl, 100);
  EXPECT_EQ(regions(3), (std::vector<std::pair<float, float>>{{20.0f, 30.0f}}));
  EXPECT_EQ(P::Info(4).n_excl, 0);
}

// The cases share one profile because each refusal must leave it without regions. A refusal here
// also closes the dialog, in contrast to a limit that cannot be read as a number. Closing the
// window by its frame counts as Cancel.
TEST_F(ProfileDialogs, InsertRefusalsCloseTheDialogWithTheirMessages) {
  add_profile("a.dat");
  struct Case {
    const char* name;
    float x1, x2;
    std::function<void()> act;
    int ierr;
    std::string message;
  };
  const Case cases[] = {
      {"equal limits", 0.0f, 0.0f, [] { tick(1); click(D::Dialog_Add_Region, K::IDOK); }, -1,
       "ERROR: minimal X value >= maximal X value"},
      {"typed reversed", 1.0f, 2.0f,
       [] {
         // Only the lower limit is typed: 9 against the offered upper limit 2 gives the reversed
         // pair. The limits are put in order before the dialog shows them, but typed ones are
         // refused instead of exchanged.
         set_field(D::Dialog_Add_Region, D::Field_Region_Lower, "9");
         tick(1);
         click(D::Dialog_Add_Region, K::IDOK);
       },
       -1, "ERROR: minimal X value >= maximal X value"},
      {"no row ticked", 1.0f, 2.0f,
       [] {
         // Ticking all rows and clearing them again shows that Deselect All really undoes the
         // ticks; rows that were never ticked would not test that button.
         click(D::Dialog_Add_Region, D::Button_Region_Select_All);
         click(D::Dialog_Add_Region, D::Button_Region_Deselect_All);
         click(D::Dialog_Add_Region, K::IDOK);
       },
       -1, "ERROR: No profile selected to add excluded region"},
      {"cancel", 1.0f, 2.0f, [] { tick(1); click(D::Dialog_Add_Region, K::IDCANCEL); }, -1, "Cancelled"},
      {"close box", 1.0f, 2.0f, [] { T::close_dialog(D::Dialog_Add_Region); }, -1, "Cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Insert_Result r = insert(c.x1, c.x2, c.act);
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(P::Info(1).n_excl, 0);
    EXPECT_EQ(T::dialog_widget(D::Dialog_Add_Region), nullptr);
  }
  EXPECT_TRUE(T::boxes().empty());
}

// An emptied limit is reported in a box and the loop goes on. The second attempt types 4 but does
// not tick again, so the region (1, 4) also proves that the tick in row 1 survived the failed OK.
TEST_F(ProfileDialogs, ALimitThatIsNoNumberKeepsTheInsertDialogOpen) {
  add_profile("a.dat");
  const Insert_Result r = insert(1.0f, 2.0f, [] {
    set_field(D::Dialog_Add_Region, D::Field_Region_Upper, "");
    tick(1);
    click(D::Dialog_Add_Region, K::IDOK);
    later([] {
      set_field(D::Dialog_Add_Region, D::Field_Region_Upper, "4");
      click(D::Dialog_Add_Region, K::IDOK);
    });
  });
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Some values were undefined"});
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(regions(1), (std::vector<std::pair<float, float>>{{1.0f, 4.0f}}));
}

TEST_F(ProfileDialogs, WithoutProfilesTheGridIsEmptyAndOkFindsNoSelection) {
  // The limits 1 and 2 are valid, so the check gets as far as the selection, which an empty grid
  // cannot provide.
  const Insert_Result r = insert(1.0f, 2.0f, [] { click(D::Dialog_Add_Region, K::IDOK); });
  EXPECT_EQ(r.message, "ERROR: No profile selected to add excluded region");
  // Delete all with nothing loaded still refills and redraws.
  T::answer_box(1);
  when_shown(D::Dialog_Admin_Regions, [] {
    click(D::Dialog_Admin_Regions, D::Button_Region_Delete_All);
    click(D::Dialog_Admin_Regions, D::Button_Region_Return);
  });
  vanex_plot_pending::Clear_Calls();
  D::Admin_Excluded_Regions();
  EXPECT_EQ(Calls("Plot_Current_Mode"), 1);
}

// The return value says whether the command belongs to these dialogs, not whether it succeeded: a
// cancelled dialog still returns true. The command adds the box for a refusal and leaves out the
// one for Cancelled.
TEST_F(ProfileDialogs, TheInsertCommandShowsItsRefusalAndIsSilentOnCancel) {
  add_profile("a.dat");
  when_shown(D::Dialog_Add_Region, [] { click(D::Dialog_Add_Region, K::IDCANCEL); });
  EXPECT_TRUE(D::Profile_Dialog_Command(D::Cmd_Insert_Regions));
  EXPECT_TRUE(T::boxes().empty());
  // Nothing is ticked here either, yet the message is the one about the limits, so the limits are
  // checked before the selection.
  when_shown(D::Dialog_Add_Region, [] { click(D::Dialog_Add_Region, K::IDOK); });
  D::Profile_Dialog_Command(D::Cmd_Insert_Regions);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"ERROR: minimal X value >= maximal X value"});
  EXPECT_FALSE(D::Profile_Dialog_Command(40005 + 1));
}

// ---- dialogs 146 and 193 ----

namespace normalise {

struct Result {
  bool error = false;
  std::string message;
};
// Without an act the call is expected to refuse before it shows a dialog. If a dialog did appear,
// nobody would answer it and the call would not come back.
Result run(std::function<void()> act) {
  if (act) when_shown(D::Dialog_Normalize, std::move(act));
  Result r;
  D::Normalize_By_Monitor(r.error, r.message);
  return r;
}

// The monitors 1000, 2000 and 3000 average to 2000, which gives the factors 2, 1 and 2/3. The
// uniform flag is set last, so a test that wants another state has to change it after this call.
void three_profiles(float m3 = 3000.0f) {
  add_profile("a.dat", {}, 1000.0f);
  add_profile("b.dat", {}, 2000.0f);
  add_profile("c.dat", {}, m3);
  Vanex_Test_Access::shared().Uniform_Profiles = true;
}

}  // namespace normalise

TEST_F(ProfileDialogs, NormalisationScalesIntensitiesAndVariancesToTheAverageMonitor) {
  normalise::three_profiles();
  // The former values are copied before the dialog opens, because normalising overwrites the
  // points in place.
  std::vector<float> y0, v0;
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 4; ++i) {
      y0.push_back(P::Pattern(k).y(i));
      v0.push_back(P::Pattern(k).sigma(i));
    }
  float offered[2] = {0.0f, 0.0f};
  const auto r = normalise::run([&] {
    offered[0] = field_real(D::Dialog_Normalize, D::Field_Average_Monitor);
    offered[1] = field_real(D::Dialog_Normalize, D::Field_Normal_Monitor);
    click(D::Dialog_Normalize, K::IDOK);
  });
  EXPECT_FALSE(r.error);
  EXPECT_EQ(offered[0], 2000.0f);
  EXPECT_EQ(offered[1], 2000.0f);
  // The factor is the normal monitor divided by the profile's own: 2000/1000, 2000/2000 and
  // 2000/3000. For point 1 of profile 1, y goes from 200 to 400 and sigma from 3 to 12.
  const float factor[3] = {2.0f, 1.0f, 2000.0f / 3000.0f};
  for (int k = 1; k <= 3; ++k) {
    const P::Diffraction_Pattern& p = P::Pattern(k);
    for (int i = 1; i <= 4; ++i) {
      // Maps the 1-based profile and point onto the flat copies: profile 2, point 1 gives 4 * 1 +
      // 1 - 1 = 4, the fifth entry.
      const size_t j = static_cast<size_t>(4 * (k - 1) + i - 1);
      EXPECT_FLOAT_EQ(p.y(i), y0[j] * factor[k - 1]);
      // Sigma holds a variance, so it grows with the square of the factor applied to the
      // intensity.
      EXPECT_FLOAT_EQ(p.sigma(i), v0[j] * factor[k - 1] * factor[k - 1]);
    }
    // The stored y limits have to follow the scaled points, or the next view would be made from
    // the old range.
    EXPECT_EQ(p.ymin, p.y(1));
    EXPECT_EQ(p.ymax, p.y(4));
    EXPECT_EQ(p.monitor, 1000.0f * static_cast<float>(k));  // the monitors stay
  }
}

// The value 0.5 is replaced silently, without an error. The average 2000 then doubles profile 1,
// whose monitor is 1000.
TEST_F(ProfileDialogs, ATypedMonitorBelowOneIsReplacedByTheAverage) {
  normalise::three_profiles();
  const float y1 = P::Pattern(1).y(1);
  const auto r = normalise::run([] {
    set_field(D::Dialog_Normalize, D::Field_Normal_Monitor, "0.5");
    click(D::Dialog_Normalize, K::IDOK);
  });
  EXPECT_FALSE(r.error);
  EXPECT_FLOAT_EQ(P::Pattern(1).y(1), 2.0f * y1);
}

TEST_F(ProfileDialogs, NormalisationRefusalsLeaveTheProfilesAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string message;
  };
  // A NaN monitor needs a case of its own because comparisons with NaN are false: a plain test for
  // a value below a bound would let it through and spread NaN over the intensities.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"monitor 0.5", [] { normalise::three_profiles(0.5f); },
       "Normalization impossible: some profile has no valid monitor"},
      {"monitor 0", [] { normalise::three_profiles(0.0f); },
       "Normalization impossible: some profile has no valid monitor"},
      {"monitor NaN", [nan] { normalise::three_profiles(nan); },
       "Normalization impossible: some profile has no valid monitor"},
      {"monitor infinite", [] { normalise::three_profiles(std::numeric_limits<float>::infinity()); },
       "Normalization impossible: some profile has no valid monitor"},
      {"a file added to the window", [] {
         // Helper first, flag second: three_profiles switches the flag on. The monitors stay
         // valid, so the missing uniformity is the sole reason for the refusal.
         normalise::three_profiles();
         Vanex_Test_Access::shared().Uniform_Profiles = false;
       },
       "Normalization impossible: non-uniform profiles"},
      {"a PRF profile", [] {
         // Uniform profiles with valid monitors, so the PRF flag alone has to cause the refusal.
         normalise::three_profiles();
         Vanex_Test_Access::store().ProfilePRFpresent = true;
       },
       "Profile PRF in memory. Operation not permitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the store makes the profiles of each case numbers 1 to 3 again, which the
    // comparisons below rely on.
    P::Clear_All_Profiles();
    c.setup();
    // One intensity of the first profile and one variance of the last stand for the data, so a
    // loop that scaled some profiles before meeting the bad monitor would be caught.
    const std::string before = std::to_string(P::Pattern(1).y(2)) + std::to_string(P::Pattern(3).sigma(2));
    const auto r = normalise::run(nullptr);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(std::to_string(P::Pattern(1).y(2)) + std::to_string(P::Pattern(3).sigma(2)), before);
    EXPECT_EQ(T::dialog_widget(D::Dialog_Normalize), nullptr);  // no dialog shown
    // The flag lies in the store and outlasts the case, so it is set back here.
    Vanex_Test_Access::store().ProfilePRFpresent = false;
  }
  EXPECT_EQ(T::unanswered(), 0);
}

TEST_F(ProfileDialogs, NormalisationCancelledChangesNothingAndTheCommandStaysSilent) {
  normalise::three_profiles();
  const float y = P::Pattern(1).y(1);
  when_shown(D::Dialog_Normalize, [] { click(D::Dialog_Normalize, K::IDCANCEL); });
  vanex_plot_pending::Clear_Calls();
  // Cancel goes through the command here because the command decides what becomes of the message:
  // no box, and no Plot_ReMake.
  EXPECT_TRUE(D::Profile_Dialog_Command(D::Cmd_Normalize));
  EXPECT_EQ(P::Pattern(1).y(1), y);
  EXPECT_TRUE(T::boxes().empty());
  EXPECT_EQ(Calls("Plot_ReMake"), 0);
  // A refusal through the command is shown in its box.
  Vanex_Test_Access::shared().Uniform_Profiles = false;
  D::Profile_Dialog_Command(D::Cmd_Normalize);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Normalization impossible: non-uniform profiles"});
}

// Two of the four limits are typed and the others stay as offered, so the typed minimum meets the
// old maximum: 25 against 20 is refused. A refusal takes over none of the values; the case with
// equal y limits also has to keep the old x minimum 10 although 12 was valid.
TEST_F(ProfileDialogs, FocusTakesTheTypedLimitsAndRefusesAMinimumNotBelowItsMaximum) {
  struct Case {
    const char* name;
    const char* xmin;
    const char* ymax;
    bool error;
    std::string message;
    // In the order x minimum, x maximum, y minimum, y maximum.
    float want[4];
  };
  const Case cases[] = {
      {"typed", "12.5", "900", false, "", {12.5f, 20.0f, 0.0f, 900.0f}},
      {"x reversed", "25", "900", true, "ERROR: minimal value >= maximal value", {10.0f, 20.0f, 0.0f, 100.0f}},
      {"y equal", "12", "0", true, "ERROR: minimal value >= maximal value", {10.0f, 20.0f, 0.0f, 100.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limits are set again for each case, since the accepted one changes them.
    Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
    Vanex_Test_Access::shared().Plot_Xmax = 20.0f;
    Vanex_Test_Access::shared().Plot_Ymin = 0.0f;
    Vanex_Test_Access::shared().Plot_Ymax = 100.0f;
    float offered = 0.0f;
    when_shown(D::Dialog_Focus, [&] {
      offered = field_real(D::Dialog_Focus, D::Field_Focus_Xmax);
      set_field(D::Dialog_Focus, D::Field_Focus_Xmin, c.xmin);
      set_field(D::Dialog_Focus, D::Field_Focus_Ymax, c.ymax);
      click(D::Dialog_Focus, K::IDOK);
    });
    bool error = false;
    std::string message;
    D::Focus_Exact_Limits(error, message);
    EXPECT_EQ(offered, 20.0f);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(
        (std::vector<float>{W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax}),
        (std::vector<float>(c.want, c.want + 4)));
  }
  // Cancel is reported as an error with the text Cancelled, so a caller that wants to stay silent
  // has to look at the message.
  when_shown(D::Dialog_Focus, [] { click(D::Dialog_Focus, K::IDCANCEL); });
  bool error = false;
  std::string message;
  D::Focus_Exact_Limits(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
}

// Goes through the main window's dispatcher instead of calling the dialogs, which checks that each
// command in the table reaches its dialog. One loaded profile is needed because the show, sort and
// delete dialogs do not open on an empty store.
TEST_F(ProfileDialogs, TheMainWindowsDispatcherRunsTheDialogsOfItsMenuRows) {
  add_profile("a.dat");
  const int dialogs[][2] = {{D::Cmd_Admin_Regions, D::Dialog_Admin_Regions},
                            {D::Cmd_Insert_Regions, D::Dialog_Add_Region},
                            {D::Cmd_Focus, D::Dialog_Focus},
                            {D::Cmd_Show, D::Dialog_Show},
                            {D::Cmd_Sort, D::Dialog_Sort},
                            {D::Cmd_Delete, D::Dialog_Delete}};
  for (const auto& [command, dialog] : dialogs) {
    SCOPED_TRACE(command);
    bool shown = false;
    // A plain copy, because before C++20 a lambda cannot capture the name of a structured binding.
    const int d = dialog;
    when_shown(d, [&shown, d] {
      shown = true;
      // The region and sort dialogs are left by their button 1, the others by Cancel.
      const bool by_one = d == D::Dialog_Admin_Regions || d == D::Dialog_Sort;
      click(d, by_one ? 1 : K::IDCANCEL);
    });
    // Fills the message record as the main loop would after receiving a menu choice. The message
    // is replaced by an empty one first, so that nothing from the previous command is left in it.
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::CommandRequested;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{};
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = command;
    WC::Ihand_WinRoot();
    EXPECT_TRUE(shown);
    EXPECT_EQ(T::dialog_widget(d), nullptr);
  }
  EXPECT_TRUE(T::boxes().empty());
  // The delete dialog ran too, but its Cancel must not have removed the profile.
  EXPECT_EQ(P::Store().nperfiles, 1);
}

// ---- dialogs 119, 142 and 138 ----

std::vector<std::string> names() {
  // Names in store order, which makes a reordering or a removal visible in one comparison.
  std::vector<std::string> v;
  for (int i = 1; i <= P::Store().nperfiles; ++i) v.push_back(P::Info(i).file_name.trimmed());
  return v;
}

// File name, title and temperature go into different records of the same slot, so a test can tell
// whether a sort moved all of them together.
void with_temperatures(const std::vector<float>& t) {
  for (size_t k = 0; k < t.size(); ++k) {
    const int i = add_profile("t" + std::to_string(k + 1) + ".dat");
    Vanex_Test_Access::pattern(i).tsample = t[k];
    Vanex_Test_Access::pattern(i).title = "title " + std::to_string(i);
  }
}

// One value per loaded profile from the open sort dialog, top row first.
std::vector<float> sort_column(int column) {
  std::vector<float> v;
  for (int i = 1; i <= P::Store().nperfiles; ++i) v.push_back(grid_real_cell(D::Dialog_Sort, D::Grid_Sort, column, i));
  return v;
}

// Sorts through the dialog: Custom values typed (empty: by temperature), the order, one "Apply", then "Return".
void sort_by(const std::vector<std::string>& custom, bool descending, std::vector<float>* custom_after = nullptr) {
  // The lambdas copy their values, but custom_after is a pointer, so its vector has to outlive the
  // call. If neither radio button is set, the dialog keeps its defaults: by temperature,
  // ascending.
  when_shown(D::Dialog_Sort, [=] {
    K::WDialogSelect(D::Dialog_Sort);
    if (!custom.empty()) K::WDialogPutRadioButton(D::Radio_Sort_Custom);
    if (descending) K::WDialogPutRadioButton(D::Radio_Sort_Descending);
    for (size_t k = 0; k < custom.size(); ++k)
      K::WGridPutCellString(D::Grid_Sort, 4, static_cast<int>(k) + 1, custom[k]);
    click(D::Dialog_Sort, D::Button_Sort_Apply);
    // The custom column is read after Apply has been handled and before Return closes the grid.
    later([=] {
      if (custom_after) *custom_after = sort_column(4);
      click(D::Dialog_Sort, D::Button_Sort_Return);
    });
  });
  D::Sort_Profiles_Dialog();
}

// The temperatures 30, 10, 20 sort to t2, t3, t1. The title at position 1 then has to be that of
// the second profile, which shows that the pattern moved with its file name.
TEST_F(ProfileDialogs, SortingByTemperatureMovesTheWholeRecords) {
  with_temperatures({30.0f, 10.0f, 20.0f});
  vanex_plot_pending::Clear_Calls();
  sort_by({}, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"t2.dat", "t3.dat", "t1.dat"}));
  EXPECT_EQ(P::Pattern(1).tsample, 10.0f);
  EXPECT_EQ(P::Pattern(1).title.trimmed(), "title 2");
  // One redraw belongs to Apply; Return adds none.
  EXPECT_EQ(Calls("Plot_Current_Mode"), 1);
  sort_by({}, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"t1.dat", "t3.dat", "t2.dat"}));
}

// Equal temperatures leave the typed numbers as the one thing that can order the rows: 3, 1, 2
// descending gives t1, t3, t2. Afterwards the column must read 1, 2, 3 and not the typed values
// carried along.
TEST_F(ProfileDialogs, SortingByTypedNumbersRenumbersTheCustomColumn) {
  with_temperatures({5.0f, 5.0f, 5.0f});
  std::vector<float> custom_after;
  sort_by({"3", "1", "2"}, true, &custom_after);
  EXPECT_EQ(names(), (std::vector<std::string>{"t1.dat", "t3.dat", "t2.dat"}));
  EXPECT_EQ(custom_after, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

// Descending order must not be made by turning the ascending list round, because that would also
// reverse equal keys: t2, t4, t1, t3 would become t3, t1, t4, t2 instead of t1, t3, t2, t4.
TEST_F(ProfileDialogs, EqualSortKeysKeepTheirOrderInBothDirections) {
  with_temperatures({20.0f, 10.0f, 20.0f, 10.0f});
  sort_by({}, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"t2.dat", "t4.dat", "t1.dat", "t3.dat"}));
  sort_by({}, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"t1.dat", "t3.dat", "t2.dat", "t4.dat"}));
}

// Ticks rows of the delete dialog, presses OK and answers the confirmation.
void delete_rows(const std::vector<int>& rows, int answer, std::function<void()> after = nullptr) {
  // A negative answer queues none, for runs that are not expected to reach the confirmation.
  // Without an after step the dialog has to close by itself, as it does after a Yes.
  if (answer >= 0) T::answer_box(answer);
  when_shown(D::Dialog_Delete, [=] {
    K::WDialogSelect(D::Dialog_Delete);
    for (int r : rows) K::WGridPutCellCheckBox(D::Grid_Delete, 2, r, 1);
    click(D::Dialog_Delete, K::IDOK);
    if (after) later(after);
  });
  D::Delete_Profiles();
}

// Removing 2 and 4 from five profiles closes two separate gaps, so the later profiles move by
// different distances: 3 goes to 2 and 5 goes to 3.
TEST_F(ProfileDialogs, DeletingCompactsTheStoreBehindTheKeptProfiles) {
  for (int k = 1; k <= 5; ++k) add_profile("p" + std::to_string(k) + ".dat", {{1.0f * k, 2.0f * k}});
  delete_rows({2, 4}, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"p1.dat", "p3.dat", "p5.dat"}));
  // Profile 3 was created with the region (3, 6), so its region must appear at position 2.
  EXPECT_EQ(regions(2), (std::vector<std::pair<float, float>>{{3.0f, 6.0f}}));
  EXPECT_EQ(P::Pattern(3).y(1), 100.0f * 6.0f);  // profile 5's points moved with it
  // The slots set free at the end have to be emptied, or the old points and regions of the moved
  // profiles would remain as second copies.
  for (int slot : {4, 5}) {
    EXPECT_EQ(P::Pattern(slot).x.size(), 0);
    EXPECT_EQ(P::Info(slot).file_name.trimmed(), "");
    EXPECT_EQ(P::Info(slot).n_excl, 0);
  }
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].title, "Warning");
  EXPECT_EQ(T::boxes()[0].text, "The following profiles will be delete:\n\np2.dat\np4.dat\n\nAre you sure?");
}

// After a No the dialog stays open with its ticks, so the user can correct the choice. The second
// OK has nothing ticked and closes without a question; the box count stays at 1.
TEST_F(ProfileDialogs, NoToTheConfirmationKeepsTheTicksAndNothingTickedClosesSilently) {
  for (int k = 1; k <= 3; ++k) add_profile("p" + std::to_string(k) + ".dat");
  std::vector<int> ticks;
  delete_rows({1, 3}, 2, [&] {
    for (int r = 1; r <= 3; ++r) ticks.push_back(grid_box_cell(D::Dialog_Delete, D::Grid_Delete, 2, r));
    click(D::Dialog_Delete, D::Button_Delete_Deselect_All);
    click(D::Dialog_Delete, K::IDOK);
  });
  EXPECT_EQ(ticks, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(P::Store().nperfiles, 3);
  EXPECT_EQ(T::dialog_widget(D::Dialog_Delete), nullptr);
}

// The plot mode is set to a drawing mode beforehand, so that the change to none can be seen once
// no profile is left.
TEST_F(ProfileDialogs, DeletingEveryProfileEmptiesTheWindow) {
  for (int k = 1; k <= 3; ++k) add_profile("p" + std::to_string(k) + ".dat");
  Vanex_Test_Access::shared().Plot_Mode = "multi";
  when_shown(D::Dialog_Delete, [] {
    click(D::Dialog_Delete, D::Button_Delete_Select_All);
    // OK waits until Select All has been handled, since it reads the ticks.
    later([] { click(D::Dialog_Delete, K::IDOK); });
  });
  T::answer_box(1);
  D::Delete_Profiles();
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "none");
}

TEST_F(ProfileDialogs, ShowSetsTheShownProfilesAndThePrfCurvesOnApply) {
  add_profile("a.dat");
  add_profile("b.prf", {}, 0.0f, "PRF");
  Vanex_Test_Access::store().ProfilePRFpresent = true;
  // The active PRF profile is number 2, the one added as b.prf.
  Vanex_Test_Access::store().ProfilePRFactive = 2;
  Vanex_Test_Access::shared().Show_Difference = true;
  bool enabled = false;
  int shown_after_select = -1;
  when_shown(D::Dialog_Show, [&] {
    QWidget* box = T::field_widget(D::Dialog_Show, D::Check_Show_Difference);
    enabled = box && box->isEnabled();
    K::WDialogSelect(D::Dialog_Show);
    // Unticks a.dat, which Apply then hides. Deselect All and Select All come after it, so the
    // state read below belongs to the buttons: they change the shown profiles at once, without
    // another Apply.
    K::WGridPutCellCheckBox(D::Grid_Show, 3, 1, 0);
    K::WDialogPutCheckBox(D::Check_Show_Difference, 0);
    click(D::Dialog_Show, D::Button_Show_Apply);
    click(D::Dialog_Show, D::Button_Show_Deselect_All);
    click(D::Dialog_Show, D::Button_Show_Select_All);
    later([&] {
      shown_after_select = W::State().Profile_Shown(1) ? 1 : 0;
      click(D::Dialog_Show, D::Button_Show_Return);
    });
  });
  vanex_plot_pending::Clear_Calls();
  D::ShowProfile_Config();
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(W::State().Show_Difference);
  EXPECT_EQ(shown_after_select, 1);
  EXPECT_EQ(Calls("Plot_Current_Mode"), 1);  // "Select all" does not redraw
  // These flags live in the store, so they are put back for the tests that follow.
  Vanex_Test_Access::store().ProfilePRFpresent = false;
  Vanex_Test_Access::store().ProfilePRFactive = 0;
}

// The box is cleared through the kit although it is disabled. Apply must then ignore it, so
// Show_Ycalc stays on, while the cleared row of b.dat still takes effect.
TEST_F(ProfileDialogs, WithoutAPrfProfileTheCurveBoxesStayDisabledAndApplyOnlyHides) {
  add_profile("a.dat");
  add_profile("b.dat");
  Vanex_Test_Access::shared().Show_Ycalc = true;
  bool enabled = true;
  when_shown(D::Dialog_Show, [&] {
    QWidget* box = T::field_widget(D::Dialog_Show, D::Check_Show_Ycalc);
    enabled = box && box->isEnabled();
    K::WDialogSelect(D::Dialog_Show);
    K::WDialogPutCheckBox(D::Check_Show_Ycalc, 0);
    K::WGridPutCellCheckBox(D::Grid_Show, 3, 2, 0);
    click(D::Dialog_Show, D::Button_Show_Apply);
    click(D::Dialog_Show, D::Button_Show_Return);
  });
  D::ShowProfile_Config();
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(W::State().Show_Ycalc);
  EXPECT_TRUE(W::State().Profile_Shown(1));
  EXPECT_FALSE(W::State().Profile_Shown(2));
  // Puts the shown flag back, since it belongs to the shared state and not to the profile.
  Vanex_Test_Access::shared().Profile_Shown(2) = true;
}

// No act is registered: all three calls have to return at once, as a dialog that opened would wait
// for an answer nobody gives.
TEST_F(ProfileDialogs, ShowAndDeleteWithoutProfilesDoNothing) {
  D::ShowProfile_Config();
  D::Delete_Profiles();
  D::Sort_Profiles_Dialog();
  EXPECT_EQ(T::unanswered(), 0);
  EXPECT_TRUE(T::boxes().empty());
}

TEST_F(ProfileDialogs, TheBufferSavedFromShowListsTheDataProfilesFiles) {
  Scratch dir;
  add_profile("a.dat");
  // One folder comes from the scratch directory and the other is made up, which shows that the
  // paths are written from the stored names without looking for the files.
  Vanex_Test_Access::info(1).folder = dir.dir;
  add_profile("b.prf", {}, 0.0f, "PRF");
  add_profile("c.xy");
  Vanex_Test_Access::info(3).folder = "/data/run";
  // Queues the answer for the file chooser, which the Save Buffer button would otherwise open and
  // wait on.
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::File;
  a.code = 1;
  a.paths = {dir.path("list.buf")};
  T::answer(a);
  when_shown(D::Dialog_Show, [] {
    click(D::Dialog_Show, D::Button_Show_Save_Buffer);
    later([] { click(D::Dialog_Show, D::Button_Show_Return); });
  });
  D::ShowProfile_Config();
  // One path per line, folder and name joined by a slash. The PRF profile between the two is left
  // out.
  EXPECT_EQ(dir.read("list.buf"), dir.dir + "/a.dat\n/data/run/c.xy\n");
}

// ---- offset, scaling and shift ----

struct Selection_Case {
  // Lets the same tests run over the three dialogs. move_mode is the value that MoveMode takes
  // when the manual choice is confirmed.
  int command, dialog, grid, manual_box, move_mode;
  // In typing order: the x and y steps for the offset, and reference, present and new value for
  // the scalings.
  std::vector<int> fields;
};
const Selection_Case Offset{D::Cmd_Offset, D::Dialog_Offset, D::Grid_Offset, D::Check_Offset_Manual, 3,
                            {D::Field_Offset_X, D::Field_Offset_Y}};
const Selection_Case Scale_X{D::Cmd_Scaling_X, D::Dialog_Scaling_X, D::Grid_Scaling_X, D::Check_Scaling_X_Manual, 5,
                             {D::Field_Scaling_X_Reference, D::Field_Scaling_X_Present, D::Field_Scaling_X_New}};
const Selection_Case Scale_Y{D::Cmd_Scaling_Y, D::Dialog_Scaling_Y, D::Grid_Scaling_Y, D::Check_Scaling_Y_Manual, 4,
                             {D::Field_Scaling_Y_Reference, D::Field_Scaling_Y_Present, D::Field_Scaling_Y_New}};

// Runs the command with rows ticked and, when values are given, the manual box cleared and the values typed.
void select_and_apply(const Selection_Case& c, const std::vector<int>& rows, const std::vector<std::string>& values) {
  // Without values the manual box keeps its initial tick, so the command leads to the mouse mode
  // or, with no rows either, to the message about the missing selection.
  when_shown(c.dialog, [=] {
    K::WDialogSelect(c.dialog);
    for (int r : rows) K::WGridPutCellCheckBox(c.grid, 3, r, 1);
    if (!values.empty()) {
      K::WDialogPutCheckBox(c.manual_box, 0);
      // The fields are enabled here, so that typing does not depend on the dialog having reacted
      // to the cleared box.
      K::WDialogFieldState(c.fields[0], K::FieldEnabled);
      for (size_t k = 0; k < values.size(); ++k) {
        K::WDialogFieldState(c.fields[k], K::FieldEnabled);
        set_field(c.dialog, c.fields[k], values[k]);
      }
    }
    click(c.dialog, K::IDOK);
  });
  D::Profile_Dialog_Command(c.command);
}

// The third profile is a PRF result, which cannot be selected, so the usable rows are 1, 2 and 4.
// The regions of the first two differ, which shows whose region was moved.
void four_profiles() {
  add_profile("a.dat", {{12.0f, 14.0f}});
  add_profile("b.dat", {{22.0f, 24.0f}});
  add_profile("c.prf", {}, 0.0f, "PRF");
  add_profile("d.dat");
}

TEST_F(ProfileDialogs, TypedOffsetsMovePointsLimitsAndRegionsOfTheTickedProfiles) {
  four_profiles();
  const std::string untouched = std::to_string(P::Pattern(1).x(2));
  select_and_apply(Offset, {2}, {"1.5", "-100"});
  EXPECT_TRUE(T::boxes().empty());
  const P::Diffraction_Pattern& p = P::Pattern(2);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(p.x(i), 10.0f * static_cast<float>(i) + 1.5f);
    EXPECT_EQ(p.y(i), 100.0f * static_cast<float>(i + 2) - 100.0f);
  }
  EXPECT_EQ(p.xmin, 11.5f);
  EXPECT_EQ(p.xmax, 41.5f);
  EXPECT_EQ(p.ymin, 200.0f);
  EXPECT_EQ(regions(2), (std::vector<std::pair<float, float>>{{23.5f, 25.5f}}));
  EXPECT_EQ(std::to_string(P::Pattern(1).x(2)), untouched);
  // Typed values are applied at once, so no mouse mode may be left on, but the selection is
  // recorded all the same.
  EXPECT_EQ(W::State().MoveMode, 0);
  EXPECT_EQ(W::State().Selected_Profiles(2), 1);
  EXPECT_EQ(W::State().Selected_Profiles(1), 0);
}

// The factor is (new - reference) / (present - reference) = (30 - 10) / (20 - 10) = 2, applied to
// the distance from the reference: x' = 10 + 2 (x - 10) = 2 x - 10. So 10 stays, 20 becomes 30 and
// 40 becomes 70.
TEST_F(ProfileDialogs, ScalingXKeepsTheReferenceAndTakesThePresentValueToTheNew) {
  four_profiles();
  select_and_apply(Scale_X, {1, 4}, {"10", "20", "30"});
  for (int k : {1, 4})
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(P::Pattern(k).x(i), 2.0f * 10.0f * static_cast<float>(i) - 10.0f);
  EXPECT_EQ(P::Pattern(1).x(1), 10.0f);
  EXPECT_EQ(P::Pattern(1).x(2), 30.0f);
  // The region bounds are x values and follow the same rule: 12 becomes 14 and 14 becomes 18.
  EXPECT_EQ(regions(1), (std::vector<std::pair<float, float>>{{14.0f, 18.0f}}));
  EXPECT_EQ(P::Pattern(4).xmax, 70.0f);
  EXPECT_EQ(P::Pattern(2).x(2), 20.0f);
}

// The factor is (50 - 0) / (100 - 0) = 0.5, so 200 to 500 becomes 100 to 250. The regions lie
// along x and must not move.
TEST_F(ProfileDialogs, ScalingYLeavesTheExcludedRegions) {
  four_profiles();
  select_and_apply(Scale_Y, {1}, {"0", "100", "50"});
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(P::Pattern(1).y(i), 50.0f * static_cast<float>(i + 1));
  EXPECT_EQ(P::Pattern(1).ymax, 250.0f);
  EXPECT_EQ(regions(1), (std::vector<std::pair<float, float>>{{12.0f, 14.0f}}));
}

// A new value on the other side of the reference turns the axis over: the stored limits and the regions stay in
// order (lower first), so that the view made from them is never reversed.
TEST_F(ProfileDialogs, ANegativeScaleKeepsLimitsAndRegionsInOrder) {
  four_profiles();
  // Gives the factor (-10 - 0) / (10 - 0) = -1. The points run from -10 down to -40, so the first
  // point becomes the maximum and the region (12, 14) has to be stored as (-14, -12).
  select_and_apply(Scale_X, {1}, {"0", "10", "-10"});
  select_and_apply(Scale_Y, {2}, {"0", "100", "-50"});
  const P::Diffraction_Pattern& a = P::Pattern(1);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(a.x(i), -10.0f * static_cast<float>(i));
  EXPECT_EQ(a.xmin, -40.0f);
  EXPECT_EQ(a.xmax, -10.0f);
  EXPECT_EQ(regions(1), (std::vector<std::pair<float, float>>{{-14.0f, -12.0f}}));
  const P::Diffraction_Pattern& b = P::Pattern(2);
  // With the factor -0.5 the former y maximum 600 gives the new minimum -300, and the former
  // minimum 300 gives the maximum -150.
  EXPECT_EQ(b.ymin, -0.5f * 600.0f);
  EXPECT_EQ(b.ymax, -0.5f * 300.0f);
}

// Present minus reference is the divisor of the scale factor, so equal values leave no factor to
// compute. Both scalings refuse them with the same text.
TEST_F(ProfileDialogs, EqualPresentAndReferenceValuesAreRefused) {
  four_profiles();
  const std::string before = std::to_string(P::Pattern(1).x(3)) + std::to_string(P::Pattern(1).y(3));
  select_and_apply(Scale_X, {1}, {"20", "20", "30"});
  select_and_apply(Scale_Y, {1}, {"5", "5", "30"});
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Present and reference values are equal. Operation cancelled",
                                                   "Present and reference values are equal. Operation cancelled"}));
  EXPECT_EQ(std::to_string(P::Pattern(1).x(3)) + std::to_string(P::Pattern(1).y(3)), before);
}

TEST_F(ProfileDialogs, ResultProfilesCannotBeSelectedAndSelectAllLeavesThem) {
  four_profiles();
  // Marks the fourth profile as another kind of result, so two of the four rows must refuse a
  // tick.
  Vanex_Test_Access::info(4).kind = "MONO";
  for (const Selection_Case* c : {&Offset, &Scale_X, &Scale_Y}) {
    SCOPED_TRACE(c->dialog);
    std::vector<int> ticks;
    bool prf_editable = true;
    when_shown(c->dialog, [&] {
      // The three dialogs use the same number for their Select All button.
      click(c->dialog, D::Button_Region_Select_All);
      later([&] {
        for (int r = 1; r <= 4; ++r) ticks.push_back(grid_box_cell(c->dialog, c->grid, 3, r));
        // The Qt table counts from 0, so item (2, 2) is row 3, column 3 of the kit: the tick box
        // of c.prf. It may not be enabled and checkable at the same time.
        auto* g = qobject_cast<QTableWidget*>(T::field_widget(c->dialog, c->grid));
        prf_editable = g && g->item(2, 2) && (g->item(2, 2)->flags() & Qt::ItemIsEnabled) &&
                       (g->item(2, 2)->flags() & Qt::ItemIsUserCheckable);
        click(c->dialog, K::IDCANCEL);
      });
    });
    D::Profile_Dialog_Command(c->command);
    EXPECT_EQ(ticks, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_FALSE(prf_editable);
  }
  EXPECT_TRUE(T::boxes().empty());
}

// With the manual box ticked, OK only prepares the mouse work: it stores the selection and the
// mode. The 7 typed into every field must have no effect, which the comparison of all profiles
// confirms.
TEST_F(ProfileDialogs, TheManualChoiceSetsTheMouseModeAndLeavesTheData) {
  four_profiles();
  const std::string before = fingerprint_all();
  for (const Selection_Case* c : {&Offset, &Scale_X, &Scale_Y}) {
    SCOPED_TRACE(c->dialog);
    Vanex_Test_Access::shared().MoveMode = 0;
    bool ticked = false;
    when_shown(c->dialog, [&] {
      // Despite its name, this flag gathers both initial states: row 1 cleared and, below, the
      // manual box ticked.
      ticked = grid_box_cell(c->dialog, c->grid, 3, 1) == 0;  // rows start cleared
      K::WDialogSelect(c->dialog);
      int state = 0;
      K::WDialogGetCheckBox(c->manual_box, state);
      ticked = ticked && state == 1;
      for (int f : c->fields) set_field(c->dialog, f, "7");
      K::WGridPutCellCheckBox(c->grid, 3, 2, 1);
      click(c->dialog, K::IDOK);
    });
    D::Profile_Dialog_Command(c->command);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(W::State().MoveMode, c->move_mode);
    EXPECT_EQ(W::State().Selected_Profiles(2), 1);
  }
  EXPECT_EQ(fingerprint_all(), before);
  // The loop ends with the Y scaling, so its prompt is the one left in the status line.
  EXPECT_EQ(status(1), "Select pivot reference point to scaling Y");
}

TEST_F(ProfileDialogs, OkWithoutASelectionShowsEachDialogsText) {
  four_profiles();
  for (const Selection_Case* c : {&Offset, &Scale_X, &Scale_Y}) {
    Vanex_Test_Access::shared().MoveMode = 0;
    // No rows and no values: the manual choice stays on, but without a selection it must not
    // switch the mouse mode on.
    select_and_apply(*c, {}, {});
    EXPECT_EQ(W::State().MoveMode, 0);
  }
  EXPECT_EQ(box_texts(), (std::vector<std::string>{
                             "No files have been selected for offset/align. Operation cancelled",
                             "No files have been selected for scaling X. Operation cancelled",
                             "No files have been selected for scaling Y. Operation cancelled"}));
}

void shift(const std::string& x, const std::string& y = "0") {
  when_shown(D::Dialog_Shift, [=] {
    set_field(D::Dialog_Shift, D::Field_Shift_X, x);
    set_field(D::Dialog_Shift, D::Field_Shift_Y, y);
    click(D::Dialog_Shift, K::IDOK);
  });
  D::Profile_Dialog_Command(D::Cmd_Shift);
}

// Profile k moves by (k - 1) times the step, so the first stays in place. With 0.5 and 10 the
// third moves by 1.0 and 20: x from 10 to 11 and y from 400 to 420.
TEST_F(ProfileDialogs, ShiftStaggersTheProfilesAndUndoesTheLastShiftFirst) {
  for (int k = 1; k <= 3; ++k) add_profile("p" + std::to_string(k) + ".dat", {{15.0f, 16.0f}});
  // The former shift is taken back before a new one is applied, so a value left from elsewhere
  // would move the fresh profiles.
  Vanex_Test_Access::shared().Shift_Last_X = Vanex_Test_Access::shared().Shift_Last_Y = 0.0f;
  shift("0.5", "10");
  EXPECT_EQ(P::Pattern(1).x(1), 10.0f);
  EXPECT_EQ(P::Pattern(3).x(1), 11.0f);
  EXPECT_EQ(P::Pattern(3).y(1), 100.0f * 4.0f + 20.0f);
  EXPECT_EQ(P::Pattern(3).xmax, 41.0f);
  EXPECT_EQ(regions(2), (std::vector<std::pair<float, float>>{{15.5f, 16.5f}}));
  float last_offered = -1.0f;
  // Confirms the offered steps unchanged. The former 1.0 of profile 3 is taken off and put on
  // again, so x stays 11; adding without undoing would give 12.
  when_shown(D::Dialog_Shift, [&] {
    last_offered = field_real(D::Dialog_Shift, D::Field_Shift_Last_X);
    click(D::Dialog_Shift, K::IDOK);
  });
  D::Profile_Dialog_Command(D::Cmd_Shift);  // the same steps again
  EXPECT_EQ(last_offered, 0.5f);
  EXPECT_EQ(P::Pattern(3).x(1), 11.0f);
  // Zero steps amount to a plain undo. The steps 0.5 and 10 have exact binary values, so the
  // original numbers can be compared without a tolerance.
  shift("0", "0");
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(P::Pattern(k).x(1), 10.0f);
    EXPECT_EQ(P::Pattern(k).y(1), 100.0f * static_cast<float>(k + 1));
    EXPECT_EQ(regions(k), (std::vector<std::pair<float, float>>{{15.0f, 16.0f}}));
  }
  EXPECT_TRUE(T::boxes().empty());
}

// The refusal comes before the dialog, so no act is registered for it. The flag is cleared before
// the second half, which needs the dialog to open.
TEST_F(ProfileDialogs, ShiftIsRefusedWithAPrfProfileAndCancelChangesNothing) {
  add_profile("a.dat");
  add_profile("b.dat");
  Vanex_Test_Access::store().ProfilePRFpresent = true;
  D::Profile_Dialog_Command(D::Cmd_Shift);
  Vanex_Test_Access::store().ProfilePRFpresent = false;
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Profile PRF in memory. Operation not permitted"});
  EXPECT_EQ(T::dialog_widget(D::Dialog_Shift), nullptr);
  Vanex_Test_Access::shared().Shift_Last_X = 0.0f;
  when_shown(D::Dialog_Shift, [] {
    set_field(D::Dialog_Shift, D::Field_Shift_X, "3");
    click(D::Dialog_Shift, K::IDCANCEL);
  });
  D::Profile_Dialog_Command(D::Cmd_Shift);
  EXPECT_EQ(P::Pattern(2).x(1), 10.0f);
  // A cancelled step must not be remembered, or the next shift would take back a movement that
  // never happened.
  EXPECT_EQ(W::State().Shift_Last_X, 0.0f);
  EXPECT_EQ(T::boxes().size(), 1u);
}

// ---- playing ----

int current_profile() {
  // The progress bar carries the number of the current profile, which makes it the simplest place
  // to follow the playing. It gives -1 when the dialog is not open.
  auto* bar = qobject_cast<QProgressBar*>(T::field_widget(D::Dialog_Play, D::Progress_Play));
  return bar ? bar->value() : -1;
}
std::vector<int> shown_profiles() {
  std::vector<int> v;
  for (int i = 1; i <= P::Store().nperfiles; ++i)
    if (W::State().Profile_Shown(i)) v.push_back(i);
  return v;
}
std::string play_text(int field) {
  // The marker keeps a missing label apart from one whose text is empty.
  auto* l = qobject_cast<QLabel*>(T::field_widget(D::Dialog_Play, field));
  return l ? l->text().toStdString() : "<none>";
}

void inject_dialog(int kind, int value1) {
  // Marks the message as coming from the play dialog. The timer message below leaves these members
  // alone, since it belongs to no dialog.
  K::Win_Message m;
  m.win = D::Dialog_Play;
  m.dialog = true;
  m.value1 = value1;
  T::inject(kind, m);
}
// Stands for one expiry of the play timer, so the tests advance the playing at a definite moment
// instead of waiting for real time.
void tick() {
  K::Win_Message m;
  m.value1 = D::Play_Timer;
  T::inject(K::TimerExpired, m);
}

// Plays with the slowest timer (so that its own ticks stay out of the way), injecting n ticks and noting after each
// what record gives; before_play runs first (boxes clicked), after_ticks at the end, then "Exit".
void play(int n, std::function<void()> before_play, std::function<void()> record,
          std::function<void()> after_ticks = nullptr) {
  when_shown(D::Dialog_Play, [=] {
    K::WDialogSelect(D::Dialog_Play);
    K::WDialogPutTrackbar(D::Trackbar_Speed, 2);
    // The trackbar is set by a call, so the change message is injected to tell the dialog about
    // its new position.
    inject_dialog(K::FieldChanged, D::Trackbar_Speed);
    if (before_play) before_play();
    click(D::Dialog_Play, D::Button_Play);
    // Held by a shared pointer because the steps run from later timers, when the lambda that
    // created the function has already returned.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [=](int left) {
      // All ticks are done: the final step runs first, then Exit ends the dialog and lets
      // Play_Profiles return.
      if (left == 0) {
        if (after_ticks) after_ticks();
        later([] { click(D::Dialog_Play, D::Button_Play_Exit); });
        return;
      }
      // The result is recorded after the loop has taken the tick; reading it at once would give
      // the profile before the step.
      tick();
      later([=] {
        record();
        (*step)(left - 1);
      });
    };
    later([=] { (*step)(n); });
  });
  D::Play_Profiles();
}

void three_temperatures() {
  for (int k = 1; k <= 3; ++k) {
    add_profile("p" + std::to_string(k) + ".dat");
    Vanex_Test_Access::pattern(k).tsample = 100.0f * static_cast<float>(k);
  }
}

// The dialog starts on profile 1, so the first tick shows the second profile going forward, and
// wraps to the third going backward.
TEST_F(ProfileDialogs, PlayingRepeatsForwardAndBackward) {
  three_temperatures();
  std::vector<int> seen;
  play(5, nullptr, [&] { seen.push_back(current_profile()); });
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2, 3}));
  seen.clear();
  play(4, [] { click(D::Dialog_Play, D::Check_Reverse); }, [&] { seen.push_back(current_profile()); });
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 3}));
}

// Auto repeat starts ticked, so the click switches it off. Two ticks reach profile 3 and the
// others change nothing. After the stop, a new speed and one more tick must not set the playing
// going again, hence the fifth 3.
TEST_F(ProfileDialogs, WithoutRepeatPlayingStopsAtTheLastAndASpeedChangeDoesNotRestartIt) {
  three_temperatures();
  std::vector<int> seen;
  bool play_enabled = false, step_enabled = false;
  play(
      4, [] { click(D::Dialog_Play, D::Check_Auto_Repeat); }, [&] { seen.push_back(current_profile()); },
      [&] {
        play_enabled = T::field_widget(D::Dialog_Play, D::Button_Play)->isEnabled();
        step_enabled = T::field_widget(D::Dialog_Play, D::Button_Step)->isEnabled();
        K::WDialogSelect(D::Dialog_Play);
        K::WDialogPutTrackbar(D::Trackbar_Speed, 100);
        inject_dialog(K::FieldChanged, D::Trackbar_Speed);
        later([&] {
          tick();
          later([&] { seen.push_back(current_profile()); });
        });
      });
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 3, 3, 3}));
  EXPECT_TRUE(play_enabled);
  EXPECT_TRUE(step_enabled);
}

// With Keep the earlier profiles stay visible, and the third tick wraps to profile 1 and starts
// over with that one alone. Without clearing at the wrap, the last set would still hold all three.
TEST_F(ProfileDialogs, KeepAccumulatesTheShownProfilesUntilTheWrap) {
  three_temperatures();
  std::vector<std::vector<int>> seen;
  play(3, [] { click(D::Dialog_Play, D::Check_Keep); }, [&] { seen.push_back(shown_profiles()); });
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2}, {1, 2, 3}, {1}}));
}

// The Celsius value is the temperature minus 273.16: 100 K gives -173.16 and 300 K gives 26.84.
// Profile 2 has temperature 0, which means none, so the text of profile 1 stays while the file
// name moves on to p2.dat.
TEST_F(ProfileDialogs, TheTemperatureTextSkipsAProfileWithoutTemperature) {
  three_temperatures();
  Vanex_Test_Access::pattern(2).tsample = 0.0f;
  Vanex_Test_Access::pattern(1).title = "first run";
  std::vector<std::string> texts;
  when_shown(D::Dialog_Play, [&] {
    texts.push_back(play_text(D::Text_Play_Temperature));
    texts.push_back(play_text(D::Text_Play_Title));
    click(D::Dialog_Play, D::Button_Step);
    later([&] {
      texts.push_back(play_text(D::Text_Play_Temperature));
      texts.push_back(play_text(D::Text_Play_File));
      click(D::Dialog_Play, D::Button_Step);
      later([&] {
        texts.push_back(play_text(D::Text_Play_Temperature));
        click(D::Dialog_Play, D::Button_Play_Exit);
      });
    });
  });
  D::Play_Profiles();
  EXPECT_EQ(texts, (std::vector<std::string>{"  100.00 K    -173.16 C", "first run", "  100.00 K    -173.16 C",
                                             "p2.dat", "  300.00 K       26.84 C"}));
}

TEST_F(ProfileDialogs, ExitGivesTheShownProfilesAndTheStylesBack) {
  three_temperatures();
  Vanex_Test_Access::shared().Profile_Shown(2) = false;
  // A reference to the live record, so the lambda sees the styles as they are while the dialog is
  // open.
  auto& styles = Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().profile_styles;
  styles(1).line_colour = 11;
  styles(5).line_colour = 55;
  int during = -1;
  std::vector<int> shown_during;
  when_shown(D::Dialog_Play, [&] {
    // While playing, the styles are borrowed from style 1: number 5 reads 11 instead of its own
    // 55, so the profiles appear alike. Exit has to bring back both the styles and the set of
    // shown profiles, including the hidden profile 2.
    during = styles(5).line_colour;
    shown_during = shown_profiles();
    click(D::Dialog_Play, D::Button_Play_Exit);
  });
  vanex_plot_pending::Clear_Calls();
  D::Profile_Dialog_Command(D::Cmd_Play);
  EXPECT_EQ(during, 11);
  EXPECT_EQ(shown_during, std::vector<int>{1});
  EXPECT_EQ(shown_profiles(), (std::vector<int>{1, 3}));
  EXPECT_EQ(styles(5).line_colour, 55);
  EXPECT_EQ(styles(1).line_colour, 11);
  EXPECT_GE(Calls("Plot_Current_Mode"), 2);  // the opening and the dispatcher's
  // Returns the preferences to their defaults, since the changed colours would outlast this test.
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = vanex_preferences::Plot_Preferences{};
}

// ---- spectral lines ----

TEST_F(ProfileDialogs, TheAnodeTableAgreesWithXraylibsLineEnergies) {
  // Rows starting with # are comments. The tungsten row has one energy, the others a symbol and
  // three, and those must come in the order of the program's table because rows is also the index
  // into it.
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/anode_lines_xraylib.txt");
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string symbol;
    f >> symbol;
    if (symbol == "W_LA1") {
      double w = 0.0;
      f >> w;
      EXPECT_NEAR(D::Tungsten_L_Alpha1, w, 1e-3);
      continue;
    }
    // Stops before an eighth row would read past the end of the table.
    ASSERT_LT(rows, 7);
    const D::Anode_Line& a = D::Anode_Lines[rows++];
    SCOPED_TRACE(symbol);
    EXPECT_EQ(symbol, a.symbol);
    double k1 = 0.0, k2 = 0.0, kb = 0.0;
    f >> k1 >> k2 >> kb;
    EXPECT_NEAR(a.k_alpha1, k1, 1e-3);
    EXPECT_NEAR(a.k_alpha2, k2, 1e-3);
    EXPECT_NEAR(a.k_beta, kb, 1e-3);
  }
  // Also catches a file that is missing or cut short, for which the loop would pass without
  // comparing anything.
  EXPECT_EQ(rows, 7);
}

// The four cells of column 1, top to bottom, without their padding blanks.
std::vector<std::string> lambda_cells() {
  std::vector<std::string> v;
  K::WDialogSelect(D::Dialog_Spectral);
  for (int r = 1; r <= 4; ++r) {
    vx::rt::Text<40> t;
    K::WGridGetCellString(D::Grid_Lambda, 1, r, t);
    v.push_back(vx::rt::trim(t.view()));
  }
  return v;
}
int anode_entry() {
  K::WDialogSelect(D::Dialog_Spectral);
  int e = 0;
  K::WDialogGetMenu(D::Combo_Anode, e);
  return e;
}
// Menu entries count from 1 and the combo box from 0. The injected message is what the dialog's
// loop receives for a choice made by the user.
void choose_anode(int entry) {
  auto* c = qobject_cast<QComboBox*>(T::field_widget(D::Dialog_Spectral, D::Combo_Anode));
  c->setCurrentIndex(entry - 1);
  K::Win_Message m;
  m.win = D::Dialog_Spectral;
  m.dialog = true;
  m.value1 = D::Combo_Anode;
  T::inject(K::FieldChanged, m);
}

// A first wavelength of 1.5406 is close enough to 1.54059 to select entry 4, whose table values
// fill the grid. 1.56 and 0 match no anode and give entry 1 with blank cells. The fourth row shows
// the same value in all cases.
TEST_F(ProfileDialogs, TheSpectralDialogOpensOnTheAnodeOfTheFirstWavelength) {
  add_profile("a.dat");
  struct Case {
    float lambda1;
    int entry;
    std::vector<std::string> cells;
  };
  const Case cases[] = {{1.5406f, 4, {"1.54059", "1.54431", "1.39220", "1.47630"}},
                        {1.56f, 1, {"", "", "", "1.47630"}},
                        {0.0f, 1, {"", "", "", "1.47630"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lambda1);
    Vanex_Test_Access::pattern(1).x_conversion(1) = c.lambda1;
    int entry = 0;
    std::vector<std::string> cells, after_user;
    when_shown(D::Dialog_Spectral, [&] {
      entry = anode_entry();
      cells = lambda_cells();
      // Goes to an anode and back to entry 1: the wavelengths filled in by the anode must
      // disappear again, even when the dialog opened on entry 4.
      choose_anode(5);
      later([&] {
        choose_anode(1);
        later([&] {
          after_user = lambda_cells();
          click(D::Dialog_Spectral, K::IDCANCEL);
        });
      });
    });
    D::Profile_Dialog_Command(D::Cmd_Spectral_Settings);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(after_user, (std::vector<std::string>{"", "", "", "1.47630"}));
    EXPECT_EQ(P::Pattern(1).x_conversion(1), c.lambda1);  // Cancel writes nothing
  }
}

TEST_F(ProfileDialogs, SpectralOkWritesProfileOneOnlyWhenEveryValuePasses) {
  add_profile("a.dat");
  P::Diffraction_Pattern& p = Vanex_Test_Access::pattern(1);
  // Positions 1, 2 and 4 are the wavelengths of grid rows 1, 2 and 3; position 3 is the intensity
  // ratio, which the grid does not show.
  p.x_conversion = {1.7f, 0.0f, 0.5f, 1.2f};
  // Row 2 empty keeps lambda2, which is 0: refused, nothing written; then Mo is taken.
  when_shown(D::Dialog_Spectral, [] {
    K::WDialogSelect(D::Dialog_Spectral);
    K::WGridPutCellString(D::Grid_Lambda, 1, 1, "1.8");
    K::WGridPutCellString(D::Grid_Lambda, 1, 3, "1.6");
    click(D::Dialog_Spectral, K::IDOK);
    later([] {
      choose_anode(5);
      later([] { click(D::Dialog_Spectral, K::IDOK); });
    });
  });
  D::Spectral_Line_Settings();
  EXPECT_EQ(box_texts(), std::vector<std::string>{"One or more values were zeros!"});
  // The values come from the chosen anode and not from the refused 1.8 and 1.6, so choosing an
  // anode replaces what was typed before.
  EXPECT_EQ(p.x_conversion(1), 0.70932f);
  EXPECT_EQ(p.x_conversion(2), 0.71360f);
  EXPECT_EQ(p.x_conversion(3), 0.5f);  // the intensity ratio is not a line
  EXPECT_EQ(p.x_conversion(4), 0.63225f);
  // An empty row keeps its former value when that is valid.
  when_shown(D::Dialog_Spectral, [] {
    K::WDialogSelect(D::Dialog_Spectral);
    K::WGridPutCellString(D::Grid_Lambda, 1, 2, "");
    K::WGridPutCellString(D::Grid_Lambda, 1, 1, "0.7");
    click(D::Dialog_Spectral, K::IDOK);
  });
  D::Spectral_Line_Settings();
  EXPECT_EQ(p.x_conversion(1), 0.7f);
  // The blank row 2 falls back on the wavelength written by the first run, which is valid this
  // time, so the dialog accepts it.
  EXPECT_EQ(p.x_conversion(2), 0.71360f);
}

// A typed 0 is refused like a missing value, and unlike a blank cell it does not fall back on the
// former one. The valid 2.0 in row 1 must not be written either, since the values are taken
// together or not at all. The dialog stays open and needs its own Cancel.
TEST_F(ProfileDialogs, AZeroTypedIntoTheSpectralGridLeavesProfileOneAsItWas) {
  add_profile("a.dat");
  P::Diffraction_Pattern& p = Vanex_Test_Access::pattern(1);
  p.x_conversion = {1.54059f, 1.54431f, 0.5f, 1.3922f};
  when_shown(D::Dialog_Spectral, [] {
    K::WDialogSelect(D::Dialog_Spectral);
    K::WGridPutCellString(D::Grid_Lambda, 1, 1, "2.0");
    K::WGridPutCellString(D::Grid_Lambda, 1, 2, "0");
    click(D::Dialog_Spectral, K::IDOK);
    later([] { click(D::Dialog_Spectral, K::IDCANCEL); });
  });
  D::Spectral_Line_Settings();
  EXPECT_EQ(box_texts(), std::vector<std::string>{"One or more values were zeros!"});
  EXPECT_EQ(p.x_conversion(1), 1.54059f);
  EXPECT_EQ(p.x_conversion(2), 1.54431f);
}

// "Enable" switches the lines on and asks for the wavelengths only when one of the three is below 0.1.
TEST_F(ProfileDialogs, EnablingTheSpectralLinesAsksForMissingWavelengthsOnly) {
  struct Case {
    std::vector<float> conversion;
    bool asks;
  };
  const std::vector<Case> cases = {{{1.54059f, 1.54431f, 0.5f, 1.3922f}, false},
                                   {{1.54059f, 1.54431f, 0.5f, 0.0f}, true},
                                   {{1.54059f, 0.09f, 0.5f, 1.3922f}, true},
                                   {{0.0f, 1.54431f, 0.5f, 1.3922f}, true},
                                   {{1.54059f, 1.54431f, 0.0f, 1.3922f}, false}};  // the ratio is no wavelength
  for (const Case& c : cases) {
    // Each case starts from a new main window, so the menu states set by the previous one do not
    // carry over.
    open_main_window();
    add_profile("a.dat");
    Vanex_Test_Access::pattern(1).x_conversion = {c.conversion[0], c.conversion[1], c.conversion[2], c.conversion[3]};
    Vanex_Test_Access::shared().Spectral_Lines_On = false;
    // Shared with the lambda because the watch keeps running on timers after the command has
    // returned. Where no dialog is expected it gets 20 tries instead of 5000, so it ends soon.
    auto asked = std::make_shared<bool>(false);
    when_shown(D::Dialog_Spectral, [asked] {
      *asked = true;
      click(D::Dialog_Spectral, K::IDCANCEL);
    }, c.asks ? 5000 : 20);
    EXPECT_TRUE(D::Profile_Dialog_Command(D::Cmd_Spectral_Enable));
    // The watch for a dialog that did not come runs out before the next case.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 100) QCoreApplication::processEvents();
    EXPECT_EQ(*asked, c.asks) << c.conversion[0] << " " << c.conversion[1] << " " << c.conversion[3];
    // The lines are switched on before or regardless of the wavelengths: cancelling the question
    // does not switch them off again.
    EXPECT_TRUE(W::State().Spectral_Lines_On);
    // Enable and Disable are counterparts, so one menu row is open while the other is greyed.
    EXPECT_EQ(enabled(D::Cmd_Spectral_Enable), 0);
    EXPECT_EQ(enabled(D::Cmd_Spectral_Disable), 1);
    for (int n = 40216; n <= 40219; ++n) EXPECT_EQ(enabled(n), 1) << n;
    EXPECT_EQ(checked(D::Menu_Spectral_Lines), 1);
    EXPECT_EQ(T::dialog_widget(D::Dialog_Spectral), nullptr);
  }
  // Without profiles the lines go on and nothing is asked.
  open_main_window();
  EXPECT_TRUE(D::Profile_Dialog_Command(D::Cmd_Spectral_Enable));
  EXPECT_TRUE(W::State().Spectral_Lines_On);
  EXPECT_EQ(T::dialog_widget(D::Dialog_Spectral), nullptr);
}


// The playing dialog's five buttons show their pictures, probed where each figure is and is not; their captions stay
// what they are called.
TEST_F(ProfileDialogs, ThePlayingButtonsShowTheirPictures) {
  three_temperatures();
  struct Probe {
    int button;
    const char* caption;
    int width, height;
    // An empty ink list, as for Exit, leaves that picture to the count of dark pixels further
    // down.
    std::vector<std::pair<int, int>> ink, face;  // pixels (from the top left) on the figure and beside it
  };
  const std::vector<Probe> probes = {
      {D::Button_Play, "Play", 24, 24, {{10, 12}, {15, 12}}, {{4, 12}, {21, 12}, {10, 2}}},
      {D::Button_Pause, "Pause", 24, 24, {{8, 12}, {16, 12}}, {{12, 12}, {3, 12}}},
      {D::Button_Stop, "Stop", 24, 24, {{12, 12}, {7, 7}}, {{3, 3}, {21, 21}}},
      {D::Button_Step, "Step", 24, 24, {{8, 16}, {16, 9}}, {{20, 20}, {3, 3}}},
      {D::Button_Play_Exit, "Exit", 40, 20, {}, {{1, 1}, {38, 18}}}};
  // Problems are collected and compared after the dialog has closed. An ASSERT inside the lambda
  // would leave it early, and the dialog would then wait for an Exit click that never comes.
  std::vector<std::string> failures;
  when_shown(D::Dialog_Play, [&] {
    for (const Probe& p : probes) {
      auto* b = qobject_cast<QPushButton*>(T::field_widget(D::Dialog_Play, p.button));
      if (!b) {
        failures.push_back(std::string(p.caption) + ": no button");
        continue;
      }
      if (!b->text().isEmpty()) failures.push_back(std::string(p.caption) + ": a caption shown");
      if (b->toolTip().toStdString() != p.caption) failures.push_back(std::string(p.caption) + ": tooltip");
      // Asks for the picture at its own size, since scaling would move the probed pixels. The size
      // is checked before a pixel is read, so no probe falls outside the image.
      const QImage img = b->icon().pixmap(QSize(p.width, p.height)).toImage();
      if (img.size() != QSize(p.width, p.height)) {
        failures.push_back(std::string(p.caption) + ": picture size");
        continue;
      }
      const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 100; };
      for (const auto& [x, y] : p.ink)
        if (!dark(x, y)) failures.push_back(std::string(p.caption) + ": no ink at " + std::to_string(x) + "," + std::to_string(y));
      for (const auto& [x, y] : p.face)
        if (dark(x, y)) failures.push_back(std::string(p.caption) + ": ink at " + std::to_string(x) + "," + std::to_string(y));
      // A minimum for the whole picture, so that an empty one fails even where no single ink pixel
      // is named.
      int inked = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) inked += dark(x, y) ? 1 : 0;
      if (inked < 10) failures.push_back(std::string(p.caption) + ": hardly any ink");
    }
    click(D::Dialog_Play, D::Button_Step);  // a picture button still clicks
    later([] { click(D::Dialog_Play, D::Button_Play_Exit); });
  });
  D::Play_Profiles();
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_EQ(T::dialog_widget(D::Dialog_Play), nullptr);
}


// ---- what the dialogs leave on the plot and in the files ----

const std::string Fixtures = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/";

// Reads the bitmap behind the main window. The fixed format gives every pixel full opacity, so it
// can be compared directly with a qRgb value.
QImage plot_picture() {
  return K::test::picture(K::TargetBitmap, W::State().Main_Window_Bitmap).convertToFormat(QImage::Format_RGB32);
}

// Pixels of one colour (r + 256 g + 65536 b) within r pixels of (x, y), or in the whole picture when r < 0.
int pixels_of(const QImage& img, int colour, double x = 0.0, double y = 0.0, int r = -1) {
  // Takes the colour number apart from its lowest byte upwards: 200 is pure red and 200 * 65536 is
  // pure blue.
  const QRgb want = qRgb(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
  const QRect all = img.rect();
  // The neighbourhood is a square, cut off at the picture's edge: r = 4 gives at most 9 by 9
  // pixels.
  const QRect box = r < 0 ? all : QRect(static_cast<int>(x) - r, static_cast<int>(y) - r, 2 * r + 1, 2 * r + 1) & all;
  int n = 0;
  for (int j = box.top(); j <= box.bottom(); ++j)
    for (int i = box.left(); i <= box.right(); ++i) n += img.pixel(i, j) == want ? 1 : 0;
  return n;
}

// The pixel of a data point in the frame of the view last drawn (the frame is 0.15 to 0.85 of the picture).
std::pair<double, double> pixel_of(const QImage& img, float x, float y) {
  namespace G = vanex_graphics;
  // The window is stored as x low, x high, y low, y high. It is the one last drawn, so the plot
  // has to be drawn before a point is converted.
  const double xl = G::State().Drawn_Window(1), xh = G::State().Drawn_Window(2), yl = G::State().Drawn_Window(3),
               yh = G::State().Drawn_Window(4);
  const double dx = x, dy = y;
  // Picture rows count downwards, hence the 1 minus for y. In a picture 1001 pixels wide, the left
  // edge of the view lies at 150 and its middle at 500.
  return {(img.width() - 1.0) * (0.15 + 0.7 * (dx - xl) / (xh - xl)),
          (img.height() - 1.0) * (1.0 - (0.15 + 0.7 * (dy - yl) / (yh - yl)))};
}

// Untick the rows and curve boxes given, Apply and Return, through the menu command (which draws again).
void show_through_command(const std::vector<int>& hidden_rows, const std::vector<int>& boxes_off) {
  // Rows and boxes that are not named keep their state, so a test changes exactly what it lists.
  when_shown(D::Dialog_Show, [=] {
    K::WDialogSelect(D::Dialog_Show);
    for (int r : hidden_rows) K::WGridPutCellCheckBox(D::Grid_Show, 3, r, 0);
    for (int b : boxes_off) K::WDialogPutCheckBox(b, 0);
    click(D::Dialog_Show, D::Button_Show_Apply);
    click(D::Dialog_Show, D::Button_Show_Return);
  });
  EXPECT_TRUE(D::Profile_Dialog_Command(D::Cmd_Show));
}

TEST_F(ProfileDialogs, AHiddenProfileLeavesNoMarkerPixelsButStaysInTheLegend) {
  const int Red = 200, Blue = 200 * 65536;
  auto& styles = Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().profile_styles;
  // A copy of the styles, put back at the end because the preferences are shared by all tests.
  const auto saved = styles;
  styles(1).line_colour = styles(1).marker_colour = Red;
  styles(2).line_colour = styles(2).marker_colour = Blue;
  add_profile("a.dat");
  add_profile("b.dat");
  vanex_window_calls::Plot_ReMake();
  // Takes a fresh picture on each call, so it can be used before and after hiding. It counts the
  // marker colour around the profile's four points.
  const auto markers_near = [](int profile, int colour) {
    const QImage img = plot_picture();
    int n = 0;
    for (int i = 1; i <= 4; ++i) {
      const auto [x, y] = pixel_of(img, P::Pattern(profile).x(i), P::Pattern(profile).y(i));
      n += pixels_of(img, colour, x, y, 4);
    }
    return n;
  };
  ASSERT_GT(markers_near(2, Blue), 8);  // drawn while shown: the probe finds the markers
  show_through_command({2}, {});
  EXPECT_FALSE(W::State().Profile_Shown(2));
  EXPECT_EQ(markers_near(2, Blue), 0);
  EXPECT_GT(markers_near(1, Red), 8);
  bool listed = false;
  // The legend is looked for among the texts drawn on the bitmap, where it can be found by the
  // file name instead of by pixels.
  for (const auto& p : K::test::primitives(K::TargetBitmap, W::State().Main_Window_Bitmap))
    listed = listed || p.text == "b.dat";
  EXPECT_TRUE(listed) << "the legend still names the hidden profile";
  styles = saved;
}

TEST_F(ProfileDialogs, UntickingTheDifferenceCurveRemovesItsPixelsFromTheNaclPlot) {
  auto& pref = Vanex_Test_Access::values<vanex_preferences::Preferences_Record>();
  const auto saved = pref;
  pref.difference.colour = 7 + 256 * 201 + 65536 * 13;  // a colour nothing else of the plot has
  pref.calculated.colour = 11 + 256 * 3 + 65536 * 190;
  Vanex_Test_Access::shared().Profile_Shown(1) = true;
  // Remembers the curve switches, which are shared state, so that the end of the test can put them
  // back.
  const bool flags[4] = {W::State().Show_Ycalc, W::State().Show_Difference, W::State().Show_Reflexions,
                         W::State().Show_Background};
  // The background points take the difference curve's colour: they stay off, so that the colour is the curve's.
  Vanex_Test_Access::shared().Show_Ycalc = Vanex_Test_Access::shared().Show_Difference = Vanex_Test_Access::shared().Show_Reflexions = true;
  Vanex_Test_Access::shared().Show_Background = false;
  vanex_io_files::Open_Prf_File(Fixtures + "prf/nacl_n.prf");
  ASSERT_EQ(P::Store().nperfiles, 1);
  vanex_window_calls::Plot_ReMake();
  ASSERT_GT(pixels_of(plot_picture(), pref.difference.colour), 100);
  // Counted before the change, as the measure for the check that the calculated curve survives.
  const int calculated = pixels_of(plot_picture(), pref.calculated.colour);
  ASSERT_GT(calculated, 100);
  show_through_command({}, {D::Check_Show_Difference});
  EXPECT_FALSE(W::State().Show_Difference);
  EXPECT_EQ(pixels_of(plot_picture(), pref.difference.colour), 0);
  // Half is a loose bound, because the redrawn plot need not show the same number of pixels of
  // this colour.
  EXPECT_GT(pixels_of(plot_picture(), pref.calculated.colour), calculated / 2);  // the other curves stay
  Vanex_Test_Access::shared().Show_Ycalc = flags[0], Vanex_Test_Access::shared().Show_Difference = flags[1], Vanex_Test_Access::shared().Show_Reflexions = flags[2],
  Vanex_Test_Access::shared().Show_Background = flags[3];
  pref = saved;
}

TEST_F(ProfileDialogs, TheBufferSavedFromShowLoadsTheSameFilesAgain) {
  Scratch dir;
  const std::string folder = Fixtures + "profiles";
  for (const char* f : {"grid_rise_01.xy", "grid_rise_02.xy"}) vanex_data_files::Open_Data_Files(folder + "/" + f);
  ASSERT_EQ(P::Store().nperfiles, 2);
  // Writes folder, file name and all points of each profile as text, so one comparison covers
  // content and order.
  const auto profiles = [] {
    std::vector<std::string> v;
    for (int k = 1; k <= P::Store().nperfiles; ++k) {
      std::string t = P::Info(k).folder.trimmed() + "|" + P::Info(k).file_name.trimmed() + "|";
      for (int i = 1; i <= P::Pattern(k).npts; ++i) t += std::to_string(P::Pattern(k).x(i)) + "," + std::to_string(P::Pattern(k).y(i)) + ";";
      v.push_back(t);
    }
    return v;
  };
  const std::vector<std::string> before = profiles();
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::File;
  a.code = 1;
  a.paths = {dir.path("again.buf")};
  T::answer(a);
  when_shown(D::Dialog_Show, [] {
    click(D::Dialog_Show, D::Button_Show_Save_Buffer);
    later([] { click(D::Dialog_Show, D::Button_Show_Return); });
  });
  D::ShowProfile_Config();
  // Stops here when nothing was saved, since the reload below would then only show missing
  // profiles.
  ASSERT_FALSE(dir.read("again.buf").empty());
  // The store is emptied so that the profiles compared below can only come from the saved buffer.
  P::Clear_All_Profiles();
  Vanex_Test_Access::store().xspace = "----";
  vanex_file_openers::Load_Buffer_File(dir.path("again.buf"));
  EXPECT_EQ(profiles(), before);
  EXPECT_EQ(T::unanswered(), 0);
}

TEST_F(ProfileDialogs, ACustomCellThatIsNoNumberKeepsItsRowsKey) {
  with_temperatures({5.0f, 5.0f, 5.0f});
  // Keys 3, (former 2), 1 ascending: the rows come back reversed; read as 0 the second would come first.
  sort_by({"3", "abc", "1"}, false);
  // Ascending order 1, 2, 3 belongs to t3, t2, t1. The unreadable cell is passed over without a
  // message.
  EXPECT_EQ(names(), (std::vector<std::string>{"t3.dat", "t2.dat", "t1.dat"}));
  EXPECT_TRUE(T::boxes().empty());
}

}  // namespace
