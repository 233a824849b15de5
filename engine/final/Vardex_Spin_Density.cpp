/*
 * Builds a density map from complex coefficients and writes it as a grid file. The independent
 * reflections are listed, their coefficients asked from a model function, and their largest
 * indices fix the grid. Each coefficient is then spread over its symmetry equivalents in a complex
 * grid, which is transformed in place and whose real part becomes the map. The two writers differ
 * in where the model comes from: one is given it, the other wraps the flipping-ratio kernel and
 * calls the first.
 */
#include "final/Vardex_Spin_Density.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "form_factors/Vardex_Flipping_Ratio.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Fast_Fourier.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structfiles/ORVL_Model_Exports.hpp"

namespace Vardex_Spin_Density {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RU = ORVL_Reflection_Utilities;
namespace EX = ORVL_Model_Exports;
namespace FR = Vardex_Flipping_Ratio;
using Vardex_Constants::Pi_F;

constexpr int Largest_Axis = 1 << 20;
// A map beyond this many points is not one a viewer reads; it is refused as memory that cannot be had.
constexpr long long Largest_Grid = 1LL << 27;

int power_of_two(int n) {
  if (n < 8) return 8;
  // Sizes above the limit are returned unrounded, which also keeps the doubling below far from
  // overflow.
  if (n > Largest_Axis) return n;
  int p = 8;
  while (p < n) p *= 2;
  return p;
}

// The C++ remainder takes the sign of i, so negative indices are moved up: -1 on an axis of 8
// gives 7, the slot where the transform expects it.
int modulo(int i, int n) {
  const int r = i % n;
  return r < 0 ? r + n : r;
}
}  // namespace

vx::rt::V3<int> Grid_Size(const ORVL_Cell_Metrics::Cell_Type& cell, const vx::rt::FVec<int, 3>& nn_grid,
                          const vx::rt::V3<int>& max_index) {
  float step = 0.2f;
  if (nn_grid(1) != 0 || nn_grid(2) != 0 || nn_grid(3) != 0) {
    // The finest requested step serves all three axes: lengths 10 and 5 with 50 points each ask
    // for 0.2 and 0.1, and 0.1 is used. Axes with a zero or negative request have no say.
    step = 1.0e30f;
    for (int i = 1; i <= 3; ++i)
      if (nn_grid(i) > 0) step = std::min(step, cell.Lengths(i) / static_cast<float>(nn_grid(i)));
    // No positive request leaves the start value in place, and the default step returns.
    if (!(step > 0.0f) || step >= 1.0e30f) step = 0.2f;
  }
  vx::rt::V3<int> n{};
  for (int i = 1; i <= 3; ++i) {
    const float r = cell.Lengths(i) / step + 0.5f;
    n(i) = std::isfinite(r) ? static_cast<int>(std::clamp(r, 0.0f, static_cast<float>(Largest_Axis) * 2.0f)) : 0;
    // Indices from -m to m need 2 m + 1 separate slots, or two of them would fold onto one. With m
    // = 21 a size of 42 becomes 43, and then 64.
    if (n(i) <= 2 * max_index(i)) n(i) = 2 * max_index(i) + 1;
    n(i) = power_of_two(n(i));
  }
  return n;
}

