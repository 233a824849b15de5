// The scattering variables of reflections, which the lists, the patterns and the searches all need.
#include "geometry/Tabrix_Reflection_Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// calcul_theta writes sin(theta)/lambda, d and theta back into the shared reflection store through
// this reference; static keeps the name local to this file.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
}  // namespace Tabrix_Data_Stores::Fill_Writes

struct Tabrix_Reflection_Geometry::Reflection_Geometry_Access {
  static constexpr Reflection_Geometry_Variables& Values = Reflection_Geometry_Store::Values;
};

namespace {
// The header's reciprocal_cell and theta_computed are const views of this same state, so what is
// written through V shows there at once.
auto& V = Tabrix_Reflection_Geometry::Reflection_Geometry_Access::Values;
}  // namespace

namespace Tabrix_Reflection_Geometry {

namespace {

using Tabrix_Screen::write_info;

// Deg turns radians into degrees when multiplied and degrees into radians when divided by; both
// uses occur below.
constexpr float Pi = 3.1415927f, Four_Pi = 12.566371f, Deg = 180.f / Pi;

// A value that has none (the d of 0 0 0) keeps its field, with "?" at its right end.
std::string no_value(int width) { return std::string(static_cast<std::size_t>(width - 1), ' ').append("?"); }

// The finiteness test comes before the formatting, so an infinite d fills its field with the same
// width as a number and the columns stay aligned: f(infinity, 10, 4) is nine spaces and "?".
std::string f(float x, int width, int decimals) {
  if (!std::isfinite(x)) return no_value(width);
  return vx::rt::sformat("(f" + std::to_string(width) + "." + std::to_string(decimals) + ")", x);
}

// theta (deg) of a reflection of spacing d; 90 when lambda/2d is 1 or more.
float theta_of_d(float lambda, float d) {
  // Bragg's law, sin(theta) = lambda/2d. With lambda 1 and d 1, x is 0.5 and theta 30; with d 0.5,
  // x is 1 and the result is 90 without calling asin. An infinite d gives x = 0 and theta 0.
  const float x = lambda / (2.f * d);
  return x < 1.f ? std::asin(x) * Deg : 90.f;
}

std::string indices(const std::array<float, 3>& h) { return vx::rt::sformat("(3(1x,f6.2))", h[0], h[1], h[2]); }

// One row of the d_hkl table. It works on the stored reciprocal cell through inverse_d2, so
// calcul_reciprocal_cell must have run for the current cell. The marker takes the fifth column,
// which is blank in unmodulated rows, so both kinds line up under one header.
void write_reflection(const std::array<float, 3>& h, char marker, bool modulated) {
  const Tabrix_Crystal_Data::Crystal_Data& cd = Tabrix_Crystal_Data::crystal_data;
  const float inv_d2 = inverse_d2(h);
  // 0 0 0 has no spacing: its d is "?", and sin(theta)/lambda is taken from 1/d^2 so that it stays 0.
  const float stl = std::sqrt(std::max(0.f, inv_d2)) / 2.f;
  const float d = inv_d2 > 0.f ? 1.f / std::sqrt(inv_d2) : std::numeric_limits<float>::infinity();
  const float Q = Four_Pi * stl;
  std::string row = modulated ? std::string(4, ' ').append(1, marker) : std::string(5, ' ');
  row.append(indices(h)).append(5, ' ');
  row.append(5, ' ').append(f(d, 10, 4)).append(5, ' ').append(f(stl, 10, 4)).append(5, ' ').append(f(Q, 10, 4));
  if (cd.wavelength_defined) {
    const float x = cd.wavelength * stl;
    // The arctangent form equals asin(x), and the test on x * x keeps the root's argument above 0
    // so that the division holds. For x = 0.5 it is atan(0.5 / 0.8660), 30 degrees, hence a 2theta
    // of 60.
    float two_theta = x * x < 1.f ? 2.f * std::atan(x / std::sqrt(1.f - x * x)) * Deg : 180.f;
    const auto& s = Tabrix_Value_Requests::value_requests.shift_2theta;
    // The cosine and sine are taken at the unshifted 2theta, since the right side is evaluated
    // before the assignment. With 2theta 60 and shifts 0.1, 0.2, 0 the result is 60 + 0.1 + 0.1 =
    // 60.2, and the theta printed is half of that, 30.1.
    two_theta = two_theta + s[0] + s[1] * std::cos(two_theta / Deg) + s[2] * std::sin(two_theta / Deg);
    row.append(5, ' ').append(f(two_theta / 2.f, 10, 4)).append(5, ' ').append(f(two_theta, 10, 4));
  }
  write_info(row);
}

void write_not_allowed(const std::array<float, 3>& h) {
  write_info(std::string(5, ' ').append(indices(h)).append(5, ' ').append(" <<< not allowed !"));
}

}  // namespace

// Each reciprocal length is the area of a cell face over the volume, so the volume must be
// non-zero and belong to the present parameters. For a right-angled cell of 4, 5, 10 the volume is
// 200 and a* = 50 / 200 = 0.25. A gamma of 120 with the other angles at 90 gives cos(gamma*) =
// 0.5.
void calcul_reciprocal_cell() {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const float r = Pi / 180.f;
  const float ca = std::cos(k.alpha * r), cb = std::cos(k.beta * r), cg = std::cos(k.gamma * r);
  const float sa = std::sin(k.alpha * r), sb = std::sin(k.beta * r), sg = std::sin(k.gamma * r);
  Reciprocal_Cell& c = V.reciprocal_cell;
  c.a_star = k.b * k.c * sa / k.volume;
  c.b_star = k.c * k.a * sb / k.volume;
  c.c_star = k.a * k.b * sg / k.volume;
  c.cos_alpha_star = (cb * cg - ca) / (sb * sg);
  c.cos_beta_star = (ca * cg - cb) / (sa * sg);
  c.cos_gamma_star = (ca * cb - cg) / (sa * sb);
}

// The indices are floats because satellites have fractional ones. With a* = 0.25, the reflection 2
// 0 0 gives 0.25, so d is 2. Rounding can leave a tiny negative sum, which is why callers clamp it
// at 0 before the root.
float inverse_d2(const std::array<float, 3>& hkl) {
  const Reciprocal_Cell& c = V.reciprocal_cell;
  const float h = hkl[0], k = hkl[1], l = hkl[2];
  return h * h * c.a_star * c.a_star + k * k * c.b_star * c.b_star + l * l * c.c_star * c.c_star +
         2.f * h * k * c.a_star * c.b_star * c.cos_gamma_star + 2.f * h * l * c.a_star * c.c_star * c.cos_beta_star +
         2.f * k * l * c.b_star * c.c_star * c.cos_alpha_star;
}

void calcul_dhkl() {
  Tabrix_Debug::trace_routine("calcul_dhkl");
  const Tabrix_Crystal_Data::Crystal_Data& cd = Tabrix_Crystal_Data::crystal_data;
  // calcul_reciprocal_cell divides by the volume, so a volume still near 0 is calculated before it
  // is called.
  if (Tabrix_Cell::current_cell.volume < 0.1f) Tabrix_Cell::volume_calculation("out");
  write_info("");
  write_info("    . d_hkl CALCULATIONS");
  write_info("      ------------------");
  write_info("");
  const std::string header = "        h      k      l               d_hkl(A)   stl_hkl(A-1)     Q_hkl(A-1)";
  if (cd.wavelength_defined) {
    write_info(std::string(5, ' ').append("Wave = ").append(vx::rt::sformat("(f10.5)", cd.wavelength)).append(" A"));
    write_info("");
    write_info(std::string(header).append("   theta(deg.)    2theta(deg.)"));
  } else {
    write_info(header);
  }
  write_info(" ");
  calcul_reciprocal_cell();
  // The group is asked for only when one was given; a symbol the library refuses tests nothing.
  const bool group = cd.space_group_defined && Tabrix_Space_Group::set_current_space_group();
  const auto absent = [&](const std::array<float, 3>& h) {
    // The group test comes first, so current_space_group is consulted only after it was set
    // successfully; without a group no reflection counts as absent.
    return group && ORVL_Reflection_Utilities::Reflection_Absent_R(vx::rt::V3<float>{h[0], h[1], h[2]},
                                                                    Tabrix_Space_Group::current_space_group);
  };
  // Blank lines separate the groups of a modulated list; this flag keeps one from appearing before
  // the first group.
  bool first = true;
  for (const std::array<float, 3>& h : cd.hkl_list) {
    if (!cd.QVEC_defined) {
      if (absent(h)) {
        write_not_allowed(h);
      } else {
        write_reflection(h, ' ', false);
      }
      continue;
    }
    // The group of a main reflection and its two satellites stands or falls with the main reflection.
    if (!first) write_info(" ");
    first = false;
    if (absent(h)) {
      write_not_allowed(h);
      continue;
    }
    const auto& q = cd.modulation_vector;
    write_reflection(h, ' ', true);
    // The satellites are not tested for absence themselves. For 1 0 0 and a modulation vector of
    // 0.5 0 0 the rows are 1, then 0.5 marked "-", then 1.5 marked "+".
    write_reflection({h[0] - q[0], h[1] - q[1], h[2] - q[2]}, '-', true);
    write_reflection({h[0] + q[0], h[1] + q[1], h[2] + q[2]}, '+', true);
  }
  write_info("");
}

// Here the 2theta shift is not applied, and wavelength_defined is not consulted: the caller must
// know that a wavelength is set.
void calcul_2theta(float stl, float& two_theta) {
  const float a = Tabrix_Crystal_Data::crystal_data.wavelength * stl;
  two_theta = a * a < 1.f ? 2.f * std::asin(a) * Deg : 180.f;
}

void X_space_calculation(std::string_view kind) {
  const std::string k = vx::rt::trim(kind);
  Tabrix_Debug::trace_routine(std::string("X_space_calculation (").append(k).append(")"));
  struct Kind {
    std::string_view name, header;
    // Serves both as the index into value_requests.values and as the case of the switch below; 4
    // and 5 must stay the angle kinds, because angle_kind tests for 4 or more.
    int list;
  };
  // The column order in each header must match the order in which the switch fills row.
  static const std::vector<Kind> kinds = {
      {"STL", "       STL(A-1)         Q(A-1)           d(A)     dstar(A-1)", 0},
      {"DHKL", "           d(A)     dstar(A-1)       STL(A-1)         Q(A-1)", 1},
      {"DSTAR", "        d*(A-1)           d(A)       STL(A-1)         Q(A-1)", 2},
      {"QHKL", "         Q(A-1)           d(A)     dstar(A-1)       STL(A-1)", 3},
      {"THETA", "     Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)", 4},
      {"2THETA", "    2Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)", 5},
  };
  const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const Kind& e) { return e.name == k; });
  if (it == kinds.end()) return;
  const Tabrix_Crystal_Data::Crystal_Data& cd = Tabrix_Crystal_Data::crystal_data;
  const bool wave = cd.wavelength_defined;
  const float lambda = cd.wavelength;
  const bool angle_kind = it->list >= 4;
  if (angle_kind && !wave) {
    write_info("");
    write_info("  !! WAVE keyword is a mandatory keyword !!");
    write_info("");
    return;
  }
  if (it->list == 0) write_info("");
  std::string header(it->header);
  if (wave && !angle_kind) {
    header.append(it->list == 0 ? "     theta(deg)   2theta(deg)" : "     theta(deg)    2theta(deg)");
  }
  write_info(header);
  write_info("");
  for (const float v : Tabrix_Value_Requests::value_requests.values[static_cast<std::size_t>(it->list)]) {
    // Drops values too small to divide by, and negative ones. The limit is on theta, so a 2THETA
    // of 0.0015 is skipped as 0.00075.
    if ((it->list == 5 ? v / 2.f : v) < 0.001f) continue;
    std::vector<float> row;
    float d = 0.f;
    switch (it->list) {
      // An STL of 0.25 gives Q = 3.14159, d = 2 and d* = 0.5. The other cases use the same
      // relations, d* = 1/d = 2 stl and Q = 4 pi stl, solved for their own input.
      case 0: d = 1.f / (2.f * v); row = {v, Four_Pi * v, d, 2.f * v}; break;
      case 1: d = v; row = {v, 1.f / v, 1.f / (2.f * v), Four_Pi / (2.f * v)}; break;
      case 2: d = 1.f / v; row = {v, 1.f / v, v / 2.f, Four_Pi * v / 2.f}; break;
      case 3: d = 2.f * Pi / v; row = {v, 2.f * Pi / v, v / (2.f * Pi), v / Four_Pi}; break;
      default: {
        const float theta = it->list == 4 ? v : v / 2.f;
        // With theta 30 and lambda 1, s is 0.5 and d is 1. The division by lambda is why the angle
        // kinds return early without a wavelength.
        const float s = std::sin(theta / Deg) / lambda;
        d = 1.f / (2.f * s);
        row = {v, d, 1.f / d, Four_Pi * s, s};
      }
    }
    if (wave && !angle_kind) {
      // A spacing too small for the wavelength shows as theta 90 and 2theta 180. These angles
      // carry no 2theta shift, unlike those of write_reflection.
      const float theta = theta_of_d(lambda, d);
      row.push_back(theta);
      row.push_back(2.f * theta);
    }
    std::string line;
    for (const float x : row) line.append(f(x, 15, 5));
    write_info(line);
  }
  write_info("");
}

