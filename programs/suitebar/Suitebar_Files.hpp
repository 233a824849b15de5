// The toolbar's File menu (working folder, current file by kind), "Edit Results" and the Help menu's manuals, help files, text documents and news.
#pragma once

#include <string>
#include <vector>

namespace Suitebar_Files {

inline constexpr int Cmd_Working_Directory = 40043;
inline constexpr int Cmd_Remove_Current_File = 40055;
inline constexpr int Cmd_Edit_Results = 40136;

// A File-menu item that makes a file of one kind the current one.
struct Kind_Item {
  int command = 0;
  const char* text = "";
  const char* filter = "";
};
struct Kind_Popup {
  const char* title = "";
  std::vector<Kind_Item> items;
};
// The five popups of file kinds, in menu order.
const std::vector<Kind_Popup>& kind_popups();

// How a document is opened: the kit's viewer (through open_help_file on a Mac), open_help_file everywhere, the kit's
// viewer on Windows and open_help_file elsewhere, or the text editor.
enum class Opener { System, Always, Help_Elsewhere, Text };
enum class Place { Help, Docs, Suite };
struct Document_Item {
  int command = 0;
  const char* text = "";
  Place place = Place::Docs;
  const char* file = "";  // a help file's stem; otherwise the path below its place, "/" standing for the separator
  Opener opener = Opener::System;
};
struct Document_Group {
  const char* title = "";  // the popup of the Help menu that lists them
  bool help_files = false;  // the files are stems: ".chm" on Windows, ".html" elsewhere
  std::vector<Document_Item> items;
};
// The Help menu's documents, popup by popup.
const std::vector<Document_Group>& document_groups();

// The full path of a document from the settings' folders.
std::string document_path(const Document_Group& group, const Document_Item& item);

// Carries out a command of this unit; false when the number is not one of them.
bool file_command(int command);

}  // namespace Suitebar_Files
