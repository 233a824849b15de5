// The atom, bond and magnetic phase dialogs offscreen: their lists and pages, Insert, Delete, the atom display page
// and the propagation vectors, through the loop's own step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/strucvue/dialogs_test_support.hpp"
#include "programs/strucvue/session_support.hpp"
#include "scene/Element_Defaults.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "Strucvue_Atom_Bond_Dialogs.hpp"
#include "Strucvue_Magnetic_Dialogs.hpp"
#include "Strucvue_Pending.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Strucvue_Main::Session& session = strucvue_test::session();
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
}  // namespace

namespace {

using namespace dialogs_test;
namespace AB = Strucvue_Atom_Bond_Dialogs;
namespace MD = Strucvue_Magnetic_Dialogs;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;
constexpr int A = M::Atoms_Dialog, B = M::Bonds_Dialog, KD = M::K_Vectors_Dialog;

class Strucvue_Atom_Bond_Dialogs_Case : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    load_viewer_dialogs();
  }
  void TearDown() override {
    T::reset();
    SG::free_magnetic_symmetry(scene);
    scene_lists_test::clear_scene(scene);
  }
};

SA::Atom_Values atom(int n) {
  SA::Atom_Values a;
  SA::get_scene_atom(scene, n, a);
  return a;
}

TEST_F(Strucvue_Atom_Bond_Dialogs_Case, AtomsAreInsertedChangedRecolouredAndDeleted) {
  Strucvue_Pending::refresh_dialogs(session);
  EXPECT_EQ(entries(A, AB::Atom_List), std::vector<std::string>{"-New atom-"});
  EXPECT_EQ(selection(A, AB::Atom_List), 0);
  EXPECT_EQ(text(A, AB::Label_Field), "???");
  EXPECT_EQ(text(A, AB::Symbol_Field), "??");
  EXPECT_EQ(real(A, AB::Radius_Field), 1.0f);
  EXPECT_EQ(radio(A, AB::From_Table_Radio), 1);
  // Insert with nothing selected changes nothing; so does Delete.
  press(A, M::Insert_Atom_Button);
  press(A, M::Delete_Atom_Button);
  EXPECT_EQ(SA::atom_count(scene), 0);

  choose(A, AB::Atom_List, 1);
  put_text(A, AB::Label_Field, "");
  ASSERT_TRUE(T::type_into(A, AB::Label_Field, "O1"));
  put_text(A, AB::Symbol_Field, "O");
  put_real(A, AB::Position_Fields[0], 0.5f);
  put_real(A, AB::Position_Fields[1], 0.0f);
  put_real(A, AB::Position_Fields[2], 0.25f);
  put_real(A, AB::Radius_Field, 0.8f);
  K::WDialogPutCheckBox(AB::Show_Atom_Box, 0);
  ASSERT_TRUE(T::click_button(A, M::Insert_Atom_Button));
  pump();
  ASSERT_EQ(SA::atom_count(scene), 1);
  const SA::Atom_Values o1 = atom(1);
  EXPECT_EQ(o1.label.trimmed(), "O1");
  EXPECT_EQ(o1.position, (SA::Point{0.5f, 0.0f, 0.25f}));
  EXPECT_EQ(o1.reserved, 0.5f);
  EXPECT_EQ(o1.radius, 0.8f);
  EXPECT_TRUE(o1.hidden);
  EXPECT_EQ(o1.colour, Element_Defaults::element_colour("O"));
  EXPECT_EQ(entries(A, AB::Atom_List), (std::vector<std::string>{"O O1", "-New atom-"}));
  EXPECT_EQ(selection(A, AB::Atom_List), 1);

  // The existing atom with "User defined": everything typed but the colour.
  K::WDialogSelect(A);
  K::WDialogPutRadioButton(AB::User_Colour_Radio);
  changed(A, AB::User_Colour_Radio);
  EXPECT_TRUE(enabled(A, AB::Colour_Bars[0]));
  put_text(A, AB::Label_Field, "Fe7");
  put_text(A, AB::Symbol_Field, "Fe");
  put_real(A, AB::Position_Fields[1], 0.125f);
  put_real(A, AB::Radius_Field, 1.25f);
  press(A, M::Insert_Atom_Button);
  const SA::Atom_Values fe = atom(1);
  EXPECT_EQ(fe.label.trimmed(), "Fe7");
  EXPECT_EQ(fe.symbol.trimmed(), "Fe");
  EXPECT_EQ(fe.position, (SA::Point{0.5f, 0.125f, 0.25f}));
  EXPECT_EQ(fe.radius, 1.25f);
  EXPECT_EQ(fe.colour, o1.colour) << "the colour is kept";
  EXPECT_EQ(entries(A, AB::Atom_List), (std::vector<std::string>{"Fe Fe7", "-New atom-"}));

  // Red to 50 stores 0.5 and the other three as the trackbars show them.
  K::WDialogSelect(A);
  K::WDialogPutRadioButton(AB::User_Colour_Radio);
  changed(A, AB::User_Colour_Radio);
  const int shown[4] = {bar(A, 1124), bar(A, 1125), bar(A, 1126), bar(A, 1105)};
  K::WDialogSelect(A);
  K::WDialogPutTrackbar(1124, 50);
  changed(A, 1124);
  EXPECT_EQ(atom(1).colour, (SM::Colour{0.5f, static_cast<float>(shown[1]) / 100.0f,
                                        static_cast<float>(shown[2]) / 100.0f, static_cast<float>(shown[3]) / 100.0f}));
  EXPECT_FALSE(atom(1).colour_from_table);
  // "From table" takes the table's colour back and disables the eight colour fields.
  K::WDialogSelect(A);
  K::WDialogPutRadioButton(AB::From_Table_Radio);
  changed(A, AB::From_Table_Radio);
  const SM::Colour table = Element_Defaults::element_colour("Fe");
  EXPECT_EQ(atom(1).colour, table);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(bar(A, AB::Colour_Bars[k]), static_cast<int>(table(k + 1) * 100.0f));
    EXPECT_FALSE(enabled(A, AB::Colour_Bars[k]));
    EXPECT_FALSE(enabled(A, AB::Colour_Captions[k]));
  }
  // The display page's check box and radius act at once.
  K::WDialogSelect(A);
  K::WDialogPutCheckBox(AB::Show_Atom_Box, 1);
  changed(A, AB::Show_Atom_Box);
  put_real(A, AB::Radius_Field, 0.4f);
  changed(A, AB::Radius_Field);
  EXPECT_FALSE(atom(1).hidden);
  EXPECT_EQ(atom(1).radius, 0.4f);

  choose(A, AB::Atom_List, 2);
  press(A, M::Delete_Atom_Button);
  EXPECT_EQ(SA::atom_count(scene), 1) << "the new entry deletes nothing";
  choose(A, AB::Atom_List, 1);
  changed(A, AB::Atom_List);
  EXPECT_EQ(text(A, AB::Label_Field), "Fe7");
  press(A, M::Delete_Atom_Button);
  EXPECT_EQ(SA::atom_count(scene), 0);
  EXPECT_EQ(entries(A, AB::Atom_List), std::vector<std::string>{"-New atom-"});
  EXPECT_EQ(K::WInfoDialog(K::CurrentDialog), M::Main_Dialog);
}

