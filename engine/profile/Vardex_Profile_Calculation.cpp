// Constant-wavelength reflection set-up and point routine.
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>


#include "codes/Vardex_Code_Multiplier.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "profile/Vardex_Normal_Accumulation.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Satellite_Slopes.hpp"
#include "reflections/Vardex_Pass_Keyed_Values.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Basis_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_Centric_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_User_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace AD = Vardex_Axial_Divergence;

struct Vardex_Profile_Calculation::Profile_Calculation_Access {
  static constexpr Profile_Calculation_Variables& Values = Profile_Calculation_Store::Values;
};
namespace {
auto& V = Vardex_Profile_Calculation::Profile_Calculation_Access::Values;
}

namespace Vardex_Profile_Calculation {

void Reset_Profile_Calculation_Variables() { V = Profile_Calculation_Variables{}; }

namespace RD = Vardex_Run_Data;
namespace IW = Vardex_Instrumental_Widths;
namespace PK = Vardex_Peak_Shapes;
namespace MS = Vardex_Microstructure;
namespace FE = Vardex_Front_End;
namespace VO = Vardex_Reflection_Order;
namespace BP = Vardex_Background_Profiles;
namespace RF = Vardex_Reflections;
namespace NA = Vardex_Normal_Accumulation;
using vx::rt::V3;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Deg_Per_Rad_6_F;
using Vardex_Constants::Deg_Per_Rad_F;
using Vardex_Constants::Two_Deg_Per_Rad_F;
using Vardex_Constants::Two_Deg_Per_Rad_8_F;
using Vardex_Constants::Pi_F;
using detail::Tiny_Width;

using Vardex_Code_Multiplier::multiplier;

double dbl(float x) { return static_cast<double>(x); }

// Number of refined parameters that the run-sized arrays can hold.
int refined_count() {
  int npar = RD::Run.N_Refined;
  if (!D::DERIV.allocated()) return 0;
  npar = std::min(npar, D::DERIV.ubound());
  if (D::DERSTO.allocated()) npar = std::min(npar, D::DERSTO.ubound(2));
  return std::max(npar, 0);
}

// A list shorter than the ring (the usual case) takes its slots without a division at every point.
int slot_of(int k) {
  const int m = D::MaxOVERL;
  return k >= 0 && k < m ? k + 1 : k % m + 1;
}

// Only the entries of refined parameters are ever written (every writer checks the number against the count),
// so only they need clearing; the rest stay zero.
void clear_deriv() {
  if (!D::DERIV.allocated()) return;
  const int last = std::min(D::DERIV.ubound(), std::max(RD::Run.N_Refined, D::DERIV.lbound() - 1));
  for (int p = D::DERIV.lbound(); p <= last; ++p) D::DERIV(p) = 0.0f;
}

// Rows of points held back for the normal equations, added block by block (each element receives the sum of the
// block's products at once: see Vardex_Normal_Accumulation.hpp). A block holding a row with a non-finite weighted
// entry or residual is added by the walk, which skips zero entries (a zero times an infinite value is not zero).
NA::Row_Block pending;

void flush_pending() {
  NA::Row_Block& q = pending;
  if (q.count() == 0) return;
  const int nv = q.size();
  if (D::RJAC.allocated() && D::VX.allocated() && nv <= D::RJAC.rows() && nv <= D::RJAC.cols() &&
      nv <= D::VX.size()) {
    q.add_to({&D::RJAC(1, 1), static_cast<size_t>(D::RJAC.rows()), &D::VX(1), D::VX.size()});
  } else {
    q.drop();
  }
}

void add_row(const float* d, int nv, float w, float r) {
  for (int j = 1; j <= nv; ++j) {
    const float dj = d[j - 1];
    if (dj == 0.0f) continue;
    const float wd = w * dj;
    D::VX(j) += r * wd;
    for (int l = j; l <= nv; ++l) D::RJAC(j, l) += wd * d[l - 1];
  }
}

// A row with a non-finite value goes by the walk along the rows, after the rows held back (the next row takes
// its place in the block).
[[gnu::noinline]] void walk_row(const float* d, int nv, float w, float r) {
  flush_pending();
  add_row(d, nv, w, r);
}

// The rows kept for the reverse order: nv entries, the weight and the residual each.
struct Reversed_Rows {
  bool on = false;
  int nv = 0;
  std::vector<float> rows;
};
Reversed_Rows reversed;

void add_reversed() {
  const size_t width = static_cast<size_t>(reversed.nv) + 2;
  for (size_t k = reversed.rows.size(); k >= width; k -= width) {
    const float* row = &reversed.rows[k - width];
    add_row(row, reversed.nv, row[reversed.nv], row[reversed.nv + 1]);
  }
  reversed.rows.clear();
}

[[gnu::noinline]] void flush_full_block() { flush_pending(); }

// Blocks of rows of another size: the rows held back go first.
[[gnu::noinline]] void start_blocks(int nv) {
  flush_pending();
  pending.start(nv, &flush_full_block);
}

}  // namespace

int detail::Refined_Count() { return refined_count(); }
void detail::Clear_Deriv() { clear_deriv(); }
int detail::Slot_Of(int k) { return slot_of(k); }

void detail::Set_Reversed_Sums(bool on) {
  add_reversed();
  reversed.on = on;
}

namespace {

// Everything but a row of the blocks' size in the order of the points: no entries, the reverse order, or a row of
// another size.
[[gnu::noinline]] void accumulate_other(const float* d, int nv, float w, float r) {
  if (nv <= 0) return;
  if (reversed.on) {
    if (nv != reversed.nv) add_reversed();
    reversed.nv = nv;
    reversed.rows.insert(reversed.rows.end(), d, d + nv);
    reversed.rows.push_back(w);
    reversed.rows.push_back(r);
    return;
  }
  start_blocks(nv);
  if (!pending.hold(d, w, r)) return walk_row(d, nv, w, r);
  if (pending.full()) flush_pending();
}

}  // namespace

// The path of every point in a pass is the hold alone (which adds a block when it fills it); the rest is out of line.
void Accumulate_Normal_Equations(const float* d, int nv, float w, float r) {
  if (nv != pending.size() || nv <= 0 || reversed.on) [[unlikely]]
    return accumulate_other(d, nv, w, r);
  if (!pending.hold(d, w, r)) [[unlikely]]
    walk_row(d, nv, w, r);
}

void Flush_Normal_Equations() {
  flush_pending();
  add_reversed();
}

namespace {

using detail::Angle_Terms;
std::vector<Angle_Terms> angle_cache;

}  // namespace

const detail::Angle_Terms& detail::angle_terms(int s, float tth, bool disp) {
  if (static_cast<int>(angle_cache.size()) <= s) angle_cache.resize(static_cast<size_t>(s) + 1);
  Angle_Terms& t = angle_cache[static_cast<size_t>(s)];
  if (t.Filled && std::bit_cast<std::uint32_t>(t.Tth) == std::bit_cast<std::uint32_t>(tth) && t.Disp == disp) return t;
  const float th_r = tth / Deg_Per_Rad_6_F;
  t.Filled = true;
  t.Tth = tth;
  t.Disp = disp;
  const RF::Cw_Angle_Terms at = RF::Cw_Displacement_Terms(tth, disp);
  t.Sin = at.sin_2theta;
  t.Cos = std::cos(th_r);
  t.C_Disp = at.c_disp;
  t.Dc_Disp = disp ? -t.Sin / Deg_Per_Rad_6_F : -std::sin(th_r / 2.0f) / (2.0f * Deg_Per_Rad_6_F);
  return t;
}

bool detail::frame_reflection(int k, int n, const RD::Pattern_Record& pat, PK::Profile_Current_Type& pc,
                              Reflection_Frame& f) {
  const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n));
  const int ph = dc.phase;
  if (ph < 1 || ph > D::NPHT) return false;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  if (pp.Contributes == 0) return false;
  const auto& val = pp.Val;
  pc.Phase_Index = ph;
  const int npr = PK::Npr_Ph(ph, n);
  const float Hw = D::REFS(k, 1, n);
  const float tth = D::REFS(k, 2, n);
  if (npr == 5 || npr == 11 || npr == 12)
    PK::Set_Shape(ph, n, val(RD::slot::Shape1) + val(RD::slot::X) * tth + val(RD::slot::Lor_Strain) * Hw);
  if (npr == 7) PK::Set_Shape(ph, n, D::GAM(k, n));
  if (npr == 11) {
    PK::Set_Shape_Right(ph, n, val(RD::slot::Etar0) + val(RD::slot::Xr) * tth);
    pc.Fwhm_Right = D::HALFL(k, n) > 0.0f ? D::HALFL(k, n) : Tiny_Width;
  }
  if (npr == 4) {
    // The side components follow tan(theta): their weight through D_L, their offset through S_L.
    const float tn = D::TANN(slot_of(k));
    PK::Set_Shape(ph, n, val(RD::slot::Shape1));
    pc.Trip_W1 = val(RD::slot::X);
    pc.Trip_W2 = val(RD::slot::Y) + val(RD::slot::D_L) * tn;
    pc.Trip_Offset = val(RD::slot::S_L) * Deg_Per_Rad_F * tn;
  }
  if (npr == 6) {
    // The exponent falls with the angle; its constants follow it reflection by reflection.
    PK::Set_Shape(ph, n, val(RD::slot::Shape1) + 100.0f * val(RD::slot::X) / tth +
                             10000.0f * val(RD::slot::Y) / (tth * tth));
    PK::Pearson_Vii(n);
  }
  pc.Fwhm = Hw;
  pc.Asym_Active = tth <= pat.AsyLim ? RD::L_True : RD::L_False;
  const RF::Cw_Displacement disp = RF::Cw_Displacement_Of(n, ph);
  const float sy_cos = disp.sy_cos, sy_sin = disp.sy_sin;
  float pos = tth + disp.zero;
  if (sy_cos == 0.0f && sy_sin == 0.0f && std::isfinite(tth) && pos != 0.0f) {
    // Without displacement and transparency their terms are zeros times the finite sines of a finite angle, which
    // leave a non-zero sum and the slope's 1 as they are: the sines are not formed.
    PK::Set_Dpos_Dtth(1.0f);
  } else {
    const Angle_Terms& at = angle_terms(slot_of(k), tth, disp.cos_2theta);
    pos = RF::Cw_Peak_Position(tth, disp, {at.C_Disp, at.Sin});
    // The displacement terms move with the reflection's angle too.
    PK::Set_Dpos_Dtth(1.0f + sy_cos * at.Dc_Disp + sy_sin * at.Cos / Deg_Per_Rad_6_F);
  }
  pc.Position = pos;
  if (npr == 7 || npr == 12) {
    pc.Sl = D::SL_I(k, n) + val(RD::slot::S_L);
    pc.Dl = D::DL_I(k, n) + val(RD::slot::D_L);
  }
  f = {.ph = ph,
       .pp = &pp,
       .npr = npr,
       .pos = pos,
       .hsafe = Hw > 0.0f ? Hw : Tiny_Width,
       .hright = npr == 11 ? pc.Fwhm_Right : 0.0f};
  return true;
}

bool detail::frame_reflection_of_points(int k, int n, const RD::Pattern_Record& pat, PK::Profile_Current_Type& pc,
                                        Reflection_Frame& f) {
  if (!frame_reflection(k, n, pat, pc, f)) return false;
  f.intensity = D::REFS(k, 3, n);
  f.ff = D::FF(k, n);
  f.corr = D::CORR(k, n);
  f.icod = (D::SPEC_REF(k, n) & 1) != 0 ? D::ICOD(k, n) : 0;
  f.size_flag = (RD::Phase(f.ph).Size_Model != 0 || RD::Phase(f.ph).Str >= 2) ? 0 : 1;
  return true;
}

namespace {

// A reflection's frame within one point loop: what frame_reflection found for it and every value it left in the
// shared records, so that the later points of its run take them back instead of forming them again. An entry
// serves only the loop whose set-up of that reflection made it, so values changed between loops are never served.
struct Loop_Frame {
  int k = 0, n = 0;
  unsigned loop = 0;
  bool framed = false, ok = false;
  detail::Reflection_Frame f;
  float shape = 0.0f, shape_right = 0.0f, fwhm_right = 0.0f, trip_w1 = 0.0f, trip_w2 = 0.0f, trip_offset = 0.0f;
  float fwhm = 0.0f, dpos_dtth = 0.0f, position = 0.0f, sl = 0.0f, dl = 0.0f;
  Vardex_Dimensions::Logical asym = 0;
};
std::vector<Loop_Frame> loop_frames;
unsigned loop_number = 0;
bool loop_running = false;

}  // namespace

