// The record machine: walks a parsed format over the items of a write or a read.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "rt/decimal.hpp"
#include "rt/format.hpp"

namespace vx::rt::fmt {

namespace {

struct Frame {
  int at;
  int left;
};

// The open groups of a walk: a format rarely nests deeper than a few groups, so those stay on the call's stack.
class Frame_Stack {
 public:
  bool empty() const { return n_ == 0; }
  void push(Frame f) {
    if (n_ < Inline) inline_[n_] = f;
    else deeper_.push_back(f);
    ++n_;
  }
  Frame& back() { return n_ <= Inline ? inline_[n_ - 1] : deeper_.back(); }
  void pop() {
    if (n_ > Inline) deeper_.pop_back();
    --n_;
  }

 private:
  static constexpr int Inline = 16;
  Frame inline_[Inline];
  int n_ = 0;
  std::vector<Frame> deeper_;
};

// Steps through the format, handing each data edit descriptor to on_data; positioning and
// literals go to the caller's handlers. Returns when the items are used up.
template <typename Machine>
IoStatus walk(const Format& f, size_t n, Machine& m) {
  Frame_Stack stack;
  size_t idx = 0;
  int pc = 0;
  bool data_seen = false;
  // Steps since the last item: nested repeat counts with no data in them could run for ages.
  long long idle = 0;
  constexpr long long idle_limit = 20000000;
  while (true) {
    if (++idle > idle_limit)
      return IoStatus{IOERR_FORMAT, "format repeats without end: too many steps with no item transferred"};
    const Node& nd = f.ops[static_cast<size_t>(pc)];
    switch (nd.op) {
      case Op::LParen: stack.push({pc, nd.rep}); ++pc; break;
      case Op::RParen: {
        // After reversion into an inner group the outer parenthesis was never entered.
        if (stack.empty()) { ++pc; break; }
        Frame& fr = stack.back();
        if (--fr.left > 0) pc = fr.at + 1;
        else { stack.pop(); ++pc; }
        break;
      }
      case Op::End:
        if (idx >= n) return IoStatus{};
        if (!data_seen) return IoStatus{IOERR_FORMAT, "no data edit descriptor in the format for the items of the list"};
        if (IoStatus st = m.next_record(); st.code != 0) return st;
        pc = f.revert;
        break;
      case Op::Colon:
        if (idx >= n) return IoStatus{};
        ++pc;
        break;
      case Op::Slash:
        for (int k = 0; k < nd.rep; ++k)
          if (IoStatus st = m.next_record(); st.code != 0) return st;
        ++pc;
        break;
      case Op::X: case Op::TR: m.move_by(nd.rep); ++pc; break;
      case Op::TL: m.move_by(-nd.rep); ++pc; break;
      case Op::T: m.move_to(nd.rep - 1); ++pc; break;
      case Op::Lit: if (IoStatus st = m.literal(nd.lit); st.code != 0) return st; ++pc; break;
      case Op::P: m.scale = nd.rep; ++pc; break;
      case Op::SP: m.plus = true; ++pc; break;
      case Op::SS: case Op::S: m.plus = false; ++pc; break;
      case Op::BN: m.bz = false; ++pc; break;
      case Op::BZ: m.bz = true; ++pc; break;
      default:
        data_seen = true;
        for (int k = 0; k < nd.rep; ++k) {
          if (idx >= n) return IoStatus{};
          if (IoStatus st = m.data(nd, idx); st.code != 0) return st;
          ++idx;
          idle = 0;
        }
        ++pc;
        break;
    }
  }
}

const char* kind_name(VKind k) {
  switch (k) {
    case VKind::Int: return "INTEGER";
    case VKind::F32: case VKind::F64: return "REAL";
    case VKind::Bool: return "LOGICAL";
    default: return "CHARACTER";
  }
}

IoStatus mismatch(const char* want, const char* got, size_t idx) {
  return IoStatus{IOERR_FORMAT, std::string("expected ") + want + " for item " + std::to_string(idx + 1) +
                                    " in formatted transfer, got " + got};
}

// The record a write builds: its characters are the first size() of a buffer kept large enough, so that a field
// goes in with one copy.
class Record {
 public:
  size_t size() const { return n_; }
  char operator[](size_t i) const { return room_[i]; }
  std::string_view view() const { return {room_.data(), n_}; }
  void clear() { n_ = 0; }
  void swap_room(std::string& other) {
    room_.swap(other);
    n_ = 0;
  }
  void reserve(size_t n) { if (room_.size() < n) room_.resize(n); }
  // Writes s at p, which is at most size(): over the characters there, and past the end.
  void write(size_t p, std::string_view s) {
    if (s.empty()) return;
    const size_t end = p + s.size();
    if (end > room_.size()) room_.resize(std::max(end, 2 * room_.size()));
    std::memcpy(room_.data() + p, s.data(), s.size());
    n_ = std::max(n_, end);
  }
  void pad_to(size_t p) {  // p > size()
    if (p > room_.size()) room_.resize(std::max(p, 2 * room_.size()));
    std::memset(room_.data() + n_, ' ', p - n_);
    n_ = p;
  }

