#include "form_factors/Vardex_Radial_Integrals.hpp"

#include <algorithm>
#include <cmath>

#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Harmonics.hpp"
#include "math/orvl_math_general.hpp"

namespace Vardex_Radial_Integrals {

namespace {

namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;
using ORVL_Harmonics::Slater_Radial_Integral;

float fact(int n) { return static_cast<float>(MG::factorial(n)); }

float ipow(float x, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

template <int N>
void clear(vx::rt::FVec<float, N>& a, vx::rt::FVec<float, N>& b) {
  for (int k = 1; k <= N; ++k) a(k) = b(k) = 0.0f;
}

}  // namespace

template <int N>
void Hydrogen_Radial_Integrals(int n, int l, int lmax, float zeff, float q, vx::rt::FVec<float, N>& jl,
                               vx::rt::FVec<float, N>& djl) {
  clear(jl, djl);
  if (l >= n) FE::Fatal_Stop(" Invalid n in hydrogen-like radial function", 1);
  const float o = 2.0f * zeff / static_cast<float>(n) / Bohr_Radius_F;
  if (!(o > 0.0f)) FE::Fatal_Stop(Zeff_Message, 1);
  const int d = n - l - 1;
  const float u = fact(n + l) * fact(n - l - 1) * 0.5f / static_cast<float>(n);
  const int orders = std::min(N, lmax / 2 + 1);
  for (int i = 0; i <= 2 * d; ++i) {
    float s = 0.0f;
    for (int k = std::max(0, i - d); k <= std::min(d, i); ++k)
      s += 1.0f / (fact(k) * fact(i - k) * fact(2 * l + 1 + k) * fact(2 * l + 1 + i - k) * fact(d - k) *
                   fact(d - i + k));
    const float c = (i % 2 == 0) ? s : -s;
    const int j = 2 * l + i;
    const float oj2 = ipow(o, j + 2), oj3 = oj2 * o;
    for (int k = 0; k < orders; ++k) {
      const float b0 = Slater_Radial_Integral(j, 2 * k, o, q);
      const float b1 = Slater_Radial_Integral(j + 1, 2 * k, o, q);
      jl(k + 1) += c * oj3 * b0;
      djl(k + 1) += c * (static_cast<float>(j + 3) * oj2 * b0 - oj3 * b1);
    }
  }
  const float du = 2.0f * u / static_cast<float>(n) / Bohr_Radius_F;
  for (int k = 1; k <= N; ++k) {
    jl(k) *= u;
    djl(k) *= du;
  }
}

template <int N>
void Slater_Jl_Integrals(int n, int lmax, float zeta, float q, vx::rt::FVec<float, N>& jl,
                         vx::rt::FVec<float, N>& djl) {
  clear(jl, djl);
  const float e = ipow(2.0f * zeta, 2 * n + 3);
  const float ef = e / fact(2 * n + 2);
  const int orders = std::min(N, lmax / 2 + 1);
  for (int k = 0; k < orders; ++k) {
    jl(k + 1) = ef * Slater_Radial_Integral(2 * n, 2 * k, 2.0f * zeta, q);
    djl(k + 1) = (static_cast<float>(2 * n + 3) / zeta) * jl(k + 1) -
                 2.0f * ef * Slater_Radial_Integral(2 * n + 1, 2 * k, 2.0f * zeta, q);
  }
}

void Hydrogen_SP_Cross_Integral(int n, float zeff_p, float zeff_s, float q, vx::rt::FVec<float, 2>& j1,
                                vx::rt::FVec<float, 2>& dj1) {
  clear(j1, dj1);
  if (n < 2) FE::Fatal_Stop(" Invalid n in hydrogen-like radial function ", 1);
  const float g = zeff_s / static_cast<float>(n) / Bohr_Radius_F;
  const float h = zeff_p / static_cast<float>(n) / Bohr_Radius_F;
  if (!(g > 0.0f) || !(h > 0.0f)) FE::Fatal_Stop(Zeff_Message, 1);
  const float t = 8.0f * std::sqrt(fact(n + 1) * fact(n) * fact(n - 1) * fact(n - 2)) / static_cast<float>(n);
  for (int w = 0; w <= 2 * n - 3; ++w) {
    const float kw = Slater_Radial_Integral(w + 1, 1, g + h, q);
    const float jw = Slater_Radial_Integral(w + 2, 1, g + h, q);
    float tw = 0.0f, gw = 0.0f, hw = 0.0f;
    const float m2w = (w % 2 == 0 ? 1.0f : -1.0f) * ipow(2.0f, w);
    for (int m = std::max(0, w - n + 1); m <= std::min(n - 2, w); ++m) {
      const float qq = m2w / (fact(w - m) * fact(w - m + 1) * fact(n - 1 - w + m) * fact(m) * fact(m + 3) *
                              fact(n - 2 - m));
      const float eg = static_cast<float>(w - m) + 1.5f, eh = static_cast<float>(m) + 2.5f;
      const float gp = std::pow(g, eg), hp = std::pow(h, eh);
      tw += gp * hp * qq;
      gw += eg * std::pow(g, eg - 1.0f) * hp * qq;
      hw += eh * gp * std::pow(h, eh - 1.0f) * qq;
    }
    j1(1) += tw * kw;
    dj1(1) += hw * kw - tw * jw;
    dj1(2) += gw * kw - tw * jw;
  }
  const float dt = t / static_cast<float>(n) / Bohr_Radius_F;
  j1(1) *= t;
  dj1(1) *= dt;
  dj1(2) *= dt;
}

template void Hydrogen_Radial_Integrals<1>(int, int, int, float, float, vx::rt::FVec<float, 1>&,
                                           vx::rt::FVec<float, 1>&);
template void Hydrogen_Radial_Integrals<2>(int, int, int, float, float, vx::rt::FVec<float, 2>&,
                                           vx::rt::FVec<float, 2>&);
template void Hydrogen_Radial_Integrals<3>(int, int, int, float, float, vx::rt::FVec<float, 3>&,
                                           vx::rt::FVec<float, 3>&);
template void Hydrogen_Radial_Integrals<4>(int, int, int, float, float, vx::rt::FVec<float, 4>&,
                                           vx::rt::FVec<float, 4>&);
template void Slater_Jl_Integrals<2>(int, int, float, float, vx::rt::FVec<float, 2>&, vx::rt::FVec<float, 2>&);
template void Slater_Jl_Integrals<3>(int, int, float, float, vx::rt::FVec<float, 3>&, vx::rt::FVec<float, 3>&);
template void Slater_Jl_Integrals<4>(int, int, float, float, vx::rt::FVec<float, 4>&, vx::rt::FVec<float, 4>&);

}  // namespace Vardex_Radial_Integrals
