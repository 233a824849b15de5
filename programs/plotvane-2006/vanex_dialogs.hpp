// Loading the plotting program's dialogs, each file's set registered with the kit once, on first use.
#pragma once

#include "kit/kit.hpp"

namespace vanex_dialogs {

// Loads dialog id after Register (the routine that registers the dialogs of id's file) has run once; false when the
// kit could not build it, which callers take as cancelled rather than wait for a dialog that is not there.
template <void (*Register)()>
bool Load_Dialog(int id) {
  static const bool registered = (Register(), true);
  (void)registered;
  vx::kit::WInfoError();
  vx::kit::WDialogLoad(id);
  return vx::kit::WInfoError() == vx::kit::ErrNone;
}

}  // namespace vanex_dialogs
