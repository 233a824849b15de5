// The viewer's memory between runs: the settings file with its colours, level styles and browser, the last working folder, and the About box and help.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Densovue_Settings_File.hpp"

#include "Densovue_Window_Session.hpp"

namespace Densovue_Settings {

inline constexpr int About_Dialog = 113;
inline constexpr int About_Label = 1;
inline constexpr int About_Version = 2;
inline constexpr int About_Date = 3;
inline constexpr int About_Authors = 4;
inline constexpr int About_Authors_Text = 5;
inline constexpr int About_OK = 6;
inline constexpr std::string_view About_Date_Text = "March - 2007";


void register_dialogs();
// Where the settings file is, for reading (the caller names the variable of the folder).
std::string settings_file(Densovue_Window::Session& session, std::string_view variable);
// Reads the settings file when there is one and applies its colours.
void load_densovue_settings(Densovue_Window::Session& session, std::string_view variable);
// The settings file's lines from the current settings.
std::vector<std::string> settings_lines(Densovue_Window::Session& session);
// Writes the settings file whole (an "Error Message" box names it when it cannot be written).
void save_densovue_settings(Densovue_Window::Session& session, std::string_view variable);
// Mode beginning with "w": writes the current folder for the next start; otherwise reads the last folder.
void load_last_directory(Densovue_Window::Session& session, std::string_view mode = "");
void show_about_box();
// The help page through the kit; check_blank false skips the test for a blank suite folder.
void show_help_file(Densovue_Window::Session& session, bool check_blank = true);

}  // namespace Densovue_Settings
