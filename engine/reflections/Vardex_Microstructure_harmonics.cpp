/*
 * Evaluates the angular functions of a direction for a numbered harmonic set and maps size models
 * onto those sets. The shared powers and azimuthal forms are computed once, then the chosen case
 * appends its functions in a fixed order. That order is the contract with the model's
 * coefficients, so reordering a case would pair coefficients with the wrong functions. Every
 * function is even: reversing the direction leaves its value unchanged.
 */
#include <cmath>

#include "reflections/Vardex_Microstructure.hpp"

namespace Vardex_Microstructure {

namespace {

// The Legendre polynomials of the direction's z component.
float p2(float z2) { return (3.0f * z2 - 1.0f) / 2.0f; }
// The argument is z squared, not z. At z2 = 1 the sum is (35 - 30 + 3) / 8 = 1.
float p4(float z2) { return (35.0f * z2 * z2 - 30.0f * z2 + 3.0f) / 8.0f; }
float p6(float z2) { return (231.0f * z2 * z2 * z2 - 315.0f * z2 * z2 + 105.0f * z2 - 5.0f) / 16.0f; }

}  // namespace

// The direction must already have unit length, since the constant terms in the polynomials rely on
// x2 + y2 + z2 = 1 and nothing here normalizes it.
int Harmonic_Functions(int set, float x, float y, float z, Harmonic_Values& Y) {
  // Clearing all places first leaves zeros behind the last function of a short set, not values
  // from an earlier call.
  for (int i = 1; i <= Harmonic_Values::size(); ++i) Y(i) = 0.0f;
  const float x2 = x * x, y2 = y * y, z2 = z * z;
  // V and W are the cos 2 phi and sin 2 phi forms, both scaled by x2 + y2.
  const float V = x2 - y2, W = 2.0f * x * y;
  const float s4 = x2 * x2 + y2 * y2 + z2 * z2;
  const float s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
  const float s8 = x2 * x2 * x2 * x2 + y2 * y2 * y2 * y2 + z2 * z2 * z2 * z2;
  // Along an axis s4 = 1 and K4 = 1; along (1, 1, 1) s4 = 1/3 and K4 is about -0.667.
  const float K4 = 2.5f * s4 - 1.5f;
  const float K6 = 21.65625f * s6 + 8.4375f - 29.53125f * s4;
  const float K8 = (97.5f * s8 - 17.5f - 182.0f * s6 + 105.0f * s4) / 3.0f;
  const float c4 = x2 * x2 - 6.0f * x2 * y2 + y2 * y2;  // cos 4 phi form of the tetragonal classes
  const float s4p = 4.0f * x * y * V;                  // and its sine partner
  const float t3 = y * (3.0f * x2 - y2);               // the threefold forms
  // The sixfold cosine form, equal to cos 6 phi times the cube of x2 + y2.
  const float h6 = V * (x2 * x2 - 14.0f * x2 * y2 + y2 * y2);
  int n = 0;
  // Places count from 1, and n ends as the number of functions. The comma operators in the cases
  // run the calls from left to right, which fixes the order.
  auto put = [&](float v) { Y(++n) = v; };
  switch (set) {
    case 1:
      put(1.0f), put(p2(z2)), put(2.0f * x * z), put(2.0f * y * z), put(V), put(W);
      break;
    case 2: {
      // The unique axis is y here: these are the functions of set -2 with (x, y, z) replaced by
      // (z, x, y).
      const float u = z2 - x2, w = 2.0f * x * z;
      put(1.0f), put(p2(y2)), put(u), put(w), put(p4(y2)), put(0.77778f * u * (7.0f * y2 - 1.0f)),
          put(0.77778f * w * (7.0f * y2 - 1.0f)), put(u * u - w * w), put(2.0f * u * w);
      break;
    }
    case -2:
      put(1.0f), put(p2(z2)), put(V), put(W), put(p4(z2)), put(0.77778f * V * (7.0f * z2 - 1.0f)),
          put(0.77778f * W * (7.0f * z2 - 1.0f)), put(V * V - W * W), put(2.0f * V * W);
      break;
    case 3:
      // Set -2 without its terms odd in W; the last function equals V * V - W * W.
      put(1.0f), put(p2(z2)), put(V), put(p4(z2)), put(0.77778f * V * (7.0f * z2 - 1.0f)),
          put(V * V - 4.0f * x2 * y2);
      break;
    case 4:
      put(1.0f), put(p2(z2)), put(p4(z2)), put(c4), put(s4p), put(p6(z2)), put(0.81675f * c4 * (11.0f * z2 - 1.0f)),
          put(0.81675f * s4p * (11.0f * z2 - 1.0f));
      break;
    case 5:
      // Set 4 without the two sine terms in s4p.
      put(1.0f), put(p2(z2)), put(p4(z2)), put(c4), put(p6(z2)), put(0.81675f * c4 * (11.0f * z2 - 1.0f));
      break;
    case 6:
    case 8:
      put(1.0f), put(p2(z2)), put(p4(z2)), put(3.0792f * x * (x2 - 3.0f * y2) * z), put(3.0792f * t3 * z);
      break;
    case 7:
    case 9:
    case 10:
      put(1.0f), put(p2(z2)), put(p4(z2)), put(3.0792f * t3 * z), put(p6(z2)),
          put(1.41685f * t3 * (11.0f * z2 - 3.0f) * z), put(h6);
      break;
    case 11:
      // The last function is the sixfold sine form, the partner of h6; set 12 is this set without
      // it.
      put(1.0f), put(p2(z2)), put(p4(z2)), put(p6(z2)), put(h6),
          put(W * (3.0f * (x2 * x2 + y2 * y2) - 10.0f * x2 * y2));
      break;
    case 12:
      put(1.0f), put(p2(z2)), put(p4(z2)), put(p6(z2)), put(h6);
      break;
    case 13:
      // The fourth function changes sign when two axes are swapped and vanishes when two of x2, y2
      // and z2 are equal; set 14 leaves it out.
      put(1.0f), put(K4), put(K6),
          put(10.392304f * ((x2 * x2 - z2 * z2) * y2 + (z2 * z2 - y2 * y2) * x2 + (y2 * y2 - x2 * x2) * z2)),
          put(K8);
      break;
    case 14:
      put(1.0f), put(K4), put(K6), put(K8);
      break;
    // An unknown set returns 0 with Y all zero.
    default:
      break;
  }
  return n;
}

// The result is meant as the set argument of Harmonic_Functions: size model 17 gives set 13, hence
// five functions. The 0 for other models selects no functions there.
int Size_Harmonic_Set(int size_model) {
  switch (size_model) {
    case 15: return 2;
    case 16: return 7;
    case 17: return 13;
    case 18: return 3;
    case 19: return 11;
    case 20: return 6;
    case 21: return 4;
    case 22: return 1;
    default: return 0;
  }
}

}  // namespace Vardex_Microstructure
