// Reflection lists of patterns whose abscissa is Q = 2 pi/d or 1/d: the window, the positions c/d and the widths
// in the pattern's own unit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "magnetic/ORVL_Magnetic_Reflections.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Reflections_internal.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Vardex_Reflections {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace RU = ORVL_Reflection_Utilities;
namespace MR = ORVL_Magnetic_Reflections;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RZ = Vardex_Resolution_File;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Pi_F;

template <typename... Items>
void listing(const char* fmt, const Items&... items) {
  vx::rt::write(Listing_Unit, fmt, items...);
}

const char* unit_name(int uni) { return uni == 3 ? "Q (Uni 3)" : "1/d (Uni 4)"; }

// The peak shapes whose widths the Q and 1/d cycles form: the constant-wavelength shapes without asymmetry whose
// shape terms do not follow the angle, and the tabulated profile.
bool q_profile(int npr) { return (npr >= 0 && npr <= 3) || npr == 5 || npr == 7 || npr == 8; }
// The structure factors do not follow the abscissa: every phase type of the constant-wavelength cycles.
bool q_phase_type(int jbt) {
  const int a = std::abs(jbt);
  return a <= 6 || a == 10 || a == 15;
}

}  // namespace

float Q_Abscissa_Factor(int uni) { return uni == 3 ? 2.0f * Pi_F : uni == 4 ? 1.0f : 0.0f; }

float Pattern_Zero(int pattern) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  return pat.Glb(RD::glb::Zero) + (pat.Res != 0 ? RZ::Resolution_Of(pattern).Zero_i : 0.0f);
}

Q_Widths Q_Pattern_Widths(int pattern, int phase, float sq) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& v = pp.Val;
  const float c = Q_Abscissa_Factor(RD::Pattern(pattern).Uni);
  Q_Widths w;
  w.HG = c * (v(RD::slot::W) + v(RD::slot::GauSiz) + sq * (v(RD::slot::V) + v(RD::slot::U) * sq));
  if (pp.Npr == 7) w.HL = c * (v(RD::slot::Y) + v(RD::slot::X) * sq);
  return w;
}

// What the cycles of a pattern in Q or 1/d form is a crystal structure's (or a rigid body's, or a profile-matching
// phase's, layered or not) peaks in the constant-wavelength shapes with isotropic widths; every other option of a phase is refused
// here, before anything is set, in one line naming it with the unit.
void Check_Q_Pattern_Phase(int phase, int pattern) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const std::string unit = unit_name(pat.Uni);
  if (!q_phase_type(ph.Jbt)) FE::Stop_Not_Available("Jbt " + std::to_string(ph.Jbt) + " on a pattern in " + unit);
  if (!q_profile(pp.Npr)) FE::Stop_Not_Available("Npr " + std::to_string(pp.Npr) + " on a pattern in " + unit);
  // Strain, size and shift models run: their unit constants are 0 in these units, so they broaden and shift
  // nothing, and a refined model parameter meets the singular matrix.
  if (pp.Ph_Shift != 0) FE::Stop_Not_Available("phase shifts (Ph_Shift " + std::to_string(pp.Ph_Shift) + ") on a pattern in " + unit);
  // A peak at Zero + c/d has no asymmetry, displacement, wavelength or Lorentzian size: a value or a code given
  // for one would be silently without effect.
  const auto given = [](float value, float code) { return value != 0.0f || code != 0.0f; };
  const struct {
    int slot;
    const char* name;
  } slots[] = {{RD::slot::Asy1, "Asy1"}, {RD::slot::Asy2, "Asy2"}, {RD::slot::Asy3, "Asy3"}, {RD::slot::Asy4, "Asy4"},
               {RD::slot::S_L, "S_L"},   {RD::slot::D_L, "D_L"},   {RD::slot::LorSiz, "LorSiz"}};
  for (const auto& sl : slots)
    if (given(pp.Val(sl.slot), pp.Code(sl.slot)))
      FE::Stop_Not_Available(std::string(sl.name) + " on a pattern in " + unit);
  if (given(pat.Glb(RD::glb::SyCos), pat.Glb_Code(RD::glb::SyCos)))
    FE::Stop_Not_Available("the displacement SyCos on a pattern in " + unit);
  if (given(pat.Glb(RD::glb::SySin), pat.Glb_Code(RD::glb::SySin)))
    FE::Stop_Not_Available("the displacement SySin on a pattern in " + unit);
  if (pat.Glb_Code(RD::glb::Lambda) != 0.0f) FE::Stop_Not_Available("a refined wavelength on a pattern in " + unit);
}