 private:
  std::string room_;
  size_t n_ = 0;
};

struct Writer {
  const OutVal* vals;
  const std::function<IoStatus(std::string_view, bool)>* emit;
  Record rec;
  int pos = 0;
  int scale = 0;
  bool plus = false, bz = false;
  bool fit = false;      // numbers widen rather than overflow, and never touch the number before them
  bool keep = false;     // with fit: a short decimal that its F field would round takes the decimals it needs
  const std::function<bool(double)>* as_read = nullptr;  // with keep: the values the file gave and the run left
  int number_end = -1;   // the position just after the last number of the record

  // A numeric field in the fitting mode: edit gives the field for a width.
  template <typename Edit>
  void put_number(const Node& d, Edit edit) {
    std::string s = edit(d);
    if (!fit) { put(s); return; }
    bool widened = false;
    if (d.w > 0 && s.find('*') != std::string::npos) {
      Node n = d;
      for (n.w = d.w + 1; n.w <= d.w + 64; ++n.w) {
        std::string t = edit(n);
        if (t.find('*') == std::string::npos) { s = std::move(t); widened = true; break; }
      }
    }
    put_fitted(s, widened);
  }

  // A value that a person or a file gave (a decimal of no more digits than the type holds for certain) and that
  // the field's decimals would turn into another number, off by more than a thousandth of itself (Eps 0.001 written
  // 0.00): the field takes more decimals, as many as the value needs or as its width holds, the leading zero going
  // first. A computed value of full precision, and a value the field rounds in its fourth digit, keep the field's
  // rounding, which is the precision the file means to keep; but a value the file gave and the run left as it was
  // (as_read) keeps its decimals however little the field would move it, beyond the few units in its last place
  // that the run's own rounding gives, up to every digit of the type it is held in: 1/24 typed to ten digits is held
  // as the float 0.041666668, and only those nine digits read back as it.
  // field holds the d.w characters of the F field.
  void kept_decimals(const Node& d, const OutVal& v, char* field) const {
    char buf[64];
    const std::to_chars_result r = v.k == VKind::F32
        ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v.x), std::chars_format::scientific)
        : std::to_chars(buf, buf + sizeof buf, v.x, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    const size_t e_at = sci.find('e');
    if (e_at == std::string_view::npos) return;
    int digits = 0;
    for (size_t i = 0; i < e_at; ++i) digits += sci[i] >= '0' && sci[i] <= '9';
    int exponent = 0;
    std::from_chars(sci.data() + e_at + (sci[e_at + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    const int sure_digits = v.k == VKind::F32 ? std::numeric_limits<float>::digits10
                                              : std::numeric_limits<double>::digits10;
    const int needed = digits - 1 - exponent;
    const bool given = as_read && (*as_read)(v.x);
    if (v.x == 0.0 || (digits > sure_digits && !given) || needed <= d.d) return;
    const char* first = field;
    while (first < field + d.w && *first == ' ') ++first;
    double shown = 0.0;
    const std::from_chars_result read = std::from_chars(first, field + d.w, shown);
    if (v.k == VKind::F32) shown = static_cast<double>(static_cast<float>(shown));
    if (read.ec == std::errc() && (shown == v.x || (!given && std::fabs(shown - v.x) <= 1.0e-3 * std::fabs(v.x)) ||
                                   (given && within_rounding(shown, v))))
      return;
    // The fewest decimals that come nearest: the field read back and written again is the same text.
    double best = std::fabs(shown - v.x);
    char wider[Max_Plain_Width];
    Node n = d;
    for (n.d = d.d + 1; n.d <= needed && best > 0.0; ++n.d) {
      if (!edit_f_plain(n, v.x, plus, wider) || wider[0] == '*') break;
      const char* at = wider;
      while (at < wider + d.w && *at == ' ') ++at;
      double x = 0.0;
      if (std::from_chars(at, wider + d.w, x).ec != std::errc()) break;
      const double off = v.k == VKind::F32 ? std::fabs(static_cast<double>(static_cast<float>(x)) - v.x)
                                           : std::fabs(x - v.x);
      if (off >= best) continue;
      best = off;
      std::memcpy(field, wider, static_cast<size_t>(d.w));
    }
  }

  // Whether the field's text reads back within a few units in the last place of the value's type: a value the run
  // made again from others (a cell from its metric) moves by that much from pass to pass, and the field's rounding is
  // then the value the file gave.
  static bool within_rounding(double shown, const OutVal& v) {
    const double a = std::fabs(v.x);
    const double unit = v.k == VKind::F32
        ? static_cast<double>(std::nextafter(static_cast<float>(a), std::numeric_limits<float>::infinity()) -
                              static_cast<float>(a))
        : std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
    return std::fabs(shown - v.x) <= 4.0 * unit;
  }

  // The G field of a value the file gave and the run left, when the field's digits would turn it into another
  // number: the field with more digits, the fewest that come nearest, as far as its width holds (a fixed scale
  // factor 1.234567 in G12.4 stays 1.234567). Empty when the field as it stands gives the value back or no wider
  // digit count comes nearer.
  std::string kept_g_digits(const Node& d, const OutVal& v) const {
    const bool single = v.k == VKind::F32;
    auto read_back = [single](const std::string& t, double& x) {
      const size_t first = t.find_first_not_of(' ');
      if (first == std::string::npos) return false;
      const size_t last = t.find_last_not_of(' ');
      if (std::from_chars(t.data() + first, t.data() + last + 1, x).ec != std::errc()) return false;
      if (single) x = static_cast<double>(static_cast<float>(x));
      return true;
    };
    if (d.w <= 0 || d.d < 0 || !std::isfinite(v.x) || v.x == 0.0) return {};
    const std::string as_is = edit_real(d, v.x, scale, plus, single);
    double x = 0.0;
    if (as_is.find('*') != std::string::npos || !read_back(as_is, x) || x == v.x || within_rounding(x, v)) return {};
    double best = std::fabs(x - v.x);
    std::string chosen;
    Node n = d;
    const int most = single ? std::numeric_limits<float>::max_digits10 : std::numeric_limits<double>::max_digits10;
    for (n.d = d.d + 1; n.d <= most && best > 0.0; ++n.d) {
      std::string t = edit_real(n, v.x, scale, plus, single);
      if (t.find('*') != std::string::npos || !read_back(t, x)) break;
      const double off = std::fabs(x - v.x);
      if (off >= best) continue;
      best = off;
      chosen = std::move(t);
    }
    return chosen;
  }

  // A number's field in the fitting mode, with a blank in front where it would touch the number before it.
  void put_fitted(std::string_view s, bool widened) {
    const size_t p = static_cast<size_t>(pos);
    const bool touching = p > 0 && p <= rec.size() && rec[p - 1] != ' ' && (widened || pos == number_end);
    if (touching && !s.empty() && s.front() != ' ') put(" ");
    put(s);
    number_end = pos;
  }

  void put(std::string_view s) {
    size_t p = static_cast<size_t>(pos);
    if (p > rec.size()) rec.pad_to(p);
    rec.write(p, s);
    pos += static_cast<int>(s.size());
  }
  IoStatus next_record() {
    IoStatus st = (*emit)(rec.view(), false);
    rec.clear();
    pos = 0;
    number_end = -1;
    return st;
  }
  void move_by(int k) { pos = std::max(0, pos + k); }
  void move_to(int p) { pos = std::max(0, p); }
  IoStatus literal(const std::string& s) { put(s); return {}; }

  IoStatus data(const Node& d, size_t idx) {
    const OutVal& v = vals[idx];
    switch (d.op) {
      case Op::I:
        if (v.k != VKind::Int) return mismatch("INTEGER", kind_name(v.k), idx);
        put_number(d, [&](const Node& n) { return edit_int(n, v.i, plus); });
        return {};
      case Op::F: case Op::E: case Op::EN: case Op::ES: case Op::D:
        if (v.k != VKind::F32 && v.k != VKind::F64) return mismatch("REAL", kind_name(v.k), idx);
        if (scale == 0) {
          // The field of nearly every number of a listing, made where it goes.
          char field[Max_Plain_Width];
          if (edit_f_plain(d, v.x, plus, field)) {
            const std::string_view f(field, static_cast<size_t>(d.w));
            if (!fit) { put(f); return {}; }
            if (field[0] != '*') {
              if (keep) kept_decimals(d, v, field);
              put_fitted(f, false);
              return {};
            }
          }
        }
        put_number(d, [&](const Node& n) { return edit_real(n, v.x, scale, plus, v.k == VKind::F32); });
        return {};
      case Op::G:
        if (v.k == VKind::F32 || v.k == VKind::F64) {
          if (d.d < 0 && d.w != 0) return IoStatus{IOERR_FORMAT, "G edit descriptor without digits for REAL item " + std::to_string(idx + 1)};
          if (fit && keep && as_read && (*as_read)(v.x)) {
            if (const std::string kept = kept_g_digits(d, v); !kept.empty()) {
              put_fitted(kept, false);
              return {};
            }
          }
          put_number(d, [&](const Node& n) { return edit_real(n, v.x, scale, plus, v.k == VKind::F32); });
          return {};
        }
        if (v.k == VKind::Int) {
          Node n = d;
          n.d = -1;
          put_number(n, [&](const Node& m) { return edit_int(m, v.i, plus); });
          return {};
        }
        if (v.k == VKind::Bool) { Node n = d; n.op = Op::L; return data(n, idx); }
        { Node n = d; n.op = Op::A; if (n.w == 0) n.w = -1; return data(n, idx); }
      case Op::L:
        if (v.k != VKind::Bool) return mismatch("LOGICAL", kind_name(v.k), idx);
        if (d.w > 1) put(std::string(static_cast<size_t>(d.w - 1), ' '));
        put(v.b ? "T" : "F");
        return {};
      case Op::A: {
        if (v.k != VKind::Str) return mismatch("CHARACTER", kind_name(v.k), idx);
        int len = static_cast<int>(v.s.size());
        if (d.w < 0 || d.w == len) { put(v.s); return {}; }
        if (d.w < len) { put(v.s.substr(0, static_cast<size_t>(d.w))); return {}; }
        put(std::string(static_cast<size_t>(d.w - len), ' '));
        put(v.s);
        return {};
      }
      default: return {};
    }
  }
};

bool has_tab(std::string_view s) { return s.find('\t') != std::string_view::npos; }

IoStatus bad_value(const char* what, std::string_view field) {
  return IoStatus{IOERR_BAD_VALUE, std::string("bad ") + what + " in item of formatted input: \"" + std::string(field) + "\""};
}

// The number text of a numeric field after the blank mode: null blanks dropped, or made zeros.
std::string squeeze(std::string_view field, bool bz) {
  std::string s;
  s.reserve(field.size());
  size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return s;
  for (size_t i = first; i < field.size(); ++i) {
    char c = field[i];
    if (c == ' ') { if (bz) s += '0'; }
    else s += c;
  }
  return s;
}

IoStatus read_int(std::string_view field, bool bz, long long lo, long long hi, long long& out) {
  if (has_tab(field)) return bad_value("integer", field);
  std::string s = squeeze(field, bz);
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) { neg = s[i] == '-'; ++i; }
  unsigned long long v = 0;
  bool over = false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return bad_value("integer", field);
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    if (v > 10000000000000000000ULL / 10) over = true;
  }
  long long r;
  if (over || (neg ? v > static_cast<unsigned long long>(hi) + 1 : v > static_cast<unsigned long long>(hi)))
    return IoStatus{IOERR_OVERFLOW, "integer overflow in item of formatted input: \"" + std::string(field) + "\""};
  r = neg ? static_cast<long long>(0ULL - v) : static_cast<long long>(v);
  (void)lo;
  out = r;
  return {};
}

template <typename T>
IoStatus read_real(std::string_view field, bool bz, int d, int scale, T& out) {
  if (has_tab(field)) return bad_value("real", field);
  std::string s = squeeze(field, bz);
  if (s.empty()) { out = T(0); return {}; }
  size_t i = 0;
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') { neg = s[i] == '-'; ++i; }
  // Infinity and NaN as the run time writes them.
  if (i < s.size() && (s[i] < '0' || s[i] > '9') && s[i] != '.') {
    std::string rest;
    for (size_t k = i; k < s.size(); ++k) rest += static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
    if (rest == "inf" || rest == "infinity") { out = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity(); return {}; }
    if (rest == "nan" || (rest.size() > 4 && rest.compare(0, 4, "nan(") == 0 && rest.back() == ')')) {
      out = std::numeric_limits<T>::quiet_NaN();
      return {};
    }
  }
  std::string mant;
  int point = -1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') mant += c;
    else if (c == '.') { if (point >= 0) return bad_value("real", field); point = static_cast<int>(mant.size()); }
    else break;
  }
  long long ex = 0;
  bool has_exp = false;
  if (i < s.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    if (c == 'E' || c == 'D' || c == 'Q') {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) {}
      else if (i >= s.size()) return bad_value("real", field);
    } else if (c != '+' && c != '-') {
      return bad_value("real", field);
    }
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) { eneg = s[i] == '-'; ++i; }
    if (i >= s.size()) return bad_value("real", field);
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return bad_value("real", field);
      if (ex < 100000) ex = ex * 10 + (s[i] - '0');
    }
    if (eneg) ex = -ex;
    has_exp = true;
  }
  if (mant.empty()) { out = neg ? -T(0) : T(0); return {}; }
  long long dec = point >= 0 ? static_cast<long long>(mant.size()) - point : (d > 0 ? d : 0);
  long long e10 = ex - dec - (has_exp ? 0 : scale);
  // Digits and a power of ten both exact in T (nearly every field of a control file): one division.
  if (mant.size() <= 19 && e10 <= 0 && e10 >= -22) {
    std::uint64_t whole = 0;
    for (char c : mant) whole = whole * 10 + static_cast<unsigned>(c - '0');
    if (T v{}; exact_decimal(whole, static_cast<int>(-e10), v)) {
      out = neg ? -v : v;
      return {};
    }
  }
  std::string txt = mant + "e" + std::to_string(e10);
  T v{};
  auto r = std::from_chars(txt.data(), txt.data() + txt.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    size_t nz = mant.find_first_not_of('0');
    long long mag = nz == std::string::npos ? -1000000 : static_cast<long long>(mant.size() - nz) + e10;
    v = mag > 0 ? std::numeric_limits<T>::infinity() : T(0);
  }
  out = neg ? -v : v;
  return {};
}

