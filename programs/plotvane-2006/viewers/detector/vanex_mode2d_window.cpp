// The 2-D detector viewer's window: the numor panel and toolbar resources, entry, the message loop, the toolbar's
// commands and the way back to the main window.
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"
#include "window/vanex_graphics.hpp"

namespace vanex_mode2d {

namespace K = vx::kit;
namespace G = vanex_graphics;
namespace WC = vanex_window_calls;

namespace {

// The main window's drawing state as it was when the viewer was entered.
vx::rt::FVec<float, 4> kept_units{}, kept_frame{};
// The toolbar is on the pane of this window.
bool toolbar_shown = false;

// The panel record keeps every value as text; the kind decides which kit call moves it to or from
// the dialog.
enum class Kind { Text, Integer, Real };
// Has to agree with the field kinds given in Register_Mode2D_Resources. An integer field missing
// here would be handled as text.
Kind kind_of(int field) {
  switch (field) {
    case 1620: case 1580: case 1581: case 1582: case 1583: case 1585: case 1586: case 1596:
      return Kind::Integer;
    case Field_Wavelength:
      return Kind::Real;
    default:
      return Kind::Text;
  }
}
// The fields whose contents the record keeps.
constexpr int Panel_Fields[] = {1657, 1579, 1620, 1580, 1581, 1582, 1583, 1585, 1586, Field_Header, Field_Title,
                                Field_Reflection, Field_Angles, Field_Frames, Field_Scan_Type, Field_Wavelength};

// The fields entry disables: the search, the folder, the read range, the view choice and every run field.
constexpr int Off_At_Entry[] = {1620, 1626, 1627, 1628, 1579, 1578, 1582, 1583, 1584, 1648, 1649, 1650, 1651, 1652,
                                1653, 1654, 2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020, 2024, 1586, 1587,
                                1588, 1641, 1589, 1596, 1591, 1590,
                                1657, 1658};  // the instrument file follows its check box, which starts off

// The panel code goes by the position of the chosen item, not by its text. Item 4, "T4new", leads
// to the fourth row of its instrument table, so both lists must change together.
const std::vector<std::string> Instrument_Items = {"*** Select Instrument ***", "H6R", "T4", "T4new", "F62", "M84",
                                                   "KASBINU", "2D_MATRIX"};

// The year is that of UTC, as system_clock counts it, so around New Year it can differ from the
// local one. It serves only when Clock_Year gives no positive year.
int system_year() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day{today}.year());
}

// A toggle button's state, kept in the panel record (the kit refuses a number while no toolbar shows it).
void tool(int command, bool on) {
  Mode2D_Access::Values().Panel.tool_on[command] = on;
  K::WMenuSetState(command, K::ItemChecked, on ? 1 : 0);
  K::WInfoError();
}
bool tool_on(int command) {
  // Looks the command up instead of indexing, since the state is read-only here. A button never
  // set counts as off.
  const auto it = State().Panel.tool_on.find(command);
  return it != State().Panel.tool_on.end() && it->second;
}

// Shape 0 selects with a rectangle and 1 with a line. Both buttons are set together so that at
// most one of them shows as pressed.
void shape(int select_shape) {
  Mode2D_Access::Values().Select_Shape = select_shape;
  tool(Tool_Rectangle, select_shape == 0);
  tool(Tool_Line, select_shape == 1);
}

// -1 stands for no window, so a second call closes nothing.
void close_section() {
  if (State().Section_Window > 0) K::WindowCloseChild(State().Section_Window);
  Mode2D_Access::Values().Section_Window = -1;
}
void close_zone() {
  if (State().Zone_Window > 0) {
    // The OpenGL target is released first, before the window it draws in is closed.
    K::WglSelect(0);
    K::WindowCloseChild(State().Zone_Window);
  }
  Mode2D_Access::Values().Zone_Window = -1;
}

// Window and drawing target are separate settings in the kit. Both must point at the pane, or
// later drawing would land in the section or zone window used last.
void select_pane() {
  if (State().Window_2D < 0) return;
  K::WindowSelect(State().Window_2D);
  K::IGrSelect(K::TargetWindow, State().Window_2D);
}