void detail::Q_Entry_Widths(int pattern, int phase, int n, float sq) {
  const int P = pattern;
  const Q_Widths w = Q_Pattern_Widths(P, phase, sq);
  if (RD::Phase_Pattern(phase, P).Npr == 7) {
    D::HALFG(n, P) = std::max(w.HG, 0.0f);
    D::HALFL(n, P) = w.HL;
    float hfull = 0.0f, eta = 0.0f;
    Tch_Fwhm_Eta(D::HALFG(n, P), w.HL, hfull, eta);
    D::GAM(n, P) = eta;
    D::REFS(n, 1, P) = hfull;
  } else {
    D::REFS(n, 1, P) = std::fabs(w.HG);
  }
}

// No intensity correction is formed before the cycles: the neutral one.
void Keep_Neutral_Correction(int pattern, int n) { D::CORR(n, pattern) = 1.0f; }

void Q_Generation_Window(int pattern, int phase, float& xmin, float& xmax) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const float c = Q_Abscissa_Factor(pat.Uni);
  const auto reach = [&](float x) {
    const Q_Widths w = Q_Pattern_Widths(pattern, phase, std::max(x, 0.0f) / c);
    float h = std::fabs(w.HG);
    if (RD::Phase_Pattern(phase, pattern).Npr == 7) {
      float eta = 0.0f;
      Tch_Fwhm_Eta(std::max(w.HG, 0.0f), w.HL, h, eta);
    }
    return std::isfinite(h) ? h * pat.Wdt * (RD::Phase(phase).Nvk != 0 ? 6.0f : 2.0f) : 0.0f;
  };
  xmin = pat.Thmin - reach(pat.Thmin);
  xmax = pat.Thmax + reach(pat.Thmax);
}

Generation_Window detail::Q_List_Window(int pattern, int phase) {
  const float zero_tot = Pattern_Zero(pattern);
  const float c = Q_Abscissa_Factor(RD::Pattern(pattern).Uni);
  Generation_Window g;
  Q_Generation_Window(pattern, phase, g.x_min, g.x_max);
  g.s_min = std::max(g.x_min - std::fabs(zero_tot), 0.0f) / (2.0f * c);
  g.s_max = std::max(g.x_max + std::fabs(zero_tot), 0.0f) / (2.0f * c);
  g.every_position = RD::Phase(phase).Nvk != 0;
  return g;
}

