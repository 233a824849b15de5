#include "update/Vardex_Pattern_Globals.hpp"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "cycle/Vardex_Reliability_Factors.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace D = Vardex_Dimensions;

struct Vardex_Pattern_Globals::Pattern_Globals_Access {
  static constexpr Pattern_Globals_Variables& Values = Pattern_Globals_Store::Values;
};
namespace {
auto& V = Vardex_Pattern_Globals::Pattern_Globals_Access::Values;
}

namespace Vardex_Pattern_Globals {

void Reset_Pattern_Globals_Variables() { V = Pattern_Globals_Variables{}; }

namespace {

namespace RD = Vardex_Run_Data::Update_Writes;
namespace PU = Vardex_Parameter_Update;
namespace FE = Vardex_Front_End;
namespace RZ = Vardex_Resolution_File;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Rpa_Unit;

bool has_microabsorption(const RD::Pattern_Record& g) { return g.More == 1 || g.More == 3; }

// Value, shift and sigma of a slot, in the order the rows of the listing give them.
struct Row {
  float value, shift, sigma;
};
Row row(const RD::Pattern_Record& g, int s) { return {g.Glb(s), V.Global_Shift(s), V.Global_Sigma(s)}; }

void write_full(int unit, std::string_view format, std::string_view text, const Row& r) {
  vx::rt::write(unit, format, text, r.value, r.shift, r.sigma);
}
void write_short(int unit, std::string_view format, std::string_view text, const Row& r) {
  vx::rt::write(unit, format, text, r.value, r.sigma);
}

// Rows of the slots from `first` on, one per text, every number under `edit`: value, shift and sigma in the
// listing, value and sigma in the summary. `gap_out` and `gap_sum` open the rows with an empty line in that file.
void write_rows(const RD::Pattern_Record& g, int first, std::initializer_list<const char*> texts,
                std::string_view edit, bool listing, bool summary, bool gap_out, bool gap_sum) {
  auto format = [edit](bool gap, const char* count) {
    return std::string(gap ? "(/,a," : "(a,") + count + std::string(edit) + ")";
  };
  const int n = static_cast<int>(texts.size());
  if (listing)
    for (int k = 0; k < n; ++k) write_full(Listing_Unit, format(gap_out && k == 0, "3"), texts.begin()[k], row(g, first + k));
  if (summary)
    for (int k = 0; k < n; ++k) write_short(Summary_Unit, format(gap_sum && k == 0, "2"), texts.begin()[k], row(g, first + k));
}

void write_conversion_constants(const RD::Pattern_Record& g, int p, bool listing, bool summary) {
  if (g.Uni == 1) {
    write_rows(g, 2,
               {" => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):"},
               "f10.2", listing, summary, true, true);
    if (g.Npr == 10)
      write_rows(g, 4,
                 {" => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
                  " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
                  " => T.O.F.- Width of cross-over in  dsp :"},
                 "f10.4", listing, summary, false, false);
  } else if (g.Uni == 2) {
    write_rows(g, 2,
               {" => Energy-StE1 (       Eo=StE1*s       ):", " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):"},
               "f12.5", listing, summary, true, true);
  } else {
    const bool cos2 = RD::is_true(Vardex_Profile_Calculation::Disp_Form_Flag(p));
    const char* cos_text = cos2 ? " => Cos(2theta)-shift parameter : " : " => Cos( theta)-shift parameter : ";
    // In the summary these two rows follow the lines before them without an empty line.
    write_rows(g, 2, {cos_text, " => Sin(2theta)-shift parameter : "}, "f8.4", listing, summary, true, false);
  }
}

// Everything of a powder pattern between its header and its reliability factors.
void write_powder_globals(const RD::Pattern_Record& g, int p, bool listing, bool summary) {
  const bool lambda_refined = g.Glb_Num(RD::glb::Lambda) != 0;
  const bool ratio_refined = g.Glb_Num(RD::glb::Ratio) != 0;
  const bool micro = has_microabsorption(g);
  const Row a = row(g, RD::glb::P0), b = row(g, RD::glb::Cp), c = row(g, RD::glb::Tau);  // the microabsorption rows
  if (listing) {
    write_full(Listing_Unit, "(/,a,3f10.4)", " => Zero-point: ", row(g, RD::glb::Zero));
    if (lambda_refined) write_full(Listing_Unit, "(a,3f10.6)", " => Refined wavelength: ", row(g, RD::glb::Lambda));
    if (ratio_refined) write_full(Listing_Unit, "(a,3f10.6)", " => Refined ratio(Lamba2/Lambda1): ", row(g, RD::glb::Ratio));
  }
  if (micro) {
    // The corrections are reported in every cycle, listed or not: they change the job's multipliers.
    if (P0_Returned)
      vx::rt::write(Listing_Unit, "(/,a,/,a)", " ----> Warning! Microabsorption parameter P0 >1 !",
                    "       Program is fixing P0 to previous value (s.d. unreliable)");
    if (Negative_Returned)
      vx::rt::write(Listing_Unit, "(/,a,/,a)", " ----> Warning! Some microabsorption parameter is negative!",
                    "    Program is fixing such parameters to previous values (s.d. unreliables)");
    if (listing) {
      vx::rt::write(Listing_Unit, "(/,a,/,3(1x,3f12.5,/))", " => Microabsorption parameters ==> ", a.value, a.shift, a.sigma,
                    b.value, b.shift, b.sigma, c.value, c.shift, c.sigma);
    }
  }
  V.P0_Returned = false;
  V.Negative_Returned = false;

  if (summary) {
    write_short(Summary_Unit, "(/,a,2f10.4)", " => Zero-point: ", row(g, RD::glb::Zero));
    if (lambda_refined) write_short(Summary_Unit, "(a,2f10.6)", " => Refined wavelength: ", row(g, RD::glb::Lambda));
    if (ratio_refined) write_short(Summary_Unit, "(a,2f10.6)", " => Refined ratio(Lamba2/Lambda1): ", row(g, RD::glb::Ratio));
    if (micro) {
      vx::rt::write(Summary_Unit, "(/,a,/,3(29x,2f12.5,/))", " => Microabsorption parameters ==> ", a.value, a.sigma, b.value,
                    b.sigma, c.value, c.sigma);
    }
    if (RD::Run.Rpa > 0) {
      write_short(Rpa_Unit, "(a,2f10.5)", "ZERO ", row(g, RD::glb::Zero));
      if (lambda_refined) write_short(Rpa_Unit, "(a,2f10.5)", "LAMB ", row(g, RD::glb::Lambda));
      if (micro) {
        vx::rt::write(Rpa_Unit, "(a,6f10.5)", "MICR ", a.value, a.sigma, b.value, b.sigma, c.value, c.sigma);
      }
    }
  }

  Limit_Transforming_Coefficients(p);
  Write_Background_Report(p, listing, summary);

  write_conversion_constants(g, p, listing, summary);
}

}  // namespace

void Limit_Transforming_Coefficients(int p) {
  RD::Pattern_Record& g = RD::Pattern(p);
  if (g.Nba != 1 || g.Nba_Sign == -1) return;
  // The sigma a limited coefficient shows: it says the value was set, not refined.
  constexpr float Limited_Sigma = 0.9999f;
  for (const auto& [slot, limit] :
       {std::pair{RD::glb::Back_X_Scale, 0.1f}, std::pair{RD::glb::Back_X_Shift, 3.0f}}) {
    if (g.Glb_Num(slot) == 0 || !(std::fabs(g.Glb(slot)) > limit)) continue;
    g.Glb(slot) = 0.0f;
    V.Global_Sigma(slot) = Limited_Sigma;
  }
}

void Copy_Wavelengths(int p) {
  if (p < 1 || p > D::NPATT) return;
  RD::Pattern_Record& g = RD::Pattern(p);
  RD::Take_Refined_Wavelengths(g, g.Glb_Num(RD::glb::Lambda) != 0 && g.Glb(RD::glb::Lambda) > 0.0f,
                               g.Glb_Num(RD::glb::Ratio) != 0 && g.Glb(RD::glb::Ratio) > 0.0f);
}

void Check_Microabsorption(int p) {
  V.P0_Returned = false;
  V.Negative_Returned = false;
  if (p < 1 || p > D::NPATT) return;
  RD::Pattern_Record& g = RD::Pattern(p);
  if (!has_microabsorption(g)) return;
  if (g.Glb(RD::glb::P0) > 1.0f) {
    g.Glb(RD::glb::P0) -= V.Global_Shift(RD::glb::P0);
    g.Glb_Code(RD::glb::P0) *= 0.5f;
    FE::Write_Line(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
    V.P0_Returned = true;
  }
  // One parameter per cycle: the others are corrected in a later cycle if they are still negative.
  int slot = 0;
  if (g.Glb(RD::glb::P0) < 0.0f) {
    slot = RD::glb::P0;
  } else if (g.Glb(RD::glb::Cp) < 0.0f) {
    slot = RD::glb::Cp;
  } else if (g.Glb(RD::glb::Tau) < 0.0f) {
    slot = RD::glb::Tau;
  }
  if (slot != 0) {
    // A P0 already returned above holds its value from before the shift: taking the shift off twice would give
    // a value it never had.
    if (!(slot == RD::glb::P0 && P0_Returned)) g.Glb(slot) -= V.Global_Shift(slot);
    g.Glb_Code(slot) *= 0.5f;
    FE::Write_Line(" Warning! Some microabsorption parameter < 0");
    FE::Write_Line(" Program is fixing such parameters to previous values! ");
    V.Negative_Returned = true;
  }
}

void Update_Pattern_Globals(int p) {
  V.P0_Returned = false;
  V.Negative_Returned = false;
  if (p < 1 || p > D::NPATT) return;
  RD::Pattern_Record& g = RD::Pattern(p);
  for (int s = 1; s <= D::NGL; ++s) {
    if (g.Glb_Num(s) != 0) {
      PU::Apply_Common_Rule(g.Glb(s), g.Glb_Num(s), g.Glb_Code(s), RD::Run.R_gl, V.Global_Shift(s), V.Global_Sigma(s));
    } else {
      V.Global_Shift(s) = 0.0f;
      V.Global_Sigma(s) = 0.0f;
    }
  }
  if (g.Uni == 10) return;
  Copy_Wavelengths(p);
  Check_Microabsorption(p);
  // The bank's totals are the instrument's constants plus the refined shifts, as the reader formed them: a bank
  // with a resolution file keeps the file's terms from cycle to cycle.
  static const RZ::Resolution_Entry no_file{};
  const RZ::Resolution_Entry& irf =
      g.Res != 0 && p <= RZ::Max_Resolution_Patterns ? RZ::Resolution_Of(p) : no_file;
  if (g.Uni == 1 || g.Uni == 2) {
    g.Dtt1 = irf.Dtt1_i + g.Glb(RD::glb::Dtt1);
    g.Dtt2 = irf.Dtt2_i + g.Glb(RD::glb::Dtt2);
  }
  if (g.Uni == 1 && g.Npr == 10) {
    g.Dtt1t = irf.Dtt1t_i + g.Glb(RD::glb::Dtt1t);
    g.Dtt2t = irf.Dtt2t_i + g.Glb(RD::glb::Dtt2t);
  }
}

void Write_Pattern_Globals(int p, bool listing, bool summary, int cycle) {
  if (p < 1 || p > D::NPATT) return;
  const RD::Pattern_Record& g = RD::Pattern(p);
  if (listing) vx::rt::write(Listing_Unit, "(/,a,i3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p);
  if (summary) vx::rt::write(Summary_Unit, "(/,a,i3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p);
  if (g.Uni == 10) {
    Write_Laue_Globals(p, listing, summary);
  } else {
    write_powder_globals(g, p, listing, summary);
  }
  Vardex_Reliability_Factors::Write_Reliability_Factors(p, listing, summary, cycle, PU::Fit_Method_Text);
}

}  // namespace Vardex_Pattern_Globals
