// The job's newest results opened in their viewers: the Fourier runs, the two plotting programs, the 3-D viewer, VESTA and the Fourier-map viewer.
#pragma once

#include <string>

namespace Suitebar_Viewers {

// Each viewer looks, in its fixed order, for the first result file of the current job's code in the current folder
// and starts on it. Interactive (a command): without a file the viewer still starts, alone (the plotting programs
// after their error box); after a run: without a file nothing happens.

// code.inp, else code_1.inp ... code_9.inp up to the first missing one: fourier on each, hidden and waiting.
void run_fourier_on_job();
void open_results_in_plotvane_2006(bool interactive);
void open_results_in_plotvane(bool interactive);
void open_results_in_strucvue(bool interactive);
void open_results_in_vesta(bool interactive);
void open_map_in_densovue(bool interactive);

// The viewers the run flags choose, in their fixed order, none interactive (a blank code runs none).
void run_viewers_after_refinement();

}  // namespace Suitebar_Viewers
