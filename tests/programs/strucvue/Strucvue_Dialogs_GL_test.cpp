// The dialogs whose changes compile display lists, under a virtual X server: a box spinner recompiles the atoms at the
// next frame, the graphic-quality trackbar the glyphs, and a bond group inserted and deleted in its dialog comes into
// and leaves the picture.
#include <gtest/gtest.h>

#include <QImage>

#include "programs/strucvue/dialogs_test_support.hpp"
#include "programs/strucvue/scene_gl_support.hpp"
#include "programs/strucvue/session_support.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "Strucvue_Atom_Bond_Dialogs.hpp"
#include "Strucvue_Dialogs.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Strucvue_Main::Session& session = strucvue_test::session();
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

using namespace dialogs_test;
namespace AB = Strucvue_Atom_Bond_Dialogs;
namespace D = Strucvue_Dialogs;
namespace GY = Strucvue_Glyphs;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SM = Scene_Model;
using scene_gl_test::Extent;

class StrucvueDialogsGl : public scene_gl_test::Scene_Gl_Case {
 protected:
  void SetUp() override {
    Scene_Gl_Case::SetUp();
    if (HasFatalFailure()) return;
    display.glyphs = GY::Glyph_Settings{};
    load_viewer_dialogs();
  }
  void TearDown() override {
    unload_viewer_dialogs();
    display.glyphs = GY::Glyph_Settings{};
    Scene_Gl_Case::TearDown();
  }
  bool continuous = false;
};

TEST_F(StrucvueDialogsGl, OneBoxSpinnerRecompilesTheAtomsAtTheNextFrame) {
  cubic_scene();
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  frame();
  const long before = scene.atoms.compiled.atom_lists;
  frame();
  EXPECT_EQ(scene.atoms.compiled.atom_lists, before) << "a frame without a change compiles nothing";
  Strucvue_Pending::refresh_dialogs(session);
  put_real(M::Box_Dialog, 1021, 2.0f);
  D::dialog_field_changed(session, M::Box_Dialog, 1021, continuous);
  EXPECT_EQ((*scene.box)(4), 2.0f);
  frame();
  EXPECT_EQ(scene.atoms.compiled.atom_lists, before + 1) << "the one atom's list again";
  EXPECT_FALSE(scene.box_changed);
}

TEST_F(StrucvueDialogsGl, TheQualityTrackbarRecompilesTheGlyphsWithinTheSettersRange) {
  frame();
  K::WDialogSelect(M::Graphics_Dialog);
  K::WDialogPutTrackbar(D::Quality_Bar, 3);
  D::dialog_field_changed(session, M::Graphics_Dialog, D::Quality_Bar, continuous);
  EXPECT_EQ(display.glyphs.sphere_slices, 20);
  K::WDialogSelect(M::Graphics_Dialog);
  K::WDialogPutTrackbar(D::Quality_Bar, 12);
  D::dialog_field_changed(session, M::Graphics_Dialog, D::Quality_Bar, continuous);
  EXPECT_EQ(display.glyphs.sphere_slices, 12);
  EXPECT_EQ(display.glyphs.cylinder_slices, 12);
  EXPECT_EQ(display.glyphs.arrow_slices, 12);
  EXPECT_TRUE(glIsList(display.glyph_lists.atom_sphere_glyph));
  Strucvue_Pending::refresh_dialogs(session);
  EXPECT_EQ(bar(M::Graphics_Dialog, D::Quality_Bar), 12);
}

