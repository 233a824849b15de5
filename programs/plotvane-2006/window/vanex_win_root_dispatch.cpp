// The main window's dispatcher and its closing sequence, apart from the header of its resources, which the command
// table includes in turn.
#include "window/vanex_win_root.hpp"

#include <string>

#include "Edited_Text.hpp"
#include "Unsaved_Work.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_io_files.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_peak_files.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_win_root_commands.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;

namespace {

// The user's work not yet saved, each into its own file: the editor's text, then the peaks and the background
// points changed on the plot. False at the first that was not saved (a chooser cancelled, a failure told).
bool Save_Unsaved_Work() {
  const int editor = W::State().Editor_Child;
  if (Edited_Text::unsaved(editor) && !Edited_Text::save(editor)) return false;
  vx::rt::Text<500> message{};
  bool failed = false;
  const auto told = [&] {
    if (failed && message.trimmed() != "Cancelled") ORVL_GUI_Messages::Show_Error_Message(message.trimmed());
    return !failed;
  };
  if (W::Peak_List_Unsaved()) {
    vanex_peak_files::Save_Peaks_File("FreeFormat", failed, message);
    if (!told()) return false;
  }
  if (W::Background_Points_Unsaved()) {
    vanex_io_files::Save_Background_File(failed, message);
    if (!told()) return false;
  }
  return true;
}

}  // namespace

bool May_End() {
  const bool unsaved = Edited_Text::unsaved(W::State().Editor_Child) || W::Peak_List_Unsaved() ||
                       W::Background_Points_Unsaved();
  return Unsaved_Work::may_leave(
      unsaved, [] { return ORVL_GUI_Messages::Ask_Save_Modifications(); }, Save_Unsaved_Work);
}

void Leave_Program() {
  if (May_End()) Closing_Sequence();
}

void Closing_Sequence() {
  vx::rt::Text<512> here;
  K::IOsDirName(here);
  // A failure here is silent: the list is saved and the program ends all the same.
  (void)Save_Working_Folder(here.view());
  vanex_recent_files::Save_Recent_Files();
  K::WindowClose();
  vx::rt::stop(0);
}

}  // namespace vanex_win_root

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;

namespace {

// Commands of the main window: numbers outside the table are ignored.
void command(int number) { (void)vanex_win_root::Run_Command(number); }

void mouse() {
  const std::string mode = W::State().Plot_Mode.trimmed();
  if (mode == "single" || mode == "multi") {
    switch (W::State().MoveMode) {
      case 0: MouseMovement_graph2d(); break;
      case 1: MouseMovement_DragPlot(); break;
      case 2: MouseMovement_SelExclReg(); break;
      case 3: MouseMovement_OffsetAlign(); break;
      case 4: MouseMovement_ScalingY(); break;
      case 5: MouseMovement_ScalingX(); break;
      default: vx::rt::stop("Fault: /vanex_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
    }
  } else if (mode == "calculation") {
    MouseMovement_graph2d();
  } else if (mode == "graph2dcontour") {
    MouseMovement_graph2dcontour();
  } else if (mode == "graph3d" || mode == "graph3dsurf") {
    MouseMovement_graph3d();
  }
}

}  // namespace

void Ihand_WinRoot() {
  switch (vanex_loop_message::State().Message_Type) {
    case K::CommandRequested:
      command(vanex_loop_message::State().Message.value1);
      break;
    case K::MouseButDown:
    case K::MouseButUp:
    case K::MouseMove: mouse(); break;
    case K::Expose: Refresh_Plot_Window(); break;
    case K::Resize: Plot_Current_Mode(); break;
    case K::CloseRequest: vanex_win_root::Leave_Program(); break;
    default: break;  // keys, dialog buttons, field changes, timers
  }
}

void Close_Child_On_Request() {
  K::WindowSelect(W::State().Editor_Child);
  const bool button_2 =
      vanex_loop_message::State().Message_Type == K::PushButton && vanex_loop_message::State().Message.value1 == 2;
  if ((button_2 || vanex_loop_message::State().Message_Type == K::CloseRequest) &&
      Edited_Text::may_close(W::State().Editor_Child)) {
    K::WindowCloseChild(W::State().Editor_Child);
    W::Set_Editor_Child(-1);
  }
}

void Clipboard_Dialog_Handler() {
  namespace R = vanex_win_root;
  const bool close = (vanex_loop_message::State().Message_Type == K::PushButton &&
                      vanex_loop_message::State().Message.value1 == R::Button_Clipboard_Close) ||
                     vanex_loop_message::State().Message_Type == K::CloseRequest;
  if (close) {
    K::WDialogSelect(R::Dialog_Clipboard);
    K::WDialogUnload(R::Dialog_Clipboard);
    W::Set_Clipboard_Loaded(false);
  } else if (vanex_loop_message::State().Message_Type == K::PushButton &&
             vanex_loop_message::State().Message.value1 == R::Button_Clipboard_Clear) {
    K::WDialogSelect(R::Dialog_Clipboard);
    K::WDialogPutString(R::Field_Clipboard_Text, " ");
  }
}

}  // namespace vanex_window_calls
