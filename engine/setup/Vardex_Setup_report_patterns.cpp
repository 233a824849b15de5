// Run set-up, conditions report of the run and of each pattern: data files, pattern headers, linear
// restraints, input/output options, refinement controls, background points, scattering factors and the
// global parameters of each pattern, on the listing (.out) and the summary (.sum).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace {
// Lists the conditions of a run for the reader of the listing and summary files, one function for
// each block of text. The functions take a pattern number, or nothing for run-wide blocks, read
// the run and pattern records, and choose wording from the integer codes held there. They hand
// back no status, so the order of the blocks on paper is the order in which the caller invokes
// them. Counts taken from input are cut to the size of the table before a loop indexes it. The
// reference V reaches the shared set-up values, whose line buffer is the one piece of state
// changed here.
auto& V = Vardex_Setup::detail::Setup_Access::Values;
}

namespace Vardex_Setup::detail {

namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
// First global parameter slot of the background (coefficients or heights of the background points).

void both(std::string_view fmt, std::string_view text) {
  // The same format and text go to both units, so a line sent through here reads alike on the
  // listing and on the summary. The format must take exactly one text item.
  vx::rt::write(Listing_Unit, fmt, text);
  vx::rt::write(Summary_Unit, fmt, text);
}

// The text is passed as a data item under the format (a), not as the format itself, so quotes and
// parentheses inside it are printed as they stand.
void line(int unit, std::string_view text) { vx::rt::write(unit, "(a)", text); }

// Background coefficient k (1-based) of the pattern and its code.
float bval(const RD::Pattern_Record& p, int k) { return p.Glb(RD::glb::Back(k)); }
// A value and its code share one slot number, the value in Glb and the code in Glb_Code, so both
// accessors must go through the same RD::glb::Back(k) to stay paired.
float bcode(const RD::Pattern_Record& p, int k) { return p.Glb_Code(RD::glb::Back(k)); }

// Six coefficients from k0 on with the given edit descriptor, then their six codes.
void six_and_codes(const RD::Pattern_Record& p, int k0, std::string_view values_fmt) {
  // The format is a parameter because the polynomial and Fourier listings use g12.5 and the
  // Chebychev one f12.5. The caller's k0 must leave room for k0 + 5; k0 = 19, for example, reads
  // coefficients 19 to 24.
  vx::rt::write(Listing_Unit, values_fmt, bval(p, k0), bval(p, k0 + 1), bval(p, k0 + 2), bval(p, k0 + 3), bval(p, k0 + 4),
                bval(p, k0 + 5));
  // Codes keep the same twelve-column fields as the values above them, so each code stands below
  // its own coefficient.
  vx::rt::write(Listing_Unit, "(6f12.2)", bcode(p, k0), bcode(p, k0 + 1), bcode(p, k0 + 2), bcode(p, k0 + 3),
                bcode(p, k0 + 4), bcode(p, k0 + 5));
}

// Shared by the two polynomial cases of Report_Background_Coefficients. It writes the origin and
// coefficients 1 to 6; the twelve-term case adds coefficients 7 to 12 itself.
void polynomial_listing(const RD::Pattern_Record& p) {
  // A time-of-flight origin (microseconds) needs more than the eight places of an angle: the field widens for it.
  vx::rt::write(Listing_Unit, "(a,/,a,a,a)", " => Background parameters and codes ==>",
                " => Origin of polynomial at 2theta/TOF/E(KeV): ", vx::rt::sformat_fitted("(f8.3)", p.Bkpos), " ");
  // Six fields of g12.5 let small and large coefficients share one line without a fixed number of
  // decimals.
  six_and_codes(p, 1, "(6g12.5)");
}

}  // namespace

// Gives the title for both the summary line of Report_Data_Files and the listing line of
// Report_Title_And_Counts, so the two show the same text.
std::string Title_Text() {
  const auto& t = RD::Run.Title;
  // A title that begins with the keyword COMM loses those four characters and is taken from column
  // 5 on; "COMM NiO 300K" gives " NiO 300K" before the trim. Another title is kept from column 1.
  // The comparison is with capital letters.
  std::string s = t.sub(1, 4) == "COMM" ? t.sub(5, 150) : t.sub(1, 150);
  return vx::rt::trim(s);
}

