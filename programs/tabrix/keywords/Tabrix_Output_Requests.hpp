// What the output, reference and reader keywords store: the address of WEB, the conditions of the WRITE_
// keywords and NIGGLI, the diffractometer references, the structure and report files to read, the X-ray anodes
// to list, SIR and VERSION.
#pragma once

#include <string>
#include <string_view>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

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

struct Output_Requests_Access;  // this module's write key, defined where it writes
struct Output_Requests_Variables {
  Output_Requests output_requests{};
};
// Written only by this module's files and by the tests' key.
using Output_Requests_Store = vx::rt::Owned_State<
    Output_Requests_Variables, Output_Requests_Access, ::Tabrix_Test_Access>;
inline constexpr const Output_Requests& output_requests = Output_Requests_Store::View.output_requests;

void reset_output_requests();
// The structure file that READ_CIF, READ_INS or READ_PCR (the request named) is to read again, as the structure
// inputs of the command line ask for it.
void set_input_file_name(std::string_view request, std::string_view name);

bool is_output_keyword(std::string_view name);
// False for a keyword that is not read here.
bool take_output_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line);

}  // namespace Tabrix_Output_Requests
