/*
 * Gives the window code plain functions that open the detector, generic graph and 3-D model
 * viewers, each passing straight on to that viewer's main routine.
 */
#include "window/vanex_viewer_openers.hpp"

#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/generic/vanex_generic_graphs.hpp"
#include "viewers/model3d/vanex_3dmodel.hpp"

namespace vanex_viewer_openers {

void Open_Detector_Viewer() { vanex_mode2d::Mode2D_Main(); }
void Open_Generic_Graphs(std::optional<bool> open_now) { vanex_generic_graphs::Generic_Graphs_Main(open_now); }
void Open_Model3D() { vanex_3dmodel::Model3D_Main(); }

}  // namespace vanex_viewer_openers
