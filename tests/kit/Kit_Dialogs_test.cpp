// Dialogs by number: every field kind's put and get, the input-error indicator, field and cell states, radio
// positions, field-changed messages and the modal, semi-modeless and modeless runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QImage>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "demos/dialogs_demo.hpp"
#include "demos/windows_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit_test_support.hpp"
#include "rt/text.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
using namespace kit_demo;
using namespace kit_test;

namespace {

// Drives the kit's dialogs through its numbered calls and checks the results by reading fields
// back, by looking at the Qt widgets behind them and by taking messages from the queue. Each
// fixture test starts from a reset kit with the AllFields dialog loaded but not yet shown, so
// tests that need it on screen show it themselves. Field calls name no dialog and act on the
// loaded one. next() takes one message and gives kind 0 when none waits; WInfoError() gives the
// last error and clears it, so each refused call is checked before the next.
class KitDialogs : public ::testing::Test {
 protected:
  // The order matters: the reset comes first, the dialogs are registered before one is loaded by
  // its number, and the queue is drained last so that messages from opening the windows can't be
  // taken for a test's own.
  void SetUp() override {
    T::reset();
    register_dialogs_demo();
    open_windows_demo();
    K::WDialogLoad(AllFields);
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    drain();
  }
};

TEST_F(KitDialogs, EveryFieldKindReadsBackWhatWasPut) {
  vx::rt::Text<40> text;
  K::WDialogPutString(FTitle, "NaCl neutron data");
  K::WDialogGetString(FTitle, text);
  EXPECT_EQ(text.trimmed(), "NaCl neutron data");
  int i = 0;
  K::WDialogPutInteger(FCycles, 25);
  K::WDialogGetInteger(FCycles, i);
  EXPECT_EQ(i, 25);
  float x = 0.0f;
  K::WDialogPutReal(FLambda, 1.54056f);
  // The field keeps text, so the number is rounded by its format on the way in: 1.54056 in F8.4
  // reads back as 1.5406.
  K::WDialogGetString(FLambda, text);
  EXPECT_EQ(text.trimmed(), "1.5406") << "the field's display format (F8.4)";
  // A format given with the call overrides the field's own. 2.5 loses nothing in F6.2, so the real
  // read back afterwards can be compared with it.
  K::WDialogPutReal(FLambda, 2.5f, "(F6.2)");
  K::WDialogGetString(FLambda, text);
  EXPECT_EQ(text.trimmed(), "2.50");
  K::WDialogGetReal(FLambda, x);
  EXPECT_FLOAT_EQ(x, 2.5f);
  K::WDialogPutCheckBox(FRefine, 1);
  K::WDialogGetCheckBox(FRefine, i);
  EXPECT_EQ(i, 1);
  // The list gets its entries, their count and the selected one; options count from 1, so 3 is the
  // last entry. WDialogPutOption later moves the selection alone.
  K::WDialogPutMenu(FList, {"Gauss", "Lorentz", "Pseudo-Voigt"}, 3, 3);
  K::WDialogGetMenu(FList, i, text);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(text.trimmed(), "Pseudo-Voigt");
  K::WDialogPutOption(FList, 1);
  K::WDialogGetMenu(FList, i);
  EXPECT_EQ(i, 1);
  K::WDialogPutInteger(FSpin, 5);
  K::WDialogGetInteger(FSpin, i);
  EXPECT_EQ(i, 5);
  // A value outside the range is held at its limit: 50 becomes 8, the spinner's upper end.
  K::WDialogPutInteger(FSpin, 50);
  K::WDialogGetInteger(FSpin, i);
  EXPECT_EQ(i, 8) << "the spinner's range holds";
  double d = 0.0;
  K::WDialogRangeReal(FRealSpin, 0.0, 1.0);
  K::WDialogSpinnerStep(FRealSpin, 0.01, 0.1);
  K::WDialogPutReal(FRealSpin, 0.25);
  K::WDialogGetReal(FRealSpin, d);
  EXPECT_DOUBLE_EQ(d, 0.25);
  K::WDialogRangeInteger(FTrack, 0, 20);
  K::WDialogPutTrackbar(FTrack, 12);
  K::WDialogGetTrackbar(FTrack, i);
  EXPECT_EQ(i, 12);
  // The progress bar's value is not read back here; its two calls are covered by the Err_Kit check
  // at the end of the test.
  K::WDialogRangeProgressBar(FProgress, 0, 10);
  K::WDialogPutProgressBar(FProgress, 4);
  K::WDialogPutReal(FCellA, 5.6402f);
  K::WDialogGetReal(FCellA, x);
  EXPECT_FLOAT_EQ(x, 5.6402f);
  K::WDialogSetTab(FTabs, PageAtoms);
  K::WDialogGetTab(FTabs, i);
  EXPECT_EQ(i, PageAtoms);
  // The colour is packed as red + 256 * green + 65536 * blue, so this is red 255, green 128, blue
  // 0.
  K::WDialogPutColour(FColour, 255 + 256 * 128);
  K::WDialogGetColour(FColour, i);
  EXPECT_EQ(i, 255 + 256 * 128);
  K::WDialogPutString(FListing, std::string(70000, 'x'));
  // The receiving string is as long as the text that was put, so any shortening comes from the
  // field and not from the buffer. Of the 70,000 characters the last 4,465 are dropped, and
  // len_trim counts what was filled in before the remaining blanks.
  std::string big(70000, ' ');
  K::WDialogGetString(FListing, big);
  EXPECT_EQ(vx::rt::len_trim(big), 65535) << "the listing field holds 65,535 characters";
  EXPECT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
}

TEST_F(KitDialogs, ANumberFieldWithoutANumberSetsTheInputErrorIndicator) {
  struct Case {
    const char* typed;
    bool number;
  } cases[] = {{"1.2x", false}, {"", false}, {"abc", false}, {" 1.5 ", true}, {"1.0D2", true}, {"-3e-2", true}};
  for (const Case& c : cases) {
    // -7 is a value none of the cases types, so finding it afterwards proves that a failed read
    // left the variable alone.
    float x = -7.0f;
    K::WDialogPutString(FLambda, c.typed);
    K::WDialogGetReal(FLambda, x);
    // The indicator is taken into a variable because reading it clears it; a second call in the
    // messages below would already give ErrNone.
    const int err = K::WInfoError();
    EXPECT_EQ(err, c.number ? K::ErrNone : K::ErrBadValue) << "typed \"" << c.typed << "\"";
    if (!c.number) {
      EXPECT_EQ(x, -7.0f) << "the caller's value stays for \"" << c.typed << "\"";
    }
  }
  EXPECT_EQ(K::WInfoError(), K::ErrNone) << "reading the indicator clears it";
  int n = 3;
  K::WDialogPutString(FCycles, "12a");
  K::WDialogGetInteger(FCycles, n);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  EXPECT_EQ(n, 3);
}

TEST_F(KitDialogs, DisabledAndReadOnlyFieldsRefuseInput) {
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  EXPECT_TRUE(T::type_into(AllFields, FTitle, "abc"));
  K::WDialogFieldState(FTitle, K::FieldDisabled);
  EXPECT_FALSE(T::type_into(AllFields, FTitle, "def"));
  K::WDialogFieldState(FTitle, K::FieldReadOnly);
  EXPECT_FALSE(T::type_into(AllFields, FTitle, "ghi"));
  K::WDialogFieldState(FTitle, K::FieldEnabled);
  EXPECT_TRUE(T::type_into(AllFields, FTitle, "j"));
  // "abcj" proves two things at once: typing appends to what is there, and neither "def" nor "ghi"
  // left a trace while the field was disabled or read-only.
  vx::rt::Text<10> t;
  K::WDialogGetString(FTitle, t);
  EXPECT_EQ(t.trimmed(), "abcj");
  K::WDialogFieldState(FApply, K::FieldDisabled);
  EXPECT_FALSE(T::click_button(AllFields, FApply));
  // The disabled button queued nothing, and neither did the typing before it, since field-changed
  // messages are off unless switched on.
  EXPECT_EQ(next().kind, 0);
}

// A group is written by naming the button to select and read as that button's position, counted
// from 1. Any member may be named when reading, so all three give 3 once FRadio3 is selected, and
// a click on FRadio2 makes it 2.
TEST_F(KitDialogs, RadioGroupReadsAsItsPosition) {
  int pos = 0;
  K::WDialogGetRadioButton(FRadio3, pos);
  EXPECT_EQ(pos, 1) << "the first button starts selected";
  K::WDialogPutRadioButton(FRadio3);
  for (int member : {FRadio1, FRadio2, FRadio3}) {
    K::WDialogGetRadioButton(member, pos);
    EXPECT_EQ(pos, 3) << "asked through field " << member;
  }
  T::click_button(AllFields, FRadio2);
  K::WDialogGetRadioButton(FRadio1, pos);
  EXPECT_EQ(pos, 2);
}

TEST_F(KitDialogs, GridCellsTypesLabelsAndStates) {
  K::WGridRows(FGrid, 3);
  K::WGridLabelRow(FGrid, 2, "Cl1");
  // The kit's grid calls take column, then row, both from 1, while Qt's item() takes row, then
  // column, both from 0. Column 3, row 2 here is therefore item(1, 2) below.
  K::WGridPutCellString(FGrid, 1, 2, "Cl");
  K::WGridPutCellReal(FGrid, 2, 2, 0.5f);
  K::WGridPutCellCheckBox(FGrid, 3, 2, 1);
  vx::rt::Text<8> t;
  K::WGridGetCellString(FGrid, 2, 2, t);
  // The real is stored as text in its column's format, with four decimals, so 0.5 reads as a
  // string of its own.
  EXPECT_EQ(t.trimmed(), "0.5000");
  int on = 0;
  K::WGridGetCheckBox(FGrid, 3, 2, on);
  EXPECT_EQ(on, 1);
  auto* g = static_cast<QTableWidget*>(T::field_widget(AllFields, FGrid));
  EXPECT_EQ(g->verticalHeaderItem(1)->text().toStdString(), "Cl1");
  struct Case {
    int state;
    bool enabled, editable, checkable;
  } cases[] = {{K::CellDisabled, false, false, false}, {K::CellReadOnly, true, false, false},
               {K::CellEnabled, true, true, true}};
  // Read-only keeps the cell enabled but takes away both editing and ticking. Enabled comes last,
  // so the flags must also return after having been removed.
  for (const Case& c : cases) {
    K::WGridStateCell(FGrid, 3, 2, c.state);
    const Qt::ItemFlags f = g->item(1, 2)->flags();
    EXPECT_EQ((f & Qt::ItemIsEnabled) != 0, c.enabled) << "state " << c.state;
    EXPECT_EQ((f & Qt::ItemIsEditable) != 0, c.editable) << "state " << c.state;
    EXPECT_EQ((f & Qt::ItemIsUserCheckable) != 0, c.checkable) << "state " << c.state;
  }
  K::WGridPutCellString(FGrid, 1, 4, "x");
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue) << "row 4 of 3";
}

