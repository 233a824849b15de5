// Control-file writer: the phase-by-pattern sections (scale, widths, cell, orientation, asymmetry and shape lines).
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"

namespace Vardex_Control_Writer::detail {

namespace {

namespace RZ = Vardex_Resolution_File;

// Values of the slots followed by their codes, for a format whose slash puts the codes on the next line.
std::vector<float> values_then_codes(const RD::Phase_Pattern_Record& pp, std::initializer_list<int> slots) {
  // The result is one flat list that fills both rows of a format such as (5F11.6,/,5F11.2): five
  // slots give ten numbers, the first five going before the slash and the rest after it. The
  // number of slots must match the repeat count on each side, or codes slide into the row of
  // values.
  std::vector<float> v;
  for (int s : slots) v.push_back(pp.Val(s));
  for (int s : slots) v.push_back(pp.Code(s));
  return v;
}

// Writes the scale and width lines that open a profile section. Uni selects the layout twice:
// first for the scale row, then for the widths, where the Uni 1 form is the part after the early
// return.
void write_profile_head(Writer_State& w, int ph, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  w.out.put("(A,I3)", "!-------> Profile Parameters for Pattern #", n);

  // Str1 to Str3 are shown for Str 0 or 3, and for Str 1 while Strain_Model is 0. Otherwise, as
  // with Str 1 and Strain_Model 2, three zeros with zero codes are written so that the columns
  // keep their places.
  const bool strain_slots = phase.Str == 0 || phase.Str == 3 || (phase.Str == 1 && phase.Strain_Model == 0);
  float str[3] = {0.0f, 0.0f, 0.0f};
  float str_code[3] = {0.0f, 0.0f, 0.0f};
  if (strain_slots)
    for (int i = 0; i < 3; ++i) {
      str[i] = pp.Val(RD::slot::Str1 + i);
      str_code[i] = pp.Code(RD::slot::Str1 + i);
    }
  if (pat.Uni != 1) {
    w.out.put("(A,A)", "!  Scale        Shape1      Bov      Str1", "      Str2      Str3   Strain-Model");
    // Strain_Model ends the first row and has no code, so seven items before the slash face six
    // after it.
    w.out.put("(G12.5,5F10.5,I8,/,F12.5,5F10.3)", pp.Val(RD::slot::Scale), pp.Val(RD::slot::Shape1),
              pp.Val(RD::slot::Bov), str[0], str[1], str[2], phase.Strain_Model, pp.Code(RD::slot::Scale),
              pp.Code(RD::slot::Shape1), pp.Code(RD::slot::Bov), str_code[0], str_code[1], str_code[2]);
  } else {
    // The slots are the same as in the other layout; Shape1 merely stands under the Extinc heading
    // here.
    w.out.put("(A,A)", "!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model");
    w.out.put("(G12.5,5F9.4,I8,/,F12.5,5F9.2)", pp.Val(RD::slot::Scale), pp.Val(RD::slot::Shape1),
              pp.Val(RD::slot::Bov), str[0], str[1], str[2], phase.Strain_Model, pp.Code(RD::slot::Scale),
              pp.Code(RD::slot::Shape1), pp.Code(RD::slot::Bov), str_code[0], str_code[1], str_code[2]);
  }

  // The selective size models keep their conditions from slot 51 on.
  const bool lorsiz_slot = phase.Size_Model < 15 && !(phase.Size_Model >= -9 && phase.Size_Model <= -2);
  // Size models such as 1, 0, -1 or -10 show the LorSiz slot. From -9 to -2, and from 15 up, the
  // column is written as 0 with code 0, whatever the slot holds.
  const float lorsiz = lorsiz_slot ? pp.Val(RD::slot::LorSiz) : 0.0f;
  const float lorsiz_code = lorsiz_slot ? pp.Code(RD::slot::LorSiz) : 0.0f;
  if (pat.Uni != 1) {
    if (pp.Npr != 11)
      w.out.put("(A,A)", "!       U         V          W           X   ", "       Y        GauSiz   LorSiz Size-Model");
    else
      w.out.put("(A,A)", "!       Ul        Vl         Wl          Xl  ", "       Y        GauSiz    LorSiz Size-Model");
    w.out.put("(7F11.6,I5,/,7F11.3)", pp.Val(RD::slot::U), pp.Val(RD::slot::V), pp.Val(RD::slot::W),
              pp.Val(RD::slot::X), pp.Val(RD::slot::Y), pp.Val(RD::slot::GauSiz), lorsiz, phase.Size_Model,
              pp.Code(RD::slot::U), pp.Code(RD::slot::V), pp.Code(RD::slot::W), pp.Code(RD::slot::X),
              pp.Code(RD::slot::Y), pp.Code(RD::slot::GauSiz), lorsiz_code);
    // Npr 11 has a second set of widths in a row of its own, which is why the headings of the
    // first set change to Ul, Vl, Wl and Xl above.
    if (pp.Npr == 11) {
      w.out.line("!       Ur        Vr         Wr        Etar0       Xr   ");
      w.out.put("(5F11.6,/,5F11.2)",
                values_then_codes(pp, {RD::slot::Ur, RD::slot::Vr, RD::slot::Wr, RD::slot::Etar0, RD::slot::Xr}));
    }
  }
  if (pat.Uni != 1) return;
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(n);
  using namespace RD::slot;
  w.out.put("(A,A)", "!     Sig-2      Sig-1      Sig-0        Xt  ", "       Yt         Z1      Z0      Size-Model");
  // The line starting with "!" shows instrumental part plus shift, while the row below it carries
  // the shift alone. With Sig2_i 5 and U 0.2 the first shows 5.200 and the second 0.200. When the
  // values come from a table there is no single sum to show, so a notice takes its place.
  if (pat.Res != 0) {
    if (e.SigGam_Table)
      w.out.line("!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)");
    else
      w.out.put("(A,F10.3,2F11.3,A)", "!", e.Sig2_i + pp.Val(U), e.Sig1_i + pp.Val(V), e.Sig0_i + pp.Val(W),
                " <- Instr. par. + shifts. Only shifts are refined");
  }
  w.out.put("(7F11.3,I4,/,7F11.2)", pp.Val(U), pp.Val(V), pp.Val(W), pp.Val(X), pp.Val(Y), pp.Val(GauSiz), lorsiz,
            phase.Size_Model, pp.Code(U), pp.Code(V), pp.Code(W), pp.Code(X), pp.Code(Y), pp.Code(GauSiz),
            lorsiz_code);
  w.out.put("(A,A)", "!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  ");
  if (pat.Res != 0) {
    if (e.SigGam_Table)
      w.out.line("!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)");
    else
      w.out.put("(A,F9.3,2F10.3,A)", "!", e.Gamma2_i + pp.Val(Ur), e.Gamma1_i + pp.Val(Vr), e.Gamma0_i + pp.Val(Wr),
                " <- Instr. par. + shifts. Only shifts are refined");
  }
  // The slots used as Ur, Vr, Wr, Etar0 and Xr for Npr 11 stand here under Gam-2, Gam-1, Gam-0,
  // LStr and LSiz.
  w.out.put("(5F10.3,/,5F10.2)", values_then_codes(pp, {Ur, Vr, Wr, Etar0, Xr}));
}

void write_cell_lines(Writer_State& w, int ph, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  w.out.put("(A,A)", "!     a          b         c        alpha", "      beta       gamma      #Cell Info");
  std::vector<float> cell, codes;
  for (int k = 1; k <= 6; ++k) {
    cell.push_back(pp.Cell(k));
    codes.push_back(pp.Code(RD::slot::Cell(k)));
  }
  // Values and codes stay in two lists, unlike in values_then_codes, because the Cell_Info text
  // has to come between them at the end of the first row.
  w.out.put("(6F11.6,3X,A,/,6F11.5)", cell, trim(phase.Cell_Info.view()), codes);
}

// The decay coefficients of a time-of-flight phase, and the thermal ones of the crossover profile.
void write_decay_lines(Writer_State& w, int ph, int n) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(n);
  using namespace RD::slot;
  // Npr 13 changes the last heading to Kappa, but the number under it still comes from Asy4.
  w.out.line(pp.Npr != 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       beta1"
                          : "!      Pref1      Pref2        alph0       beta0       alph1       Kappa");
  if (pat.Res != 0) {
    if (e.AlfBet_Table)
      w.out.line("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
    else
      w.out.put("(A,4F12.6,A)", "!  Instr. par. + shifts:", e.Alpha0_i + pp.Val(Asy1), e.Beta0_i + pp.Val(Asy2),
                e.Alpha1_i + pp.Val(Asy3), e.Beta1_i + pp.Val(Asy4), " <- Only shifts are refined");
  }
  w.out.put("(6F12.6,/,6F12.2)", values_then_codes(pp, {Pref1, Pref2, Asy1, Asy2, Asy3, Asy4}));
  // The second set, alph0t to beta1t, belongs to Npr 10; for other profiles the section goes on
  // right after the first set.
  if (pp.Npr != 10) return;
  w.out.line("!     alph0t      beta0t      alph1t      beta1t");
  if (pat.Res != 0)
    w.out.put("(A,4F12.6,A)", "!  Instr. par. + shifts:", e.Alpha0t_i + pp.Val(Alph0t), e.Beta0t_i + pp.Val(Beta0t),
              e.Alpha1t_i + pp.Val(Alph1t), e.Beta1t_i + pp.Val(Beta1t), " <- Only shifts are refined");
  w.out.put("(4F12.6,/,4F12.2)", values_then_codes(pp, {Alph0t, Beta0t, Alph1t, Beta1t}));
}

void write_profile_cell_block(Writer_State& w, int ph, int n) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  write_cell_lines(w, ph, n);
  if (pat.Uni != 1) {
    // Npr 7 puts S_L and D_L at the end of this row, making eight slots and sixteen numbers.
    // write_common_lines passes over Npr 7, so the two slots are not written a second time there.
    if (pp.Npr != 7) {
      w.out.line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
      w.out.put("(6F9.5,/,6F9.2)", values_then_codes(pp, {RD::slot::Pref1, RD::slot::Pref2, RD::slot::Asy1,
                                                          RD::slot::Asy2, RD::slot::Asy3, RD::slot::Asy4}));
    } else {
      w.out.line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
      w.out.put("(8F9.5,/,8F9.2)",
                values_then_codes(pp, {RD::slot::Pref1, RD::slot::Pref2, RD::slot::Asy1, RD::slot::Asy2, RD::slot::Asy3,
                                       RD::slot::Asy4, RD::slot::S_L, RD::slot::D_L}));
    }
  }
  if (pat.Uni == 1) write_decay_lines(w, ph, n);

