// The engine's front end: screen lines and messages, fatal stop, console input, per-cycle hooks, job files and clock.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/clock.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Front_End {

using vx::rt::FVec;
using vx::rt::Text;
using vx::rt::TextRef;

// Fixed number of pattern slots of the job-file names.
inline constexpr int NPATT_FILES = 80;

struct Front_End_Access;  // this module's write key, defined where it writes

// The screen unit, the run's end flags, the error state, the job's file names and the clock; described where
// each is read below.
struct Front_End_Variables {
  int Screen_Unit = 6;
  Text<3> OS_Tag = "WIN";
  bool Run_Given_Up = false;
  bool Output_Lost = false;
  bool Job_Output_Lost = false;
  std::vector<std::string> Lost_Output_Lines{};
  int Lost_Output_Count = 0;
  bool Error_Flag = false;
  Text<512> Error_Message{};
  Text<512> Job_Code{};
  FVec<Text<512>, NPATT_FILES> Data_File_Name{};
  FVec<Text<6>, NPATT_FILES> Data_File_Ext{};
  FVec<Text<512>, NPATT_FILES> Resolution_File_Name{};
  FVec<bool, NPATT_FILES> Integrated_Intensity_Flag{};
  Text<512> Current_File_Name{};
  int Current_Unit = 0;
  bool Suffix_Mode = false;
  Text<4> Pattern_Suffix{};
  int Reflection_Fallback = 0;
  FVec<int, 8> Date_Time_Values{};
  Text<70> Date_Text{};
  std::function<vx::rt::Date_Time()> Clock_Source{};
  std::function<void(long long& count, long long& rate)> Tick_Source{};
  std::function<void()> Interruption_Poll_Observer{};
  Text<512> Summary_File{};
  Text<512> Profile_File{};
};

// Written only by this module's files and by the tests' key.
using Front_End_Store = vx::rt::Owned_State<Front_End_Variables, Front_End_Access, ::Vardex_Test_Access>;

// ---- console lines and messages ----

// Unit that receives every screen line: 6, or 34 once a log file has been opened.
inline constexpr const int& Screen_Unit = Front_End_Store::View.Screen_Unit;
// Operating-system tag of the build; it chooses the banner's platform line and the dimension file's separator.
inline constexpr const Text<3>& OS_Tag = Front_End_Store::View.OS_Tag;

void Write_Line(std::string_view text);
// kind 1: text and the integer (I8); 2: text and the real (F16.4); 3: both, joined by " and "; else the text.
void Write_Message(std::string_view text, int ivalue, float rvalue, int kind);
// Set when a job gave its refinement up (singular matrix, strong divergence): the program still ends with
// "END", but with exit status 1.
inline constexpr const bool& Run_Given_Up = Front_End_Store::View.Run_Given_Up;
// Set when an output file of the run (the screen or log included) did not receive all that was written to
// it: the run goes on to its end, and ends with exit status 1.
inline constexpr const bool& Output_Lost = Front_End_Store::View.Output_Lost;
// The screen unit (6, or the log's unit), the platform tag, a refinement given up, and the state a new run
// starts with: screen unit 6, nothing given up, no output lost.
void Set_Screen_Unit(int unit);
void Set_OS_Tag(std::string_view tag);
void Give_Run_Up();
void Reset_Run_End_State();
// Closes an output unit; when its file lost output (a full disk, a device error) one screen line names it
// (" => Error writing file 'x.out' (unit 7): No space left on device") and Output_Lost is set.
void Close_Output(int unit);
// A result file that could not be written (its writer said why): the run then ends as failed.
void Set_Output_Lost();
// What the job under way lost, for a caller whose screen is a log (the sequential mode) and who repeats it on the
// console: set with Output_Lost, and the screen lines that told of a file not written (Close_Output's, the summary's,
// those given to Tell_Lost_Output), the first Kept_Lost_Output_Lines of Lost_Output_Count. Each job starts with none
// (Clear_Job_Losses).
inline constexpr int Kept_Lost_Output_Lines = 16;
inline constexpr const bool& Job_Output_Lost = Front_End_Store::View.Job_Output_Lost;
inline constexpr const std::vector<std::string>& Lost_Output_Lines = Front_End_Store::View.Lost_Output_Lines;
inline constexpr const int& Lost_Output_Count = Front_End_Store::View.Lost_Output_Count;
void Clear_Job_Losses();
// A screen line that tells of a file not written: written as Write_Line writes it and kept with the job's losses. The
// caller decides whether the loss fails the run (Set_Output_Lost).
void Tell_Lost_Output(std::string_view line);
// The lines that repeat on the console what the job under way lost (none when it lost nothing): the kept lines, then
// one line for those not kept, or one line naming the log alone when no line was kept.
std::vector<std::string> Job_Lost_Output_Report(std::string_view log_name);
// Writes the text as Write_Line does; a non-zero stop flag then ends the program, with exit status 0 only for
// the normal end "END" of a run that gave nothing up and lost no output, and 1 for every other stop, all open
// files flushed and closed. A screen (or log) that failed is told on the next stream that takes it.
void Fatal_Stop(std::string_view text, int stop_flag);
void Read_Console_Line(TextRef text);
// Hooks of the refinement cycle; the console engine does nothing in them.
void Show_Progress(int& value);
void Poll_Stop_Request(int& cycle);

// ---- interruption ----

