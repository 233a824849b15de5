// The window program's main: folders and folder memory, the main window and its menu, the message loop, the job runner.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kit/kit.hpp"
#include "rt/owned_state.hpp"

struct Vardexw_Test_Access;  // the tests' key (tests/vardexw/vardexw_test_access.hpp)

namespace Vardexw_Main {

// Menu and commands of the main window.
inline constexpr int Main_Menu = 30001;
inline constexpr int Cmd_Load = 40001;
inline constexpr int Cmd_Run = 40003;
inline constexpr int Cmd_Exit = 40004;
inline constexpr int Cmd_Sequential = 40005;
inline constexpr int Cmd_Normal = 40006;
inline constexpr int Cmd_Edit_Pcr = 40007;

struct Main_State {
  std::string OS_Code = "UNIX";
  char Path_Separator = '/';
  std::string Viduv_Folder;
  std::string Folder_File;
  std::string Dim_File;
  float Window_Share = 0.7f;
  std::string Working_Folder;
  std::string Sequential_Command;
  int Sequential_Mode = 0;
  bool Job_Chosen = false;
  bool Folder_File_Open = false;  // the folder memory is kept: read (or not there) at the start
  bool Dragging = false;
  // The last job ended in a fatal stop of the engine: the window stays for the user to mend its files and run it
  // again, and its Exit tells the failure (status 1) while no later job has ended well.
  bool Job_Stopped = false;
  float Press_X = 0.0f, Press_Y = 0.0f, Last_X = 0.0f, Last_Y = 0.0f;
};
struct Main_Variables {
  Main_State State{};
  // Called at the end of the program before its windows close (tests read the windows there); empty by default.
  std::function<void()> Exit_Observer{};
  // Called after each message of the loop has been handled (tests look at the state there); empty by default.
  std::function<void(int itype, const vx::kit::Win_Message& msg)> Message_Observer{};
};
struct Main_Access;  // this module's write key, defined where it writes
// Written only by this module's sources and by the tests' key (the observers are the tests' alone).
using Main_Store = vx::rt::Owned_State<Main_Variables, Main_Access, ::Vardexw_Test_Access>;
inline constexpr const Main_State& State = Main_Store::View.State;
inline constexpr const std::function<void()>& Exit_Observer = Main_Store::View.Exit_Observer;
inline constexpr const std::function<void(int, const vx::kit::Win_Message&)>& Message_Observer =
    Main_Store::View.Message_Observer;


// The program: start-up, the command-line job, the message loop; returns the exit status.
int vardexw_main();
// One message of the loop; false when it ends the program (Exit, the close request).
bool Handle_Message(int itype, const vx::kit::Win_Message& msg);
// The job of the command line's control file (argument 1) and data file (argument 2): its code, the current folder,
// the scan for a multi-pattern file and the data file; false when the control file cannot be opened (its box shown).
bool Command_Line_Job();
// The current job: its banner and system line, then the engine's job with the window's marker.
void Run_Current_Job();
// While a job runs, called from its hooks: the messages that came meanwhile. Repaints, resizes and the zoom are
// handled as the loop handles them; Exit and the close box ask the job to finish (Vardexw_Window::Exit_Requested);
// the other commands wait for no job and are dropped. Messages queued before the job began wait for the loop.
void Serve_Job_Messages();
// The plot drawn again while a zoom box may be dragged over it (a cycle of the job ends, the window is resized): the
// drawing is made as always, never flipped as the box is, and the box, which the new picture covers, is put back.
void Draw_Plot_Under_Zoom_Box();
// Command-line argument n without its quotes, left-adjusted and without trailing blanks.
std::string Selection_Argument(int n);

}  // namespace Vardexw_Main