void detail::Note_Loop_Reflection(int k, int n) {
  if (!loop_running) return;
  const int s = slot_of(k);
  if (static_cast<int>(loop_frames.size()) <= s) loop_frames.resize(static_cast<size_t>(s) + 1);
  Loop_Frame& e = loop_frames[static_cast<size_t>(s)];
  e.k = k;
  e.n = n;
  e.loop = loop_number;
  e.framed = false;
}

namespace {

// The loop's kept frame of reflection k of pattern n at slot s, its stores made again in the shared records; the
// set-up's own frame where the loop kept none.
[[gnu::always_inline]] inline const detail::Reflection_Frame* loop_frame(int k, int n, int s,
                                                                         const RD::Pattern_Record& pat,
                                                                         PK::Profile_Current_Type& pc,
                                                                         detail::Reflection_Frame& scratch) {
  if (!loop_running || s >= static_cast<int>(loop_frames.size()))
    return detail::frame_reflection_of_points(k, n, pat, pc, scratch) ? &scratch : nullptr;
  Loop_Frame& e = loop_frames[static_cast<size_t>(s)];
  if (e.k != k || e.n != n || e.loop != loop_number)
    return detail::frame_reflection_of_points(k, n, pat, pc, scratch) ? &scratch : nullptr;
  if (!e.framed) {
    e.ok = detail::frame_reflection_of_points(k, n, pat, pc, e.f);
    // The Pearson VII constants are the phase's, formed anew for every reflection: that profile is not kept.
    e.framed = !e.ok || e.f.npr != 6;
    if (e.ok) {
      const int ph = e.f.ph;
      e.shape = PK::Shape_Ph(ph, n);
      e.shape_right = PK::Shape_Right_Ph(ph, n);
      e.fwhm_right = pc.Fwhm_Right;
      e.trip_w1 = pc.Trip_W1;
      e.trip_w2 = pc.Trip_W2;
      e.trip_offset = pc.Trip_Offset;
      e.fwhm = pc.Fwhm;
      e.asym = pc.Asym_Active;
      e.dpos_dtth = PK::Dpos_Dtth;
      e.position = pc.Position;
      e.sl = pc.Sl;
      e.dl = pc.Dl;
    }
    return e.ok ? &e.f : nullptr;
  }
  if (!e.ok) return nullptr;
  // The same stores as the frame makes, in the records it makes them in.
  const int ph = e.f.ph, npr = e.f.npr;
  pc.Phase_Index = ph;
  if (npr == 5 || npr == 11 || npr == 12 || npr == 7 || npr == 4) PK::Set_Shape(ph, n, e.shape);
  if (npr == 11) {
    PK::Set_Shape_Right(ph, n, e.shape_right);
    pc.Fwhm_Right = e.fwhm_right;
  }
  if (npr == 4) {
    pc.Trip_W1 = e.trip_w1;
    pc.Trip_W2 = e.trip_w2;
    pc.Trip_Offset = e.trip_offset;
  }
  pc.Fwhm = e.fwhm;
  pc.Asym_Active = e.asym;
  PK::Set_Dpos_Dtth(e.dpos_dtth);
  pc.Position = e.position;
  if (npr == 7 || npr == 12) {
    pc.Sl = e.sl;
    pc.Dl = e.dl;
  }
  return &e.f;
}

}  // namespace

const detail::Reflection_Frame* detail::frame_reflection_of_loop(int k, int n, const RD::Pattern_Record& pat,
                                                                 PK::Profile_Current_Type& pc,
                                                                 Reflection_Frame& scratch) {
  return loop_frame(k, n, slot_of(k), pat, pc, scratch);
}

bool detail::set_q_position(int s) {
  if (s < 0 || s >= static_cast<int>(PK::Q_Terms.size())) return false;
  // The same value at every point of the reflection: the slot is written again only when it differs.
  const PK::Q_Terms_Type& qt = PK::Q_Terms[static_cast<size_t>(s)];
  const float pos = qt.Tth * PK::Dpos_Dtth;
  if (std::bit_cast<std::uint32_t>(qt.Pos) != std::bit_cast<std::uint32_t>(pos)) PK::Q_Terms_Of_Slot(s).Pos = pos;
  return true;
}

void detail::store_row(int k, int n, int s, int npar) {
  if (s < 0) return;
  PK::Stored_Row_Type& row = PK::Stored_Row_Of_Slot(s);
  row.Valid = true;
  row.Refl = k;
  row.Pattern = n;
  row.Kinds_Valid = false;
  row.Tch_Valid = false;
  row.Pair_Valid = false;
  row.Num.clear();
  row.Value.clear();
  for (int p = 1; p <= npar; ++p) {
    const float v = D::DERSTO(s, p);
    if (v == 0.0f) continue;
    row.Num.push_back(p);
    row.Value.push_back(v);
  }
  row.Count = static_cast<int>(row.Num.size());
}

void detail::forget_reflection(int k, int n) {
  D::FF(k, n) = 0.0f;
  const int npar = refined_count();
  if (npar > 0) {
    const int s = slot_of(k);
    for (int p = 1; p <= npar; ++p) D::DERSTO(s, p) = 0.0f;
    store_row(k, n, s, npar);
  }
}

void detail::width_message(std::string_view what, float position, int phase, std::string_view fix) {
  vx::rt::write(Listing_Unit, "(a,f8.3,a,i4,a)", what, position, " for phase no. ", phase, fix);
}

int detail::contributing_phase(int k, int n) {
  const int ph = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n)).phase;
  if (ph < 1 || ph > D::NPHT || ph > RD::Run.Nph || RD::Phase_Pattern(ph, n).Contributes == 0) return 0;
  return ph;
}

void detail::clear_reflection(int k, int n) {
  D::FF(k, n) = 0.0f;
  const int npar = refined_count();
  const int s = slot_of(k);
  for (int p = 1; p <= npar; ++p) D::DERSTO(s, p) = 0.0f;
}

namespace {

// The magnetic kernel of a phase: helix amplitudes and angles (Hel 2; never for the fundamental reflections of a
// combined phase), basis functions of irreducible representations (Isy -2), else magnetic matrices.
void magnetic_kernel(int n, int k, int ph, int offset, const V3<float>& h, float s2, float& f2,
                     const Vardex_Magnetic_Structure_Factor::Call_Options& o = {}, bool fundamental = false) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  if (phase.Hel == 2 && !fundamental)
    Vardex_Magnetic_Centric_Structure_Factor::Strf_Magnetic_Centric(n, k, ph, phase.Nsym, phase.Nat, offset,
                                                                    phase.Cen, h, s2, f2, o);
  else if (phase.Isy == -2)
    Vardex_Magnetic_Basis_Structure_Factor::Strf_Magnetic_Basis(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, h,
                                                                s2, f2, o);
  else
    Vardex_Magnetic_Structure_Factor::Strf_Magnetic(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, h, s2, f2, o);
}

// The integer indices of a reflection of the user's conical model: its scattering vector less its signed
// propagation vector.
V3<int> user_indices(int ph, int iv, const V3<float>& hr) {
  V3<float> kv{};
  if (iv >= 1 && iv <= D::N_EQ)
    for (int j = 1; j <= 3; ++j) kv(j) = RD::Restraints(ph).Kvec(iv).K(j);
  return {static_cast<int>(std::lround(hr(1) - kv(1))), static_cast<int>(std::lround(hr(2) - kv(2))),
          static_cast<int>(std::lround(hr(3) - kv(3)))};
}

}  // namespace

std::array<float, 3> detail::satellite_f2_slopes(int n, int k, int ph, int offset, const V3<float>& hr,
                                                 const MS::Metric_Coefficients& metric) {
  std::array<float, 3> d{};
  constexpr float step = 1.0e-3f;
  Vardex_Magnetic_Structure_Factor::Call_Options o;
  o.Value_Only = true;
  const RD::Phase_Record& phase = RD::Phase(ph);
  // The conical model's phases follow the integer indices, which a moved vector leaves where they are: its F^2
  // moves with the angle to the cone axis, the form factor and the Debye-Waller factor.
  const bool user = std::abs(phase.Jbt) == 5;
  const int iv = user ? D::IHKL(k, n) : 0;
  const V3<int> hkl = user ? user_indices(ph, iv, hr) : V3<int>{};
  for (int j = 1; j <= 3; ++j) {
    float f[2] = {};
    for (int side = 0; side < 2; ++side) {
      V3<float> x = hr;
      x(j) += side == 0 ? step : -step;
      const float q = metric(1) * x(1) * x(1) + metric(2) * x(2) * x(2) + metric(3) * x(3) * x(3) +
                      metric(4) * x(2) * x(3) + metric(5) * x(1) * x(3) + metric(6) * x(1) * x(2);
      if (user)
        Vardex_Magnetic_User_Structure_Factor::Strf_Magnetic_User(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen,
                                                                  hkl, x, q / 4.0f, f[side], iv, true);
      else
        magnetic_kernel(n, k, ph, offset, x, q / 4.0f, f[side], o);
    }
    d[static_cast<size_t>(j - 1)] = (f[0] - f[1]) / (2.0f * step);
  }
  return d;
}

void detail::Entries::add(int num, float code, float v) const {
  if (num >= 1 && num <= Npar) D::DERIV(num) += multiplier(code) * v;
}

void detail::Entries::slot(int place, float v) const {
  if (place >= 1 && place <= D::MPAR) add(Pp.Num(place), Pp.Code(place), v);
}

void detail::Entries::global(int j, float v) const { add(Pat.Glb_Num(j), Pat.Glb_Code(j), v); }

void detail::Cw_Peak_Entries(const Entries& e, float N, float tn, float c_disp, float sin2t, float H, float K,
                             float L) {
  Scale_Entry(e, N);
  e.global(RD::glb::Zero, N);
  e.global(RD::glb::SyCos, N * c_disp);
  e.global(RD::glb::SySin, N * sin2t);
  if (e.Pat.Lambda1 != 0.0f) e.global(RD::glb::Lambda, N * Two_Deg_Per_Rad_8_F * tn / e.Pat.Lambda1);
  e.slot(RD::slot::Zero_Ph, N);
  e.slot(RD::slot::SyCos_Ph, N * c_disp);
  e.slot(RD::slot::SySin_Ph, N * sin2t);
  Cell_Entries(e, H, K, L);
}

void detail::Scale_Entry(const Entries& e, float N) {
  const float scale = e.Pp.Val(RD::slot::Scale);
  if (scale != 0.0f) e.slot(RD::slot::Scale, N / scale);
}

void detail::Cell_Entries(const Entries& e, float H, float K, float L) {
  e.slot(RD::slot::Metric_A, H * H);
  e.slot(RD::slot::Metric_B, K * K);
  e.slot(RD::slot::Metric_C, L * L);
  e.slot(RD::slot::Metric_D, K * L);
  e.slot(RD::slot::Metric_E, H * L);
  e.slot(RD::slot::Metric_F, H * K);
}

void detail::Cw_Width_Entries(const Entries& e, const Width_Entry_Places& at, const std::array<float, 3>& dq_dk,
                              float N, float tn, float cos2, float cost, float strain_factor) {
  if (at.Vector >= 1 && at.Vector <= D::N_EQ) {
    const RD::Propagation_Vector& kv = RD::Restraints(at.Phase).Kvec(at.Vector);
    for (int j = 1; j <= 3; ++j) e.add(kv.Num(j), kv.Code(j), dq_dk[static_cast<size_t>(j - 1)]);
  }
  // Each shift derivative goes to the one slot its model takes it from: the shift line's Shift1..Shift3 move no
  // peak of a Laue-class or listed-condition model, nor the model places an axial one.
  const int mods = RD::Phase(at.Phase).ModS;
  if (mods != 0)
    for (int j = 1; j <= MS::N_Term_Derivatives; ++j) {
      const int place = MS::Shift_Derivative_Slot(mods, j);
      if (place != 0) e.slot(place, N * MS::Shift_Derivatives(j));
    }
  e.slot(at.Second_Set ? RD::slot::U2 : RD::slot::U, N * tn * tn);
  e.slot(at.Second_Set ? RD::slot::V2 : RD::slot::V, N * tn);
  e.slot(at.Second_Set ? RD::slot::W2 : RD::slot::W, N);
  e.slot(RD::slot::GauSiz, N / cos2);
  for (int j = 1; j <= 15; ++j) e.slot(RD::slot::Strain_First - 1 + j, strain_factor * MS::Strain_Derivatives(j));
  if (at.Icod != 0) {
    e.slot(at.Icod, N);
    e.slot(at.Icod + 1, N);
    e.slot(at.Icod + 2, N);
    e.slot(at.Icod + 3, N * tn * tn);
    e.slot(at.Icod + 4, N / cost);
  }
}

