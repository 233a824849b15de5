// The basis functions of the irreducible representations of the magnetic phases.
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"

struct Vardex_Magnetic_Basis_Functions::Basis_Function_Access {
  static constexpr Basis_Function_Variables& Values = Basis_Function_Store::Values;
};

namespace Vardex_Magnetic_Basis_Functions {

namespace {
auto& V = Basis_Function_Access::Values;
}

bool Store_Basis_Functions(int rep, int op, int nbas, const float* re, const float* im) {
  if (rep < 1 || rep > Vardex_Dimensions::NIREPS || op < 1 || op > Vardex_Dimensions::N_EQ || nbas < 0 ||
      nbas > Vardex_Dimensions::NBASIS || (nbas > 0 && re == nullptr))
    return false;
  if (!V.Sets.allocated()) V.Sets.allocate(Vardex_Dimensions::NIREPS, Vardex_Dimensions::N_EQ);
  Basis_Function_Set& s = V.Sets(rep, op);
  s = Basis_Function_Set{};
  for (int k = 1; k <= nbas; ++k)
    for (int c = 1; c <= 3; ++c) {
      const int i = 3 * (k - 1) + c - 1;
      s.Re(c, k) = re[i];
      s.Im(c, k) = im ? im[i] : 0.0f;
    }
  return true;
}

void Reset_Basis_Functions() { V.Sets.deallocate(); }

}  // namespace Vardex_Magnetic_Basis_Functions
