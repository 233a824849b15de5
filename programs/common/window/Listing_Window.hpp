// The dialog side of the small symmetry programs: their fields, listing text and "Metrics Data" action.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Cell_Metrics_Action.hpp"
#include "kit/kit.hpp"

namespace Listing_Window {

// The multi-line read-only field of dialog 102 that shows every listing.
inline constexpr int Output_Field = 1036;
inline constexpr int Cell_Lengths_Field = 1045;
inline constexpr int Cell_Angles_Field = 1048;
inline constexpr int Setting_Field = 1043;
inline constexpr int Atom_Field = 1042;

// The main window of a small symmetry program: the kit started, the window `title` at 20,125 with the dialog (its
// builder registered before) as its content, the first texts of the setting and atom fields, then `fill` for what
// else the program puts in first, the read-only fields, and the dialog shown in the window's pane.
void open_main_window(const char* title, int dialog, std::string_view setting, std::string_view atom_prompt,
                      std::initializer_list<int> read_only, const std::function<void()>& fill = {});

// The text of a field of the current dialog, blank-padded to length characters.
std::string field_text(int field, int length);
// The listing text without its trailing blanks into the output field of the current dialog.
void show();
// The "Metrics Data" action on the current dialog: its messages in error boxes, the refilled setting put back,
// the listing shown. True when a listing was made.
bool metrics_data(Cell_Metrics_Action::Blank_Lengths blank_lengths);

// A label and a field of dialog 102 at their places in dialog units, in the resources' bold font of the given size.
void resource_label(vx::kit::Dialog_Spec& d, int id, const char* text, int x, int y, int w, int h, int points = 8);
vx::kit::Field_Spec& resource_field(vx::kit::Dialog_Spec& d, int id, vx::kit::Field_Kind kind, int x, int y, int w,
                                    int h, int points = 8);

}  // namespace Listing_Window
