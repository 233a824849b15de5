#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <string>
#include <string_view>

#include "codes/Vardex_Refinement_Codes.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace RZ = Vardex_Resolution_File;

namespace {
auto& V = Vardex_Control_Reader::Control_Reader_Access::Values;
}

namespace Vardex_Control_Reader {

void Reset_Control_Reader_Variables() { V = Control_Reader_Variables{}; }

void Forbid_Echo() { V.Echo_Allowed = false; }

using vx::rt::Text;

using namespace detail;

namespace {

// Wdt as its messages show it.
std::string wdt_text(float wdt) { return vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(g12.4)", wdt))); }

// Wdt is a multiple of a peak's width: a window of no width or a negative one is no setting. False, with the error
// naming the file, the line and the value.
bool wdt_in_range(const RD::Pattern_Record& p, int k) {
  if (p.Wdt > 0.0f) return true;
  set_error(100, {" => Wdt = " + wdt_text(p.Wdt) + " of pattern# " + i3(k) +
                      " is not a positive multiple of the peak width: line " + i0(TT::Input_Line_Number) + " of " +
                      FE::Job_Code.trimmed() + ".pcr"});
  return false;
}

// Rows of a scattering-factor table.
constexpr int D_Scat_Rows = 59;

// A setting whose field in the control file written at the end of the run (edit descriptor fmt) cannot show it, even
// with every decimal its width holds, would come back from that file as another value: it is refused here, by name,
// before the run. True when the value reads back as it is.
bool holds_setting(const char* name, float value, std::string_view fmt, int width) {
  const std::string field = vx::rt::sformat_kept(fmt, value);
  const std::string_view written = std::string_view(field).substr(std::min(field.find_first_not_of(' '), field.size()));
  float back = 0.0f;
  const auto [end, ec] = std::from_chars(written.data(), written.data() + written.size(), back);
  // The writer keeps a setting to a thousandth of itself.
  if (ec == std::errc() && end == written.data() + written.size() && std::fabs(back - value) <= 1.0e-3f * std::fabs(value))
    return true;
  char given[32];
  const std::string_view shown(given, static_cast<size_t>(std::to_chars(given, given + sizeof given, value).ptr - given));
  set_error(100, {" => " + std::string(name) + " = " + std::string(shown) + " has more decimals than its field of " +
                  i0(width) + " columns in the control file holds"});
  return false;
}

// Values of the flag lines that select paths this build does not carry.
void gate_run_flags() {
  // Cry 1 and -1 (integrated intensities), 2 and -2 (Monte Carlo), 3 and -3 (annealing) and 4 (the simulation) are
  // read. -4 is named a simulation by its absolute value but read as a refinement by its steps, and the values beyond
  // 4 name no calculation: both are refused.
  if (RD::Run.Cry == -4 || std::abs(RD::Run.Cry) > 4)
    gate("Cry " + i0(RD::Run.Cry) + " (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)");
}

void gate_pattern_flags(int j) {
  const RD::Pattern_Record& p = RD::Pattern(j);
  // A time-of-flight bank turns every profile but its own shapes into 9 when its instrument line is read.
  if (p.Uni == 1) return;
  // A number outside the profile functions is stopped where a phase takes it for its peaks (gate_phase): the
  // pattern's value is only their default.
  if (p.Npr == 9 || p.Npr == 10 || p.Npr == 13) gate("Npr " + i0(p.Npr) + " (peak shape)");
}

// The profile-points file of pattern j: with Ipr -2 its name follows the output flags (comment lines passed
// over), with Ipr -1 it is the job's own code.
bool read_points_file_name(int j) {
  RD::Pattern_Record& p = RD::Pattern(j);
  if (p.Ipr == -1) p.Points_File = FE::Job_Code.trimmed();
  if (p.Ipr != -2) return true;
  std::string text;
  int consumed = 0;
  const bool ok = read_raw_skipping_comments(text, consumed);
  TT::Advance_Line_Counter(consumed);
  if (!ok) {
    set_error(100, {" Error reading the name of *.spr file of pattern " + i3(j)});
    return false;
  }
  p.Points_File = vx::rt::trim(text);
  return true;
}

// WGHT lines of pattern j: coefficients of the integrated-intensity weighting.
int read_weighting_lines(int j, bool single_form) {
  D::Weighting_Record& w = D::WGHT(j);
  std::string record;
  int consumed = 0;
  for (;;) {
    if (!read_raw(record)) break;
    ++consumed;
    if (!record.empty() && record[0] == '!') continue;
    std::string key = vx::rt::fit(record, 4);
    if (key != "WGHT" && key != "Wght" && key != "wght") {
      push_back_line();
      --consumed;
      break;
    }
    float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    Text<6> word;
    vx::rt::IoStatus st = vx::rt::read_list_from(record.size() > 4 ? std::string_view(record).substr(4) : "", a, b, c,
                                                 d, e, f, word);
    if (!st.ok()) {
      w = D::Weighting_Record{};
      w.a = single_form ? 0.1f : 0.2f;
      w.refine = false;
    } else {
      w.a = a; w.b = b; w.c = c; w.d = d; w.e = e; w.f = f;
      w.refine = word.trimmed() == "refine";
    }
  }
  return consumed;
}

bool contains(const Text<512>& text, std::string_view word) { return vx::rt::index(text.view(), word) > 0; }

// The wavelength, cycle and range, background and scattering-factor lines of every pattern.
bool read_pattern_lines() {
  RD::Run_Record& run = RD::Run;
  const bool single_form = run.NPATT == 1 && RD::is_true(run.Single_Pattern_Form);

  // wavelength lines (2theta patterns; a single-crystal run and an integrated-intensity pattern have none, the
  // wavelength of a set is in its file)
  const bool no_wavelengths = run.Cry != 0 && RD::Pattern(1).Uni != 10;
  for (int k = 1; k <= run.NPATT; ++k) {
    RD::Pattern_Record& p = RD::Pattern(k);
    if (no_wavelengths || (FE::Integrated_Intensity_Flag(k) && p.Uni != 10)) {
      p.Weights(1) = 1.0f;
      p.Weights(2) = 0.0f;
      continue;
    }
    if (p.Uni == 10) {
      // A Laue pattern has its block of files and instrument models in place of the wavelength line.
      Read_Laue_Block(k);
      if (TT::Input_Error_Code != 0) return false;
      p.Weights(1) = 1.0f;
      p.Weights(2) = 0.0f;
      continue;
    }
    if (p.Uni == 1 || p.Uni == 2) {
      // A time-of-flight or energy bank has no wavelength: its line gives the background window and absorption kind.
      if (!read_data_line("ffi", p.Bkpos, p.Wdt, p.Iabscor) || !wdt_in_range(p, k)) return false;
      Read_Vary_Fix_Lines(k);
      if (TT::Input_Error_Code != 0) return false;
      p.Lambda1 = p.Lambda2 = 1.0f;
      p.Weights(1) = p.Weights(2) = 1.0f;
      if (p.Uni == 1) {
        if (std::abs(p.Job) == 3 || p.Prf == 1) p.Prf = 3;
        if (p.Npr != 7 && p.Npr != 9 && p.Npr != 10 && p.Npr != 13) p.Npr = 9;
      }
      continue;
    }
    float ratio = 0.0f, lambda1 = 0.0f, lambda2 = 0.0f, cthm = 0.0f, rpolarz = 0.0f;
    if (!read_data_line("ffffffffff", lambda1, lambda2, ratio, p.Bkpos, p.Wdt, cthm, p.muR(1), p.AsyLim, rpolarz,
                        p.muR2(1)))
      return false;
    // What the pattern's resolution file gave stands over the control file's values.
    const RZ::Resolution_Entry* irf = p.Res != 0 ? &RZ::Resolution_Of(k) : nullptr;
    if (irf && irf->Wave_Given) {
      ratio = p.Weights(2);
    } else {
      p.Lambda1 = lambda1;
      p.Lambda2 = lambda2;
    }
    if (!irf || !irf->Cthm_Given) p.Cthm = cthm;
    if (!irf || !irf->Rpolarz_Given) p.Rpolarz = rpolarz;
    if (p.muR(1) < 0.0f) {
      p.Iabscor = 4;
      p.muR(1) = -p.muR(1);
    } else if (p.muR(1) > 1.0e-4f) {
      p.Iabscor = p.Ilo == 2 ? 1 : 2;
    }
    if (ratio < 0.0f) {
      p.Negative_Ratio = 1;
      ratio = -ratio;
    } else {
      p.Negative_Ratio = 0;
    }
    p.Weights(1) = 1.0f;
    p.Weights(2) = ratio;
    if (ratio > 0.0f && ratio < 1.0f && p.muR2(1) < 1.0e-9f) p.muR2(1) = p.muR(1);
    if (!wdt_in_range(p, k)) return false;
    if (p.Wdt < 3.0f) {
      FE::Write_Line("Wdt of pattern# " + i3(k) + " raised from " + wdt_text(p.Wdt) +
                     " to 3.0, the narrowest window the engine takes");
      p.Wdt = 3.0f;
    }
    Read_Vary_Fix_Lines(k);
    if (TT::Input_Error_Code != 0) return false;
    if (RD::is_true(p.VARY_Present) && contains(p.VARY_Line, "ratio")) {
      p.Glb(RD::glb::Ratio) = ratio;
      p.Glb_Code(RD::glb::Ratio) = 1.0f;
    }
  }

  // cycle and range lines
  // A value that the pattern's resolution file gave (its range, the PSD value of its geometry) becomes the larger
  // of the file's and the one read; a value the file did not give is the one read, never the preset.
  const auto store_range = [](int k, const float (&r)[5]) {
    RD::Pattern_Record& p = RD::Pattern(k);
    const RZ::Resolution_Entry* irf = p.Res != 0 ? &RZ::Resolution_Of(k) : nullptr;
    const bool range = irf && irf->Range_Given, geometry = irf && irf->Geometry_Given;
    float* const to[5] = {&p.Thmin, &p.Step, &p.Thmax, &p.PSD, &p.Sent0};
    const bool given[5] = {range, range, range, geometry, false};
    for (int i = 0; i < 5; ++i) *to[i] = given[i] ? std::max(r[i], *to[i]) : r[i];
  };
  float range[5] = {};
  if (single_form) {
    if (!read_data_line("iffffffffff", run.NCY, run.Eps, run.R_at, run.R_an, run.R_pr, run.R_gl, range[0], range[1],
                        range[2], range[3], range[4]))
      return false;
    // A Laue or integrated-intensity pattern takes its range from its data (as it has no range line in the
    // multi-pattern layout): the five values are dropped. A simulation has no data: its window is this line's.
    if (RD::Pattern(1).Uni != 10 && (!FE::Integrated_Intensity_Flag(1) || run.Cry == 4)) store_range(1, range);
  } else {
    if (!read_data_line("ifffff", run.NCY, run.Eps, run.R_at, run.R_an, run.R_pr, run.R_gl)) return false;
    for (int k = 1; k <= run.NPATT; ++k) {
      if (FE::Integrated_Intensity_Flag(k)) continue;
      if (!read_data_line("fffff", range[0], range[1], range[2], range[3], range[4])) return false;
      store_range(k, range);
    }
  }
  if (run.Eps < 0.001f) run.Eps = 0.01f;
  if (run.NCY < 1) run.NCY = 1;
  if (!holds_setting("Eps", run.Eps, "(f5.2)", 5) || !holds_setting("R_at", run.R_at, "(f5.2)", 5) ||
      !holds_setting("R_an", run.R_an, "(f5.2)", 5) || !holds_setting("R_pr", run.R_pr, "(f5.2)", 5) ||
      !holds_setting("R_gl", run.R_gl, "(f5.2)", 5))
    return false;

  // background points and excluded regions (powder runs)
  for (int k = 1; k <= run.NPATT && run.Cry == 0; ++k) {
    RD::Pattern_Record& p = RD::Pattern(k);
    if (p.Bkpos <= 0.0f) p.Bkpos = 0.5f * (p.Thmax - p.Thmin);
    if (FE::Integrated_Intensity_Flag(k)) continue;
    if ((p.Nba >= 2 && p.Nba_Sign == 1) || (p.Nba >= 6 && p.Nba_Sign == -1)) {
      for (int j = 1; j <= p.Nba; ++j) {
        if (!read_data_line("fff", p.Back_Pos(j), p.Glb(RD::glb::Back(j)), p.Glb_Code(RD::glb::Back(j)))) return false;
        if (p.Glb_Code(RD::glb::Back(j)) > 0.5f || p.Glb_Code(RD::glb::Back(j)) < -0.5f)
          p.Background_Refined = RD::L_True;
      }
    }
    for (int j = 1; j <= p.Nex; ++j)
      if (!read_data_line("ff", p.Excl_Low(j), p.Excl_High(j))) return false;
    if (contains(p.VARY_Line, "backgd") && RD::is_true(p.VARY_Present)) {
      for (int j = 1; j <= p.Nba; ++j) {
        bool excluded = false;
        for (int e = 1; e <= p.Nex; ++e)
          excluded = excluded || (p.Excl_Low(e) <= p.Back_Pos(j) && p.Back_Pos(j) <= p.Excl_High(e));
        float c = p.Glb_Code(RD::glb::Back(j));
        if (!excluded && c < 0.05f && c > -0.05f) p.Glb_Code(RD::glb::Back(j)) = 1.0f;
      }
      p.Background_Refined = RD::L_True;
    }
    if (contains(p.FIX_Line, "backgd") && RD::is_true(p.FIX_Present)) {
      for (int j = 1; j <= p.Nba; ++j) p.Glb_Code(RD::glb::Back(j)) = 0.0f;
      p.Background_Refined = RD::L_False;
    }
  }

  // additional scattering factors
  for (int k = 1; k <= run.NPATT; ++k) {
    RD::Pattern_Record& p = RD::Pattern(k);
    if (p.Nsc == 0) continue;
    const bool neutron = p.Job == 1 || p.Job == 3 || p.Job == -1 || p.Job == -3;
    for (int e = 1; e <= p.Nsc_Abs; ++e) {
      RD::Scattering_Entry& s = p.Scat(e);
      if (!read_data_line("4ffi", s.Symbol, s.Value1, s.Value2, s.Kind)) return false;
      bool table = true;
      if (s.Kind == 0 && neutron) table = false;
      if (s.Kind == 0 && !neutron) s.Symbol = vx::rt::lower(s.Symbol.view());
      if (s.Kind == 2) table = false;
      if (!table) continue;
      if (p.Nsc > 0) {
        for (int r = 0;;) {
          float v[9] = {};
          if (!read_data_line("fffffffff", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8])) return false;
          if (v[2] > 1.0e-6f || v[2] < -1.0e-6f) {
            for (int i = 1; i <= 9; ++i) s.Table(i) = v[i - 1];
            break;
          }
          if (++r == D_Scat_Rows + 1) {
            set_error(100, {" Too many scattering factor entries "});
            return false;
          }
          p.Scat_X(r) = v[0];
          p.Scat_Y(r) = v[1];
        }
      } else {
        s.N_Table = D_Scat_Rows;
        for (int r = 1; r <= D_Scat_Rows; ++r) {
          float x = 0.0f, y = 0.0f;
          if (!read_data_line("ff", x, y)) return false;
          if (x + 100.0f <= 1.0e-4f && x + 100.0f >= -1.0e-4f) {
            s.N_Table = r - 1;
            break;
          }
          s.Abscissa(r) = x;
          s.Table(r) = y;
        }
      }
    }
  }
  return true;
}

// VARY frees the named global codes that are still fixed, then FIX fixes them.
void apply_keyword(RD::Pattern_Record& p, std::string_view vary_word, std::string_view fix_word, int first, int last) {
  if (!vary_word.empty() && RD::is_true(p.VARY_Present) && contains(p.VARY_Line, vary_word))
    for (int i = first; i <= last; ++i)
      if (p.Glb_Code(i) < 0.001f && p.Glb_Code(i) > -0.001f) p.Glb_Code(i) = 1.0f;
  if (!fix_word.empty() && RD::is_true(p.FIX_Present) && contains(p.FIX_Line, fix_word))
    for (int i = first; i <= last; ++i) p.Glb_Code(i) = 0.0f;
}

void apply_keyword(RD::Pattern_Record& p, std::string_view word, int first, int last) {
  apply_keyword(p, word, word, first, last);
}

// Six values and then their six codes into the global slots from `first`.
bool read_pair(RD::Pattern_Record& p, int first) {
  if (!read_data_line("ffffff", p.Glb(first), p.Glb(first + 1), p.Glb(first + 2), p.Glb(first + 3), p.Glb(first + 4),
                      p.Glb(first + 5)))
    return false;
  return read_data_line("ffffff", p.Glb_Code(first), p.Glb_Code(first + 1), p.Glb_Code(first + 2),
                        p.Glb_Code(first + 3), p.Glb_Code(first + 4), p.Glb_Code(first + 5));
}

// An optional pair is left out when the next line begins with "!", which is then consumed.
bool optional_pair_present(bool& ok) {
  std::string record;
  ok = true;
  if (!read_raw(record)) {
    set_end_of_file();
    ok = false;
    return false;
  }
  if (!record.empty() && record[0] == '!') {
    TT::Advance_Line_Counter(1);
    echo(record);
    return false;
  }
  push_back_line();
  return true;
}

// The additional background profiles of pattern k: their number and coefficients, the codes, and the codes of
// their files when the writer's comment line announces them.
bool read_background_profiles(RD::Pattern_Record& p, int k) {
  float v[RD::N_BACK_FILES] = {}, c[RD::N_BACK_FILES] = {};
  int n = 0;
  if (!read_data_line("iffffffffff", n, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9])) return false;
  if (n > RD::N_BACK_FILES) {
    set_error(100, {" Too many profiles contributing to background of pattern# " + i3(k)});
    return false;
  }
  p.N_Back_Profiles = n;
  if (!read_data_line("ffffffffff", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9])) return false;
  for (int j = 1; j <= n; ++j) {
    p.Glb(RD::glb::Back_Profile_First - 1 + j) = v[j - 1];
    p.Glb_Code(RD::glb::Back_Profile_First - 1 + j) = c[j - 1];
  }
  if (n >= 1) apply_keyword(p, "add_back", RD::glb::Back_Profile_First, RD::glb::Back_Profile_First - 1 + n);
  std::string record;
  if (!read_raw(record)) {
    set_end_of_file();
    return false;
  }
  if (vx::rt::index(record, "Codes") == 0) {
    push_back_line();
    return true;
  }
  TT::Advance_Line_Counter(1);
  echo(record);
  auto& f = p.Back_File_Codes;
  return read_data_line("9999999999", f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10));
}

