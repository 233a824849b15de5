// The common shift rule of every refinable value, its box limits and their report, and the state of the cycle's update; owner of Parameter_Update_Store.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Run_Data {
struct Phase_Record;
}

namespace Vardex_Parameter_Update {

struct Parameter_Update_Access;  // this module's write key, defined where it writes

struct Parameter_Update_Variables {
  // Work state of the update of one cycle (Vardex_Cycle_Update::Write_New_Parameters), opened by Open_Cycle_Update.
  vx::rt::Vec<int> Stored_Flags;  // 1 .. MaxPARAM: the parameter's value, sigma and shift are recorded
  int Out_Of_Limit_Count = 0;
  vx::rt::FVec<vx::rt::Text<4>, Vardex_Dimensions::NPATT> Fit_Method_Text{};
  bool Listing_Flag = false;
  bool Summary_Flag = false;
  // 1 .. MaxPARAM: what the set-up moved each parameter by before the first cycle (its starting scales and
  // moments), in the parameter's own units; the first cycle lists it with its own shift and tests it for
  // convergence, so that no change of a value goes unlisted.
  vx::rt::Vec<float> Starting_Change;
  // 1 .. MaxPARAM: the spacing of single-precision values at each parameter's stored values after this cycle's
  // shift and at the quantities it moves (the peak positions), in the parameter's own units (the coarsest of them;
  // 0 when none was noted): a pending shift below a few of these is rounding, not a change the model can still make.
  vx::rt::Vec<float> Value_Precision;
};

// Written only by this module's files and by the tests' key.
using Parameter_Update_Store = 
    vx::rt::Owned_State<Parameter_Update_Variables, Parameter_Update_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::Vec<int>& Stored_Flags = Parameter_Update_Store::View.Stored_Flags;
inline constexpr const int& Out_Of_Limit_Count = Parameter_Update_Store::View.Out_Of_Limit_Count;
inline constexpr const vx::rt::FVec<vx::rt::Text<4>, Vardex_Dimensions::NPATT>& Fit_Method_Text =
    Parameter_Update_Store::View.Fit_Method_Text;
inline constexpr const bool& Listing_Flag = Parameter_Update_Store::View.Listing_Flag;
inline constexpr const bool& Summary_Flag = Parameter_Update_Store::View.Summary_Flag;

// Restores the variables above to their defaults.
void Reset_Parameter_Update_Variables();

// The set-up moved parameter p by change (in its own units: the value's change over its multiplier) before the
// first cycle; the first recording of a parameter stands.
void Note_Starting_Change(int p, float change);
// What the set-up moved parameter p by and the first cycle has not listed yet; 0 for any other.
float Starting_Change(int p);
// The first cycle has listed and tested the set-up's changes (also the start of a job: none is pending).
void Clear_Starting_Changes();

// Parameter p, with multiplier m, has been given its shift and is stored as value, or moves a quantity stored as
// value by m per unit of its own: its precision this cycle is at least the spacing at value over |m|.
void Note_Value_Precision(int p, float m, float value);
// The spacing of the stored values of parameter p this cycle, in its own units; 0 when no carrier noted one.
float Value_Precision(int p);

// Opens the update of cycle `cycle` (state 0 in an ordinary cycle, 123 in the pass after convergence): the fit
// method of each pattern, no parameter recorded and none out of limits yet, the box limits' marks cleared, whether
// the cycle is listed and summarised, and the opening lines of its listing and summary.
void Open_Cycle_Update(int cycle, int state);
// The cycle's out-of-limit count and the flags of the parameters it has recorded, lent to the update of a phase in
// a pattern, which moves and records its slots with them.
int& Out_Of_Limit_Count_For_Call();
vx::rt::Vec<int>& Stored_Flags_For_Call();

// Moves value by shift within the box limits of parameter p; count is the out-of-limit counter.
void Apply_Limited_Shift(float& value, float shift, float multiplier, int p, int& count);

// The out-of-limit report of the cycle.
void Report_Out_Of_Limits(bool summary, int count, int n);

// The common rule for one refinable value v with parameter number p and multiplier m under relaxation factor
// relax: moves v, records VALX/SVALX/DVX once per cycle, and returns the shift and the standard deviation.
void Apply_Common_Rule(float& v, int p, float m, float relax, float& shift, float& sigma);
// The shift and deviation that the common rule gives parameter p this cycle, nothing moved (for a value another
// section moves).
void Common_Rule_Values(int p, float m, float relax, float& shift, float& sigma);
// The common rule with a runaway guard: a shift larger than limit in absolute value (or not a number) is refused,
// v kept, and the shift and deviation recorded as 0 (refused set).
void Apply_Guarded_Rule(float& v, int p, float m, float relax, float limit, float& shift, float& sigma,
                        bool& refused);

// True for a phase whose atom lines carry moments (Jbt 1 or 5, or 10 and 15 with magnetic matrices): the atom
// and beta updates read their slots in that layout.
bool Magnetic_Phase(const Vardex_Run_Data::Phase_Record& ph);

// True for a pattern of integrated intensities: marked Int, or the data of a single-crystal job (Cry > 0), whose
// pattern line carries Int 0.
bool Integrated_Set(int p);

}  // namespace Vardex_Parameter_Update
