// Side files of the single-crystal sets: the simulated integrated-intensity file, the data-reduction report of
// merged equivalents (.mrg), the cluster file and the template of a structure-solution input (.cdr, .pow).
#pragma once

#include <string>
#include <vector>

namespace Vardex_Sxtal_Files {

// One reflection of a simulated set: its packed code (the sign ignored), propagation-vector number, calculated
// value, extinction factor y and q = sin^2(gamma).
struct Simulated_Reflection {
  int Code = 0, Ivk = 0;
  float Gcalc = 0.0f, Y = 1.0f, Q = 1.0f;
};

// The lines of the simulated .int file of the phase's set, in the layout its second line declares, so that the
// reader of integrated intensities takes it back: the title, the format, the wavelength line (with the beam
// polarisations and the three rows of the UB matrix when the run has an orientation matrix), the propagation
// vectors, the column line and one line per reflection (without propagation vectors only those with 0 < q < 1),
// each with sigma 0.1 and code 1.
std::vector<std::string> Simulated_Int_Lines(int phase, const std::vector<Simulated_Reflection>& set);

// Writes those lines to the job's code + ".int", replacing it; false (one " => " line, the file removed) when the
// file cannot be written.
bool Write_Simulated_Int_File(int phase, const std::vector<Simulated_Reflection>& set);

}  // namespace Vardex_Sxtal_Files
