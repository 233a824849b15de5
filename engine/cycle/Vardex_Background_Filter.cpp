/*
 * Estimates a smooth background from what the calculated pattern and the current background leave
 * unexplained, and adds it to BK. Background_Fourier_Filter builds that residual in a work array,
 * blanks the excluded regions and passes it to Fourier_Smooth, which goes to frequencies and back
 * through Real_Fft, itself built on Complex_Fft. The steps all change the one array in place. BK
 * and YC must be up to date beforehand, because both are subtracted.
 */
#include "cycle/Vardex_Background_Filter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Background_Filter {

namespace BP = Vardex_Background_Profiles;
namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;
namespace RD = Vardex_Run_Data;

namespace {


// Clearing the lowest set bit leaves 0 for a power of 2: 8 & 7 is 0, but 12 & 11 is 8. The first
// test turns away 0, which would pass the second.
bool power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

}  // namespace

// Written 1-based as published: d(i) is data[i - 1].
void Complex_Fft(std::vector<float>& data, int nn, int sign) {
  if (!power_of_two(nn) || data.size() < static_cast<size_t>(2 * nn)) return;
  auto d = [&data](int i) -> float& { return data[static_cast<size_t>(i - 1)]; };
  const int n = 2 * nn;
  // j follows i in bit-reversed order, and swapping only when j is above i exchanges each pair
  // once. With nn 4, i = 3 meets j = 5 and swaps; later i = 5 meets j = 3 and is left alone.
  int j = 1;
  for (int i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d(j), d(i));
      std::swap(d(j + 1), d(i + 1));
    }
    int m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  // mmax is the distance in floats between the two halves of a butterfly, doubled after each pass
  // until it reaches n.
  int mmax = 2;
  while (n > mmax) {
    const int istep = 2 * mmax;
    const double theta = sign * Vardex_Constants::Two_Pi_15 / mmax;
    const double wtemp0 = std::sin(0.5 * theta);
    // wpr equals cos(theta) - 1, written through the half-angle sine to keep its digits when theta
    // is small.
    const double wpr = -2.0 * wtemp0 * wtemp0, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += istep) {
        const int k = i + mmax;
        const float tempr = static_cast<float>(wr) * d(k) - static_cast<float>(wi) * d(k + 1);
        const float tempi = static_cast<float>(wr) * d(k + 1) + static_cast<float>(wi) * d(k);
        d(k) = d(i) - tempr;
        d(k + 1) = d(i + 1) - tempi;
        d(i) += tempr;
        d(i + 1) += tempi;
      }
      // The old wr is kept because the line for wi still needs it after wr has changed.
      const double wtemp = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = istep;
  }
}

void Real_Fft(std::vector<float>& data, int n, int sign) {
  if (!power_of_two(n) || n < 4 || data.size() < static_cast<size_t>(n)) return;
  auto d = [&data](int i) -> float& { return data[static_cast<size_t>(i - 1)]; };
  double theta = Vardex_Constants::Pi / static_cast<double>(n >> 1);
  const float c1 = 0.5f;
  float c2;
  if (sign == 1) {
    c2 = -0.5f;
    Complex_Fft(data, n >> 1, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double wtemp0 = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp0 * wtemp0, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  const int np3 = n + 3;
  for (int i = 2; i <= (n >> 2); ++i) {
    // Pairs each component with its mirror: for n 8, i = 2 joins elements 3, 4 with 7, 8. The
    // middle component, elements 5 and 6, would come out unchanged, so the loop stops before it.
    const int i1 = i + i - 1, i2 = 1 + i1, i3 = np3 - i2, i4 = 1 + i3;
    const float h1r = c1 * (d(i1) + d(i3)), h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4)), h2i = c2 * (d(i1) - d(i3));
    const float fr = static_cast<float>(wr), fi = static_cast<float>(wi);
    d(i1) = h1r + fr * h2r - fi * h2i;
    d(i2) = h1i + fr * h2i + fi * h2r;
    d(i3) = h1r - fr * h2r + fi * h2i;
    d(i4) = -h1i + fr * h2i + fi * h2r;
    const double wtemp = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
  const float h1r = d(1);
  if (sign == 1) {
    d(1) = h1r + d(2);
    d(2) = h1r - d(2);
  } else {
    d(1) = c1 * (h1r + d(2));
    d(2) = c1 * (h1r - d(2));
    Complex_Fft(data, n >> 1, -1);
  }
}

void Fourier_Smooth(std::vector<float>& y, int n, float pts, int capacity) {
  capacity = std::min(capacity, static_cast<int>(y.size()));
  int m = 2;
  const int target = static_cast<int>(static_cast<float>(n) + 2.0f * pts);
  while (m < target) m *= 2;
  if (m > capacity) {
    FE::Fatal_Stop("=> Too many points for Fourier filtering!", 1);
    std::abort();  // Fatal_Stop with a stop flag never returns
  }
  const float c = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
  for (int i = std::max(n, 0); i < m; ++i) y[static_cast<size_t>(i)] = 0.0f;
  const int L = m / 2;
  if (L < 4) return;
  Real_Fft(y, L, 1);
  const float fl = static_cast<float>(L);
  // The round trip through Real_Fft multiplies by L/2, so dividing by L leaves half the smoothed
  // values.
  y[0] /= fl;
  float f = 1.0f;
  for (int j = 1; j <= L - 1; ++j) {
    float& re = y[static_cast<size_t>(2 * j)];
    float& im = y[static_cast<size_t>(2 * j + 1)];
    if (std::fabs(f) <= 1.0e-8f) {
      re = im = 0.0f;
    } else {
      // With pts 20 and m 2048, component 51 keeps a weight of about 0.75 and those from 103 on
      // get 0. The weight falls as j grows, so once f is negligible the branch above clears the
      // rest without computing it again.
      f = std::max(0.0f, (1.0f - c * static_cast<float>(j) * static_cast<float>(j)) / fl);
      re *= f;
      im *= f;
    }
  }
  y[1] *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / fl);
  Real_Fft(y, L, -1);
}

