// The generic-graphs window: its child window with menu and toolbar, its loop and commands, open, print and export.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "viewers/generic/vanex_generic_graphs.hpp"
#include "viewers/generic/vanex_generic_graphs_internal.hpp"
#include "window/vanex_preferences_dialog.hpp"

namespace vanex_generic_graphs {

namespace K = vx::kit;

namespace {

// Opens a child window for generic graphs and runs a message loop on it until a message asks to
// leave. Menu and toolbar commands pass through Generic_Message to Generic_Graph_Command, whose
// result of -1 means the window is already closed and the loop must end. Opening and reloading
// fill one shared curve store, and an exposed or resized window is redrawn from it: the graph when
// it holds curves, the title screen when it holds none. Drawing relies on drawing_setup having
// selected the window and set its units first, so printing and export call it before and after
// their output.
constexpr int White = 255 + 256 * 255 + 65536 * 255;
// The last Open ended in its file dialog: nothing was read, nothing is drawn.
bool file_dialog_cancelled = false;

// The static flag keeps this to one registration per run, however often the window is opened. It
// must run before WMenu and WMenuToolbar name these resources.
void register_resources() {
  static bool done = false;
  if (done) return;
  done = true;
  auto item = [](int command, std::string text, std::vector<K::Menu_Item> items = {}) {
    K::Menu_Item it;
    it.command = command;
    it.text = std::move(text);
    it.items = std::move(items);
    return it;
  };
  const K::Menu_Item sep{};
  K::Menu_Resource menu;
  const K::Menu_Item exports = item(0, "Export Graphics as...", {item(Cmd_Export_PS, "PostScript File (.ps)"),
                                                                 item(Cmd_Export_EMF, "Enhanced Windows Metafile (.emf)")});
  menu.items = {item(0, "&File",
                     {item(Cmd_Open, "Open ..."), sep, item(Cmd_Close, "Close"), sep, item(Cmd_Print, "Print"), sep,
                      exports, sep, item(Cmd_Exit, "Exit")}),
                item(0, "&Options", {item(Cmd_Preferences, "Preferences")})};
  menu.help = {{Cmd_Open, "Open a generic graphics file"},
               {Cmd_Close, "Close a generic graphics file"},
               {Cmd_Print, "Print the plot"},
               {Cmd_Export_PS, "Save plot as postscript format"},
               {Cmd_Exit, "Exit from generic graphics mode"}};
  K::WMenuRegister(Menu_Generic, menu);
  K::Toolbar_Resource bar;
  bar.icon_size = 16;
  bar.buttons = {{Cmd_Open, "", "Open a generic graphics file"},
                 {Cmd_Close, "", "Close a generic graphics file"},
                 {Cmd_Reload, "", "Reload Information for plots"},
                 {0, "", ""},
                 {Cmd_Print, "", "Print the plot"},
                 {0, "", ""},
                 {Cmd_Exit, "", "Exit from generic graphics mode"}};
  K::WToolbarRegister(Toolbar_Generic, bar);
}

// The window selected for drawing, units 0 to 1 on the whole of it, a white background.
void drawing_setup() {
  // With no window open there is no drawing target, so the selection is left untouched.
  if (Generic_Window() <= 0) return;
  K::IGrSelect(K::TargetWindow, Generic_Window());
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(White);
}

// Chooses the picture by the curve count, so it serves an empty store as well as a filled one and
// can be called on any expose.
void show_store() {
  drawing_setup();
  if (Generic_Graph_Store().n_curves < 1) {
    Draw_Generic_Title_Screen();
  } else {
    Redraw_Generic_Graph();
  }
}

// After a read: the graph, or the title screen when a failure emptied the store; a cancelled dialog leaves the
// window as it was.
void after_read(int status, int& result) {
  result = status == 0 ? 0 : 1;
  // Three failures differ here: a cancelled dialog draws nothing, a failed read that left curves
  // in the store draws nothing, and a failed read with n_curves at 0 brings the title screen.
  if (status == 0 || (!file_dialog_cancelled && Generic_Graph_Store().n_curves < 1)) show_store();
}

// The handle goes back to 0 after the close, because drawing_setup and the test here take a
// positive handle for an open window.
void leave_window() {
  Release_Sequential_Selection();
  if (Generic_Window() > 0) K::WindowCloseChild(Generic_Window());
  Generic_Access::Window().handle = 0;
}

}  // namespace

// Positions are fractions of the window, so the centred program name at (0.5, 0.6) stands just
// above the middle and the version line at (0.5, 0.2) near the bottom.
void Draw_Generic_Title_Screen() {
  namespace C = vanex_configuration;
  drawing_setup();
  K::IGrAreaClear();
  K::IGrColour("Blue");
  K::IGrCharJustify("C");
  K::WGrTextFont(K::FontSans, 1, 0.05, 0.07);
  K::WGrTextString(0.5, 0.6, C::State().Program_Name.trimmed());
  K::WGrTextFont(K::FontSans, 3, 0.02, 0.04);
  K::WGrTextString(0.5, 0.5, "Generic Graphics Mode");
  K::WGrTextFont(K::FontSans, 1, 0.015, 0.03);
  K::WGrTextString(0.5, 0.2, C::State().Program_Version.trimmed() + "  " + C::State().Program_Date.trimmed());
  // Left justification and a small font are put back so that later text does not inherit the
  // centring and sizes of the title.
  K::IGrCharJustify("L");
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.02);
}

