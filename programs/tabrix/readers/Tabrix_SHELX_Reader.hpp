// The SHELX instruction and result file reader: a .ins or .res file made the calculator's current structure, its
// SHELX items kept in the SHELX record, and the SFAC position of an element symbol for the SHELX writers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_SHELX_Reader {

// The operators of the last SHELX file read: its SYMM texts, then "-X,-Y,-Z" when it is centrosymmetric, then the
// centring translations; each with its x, y and z parts.
struct SHELX_Operators {
  std::vector<std::string> text;
  std::vector<std::array<std::string, 3>> xyz;
};

struct SHELX_Reader_Access;  // this module's write key, defined where it writes
struct SHELX_Reader_Variables {
  SHELX_Operators shelx_operators{};
  // The atoms of a read in mode "NO_OUT", kept for the SHELXL job builder with labels made unique; the other modes
  // leave it empty.
  ORVL_Atoms::Atom_List current_atom_list{};
  // Z of the ZERR line of the last SHELX file read (1 when the line gives 0 or is missing).
  int zerr_z = 1;
};
// Written only by this module's files and by the tests' key.
using SHELX_Reader_Store = vx::rt::Owned_State<SHELX_Reader_Variables, SHELX_Reader_Access, ::Tabrix_Test_Access>;
inline constexpr const SHELX_Operators& shelx_operators = SHELX_Reader_Store::View.shelx_operators;
inline constexpr const ORVL_Atoms::Atom_List& current_atom_list = SHELX_Reader_Store::View.current_atom_list;
inline constexpr const int& zerr_z = SHELX_Reader_Store::View.zerr_z;


// Reads the file in the mode "ALL" (everything, with its listing), "CELL" (the cell items only) or "NO_OUT"
// (everything, nothing listed, the atom list kept with unique labels). A file without a usable CELL line, or
// whose atoms cannot be read, changes nothing and is said in one line; false then. A file of no lines stops the
// program. kind is what the structure-file record notes ("INS" at the prompt, the extension on the command line).
bool read_INS_input_file(std::string_view file_name, std::string_view mode, std::string_view kind = "INS");

// The position (from 1) of the symbol among the SFAC symbols and species of the last file; index keeps its value
// when the symbol is not there. Element symbols are compared without regard to case ("CL" is Cl).
void get_SFAC_index(std::string_view symbol, int& index);

// Labels made unique within SHELX's four characters: each later copy of a label gets a counter after it (C1, C1,
// C1 give C10, C11, C12), its last characters giving way to the counter when the label is already four long, and
// a label that another atom holds already is passed over.
void make_unique_SHELX_labels(std::vector<std::string>& labels);

}  // namespace Tabrix_SHELX_Reader
