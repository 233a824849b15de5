// The model files of the run: phase 1's model for a pattern, and the phase-wise drawing files.
#include <algorithm>
#include <cmath>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

namespace Vardex_Model_Files {

namespace {

namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data;
namespace SD = Vardex_Scattering_Data;

std::string job_code() { return vx::rt::trim(FE::Job_Code.view()); }

bool write_lines(const std::string& name, const File_Lines& f) {
  for (const std::string& w : f.Warnings) FE::Write_Line(w);
  Vardex_Result_Files::Staged_File out(name, false);
  for (const std::string& l : f.Lines) out.Line(l);
  return out.Commit();
}

vx::rt::FVec<float, 6> constants_of(const RD::Phase_Record& ph) {
  vx::rt::FVec<float, 6> c{};
  for (int i = 1; i <= 3; ++i) {
    c(i) = ph.Cell.Lengths(i);
    c(i + 3) = ph.Cell.Angles(i);
  }
  return c;
}

}  // namespace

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
  m.Wavelength = std::abs(irf) == 4 || run.Cry == 4 ? run.SC_Lambda : RD::Pattern(n).Lambda1;
  m.Constants = constants_of(ph);
  m.Cell = ph.Cell;
  m.Symbol = ph.SpaceGroup_Symbol.str();
  m.Group = ph.SpG.Multiplicity > 0 ? &ph.SpG : nullptr;
  m.Cen = ph.Cen == 2 ? 2 : 1;
  m.Nsym = std::max(1, ph.Nsym);
  m.Jbt = ph.Jbt;
  const int ns = std::clamp(SD::Species_Count(n), 0, D::N_SPE);
  for (int k = 1; k <= ns; ++k) m.Species_Symbols.push_back(SD::Species_Name(k, n).str());
  const int first = RD::Atom_Offset(1);
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  for (int i = 1; i <= nat; ++i) {
    const int row = first + i;
    const RD::Control_Atom_Record& a = RD::Atoms(row);
    Model_Atom x;
    x.Label = a.Atom.trimmed();
    for (int k = 1; k <= 3; ++k) x.X(k) = a.Val(k);
    x.Biso = a.Val(RD::atom::Biso);
    x.Occ = a.Val(RD::atom::Occ);
    x.N_t = a.N_t;
    for (int k = 0; k < 6; ++k) x.Beta(k + 1) = a.Val(RD::atom::Beta_First + k);
    x.Species = std::abs(SD::Atom_Species(row, n));
    x.Site_Mult = RD::Atom_Setup(row).Mult;
    m.Atoms.push_back(x);
  }
  return m;
}

bool Write_Shelx_Ins(int n) { return write_lines(job_code() + ".ins", Shelx_Lines(Model_Of_Pattern(n))); }

bool Write_Fourier_Template(int n) {
  return write_lines(Fourier_Template_Name(job_code(), RD::Pattern_Count(), n), Fourier_Template_Lines(Model_Of_Pattern(n)));
}

bool Write_Superflip_Input(int n) { return write_lines(job_code() + ".spf", Superflip_Lines(Model_Of_Pattern(n))); }

bool Write_Edma_Input(int n) { return write_lines("edma.input", Edma_Lines(Model_Of_Pattern(n))); }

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
    s.Atoms.emplace_back(a.Atom.str(), vx::rt::V3<float>{a.Val(1), a.Val(2), a.Val(3)});
  }
  Vardex_Result_Files::Staged_File out(job_code() + std::to_string(p) + ".sch", false);
  for (const std::string& l : Sch_Lines(s, ph.Jvi)) out.Line(l);
  return out.Commit();
}

}  // namespace Vardex_Model_Files
