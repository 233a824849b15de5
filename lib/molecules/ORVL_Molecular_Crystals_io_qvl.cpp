// Molecular crystals in .qvl text: the molecules of a phase with their XYZ_FRAME lines, the reading of a whole
// molecular crystal from a structure file, and the writers of free atoms and MOLEX blocks.
#include <cmath>
#include <string>
#include <vector>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_qvl_pieces.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace MC = ORVL_Molecular_Crystals;
namespace GC = ORVL_Geometry_Calculations;
namespace TT = ORVL_Text_Tools;
using MC::Molecular_Crystal_Record;
using MC::Molecule_Record;

namespace {

using Lines = std::vector<std::string>;

// A line that opens a molecule block: its first word begins with MOLE (MOLEX included). An atom label such as
// MOLE1 further on the line does not.
bool molecule_line(std::string_view line) { return detail::leading_upper(line, 4) == "MOLE"; }

bool molecule_line_in(const Text_Lines& text, int g, int i2) {
  for (int i = g; i <= detail::last_range_line(text, i2); ++i)
    if (molecule_line(text(i))) return true;
  return false;
}

// The first line of each phase, as the structure reader finds them. False, with the error state set, when the
// text has more PHASE_ lines than the table holds.
bool phase_table(const Text_Lines& text, int count, vx::rt::FVec<int, QVL_Max_Phase_Lines>& table) {
  int found = 0;
  for (int i = 1; i <= count; ++i) {
    if (vx::rt::lower(detail::leading_upper(text(i), 6)) != "phase_") continue;
    if (found == QVL_Max_Phase_Lines) {
      Set_Format_Error(detail::at_line(
          " Too many PHASE_ lines: the text may hold at most " + std::to_string(QVL_Max_Phase_Lines), i));
      return false;
    }
    table(++found) = i;
  }
  if (found == 0) table(++found) = 1;
  while (found < QVL_Max_Phase_Lines) table(++found) = count;
  return true;
}

// Nine numbers of an XYZ_FRAME line, from its tenth character on; false when fewer stand there.
bool frame_points(std::string_view line, vx::rt::V3<float>& a, vx::rt::V3<float>& b, vx::rt::V3<float>& c) {
  std::string rest = vx::rt::adjustl(line);
  rest = rest.size() > 9 ? rest.substr(9) : std::string();
  for (char& ch : rest)
    if (ch == ',') ch = ' ';
  vx::rt::FVec<float, 10> r{};
  vx::rt::FVec<int, 10> n{};
  int count = 0;
  TT::GETNUM(rest, r, n, count);
  TT::reset_err_text();
  if (count < 9) return false;
  a = {r(1), r(2), r(3)};
  b = {r(4), r(5), r(6)};
  c = {r(7), r(8), r(9)};
  return true;
}

// Places the molecule from the frame's three points: origin at c, z along c to a, b in the xz plane. False,
// with the error state set, when the points fix no frame.
bool apply_frame(const vx::rt::V3<float>& a, const vx::rt::V3<float>& b, const vx::rt::V3<float>& c,
                 const Cell_Type& cell, int k, int line, Molecule_Record& molecule) {
  const bool geometry_error = GC::Err_Geom_Calc;
  const vx::rt::Text<150> geometry_message = GC::Err_Geom_Calc_Mess;
  GC::Err_Geom_Calc = false;
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  GC::Frame_Euler_Angles(a, b, c, cell.Cr_Orth_cel, phi, theta, chi, "D");
  const bool refused = GC::Err_Geom_Calc;
  GC::Err_Geom_Calc = geometry_error;
  GC::Err_Geom_Calc_Mess = geometry_message;
  if (refused) {
    Set_Format_Error(detail::at_line(" The XYZ_FRAME points of molecule " + std::to_string(k) +
                                         " are coincident or collinear",
                                     line));
    return false;
  }
  molecule.Orientation = {phi, theta, chi};
  molecule.Centre = c;
  MC::Euler_Rotation_Matrix(molecule.Angle_Type.view(), phi, theta, chi, molecule.Orientation_Matrix);
  molecule.In_Crystal = true;
  molecule.Euler_Known = true;
  return true;
}

// ---- Writers ----

bool finite_molecule(const Molecule_Record& m) {
  auto ok = [](float v) { return std::isfinite(v); };
  for (int k = 1; k <= 3; ++k)
    if (!ok(m.Centre(k)) || !ok(m.Orientation(k)) || !ok(m.Centre_Codes(k)) || !ok(m.Orientation_Codes(k)))
      return false;
  for (int k = 1; k <= 6; ++k)
    if (!ok(m.T_Tensor(k)) || !ok(m.L_Tensor(k)) || !ok(m.T_Codes(k)) || !ok(m.L_Codes(k))) return false;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (!ok(m.S_Tensor(i, j)) || !ok(m.S_Codes(i, j))) return false;
  const int n = m.N_Atoms < m.Atom_Labels.size() ? m.N_Atoms : m.Atom_Labels.size();
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= 3; ++k)
      if (!ok(m.Coordinates(k, i))) return false;
    if (!ok(m.Biso(i)) || !ok(m.Occ(i))) return false;
  }
  return true;
}