  // Both rows use the same format, so the codes get six decimals here rather than two.
  if (pp.Ph_Shift != 0) {
    w.out.line("!      Zero_ph      SyCos_ph      SySin_ph ");
    w.out.put("(3F14.6)", pp.Val(RD::slot::Zero_Ph), pp.Val(RD::slot::SyCos_Ph), pp.Val(RD::slot::SySin_Ph));
    w.out.put("(3F14.6)", pp.Code(RD::slot::Zero_Ph), pp.Code(RD::slot::SyCos_Ph), pp.Code(RD::slot::SySin_Ph));
  }

  // Nor 0 and 1 write nothing here. Nor 2 gives the number of axes, and Nor 3 adds the integration
  // steps to it.
  if (pat.Nor >= 2) {
    if (pat.Nor == 2) {
      w.out.line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
      w.out.put("(I6)", pp.naxes);
    } else if (pat.Nor == 3) {
      w.out.line("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
      w.out.put("(2I6)", pp.naxes, pp.N_Int_steps);
    }
    w.out.line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    // The clamp keeps the axis index within 1 to N_PRO, and a count of 0 or less gives no rows.
    // Each axis takes one row, with every code right beside its value instead of on a row below.
    for (int i = 1; i <= std::clamp(pp.naxes, 0, RD::N_PRO); ++i)
      w.out.put("(3F6.2,2(F12.4,F9.3))", pp.Pref(1, i), pp.Pref(2, i), pp.Pref(3, i), pp.Val(RD::slot::PO_MDol(i)),
                pp.Code(RD::slot::PO_MDol(i)), pp.Val(RD::slot::PO_Frac(i)), pp.Code(RD::slot::PO_Frac(i)));
  }
}

// Writes the lines that both forms of the section share, so it must not depend on which head and
// cell block came before it.
void write_common_lines(Writer_State& w, int ph, int n) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  if (pat.Negative_Ratio != 0) {
    w.out.line("!Additional U,V,W parameters for Lambda2");
    w.out.put("(3F11.6,A,/,3F11.6)", pp.Val(RD::slot::U2), pp.Val(RD::slot::V2), pp.Val(RD::slot::W2),
              "   <--  U2,V2,W2 for lambda(2) ", pp.Code(RD::slot::U2), pp.Code(RD::slot::V2), pp.Code(RD::slot::W2));
  }
  // Npr 4 and Npr 8 or more get this row; 5, 6 and 7 do not.
  if (pp.Npr == 4 || pp.Npr >= 8) {
    std::string layout;
    // Job -1 changes the heading and the trailing label, not the data: S_L and D_L are written
    // either way, so the same two slots serve as shape, asymmetry or absorption parameters.
    if (pat.Job != -1) {
      w.out.line(pp.Npr != 12 ? "!Additional shape parameters" : "!Additional asymmetry parameters (S_L, D_L)");
      layout = "(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')";
    } else {
      w.out.line("!Absorption correction parameters");
      layout = "(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')";
    }
    w.out.put(layout, pp.Val(RD::slot::S_L), pp.Code(RD::slot::S_L), pp.Val(RD::slot::D_L), pp.Code(RD::slot::D_L));
  }
}

}  // namespace

// Writes everything for phase ph in pattern n, in the order the lines have in the file. Each
// helper appends to the same w.out, so moving a call moves its lines.
void Write_Phase_Pattern_Section(Writer_State& w, int ph, int n) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  // The integrated-intensity form (Irf 4 or -4, or Cry 4): scale factors or domain fractions, extinction, cell
  // and x-Lambda/2 in place of the profile lines.
  if (std::abs(pp.Irf) == 4 || RD::Run.Cry == 4) {
    // The head writes the pattern title, scales and extinction, and the cell block must follow it,
    // just as in the profile form.
    Write_Sxtal_Head(w, ph, n);
    Write_Sxtal_Cell_Block(w, ph, n);
  } else {
    write_profile_head(w, ph, n);
    write_profile_cell_block(w, ph, n);
  }
  write_common_lines(w, ph, n);
  Write_Microstructure_Lines(w, ph, n);
  Write_Tls_Lines(w, ph, n);
  Write_Special_Reflection_Lines(w, ph, n);
}

}  // namespace Vardex_Control_Writer::detail
