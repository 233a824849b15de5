// What the space-group calculator's tests share: the main dialog's fields read as a user sees them.
#pragma once

#include <string>

#include "Opcalq_Main.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"

namespace opcalq_test {

// The text of a field of the main dialog without its trailing blanks.
inline std::string Field(int field) {
  std::string t(65535, ' ');
  vx::kit::WDialogSelect(Opcalq_Main::Main_Dialog);
  vx::kit::WDialogGetString(field, vx::rt::TextRef(t));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// The value of an integer field of the main dialog (-1 when the kit gives none).
inline int Integer(int field) {
  int v = -1;
  vx::kit::WDialogSelect(Opcalq_Main::Main_Dialog);
  vx::kit::WDialogGetInteger(field, v);
  return v;
}

}  // namespace opcalq_test
