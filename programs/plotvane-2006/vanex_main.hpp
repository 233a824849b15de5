// The plotting program's main routine: the command line, the kit, the configuration and preferences, the main window, and the message loop.
#pragma once

#include "kit/kit.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_main {

inline constexpr int Clipboard_Dialog = 128;
inline constexpr int HKL_Tool_Dialog = 156;

// Everything before the loop: the command line, the kit, the configuration, the preferences, the main window, the
// recent files, the start screen and the command line's file. False when the kit cannot start.
bool Start_Up();
// One message handed to the handler of its window (none for a window without one).
void Dispatch_Message(int itype, const vx::kit::Win_Message& msg);
// Waits for messages and dispatches them until a handler ends the program.
[[noreturn]] void Message_Loop();
// The program; returns the exit status.
int plotvane_main();

// What the start took from the command line and the preferences file.
struct Start_Record {
  // The file named on the command line (quotes removed), blank when none.
  vx::rt::Text<256> Command_Line_File{};
  vx::rt::Text<512> Preferences_Path{};
  vx::rt::Text<512> Preferences_Message{};
  // The main window's size as it was opened.
  int Window_Width = 0;
  int Window_Height = 0;
};
struct Start_Access;  // this module's write key, defined in vanex_main.cpp: only the start writes it
using Start_Record_State = vx::rt::Owned_State<Start_Record, Start_Access, ::Vanex_Test_Access>;
inline const Start_Record& State() { return Start_Record_State::View; }

}  // namespace vanex_main
