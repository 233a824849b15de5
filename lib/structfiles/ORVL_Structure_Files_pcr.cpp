// Structure files: the structure of one phase of a control file, read through the comment headers and markers
// that the engine's control-file writer puts into every control file.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "structfiles/ORVL_Structure_Files_pcr_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

struct Numbers {
  vx::rt::FVec<float, 30> Values{};
  vx::rt::FVec<int, 30> Integers{};
  int Count = 0;
};

Numbers decode(std::string_view text) {
  Numbers n;
  ORVL_Text_Tools::GETNUM(text, n.Values, n.Integers, n.Count);
  return n;
}

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }
bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

namespace detail {

Pcr_Text::Pcr_Text(const Text_Lines& lines, int count) {
  const int n = count < lines.size() ? count : lines.size();
  for (int i = 1; i <= n; ++i) {
    std::string_view line = lines(lines.lbound() + i - 1);
    if (static_cast<int>(line.size()) > Reader_Line_Width) line = line.substr(0, Reader_Line_Width);
    stored_.emplace_back(line);
    work_.push_back(vx::rt::trim(vx::rt::adjustl(line)));
  }
}

Pcr_Phase_Count Count_PCR_Phases(const Pcr_Text& text) {
  const int n = text.count();
  // The multi-pattern layout names its pattern count on an NPATT line; the words of a comment do not count.
  bool multi_pattern = false;
  for (int i = 1; i <= n && !multi_pattern; ++i)
    multi_pattern = !text.passed_over(i) && holds(text.work(i) + ' ', "NPATT ");

  Pcr_Phase_Count found;
  if (multi_pattern) {
    for (int i = 1; i < n; ++i) {
      if (!starts_with(text.work(i), "!Nph")) continue;
      const Numbers numbers = decode(text.work(i + 1));
      if (numbers.Count > 1) {
        found.Count = numbers.Integers(1);
        found.Line = i + 1;
        return found;
      }
    }
  } else {
    // Line 1 is the title; the first line of four or more numbers is the job line, Nph its third.
    for (int i = 2; i <= n; ++i) {
      if (text.passed_over(i)) continue;
      const Numbers numbers = decode(text.work(i));
      if (numbers.Count > 3) {
        found.Count = numbers.Integers(3);
        found.Line = i;
        return found;
      }
    }
  }
  return found;
}

std::vector<int> Locate_PCR_Phase_Starts(const Pcr_Text& text, int wanted) {
  std::vector<int> starts;
  if (wanted < 1) return starts;
  bool seeking = true;
  for (int i = 1; i <= text.count(); ++i) {
    if (seeking) {
      seeking = !holds(text.work(i), "Data for PHASE");
      continue;
    }
    if (!text.work(i).empty() && text.work(i).front() == '!') continue;
    // The phase's name line, which may be blank.
    starts.push_back(i);
    if (static_cast<int>(starts.size()) == wanted) break;
    seeking = true;
  }
  return starts;
}

}  // namespace detail

PCR_Atom_Layout PCR_Atom_Layout_Of(int jbt) {
  PCR_Atom_Layout l;
  if (jbt == 0 || jbt == 2 || jbt == -2 || jbt == 6 || jbt == -6 || jbt == 10 || jbt == -10 || jbt == 1 ||
      jbt == -1 || jbt == 5 || jbt == -5)
    l.Known = true;
  l.Magnetic = jbt != 0 && jbt != 2 && jbt != -2 && jbt != 6;
  l.Leading_Integers = l.Magnetic ? 2 : 0;
  // Atoms of a nuclear phase: x y z B occ In Fin N_t; of a nuclear and magnetic one: x y z B occ N_t Spc; the
  // magnetic atoms of a magnetic phase have no N_t.
  if (!l.Magnetic)
    l.N_t_Place = 8;
  else if (jbt == 10 || jbt == -10 || jbt == -6)
    l.N_t_Place = 6;
  return l;
}

