#include "cycle/Vardex_Phase_Agreement.hpp"
#include "cycle/Vardex_Laue_Intensities.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Pearson_Vii_Tables.hpp"
#include "profile/Vardex_Tof_Profiles.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace D = Vardex_Dimensions::Calculation_Writes;

struct Vardex_Phase_Agreement::Phase_Agreement_Access {
  static constexpr Phase_Agreement_Variables& Values = Phase_Agreement_Store::Values;
};
namespace {
auto& V = Vardex_Phase_Agreement::Phase_Agreement_Access::Values;
}

namespace Vardex_Phase_Agreement {

void Reset_Phase_Agreement_Variables() { V = Phase_Agreement_Variables{}; }

namespace {

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;
namespace PK = Vardex_Peak_Shapes;
namespace PC = Vardex_Profile_Calculation;
namespace VR = Vardex_Reflections;
namespace VO = Vardex_Reflection_Order;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Deg_Per_Rad_6_F;
using Vardex_Constants::Sqrt_Pi_F;
using Vardex_Constants::Ln2_F;
using Vardex_Constants::Four_Ln2_F;

// ------------------------------------------------------------------------------------ partition helpers


// The partition sums of one phase in one pattern; profile-matching phases take their new intensities.
// The bank's peak shape of reflection h for the profile values.
template <typename Values>
void Set_Tof_Shape(const RD::Pattern_Record& pat, int n, int h, const Values& val, PK::Profile_Current_Type& pc) {
  pc.Tof_Alpha = D::REFS(h, 5, n);
  pc.Tof_Beta = D::REFS(h, 6, n);
  pc.Tof_Fwhm = D::REFS(h, 1, n);
  pc.Tof_Eta = D::GAM(h, n);
  pc.Tof_D = D::REFS(h, 4, n);
  pc.Tof_Kappa = val(RD::slot::Asy4) + (pat.Res != 0 ? Vardex_Resolution_File::Resolution_Of(n).Beta1_i : 0.0f);
  Vardex_Tof_Profiles::Set_Tof_Lorentz_Flag(D::HALFL(h, n) > 0.001f ? -1 : 0);
}

// The points of one reflection's window in the partition: index, abscissa, interval, offset and profile value.
struct Window {
  std::vector<int> point;
  std::vector<float> x, dx, delta, value;
  // Scratch of the axial windows: the test's quotients of the range, and the sums' terms.
  std::vector<float> r, a, num, den;
};
Window window;

// The background of the points, each taken once in a pass however many windows reach it.
struct Point_Background {
  std::vector<float> value;
  std::vector<unsigned char> known;
};
Point_Background point_background;

void phase_in_pattern(int n, int f, float& R_B, float& R_F) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const RD::Phase_Record& ph = RD::Phase(f);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(f, n);
  const auto& val = pp.Val;
  const int npr = pp.Npr;
  const float scale = val(RD::slot::Scale);
  const float Wdt = pat.Wdt;
  const bool matching = ph.Jbt == 2 || ph.Jbt == -2;
  int nref = 0;
  for (int q = 1; q <= RD::Phase_Count(); ++q) nref += RD::Phase_Pattern(q, n).N_Refl;
  nref = std::min(nref, D::IREFS.allocated() ? D::IREFS.extent(1) : 0);
  const int npts = std::min({pat.NPTS, D::TXV.extent(1), D::Y.extent(1), D::YC.extent(1), D::KR.extent(1)});
  PK::Profile_Current_Type& pc = PK::Profile_Current_For_Call();
  pc.Axial_Option = 0;
  pc.Phase_Index = f;
  const bool tof = pat.Uni == 1, energy = pat.Uni == 2;

  Point_Background& bkg = point_background;
  bkg.value.assign(static_cast<size_t>(std::max(npts, 0)) + 1, 0.0f);
  bkg.known.assign(static_cast<size_t>(std::max(npts, 0)) + 1, 0);
  auto background_at = [&bkg, n](int i) {
    const size_t u = static_cast<size_t>(i);
    if (bkg.known[u] == 0) {
      bkg.value[u] = Vardex_Reflection_Order::Background_At(i, n);
      bkg.known[u] = 1;
    }
    return bkg.value[u];
  };

