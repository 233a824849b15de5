// The supercell tool: its positional input file, the search of supercells and the console that shows its lines.
#pragma once

#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace window_module {

// Appends a line (trailing blanks removed) to the console: standard output.
void mess(std::string_view text);
// Waits for the user: one typed line, its content ignored; the end of the input counts as an empty line.
std::string wait_line();
// Splits a path at its last separator ("/" or "\"): the folder keeps the separator.
void get_name_directory(std::string_view path, std::string& folder, std::string& name);

}  // namespace window_module

namespace supercell_var {

inline constexpr int Max_Obs = 40;
inline constexpr int Max_Ref = 50000;
inline constexpr int Max_Cand = 24;
inline constexpr int Max_Records = 6000;

inline constexpr int Input_Unit = 1;
inline constexpr int Result_Unit = 2;

// A line of the result file; both also shows it on the console first.
void out(const std::string& s);
void both(const std::string& s);

// One run of the tool: what its input file gives and the searches that read it. A value of the program's main,
// made at the values of a program start.
struct Supercell_Job {
  vx::rt::Text<80> Title;
  int NOBS = 0, Nsol = 0, Idat = 0, Ind = 0, Kvt = 0;
  float Tol = 0.0f;
  vx::rt::FVec<float, 6> Cell{};
  float Lambda = 0.0f;
  vx::rt::FVec<float, Max_Obs> Tth{}, Sobs{}, Serr{};
  float Rexp = 0.0f, Smax = 0.0f;
  int IaMax = 0, IbMax = 0, IcMax = 0, Ncell = 0, Isys = 0;
  vx::rt::FVec<float, 6> Cell_Low{}, Cell_High{};
  int Latt = 0, Harm = 0;
  int Kpar = 0, Kxy = 0, Kz0 = 0, Kyz = 0, Kx0 = 0, Kxz = 0, Ky0 = 0, Krange = 0;
  float Kxmin = 0.0f, Kxmax = 1.0f, Kymin = 0.0f, Kymax = 1.0f, Kzmin = 0.0f, Kzmax = 1.0f;
  vx::rt::FVec<int, 3> Ndiv{};
  float Rmax = 0.0f;

  // The input file's name, as the refusals name it.
  std::string File;
  // The lines of the input read so far.
  int Line = 0;

  // Reads the input unit and checks every number it gives; false after a fatal message (already shown), before
  // anything is written to the result file.
  bool read_input();
  // The head of the result file from what read_input took.
  void write_head();
  // Both: reads the input unit, writes the head of the result file; false after a fatal message (already shown).
  bool input_data();
  // The search of supercells and its report; false when it ends with a closing message of its own.
  bool superlattice();
  // The grid search of the propagation vector; false when it ends with a closing message of its own.
  bool vecscan();
  // A random basic cell within the limits when Ncell > 1.
  void cell_setup();
};

// The next data line of the input unit (comment lines skipped, blank lines kept); ier nonzero at the end. The count
// of lines read, comment lines included, is added to lines when given.
void get_texte(int unit, vx::rt::Text<120>& text, int& ier, int* lines = nullptr);

// The largest multiple of a basic-cell edge tried, as the head writes it in two columns.
inline constexpr int Max_Multiple = 99;
// The most basic cells drawn at random.
inline constexpr int Max_Cells = 100000;
// The highest harmonic order, as the head writes it in two columns.
inline constexpr int Max_Harmonic = 99;
// The most divisions of a k range: the grid's indices and its count of points stay far within their integers.
inline constexpr int Max_Divisions = 100000;

}  // namespace supercell_var

namespace supercell_main {

// The program: settings, names, files, reading, search, times and the closing wait; returns the exit status.
int supercell_program();

// The last working folder named in the settings file, or blank.
std::string last_directory();

}  // namespace supercell_main
