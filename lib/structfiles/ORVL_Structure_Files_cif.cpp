// Structure files: the atoms of a CIF data block and the CIF structure reader.
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/intrinsics.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "structfiles/ORVL_Structure_Files_cif_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace ORVL_Structure_Files {

namespace {

// 8 pi squared as the CIF readers have always used it.
constexpr float Eight_Pi2_F = 78.95683f;
// More data blocks than this is refused.
constexpr int Most_Blocks = 249;

std::string at_line(int line) { return detail::Line_Tag(line); }

// The last line of a block: the line before the next block's data_ line, or the last line of the text.
int last_line_of(const CIF_Token_List& tokens, const detail::CIF_Block_Range& block, int count) {
  return block.Last_Token < tokens.Count ? tokens.Tokens(block.Last_Token + 1).Line - 1 : count;
}

}  // namespace

namespace detail {

// Gives coordinates, occupancies and displacements as the CIF states them; Read_CIF_Structure
// later rescales them once the cell and the group are known. The message must come in empty,
// because the number reader below takes a non-empty one as a failure. On false the list may be
// partly filled, so both callers release it.
bool atoms_from_content(const CIF_Content& c, Atom_List& atoms, int& loop_line, std::string& message) {
  ORVL_Atoms::Release_Atom_List(atoms);
  const CIF_Loop* loop = c.loop_with("_atom_site_fract_x");
  // The loop is picked by its x column alone, so y and z must stand in that same loop; columns
  // split over two loops are refused.
  if (loop == nullptr || loop->Column("_atom_site_fract_y") < 0 || loop->Column("_atom_site_fract_z") < 0) {
    message = " Error reading atoms";
    return false;
  }
  // Set before the rows are read, so the line is known even when a row fails later.
  loop_line = loop->Line;
  const int c_label = loop->Column("_atom_site_label");
  const int c_type = loop->Column("_atom_site_type_symbol");
  const int c_xyz[3] = {loop->Column("_atom_site_fract_x"), loop->Column("_atom_site_fract_y"),
                        loop->Column("_atom_site_fract_z")};
  const int c_occ = loop->Column("_atom_site_occupancy");
  const int c_u = loop->Column("_atom_site_U_iso_or_equiv");
  const int c_b = loop->Column("_atom_site_B_iso_or_equiv");

  // A number of a row; '?' and '.' read as 0 where a value may be missing (required: refused), any other value
  // that is not a finite number fails the reading at its line.
  auto number = [&](int row, int col, const char* tag, float& v, float& s, bool required = false) {
    v = 0.0f;
    s = 0.0f;
    const CIF_Token& t = c.token(loop->Token(row, col));
    // A false result has two meanings, told apart by the message: left empty for '?' or '.',
    // filled for a value that is refused. The zeros are written again below because the failed
    // call was handed v and s to fill.
    if (finite_number(t, tag, v, s, message)) return true;
    v = 0.0f;
    s = 0.0f;
    if (message.empty() && required) message = " => No value of " + std::string(tag) + ": " + t.Text + at_line(t.Line);
    return message.empty();
  };
  static constexpr const char* xyz_tags[3] = {"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"};

  const int rows = loop->Rows();
  ORVL_Atoms::Allocate_Atom_List(rows, atoms);
  for (int r = 0; r < rows; ++r) {
    // Rows and columns count from 0, atoms from 1. The same shift gives the made-up names: row
    // index 2 with type Fe becomes "Fe3", and without a type "A3".
    ORVL_Atoms::Atom_Record& a = atoms.Atoms(r + 1);
    // A type given as '?' or '.' counts as none.
    const bool has_type = c_type >= 0 && !is_missing(c.token(loop->Token(r, c_type)).Kind);
    const std::string type = has_type ? value_text(c.token(loop->Token(r, c_type))) : std::string();
    std::string label = c_label >= 0 ? value_text(c.token(loop->Token(r, c_label))) : std::string();
    // Without labels an atom is named by its type and its row.
    if (c_label < 0) label = (type.empty() ? std::string("A") : type) + std::to_string(r + 1);
    a.Label = label;
    if (has_type) {
      a.Scattering_Symbol = type;
      a.Chemical_Symbol = detail::Chemical_Symbol_Of(type);
    } else {
      // Without a type the element is worked out from the label, and the scattering symbol then
      // follows the element, so both symbols agree.
      a.Chemical_Symbol = detail::Chemical_Symbol_Of(label);
      a.Scattering_Symbol = a.Chemical_Symbol.trimmed();
    }
    // Coordinates are the only required numbers of a row: a '?' here fails the reading, while in
    // the occupancy or displacement columns it reads as 0.
    for (int i = 1; i <= 3; ++i)
      if (!number(r, c_xyz[i - 1], xyz_tags[i - 1], a.Position(i), a.Position_Sigma(i), true)) return false;
    // A loop without an occupancy column means full sites. This default also keeps the negative
    // test below from reaching for a token in column -1.
    a.Occupancy = 1.0f;
    a.Occupancy_Sigma = 0.0f;
    if (c_occ >= 0 && !number(r, c_occ, "_atom_site_occupancy", a.Occupancy, a.Occupancy_Sigma)) return false;
    if (a.Occupancy < 0.0f) {
      const CIF_Token& t = c.token(loop->Token(r, c_occ));
      message = " => Bad number in _atom_site_occupancy: " + t.Text + at_line(t.Line);
      return false;
    }
    float u = 0.0f;
    float su = 0.0f;
    // The choice between U and B is made row by row: a row whose U is '?' or '.' falls back to its
    // B column when there is one.
    const bool has_u = c_u >= 0 && !is_missing(c.token(loop->Token(r, c_u)).Kind);
    if (has_u) {
      if (!number(r, c_u, "_atom_site_U_iso_or_equiv", u, su)) return false;
      a.U_Equiv = u;
      // B = 8 pi squared times U, so U = 0.01 gives B of about 0.79; the deviation scales by the
      // same factor. Both forms are stored, whichever one the row gave.
      a.B_Iso = Eight_Pi2_F * u;
      a.B_Iso_Sigma = Eight_Pi2_F * su;
    } else if (c_b >= 0) {
      if (!number(r, c_b, "_atom_site_B_iso_or_equiv", u, su)) return false;
      a.U_Equiv = u / Eight_Pi2_F;
      a.B_Iso = u;
      a.B_Iso_Sigma = su;
    }
    a.Displacement_Kind = "u_ij";
  }

  // Anisotropic rows attach to the atom of the same label, whatever the letter case.
  const CIF_Loop* aniso = c.loop_with("_atom_site_aniso_label");
  // Anisotropic values are optional, so the isotropic atoms alone are a complete result.
  if (aniso == nullptr) return true;
  const int a_label = aniso->Column("_atom_site_aniso_label");
  static constexpr const char* u_tags[6] = {"_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                                            "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
  static constexpr const char* b_tags[6] = {"_atom_site_aniso_B_11", "_atom_site_aniso_B_22", "_atom_site_aniso_B_33",
                                            "_atom_site_aniso_B_12", "_atom_site_aniso_B_13", "_atom_site_aniso_B_23"};
  // The loop gives U or B; B is kept as U, the form the atoms of this reader hold.
  int a_u[6];
  const char* const* tags = u_tags;
  for (int i = 0; i < 6; ++i) a_u[i] = aniso->Column(u_tags[i]);
  // U_11 alone decides the form: when it is present the U tags are used, even if B columns stand
  // beside them.
  if (a_u[0] < 0) {
    tags = b_tags;
    for (int i = 0; i < 6; ++i) a_u[i] = aniso->Column(b_tags[i]);
  }
  // A tensor needs all six columns. With one lacking the whole loop is passed over without an
  // error and the atoms keep their isotropic values.
  for (int i = 0; i < 6; ++i)
    if (a_u[i] < 0) return true;
  // Comparing addresses is enough, since tags points at one of the two static arrays.
  const bool given_as_b = tags == b_tags;
  for (int r = 0; r < aniso->Rows(); ++r) {
    // Compared as the label is kept, cut to its 20 characters.
    const vx::rt::Text<20> row_label(value_text(c.token(aniso->Token(r, a_label))));
    const std::string name = lower_text(row_label.trimmed());
    ORVL_Atoms::Atom_Record* target = nullptr;
    // The search stops at the first match, so of several atoms with the same label only the first
    // receives the tensor. If several rows carry one label, the last row wins.
    for (int i = 1; i <= atoms.Atom_Count && target == nullptr; ++i)
      if (lower_text(atoms.Atoms(i).Label.trimmed()) == name) target = &atoms.Atoms(i);
    // A row that names no atom is skipped before its numbers are read, so a bad number in it does
    // not fail the reading.
    if (target == nullptr) continue;
    ORVL_Cell_Metrics::Tensor6 v{}, s{};
    for (int i = 0; i < 6; ++i) {
      const CIF_Token& t = c.token(aniso->Token(r, a_u[i]));
      if (!finite_number(t, tags[i], v(i + 1), s(i + 1), message)) {
        // An empty message means '?' or '.', and that component counts as 0; a filled one ends the
        // reading.
        if (!message.empty()) return false;
        v(i + 1) = 0.0f;
        s(i + 1) = 0.0f;
      }
    }
    if (given_as_b) {
      v = ORVL_Cell_Metrics::Convert_B_To_U(v);
      s = ORVL_Cell_Metrics::Convert_B_To_U(s);
    }
    target->Displacement_Tensor = v;
    target->Displacement_Tensor_Sigma = s;
    // This word is what Read_CIF_Structure tests to choose between betas and Biso. The isotropic B
    // is cleared so that the tensor alone describes the atom, while U_Equiv keeps its value.
    target->Thermal_Kind = "aniso";
    target->B_Iso = 0.0f;
    target->B_Iso_Sigma = 0.0f;
  }
  return true;
}

}  // namespace detail

// On entry first is the line where reading starts; on success it becomes the line of the atom
// loop. On a failure first is unchanged, count is 0 and the atom list is released.
void Read_CIF_Atoms(const Text_Lines& lines, int& first, int last, int& count, Atom_List& atoms) {
  count = 0;
  ORVL_Atoms::Release_Atom_List(atoms);
  CIF_Token_List tokens;
  Read_CIF_Tokens(lines, first, last, tokens);
  if (tokens.Failed) {
    Set_Format_Error(tokens.Message);
    return;
  }
  detail::CIF_Content content;
  // Tokens count from 1, and the whole range goes in as one content, with no choice among data
  // blocks.
  detail::Read_CIF_Content(tokens, 1, tokens.Count, content);
  if (content.Failed) {
    Set_Format_Error(content.Message);
    return;
  }
  std::string message;
  int line = 0;
  if (!detail::atoms_from_content(content, atoms, line, message)) {
    ORVL_Atoms::Release_Atom_List(atoms);
    Set_Format_Error(message);
    return;
  }
  first = line;
  count = atoms.Atom_Count;
}

// The result is cleared first and its name and lines are filled only on success; a failure is
// reported through the format error.
bool Find_CIF_Structure_Block(const Text_Lines& lines, int first, int last, CIF_Structure_Block& block) {
  block = CIF_Structure_Block{};
  CIF_Token_List tokens;
  Read_CIF_Tokens(lines, first, last, tokens);
  if (tokens.Failed) {
    Set_Format_Error(tokens.Message);
    return false;
  }
  detail::CIF_Block_Range range;
  // Even when this returns false, range holds the block that best tells the fault, and its name
  // goes into the message. The name is empty when the text has no data_ word.
  if (!detail::structure_block(tokens, range, block.Count)) {
    Set_Format_Error(range.Name.empty() ? std::string(" => No atom sites in this file ")
                                        : " => No atom sites in block " + range.Name);
    return false;
  }
  block.Name = range.Name;
  // With no data blocks counted the whole text is the block, so it starts at the caller's first
  // line.
  block.First_Line = block.Count == 0 ? first : range.Line;
  // The caller's last line may lie beyond the text, so it is cut to the last line there is.
  block.Last_Line = last_line_of(tokens, range, last < lines.ubound() ? last : lines.ubound());
  return true;
}

bool Read_CIF_Space_Group(const Text_Lines& lines, int first, int last, Space_Group& group, std::string& source,
                          bool* disagree) {
  // The outputs are reset before the tokens are read, so a token failure leaves an empty group, no
  // source and disagree false.
  ORVL_Crystallographic_Symmetry::Reset_Space_Group(group);
  source.clear();
  if (disagree != nullptr) *disagree = false;
  CIF_Token_List tokens;
  Read_CIF_Tokens(lines, first, last, tokens);
  if (tokens.Failed) {
    Set_Format_Error(tokens.Message);
    return false;
  }
  detail::CIF_Content content;
  // Read leniently: a broken item or loop elsewhere is passed over and cannot hide the symmetry
  // items. That is why Failed is not tested here, unlike in the other readers.
  detail::Read_CIF_Content(tokens, 1, tokens.Count, content, true);
  std::string why;
  if (!detail::group_from_content(content, group, source, why, disagree)) {
    Set_Format_Error(why);
    return false;
  }
  return true;
}

// The steps depend on each other: the cell must be set before U values become betas, and both
// atoms and group must be read before site multiplicities can be found. Without a phase the block
// is chosen by its content and recorded in CIF_Block_Read; with a phase that record is left alone.
void Read_CIF_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame, std::optional<int> phase) {
  namespace CS = ORVL_Crystallographic_Symmetry;
  namespace CM = ORVL_Cell_Metrics;
  ORVL_Atoms::Release_Atom_List(atoms);
  CS::Reset_Space_Group(group);
  if (!phase) CIF_Block_Read = CIF_Structure_Block{};

  CIF_Token_List tokens;
  Read_CIF_Tokens(lines, 1, count, tokens);
  if (tokens.Failed) {
    Set_Format_Error(tokens.Message);
    return;
  }
  const std::vector<detail::CIF_Block_Range> blocks = detail::CIF_Blocks(tokens);
  // The limit holds for the whole text, even when one phase is asked for: 249 blocks pass, 250 are
  // refused.
  if (static_cast<int>(blocks.size()) > Most_Blocks) {
    Set_Format_Error(" => Too many phases in this file ");
    return;
  }
  int first_token = 1;
  int last_token = tokens.Count;
  if (phase) {
    // Without any data_ line the whole text is the one block.
    const int wanted = *phase;
    // With no blocks listed, phase 1 keeps the full token range set above, while phase 2 enters
    // the branch and is refused because 2 exceeds the 0 blocks.
    if (!blocks.empty() || wanted != 1) {
      if (wanted < 1 || wanted > static_cast<int>(blocks.size())) {
        Set_Format_Error(" => No data block " + std::to_string(wanted) + " in this file ");
        return;
      }
      first_token = blocks[static_cast<std::size_t>(wanted - 1)].First_Token;
      last_token = blocks[static_cast<std::size_t>(wanted - 1)].Last_Token;
    }
  } else {
    detail::CIF_Block_Range block;
    int block_count = 0;
    // The returned flag is not needed: if no block holds a complete structure, the one handed back
    // is read anyway, and the checks below say what it lacks.
    detail::structure_block(tokens, block, block_count);
    first_token = block.First_Token;
    last_token = block.Last_Token;
    // Recorded before the content is read, so the block is known even if its reading fails; the
    // message about absent atom sites takes its name from here.
    CIF_Block_Read = CIF_Structure_Block{block.Name, block_count, block.Line, last_line_of(tokens, block, count)};
  }
  detail::CIF_Content content;
  detail::Read_CIF_Content(tokens, first_token, last_token, content);
  if (content.Failed) {
    Set_Format_Error(content.Message);
    return;
  }

  // Cell.
  vx::rt::FVec<float, 6> values{1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  vx::rt::FVec<float, 6> sigmas{};
  vx::rt::FVec<bool, 6> found{};
  int line = 0;
  std::string message;
  detail::cell_from_content(content, values, sigmas, found, line, &message);
  if (!message.empty()) {
    Set_Format_Error(message);
    return;
  }
  // Only the three lengths must be given. An angle that is absent keeps its default of 90, so a
  // block with a, b and c alone reads as a right-angled cell.
  if (!found(1) || !found(2) || !found(3)) {
    Set_Format_Error(" => No cell parameters in this file ");
    return;
  }
  // The cell error is shared state, so one left by an earlier call must be cleared before the test
  // below can speak for this cell.
  CM::Reset_Cell_Error();
  // Just the first character of frame is passed on, "A" when no frame is given.
  const std::string code = frame ? std::string(frame->substr(0, 1)) : std::string("A");
  CM::Set_Cell_Metrics(vx::rt::V3<float>{values(1), values(2), values(3)},
                       vx::rt::V3<float>{values(4), values(5), values(6)}, cell, code,
                       vx::rt::V3<float>{sigmas(1), sigmas(2), sigmas(3)},
                       vx::rt::V3<float>{sigmas(4), sigmas(5), sigmas(6)});
  if (CM::Cell_Error) {
    Set_Format_Error(CM::Cell_Error_Message.trimmed());
    return;
  }

  // Atoms, U values as given. A block without sites is said as such: a reflection list holds a cell too.
  if (content.loop_with("_atom_site_fract_x") == nullptr) {
    const std::string block_name = !phase ? CIF_Block_Read.Name
                                   : blocks.empty() ? std::string()
                                                    : blocks[static_cast<std::size_t>(*phase - 1)].Name;
    Set_Format_Error(block_name.empty() ? std::string(" => No atom sites in this file ")
                                        : " => No atom sites in block " + block_name);
    return;
  }
  // The message is still empty here, as the number reader needs, because a filled one has already
  // returned after the cell.
  if (!detail::atoms_from_content(content, atoms, line, message)) {
    ORVL_Atoms::Release_Atom_List(atoms);
    Set_Format_Error(message);
    return;
  }

  std::string source;
  if (!detail::group_from_content(content, group, source, message)) {
    CS::Reset_Space_Group(group);
    Set_Format_Error(message);
    return;
  }

  // Occupancies per site of the cell, displacements as Biso or betas.
  const float general = group.Multiplicity > 1 ? static_cast<float>(group.Multiplicity) : 1.0f;
  for (int i = 1; i <= atoms.Atom_Count; ++i) {
    ORVL_Atoms::Atom_Record& a = atoms.Atoms(i);
    a.Multiplicity = CS::Position_Multiplicity(a.Position, group);
    const float m = static_cast<float>(a.Multiplicity);
    // The occupancy becomes a share of the general position: a full site of multiplicity 4 in a
    // group of 8 gives 4 * 1 / 8 = 0.5. A result under 0.00001 is replaced by the full share, so
    // an occupancy of '?', read as 0, also ends as 0.5 there.
    const float q = m * a.Occupancy / general;
    a.Occupancy = q < 1.0e-5f ? m / general : q;
    if (a.Thermal_Kind.trimmed() == "aniso") {
      // Betas depend on the reciprocal cell lengths, hence the cell argument; the deviations go
      // through the same conversion.
      a.Displacement_Tensor = CM::Convert_U_To_Beta(a.Displacement_Tensor, cell);
      a.Displacement_Tensor_Sigma = CM::Convert_U_To_Beta(a.Displacement_Tensor_Sigma, cell);
      a.Displacement_Kind = "beta";
    } else {
      // Worked out from U_Equiv for U and B rows alike; a row given as B stored B / 8 pi squared
      // there, so its B comes back up to rounding.
      a.B_Iso = Eight_Pi2_F * a.U_Equiv;
      a.Thermal_Kind = "isotr";
    }
  }
}

}  // namespace ORVL_Structure_Files
