// Parsing of edit formats and the record machine that walks them for writes and reads.
#include "rt/format.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

namespace vx::rt::fmt {

namespace {

IoStatus fail(int code, std::string msg) { return IoStatus{code, std::move(msg)}; }

// Recursive descent over the format text that appends steps to one flat list; groups nest only
// through partner indices. An object serves one run, since p_ and the list are not reset.
class Parser {
 public:
  Parser(std::string_view t, Format& f) : s_(t), f_(f) {}

  // Wraps the items in the outer parentheses and closes the list with End. Reading stops at the
  // matching ')', and text after it is not looked at. On failure f_ may be partly filled and err
  // holds the message.
  bool run(std::string& err) {
    skip();
    if (!eat('(')) return bad(err, "format must begin with '('");
    Node open;
    open.op = Op::LParen;
    f_.ops.push_back(open);
    if (!list(err, 1)) return false;
    // Taken before the push, the size is the index the closing node is about to get.
    f_.ops[0].partner = static_cast<int>(f_.ops.size());
    Node close;
    close.op = Op::RParen;
    close.partner = 0;
    f_.ops.push_back(close);
    Node end;
    end.op = Op::End;
    f_.ops.push_back(end);
    return true;
  }

 private:
  std::string_view s_;
  Format& f_;
  size_t p_ = 0;

  // Reports the place where reading stopped, counted from 1, and returns false so that callers can
  // return its result directly.
  bool bad(std::string& err, const char* what) {
    err = std::string(what) + " at character " + std::to_string(p_ + 1) + " of format \"" + std::string(s_) + "\"";
    return false;
  }
  // The program keeps the "C" locale: its letters and digits are those of ASCII.
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
  void skip() { while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_; }
  // Gives the next significant character in upper case without consuming it; '\0' stands for the
  // end of the text.
  char peek() { skip(); return p_ < s_.size() ? upper(s_[p_]) : '\0'; }
  bool eat(char c) { if (peek() == c) { ++p_; return true; } return false; }
  // Blanks between digits are skipped, so "1 2" reads as 12. Without a digit v stays untouched,
  // which callers rely on to keep defaults such as rep = 1 or w = -1.
  bool number(int& v) {
    skip();
    if (p_ >= s_.size() || !digit(s_[p_])) return false;
    long long x = 0;
    while (true) {
      skip();
      if (p_ >= s_.size() || !digit(s_[p_])) break;
      x = x * 10 + (s_[p_++] - '0');
      // The cap keeps x far from overflow and within int, while the remaining digits are still
      // consumed.
      if (x > 100000000) x = 100000000;
    }
    v = static_cast<int>(x);
    return true;
  }

  // Items up to the closing parenthesis of the group at depth. Commas between items may be left
  // out, as the run time allows ("1pe12.4", "'x'i3").
  bool list(std::string& err, int depth) {
    while (true) {
      char c = peek();
      if (c == '\0') return bad(err, "missing ')'");
      if (c == ')') { ++p_; return true; }
      if (c == ',') { ++p_; continue; }
      if (!item(err, depth)) return false;
    }
  }

