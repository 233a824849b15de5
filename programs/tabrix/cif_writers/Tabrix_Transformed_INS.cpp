// Writes a SHELX file again in new axes, so a transformed structure can be refined straight away.
#include "cif_writers/Tabrix_Transformed_INS.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "cif_writers/Tabrix_INS_Writer.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"

namespace Tabrix_Transformed_INS {

namespace {

namespace CD = Tabrix_Crystal_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace IW = Tabrix_INS_Writer;
namespace SO = Tabrix_Symmetry_Operators;
using Tabrix_Screen::write_info;
using vx::rt::sformat;
using vx::rt::trim;

using Tabrix_Request_Helpers::framed;

// Uses the cell the matrix transformation left in new_cell, so the transformation must have been
// carried out before. The wavelength is that of the crystal data, since a change of axes does not
// affect it.
std::string CELL_line() {
  const auto& c = Tabrix_Matrix_Transformations::new_cell;
  std::string s = std::string("CELL ").append(sformat("(f8.5)", CD::crystal_data.wavelength));
  for (float v : c) s.append(sformat("(f9.4)", v));
  return s;
}

std::string ZERR_line() {
  const auto& e = Tabrix_Matrix_Transformations::new_cell_esd;
  std::string s = std::string("ZERR ").append(sformat("(f8.2)", CD::crystal_data.Z_unit));
  // The transformation gives the deviations of the lengths only.
  for (std::size_t i = 0; i < 6; ++i) s.append(sformat("(f9.4)", i < e.size() ? e[i] : 0.f));
  return s;
}

// The sign of the code matters to SHELX: positive for a centrosymmetric structure, negative for
// one without a centre.
std::string LATT_line(int latt) { return std::string("LATT ").append(sformat("(i4)", latt)); }

// The SFAC, UNIT and FVAR cards of the file as it was read.
std::vector<std::string> record_lines() {
  const Tabrix_Input_Files::SHELX_Record& r = Tabrix_Input_Files::shelx_record;
  // The counts come from the file read, so they are held between 0 and the size of the arrays
  // before they are used as loop limits. The UNIT numbers can be repeated unchanged because
  // write_after_matrix lets through only matrices that keep the cell volume.
  const int n = std::clamp(r.sfac_count, 0, static_cast<int>(Tabrix_Input_Files::Max_SFAC));
  std::string sfac = "SFAC ", unit = "UNIT ", fvar = "FVAR ";
  for (int i = 0; i < n; ++i) {
    sfac.append("  ").append(vx::rt::fit(r.sfac_symbol[static_cast<std::size_t>(i)], 2));
    unit.append(sformat("(f6.1)", r.unit[static_cast<std::size_t>(i)]));
  }
  const int m = std::clamp(r.fvar_count, 0, static_cast<int>(Tabrix_Input_Files::Max_FVAR));
  for (int i = 0; i < m; ++i) fvar.append(sformat("(f8.4)", r.fvar[static_cast<std::size_t>(i)]));
  // Callers pick the cards by position, 0 for SFAC, 1 for UNIT and 2 for FVAR, so this order is
  // part of the contract.
  return {sfac, unit, fvar};
}

// The SFAC number of the file's rule: the first entry whose SHELX symbol or species symbol is the atom's type;
// the previous atom's number when none is ("   ?" for a first atom that has none).
std::vector<std::string> atom_lines() {
  // With the symbols C, H, O an atom of type "o" gets 3, since both sides are compared in capitals
  // and positions are counted from 1. The lines end with HKLF and END, so whatever calls this must
  // add nothing after them.
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Input_Files::SHELX_Record& r = Tabrix_Input_Files::shelx_record;
  const CS::Space_Group* group =
      Tabrix_Space_Group::set_current_space_group() ? &Tabrix_Space_Group::current_space_group : nullptr;
  const auto& xyz = Tabrix_Atom_Coordinates::transformed_coordinates;
  std::vector<std::string> lines;
  int previous = 0;
  for (std::size_t j = 0; j < d.atoms.size(); ++j) {
    const CD::Atom& a = d.atoms[j];
    const std::string type = vx::rt::upper(trim(vx::rt::adjustl(a.type)));
    int sfac = 0;
    // The two lists may differ in length. The loop runs to the longer one, and each test below
    // checks its own bound before it reads an entry.
    const std::size_t n = std::max(d.species.size(), static_cast<std::size_t>(std::max(r.sfac_count, 0)));
    for (std::size_t i = 0; i < n && sfac == 0; ++i) {
      const bool by_file = i < r.sfac_symbol.size() && static_cast<int>(i) < r.sfac_count &&
                           vx::rt::upper(trim(vx::rt::adjustl(r.sfac_symbol[i]))) == type;
      const bool by_species = i < d.species.size() && vx::rt::upper(trim(vx::rt::adjustl(d.species[i].symbol))) == type;
      if (by_file || by_species) sfac = static_cast<int>(i) + 1;
    }
    if (sfac == 0) sfac = previous;
    // The number is remembered even when it was itself inherited, so a run of atoms with unknown
    // types all take the number of the last atom that was recognised.
    previous = sfac;
    // Without a transformation of this atom list the atom stands where it is.
    const std::array<float, 3> x = j < xyz.size() ? xyz[j] : a.coord;
    lines.push_back(IW::atom_line(a.label, sfac, x, IW::occupancy_crys(a, group), IW::U_iso(a)));
  }
  lines.emplace_back("HKLF  4");
  lines.emplace_back("END");
  return lines;
}

// Q, the transposed inverse of the matrix, and Q^-1, the transposed matrix.
void matrices(SO::Rotation& q, SO::Rotation& q_inverse) {
  // M3 is counted from 1 and Rotation from 0, hence the + 1. The two results are inverse to each
  // other because the transposed inverse of M times the transposed M is the transposed unit
  // matrix. Coordinates change with Q, so transform_operator can build Q R Q^-1 from them without
  // inverting anything.
  const auto& m = Tabrix_Matrix_Requests::matrix_requests.transformation.m;
  const vx::rt::M3<float>& t = Tabrix_Matrix_Transformations::transf_matrix_inv_t;
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      q[i][j] = t(static_cast<int>(i) + 1, static_cast<int>(j) + 1);
      q_inverse[i][j] = m[j][i];
    }
  }
}

