#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Pass_Keyed_Values.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <string>
#include <type_traits>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "magnetic/ORVL_Magnetic_Reflections.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Intensity_Corrections.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/Vardex_Reflections_internal.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Vardex_Reflections {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace MR = ORVL_Magnetic_Reflections;
namespace RU = ORVL_Reflection_Utilities;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace IW = Vardex_Instrumental_Widths;
namespace MS = Vardex_Microstructure;

// The slots hold A..F after reading: A, B, C, then the kl, hl, hk coefficients.
M3<float> Metric_Matrix(int phase, int pattern) {
  const auto& v = RD::Phase_Pattern(phase, pattern).Val;
  M3<float> g{};
  g(1, 1) = v(RD::slot::Metric_A);
  g(2, 2) = v(RD::slot::Metric_B);
  g(3, 3) = v(RD::slot::Metric_C);
  g(2, 3) = v(RD::slot::Metric_D);
  g(1, 3) = v(RD::slot::Metric_E);
  g(1, 2) = v(RD::slot::Metric_F);
  return g;
}

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Pi_F;
using Vardex_Constants::Pi_15;


bool is_xray(const RD::Pattern_Record& p) { return p.Job == 0 || p.Job == 2; }

using Vardex_Code_Multiplier::multiplier;

void add_derivative(int num, float code, float d) {
  if (num <= 0 || num > RD::Run.N_Refined || !D::DERIV.allocated() || num > D::DERIV.ubound()) return;
  D::DERIV(num) += multiplier(code) * d;
}

// Stops the run at a path of reflection generation that this build does not carry.
void gate_generation(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // The order divides the stacking index: a layer of no order has no reflections to keep.
  if (ph.Layer_Axis != 0 && ph.Layer_Order < 1)
    FE::Fatal_Stop(" => The order of the layered phase " + std::to_string(phase) + " must be at least 1", 1);
  if (RD::is_true(ph.Magnetic_Group) && ph.Nvk != 0)
    FE::Stop_Not_Available("propagation vectors of a phase given by a magnetic (Shubnikov) group");
  // Energy-dispersive patterns flag special reflections whose corrections the cycles do not use, and a size model
  // of a profile other than 7 widens only the generation window: both run.
}

// The indices of x along a layered phase's stacking axis and across it, to the nearest integer.
struct Layer_Indices {
  long along = 0, across1 = 0, across2 = 0;
};
Layer_Indices layer_indices(const RD::Phase_Record& ph, const V3<float>& x) {
  const int a = ph.Layer_Axis;
  const int o1 = a == 1 ? 2 : 1, o2 = a == 3 ? 2 : 3;
  return {std::lround(x(a)), std::lround(x(o1)), std::lround(x(o2))};
}
bool layered(const RD::Phase_Record& ph) { return ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3 && ph.Layer_Order >= 1; }

// A reflection of the stacking row (no index across it) is kept only at the orders of the supercell.
bool in_layer_row(const RD::Phase_Record& ph, const V3<float>& x) {
  if (!layered(ph)) return true;
  const Layer_Indices i = layer_indices(ph, x);
  return i.across1 != 0 || i.across2 != 0 || i.along % ph.Layer_Order == 0;
}

// The supercell's orders of the stacking row take the layer's multiplicity; every other reflection 1.
float layer_factor(const RD::Phase_Record& ph, const V3<float>& x) {
  if (!layered(ph)) return 1.0f;
  const Layer_Indices i = layer_indices(ph, x);
  return i.across1 == 0 && i.across2 == 0 && i.along % ph.Layer_Order == 0 ? static_cast<float>(ph.Layer_Order) : 1.0f;
}

// The layer broadening (in reciprocal units) of a reflection of spacing d that leaves the stacking row.
float layer_term(const RD::Phase_Record& ph, const V3<float>& x, float d) {
  if (!layered(ph)) return 0.0f;
  const Layer_Indices i = layer_indices(ph, x);
  if (i.across1 == 0 && i.across2 == 0) return 0.0f;
  const float r = ph.Cell->Rec_Lengths(ph.Layer_Axis);
  return x(ph.Layer_Axis) * r * r * d;
}

// Listing lines of the reflection generator, written through the format engine on the job's listing.
template <typename... Items>
void listing(std::string_view fmt, const Items&... items) {
  vx::rt::write(Listing_Unit, fmt, items...);
}

[[noreturn]] void too_many_reflections(int max_reflections, bool with_listing) {
  if (with_listing) listing("(a,i4,a)", " ", max_reflections, "  Too many reflections");
  FE::Write_Message(" Too many reflections", max_reflections, 0.0f, 1);
  FE::Fatal_Stop(" Too many reflections ", 1);
  std::abort();  // Fatal_Stop with a stop flag never returns
}

double dbl(float x) { return static_cast<double>(x); }

int reflection_code(int phase, int component, int h, int k, int l) {
  const int f = phase <= 8 ? phase : phase - 8;
  const int s = phase <= 8 ? 1 : -1;
  return s * (f * (1 << 27) + component * (1 << 24) + (h + 128) * (1 << 16) + (k + 128) * (1 << 8) + (l + 128));
}

// Rows of the reflection arrays that a block may use: never more than the arrays hold.
int reflection_rows() { return D::IREFS.allocated() ? D::IREFS.extent(1) : 0; }

}  // namespace

namespace detail {
bool Placed_Vectors::Holds(const V3<float>& x) const {
  const float tolerance = effective_ ? 1.0e-5f : 1.0e-4f;
  for (const V3<float>& u : placed_) {
    bool same = !effective_, opposite = true;
    for (int c = 1; c <= 3; ++c) {
      same = same && std::fabs(x(c) - u(c)) < tolerance;
      opposite = opposite && std::fabs(x(c) + u(c)) < tolerance;
    }
    if (same || opposite) return true;
  }
  return false;
}

int Reflection_Code(int phase, int component, int h, int k, int l) { return reflection_code(phase, component, h, k, l); }

void List_Generation_Group(int pattern, int phase, bool shubnikov, const CS::Space_Group& group) {
  const int P = pattern;
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (shubnikov)
    listing("(/,a,a,a,i3)", " => Full List of symmetry operators for the Shubnikov group ",
            vx::rt::trim(ph.MGp.BNS_Symbol_Text.view()), " will be used to generate HKL for pattern# ", P);
  else
    listing("(/,a,a,a,i3)", " => Laue symmetry ", group.Laue_Class.view(),
            " will be used to generate HKL for pattern# ", P);
}

bool Generation_Group(int pattern, int phase, CS::Space_Group& group) {
  const int P = pattern;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int jbt = std::abs(ph.Jbt);
  const bool lattice_only = ph.Isy == 0 && ph.Magnetic_Symbol != 0 && (jbt == 10 || jbt == 15);
  const bool shubnikov = RD::is_true(ph.Magnetic_Group);
  if (shubnikov) {
    group = ph.SpG;
  } else if (lattice_only) {
    // Magnetic reflections may stand where the crystal group's glides and screws remove nuclear ones: only the
    // centring of the lattice may remove a reflection, so the list comes from the lattice and the Laue class.
    CS::Set_SpaceGroup(Lattice_Laue_Symbol(ph.SpaceGroup_Symbol.view(), ph.SpG.Laue_Class.view()), group);
  } else if (ph.Isy != 0) {
    // A moment pattern in a triclinic group has Friedel's law (magnetic intensities of h and -h are equal), so its
    // reflections come from the centric group; the phase keeps the group it was given, which the control file
    // written at the end names, so that a second run is the same job.
    std::string symbol(ph.SpaceGroup_Symbol.view());
    if (jbt == 1 || jbt == 5 || jbt == 10) {
      static const char* const triclinic[] = {"P 1", "A 1", "B 1", "C 1", "I 1", "F 1", "R 1"};
      for (const char* sym : triclinic)
        if (vx::rt::same(ph.SpaceGroup_Symbol.view(), sym)) {
          symbol = std::string(1, ph.SpaceGroup_Symbol(1)) + " -1";
          break;
        }
    }
    CS::Set_SpaceGroup(symbol, group);
  } else {
    group = ph.SpG;
  }
  List_Generation_Group(P, phase, shubnikov, group);
  if (lattice_only) listing("(a)", " => Only Lattice reflection conditions are considered (magnetic phase)");
  return shubnikov;
}
void Too_Many_Reflections(int max_reflections, bool with_listing) { too_many_reflections(max_reflections, with_listing); }
int Reflection_Rows() { return reflection_rows(); }

void List_Generated_Range(int pattern, int phase, float s_min, float s_max, float dmax, float dmin, std::size_t count,
                          float xmax) {
  listing("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 2.0f * s_min, " A-1 and S(1/d)max:",
          2.0f * s_max, " A-1");
  listing("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", dmax, " A   and      dmin:", dmin,
          " A");
  listing("(a,i6)", " => The number of reflections generated is: ", count);
  listing("(a,f14.4)", " => The max. scatt. variable (gen.ref.) is: ", xmax);
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int irf = RD::Phase_Pattern(phase, pattern).Irf;
  if (ph.Isy != 0 && irf == 0 && !RD::is_true(ph.Magnetic_Group)) {
    listing("(a)", " => A new file with relevant HKLs for the present model will be written");
    listing("(a)", "    because isym/=0");
  } else if (ph.Isy != 0 && irf < 0) {
    listing("(a)", " => (hkl) progenitors generated from space group symbol");
    listing("(a)", "     a file with hkl-satellites relevant to the present model");
    listing("(a)", "     will be written");
  }
}

float Layer_Factor(int phase, float h, float k, float l) { return layer_factor(RD::Phase(phase), V3<float>{h, k, l}); }
bool In_Layer_Row(int phase, float h, float k, float l) { return in_layer_row(RD::Phase(phase), V3<float>{h, k, l}); }


void Main_Reflections(int phase, bool shubnikov, const CS::Space_Group& group, const Generation_Window& w, int& count,
                      vx::rt::Vec<RU::Reflection_Entry>& gen) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (shubnikov) {
    MR::Magnetic_Reflection_Set(ph.Cell, ph.MGp, w.s_max, count, gen);
    return;
  }
  float reach = 0.0f;
  const int nvk = std::clamp(ph.Nvk, 0, D::N_EQ);
  for (int j = 1; j <= nvk; ++j) {
    const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(j);
    reach = std::max(reach, RU::Sin_Theta_Over_Lambda_R(V3<float>{kv.K(1), kv.K(2), kv.K(3)}, ph.Cell));
  }
  RU::Unique_Reflection_Set(ph.Cell, group, true, std::max(w.s_min - reach, 0.0f), w.s_max + reach, count, gen);
}

