/*
 * Prints the reflection table of one phase in one pattern as fixed-width text on the listing unit.
 * Each reflection record passes through a Phase_Listing, which filters it, numbers it and picks
 * one of ten layouts from the profile function, the propagation vectors, the job type and the
 * time-of-flight flag. That one layout value selects both the column head and the line format, so
 * the two switches must change together. Widths and mixing kept per reflection come from shared
 * arrays, and other shapes are worked out from the phase's parameters. The row count lives in the
 * object, so one object must serve a whole phase.
 */
#include "final/Vardex_Reflection_Listing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
// FWHM^2 / sigma^2 of a Gaussian (8 ln 2): a time-of-flight Gaussian width is kept as its variance.
constexpr float Tof_Gaussian_Factor = 5.5451775f;

// The Thompson-Cox-Hastings family lists the Gaussian and Lorentzian widths and the mixing of each reflection.
bool tch_layout(int npr) { return npr == 7 || npr == 9 || npr == 10 || npr == 13; }

// A value added here needs a case in write_head and another in Phase_Listing::Reflection. Neither
// switch has a default, so a forgotten case would drop the titles or the line without any message.
enum class Layout { Tch_Vectors, Tch_Magnetic, Tch_Tof, Tch, Split_Vectors, Split_Magnetic, Split, Vectors, Magnetic, Other };

// The order of the tests sets the precedence: vectors before magnetic, magnetic before time of
// flight. With npr 7, nvk 0, jbt -10 and uni 1 the result is Tch_Magnetic, not Tch_Tof.
Layout layout_of(int npr, int nvk, int jbt, int uni) {
  const bool magnetic = std::abs(jbt) == 10;
  if (tch_layout(npr)) {
    if (nvk != 0) return Layout::Tch_Vectors;
    if (magnetic) return Layout::Tch_Magnetic;
    return uni == 1 ? Layout::Tch_Tof : Layout::Tch;
  }
  if (npr == 11) return nvk != 0 ? Layout::Split_Vectors : magnetic ? Layout::Split_Magnetic : Layout::Split;
  return nvk != 0 ? Layout::Vectors : magnetic ? Layout::Magnetic : Layout::Other;
}

// The titles are plain literals, so a field that moves or changes width in
// Phase_Listing::Reflection needs its title moved here by hand.
void write_head(Layout layout) {
  vx::rt::write(Listing_Unit, "(a)", "");
  switch (layout) {
    case Layout::Tch_Vectors:
      vx::rt::write(Listing_Unit, "(a)",
                    "   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF      Icalc       Iobs      Sigma     HwG"
                    "       HwL       ETA       H1        H2        H3        d-hkl     CORR");
      break;
    case Layout::Tch_Magnetic:
      vx::rt::write(Listing_Unit, "(a)",
                    "   No.  Code     H   K   L  Mult     Hw     2theta/TOF      Icalc       Imag       Iobs      Sigma"
                    "     HwG       HwL      ETA        d-hkl    CORR");
      break;
    case Layout::Tch_Tof:
      vx::rt::write(Listing_Unit, "(a,a)", "   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
                    "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR");
      break;
    case Layout::Tch:
      vx::rt::write(Listing_Unit, "(a,a)", "   No.  Code     H   K   L  Mult     Hw         2theta",
                    "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR");
      break;
    case Layout::Split_Vectors:
      vx::rt::write(Listing_Unit, "(a)",
                    "   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF      Icalc       Iobs      Sigma    HwL"
                    "     HwR     ETAL     ETAR     H1      H2      H3      d-hkl     CORR");
      break;
    case Layout::Split_Magnetic:
      vx::rt::write(Listing_Unit, "(a)",
                    "   No.  Code     H   K   L  Mult    Hw    2theta/TOF      Icalc       Imag       Iobs      Sigma"
                    "    HwL     HwR     ETAL     ETAR      d-hkl     CORR");
      break;
    case Layout::Split:
      vx::rt::write(Listing_Unit, "(a)",
                    "   No.  Code     H   K   L  Mult    Hw    2theta/TOF      Icalc       Iobs      Sigma    HwL     HwR"
                    "     ETAL    ETAR       d-hkl     CORR");
      break;
    case Layout::Vectors:
      vx::rt::write(Listing_Unit, "(a)",
                    "   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      "
                    "Sigma      H1     H2    H3      d-hkl     CORR");
      break;
    case Layout::Magnetic:
      vx::rt::write(Listing_Unit, "(a)",
                    "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Imag       Iobs"
                    "      Sigma      d-hkl     CORR");
      break;
    case Layout::Other:
      vx::rt::write(Listing_Unit, "(a)",
                    "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma     "
                    "StrFactor^2    d-hkl       CORR");
      break;
  }
  vx::rt::write(Listing_Unit, "(a)", "");
}

