// The console programs' last prompt.
#include "Finish_Prompt.hpp"

#include <string>

#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"

namespace Finish_Prompt {

void press_enter_to_finish(int status) {
  vx::rt::write(6, "(a)", "");
  vx::rt::write(6, "(a)", " => Press <enter> to finish ");
  vx::rt::flush(6);
  std::string answer;
  vx::rt::read_line(5, answer);  // what is typed, and whether anything is, does not matter
  vx::rt::stop(status);
}

}  // namespace Finish_Prompt
