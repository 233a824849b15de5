// The stand-ins keep to what the finished commands promise their callers: nothing of the display changes.
#include "Densovue_Pending.hpp"

namespace Densovue_Pending {

void set_iso_box() { Calls.emplace_back("set_iso_box"); }
void draw_iso_surface() { Calls.emplace_back("draw_iso_surface"); }
void compute_iso_surface() { Calls.emplace_back("compute_iso_surface"); }
void mouse_move(float, float) {}

}  // namespace Densovue_Pending
