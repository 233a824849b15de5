// The pair-distribution input of the plotting program: dialog 184 imports a structure, takes the calculation parameters and writes the .qvl file the pair-distribution program reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_dialogs {

// Dialog 184 "Preparation of a QVL file appropriate for Pairgen".
inline constexpr int Dialog_Pdf_Input = 184;
inline constexpr int Button_Import_Cif = 1452;
inline constexpr int Button_Import_Qvl = 1681;
inline constexpr int Button_Import_Pcr = 1685;
inline constexpr int Button_Import_Shelx = 1686;
inline constexpr int Field_Pdf_Cell = 1709;
inline constexpr int Field_Pdf_Group = 1373;
inline constexpr int Radio_Pdf_Neutrons = 1700;
inline constexpr int Radio_Pdf_Xrays = 1701;
inline constexpr int Button_Pdf_Run = 1708;
inline constexpr int Field_Pdf_Atoms = 1687;
inline constexpr int Field_Pdf_Rmin = 1689;
inline constexpr int Field_Pdf_Rmax = 1691;
inline constexpr int Field_Pdf_Step = 1693;
inline constexpr int Field_Pdf_Qmax = 1695;
inline constexpr int Field_Pdf_Qdamp = 1697;
inline constexpr int Field_Pdf_Qbroad = 1699;
inline constexpr int Field_Pdf_Delta1 = 1703;
inline constexpr int Field_Pdf_Delta2 = 1705;
inline constexpr int Field_Pdf_Output = 1707;
inline constexpr int Button_Pdf_Save = 1706;

// The real fields in the order of Pdf_Input_State::values: Rmin, Rmax, step, Qmax, Qbroad, Qdamp and the linear and
// quadratic sharpening coefficients.
inline constexpr int Pdf_Real_Fields[8] = {Field_Pdf_Rmin,  Field_Pdf_Rmax,   Field_Pdf_Step,   Field_Pdf_Qmax,
                                           Field_Pdf_Qbroad, Field_Pdf_Qdamp, Field_Pdf_Delta1, Field_Pdf_Delta2};
inline constexpr const char* Pdf_Real_Names[8] = {"Rmin", "Rmax", "step", "Qmax", "Qbroad", "Qdamp",
                                                  "Linear correlation sharpening coefficient",
                                                  "Quadratic correlation sharpening coefficient"};

// The most lines the atoms panel may hold.
inline constexpr int Max_Panel_Lines = 400;

// What the dialog keeps from one opening to the next in a program run: the texts and values of the last Save and
// the structure last imported or read at a Save. Only this dialog changes it.
struct Pdf_Input_State {
  std::string cell_text, group_text, atoms_text;
  vx::rt::FVec<float, 8> values{};
  int radiation = 0;  // 1 neutrons, 2 X-rays
  std::string radiation_word;
  std::string output_name;
  std::string import_name;
  ORVL_Cell_Metrics::Cell_Type cell{};
  ORVL_Crystallographic_Symmetry::Space_Group group{};
  ORVL_Atoms::Atom_List atoms{};
};
struct Pdf_Input_Access;  // this dialog's write key, defined in vanex_pdf_input.cpp
using Pdf_Input_Record = vx::rt::Owned_State<Pdf_Input_State, Pdf_Input_Access, ::Vanex_Test_Access>;
inline const Pdf_Input_State& Pdf_Input() { return Pdf_Input_Record::View; }

// Runs dialog 184. file: the output name as typed after a Save, blank after Cancel; run -1 when the file was
// written through "Run Pairgen", else 0. Called by the main window's command 40213, which then runs the program.
void Prepare_Pdf_Input(vx::rt::TextRef file, int& run);

// The three panel texts from the module's structure records, also put into fields 1709, 1373 and 1687: the cell
// in (3f12.5,3f10.4), the H-M symbol, one "Atom" line per atom (with its tensor line when anisotropic), each line
// ending with a carriage return and a line feed.
void Fill_Structure_Panel(std::string& cell_text, std::string& group_text, std::string& atoms_text);

// The module's structure records from the three texts; ierr -1 with message saying why when one is refused (the
// records are then left as they were).
void Read_Structure_Panel(std::string_view cell_text, std::string_view group_text, std::string_view atoms_text,
                          int& ierr, std::string& message);

// The non-blank lines of a text, split at its line feeds (a carriage return before one dropped, the text after the
// last one taken too), each cut to 132 characters; false when the text holds more than Max_Panel_Lines lines.
bool Split_Text_Lines(std::string_view text, std::vector<std::string>& lines, int& count);

// The input file's lines for the module's records and values; the structure block is Write_QVL's, written on unit.
// False with message when the file cannot be made or a record is refused; the file is then not there.
bool Write_Pdf_Input(std::string_view file, bool imported, std::string& message);

}  // namespace vanex_dialogs