bool Spin_Density_Map(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                      const vx::rt::FVec<int, 3>& nn_grid, const Coefficient_Model& model, vx::rt::Arr3<float>& rho) {
  rho = vx::rt::Arr3<float>();
  int nr = 0;
  // At most as many reflections as a pattern's list holds.
  vx::rt::Vec<RU::Reflection_Record> refl(std::max(D::MaxREFLX, 1));
  RU::Sorted_Reflection_Records(cell, group, true, 0.0f, 1.0f, "s", nr, refl);
  nr = std::clamp(nr, 0, refl.ubound());
  vx::rt::V3<int> mx{};
  std::vector<std::complex<float>> F(static_cast<size_t>(nr) + 1);
  // A zero volume would make every coefficient infinite or NaN.
  const float V = cell.Volume != 0.0f ? cell.Volume : 1.0f;
  for (int r = 1; r <= nr; ++r) {
    const RU::Reflection_Record& rec = refl(r);
    for (int i = 1; i <= 3; ++i) mx(i) = std::max(mx(i), std::abs(rec.H(i)));
    F[static_cast<size_t>(r)] = model(rec.H, rec.S * rec.S) / V;
  }
  const vx::rt::V3<int> n = Grid_Size(cell, nn_grid, mx);
  // Multiplied as long long because three long axes overflow an int; the check stands before
  // either array is allocated.
  const long long points = static_cast<long long>(n(1)) * n(2) * n(3);
  vx::rt::Arr3<ORVL_Fast_Fourier::Complex_SP> G;
  if (points > Largest_Grid) {
    FE::Write_Line(" => Error Allocating memory for RHO array");
    return false;
  }
  try {
    rho = vx::rt::Arr3<float>(n(1), n(2), n(3), 0.0f);
  } catch (const std::bad_alloc&) {
    FE::Write_Line(" => Error Allocating memory for RHO array");
    return false;
  }
  try {
    G = vx::rt::Arr3<ORVL_Fast_Fourier::Complex_SP>(n(1), n(2), n(3), ORVL_Fast_Fourier::Complex_SP{});
  } catch (const std::bad_alloc&) {
    // The map was already allocated when the work array failed, so it is released to keep the
    // promise of an empty rho on failure.
    rho = vx::rt::Arr3<float>();
    FE::Write_Line(" => Error Allocating memory for Re[RHO]");
    return false;
  }
  const int nops = std::clamp(group.Multiplicity, 0, group.Operators.ubound());
  for (int r = 1; r <= nr; ++r) {
    const vx::rt::V3<int>& h = refl(r).H;
    for (int o = 1; o <= nops; ++o) {
      const auto& op = group.Operators(o);
      vx::rt::V3<int> k{};
      // The equivalent index is h times the rotation, as a row vector, and its coefficient is that
      // of h turned by -2 pi h.t for the operator's translation t.
      for (int j = 1; j <= 3; ++j) k(j) = h(1) * op.Rotation(1, j) + h(2) * op.Rotation(2, j) + h(3) * op.Rotation(3, j);
      const float phi = -2.0f * Pi_F *
                        (op.Translation(1) * static_cast<float>(h(1)) + op.Translation(2) * static_cast<float>(h(2)) +
                         op.Translation(3) * static_cast<float>(h(3)));
      std::complex<float> f = F[static_cast<size_t>(r)] * std::complex<float>(std::cos(phi), std::sin(phi));
      // Of each pair k and -k one is stored: l > 0, or l = 0 with h > 0, or both zero with k >= 0.
      // An equivalent (1,0,-2) is stored as (-1,0,2) with the conjugate coefficient.
      const bool upper = k(3) > 0 || (k(3) == 0 && k(1) > 0) || (k(3) == 0 && k(1) == 0 && k(2) >= 0);
      if (!upper) {
        k = vx::rt::V3<int>{-k(1), -k(2), -k(3)};
        f = std::conj(f);
      }
      // Assigned, not added: several operators can lead to the same index, and a sum would count
      // that coefficient more than once.
      G(modulo(k(1), n(1)) + 1, modulo(k(2), n(2)) + 1, modulo(k(3), n(3)) + 1) = f;
    }
  }
  int status = 0;
  ORVL_Fast_Fourier::Fourier_Transform_3D(G, -1, status);
  if (status != 0) {
    rho = vx::rt::Arr3<float>();
    FE::Write_Line(" => The Fourier transform of the spin density failed: no density file written");
    return false;
  }
  const float scale = static_cast<float>(points);
  for (int c = 1; c <= n(3); ++c)
    for (int b = 1; b <= n(2); ++b)
      for (int a = 1; a <= n(1); ++a) rho(a, b, c) = scale * G(a, b, c).real();
  return true;
}

bool Write_Spin_Density_Grid(int p, const Coefficient_Model& model) {
  const RD::Phase_Record& ph = RD::Phase(p);
  vx::rt::Arr3<float> rho;
  if (!Spin_Density_Map(ph.Cell, ph.SpG, ph.NN_GRID, model, rho)) return false;
  // The flag is shared module state; it is cleared first so that an earlier export's failure is
  // not taken for this one's.
  EX::Export_Error = false;
  EX::Write_Grid_File(rho, ph.Cell, "Spin Density Generated by Vardex", vx::rt::trim(FE::Job_Code.view()) + "_dens", "P");
  if (EX::Export_Error) {
    FE::Write_Line(std::string(" => ").append(vx::rt::trim(EX::Export_Error_Message.view())));
    return false;
  }
  return true;
}

bool Write_Spin_Density_Grid(int n, int p, int atoms_before, int nat) {
  if (p < 1 || p > D::NPHT) return false;
  const RD::Phase_Record& ph = RD::Phase(p);
  // The lambda holds references to ph and the arguments, which is sound because the model is used
  // only during this call.
  return Write_Spin_Density_Grid(p, [&](const vx::rt::V3<int>& h, float s2) {
    const vx::rt::V3<float> hr{static_cast<float>(h(1)), static_cast<float>(h(2)), static_cast<float>(h(3))};
    vx::rt::FVec<float, 2> polar{}, ab{};
    FR::Spin_Density_Structure_Factor(n, p, ph.Nsym, nat, atoms_before, ph.Cen, hr, s2, polar, &ab);
    return std::complex<float>(ab(1), ab(2));
  });
}

}  // namespace Vardex_Spin_Density