void Reset_Generic_Graphs() {
  drawing_setup();
  Empty_Generic_Store();
}

// open_now has three cases: without a value the title screen is drawn, true asks for a file at
// once, and false leaves the window undrawn for the caller or the first expose.
void Open_Generic_Window(std::optional<bool> open_now) {
  register_resources();
  int handle = 0;
  K::WindowOpenChild(handle, Window_Title, Window_Width, Window_Height);
  Generic_Access::Window().handle = handle;
  K::WindowSelect(handle);
  K::WMenu(Menu_Generic);
  K::WMenuToolbar(Toolbar_Generic);
  // The kit writes no metafile outside Windows, as the main window's export knows.
  if (K::WInfoOpSystem(1) != K::OsWindows) K::WMenuSetState(Cmd_Export_EMF, K::ItemEnabled, 0);
  // The store is emptied before any file is read, so curves of an earlier session cannot show in
  // the new window.
  Reset_Generic_Graphs();
  if (!open_now) {
    Draw_Generic_Title_Screen();
  } else if (*open_now) {
    int status = 0;
    Open_Generic_File(status);
    // A cancelled file dialog leaves the window empty until its first expose.
    if (status == 0 || !file_dialog_cancelled) show_store();
  }
}

// Returns true when the loop must end, and by then leave_window has already run. Messages from
// dialogs, and commands or close requests of other windows, are passed over with false.
bool Generic_Message(int itype, const K::Win_Message& m) {
  if (m.dialog) return false;
  switch (itype) {
    case K::CommandRequested: {
      if (m.win != Generic_Window()) return false;
      int result = 0;
      Generic_Graph_Command(m.value1, result);
      return result == -1;
    }
    case K::Expose:
    case K::Resize:
      // The store is drawn again in full, and false keeps the loop running.
      if (m.win == Generic_Window()) show_store();
      return false;
    case K::CloseRequest:
      if (m.win != Generic_Window()) return false;
      leave_window();
      return true;
    default:
      return false;
  }
}

void Generic_Graphs_Main(std::optional<bool> open_now) {
  Open_Generic_Window(open_now);
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (Generic_Message(itype, m)) return;
  }
}

// Status starts at 1 and the cancelled flag at true, so the early return after the dialog reports
// a cancel without further work. Both are settled again once a name is chosen.
void Open_Generic_File(int& status) {
  status = 1;
  file_dialog_cancelled = true;
  vx::rt::Text<255> dir{};
  K::IOsDirName(vx::rt::TextRef(dir));
  vx::rt::Text<512> file{};
  // The dialog is offered the current directory with a bare .gdf as its starting name.
  file = dir.trimmed() + vanex_shared_state::State().PathSep + ".gdf";
  K::WSelectFile("Generic Data Files|*.gdf;*.seq|", K::PromptOn, vx::rt::TextRef(file), "Generic Data Files");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || file.blank()) return;
  file_dialog_cancelled = false;
  const std::string path = file.trimmed();
  // The path is recorded before the read, since Reload takes the file to read from this field.
  Generic_Access::Store().data_file = path;
  const std::string ext = Extension_Of(path).trimmed();
  if (ext == ".gdf") {
    Read_Generic_Data_File(path, status);
  } else if (ext == ".seq") {
    Read_Sequential_Results_File(path, true, status);
  } else {
    ORVL_GUI_Messages::Show_Error_Message(Msg_Incompatible_Format);
    status = 1;
  }
}

