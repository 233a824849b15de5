/*
 * Holds the steps shared by fits of profile 1, tied together by the fit job's state and the point
 * arrays of vanex_cw_model. Fill_Points copies the points inside the job's range, Minimise fits
 * them, and Copy_Calculated and Mark_Fitted_Plot carry the result back to the store and the plot.
 * The order matters, and the range and the pattern must stay unchanged from Fill_Points to
 * Copy_Calculated, because the latter finds each fitted point again by counting.
 */
#include "core/vanex_fit_run.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "core/vanex_configuration.hpp"
#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace vanex_fit_run {

namespace F = vanex_fit_setup;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace LS = ORVL_Least_Squares;
using vx::rt::sformat;

std::string Line_End() { return vanex_configuration::State().OS_Tag == "WIND" ? "\r\n" : "\n"; }

std::string Value_Sigma(float value, float sigma) {
  vx::rt::Text<150> t;
  ORVL_Text_Tools::Value_Sigma_Text(value, sigma, vx::rt::TextRef(t));
  return t.trimmed();
}

int Active_Peaks() {
  int na = 0;
  // Stops at Max_Fit_Peaks even when n_peak is larger; a peak counts when its use is positive.
  for (int j = 1; j <= F::State().Job.n_peak && j <= F::Max_Fit_Peaks; ++j)
    if (F::State().Job.peaks(j).use > 0) ++na;
  return na;
}

bool Open_Listing(Listing& l, const std::string& name, const vanex_fit_talk::Fit_Talk& talk) {
  l.unit = vx::rt::free_unit();
  // A negative unit number counts as failure before any open is tried. On success the unit stays
  // open in l for the caller.
  if (l.unit < 0 || !vx::rt::open(l.unit, name, {"replace", "write", "asis", "formatted"}).ok()) {
    talk.error("Unable to create the file " + name);
    return false;
  }
  return true;
}

void Release_Points() {
  auto& pts = vanex_cw_model::Points_For_Fit();
  pts.m = 0;
  for (auto* a : {&pts.x, &pts.yobs, &pts.sig, &pts.ycalc, &pts.bgr, &pts.w}) a->deallocate();
}

// Counts the points, allocates, then fills, with the same strict comparison in both passes so that
// k ends at m. Points exactly on a limit are left out: for the range 10 to 20, x values of 10, 15
// and 20 give m = 1. When memory runs out the listing is closed here, so the caller must not write
// to it afterwards.
bool Fill_Points(const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, const Listing& l,
                 const std::string& alloc_message, int& m, const vanex_fit_talk::Fit_Talk& talk) {
  const auto& job = F::State().Job;
  auto& pts = vanex_cw_model::Points_For_Fit();
  m = 0;
  for (int i = 1; i <= pattern.npts; ++i)
    if (pattern.x(i) > job.x_ini && pattern.x(i) < job.x_fin) ++m;
  try {
    pts.m = m;
    // Allocates at least one element, even when no point lies in the range; m still tells the true
    // count.
    for (auto* a : {&pts.x, &pts.yobs, &pts.sig, &pts.ycalc, &pts.bgr, &pts.w}) a->allocate(std::max(m, 1));
  } catch (const std::bad_alloc&) {
    Release_Points();
    talk.error(alloc_message);
    vx::rt::close(l.unit);
    return false;
  }
  const bool have_sigma = pattern.sigma.size() >= pattern.npts;
  int no_variance = 0;
  for (int i = 1, k = 0; i <= pattern.npts; ++i) {
    const float x = pattern.x(i);
    if (!(x > job.x_ini && x < job.x_fin)) continue;
    ++k;
    pts.x(k) = x;
    pts.yobs(k) = pattern.y(i);
    float var = have_sigma ? pattern.sigma(i) : 0.0f;
    // A point without a usable variance is weighted as a count, so that no weight is infinite.
    if (!(var > 0.0f) || !std::isfinite(var)) {
      var = std::max(std::fabs(pattern.y(i)), 1.0f);
      if (!std::isfinite(var)) var = 1.0f;
      ++no_variance;
    }
    pts.sig(k) = std::sqrt(var);
    pts.w(k) = 1.0f / var;
  }
  if (no_variance > 0) l.line(sformat("(A,I6)", " => Points with no usable variance: ", no_variance));
  return true;
}

