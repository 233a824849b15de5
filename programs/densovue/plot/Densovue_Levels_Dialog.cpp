// Inside the dialog the sigma pair is in sigma units, outside it in density units: every way out (OK of either kind,
// Cancel) leaves it in density units again.
#include "Densovue_Levels_Dialog.hpp"

#include <cmath>

#include "Densovue_Level_Styles.hpp"
#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Levels_Dialog {

namespace K = vx::kit;
namespace DS = Densovue_State;

namespace {

// The part of the display state that define_levels may change, held so that Cancel can put it
// back. Colours and line styles are not in it.
struct Kept {
  int count;
  bool user_range, in_sigma;
  float min, max, min_sigma, max_sigma;
};

Kept kept_now(Densovue_Window::Session& session) {
  const DS::Display_State& d = session.display;
  // The values are matched to Kept's fields by position, so a change of order there must be
  // repeated here.
  return {d.contour_levels, d.level_user_range, d.level_in_sigma, d.level_min, d.level_max, d.level_min_sigma,
          d.level_max_sigma};
}

void give_back(Densovue_Window::Session& session, const Kept& k) {
  DS::Display_State& d = session.display;
  d.contour_levels = k.count;
  d.level_user_range = k.user_range;
  d.level_in_sigma = k.in_sigma;
  d.level_min = k.min, d.level_max = k.max;
  d.level_min_sigma = k.min_sigma, d.level_max_sigma = k.max_sigma;
}

// Fills the number fields from the count in the state and the range passed in, which may be in
// either unit.
void show_range(Densovue_Window::Session& session, float lo, float hi) {
  const DS::Display_State& d = session.display;
  K::WDialogPutInteger(Count_Field, d.contour_levels);
  K::WDialogPutReal(Minimum_Field, lo, "(f10.4)");
  K::WDialogPutReal(Maximum_Field, hi, "(f10.4)");
  // A count of 0 is taken as 1 to avoid a division by zero. The increment is for display and OK
  // does not read it: 0 to 5 with 10 levels shows 0.5.
  const int n = d.contour_levels > 0 ? d.contour_levels : 1;
  K::WDialogPutReal(Increment_Field, std::fabs(hi - lo) / static_cast<float>(n), "(f10.4)");
}

}  // namespace

