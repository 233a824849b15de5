// The window program's names and settings without a window: paths and quotes, the series' number formats, the window share of the dimension file.
#pragma once

#include <string>
#include <string_view>

#include "rt/text.hpp"

namespace Vardexw_Names {

// folder = the path up to and including its last separator (blank when none); file = the rest, trailing blanks cut.
void Split_Path(std::string_view path, char separator, std::string& file, std::string& folder);
// A name without its double quotes: the text between the first and the last one, when it holds any.
std::string Unquoted(std::string_view text);
// The path of a chosen file relative to the folder when it lies below it, else the whole path.
std::string Relative_To(std::string_view path, std::string_view folder);

// The characters of n as a series' name writes it: its digits, and its sign when negative (0 gives 1).
int Digits_Of(int n);
// The format "(a,iK)" writing a text and n in exactly K = Digits_Of(n) columns.
void Integer_Format_Width(int n, vx::rt::Text<10>& format, int* width = nullptr);
void Integer_Format(int n, vx::rt::Text<10>& format);

// The key shorten of the dimension file: 0.7 when the file, the key or its value is missing or unreadable.
float Read_Window_Share(std::string_view dim_file);
// The window's size share as used: kept within 0.2 to 1.
float Window_Size_Share(float share);

}  // namespace Vardexw_Names
