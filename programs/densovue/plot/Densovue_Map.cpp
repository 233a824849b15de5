// The display keeps the states of the map commands while it is up, and gives them back as they were.
#include "Densovue_Map.hpp"

#include "kit/kit.hpp"

namespace Densovue_Map {

namespace K = vx::kit;

namespace {

std::array<bool, 5> Kept_States{};

}  // namespace

void save_menu_states() {
  for (size_t i = 0; i < Kept_Commands.size(); ++i)
    Kept_States[i] = K::WMenuGetState(Kept_Commands[i], K::ItemEnabled) != 0;
}

void restore_menu_states() {
  for (size_t i = 0; i < Kept_Commands.size(); ++i)
    K::WMenuSetState(Kept_Commands[i], K::ItemEnabled, Kept_States[i] ? 1 : 0);
}

}  // namespace Densovue_Map
