// Symbolic names of refined parameters: the naming pass over the run data and the names of atom, phase and pattern positions.
#pragma once

#include "rt/text.hpp"

namespace Vardex_Parameter_Names {

using vx::rt::Text;
using vx::rt::TextRef;

// Names every parameter number 1..NPAR that a refinable position of the run data carries, into NAMPAR.
// The first position met (atoms, then per pattern the phase positions and the pattern positions) names a
// number; later positions with the same number leave the name alone. Numbers out of range are skipped.
void Parameter_Names(int NPAR);

// Name of position 1..64 of an atom (numbered through the phases in phase order) of a phase.
Text<20> Atom_Parameter_Name(int atom, int position, int phase);

// Name of position 1..1800 of the phase-by-pattern table of a phase in a pattern; blank where no rule applies.
Text<20> Phase_Parameter_Name(int phase, int position, int pattern);

// Name of global position 1..300 of a pattern.
Text<20> Pattern_Parameter_Name(int position, int pattern);

// Name of component c of propagation vector k of the phase: Kx_1_ph1, Kz_12_ph3 (a vector of 100 or more gives
// "**" for its number).
Text<20> Kvector_Parameter_Name(int phase, int vector, int component);

// Name of a refined population of magnetic domain d of the phase, kind 1 the population, 2 that of its chiral
// partner: Pop_MagD_3_ph1, Pop_Chir_MagD_3_ph1 (PMagD_unknown for another kind); a name that would pass 20
// characters keeps the parts that fit.
Text<20> Domain_Parameter_Name(int phase, int kind, int domain);

// Edit descriptors of a Laue name holding an index n and a pattern number: "(a,iN,a,iP)".
void Two_Number_Label_Format(int n, int pattern, TextRef format);

}  // namespace Vardex_Parameter_Names
