#include "final/Vardex_Reflection_Listing.hpp"

#include <string>

#include "constants/Vardex_Constants.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Reflection_Listing {

namespace RD = Vardex_Run_Data;
namespace BF = Vardex_Bragg_Factors;
namespace D = Vardex_Dimensions;

namespace {

using Vardex_Constants::Listing_Unit;
constexpr int Heads_Every = 60;

// Time of flight, propagation vectors and magnetic phases have layouts of their own; the set-up stops on them,
// as the run time does on the profile functions with a right-hand half, so only these two layouts are reached.
bool tch_layout(int npr) { return npr == 7 || npr == 9 || npr == 10 || npr == 13; }

void write_head(int npr) {
  vx::rt::write(Listing_Unit, "(a)", "");
  if (tch_layout(npr))
    vx::rt::write(Listing_Unit, "(a,a)", "   No.  Code     H   K   L  Mult     Hw         2theta",
                  "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR");
  else
    vx::rt::write(Listing_Unit, "(a)",
                  "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma     "
                  "StrFactor^2    d-hkl       CORR");
  vx::rt::write(Listing_Unit, "(a)", "");
}

}  // namespace

void Write_Phase_Banner(int n, int p) {
  const std::string dashes(110, '-');
  vx::rt::write(Listing_Unit, "(/,1x,a)", dashes);
  const RD::Phase_Record& ph = RD::Phase(p);
  vx::rt::write(Listing_Unit, "(2(a,i3),a,a30)", " Pattern#", n, " Phase No: ", p, " Phase name: ", ph.Name.view());
  vx::rt::write(Listing_Unit, "(1x,a)", dashes);
}

Phase_Listing::Phase_Listing(int n, int p) : n_(n), p_(p) {}

void Phase_Listing::Reflection(const BF::Reflection_Values& r) {
  const RD::Pattern_Record& pat = RD::Pattern(n_);
  if (!BF::Is_Listed(pat.Ioc, r.Code)) return;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p_, n_);
  const int npr = pp.Npr;
  ++count_;
  if ((count_ - 1) % Heads_Every == 0) write_head(npr);
  if (tch_layout(npr)) {
    const int h = r.Index;
    vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,F10.6,F14.6)", count_, r.Code, r.h,
                  r.k, r.l, r.Mult, r.H, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, D::HALFG(h, n_), D::HALFL(h, n_),
                  D::GAM(h, n_), r.D_Spacing, r.Corr);
  } else {
    const float eta = npr == 5 ? pp.Val(RD::slot::Shape1) + pp.Val(RD::slot::X) * r.Y : pp.Val(RD::slot::Shape1);
    vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6)", count_, r.Code, r.h,
                  r.k, r.l, r.Mult, r.H, eta, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, r.F2, r.D_Spacing, r.Corr);
  }
}

void List_Phase_Reflections(int n, int p) {
  Phase_Listing listing(n, p);
  BF::Phase_Intensities(n, p, [&](const BF::Reflection_Values& r) { listing.Reflection(r); });
}

}  // namespace Vardex_Reflection_Listing
