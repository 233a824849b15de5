// Helpers of the plotting program's data-layer tests: an empty window, the core tests' profiles, scripted dialogs.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "programs/plotvane-2006/core/vanex_profile_test_support.hpp"
#include "vanex_xspace.hpp"
#include "window_record/vanex_window_record.hpp"

namespace vanex_test {

namespace K = vx::kit;

// An empty store and window as at start, the kit's seam on and the dialogs registered.
inline void fresh_window() {
  K::WInitialise();
  K::test::reset();
  X::Register_Xspace_Dialogs();
  fresh_store();
  vanex_window_record::clear();
  K::WInfoError();
}

// Runs act once the dialog is shown (its own loop then runs; act answers it).
inline void when_shown(int dialog, std::function<void()> act, int tries = 5000) {
  QTimer::singleShot(1, [dialog, act, tries]() {
    QWidget* d = K::test::dialog_widget(dialog);
    if (d && d->isVisible()) act();
    else if (tries > 0) when_shown(dialog, act, tries - 1);
  });
}

// A dialog's grid cell read as a real (-999 when it holds none) or as a check box (-1), and written as text.
inline float grid_real(int dialog, int grid, int column, int row) {
  K::WDialogSelect(dialog);
  float v = -999.0f;
  K::WGridGetCellReal(grid, column, row, v);
  return v;
}
inline int grid_box(int dialog, int grid, int column, int row) {
  K::WDialogSelect(dialog);
  int s = -1;
  K::WGridGetCheckBox(grid, column, row, s);
  return s;
}
inline void grid_put(int dialog, int grid, int column, int row, const std::string& text) {
  K::WDialogSelect(dialog);
  K::WGridPutCellString(grid, column, row, text);
}

}  // namespace vanex_test