// The bank of a time-of-flight or energy pattern: totals with the resolution file's terms, the bank angle kept as
// 2 sin(theta) from here on (the only conversion of the run), and the thermal calibration lines of Npr 10.
bool read_tof_instrument(RD::Pattern_Record& p, int k) {
  const RZ::Resolution_Entry* irf = p.Res != 0 ? &RZ::Resolution_Of(k) : nullptr;
  p.Dtt1 = p.Glb(RD::glb::Dtt1) + (irf ? irf->Dtt1_i : 0.0f);
  p.Dtt2 = p.Glb(RD::glb::Dtt2) + (irf ? irf->Dtt2_i : 0.0f);
  if (p.Res == 1 || p.Res == 5 || p.Res == 6) p.Glb(RD::glb::Lambda) = irf->TwoThetaBank;
  const float e = p.Glb(RD::glb::Lambda);
  if (!std::isfinite(e) || e < -2.0f) {
    set_error(100, {" => The bank angle of pattern# " + i3(k) + " is neither an angle nor a 2sin(theta) value"});
    return false;
  }
  if (e > 2.0f) {
    p.TwoThetaBank = e;
    p.Glb(RD::glb::Lambda) = 2.0f * orvl_math_general::sind_sp(0.5f * e);
  } else {
    p.TwoThetaBank = 2.0f * orvl_math_general::asind_sp(0.5f * e);
  }
  p.Glb_Code(RD::glb::Lambda) = 0.0f;
  if (p.Uni == 2 && p.Res == 0 && p.Dtt1 <= 1.0e-6f && p.Glb(RD::glb::Lambda) >= 0.001f) {
    p.Dtt1 = 12.398419f / p.Glb(RD::glb::Lambda);
    p.Glb(RD::glb::Dtt1) = p.Dtt1;
  }
  if (p.Npr != 10) return true;
  auto& v = p.Glb;
  auto& c = p.Glb_Code;
  using namespace RD::glb;
  if (!read_data_line("fffff", v(Zerot), v(Dtt1t), v(Dtt2t), v(X_Cross), v(Width))) return false;
  if (!read_data_line("fffff", c(Zerot), c(Dtt1t), c(Dtt2t), c(X_Cross), c(Width))) return false;
  apply_keyword(p, "Zt", Zerot, Zerot);
  apply_keyword(p, "dtt1t", Dtt1t, Dtt1t);
  apply_keyword(p, "dtt2t", Dtt2t, Dtt2t);
  apply_keyword(p, "xcross", X_Cross, X_Cross);
  apply_keyword(p, "width", Width, Width);
  p.Dtt1t = v(Dtt1t) + (irf ? irf->Dtt1t_i : 0.0f);
  p.Dtt2t = v(Dtt2t) + (irf ? irf->Dtt2t_i : 0.0f);
  return true;
}