int code_of(float code) { return static_cast<int>(std::lround(code)); }

const char* atom_header(char type) {
  switch (type) {
    case 'C':
    case 'c':
      return "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F':
    case 'f':
      return "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S':
    case 's':
      return "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z':
    case 'z':
      return "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default:
      return "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  }
}

void molex_block(const Molecule_Record& m, Lines& out) {
  out.emplace_back();
  // A name with blanks goes in double quotes, so that the reader takes it as one word again.
  std::string name = m.Name.trimmed();
  if (name.find(' ') != std::string::npos) name = std::string("\"").append(name).append("\"");
  out.push_back(vx::rt::sformat("(a,i3,a,a,a,a)", "MOLEX  ", m.N_Atoms, "  ", name, "  ", m.Coordinates_Type.view()));
  out.emplace_back("!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal");
  // The reader needs eight words on the position line: a blank convention is the polar one the reader takes it
  // for, and a blank tensor word is written as one that selects no tensor.
  const std::string angle_type = m.Angle_Type.view() == " " ? std::string("P") : std::string(m.Angle_Type.view());
  std::string tensor_type(m.Tensor_Type.view());
  if (vx::rt::trim(tensor_type).empty()) tensor_type = "ISO";
  out.push_back(vx::rt::sformat("(6f11.5,6x,a,10x,a)", m.Centre(1), m.Centre(2), m.Centre(3), m.Orientation(1),
                                m.Orientation(2), m.Orientation(3), angle_type, tensor_type));
  out.push_back(vx::rt::sformat("(6i10,a)", code_of(m.Centre_Codes(1)), code_of(m.Centre_Codes(2)),
                                code_of(m.Centre_Codes(3)), code_of(m.Orientation_Codes(1)),
                                code_of(m.Orientation_Codes(2)), code_of(m.Orientation_Codes(3)),
                                "   ! Refinemencodes"));
  // The tensors that the tensor word selects follow, as the reader expects them; without them it would take the
  // atom lines for tensor lines.
  if (tensor_type[0] == 'T') {
    out.push_back(vx::rt::sformat("(6f11.5)", m.T_Tensor(1), m.T_Tensor(2), m.T_Tensor(3), m.T_Tensor(4),
                                  m.T_Tensor(5), m.T_Tensor(6)));
    out.push_back(vx::rt::sformat("(6i10)", code_of(m.T_Codes(1)), code_of(m.T_Codes(2)), code_of(m.T_Codes(3)),
                                  code_of(m.T_Codes(4)), code_of(m.T_Codes(5)), code_of(m.T_Codes(6))));
  }
  if (tensor_type.size() > 1 && tensor_type[1] == 'L') {
    out.push_back(vx::rt::sformat("(6f11.5)", m.L_Tensor(1), m.L_Tensor(2), m.L_Tensor(3), m.L_Tensor(4),
                                  m.L_Tensor(5), m.L_Tensor(6)));
    out.push_back(vx::rt::sformat("(6i10)", code_of(m.L_Codes(1)), code_of(m.L_Codes(2)), code_of(m.L_Codes(3)),
                                  code_of(m.L_Codes(4)), code_of(m.L_Codes(5)), code_of(m.L_Codes(6))));
  }
  if (tensor_type.size() > 2 && tensor_type[2] == 'S') {
    std::string values, codes;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        values += vx::rt::sformat("(f11.5)", m.S_Tensor(i, j));
        codes += vx::rt::sformat("(i10)", code_of(m.S_Codes(i, j)));
      }
    out.push_back(values);
    out.push_back(codes);
  }
  out.emplace_back(atom_header(m.Coordinates_Type(1)));
  const int n = m.N_Atoms < m.Atom_Labels.size() ? m.N_Atoms : m.Atom_Labels.size();
  for (int i = 1; i <= n; ++i)
    out.push_back(vx::rt::sformat("(a,2x,a,3f12.5,3i4,2f12.5)", m.Atom_Labels(i).view(), m.Atom_Types(i).view(),
                                  m.Coordinates(1, i), m.Coordinates(2, i), m.Coordinates(3, i),
                                  m.Connected_Atoms(1, i), m.Connected_Atoms(2, i), m.Connected_Atoms(3, i),
                                  m.Biso(i), m.Occ(i)));
}

