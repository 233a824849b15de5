/*
 * Smooths powder patterns with either a five-point polynomial filter or a Fourier low-pass filter.
 * Smooth_Polynomial and Smooth_Fourier check each profile's kind, then filter it in place or hand
 * a smoothed copy back for the caller to store; refusals are returned as message texts in boxes.
 * The Fourier path pads the data, transforms it with Real_FFT, damps the high frequencies and
 * transforms back. The internal transforms count from 1, so the public wrappers validate the
 * length and pass a pointer one element before the data.
 */
#include "core/vanex_smoothing_filters.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Staged_Output.hpp"
#include "core/vanex_efficiency_files.hpp"
#include "core/vanex_profile_store.hpp"
#include "math/ORVL_Fast_Fourier.hpp"
#include "rt/io.hpp"

namespace vanex_smoothing {

namespace P = vanex_profile_store;
using P::Diffraction_Pattern;
using P::Profile_Info;
using vx::rt::trim;

namespace {

constexpr double Pi = 3.141592653589793;
constexpr char CR = '\r';

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, but 12 & 11 is 8. A
// length of 1 counts as one.
bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The radix-2 transform with the twiddle recurrence in double precision; d points at data(1): d[k] is data(k).
void radix2_fft(float* d, int nn, int isign) {
  // n counts floats, two for each of the nn complex points.
  const int n = 2 * nn;
  int j = 1;
  // Puts the points in bit-reversed order, which the butterflies below need. The test j > i swaps
  // each pair once; without it a second swap would undo the first. For nn = 4, j runs 1, 5, 3, 7,
  // so only the points at 3 and 5 change places.
  for (int i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d[j], d[i]);
      std::swap(d[j + 1], d[i + 1]);
    }
    int m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  // mmax is the length in floats of the transforms already finished; each pass joins two of them
  // until one spans all n.
  int mmax = 2;
  while (n > mmax) {
    const int istep = 2 * mmax;
    const double theta = 2.0 * Pi / static_cast<double>(isign * mmax);
    const double wtemp = std::sin(0.5 * theta);
    // Equals cos(theta) - 1, but keeps its precision for small angles, where subtracting 1 from
    // the cosine would lose digits.
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += istep) {
        const int k = i + mmax;
        const float tempr = static_cast<float>(wr * static_cast<double>(d[k]) - wi * static_cast<double>(d[k + 1]));
        const float tempi = static_cast<float>(wr * static_cast<double>(d[k + 1]) + wi * static_cast<double>(d[k]));
        d[k] = d[i] - tempr;
        d[k + 1] = d[i + 1] - tempi;
        d[i] += tempr;
        d[i + 1] += tempi;
      }
      // The old wr is still needed for wi after wr has been overwritten.
      const double wt = wr;
      wr = wt * wpr - wi * wpi + wr;
      wi = wi * wpr + wt * wpi + wi;
    }
    mmax = istep;
  }
}

// The library's split-radix transform where it takes the length, radix-2 otherwise. Its inverse is the sum with
// exp(+2 pi i j k / nn) divided by nn; nn is a power of two, so multiplying by it again is exact.
void complex_fft(float* d, int nn, int isign) {
  // The cast relies on Complex_SP being two consecutive floats, real part first.
  auto* c = reinterpret_cast<ORVL_Fast_Fourier::Complex_SP*>(d + 1);
  // Starting as an error sends nn = 1 to radix2_fft, which leaves a single point unchanged.
  int error = 1;
  if (nn >= 2) ORVL_Fast_Fourier::Split_Radix_FFT(c, nn, 1, isign == 1 ? "INV" : "", error);
  if (error != 0) {
    radix2_fft(d, nn, isign);
    return;
  }
  if (isign == 1) {
    const float scale = static_cast<float>(nn);
    for (int k = 1; k <= 2 * nn; ++k) d[k] *= scale;
  }
}

// Transforms n reals as n/2 complex points and separates the two interleaved halves by symmetry:
// after the transform when isign is 1, before it when -1. The spectrum is packed with the zero
// frequency in d[1], the highest in d[2] and complex pairs from d[3] on. Neither direction
// normalises, so a round trip multiplies the data by n/2.
void real_fft(float* d, int n, int isign) {
  const float c1 = 0.5f;
  const float c2 = isign == 1 ? -0.5f : 0.5f;
  double theta = Pi / static_cast<double>(n / 2);
  if (isign == 1) complex_fft(d, n / 2, 1);
  else theta = -theta;
  const double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  // Works on mirrored pairs from both ends: for n = 8, floats 3 and 4 go with 7 and 8. The middle
  // pair, 5 and 6, needs no change, so the loop stops before it.
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const float h1r = c1 * (d[i1] + d[i3]);
    const float h1i = c1 * (d[i2] - d[i4]);
    const float h2r = -c2 * (d[i2] + d[i4]);
    const float h2i = c2 * (d[i1] - d[i3]);
    const double r = static_cast<double>(h2r), m = static_cast<double>(h2i);
    d[i1] = static_cast<float>(static_cast<double>(h1r) + wr * r - wi * m);
    d[i2] = static_cast<float>(static_cast<double>(h1i) + wr * m + wi * r);
    d[i3] = static_cast<float>(static_cast<double>(h1r) - wr * r + wi * m);
    d[i4] = static_cast<float>(-static_cast<double>(h1i) + wr * m + wi * r);
    const double wt = wr;
    wr = wt * wpr - wi * wpi + wr;
    wi = wi * wpr + wt * wpi + wi;
  }
  // d[1] is overwritten before d[2] is computed, so its old value is kept.
  const float h1r = d[1];
  if (isign == 1) {
    d[1] = h1r + d[2];
    d[2] = h1r - d[2];
  } else {
    d[1] = c1 * (h1r + d[2]);
    d[2] = c1 * (h1r - d[2]);
    complex_fft(d, n / 2, -1);
  }
}

