// The plotting program's peak fits told through the window: their lines in the information window, their boxes and question in the kit's boxes, their plot in the main window.
#pragma once

#include "core/vanex_fit_talk.hpp"

namespace vanex_fit_window_talk {

// The talk of a fit run from the main window.
vanex_fit_talk::Fit_Talk Window_Talk();

}  // namespace vanex_fit_window_talk
