// Run set-up, per pattern: the conditions read from the codes, the pattern parameters and observed data, and
// the initial background at every point.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cycle/Vardex_Background_Filter.hpp"
#include "cycle/Vardex_Cycle_Background.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "rt/array.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Setup_Writes;
namespace MG = orvl_math_general;
namespace BP = Vardex_Background_Profiles;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Correction_Unit;
using Vardex_Constants::Bac_Unit;
using Vardex_Constants::Pi_F;
// First global parameter slot of the background (coefficients or heights of the background points).

// Rows of a point column that may be written: the pattern's points, never past what the array holds.
int rows(const vx::rt::Mat<float>& a, int n) { return std::clamp(n, 0, a.extent(1)); }

// ---------------------------------------------------------------------------------------- correction file

// The records of the correction file after its title, each counted, so that a value it refuses is named by its line.
Vardex_Pattern_Data::Counted_Records correction_records() { return {Correction_Unit, 1}; }
std::string correction_file() { return "Correction file " + vx::rt::unit_file(Correction_Unit); }

// Table form: after the title line, one list-directed record of abscissa and correction per entry, up to the
// table's capacity; the end of the file ends it. A value that does not read or is no finite number stops the
// set-up at its line: a table with a hole would correct every reflection after it with the wrong entry.
void read_correction_table(int n) {
  RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(n);
  t.N = 0;
  Vardex_Pattern_Data::Counted_Records next = correction_records();
  const std::string file = correction_file();
  for (int i = 1; i <= D::NPRC; ++i) {
    std::vector<float> xy = {t.X(i), t.Y(i)};
    if (!Vardex_Pattern_Data::Read_Free_Values(file, std::ref(next), xy, "value")) {
      if (next.ended) break;
      FE::Fatal_Stop(vx::rt::trim(vx::rt::sformat("(a,i4,a)", " => Error reading record", i + 1, " of the file ")) +
                         " " + vx::rt::unit_file(Correction_Unit),
                     1);
    }
    t.X(i) = xy[0];
    t.Y(i) = xy[1];
    ++t.N;
  }
}

[[noreturn]] void correction_function_error(std::string_view why) {
  const std::string file = vx::rt::unit_file(Correction_Unit);
  FE::Fatal_Stop(std::string(" => ").append(why).append(" in the correction file ").append(file), 1);
  std::abort();
}

// Function form: type, kind and the number of terms, then the coefficients (type 1) or the pairs of coefficient
// and standard deviation (type 2) as one list. Type 1 corrects the calculated intensities, type 2 the observed
// data after they are read.
void read_correction_function(int n) {
  RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(n);
  int type = 0, kind = 0, nc = 0;
  Vardex_Pattern_Data::Counted_Records next = correction_records();
  const std::string file = correction_file();
  // The three integers as one list-directed read: as many records as they take.
  std::string head, record;
  int at = 0;
  for (;;) {
    if (!next(record, at)) correction_function_error("The type, kind and number of terms do not read");
    head.append(record).push_back(' ');
    const vx::rt::IoStatus st = vx::rt::read_list_from(head, type, kind, nc);
    if (st.ok()) break;
    if (st.code != vx::rt::IOSTAT_END) correction_function_error("The type, kind and number of terms do not read");
  }
  if (type != 1 && type != 2) return;
  if (nc > D::NPRC) correction_function_error("More than 150 terms");
  // The last exponential of kind 2 needs its exponent: an even count of four or more leaves it out.
  if (kind == 2 && nc >= 4 && nc % 2 == 0) correction_function_error("An even number of terms of kind 2");
  if (kind == 2 && nc < 3) correction_function_error("Fewer than three terms of kind 2");
  const int m = std::max(nc, 0);
  std::vector<float> v(static_cast<size_t>(type == 2 ? 2 * m : m), 0.0f);
  if (v.empty()) {
    next(record, at);
  } else if (!Vardex_Pattern_Data::Read_Free_Values(file, std::ref(next), v, "term")) {
    correction_function_error("The terms do not read");
  }
  t.Type = type;
  t.Kind = kind;
  t.N = m;
  for (int j = 1; j <= m; ++j) {
    if (type == 2) {
      t.X(j) = v[static_cast<size_t>(2 * j - 2)];
      t.Y(j) = v[static_cast<size_t>(2 * j - 1)];
    } else {
      // The calculated intensities take the polynomial's coefficients from the ordinates.
      t.Y(j) = v[static_cast<size_t>(j - 1)];
    }
  }
  if (type == 1) {
    // The calculated intensities take the polynomial (mode 1) or the thermal spectrum with exponentials (mode 2); a
    // function of any other kind corrects nothing (a factor of 1).
    t.Mode = kind;
  }
}

