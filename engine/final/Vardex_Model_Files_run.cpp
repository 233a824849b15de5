// The model files of the run: phase 1's model for a pattern, and the phase-wise drawing files.
#include <algorithm>
#include <cmath>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "update/Vardex_Magnetic_Parameters.hpp"

namespace Vardex_Model_Files {

namespace {

namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data;
namespace SD = Vardex_Scattering_Data;

std::string job_code() { return vx::rt::trim(FE::Job_Code.view()); }

// The wavelength of phase 1's single-crystal set in pattern n: a simulation's from its control line, a measured set's
// from the header of its file (that of a time-of-flight cluster holds the bank's sin theta: the pattern's then).
float sxtal_wavelength(int n) {
  // The first usable source wins. With SC_Lambda 0 and a header Lambda of 1.54, the result is 1.54
  // unless iPow is -2; then, or with a header Lambda of 0, the pattern's Lambda1 is taken.
  if (RD::Run.SC_Lambda > 0.0f) return RD::Run.SC_Lambda;
  const Vardex_Sxtal_Data::Intensity_Set_Header& h = Vardex_Sxtal_Data::Set_Header(1, n);
  return h.iPow != -2 && h.Lambda > 0.0f ? h.Lambda : RD::Pattern(n).Lambda1;
}

// Warnings go out before the file is staged, so they are shown even if the commit fails. The
// result is that of the commit.
bool write_lines(const std::string& name, const File_Lines& f) {
  for (const std::string& w : f.Warnings) FE::Write_Line(w);
  Vardex_Result_Files::Staged_File out(name, false);
  for (const std::string& l : f.Lines) out.Line(l);
  return out.Commit();
}

// Packs the cell as three lengths in 1 to 3 and three angles in 4 to 6. The phase's Cell must be
// set before the call, since it is read without a test.
vx::rt::FVec<float, 6> constants_of(const RD::Phase_Record& ph) {
  vx::rt::FVec<float, 6> c{};
  for (int i = 1; i <= 3; ++i) {
    c(i) = ph.Cell->Lengths(i);
    c(i + 3) = ph.Cell->Angles(i);
  }
  return c;
}

}  // namespace

// Takes its structure from phase 1 for every pattern; n selects the wavelength, species and other
// pattern data. With n out of range or no phase, the model comes back early with only its heading
// fields filled, so the line builders can receive a model without atoms or cell.
Model_Phase Model_Of_Pattern(int n) {
  const RD::Run_Record& run = RD::Run;
  Model_Phase m;
  m.Title = run.Title.trimmed();
  m.Job = job_code();
  m.Patterns = RD::Pattern_Count();
  m.Pattern = n;
  if (n < 1 || n > D::NPATT) return m;
  m.Fou = RD::Pattern(n).Fou;
  if (RD::Phase_Count() < 1) return m;
  const RD::Phase_Record& ph = RD::Phase(1);
  const int irf = RD::Phase_Pattern(1, n).Irf;
  // A single-crystal set is measured at its own wavelength.
  m.Wavelength = std::abs(irf) == 4 || run.Cry == 4 ? sxtal_wavelength(n) : RD::Pattern(n).Lambda1;
  m.Constants = constants_of(ph);
  m.Cell = ph.Cell;
  m.Symbol = ph.SpaceGroup_Symbol.str();
  m.Group = ph.SpG.Multiplicity > 0 ? &ph.SpG : nullptr;
  // Only the value 2 is kept; any other Cen becomes 1. Nsym is raised to at least 1 in the same
  // spirit, so a count of 0 still leaves one operator.
  m.Cen = ph.Cen == 2 ? 2 : 1;
  m.Nsym = std::max(1, ph.Nsym);
  m.Jbt = ph.Jbt;
  const int ns = std::clamp(SD::Species_Count(n), 0, D::N_SPE);
  // Symbols are added in species order, so species k stands at index k - 1 of the vector.
  for (int k = 1; k <= ns; ++k) m.Species_Symbols.push_back(SD::Species_Name(k, n).str());
  const int first = RD::Atom_Offset(1);
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  for (int i = 1; i <= nat; ++i) {
    // The row counts through the atom table of all phases. The control record, species number and
    // site multiplicity must be read with this same row and not with i.
    const int row = first + i;
    const RD::Control_Atom_Record& a = RD::Atoms(row);
    Model_Atom x;
    x.Label = a.Atom.trimmed();
    for (int k = 1; k <= 3; ++k) x.X(k) = a.Val(k);
    x.Biso = a.Val(RD::atom::Biso);
    x.Occ = a.Val(RD::atom::Occ);
    x.N_t = a.N_t;
    for (int k = 0; k < 6; ++k) x.Beta(k + 1) = a.Val(RD::atom::Beta_First + k);
    // The sign is dropped because the number serves as a species index: -3 and 3 both mean the
    // third symbol.
    x.Species = std::abs(SD::Atom_Species(row, n));
    x.Site_Mult = RD::Atom_Setup(row).Mult;
    m.Atoms.push_back(x);
  }
  return m;
}

// The name holds no pattern number, so a call for another pattern of the same job replaces the
// file.
bool Write_Shelx_Ins(int n) { return write_lines(job_code() + ".ins", Shelx_Lines(Model_Of_Pattern(n))); }

bool Write_Fourier_Template(int n) {
  return write_lines(Fourier_Template_Name(job_code(), RD::Pattern_Count(), n), Fourier_Template_Lines(Model_Of_Pattern(n)));
}

bool Write_Superflip_Input(int n) { return write_lines(job_code() + ".spf", Superflip_Lines(Model_Of_Pattern(n))); }

// The name is fixed and lacks even the job code, so jobs run in one directory share this file.
bool Write_Edma_Input(int n) { return write_lines("edma.input", Edma_Lines(Model_Of_Pattern(n))); }

// Returns false for a phase out of range, whereas Write_Svz_Domains returns true there. Job "abc"
// and phase 2 give "abc2.sch".
bool Write_Sch_File(int p) {
  if (p < 1 || p > RD::Phase_Count()) return false;
  const RD::Phase_Record& ph = RD::Phase(p);
  Sch_Phase s;
  s.Name = ph.Name.trimmed();
  s.Symbol = ph.SpaceGroup_Symbol.str();
  s.Constants = constants_of(ph);
  s.Cen = ph.Cen == 2 ? 2 : 1;
  s.Nsym = std::max(1, ph.Nsym);
  s.Group = ph.SpG.Multiplicity > 0 ? &ph.SpG : nullptr;
  const int first = RD::Atom_Offset(p);
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  for (int i = 1; i <= nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(first + i);
    s.Atoms.emplace_back(a.Atom.str(), vx::rt::V3<float>{a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)});
  }
  Vardex_Result_Files::Staged_File out(job_code() + std::to_string(p) + ".sch", false);
  for (const std::string& l : Sch_Lines(s, ph.Jvi)) out.Line(l);
  return out.Commit();
}

