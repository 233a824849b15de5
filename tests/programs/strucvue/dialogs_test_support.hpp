// Helpers of the dialog tests: the viewer's dialogs loaded over an empty scene, field values read back through the
// kit, and messages handled by the viewer's own loop step.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "programs/strucvue/core/scene_lists_support.hpp"
#include "programs/strucvue/session_support.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "Strucvue_Main.hpp"
#include "Strucvue_Pending.hpp"
#include "Strucvue_Resources.hpp"

namespace dialogs_test {

namespace K = vx::kit;
namespace M = Strucvue_Main;
namespace T = vx::kit::test;

// Loads dialog 101 and every dialog the viewer keeps loaded, as the start-up does, over an empty scene.
inline void load_viewer_dialogs() {
  // The session is one static object that the cases of a binary share, so whatever an earlier case
  // left in its scene, display settings and program state is put back here before a dialog is
  // loaded.
  scene_lists_test::clear_scene(strucvue_test::session().scene);
  Scene_Magnetic::delete_all_magnetic_atoms(strucvue_test::session().scene);
  Scene_Magnetic::free_magnetic_symmetry(strucvue_test::session().scene);
  strucvue_test::session().display.glyphs = Strucvue_Glyphs::Glyph_Settings{};
  strucvue_test::session().display.lighting = Strucvue_View::Lighting{};
  strucvue_test::session().state = M::Program_State{};
  Strucvue_Resources::register_resources();
  K::WDialogLoad(M::Main_Dialog);
  M::load_dialogs();
  Strucvue_Resources::put_dialog_pictures();
  // Field-changed messages are switched on last, after the dialogs are loaded and their pictures
  // put in.
  K::WMessageEnable(K::FieldChanged, 1);
}

// The ids are a fixed list, not asked from the kit: a dialog added to the loading needs its id
// here too, or it stays loaded for the next case.
inline void unload_viewer_dialogs() {
  for (int id : {101, 102, 103, 105, 106, 107, 108, 110, 111, 112, 117, 118, 119, 120}) K::WDialogUnload(id);
  K::init_err_kit();
}

// The field goes into both values, so that one message serves changed() and press():
// field_message(102, 1005) has win 102 and 1005 in value1 and value2.
inline K::Win_Message field_message(int dialog, int field) {
  K::Win_Message m;
  m.win = dialog;
  m.dialog = true;
  m.value1 = field;
  m.value2 = field;
  return m;
}
// The user's change of a field, as the loop hands it on.
inline void changed(int dialog, int field) {
  // The handler is called directly, past the queue, and has finished when this returns. Messages
  // that widgets queue meanwhile wait for pump().
  M::Handle_Message(strucvue_test::session(), K::FieldChanged, field_message(dialog, field));
}
inline void press(int dialog, int field) {
  M::Handle_Message(strucvue_test::session(), K::PushButton, field_message(dialog, field));
}
// Every message the widgets have queued, handled by the loop's step.
inline void pump() {
  T::settle();
  for (;;) {
    // The type starts at 0 in each turn, and a peek that leaves it 0 ends the loop. Messages
    // queued by a handler are taken in the same call.
    int itype = 0;
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    if (itype == 0) return;
    M::Handle_Message(strucvue_test::session(), itype, m);
  }
}

// The readers and writers select their dialog first, because the kit's field calls name only the
// field. That dialog stays selected afterwards.
inline std::string text(int dialog, int field) {
  K::WDialogSelect(dialog);
  vx::rt::Text<256> t;
  K::WDialogGetString(field, t);
  return t.trimmed();
}
inline float real(int dialog, int field) {
  K::WDialogSelect(dialog);
  // The start value makes a read that stored nothing show up as -999 in the failed comparison.
  float v = -999.0f;
  K::WDialogGetReal(field, v);
  return v;
}
inline int bar(int dialog, int field) {
  K::WDialogSelect(dialog);
  int v = -1;
  K::WDialogGetTrackbar(field, v);
  return v;
}
inline int radio(int dialog, int field) {
  K::WDialogSelect(dialog);
  int v = 0;
  K::WDialogGetRadioButton(field, v);
  return v;
}
inline bool enabled(int dialog, int field) { return T::field_widget(dialog, field)->isEnabled(); }
// Asks the Qt widget itself, so the field has to be a combo box of a loaded dialog.
inline std::vector<std::string> entries(int dialog, int field) {
  auto* c = qobject_cast<QComboBox*>(T::field_widget(dialog, field));
  std::vector<std::string> out;
  for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
  return out;
}
inline int selection(int dialog, int field) {
  K::WDialogSelect(dialog);
  int n = -1;
  K::WDialogGetMenu(field, n);
  return n;
}
// Only puts the value and calls no handler itself; changed() hands the change to the viewer.
inline void put_real(int dialog, int field, float v) {
  K::WDialogSelect(dialog);
  K::WDialogPutReal(field, v);
}
inline void put_text(int dialog, int field, std::string_view v) {
  K::WDialogSelect(dialog);
  K::WDialogPutString(field, v);
}
inline void choose(int dialog, int list, int entry) {
  K::WDialogSelect(dialog);
  K::WDialogPutOption(list, entry);
}
inline QTableWidget* grid(int dialog, int field) { return qobject_cast<QTableWidget*>(T::field_widget(dialog, field)); }

}  // namespace dialogs_test
