// Structure files: the SHELX structure reader and its atom reader.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace {

namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;

// 8 pi^2: B = 8 pi^2 U.
constexpr float B_From_U = 78.95683f;
// SHELX reads only the first 80 columns of a line.
constexpr int Shelx_Line_Width = 80;

// Instruction names of SHELXL, SHELXS and SHELXD; SHELX itself tells an instruction by its first four letters.
constexpr std::string_view Instruction_Names[] = {
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BEDE", "BIND", "BLOC", "BOND", "BUMP", "CELL", "CGLS",
    "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "DSUL", "EADP", "EGEN", "END",  "EQIV",
    "ESEL", "EXTI", "EXYZ", "FEND", "FIND", "FLAT", "FMAP", "FRAG", "FREE", "FRES", "FVAR", "GRID", "HFIX", "HKLF",
    "HOPE", "HTAB", "INIT", "ISOR", "LATT", "LAUE", "LIST", "L.S.", "LONE", "MERG", "MIND", "MOLE", "MORE", "MOVE",
    "MPLA", "NCSY", "NEUT", "NTPR", "NTRY", "OMIT", "PART", "PATS", "PATT", "PHAN", "PLAN", "PLOP", "PRIG", "PSEE",
    "REM",  "RESI", "RESO", "RIGU", "RTAB", "SADI", "SAME", "SEED", "SFAC", "SHEL", "SIMU", "SIZE", "SKIP", "SPEC",
    "SPIN", "STIR", "SUMP", "SWAT", "SYMM", "TANG", "TEMP", "TEXP", "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT",
    "VECT", "WEED", "WGHT", "WIGL", "WPDB", "XNPD", "ZERR"};

// The name an instruction is known by: its first four letters, in upper case.
std::string instruction_key(std::string_view word) {
  return ORVL_Text_Tools::Upper_Case_Copy(word.substr(0, std::min<std::size_t>(word.size(), 4)));
}

// REM and END are the only names of three letters; any other short word is an atom's name.
bool is_instruction(std::string_view word) {
  const std::string key = instruction_key(word);
  for (std::string_view name : Instruction_Names)
    if (key == name) return true;
  return false;
}

// Lines that end the instruction text: what follows (Q peaks of a .res file, for instance) is not read.
bool ends_text(std::string_view word) {
  const std::string key = instruction_key(word);
  return key == "HKLF" || key == "END";
}

// One word read as GETNUM reads it: whether it is exactly one number, and its value and integer part.
struct Word_Number {
  bool ok = false;
  float value = 0.0f;
  int integer = 0;
};

Word_Number read_number(std::string_view word) {
  vx::rt::FVec<float, 2> v{};
  vx::rt::FVec<int, 2> iv{};
  int n = 0;
  ORVL_Text_Tools::GETNUM(word, v, iv, n);
  Word_Number w{!ORVL_Text_Tools::Text_Error_Flag && n == 1, v(1), iv(1)};
  ORVL_Text_Tools::reset_err_text();
  return w;
}

bool is_number(std::string_view word) { return read_number(word).ok; }
float number_of(std::string_view word) { return read_number(word).value; }
int integer_of(std::string_view word) { return read_number(word).integer; }

std::string line_tag(int line) { return detail::Line_Tag(line); }

// The words of one physical line within SHELX's 80 columns, without a comment after "!"; continued is set when
// the line ends in the continuation mark "=" (anything after the mark is not read). SHELX quotes nothing, so a
// stray double quote must not join words as the library's word splitter would.
std::vector<std::string> physical_words(std::string_view line, bool& continued) {
  continued = false;
  std::string text(line.substr(0, std::min<std::size_t>(line.size(), Shelx_Line_Width)));
  const std::size_t bang = text.find('!');
  if (bang != std::string::npos) text.erase(bang);
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    std::string word = text.substr(i, j - i);
    if (word == "=") {
      continued = true;
      break;
    }
    words.push_back(std::move(word));
    i = j;
  }
  return words;
}

// One instruction or atom: a line with its continuation lines.
struct Logical_Line {
  int first = 0;
  int last = 0;
  std::vector<std::string> words;
};

