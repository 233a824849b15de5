// The viewer's whole-file commands: running fourier and showing its listing, the command-line file, New, Open, Save and Print, with the rules that name a job's files.
#pragma once

#include <string>
#include <string_view>

#include "core/Densovue_Commands.hpp"

#include "Densovue_Window_Session.hpp"

namespace Densovue_Files {

inline constexpr int Running_Dialog = 107;
inline constexpr int Running_Text = 1;


// The failure texts.
inline constexpr std::string_view Run_Not_Started = "Error executing Fourier Calculations";
inline constexpr std::string_view Run_Left_No_Map = "Fourier Program finished in Error: see the listing";
inline constexpr std::string_view File_Not_Found = "Input Control File Not Found";
inline constexpr std::string_view Unknown_Kind = "Input file type is unknown";

// ---- name rules ----------------------------------------------------------------------------------------------
// The folder (before the last separator; "/" for a name right below the root) and the name after it.
void split_path(Densovue_Window::Session& session, std::string_view path, std::string& folder, std::string& name);
// The name up to its first ".", or the whole name.
std::string code_of(std::string_view name);
// The three characters after the first ".", lower-cased (blank when there is no ".").
std::string extension_of(std::string_view name);
// The name up to and including its last "." (blank when it has none) followed by the ending.
std::string after_last_dot(std::string_view name, std::string_view ending);
// The name up to and including its first "." followed by "bin", or the name and ".bin" when it has no ".".
std::string companion_binary(std::string_view text_map);
// The program started for a run: fourier beside this program's executable, else the one on PATH.
std::string fourier_program();

// ---- commands ------------------------------------------------------------------------------------------------
void register_dialogs();
// The whole load by input_kind (running fourier for an instruction file, converting a text map), the extended grid
// and the map commands enabled; a failure is shown, sets error_flag and leaves the menus as they were.
void read_map_file(Densovue_Window::Session& session);
void run_fourier_program(Densovue_Window::Session& session);
void load_fourier_output(Densovue_Window::Session& session);
void open_command_line_file(Densovue_Window::Session& session);
void new_fourier_input(Densovue_Window::Session& session);
void load_fourier_input(Densovue_Window::Session& session);
void save_fourier_input(Densovue_Window::Session& session);
void print_fourier_file();

}  // namespace Densovue_Files