// With area true the plot frame shared with the main window's graphics is overwritten from the
// record; with false the current frame stays. The axis units and the intensity range come from the
// record in both cases.
void settings_to_drawing(const Graph_Settings_Record& r, bool area) {
  if (area) G::Set_Plot_Frame({r.plot_x1, r.plot_y1, r.plot_x2, r.plot_y2});
  K::IPgArea(static_cast<double>(G::State().Plot_Frame(1)), static_cast<double>(G::State().Plot_Frame(2)),
             static_cast<double>(G::State().Plot_Frame(3)), static_cast<double>(G::State().Plot_Frame(4)));
  K::IPgUnits(static_cast<double>(r.plot_xmin), static_cast<double>(r.plot_ymin), static_cast<double>(r.plot_xmax),
              static_cast<double>(r.plot_ymax));
  K::IPgUnitsZ(static_cast<double>(r.zmin), static_cast<double>(r.zmax));
}

// The pane drawn again after an expose (the plot area re-read from its record) or a resize (the current one kept).
void redraw_pane(bool expose) {
  Mode2D_State& s = Mode2D_Access::Values();
  select_pane();
  // Until an image has been drawn there is nothing to repeat, so the start screen is shown
  // instead.
  if (!s.Image_Drawn) {
    Draw_2D_Start_Screen();
    return;
  }
  if (s.Plot_Mode == 0) {
    const Graph_Settings_Record& r = Graph_Settings()(1);
    settings_to_drawing(r, expose);
    Draw_Detector_Map(r.plot_xmin, r.plot_xmax, r.plot_ymin, r.plot_ymax);
  } else if (s.Plot_Mode == 1) {
    // An expose takes the second settings record together with its plot area; a resize takes the
    // first and keeps the current area. The curve is extracted afresh before it is drawn.
    settings_to_drawing(Graph_Settings()(expose ? 2 : 1), expose);
    Extract_Scan_Curve();
    Draw_Scan_Curve();
    s.Image_Drawn = true;
  }
  K::WInfoError();
}

void resize_section() {
  Mode2D_State& s = Mode2D_Access::Values();
  // The curve goes to the section window first. The pane is then selected and its map drawn again
  // from record 1, which leaves both the drawing target and the settings on the map for the next
  // mouse event.
  K::IGrSelect(K::TargetWindow, s.Section_Window);
  Extract_Scan_Curve();
  Draw_Scan_Curve();
  s.Image_Drawn = true;
  const Graph_Settings_Record& r = Graph_Settings()(1);
  select_pane();
  settings_to_drawing(r, true);
  Draw_Detector_Map(r.plot_xmin, r.plot_xmax, r.plot_ymin, r.plot_ymax);
  K::WInfoError();
}

// The panel's resource state: its lists, checks, ranges and the red indicator.
void panel_initial_contents() {
  K::WDialogSelect(Dialog_Numor_Panel);
  K::WDialogPutMenu(List_Instrument, Instrument_Items, static_cast<int>(Instrument_Items.size()), 1);
  // Item 8, the dashes, is chosen at the start and stands for no cycle.
  std::vector<std::string> cycles = {"1", "2", "3", "4", "5", "6", "7", "---"};
  K::WDialogPutMenu(List_Cycle, cycles, static_cast<int>(cycles.size()), 8);
  K::WDialogPutMenu(List_Space, {"Detector Space", "Reciprocal Space"}, 2, 1);
  // Starts on the L view, which is also the view choose_space tests first when it counts grid
  // planes.
  K::WDialogPutRadioButton(1651);
  K::WDialogPutCheckBox(1656, 0);
  // Allows zero up to the largest 32-bit signed integer.
  for (int f : {1580, 1581, 1583, 1620}) K::WDialogRangeInteger(f, 0, 2147483647);
  K::WDialogColour(Field_Read_Indicator, Indicator_Red);
  K::WInfoError();
}

}  // namespace

