// The simulator's job as the main dialog holds it, and the saves that ask for a file name.
#include "Diffsim_Job_Dialog.hpp"

#include <cmath>
#include <string_view>

#include "core/Diffsim_Calculation.hpp"
#include "core/Diffsim_Job.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Diffsim_Job_Dialog {

namespace {

namespace AT = ORVL_Atoms;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace DC = Diffsim_Calculation;
namespace DJ = Diffsim_Job;
namespace K = vx::kit;

using vx::rt::trim;

// NaN and infinity both fail here. The range tests need this beside them, because an infinity
// passes a test like x > 0 and NaN slips through one written as x < 0.
bool usable(float x) { return std::isfinite(x); }

// The kit's input-error code of the reads since it was last asked.
bool input_error() { return K::WInfoError() == K::ErrBadValue; }

}  // namespace

bool save_pattern_job(DC::Simulation& sim) {
  std::string file;
  // The job name decides the file, not the name the job was read from: a job opened from abc.cif
  // has the job name abc and is saved as abc.qvl.
  if (!sim.names.job_name.trimmed().empty()) {
    file = sim.names.job_name.trimmed() + ".qvl";
  } else {
    // The dialog writes its answer into this blank field of fixed width, and trim takes the
    // padding off again.
    std::string chosen(255, ' ');
    K::WSelectFile("Powder Pattern Calculation File|*.qvl;*.cif|", K::SaveDialog | K::DirChange,
                   vx::rt::TextRef(chosen), "Powder Pattern Calculation");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return false;
    file = DJ::file_name_part(trim(chosen));
  }
  if (!DJ::write_job_lines(sim, file, DJ::job_file_lines(sim))) return false;
  // Recorded only after the write has succeeded, so a cancelled dialog or a failed write leaves
  // the former job file name in the session.
  sim.names.job_file = file;
  return true;
}

void write_job_template(DC::Simulation& sim) {
  std::string chosen = vx::rt::fit("SrTiO3_Template.qvl", 255);
  K::WSelectFile("QVL file|*.qvl;*.cif|", K::SaveDialog | K::DirChange, vx::rt::TextRef(chosen),
                 "Saving Template for Powder Pattern Calculation");
  if (K::WInfoDialog(K::ExitButtonCommon) == 1) {
    // The names are changed before the write is tried, so a copy is kept to put them back when it
    // fails.
    const DC::Simulator_Names before = sim.names;
    const std::string file = DJ::file_name_part(trim(chosen));
    sim.names.job_file = file;
    // The name up to its first dot: SrTiO3_Template.qvl gives the job name SrTiO3_Template and the
    // data file SrTiO3_Template_dfsm.dat. A name without a dot is taken whole.
    sim.names.job_name = file.substr(0, file.find('.'));
    sim.names.output_data_file = sim.names.job_name.trimmed() + "_dfsm.dat";
    if (!DJ::write_job_lines(sim, file, DJ::job_template_lines(sim))) {
      sim.names = before;
      return;
    }
  } else if (sim.names.job_file.trimmed().empty()) {
    return;  // nothing chosen and nothing to read again: the window stays as it was
  }
  // Reached after a successful write, and also after a cancel while a job file is named; in that
  // case the named file is read again into the session.
  DJ::read_pattern_job(sim);
}

