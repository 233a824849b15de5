#include "window/vanex_win_root_mouse.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_search.hpp"
#include "vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_plot_pending.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
using ORVL_GUI_Messages::Show_Error_Message;

float Twotheta_For_Lambda(float two_theta, float lambda_a, float lambda_b) {
  if (!(lambda_a > 0.0f) || !(lambda_b > 0.0f)) return two_theta;
  return 2.0f * orvl_math_general::asind_sp((lambda_b / lambda_a) * orvl_math_general::sind_sp(two_theta / 2.0f));
}

void Edit_Peak_Point(float x, float y, bool insert, bool remove) {
  auto& pl = W::Peak_List;
  if (insert && !remove) {
    if (pl.n >= W::Max_List_Points) {
      Show_Error_Message(Msg_Peak_Limit);
      return;
    }
    const int old_n = pl.n;
    float b = 0.0f;  // an empty list has no neighbour to lend a background
    if (old_n >= 1) {
      const int k = std::clamp(orvl_math_general::locate_r(pl.pos, old_n, x), 1, old_n);
      b = k < old_n ? 0.5f * (pl.background(k) + pl.background(k + 1)) : pl.background(old_n);
    }
    pl.n = old_n + 1;
    pl.pos(pl.n) = x;
    pl.intensity(pl.n) = y;
    pl.background(pl.n) = b;
    vanex_search::Sort_Points_By_X(pl.pos, pl.intensity, pl.n, &pl.background);
  } else if (remove && !insert) {
    const float t = 0.01f * (W::Plot_Xmax - W::Plot_Xmin);
    for (int i = 1; i <= pl.n; ++i) {
      if (x - t < pl.pos(i) && pl.pos(i) < x + t) {
        for (int j = i; j < pl.n; ++j) {
          pl.pos(j) = pl.pos(j + 1);
          pl.intensity(j) = pl.intensity(j + 1);
          pl.background(j) = pl.background(j + 1);
        }
        pl.pos(pl.n) = pl.intensity(pl.n) = pl.background(pl.n) = 0.0f;
        --pl.n;
        return;
      }
    }
    Show_Error_Message(Msg_No_Peak);
  }
}

void Edit_Background_Point(float x, float y, bool insert, bool remove) {
  auto& bp = W::Background_Points;
  if (insert && !remove) {
    if (bp.n >= W::Max_List_Points) {
      Show_Error_Message(Msg_Background_Limit);
      return;
    }
    ++bp.n;
    bp.x(bp.n) = x;
    bp.y(bp.n) = y;
    vanex_search::Sort_Points_By_X(bp.x, bp.y, bp.n);
  } else if (remove && !insert) {
    const float tx = 0.01f * (W::Plot_Xmax - W::Plot_Xmin);
    const float ty = 0.01f * (W::Plot_Ymax - W::Plot_Ymin);
    for (int i = 1; i <= bp.n; ++i) {
      if (x - tx < bp.x(i) && bp.x(i) < x + tx && y - ty < bp.y(i) && bp.y(i) < y + ty) {
        for (int j = i; j < bp.n; ++j) {
          bp.x(j) = bp.x(j + 1);
          bp.y(j) = bp.y(j + 1);
        }
        bp.x(bp.n) = bp.y(bp.n) = 0.0f;
        --bp.n;
        return;
      }
    }
    Show_Error_Message(Msg_No_Background);
  }
}

namespace {

bool have_drawing() {
  const auto& d = G::Drawn_Window;
  return d(1) < d(2) && d(3) < d(4);
}

// Graphics units of the main window (Window_Units) of a pointer given in fractions of the window.
void to_graphics(float fx, float fy, float& gx, float& gy) {
  const auto& u = G::Window_Units;
  gx = u(1) + fx * (u(3) - u(1));
  gy = u(2) + fy * (u(4) - u(2));
}

// Plot units of a pointer given in fractions of the window, through the frame and the data window of the last
// drawing; straight from the fractions, so that a pointer on the frame's edge gives the edge's value exactly.
void fraction_to_plot(double fx, double fy, float& x, float& y) {
  const auto v = [](float a) { return static_cast<double>(a); };
  const auto& f = G::Plot_Frame;
  const auto& d = G::Drawn_Window;
  x = static_cast<float>(v(d(1)) + (fx - v(f(1))) / (v(f(3)) - v(f(1))) * (v(d(2)) - v(d(1))));
  y = static_cast<float>(v(d(3)) + (fy - v(f(2))) / (v(f(4)) - v(f(2))) * (v(d(4)) - v(d(3))));
}

// Plot units of a point in graphics units.
void to_plot(float gx, float gy, float& x, float& y) {
  const auto v = [](float a) { return static_cast<double>(a); };
  const auto& u = G::Window_Units;
  fraction_to_plot((v(gx) - v(u(1))) / (v(u(3)) - v(u(1))), (v(gy) - v(u(2))) / (v(u(4)) - v(u(2))), x, y);
}

std::string trimmed_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void read_out(float x, float y) {
  const auto& d = G::Drawn_Window;
  if (d(1) <= x && x <= d(2) && d(3) <= y && y <= d(4)) {
    Pointer_Inside = true;
    int n = 0;
    if (P::nperfiles >= 1 && P::Pattern(1).npts >= 1)
      n = orvl_math_general::locate_r(P::Pattern(1).x, P::Pattern(1).npts, x);
    K::WindowOutStatusBar(2, " N= " + trimmed_right(vx::rt::sformat("(i6)", n)));
    K::WindowOutStatusBar(3, " X= " + trimmed_right(vx::rt::sformat("(f12.4)", x)));
    K::WindowOutStatusBar(4, " Y= " + trimmed_right(vx::rt::sformat("(f12.1)", y)));
  } else {
    Pointer_Inside = false;
    for (int part = 2; part <= 4; ++part) K::WindowOutStatusBar(part, " ");
  }
}

void select_window_units() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(G::Window_Units(1), G::Window_Units(2), G::Window_Units(3), G::Window_Units(4));
}