void detail::Crystal_F2(int n, int k, int ph, const V3<float>& hr, float s2, float& f2) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  if (phase.Jbt == 0)
    Vardex_Nuclear_Structure_Factor::Strf_Nuclear(n, k, ph, phase.Nsym, phase.Nat, RD::Atom_Offset(ph), phase.Cen, hr,
                                                  s2, f2);
  else if (phase.Jbt == 6)
    Vardex_Symmetry_Mode_Structure_Factor::Strf_Symmetry_Modes(n, k, ph, phase.Nsym, phase.Nat, RD::Atom_Offset(ph),
                                                               phase.Cen, hr, s2, f2);
  else if (std::abs(phase.Jbt) == 4)
    Vardex_Rigid_Body::Strf_Rigid_Body(n, k, ph, phase.Nsym, phase.Nat, RD::Atom_Offset(ph), phase.Cen, hr, s2, f2);
  else if (std::abs(phase.Jbt) == 15)
    Modulated_F2(n, k, ph, RD::Atom_Offset(ph), D::IHKL(k, n), hr, s2, f2);
}

float detail::Stored_Crystal_F2(int n, int k, int ph, const V3<float>& hr, float s2) {
  float f2 = D::FF(k, n);
  Crystal_F2(n, k, ph, hr, s2, f2);
  D::FF(k, n) = f2;
  return f2;
}

std::array<float, 6> detail::Rigid_Cell_Terms(const RD::Phase_Record& phase, float corr) {
  std::array<float, 6> t{};
  if (std::abs(phase.Jbt) != 4) return t;
  for (int j = 1; j <= 6; ++j) t[static_cast<size_t>(j - 1)] = corr * Vardex_Rigid_Body::dF2_dMetric(j);
  return t;
}

void detail::Close_Cw_Entries(const Entries& e, int k, int n, int s, float N, float tn, bool asym) {
  if (asym) {
    e.slot(RD::slot::Asy1, -N / tn);
    e.slot(RD::slot::Asy2, -N / tn);
    e.slot(RD::slot::Asy3, -N / D::TANN2(s));
    e.slot(RD::slot::Asy4, -N / D::TANN2(s));
  }
  for (int p = 1; p <= e.Npar; ++p) D::DERSTO(s, p) = D::DERIV(p);
  store_row(k, n, s, e.Npar);
}

bool detail::jbt_available(int jbt) {
  const int a = std::abs(jbt);
  return a == 0 || a == 1 || a == 2 || a == 3 || a == 4 || a == 5 || a == 6 || a == 10 || a == 15;
}

void detail::magnetic_phase_f2(int n, int k, int ph, int offset, int iv, const V3<float>& hr, float s2,
                               float& f2) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  float fm = 0.0f;
  const int row = D::MaxPOINT - D::MaxREFLX + k;
  const auto keep_magnetic = [&] {
    if (D::BK.allocated() && row >= D::BK.lbound(1) && row <= D::BK.ubound(1) && n >= D::BK.lbound(2) &&
        n <= D::BK.ubound(2))
      D::BK(row, n) = fm;
  };
  if (RD::is_true(phase.Magnetic_Group)) {
    // A phase given by its magnetic group: both parts from the group's whole operator list (the atoms of a mode
    // phase moved and their moments built by its modes).
    float fn = 0.0f;
    if (phase.Jbt == -6)
      Vardex_Symmetry_Mode_Structure_Factor::Strf_Magnetic_Modes(n, k, ph, phase.Nat, offset, phase.Cen, hr, s2, fn,
                                                                 fm);
    else
      Vardex_Nuclear_Magnetic_Structure_Factor::Strf_Nuclear_Magnetic(n, k, ph, phase.Nat, offset, phase.Cen, hr, s2,
                                                                      fn, fm);
    f2 = fn + fm;
    keep_magnetic();
    return;
  }
  if (std::abs(phase.Jbt) == 5) {
    // The user's conical model takes the integer indices of the reflection beside its scattering vector.
    Vardex_Magnetic_User_Structure_Factor::Strf_Magnetic_User(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen,
                                                              user_indices(ph, iv, hr), hr, s2, fm, iv);
    f2 = fm;
    return;
  }
  if (std::abs(phase.Jbt) == 1 || iv != 0) {
    magnetic_kernel(n, k, ph, offset, hr, s2, fm);
    f2 = fm;
    return;
  }
  // MAG_ONLY: the phase gives no nuclear contribution.
  float fn = 0.0f;
  if (!RD::is_true(phase.MAG_ONLY))
    Vardex_Nuclear_Structure_Factor::Strf_Nuclear(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr, s2, fn);
  f2 = fn;
  // Basis functions count their representations (negative for complex ones).
  const int sets = phase.Isy == -2 ? std::abs(phase.MagMat) : phase.MagMat;
  if (sets < 1 || phase.Nvk != 0) return;
  magnetic_kernel(n, k, ph, offset, hr, s2, fm, {}, true);
  f2 = fn + fm;
  keep_magnetic();
}
bool detail::Quotient_Bound(float divisor, float limit, float& bound) {
  if (!(divisor > 0.0f) || !std::isfinite(divisor) || !(limit >= 0.0f) ||
      !(limit < std::numeric_limits<float>::max()))
    return false;
  // The quotient rounds above the limit when it exceeds the midpoint to the next float, or equals it and the tie goes
  // to that float (the limit's last bit odd). The midpoint has 25 significant bits and the divisor 24, so their
  // product is exact in double and a / divisor against the midpoint is a against it.
  const float up = std::nextafter(limit, std::numeric_limits<float>::infinity());
  const double mid = (static_cast<double>(limit) + static_cast<double>(up)) / 2.0;
  const double edge = mid * static_cast<double>(divisor);
  const bool tie_up = (std::bit_cast<std::uint32_t>(limit) & 1u) != 0;
  if (edge > static_cast<double>(std::numeric_limits<float>::max())) {
    bound = std::numeric_limits<float>::max();
    return true;
  }
  float b = static_cast<float>(edge);
  if (static_cast<double>(b) > edge) b = std::nextafter(b, 0.0f);
  if (static_cast<double>(b) == edge && tie_up) b = std::nextafter(b, 0.0f);
  bound = b;
  return true;
}

