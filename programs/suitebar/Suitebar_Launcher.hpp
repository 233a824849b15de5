// The launcher's openers: suite programs started through the prefix or by name, files in the editor, pages in the browser, documents in the viewer, the user's scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Suitebar_Launcher {

inline constexpr int Script_Dialog = 103;


// A command text started as its words (Command_Words::split: the first the program, the others its arguments),
// never through a shell, with the extra arguments after them as they stand (a file name is one argument whatever it
// holds). A blank text starts nothing and gives 0; otherwise the kit's result. A program that cannot be started is
// said in the error box "The program <name> could not be started".
int start_command(std::string_view command, int flags, const std::vector<std::string>& extra = {});

// The command text of a suite program: a console one through the prefix and the quoted suite-folder path, a GUI one
// by its (quoted) name found on the search path; two blanks and the arguments follow.
std::string program_command(std::string_view name, std::optional<std::string_view> args, bool console);
// Starts program_command's text with the caller's process flags; a blank name does nothing (0).
int launch_program(std::string_view name, int flags, std::optional<std::string_view> args = std::nullopt,
                   bool console = false);
// The same program with its arguments given one by one (file names, a job's code), each handed over as it stands.
int launch_program(std::string_view name, int flags, const std::vector<std::string>& args, bool console);

// The external editor's command text for a file (blank: the editor alone).
std::string editor_command(std::string_view file);
// The file in the external editor, or in the built-in editor window when the editor setting is blank (one window at a
// time: a request while it is open changes nothing).
void edit_text_file(std::string_view file);
// The browser on a file or web address; a blank browser setting makes it silent.
void open_in_browser(std::string_view target);
// A document handed to the kit's viewer, quoted on a Mac, after the trace line "WHelpfile: " on standard output.
void open_help_file(std::string_view document);
// A document handed straight to the kit's viewer (the PDF viewer of the settings for a PDF file); one the viewer
// cannot show (a missing one) is said in the error box.
void open_document(std::string_view document);
// Dialog 103: a program or script typed or browsed for, started through the prefix.
void run_script();


// Registers dialog 103 with the kit (the window does it at start; the tests call it themselves).
void register_dialogs();

}  // namespace Suitebar_Launcher