// 1000 points and a window of 20 give l = 2040 and a length of 2048. The cap at 2^30 keeps the
// result within int.
int Filter_Length(int npts, float window) {
  const long l = 2L * (static_cast<long>(npts) + std::lround(window));
  long m = 2;
  while (m < l) m *= 2;
  return static_cast<int>(std::min<long>(m, 1L << 30));
}

void Background_Fourier_Filter(int n, int size) {
  if (n < 1 || n > D::BK.extent(2)) return;
  const RD::Pattern_Record& p = RD::Pattern(n);
  const int npts = std::clamp(p.NPTS, 0, std::min({D::BK.extent(1), D::Y.extent(1), D::YC.extent(1)}));
  if (npts < 1) return;
  // Four values a point at least: the residual, the zeros behind it and the padding to the power of 2.
  const int capacity = std::max(size, 4 * npts);
  std::vector<float> y(static_cast<size_t>(capacity), 0.0f);
  // The profiles added at the points are a part of the background that the residual leaves out.
  const bool profiles = BP::Profiles_Added_At_Points(p);
  for (int i = 1; i <= npts; ++i)
    y[static_cast<size_t>(i - 1)] =
        D::Y(i, n) - D::YC(i, n) - D::BK(i, n) - (profiles ? BP::Profile_Sum(i, n) : 0.0f);

  const float x1 = p.Thmin;
  vx::rt::Vec<float> x;
  if (p.Step_Constant != 1) {
    x = vx::rt::Vec<float>(npts);
    for (int i = 1; i <= npts; ++i) x(i) = D::TXV(i, n);
  }
  for (int e = 1; e <= std::min(p.Nex, D::IEXCL); ++e) {
    const float low = p.Excl_Low(e), high = p.Excl_High(e);
    if (high <= x1) continue;
    int i_up = 0, i_low = 0;
    if (p.Step_Constant == 1 && p.Step != 0.0f) {
      // Adding 1.5 before truncation gives the nearest 1-based point: 5 steps past x1 becomes 6.5,
      // hence point 6. Clamping first keeps the conversion to int in range for distant limits.
      i_up = static_cast<int>(std::clamp((high - x1) / p.Step + 1.5f, -1.0f, static_cast<float>(npts) + 1.0f));
      i_low = static_cast<int>(std::clamp((low - x1) / p.Step + 1.5f, -1.0f, static_cast<float>(npts) + 1.0f));
    } else {
      if (!x.allocated()) continue;
      i_up = MG::locate_r(x, npts, high);
      i_low = MG::locate_r(x, npts, low);
    }
    const int last = std::min(npts, i_up);
    for (int i = std::max(i_low, 1); i <= last; ++i) y[static_cast<size_t>(i - 1)] = 0.0f;
    // Once a region reaches the last point the later ones are not looked at, which relies on
    // ascending regions.
    if (last == npts) break;
  }

  // Fourier_Smooth transforms half its length, so passing 2 * npts makes that half hold all the
  // residuals and the padding behind them.
  Fourier_Smooth(y, 2 * npts, p.Fourier_Window, capacity);
  for (int i = 1; i <= npts; ++i) D::BK(i, n) += 2.0f * y[static_cast<size_t>(i - 1)];
}

}  // namespace Vardex_Background_Filter
