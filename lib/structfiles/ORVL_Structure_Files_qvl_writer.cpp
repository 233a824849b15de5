// Structure files: the .qvl writers of a structure and of an atom list.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_qvl_pieces.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
using CM::Tensor6;
using ORVL_Atoms::Atom_Record;

namespace {

using Lines = std::vector<std::string>;

constexpr int Cell_Field = 16;
constexpr int Atom_Field = 14;
constexpr const char* Atom_Header =
    "Atom  Type     x/a           y/b           z/c           Biso          Occ           Spin    Charge    Info";

// Adds a field to the line with a blank between them when both would touch, so that the reader always sees
// two items.
void append_field(std::string& line, const std::string& field) {
  if (!line.empty() && line.back() != ' ' && !field.empty() && field.front() != ' ') line += ' ';
  line += field;
}

// The value with its standard deviation as Value_Sigma_Text writes it, left-justified in a field of width
// columns; a longer text keeps all its characters, since a cut one would read as another number. The work
// text is wider than any value text, so that the deviation is never cut either.
std::string value_field(float value, float sigma, int width) {
  vx::rt::Text<64> text;
  ORVL_Text_Tools::Value_Sigma_Text(value, sigma, vx::rt::TextRef(text));
  const std::string t = text.trimmed();
  return vx::rt::fit(t, std::max(width, static_cast<int>(t.size())));
}

void append_value(std::string& line, float value, float sigma, int width) {
  append_field(line, value_field(value, sigma, width));
}

void append_tensor(std::string& line, const Tensor6& values, const Tensor6& sigmas) {
  for (int k = 1; k <= 6; ++k) append_value(line, values(k), sigmas(k), Atom_Field);
}

bool finite(float v) { return std::isfinite(v); }

template <typename Array>
bool all_finite(const Array& a) {
  for (int k = 1; k <= a.size(); ++k)
    if (!finite(a(k))) return false;
  return true;
}

bool cell_is_finite(const Cell_Type& cell) {
  return all_finite(cell.Lengths) && all_finite(cell.Angles) && all_finite(cell.Length_Sigmas) &&
         all_finite(cell.Angle_Sigmas);
}

enum class Tensor_Line { None, Beta, U_ij, B_ij };

Tensor_Line tensor_line_of(const Atom_Record& atom) {
  if (atom.Thermal_Kind.trimmed() != "aniso") return Tensor_Line::None;
  const std::string kind = atom.Displacement_Kind.trimmed();
  if (kind == "beta") return Tensor_Line::Beta;
  if (kind == "u_ij") return Tensor_Line::U_ij;
  if (kind == "b_ij") return Tensor_Line::B_ij;
  return Tensor_Line::None;
}

// Every value that the atom's lines carry.
bool atom_is_finite(const Atom_Record& atom) {
  if (!all_finite(atom.Position) || !all_finite(atom.Position_Sigma)) return false;
  if (!finite(atom.B_Iso) || !finite(atom.B_Iso_Sigma) || !finite(atom.Occupancy) || !finite(atom.Occupancy_Sigma))
    return false;
  if (!finite(atom.Moment) || !finite(atom.Charge)) return false;
  if (tensor_line_of(atom) != Tensor_Line::None)
    return all_finite(atom.Displacement_Tensor) && all_finite(atom.Displacement_Tensor_Sigma);
  return true;
}

std::string atom_named(int n, const Atom_Record& atom) {
  return std::string(" atom ").append(std::to_string(n)).append(", ").append(atom.Label.trimmed());
}

std::string atom_line(const Atom_Record& atom, int label_width) {
  std::string line = vx::rt::sformat("(a,a" + std::to_string(label_width + 1) + ",a,a,a)", "Atom   ",
                                     atom.Label.trimmed(), "  ", atom.Chemical_Symbol.view(), "   ");
  append_value(line, atom.Position(1), atom.Position_Sigma(1), Atom_Field);
  append_value(line, atom.Position(2), atom.Position_Sigma(2), Atom_Field);
  append_value(line, atom.Position(3), atom.Position_Sigma(3), Atom_Field);
  append_value(line, atom.B_Iso, atom.B_Iso_Sigma, Atom_Field);
  append_value(line, atom.Occupancy, atom.Occupancy_Sigma, Atom_Field);
  append_field(line, vx::rt::sformat_fitted("(f8.2)", atom.Moment));
  append_field(line, vx::rt::sformat_fitted("(f8.2)", atom.Charge));
  line += vx::rt::sformat("(a,a)", "   # ", atom.Information.view());
  return line;
}

// The lines of the atom block, or false with the error state set when a value to write is not finite.
bool atom_block(const Atom_List& atoms, const Cell_Type* cell, Lines& out) {
  const int count = std::min(atoms.Atom_Count, atoms.Atoms.size());
  if (count <= 0) {
    out.emplace_back("!  No atoms ...");
    return true;
  }
  int width = 4;
  for (int n = 1; n <= count; ++n) width = std::max(width, static_cast<int>(atoms.Atoms(n).Label.trimmed().size()));
  out.push_back(vx::rt::sformat("(a," + std::to_string(width + 2) + "x,a)", "!", Atom_Header));
  for (int n = 1; n <= count; ++n) {
    const Atom_Record& atom = atoms.Atoms(n);
    if (!atom_is_finite(atom)) {
      Set_Format_Error(std::string(" A value of").append(atom_named(n, atom)).append(
          ", is not a finite number: nothing is written"));
      return false;
    }
    out.push_back(atom_line(atom, width));
    const Tensor_Line kind = tensor_line_of(atom);
    if (kind == Tensor_Line::None) continue;
    const Tensor6& values = atom.Displacement_Tensor;
    const Tensor6& sigmas = atom.Displacement_Tensor_Sigma;
    std::string line = kind == Tensor_Line::Beta ? "Beta   " : kind == Tensor_Line::U_ij ? "U_ij  " : "B_ij  ";
    append_tensor(line, values, sigmas);
    out.push_back(line);
    if (cell == nullptr || kind == Tensor_Line::B_ij) continue;
    const bool beta = kind == Tensor_Line::Beta;
    const Tensor6 converted = beta ? CM::Convert_Beta_To_U(values, *cell) : CM::Convert_U_To_Beta(values, *cell);
    const Tensor6 converted_sigmas =
        beta ? CM::Convert_Beta_To_U(sigmas, *cell) : CM::Convert_U_To_Beta(sigmas, *cell);
    if (!all_finite(converted) || !all_finite(converted_sigmas)) {
      Set_Format_Error(std::string(" The cell gives the tensor of").append(atom_named(n, atom)).append(
          ", values that are not finite numbers: nothing is written"));
      return false;
    }
    line = beta ? "!U_ij  " : "!Beta  ";
    append_tensor(line, converted, converted_sigmas);
    out.push_back(line);
  }
  return true;
}

}  // namespace

