// Peak-shape functions, shared by their sources: the module's write key and the profiles kept apart from the switch.
#pragma once

#include "profile/Vardex_Peak_Shapes.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Peak_Shapes::Peak_Shapes_Access {
  static constexpr Peak_Shapes_Variables& Values = Peak_Shapes_Store::Values;
  static constexpr Peak_Shapes_Tables& Tables = Peak_Shapes_Store::Tables;
};

namespace Vardex_Peak_Shapes::detail {

// Values of profiles 4, 6, 8 and 11 at x = (Delta/H)^2 for the current reflection (H its FWHM, eta or m its shape
// value, eta_r the right half's), each setting Profile_Current.Dlog.
float Triple_Pseudo_Voigt(float eta, float h, float x);
float Pearson_Vii_Value(int ph, int n, float m, float h, float x);
float Numerical_Profile_Value(float h, float position);
float Split_Pseudo_Voigt(float eta, float eta_r, float h, float x);

// The derivative in q (dq) added at the cell numbers of the phase in the pattern and at those of its propagation
// vectors first_vector..last_vector, each number once: the cell and the vectors move the reflection's position.
void Add_Q_Terms(int ph, int s, int npar, const Vardex_Run_Data::Phase_Pattern_Record& pp, float dq, int first_vector,
                 int last_vector);

}  // namespace Vardex_Peak_Shapes::detail
