// The CIF converter: command line, structure-file list, the copy of each structure into the run data, the writer.
#include "Cif_Converter.hpp"

#include <algorithm>
#include <string>

#include "Finish_Prompt.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

// The converter is the input of this run: it fills the records the control-file reader fills in the engine.
namespace RD = Vardex_Run_Data::Input_Writes;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace CM = ORVL_Cell_Metrics;

namespace Cif_Converter {

namespace {

void screen(std::string_view line) { vx::rt::write(6, "(a)", line); }

using vx::rt::trim;

[[noreturn]] void usage_stop() {
  screen(" => The program should be invoked with the name of a CIF file or a buffer file!");
  Finish_Prompt::press_enter_to_finish(1);
}

// Step 6 of a phase slot: what every phase holds before (or without) its structure.
void preset_phase(int ph) {
  RD::Phase(ph).Jbt = 0;
  RD::Phase(ph).Nat = 0;
  for (int n = 1; n <= D::NPATT; ++n) RD::Phase_Pattern(ph, n).Irf = 0;
  RD::Phase_Pattern(ph, 1).Npr = 7;
  RD::Phase_Pattern(ph, 1).Contributes = 1;
  // No preferred-orientation direction reads as the c* axis: given so, the phase line reads back as written.
  RD::Phase_Pattern(ph, 1).Pref(3, 1) = 1.0f;
}

void preset_run(int nph, int res) {
  RD::Run.NPATT = 1;
  RD::Run.Refine_Pattern(1) = 1;
  RD::Run.Single_Pattern_Form = RD::L_True;
  RD::Run.Nph = nph;
  RD::Run.Dum = 0;
  RD::Run.Opt = RD::L_False;
  RD::Run.Aut = RD::L_True;
  RD::Run.Pcr = 1;
  RD::Run.NLI = 0;
  RD::Run.Rpa = 0;
  RD::Run.Sym = 0;
  RD::Run.Sho = 0;
  for (int n = 1; n <= D::NPATT; ++n) {
    RD::Pattern_Record& p = RD::Pattern(n);
    p.Job = 0;
    p.Npr = 7;
    p.Nba = 5;  // -5: Chebychev coefficients
    p.Nba_Sign = -1;
    p.Nex = 2;
    p.Nsc = 0;
    p.Nor = 1;
    p.Iwg = 0;
    p.Res = res;
    p.Ls1 = p.Ls3 = 0;
    // The engine's reader turns Ls2 0 of the pattern it plots into 4, and its rewrite of the file keeps the 4:
    // written so, the file reads back as it stands and the engine's first rewrite changes nothing of it.
    p.Ls2 = n == 1 ? 4 : 0;
    p.Prf = 3;
    p.Ins = 10;
    p.Hkl = 0;
    p.Fou = 0;
    p.Ana = 0;
  }
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Wdt = 15.0f;
  p.Cthm = 0.0f;
  p.muR(1) = 0.0f;
  p.muR2(1) = 0.0f;
  p.AsyLim = 180.0f;
  p.Rpolarz = 0.0f;
  p.Thmin = 4.0f;
  p.Step = 0.02f;
  p.Thmax = 120.0f;
  // With Ls2 4 the file carries the plot line: the whole range of the pattern, as the reader presets it.
  p.Plot_Min = p.Thmin;
  p.Plot_Max = p.Thmax;
  RD::Run.Pattern_To_Plot = 1;
  p.Glb(RD::glb::Back(1)) = 100.0f;
  for (int ph = 1; ph <= D::NPHT; ++ph) preset_phase(ph);
}

// The six displacement values of an anisotropic atom as betas, whatever form the reader left them in.
CM::Tensor6 betas_of(const ORVL_Atoms::Atom_Record& a, const CM::Cell_Type& cell) {
  const std::string kind = trim(a.Displacement_Kind.view());
  if (kind == "beta") return a.Displacement_Tensor;
  if (kind == "u_ij") return CM::Convert_U_To_Beta(a.Displacement_Tensor, cell);
  return CM::Convert_B_To_Beta(a.Displacement_Tensor, cell);
}

// Copies one structure into phase slot ph, its atoms from row offset + 1.
void copy_phase(int ph, std::string_view name, int offset, const CM::Cell_Type& cell,
                const ORVL_Crystallographic_Symmetry::Space_Group& group, const ORVL_Atoms::Atom_List& atoms) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
  phase.Name = name;
  phase.Nat = atoms.Atom_Count;
  for (int i = 1; i <= atoms.Atom_Count; ++i) {
    const ORVL_Atoms::Atom_Record& a = atoms.Atoms(i);
    RD::Control_Atom_Record& r = RD::Atoms(offset + i);
    r.Atom = a.Label.view();
    r.Typ = a.Chemical_Symbol.view();
    r.Val(RD::atom::X) = a.Position(1);
    r.Val(RD::atom::Y) = a.Position(2);
    r.Val(RD::atom::Z) = a.Position(3);
    r.Val(RD::atom::Occ) = a.Occupancy;
    if (trim(a.Thermal_Kind.view()) == "aniso") {
      r.N_t = 2;
      r.Val(RD::atom::Biso) = 0.0f;
      const CM::Tensor6 beta = betas_of(a, cell);
      for (int k = 1; k <= 6; ++k) r.Val(RD::atom::Beta_First - 1 + k) = beta(k);
    } else {
      r.N_t = 0;
      r.Val(RD::atom::Biso) = a.B_Iso < 0.005f ? 1.0f : a.B_Iso;
    }
  }
  // The structure file's cell is the phase's as the file gives it, with the derived values it was read with.
  RD::Cell_Setting setting;
  setting.Constants = vx::rt::FVec<float, 6>{cell.Lengths(1), cell.Lengths(2), cell.Lengths(3),
                                             cell.Angles(1), cell.Angles(2), cell.Angles(3)};
  setting.Phase_Cell = true;
  setting.Given_Phase_Cell = &cell;
  RD::Set_Cell(ph, 1, setting);
  for (int k = 1; k <= 6; ++k) pp.Val(RD::slot::Cell(k)) = pp.Cell(k);
  phase.SpaceGroup_Symbol = group.HM_Symbol.view();
}

// A reader's message as the one line of its failure: the reader's own " => " lead goes, the line has one already.
std::string reader_message(std::string message) {
  const std::string lead = "=> ";
  const std::size_t at = message.find_first_not_of(' ');
  if (at != std::string::npos && message.compare(at, lead.size(), lead) == 0) message.erase(0, at + lead.size());
  message = trim(message);
  if (message.find("no control file written") == std::string::npos) message.append(": no control file written");
  return message;
}

// Whether the group's symbol, which is all of the group a control file keeps, gives the group's operators back as a
// setting of the tables: the engine generates no reflections of a symbol that is not one.
bool symbol_carries_group(const ORVL_Crystallographic_Symmetry::Space_Group& group) {
  namespace CS = ORVL_Crystallographic_Symmetry;
  if (group.HM_Symbol.blank()) return false;
  CS::Space_Group again;
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(group.HM_Symbol.trimmed(), again);
  const bool same = !CS::Symmetry_Error && again.Number != 0 && CS::Space_Groups_Equal(group, again);
  CS::Reset_Symmetry_Error();
  return same;
}

// Whether a structure file can be opened for reading: the structure-file reader words a missing file as an empty one.
bool can_be_read(const std::string& name) {
  const int unit = vx::rt::free_unit();
  if (!vx::rt::open(unit, name, {.status = "old", .action = "read"}).ok()) return false;
  vx::rt::close(unit);
  return true;
}

}  // namespace

