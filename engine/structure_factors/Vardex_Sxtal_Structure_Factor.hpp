// The structure factor of a single-crystal reflection by phase kind, and its magnetic part summed over chirality
// and magnetic domains, with the derivatives of the domain populations and of the chirality fraction.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rt/array.hpp"

namespace Vardex_Sxtal_Structure_Factor {

// The kernel's value of the reflection: plain (domain 0) or for domain d (1..n), of the opposite chirality when
// opposite is set.
using Magnetic_Kernel = std::function<float(int domain, bool opposite)>;

struct Domain_Set {
  int N = 0;                       // domains (0: the phase has no domain set)
  bool Chirality = false;          // each domain also carries the opposite chirality with population q(d)
  vx::rt::FVec<float, 24> P{}, Q{};
  vx::rt::FVec<int, 24> P_Num{}, Q_Num{};  // parameter numbers (0: not refined)
};

struct Chirality_Switch {
  bool On = false;                 // the phase's chirality switch (without a domain set)
  float Fraction = 0.0f;           // Chir_frac
  int Num = 0;
};

// F_m of the reflection; with population derivatives asked for, adds them (and that of Chir_frac) to deriv
// (1..npar). F and G of the domains are returned through f and g when given (1..N).
float Magnetic_Evaluation(const Magnetic_Kernel& kernel, const Domain_Set& set, const Chirality_Switch& chir,
                          bool population_derivatives, vx::rt::Vec<float>& deriv, int npar,
                          vx::rt::FVec<float, 24>* f = nullptr, vx::rt::FVec<float, 24>* g = nullptr);

// ---------------------------------------------------------------- the dispatch by phase kind
// Whether the single-crystal refinement has a structure factor for the phase's kind; the set-up refuses the others.
bool Sxtal_Kind_Refinable(int phase);

// F2 of reflection r of the phase in the pattern at hr (its integer indices h, k, l and propagation vector),
// s2 = (sin theta / lambda)^2, iww its half-wavelength flag, chosen by the phase's Jbt; the kernels add their derivatives to DERIV and the
// domain populations and Chir_frac theirs. The magnetic part of a main reflection (companion false) goes into the
// pattern's per-reflection tail of BK; in cycle 1 a phase with a magnetic-domain set writes its line on the
// domain-contribution file when the pattern's Hkl is 10. A kind without a single-crystal kernel gives 0.
float Sxtal_Structure_Factor(int pattern, int r, int phase, int h, int k, int l, const vx::rt::V3<float>& hr,
                             float s2, int iww, bool companion, int cycle);

// F2 of reflection r of a phase whose one kernel gives both the nuclear and the magnetic part: the magnetic modes
// (Jbt -6), else the magnetic group's whole operator list. With a magnetic-domain set, the sum over the domains of
// each one's population times its whole value; with derivatives, the kernel's (each times its population) and the
// populations' (the last one dependent) enter DERIV. fm receives the magnetic part, f each domain's magnetic value.
float Combined_Value(int pattern, int r, int phase, const vx::rt::V3<float>& hr, float s2, bool derivatives,
                     float& fm, std::vector<float>& f);

// The Laue member: F2 of reflection r (a generated reflection, or an observation) of the phase at hr, its
// propagation-vector number ivk given by the caller. A main reflection of a Jbt 10 phase always has its nuclear part;
// the magnetic part is kept in BK and written on the domain file as by Sxtal_Structure_Factor. A kind without a Laue
// kernel (modulated phases, 15) leaves f2 as the caller set it.
void Laue_Structure_Factor(int pattern, int r, int phase, int h, int k, int l, const vx::rt::V3<float>& hr, float s2,
                           float& f2, int ivk, int cycle);
// Whether Laue sets have a structure factor for the phase kind Jbt; the set-up refuses the others.
bool Laue_Kind_Available(int jbt);

// ---------------------------------------------------------------- the magnetic-domain contribution file
// What the head of the file (job code + "_mdom.hkl") tells of a phase's domains.
struct Domain_File_Set {
  int N = 0;
  bool Chirality = false, Translation = false;
  std::vector<vx::rt::M3<int>> Matrix;       // per domain (1..N as 0..N-1)
  std::vector<vx::rt::V3<float>> Shift;      // per domain, one real per matrix row
  std::vector<float> P, Q, P_Code, Q_Code;   // populations and their codes
};
// The head of the file for phase n: its title lines, the domains, the column header and the label line.
std::vector<std::string> Domain_File_Head(int phase, const Domain_File_Set& set);
// One reflection's line (cycle 1 only): hr, F_m, then F(1..n) and, with chirality, G(1..n) (48 values at most).
std::string Domain_File_Line(const vx::rt::V3<float>& hr, float fm, const std::vector<float>& f,
                             const std::vector<float>& g);

}  // namespace Vardex_Sxtal_Structure_Factor
