// Side files of the single-crystal sets: the simulated integrated-intensity file, the data-reduction report of
// merged equivalents (.mrg), the cluster file and the template of a structure-solution input (.cdr, .pow); and the
// scale slots and domain fractions of the sets' reflection codes, which these files and the lists both take.
#pragma once

#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Sxtal_Files {

// The phase-parameter slot of the scale of reflection code c (|c| 0..24; 0 outside).
int Scale_Slot(int c);

// f(0) = 0, f(i) the fraction of domain i for i < N_Domains, the last domain the remainder (at most 24).
vx::rt::FVec<float, 25> Domain_Fractions(int phase, int pattern);

// One reflection of a simulated set: its packed code (the sign ignored), propagation-vector number, calculated
// value, extinction factor y and q = sin^2(gamma).
struct Simulated_Reflection {
  int Code = 0, Ivk = 0;
  float Gcalc = 0.0f, Y = 1.0f, Q = 1.0f;
};

// The lines of the simulated .int file of the phase's set, in the layout its second line declares, so that the
// reader of integrated intensities takes it back: the title, the format, the wavelength line (with the beam
// polarisations and the three rows of the UB matrix when the run has an orientation matrix), the propagation
// vectors, the column line and one line per reflection (without propagation vectors and with an orientation matrix
// only those with 0 < q < 1),
// each with sigma 0.1 and code 1.
std::vector<std::string> Simulated_Int_Lines(int phase, const std::vector<Simulated_Reflection>& set);

// Writes those lines to the job's code + ".int", replacing it; false (one " => " line, the file removed) when the
// file cannot be written.
bool Write_Simulated_Int_File(int phase, const std::vector<Simulated_Reflection>& set);

// One reflection of an observed-calculated list to merge: h, k, l, Fcalc, its phase, F2 observed, its sigma and
// sin(theta)/lambda.
struct Merge_Record {
  int H[3] = {0, 0, 0};
  float Fcalc = 0.0f, Phase = 0.0f, F2 = 0.0f, Sigma = 0.0f, S = 0.0f;
  int Ivk = 0, Code = 0;  // of a stored set: propagation-vector number and code
  float Calc = 0.0f;      // of a stored set: the calculated intensity
};

// One unique reflection after the merge: the first member's indices, Fcalc, phase and s, the weighted mean of
// the members' F2 and the group's sigma.
struct Merged_Reflection {
  int H[3] = {0, 0, 0};
  float Fcalc = 0.0f, Phase = 0.0f, F2 = 0.0f, Sigma = 0.0f, S = 0.0f;
  int NEqv = 0, Ini = 0, Fin = 0;
  int Ivk = 0, Code = 0;
  float Calc = 0.0f;
};

struct Merge_Summary {
  int N = 0, Groups = 0, Neq = 0;
  float R_Internal = 0.0f, R_Weighted = 0.0f, Average_Sigma = 0.0f;
};

// Groups the records (ordered by s, equal s keeping their order) that are equivalent under the group, with h and
// -h equivalent when friedel is set, among those whose s lie within 1e-5 of the group's first member, and gives
// each group's weighted mean and sigma. With a report unit (> 0) the detailed treatment, the final list and the
// summary of the data-reduction report are written on it.
Merge_Summary Merge_Records(const std::vector<Merge_Record>& records, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                            bool friedel, std::vector<Merged_Reflection>& merged, int report_unit = 0);

// Merges the reflections of the phase's set in the pattern (count reflections below the top block of the phases
// before it) that have the same s and the same calculated intensity FF CORR times the domain fraction of their
// code: the report goes to code_<phase>_<pattern>.mrg, the merged set (the groups whose calculated intensity
// exceeds 0.01) to code_<phase>_<pattern>_merged.int in the layout of the integrated-intensity files. Returns the
// RF factor after averaging, in percent.
float Merge_Equivalents_Satellites(int pattern, int phase, int count, int count_before);

// Merges the observed-calculated list on the unit (records (3i4,5f14.6): h, k, l, Fcalc, phase, F2, sigma, s)
// with the phase's group and cell: the report goes to the job's code + ".mrg" and the unit is rewritten with one
// record (3i4,2f14.8,f12.4) per unique reflection: h, k, l, <F2>, Fcalc, phase. An empty list stops the run.
void Merge_Equivalents(int unit, int phase);

// One rank of the phase's reflections in increasing position: the reflection number R (into the pattern's
// reflection arrays), its observed intensity F and sigma. The cluster writer leaves the group values in F and
// sigma: -1 for a joined rank, the total and the combined sigma at the rank that closes a group.
struct Cluster_Rank {
  int R = 0;
  float F = 0.0f, Sigma = 0.0f;
};

// Groups the overlapping reflections of the phase (Jvi +-11: the cluster file _cltr.int for a later run; Jvi
// +-12: the .pow file of the clusters and the template .cdr input of a structure-solution program) and writes
// the grouping conditions to the listing.
void Write_Cdr_Template(int phase, int pattern, std::vector<Cluster_Rank>& ranks);

}  // namespace Vardex_Sxtal_Files