// The row header, sized once from its widest label, is as wide and as high as the style's own measuring of every
// label, and follows the labels and the rows when they change.
TEST_F(KitDialogs, GridRowHeaderFitsItsWidestLabel) {
  auto* g = static_cast<QTableWidget*>(T::field_widget(AllFields, FGrid));
  // A second, plain header on the same model and in the same font serves as the yardstick: its
  // size hint is what Qt itself would measure for the current labels.
  QHeaderView styled(Qt::Vertical);
  styled.setModel(g->model());
  styled.setFont(g->verticalHeader()->font());
  // The reset makes the yardstick drop its earlier measurements; without it a stale size could be
  // compared after the labels change. Width and height are compared together.
  const auto same = [&](const char* what) {
    styled.reset();
    EXPECT_EQ(g->verticalHeader()->sizeHint(), styled.sizeHint()) << what;
  };
  K::WGridRows(FGrid, 150);
  same("rows numbered by the grid");
  // Row 75 of 150 is far from both ends, so measuring just the first and last few labels would
  // miss it.
  K::WGridLabelRow(FGrid, 75, "Wide label in the middle");
  same("a label in the middle");
  // The width must shrink again; a remembered maximum that only ever grows would fail here.
  K::WGridLabelRow(FGrid, 75, "i");
  same("the label made narrow again");
  K::WGridRows(FGrid, 5);
  same("fewer rows");
  K::WGridLabelRow(FGrid, 3, "Two\nlines");
  same("a label of two lines");
}

