// Refinement codes: code words turned into parameter numbers and multipliers and back, fixed-structure marks, and the code rewriting of the phase commands.
#pragma once

#include <string_view>

namespace Vardex_Refinement_Codes {

// Decodes every code table of the run into numbers and multipliers, collects the start values in VALX,
// applies the pattern refine flags and phase exclusions and, with Aut, numbers the codes itself.
// A failure leaves ORVL_Text_Tools::Input_Error_Code at 100 with two error lines.
void Assign_Parameter_Numbers();
// Turns the decoded tables back into code words; does nothing unless the tables are decoded.
void Rebuild_Code_Words();
// Marks every phase whose structure carries no parameter number.
void Mark_Fixed_Structure_Phases();

// Decoding of the five groups without the run-level steps of Assign_Parameter_Numbers; largest gets the
// largest number found.
void Decode_All_Codes(int& largest);
// Largest number part of all code words of the run; changes nothing.
void Largest_Code_Number(int& largest);
// Decodes the atoms of one phase (rows offset+1 .. offset+nat); largest is the running largest number.
void Decode_Phase_Atom_Codes(int phase, int nat, int offset, int& largest, bool excluded);
// Gives numbers to the entries that carry a multiplier but no number, then closes the gaps in 1..largest.
void Number_Codes_Automatically(int largest);

// The run's code rewriting after the control file is read: opposite propagation vectors, DLIM items of
// the phase names and, with automatic numbering, the phase commands and the constraints of cells and sites.
void Apply_Symmetry_Constraints();

}  // namespace Vardex_Refinement_Codes