bool Window_Reaches(int pattern, int n, const Generation_Window& w) {
  const Entry_Window e = Window_Of_Entry(pattern, n);
  return w.Holds_Position(e.x, e.low, e.high);
}

void Forget_Entry(int pattern, int n) {
  if (n < 1) return;
  if (D::SPEC_REF.allocated() && n <= D::SPEC_REF.extent(1) && pattern <= D::SPEC_REF.extent(2))
    D::SPEC_REF(n, pattern) = RD::L_False;
  if (D::ICOD.allocated() && n <= D::ICOD.extent(1) && pattern <= D::ICOD.extent(2)) D::ICOD(n, pattern) = 0;
}

float Net_Count_At(int pattern, float x, int npts) {
  if (npts < 1 || !D::Y.allocated() || !D::BK.allocated()) return 0.0f;
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  int i = 1;
  if (pat.Step_Constant != 0) {
    i = RD::Rounded_Point_Index(x, pat.Thmin, pat.Step, npts);
  } else if (D::TXV.allocated()) {
    vx::rt::Vec<float> abscissae(npts);
    for (int j = 1; j <= npts; ++j) abscissae(j) = D::TXV(j, pattern);
    i = orvl_math_general::locate_r(abscissae, npts, x);
  }
  // A peak beyond the first or last point, whose tail alone reaches the pattern, has no count of its own there: the
  // point at the end sees only that tail and would start it far too strong. It starts from the floor and the
  // cycles take its intensity from its tail.
  const float first = pat.Step_Constant != 0 || !D::TXV.allocated() ? pat.Thmin : D::TXV(1, pattern);
  const float last = pat.Step_Constant != 0 || !D::TXV.allocated() ? pat.Thmax : D::TXV(npts, pattern);
  if (x < std::min(first, last) || x > std::max(first, last)) return 0.0f;
  // A position at the window's edge may round just outside the points read: the index stays on them.
  i = std::clamp(i, 1, npts);
  return std::fabs(D::Y(i, pattern) - D::BK(i, pattern));
}
}  // namespace detail

float Layer_Term(int phase, float h, float k, float l, float d) {
  return layer_term(RD::Phase(phase), V3<float>{h, k, l}, d);
}

// Every step of the bound rounds towards fewer reflections:
//  - the reciprocal points |H| = 2s of the lattice left by the centring (index c, and it holds every m-th point
//    of the whole lattice, m making every centring vector integral) are counted through their cells: each point
//    of space lies within r = m (a* + b* + c*) / 2 of a lattice point (the nearest corner of the cell of m a*,
//    m b*, m c* around it), so the shell holds at least (4 pi / 3) ((R2 - r)^3 - (R1 + r)^3) V / c of them;
//  - the points that some operator of the Laue class keeps in place are dropped: those of a plane number at
//    most (2 R2 amax + 1)^2 and those of a line 2 R2 amax + 1, since no two reciprocal points lie closer than
//    1/amax; only such points can be absent beyond the centring or have fewer equivalents than the class;
//  - each remaining orbit has as many members as the Laue class.
// The generation's own limit on the indices (one byte each) is kept by R2 <= 127 / amax.
double Reflections_At_Least(const ORVL_Cell_Metrics::Cell_Type& cell, const CS::Space_Group& group, double s_lo,
                            double s_hi) {
  const double amax = std::max({dbl(cell.Lengths(1)), dbl(cell.Lengths(2)), dbl(cell.Lengths(3))});
  if (!(amax > 0.0) || !(s_hi > s_lo) || !(cell.Volume > 0.0f)) return 0.0;
  const double r1 = 2.0 * std::max(s_lo, 0.0), r2 = std::min(2.0 * s_hi, 127.0 / amax);
  int c = std::max(group.Centring_Count, 1), m = 1;
  for (int j = 1; j <= group.Centring_Count && j <= group.Centring_Vectors.extent(2); ++j)
    for (int i = 1; i <= 3; ++i) {
      const double t = std::fabs(dbl(group.Centring_Vectors(i, j)));
      int k = 1;
      while (k < 12 && std::fabs(k * t - std::round(k * t)) > 1.0e-3) ++k;
      m = std::lcm(m, k);
    }
  const double r = 0.5 * m * (dbl(cell.Rec_Lengths(1)) + dbl(cell.Rec_Lengths(2)) + dbl(cell.Rec_Lengths(3)));
  if (r2 - r <= r1 + r) return 0.0;
  const double ball = 4.0 * Pi_15 / 3.0;
  double points = ball * (std::pow(r2 - r, 3) - std::pow(r1 + r, 3)) * dbl(cell.Volume) / c;

  // The rotations of the Laue class: those of the group and their negatives, each once.
  std::vector<M3<int>> laue;
  auto add = [&](const M3<int>& rot) {
    for (const M3<int>& q : laue)
      if (q == rot) return;
    laue.push_back(rot);
  };
  const int nops = std::min(group.Multiplicity, group.Operators.size());
  for (int k = 1; k <= nops; ++k) {
    const M3<int>& rot = group.Operators(group.Operators.lbound() + k - 1).Rotation;
    M3<int> neg{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) neg(i, j) = -rot(i, j);
    add(rot);
    add(neg);
  }
  const double across = 2.0 * r2 * amax + 1.0;
  for (const M3<int>& q : laue) {
    M3<int> d = q;
    for (int i = 1; i <= 3; ++i) d(i, i) -= 1;
    bool zero = true, minors = true;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) zero = zero && d(i, j) == 0;
    for (int i1 = 1; i1 <= 3; ++i1)
      for (int i2 = i1 + 1; i2 <= 3; ++i2)
        for (int j1 = 1; j1 <= 3; ++j1)
          for (int j2 = j1 + 1; j2 <= 3; ++j2)
            minors = minors && d(i1, j1) * d(i2, j2) - d(i1, j2) * d(i2, j1) == 0;
    const int det = d(1, 1) * (d(2, 2) * d(3, 3) - d(2, 3) * d(3, 2)) - d(1, 2) * (d(2, 1) * d(3, 3) - d(2, 3) * d(3, 1)) +
                    d(1, 3) * (d(2, 1) * d(3, 2) - d(2, 2) * d(3, 1));
    if (zero) continue;  // the identity
    if (minors) points -= across * across;
    else if (det == 0) points -= across;
  }
  return points > 0.0 ? points / static_cast<double>(std::max<size_t>(laue.size(), 1)) : 0.0;
}

// ------------------------------------------------------------------------------------------------ generation

std::string Lattice_Laue_Symbol(std::string_view symbol, std::string_view laue) {
  // The classes of the symmetry tables in their own names, the trigonal ones with their axes.
  static constexpr std::pair<const char*, const char*> spaced[] = {
      {"-1", " -1"},         {"2/m", " 2/m"},       {"mmm", " m m m"},    {"4/m", " 4/m"},
      {"4/mmm", " 4/m m m"}, {"-3", " -3"},         {"-3 R", " -3"},      {"-3m", " -3 m"},
      {"-3m R", " -3 m"},    {"-3m1", " -3 m 1"},   {"-31m", " -3 1 m"},  {"6/m", " 6/m"},
      {"6/mmm", " 6/m m m"}, {"m-3", " m -3"},      {"m3", " m -3"},      {"m-3m", " m -3 m"},
      {"m3m", " m -3 m"}};
  const std::string l = vx::rt::trim(laue);
  std::string text = " -1";
  for (const auto& [k, t] : spaced)
    if (l == k) text = t;
  const size_t first = symbol.find_first_not_of(' ');
  return (first == std::string_view::npos ? std::string("P") : std::string(1, symbol[first])) + text;
}

void Tch_Fwhm_Eta(float HG, float HL, float& H, float& eta) {
  const float g2 = HG * HG, l2 = HL * HL;
  const float b = g2 * g2 * HG + 2.69269f * g2 * g2 * HL + 2.42843f * g2 * HG * l2 + 4.47163f * g2 * l2 * HL +
                  0.07842f * HG * l2 * l2 + l2 * l2 * HL;
  // The bracket is only negative for negative widths, which callers fix beforehand; never take its root.
  H = std::pow(std::fabs(b), 0.2f);
  const float q = H > 0.0f ? HL / H : 0.0f;
  eta = std::max(1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q, 1.0e-6f);
}

