/*
 * Reads one pattern's section of an instrumental resolution file and puts what it finds partly
 * into the store's entry for that pattern, partly into the pattern's own run data.
 * Read_Resolution_File opens the file or goes on in one left open, then hands over to one of three
 * section readers, chosen by the pattern's Res and Uni. They take lines through next_line and
 * numbers through small helpers that refuse non-finite values. A keyword line that cannot be read
 * is passed over, while unreadable width parameters or table row counts end the run through
 * input_error. Patterns sharing a file must be read in ascending order, since the file position
 * carries over from one to the next.
 */
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "pattern_data/Vardex_Resolution_File_internal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"


namespace Vardex_Resolution_File {

namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Input_Writes;

namespace {

auto& V = Resolution_Access::Values;
auto& T = Resolution_Access::Tables;

using Vardex_Constants::Listing_Unit;

constexpr int Line_Length = 132;

// Gives an empty string for a pattern number outside the list of file names, so it can be asked
// about n + 1 or used inside an error message without a check first.
std::string file_name(int n) {
  if (n < 1 || n > FE::NPATT_FILES) return std::string();
  return FE::Resolution_File_Name(n).trimmed();
}

// Puts the message on the listing before stopping, so that the reason stands there as well as in
// the stop itself.
[[noreturn]] void input_error(int n, const std::string& what) {
  const std::string text = " => Error reading the instrumental resolution file " + file_name(n) + ": " + what;
  vx::rt::write(Listing_Unit, "(a)", text);
  FE::Fatal_Stop(text, 1);
  std::abort();  // Fatal_Stop with a stop flag never returns
}

// The next line of the file, cut to its record length and left-adjusted; false at the end of the file.
bool next_line(std::string& line) {
  // The cut comes before the left-adjustment, so leading blanks use up part of the 132 characters:
  // a line indented by 10 keeps at most 122 characters of content. Only blanks are stripped; a tab
  // before a keyword stays and keeps the keyword from being recognised.
  std::string record;
  if (!vx::rt::read_line(Resolution_Unit, record).ok()) return false;
  ++V.Resolution_Line;
  if (record.size() > static_cast<size_t>(Line_Length)) record.resize(Line_Length);
  const size_t first = record.find_first_not_of(' ');
  line = first == std::string::npos ? std::string() : record.substr(first);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return true;
}

// The comparison is case-sensitive. A line shorter than the key is simply unequal, because substr
// cuts the length to what is there.
bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// A real the file gave that is no finite number ends the run, naming the file, where (the line last read, or a row of
// a table read across lines) and the value.
void require_finite(int n, float v, const std::string& where = "") {
  if (std::isfinite(v)) return;
  char text[32];
  // to_chars writes no terminating null, so the text's length is taken from the pointer it
  // returns.
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  input_error(n, (where.empty() ? "line " + std::to_string(V.Resolution_Line) : where) + ": " +
                     std::string(text, static_cast<size_t>(r.ptr - text)) + " is not a finite number");
}
// Lets read_all check a mixed list, such as the integer and three reals of a PROF line, with one
// expression.
void require_finite(int, int) {}
template <typename T, int N>
void require_finite(int n, const FVec<T, N>& v) {
  for (int i = 1; i <= N; ++i) require_finite(n, v(i));
}

// Values of a keyword from the given column (1-based) to the end of the line.
std::string_view values_from(std::string_view line, size_t column) {
  // The result points into the caller's line and is valid only as long as that line is unchanged.
  // The column is the length of the keyword plus one: 5 for WAVE, 7 for S2ENRG.
  return line.size() >= column ? line.substr(column - 1) : std::string_view();
}

// A word of JOBT or GEOM: the given letters in upper or in lower case.
bool word_is(std::string_view word, std::string_view upper) {
  return starts(word, upper) || starts(word, vx::rt::lower(upper));
}

// The number after the first occurrence of lower (else upper) in the line.
bool number_after(int n, std::string_view line, std::string_view upper, float& value) {
  // For "GEOM PSD 120.0" the word is found at offset 5, reading starts at offset 8 and value
  // becomes 120. If the word or the number is absent, value is left as it was, so the caller's
  // default survives.
  const std::string low = vx::rt::lower(upper);
  size_t at = line.find(low);
  if (at == std::string_view::npos) at = line.find(upper);
  if (at == std::string_view::npos) return false;
  float v = 0;
  if (!vx::rt::read_list_from(line.substr(at + upper.size()), v).ok()) return false;
  require_finite(n, v);
  value = v;
  return true;
}

// Takes the two wavelengths and their intensity ratio. Nothing is stored unless the whole list was
// read and is finite. The first weight is fixed at 1, so the ratio becomes the second weight
// directly.
void set_wavelengths(int n, std::string_view vals) {
  float l1 = 0, l2 = 0, ratio = 0;
  if (!vx::rt::read_list_from(vals, l1, l2, ratio).ok()) return;
  for (float v : {l1, l2, ratio}) require_finite(n, v);
  RD::Pattern_Record& p = RD::Pattern(n);
  p.Lambda1 = l1;
  p.Lambda2 = l2;
  p.Weights(1) = 1.0f;
  p.Weights(2) = ratio;
  T.Entry(n).Wave_Given = true;
}

// The list is ordered minimum, step, maximum: "THRG 10 0.02 120" gives Thmin 10, Step 0.02 and
// Thmax 120. For time of flight the limits are also kept in the entry, where the report takes them
// from.
void set_range(int n, std::string_view vals, bool tof) {
  float lo = 0, step = 0, hi = 0;
  if (!vx::rt::read_list_from(vals, lo, step, hi).ok()) return;
  for (float v : {lo, step, hi}) require_finite(n, v);
  RD::Pattern_Record& p = RD::Pattern(n);
  p.Thmin = lo;
  p.Step = step;
  p.Thmax = hi;
  Resolution_Entry& e = T.Entry(n);
  if (tof) {
    e.Tof_Min = lo;
    e.Tof_Max = hi;
  }
  e.Range_Given = true;
}

// Callers that expect several numbers read into locals and assign them only on true, so a line
// that breaks off halfway changes nothing. A line that reads well but holds an infinity or NaN
// does not return at all.
template <typename... Items>
bool read_all(int n, std::string_view vals, Items&... items) {
  if (!vx::rt::read_list_from(vals, items...).ok()) return false;
  (require_finite(n, items), ...);
  return true;
}

// A row count of a table; false when it cannot be read.
bool row_count(std::string_view vals, int& count) {
  int c = 0;
  if (!vx::rt::read_list_from(vals, c).ok()) return false;
  count = c;
  return true;
}

// Has to run before a row is stored, because the entry's table has a fixed Max_Table_Rows rows. A
// count of exactly 400 is accepted.
void check_capacity(int n, int rows) {
  if (rows > Max_Table_Rows)
    input_error(n, "a table of " + std::to_string(rows) + " rows, more than " + std::to_string(Max_Table_Rows));
}

// ------------------------------------------------------------------------------------------------ keyword section

void job_word(int n, std::string_view word) {
  // The tests match prefixes and depend on their order. "XRC" also matches "XR", so Job may become
  // 0 first and is then set to 2. A plain "XR" leaves a Job of 2 alone, and "NEUT" likewise leaves
  // a Job of 3, so the general word does not undo the more specific setting.
  int& job = RD::Pattern(n).Job;
  if (word_is(word, "NEUC")) job = 3;
  if (word_is(word, "NEUT") && job != 3) job = 1;
  if (word_is(word, "XR") && job != 2) job = 0;
  if (word_is(word, "XRC")) job = 2;
}

void geometry(int n, std::string_view line) {
  Text<6> word;
  if (!vx::rt::read_list_from(values_from(line, 5), word).ok()) return;
  const std::string w = word.trimmed();
  RD::Pattern_Record& p = RD::Pattern(n);
  Resolution_Entry& e = T.Entry(n);
  // Set as soon as a word could be read, even when it matches none of the geometries below and Ilo
  // keeps its value.
  e.Geometry_Given = true;
  if (word_is(w, "BRAG")) p.Ilo = 0;
  else if (word_is(w, "DEBY")) p.Ilo = -2;
  else if (word_is(w, "SYNC")) {
    p.Ilo = 3;
    // The number after the word is optional. Rpolarz_Given is raised only when one was found, so
    // "GEOM SYNC" alone changes the geometry and not the polarisation value.
    if (number_after(n, line, "SYNC", p.Rpolarz)) e.Rpolarz_Given = true;
  } else if (word_is(w, "PSD")) {
    p.Ilo = 1;
    number_after(n, line, "PSD", p.PSD);
  } else if (word_is(w, "TRMB")) p.Ilo = 2;
  else if (word_is(w, "TRMF")) {
    p.Ilo = 4;
    number_after(n, line, "TRMF", p.PSD);
  }
}

void profile(int n, std::string_view vals) {
  int npr = 0;
  float c1 = 0, c2 = 0, c3 = 0;
  // All four numbers must be present for the line to count; with fewer that can be read, the
  // profile number is not changed either.
  if (!read_all(n, vals, npr, c1, c2, c3)) return;
  RD::Pattern(n).Npr = npr;
  // For profile 7 only the number is taken, and the phases keep the shape values they have.
  if (npr == 7) return;
  namespace slot = Vardex_Run_Data::slot;
  // The three shape values belong to each phase in the run data, so they are copied to all phases
  // of this pattern, up to the storage limit NPHT.
  for (int ph = 1; ph <= std::min(RD::Run.Nph, Vardex_Dimensions::NPHT); ++ph) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
    pp.Val(slot::Shape1) = c1;
    pp.Val(slot::X) = c2;
    pp.Val(slot::Y) = c3;
  }
}

// Works through keyword lines in whatever order they come until the first line that is neither
// keyword nor comment. That line must hold the six width parameters, and reading it ends the
// section, so keywords placed after the widths are not seen here.
void keyword_section(int n) {
  Resolution_Entry& e = T.Entry(n);
  std::string line;
  for (;;) {
    if (!next_line(line)) return;  // no parameter line: the widths stay as they were
    const std::string_view l = line;
    if (starts(l, "JOBT")) {
      Text<6> word;
      if (vx::rt::read_list_from(values_from(l, 5), word).ok()) job_word(n, word.trimmed());
    } else if (starts(l, "WAVE")) {
      set_wavelengths(n, values_from(l, 5));
    } else if (starts(l, "THRG") || starts(l, "ENRG")) {
      set_range(n, values_from(l, 5), false);
    } else if (starts(l, "S2ENRG")) {
      float a = 0, b = 0, c = 0;
      // The zero comes last on this line, unlike ZD2TOF in the time-of-flight section, where it
      // comes first.
      if (read_all(n, values_from(l, 7), a, b, c)) e.Dtt1_i = a, e.Dtt2_i = b, e.Zero_i = c;
    } else if (starts(l, "TWOTH")) {
      read_all(n, values_from(l, 6), e.TwoThetaBank);
    } else if (starts(l, "CTHM")) {
      float c = 0;
      if (read_all(n, values_from(l, 5), c)) RD::Pattern(n).Cthm = c, e.Cthm_Given = true;
    } else if (starts(l, "RKK")) {
      float r = 0;
      if (read_all(n, values_from(l, 4), r)) RD::Pattern(n).Rpolarz = r, e.Rpolarz_Given = true;
    } else if (starts(l, "GEOM")) {
      geometry(n, l);
    } else if (starts(l, "PROF")) {
      profile(n, values_from(l, 5));
    } else if (starts(l, "ASYM")) {
      float s = 0, d = 0;
      if (read_all(n, values_from(l, 5), s, d)) {
        e.Asym_Given = true;
        // The two asymmetry values are kept as a table of a single row, in the same columns that a
        // type 8 table fills row by row.
        e.Table_Rows = 1;
        e.Table(1, col::S_L) = s;
        e.Table(1, col::D_L) = d;
      }
    } else if (starts(l, "!") || starts(l, "#")) {
      continue;
    } else {
      FVec<float, 6> first{};
      if (!vx::rt::read_list_from(l, first).ok()) input_error(n, "the first line of U, V, W, X, Y, Z");
      require_finite(n, first);
      // The second wavelength starts as a copy of the first, so a file with one line of widths
      // serves both. The next line is taken from the file in any case; if it does not read as six
      // numbers, the copy stands.
      FVec<float, 6> second = first;
      std::string next;
      if (next_line(next)) {
        FVec<float, 6> read{};
        if (vx::rt::read_list_from(next, read).ok()) {
          require_finite(n, read);
          second = read;
        }
      }
      for (int i = 1; i <= 6; ++i) {
        e.Instrument_UVWXYZ(i, 1) = first(i);
        e.Instrument_UVWXYZ(i, 2) = second(i);
      }
      return;
    }
  }
}

// -------------------------------------------------------------------------------------------------- table section

void table_section(int n) {
  Resolution_Entry& e = T.Entry(n);
  const int res = RD::Pattern(n).Res;
  std::string line;
  for (;;) {
    if (!next_line(line)) input_error(n, "the file ends before the row count of the table");
    const std::string_view l = line;
    if (starts(l, "!") || starts(l, "#")) continue;
    if (starts(l, "WAVE")) {
      set_wavelengths(n, values_from(l, 5));
      continue;
    }
    if (res == 4 && starts(l, "S2ENRG")) {
      float a = 0, b = 0, c = 0;
      if (read_all(n, values_from(l, 7), a, b, c)) e.Dtt1_i = a, e.Dtt2_i = b, e.Zero_i = c;
      continue;
    }
    break;
  }
  int rows = 0;
  if (!row_count(line, rows)) input_error(n, "the row count of the table");
  // A count of zero or less has to stop here, since the product below becomes the size of a vector
  // and a negative one would turn into a huge unsigned number.
  if (rows <= 0) input_error(n, "a table of " + std::to_string(rows) + " rows");
  check_capacity(n, rows);
  // Type 8 rows carry the two asymmetry columns after position, Gauss and Lorentz; type 4 rows end
  // at Lorentz.
  const int width = res == 8 ? 5 : 3;
  std::vector<float> values(static_cast<size_t>(rows * width), 0.0f);
  // One free-format read fetches the whole table, so a row may run over several lines. It bypasses
  // next_line and its line count, which is why a refused value is named by its row: with width 5,
  // index 7 gives 7 / 5 + 1 = row 2.
  vx::rt::IoStatus st = vx::rt::read_list(Resolution_Unit, values);
  if (!st.ok()) input_error(n, "the rows of the table");
  for (size_t i = 0; i < values.size(); ++i) require_finite(n, values[i], "row " + std::to_string(i / static_cast<size_t>(width) + 1) + " of the table");
  // Maps the order in the file to the store's columns, stepping over Alpha, Beta and Shift. In a
  // type 8 table, row 2 with c = 3 takes values[8] and puts it in column S_L.
  static constexpr int columns[5] = {col::Position, col::Gauss, col::Lorentz, col::S_L, col::D_L};
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < width; ++c) e.Table(r, columns[c]) = values[static_cast<size_t>((r - 1) * width + c)];
  e.Table_Rows = rows;
}

