/*
 * Runs the searches for peaks, satellites and background points on profile 1, each behind a modal
 * dialog. A dialog is filled from the stored search settings, and on OK its values go back to that
 * store before the core's detection routine runs, so the settings carry over to the next search.
 * Peaks and satellites share one path, while the background search has its own dialog with fewer
 * fields. Each command starts from status -1, which stands unless the detection routine changes
 * it.
 */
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

// Also the message when a dialog could not be loaded, since callers treat that as a cancel.
constexpr std::string_view Cancelled = "Cancelled";

// Both dialogs are loaded through this one instantiation, so its static flag makes the
// registration run once for the two of them, at the first load.
constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_Detection_Dialogs>;

// With peaks false the two peak thresholds are left out. The remaining fields have the same ids in
// both dialogs, so the same get and put calls serve either one.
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

// Dialog 148 (peaks and satellites, satellites true), then the search of profile 1.
void detect_peaks(bool satellites, int& status, vx::rt::TextRef message) {
  status = -1;
  message = "";
  if (!Edit_Peak_Search_Settings()) {
    message = Cancelled;
    return;
  }
  // A peak search first sets the fitting job's wavelengths from the type just chosen; a satellite
  // search leaves them as they are.
  if (!satellites) Set_Wavelengths_From_Peak_Type();
  Detect_Peaks(P::Pattern(1), satellites, status, message);
}

}  // namespace

void Register_Detection_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Peak_Detection, [](K::Dialog_Spec& d) {
    d.caption = "Peaks detection condition";
    add_threshold_fields(d, true);
    d.add(Group_Peak_Type, FK::Group, "Peak type");
    // The four radio ids must stay consecutive and in the order of the peak types, because the
    // selected button is computed from the first id.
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
  // Type 3 gives 1020 + 3 - 1 = 1022, the molybdenum button.
  K::WDialogPutRadioButton(Radio_Single_Peaks + type - 1);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (!confirmed()) {
    K::WDialogUnload(Dialog_Peak_Detection);
    return false;
  }
  // The locals start from the stored settings, so a field that holds no number keeps its former
  // value instead of storing an undefined one.
  float peak = S::State().peak_threshold, shoulder = S::State().shoulder_threshold, bkg = S::State().bkg_threshold;
  int iterations = S::State().Iterations;
  K::WDialogGetReal(Field_Peak_Threshold, peak);
  K::WDialogGetReal(Field_Shoulder_Threshold, shoulder);
  K::WDialogGetReal(Field_Bkg_Threshold, bkg);
  K::WDialogGetInteger(Field_Iterations, iterations);
  S::Set_Search_Thresholds(peak, shoulder, bkg, iterations);
  // Read back as a position from 1 to 4 within the group, which is the peak type itself.
  int position = type;
  K::WDialogGetRadioButton(Radio_Single_Peaks, position);
  W::Set_Peak_Type(position);
  // Reading the kit's error code also clears it. An error left by a field without a number would
  // otherwise remain for a later check.
  K::WInfoError();
  K::WDialogUnload(Dialog_Peak_Detection);
  return true;
}

void Set_Wavelengths_From_Peak_Type() {
  // For single peaks the wavelength comes from profile 1, so that profile must be loaded before
  // this is called.
  const Peak_Type_Lines lines = Peak_Type_Wavelengths(W::State().Peak_Type, P::Pattern(1));
  vanex_fit_setup::Set_Wavelengths(lines.lambda1, lines.lambda2, lines.ratio);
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
  float bkg = S::State().bkg_threshold;
  int iterations = S::State().Iterations;
  K::WDialogGetReal(Field_Bkg_Threshold, bkg);
  K::WDialogGetInteger(Field_Iterations, iterations);
  // Stores the two values this dialog shows; the peak and shoulder thresholds are not passed and
  // keep what dialog 148 gave them.
  S::Set_Background_Thresholds(bkg, iterations);
  K::WInfoError();
  // The dialog is unloaded after its fields have been read and before the search starts.
  K::WDialogUnload(Dialog_Background_Detection);
  Detect_Background(P::Pattern(1), status, message);
}

}  // namespace vanex_detection
