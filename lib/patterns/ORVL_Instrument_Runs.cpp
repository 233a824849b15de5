// Run records, the module error state and the blocks of run files.
#include "patterns/ORVL_Instrument_Runs.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>
#include <algorithm>

#include "patterns/ORVL_Instrument_Runs_internal.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Instrument_Runs {

namespace detail {

namespace {
// Columns count from 1, and a line shorter than the field gives what it has. Blanks inside the
// field vanish too, so "1 2" becomes "12".
std::string field_without_blanks(std::string_view line, int col, int width) {
  std::string s;
  for (int i = col; i < col + width && i <= static_cast<int>(line.size()); ++i) {
    char c = line[static_cast<size_t>(i - 1)];
    if (c != ' ' && c != '\t') s.push_back(c);
  }
  return s;
}
}  // namespace

// A blank field is a valid 0. bad is only ever set, never cleared, so a caller can read a row of
// fields and test it once, but has to start it at false. Anything besides a sign and digits, such
// as "12.5", is bad.
int int_field(std::string_view line, int col, int width, bool& bad) {
  std::string s = field_without_blanks(line, col, width);
  if (s.empty()) return 0;
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size()) {
    bad = true;
    return 0;
  }
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') {
      bad = true;
      return 0;
    }
  // strtol sets errno on failure but does not clear it on success. The explicit limits matter
  // where long is wider than int; where both have 32 bits, errno reports the overflow.
  errno = 0;
  long v = std::strtol(s.c_str(), nullptr, 10);
  if (errno != 0 || v > 2147483647L || v < -2147483647L - 1) {
    bad = true;
    return 0;
  }
  return static_cast<int>(v);
}

// Reads a fixed-width real with an implied decimal point: with decimals 8, "12345" is 12345e-8,
// while "1.5" stays 1.5. The parts are rebuilt into a text that strtof accepts, since it knows
// neither a D exponent nor a bare sign as in "1.5+3", which is 1500. A blank field gives 0.
float real_field(std::string_view line, int col, int width, int decimals, bool& bad) {
  std::string s = field_without_blanks(line, col, width);
  if (s.empty()) return 0.0f;
  // Split into sign, digits with an optional point, and an optional exponent (E, D or a bare sign).
  std::string mant;
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') mant.push_back(s[i++]);
  bool point = false;
  int digits = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      mant.push_back(c);
      ++digits;
    } else if (c == '.' && !point) {
      mant.push_back(c);
      point = true;
    } else {
      break;
    }
  }
  long exp = 0;
  if (i < s.size()) {
    char c = s[i];
    // For a bare sign i stays on the sign, so that strtol below reads it with the digits. npos
    // marks a character that cannot begin an exponent.
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
    else if (c != '+' && c != '-') i = std::string::npos;
    if (i == std::string::npos || i >= s.size()) {
      bad = true;
      return 0.0f;
    }
    size_t j = i;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (j == s.size()) {
      bad = true;
      return 0.0f;
    }
    for (size_t k = j; k < s.size(); ++k)
      if (s[k] < '0' || s[k] > '9') {
        bad = true;
        return 0.0f;
      }
    exp = std::strtol(s.c_str() + i, nullptr, 10);
    // The limit lies far outside the range of float and keeps the subtraction of decimals from
    // overflowing.
    if (exp > 1000 || exp < -1000) exp = exp > 0 ? 1000 : -1000;
  }
  if (digits == 0) {
    bad = true;
    return 0.0f;
  }
  // The implied point applies even with an exponent: "123E2" with decimals 8 becomes 123e-6.
  if (!point) exp -= decimals;
  std::string text = mant + "e" + std::to_string(exp);
  errno = 0;
  float v = std::strtof(text.c_str(), nullptr);
  // ERANGE is raised for underflow as well; only an overflow, which returns a huge value, is bad,
  // and a tiny result is accepted.
  if (errno == ERANGE && (v > 1.0f || v < -1.0f)) {
    bad = true;
    return 0.0f;
  }
  return v;
}

// The last call wins: a later failure replaces the message of an earlier one.
void fail(std::string_view message) {
  Instrm_Error = true;
  Instrm_Error_Message = message;
}