TEST_F(KitDialogs, GridCellColourPaintsOneCellAndComesBack) {
  K::WGridRows(FGrid, 3);
  K::WGridPutCellString(FGrid, 1, 2, "Cl");
  auto* g = static_cast<QTableWidget*>(T::field_widget(AllFields, FGrid));
  K::WGridColourCell(FGrid, 1, 2, 0x0000ff);  // red in r + 256 g + 65536 b
  EXPECT_FALSE(K::Err_Kit);
  EXPECT_EQ(g->item(1, 0)->background().color(), QColor(255, 0, 0));
  EXPECT_EQ(g->item(1, 0)->text().toStdString(), "Cl") << "the cell keeps its text";
  // Column 2, row 3 has no item until it is coloured, so the call has to create one; 0xff0000 is
  // blue, since blue is the high byte.
  K::WGridColourCell(FGrid, 2, 3, 0xff0000);  // a cell never written gets its colour too
  EXPECT_EQ(g->item(2, 1)->background().color(), QColor(0, 0, 255));
  // An untouched cell may have no item at all, and a null item counts as having no background.
  EXPECT_EQ(g->item(0, 0) ? g->item(0, 0)->background().style() : Qt::NoBrush, Qt::NoBrush) << "only that cell";
  K::WGridColourCell(FGrid, 1, 2, -1);
  EXPECT_EQ(g->item(1, 0)->background().style(), Qt::NoBrush) << "-1: the grid's own background again";
  K::WGridColourCell(FGrid, 1, 4, 0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue) << "row 4 of 3";
}

