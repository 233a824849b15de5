// Run set-up, conditions report: the soft constraints of a phase on distances, angles and magnetic moments, with
// the symmetry operations that place their atoms.
#include <algorithm>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Setup::detail {

namespace RD = Vardex_Run_Data;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

// Sends the same text to the listing and the summary, so the sentence that names a constraint
// cannot differ between them. Symmetry details go through write_line to the listing alone.
void both(const std::string& line) {
  vx::rt::write_line(Listing_Unit, line);
  vx::rt::write_line(Summary_Unit, line);
}

// "     (ITnum) rotation + {t}": the cubic operators 1-24 and their products with the inversion 25-48, the
// hexagonal ones 1-12 and theirs 13-24; the reader admits no other operator number.
std::string operator_line(int op, float t1, float t2, float t3) {
  // Position in the operator table, worked out from the signed number op, which also tells which
  // of the two tables applies.
  int it = 0;
  std::string rotation;
  // Four ranges of op share this chain. Cubic: op 5 gives 5 and op -3 gives 27, the inverted half
  // starting after 24. Hexagonal: op 30 gives 6 and op -25 gives 13, the inverted half starting
  // after 12. An op of 0 would fall into the last branch as -12, which the range tests below keep
  // out of the tables.
  if (op >= 1 && op <= 24) {
    it = op;
  } else if (op <= -1 && op >= -24) {
    it = -op + 24;
  } else if (op > 24) {
    it = op - 24;
  } else {
    it = -op - 12;
  }
  // The table has to be chosen from op, because it alone is ambiguous: op 6 and op 30 both give 6,
  // once as a cubic operator and once as a hexagonal one.
  const bool cubic = op >= -24 && op <= 24;
  // The bounds are those of each table, 48 cubic and 24 hexagonal entries. Outside them rotation
  // stays empty and the line is still written.
  if (cubic && it >= 1 && it <= 48) rotation = CS::Cubic_Operator_Texts(it).view();
  if (!cubic && it >= 1 && it <= 24) rotation = CS::Hexagonal_Operator_Texts(it).view();
  // The rotation text is set right-aligned in 14 characters so that the translations of successive
  // operators line up under the heading.
  return vx::rt::sformat("(a,i2,a,a,a,3f8.4,a)", "     (", it, ") ", vx::rt::adjustr(vx::rt::fit(rotation, 14)), " + {",
                         t1, t2, t3, "}");
}

}  // namespace

// Writes one block for each kind of constraint whose count is not zero. The summary receives the
// headings and values, then a pointer to the listing where symmetry operators apply.
void Report_Soft_Constraints(int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Restraints& rs = RD::Restraints(ph);
  if (phase.Dis != 0) {
    vx::rt::write(Listing_Unit, "(/,a,i3,/)", " => Constraints on distances for phase", ph);
    vx::rt::write(Summary_Unit, "(a,i3)", " => Constraints on distances for phase", ph);
    // The count is capped at NCONST before the 1-based table is read. A negative count would pass
    // the test above but give no turns of the loop.
    for (int k = 1; k <= std::min(phase.Dis, Vardex_Dimensions::NCONST); ++k) {
      const RD::Distance_Restraint& d = rs.Dist(k);
      both(std::string("    Distance between ") + vx::rt::trim(d.Label1.view()) + " and " + vx::rt::trim(d.Label2.view()) +
           vx::rt::sformat("(a,f9.5,a,f9.5)", " is ", d.Dist, " with standard error: ", d.Sigma));
      vx::rt::write_line(Listing_Unit, " -> The following operation will be applied to the second atom:");
      vx::rt::write_line(Listing_Unit, "    ITnum  Rotation part       Associated Translation");
      // A distance has one operator, because the first atom stays where it is given and only the
      // second is moved.
      vx::rt::write_line(Listing_Unit, operator_line(d.Op, d.Tr(1), d.Tr(2), d.Tr(3)));
    }
    vx::rt::write_line(Summary_Unit, "    (See output file *.OUT for symmetry details)");
  }
  if (phase.Ang != 0) {
    vx::rt::write(Listing_Unit, "(/,a,i3,/)", " => Constraints on angles for phase", ph);
    vx::rt::write(Summary_Unit, "(a,i3)", " => Constraints on angles for phase", ph);
    for (int k = 1; k <= std::min(phase.Ang, Vardex_Dimensions::NCONST); ++k) {
      const RD::Angle_Restraint& a = rs.Angle(k);
      both(std::string("    Angle between atoms ") + vx::rt::trim(a.Label1.view()) + ", " + vx::rt::trim(a.Label2.view()) +
           " and " + vx::rt::trim(a.Label3.view()) +
           vx::rt::sformat("(a,f9.5,a,f9.5)", " is ", a.Angle, " with standard error: ", a.Sigma));
      vx::rt::write_line(Listing_Unit, " -> The following operation will be applied to the second and third atoms:");
      vx::rt::write_line(Listing_Unit, "    ITnum  Rotation part       Associated Translation");
      // Tr holds two translations in a row: elements 1 to 3 belong to Op1 and the second atom, 4
      // to 6 to Op2 and the third. The first atom is not moved.
      vx::rt::write_line(Listing_Unit, operator_line(a.Op1, a.Tr(1), a.Tr(2), a.Tr(3)));
      vx::rt::write_line(Listing_Unit, operator_line(a.Op2, a.Tr(4), a.Tr(5), a.Tr(6)));
    }
    vx::rt::write_line(Summary_Unit, "    (See output file *.OUT for symmetry details)");
  }
  if (phase.Mom != 0) {
    vx::rt::write(Listing_Unit, "(/,a,i3,/)", " => Constraints on magnetic moments for phase", ph);
    vx::rt::write(Summary_Unit, "(a,i3)", " => Constraints on magnetic moments for phase", ph);
    for (int k = 1; k <= std::min(phase.Mom, Vardex_Dimensions::NCONST); ++k) {
      const RD::Moment_Restraint& m = rs.Moment(k);
      // A moment concerns a single atom, so this block has no operator lines and the summary needs
      // no pointer to them.
      const std::string line = std::string("    Moment of ") + vx::rt::trim(m.Label.view()) +
                               vx::rt::sformat("(a,f8.3,a,f8.5)", " is ", m.Moment, " with standard error: ", m.Sigma);
      both(line);
      both("");
    }
  }
}

}  // namespace Vardex_Setup::detail