int PCR_Lines_After_Atom(const PCR_Atom_Layout& layout, int n_t) {
  // An atom of form-factor objects: its lines depend on the object.
  if (!layout.Known || (layout.N_t_Place > 0 && (n_t == 4 || n_t == 5 || n_t == -5))) return -1;
  if (!layout.Magnetic) return n_t == 2 ? 3 : 1;
  // The codes, the imaginary moment and three betas, their codes.
  if (layout.N_t_Place == 0) return 3;
  return 1 + (n_t == 1 || n_t == 3 ? 2 : 0) + (n_t == 2 || n_t == 3 ? 2 : 0);
}

int PCR_Jbt(std::string_view header, std::string_view values) {
  if (!header.empty() && header.front() == '!') header.remove_prefix(1);
  const std::vector<std::string_view> words = vx::rt::words(header);
  const Numbers n = decode(values);
  for (std::size_t k = 0; k < words.size(); ++k)
    if (words[k] == "Jbt") return static_cast<int>(k) < n.Count ? n.Integers(static_cast<int>(k) + 1) : 0;
  return 0;
}

namespace {

using detail::Pcr_Text;
using ORVL_Atoms::Atom_Record;

// The start table holds 21 entries: the first lines of up to 20 phases and the end of the last.
constexpr int Most_Phases = 20;

void fail_at(std::string_view message, int line) {
  Set_Format_Error(vx::rt::trim(message) + detail::Line_Tag(line));
}

// The data of a line: the text before a "#" that is not its first character.
std::string before_comment(const std::string& text) {
  const std::size_t hash = text.find('#');
  return hash != std::string::npos && hash > 0 ? text.substr(0, hash) : text;
}

// The next line after line i, up to last, that is neither a comment nor blank; 0 when none.
int next_data_line(const Pcr_Text& text, int i, int last) {
  for (int j = i + 1; j <= last; ++j)
    if (!text.passed_over(j)) return j;
  return 0;
}

// The first two blank-delimited words of a text and what follows them.
void split_label_type(const std::string& text, std::string& label, std::string& type, std::string& rest) {
  std::size_t p = 0;
  auto next_word = [&]() {
    const std::size_t b = text.find_first_not_of(' ', p);
    if (b == std::string::npos) {
      p = text.size();
      return std::string();
    }
    std::size_t e = text.find(' ', b);
    if (e == std::string::npos) e = text.size();
    p = e;
    return text.substr(b, e - b);
  };
  label = next_word();
  type = next_word();
  rest = text.substr(p);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The chemical symbol of an atom type, as the other readers of the module take it: the first letter in upper
// case and the second in lower case unless it is a digit or a charge sign (FE3+ gives Fe, O2- gives O).
void set_cell(const Pcr_Text& text, int first, int last, Cell_Type& cell, std::optional<std::string_view> frame) {
  int header = 0;
  for (int i = first; i <= last && header == 0; ++i)
    if (holds(text.stored(i), "alpha") && holds(text.stored(i), "gamma")) header = i;
  if (header == 0) return;
  const int line = next_data_line(text, header, last);
  if (line == 0) return;
  const Numbers numbers = decode(before_comment(text.work(line)));
  if (numbers.Count != 6) {
    fail_at(" => Problems reading Cell Parameters on PCR file ", line);
    return;
  }
  const vx::rt::V3<float> lengths{numbers.Values(1), numbers.Values(2), numbers.Values(3)};
  const vx::rt::V3<float> angles{numbers.Values(4), numbers.Values(5), numbers.Values(6)};
  CM::Set_Cell_Metrics(lengths, angles, cell, frame);
  if (CM::Cell_Error) fail_at(CM::Cell_Error_Message.view(), line);
}

void set_group(const Pcr_Text& text, int first, int last, Space_Group& group) {
  for (int i = first; i <= last; ++i) {
    if (text.passed_over(i)) continue;
    if (holds(text.stored(i), "<--Magnetic Space")) {
      fail_at(" => The phase gives its symmetry as a magnetic group, of which no crystal group is taken here ", i);
      return;
    }
    const int marker = vx::rt::index(text.stored(i), "<--Space");
    if (marker == 0) continue;
    const std::string symbol = vx::rt::fit(text.stored(i).substr(0, static_cast<std::size_t>(marker - 1)), 20);
    if (vx::rt::len_trim(symbol) == 0) {
      fail_at(" => Problems reading Space group on PCR file ", i);
      return;
    }
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, group);
    if (CS::Symmetry_Error) {
      fail_at(CS::Symmetry_Error_Message.view(), i);
      CS::Reset_Space_Group(group);
    }
    return;
  }
}

// The atoms of the block. Each atom is its atom line and its code line, and an anisotropic atom (N_t 2) also
// its beta line and the beta code line; the first line that is not an atom line (its type does not begin with
// a letter, as the profile lines after the atoms) ends them.
void read_atoms(const Pcr_Text& text, int first, int last, const Space_Group& group, Atom_List& atoms) {
  int nat_line = 0;
  for (int i = first; i <= last && nat_line == 0; ++i)
    if (starts_with(text.work(i), "!Nat")) nat_line = i;
  if (nat_line == 0) return;
  const int count_line = next_data_line(text, nat_line, last);
  if (count_line == 0) return;
  const Numbers declared_numbers = decode(text.work(count_line).substr(0, 5));
  const int declared = declared_numbers.Integers(1);
  if (declared < 1) return;
  const int jbt = PCR_Jbt(text.work(nat_line), text.work(count_line));
  const PCR_Atom_Layout layout = PCR_Atom_Layout_Of(jbt);
  if (!layout.Known) {
    fail_at(" => The atoms of a phase with Jbt " + std::to_string(jbt) +
                " carry lines that are not read here: no structure is taken from it ",
            count_line);
    return;
  }

  int header = 0;
  for (int i = first; i <= last && header == 0; ++i)
    if (holds(text.work(i), "!Atom") && holds(text.work(i), "Typ")) header = i;

  std::vector<Atom_Record> read;
  int skip = 0;
  for (int i = header == 0 ? last + 1 : header + 1; i <= last; ++i) {
    if (text.passed_over(i)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    std::string label, type, rest;
    split_label_type(before_comment(text.work(i)), label, type, rest);
    if (type.empty() || !is_letter(type.front())) break;
    const Numbers all = decode(rest);
    // The magnetic set and propagation vector of a magnetic layout stand before x.
    Numbers numbers;
    numbers.Count = all.Count - layout.Leading_Integers;
    for (int k = 1; k <= numbers.Count && k + layout.Leading_Integers <= 30; ++k) {
      numbers.Values(k) = all.Values(k + layout.Leading_Integers);
      numbers.Integers(k) = all.Integers(k + layout.Leading_Integers);
    }
    if (numbers.Count < 5) {
      fail_at(" => Problems reading the atom line on PCR file ", i);
      break;
    }
    const int n_t = layout.N_t_Place > 0 ? numbers.Integers(layout.N_t_Place) : 0;
    const int after = PCR_Lines_After_Atom(layout, n_t);
    if (after < 0) {
      fail_at(" => The form factors of atom " + label + " (N_t " + std::to_string(n_t) +
                  ") are not read here: no structure is taken from this phase ",
              i);
      break;
    }
    // x, y, z, B and occupancy are values of a crystal: finite, the occupancy not below 0.
    bool good = numbers.Values(5) >= 0.0f;
    for (int k = 1; k <= 5; ++k) good = good && std::isfinite(numbers.Values(k));
    if (!good) {
      fail_at(" => Bad x, y, z, B or occupancy of atom " + label + " on PCR file ", i);
      break;
    }
    Atom_Record atom;
    atom.Label = label;
    // A magnetic atom's type is its magnetic form factor, the element after the M (MMN2 is Mn2+).
    const bool moment_type = layout.Magnetic && all.Integers(1) != 0 && type.size() > 1 && (type[0] == 'M' || type[0] == 'm');
    atom.Chemical_Symbol = detail::Chemical_Symbol_Of(moment_type ? type.substr(1) : type);
    atom.Position = vx::rt::V3<float>{numbers.Values(1), numbers.Values(2), numbers.Values(3)};
    atom.Multiplicity = CS::Position_Multiplicity(atom.Position, group);
    atom.B_Iso = numbers.Values(4);
    atom.Occupancy = numbers.Values(5);
    atom.Thermal_Kind = "isotr";
    atom.Displacement_Kind = "beta";
    skip = after;
    const bool aniso = layout.Magnetic ? layout.N_t_Place > 0 && (n_t == 2 || n_t == 3) : n_t == 2;
    if (aniso) {
      atom.Thermal_Kind = "aniso";
      // The betas follow the atom's code line, and the moment's two lines of an atom that has both; they may stand
      // after the end of the block.
      int code_line = next_data_line(text, i, text.count());
      if (n_t == 3 && layout.Magnetic)
        for (int k = 0; k < 2 && code_line != 0; ++k) code_line = next_data_line(text, code_line, text.count());
      const int beta_line = code_line == 0 ? 0 : next_data_line(text, code_line, text.count());
      const Numbers betas =
          beta_line == 0 ? Numbers{} : decode(before_comment(text.work(beta_line)));
      bool finite = betas.Count >= 6;
      for (int k = 1; k <= 6 && finite; ++k) finite = std::isfinite(betas.Values(k));
      if (!finite) {
        fail_at(" => Problems reading the betas of atom " + label + " on PCR file ", beta_line == 0 ? i : beta_line);
        break;
      }
      for (int k = 1; k <= 6; ++k) atom.Displacement_Tensor(k) = betas.Values(k);
      i = beta_line;
      skip = 1;
    }
    read.push_back(atom);
    if (static_cast<int>(read.size()) == declared) break;
  }

  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(read.size()), atoms);
  for (int k = 1; k <= atoms.Atom_Count; ++k) atoms.Atoms(k) = read[static_cast<std::size_t>(k - 1)];
  if (!Format_Error && atoms.Atom_Count < declared)
    fail_at(" => Only " + std::to_string(atoms.Atom_Count) + " of the " + std::to_string(declared) +
                " atoms declared were found on PCR file ",
            count_line);
}

}  // namespace

