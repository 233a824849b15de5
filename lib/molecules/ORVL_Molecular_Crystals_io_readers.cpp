// Molecular crystals: the molecule readers (MOLE and MOLEX blocks on a unit or in lines held in memory) and
// the free-atom reader.
#include <charconv>
#include <string>
#include <string_view>

#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "molecules/ORVL_Molecular_Crystals_internal.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Molecular_Crystals {

namespace TT = ORVL_Text_Tools;
using vx::rt::Text;
using vx::rt::TextRef;

namespace {

// Text past these columns is cut off without an error. Shorter lines are padded to the same
// widths, which lets later code look at line[0] even when the record was blank.
constexpr int Molecule_Line_Width = 150;
constexpr int Free_Atom_Line_Width = 80;

void fail_named(std::string_view message, const Molecule_Record& molecule) {
  detail::Set_Error(std::string(message).append(molecule.Name.trimmed()));
}

// Only blanks are skipped, so a leading tab stays in column one. An all-blank line comes back as
// width blanks.
std::string left_adjusted(std::string_view line, int width) {
  size_t k = 0;
  while (k < line.size() && line[k] == ' ') ++k;
  return vx::rt::fit(line.substr(k), width);
}

// A record as the readers see it: a trailing CR dropped, then cut or blank-padded to the width.
std::string record_of(std::string raw, int width) {
  // The CR has to go before the padding, since afterwards it would no longer be the last character
  // and would stay inside the text.
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  return vx::rt::fit(raw, width);
}

// Blanks take the place of the comment, so the line keeps its length: "1 2 ! x" becomes "1 2"
// followed by four blanks.
std::string without_comment(const std::string& line) {
  const size_t k = line.find('!');
  if (k == std::string::npos) return line;
  return vx::rt::fit(std::string_view(line).substr(0, k), static_cast<int>(line.size()));
}

// The key must be given in capitals. It is matched as a prefix, so "Molecule" passes for "MOLE",
// and so does "MOLEX".
bool head_is(std::string_view line, std::string_view key) {
  return TT::Upper_Case_Copy(line.substr(0, key.size())) == key;
}

// A whole number as a free-format read takes it: an optional sign and digits, nothing else.
bool read_whole_number(std::string_view word, int& n) {
  std::string w = vx::rt::trim(word);
  // std::from_chars refuses a leading plus, so it is taken off first.
  if (!w.empty() && w.front() == '+') w.erase(0, 1);
  if (w.empty()) return false;
  const char* end = w.data() + w.size();
  auto [p, ec] = std::from_chars(w.data(), end, n);
  // The whole word must be used up: "12a" and "12.0" stop early and fail, and a number too large
  // for int fails through ec.
  return ec == std::errc() && p == end;
}

// Numbers of a text, with room for more than any line may hold so that a count above the expected one shows.
struct Numbers {
  // The longest line wanted holds nine numbers, the tensor S, so ten places let one number too
  // many show in count. Both arrays are 1-based and start at zero.
  vx::rt::FVec<float, 10> r{};
  vx::rt::FVec<int, 10> i{};
  int count = 0;
  void read(std::string_view text) {
    TT::GETNUM(text, r, i, count);
    // Callers judge a text by count alone, so an error text left by GETNUM is cleared rather than
    // carried into a later step.
    TT::reset_err_text();
  }
};

// Where the lines of a molecule come from. Each line is given left-adjusted and blank-padded to the
// reader's width; false at the end of the input or on a read error.
class Line_Source {
 public:
  virtual ~Line_Source() = default;
  virtual bool next(std::string& line) = 0;
};

// Takes one record from the unit per call, so the unit stands just after the last line used and a
// further read goes on from there. It neither opens nor closes the unit.
class Unit_Source final : public Line_Source {
 public:
  explicit Unit_Source(int unit) : unit_(unit) {}
  bool next(std::string& line) override {
    std::string raw;
    if (!vx::rt::read_line(unit_, raw).ok()) return false;
    line = left_adjusted(record_of(std::move(raw), Molecule_Line_Width), Molecule_Line_Width);
    return true;
  }

 private:
  int unit_;
};

// Holds a reference to the caller's lines, which must outlive this object. The range given is
// clipped to the bounds of the array.
class Lines_Source final : public Line_Source {
 public:
  Lines_Source(const vx::rt::Vec<std::string>& lines, int first, int last)
      : lines_(lines), next_(first < lines.lbound() ? lines.lbound() : first), last_(last), current_(first - 1) {
    if (last_ > lines.ubound()) last_ = lines.ubound();
  }
  bool next(std::string& line) override {
    if (next_ > last_) {
      ran_out_ = true;
      return false;
    }
    current_ = next_++;
    line = left_adjusted(vx::rt::fit(lines_(current_), Molecule_Line_Width), Molecule_Line_Width);
    return true;
  }
  // The number of the last line used, or one past the range once it ran out.
  int stop_line(int given_last) const { return ran_out_ ? given_last + 1 : current_; }