// Counts first, because the list must have its size before it is filled. On false n is 0 and the
// old lines are gone, but no error is raised here; that is left to the caller.
bool load_run_file(std::string_view path, Run_Lines& lines, int& n) {
  n = 0;
  lines.deallocate();
  ORVL_Text_Tools::Count_File_Lines(path, n);
  if (n < 1) {
    n = 0;
    return false;
  }
  lines.allocate(n);
  ORVL_Text_Tools::Read_File_Lines(path, n, lines);
  return true;
}

// All seven counts must be equal, in the order of Marks, so Count_Block_Marks has to run first.
bool counts_match(const int (&pattern)[7]) {
  for (int k = 1; k <= Block_Kinds; ++k)
    if (Block_Counts(k) != pattern[k - 1]) return false;
  return true;
}

std::string numor_text(int numor) {
  // Six digits with leading zeros; a number that needs more fills the field with asterisks.
  if (numor < 0 || numor > 999999) return "******";
  std::string s = std::to_string(numor);
  // The range test above limits s to six characters, so the unsigned difference cannot wrap; 42
  // gives "000042".
  s.insert(0, 6 - s.size(), '0');
  return s;
}

}  // namespace detail

using detail::fail;

void Reset_Instrm_Error() {
  Instrm_Error = false;
  Instrm_Error_Message = "";
}

// ---- Records ----

namespace {
// Resets the whole record, not just its arrays, so sizes must be set after this call.
template <typename Numor>
void clear_common(Numor& r) {
  r.frame_values.deallocate();
  r.counts.deallocate();
  r = Numor{};
}

// Each array is allocated only if both its sizes are positive; the frame is the second index.
template <typename Numor>
void allocate_arrays(Numor& r) {
  if (r.nb_frames > 0 && r.nb_angles > 0) r.frame_values.allocate(r.nb_angles, r.nb_frames, 0.0f);
  if (r.nb_frames > 0 && r.nb_pixels > 0) r.counts.allocate(r.nb_pixels, r.nb_frames, 0.0f);
}

// The old list is released even when n is below 1. Pixels come before angles here but after them
// in init_numor; all are integers, so swapped arguments still compile.
template <typename Numor>
void allocate_list(int n, int nb_pixels, int nb_angles, int nb_frames, Vec<Numor>& list) {
  list.deallocate();
  if (n < 1) return;
  list.allocate(n);
  for (int i = 1; i <= n; ++i) {
    Numor& r = list(i);
    clear_common(r);
    r.nb_pixels = nb_pixels;
    r.nb_angles = nb_angles;
    r.nb_frames = nb_frames;
    allocate_arrays(r);
  }
}

template <typename Numor>
void init_numor(Numor& r, std::optional<int> nb_angles, std::optional<int> nb_pixels, std::optional<int> nb_frames) {
  clear_common(r);
  if (nb_angles) r.nb_angles = *nb_angles;
  if (nb_pixels) r.nb_pixels = *nb_pixels;
  if (nb_frames) r.nb_frames = *nb_frames;
  // Arrays only when every size is given: a record sized in part is filled by its reader.
  if (nb_angles && nb_pixels && nb_frames) allocate_arrays(r);
}
}  // namespace

void Allocate_Powder_Numors(int n, int nb_pixels, int nb_angles, int nb_frames, Vec<Powder_Numor>& list) {
  allocate_list(n, nb_pixels, nb_angles, nb_frames, list);
}

void Allocate_SXtal_Numors(int n, int nb_pixels, int nb_angles, int nb_frames, Vec<SXtal_Numor>& list) {
  allocate_list(n, nb_pixels, nb_angles, nb_frames, list);
}

void Init_Powder_Numor(Powder_Numor& num, std::optional<int> nb_angles, std::optional<int> nb_pixels,
                       std::optional<int> nb_frames) {
  init_numor(num, nb_angles, nb_pixels, nb_frames);
}

void Init_SXtal_Numor(SXtal_Numor& num, std::optional<int> nb_angles, std::optional<int> nb_pixels,
                      std::optional<int> nb_frames) {
  num.selected_frames.deallocate();
  num.frame_file.reset();
  init_numor(num, nb_angles, nb_pixels, nb_frames);
}

