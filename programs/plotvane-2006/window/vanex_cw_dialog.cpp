/*
 * Runs the dialog that edits the starting parameters of a CWL profile fit. CW_Fitting_Dialog loads
 * it, stores a prepared copy of the job in the shared fit setup, fills the grids from there and
 * leaves the buttons to Run_Fit_Dialog. The buttons that vary, fix or nullify shifts change cells
 * only, while loading an IRF file also writes to the shared job at once. On OK, Accept_Cells is
 * handed read_cells, which takes the cells into copies and reports whether they could be read.
 * Column numbers in all these steps depend on the order in which Register_CW_Dialog lists the
 * columns.
 */
#include "window/vanex_cw_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_irf_file.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "vanex_dialogs.hpp"
#include "window/vanex_fit_dialog_common.hpp"

namespace vanex_cw_dialog {

namespace {

namespace K = vx::kit;
namespace F = vanex_fit_setup;
namespace W = vanex_shared_state;
using ORVL_GUI_Messages::Show_Error_Message;
using FK = K::Field_Kind;

namespace C = vanex_fit_dialog_common;
using C::Checked;
using C::Set_Column;
constexpr auto& add_grid = C::Add_Grid;
constexpr auto& real = C::Real_Column;
constexpr auto& flag = C::Flag_Column;

// The same set of ids goes to Add_Irf_Fields at registration and to Run_Fit_Dialog, so the buttons
// that are created and those that are handled cannot drift apart.
constexpr C::Fit_Dialog_Ids ids{Dialog_CW_Fit, Grid_Background, Grid_Peaks, Button_Vary_Background, Button_Fix_Background,
                                Button_Vary_Positions, Button_Fix_Positions};

bool load() { return vanex_dialogs::Load_Dialog<Register_CW_Dialog>(Dialog_CW_Fit); }

// Takes over only the parts whose flag in the IRF record is 1; for the others both the job and the
// cells keep their values. Each part goes to the job and to the cells, so the two agree without
// the grids being filled again.
void load_irf_file() {
  if (!C::Choose_Irf_File(Dialog_CW_Fit, Field_Irf_Name)) return;
  const auto& r = vanex_irf_file::IRF();
  if (r.wave_flag == 1) {
    F::Set_Wavelengths(r.wave(1), r.wave(2), r.wave(3));
    for (int c = 1; c <= 3; ++c) K::WGridPutCellReal(Grid_Wavelength, c, 1, r.wave(c));
  }
  if (r.asym_flag == 1) {
    F::Set_Asymmetry(r.asym(1), r.asym(2));
    // The second value goes to column 3, because columns 2 and 4 hold the refinement check boxes.
    K::WGridPutCellReal(Grid_Asymmetry, 1, 1, r.asym(1));
    K::WGridPutCellReal(Grid_Asymmetry, 3, 1, r.asym(2));
  }
  if (r.six_flag == 1) {
    // The line holds U, V, W, X, Eta0, Z.
    const int from[6] = {1, 2, 3, 6, 5, 4};
    // The table turns the file's order into the grid's U, V, W, Z, Eta, X. For i = 4 it takes the
    // sixth value, Z, and puts it in column 7; for i = 6 it takes the fourth, X, and puts it in
    // column 11. The cell is filled from the job after Set_Global, so it shows what the job holds.
    for (int i = 1; i <= 6; ++i) {
      F::Set_Global(i, r.six(1, from[i - 1]));
      K::WGridPutCellReal(Grid_Global, 2 * i - 1, 1, F::State().Job.glb(i));
    }
  }
}

// Copies the cells into the dialog's copies of the job and its vector, used the number of peaks used; false when a
// row that cannot be skipped held no number.
bool read_cells(F::Peak_Fit_Setup& job, ORVL_Least_Squares::LSQ_State_Vector& v, int& used) {
  // Fills only the job and vector it was given, so a false return part of the way through leaves
  // the shared setup as it was.
  K::WDialogGetInteger(Field_Cycles, job.n_cycles);
  int radio = 1;
  K::WDialogGetRadioButton(Radio_None, radio);
  // The number is the button's place in its group as registered: 1 none, 2 IRF, 3 IPC. At most one
  // of the two flags is therefore set.
  job.make_irf = radio == 2;
  job.make_ipc = radio == 3;
  C::Read_Plot_Save_Flags(job, Check_Plot_Peaks, Check_Save_Calc);
  C::Read_Background_Grid(job, v, Grid_Background, 9);
  auto failed = [] { return K::WInfoError() != K::ErrNone; };

  K::WGridGetCellReal(Grid_Wavelength, 1, 1, job.Lambda1);
  K::WGridGetCellReal(Grid_Wavelength, 2, 1, job.Lambda2);
  K::WGridGetCellReal(Grid_Wavelength, 3, 1, job.ratio);
  // One test covers the three reads above, so the message names the row and not the cell.
  if (failed()) {
    Show_Error_Message(" Error in the wavelength fields!");
    return false;
  }
  job.ratio_flag = Checked(Grid_Wavelength, 4, 1);
  // Vector places are fixed: 1 is the ratio, 2 and 3 the asymmetry. The global row is given offset
  // 3 and the peaks offset 9, which leaves room for its six values between them. Moving one means
  // moving the rest, along with the parameter names.
  v.value(1) = job.ratio;
  v.refine_code(1) = static_cast<std::int16_t>(job.ratio_flag);
  // Two wavelengths closer than 1.0e-6 count as one. With 1.54056 and 1.54439 Jobt becomes 1 and
  // lambda_ratio about 1.00249.
  if (std::fabs(job.Lambda1 - job.Lambda2) < 1.0e-6f) {
    job.Jobt = 0;
    job.lambda_ratio = 1.0f;
  } else {
    job.Jobt = 1;
    job.lambda_ratio = job.Lambda2 / job.Lambda1;
  }

  if (!C::Read_Global_Row(job, v, Grid_Global, 3, " Errors in the Profiles parameters!")) return false;

  K::WGridGetCellReal(Grid_Asymmetry, 1, 1, job.asym(1));
  K::WGridGetCellReal(Grid_Asymmetry, 3, 1, job.asym(2));
  if (failed()) {
    Show_Error_Message(" Errors in the Asymmetry parameters!");
    return false;
  }
  // For i = 1 the check box is column 2 and the vector place 2; for i = 2 they are column 4 and
  // place 3.
  for (int i = 1; i <= 2; ++i) {
    job.asym_flag(i) = Checked(Grid_Asymmetry, 2 * i, 1);
    v.value(1 + i) = job.asym(i);
    v.refine_code(1 + i) = static_cast<std::int16_t>(job.asym_flag(i));
  }

  // The order of these members follows the value columns 2, 4, 6 and 8 of the peak grid.
  static constexpr float F::Fit_Peak::* values[4] = {&F::Fit_Peak::pos, &F::Fit_Peak::intensity,
                                                     &F::Fit_Peak::shift_sigma, &F::Fit_Peak::shift_eta};
  used = C::Read_Peak_Grid(job, v, Grid_Peaks, 9, values);
  return true;
}


}  // namespace

void Register_CW_Dialog() {
  K::WDialogRegister(Dialog_CW_Fit, [](K::Dialog_Spec& d) {
    C::Begin_Dialog(d, "Starting parameters for CWL data profile fitting procedure", Field_Cycles);
    d.add(1620, FK::Group, "IRF / IPC File");
    // All three buttons name Radio_None as their group, and read_cells depends on their order
    // here.
    d.add(Radio_None, FK::Radio, "None").radio_group = Radio_None;
    d.add(Radio_Irf, FK::Radio, "Create .IRF File").radio_group = Radio_None;
    d.add(Radio_Ipc, FK::Radio, "Create .IPC File").radio_group = Radio_None;
    d.add(1640, FK::Group, "Background Information");
    add_grid(d, Grid_Background, {real("Position"), real("Intensity"), flag()}, 120);
    d.add(1641, FK::Group, "Wavelength");
    add_grid(d, Grid_Wavelength, {real("Lambda1"), real("Lambda2"), real("I (Ka2/Ka1)"), flag()}, 1);
    d.add(1642, FK::Group, "General Profile Parameters");
    // Values and check boxes alternate, so parameter i has its value in column 2i - 1 and its
    // check box in column 2i. The peak grid starts with a check box for use instead, which shifts
    // its values to the even columns.
    add_grid(d, Grid_Global,
             {real("U"), flag(), real("V"), flag(), real("W"), flag(), real("Z"), flag(), real("Eta"), flag(), real("X"),
              flag()},
             1);
    d.add(1643, FK::Group, "Asymmetry Parameters");
    add_grid(d, Grid_Asymmetry, {real("S_L"), flag(), real("D_L"), flag()}, 1);
    d.add(1644, FK::Group, "Peaks Parameters");
    add_grid(d, Grid_Peaks,
             {flag(), real("2Theta-Position"), flag(), real("Intensity"), flag(), real("Shift FWHM"), flag(),
              real("Shift ETA"), flag()},
             300);
    C::Add_Irf_Fields(d, Field_Irf_Name, Button_Load_Irf, ids, "2Theta");
    d.add(Button_Vary_Fwhm, FK::PushButton, "Vary all Shift-FWHM");
    d.add(Button_Fix_Fwhm, FK::PushButton, "Fix all Shift-FWHM");
    d.add(Button_Vary_Eta, FK::PushButton, "Vary all Shift-ETA");
    d.add(Button_Fix_Eta, FK::PushButton, "Fix all Shift-ETA");
    d.add(Button_Fix_Shifts, FK::PushButton, "Fix all Shifts");
    C::End_Dialog(d, Button_Nullify_Shifts, Check_Plot_Peaks, Check_Save_Calc);
  });
}

void CW_Fitting_Dialog(int& status) {
  // A reference to the shared job and not a copy: after Take_Job below it shows the prepared
  // values, and in the button handler the present ones.
  const auto& job = F::State().Job;
  if (!C::Open_Fit_Dialog(load)) {
    status = -1;
    return;
  }
  Vardex_Axial_Divergence::Fill_Gauss_Legendre_Tables_Once();
  K::WDialogPutInteger(Field_Cycles, job.n_cycles);
  // The shared job is changed through a copy that Take_Job puts back. Both file choices are
  // cleared to match the radio button set to none, so an earlier choice does not carry over.
  auto opened = job;
  opened.make_irf = opened.make_ipc = false;
  K::WDialogPutRadioButton(Radio_None);

  C::Set_Background_Points(opened);
  // Must come before the grids are filled, since they read the shared job and would otherwise miss
  // the background points just set.
  F::Take_Job(opened);

  C::Put_Background_Grid(Grid_Background);
  K::WGridPutCellReal(Grid_Wavelength, 1, 1, job.Lambda1);
  K::WGridPutCellReal(Grid_Wavelength, 2, 1, job.Lambda2);
  K::WGridPutCellReal(Grid_Wavelength, 3, 1, job.ratio);
  K::WGridPutCellCheckBox(Grid_Wavelength, 4, 1, job.ratio_flag);
  C::Put_Global_Row(Grid_Global);
  for (int i = 1; i <= 2; ++i) {
    K::WGridPutCellReal(Grid_Asymmetry, 2 * i - 1, 1, job.asym(i));
    K::WGridPutCellCheckBox(Grid_Asymmetry, 2 * i, 1, job.asym_flag(i));
  }
  // The grid has at least five rows: with two peaks it still has five, and Lock_Rows_After below
  // is given both numbers.
  K::WGridRows(Grid_Peaks, std::max(job.n_peak, 5));
  // Tells whether the intensities are already integrated. If not, a height of 100 with a width of
  // 0.2 is shown as 100 * 1.6064467 * 0.2, about 32.13.
  const bool stored = job.pik_read || job.fit_done;
  for (int j = 1; j <= job.n_peak; ++j) {
    const F::Fit_Peak& p = job.peaks(j);
    K::WGridPutCellCheckBox(Grid_Peaks, 1, j, p.use != 0 ? 1 : 0);
    K::WGridPutCellReal(Grid_Peaks, 2, j, p.pos);
    K::WGridPutCellCheckBox(Grid_Peaks, 3, j, p.flag(1));
    // A job built from the plot holds the peak's height and estimated FWHM: the cell shows the integrated estimate.
    K::WGridPutCellReal(Grid_Peaks, 4, j, stored ? p.intensity : p.intensity * 1.6064467f * p.shift_sigma);
    K::WGridPutCellCheckBox(Grid_Peaks, 5, j, p.flag(2));
    K::WGridPutCellReal(Grid_Peaks, 6, j, p.shift_sigma);
    K::WGridPutCellCheckBox(Grid_Peaks, 7, j, p.flag(3));
    K::WGridPutCellReal(Grid_Peaks, 8, j, p.shift_eta);
    K::WGridPutCellCheckBox(Grid_Peaks, 9, j, p.flag(4));
  }
  C::Lock_Rows_After(Grid_Peaks, job.n_peak, 5, 9);

  status = C::Run_Fit_Dialog(ids, [&job](int button) {
    // Read anew at each button press, so the column buttons reach just the rows of peaks the job
    // holds.
    const int np = job.n_peak;
    switch (button) {
      case Button_Vary_Fwhm: Set_Column(Grid_Peaks, 7, np, 1); break;
      case Button_Fix_Fwhm: Set_Column(Grid_Peaks, 7, np, 0); break;
      case Button_Vary_Eta: Set_Column(Grid_Peaks, 9, np, 1); break;
      case Button_Fix_Eta: Set_Column(Grid_Peaks, 9, np, 0); break;
      case Button_Fix_Shifts:
        Set_Column(Grid_Peaks, 7, np, 0);
        Set_Column(Grid_Peaks, 9, np, 0);
        break;
      // Clears the shift values in columns 6 and 8 but leaves their check boxes alone, so a shift
      // marked to vary starts from zero.
      case Button_Nullify_Shifts:
        for (int j = 1; j <= np; ++j) {
          K::WGridPutCellReal(Grid_Peaks, 6, j, 0.0f);
          K::WGridPutCellReal(Grid_Peaks, 8, j, 0.0f);
        }
        break;
      case Button_Load_Irf: load_irf_file(); break;
      // A job the cells could not fill is not run, and the dialog closes all the same.
      case K::IDOK:
        return C::Accept_Cells(read_cells, Set_CW_Parameter_Names) ? C::Button_Outcome::Accepted
                                                                   : C::Button_Outcome::Rejected;
      default: break;
    }
    return C::Button_Outcome::Stay;
  });
}

}  // namespace vanex_cw_dialog