 private:
  const vx::rt::Vec<std::string>& lines_;
  int next_;
  int last_;
  int current_;
  bool ran_out_ = false;
};

// The texts in which the two molecule readers differ; every other message is shared.
struct Reader_Texts {
  const char* not_found;
  const char* instruction;
  bool reduce_torsions;  // the reader on a unit brings Z-matrix torsions into (-180, 180]
};

constexpr Reader_Texts Unit_Texts{
    "Molecule not found in file! ",
    "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ", true};
// Torsions of a Z-matrix held in memory are stored as written, without the reduction that the unit
// reader applies.
constexpr Reader_Texts Block_Texts{
    "Not found Molecule", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ", false};

constexpr const char* Info_Message = "Error reading Molecule information! ";

// The next line that is not a comment line, its comment removed.
bool data_line(Line_Source& source, std::string& line) {
  // The source left-adjusts its lines, so a comment line may have blanks before its '!'. A blank
  // line is not skipped: it comes back as data and fails the count in numbers_line.
  for (;;) {
    if (!source.next(line)) return false;
    if (line[0] == '!') continue;
    line = without_comment(line);
    return true;
  }
}

// Reads a data line of exactly n numbers into the reals of values (n entries from the first).
template <typename Store>
bool numbers_line(Line_Source& source, int n, std::string_view count_message, const Molecule_Record& molecule,
                  Store store) {
  // store runs after the count has been checked, so a line with too few or too many numbers leaves
  // the record's values untouched.
  std::string line;
  if (!data_line(source, line)) {
    detail::Set_Error(Info_Message);
    return false;
  }
  Numbers num;
  num.read(line);
  if (num.count != n) {
    fail_named(count_message, molecule);
    return false;
  }
  store(num);
  return true;
}

// Consumes, in this order, a line of eight words (centre, angles, angle type, tensor type), a line
// of six codes, then a value line and a code line for each tensor named. A failure returns false
// with the error set and keeps what was stored up to then.
bool read_placement(Line_Source& source, Molecule_Record& molecule) {
  std::string line;
  if (!data_line(source, line)) {
    detail::Set_Error(Info_Message);
    return false;
  }
  constexpr const char* position_message = "Error reading the position and angles of the molecule: ";
  vx::rt::FVec<Text<20>, 10> words;
  int nw = 0;
  TT::Split_Words(line, words, nw);
  TT::reset_err_text();
  if (nw != 8) {
    fail_named(position_message, molecule);
    return false;
  }
  // Group 0 turns words 1 to 3 into the centre, group 1 words 4 to 6 into the angles. Each group
  // is joined again with blanks so that it can go through Numbers, and must yield exactly three.
  for (int group = 0; group < 2; ++group) {
    std::string joined;
    for (int k = 1; k <= 3; ++k) joined.append(words(3 * group + k).view()).append("   ");
    Numbers num;
    num.read(joined);
    if (num.count != 3) {
      fail_named(position_message, molecule);
      return false;
    }
    for (int k = 1; k <= 3; ++k) (group == 0 ? molecule.Centre : molecule.Orientation)(k) = num.r(k);
  }
  // One letter of the angle type and three of the tensor type are kept, in capitals, so "euler" is
  // stored as "E".
  molecule.Angle_Type = TT::Upper_Case_Copy(vx::rt::adjustl(words(7).view())).substr(0, 1);
  molecule.Tensor_Type = TT::Upper_Case_Copy(vx::rt::adjustl(words(8).view())).substr(0, 3);
  if (!numbers_line(source, 6, position_message, molecule, [&](const Numbers& n) {
        for (int k = 1; k <= 3; ++k) {
          molecule.Centre_Codes(k) = n.r(k);
          molecule.Orientation_Codes(k) = n.r(k + 3);
        }
      }))
    return false;
  molecule.In_Crystal = true;
  // Any angle type other than E counts as P. This is settled before the matrix is built, because
  // Euler_Rotation_Matrix is given the type.
  if (molecule.Angle_Type.view() != "E") molecule.Angle_Type = "P";
  Euler_Rotation_Matrix(molecule.Angle_Type.view(), molecule.Orientation(1), molecule.Orientation(2),
                        molecule.Orientation(3), molecule.Orientation_Matrix);
  molecule.Euler_Known = true;

  // A letter counts only in its own place: "TLS" brings six more lines, "LT" none. The lines must
  // follow in the order T, L, S.
  const std::string tls(molecule.Tensor_Type.view());
  if (tls[0] == 'T') {
    if (!numbers_line(source, 6, "Error reading the tensor T of the molecule: ", molecule,
                      [&](const Numbers& n) { for (int k = 1; k <= 6; ++k) molecule.T_Tensor(k) = n.r(k); }))
      return false;
    if (!numbers_line(source, 6, "Error reading the codes of tensor T of the molecule: ", molecule,
                      [&](const Numbers& n) { for (int k = 1; k <= 6; ++k) molecule.T_Codes(k) = n.r(k); }))
      return false;
  }
  if (tls[1] == 'L') {
    if (!numbers_line(source, 6, "Error reading the tensor L of the molecule: ", molecule,
                      [&](const Numbers& n) { for (int k = 1; k <= 6; ++k) molecule.L_Tensor(k) = n.r(k); }))
      return false;
    if (!numbers_line(source, 6, "Error reading the codes of the tensor L of the molecule: ", molecule,
                      [&](const Numbers& n) { for (int k = 1; k <= 6; ++k) molecule.L_Codes(k) = n.r(k); }))
      return false;
  }
  if (tls[2] == 'S') {
    // Row by row: number 3(i-1)+j is element (i, j).
    if (!numbers_line(source, 9, "Error reading the tensor S of the molecule: ", molecule, [&](const Numbers& n) {
          for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) molecule.S_Tensor(i, j) = n.r(3 * (i - 1) + j);
        }))
      return false;
    if (!numbers_line(source, 9, "Error reading the code of tensor S of the molecule: ", molecule,
                      [&](const Numbers& n) {
                        for (int i = 1; i <= 3; ++i)
                          for (int j = 1; j <= 3; ++j) molecule.S_Codes(i, j) = n.r(3 * (i - 1) + j);
                      }))
      return false;
  }
  return true;
}

// At most one turn is added or taken, which is enough for angles from -540 to 540: 190 becomes
// -170 and -190 becomes 170.
float reduced_torsion(float t) {
  if (t > 180.0f) t -= 360.0f;
  if (t < -180.0f) t += 360.0f;
  return t;
}

// An atom line holds label, species and up to eight numbers: three coordinates, three connected
// atoms, Biso and Occ, then perhaps the marker VARY, which announces a line of codes. The arrays
// must already be sized for atom i.
bool read_atom(Line_Source& source, const Reader_Texts& texts, int i, Molecule_Record& molecule) {
  std::string line;
  if (!data_line(source, line)) {
    detail::Set_Error(Info_Message);
    return false;
  }
  Text<20> label;
  Text<4> species;
  // Each call takes one word off the front of line, so the numbers and the marker are what remains
  // after the two.
  TT::Cut_First_Word(TextRef(line), nullptr, TextRef(label));
  TT::Cut_First_Word(TextRef(line), nullptr, TextRef(species));
  molecule.Atom_Labels(i) = label.view();
  molecule.Atom_Types(i) = species.view();

  // The marker is the last word of the line, whatever the number of words before it.
  std::string rest = vx::rt::trim(line);
  bool marked = false;
  if (!rest.empty()) {
    const size_t last_blank = rest.rfind(' ');
    const std::string last_word = last_blank == std::string::npos ? rest : rest.substr(last_blank + 1);
    // Four letters decide, in any case, so "varying" is a marker too.
    if (TT::Upper_Case_Copy(last_word.substr(0, 4)) == "VARY") {
      // The marker is the only word left, so the atom has no numbers at all and is refused.
      if (last_blank == std::string::npos) {
        detail::Set_Error("Error reading Molecule information (II)! ");
        return false;
      }
      marked = true;
      // The marker is cut off so that only the numbers reach Numbers.
      rest = vx::rt::trim(rest.substr(0, last_blank + 1));
    }
  }

  Numbers num;
  num.read(rest);
  const int k = num.count;
  if (k > 8) {
    fail_named("Error reading the atoms in the molecule: ", molecule);
    return false;
  }
  // A short line is accepted and its tail filled with defaults: with five numbers the third
  // connected atom is 0, Biso 0.5 and Occ 1.
  for (int c = 1; c <= 3; ++c) molecule.Coordinates(c, i) = c <= k ? num.r(c) : 0.0f;
  for (int c = 1; c <= 3; ++c) molecule.Connected_Atoms(c, i) = c + 3 <= k ? num.i(c + 3) : 0;
  molecule.Biso(i) = k >= 7 ? num.r(7) : 0.5f;
  molecule.Occ(i) = k >= 8 ? num.r(8) : 1.0f;

  const int a1 = num.i(4), a2 = num.i(5), a3 = num.i(6);
  // An atom may be tied only to atoms before it. The third needs its first two links and later
  // ones need all three: for atom 4 the links 1 2 3 pass, while 4 2 3 and 1 2 0 are wrong.
  const bool wrong = a1 >= i || a2 >= i || a3 >= i || (i == 3 && (a1 == 0 || a2 == 0)) ||
                     (i >= 4 && (a1 == 0 || a2 == 0 || a3 == 0));
  if (molecule.Coordinates_Type.view() == "Z") {
    // Atom 1 is the one earlier atom that the second can be tied to, so the link may be left out
    // in the file.
    if (i == 2 && a1 == 0 && a2 == 0 && a3 == 0) molecule.Connected_Atoms(1, 2) = 1;
    if (texts.reduce_torsions) molecule.Coordinates(3, i) = reduced_torsion(molecule.Coordinates(3, i));
    // A Z-matrix cannot do without its links, so a wrong one ends the reading. For the other
    // coordinate types the atom is kept and the connectivity is merely marked incomplete.
    if (wrong) {
      detail::Set_Error(std::string("The Z-matrix connectivity is wrong: ").append(rest));
      return false;
    }
  } else if (wrong) {
    molecule.Connectivity_Complete = false;
  }

  for (int c = 1; c <= 3; ++c) molecule.Coordinate_Codes(c, i) = 0.0f;
  molecule.Biso_Codes(i) = 0.0f;
  molecule.Occ_Codes(i) = 0.0f;
  if (!marked) return true;
  constexpr const char* codes_message = "Error reading the refinement codes of atoms in the molecule: ";
  if (!data_line(source, line)) {
    fail_named(codes_message, molecule);
    return false;
  }
  Numbers codes;
  codes.read(line);
  // Three codes cover the coordinates and five add Biso and Occ. Four are refused, and with three
  // the codes of Biso and Occ stay 0.
  if (codes.count != 3 && codes.count != 5) {
    fail_named(codes_message, molecule);
    return false;
  }
  for (int c = 1; c <= 3; ++c) molecule.Coordinate_Codes(c, i) = codes.r(c);
  if (codes.count == 5) {
    molecule.Biso_Codes(i) = codes.r(4);
    molecule.Occ_Codes(i) = codes.r(5);
  }
  return true;
}

// The one molecule parser of both readers.
void read_molecule(Line_Source& source, const Reader_Texts& texts, Molecule_Record& molecule) {
  // The record is emptied before the search, so a failure on the header line leaves no atoms of an
  // earlier molecule in it.
  Init_Molecule(molecule);
  reset_err_molecule();

  std::string line;
  for (;;) {
    if (!source.next(line)) {
      detail::Set_Error(texts.not_found);
      return;
    }
    if (head_is(line, "MOLE")) break;
  }
  // Every MOLEX line has already passed the test for MOLE, so the longer key is looked for
  // separately.
  const bool extended = head_is(line, "MOLEX");

  line = without_comment(line);
  vx::rt::FVec<Text<20>, 10> words;
  int nw = 0;
  TT::Split_Words(line, words, nw);
  TT::reset_err_text();
  // The four words are the keyword, the number of atoms, the name and the coordinates type.
  if (nw != 4) {
    detail::Set_Error(texts.instruction);
    return;
  }
  int n = 0;
  if (!read_whole_number(words(2).view(), n) || n < 1) {
    detail::Set_Error(std::string("Error reading the number of atoms in a molecule: ").append(vx::rt::trim(line)));
    return;
  }
  // This second call sizes the arrays and wipes the rest of the record, so name, type and
  // placement can be stored only after it.
  Init_Molecule(molecule, n);
  molecule.Name = words(3).view();
  const char type = TT::Upper_Case_Copy(words(4).view().substr(0, 1))[0];
  if (type != 'C' && type != 'F' && type != 'S' && type != 'Z') {
    detail::Set_Error("Coordinates Type for Molecule Unknown! ");
    return;
  }
  molecule.Coordinates_Type = std::string(1, type);

  if (extended && !read_placement(source, molecule)) return;

  // Set before the loop because read_atom can only clear it: one atom with wrong links makes the
  // whole molecule incomplete.
  molecule.Connectivity_Complete = true;
  for (int i = 1; i <= n; ++i)
    if (!read_atom(source, texts, i, molecule)) return;
}

}  // namespace

