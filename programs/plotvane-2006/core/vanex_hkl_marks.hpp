// The plotting program's HKL generation: the tool's group, cell and slider scales, the ties of each crystal system, the input of a space group and constants, and the reflection marks of a cell over the window's x range.
#pragma once

#include <string_view>

#include "core/vanex_profile_store.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vanex_hkl_gen {

// A work list beyond this many reflections is refused: a slider moved on a large cell regenerates at every step.
inline constexpr int Max_Work_Reflections = 5000000;
// Nor is a sphere of indices whose box holds more than this many triples: the search runs through the box, and a
// cell of nearly flat angles has a small volume, so a small list, inside a box of billions (minutes at every step).
inline constexpr double Max_Index_Box = 1.0e8;

struct HKL_Gen_State {
  vx::rt::Text<30> symbol{"P b m n"};  // the last accepted Hermann-Mauguin symbol
  vx::rt::Text<30> crystal_system{};
  vx::rt::FVec<float, 6> cell{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};  // a, b, c, alpha, beta, gamma
  vx::rt::FVec<float, 6> reference{};                                  // what the sliders scale
  vx::rt::FVec<float, 6> divisor{200.0f, 200.0f, 200.0f, 200.0f, 200.0f, 200.0f};
  bool active = false;  // dialog 156 is open
};
HKL_Gen_State& Tool();

// Which parameters the crystal system takes from the fields (and frees at Start); the rest are tied. known false
// for a name that is no crystal system.
struct Ties {
  bool known = false;
  bool free[6] = {false, false, false, false, false, false};
};
Ties Ties_Of(std::string_view system);
// The tied values of the crystal system, from a, c and beta as they stand.
void Apply_Ties(std::string_view system, vx::rt::FVec<float, 6>& c);

// What dialog 157 gives: the symbol, and the wavelength (a 2theta window) or dtt constants (a TOF window).
struct HKL_Gen_Input {
  vx::rt::Text<30> symbol{};
  float lambda = 0.0f;
  float dtt1 = 0.0f;
  float dtt2 = 0.0f;
};
// The constants for the window's x-space written into conversion (the first profile's, which the caller stores), the
// group and crystal system stored; err true with msg the reason ("Bad wavelength", "Empty SPGR field", "Bad SPGR,
// unknow CrystalSys", ...) otherwise.
void Set_HKL_Gen_Input(vx::rt::FVec<float, 4>& conversion, const HKL_Gen_Input& in, bool& err,
                       vx::rt::TextRef msg);

// Rebuilds the shared mark list from the cell typed (its tied values from the crystal system), the group and the
// window's x limits, with the constants of the first profile and, when it is loaded, its points (an open window's
// lower limit, the marks' intensities); the tool's cell takes the values when they make a cell. err true with msg
// the reason otherwise.
void Generate_Marks(const vanex_profile_store::Diffraction_Pattern& first, bool loaded,
                    const vx::rt::FVec<float, 6>& typed, bool& err, vx::rt::TextRef msg);

}  // namespace vanex_hkl_gen
