#include "vanex_fit_start.hpp"

#include <string>

#include "core/vanex_fit_job_start.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "vanex_detection.hpp"

namespace vanex_fit_start {

namespace {

namespace J = vanex_fit_job_start;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

// The peaks of a search set up in dialog 148; false when the list was not renewed (the reason already shown).
bool search_peaks(const P::Diffraction_Pattern& pat) {
  if (!vanex_detection::Edit_Peak_Search_Settings()) return false;  // "Cancelled": nothing to tell
  vanex_detection::Set_Wavelengths_From_Peak_Type();
  std::string message;
  const bool found = J::Take_Searched_Peaks(pat, message);
  if (!found) ORVL_GUI_Messages::Show_Error_Message(message);
  return found;
}

}  // namespace

void Start_Profile_Fitting() {
  const P::Diffraction_Pattern& pat = P::Pattern(1);
  J::Set_Fit_Range(pat);
  // The peaks: the list, or a search when it is empty; never more than the job holds.
  if (W::State().Peak_List.n < 1 && !search_peaks(pat)) return;
  if (J::Cut_Peak_List()) ORVL_GUI_Messages::Show_Info_Message("The maximum number of peaks to fit was reached!");
  J::Set_Fit_Peaks(pat);
}

}  // namespace vanex_fit_start
