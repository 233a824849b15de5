// The structure picture of the structural report: the image a drawing program left in the working folder, shown
// in the HTML report and, converted to PNG, as a figure of the LaTeX report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Report_Picture {

// The names tried for the picture, in order: the block's name, "_", the temperature before its "(" and
// "K_ortep.gif" (not for a block name that holds a folder), then the names PLATON and ORTEP give their pictures.
// The block's name is used whole.
std::vector<std::string> picture_candidates(std::string_view block_name, std::string_view ambient_temperature);

// The picture section: nothing when the text report is on or no candidate exists (each missing one is said).
void write_structure_picture();

}  // namespace Tabrix_Report_Picture