// ---------------------------------------------------------------------------------------- time-of-flight section

// Words of the rest of a D2TOF line: one, and one more for every blank followed by a non-blank.
int word_count(std::string_view rest) {
  // Only blanks separate words: " 748.0  1.2 0.0" counts 3, since a run of blanks adds a single
  // word. An entirely blank rest counts as 1.
  std::string r(rest.substr(0, std::min<size_t>(rest.size(), 126)));
  const size_t first = r.find_first_not_of(' ');
  if (first == std::string::npos) return 1;
  r = r.substr(first);
  int words = 1;
  for (size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i] == ' ' && r[i + 1] != ' ') ++words;
  return words;
}

// A table read one line per row: d, sigma squared, gamma, alpha, beta and, for six columns, the shift.
void line_table(int n, std::string_view line, int columns, int echo_unit) {
  Resolution_Entry& e = T.Entry(n);
  int rows = 0;
  // The count starts right behind the keyword, which is 26 characters long with the shift and 20
  // without. If it cannot be read the table is left alone, and its rows then pass through
  // tof_section as lines without a keyword.
  if (!row_count(values_from(line, columns == 6 ? 27 : 21), rows)) return;
  check_capacity(n, rows);
  if (echo_unit != 0) vx::rt::write(echo_unit, "(a)", vx::rt::trim(line));
  // A table with no rows replaces nothing and switches no interpolation on.
  if (rows <= 0) return;
  const char* message = columns == 6
                            ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"
                            : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta";
  // Exactly the announced number of lines is taken, one per row; a comment or blank line among
  // them is not skipped but treated as a row.
  for (int r = 1; r <= rows; ++r) {
    std::string row;
    if (!next_line(row)) {
      vx::rt::write(Listing_Unit, "(a)", message);
      FE::Fatal_Stop(message, 1);
    }
    FVec<float, 6> v{};
    bool ok;
    if (columns == 6) ok = vx::rt::read_list_from(row, v).ok();
    else ok = vx::rt::read_list_from(row, v(1), v(2), v(3), v(4), v(5)).ok();
    if (!ok) input_error(n, "row " + std::to_string(r) + " of the table");
    require_finite(n, v);
    if (echo_unit != 0) vx::rt::write(echo_unit, "(i8,a,a)", r, "  ", vx::rt::trim(row));
    e.Table(r, col::Position) = v(1);
    e.Table(r, col::Gauss) = v(2);
    e.Table(r, col::Lorentz) = v(3);
    e.Table(r, col::Alpha) = v(4);
    e.Table(r, col::Beta) = v(5);
    // A table of five columns writes zeros here, so no shift from an earlier table stays in these
    // rows.
    e.Table(r, col::Shift) = columns == 6 ? v(6) : 0.0f;
  }
  e.Table_Rows = rows;
  // The flags are raised only after the last row is stored. They are what makes the report list
  // the table and zero the coefficients it replaces.
  e.SigGam_Table = true;
  e.AlfBet_Table = true;
  if (columns == 6) e.Shift_Table = true;
}

