/*
 * Carries the parts that peak-fit dialogs share: building the layout, filling the grids from the
 * job, waiting on buttons and reading the cells back. A dialog opens through Open_Fit_Dialog,
 * which checks for a background and peaks before loading, and Run_Fit_Dialog then serves the
 * buttons until one ends it. The grid readers write each value twice, into the job and into the
 * least-squares vector, whose entries follow the order of the grids. Accept_Cells lets them work
 * on copies and hands these back to the state of vanex_fit_setup, while background points go
 * through vanex_shared_state.
 */
#include "window/vanex_fit_dialog_common.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_irf_file.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "rt/io.hpp"

namespace vanex_fit_dialog_common {

namespace K = vx::kit;
namespace F = vanex_fit_setup;
namespace W = vanex_shared_state;
using ORVL_GUI_Messages::Show_Error_Message;
using FK = K::Field_Kind;

void Add_Grid(K::Dialog_Spec& d, int id, std::vector<K::Grid_Column> columns, int rows) {
  K::Field_Spec& f = d.add(id, FK::Grid);
  f.columns = std::move(columns);
  f.rows = rows;
}

K::Grid_Column Real_Column(std::string title) { return {FK::Real, std::move(title), "(F12.6)"}; }
K::Grid_Column Flag_Column() { return {FK::CheckBox, "", ""}; }

void Begin_Dialog(K::Dialog_Spec& d, std::string caption, int cycles) {
  d.caption = std::move(caption);
  d.default_button = K::IDOK;
  d.add(1012, FK::Label, "Number of Cycles:");
  K::Field_Spec& field = d.add(cycles, FK::IntSpinner);
  field.min = 0;
  field.max = 1000;
}

// The position word goes into two captions, so "TOF" gives "Vary all TOF_Positions".
void Add_Irf_Fields(K::Dialog_Spec& d, int name, int load, const Fit_Dialog_Ids& ids, const std::string& position) {
  d.add(1645, FK::Group, "IRF  File");
  d.add(name, FK::Text, "");
  d.add(load, FK::PushButton, "Load IRF file");
  d.add(ids.vary_background, FK::PushButton, "Vary all backg. points");
  d.add(ids.fix_background, FK::PushButton, "Fix all backg. points");
  d.add(ids.vary_positions, FK::PushButton, "Vary all " + position + "_Positions");
  d.add(ids.fix_positions, FK::PushButton, "Fix all " + position + "_Positions");
}

void End_Dialog(K::Dialog_Spec& d, int nullify, int check_plot, int check_save) {
  d.add(nullify, FK::PushButton, "Nullify all Shifts");
  d.add(check_plot, FK::CheckBox, "Plot Individual Peaks");
  d.add(check_save, FK::CheckBox, "Save Calculated Pattern");
  d.add(K::IDOK, FK::PushButton, "OK/Start Refinement");
  d.add(K::IDCANCEL, FK::PushButton, "Cancel");
}

// Changes the boxes on screen only; the job's flags follow when the grid is read back.
void Set_Column(int grid, int column, int rows, int state) {
  for (int j = 1; j <= rows; ++j) K::WGridPutCellCheckBox(grid, column, j, state);
}

// With last = 3 and rows = 5, rows 4 and 5 become read-only; when last reaches rows, nothing is
// locked.
void Lock_Rows_After(int grid, int last, int rows, int columns) {
  for (int j = last + 1; j <= rows; ++j)
    for (int c = 1; c <= columns; ++c) K::WGridStateCell(grid, c, j, K::CellReadOnly);
}

// Drops messages of other windows and those that are not push buttons. When it returns false,
// button keeps its former value.
bool Next_Push_Button(int dialog, int& button) {
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != dialog) continue;
    // The close box cancels, as a dialog waiting on push buttons alone would wait for ever once closed.
    if (itype == K::CloseRequest) return false;
    if (itype != K::PushButton) continue;
    // The grid and field calls name no dialog, so this one must be the selected one before the
    // button is acted on.
    K::WDialogSelect(dialog);
    button = m.value1;
    return true;
  }
}

