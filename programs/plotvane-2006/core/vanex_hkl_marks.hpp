// The plotting program's HKL generation: the tool's group, cell and slider scales, the ties of each crystal system, the input of a space group and constants, and the reflection marks of a cell over the window's x range.
#pragma once

#include <string_view>

#include "core/vanex_profile_store.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_hkl_gen {

// A work list beyond this many reflections is refused: a slider moved on a large cell regenerates at every step.
inline constexpr int Max_Work_Reflections = 5000000;
// Nor is a sphere of indices whose box holds more than this many triples: the search runs through the box, and a
// cell of nearly flat angles has a small volume, so a small list, inside a box of billions (minutes at every step).
inline constexpr double Max_Index_Box = 1.0e8;

// The tool's state: this module stores the group and the cell it accepts; the tool's dialog (vanex_hkl_gen at the
// top of the tree) and the start screen that closes it change the rest through the operations below.
struct HKL_Gen_State {
  vx::rt::Text<30> symbol{"P b m n"};  // the last accepted Hermann-Mauguin symbol
  vx::rt::Text<30> crystal_system{};
  vx::rt::FVec<float, 6> cell{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};  // a, b, c, alpha, beta, gamma
  vx::rt::FVec<float, 6> reference{};                                  // what the sliders scale
  vx::rt::FVec<float, 6> divisor{200.0f, 200.0f, 200.0f, 200.0f, 200.0f, 200.0f};
  bool active = false;  // dialog 156 is open
};
struct Tool_Access;  // this module's write key, defined in vanex_hkl_marks.cpp
using Tool_Record = vx::rt::Owned_State<HKL_Gen_State, Tool_Access, ::Vanex_Test_Access>;
inline const HKL_Gen_State& Tool() { return Tool_Record::View; }

// Dialog 156 shown (true) or closed.
void Set_Tool_Active(bool active);
// Parameter i (1..6) of the cell: its value from its slider, the divisor of its slider's steps, and its reference
// taken from its value as it stands (the slider scales the reference).
void Set_Tool_Parameter(int i, float value);
void Set_Tool_Divisor(int i, float divisor);
void Take_Tool_Reference(int i);
// The tool's cell with the tied values of its crystal system (Apply_Ties).
void Tie_Tool_Cell();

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