  // Reads an optional count, then the symbol that decides what the count means: repeats, a scale
  // factor, a number of positions, or an error.
  bool item(std::string& err, int depth) {
    int rep = 1;
    bool has_rep = false, neg = false;
    char c = peek();
    if (c == '-' || c == '+') {
      neg = c == '-';
      ++p_;
      if (!number(rep)) return bad(err, "expected a number after the sign");
      if (peek() != 'P') return bad(err, "a signed number must be followed by P");
      has_rep = true;
    } else if (number(rep)) {
      has_rep = true;
    }
    c = peek();
    Node n;
    if (c == '(') {
      ++p_;
      if (has_rep && rep == 0) return bad(err, "zero repeat count");
      n.op = Op::LParen;
      n.rep = rep;
      // The group is remembered by index, not by reference, because the nested list grows the
      // vector and may move its nodes.
      int at = static_cast<int>(f_.ops.size());
      // Later top-level groups overwrite this, so the last one wins: "(I3,(F5.1),(A))" ends with
      // revert = 5, the '(' before A.
      if (depth == 1) f_.revert = at;
      f_.ops.push_back(n);
      if (!list(err, depth + 1)) return false;
      Node r;
      r.op = Op::RParen;
      r.partner = at;
      f_.ops[static_cast<size_t>(at)].partner = static_cast<int>(f_.ops.size());
      f_.ops.push_back(r);
      return true;
    }
    if (c == '\'' || c == '"') {
      if (has_rep) return bad(err, "repeat count before a literal");
      // From here the text is read directly, not through peek, so blanks and letter case inside
      // the literal are kept. A doubled quote stands for one: 'it''s' gives it's.
      char q = s_[p_++];
      while (true) {
        if (p_ >= s_.size()) return bad(err, "unterminated literal");
        if (s_[p_] == q) {
          if (p_ + 1 < s_.size() && s_[p_ + 1] == q) { n.lit += q; p_ += 2; continue; }
          ++p_;
          break;
        }
        n.lit += s_[p_++];
      }
      n.op = Op::Lit;
      f_.ops.push_back(std::move(n));
      return true;
    }
    if (c == '/') {
      ++p_;
      if (has_rep && rep == 0) return bad(err, "zero repeat count");
      n.op = Op::Slash;
      n.rep = rep;
      f_.ops.push_back(n);
      return true;
    }
    if (c == ':') {
      if (has_rep) return bad(err, "repeat count before ':'");
      ++p_;
      n.op = Op::Colon;
      f_.ops.push_back(n);
      return true;
    }
    if (c == '\0') return bad(err, "missing ')'");
    ++p_;
    // Looking ahead for a second letter also skips blanks, so "T L 5" reads as TL5. The letter is
    // consumed only where a case accepts it.
    char c2 = peek();
    switch (c) {
      case 'P':
        if (!has_rep) return bad(err, "P needs a scale factor");
        n.op = Op::P;
        // Here rep carries the sign: "-2P" stores -2.
        n.rep = neg ? -rep : rep;
        f_.ops.push_back(n);
        return true;
      case 'X':
        n.op = Op::X;
        n.rep = has_rep ? rep : 1;
        f_.ops.push_back(n);
        return true;
      case 'T': {
        if (has_rep) return bad(err, "repeat count before T");
        n.op = Op::T;
        if (c2 == 'L' || c2 == 'R') { ++p_; n.op = c2 == 'L' ? Op::TL : Op::TR; }
        if (!number(n.rep)) return bad(err, "T, TL and TR need a position");
        if (n.op == Op::T && n.rep == 0) return bad(err, "T needs a positive position");
        f_.ops.push_back(n);
        return true;
      }
      case 'S':
        if (has_rep) return bad(err, "repeat count before a sign mode");
        n.op = Op::S;
        if (c2 == 'P') { ++p_; n.op = Op::SP; } else if (c2 == 'S') { ++p_; n.op = Op::SS; }
        f_.ops.push_back(n);
        return true;
      case 'B':
        if (has_rep) return bad(err, "repeat count before a blank mode");
        if (c2 == 'N' || c2 == 'Z') { ++p_; n.op = c2 == 'N' ? Op::BN : Op::BZ; f_.ops.push_back(n); return true; }
        return bad(err, "unknown edit descriptor");
      default:
        break;
    }
    // This check comes after the first switch because 0P and 0X are accepted, while a data
    // descriptor must be repeated at least once.
    if (has_rep && rep == 0) return bad(err, "zero repeat count");
    n.rep = rep;
    switch (c) {
      case 'I': n.op = Op::I; break;
      case 'F': n.op = Op::F; break;
      case 'E':
        n.op = Op::E;
        if (c2 == 'N') { ++p_; n.op = Op::EN; } else if (c2 == 'S') { ++p_; n.op = Op::ES; }
        break;
      case 'D': n.op = Op::D; break;
      case 'G': n.op = Op::G; break;
      case 'A': n.op = Op::A; break;
      case 'L': n.op = Op::L; break;
      default: return bad(err, "unknown edit descriptor");
    }
    f_.has_data = true;
    bool has_w = number(n.w);
    if (n.op == Op::A) {
      // A without a width is valid and keeps w = -1; only an explicit zero is refused.
      if (has_w && n.w == 0) return bad(err, "A needs a positive width");
      f_.ops.push_back(n);
      return true;
    }
    if (!has_w) return bad(err, "a width is needed");
    // L ends at its width, so a '.' after it is met as a new item and rejected as an unknown
    // descriptor.
    if (n.op == Op::L) { f_.ops.push_back(n); return true; }
    if (eat('.')) {
      if (!number(n.d)) return bad(err, "digits expected after '.'");
    }
    if (n.op == Op::I) {
      n.e = -1;
      // I5.7 is refused, but I0.7 passes because a zero width sets no limit.
      if (n.d >= 0 && n.w > 0 && n.d > n.w) return bad(err, "minimum digits larger than the width");
      f_.ops.push_back(n);
      return true;
    }
    // Gw without digits is for integers, logicals and texts; a real item meets it as an error.
    if (n.d < 0 && n.op != Op::G) return bad(err, "a '.' and a count of digits are needed");
    if (n.op == Op::E || n.op == Op::EN || n.op == Op::ES || n.op == Op::G || n.op == Op::D) {
      // An E directly after the digits is taken as the exponent width: "E12.4E3" gives e = 3. A
      // following E descriptor therefore needs a comma before it.
      if (peek() == 'E') {
        ++p_;
        if (!number(n.e) || n.e == 0) return bad(err, "a positive exponent width is needed after E");
      }
    }
    // F0.d and G0 pass here; I0 has already returned above.
    if (n.op != Op::F && n.op != Op::G && n.w == 0) return bad(err, "a positive width is needed");
    f_.ops.push_back(n);
    return true;
  }
};

// Looked up by the format text itself, so that a hit costs no copy of it.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Holds both outcomes by format text, so a bad format is not parsed again either. Entries are
// never erased, which keeps the Format pointers handed out valid.
struct Cache {
  std::unordered_map<std::string, std::unique_ptr<Format>, TextHash, std::equal_to<>> parsed;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> errors;
};
// Never destroyed, like the program's other tables built on first use: the end of the process returns its memory.
Cache& cache() {
  static Cache& c = *new Cache;
  return c;
}

}  // namespace

// Looks among the parsed formats first, then among the known errors, and parses only when both
// miss. st is set on every path, so an old status does not survive a hit.
const Format* parse_format(std::string_view text, IoStatus& st) {
  Cache& c = cache();
  if (auto it = c.parsed.find(text); it != c.parsed.end()) {
    st = IoStatus{};
    return it->second.get();
  }
  std::string key(text);
  if (auto it = c.errors.find(text); it != c.errors.end()) {
    st = fail(IOERR_FORMAT, it->second);
    return nullptr;
  }
  auto f = std::make_unique<Format>();
  std::string err;
  Parser p(text, *f);
  if (!p.run(err)) {
    // The limit bounds the memory that ever-changing bad formats can take; beyond 1000 a new one
    // is parsed again each time and gives the same message.
    if (c.errors.size() < 1000) c.errors.emplace(key, err);
    st = fail(IOERR_FORMAT, err);
    return nullptr;
  }
  st = IoStatus{};
  // Moving the unique_ptr leaves the Format at its address, and later rehashing of the map does
  // not move it either.
  return c.parsed.emplace(std::move(key), std::move(f)).first->second.get();
}

}  // namespace vx::rt::fmt
