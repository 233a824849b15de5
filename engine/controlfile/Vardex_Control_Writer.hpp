// Control-file writer: the job's control file written again at the end of a run, with the refined values and codes; owner of Control_Writer_Store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Run_Data {
struct Control_Atom_Record;
}

namespace Vardex_Control_Writer {

struct Control_Writer_Access;  // this module's write key, defined where it writes

// A written file whose read-back waits for the end of the process (Leave_Read_Back_To_End): its temporary name,
// its target, the job's ".new" file, the lines written and the values they took for refined (the magnitudes' float
// bits, sorted), which the lines read back take too.
struct Pending_Control_File {
  std::string temp, target, new_file;
  std::vector<std::string> lines;
  std::vector<std::uint32_t> refined;
};

struct Control_Writer_Variables {
  // Whether the file written is read back before it replaces its target: on in every run. Tests of the layout of
  // run data that no control file gives (paths the reader of this build stops at) turn it off.
  bool Read_Back_Check = true;
  // Whether the read-back may wait for Finish_Control_File and run in the process itself (the console program's
  // job given on its command line, after which the process ends): off everywhere else.
  bool Read_Back_At_End = false;
  // The file written and not yet read back while Read_Back_At_End holds; empty temp when none.
  Pending_Control_File Pending{};
};

// Kept apart from the variables above so that the tables stay zero-filled storage.
struct Control_Writer_Tables {
  // Current R_Bragg of each phase in each pattern, set by the end of the run before the writer runs; the
  // phase banners of the file show it.
  vx::rt::FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> R_Bragg{};
  // Lower (row 1) and upper (row 2) limits of a, b, c, alpha, beta, gamma of each phase as the control file
  // gave them; the set-up keeps them here when it turns cell limits into limits of the refined quantities.
  vx::rt::FVec<vx::rt::FMat<float, 2, 6>, Vardex_Dimensions::NPHT> Saved_Cell_Limits{};
};

// The sixteen values of an atom of a rigid-body phase as a control file holds them (value k at index k): with DEG 1
// or more the angles the run keeps in radians in degrees (the group angles of a first atom, the internal angles by
// KIND), so that the file reads back as the run stands. A KIND outside 0 to 3 keeps its internal coordinates as held.
std::vector<float> Rigid_Atom_File_Values(const Vardex_Run_Data::Control_Atom_Record& a, bool first);

// The lines that follow an atom's form-factor lines in the file, as the writer writes them: a SASH atom's harmonic
// set, the next of the file (harmonic_sets counts the sets written before it and is advanced), or, when orbitals
// (the crystal-and-magnetic layouts), the atom's orbital object. No lines for any other atom.
std::vector<std::string> Atom_Object_Lines(const Vardex_Run_Data::Control_Atom_Record& a, int& harmonic_sets,
                                           bool orbitals);

// The lines that follow a free atom's code line in the atom block of a rigid-body phase, as the writer writes them:
// the form-factor values of |N_t| 4 and 5, a SASH atom's harmonic set (harmonic_sets as for Atom_Object_Lines), the
// betas of N_t 2 and 5. Without codes every code word is written 0.
std::vector<std::string> Rigid_Free_Atom_Tail_Lines(const Vardex_Run_Data::Control_Atom_Record& a, int& harmonic_sets,
                                                    bool with_codes);

// Written only by this module's files and by the tests' key.
using Control_Writer_Store = 
    vx::rt::Owned_State<Control_Writer_Variables, Control_Writer_Access, ::Vardex_Test_Access, Control_Writer_Tables>;

inline constexpr const vx::rt::FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& R_Bragg =
    Control_Writer_Store::Tables_View.R_Bragg;
inline constexpr const vx::rt::FVec<vx::rt::FMat<float, 2, 6>, Vardex_Dimensions::NPHT>& Saved_Cell_Limits =
    Control_Writer_Store::Tables_View.Saved_Cell_Limits;
inline constexpr const bool& Read_Back_Check = Control_Writer_Store::View.Read_Back_Check;
inline constexpr const bool& Read_Back_At_End = Control_Writer_Store::View.Read_Back_At_End;

// Restores the variables above to their defaults.
void Reset_Control_Writer_Variables();

// Values (codes when asked) of an atom's slots first to last, in order: the atom lines as the file writes them; the
// set-up's listing of modulated atoms prints the same slots, so both take them from here.
std::vector<float> Atom_Slots(const Vardex_Run_Data::Control_Atom_Record& a, int first, int last, bool codes);

// The R_Bragg that the banner of phase ph shows for pattern n, as the end of the run hands it over.
void Set_R_Bragg(int ph, int n, float r_bragg);

// Keeps the limits of a, b, c, alpha, beta, gamma of phase ph as the control file gave them (row 1 lower, row 2
// upper), for the file written at the end.
void Save_Cell_Limits(int ph, const vx::rt::FMat<float, 2, 6>& limits);

// Writes the control file when Pcr is not 0: the job's control file itself when Pcr is 1, the ".new"
// file otherwise. The file is composed beside its target under a temporary name, checked and only then
// renamed over the target, so a failure leaves the target as it was. The check: the file is complete, it is
// read back through the control-file reader (in a copy of the process, the run keeping its own data, or at the
// end of a process that ends with its job: Leave_Read_Back_To_End) and the run data read from it give the same
// lines again, and an existing target can be opened for writing. When the file does not read back or the target
// cannot be written, the lines go to the ".new" file instead and the screen says why. Returns false on failure,
// with Vardex_Front_End::Error_Flag and Error_Message set.
bool Write_Control_File();
// The same with the Pcr to write by (1 the job's file, 2 the ".new" file), which the file itself records: the end
// of a run that made the fit clearly worse writes the ".new" file without touching the run's own Pcr.
bool Write_Control_File(int pcr);

// For a process that ends with its job (the console program's job given on its command line): the file written
// waits under its temporary name, complete, and its read-back is left to Finish_Control_File, which reads it in
// the process itself once nothing needs the run data any more. A copy of a process of the run's size costs more
// than the reading (the copy faults its program in again and copies every page it writes). A second file written
// before that call settles the first in a copy, as without this.
void Leave_Read_Back_To_End(bool on);
// Reads back the file that Leave_Read_Back_To_End left waiting, in this process, and replaces its target or keeps
// it aside in the ".new" file, as Write_Control_File does at once otherwise (same checks, same screen lines).
// The run data are left as the reader gives them from the file: only the end of the process calls it. True when no
// file waits or it replaced its target; false with Vardex_Front_End::Error_Flag and Error_Message set.
bool Finish_Control_File();

// "(a,i1)" .. "(a,i10)": a text followed by a whole number in as many columns as it has digits (a minus sign
// counted); digits, when given, receives the count.
void Sequence_Number_Format(int number, vx::rt::TextRef format, int* digits = nullptr);

// Puts back into lower and upper, the writer's copies of VLIM1 and VLIM2, the limits the control file gave for
// cell parameters of the phases in the refined patterns; the run keeps the limits it refined with.
void Restore_Cell_Parameter_Limits(vx::rt::Vec<float>& lower, vx::rt::Vec<float>& upper);

}  // namespace Vardex_Control_Writer