void register_dialog() {
  K::WDialogRegister(Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Level Density";
    K::Field_Spec& n = d.add(Count_Field, K::Field_Kind::IntSpinner, "Number of levels:");
    n.min = 1;
    n.max = 20;
    d.add(Density_Radio, K::Field_Kind::Radio, "Density Values");
    d.add(Sigma_Radio, K::Field_Kind::Radio, "Sigma Values").radio_group = Density_Radio;
    d.add(Minimum_Field, K::Field_Kind::Real, "Minimum:").format = "(f10.4)";
    d.add(Maximum_Field, K::Field_Kind::Real, "Maximum:").format = "(f10.4)";
    d.add(Increment_Field, K::Field_Kind::Real, "Increment:").format = "(f10.4)";
    d.add(Colours_Button, K::Field_Kind::PushButton, "Colours");
    d.add(Style_Button, K::Field_Kind::PushButton, "Style");
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

void define_levels(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  register_dialog();
  K::WDialogLoad(Dialog);
  K::WDialogRangeInteger(Count_Field, 1, 20);
  // Must come before the sigma pair is converted below, as the copy is what later brings it back
  // in density units.
  Kept kept = kept_now(session);
  // Without a range from the user, the map's own extremes are offered. They go into the copy as
  // well, so after Cancel both pairs hold the extremes of the present map.
  if (!d.level_user_range) {
    d.level_min = session.map.rho_min;
    d.level_max = session.map.rho_max;
    kept.min = kept.min_sigma = d.level_min;
    kept.max = kept.max_sigma = d.level_max;
  }
  // A map without spread has no sigma units: only a density range can be given.
  const float sigma = session.map.rho_sigma;
  const bool sigma_ok = sigma != 0.0f && std::isfinite(sigma);
  // The pair held in density units is divided by the map's sigma: 0.6 with a sigma of 0.2 shows as
  // 3. Without a user range the map's extremes are divided instead.
  d.level_min_sigma = sigma_ok ? (d.level_user_range ? d.level_min_sigma : d.level_min) / sigma : 0.0f;
  d.level_max_sigma = sigma_ok ? (d.level_user_range ? d.level_max_sigma : d.level_max) / sigma : 0.0f;
  // Follows the radio while the dialog is open; the state's own flag is written at OK.
  bool in_sigma = d.level_in_sigma && sigma_ok;
  K::WDialogPutRadioButton(in_sigma ? Sigma_Radio : Density_Radio);
  if (in_sigma) show_range(session, d.level_min_sigma, d.level_max_sigma);
  else show_range(session, d.level_min, d.level_max);
  K::WDialogFieldState(Style_Button, d.plot_kind == 1 ? K::FieldEnabled : K::FieldDisabled);
  K::WDialogFieldState(Sigma_Radio, sigma_ok ? K::FieldEnabled : K::FieldDisabled);
  K::WDialogShow(-1, -1, Density_Radio, K::DialogSemiModeless);
  // Switched on so that the loop hears of a radio change, and off again after it; both calls must
  // stay paired around the loop.
  K::WMessageEnable(K::FieldChanged, 1);
  bool ok = false;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != Dialog) continue;
    if (itype == K::FieldChanged) {
      int position = 1;
      K::WDialogSelect(Dialog);
      K::WDialogGetRadioButton(Density_Radio, position);
      // The stored range of the kind now chosen, not the numbers typed before the switch.
      if ((position == 2) != in_sigma) {
        in_sigma = position == 2;
        if (in_sigma) show_range(session, d.level_min_sigma, d.level_max_sigma);
        else show_range(session, d.level_min, d.level_max);
      }
    } else if (itype == K::PushButton) {
      // Both dialogs run their own loops and return here with their changes already in the
      // settings, so a later Cancel of this dialog does not take them back.
      if (m.value1 == Colours_Button) Densovue_Level_Styles::choose_level_colours(session);
      else if (m.value1 == Style_Button) Densovue_Level_Styles::choose_level_styles(session);
      else if (m.value1 == K::IDOK || m.value1 == K::IDCANCEL) {
        ok = m.value1 == K::IDOK;
        break;
      }
    } else if (itype == K::CloseRequest) {
      break;
    }
  }
  // Another dialog may have been the selected one since, so this one is selected again before its
  // fields are read.
  K::WDialogSelect(Dialog);
  if (ok) {
    int n = d.contour_levels;
    float lo = 0.0f, hi = 0.0f;
    K::WDialogGetInteger(Count_Field, n);
    K::WDialogGetReal(Minimum_Field, lo);
    K::WDialogGetReal(Maximum_Field, hi);
    // A count outside 1 to 20 leaves the previous one in place.
    d.contour_levels = n >= 1 && n <= 20 ? n : d.contour_levels;
    if (!in_sigma) {
      d.level_min = lo, d.level_max = hi;
      d.level_in_sigma = false;
      // The sigma pair was turned into sigma units on opening; the copy returns it in density
      // units, untouched by the range typed here.
      d.level_min_sigma = kept.min_sigma;
      d.level_max_sigma = kept.max_sigma;
    } else {
      // Typed sigma values go back to density units: 3 with a sigma of 0.2 is stored as 0.6. The
      // plain density pair stays as it is.
      d.level_min_sigma = lo * sigma;
      d.level_max_sigma = hi * sigma;
      d.level_in_sigma = true;
    }
    // From now on the stored range is used at the next opening instead of the map's extremes.
    d.level_user_range = true;
  } else {
    give_back(session, kept);
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogUnload(Dialog);
  // Drawn after Cancel as well, since colours or styles may have been changed from within the
  // dialog.
  Densovue_Sections::draw_density_section(session);
}

}  // namespace Densovue_Levels_Dialog