// Writes one line for each pattern, then the title once on the summary after the loop. The line is
// composed in the shared buffer because the column tab in its format needs a whole record to work
// on.
void Report_Data_Files() {
  for (int p = 1; p <= RD::Run.NPATT; ++p) {
    // The buffer is shared with other set-up code, so it is blanked for each pattern before the
    // new line is composed in it.
    V.Line_Buffer = "";
    std::string code = FE::Data_File_Name(p).trimmed();
    // The extension is appended as stored, without a dot being added, and a blank extension leaves
    // the name alone.
    if (!FE::Data_File_Ext(p).blank()) code += FE::Data_File_Ext(p).trimmed();
    // With neither name nor extension the code becomes one blank, so the format still receives a
    // text item of at least one character.
    if (code.empty()) code = ' ';
    // The heading takes 19 columns, so the file code starts in column 20 and has 20 columns before
    // the tab at column 40. The tab lines up the contributions of successive patterns.
    vx::rt::write_to(V.Line_Buffer, "(a,a,t40,a,f7.4)", " => DAT file code: ", code, " -> Relative contribution:",
                     RD::Run.W_PAT(p));
    both("(a)", Line_Buffer.view());
  }
  line(Summary_Unit, " => Title:" + Title_Text());
}

void Report_Conditions_Header(int pattern) {
  vx::rt::write(Listing_Unit, "(/,a,i3,/)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", pattern);
  vx::rt::write(Summary_Unit, "(/,a,i3,/)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", pattern);
}

// Cor is tested against zero, so a negative value brings the line out as well as a positive one.
void Report_Correction_File(int pattern) {
  if (RD::Pattern(pattern).Cor != 0) both("(a)", " => Intensities corrections in file *.cor");
}

void Report_Title_And_Counts(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  vx::rt::write(Listing_Unit, "(a,/)", " => Title:" + Title_Text());
  // Nsc carries a sign that tells tabulated factors from coefficients, as
  // Report_Scattering_Factors shows, so its absolute value is printed as the count: -3 is listed
  // as 3 factors.
  vx::rt::write(Listing_Unit, "(a,i4,/,a,i4,/,a,i4)", " => Number of phases: ", RD::Run.Nph, " => Number of excluded regions: ",
                p.Nex, " => Number of scattering factors supplied: ", std::abs(p.Nsc));
}

// Lists each restraint as a sum of coefficient times parameter, followed by its target value and
// sigma. With no restraints nothing is written, not even the heading.
void Report_Linear_Restraints() {
  const RD::Run_Record& run = RD::Run;
  if (run.NLI <= 0) return;
  vx::rt::write(Listing_Unit, "(/,a,/)", " ==>  GLOBAL LINEAR RESTRAINTS");
  vx::rt::write(Listing_Unit, "(a,i2,a)", " =>  A set of ", run.NLI, " linear restraints have been provided:");
  // The heading above gives the number from the input, while the loop stops at N_LINC, the size
  // that bounds the table.
  const int n = std::min(run.NLI, D::N_LINC);
  for (int j = 1; j <= n; ++j) {
    const RD::Linear_Restraint& r = run.Linear_Restraints(j);
    vx::rt::write(Listing_Unit, "(a,a,a,i3,a)", "    Restraint named: ", r.Identifier.view(), " with ", r.N_Coeff,
                  " coefficients");
    // The record holds the ten terms a restraint can have; a count beyond them lists what is stored.
    const int m = std::clamp(r.N_Coeff, 0, 10);
    // Ten terms of 21 characters fill 210 of the 256 columns, which leaves room for the closing
    // arrow.
    vx::rt::Text<256> text;
    for (int k = 1; k <= m; ++k) {
      // Each term is exactly 21 characters wide: 8 for the coefficient, 7 for " * Par(", 3 for the
      // parameter number and 3 for ") +". The column arithmetic of the next statement depends on
      // that width, so the format and the factor 21 must change together.
      std::string term = vx::rt::sformat("(f8.4,a,i3,a)", r.Coeff(k), " * Par(", r.Param(k), ") +");
      // Term k goes to columns 21(k-1)+1 to 21k: the first to 1-21, the second to 22-42.
      text.put(21 * (k - 1) + 1, 21 * k, term);
    }
    // The last character that is not blank is the plus sign of the final term. The arrow
    // overwrites it, so two terms end with "->" in columns 42 and 43. With no terms the length is
    // 0 and the text is left empty.
    const int last = vx::rt::len_trim(text.view());
    if (last >= 1) text.put(last, std::min(last + 1, 256), "->");
    vx::rt::write(Listing_Unit, "(a,f10.5,a,f10.5)", text.trimmed(), r.Value, "+/-", r.Sigma);
  }
}