// ---- Blocks ----

namespace {
// The position in this list plus 1 is the kind number that indexes Block_Counts and
// Block_Positions and that the readers pass as a literal, so the order must not change.
constexpr char Marks[Block_Kinds] = {'R', 'A', 'S', 'F', 'I', 'J', 'V'};

// Kind of a mark line (1..7), 0 for any other line.
int mark_kind(const Text<80>& line) {
  // Only the first ten characters decide; the rest of a mark line is ignored.
  for (int k = 0; k < Block_Kinds; ++k) {
    bool all = true;
    for (int i = 1; i <= 10 && all; ++i) all = line(i) == Marks[k];
    if (all) return k + 1;
  }
  return 0;
}

bool line_exists(const Run_Lines& lines, int i) { return i >= 1 && i <= lines.size(); }

// Common start of every block reader: clears the text list and checks the mark line.
bool start_block(const Run_Lines& lines, int first, int kind) {
  // Only the flag is reset; the message of an earlier failure stays until the next one, so it has
  // meaning only while the flag is set.
  Instrm_Error = false;
  Block_Text.deallocate();
  Block_Text_Count = 0;
  if (!line_exists(lines, first) || mark_kind(lines(first)) != kind) {
    fail(std::string(" A bad Block ") + Marks[kind - 1] + "-Type has been found");
    return false;
  }
  return true;
}

// The ten integers of a block's count line; a count line past the block or the file reads as zeros.
bool read_count_line(const Run_Lines& lines, int first, int last, int kind, int (&v)[10]) {
  for (int& x : v) x = 0;
  const int m1 = first + 1;
  if (m1 > last || !line_exists(lines, m1)) {
    fail(std::string(" Impossible to read the count line of the ") + Marks[kind - 1] + " block at line " +
         std::to_string(m1));
    return false;
  }
  bool bad = false;
  // Ten fields of 8 columns fill the 80 columns of a line; the third, v[2], starts at column 17.
  for (int i = 0; i < 10; ++i) v[i] = detail::int_field(lines(m1).view(), 1 + 8 * i, 8, bad);
  if (bad) {
    for (int& x : v) x = 0;
    fail(std::string(" Bad number in the count line of the ") + Marks[kind - 1] + " block at line " +
         std::to_string(m1));
    return false;
  }
  return true;
}

// Copies c comment lines after the count line, never past the block or the file. With check a count that
// runs past the block's end sets the message; the lines copied so far stay and the count says how many.
void copy_comments(const Run_Lines& lines, int first, int last, int c, bool check, std::string_view message) {
  if (c < 1) return;
  const int avail = std::max(std::min(last, lines.size()) - (first + 1), 0);
  const int cap = std::min(c, avail);
  Block_Text_Count = cap;
  if (cap > 0) {
    Block_Text.allocate(cap);
    for (int i = 1; i <= cap; ++i) Block_Text(i) = lines(first + 1 + i);
  }
  if (check && c > cap) fail(message);
}

// Values of an F, I or J block: p per line in fields of the given width.
template <typename T>
void read_values(const Run_Lines& lines, int first, int last, int kind, int p, int width, Vec<T>& store,
                 int& count) {
  store.deallocate();
  count = 0;
  if (!start_block(lines, first, kind)) return;
  int v[10];
  if (!read_count_line(lines, first, last, kind, v)) return;
  // In these blocks the first field is the number of values and the second the number of comment
  // lines.
  const int n = v[0];
  const int c = v[1];
  count = n;
  Block_Text_Count = c > 0 ? c : 0;
  copy_comments(lines, first, last, c, false, "");
  if (n <= 0) return;
  // No block holds more values than its file has fields: a larger count is a damaged count line.
  if (n / p > lines.size()) {
    count = 0;
    fail(std::string(" Too many values in the count line of the ") + Marks[kind - 1] + " block at line " +
         std::to_string(first + 1));
    return;
  }
  // Filled with zeros, so values that a short block does not reach read as 0 while count still
  // gives the declared number.
  store.allocate(n, T{});
  const int top = std::min(last, lines.size());
  // Skips the mark line, the count line and the comments; a negative comment count is taken as 0.
  const int start = first + 2 + std::max(c, 0);
  int next = 1;
  for (int L = start; L <= top && next <= n; ++L) {
    // The last line of the block holds the remainder: 23 values at 10 per line leave 3, and 20
    // leave a full 10.
    const int r = (L == last) ? (n % p == 0 ? p : n % p) : p;
    bool bad = false;
    for (int j = 0; j < r && next <= n; ++j) {
      T x;
      if constexpr (std::is_same_v<T, float>)
        x = detail::real_field(lines(L).view(), 1 + width * j, width, 8, bad);
      else
        x = detail::int_field(lines(L).view(), 1 + width * j, width, bad);
      store(next++) = x;
    }
    // Tested after the whole line is stored: its bad fields are 0, and the values of later lines
    // stay 0.
    if (bad) {
      fail(std::string(" Bad number in the ") + Marks[kind - 1] + " block at line " + std::to_string(L));
      return;
    }
  }
}
}  // namespace

