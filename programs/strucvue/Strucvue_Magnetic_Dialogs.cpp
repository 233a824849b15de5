// Dialog 110 edits the propagation vectors of the magnetic store by their place in the list, counted from 1; its
// lattice list only shows the stored letter, and dialog 111 only shows its fields.
#include "Strucvue_Magnetic_Dialogs.hpp"

#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Model.hpp"
#include "Strucvue_Numbers.hpp"

namespace Strucvue_Magnetic_Dialogs {

namespace K = vx::kit;
namespace M = Strucvue_Main;
namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;

namespace {

using K::Field_Kind;

// Dialog 110 must be selected before the call, since the list is looked up in the current dialog.
// The number counts from 1 and starts at 0, which the callers test for as no selection. The text
// is trimmed so that it can be compared with New_K_Vector; 80 places are ample for an entry of 25.
int selected(std::string& text) {
  int n = 0;
  vx::rt::Text<80> t;
  K::WDialogGetMenu(K_List, n, t);
  text = t.trimmed();
  return n;
}

void magnetic_phase_dialog(K::Dialog_Spec& d) {
  d.caption = "Magnetic phase...";
  d.add(1109, Field_Kind::Label, "Lattice type :");
  d.add(Lattice_List, Field_Kind::Menu);
  d.add(1111, Field_Kind::Group, "Propagation vectors");
  d.add(K_List, Field_Kind::Menu);
  d.add(M::Delete_K_Button, Field_Kind::PushButton, "Delete");
  const char* captions[3] = {"kx :", "ky :", "kz :"};
  for (int k = 0; k < 3; ++k) d.add(K_Fields[k], Field_Kind::Real, captions[k], "(F10.4)");
  d.add(M::Insert_K_Button, Field_Kind::PushButton, "Insert");
  d.add(K::IDOK, Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, Field_Kind::PushButton, "Cancel");
  d.add(M::Help_Button, Field_Kind::PushButton, "Help");
  // Insert is the default button here, not OK.
  d.default_button = M::Insert_K_Button;
}

void magnetic_operators_dialog(K::Dialog_Spec& d) {
  d.caption = "Magnetic symmetry operators ...";
  d.add(1128, Field_Kind::Group, "SYMM");
  d.add(Symm_List, Field_Kind::Menu);
  d.add(Symm_Field, Field_Kind::Text, "SYMM :");
  d.add(1131, Field_Kind::PushButton, "Insert");
  d.add(1132, Field_Kind::PushButton, "Delete");
  d.add(1133, Field_Kind::Group, "MSYM");
  d.add(Msym_List, Field_Kind::Menu);
  d.add(Msym_Field, Field_Kind::Text, "MSYM :");
  d.add(1137, Field_Kind::PushButton, "Insert");
  d.add(1138, Field_Kind::PushButton, "Delete");
  d.add(K::IDOK, Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, Field_Kind::PushButton, "Cancel");
  d.add(M::Help_Button, Field_Kind::PushButton, "Help");
}

void magnetic_atoms_dialog(K::Dialog_Spec& d) {
  d.caption = "Magnetic atoms...";
  d.add(Magnetic_Atoms_Tree, Field_Kind::TreeView);
  d.add(Magnetic_Atoms_Tabs, Field_Kind::Tab);
  d.add(K::IDOK, Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, Field_Kind::PushButton, "Cancel");
}

}  // namespace

void register_dialogs() {
  K::WDialogRegister(M::K_Vectors_Dialog, magnetic_phase_dialog);
  K::WDialogRegister(M::Magnetic_Operators_Dialog, magnetic_operators_dialog);
  K::WDialogRegister(Magnetic_Atoms_Dialog, magnetic_atoms_dialog);
}

// The options are made from Lattice_Letters in order, one letter each, and option 1, "P", is
// selected. fill_magnetic_dialog() finds its option by the place in the same string, so the two
// stay in step when the string changes.
void put_initial_values() {
  K::WDialogSelect(M::K_Vectors_Dialog);
  std::vector<std::string> letters;
  for (const char* c = Lattice_Letters; *c; ++c) letters.emplace_back(1, *c);
  K::WDialogPutMenu(Lattice_List, letters, static_cast<int>(letters.size()), 1);
  for (int f : K_Fields) K::WDialogPutReal(f, 0.0f);
  K::WDialogSelect(M::Main_Dialog);
}

void fill_magnetic_dialog(Session& session) {
  K::WDialogSelect(M::K_Vectors_Dialog);
  const char letter = session.scene.magnetic_symmetry.mag_lattice;
  if (letter != ' ') {
    const std::string letters = Lattice_Letters;
    const size_t at = letters.find(letter);
    // The place in the string counts from 0 and the options from 1: "I" is at 4 and becomes option
    // 5. A blank or a letter outside the string leaves the selected option as it was.
    if (letter != '\0' && at != std::string::npos) K::WDialogPutOption(Lattice_List, static_cast<int>(at) + 1);
  }
  // This call also selects the main dialog again at its end.
  fill_k_vector_list(session);
}

void fill_k_vector_list(Session& session) {
  K::WDialogSelect(M::K_Vectors_Dialog);
  const auto& ks = session.scene.magnetic_symmetry.mag_k_vectors;
  std::vector<std::string> entries;
  entries.reserve(ks.size() + 1);
  for (size_t i = 0; i < ks.size(); ++i) {
    // The first vector (0.5, 0, 0) gives " 1-   0.500  0.000  0.000". The number is for the
    // reader; the code goes by the option number, which matches because the entries follow the
    // store's order.
    entries.push_back(
        vx::rt::sformat("(i2,a,3f7.3)", static_cast<int>(i) + 1, "- ", ks[i](1), ks[i](2), ks[i](3)));
  }
  entries.emplace_back(New_K_Vector);
  const int count = static_cast<int>(entries.size());
  // The second count is the option selected, here the last: with two vectors there are three
  // options and the third, the new entry, is selected. After each refill an Insert therefore adds
  // a vector unless the user picks another entry.
  K::WDialogPutMenu(K_List, entries, count, count);
  K::WDialogSelect(M::Main_Dialog);
}

void insert_k_vector(Session& session) {
  K::WDialogSelect(M::K_Vectors_Dialog);
  std::string text;
  const int n = selected(text);
  SG::Point k{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    K::WDialogGetReal(K_Fields[i], k(i + 1));
    // The kit's error is cleared after each field, so one that holds no number neither affects the
    // next nor stays behind for the main loop.
    K::init_err_kit();
  }
  // The text decides, not the number: on the new entry the vector is added, on another the one at
  // place n is replaced.
  if (text == New_K_Vector) {
    SG::add_k_vector(session.scene, k);
  } else {
    SG::replace_k_vector(session.scene, n, k);
  }
  fill_k_vector_list(session);
}

// OK stores the fields when an existing vector is selected. With two vectors, option 2 is
// replaced, while option 3, the new entry, just refills the list and typed components aren't
// added.
void k_vector_ok(Session& session) {
  K::WDialogSelect(M::K_Vectors_Dialog);
  std::string text;
  const int n = selected(text);
  if (n > 0 && text != New_K_Vector && n <= static_cast<int>(session.scene.magnetic_symmetry.mag_k_vectors.size())) {
    insert_k_vector(session);
  } else {
    fill_k_vector_list(session);
  }
  K::WDialogSelect(M::Main_Dialog);
}

void delete_k_vector(Session& session) {
  K::WDialogSelect(M::K_Vectors_Dialog);
  std::string text;
  const int n = selected(text);
  // The new entry has no vector behind it, so Delete leaves store and list alone there. After a
  // deletion the refill numbers the entries from 1 again.
  if (n > 0 && text != New_K_Vector) {
    SG::delete_k_vector(session.scene, n);
    fill_k_vector_list(session);
  }
  K::WDialogSelect(M::Main_Dialog);
}

// The components come from the store and not from the entry's text, which has three decimals where
// the fields show four: 1/3 reads 0.333 in the list and 0.3333 in the field.
void k_vector_selected(Session& session) {
  K::WDialogSelect(M::K_Vectors_Dialog);
  const auto& ks = session.scene.magnetic_symmetry.mag_k_vectors;
  std::string text;
  const int n = selected(text);
  // Choosing the new entry leaves the fields as they are, so a vector can be picked first and then
  // used as the start of a new one.
  if (!ks.empty() && n > 0 && n <= static_cast<int>(ks.size()) && text != New_K_Vector) {
    // Option n is element n - 1 of the store, while a vector's components count from 1.
    for (int i = 0; i < 3; ++i) K::WDialogPutReal(K_Fields[i], ks[static_cast<size_t>(n - 1)](i + 1));
  }
  K::WDialogSelect(M::Main_Dialog);
}

}  // namespace Strucvue_Magnetic_Dialogs