// Copies the whole panel record to the dialog. The handlers change only the record, so nothing
// they set is seen until this runs. It returns early when the viewer or the dialog is not there.
void Put_Panel() {
  const Panel_Record& p = State().Panel;
  if (State().Viewer_Window < 0) return;
  // Clears an error left by earlier calls, so that the test two lines on reports only whether the
  // panel could be selected.
  K::WInfoError();
  K::WDialogSelect(Dialog_Numor_Panel);
  if (K::WInfoError() != 0) return;
  for (const auto& [field, text] : p.text) {
    const std::string t = vx::rt::trim(text);
    switch (kind_of(field)) {
      case Kind::Integer: {
        // A blank or unreadable number leaves the field empty rather than showing a made-up value.
        std::size_t used = 0;
        int v = 0;
        bool ok = !t.empty();
        // stoi throws on text that is no number and on values beyond int; both end as an empty
        // field.
        try {
          if (ok) v = std::stoi(t, &used);
        } catch (...) {
          ok = false;
        }
        // The whole text must have been used: "12ab" parses as 12 with 2 of 4 characters read, so
        // the field is cleared.
        if (ok && used == t.size())
          K::WDialogPutInteger(field, v);
        else
          K::WDialogClearField(field);
        break;
      }
      case Kind::Real: {
        float v = 0.0f;
        bool ok = !t.empty();
        try {
          // Unlike the integer case, text after the number is ignored here: "1.5 A" is shown as
          // 1.5.
          if (ok) v = std::stof(t);
        } catch (...) {
          ok = false;
        }
        if (ok)
          K::WDialogPutReal(field, v, "(F10.5)");
        else
          K::WDialogClearField(field);
        break;
      }
      case Kind::Text:
        K::WDialogPutString(field, t);
        break;
    }
  }
  for (const auto& [field, on] : p.enabled) K::WDialogFieldState(field, on ? K::FieldEnabled : K::FieldDisabled);
  // A range whose lower limit exceeds its upper one is not passed on, and the field keeps the
  // limits it had.
  if (p.numor_min <= p.numor_max) K::WDialogRangeInteger(Field_Numor, p.numor_min, p.numor_max);
  if (p.frame_min <= p.frame_max) K::WDialogRangeInteger(Field_Frame, p.frame_min, p.frame_max);
  if (p.read_min <= p.read_max)
    for (int f : {Field_Read_First, Field_Read_Last}) K::WDialogRangeInteger(f, p.read_min, p.read_max);
  K::WDialogColour(Field_Read_Indicator, p.indicator);
  K::WInfoError();
  if (p.toolbar_attached && !toolbar_shown && State().Window_2D > 0) {
    K::WindowSelect(State().Window_2D);
    K::WMenuToolbar(Toolbar_2D);
    // Set only when the kit reports no error, so a failed attempt is repeated at the next call and
    // a successful one is not.
    toolbar_shown = K::WInfoError() == 0;
  }
  // Button states follow the toolbar, because the kit refuses them while no toolbar is shown.
  for (const auto& [command, on] : p.tool_on) K::WMenuSetState(command, K::ItemChecked, on ? 1 : 0);
  K::WInfoError();
}

// Takes what the user typed into the record. It must run before a handler acts, otherwise the
// following Put_Panel would overwrite the typed values with the old ones.
void Get_Panel() {
  Panel_Record& p = Mode2D_Access::Values().Panel;
  if (State().Viewer_Window < 0) return;
  K::WInfoError();
  K::WDialogSelect(Dialog_Numor_Panel);
  if (K::WInfoError() != 0) return;
  for (int field : Panel_Fields) {
    if (kind_of(field) == Kind::Integer) {
      int v = 0;
      K::WDialogGetInteger(field, v);
      // An integer that cannot be read becomes empty text, which Put_Panel turns into a cleared
      // field. A text field that cannot be read keeps its former value in the record instead.
      p.text[field] = K::WInfoError() == 0 ? std::to_string(v) : std::string();
      continue;
    }
    vx::rt::Text<255> text{};
    K::WDialogGetString(field, vx::rt::TextRef(text));
    if (K::WInfoError() == 0) p.text[field] = text.trimmed();
  }
}

// The first item is the dashes for no year. For 2006 the list has 35 items, the dashes and 1973 to
// 2006; a year before 1973 leaves the dashes alone.
std::vector<std::string> Build_Year_List(int current_year) {
  std::vector<std::string> years = {"----"};
  for (int y = 1973; y <= current_year; ++y) years.push_back(std::to_string(y));
  return years;
}