void Report_Input_Output_Header() { vx::rt::write(Listing_Unit, "(/,a,/)", " ==> INPUT/OUTPUT OPTIONS:"); }

void Report_Output_Options() {
  const RD::Run_Record& run = RD::Run;
  // These options concern powder patterns. A run with Cry other than 0 skips the loop, and within
  // a powder run a pattern with a nonzero Int is passed over too.
  if (run.Cry == 0) {
    for (int n = 1; n <= run.NPATT; ++n) {
      const RD::Pattern_Record& p = RD::Pattern(n);
      if (p.Int != 0) continue;
      if (p.Ipr != 0) line(Listing_Unit, " => Output Obs and Calc intensities on last cycle");
      // The plot line depends on Ppl, which Report_Background_And_Profile sets to 2 for Fourier
      // filtering, so that report has to run first for this one to show the final choice.
      Report_Plot_Option(n);
      if (p.Prf != 0) line(Listing_Unit, " => Generate file *.PRF for plot");
      if (p.Ioc != 0) line(Listing_Unit, " => Output Integrated Intensities");
      if (p.Ls1 != 0) line(Listing_Unit, " => Print reflection list");
    }
  }
  // A correlation matrix needs at least two refined parameters, so the request is not announced
  // for a run that refines one or none.
  if (run.Mat != 0 && run.N_Refined > 1) line(Listing_Unit, " => Output Correlation Matrix");
  if (run.Pcr != 0) line(Listing_Unit, " => Generate new input file *.PCR");
}

void Report_Data_Format(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  static const char* const texts[12] = {
      " => Data in K3M,H6R (Ostralab) format for pattern:",
      " => Data in P8T(Ostralab) format, Step=0.2 in 2theta for pattern:",
      " => Data in P8T,V35 format for pattern:",
      " => Data in BNBL(Synchrotron) format for pattern:",
      " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:",
      " => Data in K3M,H6R format as prepared by K3M(H6R)SUM for pattern:",
      " => Data in N7,V35L format for pattern:",
      " => Data in DMC format at Wurenlingen for pattern:",
      " => UXD data from Socabim Eva-2 Software for pattern:",
      " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:",
      " => Variable time data collection (format as LHPM) for pattern:",
      " => Data read from GSAS file for pattern:"};
  // Formats 4 and 11 may be given with a minus sign and then take the text of their positive
  // number: -11 is looked up as 11. Another negative number stays negative and falls to the
  // invalid branch.
  const int ins = (p.Ins == -4 || p.Ins == -11) ? -p.Ins : p.Ins;
  // Zero is free format and has no entry in the table, whose first text belongs to format 1.
  if (ins == 0) {
    for (int unit : {Listing_Unit, Summary_Unit})
      vx::rt::write(unit, "(/,' => Data supplied in free format for pattern:',i3)", pattern);
  } else if (ins >= 1 && ins <= 12) {
    // The array counts from 0 and the format numbers from 1, so format 10 reads texts[9], the X-Y
    // line.
    for (int unit : {Listing_Unit, Summary_Unit}) vx::rt::write(unit, "(/,a,i3)", texts[ins - 1], pattern);
  } else {
    // An unknown number is reported on the summary and the run goes on; this function does not
    // stop it.
    vx::rt::write(Summary_Unit, "(a,i3)", " => Invalid instr parameter for pattern:", pattern);
  }
}

