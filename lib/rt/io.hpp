// Formatted input and output through edit formats: internal writes and reads of texts, and records of units.
#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rt/array.hpp"
#include "rt/format.hpp"
#include "rt/iostat.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"

namespace vx::rt {

namespace io_detail {

using fmt::IKind;
using fmt::InSlot;
using fmt::OutVal;
using fmt::VKind;

template <typename T>
void add_out(std::vector<OutVal>& v, const T& x) {
  using U = std::remove_cvref_t<T>;
  OutVal o;
  if constexpr (std::is_same_v<U, bool>) { o.k = VKind::Bool; o.b = x; v.push_back(o); }
  else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, char>) { o.k = VKind::Int; o.i = static_cast<long long>(x); v.push_back(o); }
  else if constexpr (std::is_same_v<U, float>) { o.k = VKind::F32; o.x = static_cast<double>(x); v.push_back(o); }
  else if constexpr (std::is_same_v<U, double>) { o.k = VKind::F64; o.x = x; v.push_back(o); }
  else if constexpr (std::is_same_v<U, std::complex<float>> || std::is_same_v<U, std::complex<double>>) {
    add_out(v, x.real());
    add_out(v, x.imag());
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    o.k = VKind::Str; o.s = std::string_view(x); v.push_back(o);
  } else {
    for (const auto& e : x) add_out(v, e);
  }
}
inline void add_out(std::vector<OutVal>& v, const char* x) {
  OutVal o;
  o.k = VKind::Str;
  o.s = std::string_view(x);
  v.push_back(o);
}

template <typename T>
void add_in(std::vector<InSlot>& v, T& x) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, int>) v.push_back({IKind::I32, &x, 0});
  else if constexpr (std::is_same_v<U, long long>) v.push_back({IKind::I64, &x, 0});
  else if constexpr (std::is_same_v<U, float>) v.push_back({IKind::F32, &x, 0});
  else if constexpr (std::is_same_v<U, double>) v.push_back({IKind::F64, &x, 0});
  else if constexpr (std::is_same_v<U, bool>) v.push_back({IKind::Bool, &x, 0});
  else if constexpr (std::is_same_v<U, std::string>) v.push_back({IKind::Str, &x, 0});
  else if constexpr (std::is_same_v<U, std::complex<float>> || std::is_same_v<U, std::complex<double>>) {
    // The two parts of a complex sit next to each other, real first.
    using R = typename U::value_type;
    R* p = reinterpret_cast<R*>(&x);
    add_in(v, p[0]);
    add_in(v, p[1]);
  } else if constexpr (std::is_same_v<U, TextRef>) {
    v.push_back({IKind::Text, x.data(), x.size()});
  } else if constexpr (requires { U::len(); x.data(); }) {
    v.push_back({IKind::Text, x.data(), U::len()});
  } else {
    for (auto& e : x) add_in(v, e);
  }
}
inline void add_in(std::vector<InSlot>& v, const TextRef& x) { v.push_back({IKind::Text, x.data(), x.size()}); }

IoStatus write_string(std::string_view fmt, const std::vector<OutVal>& vals, std::string& out, bool fit = false,
                      bool keep = false, const std::function<bool(double)>* as_read = nullptr);
IoStatus write_fixed(std::string_view fmt, const std::vector<OutVal>& vals, char* out, int len);
IoStatus read_text(std::string_view text, std::string_view fmt, const std::vector<InSlot>& slots);
IoStatus write_unit(int unit, std::string_view fmt, const std::vector<OutVal>& vals, bool advance);
IoStatus read_unit(int unit, std::string_view fmt, const std::vector<InSlot>& slots);

// Scratch lists reused from call to call, so that long listings do not allocate per statement.
std::vector<OutVal>& out_scratch();
std::vector<InSlot>& in_scratch();

template <typename... Items>
std::vector<OutVal>& gather_out(const Items&... items) {
  std::vector<OutVal>& v = out_scratch();
  v.clear();
  (add_out(v, items), ...);
  return v;
}
template <typename... Items>
std::vector<InSlot>& gather_in(Items&&... items) {
  std::vector<InSlot>& v = in_scratch();
  v.clear();
  (add_in(v, items), ...);
  return v;
}

}  // namespace io_detail

// Internal write: the records the format gives, joined by '\n'. A failure (bad format, an item of
// the wrong type for its edit descriptor) gives the records written so far.
template <typename... Items>
std::string sformat(std::string_view fmt, const Items&... items) {
  std::string out;
  auto& v = io_detail::gather_out(items...);
  (void)io_detail::write_string(fmt, v, out);
  return out;
}

