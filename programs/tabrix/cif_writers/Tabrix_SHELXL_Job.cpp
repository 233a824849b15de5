// Starts the first refinement of a solved structure with the cell and instructions a user would type.
#include "cif_writers/Tabrix_SHELXL_Job.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Tabrix_SHELXL_Job {

namespace {

using Tabrix_Screen::write_info;
namespace IF = Tabrix_Input_Files;

constexpr std::string_view CIF_Name = "struct.cif";
// Upper limit of the list the user picks from; further .res files in the folder are not offered.
constexpr std::size_t Max_Res_Files = 26;
// The conventional Fortran unit numbers for standard input and standard output.
constexpr int Keyboard = 5, Screen = 6;

void screen(std::string_view line) { vx::rt::write_line(Screen, line); }

// One answer from the console; the end of the input ends the program, as nothing has been written yet.
std::string answer() {
  // The question loops below repeat until they get a usable answer. Stopping the program at the
  // end of the input is what keeps them from asking forever.
  std::string line;
  if (vx::rt::read_line(Keyboard, line).code != 0) {
    write_info(" => End of the keyboard input: the program is stopped.");
    Tabrix_Screen::end_program(1);
  }
  return line;
}

// Brings an answer or a file text to one form, without outer blanks and in capitals, so that " rt
// " and "RT" compare equal.
std::string upper_left(std::string_view s) { return vx::rt::upper(vx::rt::trim(vx::rt::adjustl(s))); }

// Changes value only on success, so a caller may loop on it and keep its earlier number meanwhile.
bool read_number(std::string_view text, float& value) {
  // Starting from NaN lets the isfinite test also refuse a read that reports success but stores no
  // number.
  float v = std::nanf("");
  if (!vx::rt::read_list_from(text, v).ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The question marks are what the list shows for a file that has no such notes or was not opened.
struct Res_Entry {
  std::string name, group = "?", R1 = "?";
};

// The space group and R1 that a solution program notes in its .res file.
void read_res_notes(Res_Entry& e) {
  // A file that cannot be opened is no error here: the entry keeps its question marks and can
  // still be chosen.
  const int unit = vx::rt::free_unit();
  if (unit <= 0 || vx::rt::open(unit, e.name, {.status = "old", .action = "read"}).error()) return;
  std::string line;
  while (vx::rt::read_line(unit, line).ok()) {
    // Fitting the line to 256 columns keeps substr(23) within the text even when the line ends
    // right after "in". The tested phrase fills 22 columns and the blank after it is skipped.
    line = vx::rt::fit(line, 256);
    if (line.substr(0, 22) == "REM SHELXT solution in") e.group = vx::rt::trim(vx::rt::adjustl(line.substr(23)));
    if (line.substr(0, 6) == "REM R1") {
      const std::size_t comma = line.find(',');
      // Takes the text between "REM R1" and the first comma: in "REM R1  0.084, ..." the comma is
      // at index 13, so 7 characters are cut from index 6 and trimmed to "0.084". Reading stops at
      // this line, so the group must have been noted above it.
      if (comma != std::string::npos && comma > 6) e.R1 = vx::rt::trim(vx::rt::adjustl(line.substr(6, comma - 6)));
      break;
    }
  }
  vx::rt::close(unit);
}

// import.res when there is one; the one .res file of the folder; or the one the user picks from the list.
std::string choose_res_file() {
  // import.res is taken without a question, even when the folder holds other .res files.
  if (vx::rt::file_exists("import.res")) return "import.res";
  std::vector<Res_Entry> entries;
  for (const std::string& name : vx::rt::list_folder(".", "*.res")) {
    if (entries.size() == Max_Res_Files) break;
    Res_Entry e;
    e.name = name;
    // The last entry of a full list is not opened, as the listing stops at it.
    if (entries.size() + 1 < Max_Res_Files) read_res_notes(e);
    entries.push_back(e);
  }
  // With no file the name returned is empty, and the caller's attempt to read the structure has to
  // deal with it; a single file is taken without asking.
  if (entries.size() < 2) return entries.empty() ? std::string() : entries.front().name;
  for (;;) {
    screen("");
    for (std::size_t k = 0; k < entries.size(); ++k) {
      screen(vx::rt::sformat("(5X,I2,7A)", static_cast<int>(k + 1), ". ", entries[k].name, " [", entries[k].group,
                             " / R1 = ", entries[k].R1, "]"));
    }
    screen("");
    screen("  > Select the .RES file to extract atomic positions: ");
    const std::string a = answer();
    int n = 0;
    // The list is numbered from 1. An answer that is no number or lies outside the list shows the
    // whole list again.
    if (vx::rt::read_list_from(a, n).ok() && n >= 1 && n <= static_cast<int>(entries.size())) {
      return entries[static_cast<std::size_t>(n - 1)].name;
    }
  }
}

// Repeats the question until temperature_answer accepts the reply. An empty reply is accepted as
// room temperature.
float ask_temperature() {
  for (;;) {
    screen("");
    screen(" > Enter temperature (in Celsius) : ");
    float t = 0.f;
    if (temperature_answer(answer(), t)) return t;
  }
}

// The U threshold of the settings, or of the answers; false when no atom is to be skipped.
bool ask_threshold(float& threshold) {
  screen(" ");
  screen(" > Skip atoms with large Uiso (y/n) ? ");
  // Only an answer that begins with Y, in either case, turns the filter on; an empty one means no.
  if (upper_left(answer()).substr(0, 1) != "Y") return false;
  for (;;) {
    screen(" > Enter skip level (def.=0.1) : ");
    const std::string a = vx::rt::trim(vx::rt::adjustl(answer()));
    if (a.empty()) {
      threshold = 0.1f;
      return true;
    }
    // A reply that is not a number leads back to the question. A negative one is accepted here and
    // replaced by 0.1 in the caller.
    if (read_number(a, threshold)) return true;
  }
}

// The value(esd) of a CIF item that stands with its value on one line, the item a whole word.
bool cif_value(const std::vector<std::string>& lines, std::string_view item, float& value, float& esd) {
  // The first line that carries the item decides. If its value cannot be read as one finite number
  // the search ends with false, and value and esd keep what the caller put in them.
  for (const std::string& l : lines) {
    const std::string t = vx::rt::trim(vx::rt::adjustl(l));
    // Only the line is lowered, so item itself must be given in small letters.
    if (t.size() <= item.size() || vx::rt::lower(t.substr(0, item.size())) != item) continue;
    // The character after the name must be a blank or a tab; otherwise a longer name that begins
    // with the same letters would match.
    if (t[item.size()] != ' ' && t[item.size()] != '\t') continue;
    vx::rt::FVec<float, 1> v{}, s{};
    int n = 0;
    // The standard deviation counts in units of the last digit: 10.234(5) gives the value 10.234
    // and the deviation 0.005.
    ORVL_Text_Tools::Read_Values_Sigma(vx::rt::trim(vx::rt::adjustl(t.substr(item.size()))), v, s, n);
    if (n != 1 || !std::isfinite(v(1))) return false;
    value = v(1);
    esd = s(1);
    return true;
  }
  return false;
}

// cell_read is true only when all six parameters were read and passed the cell check; until then
// cell may be partly filled and must not be used. The wavelength does not depend on it, and 0
// means that none was found.
struct CIF_Cell {
  std::array<float, 6> cell{}, esd{};
  float wavelength = 0.f;
  bool cell_read = false;
};

// The cell, its standard deviations and the wavelength of struct.cif.
CIF_Cell read_struct_cif() {
  CIF_Cell c;
  std::vector<std::string> lines;
  const int unit = vx::rt::free_unit();
  if (unit <= 0 || vx::rt::open(unit, CIF_Name, {.status = "old", .action = "read"}).error()) return c;
  for (std::string l; vx::rt::read_line(unit, l).ok();) lines.push_back(l);
  vx::rt::close(unit);
  static constexpr std::array<std::string_view, 6> items = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                                                            "_cell_angle_alpha", "_cell_angle_beta",
                                                            "_cell_angle_gamma"};
  c.cell_read = true;
  // cif_value stands to the left of && so that it runs for all six items; the other way round, the
  // first failure would stop the reading of the rest.
  for (std::size_t k = 0; k < 6; ++k) c.cell_read = cif_value(lines, items[k], c.cell[k], c.esd[k]) && c.cell_read;
  // The check runs only on a complete cell, as the zeros of unread parameters would make it
  // meaningless.
  c.cell_read = c.cell_read && ORVL_Cell_Metrics::Cell_Parameter_Fault({c.cell[0], c.cell[1], c.cell[2]},
                                                                       {c.cell[3], c.cell[4], c.cell[5]}) == 0;
  float s = 0.f;
  // The wavelength of the diffraction experiment comes first and that of the cell measurement is
  // the fallback. A failed search leaves the 0 in place.
  if (!cif_value(lines, "_diffrn_radiation_wavelength", c.wavelength, s)) {
    cif_value(lines, "_cell_measurement_wavelength", c.wavelength, s);
  }
  return c;
}

// A file that cannot be opened gives an empty list, the same as an empty file.
std::vector<std::string> read_lines(const std::string& name) {
  std::vector<std::string> lines;
  const int unit = vx::rt::free_unit();
  if (unit <= 0 || vx::rt::open(unit, name, {.status = "old", .action = "read"}).error()) return lines;
  for (std::string l; vx::rt::read_line(unit, l).ok();) lines.push_back(l);
  vx::rt::close(unit);
  return lines;
}

// Replaces the PLAN line of the solution: a REM line explains each instruction that follows it,
// except for the closing WPDB, which has none.
const std::array<std::string, 11> PLAN_Block = {
    "REM  PLAN -20  : Fourier peak list", "PLAN -20",
    "REM  ACTA      : create .CIF file",  "ACTA",
    "REM  BOND $H   : include H in bond lengths / angles table", "BOND $H",
    "REM  HTAB      : analyse all hydrogen bonds", "HTAB",
    "REM  CONF      : all torsion angles except involving hydrogen", "CONF",
    "WPDB -2     !"};

}  // namespace

// The words are tested before the numbers, and the K ending before the plain number, as "100K"
// must lose its last letter to be read. "100K" gives 100 - 273 = -173, the same value as LT.
bool temperature_answer(std::string_view text, float& celsius) {
  const std::string a = upper_left(text);
  float t = 0.f;
  if (a.empty() || a.substr(0, 3) == "AMB" || a.substr(0, 2) == "RT") {
    t = 20.f;
  } else if (a.substr(0, 2) == "BT" || a.substr(0, 2) == "LT") {
    t = -173.f;
  } else if (a.back() == 'K') {
    float k = 0.f;
    if (!read_number(a.substr(0, a.size() - 1), k)) return false;
    t = k - 273.f;
  } else if (!read_number(a, t)) {
    return false;
  }
  // A result near zero becomes 20, so "0" and "273K" both mean room temperature here. celsius is
  // written only at this point, so a refused answer leaves it alone.
  celsius = std::fabs(t) < 0.1f ? 20.f : t;
  return true;
}

// Settles the file names, the temperature and the U threshold first, then reads the structure and
// the CIF cell, and last copies the .res text line by line with certain instructions replaced. The
// output is collected in memory and written at the end. The settings and the current cell may
// already have changed when the function returns false.
bool create_INS_file_from_solve() {
  Tabrix_Debug::trace_routine("create_INS_file_from_solve");
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  // f is a reference to the shared record, so the job name read below is the one held there after
  // set_ins_job_name has run.
  const IF::Input_Files& f = IF::input_files;
  std::string ins_name = "job.ins";
  if (s.get_sample_ID) {
    IF::set_ins_job_name(Tabrix_Outside_Programs::get_sample_ID_from_folder(Tabrix_Outside_Programs::get_current_folder()));
    const std::string id = vx::rt::trim(f.ins_job_name);
    // A sample name that begins with "job" keeps the default job.ins.
    if (id.substr(0, 3) != "job") ins_name = id + ".ins";
  }
  const std::string stars(65, '*');
  for (const std::string& l :
       {std::string(), stars, std::string(), std::string("    . read STRUCT.CIF file and get cell parameters with esd's    "),
        std::string("    . read import.RES file created by SIRxx or SHELXS            "), std::string(),
        std::string("    >> create .INS file for SHELXL with correct esd's            "),
        std::string("       and different useful SHELXL keywords (ACTA, BOND$H...)    "), std::string(), stars,
        std::string()}) {
    write_info(l, static_cast<int>(l.size()));
  }
  // Tested before any question is asked, so the user does not answer them in vain.
  if (!Tabrix_Screen::test_file_exist(CIF_Name, "out")) return false;
  write_info("");
  write_info(std::string("  . CIF file : ").append(CIF_Name));

  const std::string res_name = choose_res_file();
  write_info(std::string("  . RES file : ").append(res_name));

  float temperature = s.INS_temperature;
  // A setting below -900 stands for "not given" and brings up the question; the U threshold below
  // uses the same limit.
  if (temperature < -900.f) temperature = ask_temperature();
  Tabrix_Settings::set_INS_temperature(temperature);
  write_info("");
  write_info(vx::rt::sformat("(a,f8.2)", "  . Temperature (C): ", temperature));

  float threshold = s.U_threshold;
  bool filter = threshold >= -900.f;
  if (!filter) filter = ask_threshold(threshold);
  if (filter) {
    // A negative threshold that is not below -900 still means filtering, but with the default: a
    // setting of -1 becomes 0.1.
    if (threshold < 0.f) threshold = 0.1f;
    Tabrix_Settings::set_U_threshold(threshold);
    write_info(vx::rt::sformat("(a,f5.2)", "  . U_threshold: ", threshold));
  }

  // The atoms, Z and the SFAC list of the solution, then the cell of struct.cif.
  if (!Tabrix_SHELX_Reader::read_INS_input_file(res_name, "NO_OUT")) {
    write_info("");
    write_info(std::string("  ! ").append(res_name).append(" gives no structure: no file for SHELXL is created !"));
    write_info("");
    return false;
  }
  const float res_wavelength = Tabrix_Crystal_Data::crystal_data.wavelength;
  const CIF_Cell cif = read_struct_cif();
  if (cif.cell_read) {
    // The cell and its deviations are replaced together, so that the ZERR line written below
    // belongs to the CELL line above it.
    Tabrix_Cell::set_cell(cif.cell);
    Tabrix_Cell::set_cell_esd(cif.esd, true);
    Tabrix_Cell::update_crystal_cell();
  } else {
    write_info("");
    write_info(std::string("  ! No cell in ").append(CIF_Name).append(": the cell of ").append(res_name)
                   .append(" is kept !"));
  }
  // Taken from the current cell and not from cif, so the same code serves both when the CIF's cell
  // was set and when the solution's was kept.
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const std::array<float, 6> cell = {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
  const std::array<float, 6> esd = {k.sig_a, k.sig_b, k.sig_c, k.sig_alpha, k.sig_beta, k.sig_gamma};
  // The wavelength of the experiment: the solution's CELL line, else the CIF's.
  const float wavelength = res_wavelength > 0.f ? res_wavelength : cif.wavelength;

  // The file is read a second time as plain text, since instructions that get no special treatment
  // below are copied as they stand, apart from outer blanks.
  const std::vector<std::string> res = read_lines(res_name);
  bool res_has_fvar = false;
  // Looked for in advance, because the PLAN branch must know whether an FVAR line follows further
  // down.
  for (const std::string& l : res) res_has_fvar = res_has_fvar || vx::rt::trim(vx::rt::adjustl(l)).substr(0, 4) == "FVAR";

  std::vector<std::string> out;
  bool import_mark = false, fvar_written = false;
  int skipped = 0;
  const ORVL_Atoms::Atom_List& atoms = Tabrix_SHELX_Reader::current_atom_list;
  // Writes the atoms and the closing lines of the file. It must run only once, which the break
  // after its call ensures.
  const auto write_atoms = [&] {
    int sfac = 1;
    for (int j = 1; j <= atoms.Atom_Count; ++j) {
      const ORVL_Atoms::Atom_Record& a = atoms.Atoms(j);
      const float U = a.U_Equiv;
      // The lower limit drops atoms with a zero or negative U along with the large ones. Written
      // as a negated range, the test also drops a U that is NaN. With a threshold of 0.1, U = 0.05
      // stays and U = 0.15 goes.
      if (filter && !(U >= 2.0e-5f && U <= threshold)) {
        ++skipped;
        continue;
      }
      Tabrix_SHELX_Reader::get_SFAC_index(a.Chemical_Symbol.view(), sfac);
      // Adding 10 is the SHELXL way of holding a parameter fixed: an occupancy of 1 is written as
      // 11.00000.
      out.push_back(vx::rt::sformat("(A4,1X,I4,5F10.5)", vx::rt::fit(vx::rt::trim(a.Label.view()), 4), sfac,
                                    a.Position(1), a.Position(2), a.Position(3), a.Occupancy + 10.f, U));
    }
    out.emplace_back(" ");
    out.emplace_back("HKLF    4");
    out.emplace_back("END");
  };
  for (const std::string& raw : res) {
    const std::string line = vx::rt::trim(vx::rt::adjustl(raw));
    // The instructions are recognised by their first four characters in capitals; a line in small
    // letters is copied like any other.
    const std::string key = line.substr(0, std::min<std::size_t>(4, line.size()));
    if (line.empty()) {
      out.emplace_back();
    } else if (key == "TITL") {
      out.push_back(line);
      // A solution with this title keeps its own CELL and ZERR lines. The mark is set here, so
      // TITL has to come before them in the file.
      import_mark = vx::rt::trim(vx::rt::adjustl(line.substr(4))).substr(0, 12) == "import_a.res";
    } else if (key == "CELL") {
      if (import_mark) {
        out.push_back(line);
      } else {
        // CELL takes the wavelength first and then the six parameters; ZERR below has the same
        // layout with Z in front of the deviations.
        std::string c = vx::rt::sformat("(a,f11.5)", "CELL", wavelength);
        for (float v : cell) c.append(vx::rt::sformat("(f10.4)", v));
        out.push_back(c);
      }
    } else if (key == "ZERR") {
      if (import_mark) {
        out.push_back(line);
      } else {
        std::string z = vx::rt::sformat("(A6,I8)", "ZERR  ", Tabrix_SHELX_Reader::zerr_z);
        for (float v : esd) z.append(vx::rt::sformat("(f10.4)", v));
        out.push_back(z);
      }
    } else if (key == "OMIT") {
    } else if (key == "LIST") {
      // OMIT, handled by the empty branch above, is left out of the new file, while LIST and L.S.
      // get these fixed values whatever the solution had.
      out.emplace_back("LIST 4");
    } else if (key == "L.S.") {
      out.emplace_back("L.S. 4");
    } else if (key == "PLAN") {
      out.insert(out.end(), PLAN_Block.begin(), PLAN_Block.end());
      if (f.solve_to_ins_anis) out.emplace_back("ANIS        !");
      out.emplace_back("REM  TEMP      : temperature in celcius");
      out.push_back(vx::rt::sformat("(a,f8.0,a)", "TEMP  ", temperature, "    ! temperature in celcius"));
      // SHELXL takes one FVAR line: the solution's own, or this one when it has none.
      if (!res_has_fvar) {
        out.emplace_back("FVAR 1.0");
        // Remembered so that a MOLE line further down does not add a second FVAR.
        fvar_written = true;
      }
    } else if (key == "FVAR" || key == "MOLE") {
      // Reached without an FVAR when the file has neither its own nor a PLAN line before MOLE; the
      // atoms need one ahead of them.
      if (key == "MOLE" && !res_has_fvar && !fvar_written) out.emplace_back("FVAR 1.0");
      out.push_back(line);
      // The atom list comes from the reader, filtered and renumbered by element. The loop ends
      // here, so the solution's own atom lines are not copied as well.
      write_atoms();
      break;
    } else if (key == "END" || line.substr(0, 4) == "END ") {
      out.push_back(line);
      break;
    } else {
      out.push_back(line);
    }
  }
  // The first and only write of the job file; a failure here reports no success and no count of
  // atoms.
  if (!Tabrix_Screen::write_result_file(ins_name, out)) return false;
  write_info(skipped == 0 ? std::string("  >> No skipped atoms due to large Uiso.")
                          : std::string("   ").append(vx::rt::sformat("(i3)", skipped))
                                .append(" atoms have been skipped (too large Uiso)."));
  write_info("");
  write_info("");
  write_info(std::string("   >>> ").append(ins_name).append(" file for SHELXL has been created."));
  write_info("");
  return true;
}

}  // namespace Tabrix_SHELXL_Job
