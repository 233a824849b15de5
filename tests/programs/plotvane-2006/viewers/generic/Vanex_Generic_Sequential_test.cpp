// The engine's sequential-results file read through dialog 175: the quantities it offers, the curves the ticks give
// against the values the fixtures' script read, the rules of the x and y grids, Reload after Cancel, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QTableWidget>

#include "programs/plotvane-2006/viewers/generic/vanex_generic_test_support.hpp"

namespace {

using namespace vanex_generic_test;
using Step = std::function<void()>;

// The kit's widget for a field may be the table itself or a frame around it, so both are tried.
// The result is null when the field has no widget, and tick and cell_enabled use it unchecked, so
// they may run only while the dialog is open.
QTableWidget* grid(int field) {
  QWidget* w = K::test::field_widget(G::Dialog_Sequential, field);
  if (auto* t = qobject_cast<QTableWidget*>(w)) return t;
  return w ? w->findChild<QTableWidget*>() : nullptr;
}
// The user clicks a tick box of a grid.
void toggle(int field, int column, int row) {
  QTableWidget* g = grid(field);
  ASSERT_NE(g, nullptr);
  // Callers count columns and rows from 1 as the kit does, Qt from 0: toggle(field, 3, 4) reaches
  // item(3, 2). Setting the check state makes the table emit itemChanged.
  QTableWidgetItem* it = g->item(row - 1, column - 1);
  ASSERT_NE(it, nullptr);
  it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
// A missing item also gives 0, so an expected 0 does not prove that the row exists; an expected 1
// does.
int tick(int field, int column, int row) {
  QTableWidgetItem* it = grid(field)->item(row - 1, column - 1);
  return it && it->checkState() == Qt::Checked ? 1 : 0;
}
bool cell_enabled(int field, int column, int row) {
  QTableWidgetItem* it = grid(field)->item(row - 1, column - 1);
  return it && (it->flags() & Qt::ItemIsEnabled);
}
// Casting to QAbstractButton serves the push buttons and the histogram radio button alike.
// QAbstractButton::click does nothing on a disabled button, so a step that counts on it fails
// later, not here.
void click(int field) {
  auto* b = qobject_cast<QAbstractButton*>(K::test::field_widget(G::Dialog_Sequential, field));
  ASSERT_NE(b, nullptr);
  b->click();
}

// Runs the reader's dialog from a script: a test fills the queue, then calls read, which returns
// after the dialog has closed. The steps run inside that call, through the idle hook.
class GenericSequential : public ::testing::Test {
 protected:
  Scratch s;
  std::deque<Step> steps;
  // Counts the waits that found no step left. A 0 after a read shows that the script itself closed
  // the dialog.
  int leftover_cancels = 0;
  void SetUp() override {
    // This must come before the hook is set, because fresh() clears Dialog_Idle.
    fresh();
    // One user step per wait of the dialog; with none left the user cancels.
    G::Dialog_Idle() = [this] {
      K::test::settle();
      // Without this way out, a dialog still open after the last step would wait forever. The
      // cancel makes the read return 1, so a test that expects 0 fails instead of hanging.
      if (steps.empty()) {
        ++leftover_cancels;
        click(K::IDCANCEL);
        return;
      }
      // The step is copied and popped before it runs: the reference from front() dies with the
      // pop, and a wait met inside the step already finds the next one at the front.
      Step st = steps.front();
      steps.pop_front();
      st();
    };
  }
  // The hook holds this fixture's address, so it must go before the fixture does.
  void TearDown() override { G::Dialog_Idle() = nullptr; }
  int read(const std::string& path, bool anew = true) {
    // A start value of -1 is neither success (0) nor refusal or cancel (1), so a status left unset
    // fails either expectation.
    int status = -1;
    G::Read_Sequential_Results_File(path, anew, status);
    return status;
  }
};

// Compares stored curve c with one expected quantity, both counted from 1. The expected doubles
// are narrowed to float and compared exactly. With quantity 5 and x_quantity 2, x comes from
// row[1].first, y from row[4].first and z, the standard deviation, from row[4].second.
void expect_curve(int c, int quantity, const Expected_Series& e, int x_quantity = 1) {
  const auto& st = G::Generic_Graph_Store();
  ASSERT_EQ(st.n_points(c), static_cast<int>(e.values.size()));
  EXPECT_EQ(st.key_text(c).trimmed(), e.names[static_cast<size_t>(quantity - 1)]);
  for (int b = 1; b <= st.n_points(c); ++b) {
    const auto& row = e.values[static_cast<size_t>(b - 1)];
    EXPECT_EQ(st.x_values(b, c), static_cast<float>(row[static_cast<size_t>(x_quantity - 1)].first)) << b;
    EXPECT_EQ(st.y_values(b, c), static_cast<float>(row[static_cast<size_t>(quantity - 1)].first)) << b;
    EXPECT_EQ(st.z_values(b, c), static_cast<float>(row[static_cast<size_t>(quantity - 1)].second)) << b;
  }
}

TEST_F(GenericSequential, ThreeBlocksOfferSevenQuantitiesAndTwoTicksGiveTwoCurves) {
  const Expected_Series e = expected_seq("three_blocks.seq");
  ASSERT_EQ(e.names.size(), 7u);
  // Column 1 of the y grid makes a curve of the row and column 3 gives it error bars. Rows 4 and 7
  // become curves 1 and 2, in row order.
  steps = {[] {
             toggle(G::Grid_Y_Axis, 1, 4);
             toggle(G::Grid_Y_Axis, 3, 4);
           },
           [] { toggle(G::Grid_Y_Axis, 1, 7); }, [] { click(K::IDOK); }};
  ASSERT_EQ(read(fixture("three_blocks.seq")), 0) << last_box_text();
  EXPECT_EQ(leftover_cancels, 0);
  const auto& q = G::Sequential_Selection();
  ASSERT_EQ(q.n_names, 7);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(q.parameter_names(n).trimmed(), e.names[static_cast<size_t>(n - 1)]);
  // The phase quantity loses its colon, the parameter keeps it.
  EXPECT_EQ(q.parameter_names(3).trimmed(), "R_Bragg(%)");
  EXPECT_EQ(q.parameter_names(7).trimmed(), "Cell_A:ph1");
  const auto& st = G::Generic_Graph_Store();
  EXPECT_EQ(st.plot_kind.trimmed(), "polyl");
  EXPECT_EQ(st.graph_title.trimmed(), "run1");
  ASSERT_EQ(st.n_curves, 2);
  expect_curve(1, 4, e);
  expect_curve(2, 7, e);
  EXPECT_TRUE(st.error_bars(1));
  // Error bars were ticked on row 4 alone, so curve 2 must have none; markers and key were left
  // unticked.
  EXPECT_FALSE(st.error_bars(2) || st.markers(1) || st.show_key(1));
}

TEST_F(GenericSequential, TheEnginesSeriesGivesItsCellsAgainstTheTemperatures) {
  const Expected_Series e = expected_seq("nacl_series.seq");
  ASSERT_EQ(e.names.size(), 16u);
  // Column 5 is the key column, checked through show_key(1) at the end.
  steps = {[] { toggle(G::Grid_Y_Axis, 1, 16); }, [] { toggle(G::Grid_Y_Axis, 5, 16); }, [] { click(K::IDOK); }};
  ASSERT_EQ(read(fixture("nacl_series.seq")), 0) << last_box_text();
  for (int n = 1; n <= 16; ++n)
    EXPECT_EQ(G::Sequential_Selection().parameter_names(n).trimmed(), e.names[static_cast<size_t>(n - 1)]);
  ASSERT_EQ(G::Generic_Graph_Store().n_curves, 1);
  expect_curve(1, 16, e);
  // 300.5 is exact in binary and can be compared with ==. 5.6502 is not, so it gets a tolerance of
  // 1e-6, about two float steps at that size.
  EXPECT_EQ(G::Generic_Graph_Store().x_values(3, 1), 300.5f);
  EXPECT_NEAR(G::Generic_Graph_Store().y_values(3, 1), 5.6502f, 1e-6f);
  EXPECT_TRUE(G::Generic_Graph_Store().show_key(1));
}

TEST_F(GenericSequential, SecondPhaseLinesAreNeitherNamedNorPlotted) {
  const Expected_Series e = expected_seq("two_phases.seq");
  steps = {[] { toggle(G::Grid_Y_Axis, 1, 6); }, [] { click(K::IDOK); }};
  ASSERT_EQ(read(fixture("two_phases.seq")), 0) << last_box_text();
  // A second-phase line taken for a quantity would raise this count, and could move row 6 away
  // from the expected quantity 6.
  EXPECT_EQ(G::Sequential_Selection().n_names, 7);
  expect_curve(1, 6, e);
}

TEST_F(GenericSequential, ASecondXTickUnticksTheFirstAndBlockStartsInAnyCase) {
  std::string text;
  {
    std::ifstream in(fixture("three_blocks.seq"));
    std::string line;
    int k = 0;
    while (std::getline(in, line)) {
      // The second block start becomes a shortened word behind three blanks, the others keep their
      // length in mixed case. substr(14) drops the 14 letters of NEW_REFINEMENT and keeps the rest
      // of the line. A start that was not recognised would bring n_blocks below 3.
      if (line.rfind("NEW_REFINEMENT", 0) == 0) line = (++k == 2 ? "   New_Ref" : "nEw_rEfInEmEnT") + line.substr(14);
      text += line + "\n";
    }
  }
  const Expected_Series e = expected_seq("three_blocks.seq");
  steps = {[] { toggle(G::Grid_X_Axis, 1, 2); },
           [] {
             EXPECT_EQ(tick(G::Grid_X_Axis, 1, 1), 0);
             EXPECT_EQ(tick(G::Grid_X_Axis, 1, 2), 1);
             toggle(G::Grid_Y_Axis, 1, 5);
           },
           [] { click(K::IDOK); }};
  ASSERT_EQ(read(s.put("mixed.seq", text)), 0) << last_box_text();
  EXPECT_EQ(G::Sequential_Selection().n_blocks, 3);
  expect_curve(1, 5, e, 2);
}

TEST_F(GenericSequential, TheFortyFirstCurveIsRefused) {
  std::string text;
  // Five quantities come before the parameters (PARVAL, chi-square and three of the phase), so
  // parameter Pk stands in row 5 + k. With 40 parameters there are 45 rows, and row 41 is a real
  // one.
  for (int b = 1; b <= 2; ++b) {
    text += "NEW_REFINEMENT  many\nNUMPAR 40\nN_PATT 1\nNPHASE 1\nPARVAL 1 " + std::to_string(100 * b) + " 0\n";
    text += "GLOBAL_CHI_2 1.5\n  1 R_Bragg(%): 1 0.1\n  1 Volume: 2 0.2\n  1 Fraction: 3 0.3\n";
    for (int k = 1; k <= 40; ++k) text += "  " + std::to_string(k) + " P" + std::to_string(k) + " " + std::to_string(k) + " 0.5\n";
  }
  for (int r = 1; r <= 41; ++r) steps.push_back([r] { toggle(G::Grid_Y_Axis, 1, r); });
  steps.push_back([] {
    EXPECT_EQ(tick(G::Grid_Y_Axis, 1, 41), 0);
    EXPECT_EQ(tick(G::Grid_Y_Axis, 1, 40), 1);
    click(K::IDOK);
  });
  answer_boxes(4);
  ASSERT_EQ(read(s.put("many.seq", text)), 0) << last_box_text();
  // The first box is the one raised by the 41st tick, which the last step finds taken back.
  ASSERT_FALSE(K::test::boxes().empty());
  EXPECT_EQ(K::test::boxes().front().text, G::Msg_Maximum_Curves);
  EXPECT_EQ(K::test::boxes().front().title, "Information Message");
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 40);
  // Curve 40 comes from row 40, which is P35, and its value in both blocks is 35.
  EXPECT_EQ(G::Generic_Graph_Store().y_values(2, 40), 35.0f);
}

TEST_F(GenericSequential, HistogramLeavesErrorBarsAndMarkersUnread) {
  // The ticks are set before the switch to histogram, so the check at the end shows that set ticks
  // are ignored, not merely that they cannot be made.
  steps = {[] {
             toggle(G::Grid_Y_Axis, 1, 4);
             toggle(G::Grid_Y_Axis, 3, 4);
             toggle(G::Grid_Y_Axis, 4, 4);
           },
           [] { click(G::Radio_Histogram); },
           [] {
             EXPECT_FALSE(cell_enabled(G::Grid_Y_Axis, 3, 4));
             EXPECT_FALSE(cell_enabled(G::Grid_Y_Axis, 4, 4));
             EXPECT_TRUE(cell_enabled(G::Grid_Y_Axis, 5, 4));
             click(K::IDOK);
           }};
  ASSERT_EQ(read(fixture("three_blocks.seq")), 0) << last_box_text();
  const auto& st = G::Generic_Graph_Store();
  EXPECT_EQ(st.plot_kind.trimmed(), "histo");
  EXPECT_FALSE(st.error_bars(1) || st.markers(1));
}

TEST_F(GenericSequential, ReloadAfterCancelReopensWithTheKeptTicksAndNoXTickIsRefused) {
  // The x tick on row 1 stands when the dialog opens, so this toggle removes it. The cancel must
  // keep both changes for the reload.
  steps = {[] { toggle(G::Grid_Y_Axis, 1, 3); }, [] { toggle(G::Grid_X_Axis, 1, 1); }, [] { click(K::IDCANCEL); }};
  ASSERT_EQ(read(fixture("three_blocks.seq")), 1);
  // Cancel and refusal both return 1; the absence of a box tells them apart.
  EXPECT_TRUE(K::test::boxes().empty());
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 0);
  // The file is not read again: a changed file changes nothing.
  Vanex_Test_Access::values<G::Generic_Graph_Store_Record>().file_lines(1) = "damaged";
  steps = {[] {
             EXPECT_EQ(tick(G::Grid_X_Axis, 1, 1), 0);
             EXPECT_EQ(tick(G::Grid_Y_Axis, 1, 3), 1);
             click(K::IDOK);
           },
           [] {
             // No x quantity: the dialog says so and stays.
             EXPECT_EQ(last_box_text(), G::Msg_No_X_Quantity);
             toggle(G::Grid_X_Axis, 1, 2);
           },
           [] { click(K::IDOK); }};
  ASSERT_EQ(read("", false), 0) << last_box_text();
  const Expected_Series e = expected_seq("three_blocks.seq");
  expect_curve(1, 3, e, 2);
}

