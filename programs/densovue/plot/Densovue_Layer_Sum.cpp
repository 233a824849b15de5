// A refused range gives the layer sum back as it was before the dialog: the state is changed only once the range
// has been split into intervals that the section drawing can add.
#include "Densovue_Layer_Sum.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Layer_Sum {

namespace K = vx::kit;
namespace DS = Densovue_State;

namespace {

// Drops the whole units and keeps the sign: 1.25 gives 0.25, 1.0 gives 0. set_intervals calls it
// with values above 1, so the result there lies from 0 up to but not including 1.
float fractional_part(float v) { return v - std::trunc(v); }

}  // namespace

void register_dialog() {
  K::WDialogRegister(Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Adding Layers";
    d.add(From_Field, K::Field_Kind::Real, "From:").format = "(f6.4)";
    d.add(To_Field, K::Field_Kind::Real, "To:").format = "(f6.4)";
    d.add(Sum_All_Radio, K::Field_Kind::Radio, "Sum All");
    // The three radios form one group headed by Sum_All_Radio. Their position in it, 1 to 3, is
    // what add_layers_dialog reads as the filter, so their order here must match the tests there.
    d.add(Sum_Positive_Radio, K::Field_Kind::Radio, "Sum Positive").radio_group = Sum_All_Radio;
    d.add(Sum_Negative_Radio, K::Field_Kind::Radio, "Sum Negative").radio_group = Sum_All_Radio;
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

// The signs of the two ends choose the case: both from 0 up, both negative, or one of each. Each
// case yields one or two ascending intervals within the unit for ends from -1 to below 2.
bool set_intervals(Densovue_Window::Session& session, float f, float t, std::string_view& refusal) {
  DS::Display_State& d = session.display;
  std::array<float, 2> from{0.0f, 0.0f}, to{0.0f, 0.0f};
  int count = 1;
  float range_from = f, range_to = t;
  if (f >= 0.0f && t >= 0.0f) {
    // A range wholly beyond 1 is moved back one cell: 1.2 to 1.5 becomes 0.2 to 0.5. An end at
    // exactly 1 does not count as beyond it, so 1.0 to 1.5 goes to the split below.
    if (f > 1.0f && t > 1.0f) f = fractional_part(f), t = fractional_part(t);
    const float lo = std::min(f, t), hi = std::max(f, t);
    range_from = lo;
    range_to = hi;
    if (hi <= 1.0f) {
      from[0] = lo, to[0] = hi;
    } else {
      // The range runs over the cell's upper edge and is cut there: 0.8 to 1.3 becomes 0.8 to 1
      // and 0 to 0.3.
      from = {lo, 0.0f};
      to = {1.0f, fractional_part(hi)};
      count = 2;
    }
  } else if (f < 0.0f && t < 0.0f) {
    // Both ends lie in the cell below and move up by one: -0.3 and -0.1 become 0.7 and 0.9.
    range_from = f + 1.0f;
    range_to = t + 1.0f;
    from[0] = std::min(range_from, range_to);
    to[0] = std::max(range_from, range_to);
  } else {
    const float lo = std::min(f, t), hi = std::max(f, t);
    // Width is tested before the upper end, so -0.5 to 1.8 is refused as too wide, while -0.5 to
    // 1.2 is refused for its upper end.
    if (hi - lo > 2.0f) {
      refusal = Too_Wide;
      return false;
    }
    if (hi > 1.0f) {
      refusal = Upper_Too_High;
      return false;
    }
    // The range crosses 0, and its negative part is taken from the top of the cell: -0.2 to 0.3
    // becomes 0 to 0.3 and 0.8 to 1.
    from = {0.0f, lo + 1.0f};
    to = {hi, 1.0f};
    count = 2;
  }
  // The first write to the state; both refusals have returned by now. With one interval the second
  // pair stays 0 to 0.
  d.slab_mode = true;
  d.sum_interval_count = count;
  d.sum_from = from;
  d.sum_to = to;
  d.sum_range_from = range_from;
  d.sum_range_to = range_to;
  return true;
}

void add_layers_dialog(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  register_dialog();
  K::WDialogLoad(Dialog);
  K::WDialogPutReal(From_Field, 0.0f, "(f6.4)");
  K::WDialogPutReal(To_Field, 1.0f, "(f6.4)");
  K::WDialogRangeReal(From_Field, -1.0, 1.999);
  K::WDialogRangeReal(To_Field, -1.0, 1.999);
  float f = 0.0f, t = 0.0f;
  int filter = 1;
  for (;;) {
    K::WDialogShow(-1, -1, 0, K::DialogModal);
    // Leaving by anything but OK switches the layer sum off, even if one was active when the
    // dialog opened.
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) {
      K::WDialogUnload(Dialog);
      d.slab_mode = false;
      d.sum_interval_count = 1;
      return;
    }
    (void)K::WInfoError();
    K::WDialogGetReal(From_Field, f);
    // The error is asked for after each read, so that e1 and e2 each belong to one field. Unless
    // both are 0 the dialog is shown again.
    const int e1 = K::WInfoError();
    K::WDialogGetReal(To_Field, t);
    const int e2 = K::WInfoError();
    K::WDialogGetRadioButton(Sum_All_Radio, filter);
    if (e1 == 0 && e2 == 0) break;
  }
  K::WDialogUnload(Dialog);
  std::string_view refusal;
  // set_intervals does not touch the three filter flags, so they are copied here to be put back if
  // it refuses the range.
  const bool all_before = d.add_all_values, pos_before = d.add_positive_values, neg_before = d.add_negative_values;
  d.add_all_values = filter == 1;
  d.add_positive_values = filter == 2;
  d.add_negative_values = filter == 3;
  if (!set_intervals(session, f, t, refusal)) {
    // The sum as it was (the intervals were left untouched): the picture shown stays the one the state describes.
    d.add_all_values = all_before;
    d.add_positive_values = pos_before;
    d.add_negative_values = neg_before;
    ORVL_GUI_Messages::Show_Error_Message(refusal);
    return;
  }
  Densovue_Sections::draw_density_section(session);
}

}  // namespace Densovue_Layer_Sum