// Result is 0 for success, 1 for a read that failed or was cancelled, and -1 when the window has
// been closed. Unknown commands do nothing and give 0.
void Generic_Graph_Command(int command, int& result) {
  result = 0;
  auto& s = Generic_Graph_Store();
  switch (command) {
    case Cmd_Open: {
      int status = 0;
      Open_Generic_File(status);
      after_read(status, result);
      break;
    }
    case Cmd_Reload: {
      // With no file named yet, Reload acts as Open, and the inner call sets the result.
      if (s.data_file.blank()) return Generic_Graph_Command(Cmd_Open, result);
      const std::string path = s.data_file.trimmed();
      const std::string ext = Extension_Of(path).trimmed();
      int status = 1;
      // An earlier cancelled Open may have left this flag true; after_read would then skip the
      // title screen when this read fails and empties the store.
      file_dialog_cancelled = false;
      if (ext == ".gdf") {
        Read_Generic_Data_File(path, status);
      } else if (ext == ".seq") {
        // Open passes true here and Reload false; path and status are used alike in both.
        Read_Sequential_Results_File(path, false, status);
      } else {
        ORVL_GUI_Messages::Show_Error_Message(Msg_Incompatible_Format);
        result = 1;
        return;
      }
      after_read(status, result);
      break;
    }
    case Cmd_Close:
      // The selection is released before the store is emptied, and the title is drawn last, over
      // the emptied state.
      Release_Sequential_Selection();
      Reset_Generic_Graphs();
      Draw_Generic_Title_Screen();
      break;
    case Cmd_Print:
      Print_Generic_Graph();
      break;
    case Cmd_Export_PS:
      Export_Generic_Graph("ps");
      break;
    case Cmd_Export_EMF:
      Export_Generic_Graph("emf");
      break;
    case Cmd_Exit:
      leave_window();
      result = -1;
      break;
    case Cmd_Preferences:
      vanex_preferences::Preferences_Dialog(Generic_Window());
      // The preferences' own drawing may have left another target and background.
      drawing_setup();
      break;
    default:
      break;
  }
}

// The graph is printed by drawing it once more between the two IGrHardcopy calls. The last
// drawing_setup returns target, units and background to the window.
void Print_Generic_Graph() {
  drawing_setup();
  K::IGrHardcopySelect(1, K::HardcopyPrinter);
  vx::rt::Text<250> none{};
  K::WHardcopyOptions(1, vx::rt::TextRef(none));
  // Leaving the options dialog without its OK ends the print before output starts; the WInfoError
  // call takes up any error it left.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) {
    K::WInfoError();
    return;
  }
  drawing_setup();
  K::IGrHardcopy("");
  Redraw_Generic_Graph();
  K::IGrHardcopy("S");
  drawing_setup();
}

// Any kind other than "emf" selects PostScript. The same kind goes to Export_File_Name, so the
// menu command, not the filter of the dialog, decides the format.
void Export_Generic_Graph(std::string_view kind) {
  vx::rt::Text<512> file{};
  K::WSelectFile("Graphic Plot File|*.ps; *.emf|", K::SaveDialog | K::AppendExt, vx::rt::TextRef(file), "Export Graphics Files");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || file.blank()) return;
  // An older error is taken up first, so that the test after the selection speaks for the
  // selection alone.
  K::WInfoError();
  K::IGrHardcopySelect(1, kind == "emf" ? K::HardcopyMetafile : K::HardcopyPostScript);
  // No metafile writer here: nothing is written under a name the user would take for one.
  if (K::WInfoError() != K::ErrNone) return;
  drawing_setup();
  K::IGrHardcopy(Export_File_Name(file.trimmed(), kind));
  Redraw_Generic_Graph();
  K::IGrHardcopy("S");
  drawing_setup();
}

}  // namespace vanex_generic_graphs
