/*
 * Carries the atom parameters of one phase through the update of a refinement cycle and prints
 * them on the listing, the summary and the Rpa unit. Update_Phase_Atoms writes the headers, then
 * takes the atoms one by one: the common parameter rule runs on the slots first, and the lines are
 * printed from the stored values and the local shifts and deviations it gave. The layer factors
 * and the conversion to degrees act on printed numbers only, not on the run data.
 */
#include "update/Vardex_Atom_Update.hpp"
#include "update/Vardex_Atom_Update_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace Vardex_Atom_Update {

namespace {

namespace RD = Vardex_Run_Data::Update_Writes;
namespace D = Vardex_Dimensions;
namespace PU = Vardex_Parameter_Update;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Rpa_Unit;
using Vardex_Constants::Deg_Per_Rad_F;
// The work arrays shift and sigma have this size, so a slot printed from them must lie in 1..8.
constexpr int Atom_Slots = 8;

// Either sign of kinds 2 and 3 counts. For these phases the headers stop before the atom titles
// and the summary has no atom lines.
bool profile_matching(int jbt) { return std::abs(jbt) == 2 || std::abs(jbt) == 3; }
bool rigid_body(int jbt) { return std::abs(jbt) == 4; }

// Integer part (towards zero) of a parenthesised deviation; a value beyond any field gives its overflow marks.
int truncated(float x) {
  // The negated comparison also catches NaN, which fails every comparison and so gives 999999999.
  // Converting such values to int would be undefined, and nine digits overflow the i3 and i4
  // fields of the callers.
  if (!(std::fabs(x) < 1.0e9f)) return x < 0.0f ? -999999999 : 999999999;
  return static_cast<int>(x);
}

// The reflections of the phase in the pattern. Integrated-intensity phases (Irf +-4), which would take the
// second counter of the reflection stage, are refused by the reader in this build.
int reflection_count(int phase, int pattern) { return RD::Phase_Pattern(phase, pattern).N_Refl; }

void output_header(int k, const RD::Phase_Record& ph, bool structure) {
  const std::string rule = " " + std::string(87, '-');
  vx::rt::write_line(Listing_Unit, rule);
  vx::rt::write(Listing_Unit, "(a,i2,a,a70)", " => Phase ", k, " Name: ", ph.Name);
  vx::rt::write_line(Listing_Unit, rule);
  // The titles below belong to the f8.5 columns that Update_Phase_Atoms writes for each atom, so
  // the two have to change together.
  if (!structure) return;
  vx::rt::write_line(Listing_Unit, " => New parameters, shifts, and standard deviations");
  vx::rt::write_line(Listing_Unit, "");
  if (rigid_body(ph.Jbt)) {
    vx::rt::write_line(Listing_Unit, std::string(" Atom        x1     dx1     sx1       y2     dy2     sy2       ") +
                                "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5");
    vx::rt::write_line(Listing_Unit, "          Thet7     dP7     sT7     Phi8     dP8     sP8");
  } else {
    vx::rt::write_line(Listing_Unit, std::string(" Atom        x       dx      sx       y       dy      sy       ") +
                                "z       dz      sz       B       dB      sB" + "      occ.    docc.   socc.");
  }
  vx::rt::write_line(Listing_Unit, "");
}

void summary_header(int k, const RD::Phase_Record& ph, bool structure) {
  const std::string rule(78, '-');
  vx::rt::write_line(Summary_Unit, "");
  vx::rt::write_line(Summary_Unit, rule);
  vx::rt::write(Summary_Unit, "(a,i2,a,a40,a20)", " => Phase No. ", k, " ", ph.Name, ph.SpaceGroup_Symbol);
  vx::rt::write_line(Summary_Unit, rule);
  vx::rt::write_line(Summary_Unit, "");
  const int npatt = std::clamp(RD::Run.NPATT, 0, D::NPATT);
  for (int p = 1; p <= npatt; ++p) {
    // Patterns that are not refined, or to which the phase does not contribute, get no reflection
    // count.
    if (RD::Run.Refine_Pattern(p) == 0 || RD::Phase_Pattern(k, p).Contributes == 0) continue;
    const RD::Pattern_Record& pat = RD::Pattern(p);
    // Two differing wavelengths add "/2" after the count, but the count itself is not halved: 240
    // reflections print as 240/2.
    const char* tail = std::fabs(pat.Lambda1 - pat.Lambda2) > 1.0e-6f ? "/2" : "  ";
    vx::rt::write(Summary_Unit, "(a,i3,a,i6,a,/)", " =>  No. of reflections for pattern#: ", p, ":", reflection_count(k, p),
                  tail);
  }
  // These records come before the structure test, so a profile-matching phase gets them too,
  // though no ATOM or SIGM records follow for it.
  if (RD::Run.Rpa >= 1) {
    vx::rt::write(Rpa_Unit, "(a,i1,a,a30)", "PHAS", k, " ", ph.Name);
    vx::rt::write(Rpa_Unit, "(a,a20)", "SPGR ", ph.SpaceGroup_Symbol);
    vx::rt::write(Rpa_Unit, "(a,i4)", "NATM ", ph.Nat);
    vx::rt::write(Rpa_Unit, "(a,4i4)", "COND ", ph.Jbt, ph.Atom_Line_Level, ph.Str, ph.Furth);
  }
  if (!structure) return;
  vx::rt::write_line(Summary_Unit, "");
  if (rigid_body(ph.Jbt)) {
    vx::rt::write_line(Summary_Unit, "   ==> ATOM PARAMETERS (Rigid Body description) :");
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, "  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
    vx::rt::write_line(Summary_Unit, "            Thet7   sT7    Phi8   sP8");
  } else {
    vx::rt::write_line(Summary_Unit, " ==> ATOM PARAMETERS:");
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult");
  }
}

}  // namespace