// Returns 0 only when on_button answers Accepted; Cancel and the close box leave the initial
// Rejected and give -1.
int Run_Fit_Dialog(const Fit_Dialog_Ids& ids, const std::function<Button_Outcome(int button)>& on_button) {
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  int button = 0;
  Button_Outcome outcome = Button_Outcome::Rejected;
  while (Next_Push_Button(ids.dialog, button) && button != K::IDCANCEL) {
    // Read again at each press, so that a count changed by on_button is the one used next.
    const int nb = F::State().Job.n_ba, np = F::State().Job.n_peak;
    if (button == ids.vary_background) {
      Set_Column(ids.background, 3, nb, 1);
    } else if (button == ids.fix_background) {
      Set_Column(ids.background, 3, nb, 0);
    } else if (button == ids.vary_positions) {
      // Column 3 is the refinement box of a peak's first value, as column 1 says whether the peak
      // is used and column 2 holds that value.
      Set_Column(ids.peaks, 3, np, 1);
    } else if (button == ids.fix_positions) {
      Set_Column(ids.peaks, 3, np, 0);
    } else if (const Button_Outcome o = on_button(button); o != Button_Outcome::Stay) {
      // OK has no branch of its own and reaches on_button like the dialog's other buttons; Stay
      // keeps the dialog open.
      outcome = o;
      break;
    }
  }
  K::WDialogUnload(ids.dialog);
  return outcome == Button_Outcome::Accepted ? 0 : -1;
}

std::string Line_Number(int j) {
  std::string s = std::to_string(j);
  if (s.size() < 4) s.resize(4, ' ');
  return s;
}

int Checked(int grid, int column, int row) {
  int state = 0;
  K::WGridGetCheckBox(grid, column, row, state);
  return state != 0 ? 1 : 0;
}

bool Check_Fit_Start() {
  if (W::State().Background_Points.n <= 0) {
    Show_Error_Message("ERROR: The background line is not yet selected!");
    return false;
  }
  // An empty peak list leaves the job's own count standing, so a job that already has peaks can
  // still start.
  if (W::State().Peak_List.n > 0) F::Set_Peak_Count(std::min(W::State().Peak_List.n, F::Max_Fit_Peaks));
  if (F::State().Job.n_peak <= 0) {
    Show_Error_Message("ERROR: No peak has been selected!");
    return false;
  }
  return true;
}

// More than two points are kept, and the job's limits are taken from the first and last. Otherwise
// the line is rebuilt between the limits the job already holds, with the background at every other
// peak entry: a list of 4 gives h = 2 and the points start, entry 1, entry 3, end.
void Set_Background_Points(F::Peak_Fit_Setup& job) {
  auto bkg = W::State().Background_Points;
  const auto& list = W::State().Peak_List;
  if (bkg.n > 2) {
    job.n_ba = bkg.n;
    job.x_ini = bkg.x(1);
    job.y_ini = bkg.y(1);
    job.x_fin = bkg.x(bkg.n);
    job.y_fin = bkg.y(bkg.n);
  } else {
    const int h = list.n / 2;
    bkg.n = h + 2;
    bkg.x(1) = job.x_ini;
    bkg.y(1) = job.y_ini;
    for (int i = 1; i <= h; ++i) {
      bkg.x(i + 1) = list.pos(2 * i - 1);
      bkg.y(i + 1) = list.background(2 * i - 1);
    }
    bkg.x(h + 2) = job.x_fin;
    bkg.y(h + 2) = job.y_fin;
    job.n_ba = h + 2;
    // bkg is a copy, so the rebuilt line reaches the shared state only through this call.
    W::Take_Background_Points(bkg);
  }
}

void Put_Background_Grid(int grid) {
  const auto& job = F::State().Job;
  const auto& bkg = W::State().Background_Points;
  K::WGridRows(grid, std::max(job.n_ba, 2));
  for (int j = 1; j <= job.n_ba; ++j) {
    K::WGridPutCellReal(grid, 1, j, bkg.x(j));
    K::WGridPutCellReal(grid, 2, j, bkg.y(j));
    K::WGridPutCellCheckBox(grid, 3, j, job.bkg_flag(j));
  }
}

// Value i stands in column 2i - 1 and its box in column 2i, so the third pair is in columns 5 and
// 6; Read_Global_Row relies on the same layout.
void Put_Global_Row(int grid) {
  const auto& job = F::State().Job;
  for (int i = 1; i <= 6; ++i) {
    K::WGridPutCellReal(grid, 2 * i - 1, 1, job.glb(i));
    K::WGridPutCellCheckBox(grid, 2 * i, 1, job.glb_flag(i));
  }
}

void Read_Plot_Save_Flags(F::Peak_Fit_Setup& job, int check_plot, int check_save) {
  int state = 0;
  K::WDialogGetCheckBox(check_plot, state);
  if (state != 0) job.plot_peaks = true;
  K::WDialogGetCheckBox(check_save, state);
  if (state != 0) job.save_calc = true;
}