namespace detail {

void Cw_Widths(int pattern, int phase, int n, int wc, float cos_t, float tan_t, float xw, float eps, float beta,
               float layer_size) {
  const int P = pattern;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, P);
  const auto& v = pp.Val;
  const auto& uvw = RD::Pattern_UVWXY(P);
  const float xi = v(RD::slot::Lor_Strain), gausiz = v(RD::slot::GauSiz) + layer_size;
  const float cos2 = cos_t * cos_t, tan2 = tan_t * tan_t;
  if (pp.Npr == 7) {
    const float hg2 = gausiz / cos2 + uvw.V(wc) * tan_t + uvw.W(wc) +
                      ((1.0f - xi) * (1.0f - xi) * eps + uvw.U(wc)) * tan2 + D::GGI(n, P);
    const float hg = hg2 > 0.0f ? std::sqrt(hg2) : 0.0f;
    D::HALFG(n, P) = hg;
    const float hl = (beta + uvw.Y) / cos_t + (uvw.X + xi * std::sqrt(std::fabs(eps))) * tan_t + D::CCI(n, P);
    D::HALFL(n, P) = hl;
    float hfull = 0.0f, eta = 0.0f;
    Tch_Fwhm_Eta(hg, hl, hfull, eta);
    D::GAM(n, P) = eta;
    D::REFS(n, 1, P) = hfull;
    return;
  }
  // The instrument widens every profile, both halves of the split one too, as the cycles' widths do.
  float hsq = gausiz / cos2 + uvw.V(wc) * tan_t + uvw.W(wc) + (eps + uvw.U(wc)) * tan2 + D::GGI(n, P);
  if (pp.Npr == 11) {
    if (xw <= 90.0f) hsq += v(RD::slot::S_L) / tan2;
    float hr2 = gausiz / cos2 + v(RD::slot::Vr) * tan_t + v(RD::slot::Wr) + (v(RD::slot::Ur) + eps) * tan2 + D::GGI(n, P);
    if (xw > 90.0f) hr2 += v(RD::slot::D_L) / tan2;
    D::HALFL(n, P) = hr2 >= 0.0f ? std::sqrt(hr2) : 0.0f;
  }
  D::REFS(n, 1, P) = hsq >= 0.0f ? std::sqrt(hsq) : 0.0f;
}

void Energy_Widths(int pattern, int phase, int n, float E, float eps, float beta) {
  const int P = pattern;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, P);
  const auto& v = pp.Val;
  const auto& uvw = RD::Pattern_UVWXY(P);
  const float xi = v(RD::slot::Lor_Strain), gausiz = v(RD::slot::GauSiz);
  if (pp.Npr == 7) {
    const float hg2 = gausiz + uvw.W(1) + E * (uvw.V(1) + E * (uvw.U(1) + (1.0f - xi) * (1.0f - xi) * eps)) +
                      D::GGI(n, P);
    const float hg = hg2 > 0.0f ? std::sqrt(hg2) : 0.0f;
    D::HALFG(n, P) = hg;
    const float hl = beta + uvw.Y + E * (uvw.X + xi * std::sqrt(std::fabs(eps))) + D::CCI(n, P);
    D::HALFL(n, P) = hl;
    float hfull = 0.0f, eta = 0.0f;
    Tch_Fwhm_Eta(hg, hl, hfull, eta);
    D::GAM(n, P) = eta;
    D::REFS(n, 1, P) = hfull;
    return;
  }
  const float hsq = beta + gausiz + uvw.W(1) + E * ((eps + uvw.U(1)) * E + uvw.V(1));
  D::REFS(n, 1, P) = hsq >= 0.0f ? std::sqrt(hsq) : 0.0f;
}

}  // namespace detail

bool Positions_Refined(int pattern) {
  // A search or a simulation moves no cell through the cycles.
  if (RD::Run.N_Refined <= 0 || RD::Run.Cry != 0) return false;
  const RD::Pattern_Record& rec = RD::Pattern(pattern);
  for (int g = RD::glb::Zero; g <= RD::glb::Lambda; ++g)
    if (rec.Glb_Num(g) > 0) return true;
  for (int k = 1; k <= RD::Phase_Count(); ++k) {
    if (!RD::Phase_In_Pattern(k, pattern)) continue;
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(k, pattern);
    const auto refined = [&](int first, int last) {
      for (int s = first; s <= last; ++s)
        if (pp.Num(s) > 0) return true;
      return false;
    };
    if (refined(RD::slot::Cell_First, RD::slot::Cell_Last) || refined(RD::slot::Shift1, RD::slot::Shift3) ||
        refined(RD::slot::Shift_Model_First, RD::slot::Shift_Model_Last) ||
        refined(RD::slot::Zero_Ph, RD::slot::SySin_Ph))
      return true;
    const int nvk = std::clamp(RD::Phase(k).Nvk, 0, Vardex_Dimensions::N_EQ);
    for (int iv = 1; iv <= nvk; ++iv)
      for (int j = 1; j <= 3; ++j)
        if (RD::Restraints(k).Kvec(iv).Num(j) > 0) return true;
  }
  return false;
}

float Generation_Reach(int pattern) { return Positions_Refined(pattern) ? Refined_Position_Reach : 0.0f; }

// The margin reaches beyond each end of the range, so that the peaks just outside, whose windows reach its first or
// last points, are in the list; each entry's own window then decides.
float detail::Cw_Generation_Margin(int pattern, int phase, float two_theta) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& v = pp.Val;
  const float th = std::clamp(two_theta, 0.0f, 179.0f) * Pi_F / 360.0f;
  const float t = std::tan(th), c = std::cos(th);
  const float h2 = v(RD::slot::U) * t * t + v(RD::slot::V) * t + v(RD::slot::W) + v(RD::slot::GauSiz) / (c * c);
  float hw = h2 < 1.0e-20f ? 1.0e-10f : std::sqrt(h2);
  if (pp.Npr == 7) {
    float eta = 0.0f;
    Tch_Fwhm_Eta(hw, v(RD::slot::X) * t + v(RD::slot::Y) / c, hw, eta);
  }
  if (pp.Npr == 11) {
    const float r2 = v(RD::slot::Ur) * t * t + v(RD::slot::Vr) * t + v(RD::slot::Wr) + v(RD::slot::GauSiz) / (c * c);
    if (r2 > hw * hw) hw = std::sqrt(r2);
  }
  float w = hw * pat.Wdt * (ph.Nvk != 0 ? 6.0f : 2.0f);
  if (pat.Lambda1 < 0.5f) w *= 0.5f;
  if (pat.Lambda1 > 2.5f) w *= 3.0f;
  return w;
}

namespace {

// The 2theta range of the phase before the user's limit in d cuts its positions: s from Thmin to Thmax with the
// margin (the second wavelength's share at each end) and below the limit in d, the positions from Thmin to the
// margin's end. Without a wavelength, or for a scattering variable of no kind, there is no range: all stays 0.
Generation_Window cw_range(int pattern, int phase) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  Generation_Window g;
  const float lambda1 = pat.Lambda1, lambda2 = pat.Lambda2;
  if (!(lambda1 > 0.0f) || pat.Uni != 0) return g;
  const float w = detail::Cw_Generation_Margin(pattern, phase, pat.Thmax);
  const float w_low = detail::Cw_Generation_Margin(pattern, phase, pat.Thmin);
  g.s_min = std::max(std::sin(std::max(pat.Thmin - w_low, 0.0f) * Pi_F / 360.0f) / lambda1, 0.001f);
  g.s_max = std::sin(std::min(pat.Thmax * Pi_F / 360.0f + w * Pi_F / 360.0f, 1.56207f)) / lambda1;
  g.x_min = pat.Thmin;
  g.x_max = std::min(pat.Thmax + w, 179.0f);
  g.reach_min = pat.Thmin;
  g.reach_max = pat.Thmax;
  g.by_window = true;
  if (lambda2 > lambda1) g.s_min = g.s_min * lambda1 / lambda2;
  if (lambda2 > 0.0f && lambda2 < lambda1) g.s_max = g.s_max * lambda1 / lambda2;
  const float dlim = RD::Phase_Pattern(phase, pattern).DLIM;
  if (dlim > 0.001f) g.s_max = std::min(g.s_max, 0.5f / dlim);
  g.every_position = RD::Phase(phase).Nvk != 0;
  return g;
}

// The largest 2theta that a limit in d leaves of x: all of it when the limit is below half the wavelength.
float top_below_limit(float x, float lambda1, float dlim) {
  const float arg = lambda1 * 0.5f / dlim;
  return arg < 1.0f ? std::min(x, 2.0f * orvl_math_general::asind_sp(arg)) : x;
}

// The 2theta window of the phase: its range with the positions cut by the user's limit in d.
Generation_Window cw_window(int pattern, int phase) {
  Generation_Window g = cw_range(pattern, phase);
  const float dlim = RD::Phase_Pattern(phase, pattern).DLIM;
  if (dlim > 0.001f) g.x_max = top_below_limit(g.x_max, RD::Pattern(pattern).Lambda1, dlim);
  return g;
}

}  // namespace

namespace {

// The angle 2theta (degrees) whose sine of theta is f times that of x, within 0 and 179 degrees.
float scaled_angle(float x, float f) {
  const float s = std::sin(std::clamp(x, 0.0f, 179.0f) * Pi_F / 360.0f) * f;
  if (s >= std::sin(89.5f * Pi_F / 180.0f)) return 179.0f;
  return 2.0f * orvl_math_general::asind_sp(std::max(s, 0.0f));
}

}  // namespace

