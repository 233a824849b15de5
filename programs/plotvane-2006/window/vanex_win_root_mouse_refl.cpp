// The reflections under the pointer, their copy into the clipboard dialog, the profile under a click and the fitting tool's clicks.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_initialize.hpp"
#include "window/vanex_win_root.hpp"
#include "window/vanex_win_root_mouse.hpp"
#include "window/vanex_win_root_mouse_internal.hpp"
#include "window/vanex_win_root_mouse_support.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;

namespace {

// The result of k hits against what the search reported last; the memory takes the new list.
void settle_result(Found_Refl_Record& r, Shown_Refl_Record& memory) {
  // Nothing found: the box is to be erased only if one was up, and the memory is emptied so that
  // the same reflections count as new next time.
  if (r.count == 0) {
    r.show = false;
    r.erase = memory.shown;
    memory = {};
    return;
  }
  r.erase = false;
  if (!memory.shown) {
    r.show = true;
  } else {
    // A list that only lost entries at its end counts as unchanged: the box shown still names them first.
    r.show = false;
    // Compares only the entries of the new list. After 5, 8, 9 a result of 5, 8 shows nothing new,
    // while 8, 9 differs at the first place and is shown.
    for (int k = 1; k <= r.count; ++k) r.show = r.show || memory.numbers(k) != r.numbers(k);
  }
  memory.shown = true;
  memory.numbers = r.numbers;
}

}  // namespace

// An active PRF profile is a precondition: without a valid one the program stops. A pointer
// outside the tick band still goes through the comparison with the last list, and that is how an
// old list gets erased.
void Search_PRF_Refl(float x, float y, Found_Refl_Record& result) {
  result = {};
  const int p = P::Store().ProfilePRFactive;
  if (p < 1) vx::rt::stop("Fault: /vanex_win_root/ ProfilePRFactive=0");
  if (p > P::Store().nperfiles) vx::rt::stop("Fault: /vanex_win_root/ ProfilePRFactive>nperfiles");
  const auto& info = P::Info(p);
  // The count and both arrays are filled separately, so the smallest of the three bounds every
  // index used below.
  const int n = std::min({info.n_refl, info.refl_pos.size(), info.refl_label.size()});
  const int nph = std::min(G::State().PRF_Nphases, G::Max_Tick_Phases);
  if (n >= 1 && x >= W::State().Plot_Xmin && x <= W::State().Plot_Xmax && nph >= 1) {
    // In a view from 10 to 60 the reach is 1, so a pointer at 30 finds positions between 29 and
    // 31, both ends excluded.
    const float t = 0.02f * (W::State().Plot_Xmax - W::State().Plot_Xmin);
    // The band runs from the bottom of the last phase's ticks to the top of the first phase's; the
    // phase of a single tick is not told apart.
    const float low = G::State().Refl_Band_Base + G::State().Refl_Tick_Bottom(nph),
                high = G::State().Refl_Band_Base + G::State().Refl_Tick_Top(1);
    if (low <= y && y <= high) {
      // The search ends once the list is full, so in a crowded view the later reflections are left
      // out, not the more distant ones.
      for (int i = 1; i <= n && result.count < Max_Found_Refl; ++i) {
        const float pos = info.refl_pos(i);
        if (x - t < pos && pos < x + t) result.numbers(++result.count) = i;
      }
    }
  }
  settle_result(result, Mouse_Access::Values().Shown_PRF_Refl);
}

// Keeps its own memory apart from the PRF search, so a list reported by one does not make the
// other's look unchanged.
void Search_HKLGen_Refl(float x, float y, Found_Refl_Record& result) {
  result = {};
  const int n = std::min(W::State().N_HKL_Marks, W::State().HKL_Marks.size());
  if (n >= 1 && x >= W::State().Plot_Xmin && x <= W::State().Plot_Xmax && W::State().Plot_Ymin <= y &&
      y <= W::State().Plot_Ymax) {
    const float t = 0.01f * (W::State().Plot_Xmax - W::State().Plot_Xmin);
    for (int i = 1; i <= n && result.count < Max_Found_Refl; ++i) {
      const auto& m = W::State().HKL_Marks(i);
      if (x - t < m.pos && m.pos < x + t && y < m.intensity) result.numbers(++result.count) = i;
    }
  }
  settle_result(result, Mouse_Access::Values().Shown_HKLGen_Refl);
}

