// Run set-up: the model lines, counts and group listing of magnetic phases, and their propagation vectors as the
// cycles will use them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Setup::detail {

namespace RD = Vardex_Run_Data;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace MS = ORVL_Magnetic_Symmetry;

using Vardex_Constants::Listing_Unit;

// Settles which vectors are equivalent to their opposites, then lists the vectors with their
// codes. The settling is a lasting effect, so this routine does more than print and has to run for
// phases with vectors.
void Report_Propagation_Vectors(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // A negative count becomes 0 and ends the report before any equivalence is settled. A count
  // above N_EQ is cut to that limit.
  const int nvk = std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ);
  if (nvk == 0) return;
  const RD::Phase_Restraints& rs = RD::Restraints(phase);
  // A sign of Y means that the second half of the list holds the opposite vectors. With nvk = 4,
  // vectors 3 and 4 are the added ones and the only ones tested below; 1 and 2 always count as
  // used.
  const bool augmented = ph.Nvk_Sign.view() == "Y";
  // The cycles keep this job's decision for every vector, refined or not.
  MK::Settle_Vector_Equivalence(phase);
  // One element more than the number of vectors, so that the 1-based k can index it directly;
  // element 0 is never read.
  std::vector<bool> used(static_cast<size_t>(nvk) + 1, true);
  // An opposite vector added to the list repeats its vector when k is equivalent to -k.
  if (augmented)
    for (int k = nvk / 2 + 1; k <= nvk; ++k)
      if (MK::K_Equiv(phase, k) != 0) used[static_cast<size_t>(k)] = false;
  // The number printed includes vectors marked as not used. In a primitive lattice (0.5, 0, 0) and
  // its opposite differ by the lattice vector (1, 0, 0), so the second of the two is a repeat
  // while the heading still says 2.
  if (augmented) {
    vx::rt::write(Listing_Unit, "(/,a,/)", " => The list of [K] vectors has been augmented with [-K]");
    vx::rt::write(Listing_Unit, "(/,a,i3,a)", " => Number of propagation vectors [K]+[-K] = ", nvk,
                  " -> The effective number may be lower if some Ks are equivalent to -K");
  } else {
    vx::rt::write(Listing_Unit, "(/,a,i3)", " => Number of propagation vectors [K] = ", nvk);
  }
  // Repeated vectors stay in the list with a remark, so the numbers printed here remain the
  // indices of the stored vectors.
  for (int k = 1; k <= nvk; ++k) {
    const RD::Propagation_Vector& kv = rs.Kvec(k);
    vx::rt::write(Listing_Unit, "(a,i3,3f8.4,a)", " => Vector [K]: ", k, kv.K(1), kv.K(2), kv.K(3),
                  used[static_cast<size_t>(k)] ? "" : " -> Not used (eq. to a previous k-vector)");
    vx::rt::write(Listing_Unit, "(a,i3,3f8.2)", "          Code: ", k, kv.Code);
  }
}

}  // namespace Vardex_Setup::detail