// A table of rows read in one free-format read over as many lines as they need; the columns after the
// position are given. A failed read leaves the table and its flag as they were.
bool free_table(int n, std::string_view line, std::initializer_list<int> columns) {
  Resolution_Entry& e = T.Entry(n);
  int rows = 0;
  if (!row_count(values_from(line, 11), rows)) return false;
  check_capacity(n, rows);
  // With no rows announced, one line is still taken from the file and dropped, so it is not looked
  // at as a keyword.
  if (rows <= 0) {
    std::string skipped;
    next_line(skipped);
    return false;
  }
  const int width = static_cast<int>(columns.size()) + 1;
  std::vector<float> values(static_cast<size_t>(rows * width), 0.0f);
  if (!vx::rt::read_list(Resolution_Unit, values).ok()) return false;
  for (size_t i = 0; i < values.size(); ++i)
    require_finite(n, values[i], "row " + std::to_string(i / static_cast<size_t>(width) + 1) + " of the table");
  for (int r = 1; r <= rows; ++r) {
    const size_t base = static_cast<size_t>((r - 1) * width);
    // Separate alpha/beta, shift and sigma/gamma tables share the position column and the row
    // count. The last one read sets both for the others too, so the tables of one pattern need the
    // same d-spacings in the same order.
    e.Table(r, col::Position) = values[base];
    int c = 1;
    for (int column : columns) e.Table(r, column) = values[base + static_cast<size_t>(c++)];
  }
  e.Table_Rows = rows;
  return true;
}

