// The structure CIF of a pattern from the run's data and the results of its last cycle.
#include <algorithm>
#include <cmath>
#include <string>

#include "cycle/Vardex_Phase_Agreement.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle/Vardex_Reliability_Factors.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "final/Vardex_Cif_Files.hpp"
#include "final/Vardex_Mcif_File.hpp"
#include "final/Vardex_Mcif_P1.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "final/Vardex_Vesta_File.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace {

// Both CIFs carry pattern n's profile factors under the same items: the standard ones are the factors of the
// observed counts, the c ones those of the net counts (the conventional Rietveld factors of the listing).
template <typename Block> void Set_Profile_Factors(Block& b, int n) {
  // The template binds by member name alone, so Cif_Pattern and Powder_Pattern must both keep
  // fields with these names. The conventional Rexp has its own call, while the other factors are
  // read from the statistics record.
  const auto& st = Vardex_Pattern_Statistics::Pattern_Statistics(n);
  b.Rp = st.Rp;
  b.Rwp = st.Rwp;
  b.Rexp = st.Rexp;
  b.cRp = st.Rp_Conv;
  b.cRwp = st.Rwp_Conv;
  b.cRexp = Vardex_Reliability_Factors::Conventional_Rexp(n);
  b.Chi2 = st.Chi2;
  b.EChi2 = st.B_Chi2;
}

}  // namespace

