// Every number is written with at least one blank before it, so that a value filling its field still reads back
// here and in fourier; labels and file names are kept as written, since on this system a lower-cased name names
// another file.
#include "Densovue_Input_File.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "core/Densovue_Commands.hpp"
#include "core/Densovue_State.hpp"
#include "Cell_Input.hpp"
#include "Staged_Output.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Input_File {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace TT = ORVL_Text_Tools;

namespace {

// The name last entered in either file dialog of the writer, proposed for maps that are not binary.
std::string last_dialog_name;

// The result is exactly `width` characters: longer text is cut, shorter text is filled with
// blanks. `key_of` relies on the filling, and the file dialogs get their 512-character buffer from
// it.
std::string padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// One number in its field, widened by one blank when the value fills it.
std::string real_field(float value, int width, int decimals) {
  // The width and decimals become a Fortran edit descriptor, such as "(f8.4)". There 10.1234 comes
  // out as " 10.1234" and stays as it is, while 100.1234 takes all eight places and gets a ninth
  // character in front, so it cannot run into the number before it.
  std::string s = vx::rt::sformat_fitted("(f" + std::to_string(width) + "." + std::to_string(decimals) + ")", value);
  if (s.empty() || s.front() != ' ') s.insert(s.begin(), ' ');
  return s;
}

std::string int_field(int value, int width) {
  std::string s = vx::rt::sformat_fitted("(i" + std::to_string(width) + ")", value);
  if (s.empty() || s.front() != ' ') s.insert(s.begin(), ' ');
  return s;
}

// The reverse of the `form` directive in `read_fourier_input`: column numbers become tokens in the
// order of the columns. With h, k, l in 1 to 3, fo in 4 and ph in 5 the text is "h k l fo ph". A
// column of 0 is one that is not used and gives no token.
std::string column_text(const DS::Fourier_Instructions& in) {
  const std::pair<int, const char*> columns[] = {{in.col_h, "h"},   {in.col_k, "k"},   {in.col_l, "l"},
                                                 {in.col_fo, "fo"}, {in.col_fc, "fc"}, {in.col_si, "si"},
                                                 {in.col_ph, "ph"}, {in.col_a, "a"},   {in.col_b, "b"}};
  std::string text;
  // The outer loop runs over column numbers, so the order of the text follows the data and not the
  // order of the table above.
  for (int c = 1; c <= 9; ++c)
    for (const auto& [column, token] : columns)
      if (column == c) text.append(token).push_back(' ');
  text = vx::rt::trim(text);
  // With no column set a default order is written, because the reader stops at a `form` line that
  // names none. Its "phase" reads back as "ph", since only two letters of a token are compared.
  return text.empty() ? std::string("h k l fo fc phase") : text;
}

bool has_dot(std::string_view name) { return name.find('.') != std::string_view::npos; }

bool confirmed() { return K::WInfoDialog(K::ExitButtonCommon) == 1; }

}  // namespace