// Values go straight into the session as they are read. State 1 is set on a refusal but state 0 is
// never set on success, so the caller must come in with state 0 and test it afterwards.
void read_job_from_dialog(DC::Simulation& sim) {
  DC::Pattern_Job& j = sim.job;
  DC::Supercell_Settings& s = sim.supercell;
  K::WDialogSelect(Main_Dialog);
  K::WInfoError();
  auto refuse = [&sim](std::string_view message) {
    sim.error_message = trim(message);
    sim.program_state = 1;
  };

  // 1: title and group
  K::WDialogGetString(Field_Title, j.title);
  vx::rt::Text<40> symbol;
  K::WDialogGetString(Field_Group, symbol);
  // A symbol the tables do not know would leave the calculation a group the user never gave: it is refused.
  CS::Reset_Symmetry_Error();
  // Symmetry_Error is shared by the symmetry module, so it is reset just before this call and
  // tested just after it. The group is written directly into the session.
  CS::Set_SpaceGroup(symbol.trimmed(), sim.job_group);
  if (CS::Symmetry_Error) return refuse("Problem reading the space group symbol!");
  // Asking for the code also clears it. A code left by the text reads would otherwise be blamed on
  // the cell.
  K::WInfoError();

  // 2: cell
  vx::rt::V3<float> len{}, ang{};
  for (int c = 1; c <= 3; ++c) K::WGridGetCellReal(Field_Cell, c, 1, len(c));
  for (int c = 1; c <= 3; ++c) K::WGridGetCellReal(Field_Cell, c + 3, 1, ang(c));
  bool bad = input_error();
  // The tests are written as !(x > 0) so that NaN, which fails every comparison, is refused too.
  // An angle of 179.9 passes, one of 0 or 180 does not.
  for (int c = 1; c <= 3; ++c) bad = bad || !(len(c) > 0.0f) || !(ang(c) > 0.0f && ang(c) < 180.0f);
  if (bad) return refuse("Problems reading cell parameters!");
  CM::Set_Cell_Metrics(len, ang, sim.job_cell);

  // 3, 4: the supercell
  int on = 0;
  K::WDialogGetCheckBox(Field_Supercell_On, on);
  s.active = on != 0;
  // With the supercell off its fields are not read, and the box side and N1 to N3 in the session
  // keep their earlier values.
  if (s.active) {
    K::WDialogGetReal(Field_Box_Side, s.D);
    if (input_error() || !usable(s.D) || s.D < 0.0f) return refuse("Problem reading Random distortion parameter!");
    K::WGridGetCellInteger(Field_Supercell, 1, 1, s.N1);
    K::WGridGetCellInteger(Field_Supercell, 2, 1, s.N2);
    K::WGridGetCellInteger(Field_Supercell, 3, 1, s.N3);
    bad = input_error();
    for (int n : {s.N1, s.N2, s.N3}) bad = bad || n < 1 || n > 99;
    if (bad) return refuse("Problem reading the SuperCell dimensions!");
  }

  // 5, 6: the atoms
  int na = 0;
  K::WDialogGetInteger(Field_Atom_Count, na);
  if (input_error() || na <= 0) return refuse("No atoms was defined!");
  int error = 0;
  // The list is sized before a row is read. A refusal at row 3 of 5 therefore leaves rows 4 and 5
  // unread in the new list.
  AT::Allocate_Atom_List(na, sim.job_atoms, error);
  if (error != 0) return refuse("Problem reading atoms parameters!");
  for (int r = 1; r <= na; ++r) {
    AT::Atom_Record& a = sim.job_atoms.Atoms(r);
    K::WGridGetCellString(Field_Atoms, 1, r, a.Label);
    K::WGridGetCellString(Field_Atoms, 2, r, a.Chemical_Symbol);
    // The grid has no column for the scattering symbol, so it follows the chemical one.
    a.Scattering_Symbol = a.Chemical_Symbol.view();
    for (int c = 1; c <= 3; ++c) K::WGridGetCellReal(Field_Atoms, c + 2, r, a.Position(c));
    K::WGridGetCellReal(Field_Atoms, 6, r, a.B_Iso);
    K::WGridGetCellReal(Field_Atoms, 7, r, a.Occupancy);
    if (input_error()) return refuse("Problem reading atoms parameters!");
  }

  // 7, 8: wavelength and radiation
  K::WDialogGetReal(Field_Lambda, j.lambda);
  if (input_error() || !usable(j.lambda) || !(j.lambda > 0.0f)) return refuse("Problem reading wavelength value!");
  // The position within the radio group: 1 is X-rays and stores radiation 0, 2 is neutrons and
  // stores 1. It starts at X-rays.
  int position = 1;
  K::WDialogGetRadioButton(Field_Xrays, position);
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
  // Derived from the job, so it stays after the reads of wavelength and range.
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
  // Later files named without a folder, the saved job among them, land in this directory. An empty
  // field leaves the current one in force.
  if (!dir.trimmed().empty()) K::IOsDirChange(dir.trimmed());
  vx::rt::Text<80> out;
  K::WDialogGetString(Field_Output_File, out);
  std::string data = out.trimmed();
  // With the job name abc an empty field gives abc_dfsm.dat; a typed run becomes run.dat, and
  // run.dat stays as it is.
  if (data.empty()) data = sim.names.job_name.trimmed() + "_dfsm";
  if (data.find(".dat") == std::string::npos) data += ".dat";
  sim.names.output_data_file = data;

  // 16, 17: the switches
  if (s.active) {
    K::WDialogGetCheckBox(Field_Save_Atoms, on);
    s.save_atoms = on != 0;
  }
  K::WDialogGetCheckBox(Field_Save_Reflections, on);
  sim.save_reflection_list = on != 0;
  K::WInfoError();
}

}  // namespace Diffsim_Job_Dialog
