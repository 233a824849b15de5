// Clocks of the run time: local date and time with milliseconds, a steady tick counter, and the process's CPU time.
#pragma once

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vx::rt {

// Local date and time; the order of values() is that of the run time's date_and_time values(8).
struct Date_Time {
  int year = 0;
  int month = 0;
  int day = 0;
  int zone_minutes = 0;  // offset of local time from UTC, in minutes
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  // year, month, day, zone minutes, hour, minute, second, millisecond
  FVec<int, 8> values() const { return {year, month, day, zone_minutes, hour, minute, second, millisecond}; }
  Text<8> date() const;    // "YYYYMMDD"
  Text<10> time() const;   // "HHMMSS.sss"
  Text<5> zone() const;    // "+hhmm" / "-hhmm"
};

// The present local date and time.
Date_Time date_and_time();
// The texts and values in one call, as the run time gives them.
void date_and_time(Text<8>& date, Text<10>& time, Text<5>& zone, FVec<int, 8>& values);

// Steady tick counter. The default-integer form counts milliseconds (rate 1000) and wraps to 0 after count_max.
void system_clock(int& count);
void system_clock(int& count, int& rate);
void system_clock(int& count, int& rate, int& count_max);
// The 64-bit form counts microseconds (rate 1000000).
void system_clock(long long& count, long long& rate);

// CPU time used by the process, in seconds.
void cpu_time(float& t);
void cpu_time(double& t);

}  // namespace vx::rt