void read_correction_file(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  FE::Open_Job_Files(21, n, 1);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.view(), 1);
  std::string title;
  vx::rt::IoStatus st = vx::rt::read_line(Correction_Unit, title);
  if (p.Cor == 1) {
    RD::Intensity_Correction_Table(n).N = 0;
    if (st.ok()) read_correction_table(n);
  } else if (p.Cor == 2 && st.ok()) {
    read_correction_function(n);
  }
  vx::rt::close(Correction_Unit);
}

// ---------------------------------------------------------------------------------------- points check

// The calculated pattern's count from its range, kept inside the int range so that the check, not the
// conversion, decides; a range that gives no number (zero step over an empty range) has no points.
int points_of_range(float thmin, float step, float thmax) {
  const float r = (thmax - thmin) / step + 1.5f;
  if (std::isnan(r)) return 0;
  if (r >= 2147483520.0f) return INT_MAX;
  if (r <= -2147483520.0f) return INT_MIN;
  return static_cast<int>(r);
}

void points_check(int npts) {
  if (npts <= D::MaxPOINT) return;
  vx::rt::write(Listing_Unit, "(a,i5,a,/,5x,i5,a)", " => Program can handle only", D::MaxPOINT, " points", npts,
                " points were input");
  FE::Write_Line(" Too many data points NPTS>MaxPOINT!");
  FE::Fatal_Stop(" Too many data points ", 1);
}

// ---------------------------------------------------------------------------------------- observed data

void read_observed_pattern(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  std::string text = vx::rt::trim(vx::rt::sformat("(a,i2)", " => Reading intensity file of pattern ", n));
  text += "  " + FE::Data_File_Name(n).trimmed();
  if (!FE::Data_File_Ext(n).blank()) text += FE::Data_File_Ext(n).trimmed();
  FE::Write_Line(vx::rt::fit(text, 256));

  Vardex_Pattern_Data::Read_Profile_Data(n);
  if (!Temperature_File.blank()) Read_Sample_Temperature(n);

  if (p.Cor == 2) Correct_Observed_Intensities(n);
  if (p.Step_Constant == 0 && p.Prf == 1) p.Prf = -3;
  if (p.Iwg == 2) {
    const int m = rows(D::VAR, p.NPTS);
    for (int i = 1; i <= m; ++i) D::VAR(i, n) = 1.0f;
  } else if (p.Iwg == 3) {
    Correct_Variances(n, p.NPTS);
  }
}

void build_calculated_abscissae(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  p.Step_Constant = 1;
  const int npts = points_of_range(p.Thmin, p.Step, p.Thmax);
  // The check comes before any point is stored.
  points_check(npts);
  p.NPTS = std::max(npts, 0);
  const int m = rows(D::TXV, p.NPTS);
  for (int i = 1; i <= m; ++i) D::TXV(i, n) = Vardex_Pattern_Data::Grid_Point(p.Thmin, i, p.Step);
  // The spare row beyond the last point, for the look-ups of the profile calculation.
  if (p.NPTS >= 1 && p.NPTS + 1 <= D::TXV.extent(1))
    D::TXV(p.NPTS + 1, n) = p.Thmin + static_cast<float>(p.NPTS) * p.Step;
}

