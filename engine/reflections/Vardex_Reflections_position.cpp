/*
 * Turns the stored abscissa of a list entry into the place where its peak falls, and gives the
 * window about it. Window_Of_Entry relies on Peak_Position, which decodes the entry's phase and
 * branches on the pattern's Uni: bank calibration for time of flight and energy, a bare zero for Q
 * and 1/d, displacement terms otherwise. Zeros and calibrations are read from the run data at each
 * call, so a changed value shows at the next one; the entry's REFS columns must be filled
 * beforehand.
 */
#include "reflections/Vardex_Reflections.hpp"

#include <cmath>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Reflections {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace RZ = Vardex_Resolution_File;
using Vardex_Constants::Deg_Per_Rad_6_F;

namespace {
double dbl(float v) { return static_cast<double>(v); }
bool valid_phase(int ph) { return ph >= 1 && ph <= D::NPHT; }
}  // namespace

bool Displacement_On_Cos_2Theta(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  return p.Job == 1 || p.Job == 3 || p.Ilo == 3 || p.Ilo == -2;
}

Cw_Displacement Cw_Displacement_Of(int pattern, int phase) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  Cw_Displacement d;
  d.zero = p.Glb(RD::glb::Zero);
  d.sy_cos = p.Glb(RD::glb::SyCos);
  d.sy_sin = p.Glb(RD::glb::SySin);
  // A phase number outside 1..NPHT leaves the pattern's own terms alone, without indexing the
  // phase records.
  if (valid_phase(phase)) {
    const auto& v = RD::Phase_Pattern(phase, pattern).Val;
    d.zero += v(RD::slot::Zero_Ph);
    d.sy_cos += v(RD::slot::SyCos_Ph);
    d.sy_sin += v(RD::slot::SySin_Ph);
  }
  d.cos_2theta = Displacement_On_Cos_2Theta(pattern);
  return d;
}

Cw_Angle_Terms Cw_Displacement_Terms(float r, bool cos_2theta) {
  const float two_theta = r / Deg_Per_Rad_6_F;
  // Only the cosine term changes its argument: at r = 60 degrees it is cos 60 = 0.5 with the flag,
  // else cos 30 = 0.866.
  return {cos_2theta ? std::cos(two_theta) : std::cos(two_theta / 2.0f), std::sin(two_theta)};
}

float Cw_Peak_Position(float r, const Cw_Displacement& d, const Cw_Angle_Terms& t) {
  // Summed in double and rounded once, so small shifts are not lost against a large angle.
  return static_cast<float>(dbl(r) + dbl(d.zero) + dbl(d.sy_cos) * dbl(t.c_disp) + dbl(d.sy_sin) * dbl(t.sin_2theta));
}

float Cw_Peak_Position(float r, const Cw_Displacement& d) {
  return Cw_Peak_Position(r, d, Cw_Displacement_Terms(r, d.cos_2theta));
}

float Cw_Displacement_At(float x, const Cw_Displacement& d) {
  // The terms are taken at x itself, and the result is the shift alone, without x.
  const Cw_Angle_Terms t = Cw_Displacement_Terms(x, d.cos_2theta);
  return static_cast<float>(dbl(d.zero) + dbl(d.sy_cos) * dbl(t.c_disp) + dbl(d.sy_sin) * dbl(t.sin_2theta));
}

Bank_Calibration Bank_Calibration_Of(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  Bank_Calibration b;
  b.zero = Pattern_Zero(pattern);
  b.quadratic = p.Glb(RD::glb::Dtt2) + (p.Res != 0 ? RZ::Resolution_Of(pattern).Dtt2_i : 0.0f);
  return b;
}

float Peak_Position(int pattern, int k) {
  const int ph = Decode_Reflection_Code(D::IREFS(k, pattern)).phase;
  const float r = D::REFS(k, 2, pattern), d = D::REFS(k, 4, pattern);
  const int uni = RD::Pattern(pattern).Uni;
  if (uni == 1) {
    const bool crossover = valid_phase(ph) && RD::Phase_Pattern(ph, pattern).Npr == 10;
    return Tof_Peak_Position(r, d, Bank_Calibration_Of(pattern), crossover);
  }
  // An entry without a positive d keeps its stored abscissa, with no calibration applied.
  if (uni == 2) return d > 0.0f ? Energy_Peak_Position(r, d, Bank_Calibration_Of(pattern)) : r;
  if (uni == 3 || uni == 4) return r + Pattern_Zero(pattern);
  return Cw_Peak_Position(r, Cw_Displacement_Of(pattern, ph));
}

Entry_Window Window_Of_Entry(int pattern, int k) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const int ph = Decode_Reflection_Code(D::IREFS(k, pattern)).phase;
  const int npr = valid_phase(ph) ? RD::Phase_Pattern(ph, pattern).Npr : 0;
  Entry_Window w;
  w.low = p.Wdt * D::REFS(k, 1, pattern);
  // Npr 11 has two half widths, the upper one in HALFL.
  w.high = npr == 11 ? p.Wdt * D::HALFL(k, pattern) : w.low;
  // The decay tails of a time-of-flight peak widen its window on each side; a profile without decay constants keeps
  // its Gaussian window.
  const float alpha = D::REFS(k, 5, pattern), beta = D::REFS(k, 6, pattern);
  if (p.Uni == 1 && npr != 7 && alpha > 0.0f && beta > 0.0f) {
    constexpr float Two_Ln2_F = 1.3862944f;
    w.low = p.Wdt * (D::REFS(k, 1, pattern) + Two_Ln2_F / alpha);
    // With Wdt 10, width 5, alpha 0.5 and beta 0.05, low is 77.7 and high 327.3.
    w.high = p.Wdt * (D::REFS(k, 1, pattern) + Two_Ln2_F / beta);
  }
  w.x = Peak_Position(pattern, k);
  return w;
}

}  // namespace Vardex_Reflections
