// Run set-up: the time-of-flight and energy-dispersive branches of the conditions report and of the phase's
// profile report (energy line, calibration, range, the bank's parameter block and code words, the kernels a
// phase type or profile lacks on these abscissae).
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Intensity_Corrections.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace FE = Vardex_Front_End;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

// Slots of a phase in a time-of-flight pattern under the names the report gives them.
namespace tof {
// The names in this block are aliases into the common slot layout and own no storage. Moving one
// to another slot changes both the value and the code word printed under its label, because both
// reports index through it.
constexpr int Extinction = RD::slot::Shape1;
// The three Gaussian variance terms occupy U, V and W in descending order, the same order in which
// they are printed.
constexpr int Sig2 = RD::slot::U, Sig1 = RD::slot::V, Sig0 = RD::slot::W;
constexpr int Xt = RD::slot::X, Yt = RD::slot::Y;
constexpr int Z1 = RD::slot::GauSiz, Z0 = RD::slot::LorSiz;
constexpr int Gam2 = RD::slot::Ur, Gam1 = RD::slot::Vr, Gam0 = RD::slot::Wr;
constexpr int LStr = RD::slot::Etar0, LSiz = RD::slot::Xr;
// Alpha and beta alternate across the four asymmetry slots, so the slot order is alpha0, beta0,
// alpha1, beta1 and not the two alphas followed by the two betas.
constexpr int Alph0 = RD::slot::Asy1, Beta0 = RD::slot::Asy2, Alph1 = RD::slot::Asy3, Beta1 = RD::slot::Asy4;
constexpr int S2 = RD::slot::Str1, S1 = RD::slot::Str2, S0 = RD::slot::Str3;
}  // namespace tof

}  // namespace

// Writes nothing unless the pattern is energy-dispersive, so it can be called for a pattern of any
// kind.
void Report_Energy_Line(int pattern) {
  if (RD::Pattern(pattern).Uni != 2) return;
  for (int u : {Listing_Unit, Summary_Unit}) vx::rt::write_line(u, " => Energy Dispersive X-ray data");
}

// Prints the conversion coefficients with their codes, and the detector angle. Any Uni other than
// 1 is labelled as energy-dispersive, so the caller has to restrict the call to Uni 1 and 2; there
// is no test here like the one in Report_Bank_Range.
void Report_Bank_Calibration(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  using namespace RD::glb;
  if (p.Uni == 1) {
    // Each 2f10.3 takes a value followed by its code. The detector angle is a single number
    // without a code.
    vx::rt::write(Listing_Unit, "(a,2f10.3,/,a,2f10.3,/,a,f10.3)", " => D-spacing to T.O.F. coefficient dtt1 and code: ",
                  p.Glb(Dtt1), p.Glb_Code(Dtt1), " => D-spacing to T.O.F. coefficient dtt2 and code: ", p.Glb(Dtt2),
                  p.Glb_Code(Dtt2), " => T.O.F. 2theta average detector angle      : ", p.TwoThetaBank);
    // Only profile 10 has the thermal calibration lines. The test uses the pattern's own Npr,
    // whereas the profile reports below test that of the phase in the pattern.
    if (p.Npr != 10) return;
    // Each text is paired with one slot index, which then reads both the value and the code, so
    // the two cannot come from different slots.
    const std::pair<const char*, int> thermal[5] = {{" => T.O.F. Zero for Thermal spectrum and code : ", Zerot},
                                                    {" => D-spacing to T.O.F. coefficient 1 and code: ", Dtt1t},
                                                    {" => D-spacing to T.O.F. coefficient 2 and code: ", Dtt2t},
                                                    {" => Cross-over position in s=1/d      and code: ", X_Cross},
                                                    {" => Width of the cross-over region    and code: ", Width}};
    for (const auto& [text, k] : thermal) vx::rt::write(Listing_Unit, "(a,2f10.3)", text, p.Glb(k), p.Glb_Code(k));
  } else {
    vx::rt::write(Listing_Unit, "(a,2f10.3,/,a,2f10.3,/,a,f10.3)",
                  " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", p.Glb(Dtt1), p.Glb_Code(Dtt1),
                  " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", p.Glb(Dtt2), p.Glb_Code(Dtt2),
                  " => X-rays Energy Dispersive 2theta detector angle: ", p.TwoThetaBank);
  }
}

