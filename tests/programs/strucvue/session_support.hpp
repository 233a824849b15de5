// The viewer's session that the window tests of one binary share, as the window owns its one session.
#pragma once

#include "Strucvue_Session.hpp"

namespace strucvue_test {

inline Strucvue_Main::Session& session() {
  static Strucvue_Main::Session value;
  return value;
}

}  // namespace strucvue_test
