// The plot window's map limits: dialog 110 "Limits of Fourier Map" and the map resampled over the limits typed.
#pragma once

namespace Densovue_Limits {

inline constexpr int Dialog = 110;
// x min, y min, z min, x max, y max, z max.
inline constexpr int Min_Fields[3] = {1071, 1072, 1073};
inline constexpr int Max_Fields[3] = {1074, 1075, 1076};

void register_dialog();
// Command 40035 in the contour views: the layers and the sum are reset first, so that the section drawn after the
// dialog (also after Cancel) starts from the first layer of whatever limits hold.
void set_map_limits();
// The grid steps of the current limits: abs(max - min) / divisions, 1.0 for a quotient of 1e-4 or less.
void set_map_steps();

}  // namespace Densovue_Limits
