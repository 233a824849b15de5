// What the output, reference and reader keywords store: the address of WEB, the conditions of the WRITE_
// keywords and NIGGLI, the diffractometer references, the structure and report files to read, the X-ray anodes
// to list, SIR and VERSION.
#pragma once

#include <string>
#include <string_view>

#include "keywords/Tabrix_Line_Parser.hpp"

namespace Tabrix_Output_Requests {

// Neutral built-in addresses: the program's own page and the diffraction centre's.
inline constexpr std::string_view Program_Web_Address = "https://tabrix.example.org/";
inline constexpr std::string_view Centre_Web_Address = "https://diffraction-centre.example.org/";

struct Output_Requests {
  std::string web_address;
  bool NREPORT_browse = false;
  std::string CEL_input_name, CIF_input_name, FACES_input_name, INS_input_name, PCR_input_name,
      TIDY_out_input_name, PYMOL_CIF_name;
  bool Q_peaks = false;
};
inline Output_Requests output_requests;

void reset_output_requests();

bool is_output_keyword(std::string_view name);
// False for a keyword that is not read here.
bool take_output_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line);

}  // namespace Tabrix_Output_Requests