// Builds the whole instruction text in memory and touches no file. `write_fourier_input` must have
// stored the reflection file's name in the state before it calls this, as the "File fou" line
// takes it from there. Lines starting with "!" and blank lines are for the human reader;
// `read_fourier_input` skips them.
std::vector<std::string> fourier_input_lines(Densovue_Window::Session& session) {
  const DS::Fourier_Instructions& in = session.instructions;
  const DS::Viewer_State& s = session.state;
  std::vector<std::string> out;
  const std::string blank = " ";
  out.emplace_back(" !---- Title ----!");
  out.push_back(" Title  " + padded(in.title, 80));
  out.push_back(blank);
  out.emplace_back(" !---- Cell Parameters ----!");
  std::string cell = " Cell ";
  for (int i = 1; i <= 3; ++i) cell += real_field(in.cell.Lengths(i), 8, 4);
  // Lengths get four decimals and angles two. All six numbers stay on one line, because the reader
  // takes a cell only from a line holding exactly six.
  for (int i = 1; i <= 3; ++i) cell += real_field(in.cell.Angles(i), 8, 2);
  out.push_back(cell);
  out.push_back(blank);
  out.emplace_back(" !---- Space Group ----!");
  out.push_back(" Spgr " + padded(in.spg_symbol, 20));
  out.push_back(blank);

  // An atoms file and an atom list exclude each other here: once a file is named, the atoms held
  // in memory are not written.
  if (!vx::rt::trim(s.atoms_file).empty()) {
    out.emplace_back(" !---- Atoms file ----!");
    out.push_back(" File atom " + padded(s.atoms_file, DS::Name_Width));
    out.push_back(blank);
  } else {
    // The smaller of the count and the array's size is the limit, so a count larger than the
    // allocated list cannot index past its end.
    const int n = std::min(in.atoms.Atom_Count, in.atoms.Atoms.size());
    if (n > 0) {
      out.emplace_back(" !---- Atoms list ----!");
      for (int i = 1; i <= n; ++i) {
        const ORVL_Atoms::Atom_Record& a = in.atoms.Atoms(i);
        std::string line = " Atom  " + padded(vx::rt::trim(a.Label.str()), 4);
        for (int j = 1; j <= 3; ++j) line += real_field(a.Position(j), 8, 4);
        // An occupancy of 0 stands for "not given" and is left out. The reader sets 0 for an atom
        // with three numbers, so the value survives a round trip.
        if (a.Occupancy > 0.0f) line += real_field(a.Occupancy, 8, 3);
        out.push_back(line);
      }
      out.push_back(blank);
    }
  }

  out.emplace_back(" !---- Fourier Calculations ----!");
  static const char* const kinds[] = {" Fourier fobs",           " Fourier fcalc", " Fourier difference",
                                      " Fourier patterson fosq", " Fourier patterson fcsq",
                                      " Fourier aabb",           " Fourier user"};
  // `map_kind` counts from 1 and the table from 0. A kind outside 1 to 7 writes no Fourier line,
  // and a reading then keeps its start value, 1.
  if (in.map_kind >= 1 && in.map_kind <= 7) out.emplace_back(kinds[in.map_kind - 1]);
  if (in.grid[0] > 0 && in.grid[1] > 0 && in.grid[2] > 0)
    out.push_back(" Grid " + int_field(in.grid[0], 4) + int_field(in.grid[1], 4) + int_field(in.grid[2], 4));
  out.push_back(" F000 " + real_field(in.f000_term, 10, 4) + real_field(in.scale, 10, 4));
  // The limits are written as a pair as soon as one of them differs from 0. The threshold matches
  // the last of the four decimals written.
  if (std::fabs(in.s_min) > 0.0001f || std::fabs(in.s_max) > 0.0001f)
    out.push_back(" Reflec Srange " + real_field(in.s_min, 10, 4) + real_field(in.s_max, 10, 4));
  if (std::fabs(in.n_sigma) > 0.0001f) out.push_back(" Reflec Sigma " + real_field(in.n_sigma, 10, 4));
  out.push_back(blank);

  out.emplace_back(" !---- Files Information ----!");
  out.push_back(" File fou " + vx::rt::trim(s.reflection_file));
  // No name follows on purpose of the format: the reader takes the bare line as `bin_given` and
  // leaves the map's name empty.
  out.emplace_back(" File bin ");
  out.push_back(" Form " + column_text(in));
  out.push_back(blank);

  // `list_state` is 1 for atoms, 2 for distances and 3 for both, the same coding that the `list`
  // directive builds up when read.
  if (in.list_state != 0) {
    out.emplace_back(" !---- Additional List ----!");
    const std::string dist = " List dist " + real_field(in.dist_min, 7, 3) + real_field(in.dist_max, 7, 3) +
                             real_field(in.angle_dist_max, 7, 3);
    if (in.list_state == 1 || in.list_state == 3) out.emplace_back(" List atom");
    if (in.list_state == 2 || in.list_state == 3) out.push_back(dist);
    out.push_back(blank);
  }
  // As with the lists, 0 means that no search was asked for, and the reader starts from 0 when the
  // line is absent.
  if (in.n_peaks_wanted != 0) {
    out.emplace_back(" !---- Search Peaks ----!");
    out.push_back(" Scan " + int_field(in.n_peaks_wanted, 6));
    out.push_back(blank);
  }
  out.emplace_back(" !---- End of Directives ----!");
  out.emplace_back(" End ");
  return out;
}

