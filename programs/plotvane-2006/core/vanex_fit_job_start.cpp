#include "core/vanex_fit_job_start.hpp"

#include <algorithm>
#include <string>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_search.hpp"
#include "core/vanex_shared_state.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace vanex_fit_job_start {

namespace {

namespace S = vanex_search;
namespace W = vanex_shared_state;
using ORVL_Diffraction_Patterns::Diffraction_Pattern;

// The points that profile 1's x and y arrays both hold.
int points_of(const Diffraction_Pattern& pat) { return std::max(0, std::min({pat.npts, pat.x.size(), pat.y.size()})); }

// y of the point at or below x, held to the first and last points; 0 for a profile without points.
float y_at(const Diffraction_Pattern& pat, float x) {
  const int n = points_of(pat);
  if (n < 1) return 0.0f;
  const int i = std::clamp(orvl_math_general::locate_r(pat.x, n, x), 1, n);
  return pat.y(i);
}

}  // namespace

void Set_Fit_Range(const Diffraction_Pattern& pat) {
  // The range: the ends of the background line, or the plot's limits on the profile.
  auto bg = W::State().Background_Points;
  if (bg.n <= 0) {
    const float x_ini = W::State().Plot_Xmin, x_fin = W::State().Plot_Xmax;
    const float y_ini = y_at(pat, x_ini), y_fin = y_at(pat, x_fin);
    vanex_fit_setup::Set_Fit_Range(x_ini, y_ini, x_fin, y_fin);
    bg.n = 2;
    bg.x(1) = x_ini;
    bg.y(1) = y_ini;
    bg.x(2) = x_fin;
    bg.y(2) = y_fin;
    W::Take_Background_Points(bg);
  } else {
    const int last = std::min(bg.n, W::Max_List_Points);
    vanex_fit_setup::Set_Fit_Range(bg.x(1), bg.y(1), bg.x(last), bg.y(last));
  }
}

bool Take_Searched_Peaks(const Diffraction_Pattern& pat, std::string& message) {
  message.clear();
  S::Search_Result r;
  S::Automatic_Search(pat, W::State().Plot_Xmin, W::State().Plot_Xmax, " ", r);
  if (S::State().Search_Failed) {
    // The reason as the start always gave it: its first 80 characters.
    vx::rt::Text<80> reason{};
    reason = S::State().Search_Message.view();
    message = reason.trimmed();
    return false;
  }
  if (r.n > W::Max_List_Points) {
    message = "Maximum number of peaks reached!";
    return false;
  }
  auto list = W::State().Peak_List;
  list.n = r.n;
  for (int i = 1; i <= r.n; ++i) {
    list.pos(i) = r.x(i);
    list.intensity(i) = r.y(i);
    list.background(i) = r.bg(i);
  }
  W::Take_Peak_List(list);
  return true;
}

bool Cut_Peak_List() {
  if (W::State().Peak_List.n <= Max_Fit_Peaks) return false;
  auto list = W::State().Peak_List;
  list.n = Max_Fit_Peaks;
  W::Take_Peak_List(list);
  return true;
}

void Set_Fit_Peaks(const Diffraction_Pattern& pat) {
  const int n = W::State().Peak_List.n;

  // The window of the width search.
  const int np = points_of(pat);
  float w = 0.0f;
  if (pat.step > 0.0f) w = 10.0f * pat.step;
  else if (np >= 2) w = 10.0f * (pat.x(2) - pat.x(1));

  // Each peak's top and, for 2theta and time of flight, its width and flank point.
  const std::string var = ORVL_Text_Tools::Lower_Case_Copy(pat.scat_var.trimmed());
  const bool two_theta = var == "2theta", tof = var == "tof";
  auto job = vanex_fit_setup::State().Job;
  for (int k = 1; k <= n; ++k) {
    vanex_fit_setup::Fit_Peak& pk = job.peaks(k);
    const float p = W::State().Peak_List.pos(k), t = W::State().Peak_List.intensity(k),
                b = W::State().Peak_List.background(k);
    pk.pos = p;
    pk.intensity = t;
    pk.top_marked = true;
    if (two_theta || tof) {
      const float f = ORVL_Diffraction_Patterns::Pattern_FWHM(pat, p, t, b, w);
      pk.shift_sigma = f;
      pk.shift_alpha = two_theta ? p - f / 2.0f : 0.0f;
      pk.shift_beta = two_theta ? b + (t - b) / 2.0f : 0.0f;
      pk.flank_marked = true;
    }
  }
  job.n_peak = n;

  // Widths that are not positive take the mean of the good ones (0 when there is none).
  float sum = 0.0f;
  int good = 0;
  for (int k = 1; k <= n; ++k)
    if (job.peaks(k).shift_sigma > 0.0f) {
      sum += job.peaks(k).shift_sigma;
      ++good;
    }
  const float mean = sum / static_cast<float>(std::max(good, 1));
  for (int k = 1; k <= n; ++k) {
    vanex_fit_setup::Fit_Peak& pk = job.peaks(k);
    if (pk.shift_sigma > 0.0f) continue;
    pk.shift_sigma = mean;
    // A width the profile could not give (-1 for a peak outside it) puts no flank mark at pos + 0.5.
    if (two_theta) pk.shift_alpha = pk.pos - mean / 2.0f;
  }
  vanex_fit_setup::Take_Job(job);
}

}  // namespace vanex_fit_job_start
