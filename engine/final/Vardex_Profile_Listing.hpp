// The point-by-point listing of a pattern's profile in the listing file (Ipr 1): abscissa, observed and calculated
// intensity and variance, in pages of 240 points, four columns of 60.
#pragma once

namespace Vardex_Profile_Listing {

// Appends the table of pattern n to the listing.
void Write_Profile_Listing(int n);

}  // namespace Vardex_Profile_Listing
