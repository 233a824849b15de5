// SETTING: the settings in effect, in the sections and with the key names of tabrix.ini.
#pragma once

namespace Tabrix_Settings_Report {

// Line by line through write_info; changes nothing. Without a settings file, the one line that says so.
void output_setting();

}  // namespace Tabrix_Settings_Report
