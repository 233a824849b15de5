// The internal coordinates, origin and chi of rigid-body atoms in the cycle: their update and listings, in the
// place the betas of other phases take.
#include <cstdlib>
#include <string>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"
#include "update/Vardex_Beta_Update.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace Vardex_Beta_Update {

namespace {

namespace RD = Vardex_Run_Data::Update_Writes;
namespace PU = Vardex_Parameter_Update;
namespace A = Vardex_Run_Data::atom;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

constexpr float Deg = Vardex_Constants::Deg_Per_Rad_F;
// Offsets from this slot are used throughout: 0 to 2 are the internal coordinates, 3 to 5 the
// origin and 6 the chi.
constexpr int First = A::Rigid_R;  // r9 .. Chi15
constexpr int Last = A::Rigid_Chi;
constexpr int Count = Last - First + 1;

}  // namespace

// Neither the phase nor the atom range is checked here; the caller must pass a valid phase and a
// count already held within NATS. As with the betas, the shifts are applied even when both flags
// are off.
void Update_Rigid_Body_Coordinates(int phase, int first, int nat, bool listing, bool summary) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // Listing factors of Xo, Yo, Zo: a layered phase lists its stacking coordinate in units of the layer.
  vx::rt::FVec<float, 3> f{1.0f, 1.0f, 1.0f};
  // With Layer_Axis 3 and Layer_Order 2, a stored Zo of 0.25 is listed as 0.5. An axis outside 1
  // to 3 leaves the factors at one.
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) f(ph.Layer_Axis) = static_cast<float>(ph.Layer_Order);
  if (listing) {
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write_line(Listing_Unit, std::string(" Atom        r9       dr9       sr9") +
                                         "     the10      dt10      st10     phi11      dP11      sP11");
    vx::rt::write_line(Listing_Unit, std::string("           Xo12      dX12      sX12      Yo13      dY13      sY13") +
                                         "      Zo14      dZ14      sZ14");
    vx::rt::write_line(Listing_Unit, "          Chi15      dC15      sC15");
    vx::rt::write_line(Listing_Unit, "");
  }
  if (summary) {
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, " =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):");
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15");
    vx::rt::write_line(Summary_Unit, "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15");
    vx::rt::write_line(Summary_Unit, "");
  }
  const float relax = RD::Run.R_an;
  for (int i = 1; i <= nat; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(first + i);
    // v, d, s: value, shift and deviation of slots 9 to 15 as listed (0-based from r9).
    float v[Count], d[Count], s[Count];
    for (int k = 0; k < Count; ++k) {
      const int slot = First + k;
      PU::Apply_Common_Rule(a.Val(slot), a.Num(slot), Vardex_Code_Multiplier::multiplier(a.Code(slot)), relax, d[k],
                            s[k]);
      // Copied after the rule has run, so the listed value includes its shift. The conversions
      // below work on these copies and leave the stored parameters in their own units.
      v[k] = a.Val(slot);
    }
    // Offsets 3, 4 and 5 take factors 1, 2 and 3; shift and deviation are scaled along with the
    // value so that a row stays in one unit.
    for (int k = 3; k <= 5; ++k) {
      v[k] *= f(k - 2), d[k] *= f(k - 2), s[k] *= f(k - 2);
    }
    const bool degrees = a.Vek >= 1;
    if (degrees) {
      // Angles are held in radians: the group's chi always, the internal angles by the coordinate kind.
      const int kind = a.Mag;
      // A kind outside 0 to 3 gets no rows, though its parameters have already been moved above.
      if (kind < 0 || kind > 3) continue;
      const auto to_deg = [&](int k) { v[k] *= Deg, d[k] *= Deg, s[k] *= Deg; };
      to_deg(6);
      // Kinds 0 and 3 have both internal angles converted and kind 2 only the10, its phi11 being
      // listed as stored; kind 1 has neither, so chi alone changes.
      if (kind == 0 || kind == 3 || kind == 2) to_deg(1);
      if (kind == 0 || kind == 3) to_deg(2);
      if (listing) {
        vx::rt::write(Listing_Unit, "(1x,a,3f10.6,6f10.3)", a.Atom.view(), v[0], d[0], s[0], v[1], d[1], s[1], v[2],
                      d[2], s[2]);
        vx::rt::write(Listing_Unit, "(7x,9f10.6)", v[3], d[3], s[3], v[4], d[4], s[4], v[5], d[5], s[5]);
        vx::rt::write(Listing_Unit, "(7x,3f10.3)", v[6], d[6], s[6]);
      }
      if (summary) {
        // In this branch each value is followed directly by its deviation, the first row holding
        // the internal coordinates and the second the origin and chi.
        vx::rt::write(Summary_Unit, "(1x,a,2(1x,f9.5),4(1x,f9.3))", a.Atom.view(), v[0], s[0], v[1], s[1], v[2], s[2]);
        vx::rt::write(Summary_Unit, "(7x,6(1x,f9.5),2(1x,f9.3))", v[3], s[3], v[4], s[4], v[5], s[5], v[6], s[6]);
      }
      // Keeps the atom from being written a second time by the rows below, which list the angles
      // as stored.
      continue;
    }
    if (listing) {
      vx::rt::write(Listing_Unit, "(1x,a,9f10.6)", a.Atom.view(), v[0], d[0], s[0], v[1], d[1], s[1], v[2], d[2], s[2]);
      vx::rt::write(Listing_Unit, "(7x,9f10.6)", v[3], d[3], s[3], v[4], d[4], s[4], v[5], d[5], s[5]);
      vx::rt::write(Listing_Unit, "(7x,3f10.6)", v[6], d[6], s[6]);
    }
    if (summary) {
      // Here the values come first and the deviations after them: the seventh value, chi, no
      // longer fits this row and opens the next, ahead of the seven deviations.
      vx::rt::write(Summary_Unit, "(1x,a,6(1x,f9.5))", a.Atom.view(), v[0], v[1], v[2], v[3], v[4], v[5]);
      vx::rt::write(Summary_Unit, "(7x,8(1x,f9.5))", v[6], s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
    }
  }
}

}  // namespace Vardex_Beta_Update
