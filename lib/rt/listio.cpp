// List-directed input (a small lexer over records) and output (the run time's default layout).
#include "rt/listio.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "rt/decimal.hpp"
#include "rt/units.hpp"

namespace vx::rt {

namespace listio_detail {

namespace {

// Where the records come from: one text (internal read) or a unit.
struct Source {
  std::string rec;
  size_t pos = 0;
  int unit = -1;  // -1: internal, no further record (unless next gives them)
  const std::function<bool(std::string&)>* next = nullptr;
  int records = 0;  // records read so far: the one the read is in
  IoStatus last;  // status of the record read that failed

  bool eor() const { return pos >= rec.size(); }
  char cur() const { return rec[pos]; }
  // False at end of file (or on a failing read, kept in last).
  bool next_record() {
    if (next != nullptr) {
      if (!(*next)(rec)) {
        last = IoStatus{IOSTAT_END, ""};
        return false;
      }
      pos = 0;
      ++records;
      return true;
    }
    if (unit < 0) {
      last = IoStatus{IOSTAT_END, ""};
      return false;
    }
    // A failed read leaves the record as it was.
    IoStatus s = read_line(unit, rec);
    if (!s.ok()) {
      last = s;
      return false;
    }
    pos = 0;
    ++records;
    return true;
  }
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_word(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// A value as written in the input, kept so that a repeat count can give it to several items.
struct Value {
  enum Type { Null, Word, Quoted, Complex } type = Null;
  std::string a, b;  // the word or text; for complex the two parts
};

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::I32:
    case Kind::I64: return "integer";
    case Kind::F32:
    case Kind::F64: return "real number";
    case Kind::Bool: return "logical value";
    case Kind::CF32:
    case Kind::CF64: return "complex value";
    default: return "character";
  }
}

IoStatus bad(Kind k, size_t item) {
  return IoStatus{IOERR_BAD_VALUE, std::string("Bad ") + kind_name(k) + " for item " + std::to_string(item) + " in list input"};
}

bool parse_int(std::string_view w, long long lo, long long hi, long long& out) {
  size_t i = 0;
  bool neg = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) neg = w[i++] == '-';
  if (i >= w.size()) return false;
  // Accumulate as a negative number so that the lowest value fits.
  long long v = 0;
  long long limit = neg ? lo : -hi;
  for (; i < w.size(); ++i) {
    char c = w[i];
    if (c < '0' || c > '9') return false;
    int d = c - '0';
    if (v < (limit + d) / 10) return false;
    v = v * 10 - d;
    if (v < limit) return false;
  }
  out = neg ? v : -v;
  return true;
}

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// A real number: [sign] digits [. digits] [exponent], exponent = (E|D|Q) [sign] digits or a bare
// sign and digits; or Inf, Infinity, NaN, NaN(...). Converted with correct rounding.
template <typename T>
bool parse_real(std::string_view w, T& out) {
  size_t i = 0;
  bool neg = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) neg = w[i++] == '-';
  std::string_view body = w.substr(i);
  if (ieq(body, "inf") || ieq(body, "infinity")) {
    out = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return true;
  }
  if (body.size() >= 3 && ieq(body.substr(0, 3), "nan")) {
    std::string_view rest = body.substr(3);
    if (!rest.empty()) {
      if (rest.front() != '(' || rest.back() != ')') return false;
      for (char c : rest.substr(1, rest.size() - 2))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    out = std::copysign(std::numeric_limits<T>::quiet_NaN(), neg ? T(-1) : T(1));
    return true;
  }
  const size_t first = i;
  int digits = 0, decimals = 0;
  bool point = false;
  std::uint64_t whole = 0;  // the digits as an integer, while there are at most 19 of them
  for (; i < w.size(); ++i) {
    char c = w[i];
    if (c >= '0' && c <= '9') {
      if (++digits <= 19) whole = whole * 10 + static_cast<unsigned>(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  const size_t mantissa_end = i;
  // Digits without an exponent whose integer and power of ten are both exact in T: their quotient, rounded once, is
  // the nearest value (the data files' counts, 108.7500).
  if (T value{}; mantissa_end == w.size() && digits <= 19 && exact_decimal(whole, decimals, value)) {
    out = neg ? -value : value;
    return true;
  }
  char letter = 'e';
  if (i < w.size()) {
    char c = w[i];
    bool is_letter = c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q';
    if (!is_letter && c != '+' && c != '-') return false;
    letter = is_letter ? c : '\0';
    if (is_letter) ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    size_t d0 = i;
    for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i) {}
    if (i == d0 || i != w.size()) return false;
  }
  // The number as the conversion takes it: the sign only if negative, the exponent after an E. Written that way
  // already (nearly every number of a data file), the word itself is converted.
  std::string num;
  std::string_view text = w.substr(neg ? first - 1 : first);
  if (letter != 'e' && letter != 'E') {
    num = neg ? "-" : "";
    num.append(w.substr(first, mantissa_end - first));
    if (mantissa_end < w.size()) {
      num.push_back('e');
      num.append(w.substr(letter == '\0' ? mantissa_end : mantissa_end + 1));
    }
    text = num;
  }
  // The nearest value, as the C library's conversion gives it, without its locale look-ups and its multiple-precision
  // path; a value beyond the type's range (infinity or an underflow) is left to that conversion.
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc{} && end == text.data() + text.size()) {
    out = value;
    return true;
  }
  if (num.empty()) num = text;
  errno = 0;
  if constexpr (std::is_same_v<T, float>) out = std::strtof(num.c_str(), nullptr);
  else out = std::strtod(num.c_str(), nullptr);
  return true;
}

bool parse_logical(std::string_view w, bool& out) {
  size_t i = 0;
  if (i < w.size() && w[i] == '.') ++i;
  if (i >= w.size()) return false;
  char c = w[i];
  if (c == 't' || c == 'T') { out = true; return true; }
  if (c == 'f' || c == 'F') { out = false; return true; }
  return false;
}

void store_text(const InSlot& s, const std::string& t) {
  if (s.kind == Kind::String) {
    *static_cast<std::string*>(s.p) = t;
  } else {
    TextRef(static_cast<char*>(s.p), s.len) = t;
  }
}

// Stores a real part; false when the word is not a number.
bool store_part(Kind k, std::string_view w, void* p, bool imag) {
  if (k == Kind::CF32) {
    float x;
    if (!parse_real(w, x)) return false;
    auto* c = static_cast<std::complex<float>*>(p);
    if (imag) c->imag(x); else c->real(x);
  } else {
    double x;
    if (!parse_real(w, x)) return false;
    auto* c = static_cast<std::complex<double>*>(p);
    if (imag) c->imag(x); else c->real(x);
  }
  return true;
}

IoStatus store_word(const InSlot& s, std::string_view word, size_t item);

// Gives an item its value.
IoStatus store(const InSlot& s, const Value& v, size_t item) {
  if (v.type == Value::Null) return {};
  switch (s.kind) {
    case Kind::String:
    case Kind::Text:
      if (v.type == Value::Complex) return bad(s.kind, item);
      store_text(s, v.a);
      return {};
    case Kind::CF32:
    case Kind::CF64: {
      if (v.type != Value::Complex) return bad(s.kind, item);
      if (!store_part(s.kind, v.a, s.p, false) || !store_part(s.kind, v.b, s.p, true)) return bad(s.kind, item);
      return {};
    }
    default: break;
  }
  if (v.type != Value::Word) return bad(s.kind, item);
  return store_word(s, v.a, item);
}

// Gives an item the value of a word (neither quoted nor complex).
IoStatus store_word(const InSlot& s, std::string_view word, size_t item) {
  switch (s.kind) {
    case Kind::String:
    case Kind::Text:
      store_text(s, std::string(word));
      return {};
    case Kind::CF32:
    case Kind::CF64: return bad(s.kind, item);
    default: break;
  }
  switch (s.kind) {
    case Kind::I32: {
      long long x;
      if (!parse_int(word, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), x)) return bad(s.kind, item);
      *static_cast<int*>(s.p) = static_cast<int>(x);
      return {};
    }
    case Kind::I64: {
      long long x;
      if (!parse_int(word, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), x))
        return bad(s.kind, item);
      *static_cast<long long*>(s.p) = x;
      return {};
    }
    case Kind::F32: {
      float x;
      if (!parse_real(word, x)) return bad(s.kind, item);
      *static_cast<float*>(s.p) = x;
      return {};
    }
    case Kind::F64: {
      double x;
      if (!parse_real(word, x)) return bad(s.kind, item);
      *static_cast<double*>(s.p) = x;
      return {};
    }
    case Kind::Bool: {
      bool x;
      if (!parse_logical(word, x)) return bad(s.kind, item);
      *static_cast<bool*>(s.p) = x;
      return {};
    }
    default: return {};
  }
}

// Skips blanks and record ends inside a complex value; false at end of file.
bool skip_inside(Source& src) {
  for (;;) {
    while (!src.eor() && is_blank(src.cur())) ++src.pos;
    if (!src.eor()) return true;
    if (!src.next_record()) return false;
  }
}

IoStatus end_status(const Source& src) { return src.last.code == 0 ? IoStatus{IOSTAT_END, ""} : src.last; }

// record_of, when given, gets for each item given a value the number of the record that value was read from.
IoStatus run(Source& src, const std::vector<InSlot>& slots, int* record_of = nullptr) {
  const auto note = [&](size_t n) {
    if (record_of != nullptr) record_of[n] = src.records;
  };
  long long rep_left = 0;
  Value rep;
  bool sep_pending = false;  // a comma met now still belongs to the value before it
  for (size_t n = 0; n < slots.size(); ++n) {
    const InSlot& slot = slots[n];
    size_t item = n + 1;
    if (rep_left > 0) {
      --rep_left;
      if (IoStatus s = store(slot, rep, item); !s.ok()) return s;
      if (rep.type != Value::Null) note(n);
      continue;
    }
    // To the start of the next value.
    bool null_by_comma = false;
    for (;;) {
      {
        const char* r = src.rec.data();
        const size_t size = src.rec.size();
        size_t p = src.pos;
        while (p < size && is_blank(r[p])) ++p;
        src.pos = p;
      }
      if (src.eor()) {
        if (!src.next_record()) return end_status(src);
        continue;
      }
      char c = src.cur();
      if (c == ',') {
        ++src.pos;
        if (sep_pending) {
          sep_pending = false;
          continue;
        }
        null_by_comma = true;
        break;
      }
      if (c == '/') return {};
      break;
    }
    if (null_by_comma) continue;

    // A repeat count: digits followed by '*'.
    long long r = 1;
    size_t digits_end = 0;  // the digits at the start of the value, which a word's scan need not look at again
    {
      size_t q = src.pos;
      while (q < src.rec.size() && src.rec[q] >= '0' && src.rec[q] <= '9') ++q;
      digits_end = q;
      if (q > src.pos && q < src.rec.size() && src.rec[q] == '*') {
        long long v = 0;
        for (size_t k = src.pos; k < q; ++k) {
          v = v * 10 + (src.rec[k] - '0');
          if (v > 1000000000LL)
            return IoStatus{IOERR_BAD_VALUE, "Repeat count overflow in item " + std::to_string(item) + " of list input"};
        }
        if (v == 0) return IoStatus{IOERR_BAD_VALUE, "Zero repeat count in item " + std::to_string(item) + " of list input"};
        r = v;
        src.pos = q + 1;
        if (src.eor() || ends_word(src.cur())) {
          // r* : r null values.
          rep = Value{};
          rep_left = r - 1;
          sep_pending = true;
          continue;
        }
      }
    }

    Value v;
    bool text_item = slot.kind == Kind::String || slot.kind == Kind::Text;
    bool complex_item = slot.kind == Kind::CF32 || slot.kind == Kind::CF64;
    char c = src.cur();
    if (text_item && (c == '\'' || c == '"')) {
      char q = c;
      ++src.pos;
      v.type = Value::Quoted;
      bool closed = false;
      for (;;) {
        if (src.eor()) {
          // The text goes on in the next record; the end of the file ends it.
          if (!src.next_record()) break;
          continue;
        }
        char ch = src.cur();
        ++src.pos;
        if (ch == q) {
          if (!src.eor() && src.cur() == q) {
            v.a.push_back(q);
            ++src.pos;
            continue;
          }
          closed = true;
          break;
        }
        v.a.push_back(ch);
      }
      if (closed && !src.eor() && !ends_word(src.cur())) return bad(slot.kind, item);
    } else if (complex_item) {
      if (c != '(') return bad(slot.kind, item);
      ++src.pos;
      v.type = Value::Complex;
      auto part_word = [&]() {
        size_t b = src.pos;
        while (!src.eor() && !is_blank(src.cur()) && src.cur() != ',' && src.cur() != ')' && src.cur() != '/') ++src.pos;
        return src.rec.substr(b, src.pos - b);
      };
      if (!skip_inside(src)) return end_status(src);
      v.a = part_word();
      if (!store_part(slot.kind, v.a, slot.p, false)) return bad(slot.kind, item);
      if (!skip_inside(src)) return end_status(src);
      if (src.cur() != ',') return bad(slot.kind, item);
      ++src.pos;
      if (!skip_inside(src)) return end_status(src);
      v.b = part_word();
      if (!store_part(slot.kind, v.b, slot.p, true)) return bad(slot.kind, item);
      if (!skip_inside(src)) return end_status(src);
      if (src.cur() != ')') return bad(slot.kind, item);
      ++src.pos;
      if (!src.eor() && !ends_word(src.cur())) return bad(slot.kind, item);
    } else {
      // A word given once is converted where it stands in the record; one with a repeat count is kept for the
      // items after it.
      const size_t b = src.pos;
      const char* rec = src.rec.data();
      const size_t size = src.rec.size();
      size_t e = std::max(b, digits_end);
      while (e < size && !ends_word(rec[e])) ++e;
      src.pos = e;
      const std::string_view word(rec + b, e - b);
      if (IoStatus s = store_word(slot, word, item); !s.ok()) return s;
      note(n);
      sep_pending = true;
      if (r > 1) {
        rep = Value{Value::Word, std::string(word), {}};
        rep_left = r - 1;
      }
      continue;
    }
    if (IoStatus s = store(slot, v, item); !s.ok()) return s;
    note(n);
    sep_pending = true;
    if (r > 1) {
      rep = v;
      rep_left = r - 1;
    }
  }
  return {};
}

// Digits of x rounded to nd significant digits and the decimal exponent of the first one.
void decimal_digits(double x, int nd, std::string& digits, int& exp10) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", nd - 1, std::fabs(x));
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  exp10 = *p ? std::atoi(p + 1) : 0;
}

