#include "update/Vardex_Restraint_Reports.hpp"

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace Vardex_Restraint_Reports {

namespace {
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
constexpr const char* Chi2_Text = " => Global user-weigthed Chi2 (Bragg contrib.): ";
}  // namespace

void Write_Chi2_Lines(bool listing, bool summary) {
  const float chi2 = Vardex_Refinement_Cycles::Chi2_Current;
  if (listing) vx::rt::write(Listing_Unit, "(/,a,g10.3)", Chi2_Text, chi2);
  if (summary) vx::rt::write(Summary_Unit, "(/,a,g10.3)", Chi2_Text, chi2);
  Vardex_Front_End::Write_Message(Chi2_Text, 0, chi2, 2);
}

}  // namespace Vardex_Restraint_Reports
