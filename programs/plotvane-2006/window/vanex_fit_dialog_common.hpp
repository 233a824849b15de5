// The plotting program's pieces that its dialogs of a constant-wavelength and a time-of-flight peak fit share.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "kit/kit.hpp"

namespace vanex_fit_dialog_common {

// A peak's numbers in the order of its grid row, each in the column after its check box (2, 4, ...) and switched by
// the check box after it; the row's first column is the peak's use.
using Peak_Values = std::span<float vanex_fit_setup::Fit_Peak::* const>;

// The ids a fit dialog's run needs: the dialog, its background and peak grids, and the buttons that vary and fix
// every background point (column 3) and every peak position (column 3).
struct Fit_Dialog_Ids {
  int dialog, background, peaks;
  int vary_background, fix_background, vary_positions, fix_positions;
};

// What a dialog's own button left to do: nothing, or close the dialog with the job accepted or not.
enum class Button_Outcome { Stay, Accepted, Rejected };

// The dialog's caption, OK as its default button and the field of the number of cycles, 0 to 1000.
void Begin_Dialog(vx::kit::Dialog_Spec& d, std::string caption, int cycles);
// The resolution file's group, its name field and load button, then the buttons that vary and fix every
// background point and every peak position, the positions named by position ("2Theta", "TOF").
void Add_Irf_Fields(vx::kit::Dialog_Spec& d, int name, int load, const Fit_Dialog_Ids& ids, const std::string& position);
// The last fields: the button that nullifies the shifts, the plot and save check boxes, OK and Cancel.
void End_Dialog(vx::kit::Dialog_Spec& d, int nullify, int check_plot, int check_save);

// A grid of the given columns and rows in the dialog being described.
void Add_Grid(vx::kit::Dialog_Spec& d, int id, std::vector<vx::kit::Grid_Column> columns, int rows);
// A column of real numbers titled title, and an untitled column of check boxes.
vx::kit::Grid_Column Real_Column(std::string title);
vx::kit::Grid_Column Flag_Column();

// Every check box of a column in rows 1 to rows set to state.
void Set_Column(int grid, int column, int rows, int state);

// Rows after last up to rows, columns 1 to columns, made read-only: a job with fewer peaks leaves them unused.
void Lock_Rows_After(int grid, int last, int rows, int columns);

// false, with the start check's message shown when it failed, when the dialog cannot open for the job: the plot has
// no background line or no peak, or load (the dialog's loading) failed.
bool Open_Fit_Dialog(bool (*load)());

// Shows the dialog and serves its push buttons until one closes it, then unloads it: the ids' column buttons here,
// Cancel and the close box as rejected, every other button through on_button. 0 when accepted, -1 otherwise.
int Run_Fit_Dialog(const Fit_Dialog_Ids& ids, const std::function<Button_Outcome(int button)>& on_button);

// Waits for the next push button of dialog, then selects it; false when its close box was used instead.
bool Next_Push_Button(int dialog, int& button);

// The row number as the messages show it: four characters, left-justified.
std::string Line_Number(int j);

// A checked cell is 1, anything else 0.
int Checked(int grid, int column, int row);

// false, with its message shown, when the plot has no background line or no peak for the job; the number of peaks
// is taken from the peak list when it has any.
bool Check_Fit_Start();

// The background points of the dialog's copy of the job: those of the plot when it has more than two, otherwise the
// range's ends with the peak list's background under every other peak between them.
void Set_Background_Points(vanex_fit_setup::Peak_Fit_Setup& job);

// The background points and their switches in columns 1-3 of the grid.
void Put_Background_Grid(int grid);
// The six global parameters and their switches in row 1 of the grid, value and switch side by side.
void Put_Global_Row(int grid);

// The job's switches to plot the single peaks and save the calculated profile, raised when their boxes are checked.
// The readers below fill the dialog's copies of the job and its vector, which the dialog hands back whole.
void Read_Plot_Save_Flags(vanex_fit_setup::Peak_Fit_Setup& job, int check_plot, int check_save);

// The background points from the grid into the job and into its vector from first + 1 on; a row without numbers
// is reported and left fixed. Clears the kit's error state first.
void Read_Background_Grid(vanex_fit_setup::Peak_Fit_Setup& job, ORVL_Least_Squares::LSQ_State_Vector& v, int grid,
                          int first);

// The six global parameters from row 1 of the grid into the job and into its vector from first + 1 on; false, with
// message shown, when the row held no number.
bool Read_Global_Row(vanex_fit_setup::Peak_Fit_Setup& job, ORVL_Least_Squares::LSQ_State_Vector& v, int grid, int first,
                     const std::string& message);

// The job's peaks from the grid, their values and switches into the vector from first + the background points + 1
// on, peak after peak, those not used left out; a row without numbers is reported and the peak left unused and
// fixed. Returns the number of peaks used.
int Read_Peak_Grid(vanex_fit_setup::Peak_Fit_Setup& job, ORVL_Least_Squares::LSQ_State_Vector& v, int grid, int first,
                   Peak_Values values);

// The vector's names are the job's (vanex_fit_setup).
using vanex_fit_setup::Set_Parameter_Names;

// Asks for a resolution file and shows its name in field of dialog; true when one was chosen and read, its values
// then in vanex_irf_file::IRF.
bool Choose_Irf_File(int dialog, int field);

// A dialog's OK: its cells read into a copy of the job and its vector (read_cells: true when every row was read,
// the number of peak parameters used in its last argument), the copy handed back as far as it was read even when a
// row failed, the dialog then staying open; the parameters named (name_parameters(n_ba, used)) when all were read.
using Cell_Reader = bool (*)(vanex_fit_setup::Peak_Fit_Setup&, ORVL_Least_Squares::LSQ_State_Vector&, int&);
bool Accept_Cells(Cell_Reader read_cells, void (*name_parameters)(int, int));

}  // namespace vanex_fit_dialog_common