// ---------------------------------------------------------------------------------------- backgrounds

float background_coefficient(const RD::Pattern_Record& p, int k) { return p.Glb(RD::glb::Back(k)); }

// B1 + B2 g + ... + B9 g^8 + B10/x + B11/x^2 + B12/x^3 with g = x/Bkpos - 1. A term whose coefficient is 0
// adds nothing, so an origin or abscissa at 0 matters only to the terms that are used; a used term that
// cannot be evaluated stops the run rather than fill the pattern with values that are not numbers.
void polynomial_background(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::FVec<float, 12> b{};
  for (int k = 1; k <= 12; ++k) b(k) = background_coefficient(p, k);
  bool powers_used = false, inverses_used = false;
  for (int k = 2; k <= 9; ++k) powers_used = powers_used || b(k) != 0.0f;
  for (int k = 10; k <= 12; ++k) inverses_used = inverses_used || b(k) != 0.0f;
  if (powers_used && p.Bkpos == 0.0f)
    FE::Fatal_Stop(" Background polynomial with its origin at 0: give a non-zero Bkpos ", 1);
  const int m = rows(D::BK, std::min(p.NPTS, D::TXV.extent(1)));
  for (int i = 1; i <= m; ++i) {
    const float x = D::TXV(i, n);
    if (inverses_used && x == 0.0f)
      FE::Fatal_Stop(" Background polynomial with inverse terms at a point at 0 ", 1);
    float bk = b(1);
    if (powers_used) {
      const float g = x / p.Bkpos - 1.0f;
      for (int k = 2; k <= 9; ++k)
        if (b(k) != 0.0f) bk += b(k) * vx::rt::powi(g, k - 1);
    }
    if (inverses_used)
      for (int k = 10; k <= 12; ++k)
        if (b(k) != 0.0f) bk += b(k) / vx::rt::powi(x, k - 9);
    D::BK(i, n) = bk;
  }
}

// 24 Chebychev terms over the pattern's range.
void chebychev_background(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  const float mid = (p.Thmax + p.Thmin) / 2.0f;
  const float width = p.Thmax - p.Thmin;
  // The series lives on the scale from Thmin to Thmax: a range of no width leaves it no points to tell apart.
  if (!(width != 0.0f)) FE::Fatal_Stop(" Chebychev background over a range of no width: Thmax must differ from Thmin ", 1);
  const int m = rows(D::BK, std::min(p.NPTS, D::TXV.extent(1)));
  for (int i = 1; i <= m; ++i) {
    // A range of no width puts every point at its middle.
    float u = width != 0.0f ? 2.0f * (D::TXV(i, n) - mid) / width : 0.0f;
    u = std::clamp(u, -1.0f, 1.0f);
    const float t = std::acos(u);
    float bk = background_coefficient(p, 1);
    for (int k = 1; k <= 23; ++k) bk += background_coefficient(p, k + 1) * std::cos(static_cast<float>(k) * t);
    D::BK(i, n) = bk;
  }
}

// The Debye-like terms added to the polynomial: c_m sin(u)/u, u = Q r_m, Q = 4 pi sin(theta) / lambda; a term of
// vanishing argument adds its amplitude.
void debye_background(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  if (p.Lambda1 == 0.0f) return;
  const int m = rows(D::BK, std::min(p.NPTS, D::TXV.extent(1)));
  for (int i = 1; i <= m; ++i) {
    const float q = 4.0f * Pi_F * MG::sind_sp(D::TXV(i, n) * 0.5f) / p.Lambda1;
    float add = 0.0f;
    for (int k = 0; k <= 5; ++k) {
      const float c = p.Glb(RD::glb::Debye_Amp_First + k);
      const float u = q * p.Glb(RD::glb::Debye_Dist_First + k);
      add += std::fabs(u) < 1.0e-4f ? c : c * std::sin(u) / u;
    }
    D::BK(i, n) += add;
  }
}