Generation_Window detail::Beyond_Window(Generation_Window w, int pattern, int phase) {
  const float reach = Generation_Reach(pattern);
  if (!(reach > 0.0f)) return w;
  const int uni = RD::Pattern(pattern).Uni;
  const float dlim = RD::Phase_Pattern(phase, pattern).DLIM;
  w.s_min *= 1.0f - reach;
  w.s_max *= 1.0f + reach;
  if (dlim > 0.001f && uni != 3 && uni != 4) w.s_max = std::min(w.s_max, 0.5f / dlim);
  if (uni == 0) {
    w.x_min = scaled_angle(w.x_min, 1.0f - reach);
    w.x_max = std::max(scaled_angle(w.x_max, 1.0f + reach), w.x_max);
  } else {
    w.x_min *= 1.0f - reach;
    w.x_max *= 1.0f + reach;
  }
  return w;
}

Generation_Window Generation_Window_Of(int pattern, int phase) {
  const int irf = std::abs(RD::Phase_Pattern(phase, pattern).Irf);
  if (irf >= 1 && irf <= 3) return detail::File_List_Window(pattern, phase);
  const int uni = RD::Pattern(pattern).Uni;
  if (uni == 1 || uni == 2) return detail::Bank_Generation_Window(pattern, phase);
  if (uni == 3 || uni == 4) return detail::Q_List_Window(pattern, phase);
  return cw_window(pattern, phase);
}

void Generate_Reflections(int pattern, int max_reflections, int phase) {
  gate_generation(phase);
  const int uni = RD::Pattern(pattern).Uni;
  if (uni == 3 || uni == 4) return detail::Generate_Q_Reflections(pattern, max_reflections, phase);
  if (uni == 1 || uni == 2) return detail::Generate_Bank_Reflections(pattern, max_reflections, phase);
  const int P = pattern, K = phase;
  RD::Pattern_Record& pat = RD::Pattern(P);
  RD::Phase_Record& ph = RD::Phase(K);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(K, P);
  const auto& v = pp.Val;
  const int jbt = std::abs(ph.Jbt);
  const int capacity = std::min(max_reflections, reflection_rows());

  // Set-up: the phase's entries follow the blocks of the phases before it.
  int n = 0;
  for (int k = 1; k < K; ++k) n += RD::Phase_Pattern(k, P).N_Refl;
  // Effective moments of a doubled vector list (Nvk given negative with EFF_MOMENT): every satellite carries the
  // whole list's weight, and only a vector's opposite counts as the same scattering vector.
  const bool effective = RD::is_true(ph.EFF_MOMENT) && ph.Nvk_Sign.view() == "Y";
  const float m_moment = Satellite_Moment_Weight(K);

  const int npts = pat.NPTS;
  float step = pat.Step;
  // Without two points there is no spacing to take from the abscissae; the pattern's step stands in.
  if (npts >= 2 && D::TXV.allocated()) step = (D::TXV(npts, P) - D::TXV(1, P)) / static_cast<float>(npts - 1);
  const float volume = ph.Cell->Volume;

  // Limits of the 2theta window. Without a wavelength there is no 2theta window, and a scattering variable of no
  // kind has no window at all: the limits stay 0 and nothing is generated.
  const float lambda1 = pat.Lambda1, lambda2 = pat.Lambda2;
  const Generation_Window range = cw_range(P, K);
  const float s_min = range.s_min, s_max = range.s_max;
  const float xmin = pat.Thmin;
  float xmax = range.x_max;
  const float dlim = pp.DLIM;
  // The list a refined cell may need: the window widened by the reach in d at each end.
  const Generation_Window beyond = detail::Beyond_Window(cw_window(P, K), P, K);
  const float dmax = s_min > 0.0f ? 0.5f / s_min : 0.0f, dmin = s_max > 0.0f ? 0.5f / s_max : 0.0f;
  const float kfac = lambda1 > 0.0f ? 0.8772982f * volume * step / (lambda1 * lambda1 * lambda1) : 0.0f;

  // Symmetry used for generation.
  CS::Space_Group group;
  const bool shubnikov = detail::Generation_Group(P, K, group);

  // A list that surely overflows the arrays is refused before its indices are searched (a cell read from the
  // wrong line may ask for millions). The bound counts only reflections whose position, with every shift at its
  // largest, stays inside the window that the entries below must meet.
  if (s_max > 0.0f && lambda1 > 0.0f && !shubnikov) {
    const Cw_Displacement at_most = Cw_Displacement_Of(P, K);
    const double shift = std::fabs(dbl(at_most.zero)) + std::fabs(dbl(at_most.sy_cos)) +
                         std::fabs(dbl(at_most.sy_sin)) + 0.01;
    double top = std::min(dbl(xmax), 179.0);
    if (dlim > 0.001f && lambda1 * 0.5f / dlim < 1.0f)
      top = std::min(top, 2.0 * std::asin(dbl(lambda1) * 0.5 / dbl(dlim)) * 180.0 / Pi_15);
    const double lo_tth = dbl(xmin) + shift, hi_tth = top - shift;
    const double deg = Pi_15 / 360.0;
    // Below sin(theta) = 1e-5 the entries are dropped as well.
    const double s_lo = std::max({dbl(s_min), std::sin(std::max(lo_tth, 0.0) * deg) / dbl(lambda1),
                                  1.0e-5 / dbl(lambda1)}) * 1.001;
    const double s_hi = std::min(dbl(s_max), std::sin(std::max(hi_tth, 0.0) * deg) / dbl(lambda1)) * 0.999;
    if (hi_tth > lo_tth && n + Reflections_At_Least(ph.Cell, group, s_lo, s_hi) >= capacity)
      too_many_reflections(max_reflections, true);
  }

  // The generated list.
  vx::rt::Vec<RU::Reflection_Entry> gen(std::max(capacity, 1));
  int count = 0;
  if (s_max > 0.0f) {
    // The magnetic group's list says of each reflection which parts it has (0 nuclear, 1 magnetic, 2 both).
    detail::Main_Reflections(K, shubnikov, group, beyond, count, gen);
  }
  count = std::min(count, gen.allocated() ? gen.size() : 0);

  detail::List_Generated_Range(P, K, s_min, s_max, dmax, dmin, count, xmax);
  if (dlim > 0.001f) {
    listing("(a,f14.6,a)", " => Generation of reflections limited by user to d > dmin: ", dlim, " Angstroms");
    // Only a 2theta window has a largest angle to narrow.
    if (uni == 0) {
      // A limit below half the wavelength leaves every angle reachable: no narrower window.
      xmax = top_below_limit(xmax, lambda1, dlim);
      listing("(a,f14.6,a)", "                                         2Theta(max) = ", xmax, " degrees ");
    }
  }

  const Cw_Displacement displacement = Cw_Displacement_Of(P, K);
  const int ncomp =
      (std::fabs(lambda2) >= 0.001f && std::fabs(lambda2 - lambda1) >= 1.0e-6f) ? 2 : 1;
  const M3<float> metric = Metric_Matrix(K, P);

  // A phase with propagation vectors lists its satellites h + k and -h + k beside the main reflections (Irf -1:
  // instead of them), each scattering vector once, after the propagation vectors by themselves.
  const int nvk = std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ);
  detail::Placed_Vectors placed(effective);
  // The entries of one scattering vector x: (hh, kk, ll) and mult those of the main reflection of its record,
  // ivk its propagation-vector number (0 for the main reflection); alone: a propagation vector by itself.
  const auto place = [&](const V3<float>& x, int hh, int kk, int ll, int mult, int ivk, bool alone) {
    if (nvk != 0 && !alone && placed.Holds(x)) return;
    const float s = RU::Sin_Theta_Over_Lambda_R(x, ph.Cell);
    if (!alone && (s > beyond.s_max || s < beyond.s_min)) return;
    if (n > capacity - 2) too_many_reflections(max_reflections, true);
    for (int wc = 1; wc <= ncomp; ++wc) {
      const float lw = wc == 1 ? lambda1 : lambda2;
      const float S = s * s * lw * lw;
      if (S < 1.0e-10f || S >= 1.0f) continue;
      const float sin_t = std::sqrt(S), cos_t = std::sqrt(1.0f - S), tan_t = sin_t / cos_t;
      const float tth = 2.0f * std::atan(tan_t) * 180.0f / Pi_F;
      const MS::Entry_Terms terms = MS::Reflection_Entry_Terms(P, n + 1, wc, x(1), x(2), x(3), K, tan_t);
      const float r = tth + terms.Shift;
      const float xw = Cw_Peak_Position(r, displacement);
      const float rho = kfac * S * cos_t;
      // With propagation vectors every component inside the s window is kept, wherever it falls; a peak outside the
      // range is kept when its window reaches the range's points, which its widths below decide.
      const bool by_window = nvk == 0 && beyond.Needs_Window(xw);
      if (nvk == 0 && !by_window && (xw > beyond.x_max || xw < beyond.x_min)) continue;
      ++n;
      if (nvk != 0) placed.Add(x);

      // A propagation vector by itself carries the code of (0 0 0) with the phase unsigned, and stands for
      // k and -k unless the list holds -k as a vector of its own.
      D::IREFS(n, P) = alone ? reflection_code(K <= 8 ? K : K - 8, wc, 0, 0, 0) : reflection_code(K, wc, hh, kk, ll);
      D::MLT(n, P) = alone ? (ph.Nvk_Sign.view() == "Y" ? 1 : 2) : mult;
      D::IHKL(n, P) = ivk;
      if (pp.Nsp_Ref > 0) MS::Mark_Special_Reflection(P, K, n, alone ? 0 : hh, alone ? 0 : kk, alone ? 0 : ll, ivk);

      float lp = 0.0f;
      Lorentz_Polarization_Factor(K, P, S, sin_t, cos_t, r, lp, wc);
      D::GGI(n, P) = 0.0f;
      D::CCI(n, P) = 0.0f;
      D::ALFI(n, P) = 0.0f;
      D::BETI(n, P) = 0.0f;
      // The instrument's share of the widths, per wavelength (2theta patterns: other units are gated above).
      if (pat.Res != 0) IW::Resolution_At_Reflection(P, wc, n, r, tan_t * tan_t, tan_t, cos_t);

      // A layered phase broadens the reflections that leave the stacking direction, as its cycles do.
      const float y_lay = layer_term(ph, x, 0.5f / s) * 360.0f / Pi_F * lw;
      detail::Cw_Widths(P, K, n, wc, cos_t, tan_t, xw, terms.Strain, terms.Size, y_lay * y_lay);
      D::REFS(n, 2, P) = r;
      D::REFS(n, 3, P) = layer_factor(ph, x) * lp * m_moment;
      D::REFS(n, 4, P) = S;
      if (by_window && !detail::Window_Reaches(P, n, beyond)) {
        detail::Forget_Entry(P, n--);
        continue;
      }

      if (jbt == 2 && ph.Nat > 0) {
        // Starting intensity of a profile-matching phase with atoms: the squared structure factor of its model.
        const int offset = RD::Atom_Offset(K);
        float f2 = 0.0f;
        Vardex_Nuclear_Structure_Factor::Strf_Nuclear(P, n, K, ph.Nsym, ph.Nat, offset, ph.Cen, x, s * s, f2);
        D::FF(n, P) = f2;
      } else if (jbt == 2) {
        // Starting intensity of a profile-matching phase without atoms, from the observed counts at the peak.
        float corr_value = 0.0f;
        Preferred_Orientation_Cw(P, wc, n, K, 4.0f * s * s, s * s, x, metric, S, corr_value, 0);
        const float net = detail::Net_Count_At(P, xw, npts);
        D::FF(n, P) = std::max(net * D::REFS(n, 1, P) / std::max(1.0f, rho), 0.001f) /
                      (static_cast<float>(D::MLT(n, P)) * lp * v(RD::slot::Scale) * D::CORR(n, P));
      }
    }
  };
  // Irf -1 leaves the main reflections out: without propagation vectors the phase then has none.
  const auto in_layer = [&](const V3<float>& h) { return in_layer_row(ph, h); };
  // A scattering variable of no kind (a Laue pattern in powder form) has no position for anything, the
  // propagation vectors by themselves included: the phase keeps an empty block.
  if (uni == 0) detail::Walk_Generated(K, nvk, count, gen, pp.Irf != -1, shubnikov, in_layer, place);

  RD::Phase_Pattern(K, P).N_Refl = n;
  if (dlim > 0.001f) listing("(a,i8)", " => The effective number of generated reflections is: ", n);
  int before = 0;
  for (int k = 1; k < K; ++k) before += RD::Phase_Pattern(k, P).N_Refl;
  RD::Phase_Pattern(K, P).N_Refl = n - before;
  Sort_Reflections(P, max_reflections, K);
}

