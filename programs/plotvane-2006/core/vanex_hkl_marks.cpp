#include "core/vanex_hkl_marks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

struct vanex_hkl_gen::Tool_Access {
  static constexpr HKL_Gen_State& Values = Tool_Record::Values;
};

namespace vanex_hkl_gen {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace RU = ORVL_Reflection_Utilities;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::trim;

namespace {

HKL_Gen_State& V = Tool_Access::Values;

constexpr double Four_Pi = 12.566370614359172;
constexpr double Two_Theta_Of_Asin = 114.59155902616465;  // radians of asin to degrees of 2theta

bool is_crystal_system(std::string_view s) { return Ties_Of(s).known; }

bool built(const CS::Space_Group& g) { return !CS::Symmetry_Error && g.Multiplicity >= 1; }

// The smallest positive x of the profile (its smallest positive time in a TOF window); 0 when it has none.
float smallest_positive_x(const P::Diffraction_Pattern& p, bool loaded) {
  if (!loaded) return 0.0f;
  const int n = std::min(p.npts, p.x.size());
  float best = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float x = p.x(i);
    if (x > 0.0f && std::isfinite(x) && (best == 0.0f || x < best)) best = x;
  }
  return best;
}

// sin(theta)/lambda of a time of flight.
float tof_to_s(float t, float dtt1, float dtt2) {
  if (std::fabs(dtt2) <= 1.0e-20f) return dtt1 / (2.0f * t);
  const float root = std::sqrt(dtt1 * dtt1 + 4.0f * dtt2 * t);
  const float r = (root - dtt1) / (2.0f * dtt2);
  if (r > 0.0f) return 1.0f / (2.0f * r);
  return 1.0f / (2.0f * (-(root + dtt1) / (2.0f * dtt2)));
}

}  // namespace

