// The time-of-flight fitting dialog through the kit's seam: its opening rules (the estimate after a fresh search,
// the background flags, the Alpha and Beta defaults), the buttons, accepting into the job and the vector with the
// names, the constant's floor, a global row without numbers keeping the dialog open, the resolution-file load.
#include <gtest/gtest.h>

#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "vanex_files_test_support.hpp"
#include "window/vanex_tof_dialog.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_files_test;
namespace T = vx::kit::test;
namespace D = vanex_tof_dialog;
namespace F = vanex_fit_setup;

// A job of np peaks over 10000..20000 us with a background-point list of nb points (nb > 2 sets the range).
void job_with(int np, int nb) {
  // The resets come first because the tests share one global store, and a job left by an earlier
  // test would otherwise show through. The values below are then laid over a cleared job and an
  // empty Fit_Vector.
  fresh_window();
  F::Reset_Fit_Job();
  Vanex_Test_Access::fit_setup().Fit_Vector = {};
  // With the marker off, opening the dialog leaves the Sig terms, sigma shifts and constant given
  // here; a test that wants the estimate sets it afterwards.
  Vanex_Test_Access::shared().Fresh_Peaks = false;
  Vanex_Test_Access::fit_setup().Job.x_ini = 10000.0f;
  Vanex_Test_Access::fit_setup().Job.y_ini = 5.0f;
  Vanex_Test_Access::fit_setup().Job.x_fin = 20000.0f;
  Vanex_Test_Access::fit_setup().Job.y_fin = 9.0f;
  Vanex_Test_Access::fit_setup().Job.n_cycles = 25;
  Vanex_Test_Access::fit_setup().Job.d2tof = 7000.0f;
  const float glb[6] = {0.5f, 0.05f, 0.3f, 2.0f, 1.5f, 0.1f};
  for (int i = 1; i <= 6; ++i) {
    Vanex_Test_Access::fit_setup().Job.glb(i) = glb[i - 1];
    // Odd terms are free and even ones fixed, giving 1, 0, 1, 0, 1, 0. The alternation shows up a
    // flag read from a neighbouring term.
    Vanex_Test_Access::fit_setup().Job.glb_flag(i) = i % 2;
  }
  Vanex_Test_Access::shared().Peak_List.n = np;
  for (int k = 1; k <= np; ++k) {
    // Peaks stand at 13000, 14000 and 15000 us with backgrounds 11, 12 and 13, so a value found
    // later tells which peak it came from.
    Vanex_Test_Access::shared().Peak_List.pos(k) = 12000.0f + 1000.0f * static_cast<float>(k);
    Vanex_Test_Access::shared().Peak_List.background(k) = 10.0f + static_cast<float>(k);
    F::Fit_Peak& p = Vanex_Test_Access::fit_setup().Job.peaks(k);
    p.pos = W::State().Peak_List.pos(k);
    p.intensity = 1000.0f * static_cast<float>(k);
    p.shift_sigma = 20.0f * static_cast<float>(k);
    p.shift_alpha = 0.01f * static_cast<float>(k);
    p.shift_beta = 0.02f * static_cast<float>(k);
    p.shift_eta = 0.03f * static_cast<float>(k);
    // The order is position, intensity, sigma, alpha, beta, eta. Alpha and eta start fixed, so a
    // test can free one of them and see the change.
    p.flag = {1, 1, 1, 0, 1, 0};
  }
  Vanex_Test_Access::shared().Background_Points.n = nb;
  for (int j = 1; j <= nb; ++j) {
    // The points are spread evenly with both ends included: nb = 3 gives 10000, 15000 and 20000.
    // The divisor is nb - 1, so nb must not be 1; with nb = 0 the loop does not run.
    Vanex_Test_Access::shared().Background_Points.x(j) = 10000.0f + 10000.0f * static_cast<float>(j - 1) / static_cast<float>(nb - 1);
    Vanex_Test_Access::shared().Background_Points.y(j) = 5.0f + static_cast<float>(j);
    // Starting from 0 lets a test see that a flag found as 1 was set by the dialog's opening and
    // not by this set-up.
    Vanex_Test_Access::fit_setup().Job.bkg_flag(j) = 0;
  }
}

