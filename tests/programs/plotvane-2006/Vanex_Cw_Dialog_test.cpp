// The constant-wavelength fitting dialog through the kit's seam: its preconditions, what it shows, every button,
// accepting into the job and the vector with the names, cells without numbers, the resolution-file load, Cancel.
#include <gtest/gtest.h>

#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "vanex_files_test_support.hpp"
#include "window/vanex_cw_dialog.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_files_test;
namespace T = vx::kit::test;
namespace C = vanex_cw_dialog;
namespace F = vanex_fit_setup;

// A job of np peaks built from the plot (height 1000, FWHM 0.1) and a background-point list of nb points.
void job_with(int np, int nb) {
  // The order matters: window and job are reset first and the values written over them, so nothing
  // of an earlier test is left. The test access writes the state that W::State() and F::State()
  // read.
  fresh_window();
  F::Reset_Fit_Job();
  // With both flags false the job counts as built from the plot, and the dialog then shows
  // integrated intensities instead of heights.
  Vanex_Test_Access::fit_setup().Job.pik_read = Vanex_Test_Access::fit_setup().Job.fit_done = false;
  // An emptied vector makes sure that entries checked later were written by the dialog under test.
  Vanex_Test_Access::fit_setup().Fit_Vector = {};
  // The ends of the range, (18, 5) and (60, 9). They serve as end points when the background list
  // is too short and are replaced when it is long enough.
  Vanex_Test_Access::fit_setup().Job.x_ini = 18.0f;
  Vanex_Test_Access::fit_setup().Job.y_ini = 5.0f;
  Vanex_Test_Access::fit_setup().Job.x_fin = 60.0f;
  Vanex_Test_Access::fit_setup().Job.y_fin = 9.0f;
  Vanex_Test_Access::fit_setup().Job.n_cycles = 25;
  // Two different wavelengths make the job a doublet; a test that wants a single one sets Lambda2
  // equal to Lambda1.
  Vanex_Test_Access::fit_setup().Job.Lambda1 = 1.5406f;
  Vanex_Test_Access::fit_setup().Job.Lambda2 = 1.5444f;
  Vanex_Test_Access::fit_setup().Job.ratio = 0.5f;
  Vanex_Test_Access::fit_setup().Job.ratio_flag = 1;
  for (int i = 1; i <= 6; ++i) {
    // The values 0.01 to 0.06 are all different and the flags alternate 1, 0, 1, 0, 1, 0, so a
    // value or flag that lands in the wrong cell is noticed.
    Vanex_Test_Access::fit_setup().Job.glb(i) = 0.01f * static_cast<float>(i);
    Vanex_Test_Access::fit_setup().Job.glb_flag(i) = i % 2;
  }
  Vanex_Test_Access::fit_setup().Job.asym = {0.02f, 0.03f};
  Vanex_Test_Access::fit_setup().Job.asym_flag = {1, 0};
  Vanex_Test_Access::shared().Peak_List.n = np;
  for (int k = 1; k <= np; ++k) {
    // Positions are 22, 24, 26 and so on, with backgrounds 11, 12, 13. The same peaks are entered
    // in the window's list and in the job, which the dialog compares by count: an empty list
    // leaves the job's peaks in force.
    Vanex_Test_Access::shared().Peak_List.pos(k) = 20.0f + 2.0f * static_cast<float>(k);
    Vanex_Test_Access::shared().Peak_List.intensity(k) = 1000.0f;
    Vanex_Test_Access::shared().Peak_List.background(k) = 10.0f + static_cast<float>(k);
    F::Fit_Peak& p = Vanex_Test_Access::fit_setup().Job.peaks(k);
    p.pos = W::State().Peak_List.pos(k);
    p.intensity = 1000.0f;
    p.shift_sigma = 0.1f;
    p.shift_eta = 0.01f * static_cast<float>(k);
  }
  Vanex_Test_Access::shared().Background_Points.n = nb;
  for (int j = 1; j <= nb; ++j) {
    // Points lie at x = 18, 21, 24, 27 with y = 6, 7, 8, 9. The first y differs from y_ini = 5,
    // which shows whether a value came from the list or from the range.
    Vanex_Test_Access::shared().Background_Points.x(j) = 18.0f + 3.0f * static_cast<float>(j - 1);
    Vanex_Test_Access::shared().Background_Points.y(j) = 5.0f + static_cast<float>(j);
    Vanex_Test_Access::fit_setup().Job.bkg_flag(j) = 1;
  }
}

