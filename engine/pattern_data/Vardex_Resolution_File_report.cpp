/*
 * Lists on the listing file what the resolution file of one pattern gave, in a layout picked from
 * the pattern's Res, Uni and Npr. Write_Resolution_Report prints the common heading and then calls
 * the helper for a width table, a time-of-flight type or the energy calibration, or prints the
 * width parameters itself. It works from the store's entry, so the pattern's file must have been
 * read before. It is not purely a listing: for type 5 it also zeroes coefficients in the store
 * that a table replaces, so work that relies on this has to come after it.
 */
#include <string>

#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File_internal.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"


namespace Vardex_Resolution_File {

namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data;

namespace {

using Vardex_Constants::Listing_Unit;

// Formats are Fortran-style edit descriptors, so the items must match them in number and type:
// "(4f14.5)" takes four reals of 14 characters with 5 decimals.
template <typename... Items>
void out(std::string_view fmt, const Items&... items) {
  vx::rt::write(Listing_Unit, fmt, items...);
}

// The row count comes from the entry, so an entry without rows yields just the heading. Type 8
// adds the two asymmetry columns that its reader stores beside the widths.
void table_rows(const Resolution_Entry& e, bool type8) {
  if (type8) {
    out("(/,a,/)", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)");
    for (int r = 1; r <= e.Table_Rows; ++r)
      out("(f12.4,'  ',4('  ',f12.6))", e.Table(r, col::Position), e.Table(r, col::Gauss), e.Table(r, col::Lorentz),
          e.Table(r, col::S_L), e.Table(r, col::D_L));
  } else {
    out("(/,a,/)", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW");
    for (int r = 1; r <= e.Table_Rows; ++r)
      out("(f12.4,'    ',f12.6,'   ',f12.6)", e.Table(r, col::Position), e.Table(r, col::Gauss),
          e.Table(r, col::Lorentz));
  }
  out("(a)", " ");
}

// Prints the analytic coefficients first and zeroes them afterwards, so the listing shows what the
// file gave. With a sigma/gamma table and Sig1_i read as 25, the listing says 25 and the store
// holds 0 from then on; a second report of the same entry would show 0.
void tof_type5(Resolution_Entry& e, int npr) {
  out("(/,a)", "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
  out("(4f14.5)", e.Dtt1_i, e.Dtt2_i, e.TwoThetaBank, e.Zero_i);
  out("(/,a)", "        Sig2_i        Sig1_i        Sig0_i");
  out("(3f14.5)", e.Sig2_i, e.Sig1_i, e.Sig0_i);
  out("(/,a)", "      Gamma2_i      Gamma1_i      Gamma0_i");
  out("(3f14.5)", e.Gamma2_i, e.Gamma1_i, e.Gamma0_i);
  // Leaves before the tables are looked at, so for profile 7 the coefficients are not zeroed and
  // no table is listed.
  if (npr == 7) return;
  if (npr == 13) out("(/,a)", "      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
  const int rows = e.Table_Rows;
  // The case of both tables has to be tested first; either of the single tests below would also be
  // true and would zero only half of the coefficients.
  if (e.AlfBet_Table && e.SigGam_Table) {
    e.Sig2_i = e.Sig1_i = e.Sig0_i = e.Gamma2_i = e.Gamma1_i = e.Gamma0_i = 0.0f;
    e.Alpha0_i = e.Beta0_i = e.Alpha1_i = e.Beta1_i = 0.0f;
    out("(/,a)", "      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:");
    out("(a)", "          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)");
    for (int r = 1; r <= rows; ++r)
      out("(f19.5,5('  ',f14.6))", e.Table(r, col::Position), e.Table(r, col::Gauss), e.Table(r, col::Lorentz),
          e.Table(r, col::Alpha), e.Table(r, col::Beta), e.Table(r, col::Shift));
    out("(a)", " ");
    out("(a)", "  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ");
    out("(a)", "  The calculation of the instrumental parameters are done by interpolating the above  values for each "
               "reflection");
  } else if (e.AlfBet_Table) {
    // Only alpha and beta are replaced here. The sigma and gamma coefficients stay in force, since
    // no table covers them.
    e.Alpha0_i = e.Beta0_i = e.Alpha1_i = e.Beta1_i = 0.0f;
    out("(/,a)", "      Variation of alpha and beta decay parameters with d-spacing:");
    out("(a)", "          d-spacing          Alpha            Beta");
    for (int r = 1; r <= rows; ++r)
      out("(f19.5,2('  ',f14.6))", e.Table(r, col::Position), e.Table(r, col::Alpha), e.Table(r, col::Beta));
    out("(a)", " ");
    out("(a)", "  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ");
    out("(a)", "  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for "
               "each reflection");
  } else if (e.SigGam_Table) {
    // The mirror case: sigma and gamma come from the table, and the alpha and beta coefficients
    // keep their values.
    e.Sig2_i = e.Sig1_i = e.Sig0_i = e.Gamma2_i = e.Gamma1_i = e.Gamma0_i = 0.0f;
    out("(/,a)", "      Variation of Sigma and Gamma FWHM parameters with d-spacing:");
    out("(a)", "          d-spacing          Sigma            Gamma");
    for (int r = 1; r <= rows; ++r)
      out("(f19.5,2('  ',f14.6))", e.Table(r, col::Position), e.Table(r, col::Gauss), e.Table(r, col::Lorentz));
    out("(a)", " ");
    out("(a)", "  The instrumental coefficients: sig_i and gamma_i have been put to zero! ");
    out("(a)", "  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for "
               "each reflection");
  } else {
    out("(/,a)", "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
    out("(4f14.5,/)", e.Alpha0_i, e.Beta0_i, e.Alpha1_i, e.Beta1_i);
  }
}

// Takes the entry as const: unlike type 5, nothing is zeroed for this type, whichever tables the
// file held. The coefficients with a t in their name come from the D2TOT, ZD2TOT and ALFBT lines.
void tof_type6(const Resolution_Entry& e) {
  out("(/,a)", "        Dtt1_i  TwoThetaBank");
  out("(2f14.5)", e.Dtt1_i, e.TwoThetaBank);
  out("(/,a)", "       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
  out("(4f14.5)", e.Dtt1t_i, e.Dtt2t_i, e.xcross_i, e.wcross_i);
  out("(/,a)", "        Sig2_i        Sig1_i        Sig0_i");
  out("(3f14.5)", e.Sig2_i, e.Sig1_i, e.Sig0_i);
  out("(/,a)", "      Gamma2_i      Gamma1_i      Gamma0_i");
  out("(3f14.5)", e.Gamma2_i, e.Gamma1_i, e.Gamma0_i);
  out("(/,a)", "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
  out("(4f14.5,/)", e.Alpha0_i, e.Beta0_i, e.Alpha1_i, e.Beta1_i);
  out("(/,a)", "     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
  out("(4f14.5,/)", e.Alpha0t_i, e.Beta0t_i, e.Alpha1t_i, e.Beta1t_i);
}

// In energy mode the fields Dtt1_i and Dtt2_i hold the linear and quadratic terms of the
// calibration, as an S2ENRG line gives them. For "S2ENRG 2 0.5 1" the energy at S = 2 is 1 + 2 * 2
// + 0.5 * 4 = 7.
void energy_calibration(const Resolution_Entry& e, bool table) {
  out("(a)", " => The resolution function is for Energy Dispersive mode");
  if (table) {
    out("(a,f10.5)", " =>    Zero-inst: ", e.Zero_i, " |");
    out("(a,f10.5)", " =>    StE1-inst: ", e.Dtt1_i, "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2");
    out("(a,f10.5)", " =>    StE2-inst: ", e.Dtt2_i, " |");
  } else {
    out("(a,f10.5,a)", " =>    Zero-inst: ", e.Zero_i, " |");
    out("(a,f10.5,a)", " =>    StE1-inst: ", e.Dtt1_i, "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
    out("(a,f10.5,a)", " =>    StE2-inst: ", e.Dtt2_i, " |");
  }
}

}  // namespace

void Write_Resolution_Report(int n) {
  // An invalid number is passed over silently here, whereas the reader reports it as an error.
  if (n < 1 || n > Max_Resolution_Patterns) return;
  // Taken without const because tof_type5 writes to it.
  Resolution_Entry& e = Resolution_Access::Tables.Entry(n);
  const RD::Pattern_Record& p = RD::Pattern(n);
  // The list of file names has its own limit, so a pattern beyond it is reported with an empty
  // name instead of being looked up.
  const std::string name = n <= FE::NPATT_FILES ? FE::Resolution_File_Name(n).trimmed() : std::string();
  out("(a,a)", " => Instrumental Resolution read from file: ", name);
  // The title belongs to the file opened last, not to pattern n. The report therefore has to be
  // written before a different resolution file is opened.
  out("(a,a,/)", " => Title of data: ", Resolution_Title.trimmed());
  out("(2(a,i4))", " => The resolution function is IRESOL:", p.Res, " for profile function #", p.Npr);
  out("(a)", "    Input resolution parameters:");

  // Comes before the tests on Uni because a table can go with more than one unit; for energy the
  // calibration is put ahead of the rows.
  if (p.Res == 4 || p.Res == 8) {
    if (p.Uni == 2) energy_calibration(e, true);
    table_rows(e, p.Res == 8);
    return;
  }
  if (p.Uni == 1) {
    if (p.Res == 5) tof_type5(e, p.Npr);
    else if (p.Res == 6) tof_type6(e);
    // Printed only if a TOFRG line was read for this pattern; without one, Tof_Min and Tof_Max say
    // nothing about it.
    if (e.Range_Given)
      out("(/,a,f12.2,a,f12.2,a)", "  => Time of flight limited to the range: [", e.Tof_Min, " , ", e.Tof_Max,
          "] microseconds");
    return;
  }
  // Does not return: the calibration and the meaning of the parameters are printed first, and the
  // widths follow below as for the other units.
  if (p.Uni == 2) {
    energy_calibration(e, false);
    out("(a)", "    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
    out("(a)", "    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
    if (p.Npr == 7) out("(a)", "    Strains affect U and Sizes affect W in energy space");
  }
  // The first index is the parameter, the second the wavelength. If the file gave one line of
  // widths, both printed lines are equal.
  const auto& w = e.Instrument_UVWXYZ;
  // For type -1 the fourth value is Eta and the sixth is unused, so five values per wavelength are
  // printed under a heading of their own.
  if (p.Res == -1) {
    out("(/,a)", "   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
    out("(5f11.5,/,5f11.5,/)", w(1, 1), w(2, 1), w(3, 1), w(4, 1), w(5, 1), w(1, 2), w(2, 2), w(3, 2), w(4, 2),
        w(5, 2));
  } else {
    out("(/,a)", "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
    out("(6f11.5,/,6f11.5,/)", w(1, 1), w(2, 1), w(3, 1), w(4, 1), w(5, 1), w(6, 1), w(1, 2), w(2, 2), w(3, 2),
        w(4, 2), w(5, 2), w(6, 2));
  }
}

}  // namespace Vardex_Resolution_File