void Register_Mode2D_Resources() {
  static bool done = false;
  if (done) return;
  // The flag is static, so leaving the viewer and entering it again does not register the
  // resources twice.
  done = true;
  Register_Mode2D_Dialogs();
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Numor_Panel, [](K::Dialog_Spec& d) {
    d.caption = "Numor panel";
    d.width = 250;
    d.height = 338;
    // Labels take running numbers from 1800 up, apart from the numbers of the fields. The helper
    // holds the counter by reference, so each label gets a new one.
    int label_id = 1800;
    // Text sits two units lower than the field beside it and buttons one unit higher, so that
    // items given the same y look level in a row.
    auto label = [&d, &label_id](const char* text, int x, int y, int w) {
      d.add(label_id++, FK::Label, text).at(x, y + 2, w, 10);
    };
    auto edit = [&d](int id, FK kind, int x, int y, int w) -> K::Field_Spec& { return d.add(id, kind).at(x, y, w, 12); };
    auto button = [&d](int id, const char* text, int x, int y, int w) {
      d.add(id, FK::PushButton, text).at(x, y - 1, w, 14);
    };
    auto group = [&d](int id, const char* text, int y) { d.add(id, FK::Group, text).at(2, y, 246, 32); };
    label("Instrument:", 4, 4, 50);
    edit(List_Instrument, FK::Menu, 56, 4, 190);
    d.add(1656, FK::CheckBox, "Load instrument settings").at(4, 19, 120, 10);
    button(1658, "...", 224, 19, 22);
    edit(1657, FK::Text, 4, 32, 242);
    group(1700, "Searching by Numor (Ostralab)", 46);
    label("Numor:", 6, 60, 24);
    edit(1620, FK::Integer, 30, 60, 44);
    label("Year:", 78, 60, 18);
    edit(List_Year, FK::Menu, 96, 60, 40);
    label("Cycle:", 140, 60, 22);
    edit(List_Cycle, FK::Menu, 162, 60, 34);
    button(1628, "Search", 200, 60, 44);
    group(1701, "Data Directory", 80);
    edit(1579, FK::Text, 6, 94, 214);
    button(1578, "...", 222, 94, 22);
    label("Numor initial:", 4, 116, 48);
    edit(1580, FK::Integer, 54, 116, 68);
    label("Numor final:", 126, 116, 44);
    edit(1581, FK::Integer, 172, 116, 74);
    group(1702, "Numor Information", 130);
    label("Read Numors from:", 6, 144, 62);
    edit(Field_Read_First, FK::IntSpinner, 68, 144, 54);
    label("to:", 126, 144, 12);
    edit(Field_Read_Last, FK::IntSpinner, 138, 144, 54);
    button(1584, "Read", 196, 144, 32);
    d.add(Field_Read_Indicator, FK::Label, " ").at(232, 145, 12, 10);
    group(1703, "Display Numor", 164);
    button(Button_First_Numor, "|<", 6, 178, 22);
    button(Button_Previous_Numor, "<", 30, 178, 22);
    edit(Field_Numor, FK::Integer, 54, 178, 60);
    button(Button_Next_Numor, ">", 116, 178, 22);
    button(Button_Last_Numor, ">|", 140, 178, 22);
    group(1704, "Display Frames", 198);
    button(Button_First_Frame, "<<", 6, 212, 22);
    button(Button_Previous_Frame, "<", 30, 212, 22);
    edit(Field_Frame, FK::Integer, 54, 212, 60);
    button(Button_Next_Frame, ">", 116, 212, 22);
    button(Button_Last_Frame, ">>", 140, 212, 22);
    button(Button_Strongest_Frame, "^", 164, 212, 22);
    const std::pair<int, const char*> lines[] = {
        {Field_Header, "Header:"}, {Field_Title, "Title:"}, {Field_Reflection, "Reflection:"}, {Field_Angles, "Angles:"}};
    // The four text lines stand at 234, 248, 262 and 276. The next step would be 290, where the
    // row with the number of frames begins; a fifth line would fall on it.
    int y = 234;
    for (const auto& [id, text] : lines) {
      label(text, 4, y, 40);
      edit(id, FK::Text, 46, y, 200);
      y += 14;
    }
    label("N. Frames:", 4, 290, 38);
    edit(Field_Frames, FK::Integer, 42, 290, 28);
    label("Scan Type:", 74, 290, 38);
    edit(Field_Scan_Type, FK::Text, 112, 290, 44);
    label("Wavelength:", 160, 290, 42);
    // The same format as Put_Panel uses when it writes the wavelength.
    edit(Field_Wavelength, FK::Real, 202, 290, 44).format = "(F10.5)";
    edit(List_Space, FK::Menu, 4, 306, 110);
    d.add(1649, FK::Radio, "H-View").at(120, 307, 40, 10);
    // K and L name the H button as their group, so choosing one of the three releases the others.
    d.add(1650, FK::Radio, "K-View").at(162, 307, 40, 10).radio_group = 1649;
    d.add(1651, FK::Radio, "L-View").at(204, 307, 42, 10).radio_group = 1649;
    button(1652, "Accept View", 4, 322, 58);
    button(Button_Projection, "Projection", 66, 322, 56);
    button(Button_Read_UB, "Read UB-matrix", 126, 322, 64);
    button(1597, "Preferences", 194, 322, 52);
  });
  K::Toolbar_Resource bar;
  bar.icon_size = 16;
  // Entries with command 0 and no text separate the groups of buttons. Their positions do not
  // matter to Toolbar_Command, which goes by the command.
  bar.buttons = {{Tool_Contour, "", "Contour Plot"},
                 {Tool_Omega, "", "Omega Scan"},
                 {0, "", ""},
                 {Tool_Section, "", "Cross Section Plot"},
                 {Tool_Zone, "", "3D Plot"},
                 {0, "", ""},
                 {Tool_Linear, "", "Linear intensity scale"},
                 {Tool_Root, "", "Root square intensity scale"},
                 {Tool_Log, "", "Logarithimic intensity scale"},
                 {0, "", ""},
                 {Tool_Rectangle, "", "rectangle select"},
                 {Tool_Line, "", "line select"}};
  K::WToolbarRegister(Toolbar_2D, bar);
}

