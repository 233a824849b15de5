// Steps of the input-file reader shared by its sources: the side files it names.
#pragma once

#include <string>
#include <string_view>

#include "structfiles/ORVL_Structure_Files.hpp"

namespace RCVU_PROC::detail {

// The error box, then Input_Error.
void Fail(std::string_view message);

// The radiation code of the structure factors: "NUC" for a Radiation holding "neu", "ELE" for one holding
// "elec", else "XRA".
std::string Radiation_Code();

// The reflection file and the calculated values, then the spot file; false when the read must stop.
bool Read_Reflection_And_Spot_Files(const ORVL_Structure_Files::File_Lines& text);
// The angle file; false when the read must stop.
bool Read_Angle_File(const ORVL_Structure_Files::File_Lines& text);

}  // namespace RCVU_PROC::detail

namespace RCVU_PROC::detail {

// A side file is taken only when it is a regular file: a folder or a device under the name counts as missing.
bool File_Exists(std::string_view name);

}  // namespace RCVU_PROC::detail