TEST_F(KitDialogs, TreeViewItemsByRelation) {
  int p1 = 0, c1 = 0, p2 = 0;
  // The third argument places the new item relative to the one named before it: 1 puts "Atoms"
  // beneath p1, and 2 puts "Phase 2" beside p1 on the same level. The new item's number comes back
  // in the last argument and is what WDialogGetTreeView reports later.
  K::WDialogInsertTreeViewItem(FTree, 0, 1, "Phase 1", p1);
  K::WDialogInsertTreeViewItem(FTree, p1, 1, "Atoms", c1);
  K::WDialogInsertTreeViewItem(FTree, p1, 2, "Phase 2", p2);
  auto* t = static_cast<QTreeWidget*>(T::field_widget(AllFields, FTree));
  ASSERT_EQ(t->topLevelItemCount(), 2);
  EXPECT_EQ(t->topLevelItem(1)->text(0).toStdString(), "Phase 2");
  EXPECT_EQ(t->topLevelItem(0)->child(0)->text(0).toStdString(), "Atoms");
  t->setCurrentItem(t->topLevelItem(0)->child(0));
  int item = 0;
  vx::rt::Text<10> text;
  K::WDialogGetTreeView(FTree, item, text);
  EXPECT_EQ(item, c1);
  EXPECT_EQ(text.trimmed(), "Atoms");
  K::WDialogClearField(FTree);
  EXPECT_EQ(t->topLevelItemCount(), 0);
}

TEST_F(KitDialogs, FieldChangedGivesBothFieldsOnlyWhileSwitchedOn) {
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  drain();
  T::type_into(AllFields, FTitle, "a");
  T::move_focus(AllFields, FTitle, FLambda);
  EXPECT_EQ(next().kind, 0) << "off at start";
  K::WMessageEnable(K::FieldChanged, 1);
  T::type_into(AllFields, FTitle, "b");
  T::move_focus(AllFields, FTitle, FLambda);
  // Moving the focus gives one message with the field left in value1 and the field entered in
  // value2. A click on the check box reports at once, without the focus having to leave it.
  Got g = next();
  EXPECT_EQ(g.kind, K::FieldChanged);
  EXPECT_TRUE(g.m.dialog);
  EXPECT_EQ(g.m.win, AllFields);
  EXPECT_EQ(g.m.value1, FTitle);
  EXPECT_EQ(g.m.value2, FLambda);
  T::click_button(AllFields, FRefine);
  g = next();
  EXPECT_EQ(g.kind, K::FieldChanged);
  EXPECT_EQ(g.m.value1, FRefine);
  K::WDialogPutCheckBox(FRefine, 0);
  EXPECT_EQ(next().kind, 0) << "the program's own puts send nothing";
  K::WMessageEnable(K::FieldChanged, 0);
  T::click_button(AllFields, FRefine);
  EXPECT_EQ(next().kind, 0);
}

