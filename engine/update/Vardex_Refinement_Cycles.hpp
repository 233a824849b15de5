// The refinement cycles of one engine job: background, reflections and calculated pattern of every point, statistics; owner of Cycle_Store.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Refinement_Cycles {

struct Cycle_Access;  // this module's write key, defined where it writes

// Run state of the cycles, kept for the steps that follow them.
struct Cycle_Variables {
  int Cycle_Counter = 0;             // number of the current cycle
  float Chi2_Current = 0.0f;         // global Chi2 of the cycle
  // The initial global Chi2 of the job: the control file's saved value (0 when it has none), replaced by
  // cycle 1's Chi2 when below 1.0E-4, so that a file without one is judged against its own values; the end of the
  // run compares the final Chi2 with it.
  float Chi2_Initial = 1.0e8f;
  float Weighted_Chi2_Sum = 0.0f;    // sum of W_PAT x the pattern's Chi2 sum
  bool Negative_Fwhm_Warned = false;  // a negative-FWHM warning was printed in this call
  // Entry 0: the job's control file; entry p: pattern p.
  vx::rt::Vec<vx::rt::Text<512>> Title_Lines =
      vx::rt::Vec<vx::rt::Text<512>>(0, Vardex_Dimensions::NPATT, vx::rt::Text<512>());
};

// Written only by this module's files and by the tests' key.
using Cycle_Store = vx::rt::Owned_State<Cycle_Variables, Cycle_Access, ::Vardex_Test_Access>;

inline constexpr const int& Cycle_Counter = Cycle_Store::View.Cycle_Counter;
inline constexpr const float& Chi2_Current = Cycle_Store::View.Chi2_Current;
inline constexpr const float& Chi2_Initial = Cycle_Store::View.Chi2_Initial;
inline constexpr const float& Weighted_Chi2_Sum = Cycle_Store::View.Weighted_Chi2_Sum;
inline constexpr const bool& Negative_Fwhm_Warned = Cycle_Store::View.Negative_Fwhm_Warned;
inline constexpr const vx::rt::Vec<vx::rt::Text<512>>& Title_Lines = Cycle_Store::View.Title_Lines;

// Restores the variables above to their defaults.
void Reset_Cycle_Variables();

// The global Chi2 that the control-file writer records, for a program that writes a control file it has
// composed without refining it.
void Set_Current_Chi2(float chi2);

// The scene files written after every cycle when pattern 1 has Ls2 5: the end-of-run output lends its writer,
// which reports a file it could not write and returns false.
using Cycle_Scene_Writer = bool (*)();
void Set_Cycle_Scene_Writer(Cycle_Scene_Writer writer);

// Runs the cycles of the job. interrupted becomes 1 only when the run is given up without ending the program;
// count is the number of refined parameters.
void Refine_Cycles(int& interrupted, int count);

// The background and displacement flags of pattern p that its point loop reads, set before its first point.
void Set_Pattern_Flags(int p);

// The point loop of pattern p for one cycle: each reflection prepared once, before the first point that needs it.
void Point_Loop(int p, bool analytic_background, int& neg_gauss, int& neg_lorentz);

// The shift test of convergence: true when no shift exceeds its bound (or nothing is refined); otherwise the screen
// shows the largest ratio.
bool Shift_Test(int count);
// The spacings of a stored value that a pending shift may stay within as rounding.
inline constexpr float Rounding_Spacings = 2.0f;
// The floor a shift is measured against when nothing else measures it.
inline constexpr float Absolute_Shift_Floor = 1.0e-7f;
// The size a parameter's shift is measured in: Eps times its standard deviation sigma, but never below
// Rounding_Spacings times its precision (Vardex_Parameter_Update::Value_Precision: its stored values and the peak
// positions it moves); Absolute_Shift_Floor when Eps is 0 or negative, or when sigma and the precision are both 0.
float Shift_Bound(float eps, float sigma, float precision);

}  // namespace Vardex_Refinement_Cycles
