// Pattern global parameters in the cycle: the listing of the incident-spectrum, absorption and detector-efficiency
// coefficients of a Laue pattern.
#include <algorithm>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Pattern_Globals.hpp"

namespace Vardex_Pattern_Globals {

namespace {
namespace RD = Vardex_Run_Data;
namespace glb = Vardex_Run_Data::glb;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

// Six numbers of one array from slot first on, after the text.
std::string six(const char* text, const vx::rt::FVec<float, Vardex_Dimensions::NGL>& a, int first) {
  // All six slots first to first + 5 are read with no range check, so the caller must pass a first
  // of at most NGL - 5.
  return vx::rt::sformat("(a,6f12.5)", text, a(first), a(first + 1), a(first + 2), a(first + 3), a(first + 4),
                         a(first + 5));
}

// Values, shifts and sigmas of slots first..first+5, the first of them after an empty line when spaced.
void block(std::vector<std::string>& to, const Laue_Globals_In& in, int first, bool spaced) {
  if (spaced) to.emplace_back();
  to.push_back(six(" Values: ", in.Value, first));
  to.push_back(six(" Shifts: ", in.Shift, first));
  to.push_back(six(" Sigmas: ", in.Sigma, first));
}
}  // namespace

// Works from its argument alone and prints nothing: the lines are collected in order in two
// vectors, which Write_Laue_Globals then sends to their units. Each of the three model numbers
// selects its own section, so the sections can appear in any combination.
Laue_Globals_Out Laue_Globals(const Laue_Globals_In& in) {
  Laue_Globals_Out out;
  auto& L = out.Listing;
  auto& S = out.Summary;
  // A set without any model gives its single line to each output asked for and stops before the
  // title.
  if (in.Inc_Spect == 0 && in.Abs_Model == 0 && in.Det_Eff == 0) {
    const char* const none = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    if (in.Listing) L.emplace_back(none);
    if (in.Summary) S.emplace_back(none);
    return out;
  }
  if (in.Listing)
    for (auto* to : {&L, &S}) {
      to->emplace_back(" => Global parameters of Laue pattern");
      to->emplace_back();
    }
  if (!in.Listing && !in.Summary) return out;

  // Inc_Spect is both a mode and a count: 1 means Chebychev coefficients, 0 and 2 list nothing
  // here, and any other value is taken as a number of histogram points.
  if (in.Inc_Spect == 1) {
    const char* const head = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    L.emplace_back(head);
    for (int n = 1; n <= glb::Flux_Cheb_Count; ++n) {
      const int s = glb::Flux(n);
      L.push_back(vx::rt::sformat("(1x,3f12.5)", in.Value(s), in.Shift(s), in.Sigma(s)));
      L.emplace_back();
    }
    if (in.Summary) {
      S.emplace_back(head);
      for (int n = 1; n <= glb::Flux_Cheb_Count; ++n) {
        const int s = glb::Flux(n);
        // The summary row leaves out the shift that the listing row shows between value and sigma.
        S.push_back(vx::rt::sformat("(1x,2f12.5)", in.Value(s), in.Sigma(s)));
        S.emplace_back();
      }
    }
  } else if (in.Inc_Spect != 2 && in.Inc_Spect != 0) {
    // A count of 30 gives rows 1 to 30, pairing Wavelength(i) with slot Flux(i). The upper limit
    // keeps both indices inside their arrays: the slots left after Flux(0) for the values, IBACP
    // for the wavelengths.
    const char* const head = " =>  Histogram coefficients for interpolating the incident spectrum ";
    // The reader refuses more points than the slots hold; a negative count lists none.
    const int points = std::clamp(in.Inc_Spect, 0, std::min(Vardex_Dimensions::NGL - glb::Flux(0),
                                                            Vardex_Dimensions::IBACP));
    L.emplace_back(head);
    L.emplace_back("    Wavelength       Flux          Shift          Sigma ");
    for (int i = 1; i <= points; ++i) {
      const int s = glb::Flux(i);
      L.push_back(vx::rt::sformat("(4f15.5)", in.Wavelength(i), in.Value(s), in.Shift(s), in.Sigma(s)));
    }
    if (in.Summary) {
      S.emplace_back(head);
      for (int i = 1; i <= points; ++i) {
        const int s = glb::Flux(i);
        S.push_back(vx::rt::sformat("(3f15.5)", in.Wavelength(i), in.Value(s), in.Sigma(s)));
        S.emplace_back();
      }
    }
  }

  // The absorption and detector sections go to the listing only; the summary ends with the
  // incident spectrum.
  if (in.Abs_Model == 1) {
    L.emplace_back(" => Coefficients for modelling the absorption correction");
    L.emplace_back(" ->  A, B, C, D coefficients (exponential) ");
    // These four show their values only, without shifts or sigmas.
    L.push_back(vx::rt::sformat("(4f12.5)", in.Value(glb::Abs(1)), in.Value(glb::Abs(2)), in.Value(glb::Abs(3)),
                                in.Value(glb::Abs(4))));
    L.emplace_back(" -> Absorption Chebychev coefficients for horizontal variable ");
    // A block covers six slots, so starting at 1 and at 7 lists coefficients 1 to 12 of each
    // variable.
    block(L, in, glb::Abs_Cheb_H(1), true);
    block(L, in, glb::Abs_Cheb_H(7), true);
    L.emplace_back(" -> Absorption Chebychev coefficients for vertical variable ");
    block(L, in, glb::Abs_Cheb_V(1), true);
    block(L, in, glb::Abs_Cheb_V(7), true);
    L.emplace_back(" ");
  } else if (in.Abs_Model == 2) {
    L.emplace_back(" ");
    L.emplace_back(" -> Absorption Coefficients for pseudo-spherical correction ");
    // The pseudo-spherical model reads six slots from Abs(1) on, the first four of which hold A to
    // D in the exponential model.
    block(L, in, glb::Abs(1), false);
  }

  if (in.Det_Eff == 1) {
    L.emplace_back(" ");
    L.emplace_back(" -> Detector Efficiency correction coefficients ");
    if (in.Job == 0 || in.Job == 2) L.emplace_back("    The First coefficient is the synchrotron polarisation: rho ");
    block(L, in, glb::Eff(1), true);
    block(L, in, glb::Eff(7), true);
  }
  return out;
}

// The shifts and sigmas come from the module's store, which holds one pattern at a time, so p must
// be the pattern whose update has just filled it. A pattern number out of range writes nothing.
void Write_Laue_Globals(int p, bool listing, bool summary) {
  if (p < 1 || p > Vardex_Dimensions::NPATT) return;
  const RD::Pattern_Record& g = RD::Pattern(p);
  Laue_Globals_In in;
  in.Inc_Spect = g.Inc_Spect;
  in.Abs_Model = g.Abs_Model;
  in.Det_Eff = g.Det_Eff;
  in.Job = g.Job;
  in.Listing = listing;
  in.Summary = summary;
  // The wavelengths of the histogram points are kept in the pattern's Back_Pos array.
  in.Wavelength = g.Back_Pos;
  for (int s = 1; s <= Vardex_Dimensions::NGL; ++s) {
    in.Value(s) = g.Glb(s);
    in.Shift(s) = Global_Shift(s);
    in.Sigma(s) = Global_Sigma(s);
  }
  const Laue_Globals_Out out = Laue_Globals(in);
  // The lines are already formatted, so each is written unchanged as one text record, an empty
  // string giving an empty line.
  for (const std::string& l : out.Listing) vx::rt::write(Listing_Unit, "(a)", l);
  for (const std::string& l : out.Summary) vx::rt::write(Summary_Unit, "(a)", l);
}

}  // namespace Vardex_Pattern_Globals