// Both file names are settled before the state's names change or a file is opened, so giving up in
// either dialog leaves them as they were. The result is told through the state: `cancelled` for a
// dialog given up, `error_flag` for a failed open or write. Callers such as `new_fourier_input`
// test both before going on.
void write_fourier_input(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  s.cancelled = false;
  std::string proposed;
  if (s.input_kind == 0) {
    proposed = s.input_file;
  } else if (s.input_kind == 1) {
    // The name is cut at its first dot, so a map "run.1.bin" proposes "run.inp".
    const std::size_t dot = s.binary_file.find('.');
    proposed = dot == std::string::npos ? std::string("inp") : s.binary_file.substr(0, dot + 1) + "inp";
  } else {
    proposed = last_dialog_name;
  }
  // A binary map left open by Open shares the channel.
  vx::rt::close(Densovue_Files::Input_Unit);

  // The one string carries the proposal into the dialog and the answer out, which is why it is
  // filled to 512 characters and trimmed after.
  std::string chosen = padded(vx::rt::trim(proposed), 512);
  K::WSelectFile("Fourier Input File|*.inp|", K::SaveDialog | K::PromptOn | K::DirChange, chosen, "Save Input Data");
  const bool saved = confirmed();
  if (saved) last_dialog_name = vx::rt::trim(chosen);
  // A confirmed but blank name counts as a cancel, as there is nothing to write to.
  if (!saved || vx::rt::trim(chosen).empty()) {
    s.cancelled = true;
    return;
  }
  std::string input = vx::rt::trim(chosen);
  if (!has_dot(input)) input += ".inp";

  // The second dialog comes up only when the instructions name no reflection file yet.
  std::string reflections = vx::rt::trim(s.reflection_file);
  if (reflections.empty()) {
    std::string asked(512, ' ');
    K::WSelectFile("Fourier Reflections File|*.fou|", K::PromptOn | K::DirChange, asked, "Load Reflections File");
    // Without a confirmed name there is no reflection file to name in the instructions: nothing is written.
    if (!confirmed() || vx::rt::trim(asked).empty()) {
      s.cancelled = true;
      return;
    }
    reflections = vx::rt::trim(asked);
    last_dialog_name = reflections;
    if (!has_dot(reflections)) reflections += ".fou";
  }
  // Both names go into the state before the lines are built, since `fourier_input_lines` reads the
  // reflection file from there.
  s.input_file = input;
  s.reflection_file = reflections;

  const std::vector<std::string> lines = fourier_input_lines(session);
  // A negative unit means that none is free; it is tested first, so the open is not tried with it.
  const int unit = vx::rt::free_unit();
  if (unit < 0 || !Staged_Output::Open(unit, s.input_file).ok()) {
    s.error_flag = true;
    ORVL_GUI_Messages::Show_Error_Message(Open_Failed);
    return;
  }
  for (const std::string& l : lines)
    if (!vx::rt::write_line(unit, l).ok()) break;  // the unit keeps its failure for the commit
  // The commit is reached after a failed line as well, and its status alone decides whether the
  // writing counts as done.
  const vx::rt::IoStatus st = Staged_Output::Commit(unit, s.input_file);
  if (!st.ok()) {
    s.error_flag = true;
    ORVL_GUI_Messages::Show_Error_Message("Error writing the file " + s.input_file + ": " + Staged_Output::Cause(st));
    return;
  }
  // Reached only after a successful commit: every earlier return leaves the instructions marked as
  // unsaved.
  s.modified = false;
}

