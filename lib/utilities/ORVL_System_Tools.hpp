// System tools of the console programs: directory test and the date-and-time stamp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/clock.hpp"
#include "rt/text.hpp"

namespace ORVL_System_Tools {

// The path Directory_Exists tested last.
inline vx::rt::Text<512> Directory_Path;

bool Directory_Exists(std::string_view path);
// Writes " => Date: dd/mm/yyyy  Time: hh:mm:ss.sss" to the unit and/or sets the stamp
// "#   Date: ...  Time: ..."; with neither nothing is written.
void Write_Date_Time(std::optional<int> unit = std::nullopt, std::optional<vx::rt::TextRef> stamp = std::nullopt);

namespace detail {
// The 10-character date and 12-character time texts of one moment.
void date_time_texts(const vx::rt::Date_Time& when, std::string& date, std::string& time);
void write_date_time(const vx::rt::Date_Time& when, std::optional<int> unit, std::optional<vx::rt::TextRef> stamp);
}  // namespace detail

}  // namespace ORVL_System_Tools