// ------------------------------------------------------------------------------------------------ sorting

namespace {

template <typename A>
void permute_column(A& a, int s, int c, int P, const std::vector<int>& perm) {
  if (!a.allocated() || P > a.extent(2) || s + c > a.extent(1)) return;
  using T = std::remove_cvref_t<decltype(a(1, 1))>;
  std::vector<T> copy(static_cast<size_t>(c));
  for (int i = 1; i <= c; ++i) copy[static_cast<size_t>(i - 1)] = a(s + perm[static_cast<size_t>(i - 1)], P);
  for (int i = 1; i <= c; ++i) a(s + i, P) = copy[static_cast<size_t>(i - 1)];
}

}  // namespace

void Keep_Observed_Intensity(int h, int n, float value) { D::BSFA(h, n) = value; }

void Keep_Observed_Value(int k, int n, float value) { D::FOBS(k, n) = value; }

void Keep_Observed_Value(int k, int n, float value, float sigma) {
  D::FOBS(k, n) = value;
  D::SIGM(k, n) = sigma;
}

void Keep_Observed_Source(int k, int n, int h) { D::FHASEN(k, n) = static_cast<float>(h); }

// ------------------------------------------------------------------------------------------- followed factors

namespace {

// What a reflection's intensity factor holds besides its Lorentz factor, and the bits of the place the factor was
// last taken at, per entry of the lists.
struct Followed_Factor {
  float weight = 0.0f;
  std::array<std::uint32_t, 5> at{};
  bool kept = false;
};

struct Followed_Factors {
  std::vector<Followed_Factor> entry;
  int rows = 0, patterns = 0;

  // The table follows the shape of the lists, forgetting all on a change.
  void fit() {
    const int r = D::REFS.allocated() ? D::REFS.extent(1) : 0, p = D::REFS.allocated() ? D::REFS.extent(3) : 0;
    if (r == rows && p == patterns) return;
    rows = r;
    patterns = p;
    entry.assign(static_cast<size_t>(r) * static_cast<size_t>(p), Followed_Factor{});
  }
  // The entry of reflection k of pattern n.
  Followed_Factor* of(int k, int n) {
    fit();
    if (k < 1 || k > rows || n < 1 || n > patterns) return nullptr;
    return &entry[static_cast<size_t>(k - 1) + static_cast<size_t>(rows) * static_cast<size_t>(n - 1)];
  }
  // A list made anew holds factors taken where its entries lie now.
  void forget(int n) {
    fit();
    if (n < 1 || n > patterns) return;
    const auto first = entry.begin() + static_cast<std::ptrdiff_t>(rows) * (n - 1);
    std::fill(first, first + rows, Followed_Factor{});
  }
  // Entries s + 1 .. s + c of pattern n in the order perm gives them.
  void permute(int n, int s, int c, const std::vector<int>& perm) {
    fit();
    if (n < 1 || n > patterns || s + c > rows) return;
    const size_t base = static_cast<size_t>(rows) * static_cast<size_t>(n - 1) + static_cast<size_t>(s);
    std::vector<Followed_Factor> copy(static_cast<size_t>(c));
    for (int i = 1; i <= c; ++i) {
      const size_t from = base + static_cast<size_t>(perm[static_cast<size_t>(i - 1)] - 1);
      copy[static_cast<size_t>(i - 1)] = entry[from];
    }
    std::copy(copy.begin(), copy.end(), entry.begin() + static_cast<std::ptrdiff_t>(base));
  }
};

// Lives until the program ends, as the run arrays it follows.
Followed_Factors& followed() {
  static Followed_Factors& f = *new Followed_Factors;
  return f;
}

}  // namespace

float Followed_Intensity_Factor(int phase, int pattern, int reflection, float d, float sin_theta, float cos_theta,
                                float position, int component, float stored) {
  Followed_Factor* f = followed().of(reflection, pattern);
  if (f == nullptr) return stored;
  const std::array<std::uint32_t, 5> at{std::bit_cast<std::uint32_t>(d), std::bit_cast<std::uint32_t>(sin_theta),
                                        std::bit_cast<std::uint32_t>(cos_theta), std::bit_cast<std::uint32_t>(position),
                                        std::bit_cast<std::uint32_t>(RD::Pattern(pattern).Glb(RD::glb::Lambda))};
  if (f->kept && f->at == at) return stored;
  float lp = 0.0f;
  Lorentz_Polarization_Factor(phase, pattern, d, sin_theta, cos_theta, position, lp, component);
  // Without a finite factor to divide by, the stored value says nothing of its weight: the next pass tries again.
  if (!std::isfinite(lp) || lp == 0.0f) return stored;
  if (!f->kept) {
    f->weight = stored / lp;
    f->at = at;
    f->kept = true;
    return stored;
  }
  f->at = at;
  return f->weight * lp;
}

namespace {

// Entries s + 1 .. s + c of pattern P in the order perm gives them: every per-entry value moves with its entry,
// whatever the profile function and resolution.
void move_entries(int P, int s, int c, const std::vector<int>& perm) {
  permute_column(D::IREFS, s, c, P, perm);
  followed().permute(P, s, c, perm);
  for (int comp = 1; comp <= 6; ++comp) {
    if (P > D::REFS.extent(3) || s + c > D::REFS.extent(1)) break;
    std::vector<float> copy(static_cast<size_t>(c));
    for (int i = 1; i <= c; ++i)
      copy[static_cast<size_t>(i - 1)] = D::REFS(s + perm[static_cast<size_t>(i - 1)], comp, P);
    for (int i = 1; i <= c; ++i) D::REFS(s + i, comp, P) = copy[static_cast<size_t>(i - 1)];
  }
  permute_column(D::MLT, s, c, P, perm);
  permute_column(D::IHKL, s, c, P, perm);
  permute_column(D::ICOD, s, c, P, perm);
  permute_column(D::GAM, s, c, P, perm);
  permute_column(D::HALFL, s, c, P, perm);
  permute_column(D::HALFG, s, c, P, perm);
  permute_column(D::SPEC_REF, s, c, P, perm);
  permute_column(D::CCI, s, c, P, perm);
  permute_column(D::GGI, s, c, P, perm);
  permute_column(D::ALFI, s, c, P, perm);
  permute_column(D::BETI, s, c, P, perm);
  permute_column(D::SL_I, s, c, P, perm);
  permute_column(D::DL_I, s, c, P, perm);
  permute_column(D::FHASEN, s, c, P, perm);
  permute_column(D::Code_ph, s, c, P, perm);
  permute_column(D::extraSXinfo, s, c, P, perm);
  permute_column(D::FOBS, s, c, P, perm);
  permute_column(D::SIGM, s, c, P, perm);
  permute_column(D::FF, s, c, P, perm);
  permute_column(D::CORR, s, c, P, perm);
  permute_column(D::ASFA, s, c, P, perm);
  permute_column(D::BSFA, s, c, P, perm);
}

}  // namespace

