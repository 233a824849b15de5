// The main-window routines as a recorder: the data layer and its tests run without the main window.
#include "window_record/vanex_window_record.hpp"

#include <algorithm>
#include <cstdio>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/stop.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_calls.hpp"

namespace vanex_window_record {
namespace {
// Stands in for the main-window routines by adding each call, with its arguments as text, to the
// end of one list that calls, count and clear work on. Several routines then also change the
// profile store or the shared state, so code that depends on those changes still sees them; the
// rest only leave a note. The list is allocated once and never deleted, so it stays usable while
// other static objects are destroyed.
std::vector<Window_Call>& record() {
  static std::vector<Window_Call>& r = *new std::vector<Window_Call>;
  return r;
}
// Nine significant digits are enough to tell any two different finite floats apart, so 0.1f is
// noted as 0.100000001 while 0.5f stays 0.5.
std::string real_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}
void note(std::string name, std::vector<std::string> args = {}) { record().push_back({std::move(name), std::move(args)}); }
}  // namespace

// The reference is to the live list: later calls show up in it and clear empties it, so a caller
// that needs a snapshot must copy it.
const std::vector<Window_Call>& calls() { return record(); }
void clear() { record().clear(); }
int count(const std::string& name) {
  return static_cast<int>(std::count_if(record().begin(), record().end(),
                                        [&](const Window_Call& c) { return c.name == name; }));
}

}  // namespace vanex_window_record

namespace vanex_window_calls {
using vanex_window_record::note;
using vanex_window_record::real_text;

void Plot_ReMake() {
  note("Plot_ReMake");
  vanex_profile_store::Recompute_PRF_State();
}
void Plot_Current_Mode() { note("Plot_Current_Mode"); }
void Refresh_Plot_Window() { note("Refresh_Plot_Window"); }
// The profiles are left out of the note, so args holds n first and then the four limits in
// parameter order.
void plot_graph2d(const vanex_profile_store::Loaded_Profiles&, int n, float xmin, float xmax, float ymin,
                  float ymax) {
  note("plot_graph2d", {std::to_string(n), real_text(xmin), real_text(xmax), real_text(ymin), real_text(ymax)});
}
void Update_Recent_Files_Menu() { note("Update_Recent_Files_Menu"); }
void Set_Mode_Single(std::optional<int> keep_fit) {
  // A keep_fit of 3 is noted as the single argument 3, an absent one as an empty list; the fitted
  // flag is cleared either way.
  note("Set_Mode_Single", keep_fit ? std::vector<std::string>{std::to_string(*keep_fit)} : std::vector<std::string>{});
  vanex_shared_state::Set_Plot_Mode("single");
  vanex_shared_state::Set_Fitted(false);
}
void Set_Mode_Multi() {
  note("Set_Mode_Multi");
  vanex_shared_state::Set_Plot_Mode("multi");
}
void Set_Mode_Calculation() { note("Set_Mode_Calculation"); }
void Set_Mode_None() {
  note("Set_Mode_None");
  vanex_profile_store::Reset_Store();
  vanex_shared_state::Enter_Empty_Plot();
}
void Set_Tool_Menu_State(int state) {
  note("Set_Tool_Menu_State", {std::to_string(state)});
  vanex_shared_state::Set_Tool_State(state);
}
void Draw_Start_Screen() { note("Draw_Start_Screen"); }
void Reset_Main_Window() {
  note("Reset_Main_Window");
  vanex_profile_store::Clear_All_Profiles();
  vanex_shared_state::Clear_Show_Calculated();
  vanex_shared_state::Set_Efficiency_Correction(false);
  vanex_shared_state::Clear_HKL_Marks();
  vanex_shared_state::Set_Tool_State(0);
}
// The main window's close request ends the program, as its exit commands will.
void Ihand_WinRoot() {
  note("Ihand_WinRoot", {std::to_string(vanex_loop_message::State().Message_Type)});
  if (vanex_loop_message::State().Message_Type == vx::kit::CloseRequest &&
      !vanex_loop_message::State().Message.dialog) {
    // The list is saved first because stop ends the run.
    vanex_recent_files::Save_Recent_Files();
    vx::rt::stop(0);
  }
}
void ihand_winqvprf() { note("ihand_winqvprf", {std::to_string(vanex_loop_message::State().Message_Type)}); }
void Close_Child_On_Request() {
  note("Close_Child_On_Request", {std::to_string(vanex_loop_message::State().Message_Type)});
}
void Clipboard_Dialog_Handler() {
  note("Clipboard_Dialog_Handler", {std::to_string(vanex_loop_message::State().Message_Type)});
}

}  // namespace vanex_window_calls
