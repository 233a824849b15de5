// Run set-up: turns a control file just read into a run ready for the cycles, with the conditions report.
#pragma once

namespace Vardex_Setup {

// The whole set-up of one job; stops the program on the input errors it finds, or returns early with the
// reader's error state set when the codes are inconsistent after modification.
void Treat_Control_Content();

}  // namespace Vardex_Setup
