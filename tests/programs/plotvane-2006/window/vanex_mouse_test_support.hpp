// Helpers of the main window's mouse tests: a profile loaded and drawn, pointer input at data positions through the kit's seam, and the messages pumped to the dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_main.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_win_root_mouse.hpp"

namespace vanex_window_test {

namespace P = vanex_profile_store;
namespace G = vanex_graphics;

// A 2theta profile from 10 to 90 whose y runs from 0 to 1000, so that data (30, 100) to (40, 900) lies inside; the
// ones after it raised by lift.
inline void add_ramp(float lift = 0.0f, const char* name = "ramp.xy") {
  ++Vanex_Test_Access::store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(P::Store().nperfiles);
  // A record made afresh: the program's clear keeps the sample's temperature, which a case that sets it would
  // otherwise leave to the next case's profiles.
  pat = P::Diffraction_Pattern{};
  Vanex_Test_Access::info(P::Store().nperfiles) = P::Profile_Info{};
  const int n = 801;
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, n);
  pat.scat_var = "2theta";
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = 10.0f + 0.1f * static_cast<float>(i - 1);
    pat.y(i) = lift + 1000.0f * static_cast<float>(i - 1) / static_cast<float>(n - 1);
    pat.sigma(i) = 1.0f;
  }
  pat.xmin = 10.0f;
  pat.xmax = 90.0f;
  pat.ymin = lift;
  pat.ymax = lift + 1000.0f;
  Vanex_Test_Access::info(P::Store().nperfiles).kind = "DATA";
  Vanex_Test_Access::info(P::Store().nperfiles).file_name = name;
  Vanex_Test_Access::shared().Profile_Shown(P::Store().nperfiles) = true;
}

class Mouse2D : public ::testing::Test {
 protected:
  void SetUp() override {
    open_main_window();
    Vanex_Test_Access::values<R::Mouse_State_Record>().Found_Refl = {};
    Vanex_Test_Access::values<R::Mouse_State_Record>().Shown_PRF_Refl = {};
    Vanex_Test_Access::values<R::Mouse_State_Record>().Shown_HKLGen_Refl = {};
    Vanex_Test_Access::shared().Spectral_Lines_On = false;
    Vanex_Test_Access::values<G::Graphics_Record>().Drawn_Window = {};
    Vanex_Test_Access::values<R::Mouse_State_Record>().Drag_State = 0;
    Vanex_Test_Access::shared().Peak_List = {};
    Vanex_Test_Access::shared().Background_Points = {};
    add_ramp();
    WC::Plot_ReMake();
    pump();
    ASSERT_EQ(W::State().Plot_Mode.trimmed(), "single");
  }
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::shared().Plot_Mode = "none";
    Vanex_Test_Access::shared().Tool_State = 0;
  }
  void pump() {
    K::test::settle();
    for (int n = 0; n < 1000; ++n) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) return;
      vanex_main::Dispatch_Message(itype, m);
    }
  }
  int width() const { return K::WInfoWindow(0, 1); }
  int height() const { return K::WInfoWindow(0, 2); }
  // Pixels of data x, y in the frame of the window drawn last.
  void pixel_of(double x, double y, int& px, int& py) const {
    auto d = [](int i) { return static_cast<double>(G::State().Drawn_Window(i)); };
    auto f = [](int i) { return static_cast<double>(G::State().Plot_Frame(i)); };
    const double fx = f(1) + (x - d(1)) / (d(2) - d(1)) * (f(3) - f(1));
    const double fy = f(2) + (y - d(3)) / (d(4) - d(3)) * (f(4) - f(2));
    px = static_cast<int>(std::lround(fx * (width() - 1)));
    py = static_cast<int>(std::lround((1.0 - fy) * (height() - 1)));
  }
  // Data units of one pixel across and up.
  double x_pixel() const {
    return static_cast<double>(G::State().Drawn_Window(2) - G::State().Drawn_Window(1)) / (0.7 * width()) * 1.5;
  }
  double y_pixel() const {
    return static_cast<double>(G::State().Drawn_Window(4) - G::State().Drawn_Window(3)) / (0.7 * height()) * 1.5;
  }
  void mouse(int kind, int button, double x, double y) {
    int px = 0, py = 0;
    pixel_of(x, y, px, py);
    K::test::mouse(0, kind, button, px, py);
    pump();
  }
  void drag(double x1, double y1, double x2, double y2) {
    mouse(K::MouseButDown, K::LeftButton, x1, y1);
    mouse(K::MouseMove, K::LeftButton, x2, y2);
    mouse(K::MouseButUp, K::LeftButton, x2, y2);
  }
  bool box_says(const std::string& text) const {
    for (const auto& b : K::test::boxes())
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }
  // The kit's drawing mode is back to normal: the next figure on the window is not drawn inverted.
  bool window_mode_normal() const {
    K::IGrSelect(K::TargetWindow, 0);
    K::IGrJoin(0.0, 0.0, 1.0, 1.0);
    return K::test::primitives(K::TargetWindow, 0).back().mode == K::DrawNormal;
  }
};

}  // namespace vanex_window_test
