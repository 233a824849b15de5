// The main window's menu states by plot mode and tool: the mode table, the tool table and the routines that apply them with the toolbars, the status bar and the mouse messages.
#pragma once

#include <span>

namespace vanex_menu_states {

// The mode columns, in the table's order.
inline constexpr int Col_None = 0;
inline constexpr int Col_Single = 1;
inline constexpr int Col_Multi = 2;
inline constexpr int Col_Calculation = 3;
inline constexpr int Col_Graph2dContour = 4;
inline constexpr int Col_Graph3d = 5;
inline constexpr int Col_Graph3dSurf = 6;
inline constexpr const char* Mode_Names[7] = {"none",           "single",  "multi",      "calculation",
                                              "graph2dcontour", "graph3d", "graph3dsurf"};

// One command of the mode table: per column 'E' enabled, 'D' disabled, '-' not touched.
struct Mode_Row {
  int command;
  const char* text;
  const char* states;  // 7 letters, one per column
};
std::span<const Mode_Row> Mode_Table();

// One command of the tool table: column "all" first, then tools 0 to 4. 'U' check mark removed, 'C' set, 'E'
// enabled, 'D' disabled, '-' not touched, 'P' enabled only with a PRF profile loaded, 'M' disabled when the mode
// before the call is "multi" and enabled otherwise.
struct Tool_Row {
  int command;
  const char* text;
  const char* states;  // 6 letters: all, tool 0, 1, 2, 3, 4
};
std::span<const Tool_Row> Tool_Table();

// Sets the commands of one column of the mode table.
void Apply_Mode_Column(int column);

}  // namespace vanex_menu_states