namespace {

using detail::angle_terms;
using detail::jbt_available;
using detail::magnetic_phase_f2;
using detail::satellite_f2_slopes;
using detail::asymmetry_factor;
using detail::forget_reflection;
using detail::frame_reflection;
using detail::Reflection_Frame;
using detail::store_row;
using detail::width_message;

bool npr_available(int npr) { return (npr >= 0 && npr <= 8) || npr == 11 || npr == 12; }

// ---- A calculation's pass, reflection by reflection ----
//
// Without derivatives a point needs of each reflection only its profile value, so each reflection is evaluated
// once over its own run of points (the points whose range holds it form one run when the ranges only move up)
// instead of being looked up again at every point. The per-point sum is kept: YC of a point still starts at +0
// and takes the contributions of its reflections in their order, each formed by the same operations as the
// point routine forms it, so the pattern is the same bit for bit.
//
// For the TCH pseudo-Voigt without axial divergence the run is done in three passes: the arguments of the
// exponentials (vectorised), the exponentials themselves (the library's, one by one), and the profile, the
// asymmetry factor and the sum (vectorised). Built for AVX2 as well and chosen at run time; without contraction
// both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VX_PROFILE_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define VX_PROFILE_SIMD
#endif

using Vardex_Constants::Two_Sqrt_Ln2;
using Vardex_Constants::Two_Over_Pi_F;
using Vardex_Constants::Two_Sqrt_Ln2_Over_Pi_F;

// F^2 of the reflections of a calculation pass, by phase, indices and s2 (their bits): the second wavelength of a
// reflection has the F^2 of its first (the same h and sin theta / lambda, the same atoms), which is taken back
// instead of being formed again. Only while a pass without derivatives runs: there no point takes the slopes that
// forming it again would leave, whether the job refines values or not.
using Pass_F2 = Vardex_Reflections::Pass_Keyed_Values<float, 5>;
Pass_F2 pass_f2;
// Whether a pass without derivatives runs: its reflections then set up no derivative terms, which no point of the
// pass takes (the points' values never read them, and the next pass that derives sets them up again).
bool derivative_free_pass = false;
// Turns the kept F^2 and the pass without derivatives on for one pass and off when it ends, however it ends.
struct Pass_F2_Scope {
  Pass_F2_Scope() {
    pass_f2.clear();
    pass_f2.on = true;
    derivative_free_pass = true;
  }
  ~Pass_F2_Scope() {
    pass_f2.on = false;
    derivative_free_pass = false;
  }
  Pass_F2_Scope(const Pass_F2_Scope&) = delete;
  Pass_F2_Scope& operator=(const Pass_F2_Scope&) = delete;
};

// The Bragg points of the pass (those with a range of reflections) with their ranges, abscissae and sums.
struct Reflection_Runs {
  // The run's points, and of each the range of the entries inside the points' abscissae that it walks.
  std::vector<int> point, first, last;
  // Per point of the pattern, the first of the run's points at or after it.
  std::vector<int> from_point;
  std::vector<float> x, yc;
  // Work of one run.
  std::vector<float> arg_g, arg_a, e_g, e_a;
  std::vector<int> inside, gauss, gate_a;
  // The points of an axial-divergence run inside the window, their abscissae and profile values.
  std::vector<int> kept;
  std::vector<float> kept_x, kept_value;
};
Reflection_Runs runs;

// What one reflection's run reads, fixed for the reflection.
struct Run_Terms {
  float pos, h, h2, wdt, eta, r3, scale, ff, corr;
  bool asym;
  float asy1, asy2, asy3, asy4, tann, tann2;
};

// x2 = (Delta/H)^2 and its window test; the asymmetry's argument -z^2 with z = Delta/H (a run with asymmetry only);
// the Gaussian's -q with q = (2 sqrt(ln 2) Delta/H)^2. The gates say which exponentials a point takes: the
// asymmetry's inside the window, the Gaussian's inside the window where |Delta|/H is at most 6 (beyond, the kernel's
// Gaussian part is 0). With bounds (By_Bound) the two tests compare Delta^2 and |Delta| with them instead of
// dividing: the same decisions.
template <bool By_Bound, bool Asym>
inline void run_arguments_body(const float* __restrict x, int m, const Run_Terms& t, float window_bound,
                               float six_bound, int* __restrict inside, int* __restrict gauss, int* __restrict gate_a,
                               float* __restrict arg_a, float* __restrict arg_g) {
  const float c = static_cast<float>(Two_Sqrt_Ln2);
  const float pos = t.pos, h = t.h, h2 = t.h2, wdt = t.wdt;
  for (int j = 0; j < m; ++j) {
    const float delta = x[j] - pos;
    int in = 0;
    if constexpr (By_Bound)
      in = delta * delta > window_bound ? 0 : 1;
    else
      in = Vardex_Reflections::Beyond_Window(delta * delta / h2, wdt) ? 0 : 1;
    inside[j] = -in;  // a mask of all bits
    if constexpr (Asym) {
      gate_a[j] = in;
      const float z = delta / h;
      arg_a[j] = -z * z;
    }
    if constexpr (By_Bound)
      gauss[j] = std::fabs(delta) > six_bound ? 0 : in;
    else
      gauss[j] = std::fabs(delta) / h > 6.0f ? 0 : in;
    const float r = c * delta / h;
    arg_g[j] = -(r * r);
  }
}
VX_PROFILE_SIMD
void run_arguments_bounded(const float* x, int m, const Run_Terms& t, float window_bound, float six_bound,
                           int* inside, int* gauss, int* gate_a, float* arg_a, float* arg_g) {
  run_arguments_body<true, true>(x, m, t, window_bound, six_bound, inside, gauss, gate_a, arg_a, arg_g);
}
VX_PROFILE_SIMD
void run_arguments_bounded_symmetric(const float* x, int m, const Run_Terms& t, float window_bound, float six_bound,
                                     int* inside, int* gauss, float* arg_g) {
  run_arguments_body<true, false>(x, m, t, window_bound, six_bound, inside, gauss, nullptr, nullptr, arg_g);
}
VX_PROFILE_SIMD
void run_arguments_divided(const float* x, int m, const Run_Terms& t, int* inside, int* gauss, int* gate_a,
                           float* arg_a, float* arg_g) {
  run_arguments_body<false, true>(x, m, t, 0.0f, 0.0f, inside, gauss, gate_a, arg_a, arg_g);
}

// value = (1 - eta) G + eta L of the kernel, times the asymmetry factor A = 1 - a (floored at 1e-4), the
// reflection's intensity and the scale, added to the points' sums. Every operation is done in every lane, so that
// the loop vectorises: e_g holds 0 where the Gaussian part is 0 (then G = 0 x C / H = +0 as the kernel's), and a
// point outside the window adds +0 (its value masked off bit by bit), which leaves a sum that started at +0 as
// it is.
template <bool Asym>
inline void run_values_body(const float* __restrict x, int m, const Run_Terms& t, const int* __restrict inside,
                            const float* __restrict e_a, const float* __restrict e_g, float* __restrict yc) {
  const float pos = t.pos, h = t.h, eta = t.eta, r3 = t.r3, scale = t.scale, ff = t.ff, corr = t.corr;
  const float asy1 = t.asy1, asy2 = t.asy2, asy3 = t.asy3, asy4 = t.asy4, tann = t.tann, tann2 = t.tann2;
  for (int j = 0; j < m; ++j) {
    const float delta = x[j] - pos;
    const float g = Two_Sqrt_Ln2_Over_Pi_F * e_g[j] / h;
    const float rr = 4.0f * delta * delta + h * h;
    const float l = Two_Over_Pi_F * h / rr;
    const float omega = (1.0f - eta) * g + eta * l;
    float af = 1.0f;
    if constexpr (Asym) {
      const float z = delta / h;
      const float fa = 2.0f * z * e_a[j];
      const float fb = fa * (4.0f * z * z - 3.0f);
      const float a = (asy1 * fa + asy2 * fb) / tann + (asy3 * fa + asy4 * fb) / tann2;
      af = 1.0f - a;
      af = af <= 0.0f ? 1.0e-4f : af;
    }
    const float c = omega * r3 * af * scale;
    const float add = c * ff * corr;
    const float kept = std::bit_cast<float>(std::bit_cast<std::uint32_t>(add) & static_cast<std::uint32_t>(inside[j]));
    yc[j] = yc[j] + kept;
  }
}
VX_PROFILE_SIMD
void run_values_symmetric(const float* x, int m, const Run_Terms& t, const int* inside, const float* e_a,
                          const float* e_g, float* yc) {
  run_values_body<false>(x, m, t, inside, e_a, e_g, yc);
}
VX_PROFILE_SIMD
void run_values_asymmetric(const float* x, int m, const Run_Terms& t, const int* inside, const float* e_a,
                           const float* e_g, float* yc) {
  run_values_body<true>(x, m, t, inside, e_a, e_g, yc);
}

// The TCH pseudo-Voigt run of one reflection over entries lo..hi.
void tch_run(int lo, int hi, const Run_Terms& t) {
  const int m = hi - lo + 1;
  Reflection_Runs& w = runs;
  if (static_cast<int>(w.arg_g.size()) < m) {
    for (auto* v : {&w.arg_g, &w.arg_a, &w.e_g, &w.e_a}) v->resize(static_cast<size_t>(m));
    w.inside.resize(static_cast<size_t>(m));
    w.gauss.resize(static_cast<size_t>(m));
    w.gate_a.resize(static_cast<size_t>(m));
  }
  const float* x = w.x.data() + lo;
  float window_bound = 0.0f, six_bound = 0.0f;
  if (!detail::Quotient_Bound(t.h2, t.wdt * t.wdt, window_bound) || !detail::Quotient_Bound(t.h, 6.0f, six_bound))
    run_arguments_divided(x, m, t, w.inside.data(), w.gauss.data(), w.gate_a.data(), w.arg_a.data(), w.arg_g.data());
  else if (t.asym)
    run_arguments_bounded(x, m, t, window_bound, six_bound, w.inside.data(), w.gauss.data(), w.gate_a.data(),
                          w.arg_a.data(), w.arg_g.data());
  else
    run_arguments_bounded_symmetric(x, m, t, window_bound, six_bound, w.inside.data(), w.gauss.data(),
                                    w.arg_g.data());
  // The library's exponential, several at a time where the machine allows (the same bits); +0 where gated off.
  AD::Exp_Values(w.arg_g.data(), w.gauss.data(), m, w.e_g.data());
  if (t.asym) AD::Exp_Values(w.arg_a.data(), w.gate_a.data(), m, w.e_a.data());
  (t.asym ? run_values_asymmetric : run_values_symmetric)(x, m, t, w.inside.data(), w.e_a.data(), w.e_g.data(),
                                                          w.yc.data() + lo);
}

}  // namespace

bool Calc_Pattern_Cw(int n, int& hg_flag, int& hl_flag, Pass_Counts* counts) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  // An electron pattern holds observed data: it is refined point by point like the others.
  if (std::abs(pat.Job) < 2 || pat.Job == 4 || pat.More == 2 || pat.More == 3) return false;
  if (refined_count() > 0 && RD::is_true(V.Bkg_Refined(n))) return false;
  Reflection_Runs& w = runs;
  for (auto* v : {&w.point, &w.first, &w.last}) v->clear();
  const int npts = pat.NPTS;
  const VO::Range_Decoder ranges(D::MaxREFLX);
  // The entries beyond the ends run over the points their windows cover; the others over the points whose ranges
  // hold them.
  const auto* const cov = VO::Coverage_Of(n);
  Pass_Counts met;
  int last_refl = 0, last_first = 0, last_last = 0;
  for (int i = 1; i <= npts; ++i) {
    const VO::KR_Code code = D::KR(i, n);
    if (code == D::MaxREFLX) continue;
    int first = 0, last = 0;
    ranges(code, first, last);
    ++met.points;
    met.first = first;
    met.last = last;
    if (first == 0 || last == 0) continue;
    ++met.bragg_points;
    last_first = first;
    last_last = last;
    last_refl = std::max(last_refl, last);
    if (cov != nullptr && !VO::Holds_Point(*cov, i, first, last)) return false;
    if (cov != nullptr) {
      first = std::max(first, cov->inner_first);
      last = std::min(last, cov->inner_last[static_cast<size_t>(i)]);
      // A point that no inner entry reaches holds an empty range where the ranges stand.
      if (last < first) {
        last = w.last.empty() ? cov->inner_first - 1 : w.last.back();
        first = last + 1;
      }
    }
    // Ranges that move back would not give each reflection one run: the point routine does such a pass.
    if (!w.first.empty() && (first < w.first.back() || last < w.last.back())) return false;
    w.point.push_back(i);
    w.first.push_back(first);
    w.last.push_back(last);
  }
  for (int i = 1; i <= npts; ++i) D::YC(i, n) = 0.0f;
  clear_deriv();
  const int entries = static_cast<int>(w.point.size());
  w.x.resize(static_cast<size_t>(entries));
  w.yc.assign(static_cast<size_t>(entries), 0.0f);
  for (int j = 0; j < entries; ++j) w.x[static_cast<size_t>(j)] = D::TXV(w.point[static_cast<size_t>(j)], n);
  w.from_point.assign(static_cast<size_t>(std::max(npts, 0)) + 2, entries);
  for (int j = entries - 1; j >= 0; --j) w.from_point[static_cast<size_t>(w.point[static_cast<size_t>(j)])] = j;
  for (int i = npts; i >= 1; --i)
    w.from_point[static_cast<size_t>(i)] =
        std::min(w.from_point[static_cast<size_t>(i)], w.from_point[static_cast<size_t>(i) + 1]);
  size_t next_apart = 0;

  PK::Profile_Current_Type& pc = PK::Profile_Current_For_Call();
  pc.Axial_Option = 0;
  const Pass_F2_Scope kept_f2;
  const Vardex_Reflections::Texture_Pass_Scope kept_texture;
  int lo = 0, hi = -1;  // the entries whose range holds reflection k
  for (int k = 1; k <= last_refl; ++k) {
    // The reflections are set up in the order the point loop reaches them, each just before its run.
    Reflections_Cw_Mode(k, n, hg_flag, hl_flag);
    int run_lo = 0, run_hi = -1;
    if (cov != nullptr && (k < cov->inner_first || k > cov->inner_end)) {
      const auto& spans = cov->apart_spans;
      while (next_apart < spans.size() && spans[next_apart].k < k) ++next_apart;
      if (next_apart == spans.size() || spans[next_apart].k != k) continue;
      const auto& a = spans[next_apart];
      run_lo = w.from_point[static_cast<size_t>(std::clamp(a.i1, 1, npts + 1))];
      run_hi = w.from_point[static_cast<size_t>(std::clamp(a.i2 + 1, 1, npts + 1))] - 1;
    } else {
      while (lo < entries && w.last[static_cast<size_t>(lo)] < k) ++lo;
      while (hi + 1 < entries && w.first[static_cast<size_t>(hi + 1)] <= k) ++hi;
      run_lo = lo;
      run_hi = hi;
    }
    if (run_hi < run_lo) continue;
    Reflection_Frame f;
    if (!frame_reflection(k, n, pat, pc, f)) continue;
    const int ph = f.ph, npr = f.npr;
    const auto& val = f.pp->Val;
    const float pos = f.pos, hsafe = f.hsafe;
    const int s = slot_of(k);
    const bool asym = RD::is_true(pc.Asym_Active);
    // Zero ratios make the axial profile the plain kernel, with the asymmetry of the two functions only.
    if (npr == 7 && (!asym || (pc.Sl == 0.0f && pc.Dl == 0.0f))) {
      const Run_Terms t{pos, hsafe, hsafe * hsafe, pat.Wdt, PK::Shape_Ph(ph, n), D::REFS(k, 3, n),
                        val(RD::slot::Scale), D::FF(k, n), D::CORR(k, n), asym, val(RD::slot::Asy1),
                        val(RD::slot::Asy2), val(RD::slot::Asy3), val(RD::slot::Asy4), D::TANN(s), D::TANN2(s)};
      tch_run(run_lo, run_hi, t);
      continue;
    }
    // The axial-divergence profiles: the values at the run's points inside the window all at once (each the value of
    // its own call), then the sums point by point as below.
    // A point of the run inside the reflection's window: its abscissa and distance from the peak set in the point
    // record as the profile routines read them, x2 the squared ratio of the distance to the side's width.
    float delta = 0.0f, x2 = 0.0f;
    const auto inside = [&](int j) {
      const float x = w.x[static_cast<size_t>(j)];
      pc.X_Point = x;
      delta = x - pos;
      pc.Delta = delta;
      const float hx = f.side_width(delta);
      x2 = delta * delta / (hx * hx);
      return !Vardex_Reflections::Beyond_Window(x2, pat.Wdt);
    };
    // Four zero coefficients over finite non-zero tangents make the factor exactly 1 wherever its two functions are
    // finite: their exponential is not formed.
    const float tn = D::TANN(s), tn2 = D::TANN2(s);
    const bool no_asymmetry = val(RD::slot::Asy1) == 0.0f && val(RD::slot::Asy2) == 0.0f &&
                              val(RD::slot::Asy3) == 0.0f && val(RD::slot::Asy4) == 0.0f && std::isfinite(tn) &&
                              std::isfinite(tn2) && tn != 0.0f && tn2 != 0.0f;
    const auto asymmetry = [&](float d) {
      float Fa = 0.0f, Fb = 0.0f, Af = 1.0f;
      if (asym) {
        const float z = d / hsafe;
        if (no_asymmetry && std::isfinite(4.0f * z * z)) return Af;
        PK::Asymmetry_Terms(d / hsafe, Fa, Fb);
        float a = 0.0f;
        Af = asymmetry_factor(val, s, Fa, Fb, a);
      }
      return Af;
    };
    if (npr == 7 || npr == 12) {
      w.kept.clear();
      w.kept_x.clear();
      for (int j = run_lo; j <= run_hi; ++j) {
        if (!inside(j)) continue;
        w.kept.push_back(j);
        w.kept_x.push_back(w.x[static_cast<size_t>(j)]);
      }
      const int kept = static_cast<int>(w.kept.size());
      w.kept_value.resize(static_cast<size_t>(kept));
      if (kept > 0) PK::Axial_Values_Alone(n, w.kept_x.data(), kept, pos, w.kept_value.data());
      for (int u = 0; u < kept; ++u) {
        const int j = w.kept[static_cast<size_t>(u)];
        const float Af = asymmetry(w.kept_x[static_cast<size_t>(u)] - pos);
        const float omega = w.kept_value[static_cast<size_t>(u)];
        const float c = omega * D::REFS(k, 3, n) * Af * val(RD::slot::Scale);
        w.yc[static_cast<size_t>(j)] += c * D::FF(k, n) * D::CORR(k, n);
      }
      continue;
    }
    // Every other profile point by point, as the point routine evaluates it.
    for (int j = run_lo; j <= run_hi; ++j) {
      if (!inside(j)) continue;
      const float Af = asymmetry(delta);
      const float omega = PK::Profile_Value_Alone(n, npr, x2, pos);
      const float c = omega * D::REFS(k, 3, n) * Af * val(RD::slot::Scale);
      w.yc[static_cast<size_t>(j)] += c * D::FF(k, n) * D::CORR(k, n);
    }
  }
  for (int j = 0; j < entries; ++j) D::YC(w.point[static_cast<size_t>(j)], n) = w.yc[static_cast<size_t>(j)];
  if (entries > 0) {
    V.First_Refl_Of_Point(n) = last_first;
    V.Last_Refl_Of_Point(n) = last_last;
  }
  if (counts != nullptr) *counts = met;
  return true;
}

