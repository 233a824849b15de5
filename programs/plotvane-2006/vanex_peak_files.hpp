// The selected peaks saved as a free list, as the input files of the indexing programs DICVOL06, ITO15 and TREOR-90, or as the satellite file of the propagation-vector search.
#pragma once

#include <optional>
#include <string_view>

#include "core/vanex_peak_lines.hpp"
#include "rt/text.hpp"

namespace vanex_peak_files {

// format: "FreeFormat", "DicvolFormat", "ItoFormat", "TreorFormat" or "vecscanFormat". failed stays true unless a file
// was written whole; message: "Cancelled" when the user gave up (the caller shows nothing then), why it failed, or the
// written file's name. file_out, blanked first, gets that name for every layout but the free one, for the main
// window's offer to start the matching program.
void Save_Peaks_File(std::string_view format, bool& failed, vx::rt::TextRef message,
                     std::optional<vx::rt::TextRef> file_out = std::nullopt);

// The layouts' lines are the core's.
using vanex_peak_lines::Date_Stamp;
using vanex_peak_lines::Dicvol_Input;
using vanex_peak_lines::Dicvol_Lines;
using vanex_peak_lines::Free_Lines;
using vanex_peak_lines::Ito_Input;
using vanex_peak_lines::Ito_Lines;
using vanex_peak_lines::Peak_Wavelengths;
using vanex_peak_lines::Replace_Extension;
using vanex_peak_lines::Treor_Input;
using vanex_peak_lines::Treor_Lines;
using vanex_peak_lines::Wavelengths;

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