std::vector<std::string> Read_Structure_List(std::string_view list_file, bool& ok) {
  std::vector<std::string> names;
  const int unit = vx::rt::free_unit();
  ok = vx::rt::open(unit, list_file, {.status = "old", .action = "read"}).ok();
  if (!ok) return names;
  std::string line;
  while (static_cast<int>(names.size()) < Max_Phases && vx::rt::read_line(unit, line).ok())
    names.push_back(line.substr(0, std::min<std::size_t>(line.size(), Name_Length)));
  vx::rt::close(unit);
  return names;
}

std::string Structure_Kind(std::string_view name, std::string& message) {
  message.clear();
  const std::string n = trim(name);
  const std::size_t dot = n.rfind('.');
  if (dot == std::string::npos) {
    message = "Impossible to detect the type of atoms data";
    return {};
  }
  std::string ext = n.substr(dot + 1, 3);
  const std::string lower = vx::rt::lower(ext);
  if (lower == "qvl" || lower == "cif" || lower == "pcr") return lower;
  if (lower == "ins" || lower == "res") return "shx";
  message = "Unknown kind of atoms data: " + ext;
  return {};
}

int Cifconv_Main() {
  const int nargs = vx::rt::command_argument_count();
  if (nargs < 1) usage_stop();

  std::string input = vx::rt::get_command_argument(1).substr(0, Name_Length);
  std::vector<std::string> files;
  std::string stem;
  if (const std::size_t at = input.find(".buf"); at != std::string::npos) {
    stem = input.substr(0, at);
    bool ok = false;
    files = Read_Structure_List(input, ok);
    if (!ok) {
      screen(" => ERROR: The list of structure files " + trim(input) + " cannot be opened");
      Finish_Prompt::press_enter_to_finish(1);
    }
    for (std::size_t i = 0; i < files.size(); ++i)
      vx::rt::write(6, "(a,i3,a)", " => Phase #", static_cast<int>(i + 1), "  file: " + trim(files[i]));
    vx::rt::write(6, "(a,i3)", " => TOTAL number of phases: ", static_cast<int>(files.size()));
  } else if (const std::size_t at2 = input.find(".cif"); at2 != std::string::npos) {
    files.push_back(input);
    input = input.substr(0, at2);
    stem = input;
  } else {
    usage_stop();
  }

  int res = 0;
  std::string resolution_file;
  if (nargs >= 2) {
    const std::string number = vx::rt::get_command_argument(2);
    if (nargs >= 3) resolution_file = vx::rt::get_command_argument(3).substr(0, 512);
    if (!vx::rt::read_list_from(number, res).ok()) {
      screen(" => Bad number for the IRF file !");
      Finish_Prompt::press_enter_to_finish(1);
    }
  }
  RD::Set_Control_Defaults();
  FE::Init_Engine_Error();
  const int nph = static_cast<int>(files.size());
  RD::Run.Title = std::string("COMM  Phases extracted from file: ").append(trim(input)).substr(0, 150);
  FE::Set_Job_Code(stem);
  FE::Set_Data_File(1, stem, ".dat");
  FE::Set_Resolution_File_Name(1, resolution_file);
  preset_run(nph, res);

  int offset = 0;
  bool over_capacity = false;
  bool failed = false;
  for (int i = 1; i <= nph; ++i) {
    const std::string& name = files[static_cast<std::size_t>(i - 1)];
    std::string message;
    const std::string kind = Structure_Kind(name, message);
    if (!kind.empty() && !can_be_read(trim(name))) {
      // A name the user mistyped: no control file is made with an empty phase in its place.
      message = "The file " + trim(name) + " cannot be opened: no control file written";
    } else if (!kind.empty()) {
      CM::Cell_Type cell;
      ORVL_Crystallographic_Symmetry::Space_Group group;
      ORVL_Atoms::Atom_List atoms;
      ORVL_Structure_Files::Init_Format_Error();
      ORVL_Structure_Files::Read_Structure_File(trim(name), cell, group, atoms, kind);
      if (ORVL_Structure_Files::Format_Error) {
        message = reader_message(ORVL_Structure_Files::Format_Error_Message.trimmed());
      } else if (!symbol_carries_group(group)) {
        message = "The group of " + trim(name) + " has no symbol that a control file carries: no control file written";
      } else if (offset + atoms.Atom_Count > D::NATS) {
        // Counted on, never copied: the atom slots of all phases together hold NATS atoms.
        over_capacity = true;
        offset += atoms.Atom_Count;
      } else if (!over_capacity) {
        copy_phase(i, trim(name), offset, cell, group, atoms);
        offset += atoms.Atom_Count;
      } else {
        offset += atoms.Atom_Count;
      }
      // A file of several blocks is read from the first that holds a structure: the user is told which.
      if (message.empty() && kind == "cif" && ORVL_Structure_Files::CIF_Block_Read.Count > 1)
        screen(" => Phase read from data block " + ORVL_Structure_Files::CIF_Block_Read.Name + " of " + trim(name) +
               " (of its " + std::to_string(ORVL_Structure_Files::CIF_Block_Read.Count) +
               " blocks, the first with a cell and atom sites)");
      ORVL_Atoms::Release_Atom_List(atoms);
    }
    if (!message.empty()) {
      screen(" => ERROR: " + message);
      failed = true;
    }
  }
  if (over_capacity) {
    vx::rt::write(6, "(a,i6,a,i6,a)", " => ERROR: The phases hold", offset, " atoms, more than the", D::NATS,
                  " atoms a control file takes: no control file written");
    return 1;
  }
  // A phase that did not read would make a control file that the engine refuses: none is written.
  if (failed) return 1;

  for (int ph = 1; ph <= D::NPHT; ++ph) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
    pp.Val(RD::slot::Scale) = 0.001f;
    pp.Val(RD::slot::Pref1) = 1.0f;
    const bool defaults = res == 0;
    pp.Val(RD::slot::U) = defaults ? 0.004133f : 0.0f;
    pp.Val(RD::slot::V) = defaults ? -0.007618f : 0.0f;
    pp.Val(RD::slot::W) = defaults ? 0.006255f : 0.0f;
    pp.Val(RD::slot::X) = defaults ? 0.018961f : 0.0f;
  }
  Vardex_Refinement_Cycles::Set_Current_Chi2(99999.0f);

  if (!Vardex_Control_Writer::Write_Control_File()) {
    screen(" => ERROR: " + trim(FE::Error_Message.view()));
    return 1;
  }
  return 0;
}

}  // namespace Cif_Converter
