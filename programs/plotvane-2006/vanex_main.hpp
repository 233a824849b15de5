// The plotting program's main routine: the kit, the program's configuration and, later, its message loop.
#pragma once

namespace vanex_main {

// The program; returns the exit status.
int plotvane_main();

}  // namespace vanex_main