void Read_Molecule_Block(const vx::rt::Vec<std::string>& lines, int& first, int last,
                         Molecule_Record& molecule) {
  Lines_Source source(lines, first, last);
  read_molecule(source, Block_Texts, molecule);
  first = source.stop_line(last);
}

void Read_Molecule_From_Unit(int unit, Molecule_Record& molecule) {
  Unit_Source source(unit);
  read_molecule(source, Unit_Texts, molecule);
}

// Looks for a line that starts with ATOM and holds one number, then fills that many records. An
// atom line has label, species, x, y, z, B and occupancy, and VARY calls for a line of codes after
// it.
void Read_Free_Atoms_From_Unit(int unit, vx::rt::Vec<ORVL_Atoms::Atom_Record>& atoms, int& count) {
  reset_err_molecule();
  count = 0;
  auto next = [unit](std::string& line) {
    std::string raw;
    if (!vx::rt::read_line(unit, raw).ok()) return false;
    line = record_of(std::move(raw), Free_Atom_Line_Width);
    return true;
  };

  std::string line;
  for (;;) {
    if (!next(line)) {
      detail::Set_Error("Atoms Information not found in file! ");
      return;
    }
    line = left_adjusted(line, Free_Atom_Line_Width);
    if (head_is(line, "ATOM")) break;
  }
  TT::Cut_First_Word(TextRef(line));
  Numbers num;
  num.read(line);
  if (num.count != 1) {
    detail::Set_Error("Number of Free atoms not found in file! ");
    return;
  }
  const int n = num.i(1);
  // A count of zero or less is handed back as it is, with no error and no record touched.
  if (n < 1) {
    count = n;
    return;
  }
  if (n > atoms.size()) {
    // More atoms than the caller's records: refused before any record is written.
    detail::Set_Error(std::string("Number of Free atoms larger than the atom array: ").append(std::to_string(n)));
    return;
  }
  // count is set before the atom lines are read, so after an error in one of them it still shows
  // the announced number and the error state has to be checked.
  count = n;

  for (int i = 1; i <= n; ++i) {
    if (!next(line)) {
      detail::Set_Error("Free atoms Information was incomplete ");
      return;
    }
    Text<6> label;
    Text<4> species;
    TT::Cut_First_Word(TextRef(line), nullptr, TextRef(label));
    TT::Cut_First_Word(TextRef(line), nullptr, TextRef(species));
    std::string rest = TT::Upper_Case_Copy(line);
    // A VARY inside the line's comment is part of the comment.
    const size_t comment = rest.find('!');
    // Label and species are already cut off, so a VARY in either of them is not taken for the
    // marker.
    const size_t vary = rest.substr(0, comment).find("VARY");
    const bool marked = vary != std::string::npos;
    if (marked) rest.erase(vary);

    Numbers v;
    v.read(rest);
    // With fewer than three numbers the position stays at the origin. B defaults to 0 here, unlike
    // the 0.5 of a molecule's atoms.
    float x = 0.0f, y = 0.0f, z = 0.0f, b = 0.0f, occ = 1.0f;
    if (v.count >= 3) {
      x = v.r(1);
      y = v.r(2);
      z = v.r(3);
    }
    if (v.count >= 4) b = v.r(4);
    if (v.count >= 5) occ = v.r(5);
    // The caller's array may start at any index, so atom i is counted from its lower bound.
    ORVL_Atoms::Atom_Record& atom = atoms(atoms.lbound() + i - 1);
    atom.Label = label.view();
    atom.Chemical_Symbol = species.view().substr(0, 2);
    atom.Position = {x, y, z};
    atom.B_Iso = b;
    atom.Occupancy = occ;
    // An atom without the marker keeps the multipliers its record already held; they are not
    // zeroed here.
    if (!marked) continue;

    constexpr const char* codes_message = "Error reading the refinement codes of free atoms ";
    for (;;) {
      if (!next(line)) {
        detail::Set_Error(codes_message);
        return;
      }
      // The adjusted copy serves the test alone; line itself keeps its leading blanks.
      if (left_adjusted(line, Free_Atom_Line_Width)[0] != '!') break;
    }
    Numbers codes;
    codes.read(line);
    if (codes.count != 3 && codes.count != 5) {
      detail::Set_Error(codes_message);
      return;
    }
    for (int c = 1; c <= 3; ++c) atom.Position_Multiplier(c) = codes.r(c);
    if (codes.count == 5) {
      atom.B_Iso_Multiplier = codes.r(4);
      atom.Occupancy_Multiplier = codes.r(5);
    }
  }
}

}  // namespace ORVL_Molecular_Crystals
