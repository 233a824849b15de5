// The anomalous-difference files of a multi-pattern job: a resonant pattern against the non-resonant reference,
// both brought to the reciprocal spacing and a common grid, as a plot file .pgf.
#pragma once

#include <string>
#include <vector>

namespace Vardex_Anomalous_Files {

// Replaces y(1..c) by the data set (x(1..N), y(1..N)) linearly interpolated on the grid g0 + (k - 1) dg,
// k = 1..c (index 0 unused); the rest of y is cleared. A grid point in no data interval, and every later one,
// is 0. x is left as it is; N and c are cut to the arrays.
void Interpolate_On_Grid(int N, const std::vector<float>& x, std::vector<float>& y, float g0, float dg, int c);

// One pattern as the file takes it: 2theta, observed, background and calculated (Bragg alone) per point (index 0
// unused), its zero, wavelength, polarisation and data-file name.
struct Pattern_Points {
  std::vector<float> Tth, Y, Bk, Yc;
  float Zero = 0.0f, Lambda = 0.0f, Rpolarz = 0.0f;
  std::string Data_Name;
};

// The .pgf file: the observed and calculated differences of the resonant pattern res against the reference ref
// on their common grid, and the difference of the two. False (one " => " line) when it cannot be written.
bool Write_Anomalous_File(const std::string& name, const std::string& title, const Pattern_Points& res,
                          const Pattern_Points& ref);

// The name of the file of resonant pattern n against reference m: the job's code, "_", n and m, ".pgf".
std::string Anomalous_File_Name(int n, int m);

// The file of pattern n against m from the run data, while YC holds the Bragg intensity alone.
bool Write_Anomalous_Pgf(int n, int m);

// For each reflection of pattern n the matching one of pattern m (the same packed code), 0 when there is none
// (index 0 unused).
std::vector<int> Matching_Reflections(int n, int m);
// The calculated Bragg profile of pattern n with the squared structure factors of pattern m (index 0 unused).
std::vector<float> Nonresonant_Profile(int n, int m);

// Anm 2: the non-resonant counterpart of pattern n simulated from the reference m, with counting noise, and the
// observed and calculated anomalous differences in <code>_<n><m>.prf and the four curves in <code>_<n><m>.pgf;
// while YC holds the Bragg intensity alone. The noise (N) is kept for the tests in noise when given.
bool Write_Simulated_Anomalous(int n, int m, std::vector<float>* noise = nullptr);

}  // namespace Vardex_Anomalous_Files