void Sort_Reflections(int pattern, int capacity, int phase) {
  const int P = pattern;
  // Only the making of a list orders one phase's block.
  if (phase != All_Phases) followed().forget(P);
  int s = 0, c = 0;
  if (phase == All_Phases) {
    const int nph = std::clamp(RD::Run.Nph, 0, D::NPHT);
    for (int k = 1; k <= nph; ++k) c += RD::Phase_Pattern(k, P).N_Refl;
  } else {
    for (int k = 1; k < phase; ++k) s += RD::Phase_Pattern(k, P).N_Refl;
    c = RD::Phase_Pattern(phase, P).N_Refl;
  }
  // A block is never taken beyond the rows the arrays hold, whatever the counts say.
  c = std::min({c, reflection_rows() - s, std::max(capacity, 0)});
  if (c < 1 || !D::REFS.allocated()) return;

  // Stable order of the keys: equal positions keep their order (merge sort of the permutation).
  std::vector<int> perm(static_cast<size_t>(c)), tmp(static_cast<size_t>(c));
  for (int i = 0; i < c; ++i) perm[static_cast<size_t>(i)] = i + 1;
  auto key = [&](int i) { return D::REFS(s + i, 2, P); };
  for (int width = 1; width < c; width *= 2) {
    for (int lo = 0; lo < c; lo += 2 * width) {
      const int mid = std::min(lo + width, c), hi = std::min(lo + 2 * width, c);
      int a = lo, b = mid, o = lo;
      while (a < mid && b < hi) {
        // The second run's element goes first only when its key is strictly smaller.
        if (key(perm[static_cast<size_t>(b)]) < key(perm[static_cast<size_t>(a)]))
          tmp[static_cast<size_t>(o++)] = perm[static_cast<size_t>(b++)];
        else
          tmp[static_cast<size_t>(o++)] = perm[static_cast<size_t>(a++)];
      }
      while (a < mid) tmp[static_cast<size_t>(o++)] = perm[static_cast<size_t>(a++)];
      while (b < hi) tmp[static_cast<size_t>(o++)] = perm[static_cast<size_t>(b++)];
    }
    perm.swap(tmp);
  }
  // Coincident reflections (equivalent in the metric but not by symmetry, as 333 and 511 of a cubic cell) have
  // positions that differ only by the rounding of their sums: a fused multiply-add or another order of the terms
  // would swap them. Positions within Coincident_Position of each other count as one, whose entries keep the order
  // they had before the sort, so that a rounding never reorders the list.
  for (int i = 0; i < c;) {
    const float first = key(perm[static_cast<size_t>(i)]);
    int j = i + 1;
    while (j < c && key(perm[static_cast<size_t>(j)]) - first <= Coincident_Position * std::fabs(first)) ++j;
    if (j - i > 1) std::sort(perm.begin() + i, perm.begin() + j);
    i = j;
  }

  move_entries(P, s, c, perm);
}

int Keep_Reflections(int pattern, const std::vector<bool>& keep) {
  const int P = pattern;
  const int nph = std::clamp(RD::Run.Nph, 0, D::NPHT);
  int c = 0;
  for (int k = 1; k <= nph; ++k) c += RD::Phase_Pattern(k, P).N_Refl;
  c = std::min({c, reflection_rows(), static_cast<int>(keep.size()) - 1});
  if (c < 1 || !D::REFS.allocated() || !D::IREFS.allocated()) return std::max(c, 0);
  std::vector<int> perm, dropped;
  perm.reserve(static_cast<size_t>(c));
  for (int i = 1; i <= c; ++i) (keep[static_cast<size_t>(i)] ? perm : dropped).push_back(i);
  if (dropped.empty()) return c;
  const int kept = static_cast<int>(perm.size());
  for (int i : dropped) {
    const int ph = Decode_Reflection_Code(D::IREFS(i, P)).phase;
    if (ph >= 1 && ph <= nph) RD::Phase_Pattern(ph, P).N_Refl -= 1;
  }
  perm.insert(perm.end(), dropped.begin(), dropped.end());
  move_entries(P, 0, c, perm);
  return kept;
}

// ------------------------------------------------------------------------------------------------ Lorentz-polarisation

void Intensity_Correction(int pattern, float position, float& correction) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const RD::Intensity_Correction_Record& tab = RD::Intensity_Correction_Table(pattern);
  const int n = std::clamp(tab.N, 0, D::NPRC);
  const float x = position;
  correction = 1.0f;
  if (p.Cor == 1) {
    if (n < 1) return;
    if (n == 1) {
      correction = tab.Y(1);
      return;
    }
    int i = 1;
    if (x <= tab.X(1)) {
      i = 1;
    } else if (x >= tab.X(n)) {
      i = n - 1;  // beyond the last abscissa the last segment goes on
    } else {
      int lo = 1, hi = n;
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (tab.X(mid) < x)
          lo = mid;
        else
          hi = mid;
      }
      i = lo;
    }
    const float dx = tab.X(i + 1) - tab.X(i);
    correction = dx != 0.0f ? tab.Y(i) + (x - tab.X(i)) / dx * (tab.Y(i + 1) - tab.Y(i)) : tab.Y(i);
  } else if (tab.Mode == 1 && n >= 1) {
    float c = tab.Y(1);
    float xp = 1.0f;
    for (int i = 1; i <= n - 1; ++i) {
      xp *= x;
      c += tab.Y(i + 1) * xp;
    }
    correction = c;
  } else if (tab.Mode == 2 && n >= 3) {
    // The thermal spectrum a1 + a2 exp(-a3/x^2)/x^5 and the exponentials a(2q+2) exp(-a(2q+3) x^2) of the pairs
    // the count gives in full.
    const float x2 = x * x;
    // At the abscissa 0 the thermal term goes to its limit 0.
    float c = tab.Y(1) + (x2 > 0.0f ? tab.Y(2) * std::exp(-tab.Y(3) / x2) / (x2 * x2 * x) : 0.0f);
    for (int q = 1; q <= (n - 2) / 2; ++q) c += tab.Y(2 * q + 2) * std::exp(-tab.Y(2 * q + 3) * x2);
    correction = c;
  }
}

void Tof_Lorentz_Factor(int pattern, float d, float position, float& factor) {
  // The wavelength slot of a time-of-flight pattern holds 2 sin theta of its bank: the factor is sin theta d^4.
  const float d2 = d * d;
  const float l = 0.5f * RD::Pattern(pattern).Glb(RD::glb::Lambda) * d2 * d2;
  float corr = 1.0f;
  Intensity_Correction(pattern, position, corr);
  factor = l * corr;
}

float Satellite_Moment_Weight(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const bool effective = RD::is_true(ph.EFF_MOMENT) && ph.Nvk_Sign.view() == "Y";
  return effective ? static_cast<float>(ph.Nvk) : 1.0f;
}

