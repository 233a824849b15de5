// Helpers shared by the sources of the annealing module: its write key and the scan of a phase's quantities.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "rt/array.hpp"
#include "dimensions/Vardex_Dimensions_search.hpp"
#include "run_data/Vardex_Run_Data_search.hpp"

struct Vardex_Annealing::Annealing_Access {
  static constexpr Annealing_Variables& Values = Annealing_Store::Values;
};

namespace Vardex_Annealing {

namespace {
[[maybe_unused]] auto& V = Annealing_Access::Values;
}

namespace detail {

enum class Slot_Kind { Atom, Phase, Domain };
// Called for every quantity with a parameter number: its value, the number, the multiplier, its kind and its key
// (65 x atom + slot, the phase slot, or the domain entry); false ends the scan.
using Slot_Visitor = std::function<bool(float& value, int number, float multiplier, Slot_Kind kind, int key)>;

// The parameter numbers the scratch arrays hold (1..this).
int Parameter_Count();
bool Number_In_Range(int n);
void Clear_Marks();
Vardex_Run_Data::Magnetic_Domain_Set* Domain_Record(int phase);
float& Domain_Value(Vardex_Run_Data::Magnetic_Domain_Set& s, int e);
// The phase's quantities in order: atoms offset+1..offset+nat with their 64 slots, the 1800 phase slots of the
// pattern, then (domains set) the populations of its domain record, per domain the population then the chirality one.
void Scan_Slots(int pattern, int phase, int offset, int nat, bool domains, const Slot_Visitor& visit);
void Set_Value(int pattern, int phase, int offset, int nat, int n, float v, bool domains);
// The phase's reflections in the pattern's arrays (stacked down from the top, phase 1 highest).
void Phase_Reflection_Range(int pattern, int phase, int& first, int& last);
// Sum of FOBS over first..last at or above Rmub x SIGM and positive (coded_only: reflections with ICOD != 0).
float Observed_Sum(int pattern, int phase, int first, int last, bool coded_only);
void Build_Link_Tables(int pattern, int phase, int offset, int natm, int np, Link_Tables& t);
// The scattering vector of reflection j: its indices, plus the propagation vector of a satellite.
vx::rt::V3<float> Scattering_Vector(int pattern, int phase, int j);
// s2 = (sin theta / lambda)^2 from the reciprocal quadratic form q.
float S_Squared(const vx::rt::M3<float>& q, const vx::rt::V3<float>& H);
// The extinction factor of reflection j for the model's F2 of that reflection (FF), into CORR.
void Extinction(int pattern, int phase, int j, const vx::rt::V3<float>& H, float s2);
// F2 of reflection j of the phase for the current model, from the fast kernel of its phase type (nuclear, or
// symmetry modes); r_top is the top of the block the scattering table was set for. A search that evaluates mode
// phases clears the mode tables once per configuration (Begin_Configuration) before the first reflection.
void Begin_Configuration(int phase);
float Kernel_F2(int pattern, int phase, int offset, int r_top, int j, const vx::rt::V3<float>& H, float s2);
// RF2 of the Monte Carlo search for the current model over reflections last down to first (r_top: the top of the
// scattering table's block) against the observed sum w; ratio receives w over the sum of the calculated intensities
// (1 without Nscalef). An agreement that cannot be formed (w or that sum zero, or not a number) is Guarded_Cost with
// ratio 1: it is never kept and rescales nothing.
float Montecarlo_RF2(int pattern, int phase, int offset, int r_top, int first, int last, float w, float& ratio);
// The frames file's header of a phase (Ls2 6) on the unit.
void Frames_Header(int pattern, int phase, int unit);
// The scene of a cycle by Ls2 of the pattern: 6 appends the frame of a crystal phase to the frames file on
// frames_unit; 4 or 5, at the last cycle of a temperature (step_end), put the scene in simann.svz through a
// temporary file renamed over it, unless the file holds that scene already (skipped when it cannot be written).
void Cycle_Scene(int pattern, int phase, int frames_unit, bool step_end);
// The atom block of a rigid-body phase in a solution's fragment, its group atoms rebuilt from the loaded solution.
// harmonic_sets counts the SASH sets of the fragment written so far.
void Rigid_Body_Atoms(std::vector<std::string>& out, int phase, int& harmonic_sets);
// The phase types the search scores (the annealing's, or with monte_carlo the Monte Carlo search's).
bool Searchable_Phase_Type(int jbt, bool monte_carlo);
// The pattern's data are profile points (Ipr -1 or -2): the cost compares the profile of the .spr groups.
bool Profile_Points_Pattern(int pattern);
// The profile agreement of the current F2 (FF) on the kept groups: each point's y_c (into Profile_Calculated) from
// the F2 of every searched phase's reflections, each times its own phase's main scale (the phase's own rescaled to
// the observed sum first with Nscalef); then the profile R-factor or, when Accept was given negative, the reduced
// chi-square. Guarded_Cost when a denominator vanishes.
float Profile_Agreement(int pattern, int phase);
// Stops the run in one line when a kept group of the points file names a reflection that is not one of a searched
// phase's (a number beyond the intensity files' reflections): its profile would be calculated from no reflection.
void Check_Profile_Points(int pattern);
// The lowest index in first..last of a reflection that a kept group of the points file names (last + 1: none).
int Lowest_Profile_Reflection(int first, int last);
// F2 (into FF, with the extinction factors) of every reflection of the phase for its model as it stands, from a
// scattering table of its own: the other phases' share of the profile points while one phase is searched.
void Phase_F2_Of_Model(int pattern, int phase);
// The points of the last profile agreement handed to the progress plot: y_o into Y, y_c into YC, the abscissa into
// TXV, and their number as the pattern's count of points.
void Plot_Profile_Points(int pattern);
// The listing's block of the observed and calculated profile of the best configuration, one line per point.
void Write_Profile_Block(int pattern);
// The open incremental-cost scope brought to the model's current values, when it covers this call of the cost (its
// phase, offset and range, a nuclear phase); null otherwise, and the cost evaluates in full.
Incremental_Cache* Incremental_Begin(int pattern, int phase, int offset, int r_hi, int r_lo, const vx::rt::M3<float>& q);
// F2 of reflection j of the range from the scope's sums (ASFA and BSFA as the kernel leaves them).
float Incremental_F2(const Incremental_Cache& c, int j);
// The scattering vector and s2 of reflection j of the range as the scope keeps them (Scattering_Vector, S_Squared).
const vx::rt::V3<float>& Incremental_H(const Incremental_Cache& c, int j);
float Incremental_S2(const Incremental_Cache& c, int j);
// A crystal-plus-magnetic phase (|Jbt| 10) whose set in the pattern holds flipping ratios (itypd 2).
bool Flipping_Ratio_Phase(int pattern, int phase);
// The calculated flipping ratio of reflection j, compared as it stands: CORR(j) := 1, and the scale is the one of the
// ratio's magnetic part.
float Flipping_Ratio(int pattern, int phase, int offset, int j, const vx::rt::V3<float>& H, float s2);

}  // namespace detail

}  // namespace Vardex_Annealing
