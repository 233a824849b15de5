// The viewer's session records with their start values.
#include "core/recivue_param.hpp"

namespace RCVU_PARAM {

// Builds the start values that the session records take in their member initialisers, and holds
// the default colour tables. Each function returns a fresh array, so changing a record's copy
// leaves the defaults as they are.
vx::rt::Arr3<float> Cell_Tips() {
  vx::rt::Arr3<float> a;
  a.allocate(3, 4, 3, 0.0f);
  return a;
}

vx::rt::Arr3<int> Cell_Ranges() {
  vx::rt::Arr3<int> a;
  a.allocate(2, 3, 3, 0);
  for (int c = 1; c <= 3; ++c)
    for (int j = 1; j <= 3; ++j) {
      // Indices -3 to 3 give seven lattice lines along each axis until another range is set.
      a(1, j, c) = -3;
      a(2, j, c) = 3;
    }
  return a;
}

// Red sits in the lowest byte: the second entry, (0, 128, 255), packs to 256 * 128 + 65536 * 255 =
// 16744448.
const FVec<int, Max_Res_Circles> Default_Res_Colour{
    Packed_Colour(0, 0, 255),     Packed_Colour(0, 128, 255), Packed_Colour(0, 255, 255), Packed_Colour(128, 255, 128),
    Packed_Colour(0, 255, 64),    Packed_Colour(255, 128, 0), Packed_Colour(255, 0, 0),   Packed_Colour(255, 255, 0),
    Packed_Colour(0, 0, 0),       Packed_Colour(255, 255, 255)};
const FVec<int, 20> Default_Int_Colour{
    Packed_Colour(0, 255, 0), Packed_Colour(0, 0, 251), Packed_Colour(23, 23, 255), Packed_Colour(62, 62, 255),
    Packed_Colour(31, 131, 184), Packed_Colour(78, 176, 214), Packed_Colour(128, 128, 255), Packed_Colour(3, 222, 222),
    Packed_Colour(103, 254, 213), Packed_Colour(10, 245, 169), Packed_Colour(10, 245, 128), Packed_Colour(16, 248, 33),
    Packed_Colour(135, 222, 18), Packed_Colour(199, 247, 53), Packed_Colour(234, 234, 0), Packed_Colour(255, 255, 0),
    Packed_Colour(255, 62, 62), Packed_Colour(255, 60, 60), Packed_Colour(255, 0, 0), Packed_Colour(223, 0, 0)};
const FVec<int, 9> Default_Axis_Colour{
    Packed_Colour(0, 0, 255),   Packed_Colour(255, 0, 0),   Packed_Colour(0, 255, 0),
    Packed_Colour(255, 255, 0), Packed_Colour(0, 255, 255), Packed_Colour(255, 0, 255),
    Packed_Colour(0, 0, 191),   Packed_Colour(0, 0, 251),   Packed_Colour(3, 222, 222)};

FVec<Resolution_Circle, Max_Res_Circles> Default_Res_Circles() {
  FVec<Resolution_Circle, Max_Res_Circles> r{};
  // Each circle has its colour from the start but counts as unset through the negative D, so
  // giving it a D later is enough.
  for (int i = 1; i <= Max_Res_Circles; ++i) r(i) = {Default_Res_Colour(i), -1.0f};
  return r;
}

}  // namespace RCVU_PARAM