bool detail::Satellite_Moves(int ph, int iv) {
  if (iv < 1 || iv > D::N_EQ) return false;
  for (int j = 1; j <= 3; ++j)
    if (RD::Restraints(ph).Kvec(iv).Num(j) != 0) return true;
  return false;
}

namespace {

float satellite_lorentz_factor(int ph, int n, float sin2, float sint, float cost, float position, int component) {
  float lp = 0.0f;
  RF::Lorentz_Polarization_Factor(ph, n, sin2, sint, cost, position, lp, component);
  return lp;
}

}  // namespace

// The factor's absorption and geometry branches have no closed slope: a central difference in q, whose relative
// step of 1e-3 leaves the difference well inside single precision.
float detail::Lorentz_Log_Slope(int ph, int n, float q, float lambda, int component) {
  // On a bank the factor goes as d^4 = q^-2; in energy, Q and 1/d as d^2 = 1/q.
  const int uni = RD::Pattern(n).Uni;
  if (uni == 1) return q > 0.0f ? -2.0f / q : 0.0f;
  if (uni == 2 || uni == 3 || uni == 4) return q > 0.0f ? -1.0f / q : 0.0f;
  const auto lp_at = [&](float qq) {
    const float sin2 = lambda * lambda * qq / 4.0f;
    if (!(sin2 > 0.0f) || sin2 >= 1.0f) return 0.0f;
    const float sint = std::sqrt(sin2), cost = std::sqrt(1.0f - sin2);
    return satellite_lorentz_factor(ph, n, sin2, sint, cost, 2.0f * std::asin(sint) * Deg_Per_Rad_F, component);
  };
  const float dq = 1.0e-3f * q;
  const float lp = lp_at(q), lp_hi = lp_at(q + dq), lp_lo = lp_at(q - dq);
  if (!(lp > 0.0f) || !(lp_hi > 0.0f) || !(lp_lo > 0.0f)) return 0.0f;
  return (lp_hi - lp_lo) / (2.0f * dq * lp);
}

void detail::Refresh_Satellite_Factor(int n, int k, int ph, int iv, float sin2, float sint, float cost,
                                      float two_theta, int component) {
  if (iv == 0 || !detail::Satellite_Moves(ph, iv)) return;
  D::REFS(k, 3, n) = RF::Satellite_Moment_Weight(ph) * static_cast<float>(D::MLT(k, n)) *
                     satellite_lorentz_factor(ph, n, sin2, sint, cost, two_theta, component);
}

void detail::Magnetic_F2_With_Slopes(int n, int k, int s, int ph, int offset, int iv, const V3<float>& hr, float s2,
                                     const MS::Metric_Coefficients& metric, float& f2) {
  // A refined propagation vector moves the satellite's F^2 as well as its position; the slopes are taken
  // before the value, which leaves its own magnetic structure-factor vector behind.
  std::array<float, 3> slopes{};
  const bool moving = iv >= 1 && iv <= D::N_EQ && refined_count() > 0 && detail::Satellite_Moves(ph, iv);
  if (moving) {
    const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(iv);
    const std::array<float, 3> d = satellite_f2_slopes(n, k, ph, offset, hr, metric);
    for (int j = 1; j <= 3; ++j)
      slopes[static_cast<size_t>(j - 1)] = multiplier(kv.Code(j)) * d[static_cast<size_t>(j - 1)];
  }
  magnetic_phase_f2(n, k, ph, offset, iv, hr, s2, f2);
  Vardex_Satellite_Slopes::Keep(s, slopes);
}

void detail::Crystal_Satellite_F2_With_Slopes(int n, int k, int s, int ph, int iv, const V3<float>& hr, float s2,
                                              float& f2) {
  std::array<float, 3> slopes{};
  const bool moving = iv >= 1 && iv <= D::N_EQ && refined_count() > 0 && detail::Satellite_Moves(ph, iv);
  if (moving) {
    // The phases of the atoms' terms follow H itself; s2 stays where it is, its share going through q.
    const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(iv);
    constexpr float step = 1.0e-3f;
    for (int j = 1; j <= 3; ++j) {
      if (kv.Num(j) == 0) continue;
      float f[2] = {D::FF(k, n), D::FF(k, n)};
      for (int side = 0; side < 2; ++side) {
        V3<float> x = hr;
        x(j) += side == 0 ? step : -step;
        detail::Crystal_F2(n, k, ph, x, s2, f[side]);
      }
      slopes[static_cast<size_t>(j - 1)] = multiplier(kv.Code(j)) * (f[0] - f[1]) / (2.0f * step);
    }
    // The kernels added their derivatives at the displaced vectors: only those of the value itself stay.
    clear_deriv();
  }
  detail::Crystal_F2(n, k, ph, hr, s2, f2);
  Vardex_Satellite_Slopes::Keep(s, slopes);
}

detail::Cw_Angles detail::Cw_Angles_Of(const std::array<float, 6>& metric, float h, float k, float l, float lambda) {
  const double H = dbl(h), K = dbl(k), L = dbl(l);
  const double q = dbl(metric[0]) * H * H + dbl(metric[1]) * K * K + dbl(metric[2]) * L * L + dbl(metric[3]) * K * L +
                   dbl(metric[4]) * H * L + dbl(metric[5]) * H * K;
  const double sin2 = dbl(lambda) * dbl(lambda) * q / 4.0;
  Cw_Angles a;
  if (sin2 > 1.0 || !(q > 0.0)) return a;
  const double cos2 = 1.0 - sin2;
  const double tn = std::sqrt(sin2 / cos2), tt = 2.0 * std::atan(tn);
  a.Valid = true;
  a.Q = static_cast<float>(q);
  a.Sin2 = static_cast<float>(sin2);
  a.Cos2 = static_cast<float>(cos2);
  a.Tn = static_cast<float>(tn);
  a.Tan_Tt = static_cast<float>(std::tan(tt));
  a.Sin_Tt = static_cast<float>(std::sin(tt));
  a.Cos_Tt = static_cast<float>(std::cos(tt));
  a.Sint = static_cast<float>(std::sqrt(sin2));
  a.Cost = static_cast<float>(std::sqrt(cos2));
  a.D = static_cast<float>(1.0 / std::sqrt(q));
  a.Two_Theta = tt * Vardex_Constants::Deg_Per_Rad;
  return a;
}

