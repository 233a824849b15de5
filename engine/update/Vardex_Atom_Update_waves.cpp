// Atom parameters of a phase in the cycle: the displacement waves of modulated phases and their listings.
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
#include "update/Vardex_Atom_Update.hpp"
#include "update/Vardex_Atom_Update_internal.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace Vardex_Atom_Update {

namespace {

namespace RD = Vardex_Run_Data::Update_Writes;
namespace D = Vardex_Dimensions;
namespace PU = Vardex_Parameter_Update;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

// Scales by 1E05 and drops the fraction, so 0.5 gives 50000 and 0.000019 gives 1, not 2.
int hundred_thousandths(float x) {
  const float v = 100000.0f * x;
  // The negated test also catches a NaN, which fails every comparison and so gives 999999999.
  // Without this line a huge or undefined deviation would reach the cast to int, whose result is
  // undefined out of range.
  if (!(std::fabs(v) < 1.0e9f)) return v < 0.0f ? -999999999 : 999999999;
  return static_cast<int>(v);
}

// Value, "(", deviation in units of the fifth decimal, ") " for the slots first .. last.
std::string summary_values(const RD::Control_Atom_Record& a, const float* sigma, int first, int last) {
  std::string s;
  // The deviations count from 0 at slot `first`, while the values are read by their slot number,
  // so a caller starting further into a term must move the sigma pointer by the same amount.
  for (int c = first; c <= last; ++c)
    s.append(vx::rt::sformat("(f8.5,a,i4,a)", a.Val(c), "(", hundred_thousandths(sigma[c - first]), ") "));
  return s;
}

}  // namespace

// The shifts are applied whether or not anything is listed; the two flags govern the output alone.
void Update_Phase_Waves(int phase, bool listing, bool summary) {
  if (phase < 1 || phase > D::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (std::abs(ph.Jbt) != 15 || ph.DepMat == 0) return;
  const RD::Run_Record& run = RD::Run;
  if (listing) {
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write_line(Listing_Unit, " => Atomic Displacement parameters, shifts, and standard deviations");
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write_line(Listing_Unit, " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         "
                                     "DPhas  dDPhas sDPhas");
  }
  if (summary) {
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, " ==> Atomic Displacement parameters:");
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas");
    vx::rt::write_line(Summary_Unit, "");
  }
  const int first = RD::Atom_Offset(phase);
  // The inner max keeps the upper bound of the clamp from falling below zero when the offset is
  // already past NATS, and the clamp keeps first + i within NATS.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  for (int i = 1; i <= nat; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(first + i);
    // A negative count gives no terms, and one above the maximum is cut so that the slots stay
    // within those of the waves.
    const int terms = std::clamp(a.N_Terms, 0, RD::atom::Wave_Max_Terms);
    for (int j = 1; j <= terms; ++j) {
      float shift[RD::atom::Wave_Values] = {}, sigma[RD::atom::Wave_Values] = {};
      // Slot of the term's first value: f to f + 2 hold the first triple, f + 3 to f + 5 the
      // imaginary one and f + 6 the phase.
      const int f = RD::atom::Wave(j, 1);
      for (int v = 0; v < RD::atom::Wave_Values; ++v) {
        float sg = 0.0f;
        PU::Apply_Common_Rule(a.Val(f + v), a.Num(f + v), Vardex_Code_Multiplier::multiplier(a.Code(f + v)), run.R_at,
                              shift[v], sg);
        // The deviation as refined: a poorly determined wave must not read as one known to 1.0.
        sigma[v] = sg;
      }
      if (listing) {
        // `from` and `to` are offsets within the term, so the value is read at f + v but its shift
        // and deviation at v.
        const auto triples = [&](int from, int to) {
          std::string s;
          for (int v = from; v <= to; ++v)
            s.append(vx::rt::sformat("(f8.5)", a.Val(f + v)))
                .append(detail::table_field(shift[v]))
                .append(detail::table_field(sigma[v]));
          return s;
        };
        // The atom's name stands at its first term; later terms get blanks instead.
        const std::string lead = j == 1 ? std::string(" ").append(a.Atom.view()).append("  ") : std::string(9, ' ');
        vx::rt::write_line(Listing_Unit, lead + triples(0, 2));
        const std::string lead2 = j == 1 ? std::string(7, ' ') : std::string(9, ' ');
        vx::rt::write_line(Listing_Unit, lead2 + triples(3, 6) + "  <-- imaginary component+phase");
      }
      if (summary) {
        // Unlike the listing, the summary repeats the name for each term.
        vx::rt::write_line(Summary_Unit,
                           std::string(" ").append(a.Atom.view()).append("  ").append(summary_values(a, sigma, f, f + 2)));
        const std::string lead2 = j == 1 ? std::string(9, ' ') : std::string(7, ' ');
        // Both arguments move on by three: slot f + 3 pairs with sigma[3], and the last one, f +
        // 6, with the phase's sigma[6].
        vx::rt::write_line(Summary_Unit, lead2 + summary_values(a, sigma + 3, f + 3, f + 6) + " <-- imaginary components");
      }
    }
  }
}

}  // namespace Vardex_Atom_Update