struct Reader {
  const InSlot* slots;
  const std::function<IoStatus(std::string&)>* next;
  std::string rec;
  int pos = 0;
  int scale = 0;
  bool plus = false, bz = false;

  IoStatus next_record() {
    pos = 0;
    return (*next)(rec);
  }
  void move_by(int k) { pos = std::max(0, pos + k); }
  void move_to(int p) { pos = std::max(0, p); }
  // A literal in an input format passes over as many characters.
  IoStatus literal(const std::string& s) { pos += static_cast<int>(s.size()); return {}; }

  // The next w characters of the record; a short record gives what is left (blank padding).
  std::string_view field(int w, bool numeric) {
    size_t p = std::min(static_cast<size_t>(pos), rec.size());
    std::string_view f = std::string_view(rec).substr(p, static_cast<size_t>(w));
    pos += w;
    if (numeric) {
      // A comma ends a numeric field early; the next field starts after it.
      size_t c = f.find(',');
      if (c != std::string_view::npos) { f = f.substr(0, c); pos = static_cast<int>(p + c + 1); }
    }
    return f;
  }

  IoStatus data(const Node& d, size_t idx) {
    const InSlot& s = slots[idx];
    if (d.w == 0) return IoStatus{IOERR_FORMAT, "zero width in an edit descriptor used for input"};
    Op op = d.op;
    if (op == Op::G) {
      if (s.k == IKind::I32 || s.k == IKind::I64) op = Op::I;
      else if (s.k == IKind::Bool) op = Op::L;
      else if (s.k == IKind::Str || s.k == IKind::Text) op = Op::A;
      else op = Op::F;
    }
    switch (op) {
      case Op::I: {
        if (s.k != IKind::I32 && s.k != IKind::I64) return IoStatus{IOERR_FORMAT, "I edit descriptor for an item that is not an integer"};
        std::string_view f = field(d.w, true);
        long long v = 0;
        bool wide = s.k == IKind::I64;
        IoStatus st = read_int(f, bz, wide ? std::numeric_limits<long long>::min() : std::numeric_limits<int>::min(),
                               wide ? std::numeric_limits<long long>::max() : std::numeric_limits<int>::max(), v);
        if (st.code != 0) return st;
        if (wide) *static_cast<long long*>(s.p) = v;
        else *static_cast<int*>(s.p) = static_cast<int>(v);
        return {};
      }
      case Op::F: case Op::E: case Op::EN: case Op::ES: case Op::D: {
        if (s.k != IKind::F32 && s.k != IKind::F64) return IoStatus{IOERR_FORMAT, "real edit descriptor for an item that is not real"};
        std::string_view f = field(d.w, true);
        if (s.k == IKind::F32) return read_real<float>(f, bz, d.d, scale, *static_cast<float*>(s.p));
        return read_real<double>(f, bz, d.d, scale, *static_cast<double*>(s.p));
      }
      case Op::L: {
        if (s.k != IKind::Bool) return IoStatus{IOERR_FORMAT, "L edit descriptor for an item that is not logical"};
        std::string_view f = field(d.w, true);
        size_t i = f.find_first_not_of(' ');
        if (i != std::string_view::npos && f[i] == '.') ++i;
        char c = i < f.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(f[i]))) : ' ';
        if (c != 'T' && c != 'F') return bad_value("logical", f);
        *static_cast<bool*>(s.p) = c == 'T';
        return {};
      }
      case Op::A: {
        if (s.k == IKind::Str) {
          auto* out = static_cast<std::string*>(s.p);
          if (d.w < 0) {
            size_t p = std::min(static_cast<size_t>(pos), rec.size());
            *out = rec.substr(p);
            pos = static_cast<int>(rec.size());
          } else {
            std::string_view f = field(d.w, false);
            *out = std::string(f) + std::string(static_cast<size_t>(d.w) - f.size(), ' ');
          }
          return {};
        }
        if (s.k != IKind::Text) return IoStatus{IOERR_FORMAT, "A edit descriptor for an item that is not a text"};
        int len = s.len;
        // A short record gives only the characters it has: they are taken as a shorter field.
        std::string_view full = field(d.w < 0 ? len : d.w, false);
        int w = static_cast<int>(full.size());
        char* out = static_cast<char*>(s.p);
        if (w >= len) std::memcpy(out, full.data() + (w - len), static_cast<size_t>(len));
        else {
          std::memcpy(out, full.data(), static_cast<size_t>(w));
          std::memset(out + w, ' ', static_cast<size_t>(len - w));
        }
        return {};
      }
      default: return {};
    }
  }
};