namespace {

// A line's words taken one by one, each as written; the directive words are compared in lower case on their first
// four characters.
struct Words {
  // What is left of the line after the words taken so far. Directives read it directly for their
  // numbers or free text, so `next` must have been called for each leading keyword first.
  std::string rest;
  std::string next() {
    int length = 0;
    // The buffer is as long as the remaining text, so a word of any length fits; the reported
    // length then cuts off the filling blanks.
    std::string word(rest.size(), ' ');
    TT::Cut_First_Word(vx::rt::TextRef(rest), nullptr, vx::rt::TextRef(word), &length);
    return word.substr(0, static_cast<std::size_t>(std::max(length, 0)));
  }
};

// Words shorter than four letters are filled with blanks, which is why comparisons use "end ",
// "bin " and "fou ", while "Title" becomes "titl".
std::string key_of(std::string_view word) {
  std::string k = vx::rt::lower(padded(word, 4));
  return k;
}

// Each number found is available both as a real and as an integer under the same index, counted
// from 1. `count` must be checked before a value is used, as entries beyond it were not read from
// the text.
struct Numbers {
  vx::rt::FVec<float, 20> values{};
  vx::rt::FVec<int, 20> integers{};
  int count = 0;
  explicit Numbers(std::string_view text) { TT::GETNUM(text, values, integers, count); }
};

// The start values of a reading: the title stays until a titl line comes.
void start_values(Densovue_Window::Session& session) {
  // `input_file` is not cleared, because the messages of the reading name it. The atoms are not
  // touched either: `read_fourier_input` replaces them at its end.
  DS::Fourier_Instructions& in = session.instructions;
  DS::Viewer_State& s = session.state;
  s.error_flag = false;
  in.cell.Lengths = {};
  in.cell.Angles = {};
  in.f000_term = 0.0f;
  in.scale = 1.0f;
  in.spg_symbol.clear();
  in.col_h = in.col_k = in.col_l = in.col_fo = in.col_fc = in.col_si = in.col_ph = in.col_a = in.col_b = 0;
  // A file without a Fourier line thus asks for kind 1, the same as "fobs".
  in.map_kind = 1;
  in.s_min = in.s_max = in.n_sigma = 0.0f;
  in.grid = {0, 0, 0};
  s.binary_file.clear();
  s.reflection_file.clear();
  s.atoms_file.clear();
  in.n_peaks_wanted = 0;
  in.bin_given = false;
  in.list_state = 0;
  in.dist_min = in.dist_max = in.angle_dist_max = 0.0f;
}

// End and Failed are kept apart because the end of the file closes a reading normally, while a
// failure is shown to the user.
enum class Line_Read { Line, End, Failed };

// Gives the next record without outer blanks and with tabs turned into blanks, so a directive may
// be indented in either way. A blank record comes back as an empty line; on End or Failed `line`
// keeps its old content.
Line_Read next_line(int unit, std::string& line) {
  std::string record;
  const vx::rt::IoStatus st = vx::rt::read_line(unit, record);
  if (st.end_of_file()) return Line_Read::End;
  if (st.error()) return Line_Read::Failed;
  if (record.size() > Line_Length) record.resize(Line_Length);
  std::replace(record.begin(), record.end(), '\t', ' ');
  line = vx::rt::trim(vx::rt::adjustl(record));
  return Line_Read::Line;
}

enum class Matrix_Read { Whole, Cut_Short, Bad_Row };

// The matrix rows after a tran matr line, each counted in line_number. A row of other than three numbers is handed
// back in row; a file that ends first leaves row alone.
Matrix_Read matrix_lines(int unit, int rows, int& line_number, std::string& row) {
  for (int i = 0; i < rows; ++i) {
    std::string next;
    // The end of the file and a read failure are treated alike here: in both cases the matrix is
    // incomplete.
    if (next_line(unit, next) != Line_Read::Line) return Matrix_Read::Cut_Short;
    ++line_number;
    // Blank and comment lines are not skipped between the rows; having no three numbers, they
    // count as bad rows. The values are only checked and not kept.
    if (Numbers(next).count != 3) {
      row = next;
      return Matrix_Read::Bad_Row;
    }
  }
  return Matrix_Read::Whole;
}

}  // namespace

