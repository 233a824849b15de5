// The generic-graphs store and the reader of generic data files (.gdf).
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "kit/ORVL_GUI_Messages.hpp"
#include "rt/array.hpp"
#include "rt/intrinsics.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "viewers/generic/vanex_generic_graphs.hpp"
#include "viewers/generic/vanex_generic_graphs_internal.hpp"

namespace vanex_generic_graphs {

namespace T = ORVL_Text_Tools;
using vx::rt::FVec;
using vx::rt::Text;

namespace {

Generic_Graph_Record& S() { return Generic_Access::Store(); }

// The failed read's message, and an empty store: a drawing never meets counts that disagree with the arrays.
void fail(const char* message, int& status) {
  ORVL_GUI_Messages::Show_Error_Message(message);
  Empty_Generic_Store();
  status = 1;
}

// The line from its first non-blank character (empty for a blank line).
std::string_view from_first(const File_Line& line) {
  const std::string_view v = line.view();
  const size_t k = v.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string_view() : v.substr(k);
}
// Its first two characters, its leading blanks dropped.
std::string_view lead2(const File_Line& line) { return from_first(line).substr(0, 2); }

// One number in the rest after the keyword within first..last, first moved to its line; count is how many numbers
// the rest held (0 when no line holds the keyword).
int keyword_number(int& first, int last, std::string_view keyword, int& count) {
  count = 0;
  std::string rest;
  // The finder's own search, which tells a miss (0) from a hit on the range's first line.
  const int at = T::detail::find_keyword(S().file_lines, first, last, keyword, ' ', false, rest);
  first = at;
  if (at == 0) return 0;
  FVec<float, 8> v{};
  FVec<int, 8> iv{};
  T::GETNUM(rest, v, iv, count);
  return count >= 1 ? iv(1) : 0;
}

// The text of a line after its first blank-delimited word, left-adjusted.
std::string after_first_word(std::string_view line) {
  std::string w = vx::rt::adjustl(line);
  const size_t blank = w.find(' ');
  if (blank == std::string::npos) return {};
  return vx::rt::adjustl(std::string_view(w).substr(blank));
}

// The blank-delimited words of a line.
std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The word as one number (GETNUM's reading); false when it is none or not finite.
bool one_number(std::string_view word, float& value) {
  FVec<float, 1> v{};
  FVec<int, 1> iv{};
  int n = 0;
  T::GETNUM(word, v, iv, n);
  value = v(1);
  return n == 1 && std::isfinite(value);
}

// GETNUM's reading of one word made of digits, ".", "-" and "E" (the word already in capitals), without its
// copies of the line: the same value. False where GETNUM would refuse the word.
bool getnum_word(std::string_view w, float& value) {
  int integer_part = 0;
  return T::detail::getnum_word(w, value, integer_part) == T::detail::Word_Reading::Number;
}

// The numbers of a point line, at most three, as GETNUM reads them; count is how many. A file's point lines are
// its bulk: the plain ones (digits, ".", "-", "E" or "e" and blanks) are read here without GETNUM's copies of the
// line, any other through GETNUM itself.
void point_numbers(std::string_view line, FVec<float, 3>& v, int& count) {
  bool plain = true;
  for (char c : line)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'E' || c == 'e' || c == ' ')) {
      plain = false;
      break;
    }
  v = FVec<float, 3>{};
  count = 0;
  if (plain) {
    char word[140];
    size_t i = 0;
    while (count < 3) {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i >= line.size()) return;
      size_t k = 0;
      while (i < line.size() && line[i] != ' ' && k < sizeof(word)) word[k++] = line[i] == 'e' ? 'E' : line[i], ++i;
      float x = 0.0f;
      if (!getnum_word(std::string_view(word, k), x)) {
        plain = false;
        break;
      }
      v(++count) = x;
    }
    if (plain) return;
  }
  FVec<int, 3> iv{};
  T::GETNUM(line, v, iv, count);
}

// The option a line sets ("marker", "scatter", "errbar", "legend"; its first seven non-blank characters, in lower
// case, trailing blanks dropped), blank for any other line.
std::string_view option_word(const File_Line& line) {
  std::string_view w = from_first(line).substr(0, 7);
  while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
  char low[7];
  for (size_t i = 0; i < w.size(); ++i) low[i] = w[i] >= 'A' && w[i] <= 'Z' ? static_cast<char>(w[i] - 'A' + 'a') : w[i];
  const std::string_view l(low, w.size());
  for (std::string_view o : {std::string_view("marker"), std::string_view("scatter"), std::string_view("errbar"),
                             std::string_view("legend")})
    if (l == o) return o;
  return {};
}

}  // namespace

void Empty_Generic_Store() {
  auto& s = S();
  s.plot_kind = "polyl";
  s.show_key.fill(false);
  s.error_bars.fill(false);
  s.markers.fill(false);
  s.scatter.fill(false);
  for (int c = 1; c <= Max_Curves; ++c) s.key_text(c) = "";
  s.n_curves = 0;
  s.n_points.fill(0);
  s.graph_title = "";
  s.x_label = "";
  s.y_label = "";
  s.data_file = "";
}