// Reads keyword lines until END or the end of the file and ignores those it does not know. END
// matters when the next pattern uses the same file, because its section starts right after that
// line.
void tof_section(int n, int echo_unit) {
  Resolution_Entry& e = T.Entry(n);
  RD::Pattern_Record& p = RD::Pattern(n);
  std::string line;
  while (next_line(line)) {
    const std::string_view l = line;
    if (starts(l, "END")) return;
    if (l.empty() || starts(l, "!") || starts(l, "#")) continue;
    if (starts(l, "JOBT")) {
      Text<6> word;
      if (!vx::rt::read_list_from(values_from(l, 5), word).ok()) continue;
      const std::string w = word.trimmed();
      // "TOFC" also matches "TOF", so Job goes to -1 first and then to -3. A plain "TOF" does not
      // take a Job of -3 back to -1.
      if (word_is(w, "TOF") && p.Job != -3) p.Job = -1;
      if (word_is(w, "TOFC")) p.Job = -3;
    } else if (starts(l, "NPROF") || starts(l, "PROF")) {
      int npr = 0;
      // Both spellings are read from column 6, so a PROF line needs its blank in column 5, as in
      // "PROF 9".
      if (read_all(n, values_from(l, 6), npr)) p.Npr = npr;
    } else if (starts(l, "ZD2TOF")) {
      // The number of coefficients follows the resolution type: three for type 5, two for type 6,
      // whose quadratic term is set to zero. Other types ignore the line.
      if (p.Res == 5) {
        float z = 0, a = 0, b = 0;
        if (read_all(n, values_from(l, 7), z, a, b)) e.Zero_i = z, e.Dtt1_i = a, e.Dtt2_i = b;
      } else if (p.Res == 6) {
        float z = 0, a = 0;
        if (read_all(n, values_from(l, 7), z, a)) e.Zero_i = z, e.Dtt1_i = a, e.Dtt2_i = 0.0f;
      }
    } else if (starts(l, "D2TOF")) {
      const std::string_view rest = values_from(l, 6);
      if (p.Res == 5) {
        float a = 0, b = 0, z = 0;
        // The zero is optional here. Three words set it along with the two coefficients; any other
        // count reads only the first two and leaves Zero_i as it was.
        if (word_count(rest) == 3) {
          if (read_all(n, rest, a, b, z)) e.Dtt1_i = a, e.Dtt2_i = b, e.Zero_i = z;
        } else if (read_all(n, rest, a, b)) {
          e.Dtt1_i = a, e.Dtt2_i = b;
        }
      } else if (p.Res == 6) {
        // Type 6 fixes the profile number as a side effect of this line, overriding an NPROF line
        // that came before it.
        p.Npr = 10;
        float a = 0;
        if (read_all(n, rest, a)) e.Dtt1_i = a;
      }
    } else if (starts(l, "TOFRG")) {
      set_range(n, values_from(l, 6), true);
    } else if (starts(l, "D2TOT")) {
      float a = 0, b = 0, c = 0, d = 0;
      if (read_all(n, values_from(l, 6), a, b, c, d)) e.Dtt1t_i = a, e.Dtt2t_i = b, e.xcross_i = c, e.wcross_i = d;
    } else if (starts(l, "ZD2TOT")) {
      float z = 0, a = 0, b = 0, c = 0, d = 0;
      if (read_all(n, values_from(l, 7), z, a, b, c, d))
        e.Zerot_i = z, e.Dtt1t_i = a, e.Dtt2t_i = b, e.xcross_i = c, e.wcross_i = d;
    } else if (starts(l, "TWOTH")) {
      read_all(n, values_from(l, 6), e.TwoThetaBank);
    } else if (starts(l, "SIGMA")) {
      float a = 0, b = 0, c = 0;
      // The values stand from the highest order down, so the first is the Sig2_i term; the GAMMA
      // line follows the same order.
      if (read_all(n, values_from(l, 6), a, b, c)) e.Sig2_i = a, e.Sig1_i = b, e.Sig0_i = c;
    } else if (starts(l, "GAMMA")) {
      float a = 0, b = 0, c = 0;
      if (read_all(n, values_from(l, 6), a, b, c)) e.Gamma2_i = a, e.Gamma1_i = b, e.Gamma0_i = c;
    } else if (starts(l, "ALFBE")) {
      float a = 0, b = 0, c = 0, d = 0;
      // Alpha and beta alternate on the line: both constants first, then both Alpha1_i and
      // Beta1_i.
      if (read_all(n, values_from(l, 6), a, b, c, d)) e.Alpha0_i = a, e.Beta0_i = b, e.Alpha1_i = c, e.Beta1_i = d;
    } else if (starts(l, "ALFBT")) {
      float a = 0, b = 0, c = 0, d = 0;
      if (read_all(n, values_from(l, 6), a, b, c, d))
        e.Alpha0t_i = a, e.Beta0t_i = b, e.Alpha1t_i = c, e.Beta1t_i = d;
    } else if (starts(l, "LIST_SIG_GAM_ALF_BET_SHIFT")) {
      line_table(n, l, 6, echo_unit);
    } else if (starts(l, "LIST_SIG_GAM_ALF_BET")) {
      line_table(n, l, 5, echo_unit);
    } else if (starts(l, "LISTALFBET")) {
      if (free_table(n, l, {col::Alpha, col::Beta})) e.AlfBet_Table = true;
    } else if (starts(l, "LIST_SHIFT")) {
      if (free_table(n, l, {col::Shift})) e.Shift_Table = true;
    } else if (starts(l, "LISTSIGGAM")) {
      if (free_table(n, l, {col::Gauss, col::Lorentz})) e.SigGam_Table = true;
    }
  }
}

