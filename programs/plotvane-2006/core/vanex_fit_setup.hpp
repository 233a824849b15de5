// The plotting program's peak-fitting job: its records, the least-squares conditions and vector, and the .pik files.
#pragma once

#include <istream>
#include <span>
#include <string>
#include <string_view>

#include "fitting/ORVL_Least_Squares.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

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
struct Fit_Setup_Access;  // this module's write key, defined in vanex_fit_setup.cpp
using Fit_Setup_Record = vx::rt::Owned_State<Fit_Setup_State, Fit_Setup_Access, ::Vanex_Test_Access>;

// Every module reads the job here; only this module writes it, through the operations below.
inline const Fit_Setup_State& State() { return Fit_Setup_Record::View; }

// The whole job, as a start from the plot, an opened dialog or a run built it from a copy of the job's.
void Take_Job(const Peak_Fit_Setup& job);
// A fitting dialog's OK: the job and the vector it edited from copies; the cycles become the run's limit.
void Take_Parameters(const Peak_Fit_Setup& job, const ORVL_Least_Squares::LSQ_State_Vector& vector);
// The peaks of the job: as many as the peak list holds when a dialog opens.
void Set_Peak_Count(int n);
// The range marked on the plot: its start, its end (withdrawn when it lies before the start), or both at once.
void Mark_Range_Start(float x, float y);
void Mark_Range_End(float x, float y);
void Withdraw_Range_End();
void Set_Fit_Range(float x_ini, float y_ini, float x_fin, float y_fin);
// A click on the plot adds a peak after the last one, or removes peak i, the later ones moving up and the vacated
// last record cleared.
void Add_Peak(const Fit_Peak& peak);
void Remove_Peak(int i);
// An instrument file's or a peak type's values taken into the job.
void Set_Wavelengths(float lambda1, float lambda2, float ratio);
void Set_Asymmetry(float s_l, float d_l);
void Set_Global(int i, float value);
void Set_D2tof(float d2tof);
// The window's reset beyond Reset_Fit_Job: no wavelengths, no ratio and no background flags.
void Clear_Wavelengths_And_Flags();
// A run's start: the conditions and the vector it prepared from copies.
void Take_Run_Start(const ORVL_Least_Squares::LSQ_Conditions& conditions,
                    const ORVL_Least_Squares::LSQ_State_Vector& vector);
// One call of LM_Der on the job's conditions and vector, which keep what it leaves.
void Minimise_Job(const ORVL_Least_Squares::LSQ_Model_Jacobian& model, int m, float& chi2, vx::rt::TextRef info);
// The model's calls counted while it minimises; the function count after the call is returned.
int Count_Function_Call();
void Count_Jacobian_Call();
// A run has reported its final values.
void Mark_Fit_Done();

}  // namespace vanex_fit_setup
