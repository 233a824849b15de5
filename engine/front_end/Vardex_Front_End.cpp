#include "front_end/Vardex_Front_End.hpp"

#include <signal.h>

#include <atomic>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End_internal.hpp"
#include "rt/io.hpp"
#include "rt/random.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace Vardex_Front_End {

using detail::V;

void Close_Output(int unit) {
  const vx::rt::IoStatus st = vx::rt::close(unit);
  if (st.ok()) return;
  detail::Mark_Output_Lost();
  Tell_Lost_Output(" => " + st.message);
}

void Set_Output_Lost() { detail::Mark_Output_Lost(); }

void Clear_Job_Losses() {
  V.Job_Output_Lost = false;
  V.Lost_Output_Lines.clear();
  V.Lost_Output_Count = 0;
}

void Tell_Lost_Output(std::string_view line) {
  Write_Line(line);
  if (V.Lost_Output_Count++ < Kept_Lost_Output_Lines) V.Lost_Output_Lines.emplace_back(line);
}

std::vector<std::string> Job_Lost_Output_Report(std::string_view log_name) {
  std::vector<std::string> lines;
  if (!V.Job_Output_Lost) return lines;
  lines = V.Lost_Output_Lines;
  const int kept = static_cast<int>(lines.size());
  if (kept == 0)
    lines.push_back(std::string(" => Output lost, details in ").append(log_name).append(" file"));
  else if (V.Lost_Output_Count > kept)
    lines.push_back(std::string(" => ").append(std::to_string(V.Lost_Output_Count - kept))
                        .append(" more files lost, details in ").append(log_name).append(" file"));
  return lines;
}

namespace {

// Written by the signal handler, which may touch nothing but a lock-free atomic: the request stays out of the
// module's store.
std::atomic<int> Interrupt_Signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct Saved_Action {
  bool saved = false;
  struct sigaction action {};
};
Saved_Action Saved_Int, Saved_Term;

void record_interrupt(int sig) { Interrupt_Signal.store(sig); }

void catch_signal(int sig, Saved_Action& saved) {
  if (saved.saved) return;
  struct sigaction previous {};
  if (::sigaction(sig, nullptr, &previous) != 0) return;
  // A program that was started with the signal ignored (a script's background job) goes on ignoring it.
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction a {};
  a.sa_handler = record_interrupt;
  sigemptyset(&a.sa_mask);
  // The job's system calls go on to its next poll; a second signal meets the default action and ends the program at
  // once, for a job that is slow to reach a poll.
  a.sa_flags = SA_RESTART | SA_RESETHAND;
  if (::sigaction(sig, &a, nullptr) != 0) return;
  saved.action = previous;
  saved.saved = true;
}

void release_signal(int sig, Saved_Action& saved) {
  if (!saved.saved) return;
  ::sigaction(sig, &saved.action, nullptr);
  saved.saved = false;
}

}  // namespace

void Catch_Interrupt_Signals() {
  catch_signal(SIGINT, Saved_Int);
  catch_signal(SIGTERM, Saved_Term);
}

void Release_Interrupt_Signals() {
  release_signal(SIGINT, Saved_Int);
  release_signal(SIGTERM, Saved_Term);
}

bool Interrupt_Requested() { return Interrupt_Signal.load() != 0; }

void Stop_If_Interrupted() {
  if (Interruption_Poll_Observer) Interruption_Poll_Observer();
  if (!Interrupt_Requested()) return;
  Write_Line(" => Run interrupted");
  detail::Drop_Summary();
  vx::rt::flush_all();
  vx::rt::stop(Interrupted_Exit_Status);
}

void Stop_Not_Available(std::string_view what) {
  Write_Line(std::string(" => Not available in this build: ") + vx::rt::trim(what));
  vx::rt::flush_all();
  vx::rt::stop(1);
}

// ---- clock ----

namespace {

vx::rt::Date_Time now() { return Clock_Source ? Clock_Source() : vx::rt::date_and_time(); }

long long Timer_Start_Count = 0;
long long Timer_Rate = 1;

void ticks(long long& count, long long& rate) {
  if (Tick_Source)
    Tick_Source(count, rate);
  else
    vx::rt::system_clock(count, rate);
}

}  // namespace

void Set_Screen_Unit(int unit) { V.Screen_Unit = unit; }

void Set_OS_Tag(std::string_view tag) { V.OS_Tag = tag; }

void Give_Run_Up() { V.Run_Given_Up = true; }

void Reset_Run_End_State() {
  V.Screen_Unit = 6;
  V.Run_Given_Up = false;
  V.Output_Lost = false;
  Clear_Job_Losses();
  Interrupt_Signal.store(0);
}

void Init_Engine_Error() {
  V.Error_Flag = false;
  V.Error_Message = "";
}

void Set_Engine_Error(std::string_view message) {
  V.Error_Flag = true;
  V.Error_Message = message;
}

void Set_Job_Code(std::string_view code) { V.Job_Code = code; }

void Set_Data_File(int n, std::string_view name, std::string_view ext) {
  V.Data_File_Name(n) = name;
  V.Data_File_Ext(n) = ext;
}

void Set_Data_File_Name(int n, std::string_view name) { V.Data_File_Name(n) = name; }

void Set_Resolution_File_Name(int n, std::string_view name) { V.Resolution_File_Name(n) = name; }

void Set_Integrated_Intensity_Flag(int n, bool integrated) { V.Integrated_Intensity_Flag(n) = integrated; }

void Date_Time_Text(Text<10>& date, Text<10>& time) {
  vx::rt::Date_Time t = now();
  V.Date_Time_Values = t.values();
  date = t.date().view();
  time = t.time().view();
  V.Date_Text = vx::rt::sformat("(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2,a,i3.3)", "    Date: ", t.day, "/",
                                t.month, "/", t.year, "  Time: ", t.hour, ":", t.minute, ":", t.second, ".",
                                t.millisecond);
}

void Set_Random_Seed(const FVec<int, 8>& seed) {
  if (seed(1) == 0)
    vx::rt::random_seed_clock();
  else
    vx::rt::random_seed_put(seed(1), seed(2));
}

void Cpu_Timer(int mode) {
  if (mode == 1) {
    ticks(Timer_Start_Count, Timer_Rate);
    return;
  }
  if (mode != 2) return;
  long long count = 0, rate = 1;
  ticks(count, rate);
  if (rate <= 0) rate = 1;
  float seconds = static_cast<float>(static_cast<double>(count - Timer_Start_Count) / static_cast<double>(rate));
  float minutes = seconds / 60.0f;
  std::string sec_line = vx::rt::sformat("(a,f10.3,a)", "              CPU Time:", seconds, " seconds");
  std::string min_line = vx::rt::sformat("(a,f10.3,a)", "                       ", minutes, " minutes");
  Write_Line(" ");
  Write_Line(" ");
  Write_Line(sec_line);
  for (int unit : {Vardex_Constants::Listing_Unit, Vardex_Constants::Summary_Unit}) vx::rt::write(unit, "(/,a)", " ");
  for (int unit : {Vardex_Constants::Listing_Unit, Vardex_Constants::Summary_Unit}) vx::rt::write_line(unit, sec_line);
  Write_Line(min_line);
  for (int unit : {Vardex_Constants::Listing_Unit, Vardex_Constants::Summary_Unit}) vx::rt::write_line(unit, min_line);
}

}  // namespace Vardex_Front_End