void Count_Block_Marks(const Run_Lines& lines, int n) {
  for (int k = 1; k <= Block_Kinds; ++k) Block_Counts(k) = 0;
  const int top = std::min(n, lines.size());
  for (int i = 1; i <= top; ++i) {
    int k = mark_kind(lines(i));
    if (k > 0) ++Block_Counts(k);
  }
}

void Locate_Blocks(const Run_Lines& lines, int n) {
  Block_Positions.deallocate();
  int m = 0;
  for (int k = 1; k <= Block_Kinds; ++k) m = std::max(m, Block_Counts(k));
  if (m == 0) return;
  Block_Positions.allocate(Block_Kinds, m, 2, 0);
  const int top = std::min(n, lines.size());
  for (int k = 1; k <= Block_Kinds; ++k) {
    const int count = std::min(Block_Counts(k), m);
    if (count < 1) continue;
    int l = 1;
    for (int i = 1; i <= top; ++i) {
      const int kind = mark_kind(lines(i));
      if (kind == 0) continue;
      // No block of kind k is open: marks of other kinds are passed over until one of this kind
      // opens it.
      if (Block_Positions(k, l, 1) == 0) {
        if (kind == k) Block_Positions(k, l, 1) = i;
        continue;
      }
      // A mark of whatever kind closes the open block on the line before, and the same mark may
      // open the next one.
      Block_Positions(k, l, 2) = i - 1;
      if (count < l + 1) break;
      ++l;
      if (kind == k) Block_Positions(k, l, 1) = i;
    }
    // A block that runs to the end of the file meets no closing mark and is closed at n here.
    for (int j = 1; j <= m; ++j)
      if (Block_Positions(k, j, 1) != 0 && Block_Positions(k, j, 2) == 0) {
        Block_Positions(k, j, 2) = n;
        break;
      }
  }
}

// 0 stands for no such block. As lines count from 1, a reader given this 0 as first fails in
// start_block and touches no line.
int Block_First(int kind, int l) {
  if (!Block_Positions.allocated() || kind < 1 || kind > Block_Kinds || l < 1 || l > Block_Positions.extent(2))
    return 0;
  return Block_Positions(kind, l, 1);
}

int Block_Last(int kind, int l) {
  if (!Block_Positions.allocated() || kind < 1 || kind > Block_Kinds || l < 1 || l > Block_Positions.extent(2))
    return 0;
  return Block_Positions(kind, l, 2);
}

void Read_R_Block(const Run_Lines& lines, int first, int last, int& numor, int& third) {
  numor = 0;
  third = 0;
  if (!start_block(lines, first, 1)) return;
  int v[10];
  if (!read_count_line(lines, first, last, 1, v)) return;
  numor = v[0];
  third = v[2];
  Block_Text_Count = v[1] > 0 ? v[1] : 0;
  copy_comments(lines, first, last, v[1], true, "  Impossible to read a line for this block!");
}