int run_dialog(std::function<void()> act) {
  // The action has to be registered before the call below, which returns only once the dialog is
  // left. An empty act is for openings expected to be refused, where no dialog would be there to
  // run it.
  if (act) when_shown(D::Dialog_TOF_Fit, std::move(act));
  // 99 is neither of the results the tests expect, 0 after an accepted OK and -1 after Cancel or a
  // refused opening, so a status left unset is noticed.
  int status = 99;
  D::TOF_Fitting_Dialog(status);
  return status;
}

void click(int button) { T::click_button(D::Dialog_TOF_Fit, button); }
// Called from inside a running action, this queues a further one. Tests use it to look at the
// dialog after it has dealt with a click, or to act again when OK has not closed it.
void later(std::function<void()> act) { when_shown(D::Dialog_TOF_Fit, std::move(act)); }

float cell(int grid, int column, int row) { return grid_real(D::Dialog_TOF_Fit, grid, column, row); }
int box(int grid, int column, int row) { return grid_box(D::Dialog_TOF_Fit, grid, column, row); }
void put(int grid, int column, int row, const std::string& text) { grid_put(D::Dialog_TOF_Fit, grid, column, row, text); }
float field_d2tof() {
  // WDialogGetReal names only the field, so the dialog must be selected first. The -1.0 below
  // stands out if the read delivers nothing.
  K::WDialogSelect(D::Dialog_TOF_Fit);
  float v = -1.0f;
  K::WDialogGetReal(D::Field_D2tof, v);
  return v;
}
QTableWidget* grid_widget(int grid) { return qobject_cast<QTableWidget*>(T::field_widget(D::Dialog_TOF_Fit, grid)); }

TEST(VanexTofDialog, PreconditionsOpenNoDialog) {
  // Each refusal is tried with the other condition met: here two peaks but no background points,
  // next three points but no peaks.
  job_with(2, 0);
  EXPECT_EQ(run_dialog(nullptr), -1);
  EXPECT_EQ(T::last_box().text, "ERROR: The background line is not yet selected!");
  job_with(0, 3);
  // job_with sets only the length of Peak_List, so the job's own count is cleared here as well.
  Vanex_Test_Access::fit_setup().Job.n_peak = 0;
  EXPECT_EQ(run_dialog(nullptr), -1);
  EXPECT_EQ(T::last_box().text, "ERROR: No peak has been selected!");
  EXPECT_EQ(T::dialog_widget(D::Dialog_TOF_Fit), nullptr);
}

