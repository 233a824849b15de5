// The plot window's hard copies: the view printed or written as a PostScript or SVG picture, and the section's
// values written as a text file.
#pragma once

#include <string>
#include <string_view>

#include "Densovue_Window_Session.hpp"

namespace Densovue_Export {

inline constexpr std::string_view File_Title = "Graphics File";

// The name proposed for an extension ("ps", "svg", "asc"): the job's code, or "densovue", with it.
std::string proposed_name(Densovue_Window::Session& session, std::string_view extension);
// The chosen name with the extension forced on the file name alone: what follows its last "." replaced, or the
// extension appended when the name has none; a "." of a folder is left alone.
std::string with_extension(std::string_view name, std::string_view extension);

// Commands 40040 to 40043.
void print_view(Densovue_Window::Session& session);
void export_metafile(Densovue_Window::Session& session);
void export_postscript(Densovue_Window::Session& session);
void export_section_ascii(Densovue_Window::Session& session);

}  // namespace Densovue_Export
