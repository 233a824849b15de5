/*
 * Gives the strain, size and shift terms of a reflection as zero where the phase's selectors ask
 * for no term, and hands every other choice to Stop_Not_Available with the selectors in its
 * message. The three routines share one order: clear the derivatives, zero the result, then look
 * up the phase and test its selectors. So a caller that gets the zero result never sees values
 * left from an earlier reflection.
 */
#include "profile/Vardex_Microstructure.hpp"

#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Microstructure::Microstructure_Access {
  static constexpr Microstructure_Variables& Values = Microstructure_Store::Values;
};
namespace {
auto& V = Vardex_Microstructure::Microstructure_Access::Values;
}

namespace Vardex_Microstructure {

void Reset_Microstructure_Variables() { V = Microstructure_Variables{}; }

// Points into the module's own store; a reset assigns over it in place, so the pointer stays good
// but its values change.
Term_Derivatives* Strain_Derivatives_Record() { return &V.Strain_Derivatives; }
Term_Derivatives* Size_Derivatives_Record() { return &V.Size_Derivatives; }
Term_Derivatives* Shift_Derivatives_Record() { return &V.Shift_Derivatives; }

namespace {

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;

// A null record is accepted and means there is nothing to clear.
void clear(Term_Derivatives* d) {
  if (d != nullptr)
    for (int i = 1; i <= N_Term_Derivatives; ++i) (*d)(i) = 0.0f;
}

// Selector pairs whose term is identically zero; every other pair computes a term.
bool strain_is_zero(int str, int model) {
  switch (str) {
    case 0:
      return model < 1 || model > 11;
    case 1:
      // Models -2 and 1 to 14 have a term here, so -1, 0 and 15 count as zero.
      return !(model == 1 || model == 2 || model == -2 || (model >= 3 && model <= 14));
    case 4:
      return model == 0 || model == -1;
    default:
      return false;  // the cell-spread variance has a term for every reflection
  }
}

// The listed values come to -102, -10 to -1, 1, 2 and 101 to 114; 0, 3 or -101 gives a zero shift.
bool shift_is_zero(int mods) {
  const bool listed = mods == 1 || mods == -1 || mods == 2 || (mods >= 101 && mods <= 114) || mods == -102 ||
                      (mods >= -10 && mods <= -2);
  return !listed;
}

// A phase out of range gets a default record, static so that the returned reference outlives the
// call.
const RD::Phase_Record& phase_record(int phase) {
  static const RD::Phase_Record none{};
  return phase >= 1 && phase <= Vardex_Dimensions::NPHT ? RD::Phase(phase) : none;
}

}  // namespace

void STRAIN(int /*n*/, int k, float /*H*/, float /*K*/, float /*L*/, int phase, float& S, float /*q*/,
            const Metric_Coefficients& /*metric*/, Term_Derivatives* derivatives) {
  if (k > Vardex_Dimensions::MaxREFLX) FE::Fatal_Stop("  Too many reflections passed to STRAIN!", 1);
  clear(derivatives);
  S = 0.0f;
  const RD::Phase_Record& ph = phase_record(phase);
  if (strain_is_zero(ph.Str, ph.Strain_Model)) return;
  FE::Stop_Not_Available("the microstrain model Str " + std::to_string(ph.Str) + " with Strain-Model " +
                         std::to_string(ph.Strain_Model));
}

void Size_Broadening(int /*n*/, int /*k*/, int /*wl*/, float /*H*/, float /*K*/, float /*L*/, int phase, float& Fs,
                     float /*q*/, const Metric_Coefficients& /*metric*/, Term_Derivatives* derivatives) {
  clear(derivatives);
  Fs = 0.0f;
  const RD::Phase_Record& ph = phase_record(phase);
  // Size_Model 0 alone is not enough: Str 2 or 3 still asks for a size term.
  if (ph.Size_Model == 0 && ph.Str != 2 && ph.Str != 3) return;
  FE::Stop_Not_Available("the size-broadening model Size-Model " + std::to_string(ph.Size_Model) + " with Str " +
                         std::to_string(ph.Str));
}

void Reflection_Shift(int /*n*/, int /*k*/, int /*wl*/, float /*H*/, float /*K*/, float /*L*/, int phase,
                      float /*t*/, float& Sh, float /*q*/, const Metric_Coefficients& /*metric*/,
                      Term_Derivatives* derivatives) {
  clear(derivatives);
  Sh = 0.0f;
  const RD::Phase_Record& ph = phase_record(phase);
  if (shift_is_zero(ph.ModS)) return;
  FE::Stop_Not_Available("the hkl-dependent shift model ModS " + std::to_string(ph.ModS));
}

}  // namespace Vardex_Microstructure