void Read_Generic_Data_File(std::string_view path, int& status) {
  auto& s = S();
  status = 0;
  int n = 0;
  T::Count_File_Lines(path, n);
  if (n < 1) return fail(Msg_No_Lines, status);
  s.file_lines.deallocate();
  s.file_lines.allocate(n);
  T::Read_File_Lines(path, n, s.file_lines);

  int first = 1;
  T::Find_Keyword_Text(s.file_lines, first, n, "TITLE", vx::rt::TextRef(s.graph_title));
  first = 1;
  int count = 0;
  const int plots = keyword_number(first, n, "N_PLOTS", count);
  if (count != 1) return fail(Msg_Plots_Number, status);
  s.n_curves = plots;
  if (plots < 1) return fail(Msg_Plots_Zero, status);
  first = 1;
  T::Find_Keyword_Text(s.file_lines, first, n, "LEGEND_X", vx::rt::TextRef(s.x_label));
  first = 1;
  T::Find_Keyword_Text(s.file_lines, first, n, "LEGEND_Y", vx::rt::TextRef(s.y_label));
  first = 1;
  Text<132> kind{};
  T::Find_Keyword_Text(s.file_lines, first, n, "PLOT_TYPE", vx::rt::TextRef(kind));
  std::string k = vx::rt::adjustl(kind.view().substr(0, 7));
  if (vx::rt::len_trim(k) > 0) s.plot_kind = T::Lower_Case_Copy(k).substr(0, 5);

  // The block table: the opening and the last closing line of each block; a 41st opening line has no pair.
  FVec<int, Max_Curves> opening{}, closing{};
  int blocks = 0;
  for (int i = 1; i <= n; ++i) {
    const std::string_view two = lead2(s.file_lines(i));
    if (two == "{/") {
      if (++blocks > Max_Curves) return fail(Msg_Incompatible_Curves, status);
      opening(blocks) = i;
    } else if (two == "/}" && blocks >= 1) {
      closing(blocks) = i;
    }
  }
  int complete = 0;
  for (int b = 1; b <= Max_Curves && (opening(b) != 0 || closing(b) != 0); ++b)
    if (opening(b) < closing(b)) ++complete;
  if (complete != s.n_curves) return fail(Msg_Incompatible_Curves, status);

  int capacity = 0;
  for (int c = 1; c <= s.n_curves; ++c) {
    int f = opening(c);
    const int m = keyword_number(f, closing(c), "N_POINTS", count);
    if (count == 1) capacity = std::max(capacity, m);
  }
  if (capacity <= 0) return fail(Msg_Maximum_Points, status);

  s.x_values.deallocate();
  s.y_values.deallocate();
  s.z_values.deallocate();
  s.x_values.allocate(capacity, s.n_curves);
  s.y_values.allocate(capacity, s.n_curves);
  s.z_values.allocate(capacity, s.n_curves);
  s.show_key.fill(false);
  s.error_bars.fill(false);
  s.markers.fill(false);
  s.scatter.fill(false);
  const bool pie = s.plot_kind.trimmed() == "piech";

  for (int c = 1; c <= s.n_curves; ++c) {
    const int open = opening(c), close = closing(c);
    s.key_text(c) = after_first_word(s.file_lines(open).view());
    int at = open + 1;
    const int m = keyword_number(at, close - 1, "N_POINTS", count);
    // A count the arrays were not sized for (one on the opening line itself) or below zero is as bad as none.
    if (count != 1 || m < 0 || m > capacity) return fail(Msg_Points_Number, status);
    s.n_points(c) = m;
    int next = at;
    for (int i = 1; i <= m; ++i) {
      // The format's own example puts the option lines between the count and the points: they are no points.
      do {
        ++next;
      } while (next <= n && !option_word(s.file_lines(next)).empty());
      if (next > n) return fail(Msg_Data, status);
      const std::string_view line = s.file_lines(next).view();
      if (pie) {
        const std::vector<std::string> w = words_of(line);
        float x = 0.0f, y = 0.0f;
        if (w.size() < 2 || !one_number(w[0], x) || !one_number(w[1], y)) return fail(Msg_Data, status);
        s.x_values(i, c) = x;
        s.y_values(i, c) = y;
        // Only 40 labels exist: later slices stay unnamed.
        if (i <= Max_Curves) s.key_text(i) = w.size() >= 3 ? w[2] : std::string();
      } else {
        FVec<float, 3> v{};
        int got = 0;
        point_numbers(line, v, got);
        if (got < 1 || !std::isfinite(v(1)) || !std::isfinite(v(2)) || !std::isfinite(v(3)))
          return fail(Msg_Data, status);
        s.x_values(i, c) = v(1);
        s.y_values(i, c) = got >= 2 ? v(2) : 0.0f;
        s.z_values(i, c) = got >= 3 ? v(3) : 0.0f;
      }
    }
    for (int i = open + 1; i <= close - 1; ++i) {
      const std::string_view opt = option_word(s.file_lines(i));
      if (opt == "marker") {
        s.markers(c) = true;
      } else if (opt == "scatter") {
        s.markers(c) = true;
        s.scatter(c) = true;
      } else if (opt == "errbar") {
        s.error_bars(c) = true;
      } else if (opt == "legend") {
        s.show_key(c) = true;
      }
    }
  }
  T::reset_err_text();
}

Text<4> Extension_Of(std::string_view path) {
  Text<4> ext{};
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) ext = T::Lower_Case_Copy(path.substr(dot, 4));
  return ext;
}

std::string Export_File_Name(std::string_view chosen, std::string_view kind) {
  const size_t dot = chosen.rfind('.');
  if (dot != std::string_view::npos) return std::string(chosen.substr(0, dot + 1)).append(kind);
  return vx::rt::trim(chosen).append(".").append(kind);
}

std::function<void()>& Dialog_Idle() {
  static std::function<void()> value{};
  return value;
}

}  // namespace vanex_generic_graphs
