// One banner and one CIF header for every output, so files and screens name the program alike.
#include "help/Tabrix_Banner.hpp"

#include <string>

#include "services/Tabrix_Screen.hpp"
#include "help/Tabrix_Banner_internal.hpp"


namespace {
// Fills the banner and CIF header lines in the module's shared store and prints the banner framed
// in stars on the screen. write_manual_header drives it: it refills both sets of lines, then sends
// the inner banner rows through the centring function to write_row, which makes each row exactly
// as wide as the star line.
auto& V = Tabrix_Banner::Banner_Access::values();
}  // namespace

namespace Tabrix_Banner {

namespace {

// Four blanks, a star, 63 columns and a star make 69 columns, the width of banner_star_line (4 +
// 65). Change the two together.
constexpr int Frame_Width = 63;

void write_row(const std::string& content) {
  std::string row = "    *";
  row.append(content.substr(0, std::min<std::size_t>(content.size(), Frame_Width)));
  row.append(static_cast<std::size_t>(Frame_Width) - std::min<std::size_t>(content.size(), Frame_Width), ' ');
  row.push_back('*');
  Tabrix_Screen::write_info(row);
}

}  // namespace

void set_banner_lines() {
  // Clearing first leaves the slots not assigned below blank; they are the empty rows of the
  // frame.
  for (auto& l : V.banner_lines) l = "";
  const std::string stars(76, '*');
  V.banner_lines[0] = stars;
  V.banner_lines[2] = "RAVIDAVEVADARIVO DOREVEZAROZU";
  V.banner_lines[5] = "The Vardex Viduv developers";
  V.banner_lines[6] = "(Vardex Viduv crystallography laboratories)";
  V.banner_lines[7] =
      Tabrix_Screen::program_version.substr(0, std::min<std::size_t>(16, Tabrix_Screen::program_version.size()));
  V.banner_lines[9] = "[with the crystallographic library Orvalib and its authors]";
  V.banner_lines[12] = std::string("contact  : ").append(vx::rt::trim(Tabrix_Screen::program_contact));
  V.banner_lines[13] = std::string("Web site : ").append(vx::rt::trim(Tabrix_Screen::program_web_address));
  V.banner_lines[15] = stars;
  V.banner_lines[16] = " ";
  V.banner_star_line = std::string("    ").append(65, '*');
}

void set_CIF_header_lines() {
  for (auto& l : V.CIF_header_lines) l = "";
  const std::string rule(59, '#');
  std::string framed(59, ' ');
  framed.front() = '#';
  framed.back() = '#';
  std::string line2 = framed;
  // The text is 26 characters long, as many as it replaces, so the closing "#" stays in column 59.
  line2.replace(20, 26, "CIF file created by Tabrix");
  std::string line3 = framed;
  const std::string credit = "Vardex Viduv developers (2016-2026)";
  line3.replace(19, credit.size(), credit);
  V.CIF_header_lines[0] = rule;
  V.CIF_header_lines[1] = line2;
  V.CIF_header_lines[2] = line3;
  // This row is built, not cut out of the frame: its width is 25 plus the length of the web
  // address, 59 for an address of 34 characters.
  V.CIF_header_lines[3] = std::string("#").append(16, ' ').append(vx::rt::trim(Tabrix_Screen::program_web_address))
                              .append(7, ' ')
                              .append("#");
  V.CIF_header_lines[4] = rule;
}

void write_framed_centred_line(std::string_view text) {
  const std::string t = vx::rt::trim(text);
  const int L = static_cast<int>(t.size());
  // A text of 27 characters gets (65 - 27) / 2 = 19 blanks before it. Texts of up to 62 characters
  // fit whole; write_row cuts longer ones at the right.
  const int n = (65 - L) / 2;
  write_row(L == 0 ? std::string() : std::string(static_cast<std::size_t>(std::max(0, n)), ' ').append(t));
}

void write_framed_line(std::string_view text) { write_row(vx::rt::trim(text)); }

void write_manual_header() {
  set_banner_lines();
  set_CIF_header_lines();
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(banner_star_line.trimmed());
  // Rows 1 and 16 are 76 stars, wider than the frame, and are left out; banner_star_line takes
  // their place.
  for (int i = 2; i <= 15; ++i) write_framed_centred_line(banner_lines[static_cast<std::size_t>(i - 1)].view());
  Tabrix_Screen::write_info(banner_star_line.trimmed());
  Tabrix_Screen::write_info("");
}

}  // namespace Tabrix_Banner