bool read_pattern_block(int k) {
  RD::Pattern_Record& p = RD::Pattern(k);
  if (!read_data_line("ffffffffi", p.Glb(RD::glb::Zero), p.Glb_Code(RD::glb::Zero), p.Glb(RD::glb::SyCos),
                      p.Glb_Code(RD::glb::SyCos), p.Glb(RD::glb::SySin), p.Glb_Code(RD::glb::SySin),
                      p.Glb(RD::glb::Lambda), p.Glb_Code(RD::glb::Lambda), p.More))
    return false;
  apply_keyword(p, "zero", RD::glb::Zero, RD::glb::Zero);
  apply_keyword(p, "sycos", RD::glb::SyCos, RD::glb::SyCos);
  apply_keyword(p, "dtt1", RD::glb::Dtt1, RD::glb::Dtt1);
  apply_keyword(p, "sysin", RD::glb::SySin, RD::glb::SySin);
  apply_keyword(p, "dtt2", RD::glb::Dtt2, RD::glb::Dtt2);
  if ((p.Uni == 1 || p.Uni == 2) && !read_tof_instrument(p, k)) return false;

  if (p.More == 1 || p.More == 3) {
    if (!read_data_line("ffffff", p.Glb(RD::glb::P0), p.Glb_Code(RD::glb::P0), p.Glb(RD::glb::Cp),
                        p.Glb_Code(RD::glb::Cp), p.Glb(RD::glb::Tau), p.Glb_Code(RD::glb::Tau)))
      return false;
    apply_keyword(p, "P0", RD::glb::P0, RD::glb::P0);
    apply_keyword(p, "Cp", RD::glb::Cp, RD::glb::Cp);
    apply_keyword(p, "Tau", RD::glb::Tau, RD::glb::Tau);
    apply_keyword(p, "", "Microabs", RD::glb::P0, RD::glb::Tau);
  }
  for (auto& c : p.Back_File_Codes) c = "";
  if ((p.More == 2 || p.More == 3) && !read_background_profiles(p, k)) return false;

  const int nba = p.Nba * p.Nba_Sign;
  bool polynomial = true;
  bool ok = true;
  switch (nba) {
    case 0:
      if (!read_pair(p, RD::glb::Back_First)) return false;
      break;
    case -1:
      if (!read_pair(p, RD::glb::Back_First) || !read_pair(p, RD::glb::Debye_Amp_First) ||
          !read_pair(p, RD::glb::Debye_Dist_First))
        return false;
      for (int i = RD::glb::Debye_Dist_First; i <= RD::glb::Debye_Dist_Last; ++i)
        if (p.Glb(i) < 1.0e-5f) p.Glb(i) = 1.0f;
      break;
    case 1:
      for (int i = RD::glb::Back_Scale; i <= RD::glb::Back_X_Shift; ++i) p.Glb_Code(i) = 0.0f;
      p.Glb(RD::glb::Back_Scale) = 1.0f;
      p.Glb(RD::glb::Back_Offset) = p.Glb(RD::glb::Back_X_Scale) = p.Glb(RD::glb::Back_X_Shift) = 0.0f;
      if (!read_data_line("ffff", p.Glb(RD::glb::Back_Scale), p.Glb(RD::glb::Back_Offset), p.Glb(RD::glb::Back_X_Scale),
                          p.Glb(RD::glb::Back_X_Shift)))
        return false;
      if (!read_data_line("ffff", p.Glb_Code(RD::glb::Back_Scale), p.Glb_Code(RD::glb::Back_Offset),
                          p.Glb_Code(RD::glb::Back_X_Scale), p.Glb_Code(RD::glb::Back_X_Shift)))
        return false;
      if (p.Glb(RD::glb::Back_Scale) < 1.0e-10f) p.Glb(RD::glb::Back_Scale) = 1.0f;
      polynomial = false;
      break;
    case -2:
      if (!read_data_line("f", p.Fourier_Window)) return false;
      polynomial = false;
      break;
    case -3:
      if (!read_pair(p, RD::glb::Back_First) || !read_pair(p, RD::glb::Back(7))) return false;
      break;
    case -4:
      if (!read_pair(p, RD::glb::Back_First) || !read_pair(p, RD::glb::Back(7))) return false;
      if (optional_pair_present(ok) && !read_pair(p, RD::glb::Back(13))) return false;
      if (!ok) return false;
      break;
    case -5:
      if (!read_pair(p, RD::glb::Back_First) || !read_pair(p, RD::glb::Back(7))) return false;
      if (optional_pair_present(ok) && !read_pair(p, RD::glb::Back(13))) return false;
      if (!ok) return false;
      if (optional_pair_present(ok) && !read_pair(p, RD::glb::Back(19))) return false;
      if (!ok) return false;
      break;
    default:
      polynomial = false;
      break;
  }
  if (polynomial) {
    // Counts beyond the pattern's slots are cut to its last slot.
    if (RD::is_true(p.VARY_Present) && contains(p.VARY_Line, "back_")) {
      int n = std::min(keyword_count(p.VARY_Line, "back_").value_or(0), D::NGL - RD::glb::Back_First + 1);
      apply_keyword(p, "back_", "", RD::glb::Back_First, RD::glb::Back(n));
    }
    if (RD::is_true(p.FIX_Present) && contains(p.FIX_Line, "back_")) {
      int n = std::min(keyword_count(p.FIX_Line, "back_").value_or(0), D::NGL - RD::glb::Back_First + 1);
      apply_keyword(p, "", "back_", RD::glb::Back_First, RD::glb::Back(n));
    }
  }
  return true;
}

}  // namespace

