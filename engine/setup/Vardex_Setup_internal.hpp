// Run set-up, shared by its sources: the steps of the set-up sequence, each in the source that builds it.
#pragma once

#include "rt/text.hpp"

namespace Vardex_Setup::detail {

// One report line under construction, shared by the steps.
inline vx::rt::Text<132> Line_Buffer;

// Per-pattern steps: conditions of the run (numerical profile, correction file, header and job-kind lines,
// description lines) before the loop moves to the next pattern.
void Pattern_Conditions(int pattern);
// Pattern parameters and data: banner, zero point and wavelength, background parameters, the observed
// pattern or the abscissae built from the range, the points check.
void Pattern_Parameters_And_Data(int pattern);
// Additional background profiles and the initial background at every point.
void Initial_Background(int pattern);
// Radiation index of the pattern.
void Radiation_Index(int pattern);

// Input/output options, refinement controls, background points and excluded regions, scattering factors,
// the number of refined parameters (steps after the pattern loop and before the pattern data).
void Global_Options_And_Controls();

// The phase loop body for phase n: header, symmetry report, atom table, occupancy and content, the profile
// parameters and cell constraints per pattern, the reflections and chemical species per pattern.
void Phase_Setup(int phase);
// Mass of the cell content of the phase and its ATZ from site multiplicities, occupancies and atomic
// weights; sets the phase's occupancy normaliser and the atoms' normalised occupancies; with list, one
// line per atom on the listing.
void List_Atom_Masses(int phase, float& total, float& atz, bool list = false);

// The tail after the phases: second parameter numbering, fixed-structure phases, limits, names, the end
// of the preliminary calculations and the final checks; returns false when the set-up ends early.
bool Setup_Tail();
// Calculation mode of every pattern from the kinds of its phases, with its report; the tail's last step.
// The mode that suits pattern p by its phases (0..18).
int Choose_Calculation_Mode(int p);
// With Opt, each pattern takes its mode when that mode has routines of its own, else the general mode 0.
void Select_Calculation_Modes();

}  // namespace Vardex_Setup::detail
