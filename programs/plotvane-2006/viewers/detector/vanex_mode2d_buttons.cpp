// The numor panel's push buttons: the data folder, Read, Preferences, the view and projection, the UB matrix, and
// the moves between frames and between runs.
#include <algorithm>
#include <optional>
#include <string>

#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"
#include "window/vanex_preferences_dialog.hpp"

namespace vanex_mode2d {

namespace K = vx::kit;
namespace IR = ORVL_Instrument_Runs;

namespace {

// Only the panel's stored flags change here; no dialog call is made.
void enable(std::initializer_list<int> fields, bool on) {
  for (int f : fields) Mode2D_Access::Values().Panel.enabled[f] = on;
}

// An absent entry, text that does not start with a number and a value beyond int all give the
// fallback. std::stoi stops at the first character that does not fit, so "12a" gives 12.
int number(int field, int fallback) {
  const auto it = State().Panel.text.find(field);
  if (it == State().Panel.text.end()) return fallback;
  try {
    return std::stoi(it->second);
  } catch (...) {
    return fallback;
  }
}

// The view the radio buttons choose; no choice leaves the flags.
void read_view() {
  Mode2D_State& s = Mode2D_Access::Values();
  K::WDialogSelect(Dialog_Numor_Panel);
  // Zero stands for no choice and fails the range test below, so the three flags then keep their
  // former values.
  int position = 0;
  K::WDialogGetRadioButton(1649, position);
  K::WInfoError();
  if (position < 1 || position > 3) return;
  s.View_H = position == 1;
  s.View_K = position == 2;
  s.View_L = position == 3;
}

// When read_view takes a choice, exactly one flag is set and the order of these tests does not
// matter. With no flag set, the L count is returned.
int view_planes() {
  const Mode2D_State& s = State();
  return s.View_H ? s.Grid_NH : s.View_K ? s.Grid_NK : s.Grid_NL;
}

// The strongest cell of the grid along the view's axis: L outer, K, H inner, the first strict maximum.
int strongest_plane() {
  const Mode2D_State& s = State();
  const auto& g = s.Reciprocal_Grid;
  if (!g.allocated()) return 1;
  int bh = 1, bk = 1, bl = 1;
  float best = 0.0f;
  // Lets the first cell be taken whatever its value, so a grid with nothing above zero still
  // yields a cell it holds.
  bool any = false;
  for (int l = 1; l <= g.extent(3); ++l)
    for (int k = 1; k <= g.extent(2); ++k)
      for (int h = 1; h <= g.extent(1); ++h)
        if (!any || g(h, k, l) > best) {
          any = true;
          best = g(h, k, l);
          bh = h, bk = k, bl = l;
        }
  // Only the index along the view's axis is returned: a maximum at h 4, k 7, l 2 gives 7 in the K
  // view.
  return s.View_L ? bl : s.View_K ? bk : bh;
}

// Takes a 1-based place in the run list and makes that run current, with its number, frame,
// buttons and information. A place outside the list returns before anything is changed. The caller
// redraws the map.
void show_run_at(int index) {
  Mode2D_State& s = Mode2D_Access::Values();
  if (index < 1 || index > std::min(s.Numor_Count, s.Run_List.size())) return;
  s.Current_Numor = s.Run_List(index).numor;
  s.Current_Index = Find_Run_Index(s.Current_Numor);
  s.Panel.text[Field_Numor] = std::to_string(s.Current_Numor);
  int pixel = 1;
  Strongest_Count(s.Run_List(s.Current_Index), s.Current_Frame, pixel);
  const int last = std::min(s.Numor_Count, s.Run_List.size());
  // The ends of the list switch buttons off: at place 1 of 4 only Next and Last stay on, and with
  // a single run all four are off.
  enable({Button_First_Numor, Button_Previous_Numor}, s.Current_Index > 1);
  enable({Button_Next_Numor, Button_Last_Numor}, s.Current_Index < last);
  Show_Frame_Controls();
  Show_Run_Information();
}

// A positive handle means an open window. Setting -1 after closing makes a second call harmless.
void close_views() {
  Mode2D_State& s = Mode2D_Access::Values();
  if (s.Section_Window > 0) K::WindowCloseChild(s.Section_Window);
  s.Section_Window = -1;
  if (s.Zone_Window > 0) {
    // The GL selection is set to 0 while the zone window still exists, before it is closed.
    K::WglSelect(0);
    K::WindowCloseChild(s.Zone_Window);
  }
  s.Zone_Window = -1;
  K::WInfoError();
}

int chosen(int field) {
  K::WDialogSelect(Dialog_Numor_Panel);
  // Stays 0 if the menu delivers nothing, which search() treats as no usable choice.
  int item = 0;
  K::WDialogGetMenu(field, item);
  K::WInfoError();
  return item;
}

// Puts back the entries that search() reads as "not given": year item 1 and cycle item 8. The
// number goes through the panel's text, the two menus straight to the dialog.
void reset_search() {
  Mode2D_Access::Values().Panel.text[1620] = std::to_string(1);
  K::WDialogSelect(Dialog_Numor_Panel);
  K::WDialogPutOption(List_Year, 1);
  K::WDialogPutOption(List_Cycle, 8);
  K::WInfoError();
}

// Finds the file of one numor, makes its folder the data directory and fills in the range to read.
// The run itself is not read here; that is left to the Read button, case 1584.
void search() {
  Mode2D_State& s = Mode2D_Access::Values();
  const auto typed = s.Panel.text.find(1620);
  int numor = 0;
  // This local hides the helper number() inside search(). A failed conversion has to be told apart
  // from a value here, so the text is parsed on the spot.
  bool number = typed != s.Panel.text.end() && !vx::rt::trim(typed->second).empty();
  try {
    if (number) numor = std::stoi(typed->second);
  } catch (...) {
    number = false;
  }
  if (!number || numor < 1) {
    ORVL_GUI_Messages::Show_Error_Message(Msg_Numor_Not_Found);
    reset_search();
    return;
  }
  // A missing choice is known by its place in the list, so that the year 2000 (0) can be searched.
  const int year_item = chosen(List_Year), cycle_item = chosen(List_Cycle);
  const int years = static_cast<int>(s.Year_List.size());
  const bool year_given = year_item >= 2 && year_item <= years;
  const bool cycle_given = cycle_item >= 1 && cycle_item <= 7;
  // Year and cycle go together or not at all: items 1 and 8 search without either, while year item
  // 3 with cycle item 8 is turned back with a message.
  if (year_item < 1 || cycle_item < 1 || year_given != cycle_given) {
    ORVL_GUI_Messages::Show_Info_Message(Msg_Year_And_Cycle);
    return;
  }
  std::optional<int> year, cycle;
  if (year_given) {
    // The menu counts from 1 and the vector from 0. Characters three and four of the entry are
    // taken, so "2006" gives 6 and "2000" gives 0.
    year = std::stoi(s.Year_List[static_cast<size_t>(year_item - 1)].substr(2, 2));
    cycle = cycle_item;
  }
  IR::Init_Data_Directories();
  K::WCursorShape(K::CursorBusy);
  vx::rt::Text<512> path{};
  IR::Locate_Numor_File(numor, Reader_Instrument(s.Instrument_Name.view()), vx::rt::TextRef(path), year, cycle);
  K::WCursorShape(K::CursorArrow);
  // The outcome is judged by the path alone, so an error raised during the search is cleared
  // first.
  IR::Reset_Instrm_Error();
  const std::string found = path.trimmed();
  if (found.empty()) {
    ORVL_GUI_Messages::Show_Error_Message(Msg_Numor_Not_Found);
    reset_search();
    return;
  }
  const size_t cut = found.find_last_of("/\\");
  // The separator stays in the folder: "data/run1" gives "data/". A bare file name means the
  // current directory.
  IR::Set_Instrument_Directory(cut == std::string::npos ? std::string(".") : found.substr(0, cut + 1));
  IR::Reset_Instrm_Error();
  s.Panel.text[1579] = IR::Instrument_Directory.trimmed();
  Scan_Data_Directory(true);
  // Written after the scan, so both fields end up holding the numor found, whatever the scan does
  // to them.
  s.Panel.text[Field_Read_First] = std::to_string(numor);
  s.Panel.text[Field_Read_Last] = std::to_string(numor);
}

}  // namespace

// Cases that return do their own updating. The moves between frames and runs break out instead, to
// the common end that closes the side windows and redraws.
void Numor_Panel_Button(int button) {
  Mode2D_State& s = Mode2D_Access::Values();
  K::WDialogSelect(Dialog_Numor_Panel);
  K::WInfoError();
  // Guards the cases that index Run_List with Current_Index.
  const bool runs = s.Runs_Loaded && s.Current_Index >= 1 && s.Current_Index <= s.Run_List.size();
  switch (button) {
    case 1578: {
      vx::rt::Text<512> dir{};
      const auto it = s.Panel.text.find(1579);
      if (it != s.Panel.text.end()) dir = it->second;
      K::WSelectDir(0, vx::rt::TextRef(dir), "Select Data Directory");
      if (K::WInfoDialog(K::ExitButtonCommon) != 1 || dir.blank()) return;
      IR::Set_Instrument_Directory(dir.trimmed());
      // An error is reported but does not end the case: the field then shows the directory the
      // library holds, and the scan still runs.
      if (IR::Instrm_Error) {
        ORVL_GUI_Messages::Show_Error_Message(IR::Instrm_Error_Message.trimmed());
        IR::Reset_Instrm_Error();
      }
      s.Panel.text[1579] = IR::Instrument_Directory.trimmed();
      Scan_Data_Directory(false);
      return;
    }
    case 1658: {
      vx::rt::Text<512> file{};
      K::WSelectFile("all files|*.*|", K::PromptOn, file, "Open instrument file");
      if (K::WInfoDialog(K::ExitButtonCommon) != 1 || file.blank()) return;
      IR::Read_Current_Instrm(file.trimmed());
      if (IR::Instrm_Error) {
        ORVL_GUI_Messages::Show_Error_Message(IR::Instrm_Error_Message.trimmed());
        IR::Reset_Instrm_Error();
        // Leaves the file field with its former name when the file could not be read.
        return;
      }
      s.Panel.text[1657] = file.trimmed();
      return;
    }
    case 1628:
      search();
      return;
    case 1584:
      // With neither field readable the range is 0 to -1, its last below its first.
      s.Numor_First = number(Field_Read_First, 0);
      s.Numor_Last = number(Field_Read_Last, -1);
      Read_Runs();
      return;
    case 1597:
      vanex_shared_state::Set_Plot_Mode("graph_2dcontour");
      vanex_preferences::Preferences_Dialog(s.Viewer_Window);
      if (s.Image_Drawn) Redraw_2D_Views();
      return;
    case 1652:
      if (!s.Reciprocal_Mode) return;
      read_view();
      // In reciprocal mode a "frame" is a plane of the grid along the chosen axis, so a change of
      // view changes the count and restarts at plane 1.
      s.Frame_Count = std::max(view_planes(), 1);
      s.Current_Frame = 1;
      s.Panel.text[Field_Frame] = std::to_string(1);
      s.Panel.text[Field_Frames] = std::to_string(s.Frame_Count);
      s.Panel.frame_max = s.Frame_Count;
      enable({Button_First_Frame, Button_Next_Frame, Button_Last_Frame, Button_Strongest_Frame}, !s.Projection_Mode);
      enable({Button_Previous_Frame}, false);
      Redraw_2D_Views();
      return;
    case Button_Projection:
      if (!runs) return;
      s.Projection_Mode = !s.Projection_Mode;
      if (s.Reciprocal_Mode) read_view();
      s.Current_Frame = 1;
      if (s.Projection_Mode) {
        s.Frame_Count = 1;
        enable({Button_First_Frame, Button_Previous_Frame, Button_Next_Frame, Button_Last_Frame}, false);
      } else {
        // Leaving the projection restores the count that was set to 1: the grid's planes in
        // reciprocal mode, otherwise the run's own frames.
        s.Frame_Count = std::max(s.Reciprocal_Mode ? view_planes() : s.Run_List(s.Current_Index).nb_frames, 1);
        enable({Button_First_Frame, Button_Next_Frame, Button_Last_Frame, Button_Strongest_Frame}, true);
        enable({Button_Previous_Frame}, false);
      }
      s.Panel.text[Field_Frame] = std::to_string(1);
      s.Panel.text[Field_Frames] = std::to_string(s.Frame_Count);
      s.Panel.frame_max = s.Frame_Count;
      Redraw_2D_Views();
      return;
    case Button_Read_UB:
      Read_UB_Dialog();
      return;
    case Button_First_Frame:
    case Button_Previous_Frame:
    case Button_Next_Frame:
    case Button_Last_Frame:
    case Button_Strongest_Frame:
      if (!runs) return;
      if (button == Button_First_Frame) {
        s.Current_Frame = 1;
      } else if (button == Button_Previous_Frame) {
        s.Current_Frame = std::max(s.Current_Frame - 1, 1);
      } else if (button == Button_Next_Frame) {
        s.Current_Frame = std::min(s.Current_Frame + 1, std::max(s.Frame_Count, 1));
      } else if (button == Button_Last_Frame) {
        s.Current_Frame = std::max(s.Frame_Count, 1);
      } else if (s.Reciprocal_Mode) {
        // The plane found is held within the frame count: plane 7 with a count of 1 gives 1.
        s.Current_Frame = std::clamp(strongest_plane(), 1, std::max(s.Frame_Count, 1));
      } else {
        int pixel = 1;
        Strongest_Count(s.Run_List(s.Current_Index), s.Current_Frame, pixel);
      }
      Show_Frame_Controls();
      break;
    case Button_First_Numor:
    case Button_Previous_Numor:
    case Button_Next_Numor:
    case Button_Last_Numor: {
      if (!runs) return;
      // The smaller of the two counts is the last usable place. Next at place 3 of 3 gives 3
      // again, so the same run is shown anew.
      const int last = std::min(s.Numor_Count, s.Run_List.size());
      // The runs are taken in the order of the list read, stopping at its ends.
      const int index = button == Button_First_Numor      ? 1
                        : button == Button_Last_Numor     ? last
                        : button == Button_Previous_Numor ? std::max(s.Current_Index - 1, 1)
                                                          : std::min(s.Current_Index + 1, last);
      show_run_at(index);
      break;
    }
    default:
      return;
  }
  close_views();
  Redraw_2D_Views();
}

}  // namespace vanex_mode2d
