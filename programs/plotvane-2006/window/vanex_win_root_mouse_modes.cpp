// The main window's mouse modes 1 to 3: dragging the view, drawing an excluded region, and shifting the selected profiles by an arrow.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_plot_pending.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "window/vanex_win_root_mouse.hpp"
#include "window/vanex_win_root_mouse_support.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
namespace WC = vanex_window_calls;
using namespace mouse;

namespace mouse {

// While dragging, a move that arrives without the left button held is handed on as a left release,
// so a release the program never received still ends the drag. Both outputs are replaced because
// the callers test the kind and the button together.
void message_kind(bool dragging, int& kind, int& button) {
  kind = vanex_loop_message::State().Message_Type;
  button = vanex_loop_message::State().Message.value1;
  if (dragging && kind == K::MouseMove && (vanex_loop_message::State().Message.value2 & K::MoveLeft) == 0) {
    kind = K::MouseButUp;
    button = K::LeftButton;
  }
}

// The mouse modes of this source and the scaling modes stop the program when this is false, so a
// mode may only be active while a single or multi plot is up.
bool in_2d_mode() {
  const std::string mode = W::State().Plot_Mode.trimmed();
  return mode == "single" || mode == "multi";
}

// Profiles count from 1, and callers start there; an index beyond the list counts as not selected
// instead of reading past its end.
bool selected(int i) { return i <= W::State().Selected_Profiles.size() && W::State().Selected_Profiles(i) == 1; }

// Each name ends in a carriage return, so the list can be appended directly to the text of a
// question box, one profile per row.
std::string selected_names() {
  std::string s;
  for (int i = 1; i <= P::Store().nperfiles; ++i)
    if (selected(i)) s.append(P::Info(i).file_name.trimmed()).append("\r");
  return s;
}

// OK of a question box "Confirmation" whose default is Cancel.
bool confirmed(const std::string& text) {
  K::WMessageBox(K::OkCancel, K::QuestionIcon, 2, text, "Confirmation");
  return K::WInfoDialog(K::ExitButtonCommon) == 1;
}

}  // namespace mouse