// Two peaks of estimated FWHM 20 and 40 found by a fresh search over 10000..20000: Sig-1 = h^2 60 / 2 with
// h = 1 / 2.35482, flagged; every sigma shift 0.0 and fixed; the constant 5000.0 in the job while the field shows
// the previous value; the marker cleared. A second opening without a search keeps what the first left.
TEST(VanexTofDialog, FreshSearchEstimatesSigma1Once) {
  job_with(2, 3);
  Vanex_Test_Access::shared().Fresh_Peaks = true;
  // Peak 7 lies beyond the two listed peaks. Giving it a shift and a flag shows that the clearing
  // at opening reaches past the end of the list.
  Vanex_Test_Access::fit_setup().Job.peaks(7).shift_sigma = 3.0f;
  Vanex_Test_Access::fit_setup().Job.peaks(7).flag(3) = 1;
  const float sig1 = 60.0f / 2.0f / (2.35482f * 2.35482f);
  float shown = 0.0f, sig1_cell = 0.0f;
  int sig1_flag = -1, sigma_flag = -1;
  EXPECT_EQ(run_dialog([&] {
              shown = field_d2tof();
              // In the global grid term i has its value in column 2i - 1 and its flag in column
              // 2i, so Sig-1, term 4, is in columns 7 and 8.
              sig1_cell = cell(D::Grid_Global, 7, 1);
              sig1_flag = box(D::Grid_Global, 8, 1);
              sigma_flag = box(D::Grid_Peaks, 7, 2);
              click(K::IDCANCEL);
            }),
            -1);
  EXPECT_FLOAT_EQ(shown, 7000.0f);
  EXPECT_NEAR(sig1, 5.41f, 0.005f);
  EXPECT_NEAR(sig1_cell, sig1, 1.0e-4f);
  // The dialog was left by Cancel, yet the job holds the estimate: it is written at opening, not
  // at OK.
  EXPECT_NEAR(F::State().Job.glb(4), sig1, 1.0e-4f);
  EXPECT_EQ(sig1_flag, 1);
  EXPECT_EQ(F::State().Job.glb_flag(4), 1);
  EXPECT_EQ(sigma_flag, 0);
  EXPECT_FLOAT_EQ(F::State().Job.d2tof, 5000.0f);
  EXPECT_FALSE(W::State().Fresh_Peaks);
  for (int j : {1, 2, 7, 300}) {
    EXPECT_EQ(F::State().Job.peaks(j).shift_sigma, 0.0f) << j;
    EXPECT_EQ(F::State().Job.peaks(j).flag(3), 0) << j;
  }

  // Second opening: no new search. Edit Sig-1 and a sigma shift, accept; the field still says 7000.
  Vanex_Test_Access::shared().Peak_List.n = 2;
  EXPECT_EQ(run_dialog([&] {
              shown = field_d2tof();
              put(D::Grid_Global, 7, 1, "8.5");
              // In the peak grid column 1 is the use box, and each quantity then takes a value
              // column followed by its flag column. Column 6 is the sigma shift and column 7 its
              // flag.
              put(D::Grid_Peaks, 6, 1, "4.0");
              click(K::IDOK);
            }),
            0);
  EXPECT_FLOAT_EQ(shown, 5000.0f) << "the job's constant is shown at the next opening";
  EXPECT_FLOAT_EQ(F::State().Job.d2tof, 5000.0f);
  // A third opening reads back what OK stored. With the search marker already cleared, the 8.5 and
  // 4.0 typed before must not be replaced by a new estimate.
  EXPECT_EQ(run_dialog([&] {
              sig1_cell = cell(D::Grid_Global, 7, 1);
              shown = cell(D::Grid_Peaks, 6, 1);
              click(K::IDCANCEL);
            }),
            -1);
  EXPECT_FLOAT_EQ(sig1_cell, 8.5f);
  EXPECT_FLOAT_EQ(shown, 4.0f);
}

// Whatever the job held, the background flags open checked; Alpha and Beta below 1.0e-4 open as 0.7 and 0.3, larger
// values as they are.
TEST(VanexTofDialog, OpeningDefaults) {
  struct Case {
    float alpha, beta, shown_alpha, shown_beta;
  };
  // The last two rows bracket the limit: 9.0e-5 is replaced by the default, while exactly 1.0e-4
  // is kept, so the comparison is a strict "less than".
  for (const Case& c : std::vector<Case>{{0.0f, 0.05f, 0.7f, 0.05f},
                                         {0.5f, 0.0f, 0.5f, 0.3f},
                                         {9.0e-5f, 9.0e-5f, 0.7f, 0.3f},
                                         {1.0e-4f, 2.0f, 1.0e-4f, 2.0f}}) {
    SCOPED_TRACE(c.alpha);
    job_with(3, 4);
    Vanex_Test_Access::fit_setup().Job.glb(1) = c.alpha;
    Vanex_Test_Access::fit_setup().Job.glb(2) = c.beta;
    std::vector<int> flags;
    float a = 0.0f, b = 0.0f;
    int rows = 0;
    std::vector<bool> editable;
    EXPECT_EQ(run_dialog([&] {
                for (int j = 1; j <= 4; ++j) flags.push_back(box(D::Grid_Background, 3, j));
                a = cell(D::Grid_Global, 1, 1);
                b = cell(D::Grid_Global, 3, 1);
                QTableWidget* g = grid_widget(D::Grid_Peaks);
                rows = g->rowCount();
                // Qt counts rows and columns from 0, so item(3, ...) is the fourth row, the first
                // one after the three peaks. The grid still has that row because it shows five
                // here.
                for (int c2 = 1; c2 <= 13; ++c2) editable.push_back((g->item(3, c2 - 1)->flags() & Qt::ItemIsEditable) != 0);
                click(K::IDCANCEL);
              }),
              -1);
    for (int f : flags) EXPECT_EQ(f, 1);
    // Flag 300 is far past the four points, so the opening sets the flags beyond the current list
    // too.
    EXPECT_EQ(F::State().Job.bkg_flag(300), 1);
    EXPECT_FLOAT_EQ(a, c.shown_alpha);
    EXPECT_FLOAT_EQ(b, c.shown_beta);
    // The replaced values reach the job itself and stay there after Cancel.
    EXPECT_FLOAT_EQ(F::State().Job.glb(1), c.shown_alpha);
    EXPECT_EQ(rows, 5);
    for (bool e : editable) EXPECT_FALSE(e) << "row 4 is past the last peak";
  }
}