void Report_Bank_Range(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  // Patterns with other abscissae leave here, and after this test a pattern that is not
  // time-of-flight must be energy-dispersive.
  if (p.Uni != 1 && p.Uni != 2) return;
  const bool tof = p.Uni == 1;
  // Both units get identical text. Only the labels depend on the kind of data; the format is
  // shared.
  for (int u : {Summary_Unit, Listing_Unit})
    vx::rt::write(u, "(a,/,a,f14.6,a,f14.6,/,a,i6)",
                  tof ? " ==> T.O.F. range, and number of points:" : " ==> Energy range, and number of points:",
                  tof ? "    TOFmin: " : "   Emin: ", p.Thmin, tof ? "  TOFmax: " : "  Emax: ", p.Thmax,
                  "    No. of points: ", p.NPTS);
}

// Checks the profile chosen for this phase in this pattern, which may differ from phase to phase.
// Time-of-flight data accept profiles 7, 9, 10 and 13; patterns with Uni other than 1 or 2 pass
// unchecked.
void Refuse_Bank_Without_Kernel(int phase, int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const int npr = RD::Phase_Pattern(phase, pattern).Npr;
  // These abscissae have no peak shape for the profiles below: the run stops rather than compute them with the
  // shapes of another profile.
  if (p.Uni == 1 && npr != 7 && npr != 9 && npr != 10 && npr != 13)
    FE::Fatal_Stop(" => Profile function Npr " + std::to_string(npr) + " cannot be used with time-of-flight data", 1);
  if (p.Uni != 2) return;
  // Profile 4 lies between the two accepted ranges and is refused, as is anything negative or
  // above 8.
  if (!(npr >= 0 && npr <= 3) && !(npr >= 5 && npr <= 8))
    FE::Fatal_Stop(" => Profile function Npr " + std::to_string(npr) + " cannot be used with energy-dispersive data", 1);
}

// Prepares the cylinder absorption coefficients from the bank's detector angle. For example, a
// slot value of 1.0 is halved to a sine of 0.5, which is a theta of 30 degrees.
void Tof_Absorption_Setup(int phase, int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const int npr = RD::Phase_Pattern(phase, pattern).Npr;
  // All three conditions must hold. Of the profiles accepted for time-of-flight data by
  // Refuse_Bank_Without_Kernel, 9, 10 and 13 go on to the calculation and 7 returns here.
  if (p.Uni != 1 || !(npr == 4 || npr > 7) || (p.Iabscor != 2 && p.Iabscor != 4)) return;
  // The bank's slot holds 2 sin(theta) since reading: its half is the sine the coefficients are tabulated for.
  Vardex_Intensity_Corrections::Cylinder_Absorption_Coefficients(p.Glb(RD::glb::Lambda) / 2.0f);
}