TEST_F(KitDialogs, ModalRunEndsWithItsButtonAndDropsWindowInput) {
  struct Case {
    int button, common;
  } cases[] = {{K::IDOK, 1}, {K::IDCANCEL, 0}, {FApply, 1}};
  for (const Case& c : cases) {
    // A modal WDialogShow does not return until the dialog ends, so the input is queued beforehand
    // and runs inside the dialog's own event loop. Called directly ahead of the show, the button
    // click would come too early to end the run.
    QTimer::singleShot(0, [c]() {
      T::trigger_menu(CmdOpen);  // a main-window command while the dialog runs
      K::Win_Message m;
      m.win = 0;
      T::inject(K::Expose, m);
      T::click_button(AllFields, c.button);
    });
    K::WDialogShow(-1, -1, 0, K::DialogModal);
    EXPECT_EQ(K::WInfoDialog(K::ExitButton), c.button);
    // The common result sorts the exits into two: IDCANCEL and the close box give 0, while IDOK
    // and any other button tried here, such as FApply, give 1.
    EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), c.common) << "button " << c.button;
    EXPECT_FALSE(T::dialog_widget(AllFields)->isVisible());
    // The command was triggered before the repaint, so it would come out first had it been kept.
    // The button that ended the run leaves no message either; it is known through WInfoDialog
    // alone.
    Got g = next();
    EXPECT_EQ(g.kind, K::Expose) << "the repaint is kept, the command dropped";
    EXPECT_EQ(next().kind, 0);
  }
  QTimer::singleShot(0, []() { T::close_dialog(AllFields); });
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 0) << "the close box cancels";
}

TEST_F(KitDialogs, SemiModelessDropsCommandsAndServesRepaints) {
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  EXPECT_TRUE(T::dialog_widget(AllFields)->isVisible());
  drain();
  T::trigger_menu(CmdOpen);
  T::mouse(0, K::MouseButDown, K::LeftButton, 3, 3);
  EXPECT_EQ(next().kind, 0);
  // update() merely schedules a repaint and settle() lets it happen, so the count is taken before
  // both. The window must still be painted although its commands and mouse input are dropped.
  const int before = T::paint_count(0);
  T::area_widget(0)->update();
  T::settle();
  EXPECT_GT(T::paint_count(0), before);
  T::click_button(AllFields, FApply);
  Got g = next();
  EXPECT_EQ(g.kind, K::PushButton);
  EXPECT_EQ(g.m.win, AllFields);
  EXPECT_EQ(g.m.value1, FApply);
  K::WDialogHide();
  T::trigger_menu(CmdOpen);
  EXPECT_EQ(next().kind, K::CommandRequested) << "hidden, it holds nothing back";
}

TEST_F(KitDialogs, ModelessLetsTheWindowsTalk) {
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  drain();
  T::trigger_menu(CmdOpen);
  T::click_button(AllFields, K::IDOK);
  // Both messages arrive in the order of the actions, the window's command first, with neither
  // side holding the other back.
  EXPECT_EQ(next().kind, K::CommandRequested);
  EXPECT_EQ(next().kind, K::PushButton);
  EXPECT_TRUE(T::dialog_widget(AllFields)->isVisible()) << "a modeless dialog stays until the program hides it";
  T::close_dialog(AllFields);
  Got g = next();
  EXPECT_EQ(g.kind, K::CloseRequest);
  EXPECT_TRUE(g.m.dialog);
}

TEST_F(KitDialogs, UnknownDialogsAndFieldsAreRefused) {
  K::WDialogLoad(999);
  EXPECT_EQ(K::WInfoError(), K::ErrNoResource);
  K::WDialogSelect(998);
  EXPECT_EQ(K::WInfoError(), K::ErrNoDialog);
  K::WDialogPutString(4242, "x");
  EXPECT_EQ(K::WInfoError(), K::ErrNoDialog);
  K::WDialogPutCheckBox(FTitle, 1);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue) << "a text field is no check box";
  // Without a number the current dialog is unloaded, after which a field that was valid a moment
  // ago is refused as well.
  K::WDialogUnload();
  K::WDialogPutString(FTitle, "x");
  EXPECT_EQ(K::WInfoError(), K::ErrNoDialog);
}