void Read_PCR_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame, std::optional<int> phase) {
  ORVL_Atoms::Release_Atom_List(atoms);
  CS::Reset_Space_Group(group);

  const Pcr_Text text(lines, count);
  const int n = text.count();
  const detail::Pcr_Phase_Count declared = n < 1 ? detail::Pcr_Phase_Count{} : detail::Count_PCR_Phases(text);
  if (declared.Count < 1) {
    Set_Format_Error(detail::No_Phase_Message);
    return;
  }
  if (declared.Count > Most_Phases) {
    fail_at(" => Too many phases in this PCR file: " + std::to_string(declared.Count) + " declared, at most " +
                std::to_string(Most_Phases) + " are read ",
            declared.Line);
    return;
  }
  const std::vector<int> starts = detail::Locate_PCR_Phase_Starts(text, declared.Count);
  if (static_cast<int>(starts.size()) < declared.Count) {
    Set_Format_Error(detail::Locating_Failed_Message);
    return;
  }
  const int p = phase.value_or(1);
  if (p < 1 || p > declared.Count) {
    Set_Format_Error(" => No phase " + std::to_string(p) + " in this PCR file: it holds " +
                     std::to_string(declared.Count) + (declared.Count == 1 ? " phase" : " phases"));
    return;
  }
  // A phase runs from its name line to the line before the next phase's name line.
  const int first = starts[static_cast<std::size_t>(p - 1)];
  const int last = p < declared.Count ? starts[static_cast<std::size_t>(p)] - 1 : n;

  set_cell(text, first, last, cell, frame);
  if (Format_Error) return;
  set_group(text, first, last, group);
  if (Format_Error) return;
  read_atoms(text, first, last, group, atoms);
}

}  // namespace ORVL_Structure_Files
