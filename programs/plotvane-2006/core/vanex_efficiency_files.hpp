// The plotting program's efficiency files: their records and reading, the correction of every loaded profile by one, and the shifts, multipliers and saved totals of the dialog that shifts and multiplies profiles.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vanex_efficiency {

using vanex_profile_store::Diffraction_Pattern;

inline constexpr std::string_view Saved_File = "plotvane-2006.eff";
inline constexpr std::string_view Unable_To_Write = "Unable to write the file plotvane-2006.eff";

// One record of an efficiency file: the index in five columns, the shift and the efficiency in fourteen, 5 decimals.
std::string Efficiency_Record(int index, float shift, float efficiency);

// Reads at most n records of the efficiency file path into shift(1..n) and eff(1..n), a later record for an index
// replacing an earlier one; a record whose index lies outside 1..n is passed over, the first record that cannot be
// read ends the reading. False when the file cannot be opened for reading (tables untouched).
bool Read_Efficiency_File(std::string_view path, int n, vx::rt::Vec<float>& shift, vx::rt::Vec<float>& eff);

// The points of the efficiency table, the most of any of the profiles; false with status -1 and msg when there are
// profiles but none has a point, so that no file is asked for.
bool Efficiency_Points(std::span<const Diffraction_Pattern> profiles, int& n, int& status, vx::rt::Text<500>& msg);

// The file path applied to every point i of every one of the profiles: x + shift(i), y / eff(i), an efficiency
// below 1.0e-4 taken as 1.0. status -1 with msg when an error stopped it, else left as it was.
void Correct_By_Efficiency_File(std::span<Diffraction_Pattern> profiles, std::string_view path, int& status,
                                vx::rt::Text<500>& msg);

// A profile shifted by s and multiplied by m (its variances by m squared, its y limits by m), the running totals of
// its position in the store kept.
void Shift_Multiply_Profile(Diffraction_Pattern& profile, int position, float s, float m);

// The multipliers that bring the maxima of the profiles to v, multiplier[k] for profiles[k]; a profile whose maximum
// gives no finite multiplier has none, and message names all such profiles (empty when there is none).
struct Normalized {
  std::vector<std::optional<float>> multiplier;
  std::string message;
};
Normalized Normalizing_Multipliers(std::span<const Diffraction_Pattern> profiles,
                                   std::span<const vanex_profile_store::Profile_Info> infos, float v);

// The running totals of positions 1..n written to "plotvane-2006.eff" in the working folder, a total multiplier of 0
// written as the efficiency 0.0; false when the file could not be written whole (the old file then stays).
bool Save_Shift_Totals(int n);

}  // namespace vanex_efficiency