// Internal write as sformat, with every number kept readable (fmt::write_records with fit): a value too wide for
// its field widens the field instead of printing asterisks, and a number that would touch the number before it
// gets one blank in front. Values that fit and stand apart come out as sformat writes them.
template <typename... Items>
std::string sformat_fitted(std::string_view fmt, const Items&... items) {
  std::string out;
  auto& v = io_detail::gather_out(items...);
  (void)io_detail::write_string(fmt, v, out, true);
  return out;
}

// Internal write as sformat_fitted, for files read back as values (fmt::write_records with keep): a short decimal
// that its F field would turn into another number takes the decimals it needs, as far as the field's width holds.
template <typename... Items>
std::string sformat_kept(std::string_view fmt, const Items&... items) {
  std::string out;
  auto& v = io_detail::gather_out(items...);
  (void)io_detail::write_string(fmt, v, out, true, true);
  return out;
}

// Internal write as sformat_kept, where a value for which as_read holds (one the file gave and the run left as it
// was) keeps every decimal it was read with that its F field's width holds, even where the field's decimals come
// within a thousandth of it (fmt::write_records with as_read).
template <typename... Items>
std::string sformat_as_read(std::string_view fmt, const std::function<bool(double)>& as_read, const Items&... items) {
  std::string out;
  auto& v = io_detail::gather_out(items...);
  (void)io_detail::write_string(fmt, v, out, true, true, &as_read);
  return out;
}

// The integer edit descriptor "iW" for value: W is width, or as many columns as the value needs when that is
// more, so a count that outgrows its field widens it instead of printing asterisks.
inline std::string widened_int_edit(int width, long long value) {
  const int needed = static_cast<int>(std::to_string(value).size());
  return std::string("i").append(std::to_string(width > needed ? width : needed));
}

// The real edit descriptor "fW.D" for value in a field of fixed columns, which its readers take by their columns
// alone (PDB's records): D decimals, or the most of fewer with which the value holds the W columns, so that a value
// too large for its decimals gives up precision instead of printing asterisks or moving the fields after it.
// Empty when not even "fW.0" holds it (or it is no finite number): the caller refuses the value.
template <typename Real>
std::string column_real_edit(int width, int decimals, Real value) {
  if (!std::isfinite(value)) return {};
  for (int d = decimals; d >= 0; --d) {
    std::string edit = std::string("f").append(std::to_string(width)).append(".").append(std::to_string(d));
    if (sformat("(" + edit + ")", value).find('*') == std::string::npos) return edit;
  }
  return {};
}

// Internal write into a text of fixed length, padded with blanks. A record longer than the text,
// or a second record, is end of record (-2), as the run time reports it; the text keeps what fits.
template <typename... Items>
IoStatus write_to(TextRef out, std::string_view fmt, const Items&... items) {
  auto& v = io_detail::gather_out(items...);
  return io_detail::write_fixed(fmt, v, out.data(), out.size());
}
template <typename... Items>
IoStatus write_to(std::string& out, std::string_view fmt, const Items&... items) {
  auto& v = io_detail::gather_out(items...);
  return io_detail::write_fixed(fmt, v, out.data(), static_cast<int>(out.size()));
}
template <int N, typename... Items>
IoStatus write_to(Text<N>& out, std::string_view fmt, const Items&... items) {
  auto& v = io_detail::gather_out(items...);
  return io_detail::write_fixed(fmt, v, out.data(), N);
}

// Internal read: the text is one record ('\n' separates records when the format reads several);
// short records are padded with blanks, a CR before a record end is dropped. -1 when the records
// run out before the list is satisfied; the items read before a failure keep their new values.
template <typename... Items>
IoStatus read_from(std::string_view text, std::string_view fmt, Items&&... items) {
  auto& v = io_detail::gather_in(items...);
  return io_detail::read_text(text, fmt, v);
}

// Writes the records to a unit; write_open leaves the last record open (no advance).
template <typename... Items>
IoStatus write(int unit, std::string_view fmt, const Items&... items) {
  auto& v = io_detail::gather_out(items...);
  return io_detail::write_unit(unit, fmt, v, true);
}
template <typename... Items>
IoStatus write_open(int unit, std::string_view fmt, const Items&... items) {
  auto& v = io_detail::gather_out(items...);
  return io_detail::write_unit(unit, fmt, v, false);
}

// Reads records of a unit through the format; after a failed record the unit sits past it.
template <typename... Items>
IoStatus read(int unit, std::string_view fmt, Items&&... items) {
  auto& v = io_detail::gather_in(items...);
  return io_detail::read_unit(unit, fmt, v);
}

}  // namespace vx::rt