// The Fourier filter of the background needs a window of a point or more, and its power of 2 within the points
// dimension.
void fourier_filter_check(const RD::Pattern_Record& p) {
  // A window below one point removes no frequency, and one below 0 would raise every weight above 1.
  if (!(p.Fourier_Window >= 1.0f))
    FE::Fatal_Stop(" Window for Fourier filtering below one point: give a window of 1 or more ", 1);
  const int m = Vardex_Background_Filter::Filter_Length(p.NPTS, p.Fourier_Window);
  if (m > D::MaxPOINT) {
    FE::Write_Message(" Too many data points for Fourier filtering, NPTS= ", p.NPTS, 0.0f, 1);
    FE::Write_Message("                                          FWINDOW= ", 0, p.Fourier_Window, 2);
    FE::Write_Message(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", m, 0.0f, 1);
    FE::Write_Message(" M(2^k) should be less than ", D::MaxPOINT, 0.0f, 1);
    FE::Fatal_Stop(" You should diminish your maximum 2Theta/TOF/En ! ", 1);
  }
}

// The profiles read and their coefficients and codes, on the listing.
void report_background_profiles(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  const int count = std::clamp(p.N_Back_Profiles, 0, RD::N_BACK_FILES);
  std::vector<float> c, codes;
  for (int k = 1; k <= count; ++k) {
    c.push_back(p.Glb(RD::glb::Back_Profile_First - 1 + k));
    codes.push_back(p.Glb_Code(RD::glb::Back_Profile_First - 1 + k));
  }
  vx::rt::write(Listing_Unit, "(/,a,i2)", " => Additional background profiles read : ", count);
  vx::rt::write(Listing_Unit, "(a)", "    Coefficients of the linear combination and codes : ");
  vx::rt::write(Listing_Unit, "(10f12.4)", c);
  vx::rt::write(Listing_Unit, "(10f12.4)", codes);
  vx::rt::write_line(Listing_Unit, "");
  for (int k = 1; k <= count; ++k)
    vx::rt::write(Listing_Unit, "(a,i1,a,a)", "    Background profile #", k, " read from file: ",
                  BP::File_Name(k).trimmed());
  vx::rt::write_line(Listing_Unit, " ");
}

// 18 terms of a cosine series in the abscissa, taken in degrees; a bank's range spans half a turn.
void cosine_background(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  const float f = p.Uni == 1 ? 180.0f / p.Thmax : 1.0f;
  const int m = rows(D::BK, std::min(p.NPTS, D::TXV.extent(1)));
  for (int i = 1; i <= m; ++i) {
    const float x = D::TXV(i, n);
    float bk = background_coefficient(p, 1);
    for (int k = 1; k <= 17; ++k) bk += background_coefficient(p, k + 1) * MG::cosd_sp(static_cast<float>(k) * f * x);
    D::BK(i, n) = bk;
  }
}

// The background file of the pattern: after its title, the background of every point, either as one list
// (equally spaced points) or one line of abscissa and background per point, comment lines beginning with "!".
void background_file(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  FE::Open_Job_Files(12, n, 1);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.view(), 1);
  const std::string file = "Background file " + vx::rt::unit_file(Bac_Unit);
  Vardex_Pattern_Data::Counted_Records next{Bac_Unit};
  std::string record;
  if (!next(record)) FE::Fatal_Stop(" End of file *.BAC ", 1);
  const int npts = rows(D::BK, p.NPTS);
  if (p.Step_Constant == 1) {
    // Values the list leaves unset (a slash or null values) keep what the column held.
    std::vector<float> bk(static_cast<size_t>(npts));
    for (int i = 1; i <= npts; ++i) bk[static_cast<size_t>(i - 1)] = D::BK(i, n);
    if (!Vardex_Pattern_Data::Read_Free_Values(file, std::ref(next), bk, "background")) {
      if (next.ended) FE::Fatal_Stop(" End of file *.BAC ", 1);
      // A value that is not a number would otherwise leave the background half read without a word.
      FE::Fatal_Stop(" Error reading file *.BAC ", 1);
    }
    for (int i = 1; i <= npts; ++i) D::BK(i, n) = bk[static_cast<size_t>(i - 1)];
  } else {
    // Every line but a comment or a blank one is a point, in order: a line that does not read is refused at its
    // line rather than taken as the end of the points, which would leave the rest of the background as it was.
    int i = 0;
    while (i < npts && next(record)) {
      const std::string text = vx::rt::trim(vx::rt::adjustl(record));
      if (text.empty() || text[0] == '!') continue;
      const std::string at = " line " + std::to_string(next.line);
      float x = 0.0f, y = 0.0f;
      if (!vx::rt::read_list_from(text, x, y).ok())
        Vardex_Pattern_Data::Refuse_Item(file, at, "background", text, "abscissa");
      Vardex_Pattern_Data::Checked_Abscissa(file, at, "abscissa", x);
      D::BK(++i, n) = Vardex_Pattern_Data::Checked_Count(file, at, "background", y);
    }
  }
  vx::rt::close(Bac_Unit);
}

