// The viewer's settings dialogs answered as a user answers them: cells, group, resolution, 3-D limits, zone axis and
// the resolution circles with their grid.
#include <gtest/gtest.h>

#include <QBrush>
#include <QTableWidget>
#include <QTimer>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "recivue_test_support.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace PL = RCVU_PLOT;
namespace I = RCVU_INIT;
namespace C = ORVL_Cell_Metrics;
namespace S = ORVL_Crystallographic_Symmetry;

// What the user does while the dialog is up, run once it shows.
void when_shown(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }
// Steps of which each runs after the dialog has taken what the one before sent.
void steps(std::vector<std::function<void()>> list, std::size_t from = 0) {
  // Ends the chain: each step starts the timer for the next one, and after the last there is none
  // to start.
  if (from >= list.size()) return;
  // The list and the index are captured by value, because steps() returns long before the timer
  // fires. The first step waits only for the event loop; the later ones leave the dialog 20 ms to
  // handle what was sent.
  QTimer::singleShot(from == 0 ? 0 : 20, [list, from]() {
    list[from]();
    steps(list, from + 1);
  });
}

// The field is cleared first, so the text replaces the shown value instead of joining it. An empty
// text leaves the field blank, which is how the tests enter nothing. The dialog stays selected for
// the calls that follow.
void retype(int dialog, int field, const std::string& text) {
  K::WDialogSelect(dialog);
  K::WDialogClearField(field);
  if (!text.empty()) {
    EXPECT_TRUE(T::type_into(dialog, field, text)) << field;
  }
}

// Reads from the dialog selected last, so WDialogSelect or retype has to come first. The string
// handed over must already have its length; the 100 blanks are the room for the answer and are
// trimmed afterwards.
std::string field_text(int field) {
  std::string t(100, ' ');
  K::WDialogGetString(field, t);
  return std::string(vx::rt::trim(t));
}

C::Cell_Type cell(float a, float b, float c, float al, float be, float ga) {
  C::Cell_Type x;
  C::Set_Cell_Metrics({a, b, c}, {al, be, ga}, x);
  return x;
}

// Turns a cell into one line of fixed width, with 5 decimals for lengths and 3 for angles. Cells
// can then be compared as text, and the trimmed line is also what the cell dialog shows in its
// fields.
std::string lengths(const C::Cell_Type& c) {
  return vx::rt::sformat("(3F11.5,3F10.3)", c.Lengths(1), c.Lengths(2), c.Lengths(3), c.Angles(1), c.Angles(2),
                         c.Angles(3));
}

// Reads the text through Qt's property system, so it works for any widget that has a "text"
// property. A missing part gives an empty string.
std::string status_part(int part) {
  auto* w = T::status_part(part);
  return w ? w->property("text").toString().toStdString() : std::string();
}

// Gives each dialog test the same start: one monoclinic cell, its group and a resolution range of
// 1 to 50. The main window has to be open because the dialogs write to its status bar.
class RecivueSettingsDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    I::MAIN_WINDOW();
    PT::D().Cells(1) = cell(5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f);
    PT::D().NCells = 1;
    S::Set_SpaceGroup("P 21/c", PT::D().SpG);
    PT::D().Dmin = 1.0f;
    PT::D().Dmax = 50.0f;
  }
  void TearDown() override { K::WindowClose(); }
};

