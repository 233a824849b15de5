// Readers of the formats not built yet: each refuses its file as not available.
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include <string>

#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {
// Refuses a format by clearing the earlier error and setting one that names the format. The
// readers here ignore both arguments: the pattern stays as it was and the unit stays open, so the
// caller must test the error state and close the unit itself.
void Not_Available(std::string_view format) {
  reset_err_pattern();
  detail::Set_Pattern_Error(std::string(" => Not available in this build: ").append(format).append(" files"));
}
}  // namespace

void Read_UXD_Pattern(int, Diffraction_Pattern&) { Not_Available("UXD"); }
void Read_CSV_Pattern(int, Diffraction_Pattern&) { Not_Available("CSV"); }
void Read_UDF_Pattern(int, Diffraction_Pattern&) { Not_Available("UDF"); }
void Read_JCP_Pattern(int, Diffraction_Pattern&) { Not_Available("JCP"); }
void Read_XRDML_Pattern(int, Diffraction_Pattern&) { Not_Available("XRDML"); }
void Read_Time_Variable_Pattern(int, Diffraction_Pattern&) { Not_Available("time-variable"); }

}  // namespace ORVL_Diffraction_Patterns
