/*
 * Reads the wall, steady and CPU clocks of the system and turns them into calendar fields,
 * fixed-width texts and tick counts. The four-argument date_and_time takes a single snapshot and
 * derives its texts and values from that, so they agree with each other. The shorter system_clock
 * forms and the float cpu_time call the fuller ones and drop or narrow what they get. No state is
 * kept between calls.
 */
#include "rt/clock.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include <sys/time.h>

namespace vx::rt {

namespace {

// Two digits of v (0..99) into buf.
void put2(char* buf, int v) {
  // The % 10 keeps this a digit even above 99, where the hundreds are lost: 123 gives "23".
  buf[0] = static_cast<char>('0' + (v / 10) % 10);
  buf[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

Text<8> Date_Time::date() const {
  char buf[16];
  // The remainder, with negatives made 0, is exactly four digits; put2 then overwrites the
  // terminator at buf[4].
  std::snprintf(buf, sizeof buf, "%04d", year % 10000 < 0 ? 0 : year % 10000);
  put2(buf + 4, month);
  put2(buf + 6, day);
  buf[8] = '\0';
  Text<8> t;
  t = std::string_view(buf, 8);
  return t;
}

Text<10> Date_Time::time() const {
  char buf[11];
  put2(buf, hour);
  put2(buf + 2, minute);
  put2(buf + 4, second);
  buf[6] = '.';
  buf[7] = static_cast<char>('0' + (millisecond / 100) % 10);
  buf[8] = static_cast<char>('0' + (millisecond / 10) % 10);
  buf[9] = static_cast<char>('0' + millisecond % 10);
  buf[10] = '\0';
  Text<10> t;
  t = std::string_view(buf, 10);
  return t;
}

Text<5> Date_Time::zone() const {
  int z = zone_minutes;
  char buf[6];
  buf[0] = z < 0 ? '-' : '+';
  // The sign comes off first, because / and % of a negative number would give negative digits:
  // -210 becomes 210 and then "-0330".
  if (z < 0) z = -z;
  put2(buf + 1, (z / 60) % 100);
  put2(buf + 3, z % 60);
  buf[5] = '\0';
  Text<5> t;
  t = std::string_view(buf, 5);
  return t;
}

Date_Time date_and_time() {
  // One reading supplies both seconds and microseconds, so the milliseconds belong to the second
  // they are shown with.
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  std::time_t secs = tv.tv_sec;
  std::tm lt{};
  ::localtime_r(&secs, &lt);
  Date_Time d;
  d.year = lt.tm_year + 1900;
  d.month = lt.tm_mon + 1;
  d.day = lt.tm_mday;
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes.
  d.zone_minutes = static_cast<int>(lt.tm_gmtoff / 60);
  d.hour = lt.tm_hour;
  d.minute = lt.tm_min;
  d.second = lt.tm_sec;
  d.millisecond = static_cast<int>(tv.tv_usec / 1000);
  return d;
}

void date_and_time(Text<8>& date, Text<10>& time, Text<5>& zone, FVec<int, 8>& values) {
  Date_Time d = date_and_time();
  date = d.date();
  time = d.time();
  zone = d.zone();
  values = d.values();
}

void system_clock(int& count, int& rate, int& count_max) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // 2^31 does not fit an int, so the modulus is taken in 64 bits; count runs to 2147483647 and
  // then restarts at 0.
  constexpr long long wrap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  count = static_cast<int>(static_cast<long long>(ms) % wrap);
  rate = 1000;
  count_max = std::numeric_limits<int>::max();
}

void system_clock(int& count, int& rate) {
  int count_max = 0;
  system_clock(count, rate, count_max);
}

void system_clock(int& count) {
  int rate = 0;
  system_clock(count, rate);
}

void system_clock(long long& count, long long& rate) {
  count = static_cast<long long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  rate = 1000000;
}

void cpu_time(double& t) {
  struct timespec ts {};
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) {
    // Without a CPU clock the run time answers a negative time.
    t = -1.0;
    return;
  }
  t = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1.0e-9;
}

void cpu_time(float& t) {
  double d = 0.0;
  cpu_time(d);
  t = static_cast<float>(d);
}

}  // namespace vx::rt
