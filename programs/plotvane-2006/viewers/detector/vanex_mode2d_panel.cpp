// The numor panel's field changes (instrument, read range, space, instrument-file check) and the scan of the data
// folder for run files named by their numors.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"

namespace vanex_mode2d {

namespace K = vx::kit;
namespace IR = ORVL_Instrument_Runs;

namespace {

// A row with known false carries zero pixel counts: choose_instrument stores them and, unless an
// instrument file supplies a detector, stops before any folder is looked up.
struct Instrument_Item {
  const char* name;  // the geometry key ("T4new" keeps its own detector; its runs are read as T4 runs)
  int pixels_x, pixels_y;
  bool known;
};
// Rows follow the order of the instrument list in the window: menu item n takes row n - 1, so item
// 4 gives "T4new" with 128 x 128 pixels. The first row stands for the prompt line. A new
// instrument must go in at the same place in both lists.
constexpr Instrument_Item Instrument_Table[8] = {{"", 0, 0, false},         {"H6R", 3200, 128, true},
                                                 {"T4", 32, 32, true},      {"T4new", 128, 128, true},
                                                 {"F62", 32, 32, true},     {"M84", 640, 256, true},
                                                 {"KASBINU", 0, 0, false},  {"2DMatrix", 0, 0, false}};

// Disabled as a group when the read range is edited. A later successful Read_Runs enables its run
// controls again.
constexpr int Run_Fields[] = {2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020, 2024,
                              1586, 1587, 1588, 1641, 1589, 1596, 1591, 1590};

void enable(std::initializer_list<int> fields, bool on) {
  for (int f : fields) Mode2D_Access::Values().Panel.enabled[f] = on;
}

// The item is counted from 1. It starts at 0, which choose_instrument rejects and choose_space
// treats as no choice. The closing WInfoError call clears a pending kit error so that a later
// check does not pick it up.
int chosen(int field) {
  K::WDialogSelect(Dialog_Numor_Panel);
  int item = 0;
  K::WDialogGetMenu(field, item);
  K::WInfoError();
  return item;
}

void choose_instrument(int item) {
  Mode2D_State& s = Mode2D_Access::Values();
  if (item < 1 || item > 8) return;
  const Instrument_Item& row = Instrument_Table[item - 1];
  s.Instrument_Name = row.name;
  s.Npix_X = row.pixels_x;
  s.Npix_Y = row.pixels_y;
  s.Instrument_Known = row.known;
  // With an instrument file in use this call replaces the name, the pixel counts and the known
  // flag just set from the table. The test of Instrument_Known therefore has to come after it.
  Setup_Pixel_Axes();
  if (!s.Instrument_Known) return;
  enable({1620, 1626, 1627, 1628, 1579, 1578}, true);
  IR::Set_Instrument_Directory(std::nullopt, Reader_Instrument(s.Instrument_Name.view()));
  if (IR::Instrm_Error) {
    ORVL_GUI_Messages::Show_Error_Message(IR::Instrm_Error_Message.trimmed() + " An instrument file should be given!");
    IR::Reset_Instrm_Error();
  }
  s.Panel.text[1579] = IR::Instrument_Directory.trimmed();
  // A new instrument means a new folder, so the read range is refilled from what the folder holds.
  Scan_Data_Directory(false);
}

// Switches between raw detector frames (item 1) and planes of the reciprocal grid (item 2). Any
// other item only clears the reciprocal flag and returns without a redraw.
void choose_space(int item) {
  Mode2D_State& s = Mode2D_Access::Values();
  if (item == 1) {
    // Limits run over pixel numbers counted from 1: a 128 x 128 detector gives 1 to 128 on both
    // axes and 16384 pixels per frame.
    s.Image_Limits = {1.0f, static_cast<float>(s.Npix_X), 1.0f, static_cast<float>(s.Npix_Y)};
    s.Pixels_Per_Frame = s.Npix_X * s.Npix_Y;
    s.Reciprocal_Mode = false;
    s.Projection_Mode = false;
    Setup_Pixel_Axes();
    enable({2023, 2017, 2019, 2021, 2024, 2022, 2018, 2020}, true);
    enable({1649, 1650, 1651, 1652}, false);
    enable({Button_Projection}, true);
  } else if (item == 2) {
    // No grid exists before a read: nothing to cut, the viewer stays in detector space.
    if (!s.Runs_Loaded) {
      ORVL_GUI_Messages::Show_Info_Message("Read runs first");
      K::WDialogSelect(Dialog_Numor_Panel);
      K::WDialogPutOption(List_Space, 1);
      K::WInfoError();
      s.Reciprocal_Mode = false;
      return;
    }
    s.Reciprocal_Mode = true;
    s.Projection_Mode = false;
    if (!Build_Reciprocal_Grid()) {
      K::WDialogSelect(Dialog_Numor_Panel);
      K::WDialogPutOption(List_Space, 1);
      K::WInfoError();
      return;
    }
    s.Current_Frame = 1;
    // In reciprocal space a frame is one plane of the grid, so the count is the grid's size along
    // the viewed axis: L is tested first, then K, and H is what remains.
    s.Frame_Count = s.View_L ? s.Grid_NL : s.View_K ? s.Grid_NK : s.Grid_NH;
    s.Panel.text[Field_Frames] = std::to_string(s.Frame_Count);
    enable({1649, 1650, 1651, 1652, Button_Projection}, true);
    enable({2023, 2017, 2019, 2021}, false);
    enable({1579, 1578}, true);
    s.Panel.text[Field_Frame] = std::to_string(s.Current_Frame);
    // Kept at 1 or more so that the upper limit of the frame field cannot drop to 0 for an empty
    // grid.
    s.Panel.frame_max = std::max(s.Frame_Count, 1);
  } else {
    s.Reciprocal_Mode = false;
    return;
  }
  if (s.Runs_Loaded) Redraw_2D_Views();
}

// A file name read as a run number: the whole name a number, else -1.
int numor_of(const std::string& name) {
  // At most ten digits reach stoll, so it cannot overflow a long long. "012345" gives 12345,
  // "2147483647" is accepted, while "2147483648" and "123.dat" give -1.
  const std::string t = vx::rt::trim(name);
  if (t.empty() || t.size() > 10 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  const long long v = std::stoll(t);
  return v <= INT_MAX ? static_cast<int>(v) : -1;
}

}  // namespace

// Lists the folder, fills Dir_Files and Dir_Numors side by side for Read_Runs, and shows the
// lowest and highest numor. With keep_range true the typed read range is left alone.
void Scan_Data_Directory(bool keep_range) {
  Mode2D_State& s = Mode2D_Access::Values();
  const std::string dir = IR::Instrument_Directory.trimmed();
  if (dir.empty()) return;
  K::IOsDirChange(dir);
  std::vector<std::string> names;
  K::IOsDirEntries(dir, "*", names);
  K::WInfoError();
  s.Dir_File_Count = static_cast<int>(names.size());
  if (names.empty()) {
    s.Panel.text[1580] = std::to_string(0);
    s.Panel.text[1581] = std::to_string(0);
    return;
  }
  s.Dir_Files.allocate(s.Dir_File_Count);
  s.Dir_Numors.allocate(s.Dir_File_Count);
  int first = INT_MAX, last = INT_MIN;
  for (int i = 1; i <= s.Dir_File_Count; ++i) {
    const std::string& name = names[static_cast<size_t>(i - 1)];
    s.Dir_Files(i) = name;
    s.Dir_Numors(i) = numor_of(name);
    // Names that are no number hold -1 and must not become the lowest numor, hence the test for a
    // positive value.
    if (s.Dir_Numors(i) > 0) first = std::min(first, s.Dir_Numors(i));
    last = std::max(last, s.Dir_Numors(i));
  }
  s.Panel.text[1580] = std::to_string(first);
  s.Panel.text[1581] = std::to_string(last);
  const bool any = first != INT_MAX;
  if (any) {
    enable({Field_Read_First, Field_Read_Last, 1584}, true);
    s.Panel.read_min = first;
    s.Panel.read_max = last;
  }
  if (keep_range || !any) return;
  s.Panel.text[Field_Read_First] = std::to_string(first);
  // One file, or a middle name that is no number: the range ends at the largest numor.
  const int middle = s.Dir_File_Count / 2;
  // The proposed range ends at the numor of the middle entry in listing order: with 10 files that
  // is entry 5. A single file gives middle 0, so the largest numor is taken.
  const int end = middle >= 1 && s.Dir_Numors(middle) > 0 ? s.Dir_Numors(middle) : last;
  s.Panel.text[Field_Read_Last] = std::to_string(end);
}

void Numor_Panel_Field_Changed(const K::Win_Message& m) {
  Mode2D_State& s = Mode2D_Access::Values();
  // Acts only on messages of the numor panel whose two values name the same field.
  if (!m.dialog || m.win != Dialog_Numor_Panel || m.value1 != m.value2) return;
  switch (m.value1) {
    case List_Instrument:
      choose_instrument(chosen(List_Instrument));
      break;
    case Field_Read_First:
    case Field_Read_Last:
      // Red marks that the shown runs no longer answer to the typed range. Read_Runs turns it
      // green after a read without failure.
      s.Panel.indicator = Indicator_Red;
      enable({1584}, true);
      // The folder is listed again so that newly arrived files count, while true keeps the range
      // the user has just typed.
      Scan_Data_Directory(true);
      for (int f : Run_Fields) s.Panel.enabled[f] = false;
      break;
    case List_Space:
      choose_space(chosen(List_Space));
      break;
    case 1656: {
      K::WDialogSelect(Dialog_Numor_Panel);
      int on = 0;
      K::WDialogGetCheckBox(1656, on);
      K::WInfoError();
      s.Use_Instrument_File = on != 0;
      enable({1657, 1658}, s.Use_Instrument_File);
      break;
    }
    default:
      break;
  }
}

}  // namespace vanex_mode2d
