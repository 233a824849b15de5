// The plotting program's pieces that its dialogs of a constant-wavelength and a time-of-flight peak fit share.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "kit/kit.hpp"

namespace vanex_fit_dialog_common {

// A grid of the given columns and rows in the dialog being described.
void Add_Grid(vx::kit::Dialog_Spec& d, int id, std::vector<vx::kit::Grid_Column> columns, int rows);
// A column of real numbers titled title, and an untitled column of check boxes.
vx::kit::Grid_Column Real_Column(std::string title);
vx::kit::Grid_Column Flag_Column();

// Every check box of a column in rows 1 to rows set to state.
void Set_Column(int grid, int column, int rows, int state);

// Rows after last up to rows, columns 1 to columns, made read-only: a job with fewer peaks leaves them unused.
void Lock_Rows_After(int grid, int last, int rows, int columns);

// Waits for the next push button of dialog, then selects it; false when its close box was used instead.
bool Next_Push_Button(int dialog, int& button);

// The row number as the messages show it: four characters, left-justified.
std::string Line_Number(int j);

// A checked cell is 1, anything else 0.
int Checked(int grid, int column, int row);

// false, with its message shown, when the plot has no background line or no peak for the job; the number of peaks
// is taken from the peak list when it has any.
bool Check_Fit_Start();

// The job's background points: those of the plot when it has more than two, otherwise the range's ends with the
// peak list's background under every other peak between them.
void Set_Background_Points();

// The background points and their switches in columns 1-3 of the grid.
void Put_Background_Grid(int grid);
// The six global parameters and their switches in row 1 of the grid, value and switch side by side.
void Put_Global_Row(int grid);

// The job's switches to plot the single peaks and save the calculated profile, raised when their boxes are checked.
void Read_Plot_Save_Flags(int check_plot, int check_save);

// The background points from the grid into the job and into its vector from first + 1 on; a row without numbers
// is reported and left fixed. Clears the kit's error state first.
void Read_Background_Grid(int grid, int first);

// The six global parameters from row 1 of the grid into the job and into its vector from first + 1 on; false, with
// message shown, when the row held no number.
bool Read_Global_Row(int grid, int first, const std::string& message);

// The fit vector's names cleared, then the global parameters', nb background points' and na peaks' names in
// order, each peak name followed by the peak's number; no name beyond the vector's last slot.
void Set_Parameter_Names(std::span<const char* const> globals, int nb, std::span<const char* const> peak, int na);

// Asks for a resolution file and shows its name in field of dialog; true when one was chosen and read, its values
// then in vanex_irf_file::IRF.
bool Choose_Irf_File(int dialog, int field);

}  // namespace vanex_fit_dialog_common