void Report_Listing_Options(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  if (p.Ls3 != 0) line(Listing_Unit, " => Print merged reflection list");
  // Ls2 is compared with exact values here and by magnitude in the next test, so 1 prints the
  // corrected data and 4 or -4 asks for the plot.
  if (p.Ls2 == 1) line(Listing_Unit, " => Print corrected data");
  if (std::abs(p.Ls2) == 4) line(Listing_Unit, " => Plot pattern at each cycle");
  if (p.Ana == 1) line(Summary_Unit, " => Analysis of refinement at the end");
}

// Chooses between two sets of lines by the abscissa. A pattern with Uni above 0 gets its
// absorption type alone; otherwise the wavelengths, monochromator, asymmetry limit and absorption
// coefficients follow. The base width of the peaks closes both.
void Report_Radiation_And_Absorption(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  if (p.Uni > 0) {
    for (int unit : {Listing_Unit, Summary_Unit}) vx::rt::write(unit, "(a,i2)", " => Absorption correction type:", p.Iabscor);
  } else {
    for (int unit : {Listing_Unit, Summary_Unit}) vx::rt::write(unit, "(a,2f8.5)", " => Wavelengths: ", p.Lambda1, p.Lambda2);
    // The intensity ratio of the two wavelengths is kept in the second element of Weights.
    vx::rt::write(Listing_Unit, "(a,f8.4)", " => Alpha2/Alpha1 ratio: ", p.Weights(2));
    // Negative_Ratio equal to 1 means that the second wavelength has halfwidth parameters of its
    // own; Report_Profile_Record and Write_Codewords test the same flag before they list U2, V2
    // and W2.
    if (p.Negative_Ratio == 1) line(Listing_Unit, " => Different U,V,W parameters for Lambda(2) will be read");
    for (int unit : {Listing_Unit, Summary_Unit}) {
      // The polarization is listed with format 4 alone. The test uses the raw Ins, so -4 takes the
      // shorter line.
      if (p.Ins == 4)
        vx::rt::write(unit, "(a,f8.4,/,a,f8.4)", " => Cos(Monochromator angle)= ", p.Cthm, " => Polarization= ",
                      p.Rpolarz);
      else
        vx::rt::write(unit, "(a,f8.4)", " => Cos(Monochromator angle)= ", p.Cthm);
    }
    vx::rt::write(Listing_Unit, "(a,f8.3,a)", " => Asymmetry correction for angles lower than ", p.AsyLim, " degrees");
    for (int unit : {Listing_Unit, Summary_Unit})
      vx::rt::write(unit, "(a,2f8.4)", " => Absorption correction (AC), muR-eff = ", p.muR(1), p.muR2(1));
    // An absorption of zero, or one within rounding of it, has no correction to describe. Above
    // the limit, types 1, 2 and 4 have a text; for another type the pointer stays null and no line
    // is written.
    if (p.muR(1) > 1.0e-6f) {
      const char* kind = p.Iabscor == 1   ? " => AC : Transmission geometry (STOE)"
                         : p.Iabscor == 2 ? " => AC : Cylinder Debye-Scherrer (Tolvan formula)"
                         : p.Iabscor == 4 ? " => AC : Cylinder Debye-Scherrer (Dravik formula)"
                                          : nullptr;
      if (kind) both("(a)", kind);
    }
  }
  for (int unit : {Listing_Unit, Summary_Unit}) vx::rt::write(unit, "(a,f8.2)", " => Base of peaks: 2.0*HW*", p.Wdt);
}