// Runs the dialog to its end and returns its status: 0 after OK, -1 when it was cancelled or
// refused. The action is registered first because the call does not return while the dialog is
// open. Pass nullptr where no dialog should appear. The starting 99 is neither result, so a status
// that was never set is noticed.
int run_dialog(std::function<void()> act) {
  if (act) when_shown(C::Dialog_CW_Fit, std::move(act));
  int status = 99;
  C::CW_Fitting_Dialog(status);
  return status;
}

// The dialog handles the click after the running action has returned, so its effect has to be read
// in a further action given to later().
void click(int button) { T::click_button(C::Dialog_CW_Fit, button); }
// Then, once the loop has taken the click before it, the next act.
void later(std::function<void()> act) { when_shown(C::Dialog_CW_Fit, std::move(act)); }

// The helpers take the column before the row, both counted from 1, while the QTableWidget below
// counts rows first and from 0.
float cell(int grid, int column, int row) { return grid_real(C::Dialog_CW_Fit, grid, column, row); }
int box(int grid, int column, int row) { return grid_box(C::Dialog_CW_Fit, grid, column, row); }
// Takes text, so that a cell can also be given something that is no number.
void put(int grid, int column, int row, const std::string& text) { grid_put(C::Dialog_CW_Fit, grid, column, row, text); }
QTableWidget* grid_widget(int grid) { return qobject_cast<QTableWidget*>(T::field_widget(C::Dialog_CW_Fit, grid)); }

TEST(VanexCwDialog, PreconditionsOpenNoDialog) {
  // Peaks are present, so the empty background list is the reason for the refusal. Zero points are
  // refused, whereas one or two are completed from the range.
  job_with(2, 0);
  EXPECT_EQ(run_dialog(nullptr), -1);
  EXPECT_EQ(T::last_box().text, "ERROR: The background line is not yet selected!");
  job_with(0, 3);
  // An empty peak list falls back on the job's own count, so both must be zero before the dialog
  // refuses.
  Vanex_Test_Access::fit_setup().Job.n_peak = 0;
  EXPECT_EQ(run_dialog(nullptr), -1);
  EXPECT_EQ(T::last_box().text, "ERROR: No peak has been selected!");
  EXPECT_EQ(T::dialog_widget(C::Dialog_CW_Fit), nullptr);
  // An empty peak list keeps the job's peaks.
  job_with(0, 3);
  Vanex_Test_Access::fit_setup().Job.n_peak = 2;
  EXPECT_EQ(run_dialog([] { click(K::IDCANCEL); }), -1);
  EXPECT_EQ(F::State().Job.n_peak, 2);
}