  float S_o = 0.0f, S_d = 0.0f, S_F = 0.0f, S_dF = 0.0f;
  for (int h = 1; h <= nref; ++h) {
    const VR::Reflection_Code dc = VR::Decode_Reflection_Code(D::IREFS(h, n));
    if (dc.phase != f) continue;
    const float x_h = D::REFS(h, 2, n);
    const float H = D::REFS(h, 1, n);
    const float t = D::REFS(h, 3, n);
    const float Ic = scale * D::FF(h, n) * D::CORR(h, n) * t;
    const bool asym = pat.Uni == 0 && x_h <= pat.AsyLim;

    // The position and the window, and the points and entries of the range, as the ordering takes them.
    const auto reach = VR::Window_Of_Entry(n, h);
    const float x_s = reach.x;
    if (!VO::Entry_In_Range(n, reach)) continue;
    // The intensity is taken over the points the profile gives the peak.
    int i1 = 0, i2 = -1;
    VO::Entry_Points(n, reach, i1, i2);
    i2 = std::min(i2, npts);
    if (tof) Set_Tof_Shape(pat, n, h, val, pc);

    // Shape of the reflection, as the profile calculation forms it.
    pc.Position = x_s;
    pc.Asym_Active = asym ? RD::L_True : RD::L_False;
    // On an energy pattern eta of profile 5 follows the energy alone, and profile 7 has no axial divergence.
    if (npr == 5)
      PK::Set_Shape(f, n, val(RD::slot::Shape1) + val(RD::slot::X) * x_h + (energy ? 0.0f : val(RD::slot::Lor_Strain) * H));
    if (npr == 7) {
      PK::Set_Shape(f, n, D::GAM(h, n));
      pc.Sl = energy ? 0.0f : D::SL_I(h, n) + val(RD::slot::S_L);
      pc.Dl = energy ? 0.0f : D::DL_I(h, n) + val(RD::slot::D_L);
    }
    if (npr == 6) {
      const float m =
          val(RD::slot::Shape1) + 100.0f * val(RD::slot::X) / x_h + 10000.0f * val(RD::slot::Y) / (x_h * x_h);
      PK::Set_Shape(f, n, m);
      Pearson_VII_Shape(m);
    }
    const float th_r = x_h / Deg_Per_Rad_6_F;
    const float tan_t = std::tan(th_r / 2.0f), tan_2t = std::tan(th_r);
    // Four zero coefficients over finite non-zero tangents make the factor exactly 1: its terms are not formed.
    const bool no_asymmetry = val(RD::slot::Asy1) == 0.0f && val(RD::slot::Asy2) == 0.0f &&
                              val(RD::slot::Asy3) == 0.0f && val(RD::slot::Asy4) == 0.0f && std::isfinite(tan_t) &&
                              std::isfinite(tan_2t) && tan_t != 0.0f && tan_2t != 0.0f;

    // The points of the reflection's window, then their profile values (those of an axial-divergence profile all
    // at once: the width is the reflection's at every point), then the sums in the order of the points.
    Window& win = window;
    win.point.clear();
    win.x.clear();
    win.dx.clear();
    win.delta.clear();
    win.value.clear();
    const bool axial = npr == 7 || npr == 12;
    // The pattern's columns, taken once: the profile routine called at every point is opaque to the compiler,
    // which would otherwise read the arrays' shapes again after each call.
    const std::int64_t* const kr_col = npts >= 2 ? &D::KR(1, n) : nullptr;
    const float* const x_col = npts >= 2 ? &D::TXV(1, n) : nullptr;
    const float* const y_col = npts >= 2 ? &D::Y(1, n) : nullptr;
    const float* const yc_col = npts >= 2 ? &D::YC(1, n) : nullptr;
    const std::int64_t no_reflection = static_cast<std::int64_t>(D::MaxREFLX);
    // The axial profile's width is the reflection's at every point (W = H): the window's test is formed for the
    // whole range at once, each with the operations of the test point by point, and the points that pass are
    // taken in order.
    const bool whole_range = axial && !tof && npts >= 2;
    if (whole_range && H > 0.0f && i1 <= i2) {
      const int m = i2 - i1 + 1;
      const size_t um = static_cast<size_t>(m);
      win.r.resize(um);
      win.point.resize(um);
      win.x.resize(um);
      win.dx.resize(um);
      win.delta.resize(um);
      const float* const xs = x_col + (i1 - 1);
      float* const r = win.r.data();
      const float WW = H * H;
      for (int j = 0; j < m; ++j) {
        const float d = xs[j] - x_s;
        r[j] = d * d / WW;
      }
      int* const point = win.point.data();
      float *const wx = win.x.data(), *const wdx = win.dx.data(), *const wdelta = win.delta.data();
      int k = 0;
      for (int j = 0; j < m; ++j) {
        const int i = i1 + j;
        const std::int64_t kr = kr_col[i - 1];
        if (kr == 0 || kr == no_reflection || VR::Beyond_Window(r[j], Wdt)) continue;
        const int jj = std::min(i, npts - 1);
        point[k] = i;
        wx[k] = xs[j];
        wdx[k] = x_col[jj] - x_col[jj - 1];
        wdelta[k] = xs[j] - x_s;
        ++k;
      }
      const size_t uk = static_cast<size_t>(k);
      win.point.resize(uk);
      win.x.resize(uk);
      win.dx.resize(uk);
      win.delta.resize(uk);
      win.value.assign(uk, 0.0f);
      // What the profile routine's record holds after the last point, as the point-by-point loop leaves it.
      if (k > 0) {
        pc.X_Point = wx[k - 1];
        pc.Delta = wdelta[k - 1];
        pc.Fwhm = H;
      }
    }
    for (int i = i1; i <= i2 && npts >= 2 && !whole_range; ++i) {
      const std::int64_t kr = kr_col[i - 1];
      if (kr == 0 || kr == no_reflection) continue;
      // The last point has no next abscissa: it takes the interval before it.
      const int j = std::min(i, npts - 1);
      const float dx = x_col[j] - x_col[j - 1];
      const float d = x_col[i - 1] - x_s;
      const float W = (npr == 11 && d > 0.0f) ? D::HALFL(h, n) : H;
      if (!(W > 0.0f)) continue;
      const float r = d * d / (W * W);
      // The decay tails of a bank reach past the Gaussian window: its points are those of its own window.
      if (!tof && VR::Beyond_Window(r, Wdt)) continue;
      pc.X_Point = x_col[i - 1];
      pc.Delta = d;
      pc.Fwhm = W;
      win.point.push_back(i);
      win.x.push_back(x_col[i - 1]);
      win.dx.push_back(dx);
      win.delta.push_back(d);
      win.value.push_back(axial ? 0.0f : PK::Profile_Value_Alone(n, npr, r, x_s));
    }
    const int kept = static_cast<int>(win.point.size());
    if (axial && kept > 0) PK::Axial_Values_Alone(n, win.x.data(), kept, x_s, win.value.data());

    float S_a = 0.0f, S_p = 0.0f;
    const float yc_floor = 1.0e-6f * pat.Ymax;
    const bool with_factor = asym && H > 0.0f && !no_asymmetry;
    const bool whole_terms = whole_range && !with_factor;
    if (whole_terms) {
      // Without the asymmetry factor the terms are formed for the whole window (a point whose calculated value is
      // too small takes a (1 / 1), which is a), then summed in the order of the points.
      const size_t uk = static_cast<size_t>(kept);
      win.a.resize(uk);
      win.num.resize(uk);
      win.den.resize(uk);
      float *const a = win.a.data(), *const num = win.num.data(), *const den = win.den.data();
      const float *const wdx = win.dx.data(), *const wv = win.value.data();
      for (int w = 0; w < kept; ++w) a[w] = wdx[w] * wv[w];
      for (int w = 0; w < kept; ++w) {
        const int i = win.point[static_cast<size_t>(w)];
        const float yc = yc_col[i - 1];
        if (std::fabs(yc) > yc_floor) {
          num[w] = y_col[i - 1] - background_at(i);
          den[w] = yc;
        } else {
          num[w] = 1.0f;
          den[w] = 1.0f;
        }
      }
      for (int w = 0; w < kept; ++w) num[w] = a[w] * num[w] / den[w];
      for (int w = 0; w < kept; ++w) {
        S_a += a[w];
        S_p += num[w];
      }
    }
    for (int w = 0; w < kept && !whole_terms; ++w) {
      const size_t u = static_cast<size_t>(w);
      const int i = win.point[u];
      const float dx = win.dx[u], d = win.delta[u];
      float P = win.value[u];
      if (with_factor) {
        float Fa = 0.0f, Fb = 0.0f;
        PK::Asymmetry_Terms(d / H, Fa, Fb);
        float A = 1.0f - (val(RD::slot::Asy1) * Fa + val(RD::slot::Asy2) * Fb) / tan_t -
                  (val(RD::slot::Asy3) * Fa + val(RD::slot::Asy4) * Fb) / tan_2t;
        if (A <= 0.0f) A = 1.0e-4f;
        P *= A;
      }
      const float a = dx * P;
      S_a += a;
      const float yc = yc_col[i - 1];
      if (std::fabs(yc) > 1.0e-6f * pat.Ymax)
        S_p += a * (y_col[i - 1] - background_at(i)) / yc;
      else
        S_p += a;
    }

    float Icp = S_a * Ic;
    const float Io = std::max(Ic * S_p, 1.0e-8f);
    float q = 1.0f;
    if (Icp > 1.0e-8f)
      q = Io / Icp;
    else
      Icp = 1.0e-8f;
    S_o += Io;
    S_d += std::fabs(Io - Icp);
    // A zero intensity factor or scale leaves no modulus to compare.
    if (t != 0.0f && scale != 0.0f) {
      const float Fo = std::sqrt(std::fabs(Io / t / scale));
      S_F += Fo;
      S_dF += std::fabs(Fo - std::sqrt(std::fabs(Icp / t / scale)));
    }

    if (!matching) continue;
    bool taken = false;
    if (dc.wavelength > 1 && pat.Uni == 0) {
      // A later wavelength component takes the intensity of its first component.
      const int code_bits = std::abs(D::IREFS(h, n)) & 0xFFFFFF;
      for (int j = h - 1; j >= 1 && !taken; --j) {
        if (VR::Decode_Reflection_Code(D::IREFS(j, n)).phase != f || (std::abs(D::IREFS(j, n)) & 0xFFFFFF) != code_bits)
          continue;
        if (D::IHKL(j, n) != D::IHKL(h, n)) continue;
        D::FF(h, n) = D::FF(j, n);
        taken = true;
      }
    }
    if (!taken) D::FF(h, n) *= q;
  }
  R_B = 100.0f * S_d / std::max(S_o, 1.0f);
  R_F = 100.0f * S_dF / std::max(S_F, 1.0f);
}

}  // namespace

