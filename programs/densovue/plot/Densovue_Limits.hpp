// The plot window's limits: dialog 110 "Limits of Fourier Map" with the map resampled over the limits typed, and dialog 121 "IsoSurface Limits" with the iso-surface computed in a box around a typed point.
#pragma once

#include "Densovue_Window_Session.hpp"

namespace Densovue_Limits {

inline constexpr int Dialog = 110;
// x min, y min, z min, x max, y max, z max.
inline constexpr int Min_Fields[3] = {1071, 1072, 1073};
inline constexpr int Max_Fields[3] = {1074, 1075, 1076};

inline constexpr int Iso_Dialog = 121;
inline constexpr int Centre_Fields[3] = {1261, 1262, 1263};
inline constexpr int Range_Field = 1260;

void register_dialog();
void register_iso_dialog();
// Command 40035 in the contour views: the layers and the sum are reset first, so that the section drawn after the
// dialog (also after Cancel) starts from the first layer of whatever limits hold.
void set_map_limits(Densovue_Window::Session& session);
// The grid steps of the current limits: abs(max - min) / divisions, 1.0 for a quotient of 1e-4 or less.
void set_map_steps(Densovue_Window::Session& session);
// Command 40035 in the iso-surface view: the surface inside the box of the typed range around the typed point (the
// atoms' own box when the view has atoms), centred on that point.
void set_iso_box(Densovue_Window::Session& session);

}  // namespace Densovue_Limits