// Three peaks: five rows, rows 4 and 5 locked; the cells show the job; the intensity shows the integrated estimate
// 1000 x 1.6064467 x 0.1 until a file has been read or a fit has finished; OK stores the value shown.
TEST(VanexCwDialog, OpeningShowsTheJob) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "pik read" : "built from the plot");
    job_with(3, 4);
    Vanex_Test_Access::fit_setup().Job.pik_read = stored;
    int rows = 0, cycles = 0, radio = 0;
    std::vector<bool> editable;
    float intensity = 0.0f, lambda2 = 0.0f, z = 0.0f, dl = 0.0f, bx = 0.0f;
    int zflag = -1, dlflag = -1, use = -1;
    EXPECT_EQ(run_dialog([&] {
                // Everything is read in this one action, because the final OK ends the dialog and
                // the grids go with it.
                QTableWidget* g = grid_widget(C::Grid_Peaks);
                rows = g->rowCount();
                // Nine cells per row are stored one row after another: entries 0 to 8 are row 3,
                // the last peak, and entries 9 to 26 are rows 4 and 5.
                for (int r = 3; r <= 5; ++r)
                  for (int c = 1; c <= 9; ++c) editable.push_back((g->item(r - 1, c - 1)->flags() & Qt::ItemIsEditable) != 0);
                K::WDialogSelect(C::Dialog_CW_Fit);
                K::WDialogGetInteger(C::Field_Cycles, cycles);
                K::WDialogGetRadioButton(C::Radio_None, radio);
                intensity = cell(C::Grid_Peaks, 4, 2);
                use = box(C::Grid_Peaks, 1, 2);
                lambda2 = cell(C::Grid_Wavelength, 2, 1);
                // The global grid alternates value and flag, so parameter i has its value in
                // column 2i - 1 and its flag in column 2i. The fourth, Z, is in columns 7 and 8.
                // The asymmetry grid follows the same pattern.
                z = cell(C::Grid_Global, 7, 1);
                zflag = box(C::Grid_Global, 8, 1);
                dl = cell(C::Grid_Asymmetry, 3, 1);
                dlflag = box(C::Grid_Asymmetry, 4, 1);
                bx = cell(C::Grid_Background, 1, 4);
                click(K::IDOK);
              }),
              0);
    EXPECT_EQ(rows, 5);
    ASSERT_EQ(editable.size(), 27u);
    // Even entries are the odd columns, which hold check boxes and are left out here; the value
    // columns 2, 4, 6 and 8 must be editable.
    for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(editable[i] || i % 2 == 0) << "row 3, column " << i + 1;
    for (size_t i = 9; i < 27; ++i) EXPECT_FALSE(editable[i]) << "rows 4-5";
    EXPECT_EQ(cycles, 25);
    EXPECT_EQ(radio, 1);
    // The tolerance allows for rounding in single precision. The first run has to show 1000 x
    // 1.6064467 x 0.1, the second the stored intensity unchanged.
    EXPECT_NEAR(intensity, stored ? 1000.0f : 160.64467f, 1.0e-3f);
    EXPECT_NEAR(F::State().Job.peaks(2).intensity, stored ? 1000.0f : 160.64467f, 1.0e-3f);
    EXPECT_EQ(use, 1);
    EXPECT_FLOAT_EQ(lambda2, 1.5444f);
    EXPECT_FLOAT_EQ(z, 0.04f);
    EXPECT_EQ(zflag, 0);
    EXPECT_FLOAT_EQ(dl, 0.03f);
    EXPECT_EQ(dlflag, 0);
    EXPECT_FLOAT_EQ(bx, 27.0f);
    EXPECT_EQ(F::State().Job.n_ba, 4);
    // x_fin moves from 60 to 27, the x of the fourth point, and y_ini from 5 to 6, the y of the
    // first.
    EXPECT_FLOAT_EQ(F::State().Job.x_fin, 27.0f) << "the range follows a list of more than 2 points";
    EXPECT_FLOAT_EQ(F::State().Job.y_ini, 6.0f);
  }
}

