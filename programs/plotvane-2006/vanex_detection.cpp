#include "vanex_detection.hpp"

#include <string>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_search.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "vanex_dialogs.hpp"

namespace vanex_detection {

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace S = vanex_search;
namespace W = vanex_shared_state;

constexpr std::string_view Cancelled = "Cancelled";

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_Detection_Dialogs>;

void add_threshold_fields(K::Dialog_Spec& d, bool peaks) {
  using FK = K::Field_Kind;
  if (peaks) {
    d.add(Label_Peak_Threshold, FK::Label, ": peak_threshold");
    d.add(Field_Peak_Threshold, FK::Real, "");
    d.add(Label_Shoulder_Threshold, FK::Label, ": shoulder_threshold");
    d.add(Field_Shoulder_Threshold, FK::Real, "");
  }
  d.add(Label_Bkg_Threshold, FK::Label, ": bkg_threshold");
  d.add(Field_Bkg_Threshold, FK::Real, "");
  d.add(Label_Iterations, FK::Label, ": Iterations");
  d.add(Field_Iterations, FK::IntSpinner, "");
}

void add_buttons(K::Dialog_Spec& d) {
  d.default_button = K::IDOK;
  d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
}

// The dialog closed by OK: the common exit code 1.
bool confirmed() { return K::WInfoDialog(K::ExitButtonCommon) == K::IDOK; }

// Dialogs 148 (peaks and satellites, satellites true) and the list the search's peaks replace.
void detect_peaks(bool satellites, int& status, vx::rt::TextRef message) {
  status = -1;
  message = "";
  if (!Edit_Peak_Search_Settings()) {
    message = Cancelled;
    return;
  }
  if (!satellites) Set_Wavelengths_From_Peak_Type();
  S::Search_Result r;
  S::Automatic_Search(P::Pattern(1), W::State().Plot_Xmin, W::State().Plot_Xmax, satellites ? "satellites" : " ", r);
  if (S::State().Search_Failed) {
    message = S::State().Search_Message.view();
    return;
  }
  if (r.n > W::Max_List_Points) {
    message = "Maximum number of peaks reached!";
    return;
  }
  W::State().Peak_List.n = r.n;
  for (int i = 1; i <= r.n; ++i) {
    W::State().Peak_List.pos(i) = r.x(i);
    W::State().Peak_List.intensity(i) = r.y(i);
    W::State().Peak_List.background(i) = r.bg(i);
  }
  status = 0;
}

}  // namespace

void Register_Detection_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Peak_Detection, [](K::Dialog_Spec& d) {
    d.caption = "Peaks detection condition";
    add_threshold_fields(d, true);
    d.add(Group_Peak_Type, FK::Group, "Peak type");
    d.add(Radio_Single_Peaks, FK::Radio, "Single peaks");
    d.add(Radio_Cu_Doublets, FK::Radio, "doublets: (Cu-Ka)").radio_group = Radio_Single_Peaks;
    d.add(Radio_Mo_Doublets, FK::Radio, "doublets: (Mo-Ka)").radio_group = Radio_Single_Peaks;
    d.add(Radio_Co_Doublets, FK::Radio, "doublets: (Co-Ka)").radio_group = Radio_Single_Peaks;
    add_buttons(d);
  });
  K::WDialogRegister(Dialog_Background_Detection, [](K::Dialog_Spec& d) {
    d.caption = "Background detect condition";
    add_threshold_fields(d, false);
    add_buttons(d);
  });
}

bool Edit_Peak_Search_Settings() {
  if (!load_dialog(Dialog_Peak_Detection)) return false;
  K::WDialogPutReal(Field_Peak_Threshold, S::State().peak_threshold);
  K::WDialogPutReal(Field_Shoulder_Threshold, S::State().shoulder_threshold);
  K::WDialogPutReal(Field_Bkg_Threshold, S::State().bkg_threshold);
  K::WDialogPutInteger(Field_Iterations, S::State().Iterations);
  const int type = W::State().Peak_Type >= 1 && W::State().Peak_Type <= 4 ? W::State().Peak_Type : 1;
  K::WDialogPutRadioButton(Radio_Single_Peaks + type - 1);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (!confirmed()) {
    K::WDialogUnload(Dialog_Peak_Detection);
    return false;
  }
  K::WDialogGetReal(Field_Peak_Threshold, S::State().peak_threshold);
  K::WDialogGetReal(Field_Shoulder_Threshold, S::State().shoulder_threshold);
  K::WDialogGetReal(Field_Bkg_Threshold, S::State().bkg_threshold);
  K::WDialogGetInteger(Field_Iterations, S::State().Iterations);
  int position = type;
  K::WDialogGetRadioButton(Radio_Single_Peaks, position);
  W::State().Peak_Type = position;
  K::WInfoError();
  K::WDialogUnload(Dialog_Peak_Detection);
  return true;
}

void Set_Wavelengths_From_Peak_Type() {
  auto& job = vanex_fit_setup::State().Job;
  switch (W::State().Peak_Type) {
    case 1:
      job.Lambda1 = job.Lambda2 = P::Pattern(1).x_conversion(1);
      job.ratio = 1.0f;
      break;
    case 2:
      job.Lambda1 = 1.540599f;
      job.Lambda2 = 1.54439f;
      job.ratio = 0.5f;
      break;
    case 3:
      job.Lambda1 = 0.70926f;
      job.Lambda2 = 0.71354f;
      job.ratio = 0.5f;
      break;
    case 4:
      job.Lambda1 = 1.78892f;
      job.Lambda2 = 1.79285f;
      job.ratio = 0.5f;
      break;
    default:
      job.Lambda1 = job.Lambda2 = 1.540599f;
      job.ratio = 1.0f;
      break;
  }
}

void Peak_Detection_Dialog(int& status, vx::rt::TextRef message) { detect_peaks(false, status, message); }

void Satellite_Detection_Dialog(int& status, vx::rt::TextRef message) { detect_peaks(true, status, message); }

void Background_Detection_Dialog(int& status, vx::rt::TextRef message) {
  status = -1;
  message = "";
  if (!load_dialog(Dialog_Background_Detection)) {
    message = Cancelled;
    return;
  }
  K::WDialogPutReal(Field_Bkg_Threshold, S::State().bkg_threshold);
  K::WDialogPutInteger(Field_Iterations, S::State().Iterations);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (!confirmed()) {
    K::WDialogUnload(Dialog_Background_Detection);
    message = Cancelled;
    return;
  }
  K::WDialogGetReal(Field_Bkg_Threshold, S::State().bkg_threshold);
  K::WDialogGetInteger(Field_Iterations, S::State().Iterations);
  K::WInfoError();
  K::WDialogUnload(Dialog_Background_Detection);
  S::Search_Result r;
  S::Automatic_Search(P::Pattern(1), W::State().Plot_Xmin, W::State().Plot_Xmax, "background", r);
  if (S::State().Search_Failed) {
    message = S::State().Search_Message.view();
    return;
  }
  if (r.n > W::Max_List_Points) {
    message = "Max num. points for background";
    return;
  }
  W::State().Background_Points.n = r.n;
  for (int i = 1; i <= r.n; ++i) {
    W::State().Background_Points.x(i) = r.x(i);
    W::State().Background_Points.y(i) = r.y(i);
  }
  status = 0;
}

}  // namespace vanex_detection
