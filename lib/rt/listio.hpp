// List-directed input and output: free-form values separated by blanks or commas, and the run time's default layout for writing.
#pragma once

#include <complex>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rt/array.hpp"
#include "rt/iostat.hpp"
#include "rt/text.hpp"

namespace vx::rt {

namespace listio_detail {

enum class Kind { I32, I64, F32, F64, Bool, String, Text, CF32, CF64 };

// One item of an input list: where the value goes (len for a text of declared length).
struct InSlot {
  Kind kind;
  void* p;
  int len = 0;
};

// One item of an output list, already reduced to its value.
struct OutSlot {
  Kind kind;
  long long i = 0;
  double re = 0.0, im = 0.0;
  bool b = false;
  std::string s;
};

IoStatus read_slots_from(std::string_view text, const std::vector<InSlot>& slots);
IoStatus read_slots(int unit, const std::vector<InSlot>& slots);
IoStatus read_slots_records(const std::function<bool(std::string&)>& next, const std::vector<InSlot>& slots,
                            int* record_of);
std::string write_slots(const std::vector<OutSlot>& slots);

template <typename T>
inline constexpr bool is_in_scalar_v =
    std::is_same_v<T, int> || std::is_same_v<T, long long> || std::is_same_v<T, float> ||
    std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, std::complex<float>> || std::is_same_v<T, std::complex<double>>;

template <typename T>
void add_scalar_in(std::vector<InSlot>& v, T& x) {
  if constexpr (std::is_same_v<T, int>) v.push_back({Kind::I32, &x});
  else if constexpr (std::is_same_v<T, long long>) v.push_back({Kind::I64, &x});
  else if constexpr (std::is_same_v<T, float>) v.push_back({Kind::F32, &x});
  else if constexpr (std::is_same_v<T, double>) v.push_back({Kind::F64, &x});
  else if constexpr (std::is_same_v<T, bool>) v.push_back({Kind::Bool, &x});
  else if constexpr (std::is_same_v<T, std::string>) v.push_back({Kind::String, &x});
  else if constexpr (std::is_same_v<T, std::complex<float>>) v.push_back({Kind::CF32, &x});
  else v.push_back({Kind::CF64, &x});
}

template <typename T>
void add_in(std::vector<InSlot>& v, T& x) {
  using U = std::remove_cv_t<T>;
  if constexpr (is_in_scalar_v<U>) {
    add_scalar_in(v, x);
  } else if constexpr (std::is_same_v<U, TextRef>) {
    v.push_back({Kind::Text, x.data(), x.size()});
  } else if constexpr (requires { U::len(); x.data(); }) {
    v.push_back({Kind::Text, x.data(), U::len()});
  } else {
    // Arrays, element by element in memory order.
    for (auto& e : x) add_in(v, e);
  }
}
// TextRef made on the spot (read_list(u, TextRef(s))).
inline void add_in(std::vector<InSlot>& v, const TextRef& x) { v.push_back({Kind::Text, x.data(), x.size()}); }

template <typename T>
void add_out(std::vector<OutSlot>& v, const T& x) {
  using U = std::remove_cvref_t<T>;
  OutSlot s{};
  if constexpr (std::is_same_v<U, int>) { s.kind = Kind::I32; s.i = x; v.push_back(s); }
  else if constexpr (std::is_same_v<U, long long>) { s.kind = Kind::I64; s.i = x; v.push_back(s); }
  else if constexpr (std::is_same_v<U, float>) { s.kind = Kind::F32; s.re = static_cast<double>(x); v.push_back(s); }
  else if constexpr (std::is_same_v<U, double>) { s.kind = Kind::F64; s.re = x; v.push_back(s); }
  else if constexpr (std::is_same_v<U, bool>) { s.kind = Kind::Bool; s.b = x; v.push_back(s); }
  else if constexpr (std::is_same_v<U, std::complex<float>>) {
    s.kind = Kind::CF32; s.re = static_cast<double>(x.real()); s.im = static_cast<double>(x.imag()); v.push_back(s);
  } else if constexpr (std::is_same_v<U, std::complex<double>>) {
    s.kind = Kind::CF64; s.re = x.real(); s.im = x.imag(); v.push_back(s);
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    s.kind = Kind::String; s.s = std::string(std::string_view(x)); v.push_back(s);
  } else {
    for (const auto& e : x) add_out(v, e);
  }
}
inline void add_out(std::vector<OutSlot>& v, const char* x) {
  OutSlot s{};
  s.kind = Kind::String;
  s.s = x;
  v.push_back(s);
}

}  // namespace listio_detail

// List-directed read of one record held in text (an internal read). Items: int, long long, float,
// double, bool, std::string (takes the whole value), Text<N>, TextRef, std::complex<float/double>,
// and arrays of those (Vec, FVec, Mat, FMat, Arr3, std::vector) element by element.
// Values are separated by blanks, tabs or a comma (blanks around it allowed); two commas give a
// null value, r*c repeats c, r* gives r nulls; a null leaves its item unchanged; a slash ends the
// read and leaves the rest unchanged. Status: 0, -1 when the text ends before the list is
// satisfied, 5010 for a bad value (the items before it are stored).
template <typename... Items>
IoStatus read_list_from(std::string_view text, Items&&... items) {
  std::vector<listio_detail::InSlot> slots;
  (listio_detail::add_in(slots, items), ...);
  return listio_detail::read_slots_from(text, slots);
}

// The same from a unit, reading records until the list is satisfied or a slash ends it; the rest
// of the last record read is skipped. -1 when the file ends first.
template <typename... Items>
IoStatus read_list(int unit, Items&&... items) {
  std::vector<listio_detail::InSlot> slots;
  (listio_detail::add_in(slots, items), ...);
  return listio_detail::read_slots(unit, slots);
}

// The same for reals from the records next gives (false at the end of the file), each read once as the list needs
// it. record_of, when given (one an item), gets for each value read the record it came from, counted from 1; an item
// the read leaves unset keeps both its value and its record_of.
inline IoStatus read_list_records(const std::function<bool(std::string&)>& next, std::span<float> values,
                                  int* record_of = nullptr) {
  std::vector<listio_detail::InSlot> slots;
  slots.reserve(values.size());
  for (float& x : values) slots.push_back({listio_detail::Kind::F32, &x});
  return listio_detail::read_slots_records(next, slots, record_of);
}

// The record a list-directed write gives: a leading blank, a blank before every item but a text
// that follows a text; integers right-aligned in 11 (long long 20); REAL with 9 and DOUBLE with 17
// significant digits; logicals T or F; texts as they are; complex as (re,im).
template <typename... Items>
std::string write_list_text(const Items&... items) {
  std::vector<listio_detail::OutSlot> slots;
  (listio_detail::add_out(slots, items), ...);
  return listio_detail::write_slots(slots);
}

IoStatus write_list_record(int unit, const std::string& record);

// Writes that record to the unit.
template <typename... Items>
IoStatus write_list(int unit, const Items&... items) {
  return write_list_record(unit, write_list_text(items...));
}

}  // namespace vx::rt