// Collects what Svz_Lines and Svz_Domain_Lines need, without changing the run data. A phase out of
// range returns only its number. Group points into the phase record, so the result must not
// outlive it.
Svz_Phase Svz_Phase_Of(int p) {
  Svz_Phase s;
  s.Number = p;
  if (p < 1 || p > RD::Phase_Count()) return s;
  const RD::Phase_Record& ph = RD::Phase(p);
  s.Name = ph.Name.str();
  s.Symbol = ph.SpaceGroup_Symbol.str();
  s.Cell_Text = ph.Cell_Info.str();
  s.Constants = constants_of(ph);
  s.Cell = ph.Cell;
  s.Jbt = ph.Jbt;
  s.Isy = ph.Isy;
  s.Cen = ph.Cen == 2 ? 2 : 1;
  s.Nsym = std::max(1, ph.Nsym);
  s.Hel = ph.Hel;
  s.Irf = RD::Phase_Pattern(p, 1).Irf;
  s.N_Bas = ph.N_Bas;
  s.Pairs = ph.Nvk_Sign.view() == "Y";
  // The sign of Nvk doesn't affect the count: -2 and 2 both copy two vectors, up to D::N_EQ.
  for (int v = 1; v <= std::clamp(std::abs(ph.Nvk), 0, D::N_EQ); ++v) {
    const auto& k = RD::Restraints(p).Kvec(v).K;
    s.K.push_back({k(1), k(2), k(3)});
  }
  // The array may not have been allocated, so this is tested before its size is used.
  if (ph.Symmetry_Lines.allocated())
    for (int i = 1; i <= std::clamp(ph.N_Mag_Lines, 0, ph.Symmetry_Lines.size()); ++i)
      s.Symmetry_Lines.push_back(ph.Symmetry_Lines(i).str());
  s.Group = ph.SpG.Multiplicity > 0 ? &ph.SpG : nullptr;
  // Copies the whole table and not just Nsym entries; the flag of operator k stands at index k -
  // 1.
  for (int k = 1; k <= D::N_EQ; ++k) s.Time_Reversal.push_back(ph.Time_Reversal(k));
  s.Magnetic_Symbol = ph.MGp.BNS_Symbol_Text.str();
  const auto& mg = ph.MGp;
  // The smallest of the three counts ensures that each operator text has its magnetic partner.
  const int nmg = std::min({mg.Multiplicity, mg.Operator_Texts.size(), mg.Magnetic_Operator_Texts.size()});
  for (int k = 1; k <= nmg; ++k) s.Magnetic_Operators.emplace_back(mg.Operator_Texts(k).str(), mg.Magnetic_Operator_Texts(k).str());
  // Jbt 10 counts with either sign but needs Isy 2; for 6 only the negative sign counts, whatever
  // Isy is.
  s.Magnetic_Group_Flag = (std::abs(ph.Jbt) == 10 && ph.Isy == 2) || ph.Jbt == -6;
  // Adds up |MagMat| over the earlier phases with Isy -2. If phases 1 and 3 are such phases with
  // MagMat 2 and -3, phase 4 gets an offset of 5.
  for (int q = 1; q < p; ++q)
    if (RD::Phase(q).Isy == -2) s.Irep_Offset += std::abs(RD::Phase(q).MagMat);
  s.Ci = ph.Ci;
  if (ph.Jbt == -6) {
    const auto& table = Vardex_Magnetic_Parameters::Moment_List(p);
    // The moments are laid out flat, three numbers a row: component i of row r, counted from 0,
    // lands at index 3r + i - 1. Component 3 of row 2 is at index 8.
    for (size_t r = 0; r < std::min(table.size(), static_cast<size_t>(Mode_Moment_Rows)); ++r)
      for (int i = 1; i <= 3; ++i) s.Moment_Table.push_back(table[r].M(i));
  }
  const int first = RD::Atom_Offset(p);
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  for (int i = 1; i <= nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(first + i);
    Svz_Atom x;
    x.Label = a.Atom.str();
    x.Typ = a.Typ.str();
    for (int k = 1; k <= 3; ++k) x.X(k) = a.Val(k);
    x.Text = a.Comment.str();
    x.N_t = a.N_t;
    x.Mag = a.Mag;
    x.Vek = a.Vek;
    // The first three of these are the coordinates again, already copied to X above.
    for (int k = 1; k <= 15; ++k) x.P(k) = a.Val(k);
    s.Atoms.push_back(x);
  }
  return s;
}

