// The calculator's banner, framed between stars, and the header lines of the CIF files it writes.
#pragma once

#include <array>
#include <string_view>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Banner {

struct Banner_Access;  // this module's write key, defined where it writes
struct Banner_Variables {
  std::array<vx::rt::Text<128>, 17> banner_lines;
  vx::rt::Text<128> banner_star_line;
  std::array<vx::rt::Text<128>, 10> CIF_header_lines;
  std::array<vx::rt::Text<128>, 60> about_lines;
};
// Written only by this module's files and by the tests' key.
using Banner_Store = vx::rt::Owned_State<Banner_Variables, Banner_Access, ::Tabrix_Test_Access>;
inline constexpr const std::array<vx::rt::Text<128>, 17>& banner_lines = Banner_Store::View.banner_lines;
inline constexpr const vx::rt::Text<128>& banner_star_line = Banner_Store::View.banner_star_line;
inline constexpr const std::array<vx::rt::Text<128>, 10>& CIF_header_lines = Banner_Store::View.CIF_header_lines;
inline constexpr const std::array<vx::rt::Text<128>, 60>& about_lines = Banner_Store::View.about_lines;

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