void Report_Refinement_Controls() {
  const RD::Run_Record& run = RD::Run;
  vx::rt::write(Listing_Unit, "(/,a,i4)", " => Number of cycles: ", run.NCY);
  // A run with Cry other than 0 lists the relaxation factors of coordinates and temperature
  // factors, without those for halfwidths and lattice constants.
  if (run.Cry == 0)
    vx::rt::write(Listing_Unit, "(a,a,f5.2,/,a,f5.2,/,a,f5.2,/,a,f5.2)", " => Relaxation factors ==>",
                  "    for coordinates: ", run.R_at, " => for anisotropic temperature factors: ", run.R_an,
                  " => for halfwidth/strain/size parameters: ", run.R_pr,
                  " => for lattice constants and propagation vectors: ", run.R_gl);
  else
    vx::rt::write(Listing_Unit, "(a,a,f5.2,/,a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", run.R_at,
                  " => for anisotropic temperature factors: ", run.R_an);
  // The convergence value is left out from Cry = 2 on, where the Monte Carlo and annealing
  // searches begin.
  if (run.Cry < 2) vx::rt::write(Listing_Unit, "(a,f6.1)", " => EPS-value for convergence: ", run.Eps);
}

void Report_Background_Points(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  // Fewer than six means that Nba is a code for some background function rather than a number of
  // points. Nba holds the magnitude, its sign being kept in Nba_Sign. A background that came from
  // a file is not listed point by point.
  if (p.Nba < 6 || RD::is_true(p.Background_File_Flag)) return;
  vx::rt::write(Listing_Unit, "(a,/,a)", " => Background ==> ", "    Position   Intensity");
  const int n = std::min(p.Nba, D::IBACP);
  // Point k has its position in Back_Pos and its height in background slot k, the same slots that
  // hold coefficients for the polynomial kinds.
  for (int k = 1; k <= n; ++k) vx::rt::write(Listing_Unit, "(3f12.2)", p.Back_Pos(k), bval(p, k), bcode(p, k));
  line(Listing_Unit, " ");
}

// Takes both numbers from the caller and looks up no record, so it must be called for each point
// that is frozen.
void Report_Frozen_Background(float height, float position) {
  vx::rt::write(Listing_Unit, "(2(a,f12.2))", " => Background height fixed to", height,
                " at point (in excluded region): ", position);
}

void Report_Excluded_Regions(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  if (p.Nex <= 0) return;
  vx::rt::write(Listing_Unit, "(/,a,i3,/,a)", " => Excluded regions for Pattern#", pattern, "    From     to");
  // The number of regions is cut to IEXCL before the limits are indexed.
  const int n = std::min(p.Nex, D::IEXCL);
  for (int r = 1; r <= n; ++r) vx::rt::write(Listing_Unit, "(2f12.4)", p.Excl_Low(r), p.Excl_High(r));
}

