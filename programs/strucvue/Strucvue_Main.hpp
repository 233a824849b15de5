// The viewer's main program: start-up, the one message loop, the command and button tables, drags and re-reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "Strucvue_Main_Dialog.hpp"
#include "Strucvue_Numbers.hpp"
#include "Strucvue_Session.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Strucvue_Main {

// The program: start-up, then the message loop until Exit, on a session of its own or on the one it is handed (the
// tests' with their hooks); returns the exit status.
int strucvue_main();
int strucvue_main(Session& session);
// One message of the loop, the frame drawn after it; false when it ends the program.
bool Handle_Message(Session& session, int itype, const vx::kit::Win_Message& msg);
// The scene-file name of a command-line argument: unquoted, left-adjusted, cut to 512 characters, with ".svz"
// appended unless its upper-case copy holds ".SVZ" or ".QVL" anywhere.
vx::rt::Text<512> scene_name_of_argument(std::string_view argument);
// The splash picture's top left corner on a screen of width x height pixels.
void splash_position(int width, int height, int& x, int& y);
// The dialogs that stay loaded for the whole run, in their order.
void load_dialogs();
// view_rotation rebuilt from view_quaternion.
void rebuild_view_rotation(Session& session);

}  // namespace Strucvue_Main
