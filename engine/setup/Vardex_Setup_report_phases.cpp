// Run set-up: the report blocks of the run conditions and of each phase (description texts of the codes,
// phase header and atom table, occupancies and content, symmetry, profile parameters and code words).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions;
namespace MS = ORVL_Magnetic_Symmetry;
namespace FE = Vardex_Front_End;
namespace CS = ORVL_Crystallographic_Symmetry;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Symmetry_Unit;
// The symmetry file (.sym), open when Sym is 1.

void line(int unit, std::string_view text) { vx::rt::write_line(unit, text); }
// Takes plain text and no format, unlike the function of the same name used for the pattern
// reports. The listing is written first, then the summary.
void both(std::string_view text) {
  line(Listing_Unit, text);
  line(Summary_Unit, text);
}

// ---------------------------------------------------------------- description texts of the codes

bool single_crystal_case(const RD::Pattern_Record& p) { return RD::Run.Cry != 0 || p.Int != 0; }

// Held as a table because two profile functions, number 12 and number 7 on an abscissa other than
// time of flight, print the same note.
const char* const Axial_Divergence_Note[] = {
    "    This function is convoluted with asymmetry due to axial ",
    "    divergence as formulated by: ",
    "    B. van Laar and W.B. Yelon, J. Appl. Cryst. 17, 47 (1984)",
    "    and using the method of:",
    "    L.W. Finger, D.E. Cox and A.P. Jephcoat, J. Appl. Cryst. 27, 892 (1994)",
    "    The profile routine was adapted from the published profile-value routine of:",
    "    L.W. Finger, J. Appl. Cryst. 31, 111 (1998)",
};

// The blank line after the note separates it from whatever the caller writes next.
void axial_divergence_note() {
  for (const char* t : Axial_Divergence_Note) line(Listing_Unit, t);
  line(Listing_Unit, "");
}

}  // namespace

// Names the kind of data from Job and, for Job 0, marks the pattern as X-ray.
// Report_Geometry_And_Abscissa and Report_Low_Angle_Scale read that mark, so this has to run
// before them. Jobs 2 and 3, the pattern calculations, get no line here and are named by
// Report_Geometry_And_Abscissa.
void Report_Job_Kind(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  // True for a single-crystal run or a pattern with a nonzero Int; the text then speaks of
  // integrated intensities instead of powder data.
  const bool replaced = single_crystal_case(p);
  if (p.Job == 0) {
    // This is a change to the run data and not only a report: later X-ray branches depend on it.
    p.Xray_Pattern_Flag = 1;
    vx::rt::Text<132> title = " => Global Refinement of X-ray powder diffraction data";
    if (replaced) title = " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)";
    both(title.view());
    return;
  }
  // The sign of Job is a variant of the same radiation, so the branch is taken on the magnitude
  // and the sign is looked at afterwards: -1 is neutron time of flight, -4 a calculation of
  // electron structure factors.
  const int job = std::abs(p.Job);
  if (job == 1) {
    both(replaced ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or Flipping "
                    "Ratios"
                  : " => Global Refinement of neutron powder data ");
    if (p.Job < 0) both(" => Neutron Time-Of-Flight data");
  } else if (job == 4) {
    both(RD::Run.Cry != 0 ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                          : " => Global Refinement of Electron diffraction data ");
    if (p.Job < 0) both(" => Calculation of Electron Diffraction structure factors");
  }
}

// Writes the geometry for X-ray patterns and the kind of abscissa for powder runs. It relies on
// the X-ray mark left by Report_Job_Kind and adds the mark itself for Job 2.
void Report_Geometry_And_Abscissa(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  // Runs with Cry other than 0 leave at once, so the check of Job at the end applies to powder
  // runs.
  if (RD::Run.Cry != 0) return;
  if (p.Job == 2) {
    line(Listing_Unit, " => Pattern calculation, X-ray");
    // The mark is set before the test below, so a calculated X-ray pattern gets its geometry line
    // as well.
    p.Xray_Pattern_Flag = 1;
  }
  if (p.Xray_Pattern_Flag == 1) {
    // The pointer stays null for an Ilo without a text, and then no geometry line is written.
    const char* text = nullptr;
    switch (p.Ilo) {
      case 0: text = "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"; break;
      case -1: text = "    Lorentz-Polarisation not applied: profile LP-corrected"; break;
      case 1: text = "    Flat plate with PSD"; break;
      case 2: text = "    Transmission Geometry (Flat Sample)"; break;
      case -2: text = "    Debye-Scherrer Geometry (X-rays)"; break;
      case 3: text = "    Synchrotron Debye-Scherrer Geometry"; break;
      default: break;
    }
    if (text) both(text);
  }
  // Uni 0 has no line of its own.
  switch (p.Uni) {
    case 1: both(" => Abcisa variable is T.O.F. in microsecs"); break;
    case 2: both(" => Abcisa variable is Energy in Kev"); break;
    case 3: both(" => Abcisa variable is Q in recipr. Angstr"); break;
    case 4: both(" => Abcisa variable is S in recipr. Angstr"); break;
    default: break;
  }
  if (std::abs(p.Job) == 3) line(Listing_Unit, " => Pattern calculation, Neutrons");
  // Magnitudes up to 4 pass; a Job of 5 or -7 ends the run here, after the lines above have been
  // listed.
  if (std::abs(p.Job) > 4) FE::Fatal_Stop(" Invalid JOBTYP ", 1);
}