void Reflections_Cw(int k, int n, int& hg_flag, int& hl_flag) {
  clear_deriv();
  const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n));
  const int ph = dc.phase;
  if (ph < 1 || ph > D::NPHT || ph > RD::Run.Nph || RD::Phase_Pattern(ph, n).Contributes == 0) {
    forget_reflection(k, n);
    return;
  }
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npr = pp.Npr;
  if (!jbt_available(phase.Jbt)) FE::Stop_Not_Available("structure factors of this phase type");
  if (npr < 0 || npr > 13) FE::Fatal_Stop(" Illegal profile function request", 1);
  if (!npr_available(npr)) FE::Stop_Not_Available("this profile function in the general constant-wavelength mode");
  PK::Set_Profile_Number(ph, n, npr);
  const auto& val = pp.Val;

  const int offset = RD::Atom_Offset(ph);

  const bool second_set = dc.wavelength == 2 && pat.Negative_Ratio != 0;
  const float U = second_set ? val(RD::slot::U2) : val(RD::slot::U);
  const float V = second_set ? val(RD::slot::V2) : val(RD::slot::V);
  const float W = second_set ? val(RD::slot::W2) : val(RD::slot::W);
  const float GauSiz = val(RD::slot::GauSiz);

  const bool spec = (D::SPEC_REF(k, n) & 1) != 0;
  const int icod = spec ? D::ICOD(k, n) : 0;
  const bool icod_ok = icod >= 1 && icod + 4 <= D::MPAR;
  const float D_HG2 = icod_ok ? val(icod) : 0.0f;
  const float D_HL = icod_ok ? val(icod + 1) : 0.0f;
  const float Shift = icod_ok ? val(icod + 2) : 0.0f;
  const float Del_U = icod_ok ? val(icod + 3) : 0.0f;
  const float Del_Y = icod_ok ? val(icod + 4) : 0.0f;

  const int s = slot_of(k);

  V3<float> hr{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
  // A phase given by its magnetic group keeps in IHKL which parts a reflection has, not a propagation vector.
  const int iv = RD::is_true(phase.Magnetic_Group) ? 0 : D::IHKL(k, n);
  if (iv != 0) {
    if (iv < 1 || iv > D::N_EQ) FE::Stop_Not_Available("this propagation-vector number");
    for (int j = 1; j <= 3; ++j) hr(j) += RD::Restraints(ph).Kvec(iv).K(j);
  }
  const float H = hr(1), K = hr(2), L = hr(3);

  MS::Metric_Coefficients metric{val(RD::slot::Metric_A), val(RD::slot::Metric_B), val(RD::slot::Metric_C),
                                 val(RD::slot::Metric_D), val(RD::slot::Metric_E), val(RD::slot::Metric_F)};
  const float A = metric(1), B = metric(2), C = metric(3), Dm = metric(4), E = metric(5), F = metric(6);
  const float lambda = dc.wavelength == 2 ? pat.Lambda2 : pat.Lambda1;
  const detail::Cw_Angles ang = detail::Cw_Angles_Of({A, B, C, Dm, E, F}, H, K, L, lambda);
  if (!ang.Valid) {
    forget_reflection(k, n);
    return;
  }
  const float q = ang.Q, sin2 = ang.Sin2, cos2 = ang.Cos2, tn = ang.Tn;
  const float s2 = q / 4.0f;
  D::TANN(s) = tn;
  D::TANN2(s) = ang.Tan_Tt;
  const float sin2t = ang.Sin_Tt, cos2t = ang.Cos_Tt;
  const float sint = ang.Sint, cost = ang.Cost;
  const float d = ang.D;

  float Bl = 0.0f;
  if (phase.Layer_Axis >= 1 && phase.Layer_Axis <= 3) {
    const int j = phase.Layer_Axis;
    const int o1 = j == 1 ? 2 : 1, o2 = j == 3 ? 2 : 3;
    if (std::lround(hr(o1)) != 0 || std::lround(hr(o2)) != 0) {
      const float rj = phase.Cell->Rec_Lengths(j);
      const float g = hr(j) * rj * rj * d;
      Bl = lambda * Two_Deg_Per_Rad_8_F * g / cost;
    }
  }

  float S = 0.0f, Fs = 0.0f;
  MS::STRAIN(n, k, H, K, L, ph, S, q, metric, MS::Strain_Derivatives_Record());
  MS::Size_Broadening(n, k, dc.wavelength, H, K, L, ph, Fs, q, metric, MS::Size_Derivatives_Record());

  const float X = val(RD::slot::X), Yv = val(RD::slot::Y), LorStr = val(RD::slot::Lor_Strain);
  const float rootS = std::sqrt(std::fabs(S));
  float Ueff = 0.0f, Xeff = 0.0f, Yeff = 0.0f;
  if (npr == 7) {
    D::HSS(s) = rootS;
    Xeff = X + LorStr * rootS;
    Yeff = Yv + Fs + Del_Y;
    Ueff = U + Del_U + (1.0f - LorStr) * (1.0f - LorStr) * S;
  } else {
    Ueff = U + Del_U + S;
  }

  float Sh = 0.0f;
  MS::Reflection_Shift(n, k, dc.wavelength, H, K, L, ph, tn, Sh, q, metric, MS::Shift_Derivatives_Record());

  const float two_theta = ang.Peak(Sh, Shift);
  D::REFS(k, 2, n) = two_theta;
  D::REFS(k, 4, n) = d;
  // The resolution file's widths are read at the peak's place of this pass, not where the list put it.
  if (pat.Res != 0) IW::Resolution_At_Reflection(n, dc.wavelength, k, two_theta, tn * tn, tn, cost);
  detail::Refresh_Satellite_Factor(n, k, ph, iv, sin2, sint, cost, ang.Bragg(), dc.wavelength);
  // The Lorentz factor follows the peak wherever the refined values moved it; a moving satellite's is taken above.
  if (!detail::Satellite_Moves(ph, iv))
    D::REFS(k, 3, n) =
        RF::Followed_Intensity_Factor(ph, n, k, sin2, sint, cost, two_theta, dc.wavelength, D::REFS(k, 3, n));
  const bool asym = two_theta <= pat.AsyLim;

  // The split profile's S_L widens the left half of the peaks up to 90 degrees, D_L the right half beyond.
  const float c_disp = RF::Displacement_On_Cos_2Theta(n) ? cos2t : cost;
  const bool split_low = npr == 11 && RF::Cw_Peak_Position(two_theta, RF::Cw_Displacement_Of(n, ph)) <= 90.0f;
  const bool split_high = npr == 11 && !split_low;
  const float hg2 = W + D::GGI(k, n) + D_HG2 + GauSiz / cos2 + Bl * Bl + (V + Ueff * tn) * tn +
                    (split_low ? val(RD::slot::S_L) / (tn * tn) : 0.0f);
  if (hg2 > 0.0f) {
    D::HALFG(k, n) = std::sqrt(hg2);
  } else {
    // A zero width is given the same tiny width as a negative one, but it is not reported.
    D::HALFG(k, n) = Tiny_Width;
    if (hg2 < 0.0f) {
      hg_flag = -1;
      width_message(" => Square of FWHM(G) < 0 at 2theta: ", two_theta, ph, " -> Fixing to HG=1.0e-10");
    }
  }
  if (npr == 7) {
    const float hl = D_HL + D::CCI(k, n) + Yeff / cost + Xeff * tn;
    if (hl > 0.0f) {
      D::HALFL(k, n) = hl;
    } else {
      D::HALFL(k, n) = Tiny_Width;
      if (hl < 0.0f) {
        hl_flag = -1;
        width_message(" => Lorentzian FWHM < 0 at 2theta: ", two_theta, ph, " -> Fixing to HL=1.0e-10");
      }
    }
    float Hw = 0.0f, eta = 0.0f;
    PK::Tch_Fwhm_Eta(D::HALFG(k, n), D::HALFL(k, n), Hw, eta);
    D::GAM(k, n) = eta;
    D::REFS(k, 1, n) = Hw;
  } else {
    D::REFS(k, 1, n) = D::HALFG(k, n);
  }
  // The right half differs from the left by its own U, V, W only: the instrument, the sample's broadening and the
  // reflection's own corrections widen both halves alike.
  float hr2 = 0.0f;
  if (npr == 11) {
    hr2 = val(RD::slot::Wr) + D::GGI(k, n) + D_HG2 + GauSiz / cos2 + Bl * Bl +
          (val(RD::slot::Vr) + (val(RD::slot::Ur) + Del_U + S) * tn) * tn +
          (split_high ? val(RD::slot::D_L) / (tn * tn) : 0.0f);
    D::HALFL(k, n) = hr2 > 0.0f ? std::sqrt(hr2) : Tiny_Width;
  }

  float f2 = D::FF(k, n);
  if (iv != 0 && (phase.Jbt == 0 || phase.Jbt == 6 || std::abs(phase.Jbt) == 4)) {
    detail::Crystal_Satellite_F2_With_Slopes(n, k, s, ph, iv, hr, s2, f2);
  } else if (phase.Jbt == 0) {
    const bool reuse = pass_f2.on;
    const Pass_F2::Key key = Pass_F2::key(hr, s2, ph);
    const float* kept = reuse ? pass_f2.find(key) : nullptr;
    if (kept != nullptr) {
      f2 = *kept;
    } else {
      Vardex_Nuclear_Structure_Factor::Strf_Nuclear(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr, s2, f2);
      if (reuse) pass_f2.keep(key, f2);
    }
  } else if (phase.Jbt == 6) {
    Vardex_Symmetry_Mode_Structure_Factor::Strf_Symmetry_Modes(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr,
                                                               s2, f2);
  } else if (std::abs(phase.Jbt) == 1 || std::abs(phase.Jbt) == 5 || std::abs(phase.Jbt) == 10 || phase.Jbt == -6) {
    detail::Magnetic_F2_With_Slopes(n, k, s, ph, offset, iv, hr, s2, metric, f2);
  } else if (std::abs(phase.Jbt) == 4) {
    Vardex_Rigid_Body::Strf_Rigid_Body(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr, s2, f2);
  } else if (std::abs(phase.Jbt) == 15) {
    detail::Modulated_F2(n, k, ph, offset, iv, hr, s2, f2);
  }
  D::FF(k, n) = f2;

  // A pass without derivatives takes the reflection's values only.
  const int npar = derivative_free_pass ? 0 : refined_count();
  if (npar > 0) {
    // Derivatives with respect to q of what the points recompute from the current cell: position, widths,
    // the asymmetry's 1/tan terms and F^2 through s2 (with the overall Debye-Waller factor below).
    PK::Q_Terms_Type& qt = PK::Q_Terms_Of_Slot(s);
    qt = PK::Q_Terms_Type{};
    const float dth = lambda * lambda / (8.0f * sint * cost);  // d theta / dq, radians
    const float dtn = (1.0f + tn * tn) * dth;
    qt.Tth = 2.0f * Deg_Per_Rad_F * dth;
    if (hg2 > 0.0f)
      qt.HG = (GauSiz * (lambda * lambda / 4.0f) / (cos2 * cos2) + (V + 2.0f * Ueff * tn) * dtn) /
              (2.0f * D::HALFG(k, n));
    if (npr == 7 && D::HALFL(k, n) > Tiny_Width) qt.HL = Yeff * (tn / cost) * dth + Xeff * dtn;
    if (npr == 11) {
      // HL holds the right-hand width here.
      const float tn3 = tn * tn * tn;
      if (hg2 > 0.0f && split_low) qt.HG -= val(RD::slot::S_L) * dtn / (tn3 * D::HALFG(k, n));
      if (hr2 > 0.0f)
        qt.HL = (GauSiz * (lambda * lambda / 4.0f) / (cos2 * cos2) +
                 (val(RD::slot::Vr) + 2.0f * (val(RD::slot::Ur) + Del_U + S) * tn) * dtn -
                 (split_high ? 2.0f * val(RD::slot::D_L) * dtn / tn3 : 0.0f)) /
                (2.0f * D::HALFL(k, n));
    }
    qt.Inv_Tan = tn != 0.0f ? -dtn / (tn * tn) : 0.0f;
    const float t2 = D::TANN2(s);
    qt.Inv_Tan2 = t2 != 0.0f ? -(1.0f + t2 * t2) / (t2 * t2) * 2.0f * dth : 0.0f;
    // Each kernel keeps its own slope in s2: the nuclear one left by another phase's reflection is not a rigid body's.
    qt.Intensity = (std::abs(phase.Jbt) == 4 ? Vardex_Rigid_Body::dF2_dS2 : Vardex_Nuclear_Structure_Factor::dF2_dS2) /
                   4.0f;  // times the corrections below
  }
  float N = f2;
  const auto gmat = Vardex_Reflections::Metric_Matrix(ph, n);
  Vardex_Reflections::Preferred_Orientation_Cw(n, dc.wavelength, k, ph, q, s2, hr, gmat, sin2, N,
                                               refined_count() > 0 ? 1 : 0);
  if (npar == 0) return;
  {
    PK::Q_Terms_Type& qt = PK::Q_Terms_Of_Slot(s);
    qt.Intensity = qt.Intensity * D::CORR(k, n) - 0.5f * val(RD::slot::Bov) * N;
    if (phase.Jbt != 0 && phase.Jbt != 6 && std::abs(phase.Jbt) != 4) qt.Intensity = 0.0f;
    // The Lorentz factor follows the cell too.
    qt.Intensity += N * detail::Lorentz_Log_Slope(ph, n, q, lambda, dc.wavelength);
    Vardex_Cell_Slopes::Keep(s, detail::Rigid_Cell_Terms(phase, D::CORR(k, n)));
  }

  const detail::Entries e{npar, pp, pat};
  const auto slot = [&e](int place, float v) { e.slot(place, v); };
  detail::Cw_Peak_Entries(e, N, tn, c_disp, sin2t, H, K, L);
  const std::array<float, 3> dq_dk{2.0f * A * H + F * K + E * L, 2.0f * B * K + F * H + Dm * L,
                                   2.0f * C * L + E * H + Dm * K};
  detail::Cw_Width_Entries(e, {ph, iv, icod_ok ? icod : 0, second_set}, dq_dk, N, tn, cos2, cost, npr == 7 ? 0.5f * N * tn : N * tn * tn);
  if (npr == 7) {
    slot(RD::slot::X, N);
    slot(RD::slot::Y, N / cost);
    slot(RD::slot::Lor_Strain, N * tn * rootS);
    if (phase.Size_Model != 0 || phase.Str >= 2)
      for (int j = 1; j <= 9; ++j) slot(RD::slot::Size_First - 1 + j, N * MS::Size_Derivatives(j) / cost);
    if (asym) {
      slot(RD::slot::S_L, N);
      slot(RD::slot::D_L, N);
    }
  } else {
    if (npr == 5 || npr == 11 || npr == 12) slot(RD::slot::X, N * two_theta);
    if (npr == 6) {
      slot(RD::slot::X, 100.0f * N / two_theta);
      slot(RD::slot::Y, 10000.0f * N / (two_theta * two_theta));
    }
    if (npr == 4) {
      slot(RD::slot::X, N);
      slot(RD::slot::Y, N);
      slot(RD::slot::S_L, N);
      slot(RD::slot::D_L, N);
    }
    if (npr == 11) {
      slot(RD::slot::Ur, N * tn * tn);
      slot(RD::slot::Vr, N * tn);
      slot(RD::slot::Wr, N);
      slot(RD::slot::Etar0, N);
      // The right-hand eta moves with 2theta as the left one does.
      slot(RD::slot::Xr, N * two_theta);
      if (split_low) slot(RD::slot::S_L, N / (tn * tn));
      if (split_high) slot(RD::slot::D_L, N / (tn * tn));
    }
    if (npr == 12 && asym) {
      slot(RD::slot::S_L, N);
      slot(RD::slot::D_L, N);
    }
    if (npr == 4 || npr == 5 || npr == 6 || npr == 11 || npr == 12) slot(RD::slot::Shape1, N);
    slot(RD::slot::Lor_Strain, N * D::REFS(k, 1, n));
  }
  detail::Close_Cw_Entries(e, k, n, s, N, tn, asym);
}

