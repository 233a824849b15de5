// Single-crystal structure factors: the magnetic evaluation that the monochromatic and the Laue dispatch share.
#pragma once

#include <functional>
#include <vector>

#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"

namespace Vardex_Sxtal_Structure_Factor::detail {

enum class Kernel { Matrices, Basis, Centric };

struct Call {
  int pattern, r, phase, offset;
  vx::rt::V3<float> hr;
  float s2;
};

// The magnetic kernel of a phase: helix amplitudes (Hel 2, where allowed), basis functions (Isy -2), else the
// magnetic matrices.
Kernel kernel_of(const Vardex_Run_Data::Phase_Record& ph, bool helix_allowed);
float kernel_value(Kernel k, const Call& c, const Vardex_Magnetic_Structure_Factor::Call_Options& o);
// The domain set of the phase as the evaluation takes it (N 0 without one).
Domain_Set domain_set_of(const Vardex_Run_Data::Phase_Record& ph, bool chirality,
                         std::vector<Vardex_Magnetic_Structure_Factor::Magnetic_Domain>& domains);
// F_m of the reflection by kernel k; the domain values come back in f and g for the contribution file. Without
// with_domains the phase's domain set is left out.
float magnetic_part(Kernel k, const Call& c, bool chirality, bool population_derivatives, std::vector<float>& f,
                    std::vector<float>& g, bool with_domains = true);
// Calls the kernel, whose derivatives enter times w: a domain's or chiral partner's value enters the sum times its
// population, and so do the derivatives that the kernel adds of it.
void With_Weight(float w, int npar, const std::function<void()>& call);
// A kernel that gives the nuclear and the magnetic part of one domain (none: the plain call).
using Combined_Kernel = std::function<void(const Vardex_Magnetic_Structure_Factor::Magnetic_Domain*, float&, float&)>;
// The sum over the phase's domains of their populations times the whole value (nuclear and magnetic) of each
// domain, with the population derivatives (the last population dependent) when asked for; fm receives the magnetic
// sum, f the magnetic value of each domain. Without derivatives (a simulation, a search) DERIV is left as it is.
float Combined_Domains(const Combined_Kernel& kernel, const Domain_Set& set,
                       const std::vector<Vardex_Magnetic_Structure_Factor::Magnetic_Domain>& domains,
                       bool derivatives, float& fm, std::vector<float>& f);
// Whether some atom of a modulated phase follows vector iv: by a displacement term, or (magnetic) with its moment.
bool modulation_follows(const Vardex_Run_Data::Phase_Record& ph, int offset, int iv, bool magnetic);

}  // namespace Vardex_Sxtal_Structure_Factor::detail
