// Structure files: the keyword item readers of .qvl texts (cell, atoms, wavelengths, range, space group,
// setting transformation).
#include <algorithm>
#include <cmath>
#include <string>

#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "structfiles/ORVL_Structure_Files_qvl_pieces.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace TT = ORVL_Text_Tools;
using vx::rt::TextRef;

namespace detail {

std::string leading_upper(std::string_view line, int n) {
  std::string s = vx::rt::adjustl(line);
  if (static_cast<int>(s.size()) > n) s.resize(static_cast<std::size_t>(n));
  return vx::rt::upper(s);
}

std::string at_line(std::string_view message, int line) {
  return std::string(message).append(Line_Tag(line));
}

int last_range_line(const Text_Lines& text, int i2) { return i2 < text.ubound() ? i2 : text.ubound(); }

// ATOM is matched here after leading blanks are dropped, unlike in scan_atom_lines, so the result
// can exceed the number of atoms read but does not fall below it.
int count_atom_lines(const Text_Lines& text, int i1, int i2) {
  int n = 0;
  for (int i = i1 < 1 ? 1 : i1; i <= last_range_line(text, i2); ++i)
    if (leading_upper(text(i), 4) == "ATOM") ++n;
  return n;
}

}  // namespace detail

namespace {

// The value and standard-deviation work arrays of one keyword line.
using Values = vx::rt::FVec<float, 10>;

// A free-format integer: optional sign and digits, blanks around them; anything else fails.
bool read_integer(std::string_view piece, int& value) {
  std::string s = vx::rt::trim(vx::rt::adjustl(piece));
  std::size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  // At most nine digits are accepted, so std::stoi cannot overflow an int. A lone sign or an empty
  // piece fails as well, and on failure value keeps what it held.
  if (k == s.size() || s.size() - k > 9) return false;
  for (std::size_t j = k; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return false;
  value = std::stoi(s);
  return true;
}

// Cuts or pads the word to five characters before taking positions from..to, counted from 1. With
// `to` no larger than 5 the positions exist even for a one-letter word.
std::string piece(std::string_view word, int from, int to) {
  std::string s(word);
  s.resize(5, ' ');
  return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

// The charge written in a species word such as Fe3+, O2-, Ca+2: the sign's place says where the digits stand.
// A sign without a digit (Cl-, K+) is a charge of one.
float charge_of_species(std::string_view word) {
  const std::string w = piece(word, 1, 5);
  int p = vx::rt::index(w, "+");
  float sign = 1.0f;
  if (p == 0) {
    p = vx::rt::index(w, "-");
    sign = -1.0f;
  }
  int value = 0;
  bool read = false;
  // The position of the sign selects the digit. O-2 has it at 2 and reads what follows; O2- and
  // Ca+2 both have it at 3, so the character before is tried first and then the one after; Fe3+
  // has it at 4 and reads position 3. No sign, or one at position 1 or 5, gives 0.
  switch (p) {
    case 2:
      read = read_integer(piece(w, 3, 5), value);
      break;
    case 3:
      read = read_integer(piece(w, 2, 2), value) || read_integer(piece(w, 4, 4), value);
      break;
    case 4:
      read = read_integer(piece(w, 3, 3), value);
      break;
    default:
      return 0.0f;
  }
  return sign * static_cast<float>(read ? value : 1);
}

// A one-line text read for numbers with standard deviations after its keyword.
void read_numbers_sigma(const std::string& one_line, std::string_view keyword, Values& values, Values& sigmas,
                        int& count) {
  // The keyword search works on a Text_Lines, so the string is wrapped as a text of one line and
  // searched from 1 to 1. The line number it may change is of no use here and is dropped.
  Text_Lines line(1);
  line(1) = one_line;
  int first = 1;
  TT::Find_Keyword_Numbers_Sigma(line, first, 1, keyword, values, sigmas, count);
}

}  // namespace

void Read_Cell_Line(TextRef line, vx::rt::FVec<float, 6>& cell_values) {
  Init_Format_Error();
  // The word buffer is as long as the line, so the first word fits whatever its length, and has at
  // least one character for an empty line.
  std::string word(line.size() > 0 ? static_cast<std::size_t>(line.size()) : 1u, ' ');
  TT::Cut_First_Word(line, nullptr, TextRef(word));
  if (vx::rt::upper(word.substr(0, 4)) != "CELL") {
    Set_Format_Error(" Error reading the CELL keyword");
    return;
  }
  vx::rt::FVec<float, 6> values{};
  vx::rt::FVec<int, 6> ivalues{};
  int n = 0;
  // The keyword has been cut from the line by now, so the numbers are read from what remains. The
  // caller's values are replaced only when exactly six are found.
  TT::GETNUM(line.view(), values, ivalues, n);
  if (n != 6) {
    Set_Format_Error(" Error reading the Cell Parameters");
    return;
  }
  cell_values = values;
}

// Does for a range of lines what Read_Cell_Line does for one, without deviations, and likewise
// leaves cell_values untouched on failure.
void Read_QVL_Cell_Values(const Text_Lines& text, int i1, int i2, vx::rt::FVec<float, 6>& cell_values) {
  Init_Format_Error();
  vx::rt::FVec<float, 6> values{};
  vx::rt::FVec<int, 6> ivalues{};
  int n = 0;
  int first = i1;
  TT::Find_Keyword_Numbers(text, first, i2, "cell", values, ivalues, n);
  if (n != 6) {
    Set_Format_Error(" Bad Cell Parameters...");
    return;
  }
  cell_values = values;
}

void Read_QVL_Cell(const Text_Lines& text, int i1, int i2, Cell_Type& cell, std::optional<std::string_view> frame) {
  Init_Format_Error();
  Values values{}, sigmas{};
  int n = 0;
  int first = i1;
  TT::Find_Keyword_Numbers_Sigma(text, first, i2, "cell", values, sigmas, n);
  if (n != 6) {
    Set_Format_Error(" Bad Cell Parameters...");
    return;
  }
  // The six numbers are the three lengths followed by the three angles, and the deviations follow
  // the same order. The metrics are set only after the count has been checked, so a bad line
  // leaves the cell as it was.
  const vx::rt::V3<float> lengths{values(1), values(2), values(3)};
  const vx::rt::V3<float> angles{values(4), values(5), values(6)};
  ORVL_Cell_Metrics::Set_Cell_Metrics(lengths, angles, cell, frame.value_or("A"),
                                      vx::rt::V3<float>{sigmas(1), sigmas(2), sigmas(3)},
                                      vx::rt::V3<float>{sigmas(4), sigmas(5), sigmas(6)});
  if (ORVL_Cell_Metrics::Cell_Error)
    Set_Format_Error(detail::at_line(ORVL_Cell_Metrics::Cell_Error_Message.trimmed(), first));
}

// Reads label, species and numbers by cutting words off the front of the line, so the caller's
// text is consumed. Whoever needs the line afterwards must pass a copy, as scan_atom_lines does.
void Read_Atom_Line(TextRef line, ORVL_Atoms::Atom_Record& atom) {
  Init_Format_Error();
  ORVL_Atoms::Init_Atom(atom);
  const std::string_view whole = line.view();
  // The remark after # is taken first, while the line is still whole.
  if (const std::size_t hash = whole.find('#'); hash != std::string_view::npos) atom.Information = whole.substr(hash + 1);

  std::string word(line.size() > 0 ? static_cast<std::size_t>(line.size()) : 1u, ' ');
  TT::Cut_First_Word(line, nullptr, TextRef(word));
  if (vx::rt::upper(word.substr(0, 4)) != "ATOM") {
    Set_Format_Error(" Error reading the ATOM keyword");
    return;
  }
  TT::Cut_First_Word(line, nullptr, TextRef(word));
  atom.Label = word.substr(0, 5);
  TT::Cut_First_Word(line, nullptr, TextRef(word));
  const std::string species = piece(word, 1, 5);
  atom.Chemical_Symbol = detail::Chemical_Symbol_Of(species);
  atom.Scattering_Symbol = species.substr(0, 4);

  // The label and species are gone, so a made-up keyword is put in front of the numbers to let the
  // keyword reader find them.
  std::string items = std::string("atm ").append(line.trimmed());
  if (items.size() > 132) items.resize(132);
  Values values{}, sigmas{};
  int n = 0;
  read_numbers_sigma(items, "atm", values, sigmas, n);
  if (n < 1) {
    Set_Format_Error(std::string("Error reading parameters of atom:").append(atom.Label.view()));
    return;
  }
  if (n < 3) {
    Set_Format_Error(std::string("Error reading Coordinates of atom:").append(atom.Label.view()));
    return;
  }
  for (int k = 1; k <= 3; ++k) {
    atom.Position(k) = values(k);
    atom.Position_Sigma(k) = sigmas(k);
  }
  // The items after the coordinates are optional but positional: B_Iso, occupancy, moment, charge.
  // To give an occupancy, a line must also give B_Iso; items left out keep the values from
  // Init_Atom.
  if (n >= 4) {
    atom.B_Iso = values(4);
    atom.B_Iso_Sigma = sigmas(4);
  }
  if (n >= 5) {
    atom.Occupancy = values(5);
    atom.Occupancy_Sigma = sigmas(5);
  }
  if (n >= 6) atom.Moment = values(6);
  if (n >= 7) atom.Charge = values(7);
  // A charge that is missing or given as zero is taken from the species, so Fe3+ without a seventh
  // number gets 3.
  if (std::abs(atom.Charge) < 1.0e-5f) atom.Charge = charge_of_species(species);
}

// The kind is stored before the numbers are read, but Thermal_Kind becomes "aniso" only after all
// six are in place, so a failed read does not mark the atom as anisotropic.
void Read_Aniso_Line(std::string_view line, ORVL_Atoms::Atom_Record& atom, std::string_view kind) {
  Init_Format_Error();
  atom.Displacement_Kind = kind;
  std::string work(line);
  if (work.empty()) work = ' ';
  TT::Cut_First_Word(TextRef(work));
  std::string items = std::string("Uval ").append(vx::rt::trim(work));
  // The limit is the longer of the source line and Reader_Line_Width, so a source line wider than
  // the reader's width is not cut back to it.
  items.resize(std::min(items.size(), std::max(line.size(), static_cast<std::size_t>(Reader_Line_Width))));
  Values values{}, sigmas{};
  int n = 0;
  read_numbers_sigma(items, "Uval", values, sigmas, n);
  if (n != 6) {
    Set_Format_Error(std::string("  Error reading the anisotropic thermal parameters of atom:").append(atom.Label.view()));
    return;
  }
  for (int k = 1; k <= 6; ++k) {
    atom.Displacement_Tensor(k) = values(k);
    atom.Displacement_Tensor_Sigma(k) = sigmas(k);
  }
  atom.Thermal_Kind = "aniso";
}

namespace {

// The scan of Read_QVL_Atoms and Read_Atom_Points: each atom read without failure goes to store, which
// returns false when there is no room for it. The first failure is kept and reported with its line.
template <typename Store>
void scan_atom_lines(const Text_Lines& text, int i1, int i2, bool with_aniso, Store store) {
  // Read_Atom_Line clears the error state at its start, so a good atom after a bad one would wipe
  // out the message. The first failure is therefore kept here and put back when the scan ends.
  std::string failure;
  bool any = false;
  const int last = detail::last_range_line(text, i2);
  for (int i = i1 < 1 ? 1 : i1; i <= last; ++i) {
    // ATOM must start in the first column: an indented one is a record of some other kind.
    if (vx::rt::upper(vx::rt::fit(text(i), 4)) != "ATOM") continue;
    any = true;
    std::string copy = text(i);
    ORVL_Atoms::Atom_Record atom;
    Read_Atom_Line(TextRef(copy), atom);
    bool ok = !Format_Error;
    int failed_line = i;
    // A tensor line counts only directly after its ATOM line and inside the range. Its lower-case
    // kind is the spelling that Read_QVL_Structure compares when it converts to beta.
    if (ok && with_aniso && i < last) {
      const std::string next = detail::leading_upper(text(i + 1), 4);
      const char* kind = next == "U_IJ" ? "u_ij" : next == "B_IJ" ? "b_ij" : next == "BETA" ? "beta" : nullptr;
      if (kind != nullptr) {
        Read_Aniso_Line(text(i + 1), atom, kind);
        ok = !Format_Error;
        failed_line = i + 1;
      }
    }
    // An atom whose own line or tensor line failed is not stored, but the scan goes on, so later
    // atoms are still read. A full list, by contrast, ends the scan.
    if (!ok) {
      if (failure.empty()) failure = detail::at_line(Format_Error_Message.trimmed(), failed_line);
      continue;
    }
    if (!store(atom)) {
      if (failure.empty()) failure = detail::at_line(" No room left in the list for the atom", i);
      break;
    }
  }
  // Without any ATOM line in the range the error state is left as it was found.
  if (!failure.empty())
    Set_Format_Error(failure);
  else if (any)
    Init_Format_Error();
}

}  // namespace

void Read_QVL_Atoms(const Text_Lines& text, int i1, int i2, Atom_List& atoms) {
  int n = 0;
  scan_atom_lines(text, i1, i2, true, [&](const ORVL_Atoms::Atom_Record& atom) {
    if (n >= atoms.Atoms.size()) return false;
    ++n;
    atoms.Atoms(n) = atom;
    return true;
  });
  // The count is set even when the scan reported an error; it then covers the atoms stored, which
  // fill entries 1 to n without gaps.
  atoms.Atom_Count = n;
}

void Read_Atom_Points(const Text_Lines& text, int i1, int i2, ORVL_Geometry_Calculations::Point_List& points) {
  int n = 0;
  scan_atom_lines(text, i1, i2, false, [&](const ORVL_Atoms::Atom_Record& atom) {
    // The three arrays may differ in size, so the smallest one decides. Coordinates holds three
    // numbers per point, hence the division.
    if (n >= points.Names.size() || n >= points.Codes.size() || n >= points.Coordinates.size() / 3) return false;
    ++n;
    points.Names(n) = atom.Label.sub(1, 12);
    points.Codes(n) = 0;
    for (int k = 1; k <= 3; ++k) points.Coordinates(k, n) = atom.Position(k);
    return true;
  });
  points.Count = n;
}

void Read_QVL_Wave(const Text_Lines& text, int i1, int i2, float& lambda1, float& lambda2, float& ratio) {
  Init_Format_Error();
  lambda1 = 1.54056f;
  ratio = 0.0f;
  vx::rt::FVec<float, 3> values{};
  vx::rt::FVec<int, 3> ivalues{};
  int n = 0;
  int first = i1;
  TT::Find_Keyword_Numbers(text, first, i2, "wave", values, ivalues, n);
  // The count of numbers decides the case: none gives 1.54056 twice with ratio 0, one is used for
  // both wavelengths with ratio 0, two get a ratio of 0.5, and three supply the ratio themselves.
  switch (n) {
    case 0:
      lambda2 = 1.54056f;
      break;
    case 1:
      lambda1 = lambda2 = values(1);
      break;
    case 2:
      lambda1 = values(1);
      lambda2 = values(2);
      ratio = 0.5f;
      break;
    default:
      lambda1 = values(1);
      lambda2 = values(2);
      ratio = values(3);
      break;
  }
}

void Read_QVL_Rngsl(const Text_Lines& text, int i1, int i2, float& minimum, float& maximum) {
  Init_Format_Error();
  vx::rt::FVec<float, 2> values{};
  vx::rt::FVec<int, 2> ivalues{};
  int n = 0;
  int first = i1;
  TT::Find_Keyword_Numbers(text, first, i2, "rngsl", values, ivalues, n);
  // A single number is the maximum: "rngsl 0.6" gives 0 to 0.6, two numbers give both limits, and
  // no number gives 0 to 1.
  minimum = n == 2 ? values(1) : 0.0f;
  maximum = n == 0 ? 1.0f : values(n);
}

void Read_QVL_Spacegroup(const Text_Lines& text, int i1, int i2, TextRef symbol, std::optional<bool> subgroup) {
  Init_Format_Error();
  int first = i1;
  // The presence of the subgroup argument selects the keyword; its value is not looked at. The
  // "spaceg" search below serves as the fallback in both cases.
  TT::Find_Keyword_Line(text, first, i2, subgroup ? "subg" : "spgr", symbol);
  if (symbol.len_trim() == 0) {
    first = i1;
    TT::Find_Keyword_Line(text, first, i2, "spaceg", symbol);
  }
  if (symbol.len_trim() == 0) Set_Format_Error(" Problems reading the Space Group symbol/number");
}

void Read_QVL_Transformation(const Text_Lines& text, int i1, int i2, vx::rt::M3<float>& matrix,
                             vx::rt::V3<float>& origin) {
  Init_Format_Error();
  vx::rt::FVec<float, 12> values{};
  vx::rt::FVec<int, 12> ivalues{};
  vx::rt::Text<80> rest;
  int n = 0;
  int first = i1;
  TT::Find_Keyword_Numbers(text, first, i2, "trans", values, ivalues, n, '#', TextRef(rest));
  // Twelve numbers are the matrix row by row and then the origin: number 4 goes to matrix(2, 1)
  // and number 10 to origin(1). Otherwise the rest of the line is tried as a transformation
  // symbol, and an empty rest is an error.
  if (n == 12 && !TT::Text_Error_Flag) {
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) matrix(r, c) = values(3 * (r - 1) + c);
    for (int k = 1; k <= 3; ++k) origin(k) = values(9 + k);
    return;
  }
  if (rest.trimmed().empty()) {
    Set_Format_Error(" Bad matrix/origin setting...");
    return;
  }
  TT::Read_Transformation_Symbol(rest.trimmed(), matrix, origin);
  if (TT::Text_Error_Flag)
    Set_Format_Error(std::string(" Bad matrix/origin setting in string: ")
                         .append(rest.trimmed())
                         .append(" -> ")
                         .append(TT::Text_Error_Message.trimmed()));
}

}  // namespace ORVL_Structure_Files