// The record buffer kept for the writes of a thread, and whether a write holds it. The flag is a plain value that
// outlives the buffer: once the buffer is gone at the thread's end, a write still made then (by a handler at exit)
// finds it taken and makes its own.
thread_local bool spare_taken = false;
struct Spare_Room {
  std::string room;
  ~Spare_Room() { spare_taken = true; }
};
thread_local Spare_Room spare_room;

}  // namespace

IoStatus write_records(const Format& f, const OutVal* vals, size_t n,
                       const std::function<IoStatus(std::string_view, bool)>& emit, bool fit, bool keep,
                       const std::function<bool(double)>* as_read) {
  Writer w;
  w.vals = vals;
  w.emit = &emit;
  w.fit = fit || keep;
  w.keep = keep;
  w.as_read = keep ? as_read : nullptr;
  // The record's buffer is kept from one write to the next; a write made while another is under way (from its emit)
  // takes a buffer of its own.
  struct Borrow {
    Writer& w;
    bool taken;
    explicit Borrow(Writer& writer) : w(writer), taken(!spare_taken) {
      if (taken) {
        spare_taken = true;
        w.rec.swap_room(spare_room.room);
      }
      w.rec.reserve(128);
    }
    ~Borrow() {
      if (!taken) return;
      constexpr size_t Kept_Room = 65536;  // a very long record's room is not kept
      std::string& spare = spare_room.room;
      w.rec.swap_room(spare);
      if (spare.size() > Kept_Room) std::string().swap(spare);
      spare_taken = false;
    }
  } borrow(w);
  IoStatus st = walk(f, n, w);
  if (st.code != 0) return st;
  return emit(w.rec.view(), true);
}

IoStatus read_records(const Format& f, const InSlot* slots, size_t n, const std::function<IoStatus(std::string&)>& next) {
  Reader r;
  r.slots = slots;
  r.next = &next;
  if (IoStatus st = next(r.rec); st.code != 0) return st;
  return walk(f, n, r);
}

}  // namespace vx::rt::fmt