void Read_Pattern_Blocks() {
  RD::Run_Record& run = RD::Run;
  if (!read_data_line("i", run.N_Refined)) return;
  run.N_Refined_Given = run.N_Refined;
  for (int k = 1; k <= run.NPATT; ++k) {
    int job = RD::Pattern(k).Job < 0 ? -RD::Pattern(k).Job : RD::Pattern(k).Job;
    if (job > 1 && job != 4) run.N_Refined = 0;
  }
  // Only powder runs have pattern blocks, and only their patterns without integrated intensities.
  if (run.Cry == 4) run.N_Refined = run.Nre = 0;
  for (int k = 1; k <= run.NPATT && run.Cry == 0; ++k) {
    if (FE::Integrated_Intensity_Flag(k)) continue;
    if (!read_pattern_block(k)) return;
  }
  Read_Phases();
}

void Read_Vary_Fix_Lines(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  int counted = 0;
  std::string record;
  for (int pass = 1; pass <= 2; ++pass) {
    const std::string_view word = pass == 1 ? "VARY" : "FIX";
    bool found = false;
    for (;;) {
      if (!read_raw(record)) {
        TT::Advance_Line_Counter(counted);
        set_end_of_file();
        return;
      }
      if (!record.empty() && record[0] == '!') {
        ++counted;
        continue;
      }
      found = vx::rt::index(record, word) > 0;
      break;
    }
    if (!found) {
      push_back_line();
      continue;
    }
    ++counted;
    if (pass == 1) {
      p.VARY_Line = record;
      p.VARY_Present = RD::L_True;
    } else {
      p.FIX_Line = record;
      p.FIX_Present = RD::L_True;
    }
  }
  TT::Advance_Line_Counter(counted);
}

