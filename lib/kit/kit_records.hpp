// The records the kit keeps of what it was asked and what it did (the answers scripted for its dialogs, the boxes and
// file dialogs shown, the programs started, the figures drawn), which its test seam hands out.
#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace vx::kit::test {

enum class Answer_Kind { Box, File, Dir, Colour };
struct Answer {
  Answer_Kind kind = Answer_Kind::Box;
  int code = 0;                     // Box: 1 OK/Yes, 2 No, 0 Cancel; others: 1 OK, 0 Cancel
  std::vector<std::string> paths;   // File: the chosen files (full paths); Dir: the folder
  int filter = 1;                   // File: the filter chosen (1-based)
  int colour = 0;
};
struct Box_Record {
  std::string title, text;
  int icon = -1;                    // the kit's icon code read back from the box
  std::vector<std::string> buttons;
  std::string default_button;
};
struct File_Dialog_Record {
  std::string title;
  std::vector<std::string> filters;  // as Qt shows them
  std::string folder, name;
  bool save = false, multi = false;
};
struct Command_Record {
  std::string program;
  std::vector<std::string> args;
  int flags = 0;
};

// A primitive as the drawing calls recorded it on a target: its kind ("line", "polyline", "rectangle", "ellipse",
// "polygon", "text", "bitmap", "clear"), its points in the target's pixels, and how it was drawn.
struct Primitive_Record {
  std::string kind;
  std::vector<double> points;  // x, y pairs in pixels from the top left
  int colour = 0;
  int fill = 0;
  int width = 1;
  int mode = 0;
  int line_type = 0, density = 3, direction = 1;
  std::string text;
  int family = 101, text_style = 0;
  double text_height = 0.0, text_width = 0.0;  // pixels
  char justify = 'L';
  double angle = 0.0;  // degrees, anticlockwise
  // "bitmap": the picture put, at points x, y, width, height. Nothing for the other kinds: a plot records thousands
  // of lines each redraw, and an empty picture still costs its making and unmaking.
  std::optional<QImage> image;
};

}  // namespace vx::kit::test
