// Form-factor parameters of the atoms of a phase in the cycle: their update with the runaway guard, listings and
// the moments of model atoms.
#include "update/Vardex_Form_Factor_Update.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace Vardex_Form_Factor_Update {

namespace {

namespace RD = Vardex_Run_Data::Update_Writes;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace PU = Vardex_Parameter_Update;
namespace A = Vardex_Run_Data::atom;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

// Limit handed to the guarded rule, in the units of the parameter itself; one value serves every
// form-factor slot whatever its scale.
constexpr float Runaway_Shift = 10.0f;
// The work arrays have Last_Slot + 1 elements, so a slot number indexes them directly and element
// 0 stays unused.
constexpr int Last_Slot = 64;
constexpr int Listed_Last = A::Form_First + 13;  // f14
constexpr int Model_First = Listed_Last + 1;     // the further coefficients of a multipolar model
constexpr int Model_Last = A::Form_First + 31;

void listing_header() {
  for (const char* l : {"", " =>", "", "", " Form-Factor Parameters and ADPs:", "", "",
                        " Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..", "",
                        " Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23", ""})
    vx::rt::write_line(Listing_Unit, l);
}

void summary_header() {
  for (const char* l : {"", " =>Form-Factor Parameters and ADPs:", "",
                        "Atom        f1        f2        f3        f4        f5        f6        f7",
                        "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
                        "            f8        f9       f10       f11       f12       f13       f14",
                        "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
                        "         bet11     bet22     bet33     bet12     bet13     bet23",
                        "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23"})
    vx::rt::write_line(Summary_Unit, l);
}

void runaway_warning() {
  FE::Write_Line(" Warning! A form-factor parameter is undergoing a crazy variation!");
  FE::Write_Line(" Program is fixing such parameter to its previous value! ");
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, " ----> Warning! Some form-factor parameter is undergoing a crazy variation!");
  vx::rt::write_line(Listing_Unit, "       Program is fixing such parameter to its previous value (s.d. unreliable)");
}

// The triples (value, shift, deviation) of slots first..last, two to a line, the first line after the label.
void triples(std::string_view lead, const RD::Control_Atom_Record& a, int first, int last, const std::vector<float>& shift,
             const std::vector<float>& sigma) {
  // Collects numbers until two triples are ready; the label goes out with the first line, and
  // later lines are indented by seven blanks instead.
  std::vector<float> row;
  bool first_line = true;
  auto flush = [&] {
    if (row.empty()) return;
    if (first_line)
      vx::rt::write(Listing_Unit, "(a,a,6f12.6)", lead, a.Atom, row);
    else
      vx::rt::write(Listing_Unit, "(7x,6f12.6)", row);
    first_line = false;
    row.clear();
  };
  for (int s = first; s <= last; ++s) {
    row.push_back(a.Val(s));
    row.push_back(shift[static_cast<size_t>(s)]);
    row.push_back(sigma[static_cast<size_t>(s)]);
    if (row.size() == 6) flush();
  }
  // Writes a last half-filled line when the range has an odd number of slots; after an even number
  // the row is already empty and flush returns at once.
  flush();
}

// Values (or deviations) of slots first..last, each one blank and F9.5, after the lead.
std::string numbers(const std::vector<float>& v, int first, int last) {
  // Each number takes ten columns, so the seven values of a summary line fill 70 columns after the
  // lead.
  std::string s;
  for (int k = first; k <= last; ++k) s.append(vx::rt::sformat("(1x,f9.5)", v[static_cast<size_t>(k)]));
  return s;
}

// n blanks to start a line with: joined by append, not by +, which GCC 12 at -O3 warns about (-Wrestrict).
std::string lead(int n) { return std::string(static_cast<size_t>(n), ' '); }

bool magnetic_model(std::string_view typ, bool& multipolar) {
  // Assigned on every call, so the caller's flag is also cleared for the other model types.
  multipolar = typ == "MULT";
  return multipolar || typ == "DIPO" || typ == "DISP" || typ == "QUAD" || typ == "HXAP";
}

}  // namespace