void Lorentz_Polarization_Factor(int phase, int pattern, float d, float sin_theta, float cos_theta, float position,
                                 float& factor, int component) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  if (p.Uni == 1) {
    Tof_Lorentz_Factor(pattern, d, position, factor);
    return;
  }
  // Energy dispersion: d^2, with no correction table or polynomial.
  if (p.Uni == 2) {
    factor = d * d;
    return;
  }
  // Q and 1/d: the powder's 1/Q^2 of a ring's intensity per unit of the abscissa, d^2 as for energy.
  if (p.Uni == 3 || p.Uni == 4) {
    factor = d * d;
    return;
  }
  // Any other scattering variable takes the constant-wavelength factor; a Laue pattern in powder form never comes
  // here, since its phases place no reflection.
  const float s = sin_theta, c = cos_theta, s2 = s * s;
  const float mu = component == 2 ? p.muR2(1) : p.muR(1);
  const bool xray = is_xray(p);
  const int ilo = p.Ilo;
  const float tth = position;
  using orvl_math_general::sind_sp;

  // Illuminated length: the beam overflows the sample at low angles.
  float m = 1.0f;
  if (p.Sent0 > 0.0f && (ilo == 0 || ilo == 3 || ilo == -1) && xray && sind_sp(p.Sent0 / 2.0f) >= s)
    m = s / sind_sp(p.Sent0 / 2.0f);
  float t = 1.0f;
  if (ilo == 1) t = 1.0f + sind_sp(p.PSD) / sind_sp(tth - p.PSD);

  float a = 1.0f;
  if (mu >= 1.0e-6f) {
    if ((ilo == 0 || ilo == 3 || ilo == -2) && p.Iabscor == 2) {
      a = std::exp(mu * (-1.7133f + 0.0368f * s2 + (0.0927f + 0.375f * s2) * mu));
    } else if ((ilo == 0 || ilo == 3 || ilo == -2) && p.Iabscor == 4) {
      namespace IC = Vardex_Intensity_Corrections;
      a = IC::Cylinder_Absorption(IC::Cylinder_Absorption_At(s), mu).A;
    } else if (ilo == 2) {
      a = std::exp(-mu / s) / s;
    } else if (ilo == 4) {
      const float sa = sind_sp(p.PSD), sb = sind_sp(tth + p.PSD);
      a = (std::exp(-mu / sb) - std::exp(-mu / sa)) / (1.0f - sa / sb);
    }
  }
  if ((ilo == 5 || ilo == 6) && xray) {
    a = 1.0f;
    for (int i = 1; i < phase; ++i) a *= std::exp(-2.0f * RD::Phase_Pattern(i, pattern).Rmua / s);
    const float rm = RD::Phase_Pattern(phase, pattern).Rmua;
    if (rm > 1.0e-5f) a = a * 0.5f * (1.0f - std::exp(-2.0f * rm / s)) / rm;
  }
  if (ilo == 2 || ilo == 4 || ilo == 5)
    a = a / (2.0f * s2 * c);
  else if (ilo != -1)
    a = a / (2.0f * s2 * c * t);

  if (p.Job == 0 || (p.Job == 2 && ilo != -1)) {
    const float pol = (1.0f - 2.0f * s2) * (1.0f - 2.0f * s2);
    const float rp = p.Rpolarz, cthm = p.Cthm;
    if (p.Ins == 4) {
      a = a * (1.0f - rp + pol * rp);
    } else if (ilo == 0 || ilo == 1 || ilo == 6) {
      a = a * m * (1.0f + cthm * pol);
    } else if (ilo == 2 || ilo == 4) {
      const float sq = std::sqrt(cthm);
      a = a * m * ((1.0f + pol * cthm) / (1.0f + cthm) * rp + (1.0f - rp) * (1.0f + pol * sq) / (1.0f + sq));
    } else if (ilo == 3 || ilo == -2) {
      a = a * (1.0f - rp + pol * rp);
    }
  }
  if (ilo == 6) {
    const float e = p.Sent0 / 2.0f;
    const float g = orvl_math_general::tand_sp(e);
    a = a * (2.0f * s * g / (s2 - g * g * c * c)) /
        ((1.0f / sind_sp(e + tth / 2.0f) + 1.0f / sind_sp(tth / 2.0f - e)) * sind_sp(e));
  }
  float corr = 1.0f;
  Intensity_Correction(pattern, position, corr);
  factor = a * corr;
}

// ---------------------------------------------------------------------------------------------- preferred orientation

namespace {

// Work tables of the multi-axial models: filled in the value step, read in the derivative step of the same call.
std::array<float, 8> Axis_R{}, Axis_F{}, Axis_P{}, Axis_dP{};

float metric_dot(const V3<float>& u, const V3<float>& v, const M3<float>& g) {
  return 0.5f * (2.0f * u(1) * v(1) * g(1, 1) + 2.0f * u(2) * v(2) * g(2, 2) + 2.0f * u(3) * v(3) * g(3, 3) +
                 (u(1) * v(2) + u(2) * v(1)) * g(1, 2) + (u(1) * v(3) + u(3) * v(1)) * g(1, 3) +
                 (u(2) * v(3) + u(3) * v(2)) * g(2, 3));
}

float md_base(float r, float k) { return r * r * k + std::fabs(1.0f - k) / r; }
float md_term(float r, float k) { return std::pow(md_base(r, k), -1.5f); }
float md_deriv(float r, float k) {
  return -1.5f * std::pow(md_base(r, k), -2.5f) * (2.0f * r * k - std::fabs(1.0f - k) / (r * r));
}

struct Texture_Direction {
  V3<float> H{};
  float Q = 0.0f;
};

// The direction's 1/d^2 is taken in the metric of the pass, not kept from the control file: a refined cell turns
// every reflection against the texture axis, and the factor must turn with it. The terms are summed in the order the
// control file's reading sums them, so that a cell that does not move keeps its bits.
Texture_Direction direction(const RD::Phase_Pattern_Record& pp, int i, const M3<float>& g) {
  const float x1 = pp.Pref(1, i), x2 = pp.Pref(2, i), x3 = pp.Pref(3, i);
  const float q = g(1, 1) * x1 * x1 + g(2, 2) * x2 * x2 + g(3, 3) * x3 * x3 + g(2, 3) * x2 * x3 + g(1, 3) * x1 * x3 +
                  g(1, 2) * x1 * x2;
  return {V3<float>{x1, x2, x3}, q};
}

// Operators of the symmetry average: the reduced set, with its inversion images for a centrosymmetric group
// (only the reduced set when the group was built from the operators written in the control file).
int average_count(const RD::Phase_Record& ph, bool tof) {
  const CS::Space_Group& g = ph.SpG;
  const int red = g.Reduced_Operator_Count;
  int n = red * g.Centrosymmetry_Code;
  if (n == 0) n = 2 * red;
  if (ph.User_Operators != 0 && !tof) n = red;
  const int held = g.Operators.allocated() ? g.Operators.size() : 0;
  // A group with no operators averages over the reflection itself.
  return std::max(1, std::min(n, held));
}

V3<float> rotated(const CS::Space_Group& g, int k, const V3<float>& h) {
  if (!g.Operators.allocated() || k > g.Operators.size()) return h;
  const auto& R = g.Operators(g.Operators.lbound() + k - 1).Rotation;
  V3<float> u{};
  for (int j = 1; j <= 3; ++j)
    u(j) = h(1) * static_cast<float>(R(1, j)) + h(2) * static_cast<float>(R(2, j)) + h(3) * static_cast<float>(R(3, j));
  return u;
}

float cos2_angle(const V3<float>& u, const Texture_Direction& dir, const M3<float>& g, float q2) {
  const float dot = metric_dot(u, dir.H, g);
  return dot * dot / (q2 * dir.Q);
}

// Symmetry-averaged March-Dollase term and its derivative with respect to r, for one direction; with
// steps > 0 each term is itself the March-Dollase-Wright average over that many rotation steps. Without slope
// (nothing refined) davg stays 0: its sums are apart from the term's, which is the same either way.
void md_average(const RD::Phase_Record& ph, const V3<float>& h, float q2, const M3<float>& g,
                const Texture_Direction& dir, float r, int steps, float sq, float& avg, float& davg,
                bool slope, bool tof) {
  const int nops = average_count(ph, tof);
  avg = 0.0f;
  davg = 0.0f;
  // The equivalents of h often share one cos^2 to the bit: each value seen is raised to its powers once, and the
  // sums still take every operator's terms in order.
  constexpr int Kept = 48;
  std::uint32_t kept_k[Kept];
  float kept_term[Kept], kept_slope[Kept];
  int kept = 0;
  for (int k = 1; k <= nops; ++k) {
    const float kk = cos2_angle(rotated(ph.SpG, k, h), dir, g, q2);
    if (steps <= 0) {
      const std::uint32_t bits = std::bit_cast<std::uint32_t>(kk);
      int f = 0;
      while (f < kept && kept_k[f] != bits) ++f;
      float term = 0.0f, term_slope = 0.0f;
      if (f < kept) {
        term = kept_term[f];
        term_slope = kept_slope[f];
      } else {
        term = md_term(r, kk);
        if (slope) term_slope = md_deriv(r, kk);
        if (kept < Kept) {
          kept_k[kept] = bits;
          kept_term[kept] = term;
          kept_slope[kept] = term_slope;
          ++kept;
        }
      }
      avg += term;
      if (slope) davg += term_slope;
      continue;
    }
    float a = 0.0f, b = 0.0f;
    for (int j = 1; j <= steps; ++j) {
      const float sn = std::sin(2.0f * Pi_F * static_cast<float>(j) / static_cast<float>(steps));
      const float kj = kk * sq + std::fabs(1.0f - kk) * std::fabs(1.0f - sq) * sn * sn;
      a += md_term(r, kj);
      b += md_deriv(r, kj);
    }
    avg += a / static_cast<float>(steps);
    davg += b / static_cast<float>(steps);
  }
  avg /= static_cast<float>(nops);
  davg /= static_cast<float>(nops);
}

}  // namespace

