// Pattern global parameters in the cycle: shifts, wavelength copies, microabsorption checks and their listing with its background section; owner of Pattern_Globals_Store.
#pragma once

#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Pattern_Globals {

struct Pattern_Globals_Access;  // this module's write key, defined where it writes

struct Pattern_Globals_Variables {
  // Shift and standard deviation of every global slot of the pattern being treated.
  vx::rt::FVec<float, Vardex_Dimensions::NGL> Global_Shift{};
  vx::rt::FVec<float, Vardex_Dimensions::NGL> Global_Sigma{};
  // Corrections made by the update of the pattern being treated, reported in its listing.
  bool P0_Returned = false;        // P0 above 1 went back to its value before the shift
  bool Negative_Returned = false;  // a negative microabsorption parameter went back likewise
};

// Written only by this module's files and by the tests' key.
using Pattern_Globals_Store = 
    vx::rt::Owned_State<Pattern_Globals_Variables, Pattern_Globals_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<float, Vardex_Dimensions::NGL>& Global_Shift =
    Pattern_Globals_Store::View.Global_Shift;
inline constexpr const vx::rt::FVec<float, Vardex_Dimensions::NGL>& Global_Sigma =
    Pattern_Globals_Store::View.Global_Sigma;
inline constexpr const bool& P0_Returned = Pattern_Globals_Store::View.P0_Returned;
inline constexpr const bool& Negative_Returned = Pattern_Globals_Store::View.Negative_Returned;

// Restores the variables above to their defaults.
void Reset_Pattern_Globals_Variables();

void Update_Pattern_Globals(int p);
// The listing of pattern p, ending with its reliability factors.
void Write_Pattern_Globals(int p, bool listing, bool summary, int cycle);

// What the Laue listing of a pattern (Uni 10) shows: its models, its job, the wavelengths of its histogram points and
// the value, shift and sigma of every global slot.
struct Laue_Globals_In {
  int Inc_Spect = 0, Abs_Model = 0, Det_Eff = 0, Job = 0;
  bool Listing = false, Summary = false;
  vx::rt::FVec<float, Vardex_Dimensions::IBACP> Wavelength{};
  vx::rt::FVec<float, Vardex_Dimensions::NGL> Value{}, Shift{}, Sigma{};
};
struct Laue_Globals_Out {
  std::vector<std::string> Listing, Summary;
};
// The lines of the incident-spectrum, absorption and detector-efficiency coefficients, or the one line of a set
// without any.
Laue_Globals_Out Laue_Globals(const Laue_Globals_In& in);
// The Laue coefficients of pattern p after its header, on the listing and the summary.
void Write_Laue_Globals(int p, bool listing, bool summary);

// Gives a refined wavelength above 0 to Lambda1 and Lambda2 of pattern p, and a refined ratio above 0 to Ratio.
void Copy_Wavelengths(int p);
// Takes this cycle's shift back from a P0 above 1 and from the first negative microabsorption parameter,
// halving their multipliers; the screen is told at once, the listing through the two flags above.
void Check_Microabsorption(int p);
// The background section of pattern p after its global parameters have been shifted: the rows of every kind of
// background the pattern uses, and the limits of its transforming coefficients. Lines go to .out when `listing`,
// to .sum when `summary`, and to .rpa when `summary` and the run asks for .rpa records.
void Write_Background_Report(int p, bool listing, bool summary);
// A refined transforming coefficient of a background taken from a pattern (b beyond 0.1, c beyond 3) goes back
// to 0; the sigma it shows marks it. The listing of the pattern does it before it shows them.
void Limit_Transforming_Coefficients(int p);

}  // namespace Vardex_Pattern_Globals
