// Copies and removals of patterns and phases of a job held in memory, for the window program's job editor.
#pragma once

namespace Vardex_Pattern_Copies {

// Each operation refuses, with one " => " line on the screen and false, what it cannot do, and then changes
// nothing. None of them changes the counts of the job (N_PATT, NPATT, Nph): the caller raises or lowers them
// once the operation has returned true.

// Pattern slot n + 1 (n = N_PATT) becomes a copy of pattern k: its run data, its data-file, resolution-file and
// integrated-intensity names, its phase-by-pattern records, its set-up values, its resolution-file values, its
// additional background profiles, its agreement record and a new slice of every per-pattern run-sized array. Refused for k outside 1 to n, at 80 patterns, or when the arrays cannot grow.
bool Duplicate_Pattern(int k);
// Pattern k goes: the run-sized arrays lose its slice, then patterns k + 1 to n move down one place with all
// the quantities above; slot n keeps its old content. Refused for k outside 1 to n and for n = 1.
bool Delete_Pattern(int k);
// Phase slot Nph + 1 becomes a copy of phase k (its record with its space group, restraints, phase-by-pattern
// records and set-up values), and the atoms of phase k are appended after the last atom of the job. Refused
// for k outside 1 to Nph, at 16 phases, or past 830 atoms.
bool Duplicate_Phase(int k);
// Phase k goes: phases k + 1 to Nph move down one place with their atoms, which close the gap the atoms of
// phase k leave; slot Nph keeps its old content. Refused for k outside 1 to Nph.
bool Delete_Phase(int k);

}  // namespace Vardex_Pattern_Copies
