// The structure CIF of the end of a run: one global block and one block per phase, in the form of a structure
// report, put together from a description of the phases and of the pattern the file reports.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "final/Vardex_Bragg_Factors.hpp"
#include "final/Vardex_Powder_Cif.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Cif_Files {

using Tensor6 = ORVL_Cell_Metrics::Tensor6;

// A chemical species of the pattern: Cromer-Mann a1, b1, a2, b2, a3, b3, a4, b4, c; the real term (f' for X-rays,
// the scattering length for neutrons) and f''.
struct Cif_Species {
  std::string Symbol;
  std::array<float, 9> Cromer_Mann{};
  float Real = 0.0f, Imag = 0.0f;
};

// An atom of a phase: values and standard deviations (0 when not refined). Species is the index in the pattern's
// species list from 1, 0 when none; Multiplicity that of the atom's site.
struct Cif_Atom {
  std::string Label, Typ;
  int N_t = 0;
  std::array<float, 3> X{}, SX{};
  float Biso = 0.0f, SBiso = 0.0f, Occ = 0.0f, SOcc = 0.0f;
  Tensor6 Beta{}, SBeta{};
  int Species = 0, Multiplicity = 1;
};

struct Cif_Phase {
  std::string Name;
  int Job = 0, Jbt = 0, Laue = 1;
  const ORVL_Crystallographic_Symmetry::Space_Group* Group = nullptr;  // nullptr: the symmetry items are "?"
  ORVL_Cell_Metrics::Cell_Type Cell;                                   // for the U tensors
  std::array<float, 6> Constants{}, Constant_Sigmas{};  // a sigma of 0 writes the value alone
  float Volume = 0.0f, Volume_Variance = 0.0f;
  std::vector<Cif_Atom> Atoms;
  float Occupancy_Normaliser = 1.0f;
  bool Anisotropic = false;
  float R_Bragg = 0.0f;  // percent
  int N_Reflections = 0, N_Restraints = 0;
  // The wavelength of the phase's own integrated-intensity set, which a single-crystal job measures apart from
  // the pattern's; 0 when the phase takes the pattern's Lambda1.
  float Lambda = 0.0f;
};

struct Cif_Pattern {
  bool Powder = true;
  int Ilo = 0, Uni = 0, N_Points = 0;
  float Lambda1 = 0.0f, Thmin = 0.0f, Thmax = 0.0f, Step = 0.0f, Zero = 0.0f, TwoThetaBank = 0.0f;
  // Rp, Rwp, Rexp, their background-corrected values (percent), chi2 of all points and of the Bragg points.
  float Rp = 0.0f, Rwp = 0.0f, Rexp = 0.0f, cRp = 0.0f, cRwp = 0.0f, cRexp = 0.0f, Chi2 = 0.0f, EChi2 = 0.0f;
  int N_Parameters = 0;
  std::vector<Cif_Species> Species;
};

struct Cif_Structure {
  std::string Title;
  int NPATT = 1;
  std::vector<Cif_Phase> Phases;
  Cif_Pattern Pattern;
};

// The data block codes of the names: characters outside the CIF name set become "_", at most 75 characters,
// "phase_<n>" for an empty one, and "_2", "_3" after a repeat.
std::vector<std::string> Block_Codes(const std::vector<std::string>& names);

// A text as one CIF value: bare when it can be, quoted otherwise, a text field (lines joined by new-line
// characters) when it holds both quotes; non-ASCII characters become "?", an empty text is "?".
std::string Cif_Value(std::string_view text);

// The equivalent isotropic U of a U tensor (U11, U22, U33, U12, U13, U23) in the cell.
float U_Equivalent(const Tensor6& u, const ORVL_Cell_Metrics::Cell_Type& cell);

std::vector<std::string> Phase_Cif_Lines(const Cif_Structure& s);

// A site of a phase of symmetry modes (Jbt 6 or -6) as the refinement leaves it: the stored coordinates, which the
// mode structures have set to the distorted positions by the time the CIF files are written. Each deviation sums in
// quadrature those of the refined amplitudes that move the coordinate and that of the coordinate itself when it is
// refined. Atom j counts from 1 within the phase.
struct Mode_Site {
  std::array<float, 3> X{}, S{};
};
Mode_Site Mode_Site_Of(int phase, int j);

// Writes the structure CIF of pattern n for phases 1 to nph of the run; false (one " => " line, no file under the
// name) when the file could not be written.
bool Write_Phase_Cif_File(const std::string& file_name, int nph, int n);

// The powder-pattern block of pattern n from the run: its fields and profile points (the calculated profile with
// its background), without reflections.
Vardex_Powder_Cif::Powder_Pattern Powder_Block_Of(int n);
// Adds the reflection to the block of pattern n (a Kalpha2 companion adds nothing).
void Add_Powder_Reflection(Vardex_Powder_Cif::Powder_Pattern& block, const Vardex_Bragg_Factors::Reflection_Values& r,
                           int n);

// Rpa -1, -4 or -5 with a first phase that is not MAG_ONLY.
bool Wants_Cif_Files();
// The CIFs of the run: the structure CIF for pattern 1 of a single-crystal job or a one-pattern job, else one per
// pattern named <code>_<n>.cif; the powder-pattern CIF <data code>_prof.cif of each profile pattern (blocks holds
// them in pattern order; two patterns of one data code share the file). False when one could not be written.
bool Write_Run_Cif_Files(const std::vector<Vardex_Powder_Cif::Powder_Pattern>& blocks);

}  // namespace Vardex_Cif_Files