// A negative npts gives 0, and one beyond the stored intensities is cut to their number.
int points_of(const Diffraction_Pattern& p) { return std::clamp(p.npts, 0, p.y.size()); }

}  // namespace

// An unsuitable length leaves data untouched without any report. nn counts complex points, hence
// the doubling, done in long long because 2 * nn overflows int at nn = 2^30.
void Complex_FFT(vx::rt::Vec<float>& data, int nn, int isign) {
  if (!power_of_two(nn) || 2 * static_cast<long long>(nn) > data.size()) return;
  complex_fft(data.data() - 1, nn, isign >= 0 ? 1 : -1);
}

void Real_FFT(vx::rt::Vec<float>& data, int n, int isign) {
  if (n < 4 || !power_of_two(n) || n > data.size()) return;
  real_fft(data.data() - 1, n, isign >= 0 ? 1 : -1);
}

// The weights add up to 35, so a flat stretch keeps its level, while an isolated 35 among zeros
// becomes -3, 12, 17, 12, -3. The first two and last two points stay as they are. stride is the
// distance between neighbouring points, in floats.
void Low_Pass_Filter(float* a, int n, int stride) {
  if (n < 5 || a == nullptr) return;
  const long long s = stride;
  // The kernel reads only unsmoothed values: a sliding window of the five originals does it without a copy.
  float a0 = a[0], a1 = a[s], a2 = a[2 * s], a3 = a[3 * s];
  for (int i = 2; i + 2 < n; ++i) {
    const float a4 = a[(i + 2) * s];
    a[i * s] = (-3.0f * a0 + 12.0f * a1 + 17.0f * a2 + 12.0f * a3 - 3.0f * a4) / 35.0f;
    a0 = a1;
    a1 = a2;
    a2 = a3;
    a3 = a4;
  }
}

void Low_Pass_Filter(vx::rt::Vec<float>& a) { Low_Pass_Filter(a.data(), a.size(), 1); }

void Fourier_Low_Pass(vx::rt::Vec<float>& y, int n, float pts) {
  n = std::min(n, y.size());
  // The end-point rule needs two filtered inner points.
  if (n < 3) return;
  // Choosing l as a power of two of at least t gives the transform length m = l / 2 room for the n
  // points plus about pts of padding, which keeps one end from wrapping into the other. For n =
  // 1000 and pts = 10, t is 2020, l 2048 and m 1024.
  const int t = static_cast<int>(2.0f * pts + 2.0f * static_cast<float>(n));
  int l = 2;
  while (l < t) l *= 2;
  const int m = l / 2;
  vx::rt::Vec<float> w(l);
  for (int j = 1; j <= n; ++j) w(j) = y(j);
  Real_FFT(w, m, 1);
  // The damping 1 - c * k * k reaches zero at k = l / pts: with l = 2048 and pts = 10, k = 204 is
  // the last frequency kept. A larger pts therefore smooths more.
  const float c = (pts / static_cast<float>(l)) * (pts / static_cast<float>(l));
  const float fm = static_cast<float>(m);
  w(1) = w(1) / fm;
  float f = 1.0f;
  for (int k = 1; k <= m - 1; ++k) {
    if (std::fabs(f) <= 1.0e-8f) {
      w(2 * k + 1) = 0.0f;
      w(2 * k + 2) = 0.0f;
    } else {
      // k squared is exact in double for every transform length.
      const double k2 = static_cast<double>(k) * static_cast<double>(k);
      f = std::max(0.0f, static_cast<float>(1.0 - static_cast<double>(c) * k2) / fm);
      w(2 * k + 1) *= f;
      w(2 * k + 2) *= f;
    }
  }
  w(2) = w(2) * std::max(0.0f, (1.0f - 0.25f * pts * pts) / fm);
  Real_FFT(w, m, -1);
  // The round trip multiplied by m / 2 and the damping divided by m, so the factor 2 restores the
  // scale.
  for (int j = 2; j <= n - 1; ++j) y(j) = 2.0f * w(j);
  y(1) = y(2);
  y(n) = y(n - 1);
}