namespace {

inline constexpr int Cmd_Drag_Off = 40113;
inline constexpr int Cmd_Drag_On = 40105;
inline constexpr int Cmd_Select_Excluded = 40110;

// Points exactly on a limit are outside, so a drag can neither start nor move the view from the
// border.
bool strictly_in_view(float x, float y) {
  return W::State().Plot_Xmin < x && x < W::State().Plot_Xmax && W::State().Plot_Ymin < y && y < W::State().Plot_Ymax;
}

// ---- mode 1 ----
struct Drag_Plot_State {
  bool dragging = false;
  float x = 0.0f, y = 0.0f;  // the previous pointer in plot units
};
// The handlers run once per mouse message, so whatever a drag must remember between press, move
// and release lives in these file-level records.
Drag_Plot_State Drag{};

// ---- mode 2 ----
struct Excluded_Band_State {
  // 1 while a band is on screen, otherwise 0. Drawing is by exclusive or, so this must agree with
  // what is really drawn.
  int state = 0;
  // The first edge stays where the press put it and the second follows the pointer; either may be
  // the larger.
  float edge1 = 0.0f, edge2 = 0.0f;  // graphics x
  float y = 0.0f;                    // the last converted plot y
};
Excluded_Band_State Band{};

// Turns a pointer into a band edge in graphics x, held to the drawn window: between 0 and the
// window's left limit it gives the left frame, past the right limit the right frame, and inside
// the pointer's own gx. A negative x gives the place of plot x = 0 instead.
float excluded_edge(float x, float gx) {
  const auto& d = G::State().Drawn_Window;
  float edge = frame_left();
  if (x < 0.0f) {
    float gy = 0.0f;
    to_graphics_of_plot(0.0f, d(3), edge, gy);
  } else if (x >= d(1)) {
    edge = gx;
  }
  if (x > d(2)) edge = frame_right();
  return edge;
}

// Exclusive or makes a second call with the same edges remove the band. Each change of an edge
// therefore needs a call before it, to erase, and one after it, to draw. The plot mode and fill
// are put back so that later drawing is not affected.
void draw_excluded_band() {
  K::IGrColour("Yellow");
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrFillPattern(K::FillHatched, 3, 1);
  K::IGrRectangle(Band.edge1, frame_bottom(), Band.edge2, frame_top());
  K::IGrPlotMode(K::DrawNormal);
  K::IGrFillPattern(K::FillOutline);
}

// Leaves the mode for both the finished and the abandoned band. It clears the state but erases
// nothing, so the caller must have removed the band already or redraw the window afterwards.
void end_excluded_mode() {
  Band.state = 0;
  K::WMenuSetState(Cmd_Select_Excluded, K::ItemEnabled, 1);
  K::WMessageEnable(K::MouseButUp, 0);
  W::Set_Mouse_Mode(0);
  K::IGrPlotMode(K::DrawNormal);
}

// The edges may come in either order. With one profile they are sorted here and stored directly;
// with several, a dialog takes them as they are. With no profile nothing happens.
void store_excluded_region(float x0, float x1) {
  if (P::Store().nperfiles == 1) {
    if (!P::Add_Excluded_Region(1, std::min(x0, x1), std::max(x0, x1))) {
      std::string m = "Profile No ";
      m.append(P::Info(1).file_name.trimmed()).append("has too much number of Excluded Regions");
      ORVL_GUI_Messages::Show_Error_Message(m);
    }
  } else if (P::Store().nperfiles > 1) {
    int ierr = 0;
    std::string message;
    vanex_dialogs::Insert_Excluded_Region(x0, x1, ierr, message);
    // Cancelling the dialog also comes back as an error code, so its message text is compared to
    // keep an ordinary cancel from raising an error box.
    if (ierr != 0 && message != "Cancelled") ORVL_GUI_Messages::Show_Error_Message(message);
  }
}

// ---- mode 3 ----
struct Arrow_State {
  // Set by the last move, not by the press itself, so a press counts only after a move inside the
  // drawn window.
  bool inside = false;
  int drag = 0;
  // sx, sy is the tail, fixed at the press; cx, cy is the tip, which must still hold the drawn
  // position when the arrow is erased.
  float sx = 0.0f, sy = 0.0f, cx = 0.0f, cy = 0.0f;  // graphics units
};
Arrow_State Offset{};

// Draws the arrow, or removes it when called again with unchanged ends.
void offset_arrow() {
  K::IGrColour("Yellow");
  K::IGrLineWidth(2);
  K::IGrPlotMode(K::DrawExclusiveOr);
  arrow(Offset.sx, Offset.sy, Offset.cx, Offset.cy);
  K::IGrPlotMode(K::DrawNormal);
  K::IGrLineWidth(1);
}

}  // namespace
}  // namespace vanex_win_root

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
namespace R = vanex_win_root;
namespace M = vanex_win_root::mouse;