float in_cell(float v) {
  // -0.25 gives 0.75 and 1.5 gives 0.5. Values within 0.0005 of a whole cell become 0, so a
  // translation of 0.99998 left by rounding is not taken for a different one from 0. This also
  // catches a tiny negative number, which single precision may turn into exactly 1.
  float r = v - std::floor(v);
  if (r > 0.9995f || r < 0.0005f) r = 0.f;
  return r;
}

// The centring translations of a SHELX lattice code.
std::vector<SO::Translation> centring_of(int latt) {
  // The sign only tells whether there is a centre, so it is dropped. The zero translation is not
  // listed: code 1 and any code outside 2 to 7 give an empty list. Code 3 is the obverse setting
  // of the rhombohedral lattice.
  switch (std::abs(latt)) {
    case 2: return {{0.5f, 0.5f, 0.5f}};
    case 3: return {{2.f / 3.f, 1.f / 3.f, 1.f / 3.f}, {1.f / 3.f, 2.f / 3.f, 2.f / 3.f}};
    case 4: return {{0.f, 0.5f, 0.5f}, {0.5f, 0.f, 0.5f}, {0.5f, 0.5f, 0.f}};
    case 5: return {{0.f, 0.5f, 0.5f}};
    case 6: return {{0.5f, 0.f, 0.5f}};
    case 7: return {{0.5f, 0.5f, 0.f}};
    default: return {};
  }
}

// Compares without regard to order, since a change of axes may permute the translations. Each
// match is erased from b, so one entry cannot answer for two of a; b is a copy for that reason.
// Values are expected to be reduced to the cell already: 0 and 1 do not match here.
bool same_set(std::vector<SO::Translation> a, std::vector<SO::Translation> b) {
  if (a.size() != b.size()) return false;
  for (const SO::Translation& v : a) {
    const auto at = std::find_if(b.begin(), b.end(), [&](const SO::Translation& w) {
      return std::fabs(v[0] - w[0]) < 1e-3f && std::fabs(v[1] - w[1]) < 1e-3f && std::fabs(v[2] - w[2]) < 1e-3f;
    });
    if (at == b.end()) return false;
    b.erase(at);
  }
  return true;
}

