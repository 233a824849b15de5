// The dialog side of the small symmetry programs' listing text and "Metrics Data" action, for the window programs.
#include "Listing_Window.hpp"

#include <string>
#include <vector>

#include "Listing_Text.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"

namespace Listing_Window {

void open_main_window(const char* title, int dialog, std::string_view setting, std::string_view atom_prompt,
                      std::initializer_list<int> read_only, const std::function<void()>& fill) {
  vx::kit::WInitialise();
  vx::kit::WindowOpen(title, 0.7, 0.85, 0, 0, 20, 125);
  vx::kit::WDialogLoad(dialog);
  vx::kit::WDialogPutString(Setting_Field, setting);
  vx::kit::WDialogPutString(Atom_Field, atom_prompt);
  // fill runs after the two texts and before the read-only states, so it may still put other text
  // into either field. An empty function is skipped, since calling one would throw.
  if (fill) fill();
  for (int field : read_only) vx::kit::WDialogFieldState(field, vx::kit::FieldReadOnly);
  vx::kit::WDialogShowInPane(0);
}

std::string field_text(int field, int length) {
  // The blanks give the kit characters to write into and stay as the padding: the result comes
  // back untrimmed.
  std::string t(static_cast<size_t>(length), ' ');
  vx::kit::WDialogGetString(field, vx::rt::TextRef(t));
  return t;
}

void show() { vx::kit::WDialogPutString(Output_Field, Listing_Text::shown()); }

bool metrics_data(Cell_Metrics_Action::Blank_Lengths blank_lengths) {
  vx::rt::Text<40> lengths, angles;
  vx::rt::Text<90> setting;
  vx::kit::WDialogGetString(Cell_Lengths_Field, lengths);
  vx::kit::WDialogGetString(Cell_Angles_Field, angles);
  vx::kit::WDialogGetString(Setting_Field, setting);
  Cell_Metrics_Action::Metrics_Fields fields{lengths.trimmed(), angles.trimmed(), setting.str()};
  std::vector<std::string> errors;
  // The cell lives as long as its listing: nothing reads it after.
  ORVL_Cell_Metrics::Cell_Type cell{};
  const bool listed = Cell_Metrics_Action::metrics_data_action(fields, blank_lengths, errors, cell);
  // The setting went in untrimmed, by str(), so like is compared with like: the field is rewritten
  // only when the action changed the text, as it does for a blank setting.
  if (fields.setting != setting.str()) vx::kit::WDialogPutString(Setting_Field, fields.setting);
  // Messages come before the listing, and also when one was made. Without a listing the output
  // field keeps its earlier text.
  for (const std::string& e : errors) ORVL_GUI_Messages::Show_Error_Message(e);
  if (listed) show();
  return listed;
}

}  // namespace Listing_Window

void Listing_Window::resource_label(vx::kit::Dialog_Spec& d, int id, const char* text, int x, int y, int w, int h,
                                    int points) {
  d.add(id, vx::kit::Field_Kind::Label, text).at(x, y, w, h).font(points, true);
}

vx::kit::Field_Spec& Listing_Window::resource_field(vx::kit::Dialog_Spec& d, int id, vx::kit::Field_Kind kind, int x,
                                                    int y, int w, int h, int points) {
  // The field is handed back so that the caller can go on setting it in the same statement.
  return d.add(id, kind).at(x, y, w, h).font(points, true);
}
