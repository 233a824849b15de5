#include "update/Vardex_Position_Precision.hpp"

#include <algorithm>
#include <cmath>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace Vardex_Position_Precision {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace RF = Vardex_Reflections;
using Vardex_Code_Multiplier::multiplier;

// The largest rate at which each position term moves an entry of the list, per unit of the term.
struct Rates {
  float c_disp = 0.0f, sin_2theta = 0.0f, lambda = 0.0f;  // 2theta: SyCos, SySin and the wavelength
  float d = 0.0f, d2 = 0.0f, inv_d = 0.0f, inv_d2 = 0.0f;  // time of flight and energy: d, d^2, 1/d, 1/d^2
};

// Each position is rounded on its own, by up to half its spacing; the fit averages these roundings over the entries
// that carry its weight, so that what rounding alone can make it propose is about the coarsest spacing over the root
// of their number. The strong entries that pin a position term are taken as a quarter of the list at the least.
void note(int num, float code, float rate, float coarsest, int entries) {
  if (num > 0 && rate > 0.0f && entries > 0) {
    const float averaged = std::sqrt(std::max(1.0f, static_cast<float>(entries) / 4.0f));
    Vardex_Parameter_Update::Note_Value_Precision(num, multiplier(code) * rate * averaged, coarsest);
  }
}

}  // namespace

void Note_Position_Precision(int p) {
  const RD::Pattern_Record& pat = RD::Pattern(p);
  if (pat.Int != 0 || !D::REFS.allocated() || !RF::Positions_Refined(p)) return;
  int nref = 0;
  for (int k = 1; k <= RD::Phase_Count(); ++k) nref += RD::Phase_Pattern(k, p).N_Refl;
  nref = std::min(nref, D::REFS.extent(1));
  const int uni = pat.Uni;
  const bool cos_2theta = RF::Displacement_On_Cos_2Theta(p);
  float coarsest = 0.0f;
  int entries = 0;
  Rates r;
  for (int k = 1; k <= nref; ++k) {
    const float x = RF::Peak_Position(p, k);
    if (!std::isfinite(x)) continue;
    coarsest = std::max(coarsest, std::fabs(x));
    ++entries;
    const float reference = D::REFS(k, 2, p), d = D::REFS(k, 4, p);
    if (uni == 0) {
      const RF::Cw_Angle_Terms t = RF::Cw_Displacement_Terms(reference, cos_2theta);
      r.c_disp = std::max(r.c_disp, std::fabs(t.c_disp));
      r.sin_2theta = std::max(r.sin_2theta, std::fabs(t.sin_2theta));
      // d(2theta)/d(lambda) = 2 tan(theta) / lambda, in degrees.
      const float tn = std::tan(reference / (2.0f * Vardex_Constants::Deg_Per_Rad_6_F));
      if (pat.Lambda1 > 0.0f && std::isfinite(tn))
        r.lambda = std::max(r.lambda, 2.0f * Vardex_Constants::Deg_Per_Rad_6_F * std::fabs(tn) / pat.Lambda1);
    } else if ((uni == 1 || uni == 2) && d > 0.0f) {
      r.d = std::max(r.d, d);
      r.d2 = std::max(r.d2, d * d);
      r.inv_d = std::max(r.inv_d, 1.0f / d);
      r.inv_d2 = std::max(r.inv_d2, 1.0f / (d * d));
    }
  }
  if (!(coarsest > 0.0f) || !std::isfinite(coarsest)) return;

  const auto global = [&](int slot, float rate) {
    note(pat.Glb_Num(slot), pat.Glb_Code(slot), rate, coarsest, entries);
  };
  // Every zero moves every position by its own amount.
  global(RD::glb::Zero, 1.0f);
  if (uni == 0) {
    global(RD::glb::SyCos, r.c_disp);
    global(RD::glb::SySin, r.sin_2theta);
    global(RD::glb::Lambda, r.lambda);
    for (int k = 1; k <= RD::Phase_Count(); ++k) {
      if (!RD::Phase_In_Pattern(k, p)) continue;
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(k, p);
      note(pp.Num(RD::slot::Zero_Ph), pp.Code(RD::slot::Zero_Ph), 1.0f, coarsest, entries);
      note(pp.Num(RD::slot::SyCos_Ph), pp.Code(RD::slot::SyCos_Ph), r.c_disp, coarsest, entries);
      note(pp.Num(RD::slot::SySin_Ph), pp.Code(RD::slot::SySin_Ph), r.sin_2theta, coarsest, entries);
    }
  } else if (uni == 1) {
    // Dtt1 d and Dtt2 d^2; the crossover profile's thermal terms at most 1, d and 1/d.
    global(RD::glb::Dtt1, r.d);
    global(RD::glb::Dtt2, r.d2);
    if (pat.Npr == 10) {
      global(RD::glb::Zerot, 1.0f);
      global(RD::glb::Dtt1t, r.d);
      global(RD::glb::Dtt2t, r.inv_d);
    }
  } else if (uni == 2) {
    // StE1 s and StE2 s^2, s = 1/d.
    global(RD::glb::Dtt1, r.inv_d);
    global(RD::glb::Dtt2, r.inv_d2);
  }
}

}  // namespace Vardex_Position_Precision
