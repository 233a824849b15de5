// The plotting program's peak-fitting job: its records, the least-squares conditions and vector, and the .pik files.
#pragma once

#include <istream>
#include <span>
#include <string>
#include <string_view>

#include "fitting/ORVL_Least_Squares.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vanex_fit_setup {

inline constexpr int Max_Fit_Peaks = 300;
inline constexpr int Max_Pik_Background = 120;

struct Fit_Peak {
  vx::rt::Text<10> label{};
  float pos = 0.0f;
  float intensity = 0.0f;
  bool top_marked = false;
  float shift_alpha = 0.0f;  // time of flight; a job built from the plot keeps the flank point's x here
  float shift_beta = 0.0f;   // time of flight; a job built from the plot keeps the flank point's y here
  float shift_sigma = 0.0f;  // constant wavelength: the shift of the FWHM
  float shift_eta = 0.0f;
  bool flank_marked = false;
  int use = 1;  // 0: kept in the job, left out of the fit
  vx::rt::FVec<int, 6> flag{1, 1, 1, 0, 0, 0};
};

struct Peak_Fit_Setup {
  vx::rt::Text<150> title{};
  float x_ini = 0.0f, y_ini = 0.0f;
  bool ini_set = false;
  float x_fin = 0.0f, y_fin = 0.0f;
  bool fin_set = false;
  int n_ba = 0;
  int n_peak = 0;
  int n_cycles = 30;
  int Inst = 0, Jobt = 0, Cont = 0;
  float d2tof = 0.0f;
  float Lambda1 = 0.0f, Lambda2 = 0.0f;
  float lambda_ratio = 0.0f;
  float ratio = 0.0f;
  int ratio_flag = 0;
  vx::rt::FVec<float, 2> asym{};
  vx::rt::FVec<int, 2> asym_flag{};
  vx::rt::FVec<float, 6> glb{};
  vx::rt::FVec<int, 6> glb_flag{};
  vx::rt::FVec<int, 300> bkg_flag{};
  vx::rt::FVec<Fit_Peak, Max_Fit_Peaks> peaks{};
  bool make_irf = false, make_ipc = false;
  bool plot_peaks = false, save_calc = false;
  bool pik_read = false;  // a file has been read since the start; never cleared
  bool fit_done = false;  // a fit has reported its final values since the start; never cleared
};

// The reset of the fitting tool: 30 cycles, the range, d2tof, the globals and the asymmetry with their flags and
// the peak count zero, every peak record blank with use 1 and flags 1, 1, 1, 0, 0, 0.
void Reset_Fit_Job();

// Reads lines until one that is not a comment ("!" first non-blank); line is that line, left-adjusted. found is
// false at the end of the file or on a read error, and line then holds the last line read.
void Read_Pik_Data_Line(std::istream& in, vx::rt::Text<150>& line, bool& found);
// Reads the job, the background points and the conditions from a .pik or .new file. On a failure error is set
// (never cleared) and message tells why; it is blank after a read that succeeded.
void Read_Pik_File(std::string_view file_name, bool& error, std::string& message);

// The name up to its last "."; the whole name when it has none or only a leading one.
std::string Pik_Stem(std::string_view data_file);
// The writers put the job, with the values and codes of Fit_Vector, into a new file of the current folder and
// return its name; a file that cannot be made gives a blank name, message telling why (blank otherwise).
std::string Write_Tof_Pik_File(float chi2, std::string_view data_file, std::string_view title, std::string& message);
std::string Write_CW_Pik_File(float chi2, std::string_view data_file, std::string_view title, std::string& message);

// The fit vector's names cleared, then the global parameters', nb background points' and na peaks' names in
// order, each peak name followed by the peak's number; no name beyond the vector's last slot. The codes are marked
// as refinement switches.
void Set_Parameter_Names(std::span<const char* const> globals, int nb, std::span<const char* const> peak, int na);
// The names of the constant-wavelength and the time-of-flight vectors of nb background points and na used peaks.
void Set_CW_Parameter_Names(int nb, int na);
void Set_TOF_Parameter_Names(int nb, int na);

// The one job of the program, with the conditions and the vector that the runs hand to LM_Der.
struct Fit_Setup_State {
  Peak_Fit_Setup Job{};
  ORVL_Least_Squares::LSQ_Conditions Conditions{};
  ORVL_Least_Squares::LSQ_State_Vector Fit_Vector{};
};
Fit_Setup_State& State();

}  // namespace vanex_fit_setup
