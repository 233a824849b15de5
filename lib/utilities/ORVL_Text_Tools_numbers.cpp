// Number readers that turn malformed numbers into messages instead of run-time failures.
#include <climits>
#include <cmath>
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
bool getnum_word(const std::string& w, float& value, int& ivalue) {
  for (char c : w)
    if (c != 'E' && kDigits.find(c) == std::string_view::npos) {
      set_error("The variable cannot be computed as a number in GETNUM ");
      return false;
    }
  const int len = static_cast<int>(w.size());
  const bool negative = w[0] == '-';
  const int ds = negative ? 2 : 1;  // first digit position
  int pe = vx::rt::index(w, "E");
  const int mlen = pe > 0 ? pe - 1 : len;
  std::string_view mantissa = std::string_view(w).substr(0, static_cast<size_t>(mlen));
  int pp = vx::rt::index(mantissa, ".");
  int n = pp > 0 ? (pp - ds) - 1 : (mlen - ds + 1) - 1;

  float v = 0.0f;
  int iv = 0;
  for (int i = ds; i <= mlen; ++i) {
    char c = w[static_cast<size_t>(i - 1)];
    if (c == '.') continue;
    if (c == '-') {
      set_error("Limits of digit variable exceeded in GETNUM");
      return false;
    }
    int d = c - '0';
    v += static_cast<float>(d) * std::pow(10.0f, static_cast<float>(n));
    if (n >= 0) iv = times_ten_plus(iv, d);
    --n;
  }

  int e = 0;
  bool eneg = false;
  if (pe > 0) {
    int start = pe + 1;
    if (pe + 1 <= len && w[static_cast<size_t>(pe)] == '-') {
      eneg = true;
      start = pe + 2;
    }
    for (int i = start; i <= len; ++i) {
      char c = w[static_cast<size_t>(i - 1)];
      if (c < '0' || c > '9') {
        set_error("Limits of digit variable exceeded in GETNUM");
        return false;
      }
      e = times_ten_plus(e, c - '0');
    }
  }
  ivalue = negative ? -iv : iv;
  float r = negative ? -v : v;
  float p = vx::rt::powi(10.0f, e);
  value = eneg ? r * (1.0f / p) : r * p;
  return true;
}

}  // namespace

namespace detail {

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
    if (!getnum_word(word.substr(0, static_cast<size_t>(wl)), v, iv)) return;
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
