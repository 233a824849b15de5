// The Fourier program's instruction file: directives matched on four letters, read into the run data.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Cell_Input.hpp"
#include "Fourier_Run.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Console_Messages.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Fourier_Program {

namespace CM = ORVL_Console_Messages;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace TT = ORVL_Text_Tools;
using vx::rt::adjustl;
using vx::rt::lower;
using vx::rt::trim;
using vx::rt::upper;

namespace {

// The numbers of one piece of text, as fourier_numbers reads them: v holds the real values and iv
// the integer ones, both from index 1, and count tells how many were read. There is room for 15.
struct Numbers {
  vx::rt::Vec<float> v = vx::rt::Vec<float>(15);
  vx::rt::Vec<int> iv = vx::rt::Vec<int>(15);
  int count = 0;
};

Numbers numbers(std::string_view text) {
  Numbers n;
  fourier_numbers(text, n.v, n.iv, n.count);
  return n;
}

// The first four characters of a text, blank-padded: how directives and their keywords are matched.
std::string word4(std::string_view s) {
  // Shorter words are filled with blanks, so "end" becomes "end " and "bin" becomes "bin ";
  // comparisons must use the padded form. Longer words lose their tail: "title" and "titl" both
  // give "titl".
  std::string w(s.substr(0, std::min<size_t>(4, s.size())));
  w.resize(4, ' ');
  return w;
}

// The text after its first blank-separated word, left-adjusted.
std::string after_first_word(std::string_view s) {
  // "cell 5.4 5.4 5.4" gives "5.4 5.4 5.4". A text of a single word gives an empty one, which the
  // callers take as no arguments.
  const std::string t = adjustl(s);
  const size_t blank = t.find(' ');
  return blank == std::string::npos ? std::string() : trim(adjustl(std::string_view(t).substr(blank)));
}

std::string first_word(std::string_view s) {
  const std::string t = trim(adjustl(s));
  const size_t blank = t.find(' ');
  return blank == std::string::npos ? t : t.substr(0, blank);
}

// One directive line, as written and lower-cased, with the rest after each keyword cut off.
struct Line {
  std::string raw, low;
};

// Both forms lose the same word, so they stay in step: low serves to match keywords, raw to keep
// file names and atom labels in the case they were written in.
Line cut(const Line& l) { return {after_first_word(l.raw), after_first_word(l.low)}; }

// Turns the instruction file into run data. run_all reads the records, directive picks the handler
// by key, and the handler stores its values in r_. A handler that refuses its line has already
// reported the reason, and its false travels up through directive to end the reading. The run is
// held by reference and must outlive the reader.
class Reader {
 public:
  explicit Reader(Fourier_Run& run) : r_(run) {}

  // Reads to the end of the file or to "end"; false after a failure. form_error tells the one
  // failure that also skips the atom post-processing.
  bool run_all(bool& form_error);

 private:
  // Returns false so that a handler can report and leave in one statement. The report also sets
  // error_flag, which stops the later steps in fourier_main.
  bool fail(std::string_view message) {
    report_fourier_failure(r_, message);
    return false;
  }
  // A refusal of the directive at the line read last, naming the file and the line.
  bool refuse(std::string_view directive, std::string_view why) {
    return fail(std::string(directive) + " in Input File " + r_.inp_file + ", line " + std::to_string(line_) + ": " +
                std::string(why));
  }
  // A directive with too few or too many numbers, refused at its line: "3 numbers, a cell needs 6".
  bool refuse_count(std::string_view directive, int count, std::string_view needs) {
    return refuse(directive, std::to_string(count) + (count == 1 ? " number, " : " numbers, ") + std::string(needs));
  }
  // A word among the first columns words of text that is no number, or one beyond the range of a real (1e39, inf,
  // nan): the refusal naming the file, the line and the word as written.
  bool non_finite(std::string_view directive, std::string_view text, const Numbers& n, int columns) {
    // The result runs opposite to that of the handlers: true means a fault was found and already
    // reported, so the caller has just to return false.
    const std::string why = number_word_fault(text, n.v, n.count, columns);
    if (why.empty()) return false;
    refuse(directive, why);
    return true;
  }
  // Blank lines, comments and the extra rows of a matrix count too, so the number in a message is
  // the line's place in the file.
  int line_ = 0;  // the line of the instruction file read last
  bool directive(const Line& line, bool& stop, bool& form_error);
  bool atom(const Line& args);
  bool four(const Line& args);
  bool tran(const Line& args);
  bool refl(const Line& args);
  bool form(const Line& args);
  bool file(const Line& args);
  bool list(const Line& args);
  bool matrix_row(int row);

