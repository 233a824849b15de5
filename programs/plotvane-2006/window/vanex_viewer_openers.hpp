// The secondary windows that the main window's commands open: the detector viewer, the generic graphs and the 3-D model.
#pragma once

#include <optional>

// The viewers stand above the main window and draw through its routines; they define these at link time, so that
// the window's command table opens them without including them.
namespace vanex_viewer_openers {

// The 2-D detector viewer with its own loop; it puts the main window back in its mode itself.
void Open_Detector_Viewer();
// The generic graphs' window; with open_now the results file is asked for at once.
void Open_Generic_Graphs(std::optional<bool> open_now = std::nullopt);
// The 3-D model of the grid made from the main window's profiles.
void Open_Model3D();

}  // namespace vanex_viewer_openers
