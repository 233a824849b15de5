// The conditions report of a phase's size, strain and shift models: the model texts, the size conditions and
// harmonic coefficients, the axes, the shift parameters and conditions, and their code words.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
using Vardex_Constants::Listing_Unit;

// Both forms of out end here, so a text goes to the listing unit as a line of its own and an empty
// text gives a blank line.
void out(std::string_view text) { vx::rt::write_line(Listing_Unit, text); }
void out(std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) out(t);
}

// Closing line shared by the harmonic models 15 to 22.
constexpr std::string_view Harmonics_Reference =
    "    [M. Jarvinen, J. Appl. Cryst. 26, 527 (1993)]";

}  // namespace

// The sign is part of the model number: 2 prints the 00L text, while -2 falls to the default and
// prints the text on hkl conditions. A number without a text, 0 included, leaves the listing
// unchanged, so the caller need not test first.
void Write_Size_Model(int model) {
  switch (model) {
    case 1:
      out({" => Platelet-like size effect: Lorentzian FWHM",
           "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
           "    e is the anisotropic component and Phi=[hkl]^[uvw]"});
      return;
    case -1:
      out({" => Needle-like size effect: Lorentzian FWHM",
           "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
           "    e is the anisotropic component AND phi=[hkl]^[uvw]"});
      return;
    case 2: out(" => Only 00L reflections are broadened by size"); return;
    case 3: out(" => Only 0K0 reflections are broadened by size"); return;
    case 4: out(" => Only H00 reflections are broadened by size"); return;
    case 5: out(" => Only HK0 reflections are broadened by size"); return;
    case 6: out(" => Only H0L reflections are broadened by size"); return;
    case 7: out(" => Only 0KL reflections are broadened by size"); return;
    case 8: out(" => Only satellites are broadened by size effects"); return;
    case 9: out(" => Only h=2n+1,k=2m+1 are broadened by size effects"); return;
    case 10: out(" => Only (H0L) wiht H+L=2n are broadened by size effects"); return;
    case 11: out(" => Only (HKL) with H<>K are broadened by size effects"); return;
    case 12: out(" => Only (HKL) with h=2n+1 are broadened by size effects"); return;
    case 13: out(" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"); return;
    case 14:
      out(" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects");
      return;
    case -14:
      out(" => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase Domains) ");
      return;
    case 15:
      out({" => Lorentzian broadening for Monoclinic with b-axis up to",
           "    4th-order (Laue class: 2/m, only lorentzian comp.)",
           "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", Harmonics_Reference});
      return;
    case 16:
      out({" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
           "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
           "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", Harmonics_Reference});
      return;
    case 17:
      out({" => Cubic Anisotropic Broadening using Cubic Harmonics up", "    to 8-th order (only lorentzian comp.) ",
           "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ", "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
           "    No restrictions for Laue class m -3  (SPG:195-206)", Harmonics_Reference});
      return;
    case 18:
      out({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
           "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
           "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", Harmonics_Reference});
      return;
    case 19:
      out({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
           "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
           "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ", "    No restrictions for Laue class 6/m  (SPG:168-176)",
           Harmonics_Reference});
      return;
    case 20:
      out({" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
           "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
           "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", Harmonics_Reference});
      return;
    case 21:
      out({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
           "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
           "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
           "    No restrictions for Laue class 4/m  (SPG:75-88)", Harmonics_Reference});
      return;
    case 22:
      out({" => Triclinic Anisotropic Broadening using Spherical Harmonics up", "    to 2-th order (only lorentzian comp.) ",
           "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ", Harmonics_Reference});
      return;
    default:
      // Models -2 to -9 share one text because they differ only in how many conditions they carry.
      // size_block tests the same bounds before it prints those conditions, so the two ranges must
      // change together, or the words "conditions given below" would have nothing under them.
      if (model <= -2 && model >= -9) {
        out({" =>  Broadening of Bragg reflections according to the expressions: ",
             "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
             "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
             "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
             "     SZ is the refined parameter for reflections with hkl satisfying the ",
             "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
             "     The presence of this type of broadening is typical of antiphase domains ", ""});
      }
      return;
  }
}