namespace Vardex_Cif_Files {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace SD = Vardex_Scattering_Data;

// The standard deviation of a refined field: that of its parameter; 0 when the field is not refined.
float sigma_of(int number) {
  // Parameter numbers count from 1, so 0 means the field is not refined. A number past the end of
  // SVALX is treated the same way instead of reading outside the table.
  if (number < 1 || number > D::SVALX.ubound()) return 0.0f;
  const float s = D::SVALX(number);
  // A NaN or infinite deviation is given as 0 and a negative one loses its sign, so callers get a
  // finite value of 0 or more.
  return std::isfinite(s) ? std::fabs(s) : 0.0f;
}

Cif_Pattern pattern_of(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  Cif_Pattern c;
  c.Powder = RD::Run.Cry == 0 && p.Int == 0;
  c.Ilo = p.Ilo;
  c.Uni = p.Uni;
  c.N_Points = p.NPTS;
  c.Lambda1 = p.Lambda1;
  c.Thmin = p.Thmin;
  c.Thmax = p.Thmax;
  c.Step = p.Step;
  c.Zero = p.Glb(RD::glb::Zero);
  c.TwoThetaBank = p.TwoThetaBank;
  Set_Profile_Factors(c, n);
  c.N_Parameters = RD::Run.N_Refined;
  const int ns = std::clamp(SD::Species_Count(n), 0, D::N_SPE);
  for (int k = 1; k <= ns; ++k) {
    Cif_Species s;
    s.Symbol = SD::Species_Name(k, n).trimmed();
    // The coefficients go from a table counted from 1 to an array counted from 0. If N_FORM is
    // below 9, the remaining entries keep their initial values.
    for (int i = 1; i <= 9 && i <= D::N_FORM; ++i) s.Cromer_Mann[static_cast<size_t>(i - 1)] = SD::Species_Coef(i, k, n);
    s.Real = SD::Species_Fp(k, n);
    s.Imag = SD::Species_Fpp(k, n);
    c.Species.push_back(s);
  }
  return c;
}

Cif_Phase phase_of(int f, int n) {
  const RD::Phase_Record& ph = RD::Phase(f);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(f, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  Cif_Phase c;
  c.Name = ph.Name.trimmed();
  c.Job = pat.Job;
  c.Jbt = ph.Jbt;
  c.Laue = ph.Laue;
  // Group points into the run's phase record and is not a copy, so that record must stay in place
  // as long as the Cif_Phase is used. It is null when the multiplicity is not positive.
  c.Group = ph.SpG.Multiplicity > 0 ? &ph.SpG : nullptr;
  c.Cell = ph.Cell;
  for (int j = 1; j <= 6; ++j) {
    c.Constants[static_cast<size_t>(j - 1)] = pp.Cell(j);
    // Cell deviations only for refinements of observed data.
    const int num = pp.Num(RD::slot::Cell(j));
    c.Constant_Sigmas[static_cast<size_t>(j - 1)] = std::abs(pat.Job) <= 1 ? sigma_of(num) : 0.0f;
  }
  c.Volume = RD::Phase_Cell_Volume(f, n);
  c.Volume_Variance = Vardex_Phase_Shifts::Cell_Volume_Variances(f, n)(1);
  c.Occupancy_Normaliser = RD::Phase_Setup_Values(f).First_Site_Factor;
  c.R_Bragg = Vardex_Phase_Agreement::Phase_Bragg_R(n, f);
  c.N_Reflections = pp.N_Refl;
  // A negative Dis or Ang counts as none: Dis 5 with Ang -3 gives 5 restraints, not 2.
  c.N_Restraints = std::max(ph.Dis, 0) + std::max(ph.Ang, 0);
  // A set's header holds its own wavelength, except for time-of-flight clusters, where it holds the bank's
  // sin theta.
  if (std::abs(pp.Irf) == 4 && pat.Uni != 10) {
    const Vardex_Sxtal_Data::Intensity_Set_Header& h = Vardex_Sxtal_Data::Set_Header(f, n);
    if (h.iPow != -2 && h.Lambda > 0.0f) c.Lambda = h.Lambda;
  }
  const int first = RD::Atom_Offset(f);
  // The atoms of phase f fill rows first + 1 to first + nat. With NATS 100, first 98 and Nat 5,
  // only 2 atoms are taken. The inner max keeps the upper limit from falling below 0, for which
  // std::clamp is undefined.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  for (int i = 1; i <= nat; ++i) {
    const int row = first + i;
    const RD::Control_Atom_Record& a = RD::Atoms(row);
    Cif_Atom x;
    x.Label = a.Atom.trimmed();
    x.Typ = a.Typ.view();
    x.N_t = a.N_t;
    if (std::abs(ph.Jbt) == 6) {
      // The refined structure is the stored one moved by the displacive modes.
      const Mode_Site site = Mode_Site_Of(f, i);
      // Mode_Site_Of takes the atom's number within the phase, not its table row. Its S already
      // combines the coordinate's own variance with the share of the mode amplitudes, so sigma_of
      // is not applied here.
      x.X = site.X;
      x.SX = site.S;
    } else {
      for (int k = 1; k <= 3; ++k) {
        x.X[static_cast<size_t>(k - 1)] = a.Val(k);
        x.SX[static_cast<size_t>(k - 1)] = sigma_of(a.Num(k));
      }
    }
    x.Biso = a.Val(RD::atom::Biso);
    x.SBiso = sigma_of(a.Num(RD::atom::Biso));
    x.Occ = a.Val(RD::atom::Occ);
    x.SOcc = sigma_of(a.Num(RD::atom::Occ));
    for (int k = 0; k < 6; ++k) {
      x.Beta(k + 1) = a.Val(RD::atom::Beta_First + k);
      x.SBeta(k + 1) = sigma_of(a.Num(RD::atom::Beta_First + k));
    }
    // Only the size of the species number matters here: -3 and 3 both mean species 3 of pattern n,
    // which pattern_of stores at index 2 of its list.
    x.Species = std::abs(SD::Atom_Species(row, n));
    x.Multiplicity = RD::Atom_Setup(row).Mult;
    // The flag gathers over the atoms: a single one with N_t 2, 3 or 5 sets it for the whole
    // phase.
    c.Anisotropic = c.Anisotropic || x.N_t == 2 || x.N_t == 3 || x.N_t == 5;
    c.Atoms.push_back(x);
  }
  return c;
}

}  // namespace