// Every button sets its columns in the job's rows; "Fix All Parameters" leaves the global flags and the use column.
TEST(VanexTofDialog, ButtonsActOnTheCells) {
  struct Case {
    int button;
    std::vector<int> background, peaks;  // the columns expected changed
    int state;                           // -1: the value columns set to 0.0
  };
  // Among the peak grid's columns, 3, 5, 7, 9, 11 and 13 are the flags of position, intensity,
  // sigma, alpha, beta and eta; 6, 8, 10 and 12 are the four shift values.
  const std::vector<Case> cases = {
      {D::Button_Vary_Background, {3}, {}, 1},
      {D::Button_Fix_Background, {3}, {}, 0},
      {D::Button_Vary_Positions, {}, {3}, 1},
      {D::Button_Fix_Positions, {}, {3}, 0},
      {D::Button_Vary_Sigma, {}, {7}, 1},
      {D::Button_Fix_Sigma, {}, {7}, 0},
      {D::Button_Fix_Shifts, {}, {7, 9, 11, 13}, 0},
      {D::Button_Fix_All, {3}, {3, 5, 7, 9, 11, 13}, 0},
      {D::Button_Nullify_Shifts, {}, {6, 8, 10, 12}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    job_with(3, 4);
    std::vector<float> seen;
    std::vector<int> untouched;
    EXPECT_EQ(run_dialog([&] {
                K::WDialogSelect(D::Dialog_TOF_Fit);
                // The boxes are first set to the opposite of what the button should leave, so a
                // button that does nothing fails. The shift values need no preset, since job_with
                // makes them non-zero.
                const int preset = c.state == 1 ? 0 : 1;
                for (int j = 1; j <= 4; ++j) K::WGridPutCellCheckBox(D::Grid_Background, 3, j, preset);
                for (int j = 1; j <= 3; ++j)
                  for (int col : {3, 5, 7, 9, 11, 13}) K::WGridPutCellCheckBox(D::Grid_Peaks, col, j, preset);
                click(c.button);
                // The cells are read in a second action so that the button's work is done before
                // they are looked at.
                later([&] {
                  for (int j = 1; j <= 4; ++j)
                    for (int col : c.background) seen.push_back(static_cast<float>(box(D::Grid_Background, col, j)));
                  for (int j = 1; j <= 3; ++j)
                    for (int col : c.peaks)
                      seen.push_back(c.state < 0 ? cell(D::Grid_Peaks, col, j) : static_cast<float>(box(D::Grid_Peaks, col, j)));
                  for (int i = 1; i <= 6; ++i) untouched.push_back(box(D::Grid_Global, 2 * i, 1));
                  for (int j = 1; j <= 3; ++j) untouched.push_back(box(D::Grid_Peaks, 1, j));
                  click(K::IDCANCEL);
                });
              }),
              -1);
    // The count guards the loop below, which would pass on an empty list if the second action had
    // not run. "Fix All Parameters", for example, must give 4 * 1 + 3 * 6 = 22 cells.
    ASSERT_EQ(seen.size(), 4 * c.background.size() + 3 * c.peaks.size());
    for (float v : seen) EXPECT_EQ(v, c.state < 0 ? 0.0f : static_cast<float>(c.state));
    // The first six are the global flags as job_with set them, the last three the use boxes of the
    // peaks.
    EXPECT_EQ(untouched, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 1, 1}));
    EXPECT_FLOAT_EQ(F::State().Job.peaks(3).shift_eta, 0.09f) << "Cancel keeps the job's shifts";
  }
}

