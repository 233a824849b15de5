// The archive texts of the CIF output as the readers write them: the cell, volume, Z and crystal texts of an
// archive or import CIF, and the archive run they start.
#pragma once

#include "help/Tabrix_CIF_Output.hpp"

namespace Tabrix_CIF_Output {

struct Archive_Texts_Access {
  static constexpr CIF_Archive_Texts& Values = Archive_Texts_Store::Values;
};

// The files of readers/ write the texts through this namespace: it reads as the module and writes the texts.
namespace Reader_Writes {
using namespace Tabrix_CIF_Output;
inline constexpr std::array<std::string, 6>& CIF_cell_texts = Archive_Texts_Access::Values.CIF_cell_texts;
inline constexpr std::string& CIF_volume_text = Archive_Texts_Access::Values.CIF_volume_text;
inline constexpr std::string& CIF_Z_text = Archive_Texts_Access::Values.CIF_Z_text;
inline constexpr std::string& crystal_description = Archive_Texts_Access::Values.crystal_description;
inline constexpr std::string& crystal_colour = Archive_Texts_Access::Values.crystal_colour;
inline constexpr bool& create_archive_run = Archive_Texts_Access::Values.create_archive_run;
}  // namespace Reader_Writes

}  // namespace Tabrix_CIF_Output
