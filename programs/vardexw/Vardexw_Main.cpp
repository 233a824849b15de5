// The window program runs each job inside the handler of the message that asked for it; the engine reaches the
// window only through its front-end routines, which serve the window's messages while the job runs.
#include "Vardexw_Main.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "driver/Vardex_Engine.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit_start.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "Staged_Output.hpp"
#include "core/Vardexw_Names.hpp"
#include "utilities/ORVL_Console_Messages.hpp"
#include "Vardexw_Plot.hpp"
#include "Vardexw_Selection.hpp"
#include "Vardexw_Sequential.hpp"
#include "Vardexw_Window.hpp"

// Sets up the window, runs a job given on the command line, then hands messages to Handle_Message
// until it returns false. A job blocks that loop: Job_Scope first moves the queued messages to
// Waiting, and Serve_Job_Messages, called from the front end's hooks, deals with those that arrive
// meanwhile. An exit asked for during a job only sets Exit_Requested, which is looked at once the
// job has returned. Fatal stops end in run_stoppable and live on as the program's exit status.
struct Vardexw_Main::Main_Access {
  static constexpr Main_Variables& Values = Main_Store::Values;
  static constexpr Vardexw_Window::Window_Variables& Window = Vardexw_Window::Window_Store::Values;
};

namespace Vardexw_Main {

namespace {
auto& V = Main_Access::Values;
auto& WV = Main_Access::Window;
}  // namespace

namespace FE = Vardex_Front_End;
namespace K = vx::kit;
namespace P = Vardexw_Plot;
namespace W = Vardexw_Window;

namespace {

constexpr int Folder_Unit = 33;
constexpr int Scan_Unit = 73;

// Keeps the two menu ticks exclusive; a mode other than 1 ticks Normal.
void set_mode(int mode) {
  V.State.Sequential_Mode = mode;
  K::WMenuSetState(Cmd_Sequential, K::ItemChecked, mode == 1 ? 1 : 0);
  K::WMenuSetState(Cmd_Normal, K::ItemChecked, mode == 1 ? 0 : 1);
}

void set_job_chosen(bool chosen) {
  V.State.Job_Chosen = chosen;
  // Run waits for a job: before one is chosen it would only stop on a blank control-file name.
  K::WMenuSetState(Cmd_Run, K::ItemEnabled, chosen ? 1 : 0);
}

// The memory is written whole beside its file and put in its place: a full disk leaves the last one as it was.
void write_folder_memory() {
  // False when the old memory could not be read, or when the program's end has already written it;
  // the file is then left untouched.
  if (!V.State.Folder_File_Open) return;
  (void)Staged_Output::Write_Lines(V.State.Folder_File,
                                   {vx::rt::trim(V.State.Working_Folder), FE::Job_Code.trimmed()});
}

void with_separator(std::string& folder) {
  // An empty folder stays empty: a separator alone would turn "no folder" into the root.
  if (!folder.empty() && folder.back() != V.State.Path_Separator) folder += V.State.Path_Separator;
}

void register_menu() {
  K::Menu_Resource m;
  K::Menu_Item mode{0, "Mode", {}, false, ""};
  mode.items.push_back({Cmd_Sequential, "Sequential", {}, true, ""});
  mode.items.push_back({Cmd_Normal, "Normal", {}, true, ""});
  m.items = {{Cmd_Load, "Load", {}, false, ""},
             {Cmd_Edit_Pcr, "Edit PCR", {}, false, ""},
             mode,
             {Cmd_Run, "Run", {}, false, ""},
             {Cmd_Exit, "Exit", {}, false, ""}};
  K::WMenuRegister(Main_Menu, m);
}

// The memory of the last folder is read at the start and written when a job runs and at the end; nothing is
// created or emptied before then.
void open_folder_memory(int n) {
  // The flag says that the memory may be written, not that a unit is open: the unit is closed
  // again below. It stays true when no memory file exists yet, so the first write can create one.
  V.State.Folder_File_Open = true;
  if (n == 0) {
    V.State.Working_Folder.clear();
    if (vx::rt::file_exists(V.State.Folder_File)) {
      vx::rt::OpenOptions o;
      o.status = "old";
      o.action = "read";
      // A memory that cannot be read is left alone.
      V.State.Folder_File_Open = vx::rt::open(Folder_Unit, V.State.Folder_File, o).ok();
      std::string line;
      if (V.State.Folder_File_Open && vx::rt::read_line(Folder_Unit, line).ok()) {
        V.State.Working_Folder = vx::rt::trim(vx::rt::adjustl(line));
        with_separator(V.State.Working_Folder);
      }
      if (V.State.Folder_File_Open) vx::rt::close(Folder_Unit);
    }
  } else {
    // With arguments the remembered folder is not used: a relative job path counts from the folder
    // the program was called in.
    V.State.Working_Folder = vx::rt::current_folder();
    with_separator(V.State.Working_Folder);
  }
}

bool pcr_suffix(std::string_view three) {
  return three == "pcr" || three == "PCR" || three == "Pcr" || three == "PCr";
}

}  // namespace

// Splits the first argument into folder and job code, makes that folder current, and scans the top
// of the control file to learn whether a data file must be settled. It returns false only when the
// control file cannot be opened; the user has then seen the error box.
bool Command_Line_Job() {
  std::string arg = Selection_Argument(1);
  std::string path = arg;
  if (path.empty() || path.front() != V.State.Path_Separator) path = vx::rt::trim(V.State.Working_Folder) + path;
  std::string code, folder;
  Vardexw_Names::Split_Path(path, V.State.Path_Separator, code, folder);
  V.State.Working_Folder = folder;
  if (!folder.empty()) K::IOsDirChange(folder);
  // The position counts from 1, so it is also the 0-based index just after the dot. For "ab.pcr"
  // dot is 3: substr(3, 3) is "pcr" and substr(0, 2) leaves "ab".
  const int dot = vx::rt::index(code, ".", true);
  if (dot > 0 && pcr_suffix(code.substr(static_cast<size_t>(dot), 3))) code = code.substr(0, static_cast<size_t>(dot - 1));
  FE::Set_Job_Code(code);
  Vardex_Run_Data::Input_Writes::Run.Multi_Pattern_Sequential = false;
  const std::string pcr = code + ".pcr";
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  if (!vx::rt::open(Scan_Unit, pcr, o).ok()) {
    W::Show_Error_Box("! Error opening the " + pcr + " file !");
    return false;
  }
  bool multi = false;
  std::string line;
  // The scan ends at the first line with NPATT, or at a "!Job" line followed by a job number of 2,
  // -2, 3 or -3. The line read after "!Job" counts towards the ten, hence the extra step of i.
  for (int i = 1; i <= 10 && !multi; ++i) {
    if (!vx::rt::read_line(Scan_Unit, line).ok()) break;
    if (line.find("NPATT") != std::string::npos) {
      multi = true;
    } else if (line.find("!Job") != std::string::npos) {
      std::string next;
      if (!vx::rt::read_line(Scan_Unit, next).ok()) break;
      ++i;
      int job = 0;
      if (vx::rt::read_list_from(next, job).ok() && (std::abs(job) == 2 || std::abs(job) == 3)) {
        FE::Set_Data_File_Name(1, code);
        multi = true;
      }
    }
  }
  vx::rt::close(Scan_Unit);
  Vardex_Run_Data::Input_Writes::Run.Multi_Pattern_Sequential = multi;
  if (!multi) {
    // The second argument is looked at only if there is one, and it counts only if
    // Take_Data_Argument accepts it; otherwise Settle_Data_File takes over.
    const bool given = vx::rt::command_argument_count() >= 2 && Vardexw_Selection::Take_Data_Argument(Selection_Argument(2));
    // Unlike Load, a cancelled data-file dialog still runs the job, without a data-file name.
    if (!given) Vardexw_Selection::Settle_Data_File(V.State.Path_Separator);
  }
  set_mode(0);
  return true;
}

namespace {

// The left button starts the zoom box. Move and release messages are enabled only for the length
// of the drag, and the box is drawn in exclusive-or, where drawing the same rectangle twice
// restores the picture. The right button computes the limits anew and redraws.
void zoom_press(const K::Win_Message& msg) {
  if (msg.value1 == K::LeftButton) {
    K::IGrSelect(K::TargetWindow, W::Plot_Window);
    K::WMessageEnable(K::MouseMove, 1);
    K::WMessageEnable(K::MouseButUp, 1);
    K::IGrColour("Red");
    V.State.Dragging = true;
    V.State.Press_X = V.State.Last_X = msg.gx;
    V.State.Press_Y = V.State.Last_Y = msg.gy;
    K::IGrPlotMode(K::DrawExclusiveOr);
    K::IGrFillPattern(K::FillOutline);
    K::IGrRectangle(V.State.Press_X, V.State.Press_Y, V.State.Last_X, V.State.Last_Y);
  } else if (msg.value1 == K::RightButton) {
    P::Compute_Plot_Limits();
    P::Set_Plot_Units();
    Draw_Plot_Under_Zoom_Box();
  }
}

// The first rectangle erases the box on the screen, the second draws the new one. Last_X and
// Last_Y must therefore hold the corner drawn last, or an old outline stays behind.
void zoom_move(const K::Win_Message& msg) {
  K::IGrSelect(K::TargetWindow, W::Plot_Window);
  K::IGrFillPattern(K::FillOutline);
  K::IGrRectangle(V.State.Press_X, V.State.Press_Y, V.State.Last_X, V.State.Last_Y);
  K::IGrRectangle(V.State.Press_X, V.State.Press_Y, msg.gx, msg.gy);
  V.State.Last_X = msg.gx;
  V.State.Last_Y = msg.gy;
}

void zoom_release(const K::Win_Message& msg) {
  K::IGrSelect(K::TargetWindow, W::Plot_Window);
  K::WMessageEnable(K::MouseMove, 0);
  K::WMessageEnable(K::MouseButUp, 0);
  V.State.Dragging = false;
  K::IGrFillPattern(K::FillOutline);
  // This erases the box and must come before the return to normal mode, in which a second drawing
  // would not remove it.
  K::IGrRectangle(V.State.Press_X, V.State.Press_Y, V.State.Last_X, V.State.Last_Y);
  K::IGrPlotMode(K::DrawNormal);
  K::IGrRectangle(V.State.Press_X, V.State.Press_Y, msg.gx, msg.gy);
  V.State.Last_X = msg.gx;
  V.State.Last_Y = msg.gy;
  const float dx = msg.gx - V.State.Press_X, dy = msg.gy - V.State.Press_Y;
  // A press and release in the same place, within 0.001 both ways, is a click and leaves the
  // limits alone.
  if (std::fabs(dx) <= 0.001f && std::fabs(dy) <= 0.001f) return;
  if (P::Plot_Limits_Degenerate()) return;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  K::IPgUnitsFromGrUnits(V.State.Press_X, V.State.Press_Y, x1, y1);
  K::IPgUnitsFromGrUnits(msg.gx, msg.gy, x2, y2);
  // The drag may run in any direction: from (8, 5) to (2, 9) in plot units it gives x from 2 to 8
  // and y from 5 to 9.
  P::Zoom_To(static_cast<float>(std::min(x1, x2)), static_cast<float>(std::max(x1, x2)),
            static_cast<float>(std::min(y1, y2)), static_cast<float>(std::max(y1, y2)));
  P::Set_Plot_Units();
  P::Draw_Progress_Plot();
}

// Messages that were queued when a job began: the loop handles them after the job, in their order.
std::deque<std::pair<int, K::Win_Message>> Waiting{};
// True while Serve_Job_Messages is at work: if handling a message leads back to it, the inner call
// returns at once.
bool Serving = false;

// A job of the window, from its first line to its end (or its stop): the messages queued before it wait for the
// loop, those that come during it are served from its hooks.
struct Job_Scope {
  // The queue is emptied before Job_Running is set, so an Exit or a click made before the job is
  // not taken for one made during it.
  Job_Scope() {
    int itype = 0;
    K::Win_Message msg;
    for (;;) {
      K::WMessagePeek(itype, msg);
      if (itype == 0) break;
      Waiting.emplace_back(itype, msg);
    }
    WV.Job_Running = true;
  }
  ~Job_Scope() { WV.Job_Running = false; }
  Job_Scope(const Job_Scope&) = delete;
  Job_Scope& operator=(const Job_Scope&) = delete;
};

// Runs a job; a fatal stop of the engine ends the job (its box has been shown, what it wrote stays on the pane and in
// its files), not the window. An interruption by a signal, or a stop that is not a failure, still ends the program.
void run_stoppable(const std::function<void()>& job) {
  V.State.Job_Stopped = false;
  try {
    job();
  } catch (const vx::rt::Stop_Request& s) {
    // These two go on up and end the program. Another code, such as the 1 that Fatal_Stop gives,
    // ends here and the caller carries on as after a finished job.
    if (s.code() == 0 || s.code() == FE::Interrupted_Exit_Status) throw;
    V.State.Job_Stopped = true;
    // The files the job had open are flushed and closed, so that the user's next run reads and writes them whole.
    vx::rt::close_all_units();
  }
}

// The status of the program's end: a failure while the last job ended in a fatal stop.
int end_status() { return V.State.Job_Stopped ? 1 : 0; }

// The memory is written before the flag is cleared, since write_folder_memory does nothing without
// it. The observer runs while the window is still open.
void end_program_files() {
  if (V.State.Folder_File_Open) {
    write_folder_memory();
    V.State.Folder_File_Open = false;
  }
  if (V.Exit_Observer) V.Exit_Observer();
  K::WindowClose();
}

}  // namespace

// Trimming comes after Unquoted, so blanks left at either end once the quotes are off go too.
std::string Selection_Argument(int n) {
  return vx::rt::trim(vx::rt::adjustl(Vardexw_Names::Unquoted(vx::rt::get_command_argument(n))));
}




// Expects the plot window to be open and the caller to have set the job code or, in sequential
// mode, Sequential_Command. The scope object covers both branches, so Job_Running holds until the
// return. The sequential branch leaves before the banner and the resets below.
void Run_Current_Job() {
  Job_Scope job;
  K::IGrSelect(K::TargetWindow, W::Plot_Window);
  K::IGrAreaClear();
  if (V.State.Sequential_Mode == 1) {
    if (V.State.Sequential_Command.find("multi_pattern") != std::string::npos)
      Vardex_Run_Data::Input_Writes::Run.Multi_Pattern_Sequential = true;
    run_stoppable([] { Vardexw_Sequential::Run_Sequential(V.State.Sequential_Command); });
    return;
  }
  const std::string frame = std::string("  ").append(58, '*');
  std::string title = "  ** PROGRAM Vardex.2k (Version 5.90 - Dec2016)";
  // Padding to 57 columns puts the closing " **" at columns 58 to 60, where the frame ends too: 2
  // blanks and 58 stars.
  title.resize(57, ' ');
  title += " **";
  FE::Write_Line(" ");
  FE::Write_Line(frame);
  FE::Write_Line(title);
  FE::Write_Line(frame);
  FE::Write_Line("                  M U L T I -- P A T T E R N                ");
  FE::Write_Line("       Rietveld, Profile Matching & Integrated Intensity");
  FE::Write_Line("           Refinement of X-ray and/or Neutron Data");
  if (V.State.OS_Code == "WIND") FE::Write_Line("              (Multi_Pattern: Windows-version)");
  else if (FE::OS_Tag.trimmed() == "LIN") FE::Write_Line("              (Multi_Pattern:  Linux-version)");
  else FE::Write_Line("              (Multi_Pattern:  MAC OS-version)");
  FE::Write_Line(" ");
  // The window can run several jobs in one process, so a normal job first puts back what an
  // earlier one may have left.
  Vardex_Run_Data::Input_Writes::Run.Sequential_Flag = 0;
  Vardex_Run_Data::Input_Writes::Run.File_Counter = 0;
  FE::Reset_Run_End_State();
  FE::Init_Engine_Error();
  run_stoppable([] { Vardex_Engine::Run_Job(0, 1); });
  // Reached after a fatal stop as well, because run_stoppable returns normally then.
  P::Request_Refresh();
}

// Returns false only when the program is to end, and end_program_files has then already closed the
// window. Besides the main loop, Serve_Job_Messages calls it during a job, but keeps commands and
// close requests to itself, so no job starts inside another.
bool Handle_Message(int itype, const K::Win_Message& msg) {
  const bool plot_ready = W::Plot_Window > 0 && V.State.Job_Chosen;
  const bool in_plot = !msg.dialog && msg.win == W::Plot_Window;
  switch (itype) {
    case K::CommandRequested:
      switch (msg.value1) {
        case Cmd_Load:
          if (V.State.Sequential_Mode == 0) {
            // A true result means that there is nothing to run; the earlier choice of job then
            // stands.
            if (!Vardexw_Selection::Select_Job_Files(V.State.Path_Separator, V.State.Working_Folder)) {
              set_job_chosen(true);
              Run_Current_Job();
            }
          } else {
            // Load hands over an empty command, while Run passes whatever Sequential_Command holds
            // at that time.
            V.State.Sequential_Command.clear();
            {
              // The inner block ends the scope, so Job_Running is false again before the menu and
              // the exit request are dealt with.
              Job_Scope job;
              run_stoppable([] { Vardexw_Sequential::Run_Sequential(V.State.Sequential_Command); });
            }
            set_job_chosen(true);
          }
          // Set by Serve_Job_Messages while the job ran; the window may close only now that the
          // job no longer draws in it.
          if (W::Exit_Requested) {
            end_program_files();
            return false;
          }
          break;
        case Cmd_Edit_Pcr:
          if (V.State.Job_Chosen) {
            // A missing editor is told by the kit's own box.
            if (K::IOsCommand("ctlpad", {FE::Job_Code.trimmed() + ".pcr"}) < 0)
              W::Show_Error_Box(std::string(K::Err_Kit_Mess.trimmed()));
            K::init_err_kit();
          }
          break;
        case Cmd_Sequential: set_mode(1); break;
        case Cmd_Normal: set_mode(0); break;
        case Cmd_Run:
          if (!V.State.Job_Chosen) break;
          // Written before the run, so that the folder and job code are kept even if a stop ends
          // the whole program.
          write_folder_memory();
          Run_Current_Job();
          if (W::Exit_Requested) {
            end_program_files();
            return false;
          }
          break;
        case Cmd_Exit: end_program_files(); return false;
        default: break;
      }
      break;
    case K::MouseButDown:
      if (plot_ready && in_plot) zoom_press(msg);
      break;
    case K::MouseButUp:
      // Without a drag under way there is no box to erase, so a release on its own is passed over.
      if (plot_ready && in_plot && msg.value1 == K::LeftButton && V.State.Dragging) zoom_release(msg);
      break;
    case K::MouseMove:
      if (V.State.Dragging && V.State.Job_Chosen && in_plot) zoom_move(msg);
      break;
    case K::Expose:
      // The uncovered window gets the kept bitmap back; the plot is not drawn again.
      if (plot_ready && in_plot && P::Plot_Bitmap > 0) {
        K::IGrSelect(K::TargetWindow, W::Plot_Window);
        K::WBitmapPut(P::Plot_Bitmap, K::BitmapTopLeft);
      }
      break;
    case K::Resize:
      if (plot_ready && in_plot && P::Plot_Started) {
        P::Set_Plot_Units();
        Draw_Plot_Under_Zoom_Box();
      }
      break;
    case K::CloseRequest:
      // A close request for a child window carries a number other than 0 and is ignored, so the
      // text and plot panes stay.
      if (msg.dialog || msg.win == 0) {
        end_program_files();
        return false;
      }
      break;
    default: break;
  }
  return true;
}

// Redraws the plot without losing a zoom box that is being dragged. The plot needs normal mode, or
// it would mix with the picture below it. The box is then drawn once with its last corners, and
// exclusive-or is left on, because zoom_move and zoom_release erase it that way without setting
// the mode.
void Draw_Plot_Under_Zoom_Box() {
  if (!V.State.Dragging || W::Plot_Window <= 0 || P::Plot_Limits_Degenerate()) {
    P::Draw_Progress_Plot();
    return;
  }
  K::IGrPlotMode(K::DrawNormal);
  P::Draw_Progress_Plot();
  K::IGrSelect(K::TargetWindow, W::Plot_Window);
  K::IGrColour("Red");
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrFillPattern(K::FillOutline);
  K::IGrRectangle(V.State.Press_X, V.State.Press_Y, V.State.Last_X, V.State.Last_Y);
}

// Empties the queue without waiting for more. Exit and the main window's close request only leave
// a mark; other commands given during a job are dropped. Mouse, expose and resize messages are
// handled at once, so zooming works while the job runs.
void Serve_Job_Messages() {
  if (!W::Job_Running || Serving) return;
  Serving = true;
  int itype = 0;
  K::Win_Message msg;
  for (;;) {
    K::WMessagePeek(itype, msg);
    if (itype == 0) break;
    if (itype == K::CommandRequested) {
      if (msg.value1 == Cmd_Exit) WV.Exit_Requested = true;
    } else if (itype == K::CloseRequest) {
      if (msg.dialog || msg.win == 0) WV.Exit_Requested = true;
    } else {
      Handle_Message(itype, msg);
    }
    if (V.Message_Observer) V.Message_Observer(itype, msg);
  }
  Serving = false;
}

int vardexw_main() {
  // This state outlives a call, so a second call in the same process must start from fresh values.
  // The observers lie outside State and are kept.
  V.State = Main_State{};
  Waiting.clear();
  WV.Job_Running = false;
  WV.Exit_Requested = false;
  FE::Set_Screen_Unit(6);
  for (int i = 1; i <= FE::NPATT_FILES; ++i) FE::Set_Data_File(i, "", "");
  if (!K::Start_Or_Say("The window program")) return 1;
  if (K::WInfoOpSystem(1) == K::OsWindows) {
    V.State.OS_Code = "WIND";
    FE::Set_OS_Tag("WIN");
  } else {
    V.State.OS_Code = "UNIX";
    FE::Set_OS_Tag(K::WInfoOpSystem(2) == K::OsLinux ? "LIN" : "MAC");
  }
  V.State.Path_Separator = K::IOsSeparator();
  std::string folder(512, ' ');
  K::IOsVariable(V.State.OS_Code == "WIND" ? "VARDEX" : "HOME", folder);
  V.State.Viduv_Folder = vx::rt::trim(folder);
  with_separator(V.State.Viduv_Folder);
  V.State.Folder_File = V.State.Viduv_Folder + (V.State.OS_Code == "WIND" ? "vardex.dir" : ".vardex_dir");
  V.State.Dim_File = V.State.Viduv_Folder + "vardex.dim";
  V.State.Window_Share = Vardexw_Names::Read_Window_Share(V.State.Dim_File);
  const int n = vx::rt::command_argument_count();
  // Needs Path_Separator and Folder_File, both set above.
  open_folder_memory(n);
  if (!vx::rt::trim(V.State.Working_Folder).empty() && K::IOsDirExists(vx::rt::trim(V.State.Working_Folder)))
    K::IOsDirChange(vx::rt::trim(V.State.Working_Folder));

  // The errors the library reports reach the user in the window programs' error box.
  ORVL_Console_Messages::Error_Sink = ORVL_GUI_Messages::Show_Error_Message;

  register_menu();
  Vardexw_Sequential::Register_Options_Dialog();
  const float share = Vardexw_Names::Window_Size_Share(V.State.Window_Share);
  // A screen 1920 wide and a share of 0.5 give a width of 960; the window is never opened with
  // less than 2 either way.
  const int width = static_cast<int>(std::lround(K::WInfoScreen(1) * static_cast<double>(share)));
  const int height = static_cast<int>(std::lround(K::WInfoScreen(2) * static_cast<double>(share)));
  K::WindowOpen("Vardex Program", std::max(width, 2), std::max(height, 2), Main_Menu);
  // The kit stores the pane's number through WV, the writable side of the same state that W reads
  // on the next line.
  K::WindowSplit(WV.Text_Window, 0, 1);
  K::WindowSelect(W::Text_Window);
  K::WEditFile("");
  K::WindowOpenChild(WV.Plot_Window, "Vardex Plot", std::max(width / 2, 200), std::max(height / 2, 150));
  set_mode(0);
  set_job_chosen(false);
  FE::Set_Data_File(1, "", "");

  if (n > 0) {
    // Three letters in any case decide: "SEQ" and "sequential" both start the sequential mode, and
    // a different beginning is taken as a job path.
    const std::string first = vx::rt::lower(vx::rt::fit(vx::rt::get_command_argument(1), 3));
    if (first == "cyc" || first == "seq") {
      std::string command;
      // The remaining arguments are joined with single blanks: "cyc a b" gives the command "a b".
      for (int i = 2; i <= n; ++i) {
        if (i > 2) command += ' ';
        command += vx::rt::get_command_argument(i);
      }
      V.State.Sequential_Command = vx::rt::trim(vx::rt::adjustl(command));
      set_mode(1);
      set_job_chosen(true);
      Run_Current_Job();
    } else if (Command_Line_Job()) {
      set_job_chosen(true);
      Run_Current_Job();
    }
    if (W::Exit_Requested) {
      end_program_files();
      return end_status();
    }
  }

  int itype = 0;
  K::Win_Message msg;
  for (;;) {
    // The messages set aside are older than those the kit still holds, so they go first. WMessage
    // is called only when none is left, as it would wait for a new one.
    if (!Waiting.empty()) {
      std::tie(itype, msg) = Waiting.front();
      Waiting.pop_front();
    } else {
      K::WMessage(itype, msg);
    }
    const bool goes_on = Handle_Message(itype, msg);
    // The observer sees each message after it was handled, the one that ends the program included.
    if (V.Message_Observer) V.Message_Observer(itype, msg);
    if (!goes_on) return end_status();
  }
}

}  // namespace Vardexw_Main
