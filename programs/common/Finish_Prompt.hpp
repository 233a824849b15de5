// The console programs' last prompt: the window stays until the user presses Enter.
#pragma once

namespace Finish_Prompt {

// Writes an empty line and " => Press <enter> to finish ", waits for one line of the keyboard (end of input
// counts as Enter) and ends the program with the exit status given.
[[noreturn]] void press_enter_to_finish(int status = 0);

}  // namespace Finish_Prompt
