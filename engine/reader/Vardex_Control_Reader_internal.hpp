// Control-file reader, shared by its sources: raw and data-line reads of unit 1, error lines, gates.
#pragma once

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

// The module's write key, for its sources.
struct Vardex_Control_Reader::Control_Reader_Access {
  static constexpr Control_Reader_Variables& Values = Control_Reader_Store::Values;
};

namespace Vardex_Control_Reader::detail {

namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Input_Writes;

// Whether an operator of rotation index and translation tr repeats one of the first count operators of the
// phase, shifted by one of the centring vectors 2 to n (cv(i, c)), each translation taken modulo 1 once.
template <class Centring, class Translation>
bool Repeats_Operator(const Vardex_Run_Data::Phase_Record& phase, int count, int index, int n, const Centring& cv,
                      const Translation& tr) {
  const auto reduced = [](float x) { return x >= 1.0f ? x - 1.0f : x; };
  for (int e = count; e >= 1; --e) {
    const Vardex_Run_Data::Operator_Record& entry = phase.Op(e);
    if (entry.Rot != index) continue;
    for (int c = 2; c <= n; ++c) {
      float s = 0.0f;
      for (int i = 1; i <= 3; ++i) s += std::fabs(reduced(entry.Tr(i) + cv(i, c)) - tr(i));
      if (s < 1.0e-4f) return true;
    }
  }
  return false;
}
namespace D = Vardex_Dimensions::Input_Writes;
namespace TT = ORVL_Text_Tools;

using Line = vx::rt::Text<512>;
using Format = vx::rt::Text<512>;

// Replaces the error state by the code and up to five lines.
inline void set_error(int code, std::initializer_list<std::string> lines) {
  TT::Input_Error_Code = code;
  TT::Input_Error_Lines.count = 0;
  for (int i = 1; i <= 5; ++i) TT::Input_Error_Lines.lines(i) = "";
  for (const std::string& l : lines) {
    if (TT::Input_Error_Lines.count == 5) break;
    TT::Input_Error_Lines.lines(++TT::Input_Error_Lines.count) = l;
  }
}

// An end of file inside a block is reported as the line reader reports it, never read as zeros.
inline void set_end_of_file() {
  set_error(-1, {" => Non FATAL End of file !,  logical unit: " + vx::rt::sformat("(i4)", PCR_Unit)});
}

inline bool failed() { return ORVL_Text_Tools::Input_Error_Code != 0; }

inline void echo(std::string_view record) {
  if (Echo_Unit > 0) vx::rt::write_line(Echo_Unit, vx::rt::trim(record));
}

// One raw record of the control file; false at the end of the file or on a read failure. The
// caller counts and echoes it.
inline bool read_raw(std::string& record) {
  record.clear();
  vx::rt::IoStatus st = vx::rt::read_line(PCR_Unit, record);
  return st.ok();
}

// Steps unit 1 back one record; the caller takes the line off the counter.
inline void push_back_line() { vx::rt::backspace(PCR_Unit); }

// Raw lines up to the first whose text, leading blanks removed, does not begin with one of the comment marks; each
// is counted on `counted` and echoed. False when the file ends first.
inline bool read_raw_skipping_comments(std::string& text, int& counted, std::string_view marks = "!") {
  std::string record;
  for (;;) {
    if (!read_raw(record)) return false;
    ++counted;
    echo(record);
    text = vx::rt::adjustl(record);
    if (text.empty() || marks.find(text[0]) == std::string_view::npos) return true;
  }
}

// The last column of item `item` (1-based) of a format the line reader built, "(i4,f9.0,tr1,a3)": each
// descriptor spans its width, and i, f and a descriptors take one item each; 0 when the item is not there.
inline int item_last_column(std::string_view fmt, int item) {
  int column = 0, items = 0;
  std::size_t at = 1;
  while (at < fmt.size()) {
    std::size_t end = fmt.find_first_of(",)", at);
    if (end == std::string_view::npos) end = fmt.size();
    const std::string_view d = fmt.substr(at, end - at);
    const std::size_t digits = d.find_first_of("0123456789");
    if (digits != std::string_view::npos) {
      int width = 0;
      for (std::size_t k = digits; k < d.size() && d[k] >= '0' && d[k] <= '9'; ++k) width = 10 * width + (d[k] - '0');
      column += width;
      if (d.substr(0, digits) != "tr" && ++items == item) return column;
    }
    at = end + 1;
  }
  return 0;
}

// A value the line's format cannot hold, a number out of the range of its type (an integer beyond 32 bits, a
// real that would be infinite) or a read the run time refuses, is an error of the line: reported as the
// line reader reports its own, the run time's error number, the line, a mark under the item and its number.
inline bool data_value_error(const Line& line, int code, int column) {
  TT::Input_Error_Code = -100 - code;
  TT::Report_Decoding_Error(line.view(), column);
  return false;
}

// The number of the first real item that is not a finite number, 0 when there is none.
template <typename... Items>
int first_non_finite_item(const Items&... items) {
  int index = 0, found = 0;
  auto check = [&](const auto& x) {
    ++index;
    if constexpr (std::is_floating_point_v<std::remove_cvref_t<decltype(x)>>)
      if (found == 0 && !std::isfinite(x)) found = index;
  };
  (check(items), ...);
  return found;
}

// A data line through the line reader, decoded into the items and handed back for callers that
// look past the items; false (with the reader's error state) when it failed.
template <typename... Items>
bool read_data_line_kept(Line& line, std::string_view descriptor, Items&... items) {
  Format fmt;
  std::optional<int> e = Echo_Unit > 0 ? std::optional<int>(Echo_Unit) : std::nullopt;
  TT::Read_Next_Data_Line(PCR_Unit, line, descriptor, fmt, e);
  if (TT::Input_Error_Code != 0) return false;
  const vx::rt::IoStatus st = vx::rt::read_from(line.view(), fmt.trimmed(), items...);
  if (st.code > 0) return data_value_error(line, st.code, 0);
  // The line reader lets only digits, a point, signs and an exponent into a number: a value that is not finite
  // came from a number too large for a real.
  if (const int bad = first_non_finite_item(items...); bad > 0)
    return data_value_error(line, vx::rt::IOERR_OVERFLOW, item_last_column(fmt.trimmed(), bad));
  return true;
}

template <typename... Items>
bool read_data_line(std::string_view descriptor, Items&... items) {
  Line line;
  return read_data_line_kept(line, descriptor, items...);
}

// The reader takes the opposite of some counts and switches (a negative Nba, say, selects a kind
// of background), and -2147483648 has no opposite among the integers: such a field is refused as
// one the line reader cannot take, pointing at it. `fields` pairs each value with its place among
// the blank-separated fields of the line.
inline bool refuse_most_negative(const Line& line, std::initializer_list<std::pair<int, int>> fields) {
  for (const auto& [place, value] : fields) {
    if (value != std::numeric_limits<int>::min()) continue;
    const std::string_view text = line.view();
    int column = 0;
    int seen = 0;
    for (int i = 0; i < static_cast<int>(text.size()) && seen <= place; ++i) {
      const bool blank = text[static_cast<size_t>(i)] == ' ' || text[static_cast<size_t>(i)] == '\t';
      if (!blank && (i == 0 || text[static_cast<size_t>(i - 1)] == ' ' || text[static_cast<size_t>(i - 1)] == '\t'))
        ++seen;
      if (!blank && seen == place) column = i + 1;
    }
    TT::Input_Error_Code = 2;
    TT::Report_Decoding_Error(text, column);
    return true;
  }
  return false;
}

// Every Laue pattern's list of intensity files emptied, at the start of a job.
void Clear_Laue_File_Names();

// The count that follows a keyword directly in a VARY or FIX text; nothing when the keyword is absent or no integer
// can be read after it.
inline std::optional<int> keyword_count(const Line& text, std::string_view word) {
  const int at = vx::rt::index(text.view(), word);
  if (at == 0) return std::nullopt;
  const std::string_view rest = text.view().substr(static_cast<std::size_t>(at - 1) + word.size());
  int n = 0;
  if (!vx::rt::read_list_from(rest, n).ok()) return std::nullopt;
  return n;
}

inline bool file_exists(std::string_view name) { return vx::rt::file_exists(vx::rt::trim(name)); }

inline std::string i2(int n) { return vx::rt::sformat("(i2)", n); }
inline std::string i3(int n) { return vx::rt::sformat("(i3)", n); }
inline std::string i4(int n) { return vx::rt::sformat("(i4)", n); }
inline std::string i0(int n) { return vx::rt::trim(vx::rt::sformat("(i0)", n)); }

// The operators given in the control file (Isy not 0): the counts line, each operator with its magnetic matrices,
// and the phase's space group built from them with the symbol's lattice; false with the error state set.
bool Read_User_Operator_Block(int ph, std::string_view symbol);

// The magnetic group given as text after the space-group line (kept as line 1), up to the atom comment line,
// the phase's Cen and multiplicity factors from it and its space group; false with the error state set.
bool Read_Magnetic_Group_Text(int ph, const std::string& symbol_line);

// The time reversal of each operator of a combined phase given by its symbol with "Mag" (and of the inversion
// centre of a centric one): the magnetic matrices of the operators; false with the error state set.
bool Read_Time_Reversal_Line(int ph);

// The atom lines of a magnetic phase (Jbt 1, -1: four lines an atom) and of a crystal-and-magnetic phase (Jbt 10,
// -10: the moment and beta lines an atom's N_t asks for) into rows r0+1 .. r0+n; false with the error state set.
bool Read_Magnetic_Atom_Lines(int ph, int r0, int n);
bool Read_Nuclear_Magnetic_Atoms(int ph, int r0, int n);
// The atom lines of a modulated phase (Jbt 15, -15): each atom's lines by N_t, then its displacement-wave terms
// (values, Dep and Dvek, codes). More than six terms, a Dvek outside 1 to Nvk or a Dep outside 0 to DepMat:
// error 100. False with the error state set.
bool Read_Modulated_Atoms(int ph, int r0, int n);
// The mode blocks of a symmetry-mode phase (Jbt 6, -6) after its atom lines: V_MODES (and M_MODES), A_MODES with
// its selection list, Max_Amplitude and amplitude lines into slots 98 onwards (and MA_MODES); Furth becomes the
// number of amplitudes. False with the error state set.
bool Read_Symmetry_Mode_Blocks(int ph);
// The atom lines of a rigid-body phase (Jbt 4, -4): free atoms, group first atoms and members, their group
// coordinates converted to the group's stored system; false with the error state set.
bool Read_Rigid_Body_Atoms(int ph, int r0, int n);
// The Furth TLS lines of a rigid-body phase in the group of pattern pat: name, value into slot 97 + n and code;
// the phase's last fixed slot becomes 97 + Furth. False with the error state set.
bool Read_Tls_Lines(int ph, int pat);
// The single-crystal layout of a pattern's group (|Irf| 4 or Cry 4): scale factors or domain fractions with the
// further lines, the extinction line, the x-Lambda/2 line (Vardex_Control_Reader_sxtal.cpp).
bool Sxtal_Layout(int ph, int pat);
bool Read_Sxtal_Scale_Lines(int ph, int pat);
bool Read_Sxtal_Extinction_Lines(int ph, int pat);
bool Read_Sxtal_Lambda_Half_Lines(int ph, int pat);
// Input checks of an atom line: out-of-range coordinates, B and occupation are kept, only reported on the screen
// as "Warning!!" lines naming the atom.
void check_atom_values(const RD::Phase_Record& phase, const RD::Control_Atom_Record& atom);
// One screen line: prefix, the atom's label, suffix.
void warn(std::string_view prefix, const RD::Control_Atom_Record& atom, std::string_view suffix);
// Every kind of atom line reads its betas alike: the warning on a beta beyond 0.5, the beta value line and its
// code line, and the comment after "#" on the atom line kept.
void Check_Betas(const RD::Control_Atom_Record& atom);
bool Read_Beta_Lines(RD::Control_Atom_Record& a);
void Keep_Comment(const Line& line, RD::Control_Atom_Record& a);

// The propagation vectors of the phase after its last pattern, with their codes, and the chiral fractions of a
// magnetic phase with a vector not equivalent to its opposite; false with the error state set.
bool Read_Propagation_Vectors(int ph);

// The shift lines (Sol 1), the size, strain and Lorentzian strain lines of a phase in one pattern's group; false
// with the error state set.
bool Read_Microstructure_Lines(int ph, int pat);
// A Strain-Model that names no Laue class is refused; false with the error state set.
bool Check_Microstructure_Selectors(int ph);

// The pairs of form-factor lines of an atom (N_t 4, 5, -4, -5; two unless told): values and codes of slots 19-25,
// then 26-32 and so on;
// false with the error state set.
bool Read_Form_Factor_Lines(RD::Control_Atom_Record& a, int pairs = 2);
// Crystal-and-magnetic atoms: the number of form-factor pairs a Typ carries (MULT 5, HXAP 3, else 2), and whether
// the Typ names an orbital object.
int Orbital_Form_Factor_Pairs(std::string_view typ);
bool Is_Orbital_Keyword(std::string_view typ);
// The lines of the orbital object of a crystal-and-magnetic atom: the next object of the job (the atom's Spc its
// number), its six exponents and its frame, an angle and axis (a null axis is the c axis) or the labels of four
// atoms kept as text. A full list: error 100. False with the error state set.
bool Read_Orbital_Lines(RD::Control_Atom_Record& a);
// The lines of the harmonic object of a SASH atom: the next object of the job, its type, terms and frame (a frame
// of zeros is the unit matrix), the atom's Spc its number. A type other than ylmp or klj, more than 12 terms or
// more than 50 objects: error 100. False with the error state set.
bool Read_Sash_Lines(RD::Control_Atom_Record& a);

// Stops the run at a path this build does not carry: " => Not available in this build: " + what.
[[noreturn]] inline void gate(std::string_view what) { Vardex_Front_End::Stop_Not_Available(what); }

}  // namespace Vardex_Control_Reader::detail