namespace detail {

bool qvl_atom_block(const Atom_List& atoms, const Cell_Type* cell, std::vector<std::string>& out) {
  return atom_block(atoms, cell, out);
}

}  // namespace detail

namespace {

bool reader_takes_title_for_a_keyword(std::string_view title) {
  const std::string low = vx::rt::lower(title);
  return low.find("cell") != std::string::npos || low.find("spgr") != std::string::npos;
}

// True when the group's symbol builds the same group again, as the reader will build it. A group made from
// operators alone carries a symbol such as "unknown" that builds nothing. The symmetry module's error state is
// left as it was.
bool symbol_builds_the_group(const Space_Group& group) {
  if (group.HM_Symbol.trimmed().empty()) return false;
  const bool error = CS::Symmetry_Error;
  const vx::rt::Text<150> error_message = CS::Symmetry_Error_Message;
  const bool hexagonal = CS::Current_Hexagonal_Axes;
  Space_Group again;
  CS::Set_SpaceGroup(group.HM_Symbol.view(), again);
  const bool same = !CS::Symmetry_Error && again.Number == group.Number &&
                    again.Multiplicity == group.Multiplicity &&
                    again.Hall_Symbol.trimmed() == group.Hall_Symbol.trimmed();
  CS::Symmetry_Error = error;
  CS::Symmetry_Error_Message = error_message;
  CS::Current_Hexagonal_Axes = hexagonal;
  return same;
}

// The Spgr line, or, for a group that its symbol does not build, one SYMM line per operator, from which the
// reader builds it.
void space_group_lines(const Space_Group& group, Lines& out) {
  if (symbol_builds_the_group(group)) {
    out.push_back(vx::rt::sformat("(a,a)", "Spgr  ", group.HM_Symbol.view()));
    return;
  }
  const int count = std::min(group.Multiplicity, group.Operator_Texts.size());
  for (int k = 1; k <= count; ++k) out.push_back(std::string("SYMM ").append(group.Operator_Texts(k).trimmed()));
}

void report_write_failure(int unit, const vx::rt::IoStatus& st) {
  if (!st.message.empty())
    Set_Format_Error(st.message);
  else
    Set_Format_Error(std::string(" Error writing the .qvl text on unit ").append(std::to_string(unit)));
}

// The unit is flushed at the end, so that a failure held in its buffer is reported here too.
void write_lines(int unit, const Lines& lines) {
  for (const std::string& line : lines) {
    const vx::rt::IoStatus st = vx::rt::write(unit, "(a)", line);
    if (!st.ok()) return report_write_failure(unit, st);
  }
  const vx::rt::IoStatus st = vx::rt::flush(unit);
  if (!st.ok()) report_write_failure(unit, st);
}

}  // namespace

