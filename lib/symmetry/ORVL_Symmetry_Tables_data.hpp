// Compiled-in rows of the symmetry reference tables, copied into the module's tables by their loaders.
#pragma once

namespace ORVL_Symmetry_Tables::data {

// The texts are held in the rows, each one character longer than the longest its table field keeps (their ends
// are marked by a null character): rows of pointers would be relocated, and their pages written, at every start of
// a program, where rows of characters lie in the program's read-only image and are read only where used.

struct Setting_Row {
  int it_number;
  char hm_symbol[13];
  char hall_symbol[17];
  int laue_code;
  int point_group_code;
  int asu_limits[6];
  char setting_code[6];
};

struct Generator_Row {
  char symbol[11];
  char generators[109];  // the list without its leading and trailing blank
};

struct Wyckoff_Row {
  char group_symbol[13];
  int orbit_count;
  char orbit_texts[26][16];  // empty after the last position
};

extern const Setting_Row Setting_Rows[612];
extern const Generator_Row Generator_Rows[230];
extern const char Convention_Rows[230][92];  // 91 characters each
extern const Wyckoff_Row Wyckoff_Rows[273];

}  // namespace ORVL_Symmetry_Tables::data