namespace detail {

Texture_Result Texture_Factor(int pattern, int phase, float q2, const V3<float>& h, const M3<float>& metric,
                              float sin2_theta, bool slope, bool tof) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& v = pp.Val;
  const auto& num = pp.Num;
  const int nor = p.Nor;
  const float pref1 = v(RD::slot::Pref1), pref2 = v(RD::slot::Pref2);
  Texture_Result t;
  t.nor = nor;
  t.pref2 = pref2;
  t.texture = std::fabs(pref1) >= 1.0e-7f || num(RD::slot::Pref1) != 0 || std::fabs(pref2) >= 1.0e-7f ||
              num(RD::slot::Pref2) != 0 || nor > 1;
  if (!t.texture) return t;
  switch (nor) {
    case 0: {
      const float kk = cos2_angle(h, direction(pp, 1, metric), metric, q2);
      if (std::fabs(kk) >= 1.0e-8f) {
        const float alpha = std::atan(std::sqrt(std::fabs((1.0f - kk) / kk)));
        t.alpha2 = alpha * alpha;
      } else {
        t.alpha2 = 2.4674013f;
      }
      t.expo = std::exp(pref1 * t.alpha2);
      t.P = pref2 + (1.0f - pref2) * t.expo;
      break;
    }
    case 1:
      md_average(ph, h, q2, metric, direction(pp, 1, metric), pref1, 0, 0.0f, t.md, t.dmd, slope, tof);
      t.P = pref2 + (1.0f - pref2) * t.md;
      break;
    case 2:
    case 3: {
      // The Wright average over rotation steps belongs to constant-wavelength data.
      if (nor == 3 && tof) {
        FE::Fatal_Stop(" Illegal value of NORI for TOF ", 1);
        return t;
      }
      t.naxes = std::clamp(pp.naxes, 1, RD::N_PRO);
      const int steps = nor == 3 ? std::max(pp.N_Int_steps, 1) : 0;
      const float sq = sin2_theta * sin2_theta;
      float rest = 1.0f;
      for (int i = 1; i <= t.naxes; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        Axis_R[k] = v(RD::slot::PO_MDol(i));
        Axis_F[k] = i < t.naxes ? v(RD::slot::PO_Frac(i)) : rest;
        if (i < t.naxes) rest -= Axis_F[k];
        md_average(ph, h, q2, metric, direction(pp, i, metric), Axis_R[k], steps, sq, Axis_P[k], Axis_dP[k], true, tof);
      }
      t.P = 0.0f;
      for (int i = 1; i <= t.naxes; ++i) t.P += Axis_F[static_cast<size_t>(i - 1)] * Axis_P[static_cast<size_t>(i - 1)];
      break;
    }
    default:
      FE::Fatal_Stop(" Illegal value of NORI  ", 1);
      return t;
  }
  return t;
}

Texture_Result Texture_Factor_Energy(int pattern, int phase, float q2, const V3<float>& h, const M3<float>& metric) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& v = pp.Val;
  const auto& num = pp.Num;
  const int nor = RD::Pattern(pattern).Nor;
  const float pref1 = v(RD::slot::Pref1), pref2 = v(RD::slot::Pref2);
  Texture_Result t;
  t.nor = nor;
  t.pref2 = pref2;
  t.texture = std::fabs(pref1) >= 1.0e-7f || num(RD::slot::Pref1) != 0 || std::fabs(pref2) >= 1.0e-7f ||
              num(RD::slot::Pref2) != 0;
  if (!t.texture) return t;
  if (nor == 2) {
    FE::Fatal_Stop(" P.Orient. Model not available ", 1);
    return t;
  }
  if (nor != 0 && nor != 1) {
    FE::Fatal_Stop(" Illegal value of NORI  ", 1);
    return t;
  }
  const float kk = cos2_angle(h, direction(pp, 1, metric), metric, q2);
  if (nor == 0) {
    float alpha2 = 2.4674013f;
    if (std::fabs(kk) >= 1.0e-7f) {
      const float alpha = std::atan(std::sqrt(std::fabs((1.0f - kk) / kk)));
      alpha2 = alpha * alpha;
    }
    t.alpha2 = alpha2;
    t.expo = std::exp(pref1 * alpha2);
    t.P = pref2 + (1.0f - pref2) * t.expo;
  } else {
    t.md = md_term(pref1, kk);
    t.dmd = md_deriv(pref1, kk);
    t.P = pref2 + (1.0f - pref2) * t.md;
  }
  return t;
}

void Add_Texture_Derivatives(int pattern, int phase, const Texture_Result& t, float without_p) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& num = pp.Num;
  const auto& code = pp.Code;
  switch (t.nor) {
    case 0:
      if (t.texture) {
        add_derivative(num(RD::slot::Pref1), code(RD::slot::Pref1), t.alpha2 * (1.0f - t.pref2) * t.expo * without_p);
        add_derivative(num(RD::slot::Pref2), code(RD::slot::Pref2), (1.0f - t.expo) * without_p);
      }
      break;
    case 1:
      if (t.texture) {
        add_derivative(num(RD::slot::Pref1), code(RD::slot::Pref1), (1.0f - t.pref2) * t.dmd * without_p);
        add_derivative(num(RD::slot::Pref2), code(RD::slot::Pref2), (1.0f - t.md) * without_p);
      }
      break;
    case 2:
    case 3:
      for (int i = 1; i <= t.naxes; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        add_derivative(num(RD::slot::PO_MDol(i)), code(RD::slot::PO_MDol(i)), Axis_F[k] * Axis_dP[k] * without_p);
        add_derivative(num(RD::slot::PO_Frac(i)), code(RD::slot::PO_Frac(i)),
                       (Axis_P[k] - Axis_P[static_cast<size_t>(t.naxes - 1)]) * without_p);
      }
      break;
    default:
      FE::Fatal_Stop(" P.Orient. Model not available ", 1);
      return;
  }
}

void Add_Derivative(int num, float code, float d) { add_derivative(num, code, d); }

bool Apply_Correction_Factor(int pattern, int reflection, float factor, float& value, int deriv_flag) {
  if (D::CORR.allocated() && reflection >= 1 && reflection <= D::CORR.extent(1) && pattern <= D::CORR.extent(2))
    D::CORR(reflection, pattern) = factor;
  value = value * factor;
  const int npar = RD::Run.N_Refined;
  if (npar == 0 || deriv_flag == 0) return false;
  const int nd = D::DERIV.allocated() ? std::min(npar, D::DERIV.ubound()) : 0;
  for (int i = 1; i <= nd; ++i) D::DERIV(i) *= factor;
  return true;
}

}  // namespace detail

namespace {

// The texture factors of a pass's reflections (see Texture_Pass_Scope).
using Pass_Texture = Pass_Keyed_Values<detail::Texture_Result, 6>;
Pass_Texture pass_texture;

detail::Texture_Result texture_cw(int pattern, int phase, float q2, const V3<float>& h, const M3<float>& metric,
                                  float sin2_theta, bool slope) {
  const int nor = RD::Pattern(pattern).Nor;
  if (!pass_texture.on || slope || (nor != 0 && nor != 1))
    return detail::Texture_Factor(pattern, phase, q2, h, metric, sin2_theta, slope, false);
  const Pass_Texture::Key key = Pass_Texture::key(h, q2, phase, pattern);
  if (const detail::Texture_Result* kept = pass_texture.find(key)) return *kept;
  const detail::Texture_Result t = detail::Texture_Factor(pattern, phase, q2, h, metric, sin2_theta, slope, false);
  pass_texture.keep(key, t);
  return t;
}

}  // namespace

Texture_Pass_Scope::Texture_Pass_Scope() {
  pass_texture.clear();
  pass_texture.on = true;
}
Texture_Pass_Scope::~Texture_Pass_Scope() { pass_texture.on = false; }

void Preferred_Orientation_Cw(int pattern, int component, int reflection, int phase, float q2, float s2,
                              const V3<float>& h, const M3<float>& metric, float sin2_theta, float& value,
                              int deriv_flag) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& num = pp.Num;
  const auto& code = pp.Code;
  const float bov = pp.Val(RD::slot::Bov);

  const detail::Texture_Result t =
      texture_cw(pattern, phase, q2, h, metric, sin2_theta, RD::Run.N_Refined != 0 && deriv_flag != 0);
  const float P = t.P;

  // Without the overall temperature factor the exponential of a finite s2 is 1 exactly: it is not formed.
  const float B = bov == 0.0f && std::isfinite(s2) ? 1.0f : std::exp(-2.0f * bov * s2);
  // Microabsorption of X-ray reflection geometries that carry its line.
  const bool micro = is_xray(p) && (p.Ilo == 0 || p.Ilo == 3 || p.Ilo == -1 || p.Ilo == -2) &&
                     (p.More == 1 || p.More == 3);
  float SR = 1.0f, tinv = 0.0f, u = 0.0f;
  if (micro) {
    tinv = 1.0f / std::sqrt(sin2_theta);
    u = p.Glb(RD::glb::Tau) * tinv;
    SR = 1.0f - p.Glb(RD::glb::P0) - p.Glb(RD::glb::Cp) * u * (1.0f - u);
  }
  const float W = p.Weights(component == 2 ? 2 : 1);
  const float factor = P * B * SR * W;
  const float value_in = value;
  if (!detail::Apply_Correction_Factor(pattern, reflection, factor, value, deriv_flag)) return;

  // The corrected value without one of its factors, so that no factor is ever divided out.
  const float without_p = value_in * B * SR * W;
  const float without_sr = value_in * P * B * W;
  // The wavelength ratio weighs only the second component.
  if (component == 2) add_derivative(p.Glb_Num(RD::glb::Ratio), p.Glb_Code(RD::glb::Ratio), value_in * P * B * SR);
  add_derivative(num(RD::slot::Bov), code(RD::slot::Bov), -2.0f * s2 * value);
  detail::Add_Texture_Derivatives(pattern, phase, t, without_p);
  if (micro) {
    add_derivative(p.Glb_Num(RD::glb::P0), p.Glb_Code(RD::glb::P0), -without_sr);
    add_derivative(p.Glb_Num(RD::glb::Cp), p.Glb_Code(RD::glb::Cp), -u * (1.0f - u) * without_sr);
    add_derivative(p.Glb_Num(RD::glb::Tau), p.Glb_Code(RD::glb::Tau),
                   -p.Glb(RD::glb::Cp) * tinv * (1.0f - 2.0f * u) * without_sr);
  }
}

}  // namespace Vardex_Reflections
