// The calculator's banner, framed between stars, and the header lines of the CIF files it writes.
#pragma once

#include <array>
#include <string_view>

#include "rt/text.hpp"

namespace Tabrix_Banner {

inline std::array<vx::rt::Text<128>, 17> banner_lines;
inline vx::rt::Text<128> banner_star_line;
inline std::array<vx::rt::Text<128>, 10> CIF_header_lines;
inline std::array<vx::rt::Text<128>, 60> about_lines;

// Fill every line from the program's version, contact and web address as they are now.
void set_banner_lines();
void set_CIF_header_lines();
// What the program does, the 60 lines of HEADER and of the head of the full manual.
void set_about_lines();
// One row of the frame: four blanks, a star, 63 columns holding the text (centred or from the left), a star.
void write_framed_centred_line(std::string_view text);
void write_framed_line(std::string_view text);
// The banner of every run and of the calculator's text files; also fills the CIF header lines.
void write_manual_header();

}  // namespace Tabrix_Banner
