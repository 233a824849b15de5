/*
 * Copies whole pattern and phase slots of the job in memory, record by record, to append a
 * duplicate or to close the place of a removed one. The public operations test counts and index
 * before they write, and send a failed test through refuse. A duplicate goes to the slot after the
 * last one in use; a removal shifts the later slots down. The atoms of all phases share one list
 * in phase order, so the phase operations also move a block of that list, located from the atom
 * counts of the earlier phases.
 */
#include "setup/Vardex_Pattern_Copies.hpp"

#include <algorithm>
#include <string>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_patterns.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reader/Vardex_Reflection_File_Names.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"

namespace Vardex_Pattern_Copies {

namespace {

namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Setup_Writes;

// Returns false so that a caller can report and leave in one statement.
bool refuse(const std::string& line) {
  FE::Write_Line(line);
  return false;
}

// Every per-pattern quantity of slot `from` over slot `to`, but the run-sized arrays.
void copy_pattern(int from, int to) {
  RD::Pattern(to) = RD::Pattern(from);
  RD::Run.Refine_Pattern(to) = RD::Run.Refine_Pattern(from);
  RD::Run.W_PAT(to) = RD::Run.W_PAT(from);
  // Runs over all NPHT phase slots, not just the Nph in use.
  for (int ph = 1; ph <= D::NPHT; ++ph) {
    RD::Phase_Pattern(ph, to) = Vardex_Run_Data::Phase_Pattern(ph, from);
    Vardex_Reflection_File_Names::Copy_Reflection_File_Name(ph, from, ph, to);
  }
  RD::Pattern_UVWXY(to) = RD::Pattern_UVWXY(from);
  RD::Intensity_Correction_Table(to) = RD::Intensity_Correction_Table(from);
  RD::Calc_Mode(to) = RD::Calc_Mode(from);
  Vardex_Resolution_File::Copy_Resolution(from, to);
  Vardex_Background_Profiles::Copy_Profiles(from, to);
  Vardex_Pattern_Statistics::Copy_Pattern_Statistics(from, to);
  const vx::rt::Text<512> name = FE::Data_File_Name(from), resolution = FE::Resolution_File_Name(from);
  const vx::rt::Text<6> ext = FE::Data_File_Ext(from);
  FE::Set_Data_File(to, name.view(), ext.view());
  FE::Set_Resolution_File_Name(to, resolution.view());
  FE::Set_Integrated_Intensity_Flag(to, FE::Integrated_Intensity_Flag(from));
}

// Every per-phase quantity of slot `from` over slot `to`, but the atoms.
void copy_phase(int from, int to) {
  // Atoms are left to the callers, because their place in the shared list depends on the other
  // phases.
  RD::Copy_Phase(from, to);
  RD::Restraints(to) = RD::Restraints(from);
  for (int n = 1; n <= D::NPATT; ++n) {
    RD::Phase_Pattern(to, n) = Vardex_Run_Data::Phase_Pattern(from, n);
    Vardex_Reflection_File_Names::Copy_Reflection_File_Name(from, n, to, n);
  }
  RD::Phase_Setup_Values(to) = RD::Phase_Setup_Values(from);
  RD::Refined_Atom_Parameters(to) = RD::Refined_Atom_Parameters(from);
}

// Both indices count through the whole job's list, not within a phase.
void copy_atom(int from, int to) {
  RD::Atoms(to) = RD::Atoms(from);
  RD::Atom_Setup(to) = RD::Atom_Setup(from);
}

// Offset of a phase's first atom, less one; a negative Nat counts as 0. With Nat 4, 3 and 5, phase
// 3 gives 7 and phase 4, one past the last, gives the total of 12.
int atoms_before(int phase) {
  int n = 0;
  for (int q = 1; q < phase; ++q) n += std::max(Vardex_Run_Data::Phase(q).Nat, 0);
  return n;
}

}  // namespace

bool Duplicate_Pattern(int k) {
  const int n = D::N_PATT;
  if (n > D::NPATT - 1)
    return refuse(" => Error copying the Pattern. You already have the maximum number of patterns allowed!");
  if (k < 1 || k > n) return refuse(std::string(" => Error copying the Pattern. There is no Pattern ").append(std::to_string(k)).append("!"));
  // The arrays first: when they cannot grow, nothing has changed.
  if (!D::Grow_Pattern_Arrays()) return false;
  // Slice n + 1 exists only once the arrays have grown.
  D::Copy_Pattern_Slices(k, n + 1);
  copy_pattern(k, n + 1);
  return true;
}

bool Delete_Pattern(int k) {
  const int n = D::N_PATT;
  // With a single pattern this test is passed over, and the result of Shrink_Pattern_Arrays
  // decides.
  if (n > 1 && (k < 1 || k > n))
    return refuse(std::string(" => Error decreasing the number of Patterns. There is no Pattern ").append(std::to_string(k)).append("!"));
  if (!D::Shrink_Pattern_Arrays(k)) return false;
  // Ascending order reads each slot before it is overwritten: with n = 4 and k = 2, slot 3 goes to
  // 2, then 4 to 3.
  for (int j = k; j < n; ++j) copy_pattern(j + 1, j);
  return true;
}

bool Duplicate_Phase(int k) {
  const int nph = std::clamp(Vardex_Run_Data::Run.Nph, 0, D::NPHT);
  if (nph > D::NPHT - 1)
    return refuse(" => Error copying the Phase. You already have the maximum number of phases allowed!");
  if (k < 1 || k > nph) return refuse(std::string(" => Error copying the Phase. There is no Phase ").append(std::to_string(k)).append("!"));
  // Both counts are taken, and the room for the atoms tested, before copy_phase writes anything,
  // so a refusal leaves the job as it was.
  const int total = atoms_before(nph + 1), nat = std::max(Vardex_Run_Data::Phase(k).Nat, 0);
  if (total + nat > D::NATS)
    return refuse(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
  const int off = atoms_before(k);
  copy_phase(k, nph + 1);
  // The target starts after the last atom in use, so it cannot overlap the source: with Nat 4 and
  // 3, copying phase 1 takes atoms 1 to 4 to 8 to 11.
  for (int i = 1; i <= nat; ++i) copy_atom(off + i, total + i);
  return true;
}

bool Delete_Phase(int k) {
  const int nph = std::clamp(Vardex_Run_Data::Run.Nph, 0, D::NPHT);
  if (nph == 0) return refuse(" => Error deleting Phase. None phase is defined at the moment!");
  if (k < 1 || k > nph) return refuse(std::string(" => Error deleting Phase. There is no Phase ").append(std::to_string(k)).append("!"));
  // Must be read before the loop below, which replaces the record of phase k and its Nat. With Nat
  // 4, 3 and 5, deleting phase 2 gives off 4 and gap 3, and atoms 8 to 12 move to 5 to 9.
  const int off = atoms_before(k), gap = std::max(Vardex_Run_Data::Phase(k).Nat, 0);
  for (int j = k; j < nph; ++j) copy_phase(j + 1, j);
  // The atoms of the later phases close the gap; the last gap entries keep their content.
  if (gap > 0)
    for (int i = off + 1; i + gap <= D::NATS; ++i) copy_atom(i + gap, i);
  return true;
}

}  // namespace Vardex_Pattern_Copies
