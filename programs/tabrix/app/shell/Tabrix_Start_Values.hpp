// The start values of the whole calculator: every module's, then the settings file read over them.
#pragma once

namespace Tabrix_Start_Values {

// Every start value of the program (RESET sets them again): the tables, the settings, the crystal, the requests.
void set_global_defaults();
// The settings file read over the start values, its user matrices put in the transformation table.
void read_setting_file();

}  // namespace Tabrix_Start_Values
