// Reflection list of a single-crystal phase without a data file.
#include "reflections/Vardex_Sxtal_Reflections.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "magnetic/ORVL_Magnetic_Reflections.hpp"
#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Reflections_internal.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Vardex_Sxtal_Reflections {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace RU = ORVL_Reflection_Utilities;
namespace MR = ORVL_Magnetic_Reflections;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace VR = Vardex_Reflections;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Pi_F;
using vx::rt::V3;

template <typename... Items>
void listing(std::string_view fmt, const Items&... items) {
  vx::rt::write(Listing_Unit, fmt, items...);
}

bool fits_code(int h) { return h >= -128 && h <= 127; }

}  // namespace

float Sxtal_Wavelength(int pattern) {
  if (RD::Run.SC_Lambda > 0.0f) return RD::Run.SC_Lambda;
  return RD::Pattern(pattern).Lambda1;
}

void Generate_Sxtal_Reflections(int capacity, int phase, std::optional<M3<float>> ub) {
  constexpr int P = 1;
  const int K = phase;
  if (K < 1 || K > Vardex_Dimensions::NPHT) return;
  RD::Phase_Record& ph = RD::Phase(K);
  const RD::Pattern_Record& pat = RD::Pattern(P);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(K, P);
  // Never more rows than the arrays hold.
  capacity = std::min(capacity, D::IREFS.allocated() ? D::IREFS.extent(1) : 0);
  const int limit = capacity / 2 - 2;
  const float lambda = Sxtal_Wavelength(P);

  // The window in sin(theta)/lambda.
  float s_min = 0.001f, s_max = 0.0f;
  if (lambda > 0.0f) {
    s_min = std::max(std::sin(pat.Thmin * Pi_F / 360.0f) / lambda, 0.001f);
    s_max = std::sin(pat.Thmax * Pi_F / 360.0f) / lambda;
  }
  if (pp.DLIM > 0.001f) {
    listing("(a,f14.6,a)", " => Generation of reflections limited by user to d > dmin: ", pp.DLIM, " Angstroms");
    s_max = std::min(s_max, 0.5f / pp.DLIM);
  }
  const float dmin = s_max > 0.0f ? 0.5f / s_max : 0.0f;

  // A phase given by its magnetic group has no symbol to build a group from: its reflections come from the group
  // itself, each with the parts it has, which its kernels read in IHKL (as the powder generation gives them).
  const bool shubnikov = RD::is_true(ph.Magnetic_Group);
  CS::Space_Group group;
  if (shubnikov)
    group = ph.SpG;
  else if (ph.Isy != 0)
    CS::Set_SpaceGroup(ph.SpaceGroup_Symbol.view(), group);
  else
    group = ph.SpG;
  Vardex_Reflections::detail::List_Generation_Group(P, K, shubnikov, group);

  int count = 0;
  vx::rt::Vec<RU::Reflection_Entry> gen(std::max(capacity, 1));
  if (s_max > s_min) {
    if (shubnikov)
      MR::Magnetic_Reflection_Set(ph.Cell, ph.MGp, s_max, count, gen);
    else
      RU::Unique_Reflection_Set(ph.Cell, group, true, s_min, s_max, count, gen);
  }
  count = std::min(count, gen.size());

  listing("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 2.0f * s_min, " A-1 and S(1/d)max:",
          dmin > 0.0f ? 1.0f / dmin : 0.0f, " A-1");
  listing("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", 0.5f / s_min, " A   and      dmin:",
          dmin, " A");
  listing("(a,i6)", " => The number of primary reflections generated is: ", count);
  listing("(a,f10.4)", " => The maximum sinTheta/Lambda (gen.ref.) is: ", s_max);
  listing("(a,f10.4)", " => The wavelength used for getting limits is: ", lambda);

  // The phase's entries follow those of the phases before it.
  int before = 0;
  for (int k = 1; k < K; ++k) before += RD::Phase_Pattern(k, P).N_Refl;
  int n = before;
  const int nvk = std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ);
  std::vector<V3<float>> placed;
  const auto vector = [&](int j) {
    const RD::Propagation_Vector& kv = RD::Restraints(K).Kvec(j);
    return V3<float>{kv.K(1), kv.K(2), kv.K(3)};
  };
  int parts = 0;  // the parts of the record placed, for a phase given by its magnetic group
  // Appends the entry of vector x; false once the list is full (the rest of the record's pass is abandoned).
  const auto place = [&](const V3<float>& x, int hh, int kk, int ll, int mult, int ivk, bool alone) {
    if (nvk != 0 && !alone)
      for (const V3<float>& u : placed)
        if (RU::Equal_Reflections_R(x, u, group, false)) return true;
    const float s = RU::Sin_Theta_Over_Lambda_R(x, ph.Cell);
    if (!alone) {
      if (s > s_max || s < s_min) return true;
      if (n > limit) return false;
    }
    if (ivk == 0 && pp.Irf == -1) return true;
    if (n >= capacity) return false;
    ++n;
    if (nvk != 0) {
      if (static_cast<int>(placed.size()) >= capacity) {
        FE::Write_Message(" Too many reflections", capacity, 0.0f, 1);
        FE::Fatal_Stop(" Too many reflections ", 1);
        return false;
      }
      placed.push_back(x);
    }
    D::IREFS(n, P) = VR::detail::Reflection_Code(K, 1, hh, kk, ll);
    D::MLT(n, P) = alone ? (ph.Nvk_Sign.view() == "Y" ? 1 : 2) : mult;
    D::IHKL(n, P) = shubnikov ? parts : ivk;
    D::REFS(n, 4, P) = s;
    D::REFS(n, 2, P) = 2.0f * orvl_math_general::asind_sp(std::min(s * lambda, 1.0f));
    float gam = 1.0f;
    if (ub) {
      float v[3];
      for (int i = 1; i <= 3; ++i) v[i - 1] = (*ub)(i, 1) * x(1) + (*ub)(i, 2) * x(2) + (*ub)(i, 3) * x(3);
      const float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      if (q > 0.0f) gam = 1.0f - v[2] * v[2] / q;
    }
    D::GAM(n, P) = gam;
    return true;
  };

  for (int j = 1; j <= nvk; ++j) {
    const V3<float> k = vector(j);
    if (std::fabs(k(1)) + std::fabs(k(2)) + std::fabs(k(3)) < 1.0e-5f) continue;
    if (!place(k, 0, 0, 0, 0, j, true)) break;
  }
  int outside = 0;
  for (int ir = 1; ir <= count; ++ir) {
    const RU::Reflection_Entry& e = gen(ir);
    const int hh = e.H(1), kk = e.H(2), ll = e.H(3);
    // Each index has 8 bits in the reflection code: anything outside -128..127 would spill into its neighbour.
    if (!fits_code(hh) || !fits_code(kk) || !fits_code(ll)) {
      ++outside;
      continue;
    }
    const V3<float> h{static_cast<float>(hh), static_cast<float>(kk), static_cast<float>(ll)};
    parts = e.Reflection_Kind;
    for (int j = 1; j <= nvk + 1; ++j) {
      V3<float> x = h;
      if (j >= 2)
        for (int c = 1; c <= 3; ++c) x(c) += vector(j - 1)(c);
      if (!place(x, hh, kk, ll, e.Mult, j - 1, false)) break;
    }
    if (nvk != 0 && (hh == 0 || kk == 0 || ll == 0))
      for (int j = 2; j <= nvk + 1; ++j) {
        V3<float> x{-h(1), -h(2), -h(3)};
        for (int c = 1; c <= 3; ++c) x(c) += vector(j - 1)(c);
        if (!place(x, -hh, -kk, -ll, e.Mult, j - 1, false)) break;
      }
  }
  if (outside > 0) {
    listing("(a,i6,a)", " => WARNING: ", outside, " reflections with indices outside -128..127 left out");
    FE::Write_Message(" => WARNING: reflections with indices outside -128..127 left out:", outside, 0.0f, 1);
  }

  RD::Phase_Pattern(K, P).N_Refl = n - before;
  VR::Sort_Reflections(P, capacity, K);

  // The mirrored copy at the top of the arrays, where the integrated-intensity sets live.
  for (int i = before + 1; i <= n; ++i) {
    const int t = capacity + 1 - i;
    if (t <= n) break;
    D::IREFS(t, P) = D::IREFS(i, P);
    for (int c = 1; c <= 4; ++c) D::REFS(t, c, P) = D::REFS(i, c, P);
    D::IHKL(t, P) = D::IHKL(i, P);
    D::GAM(t, P) = D::GAM(i, P);
    D::ICOD(t, P) = 1;
    D::SIGM(t, P) = 0.1f;
  }
  listing("(a,i6)", " => The final number of reflections is: ", n - before);

  // The mirrored block is the phase's set for the cycles and the lists, as if it had been read.
  Vardex_Sxtal_Data::Intensity_Set_Header header;
  header.Lambda = lambda;
  header.Itypdata = RD::Run.itypd;
  header.iPow = RD::Run.ipow;
  header.First = capacity + 1 - n;
  header.Last = capacity - before;
  if (ub) {
    header.Has_UB = 1;
    header.UB = *ub;
  }
  Vardex_Sxtal_Data::Keep_Generated_Set(K, P, header, n - before, RD::Run.Polarp, RD::Run.Polarm);
}

}  // namespace Vardex_Sxtal_Reflections