// The exit status of a run ended by SIGINT or SIGTERM.
inline constexpr int Interrupted_Exit_Status = 130;
// While a job runs (from Catch_Interrupt_Signals to Release_Interrupt_Signals, which puts back what the process had),
// SIGINT and SIGTERM only record the request: the job ends at its next poll. A second signal ends the program at
// once; a signal the process was started ignoring stays ignored. A new run (Reset_Run_End_State) has no request.
void Catch_Interrupt_Signals();
void Release_Interrupt_Signals();
bool Interrupt_Requested();
// A poll of a job: every refinement cycle, every cycle of the annealing and every configuration of the Monte Carlo
// search, and the job driver before the calculation and before the end-of-run output. A request ends the run
// there through the normal stop: the screen line " => Run interrupted", the summary of this run dropped so that the
// one of the run before stays, every unit flushed and closed, exit status 130.
void Stop_If_Interrupted();
// Called at every poll before the request is read (empty: nothing); tests send their signal from it.
inline constexpr const std::function<void()>& Interruption_Poll_Observer =
    Front_End_Store::View.Interruption_Poll_Observer;

// Stops the run at a path that this build does not carry yet: one screen line, every file flushed, status 1.
[[noreturn]] void Stop_Not_Available(std::string_view what);

// ---- engine error state ----

inline constexpr const bool& Error_Flag = Front_End_Store::View.Error_Flag;
inline constexpr const Text<512>& Error_Message = Front_End_Store::View.Error_Message;
void Init_Engine_Error();
void Set_Engine_Error(std::string_view message);

// ---- job files ----

inline constexpr const Text<512>& Job_Code = Front_End_Store::View.Job_Code;
inline constexpr const FVec<Text<512>, NPATT_FILES>& Data_File_Name = Front_End_Store::View.Data_File_Name;
inline constexpr const FVec<Text<6>, NPATT_FILES>& Data_File_Ext = Front_End_Store::View.Data_File_Ext;
inline constexpr const FVec<Text<512>, NPATT_FILES>& Resolution_File_Name = Front_End_Store::View.Resolution_File_Name;
inline constexpr const FVec<bool, NPATT_FILES>& Integrated_Intensity_Flag =
    Front_End_Store::View.Integrated_Intensity_Flag;

inline constexpr const Text<512>& Current_File_Name = Front_End_Store::View.Current_File_Name;
inline constexpr const int& Current_Unit = Front_End_Store::View.Current_Unit;
inline constexpr const bool& Suffix_Mode = Front_End_Store::View.Suffix_Mode;
inline constexpr const Text<4>& Pattern_Suffix = Front_End_Store::View.Pattern_Suffix;
inline constexpr const int& Reflection_Fallback = Front_End_Store::View.Reflection_Fallback;

// The job's code and the data files of pattern n as the command line, the console or the control file give
// them; a sequential run moves a pattern's name on to its next numbered file.
void Set_Job_Code(std::string_view code);
void Set_Data_File(int n, std::string_view name, std::string_view ext);
void Set_Data_File_Name(int n, std::string_view name);
// The resolution file of pattern n as the control file names it.
void Set_Resolution_File_Name(int n, std::string_view name);
void Set_Integrated_Intensity_Flag(int n, bool integrated);

// Opens the job file of the code for pattern n and phase p; a failure sets Error_Flag and Error_Message.
void Open_Job_Files(int code, int n, int p);
// True when pattern n names its intensity data without an extension, no file of its data name with ".dat" or
// ".int" exists, and each of phases 1 .. nph finds its set under the phase's own names (the job's code, the
// phase number and ".int", or "hkl", the phase number and ".hkl"), where the intensity file opener looks last.
// A control file naming that pattern's data by its bare name then reads the same sets again.
bool Sets_Under_Phase_Names(int n, int nph);
// The extension that the data name of pattern n, given without one, is read and written with: none where
// Sets_Under_Phase_Names(n, nph) holds, ".dat" where name + ".dat" exists, ".int" otherwise.
std::string Bare_Name_Extension(int n, int nph, const std::string& name);
// The summary (code 2) is written under a work name, its own followed by ".tmp", so that the summary of the run
// before stays until this job closes; its own name while it is so written, blank otherwise.
inline constexpr const Text<512>& Summary_File = Front_End_Store::View.Summary_File;
// Closes the summary unit: a summary under its work name then takes its own, unless the close found output lost
// (said in one line as Close_Output says it, the work file removed and the summary before kept).
void Close_Summary();
// The profile file (code 11) is written the same way, so that a run that cannot write it in full (a full disk)
// keeps the one of the run before whole; its own name while it is so written, blank otherwise.
inline constexpr const Text<512>& Profile_File = Front_End_Store::View.Profile_File;
// Closes the profile unit as Close_Summary closes the summary's.
void Close_Profile();

// ---- clock ----

inline constexpr const FVec<int, 8>& Date_Time_Values = Front_End_Store::View.Date_Time_Values;
inline constexpr const Text<70>& Date_Text = Front_End_Store::View.Date_Text;
// Source of the local date and time; empty means the system clock (tests set a fixed instant).
inline constexpr const std::function<vx::rt::Date_Time()>& Clock_Source = Front_End_Store::View.Clock_Source;
// Source of the job timer's tick count and ticks per second; empty means the system clock (tests set the counts).
inline constexpr const std::function<void(long long& count, long long& rate)>& Tick_Source =
    Front_End_Store::View.Tick_Source;

// date as yyyymmdd, time as hhmmss.sss; rebuilds Date_Text and Date_Time_Values.
void Date_Time_Text(Text<10>& date, Text<10>& time);
// First element 0: seeds the generator from the clock; otherwise with the first two elements.
void Set_Random_Seed(const FVec<int, 8>& seed);
// Mode 1 starts the job timer; mode 2 prints the time elapsed since then; any other mode does nothing.
void Cpu_Timer(int mode);

}  // namespace Vardex_Front_End