TEST_F(KitDialogs, ImageFieldShowsTheFile) {
  // The process number in the name keeps test runs going on at the same time from writing or
  // removing each other's file.
  const std::string file = std::filesystem::temp_directory_path() / ("kit_image_" + std::to_string(getpid()) + ".png");
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(QString::fromStdString(file)));
  K::WDialogPutImage(FImage, file);
  EXPECT_FALSE(K::Err_Kit);
  K::WDialogPutImage(FImage, file + ".none");
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
  std::filesystem::remove(file);
}

// A picture drawn into a bitmap replaces a push button's caption; the button is still called by it and still clicks.
TEST_F(KitDialogs, APushButtonShowsABitmapsPictureInPlaceOfItsCaption) {
  int picture = 0;
  K::WBitmapCreate(picture, 20, 12);
  K::IGrSelect(K::TargetBitmap, picture);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrFillPattern(K::FillSolid);
  K::IGrColourN(255);  // red on the left half, the rest white
  K::IGrRectangle(0.0, 0.0, 0.5, 1.0);
  // Drawing goes back to the main window, so the bitmap is no longer the current target when it is
  // destroyed below.
  K::IGrSelect(K::TargetWindow, 0);
  K::WDialogPutImage(FApply, picture);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  auto* b = qobject_cast<QPushButton*>(T::field_widget(AllFields, FApply));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text(), "");
  EXPECT_EQ(b->toolTip(), "Apply");
  EXPECT_EQ(b->iconSize(), QSize(20, 12));
  // The bitmap is 20 pixels wide and red up to 10, so columns 2 and 17 lie well inside the red and
  // the white half.
  const QImage shown = b->icon().pixmap(QSize(20, 12)).toImage();
  EXPECT_EQ(QColor(shown.pixel(2, 6)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shown.pixel(17, 6)), QColor(255, 255, 255));
  // The picture was copied: the bitmap may go.
  K::WBitmapDestroy(picture);
  EXPECT_EQ(QColor(b->icon().pixmap(QSize(20, 12)).toImage().pixel(2, 6)), QColor(255, 0, 0));
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  T::settle();
  drain();
  ASSERT_TRUE(T::click_button(AllFields, FApply));
  const Got g = next();
  EXPECT_EQ(g.kind, K::PushButton);
  EXPECT_EQ(g.m.value1, FApply);
  // No such bitmap, and a field that shows no picture, are refused.
  K::WDialogPutImage(K::IDOK, picture);
  // The variable still holds the destroyed bitmap's number, which must not be accepted any more.
  // The next refusal uses a bitmap that does exist, so there the field's kind is the reason.
  EXPECT_EQ(K::WInfoError(), K::ErrNoBitmap);
  int other = 0;
  K::WBitmapCreate(other, 4, 4);
  K::WDialogPutImage(FTitle, other);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  K::WBitmapDestroy(other);
}

// Radio and check buttons take a picture as push buttons do; their indicator stays, and so does what they do.
TEST_F(KitDialogs, RadioAndCheckButtonsShowABitmapsPictureAndStillSelect) {
  int picture = 0;
  K::WBitmapCreate(picture, 24, 16);
  K::IGrSelect(K::TargetBitmap, picture);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrFillPattern(K::FillSolid);
  K::IGrColourN(255);
  K::IGrRectangle(0.0, 0.0, 1.0, 1.0);  // all red
  K::IGrSelect(K::TargetWindow, 0);
  for (int id : {FRadio2, FRefine}) {
    K::WDialogPutImage(id, picture);
    ASSERT_FALSE(K::Err_Kit) << "field " << id << ": " << K::Err_Kit_Mess.trimmed();
  }
  // The bitmap goes before the dialog is even shown, so whatever appears on screen comes from the
  // buttons' own copies.
  K::WBitmapDestroy(picture);
  struct Case {
    int id;
    const char* caption;
  } cases[] = {{FRadio2, "Neutrons"}, {FRefine, "Refine"}};
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  T::settle();
  for (const Case& c : cases) {
    auto* b = qobject_cast<QAbstractButton*>(T::field_widget(AllFields, c.id));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), "") << c.caption;
    EXPECT_EQ(b->toolTip(), c.caption);
    EXPECT_EQ(b->accessibleName(), c.caption);
    EXPECT_EQ(b->iconSize(), QSize(24, 16));
    // On screen: the picture beside the indicator, a block of red at least as large as the bitmap.
    const QImage shown = T::grab(b);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) red += QColor(shown.pixel(x, y)) == QColor(255, 0, 0) ? 1 : 0;
    // The limit is 345 of the bitmap's 384 pixels, counting just those that are exactly red.
    EXPECT_GE(red, 24 * 16 * 9 / 10) << c.caption;
  }
  drain();
  ASSERT_TRUE(T::click_button(AllFields, FRadio2));
  ASSERT_TRUE(T::click_button(AllFields, FRefine));
  int pos = 0, on = 0;
  K::WDialogGetRadioButton(FRadio1, pos);
  K::WDialogGetCheckBox(FRefine, on);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(on, 1);
}