Atom_List free_atom_list(const Molecular_Crystal_Record& crystal) {
  Atom_List list;
  const int n = crystal.N_Free < crystal.Free_Atoms.size() ? crystal.N_Free : crystal.Free_Atoms.size();
  if (n <= 0) return list;
  list.Atom_Count = n;
  list.Atoms.allocate(n);
  for (int i = 1; i <= n; ++i) list.Atoms(i) = crystal.Free_Atoms(i);
  return list;
}

// The free atoms (nothing when there are none) and the MOLEX blocks; false with the error state set for a
// value that is not finite.
bool atoms_and_molecules(const Molecular_Crystal_Record& crystal, Lines& out) {
  const Atom_List list = free_atom_list(crystal);
  if (list.Atom_Count > 0 && !detail::qvl_atom_block(list, &crystal.Cell, out)) return false;
  const int n_mol = crystal.N_Mol < crystal.Molecules.size() ? crystal.N_Mol : crystal.Molecules.size();
  for (int k = 1; k <= n_mol; ++k) {
    if (!finite_molecule(crystal.Molecules(k))) {
      Set_Format_Error(" A value of molecule " + std::to_string(k) + " is not a finite number: nothing is written");
      return false;
    }
    molex_block(crystal.Molecules(k), out);
  }
  return true;
}

}  // namespace

