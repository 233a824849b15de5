// The magnetic-space-group CIF of a phase from the run's data.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Cif_Files.hpp"
#include "final/Vardex_Mcif_File.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Magnetic_Parameters.hpp"

namespace Vardex_Mcif_File {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;

// The moment table of a phase keeps rows for this many magnetic atoms.
constexpr size_t Moment_Table_Rows = 48;

// A parameter number outside 1..SVALX.ubound() counts as a value without a deviation, so 0 comes
// back; a NaN or infinite entry gives 0 as well. The range test has to stay ahead of the SVALX
// access.
float sigma_of(int number) {
  if (number < 1 || number > D::SVALX.ubound()) return 0.0f;
  const float s = D::SVALX(number);
  return std::isfinite(s) ? std::fabs(s) : 0.0f;
}

// For a magnetic atom the first character is dropped and at most two of the following ones are
// kept, less a digit in second place: MFE3 gives FE and then Fe, MV3 gives V3 and then V. A
// one-character type is left whole.
std::string type_symbol(std::string typ, bool magnetic) {
  typ = vx::rt::trim(vx::rt::adjustl(typ));
  if (magnetic && typ.size() >= 2) {
    std::string s = typ.substr(1, 2);
    if (s.size() == 2 && std::isdigit(static_cast<unsigned char>(s[1]))) s.pop_back();
    typ = s;
  }
  if (!typ.empty()) typ[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(typ[0])));
  if (typ.size() > 1) typ[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(typ[1])));
  return typ;
}

}  // namespace

bool Gets_Mcif_File(int phase) {
  if (phase < 1 || phase > RD::Phase_Count()) return false;
  const RD::Phase_Record& ph = RD::Phase(phase);
  // -6 counts with its sign, while 10 and -10 both pass when Isy is 2.
  return ph.Jbt == -6 || (std::abs(ph.Jbt) == 10 && ph.Isy == 2);
}

