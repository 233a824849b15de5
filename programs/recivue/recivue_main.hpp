// The viewer's main program: what runs between the start and the end of a session.
#pragma once

namespace RCVU_MAIN {

// The session; its exit status.
int recivue_main();

}  // namespace RCVU_MAIN
