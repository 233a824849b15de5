// The plot window: entering and leaving it with the main window's bars, title and states given back, the listing's
// close box, re-entry, the view and layer commands' marks and state changes as a table, the commands every view
// leaves live for the next, the reset of the graphics parameters and the redraw after a resize.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Densovue_View_Commands.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace V = Densovue_View_Commands;

class Plot_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    put_cubic_peak(16);
    session().display.section_layer = {1, 1, 9};
  }
  void TearDown() override {
    session().hooks.plot_message = nullptr;
    K::test::reset();
  }
};

// The pictures drawn before the message of the check now running: the window's own exposes redraw too.
int Pictures_Before = 0;

// Runs the plot window over the messages, each given when the one before was handled; each check runs after its
// message, inside the window. The window's own messages (an expose, a resize) that come between are only handled.
void run_plot(const std::vector<std::pair<int, K::Win_Message>>& messages,
              const std::vector<std::function<void()>>& checks) {
  std::vector<std::pair<int, K::Win_Message>> all = messages;
  all.emplace_back(K::CommandRequested, command(PW::Cmd_Exit_Plot));
  K::test::inject(all[0].first, all[0].second);
  size_t seen = 0;
  session().hooks.plot_message = [&](int itype, const K::Win_Message& m) {
    if (seen >= all.size() || itype != all[seen].first || m.value1 != all[seen].second.value1 ||
        m.win != all[seen].second.win) {
      Pictures_Before = session().picture.pictures_drawn;
      return;
    }
    if (seen < checks.size() && checks[seen]) checks[seen]();
    ++seen;
    Pictures_Before = session().picture.pictures_drawn;
    if (seen < all.size()) K::test::inject(all[seen].first, all[seen].second);
  };
  PW::plot_fourier_map(session());
  session().hooks.plot_message = nullptr;
  EXPECT_EQ(seen, all.size());
}

std::string title_of_window() {
  QWidget* w = K::test::window_widget(0);
  return w ? w->windowTitle().toStdString() : std::string("<none>");
}

int checked(int command) { return K::WMenuGetState(command, K::ItemChecked); }
int enabled(int command) { return K::WMenuGetState(command, K::ItemEnabled); }

}  // namespace

