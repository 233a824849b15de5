// The viewer's session: the scene, its display, the program's own state and the tests' hooks, owned by the window.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "draw/Strucvue_Display.hpp"
#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Reader.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Strucvue_Main {

// What a modeless dialog found in the scene and the display when it was shown, for its Cancel to put back: the cell,
// the box, the group (by its symbol, or by its operators when it has none), the light and the glyphs; the atoms, the
// bond groups and the propagation vectors for the dialog that edits them.
struct Dialog_Undo {
  long reads_done = 0;  // the scene's reads then: one read since holds the file's scene, not the dialog's
  std::optional<std::pair<vx::rt::V3<float>, vx::rt::V3<float>>> cell;
  std::optional<Scene_Model::Box> box;
  std::string group_symbol;
  std::vector<std::string> group_operators;
  Strucvue_View::Lighting lighting;
  Strucvue_Glyphs::Glyph_Settings glyphs;
  std::vector<Scene_Atoms::Atom_Values> atoms;
  std::vector<Scene_Bonds::Group_Values> bonds;
  std::vector<vx::rt::V3<float>> k_vectors;
};

struct Program_State {
  vx::rt::Text<512> scene_file_name;  // blank: no file named
  vx::rt::Text<512> viduv_folder;     // VARDEX, for the help file
  std::string os_tag = "LINU";
  char path_separator = '/';
  int mouse_mode = 1;                 // 1 turn, 2 zoom, any other shift
  bool continuous_read = false;
  Scene_Reader::Reread_Watch reread_watch;
  bool dragging = false;
  int last_mouse_x = 0, last_mouse_y = 0;
  vx::rt::V3<float> trackball_start{0.0f, 0.0f, 1.0f}, trackball_end{0.0f, 0.0f, 1.0f};
  Strucvue_Orientation::Quaternion trackball_step{1.0f, 0.0f, 0.0f, 0.0f};
  bool editor_open = false;
  int child_window = -1;              // the last child window opened (editor or moment list)
  int editor_window = -1;             // the scene-file editor's window while it is open
  vx::rt::Text<512> edited_file;      // the file that editor shows
  vx::rt::Text<512> picture_name;     // the last picture exported, apart from the scene file
  std::map<int, Dialog_Undo> dialog_undo;  // by dialog, from its showing to its OK or Cancel
  // The scene as last read or saved (Scene_Writer::scene_text), taken after the frame that follows the read or the
  // save, once the rules are built again: a scene that gives another text holds work not yet saved. Due: to be taken
  // again at the next frame; saved_reads: the scene's reads when it was taken.
  std::string saved_scene;
  bool saved_scene_due = true;
  long saved_reads = -1;
};

// Made where the loop starts (strucvue_main) and handed to every routine of the window: what the user sees, how,
// and what the program remembers between messages.
struct Session {
  Scene_Model::Scene scene;
  Strucvue_View::Display display;
  Program_State state;
  // The calls the window notes for its tests (Strucvue_Pending), "name" or "name(a, b)", in order.
  std::vector<std::string> calls;
  // How long the splash picture stays, in milliseconds (tests shorten it).
  int splash_milliseconds = 2000;
  // Called at the end of the program before its windows close (tests read the windows there); empty by default.
  std::function<void()> exit_observer;
  // Called after each message of the loop has been handled and the scene drawn; empty by default.
  std::function<void(int itype, const vx::kit::Win_Message& msg)> message_observer;
};

}  // namespace Strucvue_Main
