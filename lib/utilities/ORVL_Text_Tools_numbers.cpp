// Number readers that turn malformed numbers into messages instead of run-time failures.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "rt/intrinsics.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Text_Tools {

using vx::rt::len_trim;

namespace {

constexpr std::string_view kDigits = "0123456789.-";

void set_error(std::string_view message) {
  Text_Error_Flag = true;
  Text_Error_Message = message;
}

// Integer part built digit by digit; it saturates rather than overflow on very long words.
int times_ten_plus(int v, int d) {
  long long w = static_cast<long long>(v) * 10 + d;
  return w > INT_MAX ? INT_MAX : static_cast<int>(w);
}

// One word of GETNUM; false with the error state set when the word is not a number.
bool read_word(const std::string& w, float& value, int& ivalue) {
  switch (detail::getnum_word(w, value, ivalue)) {
    case detail::Word_Reading::Number: return true;
    case detail::Word_Reading::Not_Number: set_error("The variable cannot be computed as a number in GETNUM "); break;
    case detail::Word_Reading::Beyond_Limits: set_error("Limits of digit variable exceeded in GETNUM"); break;
  }
  return false;
}

}  // namespace

namespace detail {

Word_Reading getnum_word(std::string_view w, float& value, int& ivalue) {
  for (char c : w)
    if (c != 'E' && kDigits.find(c) == std::string_view::npos) return Word_Reading::Not_Number;
  const bool negative = !w.empty() && w[0] == '-';
  const size_t first = negative ? 1 : 0;
  const size_t mantissa_end = std::min(w.find('E'), w.size());
  const size_t point = w.substr(0, mantissa_end).find('.');
  // The power of ten of the first digit; a second point is passed over as the first one is.
  const long long lead = static_cast<long long>(point != std::string_view::npos ? point : mantissa_end) -
                         static_cast<long long>(first) - 1;

  // The digits are kept as they stand and converted once at the end: summing each digit times its power of ten in
  // single precision rounds at every step, and a value saved and read again then wanders in its last digit. Up to 48
  // figures (every number a file writes) are put together on the stack; only a longer word takes the heap.
  constexpr size_t Short_Digits = 48;
  char short_text[Short_Digits + 16];
  std::string long_text;
  size_t significant = 0;
  long long n = lead;
  int iv = 0;
  for (size_t i = first; i < mantissa_end; ++i) {
    const char c = w[i];
    if (c == '.') continue;
    if (c == '-') return Word_Reading::Beyond_Limits;
    const int d = c - '0';
    if (d != 0 || significant > 0) {
      if (significant < Short_Digits) {
        short_text[significant] = c;
      } else {
        if (long_text.empty()) long_text.assign(short_text, significant);
        long_text.push_back(c);
      }
      ++significant;
    }
    if (n >= 0) iv = times_ten_plus(iv, d);
    --n;
  }
  const long long last = n + 1;  // the power of ten of the last digit

  int e = 0;
  bool eneg = false;
  if (mantissa_end < w.size()) {
    size_t i = mantissa_end + 1;
    if (i < w.size() && w[i] == '-') {
      eneg = true;
      ++i;
    }
    for (; i < w.size(); ++i) {
      const char c = w[i];
      if (c < '0' || c > '9') return Word_Reading::Beyond_Limits;
      e = times_ten_plus(e, c - '0');
    }
  }
  ivalue = negative ? -iv : iv;
  float v = 0.0f;
  if (significant > 0) {
    // Far beyond the range of a float either way: the bound only keeps the sum of the powers from overflowing.
    const long long power = std::clamp(last + (eneg ? -static_cast<long long>(e) : e), -100000LL, 100000LL);
    char exponent[16] = {'e'};
    const std::string_view exponent_text(
        exponent, static_cast<size_t>(std::to_chars(exponent + 1, exponent + sizeof exponent, power).ptr - exponent));
    std::string_view text;
    if (long_text.empty()) {
      exponent_text.copy(short_text + significant, exponent_text.size());
      text = std::string_view(short_text, significant + exponent_text.size());
    } else {
      long_text.append(exponent_text);
      text = long_text;
    }
    if (std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc::result_out_of_range) {
      const long long magnitude = power + static_cast<long long>(significant);
      v = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    }
  }
  value = negative ? -v : v;
  return Word_Reading::Number;
}

void getnum(std::string_view text, float* values, int nvalues, int* ivalues, int nivalues, int& count) {
  reset_err_text();
  for (int i = 0; i < nvalues; ++i) values[i] = 0.0f;
  for (int i = 0; i < nivalues; ++i) ivalues[i] = 0;
  count = 0;
  std::string copy = Upper_Case_Copy(text);
  const int cap = nvalues < nivalues ? nvalues : nivalues;
  std::string word(copy.size(), ' ');
  for (;;) {
    int wl = 0;
    Cut_First_Word(TextRef(copy), nullptr, TextRef(word), &wl);
    if (wl == 0) return;
    float v = 0.0f;
    int iv = 0;
    if (!read_word(word.substr(0, static_cast<size_t>(wl)), v, iv)) return;
    if (count >= cap) {
      set_error("Too many numbers for the arrays in GETNUM");
      return;
    }
    values[count] = v;
    ivalues[count] = iv;
    ++count;
  }
}

void read_values_sigma(std::string_view text, float* values, float* sigmas, int capacity, int& count) {
  for (int i = 0; i < capacity; ++i) values[i] = sigmas[i] = 0.0f;
  count = 0;
  reset_err_text();
  if (len_trim(text) == 0) {
    set_error("Blank line");
    return;
  }
  std::string work(text);
  size_t cut = work.find('!');
  if (cut == std::string::npos) cut = work.find('#');
  if (cut != std::string::npos) work.erase(cut);
  work = vx::rt::adjustl(work);

  // Exactly one valid number, else the error state says "Bad format".
  auto one_number = [](std::string_view t, float& v) {
    vx::rt::FVec<float, 2> vv{};
    vx::rt::FVec<int, 2> iv{};
    int n = 0;
    GETNUM(t, vv, iv, n);
    if (Text_Error_Flag || n != 1) {
      set_error("Bad format");
      return false;
    }
    v = vv(1);
    return true;
  };
  auto append = [&](float v) {
    if (count >= capacity) {
      set_error("Too many values for the arrays in Read_Values_Sigma");
      return false;
    }
    values[count++] = v;
    return true;
  };

  std::string word(work.size(), ' ');
  while (len_trim(work) > 0) {
    int wl = 0;
    Cut_First_Word(TextRef(work), nullptr, TextRef(word), &wl);
    std::string w = word.substr(0, static_cast<size_t>(wl));
    int p = vx::rt::index(w, "(");
    int q = vx::rt::index(w, ")");
    if ((p > 0 && q < p) || (p == 0 && q > 0)) {
      set_error("Wrong format using Standard values");
      return;
    }
    float v = 0.0f;
    if (p == 0) {
      if (!one_number(w, v) || !append(v)) return;
      continue;
    }
    std::string vtext = w.substr(0, static_cast<size_t>(p - 1));
    std::string stext = w.substr(static_cast<size_t>(p), static_cast<size_t>(q - p - 1));
    if (!one_number(vtext, v) || !append(v)) return;
    float s = 0.0f;
    if (!one_number(stext, s)) return;
    int point = vx::rt::index(vtext, ".");
    if (point > 0) s = s / vx::rt::powi(10.0f, p - point - 1);
    sigmas[count - 1] = s;
  }
}

}  // namespace detail