namespace detail {

bool qvl_header_block(const Cell_Type& cell, const Space_Group& group, std::optional<std::string_view> title,
                      std::vector<std::string>& lines) {
  if (!cell_is_finite(cell)) {
    Set_Format_Error(" A cell value is not a finite number: nothing is written");
    return false;
  }
  std::string title_line;
  if (title) title_line = std::string("TITLE ").append(vx::rt::trim(*title));
  const bool title_first = title && !reader_takes_title_for_a_keyword(*title);
  if (title_first) lines.push_back(title_line);
  lines.emplace_back("!  Automatically generated QVL file (Write_QVL)");
  lines.emplace_back("!         a               b               c            alpha           beta            gamma");
  std::string cell_line = "Cell ";
  for (int k = 1; k <= 3; ++k) append_value(cell_line, cell.Lengths(k), cell.Length_Sigmas(k), Cell_Field);
  for (int k = 1; k <= 3; ++k) append_value(cell_line, cell.Angles(k), cell.Angle_Sigmas(k), Cell_Field);
  lines.push_back(cell_line);
  lines.push_back(vx::rt::sformat_fitted("(a,i3)", "!     Space Group # ", group.Number));
  space_group_lines(group, lines);
  if (title && !title_first) lines.push_back(title_line);
  return true;
}

void qvl_write_lines(int unit, const std::vector<std::string>& lines) { write_lines(unit, lines); }

}  // namespace detail

void Write_QVL(int unit, const Cell_Type& cell, const Space_Group& group, const Atom_List& atoms,
               std::optional<std::string_view> title) {
  Init_Format_Error();
  Lines lines;
  if (!detail::qvl_header_block(cell, group, title, lines)) return;
  if (!atom_block(atoms, &cell, lines)) return;
  write_lines(unit, lines);
}

void Write_QVL_Atoms(const Atom_List& atoms, std::optional<int> unit, const std::optional<Cell_Type>& cell) {
  Init_Format_Error();
  Lines lines;
  if (!atom_block(atoms, cell ? &*cell : nullptr, lines)) return;
  write_lines(unit.value_or(6), lines);
}

}  // namespace ORVL_Structure_Files
