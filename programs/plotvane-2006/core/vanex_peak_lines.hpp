// The selected peaks as lines: a free list and the input files of the indexing programs DICVOL06, ITO15 and TREOR-90.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/clock.hpp"
#include "rt/text.hpp"

namespace vanex_peak_lines {

// What the layouts take from the first profile; blanks and zero for an empty store.
struct First_Profile {
  std::string file_name, folder, title, instrument, scat_var;
  float constant = 0.0f;
};
First_Profile First();
// The peaks of the list a file takes (at most the list's capacity).
int Peak_Count();

// "dd/mm/yyyy at hh:mm:ss " with the two-column fields blank-padded, from the given local time.
vx::rt::Text<30> Date_Stamp(const vx::rt::Date_Time& when);
vx::rt::Text<30> Date_Stamp();

// The default name of an indexing program's file: name without what follows its last ".", then ext (".dic", ...).
std::string Replace_Extension(std::string_view name, std::string_view ext);

// The wavelengths of a peak type (1 single peaks: the first profile's wavelength, 2 Cu, 3 Mo, 4 Co K-alpha doublets).
struct Peak_Wavelengths {
  float lambda1 = 0.0f, lambda2 = 0.0f, ratio = 1.0f;
  float dicvol_treor = 0.0f;  // initial wavelength of the DICVOL06 and TREOR-90 dialogs
  float ito = 0.0f;           // initial wavelength of the ITO15 dialog
};
Peak_Wavelengths Wavelengths(int peak_type, float first_constant);

// The values of the indexing programs' dialogs, read back when the user pressed OK.
struct Dicvol_Input {
  std::string title;  // at most 30 characters
  int lines_used = 0, itype = 0;
  int jc = 1, jt = 1, jh = 1, jo = 1, jm = 0, jtr = 0;
  float amax = 25.0f, bmax = 25.0f, cmax = 25.0f, bemin = 90.0f, bemax = 125.0f, volmin = 0.0f, volmax = 2500.0f;
  float wave = 0.0f, poimol = 0.0f, dens = 0.0f, delden = 0.0f, eps = 0.03f, fom = 10.0f;
  int n_imp = 0, zero_search = 0, zero_refinement = 1, dicvol06_option = 0;
};
struct Ito_Input {
  std::string title;
  float wave = 0.0f, zero = 0.0f;
};
struct Treor_Input {
  std::string title;
  int choice = 3;
  float cem = 20.0f, vol = 1500.0f, mono = 125.0f, wave = 0.0f, zero = 0.0f, merit = 10.0f;
};

// The lines of each layout from the peak list and the first profile; stamp is line 2 of the DICVOL06 file.
std::vector<std::string> Free_Lines();
std::vector<std::string> Dicvol_Lines(const Dicvol_Input& in, std::string_view stamp);
std::vector<std::string> Ito_Lines(const Ito_Input& in);
std::vector<std::string> Treor_Lines(const Treor_Input& in);

}  // namespace vanex_peak_lines