// The mixing (or the Pearson VII exponent) of the profile functions that do not keep one per reflection.
float shape_of(const RD::Phase_Pattern_Record& pp, int npr, float y) {
  const float shape1 = pp.Val(RD::slot::Shape1);
  // Linear in the position y: Shape1 0.5 and X 0.002 at y 50 give 0.6.
  if (npr == 5 || npr == 11 || npr == 12) return shape1 + pp.Val(RD::slot::X) * y;
  // A series in 1/y: Shape1 1, X 2 and Y 3 at y 100 give 1 + 2 + 3 = 6. At y 0 the bare Shape1 is
  // returned, which avoids the division by zero.
  if (npr == 6 && y != 0.0f) return shape1 + 100.0f * pp.Val(RD::slot::X) / y + 10000.0f * pp.Val(RD::slot::Y) / (y * y);
  return shape1;
}

// h + kx, k + ky, l + kz of the reflection's propagation vector (none outside the phase's vectors).
vx::rt::FVec<float, 3> satellite(int p, const BF::Reflection_Values& r) {
  vx::rt::FVec<float, 3> H{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
  // Ivk counts from 1 and must lie within both the phase's number of vectors and N_EQ before Kvec
  // is read. Reflection 1 0 0 with the vector 0 0 0.5 becomes 1, 0, 0.5; an Ivk of 0 leaves the
  // integers as they are.
  if (r.Ivk >= 1 && r.Ivk <= std::min(RD::Phase(p).Nvk, D::N_EQ))
    for (int i = 1; i <= 3; ++i) H(i) += RD::Restraints(p).Kvec(r.Ivk).K(i);
  return H;
}

// Element (h, n) counted from 1, or 0 when the array is not allocated or an index falls outside
// it. The allocation is tested first because the bounds mean something only after it.
float at(const D::Mat<float>& m, int h, int n) {
  return m.allocated() && h >= 1 && h <= m.ubound(1) && n >= 1 && n <= m.ubound(2) ? m(h, n) : 0.0f;
}

// The three-index counterpart of at() for D::REFS. The column and n are checked against their
// upper bounds only, so a caller must pass values from 1 up.
float refs_at(int h, int column, int n) {
  const auto& R = D::REFS;
  return R.allocated() && h >= 1 && h <= R.ubound(1) && column <= R.ubound(2) && n <= R.ubound(3) ? R(h, column, n)
                                                                                                  : 0.0f;
}

}  // namespace

void Write_Phase_Banner(int n, int p) {
  const std::string dashes(110, '-');
  vx::rt::write(Listing_Unit, "(/,1x,a)", dashes);
  const RD::Phase_Record& ph = RD::Phase(p);
  // The group 2(a,i3) takes a label and a number twice, for the pattern and the phase, before the
  // two texts of the name.
  vx::rt::write(Listing_Unit, "(2(a,i3),a,a30)", " Pattern#", n, " Phase No: ", p, " Phase name: ", ph.Name.view());
  vx::rt::write(Listing_Unit, "(1x,a)", dashes);
}

Phase_Listing::Phase_Listing(int n, int p) : n_(n), p_(p) {}