TEST_F(KitDialogs, GraphicsDrawIntoAnImageField) {
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  T::settle();
  K::IGrSelect(K::TargetField, FImage);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IGrFillPattern(K::FillSolid);
  K::IGrColourN(255);
  K::IGrRectangle(0.0, 0.0, 0.5, 1.0);
  T::settle();
  const QImage shown = T::grab(T::field_widget(AllFields, FImage));
  ASSERT_GT(shown.width(), 10);
  // A quarter and three quarters of the width fall in the middle of the painted and the cleared
  // half, whatever size the layout gave the field.
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 4, shown.height() / 2)).red(), 255);
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 4, shown.height() / 2)).green(), 0);
  EXPECT_EQ(QColor(shown.pixel(3 * shown.width() / 4, shown.height() / 2)).green(), 255) << "white beyond";

  K::IGrSelect(K::TargetField, FTree);
  EXPECT_EQ(K::WInfoError(), K::ErrNoDialog) << "only an image field takes graphics";
  K::WDialogUnload(AllFields);
  K::IGrRectangle(0.0, 0.0, 1.0, 1.0);
  EXPECT_EQ(K::WInfoError(), K::ErrNoDialog) << "the field's dialog is gone";
}

// A dialog drawn as its resource: a fixed size and every field at its place in dialog units, in its font; a tab
// page's fields within the page; a group box beneath the fields it frames although it comes later; fields work as
// in the kit's own layout.
TEST(KitResourceDialog, FieldsStandWhereTheResourcePutsThemInTheirFonts) {
  T::reset();
  constexpr int Placed = 9301;
  K::WDialogRegister(Placed, [](K::Dialog_Spec& d) {
    using F = K::Field_Kind;
    d.caption = "Placed";
    d.width = 200;
    d.height = 120;
    d.default_button = 4;
    d.add(1, F::Label, "Group:").at(10, 8, 40, 12).font(8, true);
    d.add(2, F::Text, "caption not shown").at(52, 6, 80, 14).font(10);
    d.add(3, F::MultiText).at(12, 30, 100, 60).font(8, false, true);
    d.add(4, F::PushButton, "Go!").at(150, 6, 30, 14);
    d.add(5, F::Group, "Output").at(6, 22, 120, 80);
    // The tab's pages are fields with numbers of their own, 61 and 62; a field goes onto a page by
    // naming it in its page member, as the check box does with 62.
    K::Field_Spec& tab = d.add(6, F::Tab).at(130, 30, 66, 80);
    tab.pages = {{61, "One"}, {62, "Two"}};
    d.add(7, F::CheckBox, "on").at(4, 4, 40, 10).page = 62;
  });
  K::WDialogLoad(Placed);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QWidget* dialog = T::dialog_widget(Placed);
  EXPECT_EQ(dialog->size(), QSize(300, 195));
  // In this font a dialog unit is 1.5 pixels across and 1.625 down, rounded to whole pixels: the
  // label at 10, 8 with size 40 x 12 stands at 15, 13 with size 60 x 20 (19.5 rounded up). Field 7
  // is measured from its page's corner, not the dialog's.
  const struct {
    int field;
    QRect rect;
  } places[] = {{1, {15, 13, 60, 20}},  {2, {78, 10, 120, 23}}, {3, {18, 49, 150, 98}}, {4, {225, 10, 45, 23}},
                {5, {9, 36, 180, 130}}, {6, {195, 49, 99, 130}}, {7, {6, 7, 60, 16}}};
  for (const auto& p : places) EXPECT_EQ(T::field_widget(Placed, p.field)->geometry(), p.rect) << p.field;
  EXPECT_NE(T::field_widget(Placed, 7)->parentWidget(), dialog) << "a page's field lies on its page";
  // QFontInfo tells which font is really used, whereas font() tells what was asked for, so this
  // also catches a missing face.
  EXPECT_TRUE(QFontInfo(T::field_widget(Placed, 1)->font()).bold());
  EXPECT_EQ(T::field_widget(Placed, 2)->font().pointSize(), 10);
  EXPECT_TRUE(QFontInfo(T::field_widget(Placed, 3)->font()).fixedPitch());
  // The suite's own fixed-pitch font, whatever the system's fixed font is (Noto Sans Mono, where it is installed).
  EXPECT_EQ(QFontInfo(T::field_widget(Placed, 3)->font()).family().toStdString(), "DejaVu Sans Mono");
  EXPECT_TRUE(static_cast<QPushButton*>(T::field_widget(Placed, 4))->isDefault());
  // The group box comes after the multi-line field it frames and still lies beneath it.
  const QObjectList& children = dialog->children();
  // Qt keeps sibling widgets in stacking order in the child list, so a lower index means lying
  // beneath.
  EXPECT_LT(children.indexOf(T::field_widget(Placed, 5)), children.indexOf(T::field_widget(Placed, 3)));
  K::WDialogPutString(2, "P n m a");
  vx::rt::Text<20> text;
  K::WDialogGetString(2, text);
  EXPECT_EQ(text.trimmed(), "P n m a");
  K::WDialogUnload(Placed);
}

