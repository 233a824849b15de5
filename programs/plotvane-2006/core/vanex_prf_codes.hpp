// The profile files' packed reflection codes, their systematic shift of the angles and the column count of a line, below the reader and its layouts.
#pragma once

#include <optional>
#include <string_view>

namespace vanex_prf_reader {

// The largest number of phases and of excluded regions a profile file may hold.
inline constexpr int Max_Prf_Phases = 16;

// The packed phase, wavelength index and h, k, l of one reflection; phases 9 to 16 are kept as negative codes.
int Reflection_Code(int phase, int wavelength, int h, int k, int l);
void Decode_Reflection_Code(int code, int& phase, int& wavelength, int& h, int& k, int& l);

// zero + c cos(x/2) + s sin(x/2), angles in degrees; with zero_only given (its value is not looked at) zero alone.
float Systematic_Shift(float x, float zero, float c, float s);
float Systematic_Shift_Or_Zero(float x, float zero, float c, float s, std::optional<bool> zero_only = std::nullopt);

// Items of a blank-separated text less one: the places, after its first character, where a non-blank follows a blank
// once the text is left-adjusted.
int Count_Columns(std::string_view text);

}  // namespace vanex_prf_reader
