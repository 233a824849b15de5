// The .qvl input of a phase for the bond-distance program, and that program's distance, restraint and
// bond-valence run inside the engine.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Model_Files {

namespace {

namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;
namespace RD = Vardex_Run_Data;
namespace TT = ORVL_Text_Tools;
using vx::rt::sformat;

// The text is built in a 40-character buffer and stripped of blanks at both ends, so the callers
// decide the spacing. The cell line puts one blank before each value, while the atom lines pad to
// fixed columns.
std::string value_text(float v, float s) {
  vx::rt::Text<40> t;
  TT::Value_Sigma_Text(v, s, t);
  return vx::rt::trim(vx::rt::adjustl(t.view()));
}

// Looks up the standard deviation of a refined parameter by its number. A number outside 1 to the
// table's upper bound, such as 0, gives 0.0, and so does an entry that is infinite or not a
// number. A negative entry loses its sign: -0.02 comes back as 0.02.
float sigma_of(int number) {
  if (number < 1 || number > D::SVALX.ubound()) return 0.0f;
  const float s = D::SVALX(number);
  return std::isfinite(s) ? std::fabs(s) : 0.0f;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Restores the library's comparison tolerance on every way out.
struct Tolerance_Guard {
  // The destructor puts back the library default and not the value found on entry, so a caller
  // that has set its own tolerance must set it again afterwards. Copying is disabled so that one
  // guard resets the tolerance once.
  Tolerance_Guard() { MG::set_epsg(0.001f); }
  ~Tolerance_Guard() { MG::set_epsg_default(); }
  Tolerance_Guard(const Tolerance_Guard&) = delete;
  Tolerance_Guard& operator=(const Tolerance_Guard&) = delete;
};

}  // namespace

// Job "abc" and phase 2 give "abc_2". Write_Qvl_File hangs .qvl, .dis and _dis.cif on this stem,
// so the input and the results of one phase stay together and phases don't overwrite each other.
std::string Qvl_Base_Name(std::string_view job, int l) { return vx::rt::trim(job) + "_" + std::to_string(l); }

// Builds the text in memory only and touches no file. Write_Qvl_File stages these lines and then
// reads them back, so a change of keyword or layout here must still be understood by
// Read_Structure_File in its "QVL" mode.
std::vector<std::string> Qvl_Lines(const Qvl_Phase& q) {
  std::vector<std::string> out = {"!", "Title  QVL-file generated from Vardex for phase: " + rtrim(q.Name), "!"};
  std::string cell = "Cell  ";
  for (int i = 1; i <= 6; ++i) cell += " " + value_text(q.Constants(i), q.Sigmas(i));
  out.push_back(cell);
  out.emplace_back("!");
  // A blank symbol, or one containing "unknown", can't name the group, so the operators are listed
  // one by one as Symm lines instead. With a null Group neither a SpGR nor a Symm line is written.
  const std::string symbol = vx::rt::trim(q.Symbol);
  if (symbol.empty() || symbol.find("unknown") != std::string::npos) {
    if (q.Group != nullptr)
      for (int k = 1; k <= std::min(q.Group->Multiplicity, q.Group->Operator_Texts.size()); ++k)
        out.push_back("Symm  " + q.Group->Operator_Texts(k).trimmed());
  } else {
    out.push_back("SpGR  " + symbol);
  }
  out.emplace_back("!");
  if (!q.Atoms.empty()) {
    out.emplace_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (const Qvl_Atom& a : q.Atoms) {
      // The fields start in their columns; a blank keeps apart what would run together (a label of six
      // characters, a value text wider than its field), so no text is cut.
      std::string line = "Atom " + vx::rt::trim(a.Label) + " " + vx::rt::trim(a.Species);
      // The five values aim at offsets 16, 30, 44, 58 and 72. A line of 12 characters is padded to
      // 16 before x is added; one that already has 16 or more gets a single blank, and the later
      // fields return to their columns as soon as there is room.
      for (int k = 0; k < 5; ++k) {
        const size_t column = static_cast<size_t>(16 + 14 * k);
        line = line.size() < column ? vx::rt::fit(line, static_cast<int>(column)) : line + " ";
        line += value_text(a.Values(k + 1), a.Sigmas(k + 1));
      }
      out.push_back(rtrim(line));
    }
    out.emplace_back("!");
  }
  out.emplace_back("!   Distangle instructions ");
  // Jdi 4 drops both instructions, but the DMAX and TOL lines below are written for every Jdi.
  if (q.Jdi != 4) out.insert(out.end(), {"DISTANCE ", "RESTRAINTS "});
  out.push_back("DMAX " + sformat("(2f8.4)", q.Dmax, q.Dangl));
  out.push_back("TOL  " + sformat("(f8.4)", q.Tolerance));
  return out;
}

// Gathers the phase's values from the run data. A phase number out of range gives a default
// Qvl_Phase. Messages are appended to the caller's list, which is not cleared, and nothing is
// printed here.
Qvl_Phase Qvl_Phase_Of(int l, std::vector<std::string>& warnings) {
  Qvl_Phase q;
  if (l < 1 || l > RD::Phase_Count()) return q;
  const RD::Phase_Record& ph = RD::Phase(l);
  q.Name = ph.Name.str();
  // The cell constants and their parameter numbers come from pattern 1, whatever the number of
  // patterns in the run.
  for (int i = 1; i <= 6; ++i) {
    q.Constants(i) = RD::Phase_Pattern(l, 1).Cell(i);
    q.Sigmas(i) = sigma_of(RD::Phase_Pattern(l, 1).Num(RD::slot::Cell(i)));
  }
  q.Symbol = ph.SpG.HM_Symbol.str();
  // This points into the phase record and is not a copy, so the Qvl_Phase must not be used after
  // that record has gone. Null stands for a group without operators.
  q.Group = ph.SpG.Multiplicity > 0 ? &ph.SpG : nullptr;
  q.Jdi = ph.Jdi;
  q.Dmax = ph.Max_dst;
  q.Dangl = ph.Angle_Dist_Limit;
  q.Tolerance = ph.BV_Tolerance;
  q.Bvs = ph.BV_Switch.view() == "BVS";
  const int first = RD::Atom_Offset(l);
  // Keeps the loop inside the shared atom table. If the table held 100 rows, a phase with offset
  // 95 and Nat 8 would give 5 atoms; a negative Nat gives none.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  for (int i = 1; i <= nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(first + i);
    Qvl_Atom x;
    x.Label = a.Atom.str();
    x.Species = a.Typ.str();
    if (q.Bvs) {
      // The ion of the atom's species number, among the cations and then the anions.
      const int s = a.Spc;
      const int nc = std::clamp(ph.N_cations, 0, 16), na = std::clamp(ph.N_anions, 0, 16);
      if (s >= 1 && s <= nc)
        x.Species = ph.Cations(s).str();
      else if (s > nc && s - nc <= na)
        x.Species = ph.Anions(s - nc).str();
      else
        warnings.push_back(" => Warning: atom " + a.Atom.trimmed() + " has no ion among the cations and anions: " +
                           a.Typ.trimmed() + " is written");
    }
    // This order must match the atom header in Qvl_Lines, because the values are later written by
    // position alone.
    const int slots[5] = {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ};
    for (int k = 0; k < 5; ++k) {
      x.Values(k + 1) = a.Val(slots[k]);
      x.Sigmas(k + 1) = sigma_of(a.Num(slots[k]));
    }
    q.Atoms.push_back(x);
  }
  return q;
}

