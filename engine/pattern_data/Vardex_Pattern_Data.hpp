// Observed-data reader of the engine: opens a pattern's data file, reads its points by the data-format code and finishes them.
#pragma once

#include "constants/Vardex_Constants.hpp"

namespace Vardex_Pattern_Data {

// Reader state kept from one pattern to the next for the life of the process.

// The data file is still open on unit 4, positioned after the previous pattern's data.
inline bool Keep_Open = false;
// Bank or set number of the last pattern that gave one; written into the DATT record.
inline int Bank = 1;
// Heading lines read since the data file was opened, as the formats that count them see it.
inline int Line_Counter = 0;

// Unit of the data file while it is read.
using Vardex_Constants::Data_Unit;

// Reads the observed points of pattern n (1..NPATT) into Y, VAR, TXV and IWW and the pattern's range values.
// Any input error ends the program through Fatal_Stop.
void Read_Profile_Data(int n);

}  // namespace Vardex_Pattern_Data
