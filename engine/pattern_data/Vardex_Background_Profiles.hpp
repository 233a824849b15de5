// Additional background profiles of the patterns (More 2 or 3): the files read and the values kept for the job;
// owner of Background_Profiles_Store.
#pragma once

#include "constants/Vardex_Constants.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Background_Profiles {

struct Background_Profiles_Access;  // this module's write key, defined where it writes

struct Background_Profiles_Variables {
  // Value at point i of profile k of pattern p, allocated on the first pattern that has profiles in a job.
  vx::rt::Arr3<float> Profiles;
  // The files of the pattern read last, in profile order.
  vx::rt::FVec<vx::rt::Text<512>, Vardex_Run_Data::N_BACK_FILES> File_Name{};
};

// Written only by this module's files and by the tests' key.
using Background_Profiles_Store =
    vx::rt::Owned_State<Background_Profiles_Variables, Background_Profiles_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<vx::rt::Text<512>, Vardex_Run_Data::N_BACK_FILES>& File_Name =
    Background_Profiles_Store::View.File_Name;

using Vardex_Constants::Background_Profile_Unit;

// Releases the profiles: every job reads its own.
void Reset_Background_Profiles();

// Reads the N_Back_Profiles files of pattern p (the k-th named by its file code with ".bac", or the data file's
// name, "_", k and ".bac" when the code is blank): after six header lines one abscissa and value per point when
// the pattern's Ins is 10 (a point past the end of the file stays 0, told on the screen), else after a title the
// values of the points as one list. A file that cannot be opened or ends before its values stops the run, naming
// it; a field that does not read, an abscissa that is no finite number or a value no count can be stops it in one
// line naming the file, the line and the value.
void Read_Background_Profiles(int p);

// The profiles of pattern `from` copied over those of pattern `to` (a pattern copied or moved in the job), the
// table growing to hold pattern `to`; nothing when no profile has been read.
void Copy_Profiles(int from, int to);

// Value at point i of profile k of pattern p; 0 outside what was read.
float Profile_At(int i, int k, int p);

// The sum over the profiles of pattern p of coefficient (slots 291 on) times profile at point i.
float Profile_Sum(int i, int p);

// A background read from a file (Nba 1) or Fourier-filtered (Nba -2) is not evaluated again in the cycles: its
// profiles stay out of the stored background and are added to it point by point with their current coefficients.
bool Profiles_Added_At_Points(const Vardex_Run_Data::Pattern_Record& p);

}  // namespace Vardex_Background_Profiles
