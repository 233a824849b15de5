// The programs the calculator hands work to (browser, editor, word processor, pdflatex), the working folder
// and the names taken from it, and the current structure of the WinGX suite.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Outside_Programs {

// A program setting cut into the program (enclosing quotes removed) and the words after it, its own arguments.
std::vector<std::string> program_words(std::string_view setting);

// Each starts the program its setting names (the program and its own arguments, as tabrix.ini gives them) with
// the text as one argument of its own, never through a shell, and says in one line what it started and how it
// ended; a program that is not set gives the line that says so.
void launch_browser(std::string_view browser, std::string_view text);
void launch_editor(bool defined, std::string_view editor, std::string_view file);  // the file of EDIT
// pdflatex in batch mode without shell escapes; the PDF viewer of the desktop (xdg-open). Both give the program's
// exit status, -1 when it is not set or could not be started. The convertor is the one the settings name, else
// the platform's default.
int laucnh_pdflatex(std::string_view named, std::string_view ltx_file);
// The platform's LaTeX-to-PDF convertor: pdflatex found on PATH, as its full name; empty when there is none.
std::string default_pdflatex();
int launch_pdf_viewer(std::string_view pdf_file);
void launch_WORD(std::string_view setting, std::string_view file_name);  // nothing while it is not set

// The working folder, "?" when it cannot be found.
std::string get_current_folder();
// The part of the last folder name before its first "_", "job" when there is none.
std::string get_sample_ID_from_folder(std::string_view folder);
// The third and fourth names from the end of a path of at least five parts; "?" otherwise.
void get_folder_names(std::string_view path, std::string& first, std::string& second);
// StructureName and StructureDirectory of WinGX's wingx.ini in $WINGXDIR; "?" when not found.
void read_WinGX_ini(std::string& name, std::string& folder);

}  // namespace Tabrix_Outside_Programs