// A natural cubic spline through the background points; the straight lines are the cycles' own drawing.
void spline_background(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  const int nb = std::min(p.Nba, D::IBACP);
  const int npts = rows(D::BK, std::min(p.NPTS, D::TXV.extent(1)));
  if (nb < 1 || npts < 1) return;

  // Nodes: the background points and, when they stop short of the range, one more at its end. The extra
  // node is local: the pattern's points and heights stay as they are.
  vx::rt::Vec<float> px(nb + 1), ph(nb + 1);
  for (int j = 1; j <= nb; ++j) {
    px(j) = p.Back_Pos(j);
    ph(j) = p.Glb(RD::glb::Back(j));
  }
  int nn = nb;
  if (px(nb) < p.Thmax) {
    ++nn;
    px(nn) = p.Thmax;
    ph(nn) = ph(nb);
  }

  // Leading part: the points before the first background point take its height.
  int j0 = 1;
  if (px(1) > p.Thmin) {
    if (p.Step_Constant == 1) {
      const float r = (px(1) - p.Thmin) / p.Step + 1.5f;
      j0 = std::isfinite(r) ? static_cast<int>(std::clamp(r, -1.0f, static_cast<float>(npts + 1))) : 1;
    } else {
      vx::rt::Vec<float> x(npts);
      for (int i = 1; i <= npts; ++i) x(i) = D::TXV(i, n);
      j0 = MG::locate_r(x, npts, px(1));
    }
    j0 = std::max(j0, 1);
    // Never past the pattern's own points, however far beyond its range the first point lies; such a
    // pattern is all leading part.
    for (int i = 1; i <= std::min(j0, npts); ++i) D::BK(i, n) = ph(1);
  }

  vx::rt::Vec<float> y2(nn);
  MG::spline(px, ph, nn, 9.9e32f, 9.9e32f, y2);
  for (int i = j0; i <= npts; ++i) {
    float y = 0.0f;
    MG::splint(px, ph, y2, nn, D::TXV(i, n), y);
    D::BK(i, n) = y;
  }
}

}  // namespace

// ------------------------------------------------------------------------------------------------ steps