// Gives each phase a code, indexed by phase number with element 0 unused. -2 means nothing is
// written; 0, -1 and -10 mean a file of its own; 1 or more is the phase whose file takes the
// block.
std::vector<int> Svz_Modes(bool end_of_run) {
  const int nph = std::min(RD::Phase_Count(), D::NPHT);
  std::vector<int> mode(static_cast<size_t>(nph) + 1, -2);
  for (int n = 1; n <= nph; ++n) {
    const RD::Phase_Record& ph = RD::Phase(n);
    const int jbt = std::abs(ph.Jbt);
    // These phases are left out only at the end of the run; after a cycle every phase gets a code
    // other than -2.
    if (end_of_run && (ph.Jvi == 1 || ph.Jvi == 2 || jbt == 2 || jbt == 3)) continue;
    int m = 0;
    if (jbt == 1 || jbt == 5) {
      m = -1;
      // The word is always cut to 7 characters. Phase 2 gives "magph2 ", whose blank keeps it from
      // matching "magph25", and phase 12 gives "magph12".
      const std::string word = ("magph" + std::to_string(n) + " ").substr(0, 7);
      // Only earlier phases are searched, as their codes are already settled. The first name that
      // matches ends the search even if that phase can't take the block; the code then stays -1
      // and the phase gets its own file.
      for (int k = 1; k < n; ++k) {
        if (RD::Phase(k).Name.view().find(word) == std::string_view::npos) continue;
        // Only a partner whose scene file is being written takes the block.
        if (mode[static_cast<size_t>(k)] == 0 || mode[static_cast<size_t>(k)] == -1 || mode[static_cast<size_t>(k)] == -10)
          m = k;
        break;
      }
    } else if (jbt == 10 || (end_of_run && ph.Jbt == -6)) {
      m = -10;
    }
    mode[static_cast<size_t>(n)] = m;
  }
  return mode;
}

