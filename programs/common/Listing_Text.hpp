// The output text of the small symmetry programs: one buffer of listing lines joined by CR LF, shown whole in their dialog.
#pragma once

#include <string>
#include <string_view>

namespace Listing_Text {

// The buffer's size: a listing never holds more characters than this.
inline constexpr int Capacity = 65500;
// The last line of a listing that did not fit.
inline constexpr std::string_view Cut_Notice = " ... listing cut at 65,500 characters";

// The buffer becomes text (its trailing blanks do not count).
void start(std::string_view text);
// The buffer without its trailing blanks, then line without its trailing blanks, then CR LF. A line that would
// pass the capacity ends the listing with the cut notice instead; later lines are dropped until the next start.
void add(std::string_view line);
// As add, but the line end goes in front of the line (only when the buffer holds something) and none follows it.
void add_joined(std::string_view line);
// The buffer without its trailing blanks: what the dialog shows and the output file takes.
std::string shown();
// Whether the current listing was cut at the capacity.
bool was_cut();

}  // namespace Listing_Text