// Replaces the instructions with those of the file open on `unit`, which the caller opens and
// closes. Everything is first set to start values, so a directive that is absent does not leave
// the previous job's value behind, the title excepted. Atoms gather in a work list and are moved
// over at the end, also when a fault stopped the reading.
void read_fourier_input(Densovue_Window::Session& session, int unit) {
  DS::Fourier_Instructions& in = session.instructions;
  DS::Viewer_State& s = session.state;
  start_values(session);
  ORVL_Atoms::Atom_List work;
  ORVL_Atoms::Allocate_Atom_List(Atom_Capacity, work);
  for (int i = 1; i <= work.Atoms.size(); ++i) ORVL_Atoms::Init_Atom(work.Atoms(i));
  int n_atoms = 0;

  // The reading starts at the first line wherever the unit stood.
  vx::rt::rewind(unit);
  bool stop = false;
  int line_number = 0;
  while (!stop) {
    std::string line;
    const Line_Read got = next_line(unit, line);
    // Counted before blank and comment lines are skipped, so the number in a message agrees with
    // the one a text editor shows.
    ++line_number;
    if (got == Line_Read::End) break;
    if (got == Line_Read::Failed) {
      s.error_flag = true;
      ORVL_GUI_Messages::Show_Error_Message(Read_Failed);
      break;
    }
    if (line.empty() || line.front() == '!') continue;
    // `Words` works on its own copy, so that `line` stays whole for the messages.
    Words w{line};
    const std::string directive = key_of(w.next());
    // Every stop of the reading is one message naming the file, the line and its text, with what is wrong there:
    // what came before stays read, nothing after it is.
    auto fail = [&](const std::string& what) {
      // This ends the loop only at its next test. A branch that has more to do after a failure
      // must leave by `continue`, or it would store values from the faulty line.
      s.error_flag = true;
      stop = true;
      ORVL_GUI_Messages::Show_Error_Message("The instruction file " + vx::rt::trim(s.input_file) + ", line " +
                                            std::to_string(line_number) + ": \"" + line + "\" " + what);
    };
    // A number a directive takes is finite and in its range: a value beyond a float would reach fourier and the map
    // as such.
    auto refused_value = [&](float v, bool negative_allowed) {
      if (std::isfinite(v) && (negative_allowed || v >= 0.0f)) return false;
      fail(std::string("holds a value ") + (std::isfinite(v) ? "below 0" : "that is not a finite number"));
      return true;
    };
    auto refused = [&](const Numbers& n, bool negative_allowed) {
      for (int i = 1; i <= std::min(n.count, n.values.size()); ++i)
        if (refused_value(n.values(i), negative_allowed)) return true;
      return false;
    };
    // The one check of a cell a program reads, naming the constant as the line writes it.
    auto no_cell = [&](const Numbers& n) {
      // The constants are collected as the user typed them, for the message only. The values count
      // from 1 and this array from 0, hence the shift.
      std::array<std::string, 6> written;
      for (int i = 1; i <= 6; ++i) written[static_cast<std::size_t>(i - 1)] = Cell_Input::List_Item(w.rest, i);
      const std::string fault = Cell_Input::Cell_Fault(
          {n.values(1), n.values(2), n.values(3), n.values(4), n.values(5), n.values(6)}, written);
      if (fault.empty()) return false;
      fail("is no cell: " + fault);
      return true;
    };

    if (directive == "titl") {
      const std::string rest = vx::rt::trim(vx::rt::adjustl(w.rest));
      in.title = rest.empty() ? std::string(" !****  Fourier Maps Calculations Program ****!") : rest.substr(0, 80);
    } else if (directive == "cell") {
      const Numbers n(w.rest);
      // `no_cell` reads six values, so the count is tested first. A line with another count leaves
      // the cell unchanged.
      if (n.count == 6 && no_cell(n)) continue;
      if (n.count == 6)
        for (int i = 1; i <= 3; ++i) {
          in.cell.Lengths(i) = n.values(i);
          in.cell.Angles(i) = n.values(i + 3);
        }
    } else if (directive == "f000") {
      const Numbers n(w.rest);
      // Both the F000 term and the scale may be negative here; only values that are not finite
      // stop the reading.
      if (refused(n, true)) continue;
      if (n.count == 0) in.f000_term = 0.0f;
      // One number sets the term alone and keeps the scale; a second one sets the scale too.
      if (n.count >= 1 && n.count <= 2) in.f000_term = n.values(1);
      if (n.count == 2) in.scale = n.values(2);
    } else if (directive == "spgr") {
      in.spg_symbol = vx::rt::upper(vx::rt::trim(vx::rt::adjustl(w.rest)).substr(0, 12));
      // The cut to 12 characters can end on a blank, so the symbol is trimmed once more.
      in.spg_symbol = vx::rt::trim(in.spg_symbol);
    } else if (directive == "atom") {
      // Atoms beyond the capacity of the work list are passed over without being checked, and the
      // reading goes on.
      if (n_atoms >= Atom_Capacity) continue;
      const std::string label = w.next();
      // In "Atom 0.1 0.2 0.3 0.5" the label is missing; without this test 0.1 would become the
      // label and the coordinates would shift by one place.
      if (Numbers(label).count > 0) {
        fail("gives a number where the atom's label stands");
        continue;
      }
      const Numbers n(w.rest);
      if (n.count < 3) {
        fail("gives fewer than three coordinates for the atom");
        continue;
      }
      // Coordinates of any sign; an occupancy is not negative.
      if (refused(n, true) || (n.count >= 4 && refused_value(n.values(4), false))) continue;
      // The counter moves on only after every check has passed, so a refused atom never counts.
      ORVL_Atoms::Atom_Record& a = work.Atoms(++n_atoms);
      a.Label = label.substr(0, 4);
      vx::rt::Text<2> symbol;
      // The chemical symbol is not given in the file; it is worked out from the label, already cut
      // to four characters.
      ORVL_Chemical_Tables::Symbol_From_Label(a.Label.trimmed(), vx::rt::TextRef(symbol));
      a.Chemical_Symbol = symbol.str();
      a.Active = true;
      for (int j = 1; j <= 3; ++j) a.Position(j) = n.values(j);
      if (n.count == 3) a.Occupancy = 0.0f;
      if (n.count == 4) a.Occupancy = n.values(4);
    } else if (directive == "four") {
      const std::string kind = key_of(w.next());
      // Only four letters count, so "fcalc" and "difference" match "fcal" and "diff". A word not
      // listed keeps the kind set before.
      if (kind == "fobs") in.map_kind = 1;
      else if (kind == "fcal") in.map_kind = 2;
      else if (kind == "diff") in.map_kind = 3;
      else if (kind == "aabb" || kind == "user") in.map_kind = 6;
      else if (kind == "patt") {
        const std::string square = key_of(w.next());
        if (square == "fosq") in.map_kind = 4;
        else if (square == "fcsq") in.map_kind = 5;
      }
    } else if (directive == "tran") {
      if (key_of(w.next()) == "matr") {
        // The first row may stand on the directive's own line: three numbers there leave two rows
        // to read, none leaves three. With another count no rows are read. The rows must be
        // consumed here, or the main loop would take them for directives.
        const int count = Numbers(w.rest).count;
        // The matrix's own lines count for the lines named after them, and a row that does not read is named itself.
        std::string row;
        const int tran_line = line_number;
        const Matrix_Read m = count == 3   ? matrix_lines(unit, 2, line_number, row)
                              : count == 0 ? matrix_lines(unit, 3, line_number, row)
                                           : Matrix_Read::Whole;
        if (m == Matrix_Read::Cut_Short) {
          // `matrix_lines` has moved the number on, but the message quotes the directive's line,
          // so its number is put back.
          line_number = tran_line;
          fail("is not followed by the rows of its matrix, three numbers each");
        }
        if (m == Matrix_Read::Bad_Row) {
          line = row;
          fail("is not a row of the matrix of three numbers");
        }
      }
    } else if (directive == "refl") {
      const std::string what = key_of(w.next());
      const Numbers n(w.rest);
      if (refused(n, false)) continue;
      if (what == "sran") {
        if (n.count != 2) fail("does not give the two limits of the range");
        else {
          // The limits may come in either order: "0.8 0.1" gives 0.1 and 0.8.
          in.s_min = std::min(n.values(1), n.values(2));
          in.s_max = std::max(n.values(1), n.values(2));
        }
      } else if (what == "smax" || what == "smin" || what == "sigm") {
        if (n.count != 1) fail("does not give one number");
        else (what == "smax" ? in.s_max : what == "smin" ? in.s_min : in.n_sigma) = n.values(1);
      }
    } else if (directive == "grid") {
      const Numbers n(w.rest);
      if (refused(n, false)) continue;
      if (n.count != 3) fail("does not give the three divisions of the grid");
      else in.grid = {n.integers(1), n.integers(2), n.integers(3)};
    } else if (directive == "form") {
      vx::rt::FVec<vx::rt::Text<5>, 15> words{};
      int count = 0;
      TT::Split_Words(vx::rt::lower(w.rest), words, count);
      // The count is held to the size of `words`, which the loop below indexes.
      count = std::min(count, 15);
      if (count <= 0) {
        fail("names no column");
        continue;
      }
      int* const columns[] = {&in.col_h,  &in.col_k,  &in.col_l, &in.col_fo, &in.col_fc,
                              &in.col_si, &in.col_ph, &in.col_a, &in.col_b};
      static const char* const tokens[] = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
      // A `form` line replaces the whole assignment, so columns it does not name go back to 0.
      for (int* c : columns) *c = 0;
      for (int i = 1; i <= count; ++i) {
        // One-letter tokens are compared with a blank behind them, so "h" matches "h " alone. A
        // word that is not known still takes up its position: in "h k l x fo" fo gets column 5.
        const std::string two = words(i).sub(1, 2);
        for (int t = 0; t < 9; ++t)
          if (two == tokens[t]) *columns[t] = i;
      }
    } else if (directive == "file") {
      const std::string what = key_of(w.next());
      const std::string name = w.next();
      if (what == "bin ") {
        if (!name.empty()) s.binary_file = has_dot(name) ? name : name + ".bin";
        // Set with or without a name, as the writer gives none.
        in.bin_given = true;
      } else if (what == "fou ") {
        s.reflection_file = name;
      } else if (what == "atom") {
        s.atoms_file = name;
      }
    } else if (directive == "scan") {
      const Numbers n(w.rest);
      if (refused(n, false)) continue;
      if (n.count != 1) fail("does not give one number of peaks");
      else in.n_peaks_wanted = n.integers(1);
    } else if (directive == "list") {
      const std::string what = key_of(w.next());
      if (what == "atom") {
        // The two list directives add up in either order: atom after dist turns 2 into 3, and dist
        // after atom turns 1 into 3, while repeating one changes nothing.
        in.list_state = in.list_state <= 1 ? 1 : 3;
      } else if (what == "dist") {
        in.list_state = (in.list_state == 0 || in.list_state == 2) ? 2 : 3;
        const Numbers n(w.rest);
        if (refused(n, false)) continue;
        // With two numbers the larger serves for the angles as well: "3.0 0.5" gives 0.5, 3.0 and
        // 3.0. A third number sets the angle limit separately, and with none the distances stay as
        // they are.
        if (n.count == 2) {
          in.dist_min = std::min(n.values(1), n.values(2));
          in.dist_max = in.angle_dist_max = std::max(n.values(1), n.values(2));
        } else if (n.count == 3) {
          in.dist_min = std::min(n.values(1), n.values(2));
          in.dist_max = std::max(n.values(1), n.values(2));
          in.angle_dist_max = n.values(3);
        } else if (n.count != 0) {
          fail("does not give two or three distances");
        }
      }
    } else if (directive == "end ") {
      // Leaves the reading loop itself, so text after End is not looked at.
      break;
    }
  }

  // The old atoms go in any case: a file without atoms leaves the released list. Otherwise the new
  // list is allocated to the exact number read and not to the work list's capacity.
  ORVL_Atoms::Release_Atom_List(in.atoms);
  if (n_atoms > 0) {
    ORVL_Atoms::Allocate_Atom_List(n_atoms, in.atoms);
    for (int i = 1; i <= n_atoms; ++i) in.atoms.Atoms(i) = work.Atoms(i);
  }
}

}  // namespace Densovue_Input_File