void MouseMovement_DragPlot() {
  vanex_plot_pending::Note("MouseMovement_DragPlot");
  if (!M::in_2d_mode()) vx::rt::stop("Fault /vanex_win_root/MouseMovement_DragPlot/026 operation not permited");
  if (!M::have_drawing()) return;
  const auto& m = vanex_loop_message::State().Message;
  auto& s = R::Drag;
  float x = 0, y = 0;
  M::fraction_to_plot(m.gx, m.gy, x, y);
  if (vanex_loop_message::State().Message_Type == K::MouseButDown && m.value1 == K::LeftButton) {
    if (R::strictly_in_view(x, y)) {
      // Release messages are switched on only for the length of the drag; the release branch
      // switches them off again.
      K::WMessageEnable(K::MouseButUp, 1);
      s.dragging = true;
      s.x = x;
      s.y = y;
    }
  } else if (vanex_loop_message::State().Message_Type == K::MouseButDown && m.value1 == K::RightButton) {
    // The right button leaves the mode altogether: the normal cursor returns and the two menu
    // items swap, so dragging can be chosen again.
    W::Set_Mouse_Mode(0);
    s.dragging = false;
    K::WCursorShape(K::CursorArrow);
    K::WMenuSetState(R::Cmd_Drag_Off, K::ItemEnabled, 0);
    K::WMenuSetState(R::Cmd_Drag_On, K::ItemEnabled, 1);
  } else if (vanex_loop_message::State().Message_Type == K::MouseButUp) {
    K::WMessageEnable(K::MouseButUp, 0);
    s.dragging = false;
  } else if (vanex_loop_message::State().Message_Type == K::MouseMove) {
    // A move without the button held ends a drag whose release was lost.
    if (s.dragging && (m.value2 & K::MoveLeft) == 0) {
      K::WMessageEnable(K::MouseButUp, 0);
      s.dragging = false;
    }
    if (s.dragging && R::strictly_in_view(x, y)) {
      // The view moves against the pointer by half its travel. A pointer going from 10 to 12 gives
      // dx = -1, and a view of 0 to 100 becomes -1 to 99, its width unchanged.
      const float dx = (s.x - x) / 2.0f, dy = (s.y - y) / 2.0f;
      W::Set_Plot_Limits(W::State().Plot_Xmin + dx, W::State().Plot_Xmax + dx, W::State().Plot_Ymin + dy,
                         W::State().Plot_Ymax + dy);
      Plot_Current_Mode();
    }
    // Stored even when nothing was dragged or the pointer is out of view, so coming back into view
    // does not shift the plot by the whole way travelled outside.
    s.x = x;
    s.y = y;
  }
}