void Calc_Yi_Cw(int i, int n, float x) {
  const int npar = refined_count();
  clear_deriv();
  PK::Forget_Queued_Derivatives_Tch();
  PK::Profile_Current_Type& pc = PK::Profile_Current_For_Call();
  pc.X_Point = x;
  pc.Axial_Option = 0;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  // Observed data (an electron pattern among them) are refined; a pattern calculation is not.
  const bool observed = std::abs(pat.Job) <= 1 || pat.Job == 4;
  const bool derivs = observed && npar > 0;
  float yc = 0.0f;
  const int first = V.First_Refl_Of_Point(n), last = V.Last_Refl_Of_Point(n);
  for (Vardex_Reflection_Order::Point_Entries walk(n, i, first, last); walk; ++walk) {
    const int k = *walk;
    const int s = slot_of(k);
    Reflection_Frame scratch;
    const Reflection_Frame* const framed = loop_frame(k, n, s, pat, pc, scratch);
    if (framed == nullptr) continue;
    const Reflection_Frame& frame = *framed;
    const int ph = frame.ph, npr = frame.npr;
    const RD::Phase_Pattern_Record& pp = *frame.pp;
    const auto& val = pp.Val;
    const int icod = frame.icod;
    const float pos = frame.pos, hsafe = frame.hsafe;
    const float delta = x - pos;
    pc.Delta = delta;
    const float hx = frame.side_width(delta);
    const float x2 = delta * delta / (hx * hx);
    if (Vardex_Reflections::Beyond_Window(x2, pat.Wdt)) continue;
    float Fa = 0.0f, Fb = 0.0f, Af = 1.0f, a = 0.0f, ez = 0.0f;
    if (RD::is_true(pc.Asym_Active)) {
      ez = PK::Asymmetry_Terms(delta / hsafe, Fa, Fb);
      Af = asymmetry_factor(val, s, Fa, Fb, a);
    }
    pc.Axial_Slot = s;
    const float omega = PK::Profile_Value(n, npr, x2, pos);
    pc.Axial_Slot = 0;
    const float c = omega * frame.intensity * Af * val(RD::slot::Scale);
    yc += c * frame.ff * frame.corr;
    if (!derivs) continue;
    const bool have_q = detail::set_q_position(s);
    if (npr == 7) {
      // The contiguous form of the slot's row is used when it is the one the set-up of this reflection stored.
      // The point's TCH pairs are queued (their quotients taken eight at a time); the queue is emptied before any
      // other term reaches DERIV.
      PK::Add_Derivatives_Tch(n, k, s, icod, c, omega, Fa, Fb, Af, frame.size_flag);
      continue;
    }
    PK::Flush_Derivatives_Tch();
    if (npr == 12) {
      PK::Distribute_Derivatives_Axial(n, k, s, icod, c, omega, Fa, Fb, a, Af);
      continue;
    }
    // General family: chain factors by the kind of each parameter, later kinds overriding earlier ones.
    // Logarithmic derivatives of omega x A with respect to the position and to H (A through z = Delta/H).
    const float dlog = pc.Dlog;
    const float h2 = hsafe * hsafe;
    const bool asym_moves = RD::is_true(pc.Asym_Active) && 1.0f - a > 0.0f;
    // The asymmetry goes with z = Delta/H of the (left) width.
    const detail::Asymmetry_Slopes_Type asl =
        detail::asymmetry_slopes(val, s, asym_moves, have_q, delta, hsafe, ez, Fa, Fb, Af);
    const float a_q = asl.a_q, asym_pos = asl.pos, asym_h = asl.h;
    float lpos = 2.0f * delta * dlog / h2 + asym_pos;
    float lh = (2.0f * dlog * x2 - 1.0f) / hsafe + asym_h;
    // The pseudo-Voigt's mixing follows 2theta and H.
    float leta = 0.0f;
    if (npr == 5 && omega > 0.0f) {
      leta = PK::Pseudo_Voigt_Deta(x2) / (hsafe * omega);
      lh += leta * val(RD::slot::Lor_Strain);
    }
    // The Pearson VII exponent follows 2theta alone: its log-slope in m, and dm/d(2theta) for the cell.
    float lm = 0.0f, dm_dtth = 0.0f;
    if (npr == 6) {
      const PK::Pearson_Vii_Constants& pv = PK::Pvii(ph, n);
      const float sv = 1.0f + pv.Slope * x2;
      lm = pv.Dx * x2 / sv + pv.Dlnc - std::log(sv);
      const float tth = D::REFS(k, 2, n);
      dm_dtth = -100.0f * val(RD::slot::X) / (tth * tth) - 20000.0f * val(RD::slot::Y) / (tth * tth * tth);
    }
    // The split profile: each half has its own width and eta, and both enter the norm, so that a point of one
    // half moves with the other half's width and eta too.
    float lhr = 0.0f, letar = 0.0f;
    if (npr == 11) {
      const bool right = delta > 0.0f;
      const float hr = frame.hright, eta_l = PK::Shape_Ph(ph, n), eta_r = PK::Shape_Right_Ph(ph, n);
      const float cl = 0.25f * (1.0126586f * eta_l + 2.128934f), cr = 0.25f * (1.0126586f * eta_r + 2.128934f);
      const float norm = cl * hsafe + cr * hr;
      const float J = omega * norm;
      const float own_eta = (std::fabs(J) > 1.0e-6f ? PK::Pseudo_Voigt_Peak_Deta(x2) / J : 0.0f) -
                            0.2531646f * (right ? hr : hsafe) / norm;
      lpos = 2.0f * delta * dlog / (hx * hx) + asym_pos;
      lh = (right ? -cl / norm : 2.0f * dlog * x2 / hsafe - cl / norm) + asym_h;
      lhr = right ? 2.0f * dlog * x2 / hr - cr / norm : -cr / norm;
      leta = right ? -0.2531646f * hsafe / norm : own_eta;
      letar = right ? own_eta : -0.2531646f * hr / norm;
      lh += leta * val(RD::slot::Lor_Strain);
    }
    // The three-component profile: each component sits at its own offset, so the slopes in the position and the
    // width are summed over the components rather than taken from the centre's.
    float lw1 = 0.0f, lw2 = 0.0f, loff = 0.0f, tn_trip = 0.0f;
    if (npr == 4) {
      const float eta = PK::Shape_Ph(ph, n), off = pc.Trip_Offset, w1 = pc.Trip_W1, w2 = pc.Trip_W2;
      const float w[3] = {w1, 1.0f - w1 - w2, w2}, at[3] = {delta + off, delta, delta - off};
      float v = 0.0f, pd = 0.0f, px = 0.0f, de = 0.0f, pvs[3], sl[3];
      for (int j = 0; j < 3; ++j) {
        const float xj = at[j] * at[j] / h2;
        pvs[j] = PK::Pseudo_Voigt_Value(eta, xj);
        sl[j] = PK::Pseudo_Voigt_Slope(eta, xj);
        v += w[j] * pvs[j];
        pd += w[j] * sl[j] * at[j];
        px += w[j] * sl[j] * xj;
        de += w[j] * PK::Pseudo_Voigt_Deta(xj);
      }
      tn_trip = D::TANN(s);
      if (v > 0.0f) {
        lpos = 2.0f * pd / (v * h2) + asym_pos;
        lh = (2.0f * px / v - 1.0f) / hsafe + asym_h;
        leta = de / v;
        lw1 = (pvs[0] - pvs[1]) / v;
        lw2 = (pvs[2] - pvs[1]) / v;
        loff = 2.0f * (-w1 * at[0] * sl[0] + w2 * at[2] * sl[2]) / (h2 * v);
      }
    }
    const float gw = lh / (2.0f * hsafe);
    const float gwr = npr == 11 ? lhr / (2.0f * frame.hright) : 0.0f;
    // What widens both halves of the split profile alike takes both halves' factors.
    const float gboth = gw + gwr;
    const float fpos = lpos;
    static std::vector<float> f;
    f.assign(static_cast<size_t>(npar) + 1, 1.0f);
    auto put = [&](int num, float v) {
      if (num >= 1 && num <= npar) f[static_cast<size_t>(num)] = v;
    };
    auto slot = [&](int place, float v) {
      if (place >= 1 && place <= D::MPAR) put(pp.Num(place), v);
    };
    for (int j : {RD::slot::U, RD::slot::V, RD::slot::W, RD::slot::U2, RD::slot::V2, RD::slot::W2}) slot(j, gw);
    slot(RD::slot::GauSiz, gboth);
    for (int j = RD::slot::Strain_First; j <= RD::slot::Strain_Last; ++j) slot(j, gboth);
    // Only the pseudo-Voigts' eta has a term in H: elsewhere that place moves nothing.
    slot(RD::slot::Lor_Strain, 0.0f);
    if (npr == 5 || npr == 11) {
      slot(RD::slot::Shape1, leta);
      slot(RD::slot::X, leta);
      slot(RD::slot::Lor_Strain, leta);
    }
    if (npr == 6) {
      slot(RD::slot::Shape1, lm);
      slot(RD::slot::X, lm);
      slot(RD::slot::Y, lm);
    }
    if (npr == 11) {
      for (int j : {RD::slot::Ur, RD::slot::Vr, RD::slot::Wr}) slot(j, gwr);
      slot(RD::slot::Etar0, letar);
      slot(RD::slot::Xr, letar);
      slot(RD::slot::S_L, gw);
      slot(RD::slot::D_L, gwr);
    }
    if (npr == 4) {
      slot(RD::slot::Shape1, leta);
      slot(RD::slot::X, lw1);
      slot(RD::slot::Y, lw2);
      slot(RD::slot::S_L, loff * Deg_Per_Rad_F * tn_trip);
      slot(RD::slot::D_L, lw2 * tn_trip);
    }
    for (int j : {RD::glb::Zero, RD::glb::SyCos, RD::glb::SySin, RD::glb::Lambda}) put(pat.Glb_Num(j), fpos);
    for (int j : {RD::slot::Zero_Ph, RD::slot::SyCos_Ph, RD::slot::SySin_Ph, RD::slot::Shift1, RD::slot::Shift2,
                  RD::slot::Shift3})
      slot(j, fpos);
    if (RD::Phase(ph).ModS != 0)
      for (int j = RD::slot::Shift_Model_First; j <= RD::slot::Shift_Model_Last; ++j) slot(j, fpos);
    // The reflection's own corrections act on the Gaussian width and on the position; these profiles have
    // no Lorentzian width for the other two to act on.
    if (icod >= 1 && icod + 4 <= D::MPAR) {
      slot(icod, gboth);
      slot(icod + 1, 0.0f);
      slot(icod + 2, fpos);
      slot(icod + 3, gboth);
      slot(icod + 4, 0.0f);
    }
    // The cell's entries take the whole derivative in q below.
    for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) slot(j, 0.0f);
    const int iv = D::IHKL(k, n);
    if (iv >= 1 && iv <= D::N_EQ)
      for (int j = 1; j <= 3; ++j) put(RD::Restraints(ph).Kvec(iv).Num(j), 0.0f);
    if (RD::is_true(pc.Asym_Active)) {
      const float fa = Af > 0.0f ? Fa / Af : 0.0f, fb = Af > 0.0f ? Fb / Af : 0.0f;
      slot(RD::slot::Asy1, fa);
      slot(RD::slot::Asy2, fb);
      slot(RD::slot::Asy3, fa);
      slot(RD::slot::Asy4, fb);
    }
    for (int p = 1; p <= npar; ++p) D::DERIV(p) += D::DERSTO(s, p) * c * f[static_cast<size_t>(p)];
    Vardex_Satellite_Slopes::Add_To_Derivatives(s, ph, iv, c, npar);
    Vardex_Cell_Slopes::Add_To_Derivatives(s, ph, n, c, npar);
    if (have_q) {
      const PK::Q_Terms_Type& qt = PK::Q_Terms[static_cast<size_t>(s)];
      const float N = frame.ff * frame.corr;
      // The three-component profile's side weight and offset follow tan(theta).
      const float dtn = (1.0f + tn_trip * tn_trip) * qt.Tth / (2.0f * Deg_Per_Rad_F);
      const float trip = npr == 4 ? (loff * val(RD::slot::S_L) * Deg_Per_Rad_F + lw2 * val(RD::slot::D_L)) * dtn : 0.0f;
      const float dq =
          c * (N * (lpos * qt.Pos + lh * qt.HG + lhr * qt.HL +
                    ((npr == 4 ? 0.0f : leta * val(RD::slot::X)) + letar * val(RD::slot::Xr) + lm * dm_dtth) *
                        qt.Tth +
                    trip -
                    (Af > 0.0f ? a_q / Af : 0.0f)) +
               qt.Intensity);
      auto qadd = [&](int num) {
        if (num >= 1 && num <= npar) D::DERIV(num) += D::DERSTO(s, num) * dq;
      };
      for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) {
        const int num = pp.Num(j);
        // Several slots may carry one number: its entry already sums them.
        bool first = true;
        for (int o = RD::slot::Cell_First; o < j; ++o)
          if (pp.Num(o) == num) first = false;
        if (first) qadd(num);
      }
      if (iv >= 1 && iv <= D::N_EQ)
        for (int j = 1; j <= 3; ++j) qadd(RD::Restraints(ph).Kvec(iv).Num(j));
    }
  }
  PK::Flush_Derivatives_Tch();

  detail::Finish_Point(i, n, x, yc, observed, npar);
}

