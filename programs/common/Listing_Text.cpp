// The output text of the small symmetry programs: one buffer of listing lines joined by CR LF, shown whole in their dialog.
#include "Listing_Text.hpp"

namespace {

std::string buffer;
bool cut = false;

std::string_view trailing_trimmed(std::string_view s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

void trim_buffer() { buffer.resize(trailing_trimmed(buffer).size()); }

// Drops whole lines from the end until the notice fits behind what stays, then closes the listing with it.
void close_with_notice() {
  trim_buffer();
  if (!buffer.empty() && !buffer.ends_with("\r\n")) buffer.append("\r\n");
  const size_t room = static_cast<size_t>(Listing_Text::Capacity) - Listing_Text::Cut_Notice.size() - 2;
  while (buffer.size() > room) {
    const size_t previous = buffer.size() >= 3 ? buffer.rfind("\r\n", buffer.size() - 3) : std::string::npos;
    buffer.resize(previous == std::string::npos ? 0 : previous + 2);
  }
  buffer.append(Listing_Text::Cut_Notice).append("\r\n");
  cut = true;
}

bool fits(size_t more) { return buffer.size() + more <= static_cast<size_t>(Listing_Text::Capacity); }

}  // namespace

namespace Listing_Text {

void start(std::string_view text) {
  cut = false;
  buffer.assign(trailing_trimmed(text));
  if (!fits(0)) close_with_notice();
}

void add(std::string_view line) {
  if (cut) return;
  trim_buffer();
  const std::string_view l = trailing_trimmed(line);
  if (!fits(l.size() + 2)) {
    close_with_notice();
    return;
  }
  buffer.append(l).append("\r\n");
}

void add_joined(std::string_view line) {
  if (cut) return;
  trim_buffer();
  const std::string_view l = trailing_trimmed(line);
  const size_t end = buffer.empty() ? 0 : 2;
  if (!fits(l.size() + end)) {
    close_with_notice();
    return;
  }
  if (end) buffer.append("\r\n");
  buffer.append(l);
}

std::string shown() { return std::string(trailing_trimmed(buffer)); }

bool was_cut() { return cut; }

}  // namespace Listing_Text