std::string operator_text(const SO::Rotation& rot, const SO::Translation& t) {
  SO::Components p = SO::get_symm_op_string(rot, t);
  std::string s;
  for (std::size_t i = 0; i < 3; ++i) {
    std::string c = trim(vx::rt::adjustl(p[i]));
    // The sign of a leading positive term is dropped, so "+x" is written as "x"; a leading minus
    // stays.
    if (!c.empty() && c.front() == '+') c.erase(0, 1);
    s.append(i == 0 ? "" : ",").append(c);
  }
  return s;
}

}  // namespace

void read_INS_SHELX_lines(int unit) {
  Tabrix_Debug::trace_routine("read_INS_SHELX_lines");
  std::vector<std::string> kept;
  // Reading starts from the top wherever the unit stood. If that fails, the kept lines are
  // emptied, so those of an earlier file do not stay behind.
  if (vx::rt::rewind(unit).error()) {
    Tabrix_Input_Files::set_SHELX_lines(kept);
    return;
  }
  std::string record;
  while (vx::rt::read_line(unit, record).code == 0) {
    const std::string line = vx::rt::upper(vx::rt::adjustl(record.substr(0, std::min<std::size_t>(record.size(), 256))));
    const std::string key = line.substr(0, 4);
    // FVAR ends the header, with the atoms behind it. The cards skipped next are those
    // create_TRANSF_INS writes itself for the new axes; keeping them would put them in the file
    // twice. ZERR is not among them and so is kept.
    if (key == "FVAR") break;
    if (key == "TITL" || key == "CELL" || key == "LATT" || key == "SYMM" || key == "SFAC" || key == "UNIT") continue;
    if (kept.size() < Tabrix_Input_Files::Max_SHELX_Lines) {
      kept.push_back(trim(line.substr(0, std::min<std::size_t>(line.size(), 80))));
    }
  }
  Tabrix_Input_Files::set_SHELX_lines(kept);
}

bool read_INS_SHELX_lines(std::string_view file_name) {
  const int unit = vx::rt::free_unit();
  // When the file cannot be opened, the function returns before the kept lines are touched. Only
  // an existing file is accepted, and it is opened for reading only.
  if (unit <= 0 || !vx::rt::open(unit, trim(file_name), {.status = "old", .action = "read"}).ok()) return false;
  read_INS_SHELX_lines(unit);
  vx::rt::close(unit);
  return true;
}

// For x' = Q x an operator (R, t) becomes (Q R Q^-1, Q t). If Q exchanges the first and third
// axes, the translation (0, 0, 1/2) turns into (1/2, 0, 0). The results must not be the same
// objects as the inputs, because new_t is cleared while t is still being read.
void transform_operator(const SO::Rotation& rot, const SO::Translation& t, SO::Rotation& new_rot,
                        SO::Translation& new_t) {
  SO::Rotation q{}, q_inverse{};
  matrices(q, q_inverse);
  SO::Rotation qr{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t k = 0; k < 3; ++k) qr[i][j] += q[i][k] * rot[k][j];
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    new_t[i] = 0.f;
    for (std::size_t j = 0; j < 3; ++j) {
      float v = 0.f;
      for (std::size_t k = 0; k < 3; ++k) v += qr[i][k] * q_inverse[k][j];
      // An integer matrix gives integer coefficients: rounding takes off what single precision left.
      new_rot[i][j] = std::fabs(v - std::round(v)) < 1e-4f ? std::round(v) + 0.f : v;
      new_t[i] += q[i][j] * t[j];
    }
    new_t[i] = in_cell(new_t[i]);
  }
}