// Works in two passes, since a file can't be written until the blocks of later phases have been
// joined to it. If phase 3 has code 1, its lines follow those of phase 1 in the first file and it
// gets none itself.
bool Write_Svz_Files(bool end_of_run) {
  const std::vector<int> mode = Svz_Modes(end_of_run);
  std::vector<std::vector<std::string>> lines(mode.size());
  for (size_t n = 1; n < mode.size(); ++n) {
    if (mode[n] == -2) continue;
    const std::vector<std::string> l = Svz_Lines(Svz_Phase_Of(static_cast<int>(n)), mode[n]);
    const size_t target = mode[n] >= 1 ? static_cast<size_t>(mode[n]) : n;
    lines[target].insert(lines[target].end(), l.begin(), l.end());
  }
  bool ok = true;
  for (size_t n = 1; n < mode.size(); ++n) {
    if (mode[n] == -2 || mode[n] >= 1) continue;
    const std::string name = job_code() + std::to_string(n) + ".svz";
    if (end_of_run) {
      Vardex_Result_Files::Staged_File out(name, false);
      for (const std::string& l : lines[n]) out.Line(l);
      // Commit stands before ok so that it still runs after an earlier file has failed. With the
      // operands swapped, one failure would leave the remaining files unwritten.
      ok = out.Commit() && ok;
      continue;
    }
    // After a cycle the file is written in place: the end of the run writes it again through a staged file, so a
    // cycle's file is never the last word, and the cycles save a temporary file and a rename each. It is opened
    // without emptying it (the close cuts it to what was written): ext4 forces a file emptied on opening and
    // written again out to the disk at its close, which cost more than the whole scene.
    const int unit = vx::rt::free_unit();
    vx::rt::OpenOptions o;
    o.status = "unknown";
    o.action = "write";
    bool done = unit >= 0 && vx::rt::open(unit, name, o).ok();
    // A failed line doesn't end the block, so the close is reached and the unit given back. The
    // close counts as well: its failure marks the file as not done.
    if (done) {
      for (const std::string& l : lines[n])
        if (!vx::rt::write_line(unit, l).ok()) done = false;
      if (!vx::rt::close(unit).ok()) done = false;
    }
    if (!done) FE::Write_Line(" => Error writing file: " + name);
    ok = done && ok;
  }
  return ok;
}

// Job "abc", phase 1 and domain 2 give "abc_ph1_dom2.svz", which can't clash with the phase file
// "abc1.svz".
std::string Svz_Domain_File_Name(std::string_view job, int p, int d) {
  return vx::rt::trim(job) + "_ph" + std::to_string(p) + "_dom" + std::to_string(d) + ".svz";
}

// Writes one scene per magnetic domain. A phase without a valid domain set, or whose set is
// flagged as twins, has nothing to write and returns true.
bool Write_Svz_Domains(int p) {
  if (p < 1 || p > RD::Phase_Count()) return true;
  const int set = RD::Phase(p).Domain_Set;
  if (set < 1 || set > RD::N_DOMAIN_SETS) return true;
  const RD::Magnetic_Domain_Set& ds = RD::Run.Domain_Sets(set);
  if (RD::is_true(ds.Twin_Flag)) return true;
  // The phase is gathered once and shared by all domains; only the matrix and translation change
  // from file to file.
  const Svz_Phase s = Svz_Phase_Of(p);
  bool ok = true;
  // At most 24 domains are written, so a set of 30 gives files for domains 1 to 24.
  for (int d = 1; d <= std::min(ds.N_Domains, 24); ++d) {
    Svz_Domain dom;
    dom.Matrix = ds.Rotation(d);
    dom.Translation = ds.Translation(d);
    dom.Translation_Flag = RD::is_true(ds.Translation_Flag);
    Vardex_Result_Files::Staged_File out(Svz_Domain_File_Name(job_code(), p, d), false);
    for (const std::string& l : Svz_Domain_Lines(s, dom, d)) out.Line(l);
    ok = out.Commit() && ok;
  }
  return ok;
}

}  // namespace Vardex_Model_Files