void MouseMovement_SelExclReg() {
  vanex_plot_pending::Note("MouseMovement_SelExclReg");
  if (!M::in_2d_mode()) vx::rt::stop("Fault /vanex_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
  if (!M::have_drawing()) return;
  const auto& m = vanex_loop_message::State().Message;
  auto& b = R::Band;
  float gx = 0, gy = 0, x = 0, y = 0;
  M::to_graphics(m.gx, m.gy, gx, gy);
  M::fraction_to_plot(m.gx, m.gy, x, y);
  int kind = 0, button = 0;
  // Passing the band state lets a move without the button finish the band as a release would.
  M::message_kind(b.state == 1, kind, button);
  if (kind == K::MouseButDown && button == K::LeftButton) {
    K::WMessageEnable(K::MouseButUp, 1);
    M::select_window_units();
    // A second press while a band is up takes the old band away first.
    if (b.state == 1) R::draw_excluded_band();
    b.state = 1;
    b.y = y;
    // Both edges start equal, so the band begins without width and grows with the first move.
    b.edge1 = b.edge2 = R::excluded_edge(x, gx);
    R::draw_excluded_band();
  } else if (kind == K::MouseButDown && button == K::RightButton) {
    // Read before the mode ends, since ending it clears the state. The band was not erased here,
    // so the window is refreshed to remove it.
    const bool shown = b.state == 1;
    R::end_excluded_mode();
    if (shown) Refresh_Plot_Window();
  } else if (kind == K::MouseMove) {
    b.y = y;
    if (M::inside_drawn(x, y)) {
      M::read_out_xy(x, y);
    } else {
      K::WindowOutStatusBar(3, " ");
      K::WindowOutStatusBar(4, " ");
    }
    if (b.state == 1) {
      M::select_window_units();
      // Erase with the old edge, change it, draw with the new one; any other order would leave
      // stripes of the old band behind.
      R::draw_excluded_band();
      b.edge2 = R::excluded_edge(x, gx);
      R::draw_excluded_band();
    }
  } else if (kind == K::MouseButUp && button == K::LeftButton && b.state == 1) {
    // The band comes off the screen before the mode ends, because the edges are still those it was
    // drawn with. They keep their values afterwards and are converted below.
    M::select_window_units();
    R::draw_excluded_band();
    R::end_excluded_mode();
    // Only x matters for a region, so the release's gy merely completes the point and the
    // converted y is dropped.
    float x0 = 0, x1 = 0, ignored = 0;
    M::to_plot(b.edge1, gy, x0, ignored);
    M::to_plot(b.edge2, gy, x1, ignored);
    R::store_excluded_region(x0, x1);
    if (vanex_preferences::Preferences().ignore_excluded_at_sides) {
      Plot_ReMake();
    } else {
      Plot_Current_Mode();
    }
  }
}

void MouseMovement_OffsetAlign() {
  vanex_plot_pending::Note("MouseMovement_OffsetAlign");
  if (!M::in_2d_mode()) vx::rt::stop("Fault /vanex_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
  if (!M::have_drawing()) return;
  const auto& m = vanex_loop_message::State().Message;
  auto& s = R::Offset;
  float gx = 0, gy = 0, x = 0, y = 0;
  M::to_graphics(m.gx, m.gy, gx, gy);
  M::fraction_to_plot(m.gx, m.gy, x, y);
  int kind = 0, button = 0;
  M::message_kind(s.drag == 1, kind, button);
  if (kind == K::MouseMove) {
    s.inside = M::inside_drawn(x, y);
    if (s.inside) {
      M::read_out_xy(x, y);
    } else {
      K::WindowOutStatusBar(3, " ");
      K::WindowOutStatusBar(4, " ");
    }
    if (s.drag == 1) {
      M::select_window_units();
      R::offset_arrow();
      s.cx = gx;
      s.cy = gy;
      if (!s.inside) {
        // Outside the window each plot coordinate is clamped on its own: with a view of 0 to 100 a
        // pointer at x = 120 puts the tip at 100 while y still follows.
        M::to_graphics_of_plot(std::clamp(x, W::State().Plot_Xmin, W::State().Plot_Xmax),
                               std::clamp(y, W::State().Plot_Ymin, W::State().Plot_Ymax), s.cx, s.cy);
      }
      R::offset_arrow();
    }
  } else if (kind == K::MouseButDown && button == K::LeftButton) {
    // A press is ignored while an arrow is already up, since restarting would lose the ends needed
    // to erase it.
    if (!s.inside || s.drag == 1) return;
    K::WMessageEnable(K::MouseButUp, 1);
    s.drag = 1;
    s.sx = s.cx = gx;
    s.sy = s.cy = gy;
    M::select_window_units();
    R::offset_arrow();
  } else if (kind == K::MouseButDown && button == K::RightButton) {
    // Abandons the shift: no profile has been changed yet, so refreshing the window is enough to
    // take the arrow away.
    const bool shown = s.drag == 1;
    s.drag = 0;
    W::Set_Mouse_Mode(0);
    K::WMessageEnable(K::MouseButUp, 0);
    K::IGrPlotMode(K::DrawNormal);
    if (shown) Refresh_Plot_Window();
  } else if (kind == K::MouseButUp && button == K::LeftButton && s.drag == 1) {
    M::select_window_units();
    R::offset_arrow();
    s.drag = 0;
    W::Set_Mouse_Mode(0);
    K::WMessageEnable(K::MouseButUp, 0);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The shift runs from the tail to the last drawn tip, not to the point of release, so the
    // profiles move by exactly the arrow that was seen.
    M::to_plot(s.sx, s.sy, x0, y0);
    M::to_plot(s.cx, s.cy, x1, y1);
    const float dx = x1 - x0, dy = y1 - y0;
    std::string text = "The following profiles will be shift to\rthe relative position: ";
    // Rounding is for the question only: a dy of 12.34 reads 12.3, yet the profiles are shifted by
    // the full value.
    text.append(M::trimmed_both(vx::rt::sformat("(f8.3)", dx))).append(" , ");
    text.append(M::trimmed_both(vx::rt::sformat("(f8.1)", dy))).append("\r").append(M::selected_names());
    if (M::confirmed(text)) {
      for (int i = 1; i <= P::Store().nperfiles; ++i)
        if (M::selected(i)) P::Shift_Profile(i, dx, dy);
    }
    // Runs after Cancel too, so the plot is redrawn whatever the answer was.
    Plot_Current_Mode();
  }
}

}  // namespace vanex_window_calls
