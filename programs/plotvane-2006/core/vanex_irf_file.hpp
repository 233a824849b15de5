// The plotting program's reader of instrumental resolution files (.irf), whose values the fitting dialogs start from.
#pragma once

#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_irf_file {

inline constexpr int Max_Three_Lines = 60;
inline constexpr int Max_Six_Lines = 2;

// The values of the last file read, as read: nothing is converted; only the reader below changes them. Each flag is
// 1 when its line was read whole.
struct IRF_Record {
  int jobt_flag = 0, prof_flag = 0, geom_flag = 0, thrg_flag = 0, six_flag = 0, wave_flag = 0, cthm_flag = 0,
      rkk_flag = 0, asym_flag = 0, tofrg_flag = 0, sigma_flag = 0, d2tot_flag = 0, alfbe_flag = 0, alfbt_flag = 0,
      twoth_flag = 0, d2tof_flag = 0, gamma_flag = 0;
  vx::rt::Text<150> title{};
  int ireso = 0;  // the number after "ireso" in the title
  int job = 0;    // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
  int profile = 0;
  int geometry = 0;  // 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
  int single = 0;    // the last line of one number
  int n_six = 0;
  float geometry_value = 0.0f;
  float cthm = 0.0f;
  float rkk = 0.0f;
  float twoth = 0.0f;
  vx::rt::FVec<float, 2> asym{};
  vx::rt::FVec<float, 2> d2tof{};
  vx::rt::FVec<float, 3> prof{};
  vx::rt::FVec<float, 3> range{};
  vx::rt::FVec<float, 3> wave{};
  vx::rt::FVec<float, 3> sigma{};
  vx::rt::FVec<float, 3> gamma{};
  vx::rt::FVec<float, 4> d2tot{};
  vx::rt::FVec<float, 4> alfbe{};
  vx::rt::FVec<float, 4> alfbt{};
  vx::rt::FMat<float, Max_Six_Lines, 6> six{};
  vx::rt::FMat<float, Max_Three_Lines, 3> three{};
};

struct IRF_Access;  // this module's write key, defined in vanex_irf_file.cpp
using IRF_File_Record = vx::rt::Owned_State<IRF_Record, IRF_Access, ::Vanex_Test_Access>;
inline const IRF_Record& IRF() { return IRF_File_Record::View; }

// Reads the file (".irf" appended to a name without "."); err 1 when it cannot be opened or holds no first line,
// the reason in message and the record at its defaults; 0 and message empty otherwise.
void Read_IRF_File(std::string_view name, int& err, std::string& message);

}  // namespace vanex_irf_file
