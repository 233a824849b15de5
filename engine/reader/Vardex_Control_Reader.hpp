// Control-file reader: reads the job's .pcr file from unit 1 into the run data, with its checks and error lines; owner of Control_Reader_Store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Control_Reader {

// The control file is open on this unit when the reader is called.
using Vardex_Constants::PCR_Unit;
// Echo of every line read, when the title asks for it.
inline constexpr int Echo_File_Unit = 111;

struct Control_Reader_Access;  // this module's write key, defined where it writes

struct Control_Reader_Variables {
  // Echo unit in use for the job: 0 (off) or Echo_File_Unit.
  int Echo_Unit = 0;
  // Whether a title asking for it opens the echo file; off while the writer reads its own file back, so that the
  // echo of the job's file stays as the job's read made it.
  bool Echo_Allowed = true;
  // Lines consumed by the reader's own whole-line reads; the line reader numbers its messages from it.
  int Line_Counter = 1;
};

// Written only by this module's files and by the tests' key.
using Control_Reader_Store = vx::rt::Owned_State<Control_Reader_Variables, Control_Reader_Access, ::Vardex_Test_Access>;

inline constexpr const int& Echo_Unit = Control_Reader_Store::View.Echo_Unit;
inline constexpr const bool& Echo_Allowed = Control_Reader_Store::View.Echo_Allowed;
inline constexpr const int& Line_Counter = Control_Reader_Store::View.Line_Counter;

// Restores the variables above to their defaults.
void Reset_Control_Reader_Variables();

// Keeps the echo file closed for the reads that follow (a read-back of the writer's own file).
void Forbid_Echo();

// Reads the control file; on return ORVL_Text_Tools::Input_Error_Code is 0 or names the failure, with
// Input_Error_Lines saying why. A path of the file that this build does not carry stops the run.
void Read_Control_File(std::optional<int> plot_request = std::nullopt);

// The rest of the file after the data part: the "Pattern to plot" request and the plot settings
// that follow from the run; closes the echo file.
void Read_Plot_Request();

// The VARY and then the FIX line of a pattern, when present; an end of file on the way is an error.
void Read_Vary_Fix_Lines(int pattern);

// The block a Laue pattern (Uni 10) has in place of its wavelength line: counts and models, its intensity files, its
// VARY/FIX lines, the spectrum, absorption and efficiency lines, then the VARY/FIX keywords of those groups.
void Read_Laue_Block(int pattern);
// The intensity files of a Laue pattern in the order its block lists them (none for any other pattern).
const std::vector<std::string>& Laue_File_Names(int pattern);

// The refined-parameter line and the pattern blocks, then the phases; failures leave the error state.
void Read_Pattern_Blocks();

// The phases in order (header, atoms, per-pattern lines, restraints), then the lines after them;
// returns at once when a reader leaves the error state set.
void Read_Phases();

// Readers of one phase; the header hands back the phase's number of atoms.
void Read_Phase_Header(int phase, int& Nat);
void Read_Phase_Atoms(int phase);
void Read_Phase_Pattern_Lines(int phase);
// Whether a phase's lines in a pattern hold the Lorentzian strain coefficient: for a strain model, or the general
// and cell-spread strain forms (Str 1, 3), with a profile of 7 or above; the writer lays the file out by the same rule.
inline bool Lorentzian_Strain_Line(int str, int strain_model, int npr) {
  return (strain_model != 0 || str == 1 || str == 3) && npr >= 7;
}
// The special-reflection lines of a phase for one pattern, the last lines of its group.
void Read_Special_Reflections(int phase, int pattern);
void Read_Restraint_Lines(int phase);
// The phase's operator table from its space group (symbol form); nmagm is the size of the
// per-operator matrix sets.
void Read_Symmetry_Operator_Block(int phase, std::string_view symbol, int nmagm);

// Splits a data-file text into name and extension at the first dot of the file name proper; the
// extension keeps its dot. Returns false when the text has no such dot.
bool Split_File_Name(std::string_view text, vx::rt::Text<512>& name, vx::rt::Text<6>& extension);

// Roles of atom labels in rigid-body phases: a label without any digit 1 to 9 names a free atom; one whose
// number after a one- or two-character element part is 1 opens a group.
bool Label_Has_No_Digit(std::string_view label);
bool Label_Index_Is_One(std::string_view label);
// The group angles of a rigid-body phase read in degrees (DEG 1 or more) turned into the radians the groups are
// built from: theta, phi and chi of a group's first atom, and the internal angles its KIND holds (0 and 3 the
// second and third coordinates, 2 the second). The set-up makes it once per job; the read-back of a rewritten
// file makes it to compare the same run data.
void Rigid_Body_Angles_To_Radians(int phase);

}  // namespace Vardex_Control_Reader
