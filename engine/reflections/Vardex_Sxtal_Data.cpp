/*
 * Keeps one shared store of intensity-set records, indexed by phase and pattern, and supplies the
 * arithmetic that goes with reading and correcting such data. The reset, keep, note and clear
 * functions are the ones that write the store, all through the reference V. The functions after
 * them touch no shared state: they count and repair the real fields of a reading format, pack
 * indices into one integer, and evaluate absorption and extinction from their arguments alone.
 * Extinction_Factor hands warnings and parameter resets back in its output and does not record
 * them in the store itself.
 */
#include "reflections/Vardex_Sxtal_Data.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rt/io.hpp"

struct Vardex_Sxtal_Data::Sxtal_Data_Access {
  static constexpr Sxtal_Data_Variables& Values = Sxtal_Data_Store::Values;
};
namespace {
auto& V = Vardex_Sxtal_Data::Sxtal_Data_Access::Values;
}

namespace Vardex_Sxtal_Data {

void Reset_Sxtal_Data_Variables() {
  for (int k = 1; k <= Vardex_Dimensions::NPATT; ++k)
    for (int n = 1; n <= Vardex_Dimensions::NPHT; ++n) {
      V.Set_Statistics(n, k) = Intensity_Set_Statistics{};
      V.Set_Header(n, k) = Intensity_Set_Header{};
      V.Set_Agreement(n, k) = Intensity_Set_Agreement{};
      V.Phase_Intensity_Count(n, k) = 0;
    }
  V.Polarp = 0.0f;
  V.Polarm = 0.0f;
  V.Nuclear_SF = 0;
  V.Pending_Warning_Flag = 0;
  V.Pending_Warning_Text.clear();
  V.Ext1_Resets.clear();
  // Empties the flag list of each pattern but leaves the outer container its size, so indexing by
  // pattern still works after a reset.
  for (auto& f : V.Lambda_Half_Flag) f.clear();
}

void Set_Agreement_Sums(int phase, int pattern, const Intensity_Set_Agreement& sums) {
  V.Set_Agreement(phase, pattern) = sums;
}

void Raise_Pending_Warning(std::string_view text) {
  V.Pending_Warning_Text.assign(text.substr(0, 120));
  V.Pending_Warning_Flag = 1;
}

void Clear_Pending_Warning() {
  V.Pending_Warning_Flag = 0;
  V.Pending_Warning_Text.clear();
}

void Note_Ext1_Reset(int phase, int pattern) {
  const std::pair<int, int> set{phase, pattern};
  // The search keeps each phase and pattern pair once, in the order first noted, however many
  // reflections report the same reset.
  if (std::find(V.Ext1_Resets.begin(), V.Ext1_Resets.end(), set) == V.Ext1_Resets.end()) V.Ext1_Resets.push_back(set);
}

void Clear_Ext1_Resets() { V.Ext1_Resets.clear(); }

// The flags belong to the pattern, not the phase: a later set of the same pattern overwrites the
// entries whose Index it shares and leaves the others. The polarisations and Nuclear_SF have one
// value for the whole store, so the last set kept decides them.
void Keep_Intensity_Set(int phase, int pattern, const Intensity_Set_Result& set) {
  V.Set_Header(phase, pattern) = set.Header;
  V.Set_Statistics(phase, pattern) = set.Statistics;
  V.Phase_Intensity_Count(phase, pattern) = static_cast<int>(set.Reflections.size());
  std::vector<int>& flags = V.Lambda_Half_Flag(pattern);
  for (const Intensity_Reflection& r : set.Reflections) {
    if (r.Index < 1) continue;
    // Index is 1-based and may arrive in any order. The list only grows here, with 0 in the gaps:
    // Index 5 on an empty list makes five entries and writes the last.
    if (static_cast<int>(flags.size()) < r.Index) flags.resize(static_cast<std::size_t>(r.Index), 0);
    flags[static_cast<std::size_t>(r.Index - 1)] = r.IWW;
  }
  V.Polarp = set.Polarp;
  V.Polarm = set.Polarm;
  V.Nuclear_SF = set.Nuclear_SF;
}

void Keep_Generated_Set(int phase, int pattern, const Intensity_Set_Header& header, int count, float polarp,
                        float polarm) {
  V.Set_Header(phase, pattern) = header;
  Intensity_Set_Statistics st;
  st.Nobserv = st.Nobserv_Main = count;
  st.SumF = st.SumF2 = st.SumF2w = 1.0f;
  st.SumF_Main = st.SumF2_Main = st.SumF2w_Main = 1.0f;
  st.Mean_Variance = 1.0f;
  V.Set_Statistics(phase, pattern) = st;
  V.Phase_Intensity_Count(phase, pattern) = count;
  if (header.Itypdata == 2) {
    // A polarisation within 1e-5 of zero counts as not given and becomes 1; a negative one such as
    // -0.9 is kept.
    V.Polarp = std::fabs(polarp) < 1.0e-5f ? 1.0f : polarp;
    V.Polarm = std::fabs(polarm) < 1.0e-5f ? 1.0f : polarm;
  }
}

// ---------------------------------------------------------------- helpers of the reader

namespace {

std::string trim_blanks(std::string_view s) {
  std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

// A repeat count in free form: the text is a number, or 1.
int repeat_count(std::string_view t) {
  const std::string s = trim_blanks(t);
  if (s.empty()) return 1;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The whole text must be a number: "3" gives 3, while "2x" falls back to 1.
  if (end == nullptr || *end != '\0') return 1;
  return static_cast<int>(v);
}

}  // namespace

// Adds up the repeat counts of the f fields, taking as count the text between the nearest comma on
// the left and the f. In "(3i4,2f8.2,i4,f8.2)" the first f adds 2 and the second 1, giving 3.
int Count_Real_Fields(std::string_view format) {
  const std::string f(format);
  const std::size_t last = f.find_last_not_of(' ');
  if (last == std::string::npos) return 0;
  int nf = 0;
  // Positions are 1-based as the format's columns: from the second character to the one before the last.
  for (int i = 2; i <= static_cast<int>(last); ++i) {
    const char c = f[static_cast<std::size_t>(i - 1)];
    if (c != 'f' && c != 'F') continue;
    int j = 0;
    for (int m = i; m >= 1; --m)
      if (f[static_cast<std::size_t>(m - 1)] == ',') {
        j = m;
        break;
      }
    if (j == i - 1) nf += 1;
    else nf += repeat_count(std::string_view(f).substr(static_cast<std::size_t>(j), static_cast<std::size_t>(i - 1 - j)));
  }
  return nf;
}

int Required_Real_Fields(int itypdata, int nuclear_sf) {
  if (itypdata == 2) return nuclear_sf != 0 ? 8 : 7;
  return 5;
}

// Returns 0 if the format already has enough real fields, 1 if it was extended, and -1, with the
// format untouched, if it has no closing parenthesis or would exceed 60 characters. With 5
// required, "(3i4,2f8.2,i4)" becomes "(3i4,2f8.2,i4,3f8.0)".
int Repair_Format(std::string& format, int required) {
  const int nf = Count_Real_Fields(format);
  if (nf >= required) return 0;
  const std::size_t last = format.find_last_not_of(' ');
  if (last == std::string::npos || format[last] != ')') return -1;
  std::string repaired = format.substr(0, last);
  repaired.append(",").append(std::to_string(required - nf)).append("f8.0)");
  if (repaired.size() > 60) return -1;
  format = repaired;
  return 1;
}

int Reflection_Code(int phase, int h, int k, int l) {
  const int f = phase <= 8 ? phase : phase - 8;
  // Each index is offset by 128 to fill one byte, so it must lie in -128 to 127; 128 would carry
  // into the field above. Phases 9 to 16 reuse the factors 1 to 8 with the sign reversed. Phase 1
  // with (1 0 -2) gives 159481982, and phase 9 gives its negative.
  const int code = f * (1 << 27) + (1 << 24) + (h + 128) * (1 << 16) + (k + 128) * (1 << 8) + (l + 128);
  return phase <= 8 ? code : -code;
}

int Domain_Code(int domain, bool cluster) {
  if (cluster) {
    if (domain == 0) return 1;
    return domain < 0 ? 0 : domain;
  }
  return (domain < 0 || domain > 24) ? 0 : domain;
}

float BC_Lorentzian_A(float c) { return 0.285f * c + 0.025f; }
float BC_Lorentzian_B(float c) {
  if (c > 0.0f) {
    const float d = 0.75f - c;
    return 0.15f - 0.2f * d * d;
  }
  return -0.45f * c;
}
float BC_Gaussian_A(float c) { return 0.58f + 0.48f * c + 0.24f * c * c; }
float BC_Gaussian_B(float c) { return 0.02f - 0.025f * c; }

float Powder_Cluster_Lp_Absorption(int jtyp, float c_monok, float k_polar, float mur, float s2, float cost) {
  const float a = std::exp(-(1.7133f - 0.0368f * s2) * mur + (0.0927f + 0.375f * s2) * mur * mur);
  float lp = a / (2.0f * s2 * cost);
  if (jtyp == 0 || jtyp == 2) {
    // Here s2 is sin^2 theta itself, so this is cos 2theta. A positive k_polar takes precedence
    // over c_monok.
    const float c2t = 1.0f - 2.0f * s2;
    if (k_polar > 0.0f) lp *= 1.0f - k_polar + k_polar * c2t * c2t;
    else lp *= 1.0f + c_monok * c2t * c2t;
  }
  return lp;
}

// ---------------------------------------------------------------- extinction factor

void Extinction_Factor(const Extinction_Input& in, const vx::rt::V3<float>& h, float s2, float lambda,
                       Extinction_Output& out) {
  out = Extinction_Output{};
  const float f0 = in.f0;
  // The uncorrected value is set first, so the early returns for (0 0 0) and for an impossible
  // angle leave the reflection unchanged.
  out.CORR = f0;
  out.Ext1_Used = in.Ext(1);
  if (std::fabs(h(1)) + std::fabs(h(2)) + std::fabs(h(3)) <= 1.0e-5f) return;
  if (std::abs(in.iPow) > 1) {
    out.CORR = in.REFS(1);
    return;
  }
  const float ff = in.FF;
  // In this function s2 is (sin theta / lambda)^2, so sl is sin theta; above 1 the arcsine below
  // would be NaN.
  const float sl = lambda * std::sqrt(s2);
  if (in.Model == 1 || in.Model == 4) {
    if (sl > 1.0f) {
      out.Warning = true;
      out.Warning_Text = vx::rt::sformat("(a,3f8.2,a)", " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ",
                                         h(1), h(2), h(3), "  Check cell parameters !!!");
      return;
    }
    const float theta = std::asin(sl);
    const float s2t = std::sin(2.0f * theta);
    const float l3 = lambda * lambda * lambda;
    if (in.Model == 1) {
      float e1 = in.Ext(1);
      if (e1 < 0.0f) {
        e1 = 1.0e-5f;
        out.Ext1_Reset = true;
      }
      out.Ext1_Used = e1;
      const float x0 = 0.001f * l3 * ff / s2t;
      const float y = 1.0f / std::sqrt(1.0f + e1 * x0);
      out.CORR = f0 * y;
      if (in.Refined(1) != 0) {
        // The slope of y in e1 is -x0 y^3 / 2, scaled by ff over the corrected value as in the
        // other models.
        out.Deriv(1) = -0.5f * x0 * y * y * y * ff / (f0 * y);
        out.Set(1) = 1;
      }
      return;
    }
    const float k = (in.Jtyp == 0 || in.Jtyp == 2) ? 1.0e-6f : 0.001f;
    const float xs = k * l3 * ff / (4.0f * s2 * s2t);
    // This order fixes the meaning of Ext(1) to Ext(6). The cross terms enter once, without a
    // factor 2: (1 1 0) gives Ext(1) + Ext(2) + Ext(4).
    const vx::rt::FVec<float, 6> m{h(1) * h(1), h(2) * h(2), h(3) * h(3), h(1) * h(2), h(1) * h(3), h(2) * h(3)};
    float sum = 0.0f;
    for (int i = 1; i <= 6; ++i) sum += in.Ext(i) * m(i);
    const float y = 1.0f / std::sqrt(1.0f + xs * sum);
    out.CORR = f0 * y;
    const float dy = -0.5f * xs * y * y * y;
    for (int i = 1; i <= 6; ++i)
      if (in.Refined(i) != 0) {
        out.Deriv(i) = m(i) * dy * ff / (f0 * y);
        out.Set(i) = 1;
      }
    return;
  }
  if (in.Model == 2 || in.Model == 3) {
    float a;
    if (in.Jtyp == -1) a = 1.0f / s2;
    else a = lambda / std::sin(2.0f * std::asin(sl));
    const float r = in.Ext(1), g = in.Ext(2);
    const float t = in.REFS(1), ca = in.REFS(2), cb = in.REFS(3);
    const float c = 1.5f * r / a;
    float phi, tt;
    if (in.Model == 2) {
      phi = 1.0f / std::sqrt(1.0f + c * c / (2.0f * g * g));
      // In both models tt is formed so that dphi/dc = -phi^2 tt, which lets the two derivative
      // formulas below serve either one. Changing phi means changing tt with it. g must not be 0.
      tt = c * phi / (2.0f * g * g);
    } else {
      phi = 1.0f / (1.0f + c / (1.5f * g));
      tt = 1.0f / (1.5f * g);
    }
    const float x = c * (t * ff / 1.5f) * phi;
    const float bx = 1.0f + cb * x;
    const float y = 1.0f / std::sqrt(1.0f + 2.0f * x + ca * x * x / bx);
    out.CORR = f0 * y;
    const float dydx = -y * y * y * (1.0f + ca * x * (2.0f + cb * x) / (2.0f * bx * bx));
    if (in.Refined(1) != 0) {
      // x / r formed without the division, so that a starting r of 0 still gives its derivative.
      const float x_over_r = (1.5f / a) * (t * ff / 1.5f) * phi;
      out.Deriv(1) = (ff / (f0 * y)) * (1.0f - c * phi * tt) * x_over_r * dydx;
      out.Set(1) = 1;
    }
    if (in.Refined(2) != 0) {
      out.Deriv(2) = (ff / (f0 * y)) * c * phi * x * tt * dydx / g;
      out.Set(2) = 1;
    }
  }
}

}  // namespace Vardex_Sxtal_Data