void Minimise(LS::LSQ_Model_Jacobian model, int m, float& chi2, vx::rt::Text<256>& info,
              const vanex_fit_talk::Fit_Talk& talk) {
  // A reference into the job's state, not a copy, so the loop below sees the converged flag that
  // each Minimise_Job call leaves.
  const auto& cond = F::State().Conditions;
  // The models tell their improved chi-squares to the run's talk while it minimises, and to no one after.
  struct Told {
    // The destructor clears the pointer on every way out, exceptions included; otherwise the
    // models would keep the address of a talk that may be gone.
    explicit Told(const vanex_fit_talk::Fit_Talk& t) { vanex_cw_model::Set_Fit_Talk(&t); }
    ~Told() { vanex_cw_model::Set_Fit_Talk(nullptr); }
    Told(const Told&) = delete;
    Told& operator=(const Told&) = delete;
  } told(talk);
  F::Minimise_Job(model, m, chi2, vx::rt::TextRef(info));
  // A large start value lets the first comparison pass for ordinary chi-squares. The loop then
  // ends on convergence, on a change no greater than the tolerance, or when the user declines.
  float previous = 1.0e8f;
  while (!cond.converged && std::fabs(previous - chi2) > cond.tolerance) {
    if (!talk.question("Convergence not reached!. Do you want continue?")) break;
    previous = chi2;
    F::Minimise_Job(model, m, chi2, vx::rt::TextRef(info));
  }
}

void Copy_Calculated(const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern) {
  const auto& job = F::State().Job;
  const auto& pts = vanex_cw_model::State().Points;
  vx::rt::Vec<float> ycalc;
  // A missing or short array is made anew, and one that is long enough is copied. Elements 1 to
  // npts are all overwritten below.
  if (!pattern.ycalc_allocated || pattern.ycalc.size() < pattern.npts) ycalc.allocate(std::max(pattern.npts, 1));
  else ycalc = pattern.ycalc;
  for (int i = 1, k = 0; i <= pattern.npts; ++i) {
    const float x = pattern.x(i);
    // k rises under the same strict test as in Fill_Points, so pts.ycalc(k) belongs to this point.
    // Outside the range the observed value is copied, which makes the difference there zero.
    ycalc(i) = x > job.x_ini && x < job.x_fin ? pts.ycalc(++k) : pattern.y(i);
  }
  P::Set_Calculated_Profile(1, std::move(ycalc));
}

void Mark_Fitted_Plot(int m, int na, int first, int stride) {
  const auto& pts = vanex_cw_model::State().Points;
  const auto& v = F::State().Fit_Vector;
  float lo = 0.0f, hi = 0.0f;
  for (int i = 1; i <= m; ++i) {
    const float a = std::min(pts.yobs(i), pts.ycalc(i)), b = std::max(pts.yobs(i), pts.ycalc(i));
    lo = i == 1 ? a : std::min(lo, a);
    hi = i == 1 ? b : std::max(hi, b);
  }
  const float d = hi - lo;
  // Room is left below the data for the marks and the difference curve. With lo = 0 and hi = 100
  // the axis runs from -30 to 105, and the layout values below come to -14, 14, 1, 9 and 5.5.
  W::Set_Plot_Y_Range(lo - 0.3f * d, hi + 0.05f * d);
  P::Set_PRF_Active(1);
  P::Set_PRF_Present(true);
  W::Set_PRF_Curves(true, true, true, W::State().Show_Background);
  W::Set_PRF_Layout(lo - 0.14f * d, 0.14f * d, 1, 0.14f * d * 18.0f / 28.0f, 0.14f * d * 11.0f / 28.0f);
  // The stored info is copied, changed and put back whole, so the fields not set here keep their
  // values.
  P::Profile_Info info1 = P::Info(1);
  info1.n_phases = 1;
  info1.n_refl = na;
  info1.refl_phase.allocate(na);
  info1.refl_pos.allocate(na);
  info1.refl_label.allocate(na);
  info1.refl_code.allocate(na);
  info1.refl_vk_index.allocate(na);
  for (int k = 1; k <= na; ++k) {
    info1.refl_phase(k) = 1;
    // Positions sit in the fit vector one stride apart: with first = 5 and stride = 4, peak 3 is
    // at element 13.
    info1.refl_pos(k) = v.value(first + stride * (k - 1));
    info1.refl_label(k) = "Peak #" + sformat("(I4)", k);
  }
  P::Replace_Info(1, std::move(info1));
}

// Only tells and returns the factor; the fit vector is unchanged, so the caller has to apply it to
// the intensities it lists. A largest intensity of 25000 gives 0.4, and one of 10000 or less gives
// 1 with no message.
float Report_Intensity_Scale(int na, int first, int stride, const vanex_fit_talk::Fit_Talk& talk) {
  const auto& v = F::State().Fit_Vector;
  float largest = 0.0f;
  for (int k = 1; k <= na; ++k) largest = std::max(largest, v.value(first + stride * (k - 1)));
  if (!(largest > 10000.0f)) return 1.0f;
  // Keeps the listed intensities within the digits the report gives them.
  const float s = 10000.0f / largest;
  talk.line(" ");
  talk.line(sformat("(A,F12.7)", "  Scale factor applied to all integrated intensities:", s));
  talk.line(" ");
  return s;
}

}  // namespace vanex_fit_run