TEST_F(Strucvue_Atom_Bond_Dialogs_Case, OddInputReachesTheListsAndFiveThousandAtomsFillTheList) {
  AB::fill_atom_dialog(session);
  choose(A, AB::Atom_List, 1);
  put_text(A, AB::Label_Field, "");
  put_text(A, AB::Symbol_Field, "Qx");
  put_real(A, AB::Radius_Field, 0.0f);
  put_text(A, AB::Position_Fields[0], "junk");
  press(A, M::Insert_Atom_Button);
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_EQ(atom(1).symbol.trimmed(), "Qx");
  EXPECT_FALSE(K::Err_Kit);
  SA::delete_all_scene_atoms(scene);
  SA::defer_scene_list(scene, true);
  for (int i = 1; i <= 5000; ++i) {
    SA::add_scene_atom(scene, "C" + std::to_string(i), "C", SA::Point{0.1f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  }
  SA::defer_scene_list(scene, false);
  AB::fill_atom_dialog(session);
  const std::vector<std::string> e = entries(A, AB::Atom_List);
  ASSERT_EQ(e.size(), 5001u);
  EXPECT_EQ(e[4999], "C C5000");
  EXPECT_EQ(selection(A, AB::Atom_List), 5000);
}

TEST_F(Strucvue_Atom_Bond_Dialogs_Case, BondGroupsAreListedInsertedOnlyAsNewAndDeleted) {
  scene_lists_test::set_orthogonal_cell(scene, 5.0f, 5.0f, 5.0f);
  SA::add_scene_atom(scene, "O1", "O", SA::Point{0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "Fe1", "Fe", SA::Point{0.4f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  SB::add_bonds_by_species(scene, "O", "Fe", 1.5f, 2.5f, 1.0f, false);
  AB::fill_bond_dialog(session);
  EXPECT_EQ(entries(B, AB::Bond_List), (std::vector<std::string>{"O--Fe", "-New bond-"}));
  EXPECT_EQ(selection(B, AB::Bond_List), 1);
  EXPECT_EQ(radio(B, AB::By_Symbol_Radio), 1);
  EXPECT_EQ(text(B, AB::First_Name_Field), "O");
  EXPECT_EQ(real(B, AB::Max_Distance_Field), 2.5f);
  EXPECT_EQ(radio(B, AB::From_Atoms_Radio), 1) << "a group without a colour of its own";
  EXPECT_FALSE(enabled(B, AB::Bond_Colour_Bars[0]));
  press(B, M::Insert_Bond_Button);
  EXPECT_EQ(SB::group_count(scene), 1) << "an existing group is not changed";

  choose(B, AB::Bond_List, 2);
  changed(B, AB::Bond_List);
  EXPECT_EQ(text(B, AB::First_Name_Field), "???");
  put_text(B, AB::First_Name_Field, "Fe");
  put_text(B, AB::Second_Name_Field, "O");
  put_real(B, AB::Min_Distance_Field, 1.8f);
  put_real(B, AB::Max_Distance_Field, 2.2f);
  put_real(B, AB::Bond_Radius_Field, 0.5f);
  ASSERT_TRUE(T::click_button(B, M::Insert_Bond_Button));
  pump();
  ASSERT_EQ(SB::group_count(scene), 2);
  SB::add_bonds_by_species(scene, "Fe", "O", 1.8f, 2.2f, 0.5f, false);
  AB::fill_bond_dialog(session);
  const SM::Bond_Group* made = scene.bonds.head->next;
  const SM::Bond_Group* direct = made->next;
  ASSERT_EQ(made->pairs.size(), direct->pairs.size());
  ASSERT_GT(made->pairs.size(), 0);
  for (int p = 1; p <= made->pairs.size(); ++p) {
    EXPECT_EQ(made->pairs(p).segments.size(), direct->pairs(p).segments.size());
    for (int i = 1; i <= made->pairs(p).segments.size(); ++i) {
      EXPECT_EQ(made->pairs(p).segments.data()[i - 1], direct->pairs(p).segments.data()[i - 1]);
    }
  }
  EXPECT_EQ(made->radius, 0.5f);
  EXPECT_FALSE(made->own_colour);
  EXPECT_EQ(entries(B, AB::Bond_List), (std::vector<std::string>{"O--Fe", "Fe--O", "Fe--O", "-New bond-"}));
  EXPECT_EQ(selection(B, AB::Bond_List), 3);

  choose(B, AB::Bond_List, 4);
  press(B, M::Delete_Bond_Button);
  EXPECT_EQ(SB::group_count(scene), 3) << "the new entry deletes nothing";
  choose(B, AB::Bond_List, 1);
  press(B, M::Delete_Bond_Button);
  EXPECT_EQ(entries(B, AB::Bond_List), (std::vector<std::string>{"Fe--O", "Fe--O", "-New bond-"}));
  // By label, with reversed distances: made as typed, no crash.
  choose(B, AB::Bond_List, 3);
  K::WDialogSelect(B);
  K::WDialogPutRadioButton(AB::By_Label_Radio);
  put_text(B, AB::First_Name_Field, "O1");
  put_text(B, AB::Second_Name_Field, "Fe1");
  put_real(B, AB::Min_Distance_Field, 3.0f);
  put_real(B, AB::Max_Distance_Field, 1.0f);
  press(B, M::Insert_Bond_Button);
  ASSERT_EQ(SB::group_count(scene), 3);
  SB::Group_Values g;
  SB::get_bond_group(scene, 3, g);
  EXPECT_FALSE(g.by_species);
  EXPECT_EQ(g.minimum_distance, 3.0f);
}

// OK takes every field of the bond pages into the group selected: the Fe-O range widened from 2.3 to 2.6 finds the
// bonds at 2.5, the display and colour fields go with it, and the dialog shows what the group then holds; OK on the
// new entry makes no group.
TEST_F(Strucvue_Atom_Bond_Dialogs_Case, OkTakesEveryFieldOfTheBondPagesIntoTheGroup) {
  scene_lists_test::set_orthogonal_cell(scene, 5.0f, 5.0f, 5.0f);
  Scene_Box::set_scene_space_group(scene, "P m -3 m");
  SA::add_scene_atom(scene, "Fe1", "Fe", SA::Point{0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "O1", "O", SA::Point{0.5f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "Fe1", "O1", 1.0f, 2.3f, 1.0f, false);
  const auto bonds = [] {
    long n = 0;
    for (int p = 1; p <= scene.bonds.head->pairs.size(); ++p) {
      const auto& seg = scene.bonds.head->pairs(p).segments;
      for (int j = 1; j <= seg.cols(); ++j) n += seg(4, j) != 0.0f || seg(5, j) != 0.0f || seg(6, j) != 0.0f;
    }
    return n;
  };
  ASSERT_EQ(bonds(), 0);
  AB::fill_bond_dialog(session);
  choose(B, AB::Bond_List, 1);
  changed(B, AB::Bond_List);
  ASSERT_EQ(real(B, AB::Max_Distance_Field), 2.3f);
  put_real(B, AB::Max_Distance_Field, 2.6f);
  put_real(B, AB::Bond_Radius_Field, 0.4f);
  K::WDialogSelect(B);
  K::WDialogPutCheckBox(AB::Show_Bond_Box, 0);
  K::WDialogPutRadioButton(AB::Bond_User_Radio);
  const int bars[4] = {100, 0, 50, 100};
  for (int k = 0; k < 4; ++k) K::WDialogPutTrackbar(AB::Bond_Colour_Bars[k], bars[k]);
  press(B, K::IDOK);
  ASSERT_EQ(SB::group_count(scene), 1);
  SB::Group_Values g;
  SB::get_bond_group(scene, 1, g);
  EXPECT_EQ(g.first_name.trimmed(), "Fe1");
  EXPECT_EQ(g.maximum_distance, 2.6f);
  EXPECT_EQ(g.minimum_distance, 1.0f);
  EXPECT_EQ(g.radius, 0.4f);
  EXPECT_TRUE(g.hidden);
  EXPECT_TRUE(g.own_colour);
  EXPECT_EQ(g.colour, (SM::Colour{1.0f, 0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(bonds(), 6) << "Fe's six oxygens at 2.5";
  choose(B, AB::Bond_List, 1);
  changed(B, AB::Bond_List);
  EXPECT_EQ(real(B, AB::Max_Distance_Field), 2.6f) << "the dialog shows what the scene holds";
  // By symbol now: the names are the atoms' symbols, kept in two characters.
  K::WDialogSelect(B);
  K::WDialogPutRadioButton(AB::By_Symbol_Radio);
  put_text(B, AB::First_Name_Field, "Fe");
  put_text(B, AB::Second_Name_Field, "O");
  press(B, K::IDOK);
  SB::get_bond_group(scene, 1, g);
  EXPECT_TRUE(g.by_species);
  EXPECT_EQ(g.first_name.view(), "Fe        ");
  EXPECT_EQ(bonds(), 6);
  // OK on the new entry makes nothing.
  choose(B, AB::Bond_List, 2);
  changed(B, AB::Bond_List);
  press(B, K::IDOK);
  EXPECT_EQ(SB::group_count(scene), 1);
}

// The Atoms dialog shows each atom's multiplicity in its group: a site on the zero faces counts its images a cell
// apart once (Fe at 0, 0, 0 in F m -3 m is 4, not 32; in P m -3 m 1; at 1/2, 0, 0 in P m -3 m 3). OK takes the page's
// fields into the atom shown, and the K-vector dialog's OK the typed vector into the one shown.
TEST_F(Strucvue_Atom_Bond_Dialogs_Case, TheAtomPageShowsTheSitesMultiplicityAndOkTakesItsFields) {
  struct Case {
    const char* group;
    SA::Point p;
    int multiplicity;
  };
  for (const Case& c : {Case{"F m -3 m", {0.0f, 0.0f, 0.0f}, 4}, Case{"P m -3 m", {0.0f, 0.0f, 0.0f}, 1},
                        Case{"P m -3 m", {0.5f, 0.0f, 0.0f}, 3}, Case{"P m -3 m", {0.5f, 0.5f, 0.5f}, 1},
                        Case{"I m -3 m", {0.0f, 0.5f, 0.5f}, 6}}) {
    scene_lists_test::clear_scene(scene);
    Scene_Box::set_scene_space_group(scene, c.group);
    SA::add_scene_atom(scene, "Fe1", "Fe", c.p, 0.5f, 1.0f, false);
    AB::fill_atom_dialog(session);
    choose(A, AB::Atom_List, 1);
    changed(A, AB::Atom_List);
    K::WDialogSelect(A);
    int shown = -1;
    K::WDialogGetInteger(AB::Multiplicity_Field, shown);
    EXPECT_EQ(shown, c.multiplicity) << c.group << " at " << c.p(1) << " " << c.p(2) << " " << c.p(3);
  }
  put_text(A, AB::Label_Field, "Fe9");
  put_real(A, AB::Position_Fields[0], 0.25f);
  press(A, K::IDOK);
  EXPECT_EQ(atom(1).label.trimmed(), "Fe9");
  EXPECT_EQ(atom(1).position(1), 0.25f);
  EXPECT_EQ(SA::atom_count(scene), 1);
  // OK on the new entry makes no atom.
  choose(A, AB::Atom_List, 2);
  changed(A, AB::Atom_List);
  press(A, K::IDOK);
  EXPECT_EQ(SA::atom_count(scene), 1);

  scene.magnetic_symmetry.mag_k_vectors = {SG::Point{0.5f, 0.0f, 0.0f}};
  MD::fill_k_vector_list(session);
  choose(KD, MD::K_List, 1);
  changed(KD, MD::K_List);
  put_real(KD, MD::K_Fields[2], 0.5f);
  press(KD, K::IDOK);
  ASSERT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 1u);
  EXPECT_EQ(scene.magnetic_symmetry.mag_k_vectors[0], (SG::Point{0.5f, 0.0f, 0.5f}));
}

TEST_F(Strucvue_Atom_Bond_Dialogs_Case, PropagationVectorsAreAddedReplacedAndDeleted) {
  Strucvue_Pending::refresh_dialogs(session);
  EXPECT_EQ(entries(KD, MD::K_List), std::vector<std::string>{"-New k vector-"});
  put_real(KD, MD::K_Fields[0], 0.5f);
  put_real(KD, MD::K_Fields[1], 0.0f);
  put_real(KD, MD::K_Fields[2], 0.5f);
  ASSERT_TRUE(T::click_button(KD, M::Insert_K_Button));
  pump();
  EXPECT_EQ(entries(KD, MD::K_List), (std::vector<std::string>{" 1-   0.500  0.000  0.500", "-New k vector-"}));
  EXPECT_EQ(selection(KD, MD::K_List), 2);
  EXPECT_EQ(real(KD, MD::K_Fields[0]), 0.5f) << "the typed components stay";
  for (float x : {0.25f, -0.125f}) {
    put_real(KD, MD::K_Fields[0], x);
    press(KD, M::Insert_K_Button);
  }
  ASSERT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 3u);

  choose(KD, MD::K_List, 2);
  put_real(KD, MD::K_Fields[0], 0.0f);
  put_real(KD, MD::K_Fields[2], 0.0f);
  press(KD, M::Insert_K_Button);
  EXPECT_EQ(entries(KD, MD::K_List)[1], " 2-   0.000  0.000  0.000");
  EXPECT_EQ(selection(KD, MD::K_List), 4);
  choose(KD, MD::K_List, 4);
  press(KD, M::Delete_K_Button);
  EXPECT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 3u) << "the new entry deletes nothing";
  choose(KD, MD::K_List, 2);
  press(KD, M::Delete_K_Button);
  EXPECT_EQ(entries(KD, MD::K_List), (std::vector<std::string>{" 1-   0.500  0.000  0.500",
                                                                  " 2-  -0.125  0.000  0.500", "-New k vector-"}));
  // Selecting a vector fills the components.
  choose(KD, MD::K_List, 2);
  changed(KD, MD::K_List);
  EXPECT_EQ(real(KD, MD::K_Fields[0]), -0.125f);
  EXPECT_EQ(real(KD, MD::K_Fields[2]), 0.5f);
  // A stored lattice letter selects its option; one that is none of the seven leaves the list alone.
  scene.magnetic_symmetry.mag_lattice = 'C';
  MD::fill_magnetic_dialog(session);
  EXPECT_EQ(K::WInfoDialog(K::CurrentDialog), M::Main_Dialog);
  EXPECT_EQ(selection(KD, MD::Lattice_List), 4);
  scene.magnetic_symmetry.mag_lattice = 'X';
  MD::fill_magnetic_dialog(session);
  EXPECT_EQ(selection(KD, MD::Lattice_List), 4);
}

// The dialog adds no more vectors than a scene file keeps: what is saved then reads back whole.
TEST_F(Strucvue_Atom_Bond_Dialogs_Case, InsertStopsAtTheTwentyFourVectorsAFileHolds) {
  Strucvue_Pending::refresh_dialogs(session);
  put_real(KD, MD::K_Fields[1], 0.0f);
  put_real(KD, MD::K_Fields[2], 0.5f);
  for (int n = 1; n <= SM::Max_K_Vectors + 2; ++n) {
    put_real(KD, MD::K_Fields[0], 0.01f * static_cast<float>(n));
    press(KD, M::Insert_K_Button);
  }
  ASSERT_EQ(SM::Max_K_Vectors, 24);
  ASSERT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 24u);
  EXPECT_FLOAT_EQ(scene.magnetic_symmetry.mag_k_vectors[23](1), 0.24f) << "the first 24 are kept, the rest dropped";
  const std::vector<std::string> list = entries(KD, MD::K_List);
  ASSERT_EQ(list.size(), 25u);
  EXPECT_EQ(list[23], "24-   0.240  0.000  0.500");
  EXPECT_EQ(list[24], "-New k vector-");
  EXPECT_EQ(selection(KD, MD::K_List), 25);
  // A full store still takes replacements and deletions.
  choose(KD, MD::K_List, 24);
  put_real(KD, MD::K_Fields[0], 0.75f);
  press(KD, M::Insert_K_Button);
  EXPECT_FLOAT_EQ(scene.magnetic_symmetry.mag_k_vectors[23](1), 0.75f);
  choose(KD, MD::K_List, 1);
  press(KD, M::Delete_K_Button);
  EXPECT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 23u);
  press(KD, M::Insert_K_Button);
  EXPECT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 24u) << "room again for one";
}

}  // namespace