// Gathers the pattern and its phases into one Cif_Structure, lets Phase_Cif_Lines turn it into
// text and returns the result of the commit, so false means the file was not completed.
bool Write_Phase_Cif_File(const std::string& file_name, int nph, int n) {
  Cif_Structure s;
  s.Title = RD::Run.Title.trimmed();
  s.NPATT = RD::Pattern_Count();
  s.Pattern = pattern_of(n);
  for (int f = 1; f <= std::clamp(nph, 0, D::NPHT); ++f) s.Phases.push_back(phase_of(f, n));
  Vardex_Result_Files::Staged_File out(file_name, false);
  for (std::string& l : Phase_Cif_Lines(s)) out.Line(std::move(l));
  return out.Commit();
}

}  // namespace Vardex_Cif_Files

namespace Vardex_Cif_Files {

bool Wants_Cif_Files() {
  const int rpa = RD::Run.Rpa;
  if (rpa != -1 && rpa != -4 && rpa != -5) return false;
  // A run without phases still gets its CIFs. Otherwise phase 1 alone decides, and MAG_ONLY of
  // later phases is not looked at.
  return RD::Phase_Count() < 1 || !RD::is_true(RD::Phase(1).MAG_ONLY);
}

// Call this after the background has been added to YC, as Write_Final_Results does: each point
// stores YC as it stands, next to the background as a separate value. The reflection list is
// filled afterwards by Add_Powder_Reflection.
Vardex_Powder_Cif::Powder_Pattern Powder_Block_Of(int n) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  Vardex_Powder_Cif::Powder_Pattern b;
  b.Number = n;
  b.Code = vx::rt::trim(Vardex_Front_End::Data_File_Name(n).view());
  b.Job = pat.Job;
  b.Uni = pat.Uni;
  b.Lambda1 = pat.Lambda1;
  b.Thmin = pat.Thmin;
  b.Thmax = pat.Thmax;
  b.Step = pat.Step;
  b.Zero = pat.Glb(RD::glb::Zero);
  // A bank calibrated by its resolution file takes the instrument's zero besides the refined one.
  if (pat.Uni == 1 && pat.Res != 0) b.Zero_Shift = Vardex_Resolution_File::Resolution_Of(n).Zero_i;
  b.Dtt1 = pat.Dtt1;
  for (int r = 1; r <= std::clamp(pat.Nex, 0, D::IEXCL); ++r) b.Excluded.emplace_back(pat.Excl_Low(r), pat.Excl_High(r));
  Set_Profile_Factors(b, n);
  // The four tables are read with the same indices, so the shortest one sets the limit: NPTS 5000
  // with 4000 rows gives 4000 points. A pattern number beyond the columns of one of them gives no
  // points.
  const int rows = std::min({D::TXV.ubound(1), D::Y.ubound(1), D::VAR.ubound(1), D::YC.ubound(1)});
  const int npts = n <= std::min({D::TXV.ubound(2), D::Y.ubound(2), D::VAR.ubound(2), D::YC.ubound(2)})
                       ? std::clamp(pat.NPTS, 0, rows)
                       : 0;
  for (int i = 1; i <= npts; ++i)
    b.Points.push_back({D::TXV(i, n), D::Y(i, n), D::VAR(i, n), D::YC(i, n), Vardex_Profile_Calculation::Background_Value(i, n)});
  return b;
}

void Add_Powder_Reflection(Vardex_Powder_Cif::Powder_Pattern& block, const Vardex_Bragg_Factors::Reflection_Values& r,
                           int n) {
  if (r.Code == 2) return;
  Vardex_Powder_Cif::Reflection x;
  x.H = r.h;
  x.K = r.k;
  x.L = r.l;
  // The order of the tests matters: the phase number is checked before it indexes the phase table,
  // and the vector number before it indexes Kvec. If a test fails, Has_Vector and the vector keep
  // their initial values.
  if (r.Phase >= 1 && r.Phase <= D::NPHT && RD::Phase(r.Phase).Nvk != 0 && r.Ivk >= 1 && r.Ivk <= D::N_EQ) {
    const auto& k = RD::Restraints(r.Phase).Kvec(r.Ivk).K;
    x.Has_Vector = true;
    x.Kx = k(1);
    x.Ky = k(2);
    x.Kz = k(3);
  }
  x.Multiplicity = r.Mult;
  x.Phase = r.Phase;
  x.Position = r.Y;
  x.D = r.D_Spacing;
  x.F2_Obs = r.Fobs * r.Fobs;
  x.F2_Calc = r.Fcalc * r.Fcalc;
  x.Phase_Radians = D::FHASEN(r.Index, n);
  block.Reflections.push_back(x);
}