  Fourier_Run& r_;
};

bool Reader::run_all(bool& form_error) {
  form_error = false;
  for (;;) {
    std::string record;
    const vx::rt::IoStatus st = vx::rt::read_line(r_.inp_unit, record);
    if (st.end_of_file()) return true;
    if (st.error()) return fail("Reading instructions on Input File");
    ++line_;
    // What stands past Max_Line characters is dropped before the line is parsed, without a
    // message.
    if (record.size() > static_cast<size_t>(Max_Line)) record.resize(static_cast<size_t>(Max_Line));
    Line line;
    line.raw = trim(adjustl(record));
    // The test follows the left adjustment, so an indented "!" also starts a comment.
    if (line.raw.empty() || line.raw[0] == '!') continue;
    line.low = lower(line.raw);
    // Set by the "end" directive: the lines after it are not read, and the reading counts as a
    // success.
    bool stop = false;
    if (!directive(line, stop, form_error)) return false;
    if (stop) return true;
  }
}

bool Reader::directive(const Line& line, bool& stop, bool& form_error) {
  const std::string key = word4(line.low);
  const Line args = cut(line);
  if (key == "titl") {
    r_.title = args.low.empty() ? std::string(" !****  Fourier Maps Calculations Program ****!") : args.low;
    r_.titl_given = 1;
  } else if (key == "cell") {
    const Numbers n = numbers(args.low);
    // This test comes before the count, so that a word that is no number is named in the message
    // instead of showing up as a number too few.
    if (non_finite("Cell Parameters", args.raw, n, 6)) return false;
    if (n.count != 6) return refuse_count("Cell Parameters", n.count, "a cell needs 6");
    std::array<std::string, 6> written;
    for (int i = 1; i <= 6; ++i) written[static_cast<std::size_t>(i - 1)] = Cell_Input::List_Item(args.raw, i);
    if (const std::string fault = Cell_Input::Cell_Fault({n.v(1), n.v(2), n.v(3), n.v(4), n.v(5), n.v(6)}, written);
        !fault.empty())
      return refuse("Cell Parameters", fault);
    // The error flag of the cell module is shared state: without the reset, a failure left from an
    // earlier call would be taken for one of this cell.
    ORVL_Cell_Metrics::Reset_Cell_Error();
    ORVL_Cell_Metrics::Set_Cell_Metrics({n.v(1), n.v(2), n.v(3)}, {n.v(4), n.v(5), n.v(6)}, r_.cell);
    if (ORVL_Cell_Metrics::Cell_Error) return fail(ORVL_Cell_Metrics::Cell_Error_Message.trimmed());
    r_.cell_given = 1;
  } else if (key == "f000") {
    const Numbers n = numbers(args.low);
    if (n.count > 2) return refuse_count("F000 Parameters", n.count, "F000 takes at most 2");
    if (non_finite("F000 Parameters", args.raw, n, 2)) return false;
    // "f000 120 2" sets the term to 120 and the scale to 2. "f000 120" leaves the scale as it was,
    // and "f000" alone sets the term to 0.
    r_.f000_term = n.count >= 1 ? n.v(1) : 0.0f;
    if (n.count == 2) r_.scale = n.v(2);
  } else if (key == "spgr") {
    // The symbol is put in upper case and cut to 12 characters before the symmetry module sees it.
    // As with the cell, the module's error state is cleared first.
    r_.spg_symbol = upper(args.low.substr(0, std::min<size_t>(12, args.low.size())));
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup(r_.spg_symbol.trimmed(), r_.spg);
    if (CS::Symmetry_Error) return fail(CS::Symmetry_Error_Message.trimmed());
    r_.spgr_given = 1;
  } else if (key == "atom") {
    return atom(args);
  } else if (key == "four") {
    return four(args);
  } else if (key == "tran") {
    return tran(args);
  } else if (key == "refl") {
    return refl(args);
  } else if (key == "grid") {
    const Numbers n = numbers(args.low);
    if (non_finite("Grid", args.raw, n, 3)) return false;
    if (n.count != 3) return refuse_count("In Grid values", n.count, "a grid needs 3");
    // A count is a whole number of points: a real beyond every grid is no count (its integer part has no meaning).
    for (int i = 1; i <= 3; ++i)
      if (!(std::fabs(n.v(i)) <= static_cast<float>(Max_Grid)))
        return refuse("Grid", Cell_Input::List_Item(args.raw, i) + " is not a number of grid points: at most " +
                                  std::to_string(Max_Grid));
    // The lower end is not tested here: compute_fourier_density refuses an axis of fewer than 8
    // points.
    r_.grid = {n.iv(1), n.iv(2), n.iv(3)};
    r_.grid_given = 1;
  } else if (key == "form") {
    if (!form(args)) {
      form_error = true;
      return false;
    }
  } else if (key == "file") {
    return file(args);
  } else if (key == "scan") {
    const Numbers n = numbers(args.low);
    if (n.count != 1) return refuse_count("You need indicate the number of peaks to found...", n.count, "scan needs 1");
    // Checked here, before the map and its files are made.
    if (n.iv(1) < 1)
      return fail("The number of peaks in Input File " + r_.inp_file + ", line " + std::to_string(line_) + ": " +
                  std::to_string(n.iv(1)) + " is not a count of peaks (at least 1)");
    r_.n_peaks_wanted = n.iv(1);
    r_.scan_given = 1;
  } else if (key == "list") {
    return list(args);
  } else if (key == "end ") {
    stop = true;
  } else {
    // An unknown directive ends the run and is not passed over, so a misspelt one cannot quietly
    // leave a default in force. Remarks need a leading "!".
    return fail("Unknown command name: " + key);
  }
  return true;
}

bool Reader::atom(const Line& args) {
  std::string label = first_word(args.raw);
  if (label.size() > 4) label.resize(4);
  // A label that reads as a number means the name was left out: in "atom 0.25 0.5 0.1" the label
  // would be "0.25".
  if (numbers(label).count >= 1) return fail("Name of the atom not found");
  const std::string coordinates = after_first_word(args.raw);
  const Numbers n = numbers(coordinates);
  if (non_finite("Coordinates of the atom " + label, coordinates, n, 4)) return false;
  if (n.count < 3) return refuse_count("Coordinates of the atom are wrong", n.count, "an atom needs 3 coordinates");
  // Set before the list's limit is looked at, so an atom that is skipped below still rules out a
  // later "file atom".
  r_.atom_given = 1;
  // A full list is no failure: the atom is dropped with a note in the listing and the reading goes
  // on.
  if (r_.atoms.Atom_Count >= Max_Atoms) {
    CM::Print_Info_Line("You have exceeded the maximum number of atoms, skipping...", r_.out_unit);
    return true;
  }
  append_fourier_atom(r_, label, n.v, n.count);
  return true;
}

// Sets map_kind, the number by which compute_fourier_density chooses its coefficients and
// map_kind_name its text. The two functions and this one must agree on the numbers.
bool Reader::four(const Line& args) {
  const std::string kind = word4(args.low);
  if (kind == "fobs") {
    r_.map_kind = 1;
    if (args.low.find("msf") != std::string::npos) r_.msf = true;
    if (args.low.find("sflist") != std::string::npos) r_.sflist = true;
    // Everything after "mem" is the file name, so it must be the last option on the line. The
    // position is found in the lower-cased text and used on the raw one: in "fobs mem Map.den" it
    // is 5, and the text from 8 on gives "Map.den".
    const size_t m = args.low.find("mem");
    if (m != std::string::npos) {
      r_.mem = true;
      // The name is taken as written: file names on this system are case sensitive.
      r_.mem_file = trim(adjustl(std::string_view(args.raw).substr(m + 3)));
      if (!vx::rt::file_exists(r_.mem_file)) return fail("File with Maximum Entropy Density doesn't exist!");
    }
  } else if (kind == "fcal") {
    r_.map_kind = 2;
  } else if (kind == "diff") {
    r_.map_kind = 3;
  } else if (kind == "patt") {
    const std::string sq = word4(cut(args).low);
    if (sq == "fosq") {
      r_.map_kind = 4;
    } else if (sq == "fcsq") {
      r_.map_kind = 5;
    } else {
      return fail("Patterson type wrong");
    }
  } else if (kind == "aabb" || kind == "user") {
    // Kind 6 takes the coefficients straight from the A and B of each reflection, with no use of
    // Fo, Fc or the phase.
    r_.map_kind = 6;
  } else {
    return fail("Fourier Synthesis Type Wrong");
  }
  r_.four_given = 1;
  return true;
}

// Takes the very next record as a row: unlike run_all it skips no blank or comment line, which
// would count as 0 numbers and be refused. The end of the file is a failure here too.
bool Reader::matrix_row(int row) {
  std::string record;
  const vx::rt::IoStatus st = vx::rt::read_line(r_.inp_unit, record);
  if (!st.ok()) return fail("Reading the Matrix...");
  ++line_;
  const Numbers n = numbers(adjustl(record));
  if (non_finite("The transformation U matrix", adjustl(record), n, 3)) return false;
  if (n.count != 3) return refuse_count("Invalid format for transformation U matrix", n.count, "a row of the matrix needs 3");
  for (int c = 1; c <= 3; ++c) r_.u_matrix(row, c) = n.v(c);
  return true;
}

// The matrix can be given as 9 numbers on the directive's line, as 3 there and two more lines, or
// as three lines after a bare "matr".
bool Reader::tran(const Line& args) {
  if (word4(args.low) == "matr") {
    const Numbers n = numbers(cut(args).low);
    if (non_finite("The transformation U matrix", cut(args).low, n, 9)) return false;
    if (n.count == 9) {
      // The nine numbers run row by row: row 2, column 3 takes number 3 * 1 + 3 = 6.
      for (int row = 1; row <= 3; ++row)
        for (int c = 1; c <= 3; ++c) r_.u_matrix(row, c) = n.v(3 * (row - 1) + c);
    } else if (n.count == 3) {
      for (int c = 1; c <= 3; ++c) r_.u_matrix(1, c) = n.v(c);
      // The calls read the file, so their order from left to right is the order of the rows. The
      // first one that fails keeps the others from reading on.
      if (!matrix_row(2) || !matrix_row(3)) return false;
    } else if (n.count == 0) {
      if (!matrix_row(1) || !matrix_row(2) || !matrix_row(3)) return false;
    } else {
      return refuse_count("In U transformation matrix", n.count, "the matrix takes 9, 3 or none");
    }
  }
  r_.tran_given = 1;
  return true;
}

bool Reader::refl(const Line& args) {
  const std::string kind = word4(args.low);
  const Numbers n = numbers(cut(args).low);
  if (non_finite("The reflection limits", cut(args).low, n, 2)) return false;
  if (kind == "sran") {
    if (n.count != 2) return refuse_count("You must write the values for (Smax-Smin) range", n.count, "sran needs 2");
    // The limits may come in either order: "sran 0.6 0.1" gives s_min 0.1 and s_max 0.6.
    // Reflections exactly on a limit are kept by compute_fourier_density.
    r_.s_min = std::min(n.v(1), n.v(2));
    r_.s_max = std::max(n.v(1), n.v(2));
    r_.smin_given = r_.smax_given = true;
  } else if (kind == "smax") {
    if (n.count != 1) return refuse_count("Write the value for Smax", n.count, "smax needs 1");
    r_.s_max = n.v(1);
    // A single limit marks itself alone as given; the other one keeps its value and its flag.
    r_.smax_given = true;
  } else if (kind == "smin") {
    if (n.count != 1) return refuse_count("Write the value for Smin", n.count, "smin needs 1");
    r_.s_min = n.v(1);
    r_.smin_given = true;
  } else if (kind == "sigm") {
    if (n.count != 1) return refuse_count("Write the value for Sigma", n.count, "sigm needs 1");
    // A reflection is left out of the map when n_sigma * SFo exceeds Fo: with 3, an Fo of 10 with
    // a sigma of 4 is dropped, since 12 > 10.
    r_.n_sigma = n.v(1);
  } else {
    return fail("In reflections limits");
  }
  r_.refl_given = 1;
  return true;
}

bool Reader::form(const Line& args) {
  vx::rt::Vec<vx::rt::Text<5>> words(15);
  int count = 0;
  TT::Split_Words(args.low, words, count);
  count = std::min(count, words.size());  // words past the fifteenth are never columns
  if (count == 0) return fail("You are using an incorrect format for reading data...");
  // Clearing all the columns makes a second "form" line replace the first one whole; 0 stands for
  // a column that was not named.
  r_.col_h = r_.col_k = r_.col_l = r_.col_fo = r_.col_fc = r_.col_si = r_.col_ph = r_.col_a = r_.col_b = 0;
  for (int w = 1; w <= count; ++w) {
    // Two characters decide, so "fobs" counts as "fo" and "sigma" as "si". The one-letter names
    // are compared with their blank and must stand alone: "hkl" gives "hk" and is refused.
    const std::string two = words(w).sub(1, 2);
    int* column = two == "h "   ? &r_.col_h
                  : two == "k " ? &r_.col_k
                  : two == "l " ? &r_.col_l
                  : two == "fo" ? &r_.col_fo
                  : two == "fc" ? &r_.col_fc
                  : two == "si" ? &r_.col_si
                  : two == "ph" ? &r_.col_ph
                  : two == "a " ? &r_.col_a
                  : two == "b " ? &r_.col_b
                                : nullptr;
    // The place of a word is its column number: "form h k l fo si" sets col_fo to 4 and col_si to
    // 5. No filler word exists for a column to be passed over.
    if (column == nullptr) return fail("In the format instructions");
    *column = w;
  }
  r_.columns_given = 1;
  return true;
}

bool Reader::file(const Line& args) {
  const std::string kind = word4(args.low);
  const std::string name = first_word(cut(args).raw);
  if (kind == "bin ") {
    // first_name_dot looks behind the last slash, so a dot in a folder is no extension:
    // "out.d/map" becomes "out.d/map.bin". With no name, the one derived from the instruction file
    // stays.
    if (!name.empty()) r_.bin_file = first_name_dot(name) > 0 ? name : name + ".bin";
    r_.bin_given = 1;
  } else if (kind == "fou ") {
    if (!name.empty()) r_.fou_file = name;
    if (!vx::rt::file_exists(r_.fou_file)) return fail("Opening the HKL - F's Data File: " + r_.fou_file);
    // A second "file fou" replaces the first, whose unit would otherwise stay open with nothing
    // left to refer to it.
    if (r_.fou_unit > 0) vx::rt::close(r_.fou_unit);
    r_.fou_unit = vx::rt::free_unit();
    if (!vx::rt::open(r_.fou_unit, r_.fou_file, {"old", "read", "rewind", "formatted"}).ok()) {
      // The unit goes back to 0, the mark of no open file, so that close_fourier_files does not
      // act on it.
      r_.fou_unit = 0;
      return fail("Opening the HKL - F's Data File: " + r_.fou_file);
    }
    // file_state adds up what was given: 1 for reflections, 2 for atoms, 3 for both, whatever the
    // order of the two directives.
    r_.file_state = r_.file_state >= 2 ? 3 : 1;
  } else if (kind == "atom") {
    if (r_.atom_given == 1) return fail("Atom command incompatible with atoms file");
    if (!name.empty()) {
      r_.atm_file = name;
      if (!vx::rt::file_exists(r_.atm_file)) return fail("Opening the ATM Data File: " + r_.atm_file);
      if (r_.atm_unit > 0) vx::rt::close(r_.atm_unit);
      r_.atm_unit = vx::rt::free_unit();
      if (!vx::rt::open(r_.atm_unit, r_.atm_file, {"old", "read", "rewind", "formatted"}).ok()) {
        r_.atm_unit = 0;
        return fail("Opening the ATM Data File: " + r_.atm_file);
      }
    }
    // A reflection file already open stays so.
    r_.file_state = (r_.file_state == 1 || r_.file_state == 3) ? 3 : 2;
  } else {
    return fail("In File command...");
  }
  return true;
}

bool Reader::list(const Line& args) {
  const std::string kind = word4(args.low);
  if (kind == "atom") {
    // list_state works like file_state: 1 lists atoms, 2 distances, 3 both. "list atom" turns 0
    // into 1 and 2 into 3, and a repeat changes nothing.
    r_.list_state = r_.list_state <= 1 ? 1 : 3;
  } else if (kind == "dist") {
    r_.list_state = (r_.list_state == 0 || r_.list_state == 2) ? 2 : 3;
    const Numbers n = numbers(cut(args).low);
    if (non_finite("The List Dist values", cut(args).low, n, 3)) return false;
    if (n.count == 1) return refuse_count("In List Dist values", n.count, "list dist takes 0, 2 or 3");
    // "list dist 3.2 0.5 2.8" gives dist_min 0.5, dist_max 3.2 and angle_dist_max 2.8. Without
    // numbers, the earlier limits stay.
    if (n.count >= 2) {
      r_.dist_min = std::min(n.v(1), n.v(2));
      r_.dist_max = std::max(n.v(1), n.v(2));
    }
    if (n.count == 3) r_.angle_dist_max = n.v(3);
  } else {
    return fail("In List command...");
  }
  return true;
}

}  // namespace

void read_fourier_instructions(Fourier_Run& run) {
  run.error_flag = false;
  bool form_error = false;
  // The result can be dropped because a failure has already set error_flag, which fourier_main
  // tests before its next step.
  Reader(run).run_all(form_error);
  if (form_error) return;
  // Multiplicities and the occupancy of a site given none: the site factor.
  if (run.spgr_given == 0) return;
  // The floor of 1 keeps the division below from having a zero divisor.
  const float general = static_cast<float>(std::max(run.spg.Multiplicity, 1));
  // This waits for the end of the reading because "spgr" may stand after the atoms, and the
  // multiplicities need the final space group.
  for (int i = 1; i <= run.atoms.Atom_Count; ++i) {
    ORVL_Atoms::Atom_Record& a = run.atoms.Atoms(i);
    a.Multiplicity = CS::Position_Multiplicity(a.Position, run.spg);
    // An occupancy of practically zero counts as not given. In a group of multiplicity 8, an atom
    // on a site of multiplicity 4 gets 4 / 8 = 0.5, and one on a general position gets 1.
    if (a.Occupancy <= 1.0e-7f) a.Occupancy = static_cast<float>(a.Multiplicity) / general;
  }
}

}  // namespace Fourier_Program