std::string e_form(bool neg, const std::string& d, int exp10, int ne) {
  std::string s = neg ? "-" : "";
  s += d.substr(0, 1);
  s += '.';
  s += d.substr(1);
  s += 'E';
  s += exp10 < 0 ? '-' : '+';
  std::string e = std::to_string(std::abs(exp10));
  if (static_cast<int>(e.size()) < ne) e.insert(0, static_cast<size_t>(ne) - e.size(), '0');
  return s + e;
}

// A real as the run time writes it in a list: fixed form with nd significant digits for
// 0.1 <= |x| < 10**nd (after rounding), exponent form otherwise. in_complex: the exponent form
// carries one digit more and infinities are written short, as inside a complex value.
// fixed is set when the fixed form was chosen.
std::string real_text(double x, int nd, int ne, bool in_complex, bool& fixed) {
  fixed = false;
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) {
    if (in_complex) return x < 0 ? "-Inf" : "Inf";
    return x < 0 ? "-Infinity" : "Infinity";
  }
  bool neg = std::signbit(x);
  std::string d;
  int e10;
  decimal_digits(x, nd, d, e10);
  if (x != 0.0 && (e10 < -1 || e10 >= nd)) {
    if (in_complex) decimal_digits(x, nd + 1, d, e10);
    return e_form(neg, d, e10, ne);
  }
  fixed = true;
  std::string s = neg ? "-" : "";
  if (x == 0.0) e10 = 0;
  if (e10 >= 0) {
    s += d.substr(0, static_cast<size_t>(e10) + 1);
    s += '.';
    s += d.substr(static_cast<size_t>(e10) + 1);
  } else {
    s += "0.";
    s += d;
  }
  return s;
}

