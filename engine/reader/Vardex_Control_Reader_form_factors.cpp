// Control-file reader: the form-factor parameter lines of an atom and the lines of its harmonic (SASH) object.
#include <array>
#include <cmath>
#include <string>

#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Control_Reader::detail {

namespace {
constexpr int Max_Terms = 12;
constexpr int Values_Per_Line = 7;
}  // namespace

bool Read_Form_Factor_Lines(RD::Control_Atom_Record& a) {
  for (int first : {RD::atom::Form_First, RD::atom::Form_First + Values_Per_Line}) {
    auto& v = a.Val;
    auto& c = a.Code;
    if (!read_data_line("fffffff", v(first), v(first + 1), v(first + 2), v(first + 3), v(first + 4), v(first + 5),
                        v(first + 6)))
      return false;
    if (!read_data_line("fffffff", c(first), c(first + 1), c(first + 2), c(first + 3), c(first + 4), c(first + 5),
                        c(first + 6)))
      return false;
  }
  return true;
}

bool Read_Sash_Lines(RD::Control_Atom_Record& a) {
  int& count = RD::Run.N_SASH;
  // The objects are numbered across the phases of the job; one past the list is refused before anything of it
  // is stored.
  if (count >= RD::N_OBJECTS) {
    set_error(100, {std::string(" Too many SASH objects! maximum: ").append(i0(RD::N_OBJECTS)).append(" ")});
    return false;
  }
  ++count;
  a.Spc = count;
  RD::SASH_Object& s = RD::SASH(count);
  vx::rt::Text<4> type;
  int n = 0;
  std::array<float, 9> m{};
  if (!read_data_line("4ifffffffff", type, n, m)) return false;
  float sum = 0.0f;
  for (const float x : m) sum += std::fabs(x);
  for (int k = 0; k < 9; ++k) s.Matrix(k % 3 + 1, k / 3 + 1) = m[static_cast<size_t>(k)];
  // A frame of zeros (or nearly so) means the crystal's own axes.
  if (static_cast<int>(std::min(sum, 1.0e6f)) == 0)
    for (int i = 1; i <= 3; ++i) s.Matrix(i, i) = 1.0f;
  s.Terms = decltype(s.Terms){};
  s.Type = vx::rt::lower(type.view());
  s.N_Terms = n;
  const bool ylmp = s.Type.trimmed() == "ylmp", klj = s.Type.trimmed() == "klj";
  if (!ylmp && !klj) {
    set_error(100, {" Error in the type of SASH! allowed types: ylmp or klj ! "});
    return false;
  }
  if (n > Max_Terms) {
    set_error(100, {std::string(" Too many terms in a SASH object! maximum: ").append(i0(Max_Terms)).append(" ")});
    return false;
  }
  std::array<int, 36> t{};
  if (!read_data_line(std::string(36, 'i'), t)) return false;
  const int per = ylmp ? 3 : 2;
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= per; ++i) s.Terms(i, k) = t[static_cast<size_t>(per * (k - 1) + i - 1)];
  return true;
}

}  // namespace Vardex_Control_Reader::detail