// Clears only the record of what was given. Coefficients and table rows stay, so values the file
// does not mention keep their earlier state; Clear_Resolution is the call that empties an entry.
void clear_flags(Resolution_Entry& e) {
  e.Wave_Given = e.Rpolarz_Given = e.Range_Given = e.Cthm_Given = e.Geometry_Given = e.Asym_Given = false;
  e.SigGam_Table = e.AlfBet_Table = e.Shift_Table = false;
}

// An entry that holds nothing already stays unwritten (its pages shared with the copy of the process that reads the
// control file back).
void clear(Resolution_Entry& e) {
  // The comparison covers padding bytes as well. A difference there costs one needless write and
  // no wrong result.
  static const Resolution_Entry empty{};
  if (std::memcmp(&e, &empty, sizeof(Resolution_Entry)) != 0) e = Resolution_Entry{};
}

void clear_entry(int n) { clear(T.Entry(n)); }

}  // namespace

void Reset_Resolution_Variables() {
  // Must come before V is replaced, since that also drops the flag saying the unit is still open
  // from a shared file.
  if (V.Resolution_Keep_Open) vx::rt::close(Resolution_Unit);
  V = Resolution_Variables{};
  T.Entry.reset_marked(clear);
}

void Clear_Resolution(int n) {
  if (n >= 1 && n <= Max_Resolution_Patterns) clear_entry(n);
}

