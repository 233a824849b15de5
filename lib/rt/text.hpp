// Fixed-length blank-padded texts and the text intrinsics with their Fortran meanings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vx::rt {

[[noreturn]] void bounds_failure(const char* what, long long index, long long lo, long long hi);

// Trimmed length: position of the last character that is not a blank (code 32), 0 if none. A text of fixed length
// is mostly blanks at its end (a data line in its 512 characters, a blank VARY text): those go eight at a time.
inline int len_trim(std::string_view s) {
  constexpr std::uint64_t Blanks = 0x2020202020202020ull;
  size_t n = s.size();
  for (std::uint64_t w; n >= 8; n -= 8) {
    std::memcpy(&w, s.data() + n - 8, sizeof w);
    if (w != Blanks) break;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int>(n);
}
inline std::string trim(std::string_view s) { return std::string(s.substr(0, static_cast<size_t>(len_trim(s)))); }

// Leading blanks moved to the end, length kept.
inline std::string adjustl(std::string_view s) {
  size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  std::string r(s.substr(k));
  r.append(k, ' ');
  return r;
}
// Trailing blanks moved to the front, length kept.
inline std::string adjustr(std::string_view s) {
  size_t n = static_cast<size_t>(len_trim(s));
  std::string r(s.size() - n, ' ');
  r.append(s.substr(0, n));
  return r;
}

// 1-based position of sub in s, 0 when absent; back = last occurrence. An empty sub is found at 1
// (or at len+1 searching backwards), as the run time does.
inline int index(std::string_view s, std::string_view sub, bool back = false) {
  if (sub.empty()) return back ? static_cast<int>(s.size()) + 1 : 1;
  size_t p = back ? s.rfind(sub) : s.find(sub);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}
// 1-based position of the first (last) character of s that is in set, 0 when none.
inline int scan(std::string_view s, std::string_view set, bool back = false) {
  size_t p = back ? s.find_last_of(set) : s.find_first_of(set);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}
// 1-based position of the first (last) character of s that is not in set, 0 when all are.
inline int verify(std::string_view s, std::string_view set, bool back = false) {
  size_t p = back ? s.find_last_not_of(set) : s.find_first_not_of(set);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Equality of blank-padded texts: the shorter counts as padded with blanks.
inline bool same(std::string_view a, std::string_view b) {
  return a.substr(0, static_cast<size_t>(len_trim(a))) == b.substr(0, static_cast<size_t>(len_trim(b)));
}

// Case conversion of the letters a-z and A-Z only.
inline char upper_letter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upper_letter(c);
  return r;
}
inline std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// The words of s between runs of the separator characters (blanks by default), as views into s.
inline std::vector<std::string_view> words(std::string_view s, std::string_view separators = " ") {
  std::vector<std::string_view> w;
  for (size_t i = 0; i < s.size();) {
    const size_t from = s.find_first_not_of(separators, i);
    if (from == std::string_view::npos) break;
    const size_t to = std::min(s.find_first_of(separators, from), s.size());
    w.push_back(s.substr(from, to - from));
    i = to;
  }
  return w;
}

// s cut or padded with blanks to exactly n characters.
inline std::string fit(std::string_view s, int n) {
  if (n <= 0) return {};
  std::string r(s.substr(0, std::min(s.size(), static_cast<size_t>(n))));
  r.resize(static_cast<size_t>(n), ' ');
  return r;
}

// A text of declared length N, always N characters, blank-padded.
template <int N>
class Text {
  static_assert(N >= 0);

 public:
  // Constant-evaluable, so that a table of records holding texts in static storage is initialised at compile time
  // (its image lies in the program file, and a run touches only the pages it uses) instead of being written,
  // page after page, before main.
  constexpr Text() {
    if (std::is_constant_evaluated()) {
      for (int i = 0; i < N; ++i) c_[i] = ' ';
    } else {
      std::memset(c_, ' ', N);
    }
  }
  Text(std::string_view s) { assign(s); }  // NOLINT: implicit like a Fortran assignment
  Text(const char* s) { assign(std::string_view(s)); }
  Text(const std::string& s) { assign(std::string_view(s)); }

  Text& operator=(std::string_view s) { assign(s); return *this; }
  Text& operator=(const char* s) { assign(std::string_view(s)); return *this; }
  Text& operator=(const std::string& s) { assign(std::string_view(s)); return *this; }

  static constexpr int size() { return N; }
  static constexpr int len() { return N; }

  char& operator()(int i) { check(i); return c_[i - 1]; }
  char operator()(int i) const { check(i); return c_[i - 1]; }

  std::string_view view() const { return std::string_view(c_, N); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(c_, N); }
  std::string trimmed() const { return trim(view()); }
  int len_trim() const { return vx::rt::len_trim(view()); }
  bool blank() const { return len_trim() == 0; }

  // Characters i..j (1-based, inclusive); empty when j < i.
  std::string sub(int i, int j) const {
    if (j < i) return {};
    check(i); check(j);
    return std::string(c_ + i - 1, static_cast<size_t>(j - i + 1));
  }
  // Characters i..j replaced by v, cut or padded to j-i+1.
  void put(int i, int j, std::string_view v) {
    if (j < i) return;
    check(i); check(j);
    // v may be a view of this text: the move handles the overlap.
    const size_t n = static_cast<size_t>(j - i + 1), k = std::min(v.size(), n);
    if (k > 0) std::memmove(c_ + i - 1, v.data(), k);
    std::memset(c_ + i - 1 + k, ' ', n - k);
  }

  constexpr char* data() { return c_; }
  constexpr const char* data() const { return c_; }

  friend bool operator==(const Text& a, std::string_view b) { return same(a.view(), b); }

 private:
  void assign(std::string_view s) {
    size_t n = std::min(s.size(), static_cast<size_t>(N));
    // An empty view may carry no pointer at all, which memmove must never be given.
    if (n > 0) std::memmove(c_, s.data(), n);
    std::memset(c_ + n, ' ', static_cast<size_t>(N) - n);
  }
  static void check([[maybe_unused]] int i) {
#ifdef VX_BOUNDS_CHECK
    if (i < 1 || i > N) bounds_failure("Text", i, 1, N);
#endif
  }
  char c_[N > 0 ? N : 1];
};

// View of an in/out text of any declared length: the length is fixed when the view is made.
class TextRef {
 public:
  TextRef(char* p, int n) : p_(p), n_(n) {}
  template <int N>
  TextRef(Text<N>& t) : p_(t.data()), n_(N) {}  // NOLINT
  TextRef(std::string& s) : p_(s.data()), n_(static_cast<int>(s.size())) {}  // NOLINT
  TextRef(const TextRef&) = default;

  int size() const { return n_; }
  int len() const { return n_; }
  char& operator()(int i) const { check(i); return p_[i - 1]; }
  std::string_view view() const { return std::string_view(p_, static_cast<size_t>(n_)); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  std::string trimmed() const { return trim(view()); }
  int len_trim() const { return vx::rt::len_trim(view()); }

  // Assignment cuts or pads to the declared length.
  const TextRef& operator=(std::string_view s) const {
    size_t n = std::min(s.size(), static_cast<size_t>(n_));
    if (n > 0) std::memmove(p_, s.data(), n);
    std::memset(p_ + n, ' ', static_cast<size_t>(n_) - n);
    return *this;
  }
  const TextRef& operator=(const TextRef& o) const { return *this = o.str(); }
  const TextRef& operator=(const std::string& s) const { return *this = std::string_view(s); }
  const TextRef& operator=(const char* s) const { return *this = std::string_view(s); }
  template <int N>
  const TextRef& operator=(const Text<N>& t) const { return *this = t.str(); }
  std::string sub(int i, int j) const {
    if (j < i) return {};
    check(i); check(j);
    return std::string(p_ + i - 1, static_cast<size_t>(j - i + 1));
  }
  void put(int i, int j, std::string_view v) const {
    if (j < i) return;
    check(i); check(j);
    std::string f = fit(v, j - i + 1);
    std::memcpy(p_ + i - 1, f.data(), f.size());
  }
  char* data() const { return p_; }

 private:
  void check([[maybe_unused]] int i) const {
#ifdef VX_BOUNDS_CHECK
    if (i < 1 || i > n_) bounds_failure("TextRef", i, 1, n_);
#endif
  }
  char* p_;
  int n_;
};

}  // namespace vx::rt