TEST_F(StrucvueDialogsGl, ABondGroupInsertedAndDeletedInItsDialogEntersAndLeavesThePicture) {
  cubic_scene();
  const SM::Colour iron{0.0f, 1.0f, 0.0f, 1.0f}, oxygen{0.0f, 0.0f, 1.0f, 1.0f};
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.3f, 0.5f, 0.5f}, 0.5f, 1.0f, false, iron);
  SA::add_scene_atom(scene, "O1", "O", {0.7f, 0.5f, 0.5f}, 0.5f, 1.0f, false, oxygen);
  SA::set_atoms_hidden(scene, true);
  AB::fill_bond_dialog(session);
  EXPECT_EQ(where(frame(), green).n, 0);
  choose(M::Bonds_Dialog, AB::Bond_List, 1);
  put_text(M::Bonds_Dialog, AB::First_Name_Field, "Fe");
  put_text(M::Bonds_Dialog, AB::Second_Name_Field, "O");
  put_real(M::Bonds_Dialog, AB::Min_Distance_Field, 1.8f);
  put_real(M::Bonds_Dialog, AB::Max_Distance_Field, 2.2f);
  put_real(M::Bonds_Dialog, AB::Bond_Radius_Field, 4.0f);
  AB::insert_bond(session);
  ASSERT_EQ(SB::group_count(scene), 1);
  const Extent shown = where(frame(), green);
  EXPECT_GT(shown.n, 50) << "the iron half of the bond";
  choose(M::Bonds_Dialog, AB::Bond_List, 1);
  AB::delete_bond(session);
  EXPECT_EQ(SB::group_count(scene), 0);
  EXPECT_EQ(where(frame(), green).n, 0) << "gone from the picture";
}

// An octahedron rule of Ti whose bonds find no oxygen: the Ti-O range widened in the Bonds dialog and OK, and the
// magenta octahedron shows at the next frame; the group deleted, it goes; inserted again, it comes back.
TEST_F(StrucvueDialogsGl, PolyhedraFollowTheBondsTheDialogChangesInsertsAndDeletes) {
  cubic_scene();
  scene_lists_test::set_orthogonal_cell(scene, 4.0f, 4.0f, 4.0f);
  scene.cell->hidden = true;
  Scene_Box::set_scene_space_group(scene, "P m -3 m");
  SA::add_scene_atom(scene, "Ti1", "Ti", {0.5f, 0.5f, 0.5f}, 0.5f, 0.2f, false);
  SA::add_scene_atom(scene, "O1", "O", {0.5f, 0.5f, 0.0f}, 0.5f, 0.2f, false);
  SB::add_bonds_by_labels(scene, "Ti1", "O1", 1.0f, 1.5f, 0.1f, false);
  Scene_Polyhedra_Groups::add_polyhedra_group(scene, "Ti1", false, SM::Colour{0.8f, 0.0f, 0.8f, 1.0f});
  const auto magenta = [](const QColor& c) {
    return c.red() > 60 && c.blue() > 60 && c.green() < c.red() / 2 && c.green() < c.blue() / 2;
  };
  EXPECT_EQ(where(frame(), magenta).n, 0) << "no bond in the range, no octahedron";
  AB::fill_bond_dialog(session);
  choose(M::Bonds_Dialog, AB::Bond_List, 1);
  changed(M::Bonds_Dialog, AB::Bond_List);
  put_real(M::Bonds_Dialog, AB::Max_Distance_Field, 2.1f);
  press(M::Bonds_Dialog, K::IDOK);
  const long widened = where(frame(), magenta).n;
  EXPECT_GT(widened, 500) << "the octahedron around the widened bonds";
  choose(M::Bonds_Dialog, AB::Bond_List, 1);
  press(M::Bonds_Dialog, M::Delete_Bond_Button);
  EXPECT_EQ(where(frame(), magenta).n, 0) << "gone with its bonds";
  choose(M::Bonds_Dialog, AB::Bond_List, 1);
  changed(M::Bonds_Dialog, AB::Bond_List);
  K::WDialogSelect(M::Bonds_Dialog);
  K::WDialogPutRadioButton(AB::By_Label_Radio);
  put_text(M::Bonds_Dialog, AB::First_Name_Field, "Ti1");
  put_text(M::Bonds_Dialog, AB::Second_Name_Field, "O1");
  put_real(M::Bonds_Dialog, AB::Min_Distance_Field, 1.0f);
  put_real(M::Bonds_Dialog, AB::Max_Distance_Field, 2.1f);
  press(M::Bonds_Dialog, M::Insert_Bond_Button);
  ASSERT_EQ(SB::group_count(scene), 1);
  EXPECT_NEAR(static_cast<double>(where(frame(), magenta).n), static_cast<double>(widened), 0.02 * widened)
      << "back with the inserted bonds";
}

}  // namespace
