// The plotting program's profile-file reader: the six layouts of refinement, single-crystal, pair-distribution and peak-fitting profile files.
#pragma once

#include <optional>
#include <string_view>

#include "core/vanex_prf_codes.hpp"
#include "core/vanex_profile_store.hpp"
#include "rt/text.hpp"

namespace vanex_prf_reader {

using vanex_profile_store::Diffraction_Pattern;
using vanex_profile_store::Profile_Info;

// Replaces pat and info by what the file holds. failed is false only when a layout was read to its end; otherwise
// message (the caller's length) says why and the records hold what was read before the failing step.
void Read_Prf_File(std::string_view file_name, Diffraction_Pattern& pat, Profile_Info& info, bool& failed,
                   vx::rt::TextRef message);

}  // namespace vanex_prf_reader