void Gamma_Ratio(float m, float& G, float& dG) {
  // The profile's own tables, so that the report's shape is the refined one.
  namespace PT = Vardex_Pearson_Vii_Tables;
  const int k = static_cast<int>(m - 0.6f);
  const float mr = m - static_cast<float>(k);
  const int a = std::clamp(static_cast<int>((mr - 0.6f) / 0.02f + 1.0001f), 1, PT::Rows - 1);
  const float ma = 0.6f + 0.02f * static_cast<float>(a - 1);
  const float w = (mr - ma) / 0.02f;
  const size_t i = static_cast<size_t>(a - 1);
  G = PT::Ratio[i] + w * (PT::Ratio[i + 1] - PT::Ratio[i]);
  dG = PT::Ratio_Slope[i] + w * (PT::Ratio_Slope[i + 1] - PT::Ratio_Slope[i]);
  float x = mr;
  for (int j = 1; j <= k; ++j) {
    const float xm = x - 0.5f;
    const float g_next = G * x / xm;
    dG = dG * x / xm - (G / 2.0f) / (xm * xm);
    G = g_next;
    x += 1.0f;
  }
}

void Pearson_VII_Shape(float m) {
  if (m < 0.6f) {
    vx::rt::write(Listing_Unit, "(/,/,a,f6.2,/,/)", " => Unacceptable M value in calculating Pearson VII function", m);
    FE::Fatal_Stop(" Pearson VII M-value unacceptable!", 1);
    return;
  }
  float G = 0.0f, dG = 0.0f;
  Gamma_Ratio(m, G, dG);
  const float u = std::pow(2.0f, 1.0f / m);
  const float s = std::sqrt(u - 1.0f);
  Pearson_VII_Constants_Type& c = V.Pearson_VII_Constants;
  c.Norm = 2.0f * G * s / Sqrt_Pi_F;
  c.G_Term = u * Ln2_F / (2.0f * s * s);
  c.Dlnc = dG / G - c.G_Term / (m * m);
  c.F = s;
  c.Dx = Four_Ln2_F * u / m;
  c.Mslope = 4.0f * m * s * s;
  c.Slope = 4.0f * s * s;
}

