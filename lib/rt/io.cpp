// Formatted statements on texts and units, on top of the format engine and the unit table.
#include "rt/io.hpp"

#include <cstring>

#include "rt/units.hpp"

namespace vx::rt::io_detail {

// One list serves all callers: gather_out clears and refills it, so its values hold only until the
// next gather_out.
std::vector<OutVal>& out_scratch() {
  static std::vector<OutVal> v;
  return v;
}
std::vector<InSlot>& in_scratch() {
  static std::vector<InSlot> v;
  return v;
}

IoStatus write_string(std::string_view fmt, const std::vector<OutVal>& vals, std::string& out, bool fit, bool keep,
                      const std::function<bool(double)>* as_read) {
  IoStatus st;
  const fmt::Format* f = fmt::parse_format(fmt, st);
  if (!f) return st;
  // Cleared only once the format has parsed; a bad format leaves the caller's text as it was.
  out.clear();
  bool first = true;
  return fmt::write_records(*f, vals.data(), vals.size(), [&](std::string_view rec, bool) {
    // The flag, not out.empty(), decides on the separator, since the first record may itself be
    // empty: records "" and "A" give "\nA".
    if (!first) out += '\n';
    first = false;
    out += rec;
    return IoStatus{};
  }, fit, keep, as_read);
}

IoStatus write_fixed(std::string_view fmt, const std::vector<OutVal>& vals, char* out, int len) {
  IoStatus st;
  const fmt::Format* f = fmt::parse_format(fmt, st);
  if (!f) return st;
  int records = 0;
  return fmt::write_records(*f, vals.data(), vals.size(), [&](std::string_view rec, bool) {
    // Refused before the copy, so the text keeps the first record.
    if (++records > 1) return IoStatus{IOSTAT_EOR, "end of record in an internal write: more than one record for a text"};
    // With len 5, "ab" is copied and followed by three blanks; "1234567" leaves "12345" in the
    // text before the end-of-record status goes back.
    size_t n = std::min(rec.size(), static_cast<size_t>(len));
    std::memcpy(out, rec.data(), n);
    std::memset(out + n, ' ', static_cast<size_t>(len) - n);
    if (rec.size() > static_cast<size_t>(len))
      return IoStatus{IOSTAT_EOR, "end of record in an internal write: " + std::to_string(rec.size()) +
                                      " characters for a text of " + std::to_string(len)};
    return IoStatus{};
  });
}

IoStatus read_text(std::string_view text, std::string_view fmt, const std::vector<InSlot>& slots) {
  IoStatus st;
  const fmt::Format* f = fmt::parse_format(fmt, st);
  if (!f) return st;
  size_t at = 0;
  // Set with the piece that has no '\n' after it, which may be empty: "a\n" gives "a", then an
  // empty record, then end of file, and an empty text still gives one empty record.
  bool done = false;
  return fmt::read_records(*f, slots.data(), slots.size(), [&](std::string& rec) {
    if (done) return IoStatus{IOSTAT_END, "end of file"};
    size_t nl = text.find('\n', at);
    std::string_view r = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    if (nl == std::string_view::npos) done = true;
    else at = nl + 1;
    if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
    rec.assign(r);
    return IoStatus{};
  });
}

IoStatus write_unit(int unit, std::string_view fmt, const std::vector<OutVal>& vals, bool advance) {
  IoStatus st;
  const fmt::Format* f = fmt::parse_format(fmt, st);
  if (!f) return st;
  return fmt::write_records(*f, vals.data(), vals.size(), [&](std::string_view rec, bool last) {
    // Only the last record can stay open; those before it are written as whole lines even without
    // advance.
    if (last && !advance) return write_partial(unit, rec);
    return write_line(unit, rec);
  });
}

IoStatus read_unit(int unit, std::string_view fmt, const std::vector<InSlot>& slots) {
  IoStatus st;
  const fmt::Format* f = fmt::parse_format(fmt, st);
  if (!f) return st;
  // The status of read_line is handed on unchanged, with its own code and message.
  return fmt::read_records(*f, slots.data(), slots.size(), [&](std::string& rec) { return read_line(unit, rec); });
}

}  // namespace vx::rt::io_detail