// A list of at most 2 points is rebuilt from the range and every other peak-list entry, and stays in the window.
TEST(VanexCwDialog, BackgroundListRebuilt) {
  struct Case {
    int nb, np;
    std::vector<float> x, y;
  };
  // With five peaks the entries 1 and 3 give the inner points (22, 11) and (26, 13); entry 5, the
  // last, gives none. With a single peak nothing lies between the two ends. The ends come from the
  // range, (18, 5) and (60, 9), and not from the old points.
  const std::vector<Case> cases = {
      {2, 5, {18.0f, 22.0f, 26.0f, 60.0f}, {5.0f, 11.0f, 13.0f, 9.0f}},
      {1, 1, {18.0f, 60.0f}, {5.0f, 9.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nb);
    job_with(c.np, c.nb);
    int rows = 0;
    EXPECT_EQ(run_dialog([&] {
                rows = grid_widget(C::Grid_Background)->rowCount();
                click(K::IDCANCEL);
              }),
              -1);
    const int n = static_cast<int>(c.x.size());
    EXPECT_EQ(rows, n);
    EXPECT_EQ(F::State().Job.n_ba, n);
    // The dialog was cancelled, yet the window keeps the rebuilt list: it is replaced on opening
    // and Cancel does not bring the old one back.
    ASSERT_EQ(W::State().Background_Points.n, n);
    for (int j = 1; j <= n; ++j) {
      EXPECT_FLOAT_EQ(W::State().Background_Points.x(j), c.x[static_cast<size_t>(j - 1)]);
      EXPECT_FLOAT_EQ(W::State().Background_Points.y(j), c.y[static_cast<size_t>(j - 1)]);
    }
  }
}

// Every flag button sets its column in the rows of the job only; Nullify zeroes both shift columns. Cancel leaves the
// job as it was.
TEST(VanexCwDialog, ButtonsActOnTheCells) {
  struct Case {
    int button, grid;
    // The columns one button acts on; a button for both shifts has two.
    std::vector<int> columns;
    int state;  // -1: the value columns set to 0.0
  };
  // In the peak grid columns 3, 7 and 9 are the flags of position, width shift and eta shift, and
  // columns 6 and 8 the values of the two shifts. In the background grid column 3 is the flag.
  const std::vector<Case> cases = {
      {C::Button_Vary_Background, C::Grid_Background, {3}, 1}, {C::Button_Fix_Background, C::Grid_Background, {3}, 0},
      {C::Button_Vary_Positions, C::Grid_Peaks, {3}, 1},       {C::Button_Fix_Positions, C::Grid_Peaks, {3}, 0},
      {C::Button_Vary_Fwhm, C::Grid_Peaks, {7}, 1},            {C::Button_Fix_Fwhm, C::Grid_Peaks, {7}, 0},
      {C::Button_Vary_Eta, C::Grid_Peaks, {9}, 1},             {C::Button_Fix_Eta, C::Grid_Peaks, {9}, 0},
      {C::Button_Fix_Shifts, C::Grid_Peaks, {7, 9}, 0},        {C::Button_Nullify_Shifts, C::Grid_Peaks, {6, 8}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    job_with(3, 4);
    // The rows that belong to the job: three peaks or four background points. The peak grid has
    // two more rows, which a button must leave alone.
    const int n = c.grid == C::Grid_Peaks ? 3 : 4;
    std::vector<float> seen;
    float row4 = 0.0f;
    int other = -1;
    EXPECT_EQ(run_dialog([&] {
                K::WDialogSelect(C::Dialog_CW_Fit);
                for (int j = 1; j <= n; ++j)
                  for (int col : c.columns) K::WGridPutCellCheckBox(c.grid, col, j, c.state == 1 ? 0 : 1);
                click(c.button);
                // Reading waits for a second action, when the dialog has handled the button.
                later([&] {
                  for (int j = 1; j <= n; ++j)
                    for (int col : c.columns)
                      seen.push_back(c.state < 0 ? cell(c.grid, col, j) : static_cast<float>(box(c.grid, col, j)));
                  // Row 4 is the first one past the three peaks and its box must still be off. The
                  // background grid has no such row here, so 0 stands in for it.
                  row4 = c.grid == C::Grid_Peaks ? static_cast<float>(box(c.grid, c.columns[0], 4)) : 0.0f;
                  other = box(C::Grid_Peaks, 5, 1);
                  click(K::IDCANCEL);
                });
              }),
              -1);
    ASSERT_EQ(seen.size(), static_cast<size_t>(n) * c.columns.size());
    for (float v : seen) EXPECT_EQ(v, c.state < 0 ? 0.0f : static_cast<float>(c.state));
    if (c.state >= 0) {
      EXPECT_EQ(row4, 0.0f) << "no row past the job's peaks";
    }
    EXPECT_EQ(other, 1) << "the intensity flags have no button";
    // The buttons work on the cells, and the cells reach the job on OK; after Cancel the job still
    // has the values that job_with gave it.
    EXPECT_FLOAT_EQ(F::State().Job.peaks(3).shift_eta, 0.03f) << "Cancel keeps the job's shifts";
    EXPECT_FLOAT_EQ(F::State().Job.peaks(1).shift_sigma, 0.1f);
    EXPECT_EQ(F::State().Job.peaks(1).flag(3), 1);
    EXPECT_EQ(F::State().Job.bkg_flag(1), 1);
  }
}

// OK: the cycles, the requests, the wavelength type, the vector in its layout with its codes and names; an unchecked
// peak keeps its record and gives no parameters, the next peak moving up.
TEST(VanexCwDialog, AcceptFillsTheJobAndTheVector) {
  for (const bool one_wave : {false, true}) {
    SCOPED_TRACE(one_wave ? "one wavelength" : "doublet");
    job_with(3, 4);
    // Equal wavelengths are how a single wavelength is expressed: the job type becomes 0 and the
    // ratio 1.
    if (one_wave) Vanex_Test_Access::fit_setup().Job.Lambda2 = 1.5406f;
    // Differs from the 0.02 that job_with gives, so that the record of the unchecked peak can be
    // recognised afterwards.
    Vanex_Test_Access::fit_setup().Job.peaks(2).shift_eta = 0.5f;
    EXPECT_EQ(run_dialog([] {
                K::WDialogSelect(C::Dialog_CW_Fit);
                K::WDialogPutInteger(C::Field_Cycles, 40);
                K::WDialogPutRadioButton(C::Radio_Irf);
                K::WDialogPutCheckBox(C::Check_Plot_Peaks, 1);
                // Takes peak 2 out by its box in column 1. The changes that follow switch on the
                // eta flag of peak 3, switch off background point 2 and give point 4 a new y, and
                // each shows up in the table below.
                K::WGridPutCellCheckBox(C::Grid_Peaks, 1, 2, 0);
                K::WGridPutCellCheckBox(C::Grid_Peaks, 9, 3, 1);
                K::WGridPutCellCheckBox(C::Grid_Background, 3, 2, 0);
                K::WGridPutCellReal(C::Grid_Background, 2, 4, 77.0f);
                click(K::IDOK);
              }),
              0);
    const auto& job = F::State().Job;
    const auto& v = F::State().Fit_Vector;
    EXPECT_EQ(job.n_cycles, 40);
    // The number of cycles is kept in two places, the job and the fit's conditions, and OK has to
    // set both.
    EXPECT_EQ(F::State().Conditions.max_cycles, 40);
    EXPECT_TRUE(job.make_irf);
    EXPECT_FALSE(job.make_ipc);
    EXPECT_TRUE(job.plot_peaks);
    EXPECT_FALSE(job.save_calc);
    EXPECT_EQ(job.Jobt, one_wave ? 0 : 1);
    EXPECT_FLOAT_EQ(job.lambda_ratio, one_wave ? 1.0f : 1.5444f / 1.5406f);
    EXPECT_EQ(job.peaks(2).use, 0);
    EXPECT_FLOAT_EQ(job.peaks(2).shift_eta, 0.5f) << "the unused record keeps its values";
    EXPECT_FLOAT_EQ(W::State().Background_Points.y(4), 77.0f);
    struct Entry {
      int i;
      float value;
      int code;
      std::string name;
    };
    // Order of the vector: the ratio, two asymmetry values, six global values, the background
    // points from 10 on, then four entries for each peak in use. Four points fill 10 to 13, so
    // peak 1 begins at 14 and peak 3, as second in use, at 18. Entry 22 is past the end and must
    // be blank.
    const std::vector<Entry> table = {
        {1, 0.5f, 1, "Ka2/Ka1-ratio"}, {2, 0.02f, 1, "Asym-1(S_L)"},   {3, 0.03f, 0, "Asym-2(D_L)"},
        {4, 0.01f, 1, "U-Caglioti"},   {5, 0.02f, 0, "V-Caglioti"},    {6, 0.03f, 1, "W-Caglioti"},
        {7, 0.04f, 0, "Z-parameter"},  {8, 0.05f, 1, "Eta0-PV"},       {9, 0.06f, 0, "X-PV"},
        {10, 6.0f, 1, "background_1"}, {11, 7.0f, 0, "background_2"},  {13, 77.0f, 1, "background_4"},
        {14, 22.0f, 1, "Bragg_Pos_1"}, {15, 160.64467f, 1, "Intensity_1"}, {16, 0.1f, 1, "Shf_Gamma_1"},
        {17, 0.01f, 0, "Shf_EtaPV_1"}, {18, 26.0f, 1, "Bragg_Pos_2"},  {19, 160.64467f, 1, "Intensity_2"},
        {20, 0.1f, 1, "Shf_Gamma_2"},  {21, 0.03f, 1, "Shf_EtaPV_2"},  {22, 0.0f, 0, ""},
    };
    for (const Entry& e : table) {
      SCOPED_TRACE(e.i);
      EXPECT_NEAR(v.value(e.i), e.value, 1.0e-3f);
      EXPECT_EQ(v.refine_code(e.i), e.code);
      EXPECT_EQ(v.param_name(e.i).trimmed(), e.name);
    }
    // At this stage the codes are plain 0 or 1 flags; the field tells the fit that they are not
    // yet parameter numbers.
    EXPECT_FALSE(v.code_is_index);
  }
}

// The names are set directly, without the dialog, for 12 points and 105 peaks, so that numbers of
// one, two and three digits all occur. The number must follow the underscore at once, whatever its
// width.
TEST(VanexCwDialog, ParameterNamesHaveNoBlanks) {
  Vanex_Test_Access::fit_setup().Fit_Vector = {};
  // The last name in use is entry 21 + 4 x 105 = 441. An old name far beyond it has to be cleared,
  // or it would seem to belong to the new job.
  Vanex_Test_Access::fit_setup().Fit_Vector.param_name(3000) = "old";
  C::Set_CW_Parameter_Names(12, 105);
  const auto& v = F::State().Fit_Vector;
  EXPECT_EQ(v.param_name(10).trimmed(), "background_1");
  EXPECT_EQ(v.param_name(18).trimmed(), "background_9");
  // Point j is entry 9 + j, so the twelfth and last point is entry 21 and the peaks begin at 22.
  EXPECT_EQ(v.param_name(21).trimmed(), "background_12");
  // 104 peaks with four entries each come before this one, so its position is entry 21 + 416 + 1 =
  // 438 and its eta shift entry 441.
  EXPECT_EQ(v.param_name(21 + 4 * 104 + 1).trimmed(), "Bragg_Pos_105");
  EXPECT_EQ(v.param_name(21 + 4 * 104 + 4).trimmed(), "Shf_EtaPV_105");
  EXPECT_EQ(v.param_name(3000).trimmed(), "");
}

// A cell without a number: a background or peak row is reported with its number and drops out, accepting goes on;
// the wavelength, global and asymmetry rows end the dialog with -1, what was read before staying in the job.
TEST(VanexCwDialog, CellsWithoutNumbers) {
  struct Case {
    int grid, column, row;
    std::string message;
    // 0 where the bad row is dropped and accepting goes on, -1 where the error ends the dialog.
    int status;
  };
  const std::vector<Case> cases = {
      {C::Grid_Background, 1, 3, " Error in the Background parameters on line: 3   !", 0},
      {C::Grid_Background, 2, 1, " Error in the Background parameters on line: 1   !", 0},
      {C::Grid_Wavelength, 1, 1, " Error in the wavelength fields!", -1},
      {C::Grid_Wavelength, 3, 1, " Error in the wavelength fields!", -1},
      {C::Grid_Global, 1, 1, " Errors in the Profiles parameters!", -1},
      {C::Grid_Global, 11, 1, " Errors in the Profiles parameters!", -1},
      {C::Grid_Asymmetry, 1, 1, " Errors in the Asymmetry parameters!", -1},
      {C::Grid_Asymmetry, 3, 1, " Errors in the Asymmetry parameters!", -1},
      {C::Grid_Peaks, 2, 2, " Error in the Peak parameters on line: 2   !", 0},
      {C::Grid_Peaks, 4, 2, " Error in the Peak parameters on line: 2   !", 0},
      {C::Grid_Peaks, 6, 2, " Error in the Peak parameters on line: 2   !", 0},
      {C::Grid_Peaks, 8, 2, " Error in the Peak parameters on line: 2   !", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.grid) + " " + std::to_string(c.column));
    job_with(3, 4);
    EXPECT_EQ(run_dialog([&] {
                // A valid change made in every case. It shows that the background had already been
                // taken over when the error was met, even if the dialog then ends with -1.
                put(C::Grid_Background, 2, 4, "55.5");
                put(c.grid, c.column, c.row, "abc");
                click(K::IDOK);
              }),
              c.status);
    EXPECT_EQ(T::last_box().text, c.message);
    EXPECT_FLOAT_EQ(W::State().Background_Points.y(4), 55.5f) << "the background rows are read first";
    EXPECT_FLOAT_EQ(F::State().Fit_Vector.value(13), 55.5f);
    if (c.grid == C::Grid_Background) {
      EXPECT_EQ(F::State().Job.bkg_flag(c.row), 0);
      // The bad row keeps its place in the vector, entry 9 + row, but is no longer refined; the
      // flags of the other rows stay.
      EXPECT_EQ(F::State().Fit_Vector.refine_code(9 + c.row), 0);
      EXPECT_EQ(F::State().Job.bkg_flag(2), 1);
    }
    if (c.grid == C::Grid_Peaks) {
      // The bad peak is treated like one that was unchecked: use and all six flags become 0 and it
      // gets no parameters.
      EXPECT_EQ(F::State().Job.peaks(2).use, 0);
      for (int f = 1; f <= 6; ++f) EXPECT_EQ(F::State().Job.peaks(2).flag(f), 0);
      EXPECT_EQ(F::State().Fit_Vector.param_name(18).trimmed(), "Bragg_Pos_2");
      // Names count the peaks in use, so "Bragg_Pos_2" now belongs to peak 3 at 26. Two peaks fill
      // entries 14 to 21, which leaves 22 blank.
      EXPECT_FLOAT_EQ(F::State().Fit_Vector.value(18), 26.0f) << "peak 3 moves up";
      EXPECT_EQ(F::State().Fit_Vector.param_name(22).trimmed(), "");
    }
  }
}

// The resolution file gives the wavelengths, the asymmetry and, from its first six-number line, U V W, Z = value 6,
// Eta0 = value 5 and X = value 4; flags untouched; the values stay in the job even after Cancel. A cancelled file
// dialog blanks the name field only.
TEST(VanexCwDialog, LoadIrfFile) {
  Scratch s;
  // The second line of six numbers, all 0.9, must be ignored; if it were read, every global value
  // would come out as 0.9.
  const std::string full = s.put("full.irf",
                                 "Test ireso 8\nWAVE 1.54 1.55 0.4\nASYM 0.07 0.08\n"
                                 "0.01 -0.02 0.03 0.4 0.5 0.6\n0.9 0.9 0.9 0.9 0.9 0.9\n");
  // Without a line of six numbers the wavelengths and the asymmetry are still taken, and the
  // global values stay as they were.
  const std::string partial = s.put("partial.irf", "Test ireso 8\nWAVE 1.54 1.55 0.4\nASYM 0.07 0.08\n");
  struct Case {
    std::string file;  // blank: the file dialog cancelled
    bool six;
  };
  for (const Case& c : std::vector<Case>{{full, true}, {partial, false}, {"", false}}) {
    SCOPED_TRACE(c.file);
    job_with(2, 3);
    // The file dialog opens while the button is being handled, so its answer is laid ready
    // beforehand: 0 for cancelled, 1 together with the chosen path.
    if (c.file.empty()) T::answer({T::Answer_Kind::File, 0, {}});
    else T::answer({T::Answer_Kind::File, 1, {c.file}});
    std::vector<float> glb, wave, asym;
    std::string name;
    int uflag = -1;
    EXPECT_EQ(run_dialog([&] {
                K::WDialogSelect(C::Dialog_CW_Fit);
                // A text that is neither blank nor one of the paths, so that the change of the
                // field can be seen in all three cases.
                K::WDialogPutString(C::Field_Irf_Name, "before");
                click(C::Button_Load_Irf);
                later([&] {
                  for (int i = 1; i <= 6; ++i) glb.push_back(cell(C::Grid_Global, 2 * i - 1, 1));
                  for (int i = 1; i <= 3; ++i) wave.push_back(cell(C::Grid_Wavelength, i, 1));
                  asym = {cell(C::Grid_Asymmetry, 1, 1), cell(C::Grid_Asymmetry, 3, 1)};
                  uflag = box(C::Grid_Global, 2, 1);
                  vx::rt::Text<512> t;
                  K::WDialogGetString(C::Field_Irf_Name, t);
                  name = t.trimmed();
                  click(K::IDCANCEL);
                });
              }),
              -1);
    EXPECT_EQ(name, c.file);
    EXPECT_EQ(uflag, 1);
    // The file gives 0.4 0.5 0.6 as its last three numbers, and the grid wants them as Z, Eta0, X,
    // so they appear as 0.6 0.5 0.4. In the other cases the values of job_with, 0.01 to 0.06,
    // remain.
    const std::vector<float> g = c.six ? std::vector<float>{0.01f, -0.02f, 0.03f, 0.6f, 0.5f, 0.4f}
                                       : std::vector<float>{0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f};
    ASSERT_EQ(glb.size(), 6u);
    for (int i = 1; i <= 6; ++i) {
      EXPECT_FLOAT_EQ(glb[static_cast<size_t>(i - 1)], g[static_cast<size_t>(i - 1)]);
      // The job is checked as well as the cells: loading writes to both at once, and Cancel does
      // not take it back.
      EXPECT_FLOAT_EQ(F::State().Job.glb(i), g[static_cast<size_t>(i - 1)]);
    }
    // True for the partial file too, since its WAVE and ASYM lines count without the global
    // values.
    const bool loaded = !c.file.empty();
    EXPECT_FLOAT_EQ(wave[1], loaded ? 1.55f : 1.5444f);
    EXPECT_FLOAT_EQ(wave[2], loaded ? 0.4f : 0.5f);
    EXPECT_FLOAT_EQ(asym[1], loaded ? 0.08f : 0.03f);
    EXPECT_FLOAT_EQ(F::State().Job.Lambda2, loaded ? 1.55f : 1.5444f);
    EXPECT_FLOAT_EQ(F::State().Job.asym(1), loaded ? 0.07f : 0.02f);
    EXPECT_EQ(T::last_file_dialog().title, "Plotvane: TOF Fitting Procedure");
  }
}

}  // namespace
