// Lets the current structure travel to the cell-drawing programs without retyping it.
#include "cif_writers/Tabrix_Cell_Files.hpp"

#include <cmath>
#include <filesystem>
#include <functional>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Turns the current cell, atoms and space group into cell files for drawing programs, and lists
// the cell's metrics at the prompt. Both file commands run through one helper: it derives the name
// from the structure file that was read, asks a line builder for the text, writes it and reports
// it. The builders only read the shared crystal data and current cell, so these must be filled
// beforehand. The WRITE_CELL path is separate: it stores its Cartesian option, then chooses
// between the metrics listing and the volume calculation.
struct Tabrix_Cell_Files::Cell_Files_Access {
  static constexpr Cell_Files_Variables& Values = Cell_Files_Store::Values;
};

namespace {
auto& V = Tabrix_Cell_Files::Cell_Files_Access::Values;
}  // namespace

namespace Tabrix_Cell_Files {

namespace {

namespace CD = Tabrix_Crystal_Data;
using Tabrix_Screen::write_info;

using Tabrix_Request_Helpers::framed;

// The record's Number is read only after the setting call has succeeded. Without a space group
// both cell files still get their line, with the number 0.
int space_group_number() {
  return Tabrix_Space_Group::set_current_space_group() ? Tabrix_Space_Group::current_space_group.Number : 0;
}

// The atomic number of an atom type compared whole in capitals; 0 when no element has that symbol.
int atomic_number(std::string_view type) {
  namespace CT = ORVL_Chemical_Tables;
  // The element table is loaded on first use, so no caller has to prepare it.
  if (!CT::Element_Table.allocated()) CT::Load_Element_Table();
  const std::string key = vx::rt::upper(vx::rt::trim(vx::rt::adjustl(type)));
  // The scan stops at entry 108 or at the table's end, whichever comes first, so a shorter table
  // is not read past its bound.
  for (int i = 1; i <= std::min(108, CT::Element_Table.ubound()); ++i) {
    if (!key.empty() && vx::rt::trim(CT::Element_Table(i).Symbol.view()) == key) return CT::Element_Table(i).Z;
  }
  return 0;
}

// A number in its format, without the blanks around it.
std::string bare(std::string_view format, float value) {
  // For example, 5.4 in "(f15.5)" comes back as "5.40000". The ACE file separates its values by
  // tabs, so the padding of the fixed format has to go.
  return vx::rt::trim(vx::rt::adjustl(vx::rt::sformat(format, value)));
}

void report_created(const std::string& name) { framed(std::string("   >> ").append(name).append(" file has been created.")); }

// The line builder runs only once a name exists, and receives that name because the ACE header
// quotes it. The result is false both when no structure file was read and when writing fails;
// success is reported only after the write.
bool write_cell_file(std::string_view extension,
                     const std::function<std::vector<std::string>(const std::string&)>& lines) {
  const std::string name = cell_file_name(extension);
  if (name.empty()) {
    framed(" ! A CIF file has to be read first !");
    return false;
  }
  Tabrix_Input_Files::set_cell_file_name(extension, name);
  if (!Tabrix_Screen::write_result_file(name, lines(name))) return false;
  report_created(name);
  return true;
}

}  // namespace

std::string cell_file_name(std::string_view extension) {
  const Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::input_files;
  std::string source, suffix;
  // The first kind found wins, in the order CIF, SHELX, control file, even when several were read.
  // The suffix keeps the results apart: job.cif gives job_cif.CEL and job.ins gives job_ins.CEL,
  // so one does not overwrite the other.
  if (f.cif_file_read) {
    source = f.cif_file_name, suffix = "_cif";
  } else if (f.ins_file_read) {
    source = f.ins_file_name, suffix = "_ins";
  } else if (f.pcr_file_read) {
    source = f.pcr_file_name, suffix = "_pcr";
  } else {
    return {};
  }
  source = vx::rt::trim(source);
  const std::string name =
      Tabrix_File_Names::derived_name(source, Tabrix_File_Names::Point::Last, suffix.append(extension));
  return name;
}

std::vector<std::string> CEL_file_lines() {
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  std::vector<std::string> l;
  std::string cell = "CELL ";
  for (float v : {k.a, k.b, k.c, k.alpha, k.beta, k.gamma}) cell.append(vx::rt::sformat("(f10.4)", v));
  l.push_back(cell);
  // The atom count is written only for two or more atoms; a structure with one atom or none has no
  // natom line.
  if (d.atoms.size() > 1) l.push_back(std::string("natom ").append(vx::rt::sformat("(i4)", static_cast<int>(d.atoms.size()))));
  for (const CD::Atom& a : d.atoms) {
    const int Z = atomic_number(a.type);
    // An unknown symbol does not stop the file: the message names the atom, and its line is still
    // written with 0 as atomic number.
    if (Z == 0) {
      framed(std::string("  ! No element has the symbol ").append(vx::rt::trim(a.type)).append(": atomic number 0 written for ")
                 .append(vx::rt::trim(a.label)));
    }
    // The type takes two columns, two blanks follow, then the atomic number in three. Oxygen at
    // 0.25, 0, 0.5 with full occupancy gives "O", the 8 in column 7, then 0.25000, 0.00000,
    // 0.50000 and 1.00000 in ten columns each.
    std::string line = vx::rt::fit(vx::rt::adjustl(a.type), 2).append("  ").append(vx::rt::sformat("(i3)", Z));
    for (float v : {a.coord[0], a.coord[1], a.coord[2], a.occupancy}) line.append(vx::rt::sformat("(f10.5)", v));
    l.push_back(vx::rt::trim(line));
  }
  l.push_back(std::string("rgnr ").append(vx::rt::sformat("(i3)", space_group_number())));
  return l;
}

std::vector<std::string> ACE_file_lines(std::string_view file_name) {
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const std::string tab = "\t";
  const int number = space_group_number();
  // The escapes are single Latin-1 bytes (i with diaeresis, the angstrom and degree signs), not
  // UTF-8. A hex escape swallows every hex digit after it, so a letter from a to f directly behind
  // one would change the byte.
  std::vector<std::string> l = {"CaRIne Crystallography 3.0",
                                std::string("Cell Standard ASCII File=").append(vx::rt::trim(file_name)),
                                "File Version Number=1",
                                "",
                                "Colors Refered to: Mendele\xEFv Table",
                                "",
                                "----------------------",
                                "Cell Definition",
                                "----------------------",
                                "",
                                "Cell Parameters(\xC5 and \xB0)"};
  l.push_back(std::string("a=").append(bare("(f15.5)", k.a)).append(tab).append("b=").append(bare("(f15.5)", k.b))
                  .append(tab).append("c=").append(bare("(f15.5)", k.c)));
  l.push_back(std::string("alpha=").append(bare("(f15.5)", k.alpha)).append(tab).append("beta=")
                  .append(bare("(f15.5)", k.beta)).append(tab).append("gamma=").append(bare("(f15.5)", k.gamma)));
  l.emplace_back("");
  l.emplace_back("System=CEL");
  l.push_back(std::string("Space Group Number=").append(std::to_string(number)));
  // These seven groups are the rhombohedral ones, which can be described on hexagonal or on
  // rhombohedral axes, so the file must say which the cell uses. A number matches at most one
  // entry, so at most one line is added.
  for (int rhombohedral : {146, 148, 155, 160, 161, 166, 167}) {
    if (number != rhombohedral) continue;
    // Near 90 and 120 neighbouring floats lie about 7.6e-6 apart, so the tolerance of 1e-5 accepts
    // the exact angle and one step either side. An angle of 119.99 already counts as trigonal.
    const bool hexagonal = std::fabs(k.alpha - 90.f) < 1.0e-5f && std::fabs(k.gamma - 120.f) < 1.0e-5f;
    l.emplace_back(hexagonal ? "Hexagonal description" : "Trigonal description");
  }
  l.emplace_back("Only Non Equivalent Positions are listed");
  l.push_back(std::string("Number of positions in Cell=").append(std::to_string(d.atoms.size())));
  l.emplace_back("");
  l.push_back(std::string("Atom\tOxi.\tX\tY\tZ\tR(\xC5)\tOcc."));
  // The fields follow the tabbed heading above. Oxidation state "0+" and radius "1" are the same
  // constants for every atom, and the occupancy keeps two decimals, so 0.3333 is written as 0.33.
  for (const CD::Atom& a : d.atoms) {
    std::string line = vx::rt::trim(vx::rt::adjustl(a.type)).append(tab).append("0+");
    for (float v : a.coord) line.append(tab).append(bare("(f8.5)", v));
    l.push_back(line.append(tab).append("1").append(tab).append(bare("(f5.2)", a.occupancy)));
  }
  return l;
}

void CREATE_CEL_FROM_CIF() {
  if (Tabrix_Debug::switches.debug_level_2) Tabrix_Debug::write_debug_line(" . routine : CREATE_CEL_FROM_CIF");
  write_cell_file(".CEL", [](const std::string&) { return CEL_file_lines(); });
}

void CREATE_ACE_FROM_CIF() {
  Tabrix_Debug::trace_routine("CREATE_ACE_FROM_CIF");
  write_cell_file(".ACE", [](const std::string& name) { return ACE_file_lines(name); });
}

// The metrics go through a temporary file: written on one unit, committed, reopened for reading on
// a fresh unit, copied to the screen and deleted. The cell record is refreshed first, so that the
// listing matches the current cell.
void write_cell_metrics_file() {
  Tabrix_Cell::update_crystal_cell();
  const std::string name = "orvl_cell.out";
  // What the file holds is shown only when it was written whole.
  if (int unit = Tabrix_Screen::open_result_unit(name); unit > 0) {
    ORVL_Cell_Metrics::Write_Crystal_Cell(Tabrix_Cell::crystal_cell, unit);
    if (Tabrix_Screen::commit_result_unit(unit, name) && (unit = vx::rt::free_unit()) > 0 &&
        vx::rt::open(unit, name, {.status = "old", .action = "read"}).ok()) {
      std::string line;
      while (vx::rt::read_line(unit, line).ok()) {
        write_info(std::string(" ").append(vx::rt::trim(line.substr(0, std::min<std::size_t>(256, line.size())))));
      }
      vx::rt::close(unit);
    }
  }
  // The error code overload keeps a failed removal from throwing; this also runs when the file
  // could not be opened.
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
}

void run_write_cell(const std::vector<std::string>& words) {
  if (!words.empty()) {
    // Any word at all clears the option first, so a WRITE_CELL whose words hold no CART word
    // switches the Cartesian listing off again.
    V.WRITE_CELL_cart = false;
    for (const std::string& w : words) {
      if (w.rfind("CART", 0) != 0) continue;
      V.WRITE_CELL_cart = true;
      // The length test guards the two index reads. CART_A and CART_C also choose the frame,
      // CARTESIAN only sets the option, and with several frame words the last one stands.
      if (w.size() >= 6 && w[4] == '_' && (w[5] == 'A' || w[5] == 'C')) {
        Tabrix_Settings::set_cartesian_frame_type(w[5]);
        Tabrix_Unit_Cell::set_cartesian_frame(std::string(1, w[5]));
      }
    }
  }
  // The words are handled before this test, so the option and frame are kept even when no cell is
  // known yet.
  if (!Tabrix_Cell::cell_known) {
    framed("  Cell parameters has to be known for WRITE_CELL keyword");
    return;
  }
  // This name is the read-only view of the field set through V above, so it already holds the new
  // choice.
  if (WRITE_CELL_cart) {
    write_cell_metrics_file();
  } else {
    Tabrix_Cell::volume_calculation("out");
  }
}

}  // namespace Tabrix_Cell_Files
