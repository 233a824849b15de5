// Text files counted and read into lines held in memory.
#include <string>

#include "rt/system.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Text_Tools {

void Get_Free_Unit(int& unit) {
  unit = -1;
  for (int u = 1; u <= 499; ++u)
    if (!vx::rt::is_open(u)) {
      unit = u;
      return;
    }
}

namespace detail {

bool open_for_reading(std::string_view file_name, int& unit) {
  Get_Free_Unit(unit);
  if (unit < 0) return false;
  vx::rt::OpenOptions opt;
  opt.status = "old";
  opt.action = "read";
  opt.position = "rewind";
  return vx::rt::open(unit, vx::rt::trim(file_name), opt).ok();
}

}  // namespace detail

void Count_File_Lines(std::string_view file_name, int& count, std::optional<std::string_view> stop_text) {
  count = 0;
  if (!vx::rt::file_exists(vx::rt::trim(file_name))) return;
  int u = 0;
  if (!detail::open_for_reading(file_name, u)) return;
  std::string stop;
  if (stop_text) stop = Upper_Case_Copy(vx::rt::trim(*stop_text));
  std::string record;
  while (vx::rt::read_line(u, record).ok()) {
    std::string line = vx::rt::adjustl(vx::rt::fit(record, 256));
    if (!stop.empty() && Upper_Case_Copy(line.substr(0, stop.size())) == stop) break;
    ++count;
  }
  vx::rt::close(u);
}

namespace detail {

bool read_file_lines(std::string_view file_name, int count, const std::function<void(int, const std::string&)>& store) {
  reset_err_text();
  if (!vx::rt::file_exists(vx::rt::trim(file_name))) {
    Text_Error_Flag = true;
    Text_Error_Message = "The file " + vx::rt::trim(file_name) + " does not exist ";
    return false;
  }
  int u = 0;
  if (!open_for_reading(file_name, u)) {
    Text_Error_Flag = true;
    Text_Error_Message = "The file " + vx::rt::trim(file_name) + " cannot be opened ";
    return false;
  }
  std::string record;
  for (int i = 1; i <= count; ++i) {
    if (!vx::rt::read_line(u, record).ok()) {
      // Fewer records than asked for: what was read stays, and the caller learns of it.
      Text_Error_Flag = true;
      Text_Error_Message = "The file " + vx::rt::trim(file_name) + " holds fewer lines than expected ";
      break;
    }
    store(i, record);
  }
  vx::rt::close(u);
  return !Text_Error_Flag;
}

}  // namespace detail

}  // namespace ORVL_Text_Tools