TEST_F(RecivueSettingsDialogs, CellDialogShowsTheCellsAndTakesWhatIsTyped) {
  // An empty first or second text means that the field is left as the dialog filled it, not that
  // it is blanked. An empty cell2 means that cell 2 is not compared afterwards. A message of "*"
  // accepts any error text that speaks of a cell.
  struct Case {
    const char* name;
    int ncells_before;
    std::string first, second;
    int multiple;
    std::string cell1, cell2;  // expected lines of cells 1 and 2 afterwards
    int ncells_after;
    std::string message;  // the error box's text, blank for none
  };
  const C::Cell_Type old1 = PT::D().Cells(1);
  const std::string old = lengths(old1);
  const std::string cubic = lengths(cell(4, 4, 4, 90, 90, 90));
  // The refused cells have angles 30, 30 and 120, which no cell can have: 30 + 30 = 60 is less
  // than 120. "4 4 four" fails earlier, when the numbers are read. A refused cell 2 still counts,
  // and NCells becomes 2 with the old cell 1 in its place, while an unreadable one leaves NCells
  // at 1.
  const Case cases[] = {
      {"five numbers keep cell 1", 1, "4 4 4 90 90", "", 0, old, "", 1,
       "6 real numbers should be given for the cell parameters"},
      {"a refused cell puts the old one back", 1, "4 4 4 30 30 120", "", 0, old, "", 1, "*"},
      {"a new cell 1", 1, "4 4 4 90 90 90", "", 0, cubic, "", 1, ""},
      {"cell 2 with the box checked", 1, "", "4 4 4 90 90 90", 1, old, cubic, 2, ""},
      {"a refused cell 2 becomes the old cell 1", 1, "", "4 4 4 30 30 120", 1, old, old, 2, "*"},
      {"an unreadable cell 2 is skipped", 1, "", "4 4 four 90 90 90", 1, old, "", 1, ""},
      {"the box clear keeps the cells in use", 2, "", "", 0, old, cubic, 2, ""},
      {"no cell in use stays so", 0, "4 4 4 90 90 90", "", 0, cubic, "", 0, ""},
      {"80 letters", 1, std::string(80, 'x'), "", 0, old, "", 1,
       "6 real numbers should be given for the cell parameters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the list of message boxes, so the count below belongs to this case alone. The main
    // window is opened anew after it.
    T::reset();
    I::MAIN_WINDOW();
    PT::D().Cells(1) = old1;
    // A default cell when only one or none is in use. A value left in cell 2 by the case before
    // could otherwise hide a wrong result.
    PT::D().Cells(2) = c.ncells_before >= 2 ? cell(4, 4, 4, 90, 90, 90) : C::Cell_Type{};
    PT::D().NCells = c.ncells_before;
    when_shown([&]() {
      K::WDialogSelect(PL::Cell_Dialog);
      EXPECT_EQ(field_text(1042), vx::rt::trim(old));
      // The second field is filled only when two cells are in use; otherwise it must be blank.
      if (c.ncells_before >= 2) EXPECT_EQ(field_text(1043), vx::rt::trim(cubic));
      else EXPECT_EQ(field_text(1043), "");
      if (!c.first.empty()) retype(PL::Cell_Dialog, 1042, c.first);
      if (!c.second.empty()) retype(PL::Cell_Dialog, 1043, c.second);
      K::WDialogPutCheckBox(1044, c.multiple);
      // DIALOG_CELL below does not return until the dialog is closed, so the action has to end
      // with a button.
      T::click_button(PL::Cell_Dialog, K::IDOK);
    });
    // Starts at the value that is not expected, so the check after the call proves that the dialog
    // set it. The tests below do the same with their own results.
    bool cancelled = true;
    PL::DIALOG_CELL(cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(lengths(PT::D().Cells(1)), c.cell1);
    if (!c.cell2.empty()) {
      EXPECT_EQ(lengths(PT::D().Cells(2)), c.cell2);
    }
    EXPECT_EQ(PT::D().NCells, c.ncells_after);
    if (c.message.empty()) {
      EXPECT_TRUE(T::boxes().empty());
    } else {
      ASSERT_EQ(T::boxes().size(), 1u);
      EXPECT_EQ(T::last_box().title, "Error Message");
      // Searching for "ell" finds both "Cell" and "cell", so the check does not depend on the
      // wording of the library's message.
      if (c.message != "*") EXPECT_EQ(T::last_box().text, c.message);
      else EXPECT_NE(T::last_box().text.find("ell"), std::string::npos) << T::last_box().text;
    }
    // The status bar has to show cell 1 as it now stands, also after a refused or unreadable
    // input.
    EXPECT_EQ(status_part(2), I::Cell_Statusbar_Text(PT::D().Cells(1)));
    EXPECT_EQ(T::dialog_widget(PL::Cell_Dialog), nullptr) << "unloaded";
  }
}

TEST_F(RecivueSettingsDialogs, CancelledCellDialogStillRecomputesTheReciprocalCells) {
  // A value that no recomputation gives for this cell. If it is still there after the call, the
  // reciprocal cells were not computed again.
  PT::D().RecCell_Vec(1, 2, 1) = 99.0f;
  // Likewise for the status bar: the text must be written again although the cell did not change.
  K::WindowOutStatusBar(2, "stale");
  when_shown([]() {
    retype(PL::Cell_Dialog, 1042, "4 4 4 90 90 90");
    T::click_button(PL::Cell_Dialog, K::IDCANCEL);
  });
  bool cancelled = false;
  PL::DIALOG_CELL(cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(1), 5.0f);
  EXPECT_NE(PT::D().RecCell_Vec(1, 2, 1), 99.0f);
  EXPECT_EQ(status_part(2), I::Cell_Statusbar_Text(PT::D().Cells(1)));
}

TEST_F(RecivueSettingsDialogs, SpaceGroupDialogTakesSymbolsAndNumbersAndRestoresARefusedOne) {
  // A non-blank hm is handed to Set_SpaceGroup again and the two results are compared. So "14"
  // stands for whatever symbol the library gives to group number 14, and the table need not spell
  // it out.
  struct Case {
    const char* typed;
    const char* hm;  // the group's symbol as the library gives it; blank: the previous group kept whole
    bool message;
  } cases[] = {{"P 21/c", "P 21/c", false},
               {"14", "14", false},
               {"F m -3 m", "F m -3 m", false},
               {"X 99", "", true},
               {"QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", "", true},
               {"", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    T::reset();
    I::MAIN_WINDOW();
    S::Set_SpaceGroup("P b c a", PT::D().SpG);
    // A full copy taken before the dialog opens, as the group in use may be overwritten while the
    // typed symbol is tried.
    const S::Space_Group before = PT::D().SpG;
    when_shown([&]() {
      K::WDialogSelect(PL::Space_Group_Dialog);
      EXPECT_EQ(field_text(1039), vx::rt::trim(before.HM_Symbol.view()));
      retype(PL::Space_Group_Dialog, 1039, c.typed);
      T::click_button(PL::Space_Group_Dialog, K::IDOK);
    });
    bool cancelled = true;
    PL::DIALOG_SPACEGROUP(cancelled);
    EXPECT_FALSE(cancelled);
    const std::string hm(vx::rt::trim(PT::D().SpG.HM_Symbol.view()));
    if (*c.hm) {
      S::Space_Group expected;
      S::Set_SpaceGroup(c.hm, expected);
      EXPECT_EQ(hm, vx::rt::trim(expected.HM_Symbol.view()));
      EXPECT_EQ(PT::D().SpG.Multiplicity, expected.Multiplicity);
    } else {
      EXPECT_EQ(hm, vx::rt::trim(before.HM_Symbol.view()));
      // Stops here if the counts differ, because the loop below reads as many operators from the
      // group in use as the old one had.
      ASSERT_EQ(PT::D().SpG.Multiplicity, before.Multiplicity);
      // The symbol alone would not show a half-restored group, one with the old name and operators
      // from the refused input, so each operator is compared too.
      for (int i = 1; i <= before.Multiplicity; ++i)
        EXPECT_EQ(PT::D().SpG.Operator_Texts(i).trimmed(), before.Operator_Texts(i).trimmed()) << i;
    }
    EXPECT_EQ(T::boxes().size(), c.message ? 1u : 0u);
    if (c.message) {
      // The box must show the library's own error text, which still holds the message of the
      // attempt just made.
      EXPECT_EQ(T::last_box().text, std::string(vx::rt::trim(S::Symmetry_Error_Message.view())));
    }
    EXPECT_EQ(status_part(4), I::Spgr_Statusbar_Text(PT::D().SpG));
  }
}

TEST_F(RecivueSettingsDialogs, ResolutionDialogWidensTheBoxOnlyWhenDminDecreasesAndRefusesNoRange) {
  // The limits start at -3 and 3 with Dmin at 1. A Dmin of 0.5 is smaller, so the limits are set
  // to 1 / 0.5 = 2. A Dmin of 2 is larger and leaves the 3. The three refused inputs (zero,
  // negative, and 1.0 above a Dmax of 0.5) give a message, report a cancel and keep the old Dmin.
  struct Case {
    const char *dmin, *dmax;
    float lim;  // the X upper limit afterwards
    bool cancelled, message;
    float dmin_after;
  } cases[] = {{"0.5", "50", 2.0f, false, false, 0.5f},   {"2", "50", 3.0f, false, false, 2.0f},
               {"0", "50", 3.0f, true, true, 1.0f},       {"-1", "50", 3.0f, true, true, 1.0f},
               {"1.0", "0.5", 3.0f, true, true, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dmin) + " " + c.dmax);
    T::reset();
    I::MAIN_WINDOW();
    // Set again for each case, because an accepted case leaves its own Dmin behind and the rule
    // compares the new value with the old one.
    PT::D().Dmin = 1.0f;
    PT::D().Dmax = 50.0f;
    for (int i = 1; i <= 3; ++i) {
      PT::D().XYZ_Lim(i, 1) = -3.0f;
      PT::D().XYZ_Lim(i, 2) = 3.0f;
    }
    when_shown([&]() {
      retype(PL::Dmin_Dialog, 1040, c.dmin);
      retype(PL::Dmin_Dialog, 1065, c.dmax);
      T::click_button(PL::Dmin_Dialog, K::IDOK);
    });
    bool cancelled = false;
    PL::DIALOG_DMIN(cancelled);
    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_FLOAT_EQ(PT::D().Dmin, c.dmin_after);
    EXPECT_FLOAT_EQ(PT::D().XYZ_Lim(3, 2), c.lim);
    // A lower limit of another direction, so that one pair of checks covers both sides of the box.
    EXPECT_FLOAT_EQ(PT::D().XYZ_Lim(2, 1), -c.lim);
    EXPECT_EQ(T::boxes().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(T::last_box().text, "D_Min must be positive and smaller than D_Max");
    }
  }
}

TEST_F(RecivueSettingsDialogs, LimitsDialogReadsTheGridOrTheDefaults) {
  for (int i = 1; i <= 3; ++i) {
    PT::D().XYZ_Lim(i, 1) = -3.0f;
    PT::D().XYZ_Lim(i, 2) = 3.0f;
  }
  PT::D().Dmin = 0.5f;
  auto edit = [](int defaults) {
    when_shown([defaults]() {
      K::WDialogSelect(PL::Limits_Dialog);
      float v = 0;
      // The grid takes the column before the row: column 2, row 3 is the upper limit of the third
      // direction, XYZ_Lim(3, 2). It reads 3 in both runs, as the first run does not touch it.
      K::WGridGetCellReal(1063, 2, 3, v);
      EXPECT_FLOAT_EQ(v, 3.0f);
      K::WGridPutCellReal(1063, 1, 1, -1.5f);
      K::WGridPutCellString(1063, 2, 2, "");  // left empty: the limit kept
      K::WDialogPutCheckBox(1064, defaults);
      T::click_button(PL::Limits_Dialog, K::IDOK);
    });
    bool cancelled = true;
    PL::DIALOG_LIMITS_XYZ(cancelled);
    EXPECT_FALSE(cancelled);
  };
  edit(0);
  EXPECT_FLOAT_EQ(PT::D().XYZ_Lim(1, 1), -1.5f);
  EXPECT_FLOAT_EQ(PT::D().XYZ_Lim(2, 2), 3.0f);
  edit(1);
  // With Dmin at 0.5 the defaults are -2 and 2, that is 1 / 0.5 on either side. They replace the
  // -1.5 entered in the grid as well as the 3 kept from before.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(PT::D().XYZ_Lim(i, 1), -2.0f) << "the defaults override the grid";
    EXPECT_FLOAT_EQ(PT::D().XYZ_Lim(i, 2), 2.0f);
  }
}

TEST_F(RecivueSettingsDialogs, ZoneAxisGivesAPlaneOrTellsWhyNot) {
  PT::D().Cells(1) = cell(5, 5, 5, 90, 90, 90);
  // Status 0 means that a plane was found. -1 stands for input that is no axis (too few numbers,
  // all zeros, blank) and also for a cancelled dialog. 1 is given for 99 97 89, a readable axis
  // for which no plane is found.
  struct Case {
    const char* typed;
    int status;
  } cases[] = {{"0 0 1", 0}, {"1 1 0", 0}, {"0 0", -1}, {"0 0 0", -1}, {"", -1}, {"99 97 89", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    PT::V().View_Mode = 3;
    when_shown([&]() {
      retype(PL::Zone_Axis_Dialog, 1034, c.typed);
      T::click_button(PL::Zone_Axis_Dialog, K::IDOK);
    });
    // 9 is none of the three results, so a call that leaves the status alone fails.
    int status = 9;
    PL::VIEW_ZONE_AXIS(status);
    EXPECT_EQ(status, c.status);
    // Only a plane that was found switches to mode 4. Otherwise the view in use before the dialog
    // stays.
    EXPECT_EQ(PT::V().View_Mode, c.status == 0 ? 4 : 3);
    if (c.status == 0 && std::string(c.typed) == "0 0 1") {
      // A reflection hkl lies in the zone of 0 0 1 when h*0 + k*0 + l*1 = 0, so the third index of
      // both basis vectors must be 0.
      EXPECT_EQ(PT::D().Zone.First_Vector(3), 0);
      EXPECT_EQ(PT::D().Zone.Second_Vector(3), 0);
      const auto& u = PT::D().Zone.First_Vector;
      const auto& v = PT::D().Zone.Second_Vector;
      // The cross product's third component. With both third indices 0 it is the only one that can
      // differ from zero, so zero would mean parallel vectors that span no plane.
      EXPECT_NE(u(1) * v(2) - u(2) * v(1), 0) << "not parallel";
    }
  }
  when_shown([]() { T::click_button(PL::Zone_Axis_Dialog, K::IDCANCEL); });
  int status = 9;
  PL::VIEW_ZONE_AXIS(status);
  EXPECT_EQ(status, -1);
}

// ---- the resolution circles ----

QTableWidget* circles_grid() { return qobject_cast<QTableWidget*>(T::field_widget(PL::Res_Circles_Dialog, 1009)); }
// A click on a check-box cell, as the user gives it.
void click_cell(int column, int row, bool on) {
  // A cell not used so far has no item, and Qt reports a change only when the state differs. The
  // item is therefore made with the opposite state first, so that the next line is a real change.
  // The kit counts columns and rows from 1, column first; Qt counts from 0, row first.
  if (!circles_grid()->item(row - 1, column - 1)) K::WGridPutCellCheckBox(1009, column, row, on ? 0 : 1);
  circles_grid()->item(row - 1, column - 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  // Lets the events of the click run before the caller goes on.
  T::settle();
}
// A negative colour asks for a cell without a swatch; a missing item counts as one. Colours carry
// red in the lowest byte, so 0x0000ff is pure red, 0x00ff00 green and 0x30 a very dark red.
bool painted(int column, int row, int colour) {
  const QTableWidgetItem* it = circles_grid()->item(row - 1, column - 1);
  if (!it) return colour < 0;
  const QBrush b = it->background();
  if (colour < 0) return b.style() == Qt::NoBrush;
  return b.style() != Qt::NoBrush && b.color() == QColor(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
}

class RecivueCircles : public RecivueSettingsDialogs {
 protected:
  void SetUp() override {
    RecivueSettingsDialogs::SetUp();
    // The dialog follows clicks in its grid through these messages. TearDown turns them off again
    // so that the plain dialog tests do not receive them.
    K::WMessageEnable(K::FieldChanged, 1);
    // A d-spacing of -1 marks a place not in use. Every place gets a colour of its own, 0x10 times
    // its number, so a swatch or circle that ends up in the wrong place can be told by its colour.
    for (int p = 1; p <= P::Max_Res_Circles; ++p) PT::V().Res_Circle(p) = {0x000010 * p, -1.0f};
    PT::V().NRes_Circles = 3;
    // The three circles in use get d-spacings of 2, 3 and 4.
    for (int j = 1; j <= 3; ++j) PT::V().Res_Circle(j).D = 1.0f + static_cast<float>(j);
  }
  void TearDown() override {
    K::WMessageEnable(K::FieldChanged, 0);
    RecivueSettingsDialogs::TearDown();
  }
};

TEST_F(RecivueCircles, ShownCirclesComeBackUnchangedOnOK) {
  when_shown([]() {
    K::WDialogSelect(PL::Res_Circles_Dialog);
    for (int j = 1; j <= 3; ++j) {
      int s = 0;
      K::WGridGetCheckBox(1009, 2, j, s);
      EXPECT_EQ(s, 1);
      EXPECT_TRUE(painted(4, j, 0x10 * j));
    }
    EXPECT_TRUE(painted(4, 4, -1));
    std::string n(4, ' ');
    // The grid holds ten positions in two halves: 1 to 5 in columns 1 to 5, and 6 to 10 in columns
    // 6 to 10. Column 6, row 5 therefore shows the number 10, and position 7 is found in the right
    // half at row 2.
    K::WGridGetCellString(1009, 6, 5, n);
    EXPECT_EQ(n.substr(0, 2), "10");
    T::click_button(PL::Res_Circles_Dialog, K::IDOK);
  });
  PL::DIALOG_RESOLUTION_CIRCLES();
  ASSERT_EQ(PT::V().NRes_Circles, 3);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(PT::V().Res_Circle(j).D, 1.0f + static_cast<float>(j));
    EXPECT_EQ(PT::V().Res_Circle(j).Colour, 0x10 * j);
  }
  EXPECT_FLOAT_EQ(PT::D().Dmin, 1.0f);
}

TEST_F(RecivueCircles, OKTakesCheckedPositionsLeftThenRightAndDropsEmptyOnes) {
  // What a click causes is checked at the start of the next step, once the dialog has handled it.
  // In each half the columns are number, check box, d-spacing, swatch and colour button, so the
  // button of position 8 is column 10, row 3.
  steps({[]() {
           K::WDialogSelect(PL::Res_Circles_Dialog);
           click_cell(2, 3, false);  // position 3 off: its swatch back to the grid's own
         },
         []() {
           EXPECT_TRUE(painted(4, 3, -1));
           click_cell(2, 3, true);
         },
         []() {
           EXPECT_TRUE(painted(4, 3, 0x30)) << "on again: the working colour";
           K::WGridPutCellString(1009, 3, 3, "");  // position 3 without a d-spacing: dropped
           click_cell(7, 2, true);                  // position 7
         },
         []() {
           K::WGridPutCellReal(1009, 8, 2, 0.8f);
           // A colour chosen for position 8, which stays unchecked.
           T::answer({T::Answer_Kind::Colour, 1, {}, 1, 0x0000ff});
           click_cell(10, 3, true);
         },
         []() {
           EXPECT_TRUE(painted(9, 3, 0x0000ff));
           int pressed = 1;
           // Starts at 1 so that the 0 has to come from the grid.
           K::WGridGetCheckBox(1009, 10, 3, pressed);
           EXPECT_EQ(pressed, 0) << "the colour button springs back";
           T::answer({T::Answer_Kind::Colour, 1, {}, 1, 0x00ff00});
           click_cell(10, 2, true);
         },
         []() {
           T::answer({T::Answer_Kind::Colour, 0, {}, 1, 0});  // a cancelled chooser keeps position 1's colour
           click_cell(5, 1, true);
         },
         []() {
           EXPECT_TRUE(painted(4, 1, 0x10));
           T::click_button(PL::Res_Circles_Dialog, K::IDOK);
         }});
  PL::DIALOG_RESOLUTION_CIRCLES();
  // Positions 1, 2, 3 and 7 are checked at the end, but 3 has no d-spacing. The rest close up: 1
  // and 2 keep their places and position 7 becomes circle 3, with its 0.8 and the green chosen for
  // it. Position 8 has a colour but no check mark and is left out.
  ASSERT_EQ(PT::V().NRes_Circles, 3);
  EXPECT_FLOAT_EQ(PT::V().Res_Circle(1).D, 2.0f);
  EXPECT_EQ(PT::V().Res_Circle(1).Colour, 0x10);
  EXPECT_FLOAT_EQ(PT::V().Res_Circle(2).D, 3.0f);
  EXPECT_FLOAT_EQ(PT::V().Res_Circle(3).D, 0.8f);
  EXPECT_EQ(PT::V().Res_Circle(3).Colour, 0x00ff00);
  // All three queued colours were used, so each of the three clicks on a colour button opened a
  // chooser.
  EXPECT_EQ(T::unanswered(), 0);
}

TEST_F(RecivueCircles, CancelAndABadDminChangeNothing) {
  // 0.5 would be accepted but is cancelled. 0 is not positive and 60 lies above the Dmax of 50, so
  // both are refused on OK with one box. The unchecked circle 1 must come back in all three cases.
  for (const char* d : {"0.5", "0", "60"}) {
    SCOPED_TRACE(d);
    const bool cancel = std::string(d) == "0.5";
    when_shown([=]() {
      retype(PL::Res_Circles_Dialog, 1005, d);
      click_cell(2, 1, false);
      T::click_button(PL::Res_Circles_Dialog, cancel ? K::IDCANCEL : K::IDOK);
    });
    PL::DIALOG_RESOLUTION_CIRCLES();
    EXPECT_FLOAT_EQ(PT::D().Dmin, 1.0f);
    EXPECT_EQ(PT::V().NRes_Circles, 3);
    EXPECT_EQ(T::boxes().size(), cancel ? 0u : 1u);
    T::reset();
    I::MAIN_WINDOW();
    // Turned on again for the next round after the reset and the new main window, as in SetUp.
    K::WMessageEnable(K::FieldChanged, 1);
  }
}

}  // namespace