std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) >= w) return s;
  return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

}  // namespace

IoStatus read_slots_from(std::string_view text, const std::vector<InSlot>& slots) {
  Source src;
  src.rec = std::string(text);
  return run(src, slots);
}

IoStatus read_slots_records(const std::function<bool(std::string&)>& next, const std::vector<InSlot>& slots,
                            int* record_of) {
  Source src;
  src.next = &next;
  if (!src.next_record()) return end_status(src);
  return run(src, slots, record_of);
}

IoStatus read_slots(int unit, const std::vector<InSlot>& slots) {
  Source src;
  src.unit = unit;
  if (!src.next_record()) return end_status(src);
  return run(src, slots);
}

std::string write_slots(const std::vector<OutSlot>& slots) {
  std::string out;
  bool prev_text = false;
  bool first = true;
  for (const OutSlot& s : slots) {
    bool is_text = s.kind == Kind::String || s.kind == Kind::Text;
    if (first || !(prev_text && is_text)) out.push_back(' ');
    first = false;
    prev_text = is_text;
    bool fixed = false;
    switch (s.kind) {
      case Kind::I32: out += right(std::to_string(s.i), 11); break;
      case Kind::I64: out += right(std::to_string(s.i), 20); break;
      case Kind::F32:
      case Kind::F64: {
        bool single = s.kind == Kind::F32;
        int nd = single ? 9 : 17, ne = single ? 2 : 3, w = single ? 16 : 25;
        std::string t = real_text(s.re, nd, ne, false, fixed);
        if (fixed) out += right(t, w - ne - 2) + std::string(static_cast<size_t>(ne) + 2, ' ');
        else out += right(t, w);
        break;
      }
      case Kind::CF32:
      case Kind::CF64: {
        bool single = s.kind == Kind::CF32;
        int nd = single ? 9 : 17, ne = single ? 2 : 3, w = single ? 16 : 25;
        std::string t = "(";
        t += real_text(s.re, nd, ne, true, fixed);
        t += ',';
        t += real_text(s.im, nd, ne, true, fixed);
        t += ')';
        out += right(t, 2 * w + 3);
        break;
      }
      case Kind::Bool: out += s.b ? 'T' : 'F'; break;
      default: out += s.s; break;
    }
  }
  return out;
}

}  // namespace listio_detail

IoStatus write_list_record(int unit, const std::string& record) { return write_line(unit, record); }

}  // namespace vx::rt
