// The axis choices of a pseudo-symmetric cell decided from the internal agreement of the data: which angle is the
// monoclinic one, and which axis is the fourfold one of a nearly tetragonal cell.
#pragma once

namespace Tabrix_Cell_Axis_Tests {

// SEARCH_MONO.
void search_monoclinic_angle();
// SEARCH_TETRA: the reflection file is transformed into the settings cab and bca and read again in each.
void search_tetragonal_axis();

}  // namespace Tabrix_Cell_Axis_Tests
