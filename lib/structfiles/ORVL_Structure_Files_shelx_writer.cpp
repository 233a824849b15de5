// Structure files: the SHELX instruction writer.
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace {

using ORVL_Atoms::Atom_Record;

// SHELX reads 80 columns of a line; the remarks on merged labels are wrapped to stay within them.
constexpr int Remark_Width = 80;
// Units searched for the file already open in the program.

// The lattice numbers of LATT by lattice letter; any other letter is primitive.
int lattice_number(char letter) {
  switch (letter) {
    case 'I': return 2;
    case 'R': return 3;
    case 'F': return 4;
    case 'A': return 5;
    case 'B': return 6;
    case 'C': return 7;
    default: return 1;
  }
}

template <typename Values>
bool all_finite(const Values& v) {
  for (int k = 1; k <= v.size(); ++k)
    if (!std::isfinite(v(k))) return false;
  return true;
}

std::string label_of(const Atom_Record& a) { return vx::rt::trim(vx::rt::adjustl(a.Label.view())); }

// The element as SFAC names it (Fe, O), blank when the atom has none.
std::string element_of(const Atom_Record& a) {
  std::string s = vx::rt::trim(vx::rt::adjustl(a.Chemical_Symbol.view()));
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  if (s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z') s[1] = static_cast<char>(s[1] - 'A' + 'a');
  return s;
}

// What the file will say, checked and worked out before it is opened.
struct Shelx_Content {
  std::vector<std::string> elements;
  std::vector<float> units;
  std::vector<int> sfac;  // per atom, 0 for an atom without element
};

// False with the error state set when the input cannot give a file that SHELX and the readers take.
bool check_input(float wavelength, const Cell_Type& cell, const Space_Group& group, const Atom_List& atoms) {
  if (!std::isfinite(wavelength)) {
    Set_Format_Error("The wavelength is not a finite number");
    return false;
  }
  if (!all_finite(cell.Lengths) || !all_finite(cell.Angles) || !all_finite(cell.Length_Sigmas) ||
      !all_finite(cell.Angle_Sigmas)) {
    Set_Format_Error("The cell parameters or their standard deviations are not finite numbers");
    return false;
  }
  if (group.Multiplicity < 1 || group.Operator_Texts.size() < 1) {
    Set_Format_Error("The space group has no symmetry operators");
    return false;
  }
  const int n = atoms.Atom_Count < atoms.Atoms.size() ? atoms.Atom_Count : atoms.Atoms.size();
  for (int j = 1; j <= n; ++j) {
    const Atom_Record& a = atoms.Atoms(j);
    // A line without its name would be read with its SFAC number as the name.
    if (label_of(a).empty()) {
      Set_Format_Error("The atom " + std::to_string(j) + " has no label");
      return false;
    }
    if (!all_finite(a.Position) || !std::isfinite(a.Occupancy)) {
      Set_Format_Error("The coordinates or the occupancy of the atom " + label_of(a) + " are not finite numbers");
      return false;
    }
  }
  return true;
}

// The distinct elements in order of first appearance, their atoms in the cell and each atom's SFAC number.
// False with the error state set when there are more elements than the readers take.
bool gather_content(const Space_Group& group, const Atom_List& atoms, int count, Shelx_Content& c) {
  c.sfac.assign(static_cast<std::size_t>(count), 0);
  for (int j = 1; j <= count; ++j) {
    const Atom_Record& a = atoms.Atoms(j);
    const std::string e = element_of(a);
    if (e.empty()) continue;
    std::size_t k = 0;
    while (k < c.elements.size() && c.elements[k] != e) ++k;
    if (k == c.elements.size()) {
      if (static_cast<int>(k) >= SHELX_Symbol_Capacity) {
        Set_Format_Error("More than " + std::to_string(SHELX_Symbol_Capacity) + " SFAC symbols");
        return false;
      }
      c.elements.push_back(e);
      c.units.push_back(0.0f);
    }
    c.sfac[static_cast<std::size_t>(j - 1)] = static_cast<int>(k) + 1;
    // Occupancies are per general position (SHELX's site occupation factors): a full site on a special position
    // holds its site multiplicity over the general one.
    c.units[k] += static_cast<float>(group.Multiplicity) * a.Occupancy;
  }
  return true;
}

// A count of UNIT to two decimals, without them when it is whole.
std::string unit_text(float units) {
  const float rounded = std::round(units * 100.0f) / 100.0f;
  if (rounded == std::round(rounded)) return vx::rt::sformat("(i0)", static_cast<int>(std::round(rounded)));
  return vx::rt::trim(vx::rt::adjustl(vx::rt::sformat_fitted("(f12.2)", rounded)));
}

// A line of the instruction name and its words, each after one blank; the name alone keeps its blank.
std::string words_line(std::string_view name, const std::vector<std::string>& words) {
  if (words.empty()) return vx::rt::sformat("(2a)", name, " ");
  return vx::rt::sformat("(a," + std::to_string(words.size()) + "(1x,a))", name, words);
}

// REM lines naming, for every cut label that stands for several labels, the labels it stands for.
void merged_label_remarks(const Atom_List& atoms, int count, std::vector<std::string>& out) {
  std::vector<std::string> cuts;
  std::vector<std::vector<std::string>> merged;
  for (int j = 1; j <= count; ++j) {
    const std::string full = label_of(atoms.Atoms(j));
    const std::string cut = full.substr(0, full.size() < 4 ? full.size() : 4);
    std::size_t k = 0;
    while (k < cuts.size() && cuts[k] != cut) ++k;
    if (k == cuts.size()) {
      cuts.push_back(cut);
      merged.emplace_back();
    }
    std::vector<std::string>& group = merged[k];
    bool seen = false;
    for (const std::string& l : group) seen = seen || l == full;
    if (!seen) group.push_back(full);
  }
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    if (merged[k].size() < 2) continue;
    std::vector<std::string> words = merged[k];
    words.emplace_back("written");
    words.emplace_back("as");
    words.push_back(cuts[k]);
    std::vector<std::string> line;
    int width = 3;
    for (const std::string& w : words) {
      const int add = 1 + static_cast<int>(w.size());
      if (!line.empty() && width + add > Remark_Width) {
        out.push_back(words_line("REM", line));
        line.clear();
        width = 3;
      }
      line.push_back(w);
      width += add;
    }
    out.push_back(words_line("REM", line));
  }
}

// The operators after the identity that SYMM lists: the reduced set, or, when LATT cannot give the inversion
// because its centre is off the origin, every operator but the centring translations.
int symm_operator_count(const Space_Group& group) {
  int n = group.Reduced_Operator_Count;
  if (group.Centrosymmetry_Code == 0) {
    const int centrings = group.Centring_Count > 0 ? group.Centring_Count : 1;
    n = 2 * n < group.Multiplicity / centrings ? 2 * n : group.Multiplicity / centrings;
  }
  return n < group.Operator_Texts.size() ? n : group.Operator_Texts.size();
}

std::vector<std::string> instruction_lines(int job, std::string_view title, float wavelength, int z,
                                           const Cell_Type& cell, const Space_Group& group, const Atom_List& atoms,
                                           int count, const Shelx_Content& content) {
  std::vector<std::string> out;
  out.push_back(vx::rt::sformat("(2a)", "TITL ", vx::rt::trim(title)));
  merged_label_remarks(atoms, count, out);
  out.push_back(vx::rt::sformat_fitted("(a,f8.5,3(1x,f9.4),3(1x,f7.3))", "CELL ", wavelength, cell.Lengths, cell.Angles));
  out.push_back(vx::rt::sformat_fitted("(a,i3,5x,f8.4,2(1x,f8.4),3(1x,f7.3))", "ZERR ", z, cell.Length_Sigmas,
                                cell.Angle_Sigmas));
  // LATT gives the inversion only through the origin: a centre elsewhere comes with the SYMM operators.
  const int sign = group.Centrosymmetry_Code == 0 || group.Centrosymmetry_Code == 1 ? -1 : 1;
  out.push_back(vx::rt::sformat_fitted("(a,i2)", "LATT ", sign * lattice_number(group.Lattice_Letter(1))));
  const int n = symm_operator_count(group);
  for (int k = 2; k <= n; ++k)
    out.push_back(vx::rt::sformat("(2a)", "SYMM ", ORVL_Text_Tools::Upper_Case_Copy(group.Operator_Texts(k).view())));
  out.push_back(words_line("SFAC", content.elements));
  std::vector<std::string> units;
  for (float u : content.units) units.push_back(unit_text(u));
  out.push_back(words_line("UNIT", units));
  switch (job) {
    case 0: out.emplace_back("PATT "); break;
    case 1: out.emplace_back("TREF "); break;
    case 2:
      out.emplace_back("L.S. 10");
      out.emplace_back("FVAR 1.0");
      out.emplace_back("WGHT 0.2");
      out.emplace_back("FMAP 2");
      for (int j = 1; j <= count; ++j) {
        const Atom_Record& a = atoms.Atoms(j);
        // The label's first four characters, blank-padded: the name must start the line.
        out.push_back(vx::rt::sformat_fitted("(a4,i3,4(1x,f11.5))", vx::rt::adjustl(a.Label.view()),
                                      content.sfac[static_cast<std::size_t>(j - 1)], a.Position, a.Occupancy + 10.0f));
      }
      break;
    default: break;
  }
  out.emplace_back("HKLF 4");
  out.emplace_back("END ");
  return out;
}

}  // namespace

void Write_SHELX_Instruction_File(std::string_view file_name, int job, std::string_view title, float wavelength,
                                  int z, const Cell_Type& cell, const Space_Group& group, const Atom_List& atoms) {
  Init_Format_Error();
  if (!check_input(wavelength, cell, group, atoms)) return;
  const int count = atoms.Atom_Count < atoms.Atoms.size() ? atoms.Atom_Count : atoms.Atoms.size();
  Shelx_Content content;
  if (!gather_content(group, atoms, count, content)) return;
  const std::vector<std::string> lines =
      instruction_lines(job, title, wavelength, z, cell, group, atoms, count, content);

  (void)detail::Write_Lines_To_File(file_name, lines);
}

}  // namespace ORVL_Structure_Files