TEST_F(Plot_Window, EnteringAndLeavingGiveTheMainWindowBackAndReentryKeepsTheViewButNotTheColours) {
  K::WMenuSetState(M::Cmd_Plot, K::ItemEnabled, 1);
  K::WMenuSetState(M::Cmd_Save, K::ItemEnabled, 0);
  std::vector<int> before;
  for (int c : Densovue_Map::Kept_Commands) before.push_back(enabled(c));
  int listing = 0;
  K::WindowOpenChild(listing, "listing", 200, 100);
  session().state.listing_window = listing;
  K::Win_Message close;
  close.win = listing;
  const int pictures = session().picture.pictures_drawn;
  run_plot({{K::CloseRequest, close}},
           {[&] {
             EXPECT_GE(session().picture.pictures_drawn, pictures + 1) << "drawn at once on entry";
             EXPECT_EQ(session().state.listing_window, -1);
             EXPECT_EQ(K::test::window_widget(listing), nullptr);
             EXPECT_NE(K::test::toolbar_button(0, PW::Cmd_Contour_2D), nullptr) << "still in the plot window";
             EXPECT_NE(K::test::toolbar_button(0, PW::Cmd_Foreground), nullptr);
             EXPECT_EQ(K::test::toolbar_button(0, M::Cmd_Open), nullptr);
             EXPECT_EQ(title_of_window(), "Densovue Program: plot test map" + std::string(67, ' '));
             EXPECT_EQ(enabled(PW::Cmd_Perspective), 0);
             EXPECT_EQ(checked(PW::Cmd_Contour_2D), 1);
             EXPECT_EQ(K::IGrInfoPalette(0), 0);
             EXPECT_EQ(K::IGrInfoPalette(120), 0xFFFFFF);
             EXPECT_EQ(K::IGrInfoPalette(16), 0xFF);
           }});
  EXPECT_EQ(K::test::toolbar_button(0, PW::Cmd_Contour_2D), nullptr);
  EXPECT_NE(K::test::toolbar_button(0, M::Cmd_Open), nullptr);
  std::vector<int> after;
  for (int c : Densovue_Map::Kept_Commands) after.push_back(enabled(c));
  EXPECT_EQ(after, before);
  EXPECT_EQ(title_of_window(), "Densovue Program");
  EXPECT_EQ(status_text(1).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(session().display.plot_bitmap, 0);

  // Re-entry: the view, axis, layers and levels kept, black and white again; the atoms expanded once per entry.
  session().display.plot_kind = 2;
  session().display.section_axis = 3;
  session().display.section_layer = {5, 6, 7};
  session().display.contour_levels = 7;
  session().display.background_rgb = 0x123456;
  K::IGrPaletteRGB(0, 0x56, 0x34, 0x12);
  ORVL_Atoms::Allocate_Atom_List(1, session().instructions.atoms);
  session().instructions.atoms.Atoms(1).Label = "Na1";
  session().display.atoms = true;
  run_plot({{K::CommandRequested, command(PW::Cmd_Perspective)}}, {[&] {  // disabled and ignored
             EXPECT_EQ(session().display.plot_kind, 2);
             EXPECT_EQ(checked(PW::Cmd_Filled_2D), 1);
             EXPECT_EQ(checked(PW::Cmd_Contour_2D), 0);
             EXPECT_EQ(session().display.section_axis, 3);
             EXPECT_EQ(session().display.section_layer, (std::array<int, 3>{5, 6, 7}));
             EXPECT_EQ(session().display.contour_levels, 7);
             EXPECT_EQ(K::IGrInfoPalette(0), 0);
             EXPECT_TRUE(session().display.cell_atoms_built);
             EXPECT_GE(session().display.cell_atoms.Atom_Count, 1);
           }});
  EXPECT_FALSE(session().display.cell_atoms_built);
  EXPECT_EQ(session().display.cell_atoms.Atom_Count, 0);
}

TEST_F(Plot_Window, TheViewAndLayerCommandsSetTheirStatesAndMarks) {
  const int n = 16;
  auto drew = [](int expected) { EXPECT_EQ(session().picture.pictures_drawn - Pictures_Before, expected); };
  // The moves and releases of the mouse come together or not at all.
  auto mouse = [](bool on) {
    EXPECT_EQ(K::test::message_enabled(K::MouseMove), on);
    EXPECT_EQ(K::test::message_enabled(K::MouseButUp), on);
  };
  K::test::answer_box(1);  // Yes to the peaks
  K::test::Answer colour;
  colour.kind = K::test::Answer_Kind::Colour;
  colour.code = 1;
  colour.colour = 0x203040;
  K::test::answer(colour);
  K::test::Answer cancel = colour;
  cancel.code = 0;
  K::test::answer(cancel);
  auto cmd = [](int c) { return std::pair{K::CommandRequested, command(c)}; };
  struct Step {
    int command;
    std::function<void()> check;
  };
  const std::vector<Step> steps = {
      {PW::Cmd_Contour_3D, [&] {
         drew(1);
         EXPECT_EQ(session().display.plot_kind, 3);
         EXPECT_EQ(checked(PW::Cmd_Contour_3D), 1);
         EXPECT_EQ(checked(PW::Cmd_Contour_2D), 0);
         EXPECT_EQ(enabled(PW::Cmd_Pointer), 0);
         mouse(true);  // the surface turns with the mouse
       }},
      {PW::Cmd_Contour_3D, [&] { drew(0); }},  // the current view: nothing at all
      {PW::Cmd_Filled_2D, [&] {
         drew(1);
         EXPECT_EQ(session().display.plot_kind, 2);
         EXPECT_EQ(checked(PW::Cmd_Filled_2D), 1);
         EXPECT_EQ(checked(PW::Cmd_Contour_3D), 0);
         EXPECT_EQ(enabled(PW::Cmd_Pointer), 1);
         mouse(false);
       }},
      {PW::Cmd_Contour_2D, [&] {
         drew(1);
         EXPECT_EQ(checked(PW::Cmd_Contour_2D), 1);
         mouse(false);
         session().display.slab_mode = true;
         session().display.plane_mode = false;
       }},
      {PW::Cmd_Axis, [&] {
         EXPECT_EQ(session().display.section_axis, 2);
         EXPECT_FALSE(session().display.slab_mode);
       }},
      {PW::Cmd_Axis, [&] { EXPECT_EQ(session().display.section_axis, 3); }},
      {PW::Cmd_Axis, [&] {
         EXPECT_EQ(session().display.section_axis, 1);
         EXPECT_FALSE(session().display.plane_mode);
         EXPECT_TRUE(session().display.add_all_values);
         session().display.section_layer[2] = n + 1;
       }},
      {PW::Cmd_Layer_Up, [&] { EXPECT_EQ(session().display.section_layer[2], n + 1); session().display.section_layer[2] = 1; }},
      {PW::Cmd_Layer_Down, [&] { EXPECT_EQ(session().display.section_layer[2], 1); }},
      {PW::Cmd_Layer_Up, [&] { EXPECT_EQ(session().display.section_layer[2], 2); }},
      {PW::Cmd_Animate, [&] {
         drew(n + 1);
         EXPECT_EQ(session().display.section_layer[2], n + 1);
         session().display.plane_mode = true;
         session().display.plane_u_range = {-2.0f, 2.0f};
         session().display.plane_v_range = {-2.0f, 2.0f};
         session().display.plane_depth = 0.3f;
       }},
      {PW::Cmd_Animate, [&] {
         drew(21);
         EXPECT_EQ(session().display.plane_depth, 0.3f);
       }},
      {PW::Cmd_Layer_Up, [&] {
         EXPECT_NEAR(session().display.plane_depth, 0.4f, 1e-6);
         session().display.plane_mode = false;
       }},
      {PW::Cmd_Pointer, [&] {
         drew(0);
         EXPECT_TRUE(session().display.pointer);
         EXPECT_EQ(checked(PW::Cmd_Pointer), 1);
         EXPECT_EQ(enabled(PW::Cmd_Contour_3D), 0);
         mouse(true);
       }},
      {PW::Cmd_Atoms, [&] {
         EXPECT_TRUE(session().display.atoms);
         EXPECT_TRUE(session().display.peaks);
         mouse(true);  // the atoms leave the pointer as it was
         EXPECT_EQ(K::test::last_box().title, "Showing Peaks");
         EXPECT_EQ(vx::rt::trim(K::test::last_box().text), "Do you want plot also Peaks?");
         EXPECT_EQ(checked(PW::Cmd_Atoms), 1);
       }},
      {PW::Cmd_Pointer, [&] {
         EXPECT_FALSE(session().display.pointer);
         EXPECT_EQ(enabled(PW::Cmd_Contour_3D), 0) << "the atoms keep it off";
         mouse(false);
       }},
      {PW::Cmd_Atoms, [&] {
         EXPECT_FALSE(session().display.atoms);
         EXPECT_EQ(enabled(PW::Cmd_Contour_3D), 1);
       }},
      {PW::Cmd_Background, [&] {
         drew(1);
         EXPECT_EQ(K::IGrInfoPalette(0), 0x203040);
         EXPECT_TRUE(session().state.settings_changed);
       }},
      {PW::Cmd_Foreground, [&] {
         drew(1);  // cancelled, but the settings were modified before
         EXPECT_EQ(K::IGrInfoPalette(120), 0xFFFFFF);
       }},
      {PW::Cmd_Legend, [&] {
         EXPECT_TRUE(session().display.legends);
         EXPECT_EQ(checked(PW::Cmd_Legend), 1);
       }},
  };
  std::vector<std::pair<int, K::Win_Message>> messages;
  std::vector<std::function<void()>> checks;
  for (const Step& s : steps) {
    messages.push_back(cmd(s.command));
    checks.push_back(s.check);
  }
  run_plot(messages, checks);
  EXPECT_EQ(K::test::unanswered(), 0);
}

// The commands of the section views live again after the iso-surface view, whichever way it is left: by another
// view, by leaving the window and opening a map, or by re-entering on the same map; a live layer command moves the
// layer.
TEST_F(Plot_Window, EveryViewLeavesTheCommandsOfTheNextLive) {
  auto cmd = [](int c) { return std::pair{K::CommandRequested, command(c)}; };
  const std::vector<int> section_commands = {PW::Cmd_Axis,   PW::Cmd_Layer_Up, PW::Cmd_Layer_Down, PW::Cmd_Add_Layers,
                                             PW::Cmd_Animate, PW::Cmd_Pointer, PW::Cmd_Atoms,      PW::Cmd_Ascii,
                                             PW::Cmd_Legend, PW::Cmd_Plane,    PW::Cmd_Foreground, PW::Cmd_Contour_3D};
  auto states = [&] {
    std::vector<int> on;
    for (int c : section_commands) on.push_back(enabled(c));
    return on;
  };
  const std::vector<int> all_live(section_commands.size(), 1);
  auto iso_view = [&] {
    EXPECT_EQ(session().display.plot_kind, 4);
    EXPECT_EQ(enabled(PW::Cmd_Layer_Up), 0);
    EXPECT_EQ(enabled(PW::Cmd_Plane), 0);
  };
  // The iso view, then the filled contours, the 3-D contours and the line contours.
  run_plot({cmd(PW::Cmd_Iso_Surface), cmd(PW::Cmd_Filled_2D), cmd(PW::Cmd_Iso_Surface), cmd(PW::Cmd_Contour_3D),
            cmd(PW::Cmd_Iso_Surface), cmd(PW::Cmd_Contour_2D)},
           {iso_view, [&] { EXPECT_EQ(states(), all_live); }, iso_view,
            [&] {
              std::vector<int> live = all_live;
              live[5] = 0;  // the pointer reads a flat section only
              EXPECT_EQ(states(), live);
              EXPECT_EQ(checked(PW::Cmd_Contour_3D), 1);
            },
            iso_view, [&] { EXPECT_EQ(states(), all_live); }});

  // Left in the iso view, and another map opened: the plot opens in line contours with every command live.
  run_plot({cmd(PW::Cmd_Iso_Surface)}, {iso_view});
  session().display = DS::Display_State{};
  session().display.section_layer = {1, 1, 1};
  run_plot({cmd(PW::Cmd_Layer_Up), cmd(PW::Cmd_Legend)},
           {[&] {
              EXPECT_EQ(states(), all_live);
              EXPECT_EQ(checked(PW::Cmd_Contour_2D), 1);
              EXPECT_EQ(checked(PW::Cmd_Iso_Surface), 0);
              EXPECT_EQ(session().display.section_layer[2], 2) << "the layer command works";
              EXPECT_EQ(K::test::message_enabled(K::MouseMove), false);
            },
            [&] { EXPECT_TRUE(session().display.legends); }});

  // Left in the iso view and entered again on the same map: the iso view, with its commands off.
  run_plot({cmd(PW::Cmd_Iso_Surface)}, {iso_view});
  run_plot({cmd(PW::Cmd_Perspective)}, {[&] {
             iso_view();
             EXPECT_EQ(checked(PW::Cmd_Iso_Surface), 1);
             EXPECT_EQ(K::test::message_enabled(K::MouseMove), true) << "the surface turns with the mouse";
           }});
}

TEST_F(Plot_Window, TheResetRestoresTheFullCellAndKeepsTheViewAndAResizeRedrawsAtTheNewSize) {
  session().map.map_limits[0] = {0.0f, 0.5f};
  session().map.grid_step[0] = 0.5f / 16.0f;
  Densovue_Map::extend_density_grid(session());
  const float half_cell = session().map.rho_ext(9, 9, 9);
  session().display.plot_kind = 2;
  session().display.section_axis = 2;
  session().display.pointer = true;
  session().display.legends = true;
  session().display.slab_mode = true;
  session().display.contour_levels = 9;
  session().display.section_layer = {3, 3, 3};
  QWidget* w = nullptr;
  run_plot({{K::CommandRequested, command(PW::Cmd_Reset)}, {K::CommandRequested, command(PW::Cmd_Perspective)}},
           {[&] {
              for (const auto& l : session().map.map_limits) EXPECT_EQ(l, (std::array<float, 2>{0.0f, 1.0f}));
              EXPECT_EQ(session().map.grid_step[0], 1.0f / 16.0f);
              EXPECT_NE(session().map.rho_ext(9, 9, 9), half_cell);
              EXPECT_EQ(session().map.rho_ext(9, 9, 9), session().map.rho(9, 9, 9)) << "the whole cell again";
              EXPECT_EQ(session().display.section_layer, (std::array<int, 3>{1, 1, 1}));
              EXPECT_FALSE(session().display.legends || session().display.slab_mode);
              EXPECT_EQ(session().display.plot_kind, 2);
              EXPECT_EQ(session().display.section_axis, 2);
              EXPECT_EQ(session().display.contour_levels, 9);
              EXPECT_TRUE(session().display.pointer);
              // The pointer the reset keeps still reads the mouse, and still keeps the 3-D contours off.
              EXPECT_EQ(checked(PW::Cmd_Pointer), 1);
              EXPECT_EQ(K::test::message_enabled(K::MouseMove), true);
              EXPECT_EQ(enabled(PW::Cmd_Contour_3D), 0);
              EXPECT_EQ(session().display.view_angle_1, -90.0f);
              w = K::test::area_widget(0);
              ASSERT_NE(w, nullptr);
              w->window()->resize(640, 420);
              K::test::settle();
            },
            [&] {
              const QImage shown = K::test::picture(K::TargetWindow, 0);
              const QImage bitmap = plot_picture();
              EXPECT_EQ(bitmap.width(), K::WInfoWindow(0, 1));
              EXPECT_EQ(bitmap.height(), K::WInfoWindow(0, 2));
              EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), bitmap.convertToFormat(QImage::Format_RGB32));
            }});
}
