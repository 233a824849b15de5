// The precision of the refined values that place the peaks: the spacing of the single-precision positions they move.
#pragma once

namespace Vardex_Position_Precision {

// A refined value that places the peaks of pattern p (its zero, displacements, wavelength or calibration constants,
// each phase's zero and displacements, the components of its propagation vectors and its shift terms) is resolved by
// the pattern only as finely as the positions it moves are stored: a shift as small as their rounding, averaged over
// the entries of the list, can come back cycle after cycle.
// Each such value's precision this cycle is noted as at least that averaged spacing of the coarsest position over the
// largest rate at which the value moves a position of the list (degrees, microseconds or keV per unit of the value).
// A background file's abscissa scale and shift move the abscissae at which the file is read, and are noted alike.
void Note_Position_Precision(int p);

}  // namespace Vardex_Position_Precision
