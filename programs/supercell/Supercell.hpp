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

inline int Input_Unit = 1;
inline int Result_Unit = 2;

inline vx::rt::Text<80> Title;
inline int NOBS = 0, Nsol = 0, Idat = 0, Ind = 0, Kvt = 0;
inline float Tol = 0.0f;
inline vx::rt::FVec<float, 6> Cell{};
inline float Lambda = 0.0f;
inline vx::rt::FVec<float, Max_Obs> Tth{}, Sobs{}, Serr{};
inline float Rexp = 0.0f, Smax = 0.0f;
inline int IaMax = 0, IbMax = 0, IcMax = 0, Ncell = 0, Isys = 0;
inline vx::rt::FVec<float, 6> Cell_Low{}, Cell_High{};
inline int Latt = 0, Harm = 0;
inline int Kpar = 0, Kxy = 0, Kz0 = 0, Kyz = 0, Kx0 = 0, Kxz = 0, Ky0 = 0, Krange = 0;
inline float Kxmin = 0.0f, Kxmax = 1.0f, Kymin = 0.0f, Kymax = 1.0f, Kzmin = 0.0f, Kzmax = 1.0f;
inline vx::rt::FVec<int, 3> Ndiv{};
inline float Rmax = 0.0f;

// A line of the result file; both also shows it on the console first.
void out(const std::string& s);
void both(const std::string& s);

// Back to the values of a program start.
void reset_supercell();

// The next data line of the input unit (comment lines skipped, blank lines kept); ier nonzero at the end.
void get_texte(int unit, vx::rt::Text<120>& text, int& ier);

// Reads the input unit, writes the head of the result file; false after a fatal message (already shown).
bool input_data();

// The search of supercells and its report; false when it ends with a closing message of its own.
bool superlattice();

// The grid search of the propagation vector; false when it ends with a closing message of its own.
bool vecscan();

// A random basic cell within the limits when Ncell > 1.
void cell_setup();

}  // namespace supercell_var

namespace supercell_main {

// The program: settings, names, files, reading, search, times and the closing wait; returns the exit status.
int supercell_program();

// The last working folder named in the settings file, or blank.
std::string last_directory();

}  // namespace supercell_main