void Update_Phase_Form_Factors(int phase, bool listing, bool summary) {
  if (phase < 1 || phase > D::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (std::abs(ph.Jbt) == 2 || std::abs(ph.Jbt) == 3) return;
  if (ph.Atom_Line_Level != 3 && ph.Atom_Line_Level != 4) return;
  const bool rigid = std::abs(ph.Jbt) == 4;
  const int first = RD::Atom_Offset(phase);
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires, and the
  // outer bound stops the loop at the last atom record.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  if (listing) listing_header();
  if (summary) summary_header();
  const float relax = RD::Run.R_an;
  for (int i = 1; i <= nat; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(first + i);
    if (rigid && a.N_t < 4) continue;
    // Fresh zeros for each atom: a slot without a parameter number is skipped below and so prints
    // a zero shift and deviation, not those of the atom before.
    std::vector<float> shift(Last_Slot + 1, 0.0f), sigma(Last_Slot + 1, 0.0f);
    for (int s = A::Beta_First; s <= Last_Slot; ++s) {
      const float m = Vardex_Code_Multiplier::multiplier(a.Code(s));
      const int p = a.Num(s);
      size_t k = static_cast<size_t>(s);
      // The betas are moved once, by their own section: here they are only listed.
      if (s <= A::Beta_Last) {
        // Fills shift and deviation without being given the value. Applying the shift here as well
        // would move the betas twice in one cycle.
        PU::Common_Rule_Values(p, m, relax, shift[k], sigma[k]);
        continue;
      }
      if (p == 0) continue;
      bool refused = false;
      // The value is passed by reference and moved in place, while the shift and deviation are
      // kept for the listings; refused starts false for each slot, so one runaway slot does not
      // mark the next.
      PU::Apply_Guarded_Rule(a.Val(s), p, m, relax, Runaway_Shift, shift[k], sigma[k], refused);
      if (refused) runaway_warning();
    }
    if (listing) triples(" ", a, A::Beta_First, Listed_Last, shift, sigma);
    // Copied after the loop above, so the summary shows the values as they stand after this
    // cycle's shifts.
    std::vector<float> value(Last_Slot + 1, 0.0f);
    for (int s = 1; s <= Last_Slot; ++s) value[static_cast<size_t>(s)] = a.Val(s);
    if (summary) {
      const std::string label(a.Atom.view());
      vx::rt::write_line(Summary_Unit, lead(1).append(label).append(numbers(value, A::Form_First, A::Form_First + 6)));
      vx::rt::write_line(Summary_Unit, lead(7).append(numbers(sigma, A::Form_First, A::Form_First + 6)));
      vx::rt::write_line(Summary_Unit, lead(7).append(numbers(value, A::Form_First + 7, Listed_Last)));
      vx::rt::write_line(Summary_Unit, lead(7).append(numbers(sigma, A::Form_First + 7, Listed_Last)));
    }
    bool multipolar = false;
    const bool model = magnetic_model(a.Typ.view(), multipolar);
    float moment = 0.0f, moment_sigma = 0.0f;
    if (model) {
      // The moment of a model atom starts from the first form-factor parameter and its deviation.
      moment = a.Val(A::Form_First);
      moment_sigma = sigma[A::Form_First];
    }
    if (multipolar) {
      // A multipolar atom adds the third parameter. The deviations are summed directly, not in
      // quadrature: 0.03 and 0.04 give 0.07, not 0.05.
      moment += a.Val(A::Form_First + 2);
      moment_sigma += sigma[A::Form_First + 2];
      if (listing) {
        std::vector<float> row;
        // The range holds 18 slots, hence 54 numbers or nine full rows of six, so nothing is left
        // in row after the loop. A change of the range to an odd number of slots would need a
        // final write.
        for (int s = Model_First; s <= Model_Last; ++s) {
          row.insert(row.end(), {a.Val(s), shift[static_cast<size_t>(s)], sigma[static_cast<size_t>(s)]});
          if (row.size() == 6) {
            vx::rt::write(Listing_Unit, "(5x,6f12.6)", row);
            row.clear();
          }
        }
      }
      // The same 18 slots are split 7, 7 and 4 for the summary, each line of values followed by
      // its deviations.
      if (summary)
        for (const auto& [lo, hi] : {std::pair{Model_First, Model_First + 6}, std::pair{Model_First + 7, Model_First + 13},
                                     std::pair{Model_First + 14, Model_Last}}) {
          vx::rt::write_line(Summary_Unit, lead(5).append(numbers(value, lo, hi)));
          vx::rt::write_line(Summary_Unit, lead(5).append(numbers(sigma, lo, hi)));
        }
    }
    // For these atoms the summary gains the betas, which the four lines above leave out.
    if (a.N_t == 5) {
      if (listing) triples(" ", a, A::Beta_First, A::Beta_Last, shift, sigma);
      if (summary) {
        vx::rt::write_line(Summary_Unit,
                           lead(1).append(a.Atom.view()).append(numbers(value, A::Beta_First, A::Beta_Last)));
        vx::rt::write_line(Summary_Unit, lead(5).append(numbers(sigma, A::Beta_First, A::Beta_Last)));
      }
    }
    // Comes after the multipolar block, because that block may still add to the moment and its
    // deviation.
    if (model) {
      const std::string text = vx::rt::sformat("(8x,a,f10.4,a,f10.4,a)", "Magnetic Moment: ", moment, " (+/- ",
                                               moment_sigma, ") Bohr magnetons");
      if (listing) {
        vx::rt::write_line(Listing_Unit, text);
        vx::rt::write_line(Listing_Unit, "");
      }
      if (summary) {
        vx::rt::write_line(Summary_Unit, text);
        vx::rt::write_line(Summary_Unit, "");
      }
    }
  }
}

}  // namespace Vardex_Form_Factor_Update
