// Console messages of the console programs: information lines, error reports and the wait for Enter.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace ORVL_Console_Messages {

// " => " and the text in its full length, on the unit (6 when absent).
void Print_Info_Line(std::string_view text, std::optional<int> unit = std::nullopt);
// The text with the " =>" prefix on standard output, unless it already begins with "=" or " =".
void Print_Console_Message(std::string_view text);
void Wait_For_Enter(std::optional<std::string_view> prompt = std::nullopt);
void Print_Console_Text(std::string_view text);
// Where the error reports go instead of the console: a window program sets it at start (its boxes). Empty: the
// console.
using Error_Report_Sink = std::function<void(std::string_view message, std::optional<int> unit,
                                             std::optional<std::string_view> routine, std::optional<bool> fatal)>;
inline Error_Report_Sink Error_Sink{};
// The error report (through Error_Sink when one is set); with fatal true it waits for Enter and ends the program with a failure status.
void Print_Error_Report(std::string_view message, std::optional<int> unit = std::nullopt,
                        std::optional<std::string_view> routine = std::nullopt, std::optional<bool> fatal = std::nullopt);

}  // namespace ORVL_Console_Messages