// Returns false when the .qvl can't be committed or the .dis can't be opened. A phase out of
// range, a format error on reading and errors in the calculations return true; the errors are
// reported as text.
bool Write_Qvl_File(int l) {
  if (l < 1 || l > RD::Phase_Count()) return true;
  const Tolerance_Guard tolerance;
  const RD::Phase_Record& ph = RD::Phase(l);
  const std::string base = Qvl_Base_Name(FE::Job_Code.view(), l);
  const std::string restraints = "ORVL_Restraints_" + std::to_string(l);
  // For Jbt 6 or -6 no .qvl is built, and the read below takes the file already standing under
  // that name. Otherwise the commit has to come first, since the reader opens the file by its
  // name.
  if (std::abs(ph.Jbt) != 6) {
    std::vector<std::string> warnings;
    const Qvl_Phase q = Qvl_Phase_Of(l, warnings);
    for (const std::string& w : warnings) FE::Write_Line(w);
    Vardex_Result_Files::Staged_File out(base + ".qvl", false);
    for (const std::string& s : Qvl_Lines(q)) out.Line(s);
    if (!out.Commit()) return false;
  }
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  ORVL_Structure_Files::File_Lines lines;
  // Cell, group and atoms come from the file's text and not from the run data, so the calculation
  // sees the values as rounded there. The raw lines are kept for the echo in the .dis file.
  ORVL_Structure_Files::Read_Structure_File(base + ".qvl", cell, group, atoms, "QVL", std::nullopt, nullptr, &lines);
  if (ORVL_Structure_Files::Format_Error) {
    const std::string m = ORVL_Structure_Files::Format_Error_Message.trimmed();
    FE::Write_Line(m);
    vx::rt::write(Vardex_Constants::Listing_Unit, "(/,a)", " => " + m);
    vx::rt::write(Vardex_Constants::Listing_Unit, "(a,/)", " => PROGRAM DISTANGLE finished in error!");
    return true;
  }
  const int dis = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  if (dis < 0 || !vx::rt::open(dis, base + ".dis", o).ok()) {
    vx::rt::write(Vardex_Constants::Listing_Unit, "(a)",
                  " => Error opening the file: " + base + ".dis," + " probably there are two instances of the program running simultaneuously");
    vx::rt::write(Vardex_Constants::Listing_Unit, "(a)", " => No calculation of distances/angles/BVS have been performed ");
    return false;
  }
  const int rpa = RD::Run.Rpa;
  // A CIF is opened only for Rpa -1, -4 or -5. Failure to open it sets the unit back to -1, and
  // the run goes on without it, unlike a failure of the .dis file.
  int cif = -1;
  if (rpa == -1 || rpa == -4 || rpa == -5) {
    cif = vx::rt::free_unit();
    if (cif < 0 || !vx::rt::open(cif, base + "_dis.cif", o).ok()) cif = -1;
  }
  const std::string eq(30, '=');
  vx::rt::write(dis, "(/,/,6(a,/))", std::string(22, ' ') + eq, std::string(22, ' ') + "====== PROGRAM DISTANGLE ======",
                std::string(22, ' ') + eq, "    " + std::string(71, '*'),
                "    * Distances, angles and Bond-Valence Sums from  *.qvl or *.cif files  *", "    " + std::string(71, '*'),
                std::string(12, ' ') + "(Vardex distance run, version: February 2010, bound to Vardex )");
  vx::rt::write(dis, "(/,a,/)", " => Content of the Vardex generated QVL file: ");
  for (int i = 1; i <= std::min(lines.Count, lines.Lines.size()); ++i)
    vx::rt::write(dis, "(a)", std::string(9, ' ') + vx::rt::trim(lines.Lines(i)));
  vx::rt::write(dis, "(/,a,i9,f10.3,/)", " => PARVAL (Numfile/Temperature): ", RD::Run.File_Counter + 1, 0.0f);
  ORVL_Cell_Metrics::Write_Crystal_Cell(cell, dis);
  ORVL_Crystallographic_Symmetry::Write_Space_Group_Info(group, dis, true);
  ORVL_Atoms::Write_Atom_List(atoms, std::nullopt, dis);
  bool ok = true;
  ORVL_Bond_Valence::BV_Atom_List bv;
  const bool bvs = ph.BV_Switch.view() == "BVS";
  bool bv_ready = false;
  if (bvs) {
    ORVL_Bond_Valence::Init_BV_Atom_List(atoms.Atom_Count, bv);
    for (int i = 1; i <= std::min(atoms.Atom_Count, bv.Atoms.size()); ++i) bv.Atoms(i) = atoms.Atoms(i);
    // The error flag is shared library state, so it is initialised before the calls whose outcome
    // is tested. The pair table is set only if the species were accepted.
    ORVL_Bond_Valence::init_err_bv();
    ORVL_Bond_Valence::Set_BV_Species(bv, group.Multiplicity, ph.BV_Tolerance);
    if (!ORVL_Bond_Valence::Err_BV) ORVL_Bond_Valence::Set_BV_Pair_Table(bv);
    if (ORVL_Bond_Valence::Err_BV) {
      vx::rt::write(dis, "(a)", ORVL_Bond_Valence::Err_BV_Mess.trimmed());
      vx::rt::write(dis, "(/,a)", " => PROGRAM DISTANGLE finished in error!");
    } else {
      bv_ready = true;
    }
  }
  // When bond valences were asked for but their setup failed, the distances are skipped too.
  // Without that request they are always calculated.
  if (!bvs || bv_ready) {
    // Only Jdi 3 hands over the .dis unit, the optional CIF unit and a restraints file name, for
    // phase 2 "ORVL_Restraints_2.tpcr". Other values pass just the two limits and the model.
    if (ph.Jdi == 3)
      ORVL_Geometry_Calculations::Write_Restraints_File(ph.Max_dst, ph.Angle_Dist_Limit, cell, group, atoms, dis,
                                                        vx::rt::free_unit(), cif > 0 ? std::optional<int>(cif) : std::nullopt,
                                                        restraints + ".tpcr");
    else
      ORVL_Geometry_Calculations::Write_Restraints_File(ph.Max_dst, ph.Angle_Dist_Limit, cell, group, atoms);
    if (ORVL_Geometry_Calculations::Err_Geom_Calc) {
      vx::rt::write(dis, "(/,a)", ORVL_Geometry_Calculations::Err_Geom_Calc_Mess.view());
      FE::Write_Line(ORVL_Geometry_Calculations::Err_Geom_Calc_Mess.trimmed());
    }
    // A geometry error is reported above but doesn't stop the bond-valence sums; only bv_ready
    // decides.
    if (bv_ready) {
      ORVL_Bond_Valence::Calc_BVS(bv, dis, std::nullopt, {}, base);
      if (ORVL_Bond_Valence::Err_BV) vx::rt::write(dis, "(/,a)", ORVL_Bond_Valence::Err_BV_Mess.view());
    }
  }
  // Runs after a failed setup as well, because the list was initialised whenever bvs is set.
  if (bvs) ORVL_Bond_Valence::Release_BV_Atom_List(bv);
  if (cif > 0) FE::Close_Output(cif);
  FE::Close_Output(dis);
  return ok;
}

}  // namespace Vardex_Model_Files
