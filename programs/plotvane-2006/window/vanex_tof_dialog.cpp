/*
 * Builds and runs the dialog in which the user sets the starting values of a time-of-flight peak
 * fit. Opening it copies the stored job, fills in missing starting values, hands the copy back to
 * the fit setup and writes it into three grids: background, global profile and peaks. The buttons
 * then mostly edit grid cells, while loading a resolution file also writes to the stored job. On
 * OK the cells are read into copies of the job and its parameter vector, and a global row without
 * numbers keeps the dialog open. Columns are addressed by number, so the grid layout in the
 * registration and the column numbers elsewhere must change together.
 */
#include "window/vanex_tof_dialog.hpp"

#include <algorithm>
#include <string>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_irf_file.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "vanex_dialogs.hpp"
#include "window/vanex_fit_dialog_common.hpp"

namespace vanex_tof_dialog {

namespace {

namespace K = vx::kit;
namespace F = vanex_fit_setup;
namespace W = vanex_shared_state;
using FK = K::Field_Kind;

namespace C = vanex_fit_dialog_common;
using C::Set_Column;
constexpr auto& add_grid = C::Add_Grid;
constexpr auto& real = C::Real_Column;
constexpr auto& flag = C::Flag_Column;

constexpr C::Fit_Dialog_Ids ids{Dialog_TOF_Fit, Grid_Background, Grid_Peaks, Button_Vary_Background, Button_Fix_Background,
                                Button_Vary_Positions, Button_Fix_Positions};

// The peak's numbers in the order of its grid row.
constexpr float F::Fit_Peak::* peak_values[6] = {&F::Fit_Peak::pos,         &F::Fit_Peak::intensity,
                                                 &F::Fit_Peak::shift_sigma, &F::Fit_Peak::shift_alpha,
                                                 &F::Fit_Peak::shift_beta,  &F::Fit_Peak::shift_eta};

bool load() { return vanex_dialogs::Load_Dialog<Register_TOF_Dialog>(Dialog_TOF_Fit); }

// Writes both the stored job and the grid, so the two agree without a redraw. In the global row
// parameter n has its value in column 2n - 1, hence columns 1 and 3.
void put_alpha_beta(float alpha, float beta) {
  F::Set_Global(1, alpha);
  F::Set_Global(2, beta);
  K::WGridPutCellReal(Grid_Global, 1, 1, alpha);
  K::WGridPutCellReal(Grid_Global, 3, 1, beta);
}

void load_irf_file() {
  if (!C::Choose_Irf_File(Dialog_TOF_Fit, Field_Irf_Name)) return;
  const auto& r = vanex_irf_file::IRF();
  if (r.d2tof_flag == 1) {
    F::Set_D2tof(r.d2tof(1));
    K::WDialogPutReal(Field_D2tof, F::State().Job.d2tof, "(F14.3)");
  }
  if (r.sigma_flag == 1) {
    // The three sigmas are global parameters 3 to 5: i = 1 goes to parameter 3 in column 5
    // (Sig_2), i = 3 to parameter 5 in column 9 (Sig_0).
    for (int i = 1; i <= 3; ++i) {
      F::Set_Global(2 + i, r.sigma(i));
      K::WGridPutCellReal(Grid_Global, 3 + 2 * i, 1, r.sigma(i));
    }
  }
  // The thermal pair comes after the epithermal one, so it wins when the file has both.
  if (r.alfbe_flag == 1) put_alpha_beta(r.alfbe(3), r.alfbe(2));
  // In both pairs element 3 is passed as alpha and element 2 as beta.
  if (r.alfbt_flag == 1) put_alpha_beta(r.alfbt(3), r.alfbt(2));
}

// Copies the cells into the dialog's copies of the job and its vector, used the number of peaks used; false when the
// global row held no number.
bool read_cells(F::Peak_Fit_Setup& job, ORVL_Least_Squares::LSQ_State_Vector& v, int& used) {
  K::WInfoError();
  K::WDialogGetInteger(Field_Cycles, job.n_cycles);
  K::WDialogGetReal(Field_D2tof, job.d2tof);
  // A coefficient below 10, such as a field left at zero, is replaced by 6000.
  if (job.d2tof < 10.0f) job.d2tof = 6000.0f;
  C::Read_Plot_Save_Flags(job, Check_Plot_Peaks, Check_Save_Calc);
  C::Read_Background_Grid(job, v, Grid_Background, 6);

  // On this early return the peaks have not been read and used is not set, so the caller must not
  // rely on either.
  if (!C::Read_Global_Row(job, v, Grid_Global, 0, "Profiles values were undefined! Please check it!")) return false;

  used = C::Read_Peak_Grid(job, v, Grid_Peaks, 6, peak_values);
  return true;
}


// A search has just filled the peak list: the peaks' estimated FWHM become one starting Sig-1 for all of them.
void estimate_from_fresh_peaks(F::Peak_Fit_Setup& job) {
  // The scale factor shrinks as the fitted range grows: a range of 10000 gives h of about 0.425,
  // so Sig-1 becomes about 0.18 times the mean estimate, or about 9 for a mean of 50.
  const float h = 10000.0f / (job.x_fin - job.x_ini) / 2.35482f;
  job.d2tof = 5000.0f;
  float s = 0.0f;
  for (int j = 1; j <= job.n_peak; ++j) s += job.peaks(j).shift_sigma;
  // The estimates are zeroed just below. With the flag cleared, opening the dialog again does not
  // average those zeros into a new Sig-1.
  W::Set_Fresh_Peaks(false);
  // The loop runs over every slot, not just the peaks in use, so a peak added later also starts
  // with no sigma shift.
  for (int j = 1; j <= F::Max_Fit_Peaks; ++j) {
    job.peaks(j).shift_sigma = 0.0f;
    job.peaks(j).flag(3) = 0;
  }
  job.glb(4) = h * h * s / static_cast<float>(job.n_peak);
  job.glb_flag(4) = 1;
}

}  // namespace

void Register_TOF_Dialog() {
  K::WDialogRegister(Dialog_TOF_Fit, [](K::Dialog_Spec& d) {
    C::Begin_Dialog(d, "Starting parameters for TOF data profile fitting procedure", Field_Cycles);
    d.add(1031, FK::Label, "d to TOF Coeff:");
    d.add(Field_D2tof, FK::Real).format = "(F14.3)";
    d.add(1640, FK::Group, "Background Information");
    add_grid(d, Grid_Background, {real("TOF_Position"), real("Intensity"), flag()}, 120);
    d.add(1642, FK::Group, "Global Profile Parameters");
    add_grid(d, Grid_Global,
             {real("Alpha"), flag(), real("Beta"), flag(), real("Sig_2"), flag(), real("Sig_1"), flag(), real("Sig_0"),
              flag(), real("Eta"), flag()},
             1);
    d.add(1644, FK::Group, "Peaks Parameters");
    // Column 1 is the peak's use box. After it, number i of the peak has its value in column 2i
    // and its flag in 2i + 1, so Shift Sigma (i = 3) takes columns 6 and 7.
    add_grid(d, Grid_Peaks,
             {flag(), real("TOF_Position"), flag(), real("Intensity"), flag(), real("Shift Sigma"), flag(),
              real("Shift Alpha"), flag(), real("Shift Beta"), flag(), real("Shift Eta"), flag()},
             300);
    C::Add_Irf_Fields(d, Field_Irf_Name, Button_Load_Irf, ids, "TOF");
    d.add(Button_Vary_Sigma, FK::PushButton, "Vary all Shift-Sigma");
    d.add(Button_Fix_Sigma, FK::PushButton, "Fix all Shift-Sigma");
    d.add(Button_Fix_Shifts, FK::PushButton, "Fix all Shifts");
    d.add(Button_Fix_All, FK::PushButton, "Fix All Parameters");
    C::End_Dialog(d, Button_Nullify_Shifts, Check_Plot_Peaks, Check_Save_Calc);
  });
}

void TOF_Fitting_Dialog(int& status) {
  const auto& job = F::State().Job;
  if (!C::Open_Fit_Dialog(load)) {
    status = -1;
    return;
  }
  K::WDialogPutInteger(Field_Cycles, job.n_cycles);
  K::WDialogPutReal(Field_D2tof, job.d2tof, "(F14.3)");

  // Changes are made on this copy and handed over in one call, before the grids are filled from
  // the job.
  auto opened = job;
  C::Set_Background_Points(opened);

  if (W::State().Fresh_Peaks) estimate_from_fresh_peaks(opened);
  // Each opening ticks all background points for refinement, whatever was chosen before.
  for (int j = 1; j <= 300; ++j) opened.bkg_flag(j) = 1;
  // An alpha or beta below 0.0001 counts as not set: a stored 0 becomes 0.7 or 0.3, while a stored
  // 0.05 is kept.
  if (opened.glb(1) < 1.0e-4f) opened.glb(1) = 0.7f;
  if (opened.glb(2) < 1.0e-4f) opened.glb(2) = 0.3f;
  F::Take_Job(opened);

  C::Put_Background_Grid(Grid_Background);
  C::Put_Global_Row(Grid_Global);
  // The grid keeps at least five rows. With two peaks, rows 3 to 5 carry no data and are passed on
  // for locking after the fill.
  K::WGridRows(Grid_Peaks, std::max(job.n_peak, 5));
  for (int j = 1; j <= job.n_peak; ++j) {
    const F::Fit_Peak& p = job.peaks(j);
    K::WGridPutCellCheckBox(Grid_Peaks, 1, j, p.use != 0 ? 1 : 0);
    for (int i = 1; i <= 6; ++i) {
      K::WGridPutCellReal(Grid_Peaks, 2 * i, j, p.*peak_values[i - 1]);
      K::WGridPutCellCheckBox(Grid_Peaks, 2 * i + 1, j, p.flag(i));
    }
  }
  C::Lock_Rows_After(Grid_Peaks, job.n_peak, 5, 13);

  // The vary and fix buttons for background and positions reach the shared dialog loop through
  // ids, which is why they have no case here.
  status = C::Run_Fit_Dialog(ids, [&job](int button) {
    const int nb = job.n_ba, np = job.n_peak;
    switch (button) {
      case Button_Vary_Sigma: Set_Column(Grid_Peaks, 7, np, 1); break;
      case Button_Fix_Sigma: Set_Column(Grid_Peaks, 7, np, 0); break;
      case Button_Fix_Shifts:
        for (int c : {7, 9, 11, 13}) Set_Column(Grid_Peaks, c, np, 0);
        break;
      case Button_Fix_All:
        Set_Column(Grid_Background, 3, nb, 0);
        for (int c : {3, 5, 7, 9, 11, 13}) Set_Column(Grid_Peaks, c, np, 0);
        break;
      case Button_Nullify_Shifts:
        // Only the cells are zeroed. The job takes the new shifts when OK reads the grid.
        for (int j = 1; j <= np; ++j)
          for (int c : {6, 8, 10, 12}) K::WGridPutCellReal(Grid_Peaks, c, j, 0.0f);
        break;
      case Button_Load_Irf: load_irf_file(); break;
      // A global row without numbers keeps the dialog open for the user to mend it.
      case K::IDOK:
        if (C::Accept_Cells(read_cells, Set_TOF_Parameter_Names)) return C::Button_Outcome::Accepted;
        break;
      default: break;
    }
    return C::Button_Outcome::Stay;
  });
}

}  // namespace vanex_tof_dialog
