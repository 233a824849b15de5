// Control-file reader: the form-factor parameter lines of an atom and the lines of its harmonic (SASH) object.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Control_Reader::detail {

namespace {
constexpr int Max_Terms = 12;
constexpr int Values_Per_Line = 7;
}  // namespace

bool Read_Form_Factor_Lines(RD::Control_Atom_Record& a, int pairs) {
  for (int j = 0; j < pairs; ++j) {
    const int first = RD::atom::Form_First + Values_Per_Line * j;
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

int Orbital_Form_Factor_Pairs(std::string_view typ) {
  if (typ == "MULT") return 5;
  if (typ == "HXAP") return 3;
  return 2;
}

bool Is_Orbital_Keyword(std::string_view typ) {
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

bool Read_Orbital_Lines(RD::Control_Atom_Record& a) {
  int& count = RD::Run.N_Orbital;
  if (count >= RD::N_OBJECTS) {
    set_error(100, {std::string(" Too many orbital objects! maximum: ").append(i0(RD::N_OBJECTS)).append(" ")});
    return false;
  }
  ++count;
  a.Spc = count;
  RD::Orbital_Object& o = RD::Orbitals(count);
  o = RD::Orbital_Object{};
  std::array<int, 6> n{};
  if (!read_data_line("iiiiii", n)) return false;
  for (int k = 0; k < 6; ++k) o.Ints(k + 1) = n[static_cast<size_t>(k)];
  // The frame is an angle about an axis or, failing that, two integers and the labels of four atoms.
  Line line;
  float angle = 0.0f;
  std::array<float, 3> axis{};
  if (read_data_line_kept(line, "ffff", angle, axis)) {
    o.Angle = angle;
    for (int k = 0; k < 3; ++k) o.Axis(k + 1) = axis[static_cast<size_t>(k)];
  } else {
    // An end of file or a line the reader cannot take at all ends the block; only a decoding failure is retried.
    if (TT::Input_Error_Code == -1 || line.trimmed().empty()) return false;
    TT::Input_Error_Code = 0;
    // The same line decoded again is no new line of the file: the counter keeps pointing at it.
    const int at = TT::Input_Line_Number;
    Format fmt;
    TT::Read_Next_Data_Line(0, line, "ii6666", fmt, std::nullopt);
    TT::Input_Line_Number = at;
    if (TT::Input_Error_Code != 0) return false;
    o.Frame_Flag = -1;
    o.Frame_Line = vx::rt::trim(line.view()).substr(0, 80);
  }
  if (std::fabs(o.Axis(1)) + std::fabs(o.Axis(2)) + std::fabs(o.Axis(3)) <= 1.0e-7f) {
    o.Axis(1) = 0.0f;
    o.Axis(2) = 0.0f;
    o.Axis(3) = 1.0f;
  }
  return true;
}

}  // namespace Vardex_Control_Reader::detail