TEST_F(GenericSequential, BadFilesAreRefusedWithTheirMessages) {
  std::string good;
  {
    std::ifstream in(fixture("three_blocks.seq"));
    std::stringstream t;
    t << in.rdbuf();
    good = t.str();
  }
  // Replaces one occurrence, counted from 0, and leaves the others: nth = 1 on "NUMPAR    2"
  // changes the second block alone, hence the block number 2 in the expected message. The text
  // must occur, since replace throws on a position of npos.
  auto replaced = [&](const std::string& from, const std::string& to, size_t nth = 0) {
    std::string t = good;
    size_t at = 0;
    for (size_t k = 0; k <= nth; ++k) at = t.find(from, k == 0 ? 0 : at + 1);
    return t.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"cut short", "", std::string(G::Msg_Short_Block) + "3"},
      {"no line", "", G::Msg_No_Lines},
      {"no block", "NUMPAR 2\n", G::Msg_No_Blocks},
      {"no NUMPAR", replaced("NUMPAR", "NUMBER"), G::Msg_Parameters_Number},
      {"no N_PATT", replaced("N_PATT", "N_PAT_"), G::Msg_Patterns_Number},
      {"no NPHASE", replaced("NPHASE", "NPHASX"), G::Msg_Phases_Number},
      {"a phase line of five words", replaced("R_Bragg(%):", "R_Bragg(%): 7"), G::Msg_Phase_Parameters},
      {"a parameter line of five words", replaced("Scale_ph1_pat1", "Scale ph1 x"), G::Msg_Plot_Parameters},
      {"a later block of another NUMPAR", replaced("NUMPAR    2", "NUMPAR    1", 1), std::string(G::Msg_Short_Block) + "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset drops the boxes of the case before, so the single box counted below belongs to
    // this one. The OKs are queued after it.
    K::test::reset();
    answer_boxes();
    // This case is known by its name and reads a fixture; its empty text is not used.
    const std::string path = std::string(c.what) == "cut short" ? fixture("cut_short.seq") : s.put("bad.seq", c.text);
    EXPECT_EQ(read(path), 1);
    ASSERT_EQ(K::test::boxes().size(), 1u);
    EXPECT_EQ(K::test::last_box().text, c.message);
    EXPECT_EQ(G::Generic_Graph_Store().n_curves, 0);
  }
  // A value word that is not a number gives 0.
  steps = {[] { toggle(G::Grid_Y_Axis, 1, 6); }, [] { click(K::IDOK); }};
  K::test::reset();
  ASSERT_EQ(read(s.put("nan.seq", replaced("1Scale_ph1_pat1      1.", "1Scale_ph1_pat1      x."))), 0);
  EXPECT_EQ(G::Generic_Graph_Store().y_values(1, 1), 0.0f);
}

}  // namespace