void Copy_Refl_To_Clipboard(int count, const vx::rt::FVec<int, Max_Found_Refl>& numbers) {
  const int p = P::Store().ProfilePRFactive;
  if (p < 1 || p > P::Store().nperfiles) return;
  const auto& info = P::Info(p);
  const int stored = std::min({info.n_refl, info.refl_pos.size(), info.refl_label.size()});
  // The flag is set on the first copy, so later copies reuse the loaded dialog and add to its
  // text.
  if (!W::State().Clipboard_Loaded) {
    W::Set_Clipboard_Loaded(true);
    K::WDialogLoad(Dialog_Clipboard);
    K::WDialogShow(200, 100, 0, K::DialogModeless);
  }
  K::WDialogSelect(Dialog_Clipboard);
  vx::rt::Text<10000> clipboard;
  K::WDialogGetString(Field_Clipboard_Text, clipboard);
  const std::string eol = vanex_initialize::State().End_Of_Line.trimmed();
  std::string block;
  for (int k = 1; k <= std::min(count, Max_Found_Refl); ++k) {
    const int r = numbers(k);
    // The numbers come from an earlier search and may not fit the present list; those are skipped,
    // and the others keep their own k.
    if (r < 1 || r > stored) continue;
    std::string line = mouse::trimmed_right(vx::rt::sformat("(i4)", k));
    line.append(") ").append(vx::rt::sformat("(f10.4)", info.refl_pos(r)));
    line.append(info.refl_label(r).trimmed()).append(eol);
    // Each line goes in front: the block lists the last found first.
    block = line + block;
  }
  std::string text = block;
  // The old text follows a separator line, so the newest copy stands on top. It was read first
  // because the field is then written as a whole.
  text.append("---------").append(eol).append(clipboard.trimmed());
  K::WDialogPutString(Field_Clipboard_Text, text);
}

// Compares y with the stored point that the lookup gives for x, without interpolation. On equal
// distances the earlier profile wins.
void Search_Pointed_Pattern(float x, float y, int& profile) {
  float best = 0.0f;
  bool found = false;
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    const auto& pat = P::Pattern(i);
    const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
    if (n < 1 || !(pat.xmin <= x && x <= pat.xmax)) continue;
    const int j = orvl_math_general::locate_r(pat.x, n, x);
    if (j < 1) continue;
    const float dist = std::fabs(pat.y(j) - y);
    if (!found || dist < best) {
      found = true;
      best = dist;
      profile = i;
    }
  }
}

// Each click does one step, chosen by what is already set: the range's start, its end, then peaks.
// The job is changed only through the fit setup's own functions.
void Select_Fitting_Peaks(float x, float y, bool no_width) {
  const auto& job = vanex_fit_setup::State().Job;
  if (!job.ini_set) {
    vanex_fit_setup::Mark_Range_Start(x, y);
    K::WindowOutStatusBar(1, Msg_Fit_Upper);
    return;
  }
  if (!job.fin_set) {
    vanex_fit_setup::Mark_Range_End(x, y);
    // An equal x is refused as well, which keeps the range's width above zero for the division in
    // the background line below.
    if (x <= job.x_ini) {
      ORVL_GUI_Messages::Show_Error_Message(Msg_Fit_Reversed);
      vanex_fit_setup::Withdraw_Range_End();
    }
    K::WindowOutStatusBar(1, Msg_Fit_Peaks_Now);
    return;
  }
  const int n = std::clamp(job.n_peak, 0, vanex_fit_setup::Max_Fit_Peaks);
  if (n >= vanex_fit_setup::Max_Fit_Peaks) {
    ORVL_GUI_Messages::Show_Info_Message(Msg_Fit_Full);
    return;
  }
  const float xs = job.x_ini, ys = job.y_ini, xe = job.x_fin, ye = job.y_fin;
  if (x < xs || x > xe) return;
  // The background under the click, on the straight line between the range's points: from (10,
  // 100) to (20, 200), a click at x = 15 gives 150.
  const float b = ys + (x - xs) / (xe - xs) * (ye - ys);
  float w = 0.0f;
  if (!no_width) {
    if (P::Store().nperfiles < 1) return;
    // The width is measured on profile 1, and a negative result drops the click. This comes before
    // the search for a peak to delete, so deleting depends on it too.
    w = ORVL_Diffraction_Patterns::Pattern_FWHM(P::Pattern(1), x, y, b);
    if (w < 0.0f) return;
  }
  // For a range from 10 to 20 a click within 0.01 of a peak deletes it, and the first match in the
  // list is taken.
  const float tol = 0.001f * (xe - xs);
  for (int i = 1; i <= n; ++i) {
    if (std::fabs(job.peaks(i).pos - x) > tol) continue;
    vanex_fit_setup::Remove_Peak(i);
    K::WindowOutStatusBar(1, Msg_Fit_Deleted);
    return;
  }
  // A copy of the next slot, which exists because the list is not full; fields not set here keep
  // what the slot holds.
  auto pk = job.peaks(n + 1);
  pk.pos = x;
  pk.intensity = y;
  pk.top_marked = true;
  if (!no_width) {
    // The left flank at half height: x = 15, y = 250, background 150 and width 0.4 give 14.8, 200
    // and 0.4.
    pk.shift_alpha = x - w / 2.0f;
    pk.shift_beta = (y - b) / 2.0f + b;
    pk.shift_sigma = w;
    pk.flank_marked = true;
  }
  vanex_fit_setup::Add_Peak(pk);
  K::WindowOutStatusBar(1, Msg_Fit_Added);
}

}  // namespace vanex_win_root
