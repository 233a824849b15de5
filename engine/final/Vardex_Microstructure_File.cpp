// The micro-structure file of a phase in a pattern with a resolution function: the head, one line per listed
// reflection with its observed, instrumental and sample breadths, apparent size and maximum strain, and the
// phase's average size and strain with their spread over the reflection directions.
#include "final/Vardex_Microstructure_File.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Microstructure_File {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace MS = Vardex_Microstructure;
namespace RZ = Vardex_Resolution_File;
namespace slot = Vardex_Run_Data::slot;

// The writes, the flush and the close in these functions all use this one unit, so the file of one
// phase has to be closed before the next is opened.
constexpr int Mic_Unit = 29;

// The head is split in two because Open writes the pattern, code and date lines between the parts.
// The trailing numbers give the place of each line in the finished head: 1 and 2 here, 3 to 5 from
// Open, 6 onwards in Head_Rest.
const char* const Head_Start[] = {
    "!  MICRO-STRUCTURAL ANALYSIS FROM VARDEX (still under development!)",  // 1
    "!  ==================================================================",  // 2
};
// These texts go out as data through an (a) format, so a doubled percent sign is printed doubled.
// The last entry holds the column headings and has to follow the order of the values written at
// the end of Write_Line.
const char* const Head_Rest[] = {
    "!  Micro-structural analysis based in the parameters used in the input control file PCR",  // 6
    "!  The values are given for each individual reflection in order to take into account eventual anisotropic broadening",  // 7
    "!  In some cases the comment \"<- Resolution limited\" appears, this means that the reflection is not broadened",  // 8
    "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",  // 9
    "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",  // 10
    "!   ",  // 11
    "!  A summary of Micro-structural model is given at the end of the file.",  // 12
    "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",  // 13
    "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",  // 14
    "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",  // 15
    "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",  // 16
    "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",  // 17
    "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",  // 18
    "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",  // 19
    "!",  // 20
    "!  An apparent size equal to 99999 means no size broadening",  // 21
    "!  The following items are output:",  // 22
    "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",  // 23
    "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",  // 24
    "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",  // 25
    "!      ",  // 26
    "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",  // 27
    "!     For internal calculations we use beta_TCH  (see below)  ",  // 28
    "!      ",  // 29
    "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed pseudo-Voigt profile ",  // 30
    "!      ",  // 31
    "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",  // 32
    "!      ",  // 33
    "!      App-size (Angstroms) =  1/(Beta-size)",  // 34
    "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",  // 35
    "!      ",  // 36
    "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",  // 37
    "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",  // 38
    "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",  // 39
    "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",  // 40
    "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",  // 41
    "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",  // 42
    "!      ",  // 43
    "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",  // 44
    "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",  // 45
    "!      ",  // 46
    "!      The standard deviations appearing in the global average apparent size and strain is",  // 47
    "!      calculated using the different reciprocal lattice directions. ",  // 48
    "!      It is a measure of the degree of anisotropy, not of the estimated error!",  // 49
    "!      ",  // 50
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH",  // 51
};

void line(const std::string& text) { vx::rt::write(Mic_Unit, "(a)", text); }

// An array that is not allocated, or an index outside it, reads as 0, so a quantity that this run
// does not have counts as a zero width instead of an illegal access.
float at(const vx::rt::Mat<float>& a, int q, int n) {
  return a.allocated() && q >= 1 && q <= a.extent(1) && n >= 1 && n <= a.extent(2) ? a(q, n) : 0.0f;
}
// The integer counterpart of at, a template so that it accepts whatever integer element type the
// array has.
template <typename A>
int at_int(const A& a, int q, int n) {
  return a.allocated() && q >= 1 && q <= a.extent(1) && n >= 1 && n <= a.extent(2) ? a(q, n) : 0;
}

// Integral breadth of a pseudo-Voigt of FWHM h and mixing eta, in the unit of h.
float breadth(float h, float eta) { return 0.5f * h / (eta / Vardex_Constants::Pi_F + (1.0f - eta) / 2.1289341f); }

}  // namespace

bool Writes_File(int n, int p) {
  // The range test comes first because p and n index the records read below.
  if (n < 1 || n > D::NPATT || p < 1 || p > D::NPHT) return false;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
  return RD::Pattern(n).Res != 0 && std::abs(pp.Irf) != 4 && RD::Run.Cry != 4;
}