// The logical line that starts at physical line i (i <= last); false with the error state set when a continued
// line has no continuation within the range.
bool read_logical_line(const Text_Lines& lines, int i, int last, Logical_Line& out) {
  out.first = i;
  out.last = i;
  bool continued = false;
  out.words = physical_words(lines(i), continued);
  // Titles and remarks are free text: a "=" there marks nothing.
  if (!out.words.empty()) {
    const std::string key = instruction_key(out.words.front());
    if (key == "TITL" || key == "REM") continued = false;
  }
  while (continued) {
    const int next = out.last + 1;
    bool cut = next > last;
    if (!cut) {
      // A continuation line starts with a blank; an instruction in the first column instead means the continued
      // line was cut off.
      const std::string& nl = lines(next);
      bool next_continued = false;
      const std::vector<std::string> more = physical_words(nl, next_continued);
      cut = !nl.empty() && nl[0] != ' ' && nl[0] != '\t' && !more.empty() && is_instruction(more.front());
      if (!cut) {
        out.words.insert(out.words.end(), more.begin(), more.end());
        out.last = next;
        continued = next_continued;
      }
    }
    if (cut) {
      Set_Format_Error("Continuation line missing after \"=\"" + line_tag(out.last));
      return false;
    }
  }
  return true;
}

// Word k (0 the instruction's name) of the logical line that starts at physical line i, as the file writes it.
std::string ll_word_of(const Text_Lines& lines, int i, std::size_t k) {
  Logical_Line ll;
  if (!read_logical_line(lines, i, lines.size(), ll) || k >= ll.words.size()) return std::string();
  return ll.words[k];
}

std::string join_words(const std::vector<std::string>& words, std::size_t from) {
  std::string s;
  for (std::size_t k = from; k < words.size(); ++k) {
    if (!s.empty()) s += ' ';
    s += words[k];
  }
  return s;
}

// The numbers of the words after the instruction name, as the keyword finders read them: up to the first word
// that is not a number.
std::vector<float> instruction_numbers(const std::vector<std::string>& words) {
  std::vector<float> v;
  for (std::size_t k = 1; k < words.size(); ++k) {
    if (!is_number(words[k])) break;
    v.push_back(number_of(words[k]));
  }
  return v;
}

struct Atom_Line_Form {
  bool atom = false;
  bool aniso = false;
};

// Atoms are name, SFAC number, x, y, z, then occupancy, U (a Q peak's height after it is not read), or the six
// U of an anisotropic atom; every value must be a number.
Atom_Line_Form atom_form(const std::vector<std::string>& words) {
  Atom_Line_Form form;
  const int n = static_cast<int>(words.size());
  int numeric = 0;
  if (n >= 5 && n <= 7)
    numeric = n;
  else if (n == 8)
    numeric = 7;
  else if (n == 12)
    numeric = 12;
  else
    return form;
  if (is_instruction(words.front())) return form;
  for (int k = 2; k <= numeric; ++k)
    if (!is_number(words[static_cast<std::size_t>(k - 1)])) return form;
  form.atom = true;
  form.aniso = n == 12;
  return form;
}

// A value coded with a free variable: 10 + p is p fixed, 10k + p is p times free variable k, and -(10k + p) is p
// times one minus free variable k, the complement of a disordered pair. False (error state set) when the code
// names a free variable that the FVAR lines did not give; word is the code as the file writes it.
bool decode_occupancy(float& q, const vx::rt::Vec<float>& fv, int line, const std::string& word) {
  const float m = std::fabs(q);
  if (m <= 10.0f) return true;
  if (q > 10.0f && q < 20.0f) {
    q -= 10.0f;
    return true;
  }
  // No free variable lies beyond the ten FVAR holds, so a code that large (or not finite) is no code at all.
  if (!(m < 1.0e6f)) {
    Set_Format_Error("Occupancy code " + word + " out of range" + line_tag(line));
    return false;
  }
  const int k = static_cast<int>(m / 10.0f);
  if (k >= 2 && k > fv.size()) {
    Set_Format_Error("Free variable " + std::to_string(k) + " is not given by FVAR" + line_tag(line));
    return false;
  }
  for (int j = 2; j <= fv.size(); ++j) {
    const float lo = 10.0f * static_cast<float>(j);
    if (m > lo && m < lo + 10.0f) {
      const float p = m - lo;
      q = q > 0.0f ? p * fv(j) : p * (1.0f - fv(j));
      return true;
    }
  }
  return true;
}

}  // namespace