void Read_QVL_Molecules(const Text_Lines& text, int count, Molecular_Crystal_Record& crystal,
                        std::optional<int> phase) {
  if (count > text.size()) count = text.size();
  vx::rt::FVec<int, QVL_Max_Phase_Lines> table{};
  if (!phase_table(text, count, table)) return;
  const int p = phase.value_or(1);
  if (p < 1 || p > QVL_Max_Phases) {
    Set_Format_Error(" The phase number " + std::to_string(p) + " is outside 1 to " + std::to_string(QVL_Max_Phases));
    return;
  }
  const int i1 = table(p), i2 = table(p + 1);
  const int top = detail::last_range_line(text, i2);

  int m = 0;
  for (int i = i1; i <= top; ++i)
    if (molecule_line(text(i))) ++m;
  if (m == 0) return;

  crystal.Molecules.deallocate();
  crystal.N_Mol = m;
  crystal.Molecules.allocate(m);
  for (int k = 1; k <= m; ++k) MC::Init_Molecule(crystal.Molecules(k));

  int g = i1;
  for (int k = 1; k <= m; ++k) {
    Molecule_Record& molecule = crystal.Molecules(k);
    if (molecule_line_in(text, g, i2)) {
      MC::Read_Molecule_Block(text, g, i2, molecule);
      if (MC::Molecule_Error) {
        Set_Format_Error(MC::Molecule_Error_Message.view());
        crystal.N_Mol = k - 1;
        return;
      }
    }
    // Only the first XYZ_FRAME line after a block belongs to it.
    while (g <= top) {
      const std::string head = detail::leading_upper(text(g), 9);
      if (head == "XYZ_FRAME") {
        vx::rt::V3<float> a{}, b{}, c{};
        if (frame_points(text(g), a, b, c) && !apply_frame(a, b, c, crystal.Cell, k, g, molecule)) {
          crystal.N_Mol = k - 1;
          return;
        }
        ++g;
        break;
      }
      if (head.compare(0, 4, "MOLE") == 0) break;
      ++g;
    }
  }
}

void Read_Molecular_Crystal_File(std::string_view file_name, Molecular_Crystal_Record& crystal,
                                 std::optional<std::string_view> file_kind, std::optional<int> phase, Job_Record* job,
                                 File_Lines* lines, std::optional<std::string_view> frame) {
  MC::Init_Molecular_Crystal(crystal);
  File_Lines own;
  File_Lines* text = lines != nullptr ? lines : &own;
  Atom_List atoms;
  Read_Structure_File(file_name, crystal.Cell, crystal.Group, atoms, file_kind, phase, job, text, frame);
  if (Format_Error) return;

  const std::string kind = file_kind ? vx::rt::lower(vx::rt::fit(*file_kind, 3)) : std::string("   ");
  if (kind != "cif" && kind != "pcr" && kind != "shx") {
    Read_QVL_Molecules(Cut_Lines(text->Lines, text->Count, Reader_Line_Width), text->Count, crystal, phase);
    if (Format_Error) {
      Name_File_In_Message(file_name);
      return;
    }
  }

  crystal.N_Free = atoms.Atom_Count;
  if (atoms.Atom_Count >= 1) {
    crystal.Free_Atoms.allocate(atoms.Atom_Count);
    for (int i = 1; i <= atoms.Atom_Count; ++i) crystal.Free_Atoms(i) = atoms.Atoms(i);
  }
  ORVL_Atoms::Release_Atom_List(atoms);
  const auto& a = crystal.Cell.Lengths;
  if (a(1) > 0.0f && a(2) > 0.0f && a(3) > 0.0f)
    for (int k = 1; k <= crystal.N_Mol; ++k) crystal.Molecules(k).In_Crystal = true;
}

void Write_QVL(int unit, const Molecular_Crystal_Record& crystal, std::optional<std::string_view> title) {
  Init_Format_Error();
  Lines lines;
  if (!detail::qvl_header_block(crystal.Cell, crystal.Group, title, lines)) return;
  if (!atoms_and_molecules(crystal, lines)) return;
  detail::qvl_write_lines(unit, lines);
}

void Write_QVL_Free_Atoms(const Molecular_Crystal_Record& crystal, std::optional<int> unit) {
  Init_Format_Error();
  Lines lines;
  if (!detail::qvl_atom_block(free_atom_list(crystal), &crystal.Cell, lines)) return;
  detail::qvl_write_lines(unit.value_or(6), lines);
}

void Write_QVL_Atoms_And_Molecules(const Molecular_Crystal_Record& crystal, std::optional<int> unit) {
  Init_Format_Error();
  Lines lines;
  if (!atoms_and_molecules(crystal, lines)) return;
  detail::qvl_write_lines(unit.value_or(6), lines);
}

}  // namespace ORVL_Structure_Files
