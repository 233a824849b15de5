// The reflection files of the end of a run: .hkl, .fou and the .sav reflection lines, each composed in memory and
// put under its final name only when complete.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "final/Vardex_Bragg_Factors.hpp"
#include "final/Vardex_Profile_File.hpp"

namespace Vardex_Result_Files {

// A file written beside its target under a temporary name and renamed over it when complete. With append, the
// target's present lines come first (a file that collects the lines of several runs); a target that is not a regular
// file is not read, and the commit refuses it in one line.
class Staged_File {
 public:
  Staged_File() = default;
  Staged_File(std::string target, bool append);
  bool Active() const { return active_; }
  const std::string& Target() const { return target_; }
  void Line(std::string text);
  // Writes and renames; a failure is reported with one " => " line, leaves the target as it was and returns false.
  bool Commit();

 private:
  std::string target_;
  std::vector<std::string> lines_;
  bool active_ = false;
  bool unreadable_ = false;  // an existing target whose lines could not be read to be carried over
  bool not_regular_ = false;  // that target is not a regular file (a device, a pipe), so it was not read at all
};

// The Fourier amplitudes of a reflection: Fc', Fo' and sigma'.
struct Fourier_Values {
  float Fc = 0.0f, Fo = 0.0f, Sigma = 0.0f;
};
Fourier_Values Fourier_Amplitudes(const Vardex_Bragg_Factors::Reflection_Values& r, int n, int jbt);

// One line of the .fou file for the Fou value (empty when that value writes no reflection lines).
std::string Fourier_Line(int fou, const Vardex_Bragg_Factors::Reflection_Values& r, int n, int jbt);

// The reflection files of pattern n: .hkl (Hkl neither 0 nor 10), .fou (Fou not 0), the .sav lines (Rpa 2) and
// the reflection file of each profile-matching phase (|Jbt| 2), which a later run of the phase reads back.
class Pattern_Files {
 public:
  explicit Pattern_Files(int n);
  void Begin_Phase(int p);
  // The lines of one reflection, in the order .fou, .hkl, .sav.
  void Reflection(const Vardex_Bragg_Factors::Reflection_Values& r);
  void End_Phase();
  // Puts every file under its final name; false when one could not be written.
  bool Finish();

 private:
  int n_;
  int p_ = 0;
  bool lost_ = false;  // a phase's profile-matching file could not be written
  Staged_File hkl_, fou_, sav_, matching_;
};

// The .bac file of pattern n for its Ppl 2 (background), 3 (difference) or 4 (XY difference plus background), while
// YC holds the Bragg intensity alone. A background file this run read is first kept as .bac.bak.
bool Write_Point_File(int n);

// The .sim file of a calculation pattern n: the total calculated profile with counting noise, which the observed
// profile keeps for the later files of the pattern.
bool Write_Simulated_Pattern(int n);

// The name of the profile-matching reflection file of phase p in pattern n: the job's code, or "hkl_out" when the
// run read the phase's reflections from another file than its own, then p, the pattern suffix and ".hkl".
std::string Phase_Reflection_File_Name(int n, int p);

// Prf 4, 5 and 6: the plot-file pair .pl1 (the profile) and .pl2 (the tick marks) of pattern n, nref being the
// length of its reflection list, ymin the smallest background and ymax the largest intensity; cols, when given, the
// observed and calculated columns on the raw scale (Ins -11), the background brought to it too.
bool Write_Pl_Files(int n, int nref, float ymin, float ymax,
                    const Vardex_Profile_File::Profile_Columns* cols = nullptr);

// Prf 7: the Grace project file of pattern n (observed, calculated, difference and Bragg marks), nref being the
// length of its reflection list and a its largest intensity.
bool Write_Grace_File(int n, int nref, float a, const Vardex_Profile_File::Profile_Columns* cols = nullptr);

// Rpa -2 and below: the job's record in the sequential-results file .seq, with the weight fractions of the last
// pattern. Rpa -3 and -5 start the file anew, but in a sequential run only with its first data file.
bool Write_Sequential_Results(const Vardex_Bragg_Factors::Phase_Values& wf, const Vardex_Bragg_Factors::Phase_Values& swf);

// The file name of the job's code with the phase number p, the pattern suffix and the extension.
std::string Phase_File_Name(int n, int p, const std::string& extension);

// Ipr 2 and above: the part of phase p in the calculated profile of pattern n, point by point (index 0 unused);
// magnetic when the phase's squared structure factors are the magnetic ones its group gives (|Jbt| 10, Isy 2).
std::vector<float> Phase_Contribution(int n, int p, bool magnetic);
// The same with the squared structure factor of each reflection k of the pattern given by f2.
std::vector<float> Phase_Contribution_With(int n, int p, const std::function<float(int)>& f2);
// Its .sub file: the contribution alone (Ipr 2) or on top of the background (Ipr 3 and above).
bool Write_Phase_Contribution_File(int n, int p, bool magnetic);

// Ipr -1 (profile matching): the profile-points file of pattern n, which a later run reads back as its groups of
// overlapping reflections: the points nearest to the reflections of the profile-matching phases, each with the
// contributions of the last such phase's reflections. Called while YC holds the Bragg intensity alone.
bool Write_Profile_Points_File(int n);
// The contribution of reflection j to point i of pattern n (intensity factor, corrections, profile), without the
// scale and the structure factor: a constant-wavelength pattern and a time-of-flight bank.
float Reflection_Contribution_Cw(int i, int j, int n);
float Reflection_Contribution_Tof(int i, int j, int n);

// The sequential mode's calculated pattern of pattern n beside its data file (<data>.calc) over the plot range, ymax
// being the pattern's largest intensity, which chooses the decimals; YC holds the total calculated intensity.
bool Write_Calc_File(int n, float ymax);

// The file name of the job's code with the pattern suffix of the multi-pattern layout and the extension.
std::string Pattern_File_Name(int n, const std::string& extension);

}  // namespace Vardex_Result_Files
