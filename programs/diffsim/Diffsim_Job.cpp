/*
 * Moves a powder pattern job between a job file, the main dialog and the shared records of
 * Diffsim_Calculation. Reading a file chooses the format by extension, lets the structure reader
 * fill the cell, group and atoms, and for a QVL job goes through the same lines again for the
 * simulator's own keywords. Saving and the template turn the records back into lines that this
 * second pass understands. The dialog path checks each group of fields and writes it into the same
 * records. Failures are shown in a box and leave program_state at 1, and only reading a job file
 * sets it back to 0.
 */
#include "Diffsim_Job.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "Diffsim_Calculation.hpp"
#include "Staged_Output.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Diffsim_Job {

namespace {

namespace AT = ORVL_Atoms;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace DC = Diffsim_Calculation;
namespace K = vx::kit;
namespace SFL = ORVL_Structure_Files;

using vx::rt::trim;

void fail(std::string_view message) {
  ORVL_GUI_Messages::Show_Error_Message(trim(message));
  DC::program_state = 1;
}

// The error_code form returns false for a name that cannot be examined, where the other form would
// throw.
bool is_regular_file(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

std::string left_adjusted(std::string_view s) {
  const size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

// Columns from (1-based) to 80 of a line, blank when the line is shorter.
std::string columns(const std::string& line, size_t from, size_t to = 80) {
  // Besides short lines this guards the count below: callers pass the line's own size as to, and a
  // size under from - 1 would wrap the unsigned subtraction.
  if (line.size() < from) return {};
  return line.substr(from - 1, to + 1 - from);
}

std::string file_name_part(const std::string& path) {
  const size_t p = path.find_last_of(K::IOsSeparator());
  return p == std::string::npos ? path : path.substr(p + 1);
}

// A saved job reopens with the values it was saved with: each number keeps as many decimals as it needs.
std::string reals(std::initializer_list<float> values, int width, int decimals) {
  std::string out;
  for (float x : values) out += DC::spaced_real(x, width, decimals, true);
  return out;
}

// which runs from 5 to 9, and the default case is the size line. job_file_lines and
// job_template_lines share this, so the template carries the current job's instrument values.
std::string instrument_line(int which) {
  const DC::Pattern_Job& j = DC::job;
  switch (which) {
    case 5: return "Lambda " + reals({j.lambda}, 12, 5);
    case 6: {
      // The keyword is read from the first 7 columns: a long first value must not reach into them.
      const std::string v = reals({j.U, j.V, j.W, j.X}, 15, 5);
      // "UVWX " fills five columns, so two blanks must follow it to clear columns 6 and 7. A v
      // that starts with a digit gets two blanks, one with a single leading blank gets one more,
      // and a v with two or more gets none.
      return "UVWX " + std::string(v.find_first_not_of(' ') < 2 ? 2 - v.find_first_not_of(' ') : 0, ' ') + v;
    }
    case 7: return "Pattern " + reals({j.Thmin, j.step, j.Thmax}, 12, 2);
    case 8: return "Backgd " + reals({j.bkg}, 12, 3);
    default: return "Size_LG " + reals({j.Ls, j.Gs}, 10, 2);
  }
}

bool usable(float x) { return std::isfinite(x); }

// The simulator's own keywords of a .qvl job, up to its first atom line.
void scan_keywords(const SFL::File_Lines& lines) {
  DC::Pattern_Job& j = DC::job;
  for (int i = 1; i <= lines.Count; ++i) {
    const std::string as_read = left_adjusted(lines.Lines(i));
    // Keywords and flags are compared in upper case, while the title and the output file name are
    // cut from as_read to keep their letter case.
    const std::string line = ORVL_Text_Tools::Upper_Case_Copy(as_read);
    // The key is whatever stands in the first 7 columns, so a shorter keyword needs blanks up to
    // column 7. "Title  Quartz" gives TITLE, but "Title Quartz" gives "TITLE Q" and matches
    // nothing.
    const std::string key = trim(vx::rt::fit(line, 7));
    if (key.rfind("ATOM", 0) == 0) break;
    if (key == "TITLE") {
      j.title = left_adjusted(columns(as_read, 6, as_read.size()));
    } else if (key == "JOBTYPE") {
      const std::string v = left_adjusted(columns(as_read, 8, as_read.size()));
      // Only the first letter counts: N or n means neutrons (1), and anything else, a blank value
      // included, means X-rays (0).
      j.radiation = (!v.empty() && (v[0] == 'N' || v[0] == 'n')) ? 1 : 0;
    } else if (key == "POWFILE") {
      const std::string v = trim(left_adjusted(columns(as_read, 8, as_read.size())));
      DC::names.output_data_file = v.empty() ? DC::names.job_name.trimmed() + "_dfsm.dat" : v;
    } else if (key == "REFLIST") {
      DC::save_reflection_list = true;
    } else if (key == "SUPCEL") {
      int n1 = 0, n2 = 0, n3 = 0;
      vx::rt::Text<1> yes;
      const bool ok = vx::rt::read_list_from(columns(line, 7), n1, n2, n3, yes).ok();
      // A supercell the calculation cannot build changes nothing, as one that does not read.
      if (ok && n1 >= 1 && n1 <= 99 && n2 >= 1 && n2 <= 99 && n3 >= 1 && n3 <= 99) {
        DC::supercell.N1 = n1;
        DC::supercell.N2 = n2;
        DC::supercell.N3 = n3;
        DC::supercell.active = true;
        // line is the upper-cased copy, so a y in the file counts as well.
        DC::supercell.save_atoms = yes(1) == 'Y';
      }
    } else if (key == "UVWX") {
      float u = 0, v = 0, w = 0, x = 0;
      // The four values are read into locals and go into the job together. If one of them is
      // unreadable or not finite, all four take the defaults, so no mixed set arises.
      const bool ok = vx::rt::read_list_from(columns(line, 7), u, v, w, x).ok() && usable(u) && usable(v) &&
                      usable(w) && usable(x);
      if (ok) { j.U = u; j.V = v; j.W = w; j.X = x; }
      else { j.U = 0.02f; j.V = -0.02f; j.W = 0.12f; j.X = 0.0015f; }
    } else if (key == "RANDOMB") {
      float d = 0;
      // Zero is a valid distortion here, whereas the wavelength below must be greater than zero.
      const bool ok = vx::rt::read_list_from(columns(line, 8), d).ok() && usable(d) && d >= 0.0f;
      DC::supercell.D = ok ? d : 0.5f;
    } else if (key == "LAMBDA") {
      float l = 0;
      const bool ok = vx::rt::read_list_from(columns(line, 7), l).ok() && usable(l) && l > 0.0f;
      j.lambda = ok ? l : 1.56f;
    } else if (key == "BACKGD") {
      float b = 0;
      const bool ok = vx::rt::read_list_from(columns(line, 7), b).ok() && usable(b);
      j.bkg = ok ? b : 20.0f;
    } else if (key == "PATTERN") {
      float t1 = 0, st = 0, t2 = 0;
      // The step must be positive and the end must lie above the start. A line with 10, 0.05, 10
      // fails the last test and the range becomes 1.0, 0.05, 140.0.
      const bool ok = vx::rt::read_list_from(columns(line, 8), t1, st, t2).ok() && usable(t1) && usable(t2) &&
                      usable(st) && st > 0.0f && t2 > t1;
      if (ok) { j.Thmin = t1; j.step = st; j.Thmax = t2; }
      else { j.Thmin = 1.0f; j.step = 0.05f; j.Thmax = 140.0f; }
    } else if (key == "SIZE_LG") {
      float ls = 0, gs = 0;
      // Both sizes stand or fall together: 0 and 500 gives 4900 for each.
      const bool ok = vx::rt::read_list_from(columns(line, 8), ls, gs).ok() && usable(ls) && usable(gs) &&
                      ls > 0.0f && gs > 0.0f;
      j.Ls = ok ? ls : 4900.0f;
      j.Gs = ok ? gs : 4900.0f;
    }
  }
}

// A failure has already been reported when this returns false, so callers only have to decide what
// happens to the job's names.
bool write_job_lines(const std::string& name, const std::vector<std::string>& lines) {
  if (!Staged_Output::Write_Lines(name, lines).ok()) {
    fail("Error writing the file " + name);
    return false;
  }
  return true;
}

// The kit's input-error code of the reads since it was last asked.
bool input_error() { return K::WInfoError() == K::ErrBadValue; }

}  // namespace

void read_pattern_job() {
  DC::program_state = 0;
  std::string name = DC::names.job_file.trimmed();
  if (name.empty()) {
    DC::program_state = -1;
    return;
  }
  std::string kind;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    // At most three characters after the last dot are compared, in lower case, so "run.QVL" is a
    // QVL job. A name with any other extension is refused without looking for files; one without a
    // dot tries .cif first and then .qvl, so the CIF wins when both exist.
    const std::string ext = vx::rt::lower(name.substr(dot + 1, 3));
    if (ext == "cif") kind = "CIF";
    else if (ext == "qvl") kind = "QVL";
  } else if (is_regular_file(name + ".cif")) {
    name += ".cif";
    kind = "CIF";
  } else if (is_regular_file(name + ".qvl")) {
    name += ".qvl";
    kind = "QVL";
  }
  if (kind.empty()) return fail("Extention file unknown!");
  DC::names.job_file = name;

  // The structure goes into the job only once the whole file has read.
  CM::Cell_Type cell;
  CS::Space_Group group;
  AT::Atom_List atoms;
  SFL::File_Lines lines;
  // The raw lines are asked for only for a QVL job, because only scan_keywords uses them.
  SFL::Read_Structure_File(name, cell, group, atoms, kind, std::nullopt, nullptr, kind == "QVL" ? &lines : nullptr);
  if (SFL::Format_Error) return fail(SFL::Format_Error_Message.trimmed());
  DC::job_cell = cell;
  DC::job_group = group;
  DC::job_atoms = std::move(atoms);
  if (kind == "QVL") scan_keywords(lines);
  // Derived from the job's values, so it has to follow the keyword scan. A CIF brings no keywords
  // and uses the instrument values the job already had.
  DC::job.sinthlmax = DC::derived_sinthlmax(DC::job);
}

// The atoms come last because scan_keywords stops at the first line that starts with ATOM; a
// keyword written after them would not be read back.
std::vector<std::string> job_file_lines() {
  const DC::Pattern_Job& j = DC::job;
  std::vector<std::string> out;
  out.push_back("Title  " + j.title.trimmed());
  const CM::Cell_Type& c = DC::job_cell;
  out.push_back("Cell " + reals({c.Lengths(1), c.Lengths(2), c.Lengths(3)}, 10, 4) +
                reals({c.Angles(1), c.Angles(2), c.Angles(3)}, 10, 2));
  out.push_back("Spgr " + DC::job_group.HM_Symbol.trimmed());
  out.push_back(j.radiation == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  for (int k = 5; k <= 9; ++k) out.push_back(instrument_line(k));
  if (!DC::names.output_data_file.trimmed().empty()) out.push_back("POWfile " + DC::names.output_data_file.trimmed());
  if (DC::save_reflection_list) out.push_back("Reflist");
  if (DC::supercell.active) {
    const DC::Supercell_Settings& s = DC::supercell;
    // Each number is four columns wide. The limit of 99 leaves at least two blanks before it,
    // which keeps the values apart when the line is read back as a list.
    out.push_back("SupCel " + vx::rt::sformat("(3i4,a5)", s.N1, s.N2, s.N3, s.save_atoms ? "    Y" : "    N"));
    out.push_back("RandomB " + reals({s.D}, 12, 3));
  }
  // The count is held between 0 and the number of records present: a count of 12 with 10 records
  // writes 10 atoms, and a negative count writes none.
  const int na = std::min(std::max(DC::job_atoms.Atom_Count, 0), DC::job_atoms.Atoms.size());
  for (int i = 1; i <= na; ++i) {
    const AT::Atom_Record& a = DC::job_atoms.Atoms(i);
    out.push_back("Atom " + vx::rt::fit(a.Label.view(), 8) + vx::rt::adjustr(vx::rt::fit(a.Chemical_Symbol.view(), 4)) +
                  reals({a.Position(1), a.Position(2), a.Position(3)}, 14, 4) + reals({a.B_Iso, a.Occupancy}, 12, 4));
  }
  return out;
}

void save_pattern_job() {
  std::string file;
  if (!DC::names.job_name.trimmed().empty()) {
    file = DC::names.job_name.trimmed() + ".qvl";
  } else {
    // The dialog works on a 255-character blank-filled buffer, so the chosen name is trimmed
    // before use.
    std::string chosen(255, ' ');
    K::WSelectFile("Powder Pattern Calculation File|*.qvl;*.cif|", K::SaveDialog | K::DirChange,
                   vx::rt::TextRef(chosen), "Powder Pattern Calculation");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
    file = file_name_part(trim(chosen));
  }
  // The job file name changes only after a successful write, so a failed save leaves the job tied
  // to its former file.
  if (write_job_lines(file, job_file_lines())) DC::names.job_file = file;
}

std::vector<std::string> job_template_lines() {
  return {"Title  Powder diffraction pattern calculation for SrTiO3",
          "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
          "Spgr  P m -3 m",
          "Jobtype   neutrons",
          instrument_line(5),
          instrument_line(6),
          instrument_line(7),
          instrument_line(8),
          instrument_line(9),
          "POWfile " + DC::names.job_name.trimmed() + "_dfsm.dat",
          "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000",
          "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000",
          "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000"};
}

void write_job_template() {
  std::string chosen = vx::rt::fit("SrTiO3_Template.qvl", 255);
  K::WSelectFile("QVL file|*.qvl;*.cif|", K::SaveDialog | K::DirChange, vx::rt::TextRef(chosen),
                 "Saving Template for Powder Pattern Calculation");
  if (K::WInfoDialog(K::ExitButtonCommon) == 1) {
    // The names have to change before the lines are built, because the template's POWfile line
    // uses the job name. The copy puts all of them back if the write fails.
    const DC::Simulator_Names before = DC::names;
    const std::string file = file_name_part(trim(chosen));
    DC::names.job_file = file;
    // The job name ends at the first dot: SrTiO3_Template.qvl gives SrTiO3_Template, and the
    // output file becomes SrTiO3_Template_dfsm.dat.
    DC::names.job_name = file.substr(0, file.find('.'));
    DC::names.output_data_file = DC::names.job_name.trimmed() + "_dfsm.dat";
    if (!write_job_lines(file, job_template_lines())) {
      DC::names = before;
      return;
    }
  } else if (DC::names.job_file.trimmed().empty()) {
    return;  // nothing chosen and nothing to read again: the window stays as it was
  }
  // A cancelled dialog also gets here when a job file is already named, and that file is then read
  // again.
  read_pattern_job();
}

// program_state is not cleared here, so a 1 left by an earlier failure is still there after a good
// read.
void read_job_from_dialog() {
  DC::Pattern_Job& j = DC::job;
  DC::Supercell_Settings& s = DC::supercell;
  K::WDialogSelect(Main_Dialog);
  // Asking for the error code clears it, so that an error from before this call is not blamed on
  // the first field read here. The later bare calls do the same between groups.
  K::WInfoError();
  auto refuse = [](std::string_view message) { fail(message); };

  // 1: title and group
  K::WDialogGetString(Field_Title, j.title);
  vx::rt::Text<40> symbol;
  K::WDialogGetString(Field_Group, symbol);
  // A symbol the tables do not know would leave the calculation a group the user never gave: it is refused.
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(symbol.trimmed(), DC::job_group);
  if (CS::Symmetry_Error) return refuse("Problem reading the space group symbol!");
  K::WInfoError();

  // 2: cell
  vx::rt::V3<float> len{}, ang{};
  // Row 1 of the grid holds the lengths in columns 1 to 3 and the angles in columns 4 to 6.
  for (int c = 1; c <= 3; ++c) K::WGridGetCellReal(Field_Cell, c, 1, len(c));
  for (int c = 1; c <= 3; ++c) K::WGridGetCellReal(Field_Cell, c + 3, 1, ang(c));
  // One question covers all six reads. The answer is kept in bad because asking again would no
  // longer show the error.
  bool bad = input_error();
  // Written as negated comparisons so that a NaN, which fails every comparison, is refused too. An
  // angle of 90 passes, while 0 and 180 do not.
  for (int c = 1; c <= 3; ++c) bad = bad || !(len(c) > 0.0f) || !(ang(c) > 0.0f && ang(c) < 180.0f);
  if (bad) return refuse("Problems reading cell parameters!");
  CM::Set_Cell_Metrics(len, ang, DC::job_cell);

  // 3, 4: the supercell
  int on = 0;
  K::WDialogGetCheckBox(Field_Supercell_On, on);
  s.active = on != 0;
  if (s.active) {
    K::WDialogGetReal(Field_Box_Side, s.D);
    if (input_error() || !usable(s.D) || s.D < 0.0f) return refuse("Problem reading Random distortion parameter!");
    K::WGridGetCellInteger(Field_Supercell, 1, 1, s.N1);
    K::WGridGetCellInteger(Field_Supercell, 2, 1, s.N2);
    K::WGridGetCellInteger(Field_Supercell, 3, 1, s.N3);
    bad = input_error();
    // The same limits as for the SupCel line in scan_keywords, so a supercell accepted here is
    // also accepted from the saved file.
    for (int n : {s.N1, s.N2, s.N3}) bad = bad || n < 1 || n > 99;
    if (bad) return refuse("Problem reading the SuperCell dimensions!");
  }

  // 5, 6: the atoms
  int na = 0;
  K::WDialogGetInteger(Field_Atom_Count, na);
  if (input_error() || na <= 0) return refuse("No atoms was defined!");
  int error = 0;
  // The list is sized for the count before the rows are filled, since each row is written straight
  // into its record.
  AT::Allocate_Atom_List(na, DC::job_atoms, error);
  if (error != 0) return refuse("Problem reading atoms parameters!");
  for (int r = 1; r <= na; ++r) {
    AT::Atom_Record& a = DC::job_atoms.Atoms(r);
    K::WGridGetCellString(Field_Atoms, 1, r, a.Label);
    K::WGridGetCellString(Field_Atoms, 2, r, a.Chemical_Symbol);
    // No grid column is read for the scattering symbol, so it follows the chemical symbol.
    a.Scattering_Symbol = a.Chemical_Symbol.view();
    for (int c = 1; c <= 3; ++c) K::WGridGetCellReal(Field_Atoms, c + 2, r, a.Position(c));
    K::WGridGetCellReal(Field_Atoms, 6, r, a.B_Iso);
    K::WGridGetCellReal(Field_Atoms, 7, r, a.Occupancy);
    // Asked once per row, so reading stops at the first bad row.
    if (input_error()) return refuse("Problem reading atoms parameters!");
  }

  // 7, 8: wavelength and radiation
  K::WDialogGetReal(Field_Lambda, j.lambda);
  if (input_error() || !usable(j.lambda) || !(j.lambda > 0.0f)) return refuse("Problem reading wavelength value!");
  int position = 1;
  K::WDialogGetRadioButton(Field_Xrays, position);
  // Button 2 of the group means neutrons; position starts at 1, the X-ray choice.
  j.radiation = position == 2 ? 1 : 0;
  K::WInfoError();

  // 9, 10, 11: widths, range and the reflections' limit
  K::WGridGetCellReal(Field_Widths, 1, 1, j.U);
  K::WGridGetCellReal(Field_Widths, 2, 1, j.V);
  K::WGridGetCellReal(Field_Widths, 3, 1, j.W);
  K::WGridGetCellReal(Field_Widths, 4, 1, j.X);
  if (input_error() || !usable(j.U) || !usable(j.V) || !usable(j.W) || !usable(j.X))
    return refuse("Problem reading UVW, X parameters!");
  K::WGridGetCellReal(Field_Range, 1, 1, j.Thmin);
  K::WGridGetCellReal(Field_Range, 2, 1, j.step);
  K::WGridGetCellReal(Field_Range, 3, 1, j.Thmax);
  if (input_error() || !usable(j.Thmin) || !usable(j.Thmax) || !(j.step > 0.0f) || !(j.Thmax > j.Thmin))
    return refuse("Problem reading Thmin, Step, Thmax parameters!");
  // Computed again here because the wavelength and the range have just been replaced, and it must
  // follow both.
  j.sinthlmax = DC::derived_sinthlmax(j);

  // 12, 13: background and sizes
  K::WDialogGetReal(Field_Background, j.bkg);
  if (input_error() || !usable(j.bkg)) return refuse("Problem reading Background level!");
  K::WDialogGetReal(Field_Lorentzian, j.Ls);
  K::WDialogGetReal(Field_Gaussian, j.Gs);
  if (input_error() || !(j.Ls > 0.0f) || !(j.Gs > 0.0f) || !usable(j.Ls) || !usable(j.Gs))
    return refuse("Problem reading Lorentzian/Gaussian size parameter!");

  // 14, 15: work folder and output file
  vx::rt::Text<255> dir;
  K::WDialogGetString(Field_Work_Dir, dir);
  // A blank field keeps the current folder. Otherwise the folder changes here, and relative file
  // names used from now on refer to the new one.
  if (!dir.trimmed().empty()) K::IOsDirChange(dir.trimmed());
  vx::rt::Text<80> out;
  K::WDialogGetString(Field_Output_File, out);
  std::string data = out.trimmed();
  // An empty field with the job name "test" gives "test_dfsm" and then "test_dfsm.dat". A typed
  // "out.txt" contains no .dat and becomes "out.txt.dat".
  if (data.empty()) data = DC::names.job_name.trimmed() + "_dfsm";
  if (data.find(".dat") == std::string::npos) data += ".dat";
  DC::names.output_data_file = data;

  // 16, 17: the switches
  if (s.active) {
    // Without a supercell this box is not read, and save_atoms keeps its earlier value.
    K::WDialogGetCheckBox(Field_Save_Atoms, on);
    s.save_atoms = on != 0;
  }
  K::WDialogGetCheckBox(Field_Save_Reflections, on);
  DC::save_reflection_list = on != 0;
  K::WInfoError();
}

}  // namespace Diffsim_Job