bool Split_File_Name(std::string_view text, Text<512>& name, Text<6>& extension) {
  std::string t = vx::rt::trim(text);
  // A dot in a folder name does not start the extension.
  int sep = vx::rt::scan(t, "/\\", true);
  int dot = vx::rt::index(std::string_view(t).substr(static_cast<size_t>(sep)), ".");
  if (dot == 0) {
    name = t;
    extension = "";
    return false;
  }
  dot += sep;
  name = t.substr(0, static_cast<size_t>(dot - 1));
  extension = t.substr(static_cast<size_t>(dot - 1));
  return true;
}

void Read_Control_File(std::optional<int> plot_request) {
  RD::Run_Record& run = RD::Run;
  TT::Input_Error_Code = 0;
  TT::Input_Error_Lines.count = 0;

  // The values that exist before the presets
  run.Opt = RD::L_False;
  run.Aut = RD::L_False;
  run.Single_Pattern_Form = RD::L_True;
  run.NPATT = 1;
  run.W_PAT.fill(0.0f);
  run.W_PAT(1) = 1.0f;
  run.Refine_Pattern.fill(1);
  V.Line_Counter = 1;
  // A file without a saved Chi2 leaves 0, so that the first cycle's Chi2, that of the file's own values, is the one
  // the end of the run compares with: a run that ends worse than it started never replaces the file.
  run.Previous_Chi2 = 0.0f;
  // Every job reads its instrument afresh: nothing of an earlier job's resolution files stays in force.
  RZ::Reset_Resolution_Variables();
  Vardex_Background_Profiles::Reset_Background_Profiles();
  Vardex_Peak_Shapes::Forget_Numerical_Profile();
  // Written only where they differ: the records of unused phases and patterns keep their pages unwritten.
  for (int ph = 1; ph <= D::NPHT; ++ph) {
    const auto& kept = Vardex_Run_Data::Phase(ph).Kept_Cell;
    if (std::any_of(kept.begin(), kept.end(), [](int k) { return k != 0; })) RD::Phase(ph).Kept_Cell.fill(0);
  }
  for (int j = 1; j <= D::NPATT; ++j) {
    // Every job starts without the previous job's VARY and FIX texts.
    const RD::Pattern_Record& p = Vardex_Run_Data::Pattern(j);
    if (!p.VARY_Line.blank()) RD::Pattern(j).VARY_Line = "";
    if (!p.FIX_Line.blank()) RD::Pattern(j).FIX_Line = "";
    if (p.VARY_Present != RD::L_False) RD::Pattern(j).VARY_Present = RD::L_False;
    if (p.FIX_Present != RD::L_False) RD::Pattern(j).FIX_Present = RD::L_False;
  }
  Clear_Laue_File_Names();
  if (Echo_Unit > 0) FE::Close_Output(Echo_Unit);
  V.Echo_Unit = 0;

  // Title
  std::string record;
  if (!read_raw(record)) {
    set_error(-2, {"  Error reading the *.PCR at the first line"});
    return;
  }
  run.Title = record;
  if (Echo_Allowed && vx::rt::index(vx::rt::lower(run.Title.view()), "print_pcr") > 0) {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "readwrite";
    if (vx::rt::open(Echo_File_Unit, "debug_PCR.lst", o).ok()) {
      V.Echo_Unit = Echo_File_Unit;
      echo(run.Title.view());
    }
  }

  // Comment lines
  std::string text;
  for (;;) {
    if (!read_raw(record)) {
      set_end_of_file();
      return;
    }
    ++V.Line_Counter;
    echo(record);
    text = vx::rt::adjustl(record);
    if (text.empty() || text[0] != '!') break;
    static constexpr std::string_view chi_key = "! Current global Chi2 (Bragg contrib.) = ";
    if (vx::rt::index(text, chi_key) > 0 && text.size() > 41) {
      float chi = run.Previous_Chi2;
      if (vx::rt::read_list_from(std::string_view(text).substr(41), chi).ok()) run.Previous_Chi2 = chi;
    }
  }

  // Multi-pattern keywords: the keyword fills columns 1-5 of the line as written
  text = record;
  std::string key = vx::rt::fit(text, 5);
  if (key == "NPATT" || key == "npatt") {
    int n = 1;
    std::string cols = vx::rt::fit(text, 15);
    if (!vx::rt::read_list_from(std::string_view(cols).substr(5), n).ok()) n = 1;
    if (n < 1 || n > D::NPATT) {
      set_error(100, {" => NPATT out of range (1 to 80):" + vx::rt::sformat("(i8)", n)});
      return;
    }
    run.NPATT = n;
    {
      vx::rt::FVec<int, D::NPATT> flags{};
      flags.fill(1);
      std::vector<int> list(static_cast<size_t>(n), 1);
      vx::rt::IoStatus st = vx::rt::read_list_from(text.size() > 14 ? std::string_view(text).substr(14) : "", list);
      for (int j = 1; j <= n; ++j) run.Refine_Pattern(j) = st.ok() ? list[static_cast<size_t>(j - 1)] : 1;
    }
    if (!read_raw(record)) {
      set_end_of_file();
      return;
    }
    echo(record);
    {
      std::vector<float> list(static_cast<size_t>(n), 1.0f);
      vx::rt::IoStatus st = vx::rt::read_list_from(record.size() > 5 ? std::string_view(record).substr(5) : "", list);
      for (int j = 1; j <= n; ++j) run.W_PAT(j) = st.ok() ? list[static_cast<size_t>(j - 1)] : 1.0f;
      if (st.ok() && std::any_of(list.begin(), list.end(), [](float w) { return !std::isfinite(w); })) {
        set_error(-100 - vx::rt::IOERR_OVERFLOW,
                  {" => W_PAT: a weight is not a finite number", " '" + vx::rt::trim(record) + "'",
                   " => Please check your input file at line: " + vx::rt::sformat("(i6)", Line_Counter + 1) + " !"});
        return;
      }
    }
    ++V.Line_Counter;
    run.Single_Pattern_Form = RD::L_False;
  } else {
    push_back_line();
    --V.Line_Counter;
    if (FE::Data_File_Name(1).blank()) {
      FE::Write_Line("==> Give the name of data file (yy for yy.dat)  ");
      FE::Write_Line("                           (yy.uxd, or yy.acq)  ");
      FE::Write_Line("                 (<cr> =" + FE::Job_Code.trimmed() + "): ");
      Text<512> answer;
      FE::Read_Console_Line(answer);
      if (answer.blank()) {
        FE::Set_Data_File(1, FE::Job_Code, "");
      } else {
        Text<512> name;
        Text<6> ext;
        Split_File_Name(answer.view(), name, ext);
        FE::Set_Data_File(1, name, ext);
      }
    }
  }
  const bool single_form = run.NPATT == 1 && RD::is_true(run.Single_Pattern_Form);

  // Run-sized arrays and presets. The presets come while the arrays are released: the allocation then gives them
  // fresh, holding their clear values, where clearing them after it would make every array anew a second time.
  D::Deallocate_Arrays();
  D::Read_Dim_File();
  D::Set_Pattern_Count(run.NPATT);
  RD::Set_Control_Defaults();
  D::Allocate_Arrays();
  // Written only where they differ, as above: a store into every pattern record would bring in a page of each.
  for (int j = 1; j <= D::NPATT; ++j) {
    const RD::Pattern_Record& p = Vardex_Run_Data::Pattern(j);
    if (p.Dum3_Factor != 0.0f || std::signbit(p.Dum3_Factor)) RD::Pattern(j).Dum3_Factor = 0.0f;
    if (p.Reader_Int != 0) RD::Pattern(j).Reader_Int = 0;
  }
  run.End_Of_Cycles = 1;
  // Derived from this file's flag lines only: a previous job of the run must not leave patterns without blocks.
  for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Integrated_Intensity_Flag(n, false);

  // Weights of the refined patterns sum to 1; weights that sum to 0 stay as read
  float s = 0.0f;
  for (int j = 1; j <= run.NPATT; ++j)
    if (run.Refine_Pattern(j) != 0) s += run.W_PAT(j);
  if (s != 0.0f)
    for (int j = 1; j <= run.NPATT; ++j) run.W_PAT(j) /= s;

  // The line reader numbers lines from here
  TT::Start_FindFMT(Line_Counter);

  // Global flag lines
  int opt = 0, aut = 0;
  if (single_form) {
    RD::Pattern_Record& p = RD::Pattern(1);
    Line line;
    if (!read_data_line_kept(line, "iiiiiiiiiiiiiiiiiii", p.Job, p.Npr, run.Nph, p.Nba, p.Nex, p.Nsc, p.Nor, run.Dum,
                             p.Iwg, p.Ilo, run.Ias, p.Res, p.Ste, run.Nre, run.Cry, p.Uni, p.Cor, opt, aut))
      return;
    if (refuse_most_negative(line, {{1, p.Job}, {4, p.Nba}, {6, p.Nsc}})) return;
    if (p.Job == 1 || p.Job == 3 || p.Ilo == 3 || p.Ilo == -2) p.Shift_Model = RD::L_True;
    if (p.Uni == 10 && run.Cry == 0) run.Cry = 1;
    if (opt == 1) run.Opt = RD::L_True;
    if (aut == 1) run.Aut = RD::L_True;
    gate_run_flags();
    gate_pattern_flags(1);
    if (p.Iwg == 3) TT::Advance_Line_Counter(read_weighting_lines(1, true));
  } else {
    if (!read_data_line("iiiiiii", run.Nph, run.Dum, run.Ias, run.Nre, run.Cry, opt, aut)) return;
    if (opt == 1) run.Opt = RD::L_True;
    if (aut == 1) run.Aut = RD::L_True;
    gate_run_flags();
    for (int j = 1; j <= run.NPATT; ++j) {
      RD::Pattern_Record& p = RD::Pattern(j);
      Line line;
      if (!read_data_line_kept(line, "iiiiiiiiiiiiii", p.Job, p.Npr, p.Nba, p.Nex, p.Nsc, p.Nor, p.Iwg, p.Ilo, p.Res,
                               p.Ste, p.Uni, p.Cor, p.Anm, p.Int))
        return;
      if (refuse_most_negative(line, {{1, p.Job}, {3, p.Nba}, {5, p.Nsc}})) return;
      if (p.Int != 0) FE::Set_Integrated_Intensity_Flag(j, true);
      if (p.Job == 1 || p.Job == 3 || p.Ilo == 3 || p.Ilo == -2) p.Shift_Model = RD::L_True;
      gate_pattern_flags(j);
    }
  }
  if (run.Cry > 0) FE::Set_Integrated_Intensity_Flag(1, true);

  // WGHT lines of the multi-pattern form
  if (!single_form)
    for (int j = 1; j <= run.NPATT; ++j)
      if (RD::Pattern(j).Iwg == 3) TT::Advance_Line_Counter(read_weighting_lines(j, false));

  // Data-file names of the multi-pattern form
  if (!single_form) {
    int consumed = 0;
    for (int j = 1; j <= run.NPATT; ++j) {
      if (!read_raw_skipping_comments(text, consumed)) {
        TT::Advance_Line_Counter(consumed);
        set_end_of_file();
        return;
      }
      if (run.Sequential_Flag != 0 && !run.Multi_Pattern_Sequential) {
        const Text<512> first_name = FE::Data_File_Name(1);
        const Text<6> first_ext = FE::Data_File_Ext(1);
        FE::Set_Data_File(j, first_name, first_ext);
        continue;
      }
      Text<512> name;
      Text<6> ext;
      bool phase_sets = false;
      if (!Split_File_Name(text, name, ext)) {
        // Intensity sets found under their phases' names keep the bare name, so that each phase reads its own.
        FE::Set_Data_File(j, name, "");
        ext = FE::Bare_Name_Extension(j, run.Nph, name.trimmed());
        phase_sets = ext.trimmed().empty();
      }
      FE::Set_Data_File(j, name, ext);
      std::string full = name.trimmed() + ext.trimmed();
      // The writer's read-back of its own file (no echo) checks the text: the file it names next in a
      // sequential series need not exist yet. A Laue pattern reads the intensity files of its block instead.
      if (Echo_Allowed && RD::Pattern(j).Uni != 10 && !phase_sets && !file_exists(full)) {
        TT::Advance_Line_Counter(consumed);
        set_error(100, {" The data file: " + full + " does not exist! -> Pattern#" + i3(j)});
        return;
      }
    }
    TT::Advance_Line_Counter(consumed);
  }

  // Copies and set-up
  for (int j = 1; j <= D::NPATT; ++j) {
    // Read through the view: a writer's access marks the record for the next preset.
    const RD::Pattern_Record& p = Vardex_Run_Data::Pattern(j);
    int n = p.Nsc < 0 ? -p.Nsc : p.Nsc;
    if (n > RD::N_SCAT) {
      set_error(100, {" => Too many additional scattering factors (maximum 16):" + i4(n) + " -> Pattern#" + i3(j)});
      return;
    }
    if (p.Nsc_Abs != n) RD::Pattern(j).Nsc_Abs = n;  // unused patterns keep their pages unwritten
  }

  // Run kind: a single-crystal run has one pattern and no profile, background or resolution of it.
  if (run.Cry != 0) {
    run.NPATT = 1;
    for (auto& p : RD::Pattern) p.Npr = p.Nba = p.Nex = p.Res = p.Ste = 0;
    run.Dum = 0;
  } else if (run.Dum == 3) {
    for (auto& p : RD::Pattern) p.Dum3_Factor = 1.0f;
  }
  if (run.Nph == 0) run.Nph = 1;
  // The observed profile of an annealing run is the search's own two-column array, made before the files that fill
  // it are read.
  if (run.Cry == 3) Vardex_Dimensions::Allocate_Simann_Array();

  // Resolution-file names
  {
    int consumed = 0;
    for (int j = 1; j <= run.NPATT; ++j) {
      if (RD::Pattern(j).Res == 0) continue;
      if (!read_raw_skipping_comments(text, consumed)) {
        TT::Advance_Line_Counter(consumed);
        set_error(100, {" Error reading the name of resolution file of pattern " + i3(j)});
        return;
      }
      const std::string name = vx::rt::trim(text);
      FE::Set_Resolution_File_Name(j, name);
      if (!file_exists(name)) {
        TT::Advance_Line_Counter(consumed);
        set_error(100, {" The IRF file: " + name + " does not exist! -> Pattern#" + i3(j)});
        return;
      }
    }
    TT::Advance_Line_Counter(consumed);
  }

  // Background points and excluded regions, and the resolution file of each pattern
  for (int j = 1; j <= run.NPATT; ++j) {
    RD::Pattern_Record& p = RD::Pattern(j);
    if (p.Nba < 0) {
      p.Nba = -p.Nba;
      p.Nba_Sign = -1;
    } else {
      p.Nba_Sign = 1;
    }
    if (p.Nba >= D::IBACP + 1) {
      set_error(100, {"         Number of backg. points/pattern:" + i4(p.Nba),
                      " Maximum Number of backg. points/pattern:" + i4(D::IBACP), " Too many background points "});
      return;
    }
    if (p.Nex >= D::IEXCL + 1) {
      set_error(100, {"          Number of excl. regions/pattern: " + i4(p.Nex),
                      "  Maximum number of excl. regions/pattern: " + i4(D::IEXCL), " Too many excluded regions "});
      return;
    }
    if (p.Res == 0) {
      // A pattern without a file keeps nothing of an earlier pattern's or job's instrument.
      RZ::Clear_Resolution(j);
      continue;
    }
    RZ::Read_Resolution_File(j, Echo_Unit);
    if (FE::Error_Flag) return;
  }

  // Output-flag lines
  if (single_form) {
    RD::Pattern_Record& p = RD::Pattern(1);
    Line line;
    if (!read_data_line_kept(line, "iiiiiiiiiiiiiiiii", p.Ipr, p.Ppl, p.Ioc, run.Mat, run.Pcr, p.Ls1, p.Ls2, p.Ls3,
                             run.NLI, p.Prf, p.Ins, run.Rpa, run.Sym, p.Hkl, p.Fou, run.Sho, p.Ana))
      return;
    if (refuse_most_negative(line, {{7, p.Ls2}, {10, p.Prf}})) return;
    if (run.Sequential_Flag == 1) run.Pcr = 1;
    if (p.Res != 0 && p.Ioc == 0) p.Ioc = 1;
    if (!read_points_file_name(1)) return;
  } else {
    if (!read_data_line("iiiiii", run.Mat, run.Pcr, run.NLI, run.Rpa, run.Sym, run.Sho)) return;
    // Each job of a sequential series starts from the result of the one before.
    if (run.Sequential_Flag == 1) run.Pcr = 1;
    for (int j = 1; j <= run.NPATT; ++j) {
      RD::Pattern_Record& p = RD::Pattern(j);
      Line line;
      if (!read_data_line_kept(line, "iiiiiiiiiii", p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3, p.Prf, p.Ins, p.Hkl, p.Fou,
                               p.Ana))
        return;
      if (refuse_most_negative(line, {{5, p.Ls2}, {7, p.Prf}})) return;
      if (p.Res != 0 && p.Ioc == 0) p.Ioc = 1;
      if (!read_points_file_name(j)) return;
    }
  }

  // Plot request
  if (plot_request && *plot_request == 1) {
    bool any = false;
    for (const auto& p : Vardex_Run_Data::Pattern) any = any || p.Ls2 == 4;
    if (!any) RD::Pattern(1).Ls2 = 4;
  }

  // Run kinds without a profile or a list of reflections to show: a simulation computes one phase's intensities.
  if (std::abs(run.Cry) >= 2) {
    for (auto& p : RD::Pattern) {
      p.Ppl = p.Ls1 = p.Ls3 = p.Hkl = p.Ana = 0;
      p.Ioc = 1;
    }
    run.Mat = run.Sho = 0;
    if (run.Cry == 4) {
      run.Nph = 1;
      RD::Pattern_Record& first = RD::Pattern(1);
      if (first.Job == 0) first.Job = 2;
      else if (first.Job == 1) first.Job = 3;
      else if (first.Job == 4) first.Job = -4;
      // No data file is read: the pattern's file is the .int file the simulation writes, as the rewritten control
      // file names it.
      if (FE::Data_File_Ext(1).blank()) FE::Set_Data_File(1, FE::Data_File_Name(1), ".int");
    }
  }

  // The lines of every pattern, then the pattern blocks and phases
  if (!read_pattern_lines()) return;
  Read_Pattern_Blocks();
  if (failed()) return;
  Vardex_Refinement_Codes::Apply_Symmetry_Constraints();
  Read_Plot_Request();
}