void Open(int n, int p, Sums& sums) {
  // The totals are cleared before anything can fail, so a phase does not inherit the sums of the
  // one before it.
  sums = Sums{};
  FE::Open_Job_Files(24, n, p);
  if (FE::Error_Flag) {
    FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
    return;
  }
  const int uni = RD::Pattern(n).Uni;
  if (uni == 1) {
    line("!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  // For units other than 0 and 1 the file stays open without any text until Close.
  if (uni != 0) return;
  for (const char* t : Head_Start) line(t);
  vx::rt::write(Mic_Unit, "(2(a,i3),1x,a30)", "!  Pattern No:", n, " Phase No: ", p, RD::Phase(p).Name.view());
  line("!  Code of PCR-file: " + std::string(FE::Job_Code.view()));
  line("!  Date and Time   : " + std::string(FE::Date_Text.view()));
  for (const char* t : Head_Rest) line(t);
}

void Write_Line(int n, int q, float icalc, float iobs, Sums& sums) {
  // The phase comes from the packed reflection code, not from the caller. A reflection without a
  // code reads as 0, and a phase out of range ends the call with the sums and flags untouched.
  const auto dc = Vardex_Reflections::Decode_Reflection_Code(at_int(D::IREFS, q, n));
  const int p = dc.phase;
  if (p < 1 || p > D::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(p);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int ivk = at_int(D::IHKL, q, n);
  float hr = static_cast<float>(dc.h), kr = static_cast<float>(dc.k), lr = static_cast<float>(dc.l);
  // A satellite needs both a phase with propagation vectors and a valid vector number. Its indices
  // become fractional: h = 1 with a component of 0.5 gives 1.5, which is why its output line
  // prints them as f6.2 instead of integers.
  const bool satellite = ph.Nvk != 0 && ivk >= 1 && ivk <= D::N_EQ;
  if (satellite) {
    hr += RD::Restraints(p).Kvec(ivk).K(1);
    kr += RD::Restraints(p).Kvec(ivk).K(2);
    lr += RD::Restraints(p).Kvec(ivk).K(3);
  }
  auto refs = [&](int c) {
    return D::REFS.allocated() && q <= D::REFS.extent(1) && n <= D::REFS.extent(3) ? D::REFS(q, c, n) : 0.0f;
  };
  // A spacing of zero or less gives s = 0 instead of a division by zero.
  const float d = refs(4), s = d > 0.0f ? 1.0f / d : 0.0f, tth = refs(2), H = refs(1), eta = at(D::GAM, q, n);
  float hgo = at(D::HALFG, q, n), hgi = 0.0f, hli = 0.0f;
  const float hlo = at(D::HALFL, q, n);
  if (pat.Uni == 0) {
    // GGI holds a squared Gaussian width, while HALFG is already a width in this unit. A negative
    // square is raised to 0 so that the root exists.
    hgi = std::sqrt(std::max(at(D::GGI, q, n), 0.0f));
    hli = at(D::CCI, q, n);
  } else if (pat.Uni == 1) {
    const RZ::Resolution_Entry& r = RZ::Resolution_Of(n);
    // In this unit HALFG is a variance. The factor 2.35482 is 2*sqrt(2 ln 2), which turns a
    // standard deviation into a FWHM: a variance of 4 gives 2.35482 * 2 = 4.70964.
    hgo = 2.35482f * std::sqrt(std::max(hgo, 0.0f));
    hgi = 2.35482f * std::sqrt(std::max(r.Sig2_i * d * d * d * d + r.Sig1_i * d * d + r.Sig0_i, 0.0f));
    hli = r.Gamma2_i * d * d + r.Gamma1_i * d + r.Gamma0_i;
  }
  // Gaussian widths are subtracted as squares and Lorentzian ones directly. With hgo = 0.5 and hgi
  // = 0.3, g2 is 0.16, a sample width of 0.4; with hlo = 0.20 and hli = 0.05, L is 0.15.
  const float g2 = hgo * hgo - hgi * hgi, L = hlo - hli;
  float ht = 0.0f, etat = 0.0f;
  Vardex_Reflections::Tch_Fwhm_Eta(std::sqrt(std::fabs(g2)), L, ht, etat);
  float beta_tch = breadth(ht, etat);
  // A negative difference means the observed peak is narrower than the instrument alone would
  // give. The short line is written, and both flags are raised so that Count leaves the reflection
  // out of the averages. A difference of exactly 0 goes on.
  if (g2 < 0.0f || L < 0.0f) {
    vx::rt::write(Mic_Unit, "(7f8.4,3i6,i6,a)", s, hgo, hgi, hlo, hli, g2, L, dc.h, dc.k, dc.l, ivk,
                  " <- Resolution limited");
    sums.Last_No_Size = sums.Last_No_Strain = true;
    return;
  }
  sums.Last_No_Size = sums.Last_No_Strain = false;
  const auto& v = pp.Val;
  const MS::Metric_Coefficients metric{v(slot::Metric_A), v(slot::Metric_B), v(slot::Metric_C),
                                       v(slot::Metric_D), v(slot::Metric_E), v(slot::Metric_F)};
  float dst2 = 0.0f, fsz = 0.0f;
  const float q2 = d > 0.0f ? 1.0f / (d * d) : 0.0f;
  // Both routines hand back their result through a reference, dst2 for strain and fsz for size.
  // They get hr, kr and lr, so a satellite is treated along its true direction.
  MS::STRAIN(n, q, hr, kr, lr, p, dst2, q2, metric);
  MS::Size_Broadening(n, q, 1, hr, kr, lr, p, fsz, q2, metric);
  float gs = 0.0f, ls = 0.0f;
  // The lowest bit of SPEC_REF marks a reflection with its own pair of parameters in slots icod
  // and icod + 1, hence the limit on icod + 1. The first adds to the squared Gaussian strain
  // width, the second to the Lorentzian size width.
  if ((at_int(D::SPEC_REF, q, n) & 1) != 0) {
    const int icod = at_int(D::ICOD, q, n);
    if (icod >= 1 && icod + 1 <= D::MPAR) gs = v(icod), ls = v(icod + 1);
  }
  // Other units stop here with nothing written or summed, although both flags are already cleared.
  // Count would still raise its counters, so Close must keep its own test on the unit.
  if (pat.Uni != 0) return;
  using orvl_math_general::cosd_sp;
  using orvl_math_general::tand_sp;
  const float c = cosd_sp(tth / 2.0f), t = tand_sp(tth / 2.0f);
  const float z = v(slot::Lor_Strain);
  // Strain widths grow with tan(theta), size widths with 1/cos(theta). Lor_Strain shares out dst2:
  // with z = 0.25 and dst2 = 0.04 the Gaussian square gets 0.5625 * 0.04 = 0.0225 and the
  // Lorentzian width 0.25 * 0.2 = 0.05, before U and X are added.
  const float hgs = t * std::sqrt(std::fabs(gs + (1.0f - z) * (1.0f - z) * dst2 + v(slot::U)));
  const float hls = t * (z * std::sqrt(std::fabs(dst2)) + v(slot::X));
  const float hgz = std::sqrt(std::fabs(v(slot::GauSiz))) / c, hlz = (ls + fsz + v(slot::Y)) / c;
  float hs = 0.0f, etas = 0.0f, hz = 0.0f, etaz = 0.0f;
  // When both components are practically zero the mixing step is skipped; width and eta stay 0,
  // breadth returns 0, and the reflection ends up without strain or size.
  if (std::fabs(hls) + std::fabs(hgs) >= 1.0e-6f) Vardex_Reflections::Tch_Fwhm_Eta(hgs, hls, hs, etas);
  if (std::fabs(hgz) + std::fabs(hlz) >= 1.0e-6f) Vardex_Reflections::Tch_Fwhm_Eta(hgz, hlz, hz, etaz);
  // cos(theta)/lambda turns a breadth in 2theta, in radians, into one in 1/d; fp also converts
  // from degrees. A breadth of 0.1 degrees with cos(theta) = 0.9 and lambda = 1.5 gives 0.0017453
  // * 0.6 = 0.001047.
  const float f = c / pat.Lambda1, fp = f * Vardex_Constants::Rad_Per_Deg_F;
  // The constant is pi/2 times pi/180: Lorentzian FWHM to integral breadth and degrees to radians
  // in one step. The Gaussian constant below is likewise 0.5*sqrt(pi/ln 2) times pi/180.
  const float beta_l = L * 0.027415568f * f;
  const float beta_g = std::sqrt(std::fabs((0.018578455f * hgo) * (0.018578455f * hgo) -
                                           (0.018578455f * hgi) * (0.018578455f * hgi))) * f;
  const float beta_vo = fp * breadth(H, eta);
  float beta = beta_l;
  // Without a Gaussian part the total is the Lorentzian breadth, which also avoids dividing by
  // zero. At the other end k = 0 makes the divisor 0.5 * sqrt(4) = 1, so beta equals beta_g.
  if (beta_g > 1.0e-8f) {
    const float k = std::fabs(beta_l / (1.7724539f * beta_g));
    beta = beta_g / ((-0.88622695f - 0.234f * std::exp(-2.176f * k)) * k +
                     0.5f * std::sqrt(Vardex_Constants::Pi_F * k * k + 4.0f));
  }
  // Until here beta_tch is in the units of the widths; this brings it to the same reciprocal scale
  // as the other breadths.
  beta_tch *= fp;
  const float beta_strain = fp * breadth(hs, etas), beta_size = fp * breadth(hz, etaz);
  // 99999 is the printed mark for no size broadening and never enters the sums. A beta_size of
  // 0.002 gives a size of 500.
  float size = 99999.0f, strain = 0.0f;
  if (beta_size >= 1.0e-5f) {
    size = 1.0f / beta_size;
    sums.Size += size;
    sums.Size2 += size * size;
  } else {
    sums.Last_No_Size = true;
  }
  if (beta_strain >= 1.0e-5f) {
    // A beta_strain of 0.001 at d = 2 gives 0.5 * 0.001 * 2 * 10000 = 10. Size and strain have
    // separate flags because a reflection may show one without the other.
    strain = 0.5f * beta_strain * d * 10000.0f;
    sums.Strain += strain;
    sums.Strain2 += strain * strain;
  } else {
    sums.Last_No_Strain = true;
  }
  // Both branches write the same 20 columns and differ only in how h, k and l are printed, so a
  // change to one has to be made in the other and in the heading line.
  if (satellite)
    vx::rt::write(Mic_Unit, "(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo, hli,
                  1000.0f * beta_g, 1000.0f * beta_l, 1000.0f * beta, 1000.0f * beta_vo, size, strain, hr, kr, lr, tth,
                  H, eta, icalc, iobs, 1000.0f * beta_tch);
  else
    vx::rt::write(Mic_Unit, "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo, hli, 1000.0f * beta_g,
                  1000.0f * beta_l, 1000.0f * beta, 1000.0f * beta_vo, size, strain, dc.h, dc.k, dc.l, tth, H, eta,
                  icalc, iobs, 1000.0f * beta_tch);
}

void Count(Sums& sums) {
  // The flags describe only the last reflection, and Write_Line has already added its values to
  // the sums. This therefore has to run once after each line, or the averages are divided by a
  // wrong count.
  if (!sums.Last_No_Size) ++sums.N_Size;
  if (!sums.Last_No_Strain) ++sums.N_Strain;
}

void Close(int n, int p, const Sums& sums) {
  // A bank's file holds its one line: its reflections give no size or strain, so averages of them would be 0.
  if (RD::Phase_Pattern(p, n).Npr == 7 && RD::Pattern(n).Uni == 0) {
    if (sums.N_Size < 1) {
      line("");
      line("  Average apparent size cannot be calculated (no size broadening)! ");
      line("  Possible reasons: (1) The broadening of reflections is resolution limited");
      line("                    (2) No size parameter has been refined");
      line("                    (3) The resolution function is not properly given");
    } else {
      const float mean = sums.Size / static_cast<float>(sums.N_Size);
      // The spread is the root of the mean square minus the squared mean: sizes 400 and 600 give
      // 260000 - 250000 = 10000, so 100. Rounding can push the difference just below zero, hence
      // fabs.
      const float sd = std::sqrt(std::fabs(sums.Size2 / static_cast<float>(sums.N_Size) - mean * mean));
      vx::rt::write(Mic_Unit, "(/,2(a,f9.2),a)", "  Average apparent size   and standard deviation (anisotropy): ", mean,
                    " (", sd, ")");
    }
    if (sums.N_Strain < 1) {
      line("");
      line("  Average apparent strain cannot be calculated! ");
      line("  Possible reasons: (1) The broadening of reflections is resolution limited");
      line("                    (2) No strain parameter has been refined");
      line("                    (3) The resolution function is not properly given");
    } else {
      const float mean = sums.Strain / static_cast<float>(sums.N_Strain);
      const float sd = std::sqrt(std::fabs(sums.Strain2 / static_cast<float>(sums.N_Strain) - mean * mean));
      vx::rt::write(Mic_Unit, "(2(a,f9.4),a)", "  Average maximum strain and standard deviation (anisotropy): ", mean,
                    " (", sd, ")");
    }
  }
  // The unit is released whether or not a summary was written.
  vx::rt::flush(Mic_Unit);
  vx::rt::close(Mic_Unit);
}

}  // namespace Vardex_Microstructure_File
