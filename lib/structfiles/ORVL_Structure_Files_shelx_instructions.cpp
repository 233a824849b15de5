// Structure files: the readers of single SHELX instructions (TITL, CELL and ZERR, LATT, SYMM, SFAC and UNIT, FVAR).
#include <algorithm>
#include <string>

#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace {

namespace TT = ORVL_Text_Tools;

// Room of the number searches, one more than the instruction may hold so that a fuller line is seen as such.
constexpr int Cell_Room = 10;
// The number searches for UNIT and FVAR get this many places plus one, so a sixteenth number is
// still counted and can be refused.
constexpr int Table_Entries = 15;

std::string line_tag(int line) { return detail::Line_Tag(line); }

// Room for any line of the text, so that no item is cut before it is split.
int text_width(const Text_Lines& text, int i1, int i2) {
  std::size_t w = 80;
  // A range that starts below 1 or runs past the text is clipped here, and an empty range still
  // gives the starting width of 80.
  for (int i = i1 < 1 ? 1 : i1; i <= i2 && i <= text.size(); ++i) w = std::max(w, text(i).size());
  return static_cast<int>(w);
}

}  // namespace

// The ZERR search starts from whatever i1 the CELL search leaves, so the order of the two searches
// matters. The three pointers may be null when the caller has no use for a value.
void Read_SHELX_Cell(const Text_Lines& text, int& i1, int i2, vx::rt::FVec<float, 6>& cell,
                     vx::rt::FVec<float, 6>* sigmas, float* wavelength, int* z) {
  cell.fill(0.0f);
  vx::rt::FVec<float, 6> s{};
  float lambda = 0.0f;
  int zz = 0;
  vx::rt::Vec<float> v(Cell_Room);
  vx::rt::Vec<int> iv(Cell_Room);
  int n = 0;
  TT::Find_Keyword_Numbers(text, i1, i2, "cell", v, iv, n);
  // The wavelength comes first, so cell(1) is v(2) and cell(6) is v(7). With any other count the
  // cell and wavelength stay zero, and no format error is set here.
  if (n == 7) {
    lambda = v(1);
    for (int k = 1; k <= 6; ++k) cell(k) = v(k + 1);
  }
  TT::Find_Keyword_Numbers(text, i1, i2, "zerr", v, iv, n);
  if (n == 7) {
    // Z is the first number of ZERR and is taken from the integer results; the six deviations
    // follow it.
    zz = iv(1);
    for (int k = 1; k <= 6; ++k) s(k) = v(k + 1);
  }
  if (sigmas != nullptr) *sigmas = s;
  if (wavelength != nullptr) *wavelength = lambda;
  if (z != nullptr) *z = zz;
}

bool SHELX_Operator_Reads(std::string_view text, std::string& message) {
  namespace CS = ORVL_Crystallographic_Symmetry;
  message.clear();
  vx::rt::M3<int> rotation{};
  vx::rt::V3<float> translation{};
  CS::Read_Operator_Text(text, 1, rotation, translation);
  if (CS::Symmetry_Error) message = vx::rt::trim(vx::rt::adjustl(CS::Symmetry_Error_Message.view()));
  // The symmetry error state is shared, so the trial read resets it once the message has been
  // copied out; a refused operator is reported only through the return value and message.
  CS::Reset_Symmetry_Error();
  return message.empty();
}

void Read_SHELX_Latt(const Text_Lines& text, int& i1, int i2, int& lattice) {
  // This default stands unless LATT carries exactly one number. The second place in v and iv lets
  // a line with two numbers be told from a valid one.
  lattice = 1;
  vx::rt::Vec<float> v(2);
  vx::rt::Vec<int> iv(2);
  int n = 0;
  TT::Find_Keyword_Numbers(text, i1, i2, "latt", v, iv, n);
  if (n == 1) lattice = iv(1);
}

