// The run extractor's option line and the run numbers of a folder's names, for the run-range dialog.
#pragma once

#include <string>
#include <vector>

namespace vanex_runpull_options {

// What the option line of the instruction file is made of.
struct Runpull_Options {
  std::string instrument, folder;
  int first = 0, last = 0;
  float monitor = 10000.0f;    // normalised to when above 99
  int format = 1;              // 1 x, y, sigma; 2 instrument code 5
  bool code = false;
  std::string code_file;
  bool temperature_label = false;
  int add_mode = 1;            // 1 each run, 2 blocks of add_n, 3 all into one, 4 within +/- add_dt
  int add_n = 0;
  float add_dt = 0.5f;
};
std::string Option_Line(const Runpull_Options& o);

// Why the option line cannot be written (a double quote in a quoted folder or code file); empty when it can.
std::string Option_Line_Fault(const Runpull_Options& o);

// Lowers first and raises last to every run number among names (their first six characters as an integer), of
// which the first Max_Listed_Names are looked at.
void Run_Range_Of(const std::vector<std::string>& names, int& first, int& last);

inline constexpr int Max_Listed_Names = 90000;


}  // namespace vanex_runpull_options
