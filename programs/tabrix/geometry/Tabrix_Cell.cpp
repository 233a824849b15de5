// The cell as the user sees it: its listing, and the derivation run each time the parameters change.
#include "geometry/Tabrix_Cell.hpp"

#include <cmath>
#include <string>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Derives the cell through the model and shows the result to the user. volume_calculation is the
// entry: it has the model compute the derived values, then prints the listing, then passes the
// cell to the CIF output, and last handles a known UB matrix. The listing needs both mode "out"
// and the on_screen switch, while the derivation runs in any mode. The cell values belong to the
// model's record; the state kept here is only that switch.
struct Tabrix_Cell::Cell_Access {
  static constexpr Cell_Variables& Values = Cell_Store::Values;
};

namespace {
auto& V = Tabrix_Cell::Cell_Access::Values;
}  // namespace

namespace Tabrix_Cell {

namespace {

using Tabrix_Screen::write_info;

void line(std::string_view label, float value, std::string_view fmt, std::string_view unit) {
  write_info(std::string(label).append(vx::rt::sformat(fmt, value)).append(unit));
}

// Declared ahead because volume_calculation calls it and its body comes after.
void write_listing();

}  // namespace

void reset_cell() {
  Tabrix_Unit_Cell::reset_cell();
  // Switches the listings on again, so a silenced screen does not outlast a reset.
  V.on_screen = true;
}

void volume_calculation(std::string_view mode) {
  Tabrix_Debug::trace_routine("volume_calculation");
  // Trimmed, so a blank-padded mode still counts; any other text makes the call silent except for
  // the bad cell message.
  const bool out = vx::rt::trim(mode) == "out";
  if (V.on_screen && out) {
    write_info(" ");
    write_info("          Crystallographic unit cell ", 37);
    write_info("          --------------------------");
    write_info(" ");
  }
  // Must come before the listing and the CIF blocks, which read the values it derives. On failure
  // the heading may already be on the screen, but no values, CIF block or UB matrix follow.
  if (!Tabrix_Unit_Cell::derive_cell()) {
    write_info(" => Bad cell parameters!");
    return;
  }
  if (V.on_screen && out) write_listing();
  // Written whatever the mode, so that a silent call still fills tabrix.cif.
  if (Tabrix_CIF_Output::ACTA_on()) {
    Tabrix_CIF_Blocks::write_CIF_file("UNIT_CELL_INFO");
    // Either form of the parameters is written, depending on whether the cell has standard
    // deviations.
    Tabrix_CIF_Blocks::write_CIF_file(cell_esd_known ? "CELL_PARAM_ESD" : "CELL_PARAM");
  }
  // After the listing, which shows the cell as it was before the UB matrix replaced it.
  if (UB_matrix_known && out) write_UB_matrix();
}

namespace {

void write_listing() {
  const Current_Cell& k = current_cell;
  write_info("            >>> Direct cell parameters:  ", 41);
  if (cell_esd_known) {
    // value(esd) in units of the last decimal; a parameter without one keeps the plain unit.
    struct Row {
      std::string_view label, with_esd, without;
      float value;
    };
    // The order is fixed: row i is passed as parameter number i to the CIF output's esd and
    // decimals functions, with the volume as number 7. Moving a row would pair a value with
    // another parameter's esd.
    const Row rows[7] = {
        {"                 .     a = ", " A", " A", k.a},         {"                 .     b = ", " A", " A", k.b},
        {"                 .     c = ", " A", " A", k.c},         {"                 .  alfa = ", " deg.", " deg", k.alpha},
        {"                 .  beta = ", " deg", " deg", k.beta},  {"                 . gamma = ", " deg", " deg", k.gamma},
        {"      . unit cell volume = ", " A3", " A3", k.volume},
    };
    for (int i = 1; i <= 7; ++i) {
      const Row& r = rows[i - 1];
      if (i == 7) write_info("");
      // Preset to the mark for no esd, which the test below looks for.
      std::string esd = "?";
      Tabrix_CIF_Output::get_cell_parameter_esd_string(i, esd);
      const int d = Tabrix_CIF_Output::cell_parameter_decimals(i);
      // The decimals are chosen per parameter so that the esd lines up with the last digit: 4
      // decimals build "(f10.4)", and 10.1234 with esd 5 prints as 10.1234(5).
      std::string text = std::string(r.label).append(vx::rt::sformat(std::string("(f10.").append(std::to_string(d)).append(")"), r.value));
      if (esd.front() == '?') {
        text.append(r.without);
      } else {
        text.append("(").append(esd).append(")").append(r.with_esd);
      }
      // Cuts the finished line at 64 characters.
      write_info(text.substr(0, 64));
    }
  } else {
    // Without deviations there is no precision to follow, so the parameters get five fixed
    // decimals and the volume two.
    line("                 .     a = ", k.a, "(f12.5)", " A");
    line("                 .     b = ", k.b, "(f12.5)", " A");
    line("                 .     c = ", k.c, "(f12.5)", " A");
    line("                 .  alfa = ", k.alpha, "(f12.5)", " deg.");
    line("                 .  beta = ", k.beta, "(f12.5)", " deg.");
    line("                 . gamma = ", k.gamma, "(f12.5)", " deg.");
    write_info("");
    line("                 . unit cell volume : ", k.volume, "(f15.2)", " A3");
  }
  write_info("");
  write_info("            >>> Reciprocal cell parameters:  ", 45);
  // The reciprocal cell is listed in the same fixed format in both cases, as no deviations are
  // shown for it.
  line("                 .     a* = ", k.a_star, "(f10.5)", " (A-1)");
  line("                 .     b* = ", k.b_star, "(f10.5)", " (A-1)");
  line("                 .     c* = ", k.c_star, "(f10.5)", " (A-1)");
  line("                 .  alfa* = ", k.alpha_star, "(f10.5)", " (deg-1)");
  line("                 .  beta* = ", k.beta_star, "(f10.5)", " (deg-1)");
  line("                 . gamma* = ", k.gamma_star, "(f10.5)", " (deg-1)");
  write_info("");
  line("                 . reciprocal volume = ", k.rec_volume, "(f10.5)", " A-3");
  write_info("");
}

}  // namespace

}  // namespace Tabrix_Cell