// The whole description is filled and turned into lines before they reach the output file. phase
// has to be one that Gets_Mcif_File accepts and n a pattern of the run, because both index the
// records at once.
bool Write_Mcif_Group_File(const std::string& file_name, int phase, int n) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, n);
  const auto& mg = ph.MGp;
  Phase p;
  p.Block_Code = vx::rt::trim(Vardex_Front_End::Job_Code.view()) + std::to_string(phase);
  p.G.BNS_Number = vx::rt::trim(mg.BNS_Number_Text.view());
  p.G.BNS_Symbol = vx::rt::trim(mg.BNS_Symbol_Text.view());
  p.G.Parent_Symbol = vx::rt::trim(mg.Parent_Group_Symbol.view());
  p.G.Parent_Number = mg.Parent_Group_Number;
  p.G.From_Parent = vx::rt::trim(mg.Transform_From_Parent.view());
  p.G.To_Standard = vx::rt::trim(mg.Transform_To_Standard.view());
  p.G.Type = mg.Magnetic_Group_Type;
  // Every operator but the centrings: a centrosymmetric group keeps its inversion partners out of the reduced count.
  p.G.Operator_Count = mg.Reduced_Operator_Count * (mg.Centre_Code == 2 ? 2 : 1);
  p.G.Centring_Count = mg.Centring_Count;
  p.G.Anti_Translation_Count = mg.Anti_Translation_Count;
  // The smallest of the multiplicity and the three array sizes bounds the loop, so the 1-based k
  // is valid in each array it reads.
  const int nops = std::min({mg.Multiplicity, mg.Operator_Texts.size(), mg.Operators.size(), mg.Magnetic_Operators.size()});
  for (int k = 1; k <= nops; ++k) {
    Group_Operator o;
    o.Xyz = vx::rt::trim(mg.Operator_Texts(k).view());
    o.Time_Inversion = mg.Magnetic_Operators(k).Time_Reversal < 0.0f ? -1 : 1;
    // The flag compares the rotation part alone with the unit matrix. A centring and a
    // time-reversed translation both get it, and Time_Inversion tells them apart.
    bool id = true;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) id = id && mg.Operators(k).Rotation(i, j) == (i == j ? 1 : 0);
    o.Identity_Rotation = id;
    p.G.Operators.push_back(o);
  }
  // For Laue 8 to 12 the angles go out without a deviation, and the second axis repeats the first.
  const bool tied = ph.Laue >= 8 && ph.Laue <= 12;
  for (int j = 1; j <= 6; ++j) {
    const int num = pp.Num(RD::slot::Cell(j));
    p.Cell[static_cast<size_t>(j - 1)] = {pp.Cell(j), tied && j >= 4 ? 0.0f : sigma_of(num)};
  }
  // This copies value and deviation together, and it must follow the loop, which has just filled
  // the second axis from its own parameter.
  if (tied) p.Cell[1] = p.Cell[0];
  const ORVL_Cell_Metrics::Cell_Type cell =
      Vardex_Cell_Values::Derive_Cell(pp.Cell, Vardex_Cell_Values::Frame::Z_Along_C).Metrics;
  // At least 1, because the occupancy factor below divides by it.
  const float M = static_cast<float>(std::max(mg.Multiplicity, 1));
  const float norm = RD::Phase_Setup_Values(phase).First_Site_Factor;
  namespace A = RD::atom;
  const int first = RD::Atom_Offset(phase);
  // Keeps first + j within the NATS rows of the atom list. The inner max stops the upper bound
  // from falling below 0, which std::clamp does not allow.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  // Moments other than components of the atom record come from the phase's moment table, in magnetic-atom order.
  const std::vector<Vardex_Magnetic_Parameters::Moment_Entry>& table = Vardex_Magnetic_Parameters::Moment_List(phase);
  int magnetic_atoms = 0;
  bool beyond_table = false;
  for (int j = 1; j <= nat; ++j) {
    const int row = first + j;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    Atom a;
    a.Label = vx::rt::trim(at.Atom.view());
    a.Magnetic = at.N_t == 1 || at.N_t == 3;
    a.Type_Symbol = type_symbol(std::string(at.Typ.view()), a.Magnetic);
    if (ph.Jbt == -6) {
      // The refined structure is the stored one moved by the displacive modes.
      const Vardex_Cif_Files::Mode_Site site = Vardex_Cif_Files::Mode_Site_Of(phase, j);
      for (size_t i = 0; i < 3; ++i) a.X[i] = {site.X[i], site.S[i]};
    } else {
      for (int i = 1; i <= 3; ++i) a.X[static_cast<size_t>(i - 1)] = {at.Val(i), sigma_of(at.Num(i))};
    }
    // The deviations go through the same beta to U conversion as the values; the sign that may
    // come out is removed where su is used.
    ORVL_Cell_Metrics::Tensor6 beta{}, sbeta{};
    for (int k = 0; k < 6; ++k) {
      beta(k + 1) = at.Val(A::Beta_First + k);
      sbeta(k + 1) = sigma_of(at.Num(A::Beta_First + k));
    }
    const ORVL_Cell_Metrics::Tensor6 u = ORVL_Cell_Metrics::Convert_Beta_To_U(beta, cell);
    const ORVL_Cell_Metrics::Tensor6 su = ORVL_Cell_Metrics::Convert_Beta_To_U(sbeta, cell);
    // B = 8 pi^2 U, so a Biso of 0.7896 gives a U of 0.0100, and the deviation scales alike.
    if (at.N_t == 0 || at.N_t == 1 || at.N_t == 4) {
      constexpr float Eight_Pi_Sq = 78.95683520871486f;
      a.U = {at.Val(A::Biso) / Eight_Pi_Sq, sigma_of(at.Num(A::Biso)) / Eight_Pi_Sq};
    } else if (at.N_t == 2 || at.N_t == 3 || at.N_t == 5) {
      a.Anisotropic = true;
      // The standard Ueq (a trace is wrong in oblique cells); its deviation by the same sum over |sigma Uij|.
      ORVL_Cell_Metrics::Tensor6 asu{};
      for (int k = 1; k <= 6; ++k) asu(k) = std::fabs(su(k));
      a.U = {Vardex_Cif_Files::U_Equivalent(u, cell), std::fabs(Vardex_Cif_Files::U_Equivalent(asu, cell))};
      for (int k = 0; k < 6; ++k) a.Uij[static_cast<size_t>(k)] = {u(k + 1), std::fabs(su(k + 1))};
    } else {
      a.Has_U = false;
    }
    // The stored occupancy carries the site multiplicity over the group multiplicity, times norm.
    // With Mult 4, M 8 and norm 1 the factor f is 0.5, so a stored 0.25 is written as 0.5. A
    // factor of 0 gives occupancy 0 instead of a division by zero.
    const float m = static_cast<float>(RD::Atom_Setup(row).Mult);
    const float f = m > 0.0f && norm != 0.0f ? (m / M) * norm : 0.0f;
    float occ = f != 0.0f ? at.Val(A::Occ) / f : 0.0f;
    // Rounding left by the division is taken out: 0.9995 becomes 1. The deviation is not touched.
    if (std::fabs(occ - 1.0f) <= 0.001f) occ = 1.0f;
    a.Occ = {occ, f != 0.0f ? sigma_of(at.Num(A::Occ)) / std::fabs(f) : 0.0f};
    // Only +10 has its moment components in the atom record; -10 and -6 take the table branch
    // below.
    if (ph.Jbt == 10) {
      for (int i = 0; i < 3; ++i) a.M[static_cast<size_t>(i)] = {at.Val(A::Rx + i), sigma_of(at.Num(A::Rx + i))};
    } else if (at.N_t != 0 && at.N_t != 2) {
      // The table has a row for every atom the cycles list as magnetic, whether or not it gets a moment row here.
      const size_t t = static_cast<size_t>(magnetic_atoms++);
      // The counter has already moved on, so an atom with N_t 4 uses up a row although it gets no
      // moment here. Without that, the magnetic atoms after it would read the row of their
      // predecessor.
      if (a.Magnetic && t < Moment_Table_Rows && t < table.size()) {
        for (int i = 1; i <= 3; ++i) {
          const float s = table[t].S(i);
          // A deviation of 0.0001 or less, or a NaN, fails the comparison and becomes 0.
          a.M[static_cast<size_t>(i - 1)] = {table[t].M(i), s > 0.0001f ? s : 0.0f};
        }
      } else if (a.Magnetic) {
        // No row of the table holds this atom: its moment is unknown, not zero.
        a.Has_Moment = false;
        // t counts from 0, so the 49th listed atom is the first to set this. An atom missing from
        // a shorter table also gets '?', but without the warning.
        beyond_table = beyond_table || t >= Moment_Table_Rows;
      }
    }
    p.Atoms.push_back(std::move(a));
  }
  if (beyond_table)
    Vardex_Front_End::Write_Line(" => Warning: the magnetic CIF of phase " + std::to_string(phase) +
                                 " gives '?' for the moments of the magnetic atoms beyond the first " +
                                 std::to_string(Moment_Table_Rows));
  p.Aniso_Mark = std::any_of(p.Atoms.begin(), p.Atoms.end(), [](const Atom& x) { return x.Anisotropic; });
  Vardex_Result_Files::Staged_File out(file_name, false);
  for (std::string& l : Mcif_Lines(p)) out.Line(std::move(l));
  return out.Commit();
}

}  // namespace Vardex_Mcif_File
