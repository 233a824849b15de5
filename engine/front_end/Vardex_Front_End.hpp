// The engine's front end: screen lines and messages, fatal stop, console input, per-cycle hooks, job files and clock.
#pragma once

#include <functional>
#include <string_view>

#include "rt/array.hpp"
#include "rt/clock.hpp"
#include "rt/text.hpp"

namespace Vardex_Front_End {

using vx::rt::FVec;
using vx::rt::Text;
using vx::rt::TextRef;

// Fixed number of pattern slots of the job-file names.
inline constexpr int NPATT_FILES = 80;

// ---- console lines and messages ----

// Unit that receives every screen line: 6, or 34 once a log file has been opened.
inline int Screen_Unit = 6;
// Operating-system tag of the build; it chooses the banner's platform line and the dimension file's separator.
inline Text<3> OS_Tag = "WIN";

void Write_Line(std::string_view text);
// kind 1: text and the integer (I8); 2: text and the real (F16.4); 3: both, joined by " and "; else the text.
void Write_Message(std::string_view text, int ivalue, float rvalue, int kind);
// Set when a job gave its refinement up (singular matrix, strong divergence): the program still ends with
// "END", but with exit status 1.
inline bool Run_Given_Up = false;
// Set when an output file of the run (the screen or log included) did not receive all that was written to
// it: the run goes on to its end, and ends with exit status 1.
inline bool Output_Lost = false;
// Closes an output unit; when its file lost output (a full disk, a device error) one screen line names it
// (" => Error writing file 'x.out' (unit 7): No space left on device") and Output_Lost is set.
void Close_Output(int unit);
// Writes the text as Write_Line does; a non-zero stop flag then ends the program, with exit status 0 only for
// the normal end "END" of a run that gave nothing up and lost no output, and 1 for every other stop, all open
// files flushed and closed. A screen (or log) that failed is told on the next stream that takes it.
void Fatal_Stop(std::string_view text, int stop_flag);
void Read_Console_Line(TextRef text);
// Hooks of the refinement cycle; the console engine does nothing in them.
void Show_Progress(int& value);
void Poll_Stop_Request(int& cycle);

// Stops the run at a path that this build does not carry yet: one screen line, every file flushed, status 1.
[[noreturn]] void Stop_Not_Available(std::string_view what);

// ---- engine error state ----

inline bool Error_Flag = false;
inline Text<512> Error_Message;
inline void Init_Engine_Error() {
  Error_Flag = false;
  Error_Message = "";
}

// ---- job files ----

inline Text<512> Job_Code;
inline FVec<Text<512>, NPATT_FILES> Data_File_Name;
inline FVec<Text<6>, NPATT_FILES> Data_File_Ext;
inline FVec<Text<512>, NPATT_FILES> Resolution_File_Name;
inline FVec<bool, NPATT_FILES> Integrated_Intensity_Flag{};

inline Text<512> Current_File_Name;
inline int Current_Unit = 0;
inline bool Suffix_Mode = false;
inline Text<4> Pattern_Suffix;
inline int Reflection_Fallback = 0;

// Opens the job file of the code for pattern n and phase p; a failure sets Error_Flag and Error_Message.
void Open_Job_Files(int code, int n, int p);

// ---- clock ----

inline FVec<int, 8> Date_Time_Values{};
inline Text<70> Date_Text;
// Source of the local date and time; empty means the system clock (tests set a fixed instant).
inline std::function<vx::rt::Date_Time()> Clock_Source;

// date as yyyymmdd, time as hhmmss.sss; rebuilds Date_Text and Date_Time_Values.
void Date_Time_Text(Text<10>& date, Text<10>& time);
// First element 0: seeds the generator from the clock; otherwise with the first two elements.
void Set_Random_Seed(const FVec<int, 8>& seed);
// Mode 1 starts the job timer; mode 2 prints the time elapsed since then; any other mode does nothing.
void Cpu_Timer(int mode);

}  // namespace Vardex_Front_End