// Writes the viewer files, the magnetic CIFs, the profile CIFs and last the structure CIFs. A
// failed file only clears ok, so the remaining ones are still attempted and the caller gets one
// result for the whole set.
bool Write_Run_Cif_Files(const std::vector<Vardex_Powder_Cif::Powder_Pattern>& blocks) {
  const RD::Run_Record& run = RD::Run;
  const std::string job = vx::rt::trim(Vardex_Front_End::Job_Code.view());
  const int nph = RD::Phase_Count();
  auto code = [&](int n) { return run.Rpa == -1 ? job : vx::rt::trim(Vardex_Front_End::Data_File_Name(n).view()); };
  bool ok = Vardex_Vesta_File::Write_Vesta_File();
  for (int f = 1; f <= nph; ++f)
    if (Vardex_Mcif_File::Gets_Mcif_File(f)) {
      if (!Vardex_Vesta_File::Write_Phase_Vesta_File(f)) ok = false;
      if (!Vardex_Mcif_File::Write_Mcif_Group_File(job + std::to_string(f) + ".mcif", f, 1)) ok = false;
    } else if (Vardex_Mcif_P1::Gets_Mcif_P1(f) && !Vardex_Mcif_P1::Write_Mcif_P1_File(f)) {
      ok = false;
    }
  // Patterns of one data code share their _prof.cif: its later blocks are named apart.
  std::vector<std::string> names;
  // Runs parallel to names: contents[i] holds the lines of the file names[i]. Writing waits until
  // the blocks are grouped, so patterns with the same data code add to one file instead of
  // replacing each other's.
  std::vector<std::vector<std::string>> contents;
  for (const auto& b : blocks) {
    const std::string name = b.Code + "_prof.cif";
    std::string block = b.Code.empty() ? "profile" : Block_Codes({b.Code})[0];
    auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) {
      names.push_back(name);
      contents.emplace_back();
      // The search gave the old end, and push_back may have moved the storage, so the iterator is
      // taken afresh before it is used as an index.
      at = names.end() - 1;
    } else {
      // At most 70 characters of the block code are kept before the suffix: a code of 75
      // characters in pattern 2 becomes 70 characters and "_p2", 73 in all.
      block = block.substr(0, std::min<size_t>(block.size(), 70)) + "_p" + std::to_string(b.Number);
    }
    auto& c = contents[static_cast<size_t>(at - names.begin())];
    for (std::string& l : Vardex_Powder_Cif::Powder_Cif_Lines(b, block)) c.push_back(std::move(l));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    Vardex_Result_Files::Staged_File out(names[i], false);
    for (const std::string& l : contents[i]) out.Line(l);
    if (!out.Commit()) ok = false;
  }
  // The writer stands before ok in the && so that it runs even when an earlier file has failed.
  if (run.Cry != 0) return Write_Phase_Cif_File(job + ".cif", nph, 1) && ok;
  if (RD::Pattern_Count() == 1) return Write_Phase_Cif_File(code(1) + ".cif", nph, 1) && ok;
  // The pattern number keeps the names apart when code(n) gives the same job code for every
  // pattern: job "abc" gives abc_1.cif, abc_2.cif and so on.
  for (int n = 1; n <= RD::Pattern_Count(); ++n)
    if (!Write_Phase_Cif_File(code(n) + "_" + std::to_string(n) + ".cif", nph, n)) ok = false;
  return ok;
}

}  // namespace Vardex_Cif_Files
