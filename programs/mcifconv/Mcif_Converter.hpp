// The magnetic CIF converter: each magnetic CIF of the command line or of a list read and written as a control-file template.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Mcif_Converter {

inline constexpr int Max_Files = 600;    // entries of a list that are treated
inline constexpr int Name_Length = 132;  // characters of a name that are kept

// The names of one conversion.
struct File_Names {
  std::string Mcif;     // the magnetic CIF read
  std::string Stem;     // the structure name, the control file's stem
  std::string Control;  // the control file written
};

// A name with ".mcif" is read as it is, its stem the part before it; so is a name with another extension, its stem
// the part before its last "."; a name without an extension gets ".mcif" appended.
File_Names Names_Of(std::string_view current);

// The program: the command line, the list, the conversions, the totals and the finish prompt. Returns the exit status.
int Mcifconv_Main();

}  // namespace Mcif_Converter