void Read_SHELX_Title(const Text_Lines& text, int& i1, int i2, vx::rt::TextRef title) {
  TT::Find_Keyword_Line(text, i1, i2, "titl", title);
}

namespace detail {

void read_shelx_content(const Text_Lines& text, int& i1, int i2, int capacity, int& count, Text_Lines& symbols,
                        vx::rt::Vec<float>* units) {
  count = 0;
  symbols.allocate(capacity > 0 ? capacity : 0);
  if (units != nullptr) units->fill(0.0f);

  std::string rest(static_cast<std::size_t>(text_width(text, i1, i2)), ' ');
  TT::Find_Keyword_Line(text, i1, i2, "sfac", rest);
  if (vx::rt::len_trim(rest) > 0) {
    TT::Split_Words(rest, symbols, count);
    if (count > capacity) {
      // Cutting count back keeps it within the places allocated for symbols. The error does not
      // end the function: UNIT is still read when units is given.
      count = capacity;
      Set_Format_Error("More than " + std::to_string(capacity) + " SFAC symbols" + line_tag(i1));
    }
  }
  if (units == nullptr) return;

  // The table takes 15 entries, or fewer when the caller's is shorter.
  const int entries = units->size() < Table_Entries ? units->size() : Table_Entries;
  vx::rt::Vec<float> v(Table_Entries + 1);
  vx::rt::Vec<int> iv(Table_Entries + 1);
  int n = 0;
  const int before = i1;
  TT::Find_Keyword_Numbers(text, i1, i2, "unit", v, iv, n);
  if (n == 0) return;
  // With room for 4 units and 6 numbers on the line, entries is 4: the error is set and the first
  // 4 numbers are still stored.
  if (n > entries) {
    // A line fuller than the room leaves i1 where it was; the message names the line all the same.
    std::string found;
    const int at = TT::detail::find_keyword(text, before, i2, "unit", ' ', true, found);
    Set_Format_Error("More than " + std::to_string(entries) + " UNIT numbers" + line_tag(at));
    n = entries;
  }
  for (int k = 1; k <= entries; ++k) (*units)(k) = v(k);
}

void read_shelx_fvar(const Text_Lines& text, int& i1, int i2, int& count, vx::rt::Vec<float>& values) {
  // Without FVAR numbers the caller gets one free variable, and every place holds 1.0.
  count = 1;
  values.fill(1.0f);
  const int entries = values.size() < Table_Entries ? values.size() : Table_Entries;
  vx::rt::Vec<float> v(Table_Entries + 1);
  vx::rt::Vec<int> iv(Table_Entries + 1);
  int n = 0;
  const int before = i1;
  TT::Find_Keyword_Numbers(text, i1, i2, "fvar", v, iv, n);
  if (n == 0) return;
  if (n > entries) {
    std::string found;
    const int at = TT::detail::find_keyword(text, before, i2, "fvar", ' ', true, found);
    Set_Format_Error("More than " + std::to_string(entries) + " free variables" + line_tag(at));
    n = entries;
  }
  count = n;
  for (int k = 1; k <= entries; ++k) values(k) = v(k);
}

void read_shelx_symm(const Text_Lines& text, int& i1, int i2, int capacity, int& count, Text_Lines& operators) {
  count = 0;
  operators.allocate(capacity > 0 ? capacity : 0);
  for (;;) {
    vx::rt::Text<80> items;
    int at = i1;
    TT::Find_Keyword_Line(text, at, i2, "symm", items);
    // A SYMM line without text ends the list just as a missing one does.
    if (items.blank()) return;
    // Checking after the search lets a text with exactly capacity operators pass; only a further
    // one is refused, at its own line.
    if (count >= capacity) {
      Set_Format_Error("More than " + std::to_string(capacity) + " SYMM lines" + line_tag(at));
      return;
    }
    operators(++count) = items.str();
    i1 = at + 1;
  }
}

}  // namespace detail

}  // namespace ORVL_Structure_Files
