// A window program for the kit's placement tests: opens its main window (title and size from the arguments) with a
// menu at the kit's default place, then ends on Ctrl+Q, when its window is closed or after the seconds given.
#include <cstdlib>
#include <string>

#include "kit/kit.hpp"

namespace K = vx::kit;

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  K::Menu_Resource menu;
  menu.items = {{0, "&File", {{1, "&Quit", {}, false, "Ctrl+Q"}}, false, ""}};
  K::WMenuRegister(1, menu);
  K::WindowOpen(argv[1], std::atof(argv[2]), std::atof(argv[3]), 1);
  if (K::Err_Kit) return 3;
  K::WMessageTimer(std::atoi(argv[4]) * 1000, 1);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (kind == K::CloseRequest || kind == K::TimerExpired || (kind == K::CommandRequested && m.value1 == 1)) break;
  }
  K::WindowClose();
  return 0;
}
