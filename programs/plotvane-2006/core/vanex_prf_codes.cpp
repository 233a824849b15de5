#include "core/vanex_prf_codes.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "math/orvl_math_general.hpp"
#include "rt/text.hpp"

namespace vanex_prf_reader {

int Reflection_Code(int phase, int wavelength, int h, int k, int l) {
  // The three low bytes and the wavelength are packed unsigned; phases 9 to 16 negate the whole code, as the
  // classic layout stores them, so that decoding gives back the same phase and indices.
  // Indices far outside a byte (from a damaged file) wrap as the 32-bit packing does, without overflowing.
  auto byte = [](long long v) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v + 128)); };
  const std::uint32_t low = (static_cast<std::uint32_t>(wavelength) << 24) + (byte(h) << 16) + (byte(k) << 8) + byte(l);
  const int p = phase <= 8 ? phase : phase - 8;
  std::uint32_t m = (static_cast<std::uint32_t>(p) << 27) + low;
  if (phase > 8) m = 0u - m;
  return static_cast<int>(m);
}

void Decode_Reflection_Code(int code, int& phase, int& wavelength, int& h, int& k, int& l) {
  const long long m = std::llabs(static_cast<long long>(code));
  l = static_cast<int>(m % 256) - 128;
  k = static_cast<int>(m / 256 % 256) - 128;
  h = static_cast<int>(m / 65536 % 256) - 128;
  wavelength = static_cast<int>(m / 16777216 % 8);
  const int q = code / 134217728;
  phase = q >= 0 ? q : 8 - q;
}

float Systematic_Shift(float x, float zero, float c, float s) {
  // Most files carry no angular shift terms: the products 0 cos and 0 sin are then signed zeros that leave any zero
  // offset but -0 as it is, so the two trigonometric calls per point are skipped with the same bits as the result.
  if (c == 0.0f && s == 0.0f && std::isfinite(x) && !(zero == 0.0f && std::signbit(zero))) return zero;
  const float half = x / 2.0f;
  return zero + c * orvl_math_general::cosd_sp(half) + s * orvl_math_general::sind_sp(half);
}

float Systematic_Shift_Or_Zero(float x, float zero, float c, float s, std::optional<bool> zero_only) {
  if (zero_only) return zero;
  return Systematic_Shift(x, zero, c, s);
}

int Count_Columns(std::string_view text) {
  const std::string t = vx::rt::adjustl(text);
  const int n = vx::rt::len_trim(t);
  int count = 0;
  for (int i = 2; i <= n; ++i)
    if (t[static_cast<std::size_t>(i - 1)] != ' ' && t[static_cast<std::size_t>(i - 2)] == ' ') ++count;
  return count;
}

}  // namespace vanex_prf_reader
