// The echoes of the settings in the debug trace, kept beside the settings they show so that a new setting is
// echoed where it is read.
#pragma once

#include "model/Tabrix_Settings.hpp"

namespace Tabrix_Debug_Settings {

// The echo of every current setting (DEBUG at the prompt).
void write_debug_settings();
// The two echoes of the start values when no settings file is found.
void write_debug_user_device_settings();
void write_debug_default_settings();
// The echo that follows each group of keys the settings reader has read.
void write_debug_settings_group(Tabrix_Settings::Settings_Group group);

}  // namespace Tabrix_Debug_Settings
