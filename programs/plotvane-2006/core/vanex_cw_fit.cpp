/*
 * Carries one constant-wavelength fit from the opened listing to the refined job and its files.
 * The parameters sit in one flat vector held by the setup module: nine global ones, the background
 * ordinates, then four per peak, and the indices here follow that layout. A run prepares copies of
 * the conditions and the vector, hands them over, lets the minimiser work on the shared ones, and
 * reads the results back from there. Points and peak tables belong to the model module, so the
 * last steps depend on a final evaluation at the kept values and on the points not yet being
 * released. The two width residuals read their targets from shared state, which must be set before
 * each root search.
 */
#include "core/vanex_cw_fit.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <utility>

#include "core/vanex_configuration.hpp"
#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_run.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "math/orvl_math_general_roots.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

struct vanex_cw_fit::CW_Fit_Access {
  static constexpr CW_Fit_State& Values = CW_Fit_Record::Values;
};

namespace vanex_cw_fit {

namespace {

namespace F = vanex_fit_setup;
namespace M = vanex_cw_model;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace LS = ORVL_Least_Squares;
using vx::rt::sformat;

using vanex_fit_run::Line_End;
using vanex_fit_run::Listing;
using vanex_fit_run::Value_Sigma;

// Text in exactly n characters, left-adjusted.
std::string field(std::string s, size_t n) {
  // A text longer than n is cut as well as a shorter one padded, so a column keeps its width
  // whatever the value.
  s.resize(n, ' ');
  return s;
}

// The listing's "value": the parameter in 14 characters with 6 decimals and its code in 3.
std::string value_code(int i) {
  return sformat("(F14.6,I3)", F::State().Fit_Vector.value(i), static_cast<int>(F::State().Fit_Vector.refine_code(i)));
}

void write_head_first(const Listing& l, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int na,
                      int nb) {
  const auto& job = F::State().Job;
  l.line(" ");
  l.line(" ");
  l.line("            ------------------------------------ ");
  l.line("      --- PROGRAM: Peaksolve (Embedded in plotvane-2006 --- ");
  l.line("        Vardex Viduv: peak fitting of the plotting program  ");
  l.line("                 (version 5.0 November - 2015)  ");
  l.line("            ------------------------------------ ");
  l.line("");
  l.line(std::string(" => TITLE: ").append(pattern.title.view()));
  l.line("");
  l.line(" => 2Theta range, peaks and cycles read ");
  l.line(sformat("(A,1X,F12.6)", " => 2Theta(init)    :", job.x_ini));
  l.line(sformat("(A,1X,F12.6)", " => 2Theta(fin )    :", job.x_fin));
  l.line(sformat("(A,1X,I5)", " => Number of peaks :", na));
  l.line(sformat("(A,1X,I5)", " => Number of background points :", nb));
  l.line(sformat("(A,1X,I5)", " => Number of cycles:", F::State().Conditions.max_cycles));
}

// Reads the shared vector and not the run's copy, so it must follow Take_Run_Start; the listing
// then shows the ratio and D_L as the run really starts with them.
void write_head_rest(const Listing& l, int na, int nb, int nf) {
  const auto& job = F::State().Job;
  const auto& v = F::State().Fit_Vector;
  l.line(sformat("(A,2F14.6)", " => Wave (A)               :", job.Lambda1, job.Lambda2));
  l.line("");
  l.line(" => Global parameters                 Flag");
  l.line(" => Kalph2/Kalph1 ratio    :" + value_code(1));
  l.line(" => Asymmetry parameter S_L:" + value_code(2));
  l.line(" => Asymmetry parameter D_L:" + value_code(3));
  l.line("");
  l.line("      Profile Parameters for Pseudo-Voigt");
  l.line("        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
  l.line("    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
  l.line("    ETA  = Eta0 + X * 2T ");
  l.line("");
  static const char* const labels[6] = {" => Parameter  U           :", " => Parameter  V           :",
                                        " => Parameter  W           :", " => Parameter  Z           :",
                                        " => Parameter Eta0         :", " => Parameter  X           :"};
  // U is parameter 4 and X parameter 9, hence the offset of 3.
  for (int i = 1; i <= 6; ++i) l.line(labels[i - 1] + value_code(3 + i));
  l.line("");
  l.line(" => Background parameters");
  l.line("      Scatt. Variable     Background  Flag");
  for (int j = 1; j <= nb; ++j)
    l.line(sformat("(2F18.4,I4)", W::State().Background_Points.x(j), v.value(9 + j),
                   static_cast<int>(v.refine_code(9 + j))));
  l.line("");
  l.line("      Position      Intensity      D-Gamma         D-Eta          Flags");
  l.line("");
  for (int k = 1; k <= na; ++k) {
    // b is the index just before the peak's four values. With nb = 2 the third peak has b = 9 + 2
    // + 8 = 19: position at 20, intensity at 21, width shift at 22 and eta shift at 23.
    const int b = 9 + nb + 4 * (k - 1);
    l.line(sformat("(F14.6,F14.2,2F14.6,5X,4I3)", v.value(b + 1), v.value(b + 2), v.value(b + 3), v.value(b + 4),
                   static_cast<int>(v.refine_code(b + 1)), static_cast<int>(v.refine_code(b + 2)),
                   static_cast<int>(v.refine_code(b + 3)), static_cast<int>(v.refine_code(b + 4))));
  }
  l.line("");
  l.line(sformat("(A,I4)", " => Total number of refined parameters: ", nf));
  l.line("");
}

// The resolution file: made with its two header lines, or opened at its end. False when it cannot be.
bool open_irf(std::ofstream& out, const std::string& name, int na) {
  std::error_code ec;
  // Asked before the file is opened, because opening in append mode creates it and the two header
  // lines would then be left out of a new file.
  const bool existed = std::filesystem::exists(name, ec);
  out.open(name, std::ios::binary | std::ios::app);
  if (!out.is_open()) return false;
  if (!existed) {
    const std::string e = Line_End();
    out << "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L" << e;
    out << "     " << sformat("(I3)", na) << "    <<<< Include number of points in the following list" << e;
  }
  return true;
}

// The values of the fitted points at the vector as it stands, and the per-peak tables with them.
void evaluate_final() {
  auto& pts = M::Points_For_Fit();
  // A copy, because the evaluation clears the derivative array of the vector it is given. The loop
  // starts at point 1, which is what makes the peak tables anew from these values.
  auto v = F::State().Fit_Vector;
  for (int i = 1; i <= pts.m; ++i) M::Calc_CW_Profile_Point(i, pts.x(i), pts.ycalc(i), v, false);
}

}  // namespace

// The cubic is 0 at q = 0 and 1 at q = 1 (1.36603 - 0.47719 + 0.11116), so a target between 0 and
// 1 has its root in that interval. A target of 0.5 gives q of about 0.422.
float Tch_Eta_Residual(float q) {
  return State().Tch_Target_Eta - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q);
}

// The total width is the fifth root of a quintic sum in both widths. With g = 0 it is the
// Lorentzian width and with that width 0 it is g. The sum is held at 0 or above because a negative
// base with a fractional power gives NaN.
float Tch_Fwhm_Residual(float g) {
  const float l = State().Tch_Lorentz_Width;
  const float g2 = g * g, l2 = l * l;
  const float s = g2 * g2 * g + 2.69269f * g2 * g2 * l + 2.42843f * g2 * g * l2 + 4.47163f * g2 * l2 * l +
                  0.07842f * g * l2 * l2 + l2 * l2 * l;
  return State().Tch_Target_Fwhm - std::pow(std::max(s, 0.0f), 0.2f);
}

float Brent_Root(const std::function<float(float)>& f, float x1, float x2, float tol, bool& bracketed) {
  const float root = orvl_math_general::brent_root(f, x1, x2, tol);
  // The flag belongs to the math module and reflects the search just made, so it is read before
  // another call there can change it.
  bracketed = !orvl_math_general::Err_MathGen;
  return root;
}

void Write_CW_Fit_Report(const vanex_fit_talk::Fit_Talk& talk) {
  auto Write_Info_Window = [&talk](std::string_view s) { talk.line(s); };
  const auto& v = F::State().Fit_Vector;
  const int nb = F::State().Job.n_ba;
  // Inverts n_params = 9 + nb + 4 * na: with 23 parameters and nb = 2 there are 3 peaks. A vector
  // too short for the fixed part gives 0 and not a negative count.
  const int na = std::max(0, (v.n_params - 9 - nb) / 4);
  for (const char* s : {"  ----------------------------------------", "  Final parameters and Standard Deviations",
                        "  ----------------------------------------", "  ", "  Global Profile Parameters:  "})
    Write_Info_Window(s);
  static const char* const labels[9] = {"Kalph2/Kalph1 ratio: ", "Asymmetry-1(S_L)   : ", "Asymmetry-2(D_L)   : ",
                                        "  U-Caglioti       : ", "  V-Caglioti       : ", "  W-Caglioti       : ",
                                        "  Z-(Z/cosTheta)   : ", "  Eta0(PV-function): ", "X(Eta=Eta0+X 2Theta: "};
  for (int i = 1; i <= 9; ++i) Write_Info_Window(labels[i - 1] + Value_Sigma(v.value(i), v.sigma(i)));
  Write_Info_Window(" ");
  Write_Info_Window("  Background Parameters:");
  Write_Info_Window("       2Theta        Background ");
  for (int j = 1; j <= nb; ++j)
    Write_Info_Window(sformat("(F14.4)", W::State().Background_Points.x(j)) + "   " +
                      Value_Sigma(v.value(9 + j), v.sigma(9 + j)));
  // The intensities start at 9 + nb + 2 and repeat every 4 values. The factor is applied to the
  // value and its deviation alike, and only in the printed text; the vector keeps its own scale.
  const float s = vanex_fit_run::Report_Intensity_Scale(na, 9 + nb + 2, 4, talk);
  Write_Info_Window(" ");
  Write_Info_Window("  Reflection Parameters:");
  Write_Info_Window("            2Theta         Intensity        Shift-FWHM         Shift-Eta");
  for (int k = 1; k <= na; ++k) {
    const int b = 9 + nb + 4 * (k - 1);
    Write_Info_Window(field(Value_Sigma(v.value(b + 1), v.sigma(b + 1)), 18) +
                      field(Value_Sigma(v.value(b + 2) * s, v.sigma(b + 2) * s), 18) +
                      field(Value_Sigma(v.value(b + 3), v.sigma(b + 3)), 18) +
                      field(Value_Sigma(v.value(b + 4), v.sigma(b + 4)), 18));
  }
}

void Run_CW_Fit(std::string_view file_name, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error,
                const vanex_fit_talk::Fit_Talk& talk) {
  // These three refer to the shared state and are not copies: after Take_Run_Start and the
  // minimisation they show the run's conditions and the refined values, which the later steps rely
  // on.
  const auto& job = F::State().Job;
  const auto& cond = F::State().Conditions;
  const auto& v = F::State().Fit_Vector;
  auto bkg = W::State().Background_Points;
  const std::string e = Line_End();

  // The listing comes first: a run that cannot keep its record changes nothing.
  const std::string stem = F::Pik_Stem(file_name);
  const std::string listing_name = stem + "_pf.out";
  Listing l;
  if (!vanex_fit_run::Open_Listing(l, listing_name, talk)) {
    error = 1;
    return;
  }

  // 1-2
  auto run_cond = cond;
  // Only the copy changes here; the shared conditions follow at Take_Run_Start, together with the
  // vector.
  run_cond.converged = false;
  run_cond.corr_threshold = 70;
  run_cond.tolerance = 1.0e-5f;
  float chi2 = 0.0f;
  const int na = vanex_fit_run::Active_Peaks();
  const int nb = job.n_ba;
  // The outer background points are moved to the ends of the range, so that with ascending
  // positions the points in between fall in some interval. With nb = 1 both lines set the same
  // point, and its position does not matter because the model then takes a constant.
  if (nb >= 1) {
    bkg.x(1) = job.x_ini;
    bkg.x(nb) = job.x_fin;
  }
  W::Take_Background_Points(bkg);

  // 3
  std::ofstream irf;
  bool irf_open = false;
  const std::string irf_name = stem + "_pf.irf";
  if (job.make_irf) {
    irf_open = open_irf(irf, irf_name, na);
    // A resolution file that cannot be opened does not stop the fit; irf_open stays false and the
    // conversion of the widths is skipped later.
    if (!irf_open) talk.error("Unable to create the file " + irf_name);
  }

  // 4-6
  write_head_first(l, pattern, na, nb);
  const int np = 9 + nb + 4 * na;
  auto run_v = v;
  run_v.n_params = np;
  // Clearing bit 2 leaves 0 for Jobt 0 and 2, the cases with one wavelength. The ratio is then
  // zero and fixed, and this has to happen before the free parameters are counted.
  if ((job.Jobt & ~2) == 0) {
    run_v.value(1) = 0.0f;
    run_v.refine_code(1) = 0;
  }
  int nf = 0;
  for (int i = 1; i <= np; ++i)
    if (run_v.refine_code(i) != 0) ++nf;
  // Must equal the number of nonzero codes in the vector taken below, because the model hands out
  // the free values by walking those codes.
  run_cond.n_free = nf;
  const bool dl_zero = run_v.value(3) <= 1.0e-5f;
  // The sum is tested with D_L as given, before it is set to zero. With S_L = 0.000005 and D_L =
  // 0.000008 the sum of 0.000013 turns asymmetry on, while D_L alone is below the limit and counts
  // as zero.
  M::Set_Asymmetry_Switches(run_v.value(2) + run_v.value(3) >= 1.0e-5f ? -1 : 0, dl_zero ? 1 : 0);
  if (dl_zero) run_v.value(3) = 0.0f;
  // From here on the shared state holds the run's start, which both the rest of the heading and
  // the model routine read.
  F::Take_Run_Start(run_cond, run_v);
  write_head_rest(l, na, nb, nf);

  // 7
  auto& pts = M::Points_For_Fit();
  int m = 0;
  if (!vanex_fit_run::Fill_Points(pattern, l, "Error allocating Space for Fitting Procedure!", m, talk)) {
    error = 1;
    return;
  }

  // 8
  vx::rt::Text<256> info;
  const LS::LSQ_Model_Jacobian model = M::CW_Fit_Function;
  vanex_fit_run::Minimise(model, m, chi2, info, talk);
  // The last evaluation of the minimiser may be a rejected trial: the calculated values, the widths and the
  // background part are those of the values kept.
  evaluate_final();

  // 9-11
  const std::string final_line = sformat("(A,F15.5)", " => Final   Chi2:", chi2);
  talk.info(info.trimmed() + e + final_line);
  vx::rt::write_line(6, std::string(" => ").append(info.view().substr(0, 26)));
  // The message has a fixed layout, its second part starting after 30 characters. substr throws
  // when it starts past the end, so the view must be at least 30 characters long.
  vx::rt::write_line(6, std::string(" => ").append(vx::rt::trim(info.view().substr(30))));
  F::Mark_Fit_Done();
  Write_CW_Fit_Report(talk);
  vx::rt::write_line(6, final_line);
  l.line(final_line);
  LS::Write_LM_Fit_Report(chi2, 0.0f, m, pts.x, pts.yobs, pts.ycalc, pts.w, l.unit, cond, v);
  vx::rt::close(l.unit);

  // 12
  const float s_l = v.value(2), d_l = v.value(3);
  const auto& t = M::State().Tables;
  if (irf_open) {
    // The tables hold at most Max_Peaks entries, so their own count bounds the loop along with the
    // number of active peaks.
    for (int k = 1; k <= na && k <= t.na; ++k) {
      const float pos = v.value(9 + nb + 4 * (k - 1) + 1);
      const float h = t.h1(k), eta = t.eta1(k);
      // The comparisons are negated so that NaN also ends here, as from a negative value under the
      // root of the width. Such a peak, or one with eta of 1.2, keeps its row with stars for the
      // two widths.
      if (!(h >= 1.0e-6f) || !(eta <= 1.0f) || !(eta >= 1.0e-6f)) {
        irf << sformat("(A,F12.6,A,2A,2F12.6)", " ", pos, " ", "    ******", "    ******", s_l, d_l) << e;
        continue;
      }
      bool bracketed = false;
      CW_Fit_Access::Values.Tch_Target_Eta = eta;
      const float q = Brent_Root(Tch_Eta_Residual, 0.0f, 1.0f, 1.0e-6f, bracketed);
      // The share q of the total width is the Lorentzian part. For h = 0.1 and eta = 0.5, q is
      // about 0.422, hl about 0.0422 and the search below gives hg of about 0.0753.
      const float hl = q * h;
      CW_Fit_Access::Values.Tch_Target_Fwhm = h;
      CW_Fit_Access::Values.Tch_Lorentz_Width = hl;
      // Both targets must be set first. At g = 0 the total width is hl, not above h, and at g = h
      // it is at least h, so the root lies between 0 and h.
      const float hg = Brent_Root(Tch_Fwhm_Residual, 0.0f, h, 1.0e-6f, bracketed);
      irf << sformat("(A,F12.6,A,4F12.6)", " ", pos, " ", hg, hl, s_l, d_l) << e;
    }
    irf.close();
    // Checked after closing, since buffered text may fail to reach the disk only then.
    if (irf.fail()) talk.error("Unable to create the file " + irf_name);
  }

  // 13
  vanex_fit_run::Copy_Calculated(pattern);

  // 14
  vanex_fit_run::Mark_Fitted_Plot(m, na, 9 + nb + 1, 4);
  W::Set_PRF_Curves(W::State().Show_Ycalc, W::State().Show_Difference, W::State().Show_Reflexions, false);

  // 15
  if (job.plot_peaks && na <= 15) {
    // Profile 1 stays the fitted pattern and peak k goes to profile k + 1, hence one more than the
    // peaks.
    P::Set_Profile_Count(na + 1);
    vx::rt::Vec<float> prof;
    for (int k = 1; k <= na; ++k) {
      P::Profile_Info peak_info = P::Info(k + 1);
      peak_info.file_name = "Peak_number: " + sformat("(I2)", k);
      P::Diffraction_Pattern pk = pattern;
      // With asymmetry switched off the model ignores S_L and D_L, so the single peaks are drawn
      // with zeros to match the fitted curve.
      const float sl = M::State().Asymmetry_On != 0 ? s_l : 0.0f, dl = M::State().Asymmetry_On != 0 ? d_l : 0.0f;
      vx::rt::Vec<float> fit_y(std::max(m, 1), 0.0f);
      if (m > 0) {
        vx::rt::Vec<float> xs(m);
        for (int i = 1; i <= m; ++i) xs(i) = pts.x(i);
        Vardex_Axial_Divergence::Axial_Divergence_Profile(xs, prof, t.pos1(k), std::max(t.eta1(k), 1.0e-6f), t.h1(k),
                                                          sl, dl);
        // Each single peak is drawn standing on the fitted background; the second wavelength's
        // share is then added to the same curve.
        for (int i = 1; i <= m; ++i) fit_y(i) = t.i1(k) * prof(i) + pts.bgr(i);
        if (t.two_waves) {
          Vardex_Axial_Divergence::Axial_Divergence_Profile(xs, prof, t.pos2(k), t.eta2(k), t.h2(k), sl, dl);
          for (int i = 1; i <= m; ++i) fit_y(i) += t.i2(k) * prof(i);
        }
      }
      for (int i = 1, c = 0; i <= pk.npts; ++i) {
        const float x = pk.x(i);
        // c advances only for points strictly inside the range, so this test must pick the same
        // points in the same order as those in pts. Points outside, and those exactly on a limit,
        // keep the pattern's own intensity.
        if (x > job.x_ini && x < job.x_fin) pk.y(i) = fit_y(++c);
      }
      P::Store_Profile(k + 1, std::move(pk), std::move(peak_info));
    }
    std::ofstream xyy("peaksolve_obscalc.xyy", std::ios::binary | std::ios::trunc);
    if (!xyy.is_open()) {
      talk.error("Unable to create the file peaksolve_obscalc.xyy");
    } else {
      for (int i = 1; i <= pattern.npts; ++i) {
        std::string row = sformat("(F12.4,2F12.2)", pattern.x(i), pattern.y(i), pattern.ycalc(i));
        // Each row holds 2theta, observed and calculated intensity, then one column per peak read
        // back from the profiles just stored.
        for (int k = 1; k <= na; ++k) row += sformat("(F12.2)", P::Pattern(k + 1).y(i));
        xyy << row << e;
      }
      xyy.close();
      if (xyy.fail()) talk.error("Unable to create the file peaksolve_obscalc.xyy");
    }
  } else {
    // Leaves only the fitted pattern, so single peaks of an earlier run are no longer counted.
    P::Set_Profile_Count(1);
  }

  // 16
  talk.plot(P::Store().nperfiles, job.x_ini, job.x_fin, W::State().Plot_Ymin, W::State().Plot_Ymax);

  // 17
  auto fitted = job;
  for (int i = 1; i <= 6; ++i) fitted.glb(i) = v.value(3 + i);
  fitted.asym(1) = v.value(2);
  fitted.asym(2) = v.value(3);
  fitted.ratio = v.value(1);
  W::Set_Fitted(true);
  // Taken afresh, so that the copy from the start of the run does not overwrite what the shared
  // state holds now.
  bkg = W::State().Background_Points;
  for (int j = 1; j <= nb; ++j) bkg.y(j) = v.value(9 + j);
  W::Take_Background_Points(bkg);
  if (nb >= 1) {
    fitted.y_ini = v.value(10);
    fitted.y_fin = v.value(9 + nb);
  }
  for (int j = 1, k = 0; j <= fitted.n_peak && j <= F::Max_Fit_Peaks; ++j) {
    F::Fit_Peak& p = fitted.peaks(j);
    // The vector holds only the peaks in use, so k counts those while j walks the whole list. With
    // peaks 1 and 3 in use and nb = 2, peak 3 is the second block: b = 15 and its position is
    // value 16.
    if (p.use == 0 || k >= na) continue;
    const int b = 9 + nb + 4 * k++;
    p.pos = v.value(b + 1);
    p.intensity = v.value(b + 2);
    p.shift_sigma = v.value(b + 3);
    p.shift_eta = v.value(b + 4);
  }
  // The file writer below is given no parameter values, so the refined job has to be in place
  // before it is called.
  F::Take_Job(fitted);

  // 18-19
  std::string why;
  F::Write_CW_Pik_File(chi2, file_name, pattern.title.view(), why);
  if (!why.empty()) talk.error(why);
  // Last, because the report, the tables of curves and the single peaks all read the points.
  vanex_fit_run::Release_Points();
}

}  // namespace vanex_cw_fit
