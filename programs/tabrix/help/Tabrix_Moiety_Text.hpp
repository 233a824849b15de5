// The moiety formula of a CIF (C10 H16 N4 2+, 2(Cl -)) as display text with its counts set as subscripts, in the
// markup of HTML, CIF, LaTeX or LaTeX's alltt environment.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Moiety_Text {

inline constexpr int Max_Pieces = 32;       // blank-separated words of a formula
inline constexpr int Max_Piece_Length = 8;  // characters of one word
inline constexpr int Max_Result_Length = 512;

// kind: "HTML", "CIF", "LATEX" or "LATEX_alltt" (exact case, trailing blanks ignored); any other kind gives the
// formula with no markup at all. A formula beyond the bounds above is cut there, with one warning line each.
std::string transf_moiety_string(std::string_view kind, std::string_view formula);

}  // namespace Tabrix_Moiety_Text