namespace detail {

void read_shelx_atoms(const Text_Lines& lines, int first, int last, const vx::rt::Vec<float>& free_variables,
                      const Text_Lines& symbols, const Cell_Type& cell, Atom_List& atoms) {
  Init_Format_Error();
  ORVL_Atoms::Release_Atom_List(atoms);
  if (first < 1) first = 1;
  if (last > lines.size()) last = lines.size();
  if (last < first) return;

  Atom_List work;
  ORVL_Atoms::Allocate_Atom_List(last - first + 1, work);
  std::vector<int> atom_line;
  std::vector<std::string> occupancy_word;  // as the file writes it, for the refusal that names it
  int n = 0;
  for (int i = first; i <= last;) {
    Logical_Line ll;
    if (!read_logical_line(lines, i, last, ll)) return;
    i = ll.last + 1;
    if (ll.words.empty()) continue;
    if (ends_text(ll.words.front())) break;
    const Atom_Line_Form form = atom_form(ll.words);
    if (!form.atom) {
      // A name that is no instruction followed by an SFAC number begins an atom: a row of it that does not read is
      // refused at its line, never passed over as if it were some other instruction.
      if (ll.words.size() >= 5 && !is_instruction(ll.words.front()) && is_number(ll.words[1])) {
        const std::size_t top = std::min<std::size_t>(ll.words.size(), 12);
        std::size_t k = 2;
        while (k < top && is_number(ll.words[k])) ++k;
        Set_Format_Error(k < top ? "Bad number " + ll.words[k] + " of atom " + ll.words[0] + line_tag(ll.first)
                                 : "Atom " + ll.words[0] + " with " + std::to_string(ll.words.size() - 2) +
                                       " values, neither an isotropic nor an anisotropic atom" + line_tag(ll.first));
        return;
      }
      continue;
    }
    // A value beyond the range of a real (1e39) would be carried as Infinity into every file made from it.
    for (std::size_t k = 1; k < (form.aniso ? 12u : std::min<std::size_t>(ll.words.size(), 7)); ++k) {
      if (!std::isfinite(number_of(ll.words[k]))) {
        Set_Format_Error("Bad number " + ll.words[k] + " of atom " + ll.words[0] + line_tag(ll.first));
        return;
      }
    }

    const int sfac = integer_of(ll.words[1]);
    // Number 0 is what files without scattering factors carry; any other number must name an SFAC symbol.
    const bool known = sfac >= 1 && sfac <= symbols.size() && vx::rt::len_trim(symbols(sfac)) > 0;
    if (sfac != 0 && !known) {
      Set_Format_Error("SFAC number " + ll.words[1] + " out of range" + line_tag(ll.first));
      return;
    }
    ++n;
    ORVL_Atoms::Atom_Record& a = work.Atoms(n);
    atom_line.push_back(ll.first);
    occupancy_word.push_back(ll.words.size() >= 6 ? ll.words[5] : std::string("1"));
    a.Label = ll.words[0].substr(0, std::min<std::size_t>(ll.words[0].size(), 4));
    if (known) a.Chemical_Symbol = detail::Chemical_Symbol_Of(vx::rt::adjustl(symbols(sfac)));
    for (int k = 1; k <= 3; ++k) a.Position(k) = number_of(ll.words[static_cast<std::size_t>(k + 1)]);
    if (ll.words.size() >= 6) a.Occupancy = number_of(ll.words[5]);
    a.Displacement_Kind = "u_ij";
    a.Thermal_Kind = "isotr";
    if (form.aniso) {
      // SHELX gives U11 U22 U33 U23 U13 U12; the record holds 11 22 33 12 13 23.
      static constexpr std::array<int, 6> from = {7, 8, 9, 12, 11, 10};
      for (int k = 1; k <= 6; ++k)
        a.Displacement_Tensor(k) = number_of(ll.words[static_cast<std::size_t>(from[static_cast<std::size_t>(k - 1)] - 1)]);
      a.Thermal_Kind = "aniso";
    } else if (ll.words.size() >= 7) {
      a.U_Equiv = number_of(ll.words[6]);
    }
  }

  ORVL_Atoms::Allocate_Atom_List(n, atoms);
  for (int j = 1; j <= n; ++j) atoms.Atoms(j) = work.Atoms(j);
  ORVL_Atoms::Release_Atom_List(work);

  for (int j = 1; j <= n; ++j) {
    ORVL_Atoms::Atom_Record& a = atoms.Atoms(j);
    const int line = atom_line[static_cast<std::size_t>(j - 1)];
    for (int k = 1; k <= 3; ++k)
      if (a.Position(k) >= 10.0f) a.Position(k) -= 10.0f;
    if (!decode_occupancy(a.Occupancy, free_variables, line, occupancy_word[static_cast<std::size_t>(j - 1)])) {
      ORVL_Atoms::Release_Atom_List(atoms);
      return;
    }
    if (!(a.Occupancy >= 0.0f) || !std::isfinite(a.Occupancy)) {
      Set_Format_Error("Negative occupancy " + occupancy_word[static_cast<std::size_t>(j - 1)] + " of atom " +
                       a.Label.trimmed() + line_tag(line));
      ORVL_Atoms::Release_Atom_List(atoms);
      return;
    }
    if (a.Thermal_Kind.view() == "aniso") {
      a.U_Equiv = CM::Equivalent_Uiso(cell, a.Displacement_Tensor);
      a.B_Iso = B_From_U * a.U_Equiv;
      continue;
    }
    const float m = -a.U_Equiv;
    if (m >= 0.5f && m <= 5.0f && j >= 2) {
      // A riding atom: m times the U of the atom it rides on, the nearest non-hydrogen atom before it (its
      // equivalent U when anisotropic, already worked out above).
      for (int p = j - 1; p >= 1; --p) {
        const ORVL_Atoms::Atom_Record& pivot = atoms.Atoms(p);
        if (pivot.Chemical_Symbol.view() == "H ") continue;
        a.U_Equiv = m * pivot.U_Equiv;
        break;
      }
    }
    a.B_Iso = B_From_U * a.U_Equiv;
  }
}

}  // namespace detail

