// The micro-structure file (.mic) of a phase in a pattern with a resolution function.
#pragma once

namespace Vardex_Microstructure_File {

// The accumulators of one phase: sums of the apparent sizes and maximum strains and of their squares, the counts of
// the reflections that gave one, and whether the last line gave none.
struct Sums {
  float Size = 0.0f, Strain = 0.0f, Size2 = 0.0f, Strain2 = 0.0f;
  int N_Size = 0, N_Strain = 0;
  bool Last_No_Size = false, Last_No_Strain = false;
};

// Whether phase p of pattern n has a micro-structure file: a resolution function and not integrated intensities.
bool Writes_File(int n, int p);
// Opens the file and writes its head (2theta), its single line (time of flight) or nothing (other units).
void Open(int n, int p, Sums& sums);
// The line of listed reflection q of pattern n, with its calculated and observed intensities.
void Write_Line(int n, int q, float icalc, float iobs, Sums& sums);
// Counts the last reflection for the averages when it gave a size (a strain).
void Count(Sums& sums);
// The summary (profile 7 only), then the file is closed.
void Close(int n, int p, const Sums& sums);

}  // namespace Vardex_Microstructure_File
