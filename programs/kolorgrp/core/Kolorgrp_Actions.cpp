// The magnetic calculator's actions apart from the dialog: the current group, Go!, Full Info and the output file Spintell.txt.
#include "core/Kolorgrp_Actions.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/Kolorgrp_Listings.hpp"
#include "Listing_Text.hpp"
#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace MD = ORVL_Magnetic_Database;
namespace MS = ORVL_Magnetic_Symmetry;
namespace TT = ORVL_Text_Tools;

namespace {

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The sequential number of the group whose BNS or OG number is the text, as the listings print it; 0 for none.
int group_of_number(const std::string& text) {
  if (!MD::Database_Allocated || text.find('.') == std::string::npos) return 0;
  const auto& d = MD::Magnetic_Group_Database;
  for (int g = 1; g <= MD::Max_Magnetic_Groups; ++g)
    if (vx::rt::trim(vx::rt::adjustl(d.BNS_Number(g).view())) == text) return g;
  for (int g = 1; g <= MD::Max_Magnetic_Groups; ++g)
    if (vx::rt::trim(vx::rt::adjustl(d.OG_Number(g).view())) == text) return g;
  return 0;
}

// A file of its own in the system's temporary folder, on a unit, for one Full Info: made with a unique name that no
// other file had (so nothing else is written through it), removed at the end of the scope whatever happened.
class Scratch_Store {
 public:
  Scratch_Store() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : dir) / "kolorgrp_full_info_XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    ::close(fd);
    path_ = pattern;
    unit_ = vx::rt::free_unit();
    if (unit_ < 0 || !vx::rt::open(unit_, path_, {"old", "readwrite", "rewind", "formatted"}).ok()) unit_ = -1;
  }
  ~Scratch_Store() {
    if (unit_ > 0) vx::rt::close(unit_, "delete");
    if (!path_.empty()) {
      std::error_code ec;
      std::filesystem::remove(path_, ec);
    }
  }
  Scratch_Store(const Scratch_Store&) = delete;
  Scratch_Store& operator=(const Scratch_Store&) = delete;
  int unit() const { return unit_; }

 private:
  std::string path_;
  int unit_ = -1;
};

}  // namespace

namespace Kolorgrp_Actions {

bool set_group(Session& session, std::string_view group_text, std::string_view setting_text, std::string& error) {
  const std::string group = vx::rt::fit(group_text, 40);
  if (blank(group)) {
    error = "The symbol or the number of a group must be given";
    return false;
  }
  const std::string setting = TT::Remove_Blanks(vx::rt::fit(setting_text, 90));
  MS::Reset_Magnetic_Symmetry_Error();
  MS::Magnetic_Space_Group_Type next;
  std::string named = vx::rt::trim(vx::rt::adjustl(group));
  // The library takes a sequential number or a symbol: the numbers the listings show are turned into the first.
  if (const int n = group_of_number(named)) named = std::to_string(n);
  // The database stays loaded: it is read once at the start for the whole run.
  MS::Set_Shubnikov_Group(named, setting, next, std::nullopt, std::nullopt, true);
  if (MS::Magnetic_Symmetry_Error) {
    error = MS::Magnetic_Symmetry_Error_Text.trimmed();
    return false;
  }
  session.group = next;
  return true;
}

std::string magnetic_point_group(const MS::Magnetic_Space_Group_Type& group) {
  const std::string symbol = vx::rt::trim(vx::rt::adjustl(group.BNS_Symbol_Text.view()));
  if (symbol.empty()) return "";
  size_t i = 1;  // past the lattice letter
  if (i < symbol.size() && symbol[i] == '_') i += 2;  // its subscript of a type-4 group (P_a, C_c, I_c, ...)
  std::string point;
  for (; i < symbol.size(); ++i) {
    const char c = symbol[i];
    if (c == '_') {
      ++i;  // a screw axis's subscript
      continue;
    }
    if (c == ' ') continue;
    point.push_back(std::string_view("abcnde").find(c) != std::string_view::npos ? 'm' : c);
  }
  if (group.Magnetic_Group_Type == 4) point.append("1'");
  return point;
}

bool full_information(int n, std::string_view setting_text, bool og, std::string& error) {
  if (n < 1 || n > MD::Max_Magnetic_Groups) {
    error = "Bad Magnetic Space Group Number";
    return false;
  }
  const std::string setting = vx::rt::fit(setting_text, 90);
  const bool standard = setting.substr(0, 11) == "a,b,c;0,0,0";
  vx::rt::M3<float> matrix{};
  vx::rt::FVec<float, 3> origin{};
  if (!standard) {
    TT::reset_err_text();
    TT::Read_Transformation_Symbol(setting, matrix, origin);
    if (TT::Text_Error_Flag) {
      error = TT::Text_Error_Message.trimmed();
      return false;
    }
  }
  Scratch_Store store;
  if (store.unit() < 0) {
    error = "Error opening the file: a scratch file in the temporary folder";
    return false;
  }
  const std::optional<std::string_view> description = og ? std::optional<std::string_view>("OG") : std::nullopt;
  MD::Database_Error = false;
  if (standard)
    MD::write_magnetic_data(n, store.unit(), std::nullopt, std::nullopt, std::nullopt, description);
  else
    MD::write_magnetic_data(n, store.unit(), matrix, vx::rt::V3<float>{origin(1), origin(2), origin(3)}, true,
                            description);
  vx::rt::flush(store.unit());
  Kolorgrp_Listings::write_full_information(n, store.unit());
  return true;
}

void check_output_file(Session& session, bool ticked, std::string& error) {
  Output_File& output = session.output;
  error.clear();
  if (ticked) {
    if (!output.pending) return;
    output.pending = false;
    output.unit = vx::rt::free_unit();
    if (output.unit < 0 ||
        !vx::rt::open(output.unit, Output_File_Name, {"replace", "write", "asis", "formatted"}).ok()) {
      error = std::string("Error opening the file: ").append(Output_File_Name);
      return;
    }
    output.open = true;
    const std::string rule = std::string("  ").append(45, '-');
    vx::rt::write_line(output.unit, rule);
    vx::rt::write_line(output.unit, "        Output of the program Kolorgrp");
    vx::rt::write_line(output.unit, "     (Version 1.0, December 2016)");
    vx::rt::write_line(output.unit, rule);
    vx::rt::write_line(output.unit, "");
    vx::rt::flush(output.unit);
  } else if (output.open) {
    close_output_file(session, error);
  }
}

void append_listing(const Session& session) {
  const Output_File& output = session.output;
  if (!output.open) return;
  vx::rt::write_line(output.unit, Listing_Text::shown());
  vx::rt::flush(output.unit);
}

bool close_output_file(Session& session, std::string& error) {
  Output_File& output = session.output;
  if (!output.open) return true;
  output.open = false;
  if (!vx::rt::close(output.unit).ok()) {
    error = std::string("Error writing the file: ").append(Output_File_Name);
    return false;
  }
  return true;
}

bool output_file_open(const Session& session) { return session.output.open; }

}  // namespace Kolorgrp_Actions