Ties Ties_Of(std::string_view system) {
  const std::string s = trim(system);
  Ties t;
  t.known = true;
  auto set = [&t](std::initializer_list<int> k) {
    for (int i : k) t.free[i] = true;
  };
  if (s == "Triclinic") set({0, 1, 2, 3, 4, 5});
  else if (s == "Monoclinic") set({0, 1, 2, 4});
  else if (s == "Orthorhombic") set({0, 1, 2});
  else if (s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal") set({0, 2});
  else if (s == "Cubic") set({0});
  else t.known = false;
  return t;
}

void Apply_Ties(std::string_view system, vx::rt::FVec<float, 6>& c) {
  const std::string s = trim(system);
  if (s == "Monoclinic") {
    c(4) = c(6) = 90.0f;
  } else if (s == "Orthorhombic") {
    c(4) = c(5) = c(6) = 90.0f;
  } else if (s == "Tetragonal") {
    c(2) = c(1);
    c(4) = c(5) = c(6) = 90.0f;
  } else if (s == "Trigonal" || s == "Hexagonal") {
    c(2) = c(1);
    c(4) = c(5) = 90.0f;
    c(6) = 120.0f;
  } else if (s == "Cubic") {
    c(2) = c(3) = c(1);
    c(4) = c(5) = c(6) = 90.0f;
  }
}

void Set_HKL_Gen_Input(vx::rt::FVec<float, 4>& conversion, const HKL_Gen_Input& in, bool& err, vx::rt::TextRef msg) {
  err = true;
  msg = "";
  const std::string space = trim(P::Store().xspace.view());
  if (space == "2theta") {
    if (!(in.lambda > 0.0f)) {
      msg = "Bad wavelength";
      return;
    }
    conversion(1) = in.lambda;
  } else if (space == "TOF") {
    if (std::fabs(in.dtt2) <= 1.0e-20f && !(in.dtt1 > 0.0f)) {
      msg = "Error: if dtt2=0 then dtt1 must be > 0";
      return;
    }
    conversion(1) = in.dtt1;
    conversion(2) = in.dtt2;
  }
  if (in.symbol.blank()) {
    msg = "Empty SPGR field";
    return;
  }
  static CS::Space_Group& group = *new CS::Space_Group;
  CS::Set_SpaceGroup(in.symbol.view(), group);
  // A symbol whose lattice and system parse but whose generators do not ("F m -3 x") leaves that system in the
  // record of a group with no operators: no group was built, and its system is blank.
  V.crystal_system = built(group) ? group.Crystal_System.view() : "";
  if (!is_crystal_system(V.crystal_system.view())) {
    msg = "Bad SPGR, unknow CrystalSys";
    return;
  }
  V.symbol = group.HM_Symbol.view();
  err = false;
}

void Generate_Marks(const P::Diffraction_Pattern& p1, bool loaded, const vx::rt::FVec<float, 6>& typed, bool& err,
                    vx::rt::TextRef msg) {
  err = true;
  msg = "";
  const std::string space = trim(P::Store().xspace.view());
  const float lambda = p1.x_conversion(1), dtt1 = p1.x_conversion(1), dtt2 = p1.x_conversion(2);
  float xmin = W::State().Plot_Xmin;
  const float xmax = W::State().Plot_Xmax;
  float smin = 0.0f, smax = 0.0f;
  // A lower limit of exactly 0 in d or a time of 0 puts the upper limit at infinity: the profile's own smallest
  // positive x bounds the generation instead.
  const bool open_top = xmin == 0.0f && (space == "d-space" || (space == "TOF" && std::fabs(dtt2) <= 1.0e-20f));
  if (open_top) {
    xmin = smallest_positive_x(p1, loaded);
    if (xmin == 0.0f) {
      msg = "Bad window limits";
      return;
    }
  }
  if (space == "2theta") {
    smin = orvl_math_general::sind_sp(xmin / 2.0f) / lambda;
    smax = orvl_math_general::sind_sp(xmax / 2.0f) / lambda;
  } else if (space == "TOF") {
    smin = tof_to_s(xmax, dtt1, dtt2);
    smax = tof_to_s(xmin, dtt1, dtt2);
  } else if (space == "d-space") {
    smin = 1.0f / (2.0f * xmax);
    smax = 1.0f / (2.0f * xmin);
  } else if (space == "q-space") {
    smin = static_cast<float>(static_cast<double>(xmin) / Four_Pi);
    smax = static_cast<float>(static_cast<double>(xmax) / Four_Pi);
  } else if (space == "s-space") {
    smin = xmin / 2.0f;
    smax = xmax / 2.0f;
  } else {
    msg = "xspace not permited";
    return;
  }
  if ((smin <= 0.0f && smax <= 0.0f) || !std::isfinite(smin) || !std::isfinite(smax)) {
    msg = "Bad window limits";
    return;
  }
  if (smin <= 1.0e-4f) smin = 2.0e-4f;
  if (smin * smax < 1.0e-4f) {
    msg = "Error liminf*limsup < 0.0001";
    return;
  }

  vx::rt::FVec<float, 6> c = typed;
  if (Ties_Of(V.crystal_system.view()).known) Apply_Ties(V.crystal_system.view(), c);
  for (int i = 1; i <= 6; ++i) {
    if (!(c(i) > 0.0f) || !std::isfinite(c(i))) {
      msg = "Wrong cell parameters";
      return;
    }
  }
  // Angles that close no cell: 180, or three that no parallelepiped has (the metric would take the size of a
  // negative square).
  {
    const double d2r = M_PI / 180.0;
    const double ca = std::cos(static_cast<double>(c(4)) * d2r), cb = std::cos(static_cast<double>(c(5)) * d2r),
                 cg = std::cos(static_cast<double>(c(6)) * d2r);
    const double radicand = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    if (!(c(4) < 180.0f && c(5) < 180.0f && c(6) < 180.0f) || !(radicand > 1.0e-12)) {
      msg = "Wrong cell parameters";
      return;
    }
  }
  V.cell = c;

  static CS::Space_Group& group = *new CS::Space_Group;
  CS::Set_SpaceGroup(V.symbol.view(), group);
  // Only an accepted symbol is stored, so this holds unless the symbol came from elsewhere; marks of a group with
  // no operators would be no marks, reported as a success.
  if (!built(group)) {
    V.crystal_system = "";
    msg = "Bad SPGR, unknow CrystalSys";
    return;
  }
  V.crystal_system = group.Crystal_System.view();
  static ORVL_Cell_Metrics::Cell_Type& cell = *new ORVL_Cell_Metrics::Cell_Type;
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{c(1), c(2), c(3)}, vx::rt::V3<float>{c(4), c(5), c(6)}, cell);
  if (!(cell.Volume > 0.0f) || !std::isfinite(cell.Volume)) {
    msg = "Wrong cell parameters";
    return;
  }

  // An inverted window has its larger limit first; the list is sized for the larger.
  const int capacity = RU::Max_Reflections(std::max(smin, smax) + 0.2f, cell.Volume, std::nullopt, group.Multiplicity);
  // |h| <= 2 smax a for every reflection of the sphere, and likewise k and l.
  const double s_top = static_cast<double>(std::max(smin, smax));
  double box = 1.0;
  for (int i = 1; i <= 3; ++i) box *= 2.0 * std::floor(2.0 * static_cast<double>(c(i)) * s_top + 1.5) + 1.0;
  if (RU::Err_Refl || capacity > Max_Work_Reflections || !(box <= Max_Index_Box)) {
    msg = "Too many reflections: narrow the window or the cell";
    return;
  }
  static vx::rt::Vec<RU::Reflection_Entry>& work = *new vx::rt::Vec<RU::Reflection_Entry>;
  work.allocate(std::max(capacity, 1));
  int n = 0;
  RU::Sorted_Reflection_Set(cell, group, true, smin, smax, "s", n, work);

  vx::rt::Vec<W::HKL_Mark> marks = W::State().HKL_Marks;
  if (marks.size() < n) marks.allocate(n);
  const int npts = loaded ? std::min({p1.npts, p1.x.size(), p1.y.size()}) : 0;
  for (int i = 1; i <= n; ++i) {
    const RU::Reflection_Entry& e = work(i);
    W::HKL_Mark& m = marks(i);
    std::string label;
    for (int k = 1; k <= 3; ++k) label.append(1, ' ').append(std::to_string(e.H(k)));
    m.label = label;
    const double s = e.S;
    double pos = 0.0;
    if (space == "2theta") pos = std::asin(std::min(1.0, static_cast<double>(lambda) * s)) * Two_Theta_Of_Asin;
    else if (space == "TOF") pos = static_cast<double>(dtt1) / (2.0 * s) + static_cast<double>(dtt2) / (4.0 * s * s);
    else if (space == "d-space") pos = 1.0 / (2.0 * s);
    else if (space == "q-space") pos = Four_Pi * s;
    else pos = 2.0 * s;
    m.pos = static_cast<float>(pos);
    m.intensity = npts > 0 ? p1.y(orvl_math_general::locate_r(p1.x, npts, m.pos)) : 0.0f;
  }
  W::Take_HKL_Marks(n, marks);
  err = false;
}

void Set_Tool_Active(bool active) { V.active = active; }

void Set_Tool_Parameter(int i, float value) { V.cell(i) = value; }

void Set_Tool_Divisor(int i, float divisor) { V.divisor(i) = divisor; }

void Take_Tool_Reference(int i) { V.reference(i) = V.cell(i); }

void Tie_Tool_Cell() { Apply_Ties(V.crystal_system.view(), V.cell); }

}  // namespace vanex_hkl_gen
