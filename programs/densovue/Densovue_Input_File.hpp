// The viewer's instruction file: the instructions written in the viewer's fixed layout, and any instruction file read back into them.
#pragma once

#include <string>
#include <vector>

#include "Densovue_Window_Session.hpp"

namespace Densovue_Input_File {

inline constexpr int Atom_Capacity = 800;
// Longer lines are read up to this length, so that a long file name is not cut.
inline constexpr std::size_t Line_Length = 256;

inline constexpr const char* Open_Failed = "Cannot open the input file";
inline constexpr const char* Read_Failed = "Reading instructions on Input File";

// The lines of the file for the current instructions and file names, each without its newline.
std::vector<std::string> fourier_input_lines(Densovue_Window::Session& session);

// Asks for the file's name (and for the reflection file's when none is set) and writes the file.
void write_fourier_input(Densovue_Window::Session& session);

// Reads the instruction file open on unit from its start into the instructions and the file names; the unit stays
// open.
void read_fourier_input(Densovue_Window::Session& session, int unit);

}  // namespace Densovue_Input_File
