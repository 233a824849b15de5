// The selected peaks saved as a free list, as the input files of the indexing programs DICVOL06, ITO15 and TREOR-90, or as the satellite file of the propagation-vector search.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/clock.hpp"
#include "rt/text.hpp"

namespace vanex_peak_files {

// format: "FreeFormat", "DicvolFormat", "ItoFormat", "TreorFormat" or "vecscanFormat". failed stays true unless a file
// was written whole; message: "Cancelled" when the user gave up (the caller shows nothing then), why it failed, or the
// written file's name. file_out, blanked first, gets that name for every layout but the free one, for the main
// window's offer to start the matching program.
void Save_Peaks_File(std::string_view format, bool& failed, vx::rt::TextRef message,
                     std::optional<vx::rt::TextRef> file_out = std::nullopt);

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

// Dialog 150 "Input parameters for DICVOL".
inline constexpr int Dialog_Dicvol = 150;
inline constexpr int Field_Dicvol_Title = 1386;
inline constexpr int Field_Dicvol_Lines = 1384;
inline constexpr int Field_Dicvol_Theta = 1020;   // the "Spacing Data:" buttons, in their order
inline constexpr int Field_Dicvol_2Theta = 1021;
inline constexpr int Field_Dicvol_D = 1023;
inline constexpr int Field_Dicvol_Q = 1022;
inline constexpr int Field_Dicvol_Cubic = 1360;   // to 1365 Triclinic
inline constexpr int Field_Dicvol_Amax = 1366;    // then Bmax, Cmax, BEmin, BEmax, VOLmin, VOLmax, wavelength,
inline constexpr int Field_Dicvol_Wave = 1373;    // mol. weight, density, density error, EPS, FOM (1366-1378)
inline constexpr int Field_Dicvol_Impurities = 1379;
inline constexpr int Field_Dicvol_Zero_Search = 1380;
inline constexpr int Field_Dicvol_Zero_Refinement = 1381;
inline constexpr int Field_Dicvol_06 = 1593;
// Dialog 167 "Input parameters for ITO".
inline constexpr int Dialog_Ito = 167;
inline constexpr int Field_Ito_Title = 1594;
inline constexpr int Field_Ito_Wave = 1598;
inline constexpr int Field_Ito_Zero = 1602;
// Dialog 168 "Input paramaters for TREOR".
inline constexpr int Dialog_Treor = 168;
inline constexpr int Field_Treor_Title = 1603;
inline constexpr int Field_Treor_Theta = 1604;    // the "Spacing data type" buttons, in their order
inline constexpr int Field_Treor_2Theta = 1605;
inline constexpr int Field_Treor_D = 1606;
inline constexpr int Field_Treor_Cem = 1607;
inline constexpr int Field_Treor_Vol = 1608;
inline constexpr int Field_Treor_Mono = 1609;
inline constexpr int Field_Treor_Zero = 1610;
inline constexpr int Field_Treor_Wave = 1611;
inline constexpr int Field_Treor_Merit = 1613;

void Register_Peak_Dialogs();

}  // namespace vanex_peak_files