void Read_Background_Grid(F::Peak_Fit_Setup& job, ORVL_Least_Squares::LSQ_State_Vector& v, int grid, int first) {
  auto bkg = W::State().Background_Points;
  K::WInfoError();
  for (int j = 1; j <= job.n_ba; ++j) {
    K::WGridGetCellReal(grid, 1, j, bkg.x(j));
    K::WGridGetCellReal(grid, 2, j, bkg.y(j));
    if (K::WInfoError() != K::ErrNone) {
      // A bad line is reported and its flag set to 0, but reading goes on with the next line.
      Show_Error_Message(" Error in the Background parameters on line: " + Line_Number(j) + "!");
      job.bkg_flag(j) = 0;
    } else {
      job.bkg_flag(j) = Checked(grid, 3, j);
    }
    v.value(first + j) = bkg.y(j);
    v.refine_code(first + j) = static_cast<std::int16_t>(job.bkg_flag(j));
  }
  W::Take_Background_Points(bkg);
}

bool Read_Global_Row(F::Peak_Fit_Setup& job, ORVL_Least_Squares::LSQ_State_Vector& v, int grid, int first,
                     const std::string& message) {
  for (int i = 1; i <= 6; ++i) K::WGridGetCellReal(grid, 2 * i - 1, 1, job.glb(i));
  // One test covers all six reads. A failure returns before the flags and the vector are touched.
  if (K::WInfoError() != K::ErrNone) {
    Show_Error_Message(message);
    return false;
  }
  for (int i = 1; i <= 6; ++i) {
    job.glb_flag(i) = Checked(grid, 2 * i, 1);
    v.value(first + i) = job.glb(i);
    v.refine_code(first + i) = static_cast<std::int16_t>(job.glb_flag(i));
  }
  return true;
}

bool Open_Fit_Dialog(bool (*load)()) { return Check_Fit_Start() && load(); }

// Reads values from the even columns and their boxes from the odd ones after column 1, then packs
// the used peaks into the vector without gaps. Returns the number of used peaks.
int Read_Peak_Grid(F::Peak_Fit_Setup& job, ORVL_Least_Squares::LSQ_State_Vector& v, int grid, int first,
                   Peak_Values values) {
  const int n = static_cast<int>(values.size());
  for (int j = 1; j <= job.n_peak; ++j) {
    F::Fit_Peak& p = job.peaks(j);
    for (int i = 1; i <= n; ++i) K::WGridGetCellReal(grid, 2 * i, j, p.*values[i - 1]);
    if (K::WInfoError() != K::ErrNone) {
      Show_Error_Message(" Error in the Peak parameters on line: " + Line_Number(j) + "!");
      // A line that does not read is taken out of the fit, so it gets no place in the vector.
      p.use = 0;
      for (int f = 1; f <= 6; ++f) p.flag(f) = 0;
    } else {
      p.use = Checked(grid, 1, j);
      for (int f = 1; f <= n; ++f) p.flag(f) = Checked(grid, 2 * f + 1, j);
    }
  }
  int k = 0;
  for (int j = 1; j <= job.n_peak; ++j) {
    const F::Fit_Peak& p = job.peaks(j);
    if (p.use == 0) continue;
    // k counts used peaks only. With first = 6, three background points, n = 4 and peaks 1 and 3
    // used, peak 1 fills entries 10 to 13 and peak 3 fills 14 to 17.
    const int b = first + job.n_ba + n * k++;
    for (int i = 1; i <= n; ++i) {
      v.value(b + i) = p.*values[i - 1];
      v.refine_code(b + i) = static_cast<std::int16_t>(p.flag(i));
    }
  }
  return k;
}

bool Choose_Irf_File(int dialog, int field) {
  std::string name = std::filesystem::current_path().string();
  // The name is passed as text of fixed length, so it is padded with blanks here and trimmed after
  // the choice.
  name.resize(512, ' ');
  K::WSelectFile("Instrumental Resolution Files|*.irf|", 0, vx::rt::TextRef(name), "Plotvane: TOF Fitting Procedure");
  const bool chosen_ok = K::WInfoDialog(K::ExitButtonCommon) == 1;
  // Makes the fit dialog current again after the file dialog, before its name field is written.
  K::WDialogSelect(dialog);
  if (!chosen_ok) {
    K::WDialogPutString(field, "");
    return false;
  }
  const std::string chosen = vx::rt::trim(name);
  K::WDialogPutString(field, chosen);
  if (chosen.empty()) return false;
  int err = 0;
  std::string message;
  vanex_irf_file::Read_IRF_File(chosen, err, message);
  if (err == 1) ORVL_GUI_Messages::Show_Error_Message(message);
  return err != 1;
}

// The copies are handed back even when read_cells fails, so what it stored in them is kept. Names
// are given only after success, because they depend on the background count and the number of
// peaks used.
bool Accept_Cells(Cell_Reader read_cells, void (*name_parameters)(int, int)) {
  auto job = F::State().Job;
  auto v = F::State().Fit_Vector;
  int used = 0;
  const bool read = read_cells(job, v, used);
  F::Take_Parameters(job, v);
  if (!read) return false;
  name_parameters(job.n_ba, used);
  return true;
}

}  // namespace vanex_fit_dialog_common
