// The "Metrics Data" action of the small symmetry programs: the typed cell, optionally transformed, and its metrics listing.
#pragma once

#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"

namespace Cell_Metrics_Action {

// The texts of the dialog's cell-lengths, cell-angles and setting fields.
struct Metrics_Fields {
  std::string lengths;
  std::string angles;
  std::string setting;
};

// The one message the two programs differ in: the magnetic calculator names a blank cell-lengths field, the
// space-group calculator ends the action silently.
enum class Blank_Lengths { Reported, Silent };

// Reads the fields, sets cell (transformed to the setting when it is not the standard one) and lists it into the
// listing text; cell is left as it was when the library does not take the typed one. A blank setting is refilled in
// fields.setting with "a,b,c;0,0,0". Every message to show goes into errors, in order. True when a listing was made.
bool metrics_data_action(Metrics_Fields& fields, Blank_Lengths blank_lengths, std::vector<std::string>& errors,
                         ORVL_Cell_Metrics::Cell_Type& cell);

// Lists the cell into the listing text (without showing it).
void write_metrics_listing(const ORVL_Cell_Metrics::Cell_Type& cell);

}  // namespace Cell_Metrics_Action
