// Message boxes and the information window of the suite's window programs: information, warning and error boxes, questions, the Info Window.
#pragma once

#include <optional>
#include <string_view>

#include "rt/text.hpp"

namespace ORVL_GUI_Messages {

// Titles of the last question and the last stop box.
inline vx::rt::Text<80> Question_Caption{};
inline vx::rt::Text<80> Stop_Caption{};
// The information window: the kit's handle (-1 while none is open) and whether it is open.
inline int Info_Window_Handle = -1;
inline bool Info_Window_Open = false;

// The boxes; with a unit the message is also written there in its frame of asterisk lines.
void Show_Info_Message(std::string_view message, std::optional<int> unit = std::nullopt);
void Show_Warning_Message(std::string_view message, std::optional<int> unit = std::nullopt);
// With a unit: the framed lines, the routine's name when given, and with fatal true the closing line, after which
// the program ends with a failure status (every file flushed). Without a unit only the box: the program goes on.
void Show_Error_Message(std::string_view message, std::optional<int> unit = std::nullopt,
                        std::optional<std::string_view> routine = std::nullopt, std::optional<bool> fatal = std::nullopt);
// Yes/No boxes; the answer is the kit's common exit code of the last box (1 Yes, 2 No).
void Ask_Question(std::string_view question, std::optional<std::string_view> caption = std::nullopt);
// Before a program ends or drops work it has not saved: "Do you want to save the last modifications?" with Yes
// (save), No (leave it unsaved) and Cancel (Escape and the close box too: go on as before). The kit's common code:
// 1 save, 2 discard, 0 stay.
int Ask_Save_Modifications();
void Show_Stop_Message(std::string_view message, std::optional<std::string_view> caption = std::nullopt);
// One line at the end of the information window, which the first call opens: 80 % of the screen wide, half its
// height high, read-only; variant 0 (the default) with a one-line entry field below the text, 1 without.
void Write_Info_Window(std::string_view text, std::optional<int> variant = std::nullopt);
void Close_Info_Window();

}  // namespace ORVL_GUI_Messages