// A known model leaves the switch by break and reaches the closing blank line; an unknown one
// returns from the default and prints nothing at all. A new case must therefore end in break, not
// in return as the cases of Write_Size_Model do.
void Write_Strain_Model(int model) {
  // P closes the texts of models 5, 6 and 7, and FW those of 8, 10 and 11. Models 1 to 4 spell the
  // formula out with their own indentation, so a change to it has to be made there too.
  constexpr std::string_view P = "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";
  constexpr std::string_view FW = " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}";
  switch (model) {
    case 1:
      out({" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
           "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 2:
      out({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
           "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 3:
      out({" => Strain along [110] in a monoclinic P112/m lattice ", "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
           "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 4:
      out({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ", "    Gaussian FWHM^2= D1^2 + D2^2,  where:",
           "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)", "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)",
           "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 5:
      out({" => Strain along a and/or b in an orthorrombic lattice ",
           "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
           "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:",
           "    the refined parameters are: sx,sy and corr(ab)", P});
      break;
    case 6:
      out({" => Strain along a, b and c in an orthorrombic lattice ", "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
           "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +", "       +sz**2.(l/c)**4}/SQ.SQ ,  where:",
           "    the refined parameters are: sx,sy and sz", P});
      break;
    case 7:
      out({" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
           "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]", P});
      break;
    case 8:
      out({" => Strain adapted for hexagonal lattices   ", "    3 strain parameters corresponding to: ",
           "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)", "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
           "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ", FW});
      break;
    case 9:
      out({" => Strain adapted for compounds LaNi5-like. Formula by:  ",
           "    [J. Less-Common Metals 129, 105-114 (1987)]",
           "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
           "    -> S(1) =                                   x   Par(1)",
           "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
           "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
           "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"});
      break;
    case 10:
      out({" => Strain adapted for Orthogonal lattices   ", "    6 strain parameters corresponding to :",
           "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ", "  ->     SQ = A h^2+ B k^2 + C l^2 ",
           "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ", "              2 Saa Sbb Cab h^2 k^2 +",
           "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ", FW});
      break;
    case 11:
      out({" => Strain in Monoclinic lattices (001-> 2-fold axis)", "    8 strain parameters corresponding to :",
           "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)",
           "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
           "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+", "              2 Saa Sbb Cab h^2 k^2 +",
           "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ",
           "              2 Scc Sdd Ccd h k l^2 ", FW});
      break;
    default:
      return;
  }
  // Separates the model text from what follows, such as the axis line that
  // Report_Microstructure_Models adds for model 7.
  out("");
}

// The branches are tested in order on the signed number, and their ranges do not overlap. Models
// -2 to -10 promise a list of conditions, which shift_block prints afterwards.
void Write_Shift_Model(int model) {
  if (model == 1) {
    out({" => Uniaxial shifts along a direction [S1,S2,S3] ", "     Shift of Bragg reflections of the form: ",
         "             Shv = Shift1 * cos(Phi)    (Ishif= 1)", "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
         "     Where Phi is the angle: between [hkl] and [S1,S2,S3]", ""});
  } else if (model == 2) {
    out({" =>  Shift of Bragg reflections of the form (Ishif= 2): ", "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
         "     Where coeff(hkl) is a user-given coefficient for each", "     reflection read in CODFILn.hkl", ""});
  } else if (model <= -2 && model >= -10) {
    out({" =>  Shifts of Bragg reflections according to the expressions: ",
         "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
         "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
         "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
         "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
         "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
         "     The presence of this type of shifts is typical of stacking and twin faults ", ""});
  } else if ((model >= 101 && model <= 114) || model == -102) {
    // Model -102 lies outside the range of condition models and shares the text of the quadratic
    // and quartic forms with 101 to 114. shift_block leaves it out of its condition list for the
    // same reason.
    out({" =>  Shifts of Bragg reflections according to the expressions: ",
         "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
         "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
         "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
         "     Shift is calculated according to a general expression of the form:",
         "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
         "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
         "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable ", ""});
  } else {
    // Unlike the size and strain texts, a number without a text is reported here, so model 3
    // prints this line with a 3.
    vx::rt::write(Listing_Unit, "(a,i3)", " ==> Sorry, no shift model available! ", model);
  }
}

namespace {

// Describes how one harmonic model is laid out in the listing: two title lines, then one or two
// rows of column labels, each with the number of coefficients that belong under it.
struct Harmonic_Table {
  const char* head;
  const char* lattice;
  const char* columns;
  // Must equal the number of labels in columns, since slot_lines prints this many values whatever
  // the heading says.
  int n1;
  // Null when all coefficients fit in one row; size_block tests this pointer, not n2, before
  // printing a second row.
  const char* columns2;
  int n2;
};

// The labels follow the order of the slots from Size_First, so reordering them would put names
// over the wrong values. Model 15 has nine coefficients, split as 6 and 3; model 21 has eight,
// split as 6 and 2.
Harmonic_Table harmonic_table(int m) {
  switch (m) {
    case 15:
      return {" => Coefficients of Spherical Harmonics for anisotropic size ",
              "    broadening for a monoclinic lattice (b-unique)",
              "    Y00        Y22+        Y22-       Y20         Y44+      Y44-", 6, "    Y42+       Y42-        Y40", 3};
    case 16:
      return {" => Coefficients of Spherical Harmonics for anisotropic size ",
              "    broadening for a trigonal lattice (hexagonal setting)",
              "    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+", 7, nullptr, 0};
    case 17:
      return {" => Coefficients of Cubic Harmonics for anisotropic size ", "    broadening for a cubic lattice",
              "    K00        K41         K61        K62         K81 ", 5, nullptr, 0};
    case 18:
      return {" => Coefficients of Spherical Harmonics for anisotropic size ",
              "    broadening for an orthorhombic lattice ",
              "    Y00        Y20         Y22+       Y40         Y42+      Y44+", 6, nullptr, 0};
    case 19:
      return {" => Coefficients of Spherical Harmonics for anisotropic size ", "    broadening for a hexagonal lattice ",
              "    Y00        Y20         Y40        Y60         Y66+      Y66-", 6, nullptr, 0};
    case 20:
      return {" => Coefficients of Spherical Harmonics for anisotropic size ",
              "    broadening for a trigonal lattice (hexagonal setting)",
              "    Y00        Y20         Y40        Y43+        Y43- ", 5, nullptr, 0};
    case 21:
      return {" => Coefficients of Spherical Harmonics for anisotropic size ", "    broadening for a tetragonal lattice ",
              "    Y00        Y20         Y40        Y44+        Y44-      Y60", 6, "    Y64+       Y64-", 2};
    // size_block calls this for 15 to 22 only, so the default stands for model 22, the triclinic
    // lattice. A model added beyond that range would silently get the triclinic labels.
    default:
      return {" => Coefficients of Spherical Harmonics for anisotropic size ", "    broadening for a triclinic lattice ",
              "    Y00        Y20         Y21+       Y21-        Y22+      Y22-", 6, nullptr, 0};
  }
}

// The values and code words of n slots from `first` on, one line each.
void slot_lines(const RD::Phase_Pattern_Record& pp, int first, int n, std::string_view value_edit = "(f11.6)",
                std::string_view code_edit = "(f11.4)") {
  // Values and codes are collected side by side and written as two lines. They line up only if
  // both edits have the same width, as the defaults do with eleven: six slots then make two lines
  // of 66 characters.
  std::string v, c;
  for (int i = 0; i < n; ++i) {
    v += vx::rt::sformat(value_edit, pp.Val(first + i));
    c += vx::rt::sformat(code_edit, pp.Code(first + i));
  }
  out(v);
  out(c);
}

// The vector counts from 1 and only its three components are printed. The fourth element, which
// Check_Microstructure_Axes takes as the squared length, is left out.
void axis_line(std::string_view label, const vx::rt::FVec<float, 4>& a) {
  vx::rt::write(Listing_Unit, "(a,3f8.4)", label, a(1), a(2), a(3));
  out("");
}

void size_block(int phase, int pattern) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const int model = ph.Size_Model;
  // Without a size model the block prints nothing, not even its title.
  if (model == 0) return;
  vx::rt::write(Listing_Unit, "(a,i2,a)", " => The ", model, "th model for size is used");
  out("");
  Write_Size_Model(model);
  // The magnitude serves three purposes below: it joins platelet and needle in one test, counts
  // the conditions of a negative model, and picks the harmonic table.
  const int m = std::abs(model);
  if (m == 1) {
    axis_line(" => Platelet(1) or Needle(-1) axis: ", ph.Platelet);
  } else if (model <= -2 && model >= -9) {
    out(" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
    // For a negative model the magnitude is the number of conditions. Model -3 prints conditions 1
    // to 3, paired with the slots Size_First, Size_First + 1 and Size_First + 2; the -1 + c below
    // turns the count from 1 into that offset.
    for (int c = 1; c <= m; ++c)
      vx::rt::write(Listing_Unit, "(3x,f6.2,a,f6.2,a,f6.2,a,f6.2,a,f6.2,a,a,f12.5,a,f10.3,a,3i3)", ph.Size_Cond(1, c),
                    " H + ", ph.Size_Cond(2, c), " K + ", ph.Size_Cond(3, c), " L = ", ph.Size_Cond(4, c), " n +/- ",
                    ph.Size_Cond(5, c), " ; ", "   Size-param:", pp.Val(RD::slot::Size_First - 1 + c),
                    "  Code: ", pp.Code(RD::slot::Size_First - 1 + c), "  Additional condition:",
                    ph.Size_Cond_Signs(1, c), ph.Size_Cond_Signs(2, c), ph.Size_Cond_Signs(3, c));
  } else if (m >= 15 && m <= 22) {
    // The bounds of this branch match the cases of harmonic_table, so its default is not reached
    // by an unrelated model.
    const Harmonic_Table t = harmonic_table(m);
    out({t.head, t.lattice, t.columns});
    slot_lines(pp, RD::slot::Size_First, t.n1);
    if (t.columns2 != nullptr) {
      out(t.columns2);
      // The second row starts six slots on, which holds because both tables with a second row, 15
      // and 21, have six coefficients in the first. For model 15 it covers Size_First + 6 to
      // Size_First + 8. A first row of another length would need n1 here.
      slot_lines(pp, RD::slot::Size_First + 6, t.n2);
    }
  }
}

void shift_block(int phase, int pattern) {
  // The record is taken for writing, unlike in size_block, because the count of zero conditions is
  // stored in it below.
  RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const int mods = ph.ModS;
  if (mods == 0) return;
  vx::rt::write(Listing_Unit, "(/,a,i2,a)", " => The ", mods, "th model for hkl-dependent Shift is used");
  out("");
  Write_Shift_Model(mods);
  // The three general shift parameters are printed for any nonzero model, before the axis or the
  // conditions that belong to particular models.
  vx::rt::write(Listing_Unit, "(/,a,3f10.5,/,a,3f10.5)", " => Shift parameters: ", pp.Val(RD::slot::Shift1),
                pp.Val(RD::slot::Shift2), pp.Val(RD::slot::Shift3), "              Codes : ", pp.Code(RD::slot::Shift1),
                pp.Code(RD::slot::Shift2), pp.Code(RD::slot::Shift3));
  out("");
  // The cosine and sine models, 1 and -1, share one axis, and the label tells the reader which
  // sign means which.
  if (std::abs(mods) == 1) axis_line(" => Shift-cos(1) or Shift-sin(-1) axis: ", ph.Shift_Axis);
  if (mods < -1 && mods != -102) {
    out(" => Shift conditions and shift parameters");
    // Cleared before counting, so that reporting the same phase again, for another pattern for
    // example, does not add to the earlier total. For models without conditions this line is not
    // reached and the stored count stays as it was.
    ph.Shift_Cond_Zero = 0;
    // The negated model is the number of conditions, held to at most ten. Model -4 lists
    // conditions 1 to 4 with the slots Shift_Model_First to Shift_Model_First + 3.
    for (int i = 1; i <= std::min(-mods, 10); ++i) {
      const auto& k = ph.Shift_Cond;
      vx::rt::write(Listing_Unit, "(3x,i3,a,i3,a,i3,a,i3,a,i3,a,a,f12.5,a,f10.3)", k(1, i), "H + ", k(2, i), "K + ",
                    k(3, i), "L = ", k(4, i), "n +/- ", k(5, i), " ; ", "   Shift-param:",
                    pp.Val(RD::slot::Shift_Model_First - 1 + i), "  Code: ",
                    pp.Code(RD::slot::Shift_Model_First - 1 + i));
      // With all three multipliers zero the left side of the condition is 0 for every reflection,
      // so the condition does not select by hkl. Such entries are still printed and are counted
      // here.
      if (k(1, i) == 0 && k(2, i) == 0 && k(3, i) == 0) ++ph.Shift_Cond_Zero;
    }
  }
}

}  // namespace

// Str decides which blocks appear. With 0 both size and strain models are reported, with 1 the
// size model alone, and above 1 neither; the shift block depends on ModS only and follows in each
// case.
void Report_Microstructure_Models(int phase, int pattern) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (ph.Str <= 1) size_block(phase, pattern);
  if (ph.Str == 0 && ph.Strain_Model != 0) {
    vx::rt::write(Listing_Unit, "(a,i2,a)", " => The ", ph.Strain_Model, "th model for strain is used");
    out("");
    Write_Strain_Model(ph.Strain_Model);
    // Among the strain models only 7 is reported with an axis. Its text names the direction
    // [S1,S2,S3], and this line gives the numbers.
    if (ph.Strain_Model == 7) axis_line(" => Microstrain axis: ", ph.Strain_Axis);
  }
  shift_block(phase, pattern);
}

namespace {

// Indexed by the magnitude of the strain model less one, so 2 and -2 both give 2/m and 14 gives
// m3m. The order of the entries is therefore fixed, and the length of 14 is the bound tested
// before the lookup.
constexpr const char* Laue_Names[14] = {" -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
                                        " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};

// One printed row of the S_HKL report: its labels and the number of slots beneath them.
struct Strain_Group {
  const char* header;
  // Also the step to the next row's first slot, so a wrong count would shift the values of all
  // rows after it.
  int n;
};

// The S_hkl groups of the code-word report by Strain-Model.
std::vector<Strain_Group> strain_groups(int model) {
  // The sign matters here though it does not for the class name: 2 and -2 both use nine slots in
  // rows of five and four, but the labels of their second rows differ.
  switch (model) {
    case 1:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5},
              {"    S_022         S_211         S_121         S_112         S_301", 5},
              {"    S_301         S_130         S_103         S_013         S_031", 5}};
    case 2:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5},
              {"        S_022         S_121         S_301         S_103", 4}};
    case -2:
      return {{"        S_400         S_040         S_004         S_220         S_202", 5},
              {"        S_022         S_112         S_310         S_130", 4}};
    case 3: return {{"       S_400        S_040        S_004        S_220        S_202        S_022", 6}};
    case 4:
    case 5: return {{"        S_400         S_004         S_220         S_202", 4}};
    case 6:
    case 7: return {{"        S_400         S_004         S_112         S_211", 4}};
    case 13:
    case 14: return {{"        S_400         S_220", 2}};
    default:
      // Models 8 to 12 share three coefficients. Any other number, such as -3, gives an empty
      // list, and the caller then prints its title without rows.
      if (model >= 8 && model <= 12) return {{"        S_400         S_004         S_112", 3}};
      return {};
  }
}

}  // namespace

// Several sections may appear for one phase, each under its own test. Str selects generalized
// strain when it is neither 0 nor 2 and generalized size from 2 up, so 1 gives strain, 2 gives
// size and 3 gives both.
void Write_Microstructure_Codewords(int phase, int pattern) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const int str = ph.Str, sm = ph.Strain_Model;
  if (sm > 8) {
    out(" => Additional strain parameters and codes: ");
    // Starts three slots on, just after the three that strain_groups assigns to models 9 to 12.
    // With Str 1 and model 10 this prints slots 3 to 7 from Strain_First, and the section below
    // prints 0 to 2.
    slot_lines(pp, RD::slot::Strain_First + 3, 5, "(g14.5)", "(g14.5)");
  }
  if (str != 0 && str != 2) {
    out("");
    out("");
    // Without a strain model there are no S_HKL names to show, so ten slots are listed without
    // labels in two rows of five.
    if (sm == 0) {
      out({" => Generalized Strain parameters and codes", "", ""});
      slot_lines(pp, RD::slot::Strain_First, 5, "(g14.6)", "(f14.6)");
      slot_lines(pp, RD::slot::Strain_First + 5, 5, "(g14.6)", "(f14.6)");
    } else if (std::abs(sm) <= 14) {
      // The bound of 14 in the test above keeps this lookup inside Laue_Names, and model 0 has
      // been dealt with already, so the index runs from 0 to 13.
      out(std::string(" => Generalized S_HKL Strain parameters and codes for Laue Class ")
              .append(Laue_Names[std::abs(sm) - 1]));
      int at = RD::slot::Strain_First;
      // Model 3 puts six coefficients in one row, with labels 13 columns apart; the other rows are
      // spaced by 14. The edit has to follow the heading, and six fields of 13 make a line of 78
      // characters.
      const std::string_view edit = sm == 3 ? "(f13.6)" : "(f14.6)";
      for (const Strain_Group& g : strain_groups(sm)) {
        out(g.header);
        slot_lines(pp, at, g.n, edit, edit);
        // Rows take consecutive slots. For model 2 the first covers Strain_First to Strain_First +
        // 4 and the second begins at Strain_First + 5.
        at += g.n;
      }
    }
  }
  if (str >= 2) {
    out({"", "", " => Generalized Size parameters and codes", "", ""});
    // Uses the same slots from Size_First as the size models of size_block, which
    // Report_Microstructure_Models leaves out once Str is above 1.
    slot_lines(pp, RD::slot::Size_First, 6, "(g14.6)", "(f14.6)");
  }
  // This pair does not depend on Str; it needs a strain model and an Npr of at least 7.
  if (sm != 0 && pp.Npr >= 7) {
    out(" =>  Lorentzian strain coeff.+ code ");
    vx::rt::write(Listing_Unit, "(2f14.6)", pp.Val(RD::slot::Lor_Strain), pp.Code(RD::slot::Lor_Strain));
  }
}

// Builds a small table of the three axes, marks those the phase's models use, and stops the run at
// the first used axis without a length. An axis that is not used may stay zero.
void Check_Microstructure_Axes(int phase) {
  namespace FE = Vardex_Front_End;
  const RD::Phase_Record& ph = RD::Phase(phase);
  // The needle and platelet, axial shift and microstrain-axis models divide by the length of their axis.
  struct Axis {
    bool used;
    // The fourth element of the axis vector, compared as a square so that no root is needed.
    float length2;
    // Holds an opening bracket that the message closes, giving for example "platelet or needle
    // axis (Size-Model -1) of phase 2 has no length".
    std::string name;
  };
  // The microstrain axis counts as used under the same test that makes the report print it, Str 0
  // with model 7. The size and shift axes are checked whatever Str is.
  const Axis axes[] = {
      {std::abs(ph.Size_Model) == 1, ph.Platelet(4), "platelet or needle axis (Size-Model " + std::to_string(ph.Size_Model)},
      {std::abs(ph.ModS) == 1, ph.Shift_Axis(4), "shift axis (ModS " + std::to_string(ph.ModS)},
      {ph.Str == 0 && ph.Strain_Model == 7, ph.Strain_Axis(4), "microstrain axis (Strain-Model 7"}};
  for (const Axis& a : axes)
    if (a.used && !(a.length2 > 0.0f)) {
      // The test above is written as not greater than zero, so a length that is not a number is
      // refused along with zero and negative ones.
      FE::Fatal_Stop(" => The " + a.name + ") of phase " + std::to_string(phase) + " has no length", 1);
      return;
    }
}

}  // namespace Vardex_Setup::detail