// The band by exclusive or, so that a second drawing takes it away; the kit's drawing mode is shared by every
// target, so it goes back to normal at once, or the next plot would be drawn inverted.
void band(float gx, float gy) {
  K::IGrColour("Yellow");
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrFillPattern(K::FillOutline);
  K::IGrRectangle(Press_Point(1), Press_Point(2), gx, gy);
  K::IGrPlotMode(K::DrawNormal);
}

void click_in_calculation(float x0, float y0) {
  if (!Pointer_Inside) return;
  switch (W::Tool_State) {
    case 2: Edit_Peak_Point(x0, y0, W::Peak_Insert_Mode, W::Peak_Delete_Mode); break;
    case 3: Edit_Background_Point(x0, y0, W::Background_Insert_Mode, W::Background_Delete_Mode); break;
    default: break;
  }
  vanex_window_calls::Plot_Current_Mode();
}

void left_release(float gx, float gy) {
  Drag_State = 0;
  K::WMessageEnable(K::MouseButUp, 0);
  select_window_units();
  band(Last_Point(1), Last_Point(2));
  K::IGrFillPattern(K::FillOutline);
  K::IGrRectangle(Press_Point(1), Press_Point(2), gx, gy);
  Last_Point(1) = gx;
  Last_Point(2) = gy;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  to_plot(Press_Point(1), Press_Point(2), x0, y0);
  to_plot(gx, gy, x1, y1);
  const std::string mode = W::Plot_Mode.trimmed();
  if (std::fabs(x0 - x1) > 0.002f) {
    W::Plot_Xmin = std::min(x0, x1);
    W::Plot_Xmax = std::max(x0, x1);
    W::Plot_Ymin = std::min(y0, y1);
    W::Plot_Ymax = std::max(y0, y1);
    vanex_window_calls::plot_graph2d(P::nperfiles, W::Plot_Xmin, W::Plot_Xmax, W::Plot_Ymin, W::Plot_Ymax);
    if (mode == "calculation") vanex_window_calls::Plot_Current_Mode();
    return;
  }
  const auto& d = G::Drawn_Window;
  W::Plot_Xmin = d(1);
  W::Plot_Xmax = d(2);
  W::Plot_Ymin = d(3);
  W::Plot_Ymax = d(4);
  if (mode == "single" || mode == "multi") {
    // Until the live reflections search, a click brings the saved plot back over the band's outline.
    if (W::Main_Window_Bitmap != 0) K::WBitmapPut(W::Main_Window_Bitmap);
  } else if (mode == "calculation") {
    click_in_calculation(x0, y0);
  }
}

}  // namespace
}  // namespace vanex_win_root

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;

void MouseMovement_graph2d() {
  namespace R = vanex_win_root;
  vanex_plot_pending::Note("MouseMovement_graph2d");
  // Before the first drawing there is no range to convert the pointer through.
  if (!R::have_drawing()) return;
  const auto& m = W::Message;
  float gx = 0, gy = 0;
  R::to_graphics(m.gx, m.gy, gx, gy);
  if (W::Message_Type == K::MouseButDown) {
    if (m.value1 == K::LeftButton) {
      K::WMessageEnable(K::MouseButUp, 1);
      R::Drag_State = 1;
      R::Press_Point(1) = R::Last_Point(1) = gx;
      R::Press_Point(2) = R::Last_Point(2) = gy;
      R::select_window_units();
      R::band(gx, gy);
    } else if (m.value1 == K::RightButton) {
      if (W::Plot_Mode.trimmed() == "calculation") {
        const float d = 0.05f * (G::Ymax_Data - G::Ymin_Data);
        W::Plot_Ymin = G::Ymin_Data - d;
        W::Plot_Ymax = G::Ymax_Data + d;
        W::Plot_Xmin = G::Xmin_Data;
        W::Plot_Xmax = G::Xmax_Data;
        Plot_Current_Mode();
      } else {
        Plot_ReMake();
      }
    }
  } else if (W::Message_Type == K::MouseMove) {
    float x = 0, y = 0;
    R::fraction_to_plot(m.gx, m.gy, x, y);
    R::read_out(x, y);
    if (R::Drag_State == 1 && (m.value2 & K::MoveLeft) == 0) {
      // The release came before its delivery was switched on (the press was still being served): the move without
      // the button held ends the drag there.
      R::left_release(gx, gy);
    } else if (R::Drag_State == 1) {
      R::select_window_units();
      R::band(R::Last_Point(1), R::Last_Point(2));
      R::band(gx, gy);
      R::Last_Point(1) = gx;
      R::Last_Point(2) = gy;
    }
  } else if (W::Message_Type == K::MouseButUp && m.value1 == K::LeftButton && R::Drag_State == 1) {
    R::left_release(gx, gy);
  }
}

}  // namespace vanex_window_calls