// The caller's flag chooses between X-ray style factors with nine coefficients and neutron style
// lengths with two parts. It has no effect on tabulated entries beyond the heading line.
void Report_Scattering_Factors(int pattern, bool factors) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  line(Listing_Unit, factors ? " => Scattering factors ==>" : " => Scattering lengths (real & imaginary parts) ==>");
  // Tabulated factors (Nsc < 0) are listed as tables of their own.
  if (p.Nsc < 0) {
    vx::rt::write(Listing_Unit, "(/,a,/)", "     *(Tables for Linear Interpolation)*");
    // Nsc is negative here, so it is negated to get the count: -2 lists two tables.
    const int n = std::min(-p.Nsc, RD::N_SCAT);
    for (int k = 1; k <= n; ++k) {
      const RD::Scattering_Entry& s = p.Scat(k);
      vx::rt::write(Listing_Unit, "(a,a,a,f10.6,a,f10.6)", " => For ", s.Symbol.view(), " Dfp=", s.Value1, " Dfpp=",
                    s.Value2);
      vx::rt::write(Listing_Unit, "(a,/)", " =>  R*=1000/d       F(R*)   ");
      // The row count comes from the entry itself and is held between 0 and the size of its table,
      // so a wrong count cannot index past the end.
      const int rows = std::clamp(s.N_Table, 0, static_cast<int>(s.Table.size()));
      for (int r = 1; r <= rows; ++r)
        vx::rt::write(Listing_Unit, "(4x,f10.5,4x,f10.5)", s.Abscissa(r), s.Table(r));
      line(Listing_Unit, " ");
    }
    // Returning here keeps the coefficient listing below from running with a negative count.
    return;
  }
  // For electrons the coefficients printed below are those of the X-ray factor fx, from which fe
  // follows by the formula, and the two lines say so before the numbers appear.
  if (std::abs(p.Job) == 4) {
    line(Listing_Unit, " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
    line(Listing_Unit, "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
  }
  // Nsc is zero or positive from here on; zero gives an empty loop and leaves the heading alone.
  const int n = std::min(p.Nsc, RD::N_SCAT);
  for (int k = 1; k <= n; ++k) {
    const RD::Scattering_Entry& s = p.Scat(k);
    if (factors)
      vx::rt::write(Listing_Unit, "(' -> For ',a,' Dfp=',f10.6,' Dfpp=',f10.6,/,'    Coefficients: ',9f10.6)",
                    s.Symbol.view(), s.Value1, s.Value2, s.Table(1), s.Table(2), s.Table(3), s.Table(4),
                    s.Table(5), s.Table(6), s.Table(7), s.Table(8), s.Table(9));
    else
      vx::rt::write(Listing_Unit, "(a,a,1x,2f10.6)", "    For ", s.Symbol.view(), s.Value1, s.Value2);
  }
}

void Report_Refined_Count() {
  vx::rt::write(Listing_Unit, "(a,i5)", " => Number of Least-Squares parameters varied: ", RD::Run.N_Refined);
}

void Report_Pattern_Banner(int pattern) {
  vx::rt::write(Listing_Unit, "(/,a)", " =>--------------------------->");
  vx::rt::write(Listing_Unit, "(a,i3)", " =>------->  PATTERN number:", pattern);
  vx::rt::write(Listing_Unit, "(a)", " =>--------------------------->");
}

void Report_Zero_Point(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  vx::rt::write(Listing_Unit, "(a,/,a,2f10.4)", " => Global parameters and codes ==>", " => Zero-point: ", p.Glb(RD::glb::Zero),
                p.Glb_Code(RD::glb::Zero));
}

// Makes no test of its own whether the wavelength is refined, so the caller decides when this line
// is true.
void Report_Refined_Wavelength(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  line(Summary_Unit, " => Wavelength is refined");
  vx::rt::write(Listing_Unit, "(a,f9.6,f8.2)", " => Refined Wavelength: ", p.Glb(RD::glb::Lambda), p.Glb_Code(RD::glb::Lambda));
}

void Report_Microabsorption_And_Window(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  // The microabsorption parameters are listed for More 1 or 3 in combination with Ilo 0, 3 or -1.
  // Each value is followed by its code.
  if ((p.More == 1 || p.More == 3) && (p.Ilo == 0 || p.Ilo == 3 || p.Ilo == -1)) {
    line(Summary_Unit, " => Microabsorption is refined");
    vx::rt::write(Listing_Unit, "(a,3(f8.4,f8.2))", " => Microabsorption parameters P0,Cp,Tau: ", p.Glb(RD::glb::P0),
                  p.Glb_Code(RD::glb::P0), p.Glb(RD::glb::Cp), p.Glb_Code(RD::glb::Cp), p.Glb(RD::glb::Tau),
                  p.Glb_Code(RD::glb::Tau));
  }
  // Magnitude 2 with sign -1 is the Fourier filtering background, which has a window instead of
  // coefficients.
  if (p.Nba == 2 && p.Nba_Sign == -1)
    for (int unit : {Listing_Unit, Summary_Unit}) vx::rt::write(unit, "(a,f8.2)", " => Window for Fourier filtering :", p.Fourier_Window);
}

// Lists coefficients and codes by the signed background code. Codes without a case write nothing
// here: the filtering window is listed by Report_Microabsorption_And_Window and the points by
// Report_Background_Points.
void Report_Background_Coefficients(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const int nba = RD::Signed_Nba(p);
  switch (nba) {
    case 0:
      polynomial_listing(p);
      break;
    case -3:
      polynomial_listing(p);
      // The first six terms were written by polynomial_listing, so this adds terms 7 to 12 in the
      // wider g15.6 fields, and their codes after them.
      vx::rt::write(Listing_Unit, "(6g15.6)", bval(p, 7), bval(p, 8), bval(p, 9), bval(p, 10), bval(p, 11), bval(p, 12));
      vx::rt::write(Listing_Unit, "(6f12.2)", bcode(p, 7), bcode(p, 8), bcode(p, 9), bcode(p, 10), bcode(p, 11),
                    bcode(p, 12));
      break;
    case -5:
      line(Listing_Unit, " => Background parameters and codes for Chebychev polynomials ==>");
      // Four groups of six starting at 1, 7, 13 and 19 make the 24 Chebychev terms.
      for (int k0 : {1, 7, 13, 19}) six_and_codes(p, k0, "(6f12.5)");
      break;
    case -4:
      line(Listing_Unit, " => Background parameters and codes for cosine Fourier series ==>");
      // Three groups of six make up to 18 cosine terms; a series of 12 shows the slots of the
      // third group too.
      for (int k0 : {1, 7, 13}) six_and_codes(p, k0, "(6g12.5)");
      break;
    case -1: {
      // The three parts start at slots 1, 13 and 19, so slots 7 to 12 are not listed for this
      // kind. The starting slot is kept beside its heading so that the two cannot drift apart.
      const std::pair<int, const char*> parts[3] = {{1, " => Background Polynomial parameters and codes ==>"},
                                                    {13, " => Background Bc(i) parameters and codes ==>"},
                                                    {19, " => Background D(i) parameters and codes ==>"}};
      for (const auto& [k0, head] : parts) {
        vx::rt::write(Listing_Unit, "(a,/)", head);
        six_and_codes(p, k0, "(6g12.5)");
      }
      break;
    }
    // A background read from file is shifted and scaled by four numbers. With a = 2, b = 5, c = 0
    // and d = 0 the listed formula gives twice the value read at the same angle, plus 5.
    case 1:
      vx::rt::write(Listing_Unit, "(/,a,/,a,/,/,a,/)", " => Background read from file and transformed according to:",
                    "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b", " => Background coefficients a,b,c,d and codes ==>");
      vx::rt::write(Listing_Unit, "(10x,4f12.6)", bval(p, 1), bval(p, 2), bval(p, 3), bval(p, 4));
      vx::rt::write(Listing_Unit, "(10x,4f12.2)", bcode(p, 1), bcode(p, 2), bcode(p, 3), bcode(p, 4));
      break;
    default:
      break;
  }
}

void Report_Displacement(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  // The same two slots, SyCos and SySin, are a sample displacement in two directions for
  // Debye-Scherrer geometry and a displacement and transparency shift otherwise. This flag changes
  // the labels alone; the numbers are the same.
  const bool debye_scherrer = p.Job == 1 || p.Job == 3 || p.Ilo == 3 || p.Ilo == -2;
  vx::rt::write(Listing_Unit, "(a,2f8.2,/,a,2f8.2)",
                debye_scherrer ? " => Perpendicular Displacement parameter and code: "
                               : " => Displacement peak-shift parameter and code: ",
                p.Glb(RD::glb::SyCos), p.Glb_Code(RD::glb::SyCos),
                debye_scherrer ? " => Parallel      Displacement parameter and code: "
                               : " => Transparency peak-shift parameter and code: ",
                p.Glb(RD::glb::SySin), p.Glb_Code(RD::glb::SySin));
}

}  // namespace Vardex_Setup::detail
