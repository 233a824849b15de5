/*
 * Checks the directory test and the date and time stamps on real folders, files and units. The
 * directory cases look at both the answer and the path that the call leaves in Directory_Path. The
 * stamp is built from a fixed moment, so its text can be compared exactly, and then from the
 * present one, where only the fixed columns can be.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "rt/system.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_System_Tools.hpp"

namespace {
using namespace ORVL_System_Tools;

TEST(SystemTools, DirectoryExistsWithEitherSeparator) {
  const std::string dir = vx::rt::temp_folder() + "/vx_systools_" + std::to_string(::getpid());
  ASSERT_TRUE(vx::rt::make_directory(dir + "/sub"));
  // A path without a closing separator is tested with "/" added; one ending in either separator is
  // kept, and a blank one leaves an empty path.
  struct Case { std::string path; bool exists; std::string tested; } cases[] = {
      {dir, true, dir + "/"},
      {dir + "/", true, dir + "/"},
      {dir + "\\sub\\", true, dir + "\\sub\\"},
      {dir + "/nothing", false, dir + "/nothing/"},
      {"   ", false, ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Directory_Exists(c.path), c.exists) << c.path;
    EXPECT_EQ(Directory_Path.trimmed(), c.tested) << c.path;
  }
  // The inner folder goes first, since rd without switches removes only an empty directory.
  vx::rt::run_dos_command("rd \"" + dir + "/sub\"");
  vx::rt::run_dos_command("rd \"" + dir + "\"");
}

TEST(SystemTools, DateAndTimeTexts) {
  vx::rt::Date_Time when;
  // Single-digit parts show the zero padding: day 7 becomes "07" and hour 9 becomes "09".
  when.year = 2024;
  when.month = 3;
  when.day = 7;
  when.hour = 9;
  when.minute = 5;
  when.second = 2;
  when.millisecond = 125;
  std::string date, time;
  detail::date_time_texts(when, date, time);
  EXPECT_EQ(date, "07/03/2024");
  EXPECT_EQ(time, "09:05:02.125");

  const std::string file = vx::rt::temp_folder() + "/vx_stamp_" + std::to_string(::getpid()) + ".txt";
  int u = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(u, file, {.status = "replace", .action = "readwrite"}).ok());
  vx::rt::Text<60> stamp;
  detail::write_date_time(when, u, vx::rt::TextRef(stamp));
  EXPECT_EQ(stamp.trimmed(), "#   Date: 07/03/2024  Time: 09:05:02.125");
  // 10 for "#   Date: ", 10 for the date, 2 blanks, 6 for "Time: " and 12 for the time make 40.
  EXPECT_EQ(stamp.len_trim(), 40);
  // Back to the start to read what was written: an empty line, then the stamp with " => " in place
  // of "#   ".
  vx::rt::rewind(u);
  std::string l1, l2;
  vx::rt::read_line(u, l1);
  vx::rt::read_line(u, l2);
  EXPECT_EQ(l1, "");
  EXPECT_EQ(l2, " => Date: 07/03/2024  Time: 09:05:02.125");
  EXPECT_EQ(l2.size(), 40u);
  vx::rt::close(u, "delete");

  // The present moment has the same fixed widths.
  vx::rt::Text<40> now;
  Write_Date_Time(std::nullopt, vx::rt::TextRef(now));
  EXPECT_EQ(now.sub(1, 10), "#   Date: ");
  // Columns count from 1: the date starts at 11, so its first slash is at 13; the time starts at
  // 29, so its first colon is at 31.
  EXPECT_EQ(now(13), '/');
  EXPECT_EQ(now(31), ':');
}
}  // namespace
