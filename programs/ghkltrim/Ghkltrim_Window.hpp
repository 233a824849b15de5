// The data-reduction editor's window: dialog 102 as the main window's content, its menu, field rules and checks, and the run of the engine.
#pragma once

#include <string>

#include "core/Red_File.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"

namespace Ghkltrim_Window {

inline constexpr int Main_Dialog = 102;
inline constexpr int About_Dialog = 104;
inline constexpr int Main_Menu = 30001;

inline constexpr int Cmd_New = 40002;
inline constexpr int Cmd_Open = 40003;
inline constexpr int Cmd_Save = 40005;
inline constexpr int Cmd_Print = 40006;
inline constexpr int Cmd_Exit = 40007;
inline constexpr int Cmd_Run = 40008;
inline constexpr int Menu_View = 40009;
inline constexpr int Cmd_Manual = 40010;
inline constexpr int Cmd_About = 40011;
inline constexpr int Cmd_View_Output = 40012;
inline constexpr int Cmd_View_Input = 40013;
inline constexpr int Cmd_View_Rejected = 40014;
inline constexpr int Cmd_View_Intensity = 40015;

inline constexpr int Field_Title = 1002;
inline constexpr int Field_Code = 1004;
inline constexpr int Field_Cell = 1006;
inline constexpr int Field_Space_Group = 1008;
inline constexpr int Field_Reflections = 1011;
inline constexpr int Field_Browse = 1012;
inline constexpr int Field_Format = 1014;
inline constexpr int Field_Wavelength = 1016;
inline constexpr int Field_Friedel = 1017;
inline constexpr int Field_Transformation = 1019;
inline constexpr int Field_Kvec = 1021;
inline constexpr int Field_Domains_Average = 1022;
inline constexpr int Field_Powder = 1024;
inline constexpr int Field_Twin = 1025;
inline constexpr int Field_Twin_Name = 1027;
inline constexpr int Field_Twin_Type = 1030;
inline constexpr int Field_Twin_Group = 1032;
inline constexpr int Field_Diffractometer = 1034;
inline constexpr int Field_Domain_Count = 1037;
inline constexpr int Field_Domain_Grid = 1038;
inline constexpr int Field_UB = 1042;
inline constexpr int Field_Twin_Transformation = 1043;
inline constexpr int Field_Scale = 1045;
inline constexpr int Field_Help = 9;
inline constexpr int Field_Version = 1047;

// The engine and the terminal that shows it. The engine's words are split as a command text; the code follows them
// as one argument of its own, whatever it holds.
inline constexpr const char* Engine_Command = "hkltrim";
inline constexpr const char* Terminal_Program = "xterm";

// The editor's session, owned by ghkltrim_main and passed to every routine that reads or changes it: the job, the
// run's folders (the working folder with its separator, the current folder at the start, the suite's folder from
// VARDEX) and what the dialog shows beyond the job (whether field 1021 holds a propagation vector, the domain rows).
struct Session {
  Red_File::Red_Job job{};
  vx::rt::Text<512> working_folder;
  vx::rt::Text<512> start_folder;
  vx::rt::Text<150> vardex_folder;
  bool kvec_present = false;
  int shown_domains = 0;
  std::string kept_contents;  // the form as the job was last read, begun or saved (WDialogContents)
};

// Registers the menu and dialogs with the kit (done by open_main_window).
void register_resources();
// Start steps 1 to 3: the operating system, the folders, the command line and VARDEX, the main window; a file named
// on the command line read and shown. False when that file cannot be read (after its box): the program ends.
bool start_program(Session& s);
// The main window "GUI Hkltrim Program" with its menu, dialog 102 and the status bar; Save, Print and Run disabled.
void open_main_window(const Session& s);

// The dialog from the session's job.
void fill_dialog(Session& s);
// Collects the dialog into the job; status 1 after the error box of the first wrong field.
void check_red_input(Session& s);
// One message of the loop; false once the loop is to end.
bool handle_message(Session& s, int itype, const vx::kit::Win_Message& msg);
void menu_command(Session& s, int command);
void field_changed(Session& s, int field);
void push_button(Session& s, int button);

// The program: start, loop, end. The end status: 0, or 1 when the file of the command line could not be read.
int ghkltrim_main();

}  // namespace Ghkltrim_Window