// Prints the whole parameter block of a phase with a single format: twelve labelled lines holding
// thirty values.
void Report_Tof_Profile_Record(int phase, int pattern) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& v = pp.Val;
  // The cell is printed from pp.Cell, which holds the direct constants. Write_Tof_Codewords has no
  // such separate array and takes the cell's codes from the slots Cell_A to Cell_Gamma.
  const auto& c = pp.Cell;
  using namespace tof;
  // Format and arguments are matched by position alone. Adding, dropping or moving a value means
  // changing the repeat count of its group as well, or every later number is printed under the
  // wrong label.
  vx::rt::write(Listing_Unit,
                "(/,a,g14.6,/,a,f8.4,/,a,f12.5,/,a,3f12.5,/,a,2f12.4,/,a,2f12.5,/,a,3f12.5,/,a,2f12.5,/,a,6f9.4,/,"
                "a,2f8.4,/,a,4f12.5,/,a,3f12.5,/)",
                " => Overall scale factor: ", v(RD::slot::Scale), " => T.O.F. Extinction parameter: ", v(Extinction),
                " => Overall temperature factor: ", v(RD::slot::Bov),
                " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", v(Sig2), v(Sig1), v(Sig0),
                " => T.O.F. <Unused> Xt,Yt parameters: ", v(Xt), v(Yt),
                " => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", v(Z1), v(Z0),
                " => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", v(Gam2), v(Gam1), v(Gam0),
                " => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", v(LStr), v(LSiz),
                " => Direct cell parameters: ", c(1), c(2), c(3), c(4), c(5), c(6),
                " => Preferred orientation parameters: ", v(RD::slot::Pref1), v(RD::slot::Pref2),
                " => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", v(Alph0), v(Beta0), v(Alph1),
                v(Beta1), " => Strain parameters s2,s1,s0: ", v(S2), v(S1), v(S0));
  // The thermal parameters have slots of their own and are shown only for profile 10, as a line
  // after the block.
  if (pp.Npr == 10)
    vx::rt::write(Listing_Unit, "(a,4f10.4)", " => Thermal alpha0t,beta0t,alpha1t,beta1t (Kestrel formulation): ",
                  v(RD::slot::Alph0t), v(RD::slot::Beta0t), v(RD::slot::Alph1t), v(RD::slot::Beta1t));
}

// Counterpart of Report_Tof_Profile_Record for the code words. It keeps the same sequence of
// lines, so that a value and its code can be matched by eye; a change to one block needs the same
// change in the other.
void Write_Tof_Codewords(int phase, int pattern) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& k = pp.Code;
  using namespace tof;
  // The argument order again has to follow the format group by group, with the six cell codes in
  // the order a, b, c, alpha, beta, gamma.
  vx::rt::write(
      Listing_Unit,
      "(/,a,g13.6,/,a,f8.4,/,a,f12.5,/,a,3f12.5,/,a,2f12.4,/,a,2f12.5,/,a,3f12.5,/,a,2f12.5,/,a,6f9.4,/,a,2f8.4,/,"
      "a,4f12.5,/,a,3f12.5,/)",
      " => Codeword - Overall scale factor: ", k(RD::slot::Scale), " => Codeword  - T.O.F. Extinction parameter: ",
      k(Extinction), " => Codeword  - Overall temperature factor: ", k(RD::slot::Bov),
      " => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", k(Sig2), k(Sig1), k(Sig0),
      " => Codewords - T.O.F. <Unused> Xt,Yt parameters: ", k(Xt), k(Yt),
      " => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", k(Z1), k(Z0),
      " => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", k(Gam2), k(Gam1), k(Gam0),
      " => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", k(LStr), k(LSiz),
      " => Codewords - Direct cell parameters: ", k(RD::slot::Cell_A), k(RD::slot::Cell_B), k(RD::slot::Cell_C),
      k(RD::slot::Cell_Alpha), k(RD::slot::Cell_Beta), k(RD::slot::Cell_Gamma),
      " => Codewords - Preferred orientation parameters: ", k(RD::slot::Pref1), k(RD::slot::Pref2),
      " => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", k(Alph0), k(Beta0), k(Alph1),
      k(Beta1), " => Codewords - Strain parameters s2,s1,s0: ", k(S2), k(S1), k(S0));
  // Same condition as for the thermal values, so those four values and their codes appear together
  // or not at all.
  if (pp.Npr == 10)
    vx::rt::write(Listing_Unit, "(a,4f10.4)",
                  " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (Kestrel formulation): ", k(RD::slot::Alph0t),
                  k(RD::slot::Beta0t), k(RD::slot::Alph1t), k(RD::slot::Beta1t));
}

}  // namespace Vardex_Setup::detail