// OK with peaks 1 and 3 out of use: peak 2 is used peak 1, parameters 9..14; the constant's floor.
TEST(VanexTofDialog, AcceptFillsTheJobAndTheVector) {
  struct Case {
    std::string field;
    float d2tof;
  };
  // 5.0 is raised to 6000.0 while 10.0 passes unchanged, so the limit lies above 5.0 and no higher
  // than 10.0, and the replacement is far larger than the limit itself.
  for (const Case& c : std::vector<Case>{{"5.0", 6000.0f}, {"10.0", 10.0f}, {"7250.5", 7250.5f}}) {
    SCOPED_TRACE(c.field);
    job_with(3, 2);
    EXPECT_EQ(run_dialog([&] {
                K::WDialogSelect(D::Dialog_TOF_Fit);
                K::WDialogPutInteger(D::Field_Cycles, 40);
                K::WDialogPutString(D::Field_D2tof, c.field);
                K::WDialogPutCheckBox(D::Check_Save_Calc, 1);
                K::WGridPutCellCheckBox(D::Grid_Peaks, 1, 1, 0);
                K::WGridPutCellCheckBox(D::Grid_Peaks, 1, 3, 0);
                // Column 9 is the alpha flag, which job_with leaves at 0. Freeing it for peak 2
                // must appear both in the job's flag(4) and as code 1 of entry 13.
                K::WGridPutCellCheckBox(D::Grid_Peaks, 9, 2, 1);
                K::WGridPutCellCheckBox(D::Grid_Background, 3, 2, 0);
                click(K::IDOK);
              }),
              0);
    const auto& job = F::State().Job;
    const auto& v = F::State().Fit_Vector;
    EXPECT_EQ(job.n_cycles, 40);
    EXPECT_EQ(F::State().Conditions.max_cycles, 40);
    EXPECT_FLOAT_EQ(job.d2tof, c.d2tof);
    EXPECT_TRUE(job.save_calc);
    EXPECT_FALSE(job.plot_peaks);
    EXPECT_EQ(job.n_ba, 3) << "a list of 2 points is rebuilt from the range and the peak list";
    EXPECT_EQ(job.peaks(1).use, 0);
    EXPECT_EQ(job.peaks(2).flag(4), 1);
    struct Entry {
      int i;
      float value;
      int code;
      std::string name;
    };
    // Six global terms and three background values put the used peak at entries 10 to 15.
    // Background entries 7 and 9 are the range's y_ini and y_fin, 5.0 and 9.0, and entry 8 is the
    // 11.0 of the first listed peak; the two old points, 6.0 and 7.0, are gone. Entry 16 is empty
    // because peak 3 takes no place.
    const std::vector<Entry> table = {
        {1, 0.5f, 1, "Global-alpha"},   {2, 0.05f, 0, "Global-beta"},   {3, 0.3f, 1, "Global-Sig-2"},
        {4, 2.0f, 0, "Global-Sig-1"},   {5, 1.5f, 1, "Global-Sig-0"},   {6, 0.1f, 0, "Global-eta"},
        {7, 5.0f, 1, "background_1"},   {8, 11.0f, 0, "background_2"},  {9, 9.0f, 1, "background_3"},
        {10, 14000.0f, 1, "TOF___Pos_1"}, {11, 2000.0f, 1, "Intensity_1"}, {12, 40.0f, 1, "Shf_Sigma_1"},
        {13, 0.02f, 1, "Shf_Alpha_1"},  {14, 0.04f, 1, "Shf__Beta_1"},  {15, 0.06f, 0, "Shf___Eta_1"},
        {16, 0.0f, 0, ""},
    };
    for (const Entry& e : table) {
      SCOPED_TRACE(e.i);
      EXPECT_NEAR(v.value(e.i), e.value, 1.0e-3f);
      EXPECT_EQ(v.refine_code(e.i), e.code);
      EXPECT_EQ(v.param_name(e.i).trimmed(), e.name);
    }
    EXPECT_FALSE(v.code_is_index);
  }
}

