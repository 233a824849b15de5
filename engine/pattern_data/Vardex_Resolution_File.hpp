// Instrumental resolution file of the patterns (.irf): its reader, the per-pattern store and its report; owner of Resolution_Store.
#pragma once

#include "constants/Vardex_Constants.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Resolution_File {

using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::Text;

// Patterns that can carry a resolution file, and the rows of a resolution table.
inline constexpr int Max_Resolution_Patterns = 80;
inline constexpr int Max_Table_Rows = 400;

// Columns of a resolution table row.
namespace col {
inline constexpr int Position = 1;  // 2theta or energy; d-spacing for time of flight
inline constexpr int Gauss = 2;     // HG; sigma squared for time of flight
inline constexpr int Lorentz = 3;   // HL; gamma for time of flight
inline constexpr int Alpha = 4;
inline constexpr int Beta = 5;
inline constexpr int Shift = 6;
inline constexpr int S_L = 7;
inline constexpr int D_L = 8;
}  // namespace col

// What the file of one pattern gave.
struct Resolution_Entry {
  bool Wave_Given = false, Rpolarz_Given = false, Range_Given = false, Cthm_Given = false, Geometry_Given = false,
       Asym_Given = false, SigGam_Table = false, AlfBet_Table = false, Shift_Table = false;
  // U, V, W, X, Y, Z for each wavelength (type -1: U, V, W, Eta, X and an unused sixth).
  FMat<float, 6, 2> Instrument_UVWXYZ{};
  float Zero_i = 0, Dtt1_i = 0, Dtt2_i = 0, TwoThetaBank = 0, Zerot_i = 0, Dtt1t_i = 0, Dtt2t_i = 0, xcross_i = 0,
        wcross_i = 0;
  float Sig2_i = 0, Sig1_i = 0, Sig0_i = 0, Gamma2_i = 0, Gamma1_i = 0, Gamma0_i = 0;
  float Alpha0_i = 0, Beta0_i = 0, Alpha1_i = 0, Beta1_i = 0, Alpha0t_i = 0, Beta0t_i = 0, Alpha1t_i = 0, Beta1t_i = 0;
  float Tof_Min = 0, Tof_Max = 0;
  int Table_Rows = 0;
  FMat<float, Max_Table_Rows, 8> Table{};  // rows of the columns above
};

struct Resolution_Access;         // this module's write key, defined where it writes

struct Resolution_Variables {
  Text<132> Resolution_Title;  // first line of the file opened last
  bool Resolution_Keep_Open = false;
  int Resolution_Line = 0;  // lines of the open file read so far, for the line a refused value is named by
};

// The entries of the patterns, apart from the texts so that they stay in zero-filled storage. A writer's access marks
// an entry, and the reset at every job clears only the marked ones: a job without resolution files reads none of the
// table's 1 MB.
struct Resolution_Tables {
  Vardex_Run_Data::Marked_Table<Resolution_Entry, FVec<Resolution_Entry, Max_Resolution_Patterns>,
                                FVec<bool, Max_Resolution_Patterns>>
      Entry{};
};

// Written only by this module's files and by the tests' key.
using Resolution_Store =
    vx::rt::Owned_State<Resolution_Variables, Resolution_Access, ::Vardex_Test_Access, Resolution_Tables>;

inline constexpr const Text<132>& Resolution_Title = Resolution_Store::View.Resolution_Title;
inline constexpr const bool& Resolution_Keep_Open = Resolution_Store::View.Resolution_Keep_Open;

// The entry of pattern n (1..80).
inline const Resolution_Entry& Resolution_Of(int n) { return Resolution_Store::Tables_View.Entry(n); }

// Empties the whole store: every job starts from it, so that no earlier job's instrument leaks into this one.
void Reset_Resolution_Variables();
// Empties the entry of pattern n (a pattern without a resolution file).
void Clear_Resolution(int n);
// The entry of pattern `from` copied over that of pattern `to` (a pattern copied or moved in the job).
void Copy_Resolution(int from, int to);

using Vardex_Constants::Resolution_Unit;

// Reads the section of pattern n's resolution file into the store and the pattern's fields (wavelengths,
// range, geometry, job, profile). A file that cannot be opened, or n above 80, sets the front end's error flag
// and message and returns; an input error of the file ends the program through Fatal_Stop. Rows of the line
// tables are echoed on echo_unit when it is not 0.
void Read_Resolution_File(int n, int echo_unit = 0);

// Lists pattern n's resolution on the listing; for a time-of-flight type 5 pattern it zeroes the analytic
// coefficients that a table replaces.
void Write_Resolution_Report(int n);

}  // namespace Vardex_Resolution_File