// The flags listing and summary govern the output alone; the parameter rule runs on the atoms even
// when both are false. A phase number out of range does nothing.
void Update_Phase_Atoms(int phase, bool listing, bool summary) {
  if (phase < 1 || phase > D::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Run_Record& run = RD::Run;

  // Listing factors of x, y, z, B and occupancy: a layered phase lists its stacking coordinate in units of the
  // layer, so that coordinate, its shift and its deviation appear multiplied by the layer multiplier.
  vx::rt::FVec<float, 5> f{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  // With Layer_Axis 3 and Layer_Order 2, a stored z of 0.12500 is listed as 0.25000 and its
  // deviation of 0.00010 as 0.00020.
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) f(ph.Layer_Axis) = static_cast<float>(ph.Layer_Order);

  const bool structure = !profile_matching(ph.Jbt);
  const bool rigid = rigid_body(ph.Jbt);
  // In a magnetic phase the loop ends at the occupancy. Later slots do not pass through the rule
  // here, and their shift and sigma stay zero.
  const int slots = PU::Magnetic_Phase(ph) ? RD::atom::Occ : Atom_Slots;
  const int first = RD::Atom_Offset(phase);
  // The clamp keeps first + i within the NATS atom rows: with 3 rows left, a phase of 5 atoms has
  // 3 treated, and with none left the loop is empty.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));

  if (listing) output_header(phase, ph, structure);
  if (summary) summary_header(phase, ph, structure);

  bool any_active = false;
  for (int p = 1; p <= std::clamp(run.NPATT, 0, D::NPATT); ++p)
    if (run.Refine_Pattern(p) != 0) any_active = true;

  for (int i = 1; i <= nat; ++i) {
    const int row = first + i;
    RD::Control_Atom_Record& a = RD::Atoms(row);
    vx::rt::FVec<float, Atom_Slots> shift{}, sigma{};
    for (int s = 1; s <= slots; ++s) {
      float sg = 0.0f;
      // This has to run before the atom's lines are written, since they take their shifts and
      // deviations from what it returns.
      PU::Apply_Common_Rule(a.Val(s), a.Num(s), Vardex_Code_Multiplier::multiplier(a.Code(s)), run.R_at, shift(s), sg);
      // The deviation as refined: a poorly determined value must not read as one known to 1.0.
      sigma(s) = sg;
    }
    const int deg = a.Vek;  // angles of a rigid group: 1 or more means degrees in the listings

    if (summary && structure && run.Rpa >= 1) {
      // The Rpa records take the stored values and deviations without the layer factors, so a
      // layered phase reads differently here than in the listing.
      vx::rt::write(Rpa_Unit, "(a,a,5f10.5,2i3,i5)", "ATOM ", a.Atom, a.Val(RD::atom::X), a.Val(RD::atom::Y),
                    a.Val(RD::atom::Z), a.Val(RD::atom::Biso), a.Val(RD::atom::Occ), a.In, a.Fin, a.Spc);
      vx::rt::write(Rpa_Unit, "(a,5f10.5)", "SIGM     ", sigma(RD::atom::X), sigma(RD::atom::Y), sigma(RD::atom::Z),
                    sigma(RD::atom::Biso), sigma(RD::atom::Occ));
    }
    if (listing) {
      auto v = [&](int s) { return a.Val(s) * f(s); };
      auto d = [&](int s) { return shift(s) * f(s); };
      auto e = [&](int s) { return sigma(s) * f(s); };
      std::string line = std::string(" ").append(a.Atom.view()).append("  ");
      for (int s = RD::atom::X; s <= RD::atom::Occ; ++s) {
        if (s > RD::atom::X) line.append(" ");
        line.append(vx::rt::sformat("(f8.5)", v(s)))
            .append(detail::table_field(d(s)))
            .append(detail::table_field(e(s)));
      }
      vx::rt::write_line(Listing_Unit, line);
    }
    if (listing && any_active && rigid) {
      // The angles are stored in radians. In degrees they print with three decimals, in radians
      // with five.
      if (deg >= 1)
        vx::rt::write(Listing_Unit, "(a,8x,2(3f8.3,1x))", " ", a.Val(RD::atom::Rigid_Theta) * Deg_Per_Rad_F,
                      shift(RD::atom::Rigid_Theta) * Deg_Per_Rad_F, sigma(RD::atom::Rigid_Theta) * Deg_Per_Rad_F,
                      a.Val(RD::atom::Rigid_Phi) * Deg_Per_Rad_F, shift(RD::atom::Rigid_Phi) * Deg_Per_Rad_F,
                      sigma(RD::atom::Rigid_Phi) * Deg_Per_Rad_F);
      else
        vx::rt::write(Listing_Unit, "(a,8x,2(3f8.5,1x))", " ", a.Val(RD::atom::Rigid_Theta), shift(RD::atom::Rigid_Theta),
                      sigma(RD::atom::Rigid_Theta), a.Val(RD::atom::Rigid_Phi), shift(RD::atom::Rigid_Phi),
                      sigma(RD::atom::Rigid_Phi));
    }
    if (summary && structure) {
      std::string line = std::string(" ").append(a.Atom.view()).append(" ");
      // The deviation is given in units of the last printed decimal, so 100000 goes with f8.5 and
      // 1000 with f6.3 below. A coordinate of 0.25 with sigma 0.000125 gives 12.5, printed as
      // 0.25000(  12).
      for (int s = RD::atom::X; s <= RD::atom::Z; ++s)
        line += vx::rt::sformat("(f8.5,a,i4,a)", a.Val(s) * f(s), "(", truncated(f(s) * 100000.0f * sigma(s)), ") ");
      for (int s = RD::atom::Biso; s <= RD::atom::Occ; ++s)
        line += vx::rt::sformat("(f6.3,a,i3,a)", a.Val(s) * f(s), "(", truncated(f(s) * 1000.0f * sigma(s)), ") ");
      line += vx::rt::sformat("(i4)", RD::Atom_Setup(row).Mult);
      vx::rt::write_line(Summary_Unit, line);
    }
    // The factor 57295.78 is 1000 times the degrees in a radian, which suits the three decimals of
    // f8.3: a sigma of 0.001 radian prints as 57, or 0.057 degrees.
    if (summary && rigid) {
      std::string line(8, ' ');
      for (int s = RD::atom::Rigid_Theta; s <= RD::atom::Rigid_Phi; ++s) {
        if (deg >= 1)
          line += vx::rt::sformat("(f8.3,a,i4,a)", a.Val(s) * Deg_Per_Rad_F, "(", truncated(57295.77951308232f * sigma(s)), ") ");
        else
          line += vx::rt::sformat("(f8.5,a,i4,a)", a.Val(s), "(", truncated(100000.0f * sigma(s)), ") ");
      }
      vx::rt::write_line(Summary_Unit, line);
    }
  }
}

}  // namespace Vardex_Atom_Update

namespace Vardex_Atom_Update::detail {

// Keeps a field eight characters wide with a leading blank, so that neighbouring columns do not
// run together, by giving up decimals as the value grows. For 123.456, five and four decimals
// leave no blank, and three give " 123.456".
std::string table_field(float x) {
  const std::string five = vx::rt::sformat("(f8.5)", x);
  // Negative values above -10 keep five decimals although the sign takes the place of the blank.
  if (five.front() == ' ' || (x < 0.0f && x > -10.0f) || !std::isfinite(x)) return five;
  for (int decimals = 4; decimals >= 0; --decimals) {
    const std::string fewer = vx::rt::sformat("(f8." + std::to_string(decimals) + ")", x);
    if (fewer.front() == ' ') return fewer;
  }
  // Reached when even zero decimals leave no blank, as for 1234567; the five-decimal text is then
  // only overflow marks.
  return five;
}

}  // namespace Vardex_Atom_Update::detail