// Copies the whole entry, flags and table included, and leaves the source in place. A pattern
// number out of range on either side makes the call do nothing.
void Copy_Resolution(int from, int to) {
  if (from >= 1 && from <= Max_Resolution_Patterns && to >= 1 && to <= Max_Resolution_Patterns)
    Resolution_Access::Tables.Entry(to) = Resolution_Access::Tables.Entry(from);
}

void Read_Resolution_File(int n, int echo_unit) {
  if (n > Max_Resolution_Patterns || n < 1) {
    FE::Set_Engine_Error(vx::rt::sformat("(a,i3,a)", "The external instrumental function can be given only for ",
                                         Max_Resolution_Patterns, " patterns!"));
    return;
  }
  Resolution_Entry& e = T.Entry(n);
  clear_flags(e);
  // The title line is read only on opening. When the previous pattern left the file open, reading
  // goes on right behind its section, and title and line count carry on.
  if (!V.Resolution_Keep_Open) {
    FE::Open_Job_Files(13, n, 1);
    if (FE::Error_Flag) return;
    V.Resolution_Line = 1;
    std::string title;
    if (!vx::rt::read_line(Resolution_Unit, title).ok()) input_error(n, "the file is empty");
    V.Resolution_Title = title;
  }
  RD::Pattern_Record& p = RD::Pattern(n);
  // The table types are tested before Uni, so types 4 and 8 are read as tables whatever the unit.
  // Write_Resolution_Report decides in the same order, and the two have to stay in step.
  if (p.Res == 4 || p.Res == 8) table_section(n);
  else if (p.Uni == 1) tof_section(n, echo_unit);
  else keyword_section(n);

  const int npatt = RD::Run.NPATT;
  // With patterns 1 and 2 naming one file and pattern 3 another, the file stays open after 1 and
  // is closed after 2. Only direct neighbours share an open file; a later pattern returning to the
  // same name opens it afresh.
  if (npatt >= 2 && n < npatt && file_name(n + 1) == file_name(n)) {
    V.Resolution_Keep_Open = true;
  } else {
    vx::rt::close(Resolution_Unit);
    V.Resolution_Keep_Open = false;
  }
  // Has to follow the section, because a JOBT line may just have changed Job. For these four jobs
  // a CTHM value from the file is overridden, though Cthm_Given stays set.
  if (p.Job == 1 || p.Job == -1 || p.Job == 3 || p.Job == -3) p.Cthm = 0.0f;
}

}  // namespace Vardex_Resolution_File
