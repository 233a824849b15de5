// Run set-up: the model lines, the rigid-body banner and the initial-parameter table of rigid-body phases, where
// the group angles given in degrees become the radians the groups are built from.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

// Shorthand for fixed text that belongs in the listing only.
void line(std::string_view text) { vx::rt::write_line(Listing_Unit, text); }

// Writes four lines for one atom: values 1 to 8, their codes, values 9 to 16, then codes 9 to 15.
// It prints the angles as they stand, so it has to run before they are converted to radians.
void atom_lines(const RD::Control_Atom_Record& a, int mult) {
  const auto& v = a.Val;
  const auto& c = a.Code;
  // Angles in degrees take three decimals; a group given in radians keeps five everywhere.
  const bool degrees = a.Vek != 0;
  // Values 7 and 8 are the group's Theta and Phi in the table heading. Both formats use fields ten
  // wide, so changing the decimals does not shift the columns.
  vx::rt::write(Listing_Unit, degrees ? "(1x,a,1x,a,12x,6f10.5,2f10.3,2i5)" : "(1x,a,1x,a,12x,8f10.5,2i5)",
                a.Atom.view(), a.Typ.view(), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), a.Spc, mult);
  vx::rt::write(Listing_Unit, "(17x,a,8f10.2)", "Codes: ", c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8));
  // In degrees, the three-decimal fields fall on values 10, 11, 15 and 16. The origin of the
  // group, values 12 to 14, keeps five decimals in either unit.
  vx::rt::write(Listing_Unit, degrees ? "(17x,a,f10.5,2f10.3,3f10.5,2f10.3)" : "(17x,a,8f10.5)", " P9--> ", v(9),
                v(10), v(11), v(12), v(13), v(14), v(15), v(16));
  // One code fewer than the values above, since P16 is an indicator and no code is printed for it.
  vx::rt::write(Listing_Unit, "(17x,a,7f10.2)", "Codes: ", c(9), c(10), c(11), c(12), c(13), c(14), c(15));
}

// The limits and step of the group angles a search varies follow the angles into radians, once per limit line.
// The name is the one the limit line gave, recognised with its leading blanks removed.
void angle_limits_to_radians() {
  RD::Run_Record& run = RD::Run;
  // Only these values of Cry go on to the conversion; for any other the limits are left in the
  // unit they were read in.
  if (std::abs(run.Cry) != 2 && std::abs(run.Cry) != 3) return;
  if (!run.Limit_Lines.allocated() || !D::ILI.allocated() || !D::NAMPAR.allocated()) return;
  // The loop stops at the shortest of the declared count and the two tables it indexes by limit
  // line.
  const int nre = std::min({run.Nre, run.Limit_Lines.ubound(), D::ILI.ubound()});
  // The product is formed in double and then narrowed, so 90 degrees is stored as about 1.570796.
  const auto rad = [](float x) { return static_cast<float>(static_cast<double>(x) * Vardex_Constants::Rad_Per_Deg); };
  for (int i = 1; i <= nre; ++i) {
    RD::Limit_Line& l = run.Limit_Lines(i);
    const int n = D::ILI(i);
    // In_Radians guards against a second conversion when another rigid-body phase calls this
    // again: 90 would become 1.5708 and then 0.0274. The other tests keep n inside the name table
    // and both limit tables.
    if (l.In_Radians || n < 1 || n > D::NAMPAR.ubound() || n > D::VLIM1.ubound() || n > D::VLIM2.ubound()) continue;
    const std::string name = vx::rt::adjustl(D::NAMPAR(n).view());
    // The first comparison starts at the second character, so any single letter may stand before
    // hRGB. Removing the leading blanks first is what makes these fixed positions valid.
    if (name.substr(1, 4) != "hRGB" && name.substr(0, 5) != "PhiIn") continue;
    // The step is in the same unit as the limits, so all three change together before the flag is
    // set.
    D::VLIM1(n) = rad(D::VLIM1(n));
    D::VLIM2(n) = rad(D::VLIM2(n));
    l.Step = rad(l.Step);
    l.In_Radians = true;
    vx::rt::write(Listing_Unit, "(15x,a)", "WARNING! (Angular parameters changed internally to radians: ");
    vx::rt::write(Listing_Unit, "(15x,a,a,3f10.4)", "Limits and step for Simulated Annealing: ", vx::rt::trim(name),
                  D::VLIM1(n), D::VLIM2(n), l.Step);
  }
}

}  // namespace

void Write_Rigid_Body_Banner(int phase) {
  line("");
  line("");
  vx::rt::write(Listing_Unit, "(a,i2)", " ==>  Rigid Body constraints for phase ", phase);
  line("==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==");
  line("     Rigid groups, TLS and molecule groups of the Vardex Viduv engine");
  line("                 See Vardex Manual for more informations");
  line("                 =========================================");
  line("");
}

void Report_Rigid_Body_Model_Lines(int phase) {
  // The sign of Jbt plays no part here; both 4 and -4 are reported as rigid-body phases.
  if (std::abs(RD::Phase(phase).Jbt) != 4) return;
  line(" => Structural model: Rigid-Body refinement");
  Write_Rigid_Body_Banner(phase);
  vx::rt::write(Summary_Unit, "(a,i2)", " => Rigid-Body refinement for phase:", phase);
}

// Besides printing, this stores the multiplicity and chemical occupancy of each atom and then
// starts the change of the angles to radians. The order matters: the table is printed from
// degrees, and the conversion comes after its last line.
void Report_Rigid_Body_Atom_Table(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  line("");
  line(" => Initial parameters ==>");
  line("");
  line(" => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters");
  line("    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB");
  line("    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR");
  line("     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY");
  line("");
  line(" Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ");
  line("                               P9       P10       P11       P12       P13       P14       P15       P16");
  line("");
  // Atoms of all phases share one array, so atom i of this phase is at f + i, with i counted from
  // 1.
  const int f = RD::Atom_Offset(phase);
  const float g = static_cast<float>(ph.SpG.Multiplicity);
  for (int i = 1; i <= ph.Nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(f + i);
    RD::Atom_Setup_Record& s = RD::Atom_Setup(f + i);
    s.Mult = CS::Position_Multiplicity({a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)}, ph.SpG);
    // Scales the occupancy by the general multiplicity over that of the site: 0.25 with g = 8 and
    // a site multiplicity of 2 gives 1.0. A multiplicity of 0 gives 0 instead of a division by
    // zero.
    s.Chem_Occ = s.Mult > 0 ? a.Val(RD::atom::Occ) * g / static_cast<float>(s.Mult) : 0.0f;
    atom_lines(a, s.Mult);
  }
  // The groups are built from radians; the file and the listings keep degrees.
  Vardex_Control_Reader::Rigid_Body_Angles_To_Radians(phase);
  bool degrees = false;
  // One atom with a positive Vek is enough to send the limits through the conversion. They belong
  // to the run and not to the phase, which is why each limit line carries its own flag.
  for (int i = 1; i <= ph.Nat; ++i) degrees = degrees || RD::Atoms(f + i).Vek > 0;
  if (degrees) angle_limits_to_radians();
}

}  // namespace Vardex_Setup::detail
