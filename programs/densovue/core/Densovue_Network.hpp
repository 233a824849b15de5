// The viewer's atom network: the job's .enl file of atoms moved by operators and bonded to each other, read into the display's network and centred, with the window of the 3-D view around it.
#pragma once

#include <string>

#include "core/Densovue_State.hpp"

namespace Densovue_Network {

using Network_Entry = Densovue_State::Network_Entry;

inline constexpr int Max_Neighbours = 10;
// The most entries a network file can give.
inline constexpr int Max_Entries = 200000;

// The file code + ".enl" of the working folder into the network, then centred; a missing file or one of fewer than
// two lines changes nothing, and a file with a number out of its range is refused whole with one message naming its
// line, the previous network kept; that message comes back (blank when there is none) for the window to show.
std::string read_network_file(Densovue_State::Session& session);
// Cartesian positions from the fractional ones, the centroid removed, and the window with margins of 20 %.
void centre_network(Densovue_State::Session& session);

}  // namespace Densovue_Network