bool create_TRANSF_INS() {
  Tabrix_Debug::trace_routine("create_TRANSF_INS");
  const Tabrix_Input_Files::SHELX_Record& r = Tabrix_Input_Files::shelx_record;
  const CS::Space_Group none;
  const CS::Space_Group& g =
      Tabrix_Space_Group::set_current_space_group() ? Tabrix_Space_Group::current_space_group : none;
  std::vector<std::string> lines;
  lines.push_back(std::string("TITL new space group: ").append(trim(g.HM_Symbol.view())));
  lines.push_back(CELL_line());
  lines.push_back(ZERR_line());
  lines.push_back(LATT_line(Tabrix_Operator_Listing::get_SHELX_nlatt(g)));
  // Starts at 2 because operator 1 is the identity, which SHELX takes for granted and which must
  // not stand on a SYMM card.
  for (int i = 2; i <= g.Reduced_Operator_Count && i <= g.Operator_Texts.size(); ++i) {
    lines.push_back(std::string("SYMM ").append(vx::rt::upper(g.Operator_Texts(i).str())));
  }
  const std::vector<std::string> cards = record_lines();
  lines.push_back(cards[0]);
  lines.push_back(cards[1]);
  // The first line kept is the file's ZERR, which the cell of the new axes replaces.
  for (int i = 2; i <= r.line_count && i <= static_cast<int>(r.lines.size()); ++i) {
    lines.push_back(trim(r.lines[static_cast<std::size_t>(i - 1)]));
  }
  // FVAR goes behind the kept instructions and directly before the atoms, as in the file that was
  // read, where it marked the end of the header.
  lines.push_back(cards[2]);
  for (const std::string& l : atom_lines()) lines.push_back(l);
  if (!Tabrix_Screen::write_result_file("PLINTHOR_transf.ins", lines)) return false;
  framed("   >> The PLINTHOR_transf.ins file has been created.");
  return true;
}