void detail::Generate_Q_Reflections(int pattern, int max_reflections, int phase) {
  const int P = pattern, K = phase;
  const RD::Pattern_Record& pat = RD::Pattern(P);
  const RD::Phase_Record& ph = RD::Phase(K);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(K, P);
  const auto& v = pp.Val;
  const int jbt = std::abs(ph.Jbt);
  const float c = Q_Abscissa_Factor(pat.Uni);
  const int capacity = std::min(max_reflections, Reflection_Rows());

  int n = 0;
  for (int k = 1; k < K; ++k) n += RD::Phase_Pattern(k, P).N_Refl;
  const int npts = pat.NPTS;
  const float zero_tot = Pattern_Zero(P);
  // Effective moments of a doubled vector list: every satellite carries the whole list's weight, and only a
  // vector's opposite counts as the same scattering vector.
  const bool effective = RD::is_true(ph.EFF_MOMENT) && ph.Nvk_Sign.view() == "Y";
  const float m_moment = Satellite_Moment_Weight(K);

  // No limit in d applies.
  const Generation_Window window = Q_List_Window(P, K);
  const float xmax = window.x_max, s_min = window.s_min, s_max = window.s_max;
  // The list a refined cell may need goes beyond the window by the reach in d.
  const Generation_Window beyond = Beyond_Window(window, P, K);

  CS::Space_Group group;
  const bool shubnikov = Generation_Group(P, K, group);

  const double s_lo = static_cast<double>(s_min) * 1.05, s_hi = static_cast<double>(s_max) * 0.95;
  if (!shubnikov && ph.Nvk == 0 && s_hi > s_lo && n + Reflections_At_Least(ph.Cell, group, s_lo, s_hi) >= capacity)
    Too_Many_Reflections(max_reflections, true);
  vx::rt::Vec<ORVL_Reflection_Utilities::Reflection_Entry> gen(std::max(capacity, 1));
  int count = 0;
  if (s_max > s_min) {
    // The magnetic group's list says of each reflection which parts it has (0 nuclear, 1 magnetic, 2 both).
    detail::Main_Reflections(K, shubnikov, group, beyond, count, gen);
  }
  count = std::min(count, gen.size());
  // The range in d is the window's own: dmax from the lowest abscissa (none from 0), dmin from the highest.
  const float dmax = s_min > 0.0f ? 0.5f / s_min : 0.0f, dmin = s_max > 0.0f ? 0.5f / s_max : 0.0f;
  detail::List_Generated_Range(P, K, s_min, s_max, dmax, dmin, count, xmax);

  // Satellites h + k and -h + k beside the main reflections (Irf -1: instead of them), each scattering vector
  // once, after the propagation vectors by themselves, as in 2theta.
  const int nvk = std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ);
  detail::Placed_Vectors placed(effective);
  const auto place = [&](const V3<float>& x, int hh, int kk, int ll, int mult, int ivk, bool alone) {
    if (nvk != 0 && !alone && placed.Holds(x)) return;
    const float s = RU::Sin_Theta_Over_Lambda_R(x, ph.Cell);
    if (!alone && (s > beyond.s_max || s < beyond.s_min)) return;
    if (!(s > 1.0e-6f)) return;
    if (n > capacity - 2) Too_Many_Reflections(max_reflections, true);
    const float d = 1.0f / (2.0f * s);
    const float r = c / d;
    const float xw = zero_tot + r;
    // With propagation vectors every entry inside the s window is kept, wherever it falls.
    if (nvk == 0 && !(xw <= beyond.x_max && xw >= beyond.x_min)) return;
    ++n;
    if (nvk != 0) placed.Add(x);

    D::IREFS(n, P) = alone ? Reflection_Code(K <= 8 ? K : K - 8, 1, 0, 0, 0) : Reflection_Code(K, 1, hh, kk, ll);
    D::MLT(n, P) = alone ? (ph.Nvk_Sign.view() == "Y" ? 1 : 2) : mult;
    D::IHKL(n, P) = ivk;
    if (pp.Nsp_Ref > 0)
      Vardex_Microstructure::Mark_Special_Reflection(P, K, n, alone ? 0 : hh, alone ? 0 : kk, alone ? 0 : ll, ivk);
    float lp = 0.0f;
    Lorentz_Polarization_Factor(K, P, d, 0.0f, 0.0f, r, lp, 1);
    D::GGI(n, P) = 0.0f;
    D::CCI(n, P) = 0.0f;
    D::ALFI(n, P) = 0.0f;
    D::BETI(n, P) = 0.0f;

    Q_Entry_Widths(P, K, n, 2.0f * s);
    D::REFS(n, 2, P) = r;
    // The widths have no layer term in these units: only the row's orders take the layer's multiplicity.
    D::REFS(n, 3, P) = detail::Layer_Factor(K, x(1), x(2), x(3)) * lp * m_moment;
    D::REFS(n, 4, P) = d;
    Keep_Neutral_Correction(P, n);

    if (jbt == 2 && ph.Nat > 0) {
      float f2 = 0.0f;
      Vardex_Nuclear_Structure_Factor::Strf_Nuclear(P, n, K, ph.Nsym, ph.Nat, RD::Atom_Offset(K), ph.Cen, x, s * s, f2);
      D::FF(n, P) = f2;
    } else if (jbt == 2) {
      const float net = detail::Net_Count_At(P, xw, npts);
      D::FF(n, P) = std::max(net * D::REFS(n, 1, P), 0.001f) /
                    (static_cast<float>(D::MLT(n, P)) * lp * v(RD::slot::Scale));
    }
  };
  const auto in_layer = [&](const V3<float>& h) { return detail::In_Layer_Row(K, h(1), h(2), h(3)); };
  detail::Walk_Generated(K, nvk, count, gen, nvk == 0 || pp.Irf != -1, shubnikov, in_layer, place);

  RD::Phase_Pattern(K, P).N_Refl = n;
  int before = 0;
  for (int k = 1; k < K; ++k) before += RD::Phase_Pattern(k, P).N_Refl;
  RD::Phase_Pattern(K, P).N_Refl = n - before;
  Sort_Reflections(P, max_reflections, K);
}

}  // namespace Vardex_Reflections