// Builds the window, its drawing pane and the numor panel, then puts the viewer into its starting
// state. Leave_Mode2D undoes the settings made here that reach beyond the viewer.
void Open_Mode2D_Window() {
  Mode2D_State& s = Mode2D_Access::Values();
  Register_Mode2D_Resources();
  int viewer = 0;
  K::WindowOpenChild(viewer, Viewer_Title, Viewer_Width, Viewer_Height);
  s.Viewer_Window = viewer;
  // The pane about to be made has no toolbar yet, whatever the last visit left in this flag.
  toolbar_shown = false;
  Reset_Mouse_2D();
  int pane = 0;
  K::WindowSplit(pane, 0, 0, viewer);
  s.Window_2D = pane;
  K::WDialogLoad(Dialog_Numor_Panel);
  panel_initial_contents();
  K::WDialogShowInPane(viewer);
  // Saved before the viewer draws, because settings_to_drawing later overwrites the shared plot
  // frame. Leave_Mode2D hands both values back to the main window.
  kept_units = G::State().Window_Units;
  kept_frame = G::State().Plot_Frame;
  s.Year_List = Build_Year_List(Clock_Year() > 0 ? Clock_Year() : system_year());
  K::WDialogSelect(Dialog_Numor_Panel);
  K::WDialogPutMenu(List_Year, s.Year_List, static_cast<int>(s.Year_List.size()), 1);
  for (int f : Off_At_Entry) {
    // Written to the record as well as to the dialog; otherwise the next Put_Panel would bring
    // back the states of an earlier visit.
    s.Panel.enabled[f] = false;
    K::WDialogFieldState(f, K::FieldDisabled);
  }
  K::WInfoError();
  K::WindowSelect(s.Window_2D);
  K::WindowStatusBarParts(4, {4500, 2500, 1500, -1});
  K::IGrSelect(K::TargetWindow, s.Window_2D);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  // The pane starts with the main window's units, and the first graph settings record takes the
  // same four values below.
  K::IGrUnits(static_cast<double>(G::State().Window_Units(1)), static_cast<double>(G::State().Window_Units(2)),
              static_cast<double>(G::State().Window_Units(3)), static_cast<double>(G::State().Window_Units(4)));
  // One byte for each colour channel packed into an integer: 192 in all three gives 12632256, a
  // light grey.
  K::IGrBackground(192 + 256 * 192 + 65536 * 192);
  // Record 1 is reset first and then given its limits, since the other order would lose them.
  Reset_Graph_Settings(1);
  Set_Graph_Settings(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, G::State().Window_Units(1),
                     G::State().Window_Units(2), G::State().Window_Units(3), G::State().Window_Units(4));
  s.Image_Drawn = false;
  s.Plot_Mode = 0;
  s.Select_Tool = 0;
  s.Intensity_Scale = 0;
  s.Select_Shape = 0;
  s.Zone_Window = -1;
  s.Section_Window = -1;
  Draw_2D_Start_Screen();
  // Both message kinds are needed for the panel and the mouse work of this viewer; leaving
  // switches them off again.
  K::WMessageEnable(K::FieldChanged, 1);
  K::WMessageEnable(K::MouseMove, 1);
  K::WInfoError();
}