namespace {

// Refuses two kinds and lets others through, whereas accepted_by_fourier names the only two it
// takes. SMOO passes both, so a smoothed profile can be smoothed again.
bool refused_by_polynomial(const Profile_Info& info) {
  const std::string kind = info.kind.trimmed();
  return kind == "PRF" || kind == "MONO";
}
bool accepted_by_fourier(const Profile_Info& info) {
  const std::string kind = info.kind.trimmed();
  return kind == "DATA" || kind == "SMOO";
}

// The first profile copied with y, as the smoothed profile the store is to take.
Smoothed_Copy smoothed_copy(const Diffraction_Pattern& first, const Profile_Info& first_info,
                            const vx::rt::Vec<float>& y) {
  Smoothed_Copy copy;
  P::Copy_Pattern(first, copy.pattern);
  P::Copy_Profile_Info(first_info, copy.info);
  Diffraction_Pattern& p = copy.pattern;
  for (int i = 1; i <= std::min(p.y.size(), y.size()); ++i) p.y(i) = y(i);
  copy.info.kind = "SMOO";
  // The title is built before file_name is replaced below, or it would lose the source's name.
  std::string title = "Smoothing Fourier of ";
  title.append(copy.info.file_name.view());
  p.title = title;
  copy.info.file_name = "<smoothing>";
  return copy;
}

// The result holds just the valid points, so filters that go by the vector's size don't reach
// spare storage.
vx::rt::Vec<float> y_of(const Diffraction_Pattern& p) {
  const int n = points_of(p);
  vx::rt::Vec<float> y(n);
  for (int k = 1; k <= n; ++k) y(k) = p.y(k);
  return y;
}

}  // namespace

void Smooth_Polynomial(std::span<Diffraction_Pattern> patterns, std::span<const Profile_Info> infos,
                       const Smoothing_Choice& c, std::vector<std::string>& boxes,
                       std::optional<Smoothed_Copy>& copy) {
  const size_t n = std::min(patterns.size(), infos.size());
  if (n < 1) return;
  // With all set, new_profile is ignored: each accepted profile is overwritten, and a refused one
  // adds a message without stopping the rest.
  if (c.all) {
    for (size_t k = 0; k < n; ++k) {
      if (refused_by_polynomial(infos[k])) {
        std::string text = "Profile ";
        text.append(trim(infos[k].file_name.view())).append(1, CR).append("is of PRF type. It will be ignored");
        boxes.push_back(text);
        continue;
      }
      Diffraction_Pattern& p = patterns[k];
      Low_Pass_Filter(p.y.data(), points_of(p), 1);
    }
    return;
  }
  if (refused_by_polynomial(infos[0])) {
    boxes.emplace_back("Operation not permitted over this profile type");
    return;
  }
  Diffraction_Pattern& p1 = patterns[0];
  if (c.new_profile) {
    vx::rt::Vec<float> y = y_of(p1);
    Low_Pass_Filter(y);
    copy = smoothed_copy(p1, infos[0], y);
  } else {
    Low_Pass_Filter(p1.y.data(), points_of(p1), 1);
  }
}

void Smooth_Fourier(std::span<Diffraction_Pattern> patterns, std::span<const Profile_Info> infos,
                    const Smoothing_Choice& c, bool room_for_copy, std::vector<std::string>& boxes,
                    std::optional<Smoothed_Copy>& copy) {
  const size_t n = std::min(patterns.size(), infos.size());
  if (n < 1) return;
  const float pts = static_cast<float>(c.parameter);
  if (c.all) {
    for (size_t k = 0; k < n; ++k) {
      if (!accepted_by_fourier(infos[k])) {
        std::string text = "Profile ";
        text.append(trim(infos[k].file_name.view()))
            .append(1, CR)
            .append("is not of DATA type. It will be ignored");
        boxes.push_back(text);
        continue;
      }
      Diffraction_Pattern& p = patterns[k];
      Fourier_Low_Pass(p.y, points_of(p), pts);
    }
    return;
  }
  if (!accepted_by_fourier(infos[0])) {
    boxes.emplace_back("Operation not permitted over this profile type");
    return;
  }
  Diffraction_Pattern& p1 = patterns[0];
  if (!c.new_profile) {
    Fourier_Low_Pass(p1.y, points_of(p1), pts);
    return;
  }
  // Checked before any smoothing or file writing, so a full store leaves no efficiency file
  // behind.
  if (!room_for_copy) {
    boxes.emplace_back(P::Max_Profiles_Message);
    return;
  }
  vx::rt::Vec<float> ys = y_of(p1);
  Fourier_Low_Pass(ys, ys.size(), pts);
  if (c.efficiency_file) {
    // The file first: when it cannot be written the store stays as it was.
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(ys.size()));
    // Each record holds the measured value over the smoothed one: 90 against 100 gives 0.9. A
    // smoothed value of 0 or less gives 1, which avoids dividing by zero.
    for (int i = 1; i <= ys.size(); ++i)
      lines.push_back(vanex_efficiency::Efficiency_Record(i, 0.0f, ys(i) <= 0.0f ? 1.0f : p1.y(i) / ys(i)));
    if (!Staged_Output::Write_Lines(vanex_efficiency::Saved_File, lines).ok()) {
      boxes.emplace_back(vanex_efficiency::Unable_To_Write);
      return;
    }
  }
  copy = smoothed_copy(p1, infos[0], ys);
}

}  // namespace vanex_smoothing