bool create_NEW_ins() {
  Tabrix_Debug::trace_routine("create_NEW_ins");
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Input_Files::SHELX_Record& r = Tabrix_Input_Files::shelx_record;
  const auto& m = Tabrix_Matrix_Requests::matrix_requests.transformation.m;
  std::string title = "TITL  after transformation with matrix: ";
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) title.append("  ");
    for (float v : m[i]) title.append(" ").append(sformat("(f7.4)", v));
  }

  // The centring of the file in the new axes gives the new lattice code; a set no code names keeps the file's.
  std::vector<SO::Translation> centring;
  // With the unit matrix as rotation, transform_operator serves to carry a bare translation into
  // the new axes; the rotation it returns is not needed.
  const SO::Rotation unit_rotation{{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}};
  for (const SO::Translation& c : centring_of(r.latt)) {
    SO::Rotation ignored{};
    SO::Translation t{};
    transform_operator(unit_rotation, c, ignored, t);
    centring.push_back(t);
  }
  int latt = r.latt;
  // A primitive lattice has no translations to compare, so its code is taken over at once and the
  // search below is skipped.
  bool named = std::abs(r.latt) <= 1;
  for (int k = 1; k <= 7 && !named; ++k) {
    if (same_set(centring, centring_of(k))) {
      // The sign of the file's code is carried over, since new axes neither add nor remove a
      // centre. If the axes a and c are exchanged, code 5 with (0, 1/2, 1/2) gives (1/2, 1/2, 0),
      // which is code 7, and -5 gives -7.
      latt = r.latt < 0 ? -k : k;
      named = true;
    }
  }
  if (!named) write_info("  ! The centring in the new axes has no LATT code: the LATT of the file is kept !");

  std::vector<std::string> lines = {title, CELL_line(), ZERR_line(), LATT_line(latt)};
  std::vector<std::string> generators, shown;
  // The SYMM cards as the SHELX reader kept them come first: the calculator's operator list holds the whole group,
  // the identity first, and is what a file without its own cards falls back on.
  const std::vector<std::array<std::string, 3>>& symm_cards = Tabrix_SHELX_Reader::shelx_operators.xyz;
  // The cards are used only when there are at least as many as the file's count says, so the index
  // below stays inside the list. In the other case the count is cut to the length of the operator
  // list.
  const bool from_cards = r.symm_count > 0 && static_cast<int>(symm_cards.size()) >= r.symm_count;
  const int n = from_cards ? r.symm_count : std::min(r.symm_count, static_cast<int>(d.symmetry_operators.size()));
  for (int i = 1; i <= n; ++i) {
    SO::Rotation rot{};
    SO::Translation t{};
    if (from_cards) {
      // A copy is decoded, so the cards kept by the reader stay as they were read and a second
      // transformation starts from the same text.
      SO::Components parts = symm_cards[static_cast<std::size_t>(i - 1)];
      (void)SO::decode_op_components(parts, rot, t);
    } else {
      const CD::Symmetry_Operator& op = d.symmetry_operators[static_cast<std::size_t>(i - 1)];
      rot = op.rotation;
      t = op.translation;
      if (op.as_text) {
        SO::Components parts = op.text;
        (void)SO::decode_op_components(parts, rot, t);
      }
    }
    SO::Rotation new_rot{};
    SO::Translation new_t{};
    transform_operator(rot, t, new_rot, new_t);
    const SO::Components p = SO::get_symm_op_string(new_rot, new_t);
    // The lattice heading is shown once, ahead of the first operator; a file without operators
    // gets no heading.
    if (i == 1) {
      std::string head = std::string("  LATT: ").append(sformat("(i2)", latt)).append(" (").append(trim(r.centric_text));
      if (std::abs(latt) != 1) head.append(" / ").append(trim(r.lattice_text));
      write_info(head.append(" )"));
    }
    const std::string text = operator_text(new_rot, new_t);
    std::string screen = std::string("  SYMM# ").append(sformat("(i2)", i)).append(" : ");
    for (std::size_t k = 0; k < 3; ++k) {
      std::string c = trim(vx::rt::adjustl(p[k]));
      if (!c.empty() && c.front() == '+') c.erase(0, 1);
      screen.append(k == 0 ? "" : ",  ").append(c);
    }
    write_info(screen);
    lines.push_back(std::string("SYMM ").append(text));
    // generators and shown start with the same texts, but only generators is extended further
    // down. The list on the screen is thus limited to the SYMM cards, without the operators LATT
    // implies.
    generators.push_back(text);
    shown.push_back(text);
  }
  for (std::size_t k = 0; k < shown.size(); ++k) {
    write_info(std::string("  ").append(std::to_string(k + 1)).append("  ").append(shown[k]));
  }
  // The group the new cards make, with the centre and the centring that LATT stands for.
  if (latt > 0) generators.emplace_back("-x,-y,-z");
  // These are needed because the group is built from the generators alone: a centred lattice left
  // out here would lead to a different group. A primitive lattice adds nothing.
  for (const SO::Translation& c : centring_of(latt)) generators.push_back(operator_text(unit_rotation, c));
  CS::Space_Group built;
  // Clears any error an earlier call left, which would otherwise make a good group look unknown.
  // The second reset below does the same for the calls that follow.
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup("", built, &generators, static_cast<int>(generators.size()), "GEN");
  const bool known = !CS::Symmetry_Error && built.Number != 0;
  CS::Reset_Symmetry_Error();
  write_info("");
  // The group is only reported. The file is written even when it is "Unknown", since its LATT and
  // SYMM cards do not depend on the name.
  write_info(std::string("  > New Space group: ").append(known ? trim(built.HM_Symbol.view()) : std::string("Unknown")));
  const std::vector<std::string> cards = record_lines();
  lines.insert(lines.end(), cards.begin(), cards.end());
  for (const std::string& l : atom_lines()) lines.push_back(l);
  if (!Tabrix_Screen::write_result_file("PLINTHOR_new.ins", lines)) return false;
  framed("  PLINTHOR_new.INS file has been created ");
  return true;
}

void write_after_matrix(std::string_view which) {
  const Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::input_files;
  if (!f.ins_file_read || trim(f.ins_file_name).empty()) return;
  // Only a determinant of 1 or -1 is accepted, within 0.001: 0.9995 passes, while 2 or 0.5 does
  // not. Another value would change the cell volume, and the Z and UNIT numbers taken over from
  // the file would no longer describe the new cell.
  if (std::fabs(std::fabs(Tabrix_Matrix_Requests::matrix_requests.determinant) - 1.f) >= 0.001f) return;
  // A matrix without an inverse moved no atom: there is nothing to write.
  if (Tabrix_Atom_Coordinates::transformed_coordinates.size() != CD::crystal_data.atoms.size()) return;
  (void)read_INS_SHELX_lines(f.ins_file_name);
  // Only the exact text "TRANSF" selects PLINTHOR_transf.ins, which is built from the current
  // space group. Any other text gives PLINTHOR_new.ins, whose symmetry is the file's own operators
  // carried into the new axes.
  if (which == "TRANSF") {
    create_TRANSF_INS();
  } else {
    create_NEW_ins();
  }
}

}  // namespace Tabrix_Transformed_INS
