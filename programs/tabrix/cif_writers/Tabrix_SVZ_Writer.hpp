// The current structure as a scene file (.SVZ) of the 3-D structure viewer, with the bond rules of its elements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_SVZ_Writer {

struct Bond_Rule {
  std::string first, second, max_distance;  // symbols in capitals; the distance as the viewer is given it
  bool hydrogen = false;
};
// The rules in the order they are written, each written only when both of its elements occur.
const std::vector<Bond_Rule>& bond_rules();
// "CONN ", the two symbols and the distance range: 22 characters, 21 for the tin rules.
std::string rule_text(const Bond_Rule& rule);

// The scene file's name: the input up to its first ".", "_", the kind and ".SVZ"; "tabrix.SVZ" without a ".".
std::string svz_file_name(std::string_view input_name, std::string_view input_type);
// The file's lines for the current structure and options.
std::vector<std::string> svz_file_lines();
// Refuses without a space group or atoms; writes the file whole, reports it and, with RUN, shows it in the
// viewer (started with the file as its one argument) and waits for it.
void create_svz_file(std::string_view input_name, std::string_view input_type);
// CREATE_SVZ at the prompt: from the CIF read, else the SHELX file, else the control file, else no name.
void run_create_svz();

}  // namespace Tabrix_SVZ_Writer