// Carries out one toolbar button. Cases that end in break change what is plotted and go on to the
// redraw at the end, while those that return only change the selection tool or its window.
void Toolbar_Command(int command) {
  Mode2D_State& s = Mode2D_Access::Values();
  switch (command) {
    case Tool_Contour: {
      s.Plot_Mode = 0;
      tool(Tool_Contour, true);
      tool(Tool_Omega, false);
      s.Select_Tool = 0;
      tool(Tool_Section, false);
      tool(Tool_Zone, false);
      shape(0);
      // The map opens on the strongest frame of the current run, or on frame 1 when there is no
      // run.
      int frame = 1, pixel = 1;
      if (s.Current_Index >= 1 && s.Current_Index <= s.Run_List.size())
        Strongest_Count(s.Run_List(s.Current_Index), frame, pixel);
      s.Current_Frame = frame;
      // Plot_Mode has to be 0 by now, since Show_Frame_Controls does nothing in scan mode.
      Show_Frame_Controls();
      s.Panel.enabled[Field_Frame] = true;
      s.Panel.enabled[Button_Strongest_Frame] = true;
      Show_Run_Information();
      break;
    }
    case Tool_Omega:
      s.Plot_Mode = 1;
      tool(Tool_Contour, false);
      tool(Tool_Omega, true);
      s.Select_Tool = 0;
      tool(Tool_Section, false);
      tool(Tool_Zone, false);
      shape(0);
      s.Current_Frame = 1;
      s.Panel.text[Field_Frame] = std::to_string(1);
      // These stay off during the scan curve because Show_Frame_Controls returns early while
      // Plot_Mode is 1. The contour case enables them again.
      for (int f : {Button_First_Frame, Button_Previous_Frame, Button_Next_Frame, Button_Last_Frame,
                    Button_Strongest_Frame, Field_Frame})
        s.Panel.enabled[f] = false;
      break;
    case Tool_Section:
      // Section and zone work on the detector map, so both buttons are ignored while the scan
      // curve is shown.
      if (s.Plot_Mode == 1) return;
      // The button works as a toggle: the first press arms the section tool with the line shape
      // and releases the zone tool, the second drops the tool, goes back to the rectangle and
      // closes an open section window.
      if (!tool_on(Tool_Section)) {
        s.Select_Tool = 1;
        tool(Tool_Section, true);
        tool(Tool_Zone, false);
        shape(1);
      } else {
        s.Select_Tool = 0;
        tool(Tool_Section, false);
        shape(0);
        if (s.Section_Window > 0) {
          close_section();
          select_pane();
        }
      }
      return;
    case Tool_Zone:
      if (s.Plot_Mode == 1) return;
      if (!tool_on(Tool_Zone)) {
        s.Select_Tool = 2;
        tool(Tool_Section, false);
        tool(Tool_Zone, true);
        shape(0);
      } else {
        s.Select_Tool = 0;
        tool(Tool_Zone, false);
        // A zone window need not exist yet, as pressing the button only arms the tool. After
        // closing one, the pane must be made the drawing target again.
        if (s.Zone_Window > 0) {
          close_zone();
          select_pane();
        }
      }
      return;
    case Tool_Linear:
    case Tool_Root:
    case Tool_Log:
      // The stored codes do not follow the button order: linear is 0, logarithmic 1 and square
      // root 2.
      s.Intensity_Scale = command == Tool_Linear ? 0 : command == Tool_Log ? 1 : 2;
      tool(Tool_Linear, command == Tool_Linear);
      tool(Tool_Root, command == Tool_Root);
      tool(Tool_Log, command == Tool_Log);
      break;
    case Tool_Rectangle:
    case Tool_Line:
      // These only show the shape of the selection.
      shape(s.Select_Shape);
      return;
    default:
      return;
  }
  // Nothing to redraw before a run is read: the start screen stays.
  if (!s.Runs_Loaded) return;
  Redraw_2D_Views();
}

