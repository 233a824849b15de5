/*
 * Checks the clock routines in two ways: fixed dates must give exact texts, and live readings must
 * agree with the C library's clock or grow across a sleep or a busy loop. Live checks use ranges
 * and lower bounds, since the time moves between calls.
 */
#include "rt/clock.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <ctime>
#include <thread>

using namespace vx::rt;

namespace {

// The zone is given in minutes and written as signed hours and minutes: -330 is -(5 * 60 + 30), so
// "-0530", and 345 gives "+0545".
TEST(Clock, TextsOfGivenValues) {
  struct Case {
    Date_Time d;
    const char* date;
    const char* time;
    const char* zone;
  } cases[] = {
      {{2026, 12, 19, 60, 4, 5, 6, 7}, "20261219", "040506.007", "+0100"},
      {{1999, 1, 2, -330, 23, 59, 59, 999}, "19990102", "235959.999", "-0530"},
      {{2000, 2, 29, 0, 0, 0, 0, 0}, "20000229", "000000.000", "+0000"},
      {{2031, 10, 31, 345, 12, 30, 0, 50}, "20311031", "123000.050", "+0545"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.d.date().str(), c.date);
    EXPECT_EQ(c.d.time().str(), c.time);
    EXPECT_EQ(c.d.zone().str(), c.zone);
    FVec<int, 8> v = c.d.values();
    EXPECT_EQ(v(1), c.d.year);
    EXPECT_EQ(v(4), c.d.zone_minutes);
    EXPECT_EQ(v(5), c.d.hour);
    EXPECT_EQ(v(8), c.d.millisecond);
  }
}

TEST(Clock, PresentDateAgreesWithTheSystemClock) {
  std::time_t before = std::time(nullptr);
  Date_Time d = date_and_time();
  std::time_t after = std::time(nullptr);
  std::tm lb{}, la{};
  localtime_r(&before, &lb);
  localtime_r(&after, &la);
  // The year may turn between the two readings around the call, so either one is accepted.
  EXPECT_TRUE(d.year == lb.tm_year + 1900 || d.year == la.tm_year + 1900);
  EXPECT_TRUE(d.month >= 1 && d.month <= 12);
  EXPECT_TRUE(d.day >= 1 && d.day <= 31);
  EXPECT_TRUE(d.hour >= 0 && d.hour <= 23);
  EXPECT_TRUE(d.minute >= 0 && d.minute <= 59);
  EXPECT_TRUE(d.second >= 0 && d.second <= 60);
  EXPECT_TRUE(d.millisecond >= 0 && d.millisecond <= 999);
  // tm_gmtoff counts seconds east of UTC, so 3600 becomes 60 minutes.
  EXPECT_EQ(d.zone_minutes, static_cast<int>(lb.tm_gmtoff / 60));

  Text<8> date;
  Text<10> time;
  Text<5> zone;
  FVec<int, 8> values{};
  date_and_time(date, time, zone, values);
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date(i))));
  EXPECT_EQ(time(7), '.');
  EXPECT_TRUE(zone(1) == '+' || zone(1) == '-');
  EXPECT_EQ(values(1), std::stoi(date.sub(1, 4)));
}

// The int clock ticks 1000 times a second and the long long clock 1000000 times, so a 30 ms sleep
// is about 30 and 30000 ticks; the bounds of 25 and 25000 leave some slack.
TEST(Clock, SystemClockIsSteadyWithItsRate) {
  int c1 = 0, rate = 0, cmax = 0;
  system_clock(c1, rate, cmax);
  EXPECT_EQ(rate, 1000);
  EXPECT_GT(cmax, 0);
  EXPECT_TRUE(c1 >= 0 && c1 <= cmax);
  long long l1 = 0, lrate = 0;
  system_clock(l1, lrate);
  EXPECT_EQ(lrate, 1000000);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  int c2 = 0;
  system_clock(c2);
  long long l2 = 0;
  system_clock(l2, lrate);
  if (c2 >= c1) {  // unless the counter wrapped meanwhile
    EXPECT_GE(c2 - c1, 25);
  }
  EXPECT_GE(l2 - l1, 25000);
}

TEST(Clock, CpuTimeGrowsWithWork) {
  double t0 = 0.0;
  float f0 = 0.0f;
  cpu_time(t0);
  cpu_time(f0);
  EXPECT_GE(t0, 0.0);
  // Volatile forces every store, so the loop cannot be optimised away and does use processor time.
  volatile double sink = 0.0;
  for (int i = 0; i < 20000000; ++i) sink = sink + 1.0e-9 * i;
  double t1 = 0.0;
  cpu_time(t1);
  EXPECT_GT(t1, t0);
  float f1 = 0.0f;
  cpu_time(f1);
  // Equality is allowed here because a float may round a small increase away.
  EXPECT_GE(f1, f0);
}

}  // namespace