namespace Vardex_Setup::detail {

// Describes the magnetic model of a phase in up to four steps: the kind of refinement, the
// user-supplied model, the domains, and the meaning of the Fourier coefficients. Each step has its
// own condition, so a phase may get several or none of them.
void Report_Magnetic_Model_Lines(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // Stays null for kinds of phase without a line in the switch, and the null test below then skips
  // the output. Jbt 5 and -5 are among these and are handled separately.
  const char* text = nullptr;
  switch (ph.Jbt) {
    case 1: text = " => Magnetic Structure Refinement"; break;
    case -1: text = " => Magnetic Structure Refinement (Spherical)"; break;
    case 10: text = " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement"; break;
    case -10: text = " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"; break;
    default: break;
  }
  if (text) {
    vx::rt::write_line(Listing_Unit, text);
    vx::rt::write(Vardex_Constants::Summary_Unit, "(a,a,i2)", text, " for phase:", phase);
  }
  // Both signs of 5 mean a user-supplied model, and the conical notes explain how its atom
  // parameters are to be read.
  if (std::abs(ph.Jbt) == 5) {
    vx::rt::write_line(Listing_Unit, " => Magnetic model provided by user");
    vx::rt::write(Vardex_Constants::Summary_Unit, "(a,i2)", " => Magnetic model provided by user for phase:", phase);
    Write_Conical_Notes(phase);
  }
  // Called without a condition, because the routine itself returns when the phase has no domain
  // set.
  Report_Magnetic_Domains(phase);
  // With Hel 1 the components are tied by u.v=0, so one angle or component follows from the
  // others. The two branches differ in scope: this one needs Jbt 1 or 10 of either sign, while Hel
  // 2 only excludes 5 and -5.
  if (ph.Hel == 1 && (std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 10)) {
    vx::rt::write_line(Listing_Unit, " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
    vx::rt::write_line(Listing_Unit, "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
    vx::rt::write_line(Vardex_Constants::Summary_Unit, " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
  } else if (ph.Hel == 2 && std::abs(ph.Jbt) != 5) {
    for (const char* l : {" => Multi Helical structure described in real space",
                          "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)",
                          "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
                          "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)",
                          "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix"})
      vx::rt::write_line(Listing_Unit, l);
    vx::rt::write_line(Vardex_Constants::Summary_Unit,
                       " => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ");
  }
}

// Lists the domain matrices with their populations and codes. The summary is told only that
// domains were read.
void Report_Magnetic_Domains(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // Domain_Set is a 1-based index into the run's sets, so 0 or any number out of range means that
  // the phase has none.
  if (ph.Domain_Set < 1 || ph.Domain_Set > RD::N_DOMAIN_SETS) return;
  const RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(ph.Domain_Set);
  const int n = std::clamp(set.N_Domains, 0, 24);
  if (n == 0) return;
  for (int u : {Listing_Unit, Vardex_Constants::Summary_Unit})
    vx::rt::write(u, "(a,i2)", " => Magnetic Domains read for phase:", phase);
  const bool chiral = RD::is_true(set.Phase_Flag);
  if (chiral) vx::rt::write_line(Listing_Unit, "    Chirality domains are included for this phase");
  // With chirality each domain has two populations and two codes, held in rows 1 and 2 of its
  // column. Without it only row 1 is printed.
  for (int d = 1; d <= n; ++d) {
    if (chiral)
      vx::rt::write(Listing_Unit, "(a,i2,2(a,2f12.4))", "      Matrix of Magnetic Domain #:", d, " -> Populations: ",
                    set.Population(1, d), set.Population(2, d), "  Codes:", set.Code(1, d), set.Code(2, d));
    else
      vx::rt::write(Listing_Unit, "(a,i2,2(a,f12.4))", "      Matrix of Magnetic Domain #:", d, " -> Population: ",
                    set.Population(1, d), "  Code:", set.Code(1, d));
    // The 3 by 3 rotation is written row by row, indented by twenty blanks under the line of its
    // domain.
    for (int i = 1; i <= 3; ++i)
      vx::rt::write(Listing_Unit, "(a,3i4)", std::string(20, ' '), set.Rotation(d)(i, 1), set.Rotation(d)(i, 2),
                    set.Rotation(d)(i, 3));
  }
}

void Write_Conical_Notes(int phase) {
  vx::rt::write(Listing_Unit, "(a,i3)", " ==> Comments on Magnetic Refinement of phase:", phase);
  for (const char* l : {"    Magnetic structure factor calculated for a conical", "    structure following the reference:",
                        " ", "  -> Phys. Rev. 126 (2), 556 (1962)",
                        " ", "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
                        "  -> P7 is the half-angle cone of the atom (degrees)", "  -> P8 is the magnetic phase of the atom ",
                        "  -> P9    of the first atom correspond to Phi", "  -> P10   of the first atom correspond to Theta",
                        "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " ",
                        "   It is recommended to generate the reflections using L-1 as ",
                        "   Space group symbol and use for conical structures the value",
                        "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
                        "   IFR=-1 (only satellites are generated)",
                        "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)", "   ", ""})
    vx::rt::write_line(Listing_Unit, l);
}

// Returns whether the counts were written. Phases with Jbt 10 or -10 get false, although they have
// a magnetic part, and nothing is printed for them here.
bool Report_Magnetic_Counts(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (std::abs(ph.Jbt) != 1 && std::abs(ph.Jbt) != 5) return false;
  vx::rt::write(Listing_Unit, "(a,i4,/,a,i4,/,a,i4)", " => Number of atoms: ", ph.Nat,
                " => Number   of   distance    constraints: ", ph.Dis, " => Number of magnetic moment constraints: ",
                ph.Mom);
  return true;
}

// A magnetic group takes precedence whatever the value of Jbt. Without one, only Jbt 1 and -1 list
// the ordinary space group, and the result tells the caller whether a group was listed.
bool Report_Magnetic_Phase_Group(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (RD::is_true(ph.Magnetic_Group)) {
    MS::Write_Magnetic_Group_Info(ph.MGp, Listing_Unit, true);
    return true;
  }
  // A user-supplied model, Jbt 5 or -5, also leaves here with false when it has no magnetic group.
  if (std::abs(ph.Jbt) != 1) return false;
  vx::rt::write(Listing_Unit, "(/,a,/,a,/,a,/)", "  --------------------------------------------------------------",
                "  GENERATED SPACE GROUP WITH OPERATORS GIVEN IN A MAGNETIC PHASE",
                "  --------------------------------------------------------------");
  ORVL_Crystallographic_Symmetry::Write_Space_Group_Info(ph.SpG, Listing_Unit, true);
  return true;
}

}  // namespace Vardex_Setup::detail