void Phase_Listing::Reflection(const BF::Reflection_Values& r) {
  const RD::Pattern_Record& pat = RD::Pattern(n_);
  // Unlisted reflections leave before the counter moves, so the printed numbers have no gaps and
  // the head spacing counts printed lines only.
  if (!BF::Is_Listed(pat.Ioc, r.Code)) return;
  const RD::Phase_Record& ph = RD::Phase(p_);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p_, n_);
  const int npr = pp.Npr;
  const Layout layout = layout_of(npr, ph.Nvk, ph.Jbt, pat.Uni);
  ++count_;
  if ((count_ - 1) % Heads_Every == 0) write_head(layout);
  // This h is the reflection's place in the shared arrays; the Miller index is r.h.
  const int h = r.Index;
  // A magnetic phase shows the propagation-vector number where the others show the code.
  const int code = std::abs(ph.Jbt) == 10 ? r.Ivk : r.Code;
  const bool tof = pat.Uni == 1;
  float hwg = at(D::HALFG, h, n_);
  // Turns the variance into a full width: 4 gives sqrt(5.545 * 4), about 4.71. The floor at 0
  // keeps a negative variance from giving NaN.
  if (tof) hwg = std::sqrt(Tof_Gaussian_Factor * std::max(hwg, 0.0f));
  // Looked up whatever the layout is, since at() returns 0 where nothing is stored. The split
  // layouts use hwl too, as their right width.
  const float hwl = at(D::HALFL, h, n_), eta_tch = at(D::GAM, h, n_);
  const float eta = shape_of(pp, npr, r.Y);
  // The split pseudo-Voigt: the left width is the FWHM, the right one is kept as the Lorentzian width.
  const float right = hwl, hw = 0.5f * (r.H + right);
  const float etar = pp.Val(RD::slot::Etar0) + pp.Val(RD::slot::Xr) * r.Y;
  const vx::rt::FVec<float, 3> H = satellite(p_, r);
  switch (layout) {
    case Layout::Tch_Vectors:
      // Both formats take the same 20 values in the same order. The time-of-flight one gives
      // widths F8.3, which holds up to 9999.999, where F10.6 stops at 999.999999.
      vx::rt::write(Listing_Unit,
                    tof ? "(1X,I6,I4,3X,3I4,I5,I6,F8.3,F12.3,2F11.1,F11.3,3F8.3,3F8.4,F10.6,F14.6)"
                        : "(1X,I6,I4,3X,3I4,I5,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,3F10.4,F10.6,F14.6)",
                    count_, code, r.h, r.k, r.l, r.Ivk, r.Mult, r.H, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, hwg, hwl, eta_tch,
                    H(1), H(2), H(3), r.D_Spacing, r.Corr);
      break;
    // In the second format 4F10.6 covers the two widths, the mixing and the d-spacing; the first
    // splits them into 3F8.3 and F10.6.
    case Layout::Tch_Magnetic:
      vx::rt::write(Listing_Unit,
                    tof ? "(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,3F11.1,F11.3,3F8.3,F10.6,F14.6)"
                        : "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,3F11.1,F11.3,4F10.6,F14.6)",
                    count_, code, r.h, r.k, r.l, r.Mult, r.H, r.Y, r.Icalc, r.Imag, r.Iobs, r.Sigma_Iobs, hwg, hwl,
                    eta_tch, r.D_Spacing, r.Corr);
      break;
    // The last 3F10.6 takes the d-spacing and then columns 5 and 6 of REFS, printed under
    // TOF_alpha and TOF_beta.
    case Layout::Tch_Tof:
      vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,2F11.1,F11.3,3F8.3,3F10.6,F14.6)", count_, code, r.h,
                    r.k, r.l, r.Mult, r.H, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, hwg, hwl, eta_tch, r.D_Spacing,
                    refs_at(h, 5, n_), refs_at(h, 6, n_), r.Corr);
      break;
    case Layout::Tch:
      vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,F10.6,F14.6)", count_, code, r.h,
                    r.k, r.l, r.Mult, r.H, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, hwg, hwl, eta_tch, r.D_Spacing, r.Corr);
      break;
    // The Hw column of the split layouts is the mean of the left and right widths, which follow
    // separately: 0.20 and 0.30 are listed with 0.25.
    case Layout::Split_Vectors:
      vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I5,I6,F8.4,F12.3,2F11.1,F11.3,4F8.4,3F8.4,F10.6,F14.6)", count_, code,
                    r.h, r.k, r.l, r.Ivk, r.Mult, hw, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, r.H, right, eta, etar, H(1),
                    H(2), H(3), r.D_Spacing, r.Corr);
      break;
    case Layout::Split_Magnetic:
      vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,3F11.1,F11.3,4F8.3,F10.6,F14.6)", count_, code, r.h,
                    r.k, r.l, r.Mult, hw, r.Y, r.Icalc, r.Imag, r.Iobs, r.Sigma_Iobs, r.H, right, eta, etar,
                    r.D_Spacing, r.Corr);
      break;
    case Layout::Split:
      vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,2F11.1,F11.3,4F8.3,F10.6,F14.6)", count_, code, r.h,
                    r.k, r.l, r.Mult, hw, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, r.H, right, eta, etar, r.D_Spacing, r.Corr);
      break;
    case Layout::Vectors:
      vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I5,I6,2F10.6,F12.3,2F11.1,F11.3,3F8.4,F10.6,F14.6)", count_, code,
                    r.h, r.k, r.l, r.Ivk, r.Mult, r.H, eta, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, H(1), H(2), H(3),
                    r.D_Spacing, r.Corr);
      break;
    // Reached by a magnetic phase only when it has no propagation vectors; with them it takes the
    // Vectors layout, which has no Imag column.
    case Layout::Magnetic:
      vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,3F11.1,F11.3,F10.6,F14.6)", count_, code, r.h, r.k,
                    r.l, r.Mult, r.H, eta, r.Y, r.Icalc, r.Imag, r.Iobs, r.Sigma_Iobs, r.D_Spacing, r.Corr);
      break;
    // The only layout that prints r.F2, in the wide F16.4 field under StrFactor^2.
    case Layout::Other:
      vx::rt::write(Listing_Unit, "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6)", count_, code, r.h,
                    r.k, r.l, r.Mult, r.H, eta, r.Y, r.Icalc, r.Iobs, r.Sigma_Iobs, r.F2, r.D_Spacing, r.Corr);
      break;
  }
}

// The callback holds a reference to the local listing object, so it may be called only while
// Phase_Intensities runs. A new object for each call restarts the numbers at 1 and prints a new
// head. The banner is not written here, so Write_Phase_Banner has to be called first where one is
// wanted.
void List_Phase_Reflections(int n, int p) {
  Phase_Listing listing(n, p);
  BF::Phase_Intensities(n, p, [&](const BF::Reflection_Values& r) { listing.Reflection(r); });
}

}  // namespace Vardex_Reflection_Listing
