/*
 * Builds the set of callbacks through which a fit run shows its lines, boxes, question and plots
 * in the program's windows.
 */
#include "vanex_fit_window_talk.hpp"

#include "core/vanex_profile_store.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "vanex_window_calls.hpp"

namespace vanex_fit_window_talk {

vanex_fit_talk::Fit_Talk Window_Talk() {
  vanex_fit_talk::Fit_Talk t;
  t.on_line = [](std::string_view s) { ORVL_GUI_Messages::Write_Info_Window(s); };
  t.on_error = [](std::string_view s) { ORVL_GUI_Messages::Show_Error_Message(s); };
  t.on_info = [](std::string_view s) { ORVL_GUI_Messages::Show_Info_Message(s); };
  t.on_question = [](std::string_view s) {
    // The answer must be read straight after the question, before another box replaces it; only
    // button 1 counts as yes.
    ORVL_GUI_Messages::Ask_Question(s);
    return vx::kit::WInfoDialog(vx::kit::ExitButtonCommon) == 1;
  };
  t.on_plot = [](int n, float xmin, float xmax, float ymin, float ymax) {
    vanex_window_calls::plot_graph2d(vanex_profile_store::Loaded(), n, xmin, xmax, ymin, ymax);
  };
  return t;
}

}  // namespace vanex_fit_window_talk
