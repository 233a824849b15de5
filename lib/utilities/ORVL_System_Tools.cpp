// Directory test and date-and-time stamp.
#include "utilities/ORVL_System_Tools.hpp"

#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace ORVL_System_Tools {

bool Directory_Exists(std::string_view path) {
  Directory_Path = vx::rt::trim(path);
  int n = Directory_Path.len_trim();
  // A blank path leaves here with Directory_Path already blank; positions count from 1, so
  // Directory_Path(n) below needs n of at least 1.
  if (n == 0) return false;
  // Paths may come with either separator; the running system's is added when none ends them.
  char last = Directory_Path(n);
  std::string p = Directory_Path.trimmed();
  // With "/" as the running system's separator, "data" becomes "data/", while "data\" stays as it
  // is.
  if (last != '\\' && last != '/') {
    p += vx::rt::path_separator();
    Directory_Path = p;
  }
  // Only the local copy goes through native, so Directory_Path keeps the path as built above.
  return vx::rt::directory_exists(vx::rt::native(p));
}

namespace detail {

void date_time_texts(const vx::rt::Date_Time& when, std::string& date, std::string& time) {
  // The fields are padded with zeros to a fixed width: day 5, month 3, year 2024 gives
  // "05/03/2024".
  date = vx::rt::sformat("(i2.2,a,i2.2,a,i4.4)", when.day, "/", when.month, "/", when.year);
  time = vx::rt::sformat("(i2.2,a,i2.2,a,i2.2,a,i3.3)", when.hour, ":", when.minute, ":", when.second, ".",
                         when.millisecond);
}

void write_date_time(const vx::rt::Date_Time& when, std::optional<int> unit, std::optional<vx::rt::TextRef> stamp) {
  std::string date, time;
  // Formatted once, so the unit and the stamp show the same moment.
  date_time_texts(when, date, time);
  if (unit) {
    vx::rt::write_line(*unit, "");
    vx::rt::write_line(*unit, " => Date: " + date + "  Time: " + time);
  }
  if (stamp) *stamp = "#   Date: " + date + "  Time: " + time;
}

}  // namespace detail

void Write_Date_Time(std::optional<int> unit, std::optional<vx::rt::TextRef> stamp) {
  detail::write_date_time(vx::rt::date_and_time(), unit, stamp);
}

}  // namespace ORVL_System_Tools