// The text spans as many 80-column lines as n characters need, so 81 take two. When the block ends
// early, the lines joined so far are still stored; when n is below 1, text is left as it was.
void Read_A_Block(const Run_Lines& lines, int first, int last, int& n, TextRef text) {
  n = 0;
  if (!start_block(lines, first, 2)) return;
  int v[10];
  if (!read_count_line(lines, first, last, 2, v)) return;
  n = v[0];
  const int c = v[1];
  Block_Text_Count = c > 0 ? c : 0;
  copy_comments(lines, first, last, c, true, " Impossible to read a line for this block!");
  // Remembered so that a missing text line does not report over the failure of the comments.
  const bool comments_failed = Instrm_Error;
  if (n < 1) return;
  text = "";
  std::string t;
  const int nl = (n + 79) / 80;
  for (int k = 1; k <= nl; ++k) {
    const int L = first + 1 + std::max(c, 0) + k;
    if (L > last || !line_exists(lines, L)) {
      if (!comments_failed) fail(" Impossible to read a line for this block!");
      break;
    }
    t = vx::rt::trim(t);
    t.append(lines(L).view());
    t.push_back('\n');
    if (static_cast<int>(t.size()) > text.len()) t.resize(static_cast<size_t>(text.len()));
  }
  text = t;
}

void Read_S_Block(const Run_Lines& lines, int first, int last, int& i1, int& i2, int& i3, int& i4, int& i6) {
  i1 = i2 = i3 = i4 = i6 = 0;
  if (!start_block(lines, first, 3)) return;
  int v[10];
  if (!read_count_line(lines, first, last, 3, v)) return;
  // Here the comment count is the fifth field, not the second as in the R and A blocks.
  i1 = v[0];
  i2 = v[1];
  i3 = v[2];
  i4 = v[3];
  i6 = v[5];
  Block_Text_Count = v[4] > 0 ? v[4] : 0;
  copy_comments(lines, first, last, v[4], true, " Impossible to read a line for this block!");
}

void Read_F_Block(const Run_Lines& lines, int first, int last) {
  read_values(lines, first, last, 4, 5, 16, Block_Reals, Block_Real_Count);
}

void Read_I_Block(const Run_Lines& lines, int first, int last) {
  read_values(lines, first, last, 5, 10, 8, Block_Integers, Block_Integer_Count);
}

void Read_J_Block(const Run_Lines& lines, int first, int last) {
  read_values(lines, first, last, 6, 8, 10, Block_Integers, Block_Integer_Count);
}

void Read_V_Block(const Run_Lines& lines, int first, int last) {
  if (!start_block(lines, first, 7)) return;
  // This block has no count line: everything after the mark up to the block's end is text.
  const int nt = std::min(last, lines.size()) - first;
  if (nt < 1) return;
  Block_Text.allocate(nt);
  Block_Text_Count = nt;
  for (int i = 1; i <= nt; ++i) Block_Text(i) = lines(first + i);
}

// Measures the header and the first frame only. The frame count starts at 1 for its own mark line:
// 30 lines, a mark, 50 lines and a second mark give 30 and 51.
void Count_Header_Frame_Lines(std::string_view file_name, int& header_lines, int& frame_lines) {
  Reset_Instrm_Error();
  header_lines = 0;
  frame_lines = 1;
  const std::string name = vx::rt::trim(file_name);
  std::ifstream in(name);
  if (name.empty() || !in) {
    fail(" The file " + name + " does not exist.");
    return;
  }
  std::string line;
  auto is_s_mark = [&line]() { return line.size() >= 10 && line.compare(0, 10, "SSSSSSSSSS") == 0; };
  bool found = false;
  while (std::getline(in, line)) {
    if (is_s_mark()) {
      found = true;
      break;
    }
    ++header_lines;
  }
  if (header_lines == 0) {
    fail(" " + name + " has no header.");
    return;
  }
  if (found) {
    while (std::getline(in, line)) {
      if (is_s_mark()) break;
      ++frame_lines;
    }
  }
  // Still 1 when there was no mark at all or when nothing followed the first one.
  if (frame_lines == 1) fail(" " + name + " has no frame.");
}

}  // namespace ORVL_Instrument_Runs