void Read_Plot_Request() {
  RD::Run_Record& run = RD::Run;
  RD::Pattern_Record& first = RD::Pattern(1);
  first.Plot_Min = first.Thmin;
  first.Plot_Max = first.Thmax;
  run.Pattern_To_Plot = 1;

  int consumed = 0;
  std::string record;
  while (read_raw(record)) {
    ++consumed;
    echo(record);
    if (vx::rt::index(record, "Pattern to plot") == 0) continue;
    // The range and the pattern may run over several lines, as a list-directed read takes them.
    std::string items;
    float low = 0.0f, high = 0.0f;
    int pattern = 0;
    vx::rt::IoStatus st{-1, {}};
    while (read_raw(record)) {
      ++consumed;
      echo(record);
      items += record;
      items += ' ';
      st = vx::rt::read_list_from(items, low, high, pattern);
      if (st.code != -1) break;
    }
    if (st.ok() && (!std::isfinite(low) || !std::isfinite(high))) {
      set_error(-100 - vx::rt::IOERR_OVERFLOW,
                {" => Plot range: a limit is not a finite number", " '" + vx::rt::trim(items) + "'"});
      return;
    }
    // A pattern outside the run is ignored rather than stored past the pattern table.
    if (st.ok() && pattern >= 1 && pattern <= run.NPATT) {
      RD::Pattern(pattern).Plot_Min = low;
      RD::Pattern(pattern).Plot_Max = high;
      run.Pattern_To_Plot = run.NPATT == 1 ? 1 : pattern;
    }
    break;
  }

  if (run.NPATT == 1) {
    if (run.Cry == 0) {
      for (int ph = 1; ph <= run.Nph; ++ph)
        if (RD::Phase_Pattern(ph, 1).Irf == 4) first.Ls2 = 0;
    } else if (RD::Phase_Pattern(1, 1).Irf == 0) {
      RD::Phase_Pattern(1, 1).Irf = 4;
    }
  }
  if (run.Pattern_To_Plot == 0) run.Pattern_To_Plot = 1;
  RD::Pattern_Record& shown = RD::Pattern(run.Pattern_To_Plot);
  if (shown.Ls2 == 0) shown.Ls2 = 4;
  TT::Advance_Line_Counter(consumed);
  if (Echo_Unit > 0) FE::Close_Output(Echo_Unit);
  V.Echo_Unit = 0;
}

}  // namespace Vardex_Control_Reader