void Phase_Agreement_Factors(int Listing_Flag, int cycle) {
  const bool listing = (Listing_Flag & 1) != 0;
  for (int n = 1; n <= RD::Pattern_Count(); ++n) {
    if (!RD::Pattern_In_Use(n)) continue;
    if (listing) vx::rt::write(Listing_Unit, "(/,a,i3)", " => ---------> Pattern#", n);
    FE::Write_Message(" => ---------> Pattern#", n, 0.0f, 1);
    for (int f = 1; f <= RD::Phase_Count(); ++f) {
      const RD::Phase_Record& ph = RD::Phase(f);
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(f, n);
      const bool contributes = RD::Phase_In_Pattern(f, n);
      if (((pp.Irf == 4 || pp.Irf == -4) && contributes) || RD::Run.Cry == 4) {
        if (RD::Pattern(n).Uni == 10) V.Phase_Bragg_R(n, f) = Vardex_Laue_Intensities::Laue_Phase_R_Bragg(n, f, 0);
        else Vardex_Sxtal_Intensities::Sxtal_Obs_Calc(n, f, 0, cycle);
        continue;
      }
      if (!contributes) continue;
      float R_B = 0.0f, R_F = 0.0f;
      phase_in_pattern(n, f, R_B, R_F);
      V.Phase_Bragg_R(n, f) = R_B;
      if (RD::Magnetic_Only(ph.Jbt)) {
        if (listing) vx::rt::write(Listing_Unit, "(a,i3,/,a,g10.3)", " => Phase:", f, " => Magnetic R-factor:", R_B);
        FE::Write_Message(" => Phase:", f, 0.0f, 1);
        FE::Write_Message(" => Magnetic R-factor:", 0, R_B, 2);
      } else {
        if (listing)
          vx::rt::write(Listing_Unit, "(a,i3,/,a,g10.3,/,a,g10.3)", " => Phase:", f, " =>    Bragg R-factor:", R_B,
                        " =>    RF-factor     :", R_F);
        FE::Write_Message(" => Phase:", f, 0.0f, 1);
        FE::Write_Message(" =>    Bragg R-factor:", 0, R_B, 2);
        FE::Write_Message(" =>    RF-factor     :", 0, R_F, 2);
      }
    }
  }
}

}  // namespace Vardex_Phase_Agreement