TEST(VanexTofDialog, ParameterNamesHaveNoBlanks) {
  Vanex_Test_Access::fit_setup().Fit_Vector = {};
  // With 12 background values and 105 peaks the last name in use is number 6 + 12 + 630 = 648. A
  // leftover name at 3000 therefore tests that the unused rest is blanked.
  Vanex_Test_Access::fit_setup().Fit_Vector.param_name(3000) = "old";
  D::Set_TOF_Parameter_Names(12, 105);
  const auto& v = F::State().Fit_Vector;
  EXPECT_EQ(v.param_name(18).trimmed(), "background_12");
  // The offset 18 is the six global terms plus 12 background values. Peak 105 follows 104 blocks
  // of six, so its names run from 643 to 648.
  EXPECT_EQ(v.param_name(18 + 6 * 104 + 1).trimmed(), "TOF___Pos_105");
  EXPECT_EQ(v.param_name(18 + 6 * 104 + 6).trimmed(), "Shf___Eta_105");
  EXPECT_EQ(v.param_name(3000).trimmed(), "");
}

// Text in a global cell keeps the dialog open with its message; corrected, OK succeeds. Text in a peak row takes
// that peak out of use and fixes it; a background row drops its flag. Accepting goes on in both.
TEST(VanexTofDialog, CellsWithoutNumbers) {
  struct Case {
    int grid, column, row;
    std::string message;
  };
  const std::vector<Case> cases = {
      {D::Grid_Global, 7, 1, "Profiles values were undefined! Please check it!"},
      {D::Grid_Global, 11, 1, "Profiles values were undefined! Please check it!"},
      {D::Grid_Background, 2, 3, " Error in the Background parameters on line: 3   !"},
      {D::Grid_Peaks, 2, 2, " Error in the Peak parameters on line: 2   !"},
      {D::Grid_Peaks, 8, 2, " Error in the Peak parameters on line: 2   !"},
      {D::Grid_Peaks, 12, 2, " Error in the Peak parameters on line: 2   !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.grid) + " " + std::to_string(c.column));
    job_with(3, 4);
    std::string message_while_open;
    const bool global = c.grid == D::Grid_Global;
    EXPECT_EQ(run_dialog([&] {
                put(c.grid, c.column, c.row, "abc");
                click(K::IDOK);
                // Only a global cell leaves the dialog open after OK. For the other grids that OK
                // ends the dialog, and a second action queued here would have no dialog to run in.
                if (global)
                  later([&] {
                    // The message is taken before the second OK, while the dialog is still open
                    // after the refusal.
                    message_while_open = T::last_box().text;
                    put(c.grid, c.column, c.row, "2.5");
                    click(K::IDOK);
                  });
              }),
              0);
    if (global) {
      EXPECT_EQ(message_while_open, c.message);
      // The column is turned back into its term: (7 + 1) / 2 = 4 for Sig-1 and (11 + 1) / 2 = 6
      // for Eta.
      EXPECT_FLOAT_EQ(F::State().Job.glb((c.column + 1) / 2), 2.5f);
      // Entry 11 is the first after 6 global terms and 4 background values. Its name shows that
      // the corrected OK went on to fill the vector.
      EXPECT_EQ(F::State().Fit_Vector.param_name(11).trimmed(), "TOF___Pos_1");
    } else {
      EXPECT_EQ(T::last_box().text, c.message);
    }
    if (c.grid == D::Grid_Background) {
      EXPECT_EQ(F::State().Job.bkg_flag(3), 0);
    }
    if (c.grid == D::Grid_Peaks) {
      EXPECT_EQ(F::State().Job.peaks(2).use, 0);
      for (int f = 1; f <= 6; ++f) EXPECT_EQ(F::State().Job.peaks(2).flag(f), 0);
      // The first used peak takes entries 11 to 16, so the next position is entry 17. With peak 2
      // out of use it holds the 15000.0 of peak 3.
      EXPECT_FLOAT_EQ(F::State().Fit_Vector.value(6 + 4 + 6 + 1), 15000.0f) << "peak 3 moves up";
    }
  }
}

// The resolution file: D2TOF into the constant and its field, SIGMA into Sig-2, Sig-1, Sig-0, ALFBE then ALFBT
// (third value Alpha, second Beta, so ALFBT wins); flags and Eta untouched; a partial line sets nothing.
TEST(VanexTofDialog, LoadIrfFile) {
  Scratch s;
  struct Case {
    std::string name, text;
    float d2tof, alpha, beta, sig2, sig1, sig0;
  };
  const std::string head = "Test ireso 5\n";
  // In the first case ALFBE would give alpha 3.0 and beta 2.0, and the later ALFBT replaces them
  // by 7.0 and 6.0. In the partial case SIGMA has two numbers of three, ALFBE two and ALFBT three
  // of four, so job_with's values remain.
  const std::vector<Case> cases = {
      {"both.irf", head + "D2TOF 7500.0\nSIGMA 1.0 2.0 3.0\nALFBE 1 2 3 4\nALFBT 5 6 7 8\n", 7500.0f, 7.0f, 6.0f, 1.0f,
       2.0f, 3.0f},
      {"alfbe.irf", head + "ALFBE 1 2 3 4\n", 7000.0f, 3.0f, 2.0f, 0.3f, 2.0f, 1.5f},
      {"partial.irf", head + "SIGMA 1.0 2.0\nALFBE 1 2\nALFBT 5 6 7\n", 7000.0f, 0.5f, 0.05f, 0.3f, 2.0f, 1.5f},
      {"", "", 7000.0f, 0.5f, 0.05f, 0.3f, 2.0f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job_with(2, 3);
    // The case without a name stands for a cancelled file dialog, answered with 0 and no path. It
    // must leave the same values as the partial file.
    if (c.name.empty()) T::answer({T::Answer_Kind::File, 0, {}});
    else T::answer({T::Answer_Kind::File, 1, {s.put(c.name, c.text)}});
    std::vector<float> glb;
    std::vector<int> flags;
    float shown = 0.0f;
    EXPECT_EQ(run_dialog([&] {
                click(D::Button_Load_Irf);
                later([&] {
                  for (int i = 1; i <= 6; ++i) glb.push_back(cell(D::Grid_Global, 2 * i - 1, 1));
                  for (int i = 1; i <= 6; ++i) flags.push_back(box(D::Grid_Global, 2 * i, 1));
                  shown = field_d2tof();
                  click(K::IDCANCEL);
                });
              }),
              -1);
    EXPECT_EQ(glb, (std::vector<float>{c.alpha, c.beta, c.sig2, c.sig1, c.sig0, 0.1f}));
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_FLOAT_EQ(shown, c.d2tof);
    // The loaded values are in the job although the dialog was cancelled: the load button writes
    // to the job at once, without waiting for OK.
    EXPECT_FLOAT_EQ(F::State().Job.d2tof, c.d2tof);
    EXPECT_FLOAT_EQ(F::State().Job.glb(1), c.alpha);
    EXPECT_FLOAT_EQ(F::State().Job.glb(4), c.sig1);
    EXPECT_EQ(T::last_file_dialog().title, "Plotvane: TOF Fitting Procedure");
  }
}

}  // namespace