Background_File_Place Background_File_Place_Of(int i, int n) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  Background_File_Place at;
  at.abscissa = (1.0f + pat.Glb(RD::glb::Back_X_Scale)) * D::TXV(i, n) + pat.Glb(RD::glb::Back_X_Shift);
  if (pat.Step_Constant != 0 && pat.Step != 0.0f) {
    at.per_abscissa = 1.0f / pat.Step;
    at.index = 1.0f + (at.abscissa - pat.Thmin) / pat.Step;
  } else if (i >= 2 && D::TXV(i, n) != pat.Thmin) {
    at.per_abscissa = static_cast<float>(i - 1) / (D::TXV(i, n) - pat.Thmin);
    at.index = 1.0f + static_cast<float>(i - 1) * (at.abscissa - pat.Thmin) / (D::TXV(i, n) - pat.Thmin);
  }
  return at;
}

namespace {

// The stored background at point i: a background pattern read from a file is scaled, offset and shifted.
float stored_background(int i, int n) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  if (pat.Nba == 1 && pat.Nba_Sign == 1) {
    const int npts = pat.NPTS;
    if (npts < 2) return D::BK(std::max(i, 1), n);
    const float m = Background_File_Place_Of(i, n).index;
    int p = static_cast<int>(m);
    p = std::min(p, npts - 1);
    if (p < 1) p = 1;
    return pat.Glb(RD::glb::Back_Scale) *
               (D::BK(p, n) + (D::BK(p + 1, n) - D::BK(p, n)) * (m - static_cast<float>(p))) +
           pat.Glb(RD::glb::Back_Offset);
  }
  return D::BK(i, n);
}

}  // namespace

void detail::Finish_Point(int i, int n, float x, float yc, bool observed, int npar) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  // The entry of a refined global parameter of the background.
  auto gadd = [&](int j, float v) {
    if (j < 1 || j > D::NGL) return;
    const int num = pat.Glb_Num(j);
    if (num >= 1 && num <= npar) D::DERIV(num) += multiplier(pat.Glb_Code(j)) * v;
  };
  if (RD::is_true(V.Bkg_Refined(n)) && npar > 0) {
    if (RD::is_true(V.Bkg_Interpolated(n))) {
      if (i < V.Bkg_Last_Point(n) || V.Bkg_Interval(n) < 1) V.Bkg_Interval(n) = 1;
      // Advance over every background point passed since the last call, not just one.
      while (V.Bkg_Interval(n) + 1 < D::IBACP && x > pat.Back_Pos(V.Bkg_Interval(n) + 1) &&
             pat.Back_Pos(V.Bkg_Interval(n) + 2) > pat.Back_Pos(V.Bkg_Interval(n) + 1))
        ++V.Bkg_Interval(n);
      const int b = V.Bkg_Interval(n);
      const float t0 = pat.Back_Pos(b), t1 = pat.Back_Pos(b + 1);
      const float r = t1 != t0 ? (x - t0) / (t1 - t0) : 0.0f;
      gadd(RD::glb::Back(b), 1.0f - r);
      gadd(RD::glb::Back(b + 1), r);
      V.Bkg_Last_Point(n) = i;
    } else {
      gadd(RD::glb::Back_First, 1.0f);
      if (pat.Nba == 4 && pat.Nba_Sign == -1) {
        const float fq = pat.Uni == 1 ? 180.0f / pat.Thmax : 1.0f;
        for (int m = 1; m <= 17; ++m) gadd(RD::glb::Back(m + 1), std::cos(static_cast<float>(m) * fq * x / Deg_Per_Rad_6_F));
      } else if (pat.Nba == 5 && pat.Nba_Sign == -1) {
        float t = 2.0f * (x - (pat.Thmax + pat.Thmin) / 2.0f) / (pat.Thmax - pat.Thmin);
        t = std::clamp(t, -1.0f, 1.0f);
        const float ac = std::acos(t);
        for (int m = 1; m <= 23; ++m) gadd(RD::glb::Back(m + 1), std::cos(static_cast<float>(m) * ac));
      } else {
        const float u = x / pat.Bkpos - 1.0f;
        float um = 1.0f;
        for (int m = 1; m <= 8; ++m) {
          um *= u;
          gadd(RD::glb::Back(m + 1), um);
        }
        gadd(RD::glb::Back_Inverse_X, 1.0f / x);
        gadd(RD::glb::Back_Inverse_X2, 1.0f / (x * x));
        gadd(RD::glb::Back_Inverse_X3, 1.0f / (x * x * x));
        if (pat.Nba == 1 && pat.Nba_Sign == -1 && pat.Lambda1 != 0.0f) {
          const float qd = 4.0f * Pi_F * std::sin(x / Two_Deg_Per_Rad_F) / pat.Lambda1;
          for (int m = 1; m <= 6; ++m) {
            const float dist = pat.Glb(RD::glb::Debye_Dist_First - 1 + m);
            const float av = qd * dist;
            // A term at a vanishing argument is its amplitude, flat in its distance.
            if (std::fabs(av) < 1.0e-4f) {
              if (qd > 0.0f) gadd(RD::glb::Debye_Amp_First - 1 + m, 1.0f);
              continue;
            }
            gadd(RD::glb::Debye_Amp_First - 1 + m, std::sin(av) / av);
            gadd(RD::glb::Debye_Dist_First - 1 + m,
                 (av * std::cos(av) - std::sin(av)) * pat.Glb(RD::glb::Debye_Amp_First - 1 + m) / (av * dist));
          }
        }
      }
    }
  }
  if (RD::is_true(V.Bkg_From_Pattern(n)) && npar > 0) {
    // The last point takes the slope of the interval before it.
    const int i0 = i < pat.NPTS ? i : std::max(i - 1, 1);
    const int i1 = std::min(i0 + 1, std::max(pat.NPTS, 1));
    const float b0 = stored_background(i0, n), b1 = stored_background(i1, n);
    const float dx = D::TXV(i1, n) - D::TXV(i0, n);
    const float g14 = pat.Glb(RD::glb::Back_Scale), g15 = pat.Glb(RD::glb::Back_Offset);
    const float bi = stored_background(i, n);
    if (g14 != 0.0f) gadd(RD::glb::Back_Scale, (bi - g15) / g14);
    gadd(RD::glb::Back_Offset, 1.0f);
    if (dx != 0.0f) {
      gadd(RD::glb::Back_X_Scale, (b1 - b0) * x * g14 / dx);
      gadd(RD::glb::Back_X_Shift, (b1 - b0) * g14 / dx);
    }
  }
  // The coefficients of the additional background profiles, refined with the background formula or points, or
  // beside a background file or the Fourier-filtered background.
  if ((pat.More == 2 || pat.More == 3) && (RD::is_true(V.Bkg_Refined(n)) || BP::Profiles_Added_At_Points(pat)) &&
      npar > 0) {
    const int count = std::clamp(pat.N_Back_Profiles, 0, RD::N_BACK_FILES);
    for (int k = 1; k <= count; ++k) gadd(RD::glb::Back_Profile_First - 1 + k, BP::Profile_At(i, k, n));
  }

  D::YC(i, n) = yc;
  if (!observed) return;

  const float bk = Background_Value(i, n);
  const float r = D::Y(i, n) - yc - bk;
  const float yt = yc + bk, yo = D::Y(i, n);
  float w = 0.0f;
  switch (pat.Iwg) {
    case 1: {
      // A zero count or a zero calculated value would give an infinite weight: the variance is floored.
      const float cf = pat.Cnorm;
      const int counter = D::IWW(i, n);
      const int iw = counter > 0 ? counter : 1;
      float var = std::fabs(yt / static_cast<float>(iw)) * cf;
      if (!(var > 0.0f)) var = cf > 0.0f ? cf : 1.0f;
      D::VAR(i, n) = var;
      w = 1.0f / var;
      break;
    }
    case 2: {
      const float t = 0.2f * (2.0f * yt + yo) / 3.0f;
      const float v = D::VAR(i, n) + t * t;
      w = v > 0.0f ? 1.0f / v : 0.0f;
      break;
    }
    case 3: {
      const D::Weighting_Record& wg = D::WGHT(n);
      // The record's fields a..f hold the values 2..7 of the weighting line.
      const float b = wg.f * yo + (1.0f - wg.f) * yt;
      const float v = D::VAR(i, n) + (wg.a * b) * (wg.a * b) + wg.b * b + wg.d;
      w = v > 0.0f ? 1.0f / v : 0.0f;
      break;
    }
    default:
      w = D::VAR(i, n) > 0.0f ? 1.0f / D::VAR(i, n) : 0.0f;
      break;
  }
  if (RD::Run.NPATT > 1) w *= RD::Run.W_PAT(n);
  if (npar == 0 || !D::VX.allocated() || !D::RJAC.allocated()) return;
  const int nv = std::min({npar, D::VX.ubound(), D::RJAC.ubound(1), D::RJAC.ubound(2)});
  Accumulate_Normal_Equations(&D::DERIV(1), nv, w, r);
}

float Background_Value(int i, int n) {
  const float b = stored_background(i, n);
  return BP::Profiles_Added_At_Points(RD::Pattern(n)) ? b + BP::Profile_Sum(i, n) : b;
}

void Add_Background_To_Calculated_Profile(int n, bool calculation) {
  for (int i = 1; i <= RD::Pattern(n).NPTS; ++i) {
    const float t = Background_Value(i, n) + D::YC(i, n);
    if (calculation) D::Y(i, n) = t;
    D::YC(i, n) = t;
  }
}

void Keep_Fitted_Background(int n) {
  for (int i = 1; i <= RD::Pattern(n).NPTS; ++i) D::BK(i, n) = Background_Value(i, n);
}

void Install_Background_Hook() { Vardex_Reflection_Order::Set_Point_Background(Background_Value); }

void Set_Pattern_Kind_Flags(int p, bool interpolated, bool refined, bool from_pattern, bool cos2theta) {
  V.Bkg_Interpolated(p) = interpolated ? RD::L_True : RD::L_False;
  V.Bkg_Refined(p) = refined ? RD::L_True : RD::L_False;
  V.Bkg_From_Pattern(p) = from_pattern ? RD::L_True : RD::L_False;
  V.Disp_Form_Flag(p) = cos2theta ? RD::L_True : RD::L_False;
}

void Start_Point_Loop(int p) {
  V.Bkg_Interval(p) = 0;
  V.Bkg_Last_Point(p) = 0;
  ++loop_number;
  loop_running = true;
}

void End_Point_Loop() { loop_running = false; }

void Set_Point_Reflections(int p, int first, int last) {
  V.First_Refl_Of_Point(p) = first;
  V.Last_Refl_Of_Point(p) = last;
}

}  // namespace Vardex_Profile_Calculation