void calcul_theta(int count) {
  Tabrix_Debug::trace_routine("calcul_theta");
  const Tabrix_Crystal_Data::Crystal_Data& cd = Tabrix_Crystal_Data::crystal_data;
  if (!Tabrix_Cell::cell_known || !cd.wavelength_defined) {
    write_info("");
    write_info(!Tabrix_Cell::cell_known ? "  !! CELL keyword mandatory for the Rint calculation procedure !!"
                                        : "  !! WAVE keyword mandatory for the Rint calculation procedure !!");
    write_info("");
    return;
  }
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "CALCUL_Q for all reflections");
  if (Tabrix_Cell::current_cell.volume < 0.1f) Tabrix_Cell::volume_calculation("no_out");
  calcul_reciprocal_cell();
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  // The smallest of count and the array sizes bounds the 1-based loop; a count of 0 or less
  // touches no entry.
  const int n = std::min({count, s.h.size(), s.k.size(), s.l.size(), s.sinTheta_lambda.size(), s.d_hkl.size(),
                          s.Theta_hkl.size()});
  for (int i = 1; i <= n; ++i) {
    const float inv_d2 = inverse_d2({static_cast<float>(s.h(i)), static_cast<float>(s.k(i)), static_cast<float>(s.l(i))});
    s.sinTheta_lambda(i) = std::sqrt(std::max(0.f, inv_d2)) / 2.f;
    // 0 0 0 gets an infinite d, from which theta_of_d gives theta 0.
    s.d_hkl(i) = s.sinTheta_lambda(i) > 0.f ? 1.f / (2.f * s.sinTheta_lambda(i)) : std::numeric_limits<float>::infinity();
    // For a d of 1.0e-6 or less the stored theta stays as it was.
    if (s.d_hkl(i) > 1.0e-6f) s.Theta_hkl(i) = theta_of_d(cd.wavelength, s.d_hkl(i));
  }
  // Reached only when cell and wavelength were both there; the early return above leaves the flag
  // unchanged.
  V.theta_computed = true;
}

}  // namespace Tabrix_Reflection_Geometry

// Changes the flag alone; the angles in the store stay as they are.
void Tabrix_Reflection_Geometry::set_theta_computed(bool computed) { V.theta_computed = computed; }