namespace {

// Integers of a list-directed read from a short scratch text; false when the read fails.
bool read_integers(std::string_view t, int n, int* out) {
  size_t i = 0;
  for (int k = 0; k < n; ++k) {
    while (i < t.size() && (t[i] == ' ' || t[i] == ',')) ++i;
    if (i >= t.size()) return false;
    size_t j = i;
    if (t[j] == '+' || t[j] == '-') ++j;
    size_t d0 = j;
    long long v = 0;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') {
      v = v * 10 + (t[j] - '0');
      if (v > INT_MAX) return false;
      ++j;
    }
    if (j == d0 || (j < t.size() && t[j] != ' ' && t[j] != ',' && t[j] != '/')) return false;
    out[k] = (t[i] == '-') ? -static_cast<int>(v) : static_cast<int>(v);
    i = j;
  }
  return true;
}

}  // namespace

void NumCol_from_NumFmt(std::string_view format, int& columns) {
  // Reset here so that an earlier failure does not make a valid format look illegal.
  reset_err_text();
  columns = 0;
  std::string f = Remove_Blanks(Upper_Case_Copy(vx::rt::adjustl(format)));
  f = f.size() >= 2 ? f.substr(1, f.size() - 2) : std::string();
  bool bad = false;
  size_t start = 0;
  for (;;) {
    size_t comma = f.find(',', start);
    std::string desc = f.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::string scratch = vx::rt::fit(desc, 10);
    size_t point = scratch.find('.');
    if (point != std::string::npos) scratch = vx::rt::fit(scratch.substr(0, point), 10);
    int pos = vx::rt::scan(scratch, "FIGEX");
    if (pos == 0) {
      columns = 0;
      bad = true;
      break;
    }
    char letter = scratch[static_cast<size_t>(pos - 1)];
    scratch[static_cast<size_t>(pos - 1)] = ' ';
    int repeat = 1, width = 0;
    int got[2] = {0, 0};
    if (pos == 1) {
      if (read_integers(scratch, 1, got)) width = got[0];
    } else if (letter == 'X') {
      if (read_integers(scratch, 1, got)) width = got[0];
    } else {
      if (read_integers(scratch, 2, got)) {
        repeat = got[0];
        width = got[1];
      } else {
        width = 0;
      }
    }
    columns += repeat * width;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (bad || columns == 0) set_error("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
}

}  // namespace ORVL_Text_Tools