void Pattern_Conditions(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  if (RD::Run.Cry == -4 || std::abs(RD::Run.Cry) > 4)
    FE::Stop_Not_Available("Cry " + std::to_string(RD::Run.Cry) + " (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)");
  // The data-file lines of every pattern and the summary's title open the report, before any pattern's
  // conditions.
  if (pattern == 1) Report_Data_Files();

  // The user's tabulated shapes are read once per job, by the first pattern that takes them.
  bool numerical = p.Npr == 8;
  for (int ph = 1; ph <= RD::Run.Nph; ++ph) numerical = numerical || RD::Phase_Pattern(ph, pattern).Npr == 8;
  if (numerical) Vardex_Peak_Shapes::Read_Numerical_Profile_File();
  if (p.Cor != 0) read_correction_file(pattern);

  const int nba = RD::Signed_Nba(p);
  p.Background_File_Flag = (nba == 1 || nba == -2 || nba == -3) ? RD::L_True : RD::L_False;
  Report_Conditions_Header(pattern);

  p.Xray_Pattern_Flag = (p.Job == 0 || p.Job == 2) ? 1 : 0;
  if (std::abs(p.Job) > 4) FE::Fatal_Stop(" Invalid JOBTYP ", 1);
  Report_Job_Kind(pattern);
  Report_Energy_Line(pattern);
  Report_Correction_File(pattern);
  // Single-crystal runs describe no geometry, counts or profile of a pattern.
  if (RD::Run.Cry != 0) return;
  Report_Geometry_And_Abscissa(pattern);
  Report_Title_And_Counts(pattern);
  Report_Orientation_And_Weights(pattern);
  // Besides its lines, this step sets Ppl 2 for the Fourier-filtered background.
  if (!Integrated_Pattern(pattern)) Report_Background_And_Profile(pattern);
}

void Pattern_Parameters_And_Data(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  Report_Pattern_Banner(pattern);
  if (p.Uni == 10) return Laue_Pattern_Setup(pattern);

  Report_Zero_Point(pattern);
  const float lambda = p.Glb(RD::glb::Lambda);
  if (p.Glb_Code(RD::glb::Lambda) > 0.5f && lambda > 0.01f && p.Uni == 0) {
    RD::Take_Refined_Wavelengths(p, true, false);
    Report_Refined_Wavelength(pattern);
  }
  Report_Microabsorption_And_Window(pattern);
  Report_Background_Coefficients(pattern);
  // Time-of-flight and energy calibrations take the place of the displacement lines.
  if (p.Uni == 1 || p.Uni == 2) Report_Bank_Calibration(pattern);
  else Report_Displacement(pattern);

  const int job = std::abs(p.Job);
  if (job <= 1 || job == 4) {
    read_observed_pattern(pattern);
    Report_Bank_Range(pattern);
    points_check(p.NPTS);
  } else {
    build_calculated_abscissae(pattern);
  }

  if (p.Nba == 2 && p.Nba_Sign < 0) fourier_filter_check(p);
}

void Initial_Background(int pattern) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  if (Integrated_Pattern(pattern)) return;
  const int nba = RD::Signed_Nba(p);
  const bool profiles = p.More == 2 || p.More == 3;
  if (profiles) {
    BP::Read_Background_Profiles(pattern);
    report_background_profiles(pattern);
  }

  if (nba == 0 || nba == -3) {
    polynomial_background(pattern);
  } else if (nba == -1) {
    polynomial_background(pattern);
    debye_background(pattern);
  } else if (nba == -5) {
    chebychev_background(pattern);
  } else if (nba == -4) {
    cosine_background(pattern);
  } else if (nba == 1 || nba == -2) {
    background_file(pattern);
  } else {
    if (nba <= -6) spline_background(pattern);
    else Vardex_Cycle_Background::Interpolate_Lines(pattern);
  }
  if (profiles && !BP::Profiles_Added_At_Points(p)) {
    const int m = rows(D::BK, std::min(p.NPTS, D::TXV.extent(1)));
    for (int i = 1; i <= m; ++i) D::BK(i, pattern) += BP::Profile_Sum(i, pattern);
  }
}

}  // namespace Vardex_Setup::detail