// Describes the preferred orientation model and the weighting scheme. The same Iwg has a different
// meaning for integrated intensities and for a powder profile, so each case has two texts.
void Report_Orientation_And_Weights(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  switch (p.Nor) {
    case 1: line(Listing_Unit, " => March-Dollase model for preferred orientation"); break;
    case 2: line(Listing_Unit, " => Multi-axial March-Dollase model for preferred orientation"); break;
    case 3: line(Listing_Unit, " => Multi-axial March-Dollase-Wright model for preferred orientation"); break;
    default: break;
  }
  const bool sx = single_crystal_case(p);
  // The weighting table may not be allocated, or may not reach this pattern. A default record then
  // stands in, so that scheme 3 can list its coefficients without reading outside the table.
  const bool given = D::WGHT.allocated() && pattern >= D::WGHT.lbound() && pattern <= D::WGHT.ubound();
  const D::Weighting_Record w = given ? D::WGHT(pattern) : D::Weighting_Record{};
  switch (p.Iwg) {
    case 1:
      line(Listing_Unit, sx ? " => Same weights for all reflections will be applied, using average variance"
                   : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
      break;
    case 2:
      line(Listing_Unit, sx ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                   : " => Unit weights will be applied");
      break;
    case 3:
      // A powder profile is listed with the four coefficients a, b, d and f. The
      // integrated-intensity form has six, adding c for the exponential factor q and e for the
      // sin(theta) term.
      if (!sx) {
        line(Listing_Unit, " => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
        line(Listing_Unit, "    with P = f*max(0,yobs)+(1-f)*ycal");
        line(Listing_Unit, "");
        line(Listing_Unit, "    User=gigen weighting coefficients:   a        b        d        f");
        vx::rt::write(Listing_Unit, "(a,4f9.4)", "    WGHT                            ", w.a, w.b, w.d, w.f);
      } else {
        line(Listing_Unit, " => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]");
        line(Listing_Unit, "    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
        line(Listing_Unit, "    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
        line(Listing_Unit, "    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
        line(Listing_Unit, "");
        line(Listing_Unit, "    User=gigen weighting coefficients:   a        b        c        d        e        f");
        vx::rt::write(Listing_Unit, "(a,6f9.4)", "    WGHT                            ", w.a, w.b, w.c, w.d, w.e, w.f);
      }
      break;
    // An Iwg other than 1, 2 or 3 is described as the conventional scheme, weights of one over the
    // variance.
    default: line(Listing_Unit, " => Conventional weights: w=1.0/Variance(yobs)"); break;
  }
}

// Describes the background kind from the signed code and the profile function from Npr. It also
// changes the pattern record in one case, so it is not a pure report.
void Report_Background_And_Profile(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  // A pattern of integrated intensities has neither background nor peak shape to describe.
  if (p.Int != 0) return;
  line(Listing_Unit, " => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)");
  const int nba = RD::Signed_Nba(p);
  // Codes 0, 1 and -1 to -5 are named kinds. From -6 down the magnitude is the number of spline
  // points, so -8 means cubic splines through 8 points. What is left, 2 and above, is the number
  // of points for linear interpolation.
  if (nba == 0) line(Listing_Unit, " => Background refined by polynomial function");
  else if (nba == 1) line(Listing_Unit, " => Background read from file");
  else if (nba == -1) line(Listing_Unit, " => Background refined by Debye-like and Polynomial functions");
  else if (nba == -2) {
    line(Listing_Unit, " => Background adjusted by Fourier filtering ");
    // Fourier filtering brings the background file with it: Ppl is overwritten whatever the input
    // gave, and Report_Plot_Option afterwards announces the *.bac file.
    p.Ppl = 2;
  } else if (nba == -3) line(Listing_Unit, " => Background adjusted by 12-terms polynomial function ");
  else if (nba == -4) line(Listing_Unit, " => Background adjusted by 12/18-terms cosine Fourier series ");
  else if (nba == -5) line(Listing_Unit, " => Background adjusted by 24-terms Chebychev polynomials ");
  else if (nba <= -6)
    vx::rt::write(Listing_Unit, "(a,i4,a)", " => Background interpolated by cubic splines between the ", -nba, " points given");
  else vx::rt::write(Listing_Unit, "(a,i4,a)", " => Background linearly interpolated between the ", nba, " points given");

  // This is the pattern's default. A phase may select another function, which Report_Phase_Header
  // names when the two differ.
  for (int u : {Listing_Unit, Summary_Unit})
    vx::rt::write(u, "(a,i4,a)", " => The ", p.Npr, "th default profile function was selected");
  switch (p.Npr) {
    case 4:
      line(Listing_Unit, " => Tripled pseudo-Voigt function (ETA unique)");
      line(Listing_Unit, "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ");
      line(Listing_Unit, "          D = Shp1*tan(theta)      ");
      line(Listing_Unit, "      pV(x) = ETA*L(x)+(1-ETA)*G(x)");
      break;
    case 5:
    // Number 12 is number 5 with the axial divergence correction added, so both share the
    // description and the note is written for 12 alone.
    case 12:
      line(Listing_Unit, " => Pseudo-Voigt function (ETA variable)");
      line(Listing_Unit, "                 X-parameter correspond to: ETA=ETA0+X*2theta");
      line(Listing_Unit, "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)");
      if (p.Npr == 12) axial_divergence_note();
      break;
    case 6:
      line(Listing_Unit, " => Normalized Pearson VII (m exponent variable)");
      line(Listing_Unit, "                 X and Y parameters correspond to:");
      line(Listing_Unit, "                m=m0+100*X/2theta+10000*Y/2theta**2 ");
      break;
    case 7:
      // Function 7 serves both kinds of instrument: with Uni equal to 1 it is described as a
      // time-of-flight function without the axial divergence note.
      if (p.Uni != 1) {
        line(Listing_Unit, " => T-C-H Pseudo-Voigt function ");
        axial_divergence_note();
      } else {
        line(Listing_Unit, " => T-C-H Pseudo-Voigt function for Time-of-flight");
        line(Listing_Unit, "    This function is supposedly appropriate for pulse-shaping TOF machines ");
        line(Listing_Unit, "");
      }
      break;
    case 8: line(Listing_Unit, " => Numerical profile provided by user in file GLOBAL.SHP"); break;
    case 9:
    // Functions 9 and 10 share one description.
    case 10:
      line(Listing_Unit, " => T.O.F Profile Function #1 ");
      line(Listing_Unit, "    Decay double Exponential convoluted with pseudo-Voigt:");
      line(Listing_Unit, "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ");
      line(Listing_Unit, "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  ");
      break;
    case 11:
      line(Listing_Unit, " => Split pseudo-Voigt function ");
      line(Listing_Unit, "    For x<=0 eta and FWHM (H) are different than for x>0");
      line(Listing_Unit, "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)");
      line(Listing_Unit, "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)");
      line(Listing_Unit, "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}");
      line(Listing_Unit, "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)");
      break;
    case 13:
      line(Listing_Unit, " => T.O.F Profile Function #3 ");
      line(Listing_Unit, "    Ikeda-Carpenter function convoluted with pseudo-Voigt:");
      line(Listing_Unit, "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  ");
      break;
    default: break;
  }
}

// Called for each listed pattern from Report_Output_Options; a Ppl without a text writes nothing.
void Report_Plot_Option(int pattern) {
  switch (RD::Pattern(pattern).Ppl) {
    case 1: line(Listing_Unit, " => Generate line printer plot"); break;
    case 2: line(Listing_Unit, " => Generate bacground file *.bac"); break;
    case 3: line(Listing_Unit, " => Difference curve in file *.bac "); break;
    default: break;
  }
}

void Report_Low_Angle_Scale(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  // The condition is written as a negated comparison, so zero, negative and not-a-number angles
  // all leave here. The X-ray mark must have been set before by Report_Job_Kind or
  // Report_Geometry_And_Abscissa.
  if (Integrated_Pattern(pattern) || !(p.Sent0 > 0.0f) || p.Xray_Pattern_Flag != 1) return;
  // The low-angle factor is announced for Ilo 0, 3 and -1 and for no other geometry.
  if (p.Ilo != 0 && p.Ilo != 3 && p.Ilo != -1) return;
  vx::rt::write(Listing_Unit, "(a,f8.2)", " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", p.Sent0);
}

// Covers the two search modes, Cry 2 for Monte Carlo and Cry 3 for simulated annealing; other runs
// return at once.
void Report_Global_Search() {
  const RD::Run_Record& run = RD::Run;
  if (run.Cry != 2 && run.Cry != 3) return;
  const bool mc = run.Cry == 2;
  for (int u : {Listing_Unit, Summary_Unit})
    vx::rt::write(u, "(a,i3,a)", mc ? " => Montecarlo search for a number of " : " => Simulated Annealing for a number of ",
                  run.Nre, " parameters");
  // A search needs something to vary. The line with the count is written first, so the listing
  // shows the zero before the run ends.
  if (run.Nre == 0)
    FE::Fatal_Stop(mc ? "Montecarlo search for 0 parameters???" : "Simulated Annealing for 0 parameters???", 1);
}

// ---------------------------------------------------------------- symmetry report

namespace {

// Turns the rotation code of an operator into an index of the element and triplet texts, and
// writes both with the translation. The sign of the code picks the half of the table, and the two
// lattice families count differently, so the caller must pass the right axes.
void operator_line(int unit, int w, const RD::Operator_Record& op, bool hexagonal) {
  const int code = op.Rot;
  int index = 0;
  std::string symbol, triplet;
  if (hexagonal) {
    // In the hexagonal table code 25 becomes entry 1 and code -25 entry 13: positive codes from 25
    // fill the first twelve entries and their negatives the next twelve.
    index = code >= 0 ? code - 24 : std::abs(code) - 12;
    // A hexagonal code outside the table leaves without writing a line, in contrast to the cubic
    // branch.
    if (index <= 0 || index > 24) return;
    symbol = CS::Hexagonal_Element_Texts(index).view();
    triplet = CS::Hexagonal_Operator_Texts(index).view();
  } else {
    // In the cubic table a positive code is its own index and a negative one lies 24 further on: 5
    // stays 5 and -5 becomes 29.
    index = code >= 0 ? code : std::abs(code) + 24;
    // A code the tables do not hold has no text; the line is still written, as every cubic operator is.
    if (index >= 1 && index <= 48) {
      symbol = CS::Cubic_Element_Texts(index).view();
      triplet = CS::Cubic_Operator_Texts(index).view();
    }
  }
  vx::rt::write(unit, "(i4,a,i2,a,a14,a,a14,a,3f8.4,a)", w, ": (", index, ") ", symbol, " --> ", triplet, " + {",
                op.Tr(1), op.Tr(2), op.Tr(3), "}");
}

// The inversion centre's time-reversal symbol follows the operators' symbols.
void centrosymmetry_line(int unit, const RD::Phase_Record& ph, bool magnetic) {
  // Cen equal to 1 means no inversion centre, so there is nothing to say. The centre's symbol sits
  // one place after the last operator, and that place must still lie within N_EQ: with 4 operators
  // it is element 5.
  if (magnetic && ph.Cen != 1 && ph.Nsym + 1 <= D::N_EQ) {
    const int tr = ph.Time_Reversal(std::max(ph.Nsym + 1, 1));
    if (tr == -1) line(unit, " => The magnetic structure is non-centrosymmetric");
    if (tr == 1) line(unit, " => The magnetic structure is centrosymmetric");
  }
}

}  // namespace

// Writes the symmetry of a phase to the given unit in three forms: a space group symbol, a
// Shubnikov group given as text, or operators read from file. On the way it also fills Laue and
// Cen for a space group and updates the shared hexagonal-axes flag. A caller that wants just the
// text still gets these changes, and a bad symbol ends the run.
void Write_Phase_Symmetry(int phase, int unit) {
  RD::Phase_Record& ph = RD::Phase(phase);
  const int jbt = std::abs(ph.Jbt);
  // Magnitudes 1, 5, 10 and 15 of Jbt are the phases whose operators carry magnetic matrices or
  // basis functions.
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
  const char* const table_head = "  No.  IT   Symmetry symbol    Rotation part     Associated Translation";
  bool hexagonal = false;
  if (ph.Isy == 0) {
    // The Laue number and centre code are derived from the symbol here, before anything below
    // reads them. A centre code of 0 or less is stored as 1, the value for a structure without a
    // centre.
    ph.Laue = CS::Laue_Class_Number(ph.SpG.Laue_Class.view());
    ph.Cen = ph.SpG.Centrosymmetry_Code > 0 ? ph.SpG.Centrosymmetry_Code : 1;
    const std::string centric = vx::rt::fit(ph.SpG.Centrosymmetry_Text.view(), 25);
    line(unit, "");
    vx::rt::write(unit, "(a,a20)", " => Symmetry information on space group: ", ph.SpG.HM_Symbol.view());
    // Number 0 marks a symbol that was not recognised. The heading has been written by then, so
    // the listing shows which phase the message belongs to.
    if (ph.SpG.Number == 0) {
      // A symbol the symmetry services could not read leaves the record's symbol blank: the given one is named.
      std::string symbol = vx::rt::trim(ph.SpG.HM_Symbol.view());
      if (symbol.empty()) symbol = vx::rt::trim(ph.SpaceGroup_Symbol.view());
      std::string msg = " Space Group Symbol " + symbol + " is illegal: reflections cannot be generated!";
      // The message is cut to 132 characters, the width of a listing line.
      if (msg.size() > 132) msg.resize(132);
      FE::Fatal_Stop(msg, 1);
    }
    // The call returns nothing used here; the lattice type is then read from the shared
    // Current_Lattice_Code, so the two statements must stay in this order.
    CS::Lattice_Centring_Vectors(ph.SpG.HM_Symbol.view());
    // The code is held between 1 and 8 so that it can index the table of centring descriptions.
    const int lattice = std::clamp(CS::Current_Lattice_Code, 1, 8);
    vx::rt::write(unit, "(a,i4)", " -> The multiplicity of the general position is:", ph.SpG.Multiplicity);
    vx::rt::write(unit, "(a,a25)", " -> The space group is ", centric);
    vx::rt::write(unit, "(a,a51)", " -> Lattice type", CS::Centring_Descriptions(lattice).view());
    line(unit, " -> Reduced set of symmetry operators:");
    line(unit, "");
    line(unit, table_head);
    hexagonal = ph.SpG.Hexagonal_Axes;
    // The axes are also left in shared state, where the Shubnikov branch of a later call picks
    // them up.
    CS::Current_Hexagonal_Axes = hexagonal;
  } else if (ph.Isy == 2) {
    line(unit, "");
    line(unit, " => Symmetry operators read from file as a Shubnikov group");
    line(unit, "");
    // An unallocated list counts as zero lines, and the loop takes the smaller of the stated
    // number and the lines held.
    const int n = ph.Symmetry_Lines.allocated() ? ph.Symmetry_Lines.ubound() : 0;
    for (int i = 1; i <= std::min(ph.N_Mag_Lines, n); ++i)
      line(unit, "      " + vx::rt::trim(ph.Symmetry_Lines(i).view()));
    line(unit, "      ");
    // Unlike the other two branches, this one takes the axes from shared state instead of working
    // them out, so the result depends on what set the flag last.
    hexagonal = CS::Current_Hexagonal_Axes;
    if (std::abs(ph.Jbt) == 10) {
      // A magnetic group given as text is described by the group itself, not by an operator table.
      MS::Write_Magnetic_Group_Info(ph.MGp, unit);
      centrosymmetry_line(unit, ph, magnetic);
      // For Jbt 10 or -10 the description is complete at this point; going on would add an
      // operator table from codes the group does not use.
      return;
    }
  } else {
    line(unit, "");
    line(unit, " => Symmetry operators read from file");
    line(unit, "");
    vx::rt::write(unit, "(a,i3,a,i3)", "  => NUMSPG:", ph.Laue, " NMAGR:", ph.MagMat);
    line(unit, "");
    vx::rt::write(unit, "(a,i4)", " -> The multiplicity of the general position is:", ph.Nsym);
    vx::rt::write(unit, "(a,a20)", " -> The structure is treated as",
                  vx::rt::fit(ph.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric", 20));
    line(unit, "");
    line(unit, table_head);
    // Laue numbers 8 to 12 are treated as the trigonal and hexagonal classes, whose operators use
    // the hexagonal tables.
    hexagonal = ph.Laue >= 8 && ph.Laue <= 12;
    CS::Current_Hexagonal_Axes = hexagonal;
  }
  const int nsym = std::clamp(ph.Nsym, 0, D::N_EQ);
  // Isy -2 on a magnetic phase means that basis functions take the place of magnetic matrices; the
  // two listings below exclude each other.
  const bool with_basis = magnetic && ph.Isy == -2;
  int rep0 = 0;
  // The basis functions of all phases lie in one table, one after another, so the entries of
  // earlier phases are skipped. If those have MagMat 2 and -1, rep0 is 3 and the first
  // representation of this phase is entry 4. The magnitude is summed because a negative MagMat
  // marks complex functions.
  for (int p = 1; p < phase && with_basis; ++p) rep0 += std::abs(RD::Phase(p).MagMat);
  const int nbas = std::clamp(ph.N_Bas, 0, D::NBASIS);
  // Each operator is followed by its own magnetic lines, so the matrices or basis vectors can be
  // read beside the rotation they belong to.
  for (int w = 1; w <= nsym; ++w) {
    operator_line(unit, w, ph.Op(w), hexagonal);
    // A negative MagMat gives two lines for each representation, real parts then imaginary parts;
    // a positive one gives the real line alone.
    for (int r = 1; with_basis && r <= std::abs(ph.MagMat); ++r)
      for (int part = 0; part < (ph.MagMat < 0 ? 2 : 1); ++part) {
        std::string text = part == 0 ? "   Basis Vectors (Real) : " : "   Basis Vectors (Imag) : ";
        for (int k = 1; k <= nbas; ++k) {
          // Six vectors go on the first line. Before the seventh the line is written and a new one
          // begins with 26 blanks, the length of the label, so that the columns line up.
          if (k == 7) {
            line(unit, text);
            text = std::string(26, ' ');
          }
          // Fetches component i of basis vector k for the current operator, from the real or the
          // imaginary table according to the part being written.
          const auto c = [&](int i) {
            return part == 0 ? Vardex_Magnetic_Basis_Functions::Basis_Real(i, k, rep0 + r, w)
                             : Vardex_Magnetic_Basis_Functions::Basis_Imag(i, k, rep0 + r, w);
          };
          text.append("(").append(vx::rt::sformat("(3f8.4)", c(1), c(2), c(3))).append(") ");
        }
        line(unit, text);
      }
    if (magnetic && !with_basis) {
      // A negative MagMat becomes 0 here, so no matrix lines are written for it.
      const int nm = std::clamp(ph.MagMat, 0, D::NMAGM);
      for (int i = 1; i <= nm; ++i) {
        const RD::Magnetic_Matrix& m = ph.MagM(i, w);
        const int c = std::abs(m.Rot);
        int entry = 0;
        std::string form;
        if (hexagonal) {
          // Codes above 24 belong to the hexagonal texts, which follow the 48 cubic ones in this
          // joint numbering. Code 25 gives 49, hexagonal text 1; code -25 gives 61, text 13.
          // Smaller codes read the cubic texts with negatives shifted by 24, so -5 gives 29.
          entry = c >= 24 ? c - 24 + 48 + (m.Rot < 0 ? 12 : 0) : c + (m.Rot < 0 ? 24 : 0);
          if (entry >= 1 && entry <= 48) form = CS::Cubic_Moment_Texts(entry).view();
          else if (entry >= 49 && entry <= 72) form = CS::Hexagonal_Moment_Texts(entry - 48).view();
        } else {
          entry = c + (m.Rot < 0 ? 24 : 0);
          if (entry >= 1 && entry <= 48) form = vx::rt::fit(CS::Cubic_Moment_Texts(entry).view(), 13);
        }
        // A code without a text leaves the form empty, but the line is written with the phase all
        // the same.
        vx::rt::write(unit, "(a,i2,a,a,a,f12.4)", "      (", i, "): ", form, " MPhas: ", m.Ph);
      }
    }
  }
  if (with_basis) {
    line(unit, "");
    line(unit, " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    std::string text = "    ";
    for (int i = 1; i <= nbas; ++i) {
      // Nine indicators go on the first line and any others on the next.
      if (i == 10) {
        line(unit, text);
        text.clear();
      }
      text.append("  C").append(vx::rt::sformat("(i1)", i)).append(":").append(vx::rt::sformat("(i1)", ph.Ci(i)));
      text.append(hexagonal ? "  " : ",");
    }
    line(unit, text);
  }
  // Reached by phases listed with an operator table; the group given as text wrote this line
  // before its early return.
  centrosymmetry_line(unit, ph, magnetic);
}

// ---------------------------------------------------------------- phase header and atom table

namespace {
// Starts the file of the magnetic-domain contributions of the phase (code_mdom.hkl on its unit): its head, up to the
// label line; the first cycle's intensity calculations write its reflection lines.
void Open_Domain_File(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // A phase without a domain set, or with a number outside the table, gets no file. The same holds
  // below for a set without domains.
  if (ph.Domain_Set < 1 || ph.Domain_Set > RD::N_DOMAIN_SETS) return;
  const RD::Magnetic_Domain_Set& ds = RD::Run.Domain_Sets(ph.Domain_Set);
  const int n = std::clamp(ds.N_Domains, 0, 24);
  if (n == 0) return;
  // The domain data are copied into the form the structure-factor module takes: for each domain
  // one matrix, one shift, two populations and the code of each population. The vectors grow
  // together, so entry d means the same domain in all of them.
  Vardex_Sxtal_Structure_Factor::Domain_File_Set set;
  set.N = n;
  set.Chirality = RD::is_true(ds.Phase_Flag);
  set.Translation = RD::is_true(ds.Translation_Flag);
  for (int d = 1; d <= n; ++d) {
    set.Matrix.push_back(ds.Rotation(d));
    set.Shift.push_back(ds.Translation(d));
    set.P.push_back(ds.Population(1, d));
    set.Q.push_back(ds.Population(2, d));
    set.P_Code.push_back(ds.Code(1, d));
    set.Q_Code.push_back(ds.Code(2, d));
  }
  vx::rt::OpenOptions o;
  // An older file of the same name is replaced, while the unit stays open for the reflection lines
  // that come later.
  o.status = "replace";
  o.action = "readwrite";
  const std::string name = FE::Job_Code.trimmed() + "_mdom.hkl";
  // A file that cannot be opened ends the run here, before a line is sent to its unit.
  if (!vx::rt::open(Vardex_Constants::Magnetic_Domain_Unit, name, o).ok())
    FE::Fatal_Stop(" Error opening the file: " + name, 1);
  for (const std::string& l : Vardex_Sxtal_Structure_Factor::Domain_File_Head(phase, set))
    line(Vardex_Constants::Magnetic_Domain_Unit, l);
}
}  // namespace

// Writes the heading of a phase and then, for each pattern it contributes to, the job, model and
// profile choices that differ from the pattern's defaults. It also changes run data:
// single-crystal observations clear the strain model, and fixed-scale matching turns off the
// convergence test on shifts. An illegal pair of Jbt and Irf ends the run.
void Report_Phase_Header(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const std::string rule = " " + std::string(80, '-');
  line(Listing_Unit, rule);
  vx::rt::write(Listing_Unit, "(a,i2,/,a,a70)", " => Phase  No.", phase, "      ", ph.Name.view());
  line(Listing_Unit, rule);
  // The output files are named when More is set; a Jvi without a text leaves the pointer null and
  // writes nothing.
  if (ph.More != 0) {
    const char* file = ph.Jvi == 1   ? " => Schakal File (*.sch) is output for phase:"
                       : ph.Jvi == 2 ? " => STRUPLO File (*.sch) is output for phase:"
                       : (std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12)
                           ? " => Clusters of overlapped reflections is output for phase:"
                           : nullptr;
    if (file != nullptr)
      for (int u : {Listing_Unit, Summary_Unit}) vx::rt::write(u, "(a,i2)", file, phase);
  }
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    if (!RD::Phase_In_Pattern(phase, p)) continue;
    const RD::Pattern_Record& pat = RD::Pattern(p);
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, p);
    for (int u : {Listing_Unit, Summary_Unit}) vx::rt::write(u, "(a,i3)", " =>-------> Pattern#", p);
    // The phase may be of another radiation than its pattern, and the difference is then spelled
    // out. A Jtyp without a text is reported by the first line alone.
    if (pp.Jtyp != pat.Job) {
      for (int u : {Listing_Unit, Summary_Unit}) vx::rt::write(u, "(a,i2)", " => Different job for phase: ", phase);
      const char* kind = nullptr;
      switch (pp.Jtyp) {
        case 0: kind = "    X-ray diffraction data"; break;
        case 1: kind = "    Neutron diffraction data"; break;
        case -1: kind = "    Neutron T.O.F. diffraction data"; break;
        case 4: kind = "    Electron diffraction data"; break;
        default: break;
      }
      if (kind) both(vx::rt::fit(kind, 80));
    }
    // Irf 4 and -4 both mean observations of integrated intensities; the negative one adds that
    // partial structure factors are read.
    if (std::abs(pp.Irf) == 4) {
      // Observations of a single crystal carry no profile: no size or strain model applies.
      RD::Phase(phase).Str = 0;
      for (int u : {Listing_Unit, Summary_Unit}) {
        vx::rt::write(u, "(a,i2)", " => Integrated intensities or Flipping Ratios as observations for phase:", phase);
        if (pp.Irf == -4) line(u, "    Partial Structure Factors, Fp=A+iB, read from file");
      }
    }
    if (ph.Jbt == 0) {
      line(Listing_Unit, " => Crystal Structure Refinement");
      vx::rt::write(Summary_Unit, "(a,i2)", " => Crystal Structure Refinement for phase:", phase);
    }
    Report_Magnetic_Model_Lines(phase);
    // The domain file is started when the reflection output of the pattern is 10, after the
    // magnetic model has been described.
    if (pat.Hkl == 10) Open_Domain_File(phase);
    Report_Rigid_Body_Model_Lines(phase);
    // What follows concerns peak shapes, so patterns of integrated intensities go on to the next
    // one here.
    if (Integrated_Pattern(p)) continue;
    const int ajbt = std::abs(ph.Jbt);
    // Magnitudes 2 and 3 of Jbt are profile matching, with fixed and with variable scale. The sign
    // tells whether the input holds integrated intensities or squared structure factors.
    if (ajbt == 2 || ajbt == 3) {
      const bool fixed = ajbt == 2;
      line(Listing_Unit, fixed ? " => Profile Matching (fixed scale)" : " => Profile Matching (variable scale)");
      vx::rt::write(Summary_Unit, "(a,i2)", fixed ? " => Profile Matching (fixed scale) for phase:"
                                         : " => Profile Matching (variable scale) for phase:", phase);
      // With the scale fixed, the cycles converge on the change of Chi2 rather than on the shifts.
      if (fixed) RD::Run.Shift_Convergence_Test = 0;
      line(Listing_Unit, ph.Jbt > 0 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
      // Matching with a variable scale needs starting intensities from a file, which is what Irf 2
      // provides, so another Irf stops the run with both rules written out.
      if (!fixed && pp.Irf != 2) {
        FE::Write_Message("  Illegal JBT and IRF for phase:", phase, 0.0f, 1);
        FE::Write_Line("  If ABS(JBT)=3 then IRF must be = 2");
        FE::Fatal_Stop(" Illegal JBT and IRF ", 1);
      }
    }
    if (pp.Irf == 3) line(Listing_Unit, " => Reflection list & partial structure factors read from file");
    // The function is named when it differs from the pattern's default, which
    // Report_Background_And_Profile has already described.
    if (pp.Npr != pat.Npr && std::abs(pp.Irf) != 4 && RD::Run.Cry != 4) {
      for (int u : {Listing_Unit, Summary_Unit})
        vx::rt::write(u, "(a,i4,a,i2)", " => The ", pp.Npr, "th profile function was selected for phase no. ", phase);
    }
    vx::rt::write(Listing_Unit, "(a,3f8.4)", " => Preferred orientation vector: ", pp.Pref(1, 1), pp.Pref(2, 1), pp.Pref(3, 1));
  }
  vx::rt::write(Listing_Unit, "(/,a,i2)", " =>-------> Data for PHASE:", phase);
  // Report_Magnetic_Counts is asked first; when it returns false the plain counts of atoms and
  // constraints are written here instead.
  if (!Report_Magnetic_Counts(phase))
    vx::rt::write(Listing_Unit, "(a,i4,/,a,i4,/,a,i4)", " => Number of atoms: ", ph.Nat, " => Number of distance  constraints: ",
                  ph.Dis, " => Number of angle     constraints: ", ph.Ang);
}

// Writes the symmetry of the phase to the symmetry file and ends with the heading of the site
// list, so the calls of Report_Site_Information for its atoms must follow directly. That file has
// to be open already.
void Report_Symmetry_File_Block(int phase) {
  line(Symmetry_Unit, "");
  line(Symmetry_Unit, "            --------------------------------");
  vx::rt::write(Symmetry_Unit, "(a,i2)", "            SYMMETRY INFORMATION ON PHASE:", phase);
  line(Symmetry_Unit, "            --------------------------------");
  line(Symmetry_Unit, "");
  Write_Phase_Symmetry(phase, Symmetry_Unit);
  CS::Write_Space_Group_Info(RD::Phase(phase).SpG, Symmetry_Unit, true);
  line(Symmetry_Unit, "");
  line(Symmetry_Unit, "       -------------------------------------------------");
  vx::rt::write(Symmetry_Unit, "(a,i2)", "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", phase);
  line(Symmetry_Unit, "       -------------------------------------------------");
  line(Symmetry_Unit, "");
}

// Lists, for one atom, the operators that leave it in place and the positions equivalent to it.
// The row is the atom's place in the run-wide table, not its number within the phase.
void Report_Site_Information(int phase, int row) {
  const RD::Control_Atom_Record& a = RD::Atoms(row);
  const CS::Space_Group& g = RD::Phase(phase).SpG;
  const vx::rt::V3<float> given{a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)};
  // The search works on the position after modulo_lat, while the heading prints the coordinates as
  // they were given.
  const vx::rt::V3<float> x = orvl_math_general::modulo_lat(given);
  int images = 0, order = 0;
  vx::rt::Mat<float> orbit, lattice_shifts;
  vx::rt::Vec<int> image_ops, site_ops;
  // The orbit holds one position in each column, and image_ops names the operator that made it;
  // images says how many columns are filled.
  CS::Equivalent_Positions(x, g, images, orbit, image_ops);
  CS::Site_Stabilizer(x, g, order, site_ops, lattice_shifts);
  line(Symmetry_Unit, "");
  vx::rt::write(Symmetry_Unit, "(a,a,a,3f10.5,a,i3)", "  -> Information on Atom: ", a.Atom.view(), " at position: ", given(1),
                given(2), given(3), "  Multiplicity: ", RD::Atom_Setup(row).Mult);
  const int nops = g.Operators.allocated() ? g.Operators.ubound() : 0;
  // The identity leaves any atom in place, so order 1 means a general position. From 2 on the atom
  // is on a special position, and the loop starts at 2 to leave out that first entry.
  if (order >= 2) {
    line(Symmetry_Unit, "     List of symmetry operators and symmetry elements of the site point group:");
    for (int k = 2; k <= order; ++k) {
      const int o = site_ops(k);
      // An operator number outside the group's list is passed over, so the reads below stay within
      // bounds.
      if (o < 1 || o > nops) continue;
      const CS::Symmetry_Operator& op = g.Operators(o);
      vx::rt::V3<float> t = op.Translation;
      // An operator may bring the atom back only after a lattice step, which is added to its
      // translation. For x = 1/2 the operator -x gives -1/2; with a shift of 1 it becomes -x+1,
      // which leaves 1/2 fixed, and that form is the one listed.
      for (int i = 1; i <= 3; ++i) t(i) += lattice_shifts(i, k);
      vx::rt::Text<40> text, element;
      CS::Operator_Text(op.Rotation, t, text);
      // The element is worked out from the text with the full translation, so it describes the
      // element that passes through this very position.
      CS::Operator_Text_To_Element(text.view(), element);
      vx::rt::write(Symmetry_Unit, "(a,i2,a,t20,a,t50,a)", "     Operator ", k, ": ", text.view(), element.trimmed());
    }
  } else {
    line(Symmetry_Unit, "     The above atom is in a general position (no constraints in atom positions)");
  }
  // The codes are listed for special positions when automatic constraints are on. They are read as
  // they stand, so the constraints must have been applied before this call for the codes to show
  // them.
  if (order >= 2 && RD::is_true(RD::Run.Aut)) {
    vx::rt::write(Symmetry_Unit, "(a,3f10.4)",
                  "     Codes for atom coordinates  (Automatic Constraints):", a.Code(RD::atom::X), a.Code(RD::atom::Y),
                  a.Code(RD::atom::Z));
    vx::rt::write(Symmetry_Unit, "(a,6f10.4)",
                  "     Codes for anisotropic betas (Automatic Constraints):", a.Code(RD::atom::Beta11),
                  a.Code(RD::atom::Beta22), a.Code(RD::atom::Beta33), a.Code(RD::atom::Beta12),
                  a.Code(RD::atom::Beta13), a.Code(RD::atom::Beta23));
  }
  line(Symmetry_Unit, "");
  vx::rt::write(Symmetry_Unit, "(a,a)", "     --> Complete orbit of the atom: ", a.Atom.view());
  line(Symmetry_Unit, "");
  const std::string label = a.Atom.trimmed();
  // Without allocated texts the count is 0, and the positions below are listed with an empty
  // symbol.
  const int ntexts = g.Operator_Texts.allocated() ? g.Operator_Texts.ubound() : 0;
  for (int m = 1; m <= images; ++m) {
    const int o = image_ops(m);
    const std::string symbol = o >= 1 && o <= ntexts ? vx::rt::trim(g.Operator_Texts(o).view()) : std::string();
    vx::rt::write(Symmetry_Unit, "(9x,a,a,i3,a,t20,3f9.5,4x,a)", label, "(", m, ")", orbit(1, m), orbit(2, m), orbit(3, m),
                  symbol);
  }
}

// The second heading line names the six anisotropic terms in the order 11, 22, 33, 12, 13, 23,
// which is the order in which Report_Atom_Table_Row writes them.
void Report_Atom_Table_Heading() {
  vx::rt::write(Listing_Unit, "(/,a,/,a,/,a)", " => Initial parameters ==>",
                " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
                "                             B11       B22       B33       B12       B13       B23");
}

// Writes an atom in up to four parts: position with its codes, anisotropic terms, form-factor
// parameters and a harmonic object. The heading is written separately by
// Report_Atom_Table_Heading.
void Report_Atom_Table_Row(int row) {
  const RD::Control_Atom_Record& a = RD::Atoms(row);
  const RD::Atom_Setup_Record& s = RD::Atom_Setup(row);
  vx::rt::write(Listing_Unit, "(1x,a,1x,a,12x,5f10.5,7x,4i5)", a.Atom.view(), a.Typ.view(), a.Val(RD::atom::X),
                a.Val(RD::atom::Y), a.Val(RD::atom::Z), a.Val(RD::atom::Biso), a.Val(RD::atom::Occ), a.In, a.Fin, a.Spc,
                s.Mult);
  vx::rt::write(Listing_Unit, "(17x,a,5f10.5)", "Codes: ", a.Code(RD::atom::X), a.Code(RD::atom::Y), a.Code(RD::atom::Z),
                a.Code(RD::atom::Biso), a.Code(RD::atom::Occ));
  // Magnitude 2 of N_t has anisotropic terms, 4 has form-factor parameters and 5 has both, so type
  // 5 passes this test and the next.
  if (std::abs(a.N_t) == 2 || std::abs(a.N_t) == 5) {
    vx::rt::write(Listing_Unit, "(17x,a,6f10.5)", "Betas: ", a.Val(RD::atom::Beta11), a.Val(RD::atom::Beta22),
                  a.Val(RD::atom::Beta33), a.Val(RD::atom::Beta12), a.Val(RD::atom::Beta13), a.Val(RD::atom::Beta23));
    vx::rt::write(Listing_Unit, "(17x,a,6f10.5)", "Codes: ", a.Code(RD::atom::Beta11), a.Code(RD::atom::Beta22),
                  a.Code(RD::atom::Beta33), a.Code(RD::atom::Beta12), a.Code(RD::atom::Beta13),
                  a.Code(RD::atom::Beta23));
  }
  // The form-factor parameters are those the atom's form-factor lines gave.
  if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
    // The 14 form-factor parameters are written in two groups of seven, each with its codes below;
    // the second group starts 7 slots after the first.
    for (int first : {RD::atom::Form_First, RD::atom::Form_First + 7}) {
      vx::rt::write(Listing_Unit, "(17x,a,7f10.5)", "Formf: ", a.Val(first), a.Val(first + 1), a.Val(first + 2),
                    a.Val(first + 3), a.Val(first + 4), a.Val(first + 5), a.Val(first + 6));
      vx::rt::write(Listing_Unit, "(17x,a,7f10.5)", "Codes: ", a.Code(first), a.Code(first + 1), a.Code(first + 2),
                    a.Code(first + 3), a.Code(first + 4), a.Code(first + 5), a.Code(first + 6));
    }
  }
  // For an atom of type SASH the Spc field is the number of its harmonic object and not a
  // scattering species, so it is checked against the table before use.
  if (a.Typ.view() == "SASH" && a.Spc >= 1 && a.Spc <= RD::N_OBJECTS) Report_Harmonic_Object(a.Spc);
}

// Writes the type, the axes and the indices of one harmonic object. Numbers outside the table
// return without output.
void Report_Harmonic_Object(int object) {
  if (object < 1 || object > RD::N_OBJECTS) return;
  const RD::SASH_Object& s = RD::SASH(object);
  // The loop over terms is held to 12, the repeat count of the index formats, while the heading
  // prints the number as stored.
  const int k = std::clamp(s.N_Terms, 0, 12);
  vx::rt::write(Listing_Unit, "(2x,a,a,a,i3)", "Symmetry Adapted Spherical Harmonics: ", s.Type.view(),
                "   Number of coefficients: ", s.N_Terms);
  vx::rt::write(Listing_Unit, "(2x,a)", "Transformation matrix to local cartesian axes: ");
  for (int i = 1; i <= 3; ++i) vx::rt::write(Listing_Unit, "(15x,3f10.4)", s.Matrix(i, 1), s.Matrix(i, 2), s.Matrix(i, 3));
  std::vector<int> idx;
  const bool ylmp = s.Type.trimmed() == "ylmp", klj = s.Type.trimmed() == "klj";
  // Indices are gathered in one flat list, three for each term of type ylmp and two otherwise, and
  // the repeated group in the format splits them again. Four ylmp terms give 12 numbers in four
  // groups. For a type other than ylmp or klj no index line is written.
  for (int t = 1; t <= k; ++t)
    for (int i = 1; i <= (ylmp ? 3 : 2); ++i) idx.push_back(s.Terms(i, t));
  if (ylmp) vx::rt::write(Listing_Unit, "(2x,a,12(3i3,2x))", "Indices of ylmp (l,m,p): ", idx);
  if (klj) vx::rt::write(Listing_Unit, "(2x,a,12(2i3,2x))", "Indices of Klj (l,j): ", idx);
}

// ---------------------------------------------------------------- occupancies, content and density

void Report_Occupancy_Convention(int /*phase*/, float mean, float first_site) {
  vx::rt::write(Listing_Unit, "(/,a,/,a,/,a)", " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
                "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
                "  (If this is not the case, change the order of atoms to obtain correct values for the content of "
                "the unit cell)");
  // The limit lies just below 1, so a mean that misses 1 by rounding is not called partial
  // occupation. From 1 on, the factor by which the occupations were multiplied is listed instead.
  if (mean < 0.99999988f) line(Listing_Unit, "    The phase contains sites partially occupied");
  else if (mean >= 1.0f)
    vx::rt::write(Listing_Unit, "(a,f8.4)", "    The given occupation factors have been obtained mutiplying m/M by ", first_site);
}

void Report_Content_And_Density(int phase, float total, float atz, bool given_atz_kept) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // Two cases: the user's ATZ is kept and printed beside the calculated one, or the value in the
  // record is presented as the suggestion. In the second case the caller must have stored the
  // value in the record beforehand, since atz itself is not printed.
  if (given_atz_kept) {
    vx::rt::write(Listing_Unit, "(2(a,f14.2))", " => The given value of ATZ is", ph.ATZ, " the program has calculated: ", atz);
    line(Listing_Unit, "    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    vx::rt::write(Listing_Unit, "(a,f10.2)", " => The suggested value of ATZ is", ph.ATZ);
    line(Listing_Unit, "    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }
  // The tables are as long as the phase has atoms: their items are gathered first and written through one
  // repeated format. The texts stay in the atom records until the statement is written.
  const int f = RD::Atom_Offset(phase);
  // The lists hold views of texts in the atom records, so those records must not be changed or
  // moved before the two write statements.
  std::vector<vx::rt::fmt::OutVal> content, sites;
  // Appends its arguments in order, so each atom adds exactly four items: a number and three
  // texts. The formats below repeat in groups of four and would go out of step with another count.
  auto add = [](std::vector<vx::rt::fmt::OutVal>& items, const auto&... x) {
    (vx::rt::io_detail::add_out(items, x), ...);
  };
  for (int i = 1; i <= ph.Nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(f + i);
    const RD::Atom_Setup_Record& s = RD::Atom_Setup(f + i);
    // Multiplicity times occupation is the number of atoms in the cell, and the occupation times
    // 100 is the percentage. An atom with multiplicity 4 and occupation 0.5 is listed as 2 atoms
    // and as 50 percent.
    add(content, static_cast<float>(s.Mult) * s.Chem_Occ, " ", a.Typ.view(), "   ");
    add(sites, 100.0f * s.Chem_Occ, " ", a.Atom.view(), "   ");
  }
  line(Listing_Unit, " => The chemical content of the unit cell is: ");
  // Ten atoms go on each line, four items for each, and a new line begins after the tenth.
  vx::rt::io_detail::write_unit(Listing_Unit, "(20(5x,10(f8.4,a,a,a),/))", content, true);
  line(Listing_Unit, " => The normalized site occupation numbers in % are: ");
  vx::rt::io_detail::write_unit(Listing_Unit, "(20(10(5x,f8.4,a,a,a),/))", sites, true);
  // The cell pointer is used without a test, so the cell of the phase must have been set up before
  // this report.
  const float volume = ph.Cell->Volume;
  // A cell without volume has no density; the line keeps its place with the value that says so.
  const float rho = volume > 0.0f ? 1.66058f * total / volume : 0.0f;
  vx::rt::write(Listing_Unit, "(a,f8.3,a)", " => The density (volumic mass) of the compound is: ", rho, " g/cm3");
  vx::rt::write(Summary_Unit, "(a,i2,a,f8.3,a)", " => The density (volumic mass) of phase", phase, " is: ", rho, " g/cm3");
}

// ---------------------------------------------------------------- profile parameters of the phase

void Report_Profile_Header(int phase, int pattern) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  // Without a peak shape, the block that follows holds scales, extinction and cell parameters, and
  // the heading says so. The test here is on Irf 4 exactly, not on its magnitude.
  if (pp.Irf == 4 || RD::Run.Cry == 4)
    vx::rt::write(Listing_Unit, "(/,a,i3)", " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", pattern);
  else vx::rt::write(Listing_Unit, "(/,a,i3)", " =>-------> PROFILE PARAMETERS FOR PATTERN:", pattern);
}

namespace {

// Multi-axial preferred orientation table, for the models that have one.
void Report_Multi_Axial_Orientation(int phase, int pattern) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  line(Listing_Unit, " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
  vx::rt::write(Listing_Unit, "(2i6)", pp.naxes, pp.N_Int_steps);
  line(Listing_Unit, "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
  // The table is bounded by N_PRO, while the line above prints the number of axes as stored.
  const int n = std::clamp(pp.naxes, 0, RD::N_PRO);
  for (int j = 1; j <= n; ++j) {
    // Each axis owns two neighbouring slots, the March-Dollase parameter at r and the fraction at
    // r + 1. The codes use the same pair, so value and code alternate on the line.
    const int r = RD::slot::PO_MDol(j);
    vx::rt::write(Listing_Unit, "(3f6.2,f12.4,f9.3,f12.4,f9.3)", pp.Pref(1, j), pp.Pref(2, j), pp.Pref(3, j), pp.Val(r),
                  pp.Code(r), pp.Val(r + 1), pp.Code(r + 1));
  }
}

}  // namespace

// Writes the values of the phase's parameters for one pattern, in one of three layouts: integrated
// intensities, time of flight, or angle and energy profiles. Extra lines follow for profile
// functions that use more slots. Write_Codewords lists the matching codes, so a line added to one
// belongs in the other as well.
void Report_Profile_Record(int phase, int pattern) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const auto& v = pp.Val;
  const auto& c = pp.Cell;
  if (Integrated_Phase(phase, pattern)) {
    // The block reads the single-crystal slots, the last of them the 24th scale factor.
    const int last = RD::slot::Sc(24);
    // The block wants a plain vector counted from 1, so the slots up to the last scale factor are
    // copied with their numbers unchanged.
    vx::rt::Vec<float> slots(last);
    for (int k = 1; k <= last; ++k) slots(k) = v(k);
    for (const std::string& l : Vardex_Sxtal_Data::Scale_Block_Lines(pattern, false, slots, c, RD::Phase(phase).N_Domains,
                                                                     pp.Num_ScaleFact))
      line(Listing_Unit, l);
    // Integrated intensities have none of the profile parameters below.
    return;
  }
  if (pat.Uni == 1) Report_Tof_Profile_Record(phase, pattern);
  else vx::rt::write(
      Listing_Unit,
      "(/,a,g14.6,/,a,f8.4,/,a,f12.5,/,a,3f12.5,/,a,2f12.4,/,a,6f9.4,/,a,2f8.4,/,a,4f12.5,/,a,3f12.5,/,"
      "a,2f12.5)",
      " => Overall scale factor: ", v(RD::slot::Scale), " => ETA (p-Voigt) OR M (Pearson VII): ", v(RD::slot::Shape1),
      " => Overall temperature factor: ", v(RD::slot::Bov), " => Halfwidth U,V,W: ", v(RD::slot::U), v(RD::slot::V),
      v(RD::slot::W), " => X and Y parameters: ", v(RD::slot::X), v(RD::slot::Y), " => Direct cell parameters: ", c(1),
      c(2), c(3), c(4), c(5), c(6), " => Preferred orientation parameters: ", v(RD::slot::Pref1), v(RD::slot::Pref2),
      " => Asymmetry parameters     : ", v(RD::slot::Asy1), v(RD::slot::Asy2), v(RD::slot::Asy3), v(RD::slot::Asy4),
      " => Strain parameters        : ", v(RD::slot::Str1), v(RD::slot::Str2), v(RD::slot::Str3),
      " => Size   parameters        : ", v(RD::slot::GauSiz), v(RD::slot::LorSiz));
  // Values for the second wavelength appear only under the flag that says they were given
  // separately.
  if (pat.Negative_Ratio == 1)
    vx::rt::write(Listing_Unit, "(a,3f10.5)", " => U2,V2,W2 for lambda(2) :", v(RD::slot::U2), v(RD::slot::V2), v(RD::slot::W2));
  // The split function needs a second set for the right side of the peak, in slots of its own.
  if (pp.Npr == 11) {
    vx::rt::write(Listing_Unit, "(a,3f10.5)", " => Split pV right halfwidth parameters Ur,Vr,Wr: ", v(RD::slot::Ur),
                  v(RD::slot::Vr), v(RD::slot::Wr));
    vx::rt::write(Listing_Unit, "(a,2f10.5)", " => Split pV right EtaR0 and Xr parameters: ", v(RD::slot::Etar0),
                  v(RD::slot::Xr));
    // The slots S_L and D_L are shared. Function 11 uses them for the left and right width terms,
    // function 4 for further shape parameters, and functions 12 and 7 for the source and detector
    // sizes that the names suggest. The labels therefore depend on Npr.
    vx::rt::write(Listing_Unit, "(a,2f10.5)", " => Left and right Par (FWHM ~ Par/tanT):", v(RD::slot::S_L), v(RD::slot::D_L));
  }
  if (pp.Npr == 4)
    vx::rt::write(Listing_Unit, "(a,2f10.5)", " => Further shape parameters :", v(RD::slot::S_L), v(RD::slot::D_L));
  // Function 7 has these two terms for Uni 0 alone, while function 12 has them for any abscissa.
  if (pp.Npr == 12 || (pp.Npr == 7 && pat.Uni == 0)) {
    vx::rt::write(Listing_Unit, "(a,2f10.5)", " => Further shape parameters (S_L and D_L):", v(RD::slot::S_L), v(RD::slot::D_L));
    line(Listing_Unit, "    S_L is source width/detector distance");
    line(Listing_Unit, "    D_L is detector width/detector distance");
  }
  // The table of axes is written for the two multi-axial models; the single-axis model is covered
  // by the two orientation parameters in the main block.
  if (pat.Nor == 2 || pat.Nor == 3) Report_Multi_Axial_Orientation(phase, pattern);
}

void Report_Size_Strain_And_Constraints(int phase, int pattern) {
  // The microstructure lines come first and the cell constraints close the block.
  Report_Microstructure_Models(phase, pattern);
  const RD::Phase_Record& ph = RD::Phase(phase);
  line(Listing_Unit, "");
  vx::rt::write(Listing_Unit, "(a,a5)", " => Cell constraints according to Laue symmetry: ", ph.SpG.Laue_Class.view());
}

// ---------------------------------------------------------------- code words

namespace {
// One line of a label and the codes of scale slots first..first+count-1 (1-based in the table above).
void codes_line(std::string_view label, const vx::rt::FVec<float, D::MPAR>& k, int first, int count) {
  std::string s(label);
  // The count may be 0, and the line then holds the label alone. Slots are reached through
  // RD::slot::Sc, so first is a scale factor number and not a slot number.
  for (int i = 0; i < count; ++i) s.append(vx::rt::sformat("(f8.3)", k(RD::slot::Sc(first + i))));
  line(Listing_Unit, s);
}

// Lists the codes of a phase of integrated intensities. Without domains the scale slots are scale
// factors; with domains the first is the scale and those after it are domain fractions, so the
// number of domains decides the labels.
void Write_Integrated_Codewords(int phase, int pattern) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& k = pp.Code;
  const int n = RD::Phase(phase).N_Domains;
  line(Listing_Unit, "");
  if (n == 0) {
    vx::rt::write(Listing_Unit, "(a,i2)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", pattern);
    const char* labels[4] = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ", " => Scale factors (13:18): ",
                             " => Scale factors (19:24): "};
    for (int g = 0; g < 4; ++g) {
      // The first group of six is written whatever the count, and a later group only if the scale
      // factors reach into it. With 13 scale factors the groups 1-6, 7-12 and 13-18 appear and the
      // fourth is left out.
      if (g > 0 && pp.Num_ScaleFact <= 6 * g) break;
      line(Listing_Unit, "");
      codes_line(labels[g], k, 6 * g + 1, 6);
    }
  } else {
    line(Listing_Unit, " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
    line(Listing_Unit, "");
    vx::rt::write(Listing_Unit, "(a,f8.3)", " => Scale factor : ", k(RD::slot::Scale));
    // Fraction i (1..n-1) is coded in the slot of scale factor i + 1.
    if (n <= 6) {
      line(Listing_Unit, "");
      // With n domains n - 1 fractions are coded: 3 domains give two codes, from scale slots 2 and
      // 3.
      codes_line(" => Domain Fractions ( 1: 5): ", k, 2, n - 1);
    } else if (n <= 24) {
      line(Listing_Unit, "");
      codes_line(" => Domain Fractions ( 1: 6): ", k, 2, 6);
      // Full lines hold six codes and the last one what remains of n - 1. For 10 domains, 6 codes
      // start at slot 2 and 3 at slot 8, nine in all; for 20 domains the lines hold 6, 6, 6 and 1.
      codes_line("                     ( 7:12): ", k, 8, n <= 12 ? n - 7 : 6);
      if (n > 12) codes_line("                     (13:18): ", k, 14, n <= 18 ? n - 13 : 6);
      if (n > 18) codes_line("                     (19:24): ", k, 20, n - 19);
    }
  }
  line(Listing_Unit, "");
  std::string ext(" => Extinction parameters: ");
  // The range is taken from the slot names, so the line follows the extinction slots if their
  // number changes.
  for (int e = RD::slot::Ext_First; e <= RD::slot::Ext_Last; ++e) ext.append(vx::rt::sformat("(f8.3)", k(e)));
  line(Listing_Unit, ext);
  line(Listing_Unit, "");
}
}  // namespace


// Writes the refinement codes of a phase for one pattern, in the layout that Report_Profile_Record
// uses for the values. A phase that does not contribute to the pattern writes nothing.
void Write_Codewords(int phase, int pattern) {
  if (!RD::Phase_In_Pattern(phase, pattern)) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const auto& k = pp.Code;
  if (Integrated_Phase(phase, pattern)) {
    Write_Integrated_Codewords(phase, pattern);
    // The microstructure codes follow in this case as well as after an ordinary profile.
    Write_Microstructure_Codewords(phase, pattern);
    return;
  }
  vx::rt::write(Listing_Unit, "(/,a,i3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", pattern);
  // A bank's phase has none of the extras below (second wavelength, split or tripled profiles).
  if (pat.Uni == 1) return Write_Tof_Codewords(phase, pattern);
  // With a strain model chosen through Str, the three general strain codes are shown as 0,
  // whatever the slots hold. The stored codes are not changed.
  const float s1 = ph.Str != 0 ? 0.0f : k(RD::slot::Str1), s2 = ph.Str != 0 ? 0.0f : k(RD::slot::Str2),
              s3 = ph.Str != 0 ? 0.0f : k(RD::slot::Str3);
  vx::rt::write(
      Listing_Unit, "(/,a,f8.3,/,a,f8.3,/,a,f8.3,/,a,3f8.3,/,a,2f8.3,/,a,6f8.3,/,a,2f8.3,/,a,4f8.3,/,a,3f8.3,/,a,2f8.3)",
      " => Overall scale factor: ", k(RD::slot::Scale), " => ETA (p-Voigt) OR M (Pearson VII): ", k(RD::slot::Shape1),
      " => Overall temperature factor: ", k(RD::slot::Bov), " => Halfwidth U,V,W: ", k(RD::slot::U), k(RD::slot::V),
      k(RD::slot::W), " => X and Y parameters: ", k(RD::slot::X), k(RD::slot::Y),
      " => Direct cell parameters: ", k(RD::slot::Cell_A), k(RD::slot::Cell_B), k(RD::slot::Cell_C),
      k(RD::slot::Cell_Alpha), k(RD::slot::Cell_Beta), k(RD::slot::Cell_Gamma),
      " => Preferred orientation parameters: ", k(RD::slot::Pref1), k(RD::slot::Pref2),
      " => Asymmetry parameters     : ", k(RD::slot::Asy1), k(RD::slot::Asy2), k(RD::slot::Asy3), k(RD::slot::Asy4),
      " => Strain parameters        : ", s1, s2, s3, " => Size   parameters        : ", k(RD::slot::GauSiz),
      k(RD::slot::LorSiz));
  if (pat.Negative_Ratio == 1)
    vx::rt::write(Listing_Unit, "(a,3f8.3)", " => CU2,CV2,CW2 for lambda(2) :", k(RD::slot::U2), k(RD::slot::V2),
                  k(RD::slot::W2));
  // The extra lines test the same Npr values as Report_Profile_Record, and S_L and D_L are again
  // labelled by the function in use.
  if (pp.Npr == 11) {
    vx::rt::write(Listing_Unit, "(a,3f8.3)", " => Split pV right halfwidth parameters CUr,CVr,CWr: ", k(RD::slot::Ur),
                  k(RD::slot::Vr), k(RD::slot::Wr));
    vx::rt::write(Listing_Unit, "(a,2f8.3)", " => Split pV right CEtaR0 and CXr parameters: ", k(RD::slot::Etar0),
                  k(RD::slot::Xr));
    vx::rt::write(Listing_Unit, "(a,2f8.3)", " => Left and right CPar (FWHM~Par/TanT):", k(RD::slot::S_L), k(RD::slot::D_L));
  }
  if (pp.Npr == 4)
    vx::rt::write(Listing_Unit, "(a,2f8.3)", " => Further shape parameters :", k(RD::slot::S_L), k(RD::slot::D_L));
  // Comes last, so the codes of the size and strain models stand after those of the profile they
  // modify.
  Write_Microstructure_Codewords(phase, pattern);
  // The TLS and mode blocks list slots of models that the phase gate refuses in this build.
}

}  // namespace Vardex_Setup::detail