// A grid column with a width of its own shows a number text of that many characters whole on one line, in the row
// layout (which gives the grid the room) and in a resource's, measured in the field's font.
TEST(KitGridColumns, AColumnOfAWidthShowsThatManyCharactersWhole) {
  T::reset();
  constexpr int Rows = 9302, Placed = 9303;
  // One grid serves both dialogs. The return type is written out as a reference so that at() and
  // font() below change the field inside the dialog's specification and not a copy of it.
  const auto grid = [](K::Dialog_Spec& d) -> K::Field_Spec& {
    K::Field_Spec& g = d.add(1, K::Field_Kind::Grid);
    g.columns = {{K::Field_Kind::Text, "Matrix", "", 60}, {K::Field_Kind::Text, "Note", ""}};
    g.rows = 2;
    return g;
  };
  K::WDialogRegister(Rows, [&grid](K::Dialog_Spec& d) { grid(d); });
  K::WDialogRegister(Placed, [&grid](K::Dialog_Spec& d) {
    d.width = 500;
    d.height = 100;
    grid(d).at(4, 4, 490, 90).font(10);
  });
  // Six numbers of ten characters each make exactly the 60 characters that the first column is
  // declared to hold.
  const QString row = "   -1.0000    0.0000    0.0000    0.0000    1.0000    0.0000";
  for (const int dialog : {Rows, Placed}) {
    K::WDialogLoad(dialog);
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    auto* g = static_cast<QTableWidget*>(T::field_widget(dialog, 1));
    K::WGridPutCellString(1, 1, 1, row.toStdString());
    EXPECT_FALSE(g->wordWrap()) << dialog;
    EXPECT_GE(g->columnWidth(0), g->fontMetrics().horizontalAdvance(row)) << dialog;
    // In a proportional font blanks and points can be narrower than digits, so 60 zeros may need
    // more room than the row of numbers above.
    EXPECT_GE(g->columnWidth(0), g->fontMetrics().horizontalAdvance(QString(60, QLatin1Char('0')))) << dialog;
    // Both dialogs call their grid field 1, so each is unloaded before the next is loaded.
    K::WDialogUnload(dialog);
  }
  K::WDialogLoad(Rows);
  auto* g = static_cast<QTableWidget*>(T::field_widget(Rows, 1));
  // This is asked of the row layout alone, because there the grid's size hint decides its room;
  // the placed grid has a fixed rectangle.
  EXPECT_GE(g->sizeHint().width(), g->columnWidth(0) + g->columnWidth(1)) << "the row layout gives the columns room";
  K::WDialogUnload(Rows);
}

}  // namespace
