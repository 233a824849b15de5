// Compiled-in rows of the symmetry reference tables, copied into the module's tables by their loaders.
#pragma once

namespace ORVL_Symmetry_Tables::data {

struct Setting_Row {
  int it_number;
  const char* hm_symbol;
  const char* hall_symbol;
  int laue_code;
  int point_group_code;
  int asu_limits[6];
  const char* setting_code;
};

struct Generator_Row {
  const char* symbol;
  const char* generators;  // the list without its leading and trailing blank
};

struct Wyckoff_Row {
  const char* group_symbol;
  int orbit_count;
  const char* orbit_texts[26];  // null after the last position
};

extern const Setting_Row Setting_Rows[612];
extern const Generator_Row Generator_Rows[230];
extern const char* const Convention_Rows[230];  // 91 characters each
extern const Wyckoff_Row Wyckoff_Rows[273];

}  // namespace ORVL_Symmetry_Tables::data