void Read_SHELX_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                          std::optional<std::string_view> frame) {
  Init_Format_Error();
  ORVL_Atoms::Release_Atom_List(atoms);
  CS::Reset_Space_Group(group);
  if (count > lines.size()) count = lines.size();

  int cell_line = 0, zerr_line = 0, latt_line = 0;
  std::vector<float> cell_numbers, zerr_numbers;
  int lattice = 1;
  std::vector<std::string> generators;
  std::vector<int> generator_lines;
  bool symm_done = false;
  Text_Lines symbols(SHELX_Symbol_Capacity);
  int symbol_count = 0;
  std::vector<float> free_values;
  for (int i = 1; i <= count;) {
    Logical_Line ll;
    if (!read_logical_line(lines, i, count, ll)) return;
    i = ll.last + 1;
    if (ll.words.empty()) continue;
    const std::string& name = ll.words.front();
    if (ends_text(name)) break;
    const std::string key = instruction_key(name);
    if (key == "CELL" && cell_line == 0) {
      cell_line = ll.first;
      cell_numbers = instruction_numbers(ll.words);
    } else if (key == "ZERR" && zerr_line == 0) {
      zerr_line = ll.first;
      zerr_numbers = instruction_numbers(ll.words);
    } else if (key == "LATT" && latt_line == 0) {
      latt_line = ll.first;
      const std::vector<float> v = instruction_numbers(ll.words);
      if (v.size() == 1) lattice = integer_of(ll.words[1]);
    } else if (key == "SYMM" && !symm_done) {
      const std::string text = join_words(ll.words, 1);
      if (text.empty()) {
        symm_done = true;
        continue;
      }
      if (static_cast<int>(generators.size()) >= SHELX_Operator_Capacity) {
        Set_Format_Error("More than " + std::to_string(SHELX_Operator_Capacity) + " symmetry operators" +
                         line_tag(ll.first));
        return;
      }
      generators.push_back(text.substr(0, std::min<std::size_t>(text.size(), 60)));
      generator_lines.push_back(ll.first);
    } else if (key == "SFAC") {
      // The short form lists element symbols; the long form gives one label followed by its coefficients.
      for (std::size_t k = 1; k < ll.words.size() && !is_number(ll.words[k]); ++k) {
        if (symbol_count >= SHELX_Symbol_Capacity) {
          Set_Format_Error("More than " + std::to_string(SHELX_Symbol_Capacity) + " SFAC symbols" +
                           line_tag(ll.first));
          return;
        }
        symbols(++symbol_count) = vx::rt::fit(ll.words[k], 2);
      }
    } else if (key == "FVAR") {
      // Further FVAR lines go on with the free variables of the first.
      const std::vector<float> v = instruction_numbers(ll.words);
      if (free_values.size() + v.size() > static_cast<std::size_t>(SHELX_Free_Variable_Capacity)) {
        Set_Format_Error("More than " + std::to_string(SHELX_Free_Variable_Capacity) + " free variables" +
                         line_tag(ll.first));
        return;
      }
      free_values.insert(free_values.end(), v.begin(), v.end());
    }
  }

  if (cell_line == 0) {
    Set_Format_Error("No CELL instruction");
    return;
  }
  if (cell_numbers.size() != 7) {
    Set_Format_Error("The CELL instruction needs the wavelength and six cell parameters" + line_tag(cell_line));
    return;
  }
  if (latt_line == 0) {
    Set_Format_Error("No LATT instruction");
    return;
  }

  // Every number of CELL and ZERR is finite, the wavelength and the deviations not negative, and the cell one that
  // the one check of a cell takes: each refused by its instruction, its line and its value.
  static constexpr const char* cell_names[7] = {"wavelength", "a", "b", "c", "alpha", "beta", "gamma"};
  for (std::size_t k = 0; k < 7; ++k) {
    const bool bad_cell_number = !std::isfinite(cell_numbers[k]) || (k == 0 && cell_numbers[k] < 0.0f);
    if (bad_cell_number) {
      Set_Format_Error("Bad " + std::string(cell_names[k]) + " in CELL: " + ll_word_of(lines, cell_line, k + 1) +
                       line_tag(cell_line));
      return;
    }
    if (zerr_numbers.size() == 7 && (!std::isfinite(zerr_numbers[k]) || zerr_numbers[k] < 0.0f)) {
      Set_Format_Error("Bad number in ZERR: " + ll_word_of(lines, zerr_line, k + 1) + line_tag(zerr_line));
      return;
    }
  }
  {
    const int fault = CM::Cell_Parameter_Fault(vx::rt::V3<float>{cell_numbers[1], cell_numbers[2], cell_numbers[3]},
                                               vx::rt::V3<float>{cell_numbers[4], cell_numbers[5], cell_numbers[6]});
    if (fault >= 1 && fault <= 6) {
      Set_Format_Error("Bad " + std::string(cell_names[fault]) + " in CELL: " +
                       ll_word_of(lines, cell_line, static_cast<std::size_t>(fault) + 1) + line_tag(cell_line));
      return;
    }
    if (fault == 7) {
      Set_Format_Error("Bad cell parameters: the angles close no cell" + line_tag(cell_line));
      return;
    }
  }

  vx::rt::V3<float> lengths{}, angles{}, length_sigmas{}, angle_sigmas{};
  for (int k = 1; k <= 3; ++k) {
    lengths(k) = cell_numbers[static_cast<std::size_t>(k)];
    angles(k) = cell_numbers[static_cast<std::size_t>(k + 3)];
    if (zerr_numbers.size() == 7) {
      length_sigmas(k) = zerr_numbers[static_cast<std::size_t>(k)];
      angle_sigmas(k) = zerr_numbers[static_cast<std::size_t>(k + 3)];
    }
  }
  const std::string frame_code = frame ? std::string(*frame) : std::string("A");
  CM::Set_Cell_Metrics(lengths, angles, cell, frame_code, length_sigmas, angle_sigmas);
  if (CM::Cell_Error) {
    Set_Format_Error(vx::rt::trim(vx::rt::adjustl(CM::Cell_Error_Message.view())) + line_tag(cell_line));
    return;
  }

  // The operators SHELX leaves to LATT: the inversion of a centrosymmetric structure and the centring.
  std::vector<std::string> implicit;
  if (lattice > 0) implicit.emplace_back("-X,-Y,-Z");
  switch (std::abs(lattice)) {
    case 2: implicit.emplace_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3:
      implicit.emplace_back("X+2/3,Y+1/3,Z+1/3");
      implicit.emplace_back("X+1/3,Y+2/3,Z+2/3");
      break;
    case 4:
      implicit.emplace_back("X,Y+1/2,Z+1/2");
      implicit.emplace_back("X+1/2,Y,Z+1/2");
      implicit.emplace_back("X+1/2,Y+1/2,Z");
      break;
    case 5: implicit.emplace_back("X,Y+1/2,Z+1/2"); break;
    case 6: implicit.emplace_back("X+1/2,Y,Z+1/2"); break;
    case 7: implicit.emplace_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  if (generators.size() + implicit.size() > static_cast<std::size_t>(SHELX_Operator_Capacity)) {
    Set_Format_Error("More than " + std::to_string(SHELX_Operator_Capacity) + " symmetry operators" +
                     line_tag(latt_line));
    return;
  }
  // Each SYMM line is an operator by itself: one that does not read is refused at its line.
  for (std::size_t k = 0; k < generator_lines.size(); ++k) {
    std::string why;
    if (!SHELX_Operator_Reads(generators[k], why)) {
      Set_Format_Error("SYMM " + generators[k] + ": " + why + line_tag(generator_lines[k]));
      return;
    }
  }
  generators.insert(generators.end(), implicit.begin(), implicit.end());
  // P1 has no operator to generate it from but the identity.
  if (generators.empty()) generators.emplace_back("X,Y,Z");
  CS::Set_SpaceGroup(" ", group, &generators, static_cast<int>(generators.size()), "gen");
  if (CS::Symmetry_Error) {
    Set_Format_Error(vx::rt::trim(vx::rt::adjustl(CS::Symmetry_Error_Message.view())));
    return;
  }

  vx::rt::Vec<float> fv(free_values.empty() ? 1 : static_cast<int>(free_values.size()), 1.0f);
  for (std::size_t k = 0; k < free_values.size(); ++k) fv(static_cast<int>(k) + 1) = free_values[k];
  detail::read_shelx_atoms(lines, 1, count, fv, symbols, cell, atoms);
  if (Format_Error) return;

  for (int j = 1; j <= atoms.Atom_Count; ++j) {
    ORVL_Atoms::Atom_Record& a = atoms.Atoms(j);
    a.Multiplicity = CS::Position_Multiplicity(a.Position, group);
    if (a.Thermal_Kind.view() == "aniso") {
      a.U_Equiv = CM::Equivalent_Uiso(cell, a.Displacement_Tensor);
      a.B_Iso = B_From_U * a.U_Equiv;
      if (a.Displacement_Kind.view() == "u_ij") {
        a.Displacement_Tensor = CM::Convert_U_To_Beta(a.Displacement_Tensor, cell);
        a.Displacement_Tensor_Sigma = CM::Convert_U_To_Beta(a.Displacement_Tensor_Sigma, cell);
      } else if (a.Displacement_Kind.view() == "b_ij") {
        a.Displacement_Tensor = CM::Convert_B_To_Beta(a.Displacement_Tensor, cell);
        a.Displacement_Tensor_Sigma = CM::Convert_B_To_Beta(a.Displacement_Tensor_Sigma, cell);
      }
      a.Displacement_Kind = "beta";
    } else {
      a.B_Iso = B_From_U * a.U_Equiv;
    }
  }
}

}  // namespace ORVL_Structure_Files
