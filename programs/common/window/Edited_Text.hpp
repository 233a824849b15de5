// A text a person edited in the kit's editor window, kept before that window or the program goes: saved into its
// file, dropped or kept at the user's word, the same way in every window program.
#pragma once

namespace Edited_Text {

// Whether the editor of window `editor` (negative: none is open) holds a text changed since it was shown or saved.
bool unsaved(int editor);

// The text into the file the editor shows, or, for a new text, into one the user chooses; a failed write is told
// in an error box and leaves the file as it was. False when nothing was saved (a chooser cancelled, a failure).
bool save(int editor);

// Whether the editor's text may go: true at once when it is unsaved no more; otherwise the user is asked
// (Ask_Save_Modifications): Yes saves it (and a save that did not happen keeps it), No drops it, Cancel keeps it.
bool may_close(int editor);

}  // namespace Edited_Text
