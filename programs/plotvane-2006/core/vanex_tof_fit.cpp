/*
 * Runs a least-squares peak fit of one pattern and carries the result from the parameter vector to
 * the listing, the information window, the plot, the job and the .pik file. Run_Tof_Fit completes
 * copies of the shared state and hands them back before the minimiser starts, because the model
 * and the report read that state rather than arguments. The vector holds six global parameters, nb
 * background values, then six values for each peak in use; the listing head, the report and the
 * copying back all index it that way.
 */
#include "core/vanex_tof_fit.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_run.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "core/vanex_tof_model.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace vanex_tof_fit {

namespace {

namespace F = vanex_fit_setup;
namespace M = vanex_tof_model;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace LS = ORVL_Least_Squares;
using vx::rt::sformat;

using vanex_fit_run::Listing;
using vanex_fit_run::Value_Sigma;

// Text right-adjusted in n characters.
std::string right(const std::string& s, size_t n) { return s.size() >= n ? s : std::string(n - s.size(), ' ') + s; }

// Records the starting values, reading the vector, the cycle limit and the background positions
// from the shared state: the caller has to store them first. The counts come from the caller; the
// vector's own n_params is not consulted.
void write_head(const Listing& l, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int na, int nb,
                int nf) {
  const auto& job = F::State().Job;
  const auto& v = F::State().Fit_Vector;
  l.line(" ");
  l.line("            ------------------------------------ ");
  l.line("                  --- PROGRAM: Tofsolve ---");
  l.line("        Vardex Viduv: peak fitting of the plotting program  ");
  l.line("                 (version 4.0 June - 2015) ");
  l.line("            ------------------------------------ ");
  l.line("");
  std::string title(pattern.title.view());
  // Pads a short title with blanks and cuts a longer one at 180 characters.
  title.resize(180, ' ');
  l.line(" => TITLE: " + title);
  l.line("");
  l.line(" => TOF range, peaks and cycles read ");
  l.line(sformat("(A,F14.3)", " => TOF(init)       : ", job.x_ini));
  l.line(sformat("(A,F14.3)", " => TOF(fin )       : ", job.x_fin));
  l.line(sformat("(A,I5)", " => Number of peaks : ", na));
  l.line(sformat("(A,I5)", " => Number of background points : ", nb));
  l.line(sformat("(A,I5)", " => Number of cycles: ", F::State().Conditions.max_cycles));
  l.line("");
  l.line(" => Global parameters          Flag");
  // The labels follow elements 1 to 6 of the vector: the two decays, the d^4, d^2 and constant
  // terms of the variance, then eta.
  static const char* const labels[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                                        " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int i = 1; i <= 6; ++i)
    l.line(labels[i - 1] + sformat("(F14.6,I3)", v.value(i), static_cast<int>(v.refine_code(i))));
  l.line("");
  l.line(" => Background parameters");
  l.line("      Scatt. Variable     Background  Flag");
  for (int j = 1; j <= nb; ++j)
    l.line(sformat("(2F18.4,I4)", W::State().Background_Points.x(j), v.value(6 + j),
                   static_cast<int>(v.refine_code(6 + j))));
  l.line("");
  l.line("    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  l.line("");
  for (int k = 1; k <= na; ++k) {
    // Offset just before the block of peak k: with nb = 2, peak 2 has b = 14, so its position is
    // element 15 and its intensity element 16.
    const int b = 6 + nb + 6 * (k - 1);
    std::string row = sformat("(F14.6,F14.2,4F14.6)", v.value(b + 1), v.value(b + 2), v.value(b + 3), v.value(b + 4),
                              v.value(b + 5), v.value(b + 6));
    row += "     ";
    for (int i = 1; i <= 6; ++i) row += sformat("(I2)", static_cast<int>(v.refine_code(b + i)));
    l.line(row);
  }
  l.line("");
  l.line(sformat("(A,I4)", " => Total number of refined parameters: ", nf));
  l.line("");
}

}  // namespace

void Write_Tof_Fit_Report(const vanex_fit_talk::Fit_Talk& talk) {
  auto Write_Info_Window = [&talk](std::string_view s) { talk.line(s); };
  const auto& v = F::State().Fit_Vector;
  const int nb = F::State().Job.n_ba;
  // The number of peaks follows from the length of the vector, not from the job's peak list:
  // n_params = 20 with nb = 2 gives (20 - 6 - 2) / 6 = 2. A vector without peak blocks gives 0.
  const int na = std::max(0, (v.n_params - 6 - nb) / 6);
  for (const char* s : {"  ----------------------------------------", "  Final parameters and Standard Deviations",
                        "  ----------------------------------------", "  ", "  Global Profile Parameters:  "})
    Write_Info_Window(vx::rt::trim(s));
  static const char* const labels[6] = {"     Global-Alpha  : ", "     Global-Beta   : ", "        Sig-2      : ",
                                        "        Sig-1      : ", "        Sig-0      : ", "  Eta (PV-function): "};
  for (int i = 1; i <= 6; ++i) Write_Info_Window(labels[i - 1] + Value_Sigma(v.value(i), v.sigma(i)));
  Write_Info_Window(" ");
  Write_Info_Window("  Background Parameters:");
  Write_Info_Window("        TOF        Background");
  for (int j = 1; j <= nb; ++j)
    Write_Info_Window(sformat("(F14.4)", W::State().Background_Points.x(j)) + "   " +
                      Value_Sigma(v.value(6 + j), v.sigma(6 + j)));
  // 6 + nb + 2 is the intensity of the first peak, and 6 the step to the next one. The factor is
  // applied to the printed intensity and its sigma alike; the vector itself stays unscaled.
  const float s = vanex_fit_run::Report_Intensity_Scale(na, 6 + nb + 2, 6, talk);
  Write_Info_Window(" ");
  Write_Info_Window("  Reflection Parameters:");
  Write_Info_Window(
      "         TOF-Bragg         Intensity       Shift-sigma       Shift-alpha        Shift-beta         Shift-eta");
  for (int k = 1; k <= na; ++k) {
    const int b = 6 + nb + 6 * (k - 1);
    std::string row;
    for (int i = 1; i <= 6; ++i) {
      const float f = i == 2 ? s : 1.0f;
      row += right(Value_Sigma(v.value(b + i) * f, v.sigma(b + i) * f), 18);
    }
    Write_Info_Window(vx::rt::trim(row));
  }
}

void Run_Tof_Fit(std::string_view file_name, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error,
                 const vanex_fit_talk::Fit_Talk& talk) {
  // These are references into the shared state, so after the minimiser v shows the fitted values.
  // Changes go through copies that the Take_ functions store.
  const auto& job = F::State().Job;
  const auto& cond = F::State().Conditions;
  const auto& v = F::State().Fit_Vector;
  auto bkg = W::State().Background_Points;
  const std::string e = vanex_fit_run::Line_End();
  error = 0;

  // The listing comes first: a run that cannot keep its record changes nothing.
  const std::string listing_name = F::Pik_Stem(file_name) + "_pf.out";
  Listing l;
  if (!vanex_fit_run::Open_Listing(l, listing_name, talk)) {
    error = 1;
    return;
  }

  // 1-3
  float chi2 = 0.0f;
  auto run_cond = cond;
  run_cond.converged = false;
  run_cond.corr_threshold = 70;
  run_cond.tolerance = 1.0e-5f;
  const int na = vanex_fit_run::Active_Peaks();
  const int nb = job.n_ba;
  // With two or more points the outer ones move to the ends of the fit range, so that the
  // background line spans it. The model reads these positions from the shared state, hence the
  // store before the fit.
  if (nb >= 1) {
    bkg.x(1) = job.x_ini;
    bkg.x(nb) = job.x_fin;
  }
  W::Take_Background_Points(bkg);

  // 4-5
  const int np = 6 + nb + 6 * na;
  auto run_v = v;
  run_v.n_params = np;
  int nf = 0;
  // Any nonzero refinement code makes a parameter free; elements beyond np are not counted.
  for (int i = 1; i <= np; ++i)
    if (run_v.refine_code(i) != 0) ++nf;
  run_cond.n_free = nf;
  // Must come before write_head and the minimiser, which work on the stored vector and conditions.
  F::Take_Run_Start(run_cond, run_v);
  write_head(l, pattern, na, nb, nf);

  // 6-7
  auto& pts = vanex_cw_model::Points_For_Fit();
  int m = 0;
  if (!vanex_fit_run::Fill_Points(pattern, l, "Error allocating Space for TOF Fitting Procedure!", m, talk)) {
    error = 1;
    return;
  }

  // 8
  vx::rt::Text<256> info;
  const LS::LSQ_Model_Jacobian model = M::Tof_Fit_Model;
  vanex_fit_run::Minimise(model, m, chi2, info, talk);
  // The last evaluation of the minimiser may be a rejected trial: the calculated values are those of the values kept.
  auto kept = v;
  // The loop has to start at point 1, where the model rebuilds its peak tables from kept;
  // otherwise those of the last trial would be used. A copy is needed because each call clears the
  // derivative array.
  for (int i = 1; i <= m; ++i) M::Tof_Profile_Value(i, pts.x(i), pts.ycalc(i), kept);

  // 9-12
  const std::string final_line = sformat("(A,F15.5)", " => Final   Chi2:", chi2);
  const std::string_view iv = info.view();
  // The message is shown as two pieces, characters 1 to 26 and those from 31 on. The min keeps
  // substr from throwing on a text shorter than 30, which then gives an empty second piece.
  std::string box = std::string(iv.substr(0, 26)) + e + vx::rt::trim(iv.substr(std::min<size_t>(30, iv.size()))) + e +
                    final_line;
  if (box.size() > 256) box.resize(256);
  talk.info(box);
  vx::rt::write_line(6, std::string(" => ").append(iv.substr(0, 26)));
  vx::rt::write_line(6, " => " + vx::rt::trim(iv.substr(std::min<size_t>(30, iv.size()))));
  F::Mark_Fit_Done();
  Write_Tof_Fit_Report(talk);
  vx::rt::write_line(6, final_line);
  l.line(final_line);
  // Needs the recalculated ycalc and the still open unit, so it stands between the loop above and
  // the close.
  LS::Write_LM_Fit_Report(chi2, 0.0f, m, pts.x, pts.yobs, pts.ycalc, pts.w, l.unit, cond, v);
  vx::rt::close(l.unit);

  // 13
  vanex_fit_run::Copy_Calculated(pattern);

  // 14
  vanex_fit_run::Mark_Fitted_Plot(m, na, 6 + nb + 1, 6);
  talk.plot(P::Store().nperfiles, job.x_ini, job.x_fin, W::State().Plot_Ymin, W::State().Plot_Ymax);

  // 15
  auto fitted = job;
  for (int i = 1; i <= 6; ++i) fitted.glb(i) = v.value(i);
  W::Set_Fitted(true);
  bkg = W::State().Background_Points;
  for (int j = 1; j <= nb; ++j) bkg.y(j) = v.value(6 + j);
  W::Take_Background_Points(bkg);
  // The first and last background values also become the job's end values; with one point both
  // take element 7, with none they stay as they were.
  if (nb >= 1) {
    fitted.y_ini = v.value(7);
    fitted.y_fin = v.value(6 + nb);
  }
  // k counts only the peaks in use, since the others have no block in the vector and keep their
  // values. With nb = 2 and use flags 1, 0, 1, peak 1 reads from b = 8 and peak 3 from b = 14.
  for (int j = 1, k = 0; j <= fitted.n_peak && j <= F::Max_Fit_Peaks; ++j) {
    F::Fit_Peak& p = fitted.peaks(j);
    if (p.use <= 0 || k >= na) continue;
    const int b = 6 + nb + 6 * k++;
    p.pos = v.value(b + 1);
    p.intensity = v.value(b + 2);
    p.shift_sigma = v.value(b + 3);
    p.shift_alpha = v.value(b + 4);
    p.shift_beta = v.value(b + 5);
    p.shift_eta = v.value(b + 6);
  }
  F::Take_Job(fitted);

  // 16
  std::string why;
  F::Write_Tof_Pik_File(chi2, file_name, pattern.title.view(), why);
  // A .pik file that could not be written is reported, but error stays 0: the fit itself stands.
  if (!why.empty()) talk.error(why);
  // pts refers to these work arrays, so nothing may use it after this call.
  vanex_fit_run::Release_Points();
}

}  // namespace vanex_tof_fit