// Sends each message to its handler and returns true only when the viewer has been left, which
// ends the loop in Mode2D_Main.
bool Mode2D_Message(int itype, const K::Win_Message& m) {
  const Mode2D_State& s = State();
  switch (itype) {
    case K::CommandRequested:
      Toolbar_Command(m.value1);
      Put_Panel();
      return false;
    case K::PushButton:
      if (!m.dialog || m.win != Dialog_Numor_Panel) return false;
      // The order is fixed: take the typed values, let the handler work on the record, then show
      // the result.
      Get_Panel();
      Numor_Panel_Button(m.value1);
      Put_Panel();
      return false;
    case K::FieldChanged:
      // What was typed is taken first, so that putting the record back keeps it.
      Get_Panel();
      Numor_Panel_Field_Changed(m);
      Put_Panel();
      return false;
    case K::MouseButDown:
    case K::MouseButUp:
    case K::MouseMove:
      Mouse_Event_2D(itype, m);
      return false;
    case K::Expose:
      // Exposes of dialogs and of the section and zone windows are not answered here. Only the
      // pane's drawing is repeated.
      if (m.dialog || m.win == s.Section_Window || m.win == s.Zone_Window) return false;
      redraw_pane(true);
      return false;
    case K::Resize:
      if (m.dialog) return false;
      if (m.win == s.Window_2D)
        redraw_pane(false);
      else if (m.win == s.Section_Window && s.Section_Window > 0)
        resize_section();
      return false;
    case K::CloseRequest:
      if (m.dialog) return false;
      // Closing the frame or its pane leaves the viewer; closing a section or zone window ends
      // just that window and the loop goes on.
      if (m.win == s.Viewer_Window || m.win == s.Window_2D) {
        Leave_Mode2D();
        return true;
      }
      // The test for a positive number guards against the -1 that stands for no window.
      if (m.win == s.Section_Window && s.Section_Window > 0) {
        close_section();
        select_pane();
      } else if (m.win == s.Zone_Window && s.Zone_Window > 0) {
        close_zone();
        select_pane();
      }
      return false;
    default:
      return false;
  }
}

// Closes the child windows before the viewer that holds them, clears the window numbers and gives
// the main window its drawing state back.
void Leave_Mode2D() {
  Mode2D_State& s = Mode2D_Access::Values();
  close_section();
  close_zone();
  ORVL_GUI_Messages::Show_Info_Message(Leaving_Message);
  if (s.Viewer_Window > 0) K::WindowCloseChild(s.Viewer_Window);
  // With -1 here Put_Panel and Get_Panel return at once, so a late call does not reach a panel
  // that is gone.
  s.Viewer_Window = -1;
  s.Window_2D = -1;
  // On the next entry the toolbar stays away until Read_Runs asks for it again.
  s.Panel.toolbar_attached = false;
  Reset_Mouse_2D();
  K::WMessageEnable(K::MouseMove, 0);
  K::WMessageEnable(K::FieldChanged, 0);
  // Window 0 is the main window. It must be the target before the plot area is restored and the
  // start screen or plot is drawn.
  K::WindowSelect(0);
  K::IGrSelect(K::TargetWindow, 0);
  WC::Update_Recent_Files_Menu();
  G::Restore_Plot_Area(kept_frame, kept_units);
  // The main window goes back to what its store shows: the start screen when it holds no profile, else its plot.
  if (vanex_profile_store::Store().nperfiles < 1) {
    WC::Set_Mode_None();
    WC::Draw_Start_Screen();
  } else {
    WC::Set_Tool_Menu_State(0);
    WC::Plot_ReMake();
  }
  K::WInfoError();
}

// Opens the viewer and keeps control until it is closed, so the caller goes on only after the main
// window has been restored.
void Mode2D_Main() {
  Open_Mode2D_Window();
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (Mode2D_Message(itype, m)) return;
    // A close box pressed while the zone view ran ended that view; its own window is closed now.
    if (const std::optional<K::Win_Message> passed = Take_Zone_Passed_Close()) {
      // Taking the message has emptied its slot, so it is handled once. If it was meant for the
      // viewer itself, the loop ends here too.
      if (Mode2D_Message(K::CloseRequest, *passed)) return;
    }
  }
}

}  // namespace vanex_mode2d
