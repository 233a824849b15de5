// The view-option dialogs offscreen: the refresh from the scene, OK and the change of one field, through the loop's
// own step (the symmetry, box, cell, graphics, lamp and moment dialogs and the main dialog's controls).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTableWidget>

#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "programs/strucvue/dialogs_test_support.hpp"
#include "programs/strucvue/session_support.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Reader.hpp"
#include "Strucvue_Dialogs.hpp"
#include "Strucvue_Pending.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Strucvue_Main::Session& session = strucvue_test::session();
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

using namespace dialogs_test;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace D = Strucvue_Dialogs;
namespace GY = Strucvue_Glyphs;
namespace SM = Scene_Model;
namespace VW = Strucvue_View;

using Operator_Key = std::array<int, 12>;  // rotation row by row, translation in twelfths

// The operators of a group as cctbx gives them, from the fixture its generator wrote.
std::set<Operator_Key> cctbx_operators(const std::string& symbol) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/programs/strucvue/dialog_operators_cctbx.txt");
  std::set<Operator_Key> out;
  std::string line;
  bool in_group = false;
  while (std::getline(in, line)) {
    if (line.rfind("G ", 0) == 0) in_group = line.substr(2, line.find('|') - 2) == symbol;
    if (!in_group || line.rfind("O ", 0) != 0) continue;
    std::istringstream s(line.substr(2));
    Operator_Key k{};
    for (int& v : k) s >> v;
    out.insert(k);
  }
  return out;
}

Operator_Key key_of(const std::string& text) {
  vx::rt::M3<int> r;
  vx::rt::V3<float> t;
  CS::Read_Operator_Text(text, 1, r, t);
  Operator_Key k{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) k[static_cast<size_t>(3 * (i - 1) + j - 1)] = r(i, j);
    const float f = t(i) - std::floor(t(i));
    k[static_cast<size_t>(8 + i)] = static_cast<int>(std::lround(f * 12.0f)) % 12;
  }
  return k;
}

class Strucvue_Dialogs_Case : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    load_viewer_dialogs();
  }
  void TearDown() override {
    T::reset();
    scene_lists_test::clear_scene(scene);
  }
};

TEST_F(Strucvue_Dialogs_Case, ASymbolConfirmedByOkFillsTheOperatorsAndARejectedOneSaysSo) {
  put_text(M::Symmetry_Dialog, D::Symbol_Field, "");
  ASSERT_TRUE(T::type_into(M::Symmetry_Dialog, D::Symbol_Field, "P 1 21/c 1"));
  press(M::Symmetry_Dialog, K::IDOK);
  ASSERT_TRUE(scene.space_group.has_value());
  CS::Space_Group reference;
  CS::Set_SpaceGroup("P 1 21/c 1", reference);
  ASSERT_EQ(reference.Multiplicity, 4);
  QTableWidget* g = grid(M::Symmetry_Dialog, D::Generators_Grid);
  ASSERT_EQ(g->rowCount(), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(g->verticalHeaderItem(i - 1)->text().toStdString(), "  " + std::to_string(i));
    EXPECT_EQ(g->item(i - 1, 0)->text().toStdString(), reference.Operator_Texts(i).trimmed()) << "row " << i;
  }
  std::set<Operator_Key> shown;
  for (int i = 0; i < 4; ++i) shown.insert(key_of(g->item(i, 0)->text().toStdString()));
  const std::set<Operator_Key> cctbx = cctbx_operators("P 1 21/c 1");
  ASSERT_EQ(cctbx.size(), 4u);
  EXPECT_EQ(shown, cctbx) << "the grid's operators as cctbx's matrices";
  EXPECT_FALSE(g->isEnabled()) << "the operators are only shown";
  EXPECT_EQ(radio(M::Symmetry_Dialog, D::Symbol_Radio), 1);
  EXPECT_EQ(text(M::Symmetry_Dialog, D::Symbol_Field), reference.HM_Symbol.trimmed());
  EXPECT_EQ(text(M::Symmetry_Dialog, D::HM_Field), reference.HM_Symbol.trimmed());
  EXPECT_EQ(text(M::Symmetry_Dialog, D::Hall_Field), reference.Hall_Symbol.trimmed());
  EXPECT_EQ(text(M::Symmetry_Dialog, D::System_Field), "Monoclinic");

  put_text(M::Symmetry_Dialog, D::Symbol_Field, "Q 9 z");
  press(M::Symmetry_Dialog, K::IDOK);
  EXPECT_EQ(text(M::Symmetry_Dialog, D::Symbol_Field), "--Non valid--");
  for (int f : {D::HM_Field, D::Hall_Field, D::System_Field}) EXPECT_EQ(text(M::Symmetry_Dialog, f), "-NA-");
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(g->item(0, 0)->text().toStdString(), "X,Y,Z");
  EXPECT_EQ(T::boxes().size(), 0u) << "no message box";
  EXPECT_FALSE(CS::Symmetry_Error);

  // The radio switch enables one side and disables the other at once; a blank symbol then only does that.
  scene.space_group.reset();
  Scene_Box::set_scene_space_group(scene, "P 21/c");
  K::WDialogSelect(M::Symmetry_Dialog);
  K::WDialogPutRadioButton(D::Generators_Radio);
  changed(M::Symmetry_Dialog, D::Generators_Radio);
  EXPECT_FALSE(enabled(M::Symmetry_Dialog, D::Symbol_Label));
  EXPECT_FALSE(enabled(M::Symmetry_Dialog, D::Symbol_Field));
  EXPECT_TRUE(enabled(M::Symmetry_Dialog, D::Generators_Group));
  EXPECT_TRUE(enabled(M::Symmetry_Dialog, D::Generators_Grid));
  K::WDialogSelect(M::Symmetry_Dialog);
  K::WDialogPutRadioButton(D::Symbol_Radio);
  changed(M::Symmetry_Dialog, D::Symbol_Radio);
  EXPECT_TRUE(enabled(M::Symmetry_Dialog, D::Symbol_Field));
  EXPECT_FALSE(enabled(M::Symmetry_Dialog, D::Generators_Grid));
  put_text(M::Symmetry_Dialog, D::Symbol_Field, "   ");
  press(M::Symmetry_Dialog, K::IDOK);
  EXPECT_EQ(scene.space_group->Multiplicity, 4) << "a blank symbol sets no group";
  EXPECT_EQ(g->rowCount(), 1) << "nor fills the fields";
}

TEST_F(Strucvue_Dialogs_Case, EveryBoxSpinnerMovesTheBoxAtOnceAndTheCellWaitsForOk) {
  Scene_Box::reset_scene_box(scene);
  scene.box_changed = false;
  put_real(M::Box_Dialog, 1017, 2.5f);
  changed(M::Box_Dialog, 1017);
  ASSERT_TRUE(scene.box.has_value());
  EXPECT_EQ(*scene.box, (SM::Box{0.0f, 2.5f, 0.0f, 1.0f, 0.0f, 1.0f})) << "the fields' values, without OK";
  // The frame after the message took the change; the field's own routine raises it.
  bool continuous = false;
  scene.box_changed = false;
  D::dialog_field_changed(session, M::Box_Dialog, 1017, continuous);
  EXPECT_TRUE(scene.box_changed);
  EXPECT_EQ(K::WInfoDialog(K::CurrentDialog), M::Main_Dialog);
  // Limits in reverse order go on as typed.
  put_real(M::Box_Dialog, 1019, 3.0f);
  changed(M::Box_Dialog, 1019);
  EXPECT_EQ((*scene.box)(3), 3.0f);
  // A box of more cells than the bound is refused with a word; the box in force stays.
  const SM::Box before = *scene.box;
  const std::size_t boxes_before = K::test::boxes().size();
  // The spinners' widest box, -50 to 50 on every axis.
  for (int k = 0; k < 6; ++k) put_real(M::Box_Dialog, M::Box_Fields[k], k % 2 == 0 ? -50.0f : 50.0f);
  changed(M::Box_Dialog, M::Box_Fields[5]);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ((*scene.box)(k), before(k)) << k;
  ASSERT_EQ(K::test::boxes().size(), boxes_before + 1);
  EXPECT_EQ(K::test::last_box().text, "A box of 1.0303e+06 cells is more than 100000: the box stays as it was");
  D::refresh_dialogs(session);  // the fields show the box in force again

  const float good[6] = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  for (int k = 0; k < 6; ++k) put_real(M::Lattice_Dialog, D::Cell_Fields[k], good[k]);
  changed(M::Lattice_Dialog, D::Cell_Fields[0]);
  EXPECT_FALSE(scene.cell.has_value()) << "a change of a cell field alone builds nothing";
  press(M::Lattice_Dialog, K::IDOK);
  ASSERT_TRUE(scene.cell.has_value());
  EXPECT_EQ(scene.cell->lengths, (vx::rt::V3<float>{5.0f, 5.0f, 5.0f}));
  // A zero length leaves the cell in force, and the refresh shows it again; so does text in a field.
  put_real(M::Lattice_Dialog, D::Cell_Fields[1], 0.0f);
  put_text(M::Lattice_Dialog, D::Cell_Fields[2], "abc");
  press(M::Lattice_Dialog, K::IDOK);
  EXPECT_EQ(scene.cell->lengths, (vx::rt::V3<float>{5.0f, 5.0f, 5.0f}));
  EXPECT_FALSE(K::Err_Kit);
  Strucvue_Pending::refresh_dialogs(session);
  EXPECT_EQ(K::WInfoDialog(K::CurrentDialog), M::Main_Dialog);
  EXPECT_EQ(real(M::Lattice_Dialog, D::Cell_Fields[1]), 5.0f);
  EXPECT_EQ(real(M::Lattice_Dialog, D::Cell_Fields[2]), 5.0f);
  EXPECT_EQ(real(M::Box_Dialog, 1019), 3.0f);
}

TEST_F(Strucvue_Dialogs_Case, TrackbarsShowHundredthsTruncatedAndStoreThem) {
  Strucvue_Pending::refresh_dialogs(session);
  for (int f : D::Lamp_Colour_Bars) EXPECT_EQ(bar(M::Lamp_Dialog, f), 90);
  EXPECT_EQ(bar(M::Moment_Dialog, D::Arrow_Width_Bar), 27);
  EXPECT_EQ(bar(M::Moment_Dialog, D::Arrow_Length_Bar), 30);
  EXPECT_EQ(bar(M::Moment_Dialog, D::Moment_Radius_Bar), 7);
  EXPECT_EQ(bar(M::Graphics_Dialog, D::Quality_Bar), 20);
  EXPECT_EQ(bar(M::Graphics_Dialog, D::Shininess_Bar), 80);
  EXPECT_EQ(bar(M::Graphics_Dialog, D::Specular_Bars[0]), 100);
  EXPECT_EQ(real(M::Lamp_Dialog, D::Lamp_Position_Fields[2]), 50.0f);

  struct Move {
    int dialog, field, value;
  };
  for (const Move& m : {Move{M::Lamp_Dialog, 1197, 45}, Move{M::Graphics_Dialog, 1175, 64},
                        Move{M::Graphics_Dialog, 1183, 12}, Move{M::Graphics_Dialog, D::Quality_Bar, 3},
                        Move{M::Moment_Dialog, D::Arrow_Length_Bar, 40}, Move{M::Moment_Dialog, D::Moment_Radius_Bar, 9},
                        Move{M::Moment_Dialog, D::Arrow_Width_Bar, 31}}) {
    K::WDialogSelect(m.dialog);
    K::WDialogPutTrackbar(m.field, m.value);
    changed(m.dialog, m.field);
  }
  EXPECT_EQ(display.lighting.light_diffuse(2), 0.45f);
  EXPECT_EQ(display.lighting.light_diffuse(1), 0.9f);
  EXPECT_EQ(display.lighting.material_shininess, 64);
  EXPECT_EQ(display.lighting.material_specular(3), 0.12f);
  EXPECT_EQ(display.glyphs.sphere_slices, 20) << "quality 3 is below the setter's range";
  EXPECT_EQ(display.glyphs.shaft_length, static_cast<double>(0.6f));
  EXPECT_EQ(display.glyphs.shaft_radius, static_cast<double>(0.09f));
  EXPECT_EQ(display.glyphs.head_radius, static_cast<double>(0.31f));

  // The lamp's position follows each field, and OK reads all three.
  put_real(M::Lamp_Dialog, 1189, 1.5f);
  changed(M::Lamp_Dialog, 1189);
  EXPECT_EQ(display.lighting.light_position(1), 1.5f);
  put_real(M::Lamp_Dialog, 1190, -2.0f);
  put_real(M::Lamp_Dialog, 1191, 7.0f);
  press(M::Lamp_Dialog, K::IDOK);
  EXPECT_EQ(display.lighting.light_position, (vx::rt::FVec<float, 4>{1.5f, -2.0f, 7.0f, 0.0f}));
}

TEST_F(Strucvue_Dialogs_Case, TheMainDialogSetsTheMouseModeAndTheContinuousRead) {
  session.state.scene_file_name = "scene.svz";
  K::WDialogSelect(M::Main_Dialog);
  K::WDialogPutRadioButton(M::Mouse_Zoom);
  changed(M::Main_Dialog, M::Mouse_Zoom);
  EXPECT_EQ(session.state.mouse_mode, 2);
  ASSERT_TRUE(T::click_button(M::Main_Dialog, M::Continuous_Box));
  pump();
  EXPECT_TRUE(session.state.continuous_read);
  EXPECT_EQ(text(M::Main_Dialog, M::Status_Field), "READ CONTINUOUS");
  ASSERT_TRUE(T::click_button(M::Main_Dialog, M::Continuous_Box));
  pump();
  EXPECT_FALSE(session.state.continuous_read);
  EXPECT_EQ(text(M::Main_Dialog, M::Status_Field), "scene.svz");
  K::WDialogSelect(M::Main_Dialog);
  K::WDialogPutRadioButton(M::Mouse_Shift);
  press(M::Main_Dialog, K::IDOK);
  EXPECT_EQ(session.state.mouse_mode, 3);
}

// The pixels of a picture in a colour within 40 of each of its red, green and blue (the kit may smooth edges).
int pixels_near(const QImage& img, QColor c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor p(img.pixel(x, y));
      const bool near = std::abs(p.red() - c.red()) <= 40 && std::abs(p.green() - c.green()) <= 40 &&
                        std::abs(p.blue() - c.blue()) <= 40;
      n += near ? 1 : 0;
    }
  return n;
}

// The main dialog's buttons show drawn pictures and keep their names as tooltips; the About box shows its picture.
TEST_F(Strucvue_Dialogs_Case, TheMainDialogsButtonsAndTheAboutBoxShowTheirPictures) {
  const QColor navy(0, 0, 128), red(224, 0, 0), green(0, 128, 0), blue(32, 64, 192);
  struct Case {
    int field;
    const char* name;
    QColor ink;
    int at_least;  // pixels of the ink
  } cases[] = {{M::Mouse_Turn, "Turn", navy, 60},     {M::Mouse_Zoom, "Zoom", navy, 60},
               {M::Mouse_Shift, "Shift", navy, 60},   {M::Pan_Reset_Button, "Centre", navy, 60},
               {M::Continuous_Box, "Read continuously", green, 30}};
  std::vector<QImage> shown;
  for (const Case& c : cases) {
    auto* b = qobject_cast<QAbstractButton*>(T::field_widget(M::Main_Dialog, c.field));
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->text(), "") << c.name;
    EXPECT_EQ(b->toolTip().toStdString(), c.name);
    ASSERT_FALSE(b->icon().isNull()) << c.name;
    const QImage picture = b->icon().pixmap(b->iconSize()).toImage();
    EXPECT_GE(pixels_near(picture, c.ink), c.at_least) << c.name;
    EXPECT_GE(pixels_near(picture, Qt::white), picture.width() * picture.height() / 3) << c.name << ": a light ground";
    for (const QImage& other : shown) EXPECT_NE(picture, other) << c.name << " looks like another button";
    shown.push_back(picture);
  }
  // The ball in the middle of the turning picture and the dot of the centring one.
  EXPECT_EQ(pixels_near(shown[0].copy(14, 14, 4, 4), red), 16);
  EXPECT_EQ(pixels_near(shown[3].copy(15, 15, 2, 2), red), 4);

  auto* about = qobject_cast<QLabel*>(T::field_widget(M::About_Dialog, 1054));
  ASSERT_NE(about, nullptr);
  const QImage credits = about->pixmap().toImage();
  ASSERT_EQ(credits.size(), QSize(360, 150));
  // The cell's body-centre atom on the left (y up in the drawing, down in the image), its corner atoms, the name in
  // navy on the right.
  EXPECT_EQ(pixels_near(credits.copy(76, 74, 6, 6), red), 36);
  EXPECT_EQ(pixels_near(credits.copy(23, 127, 4, 4), blue), 16);
  EXPECT_GE(pixels_near(credits.copy(180, 0, 180, 150), navy), 150) << "the program's name and version";
  EXPECT_EQ(pixels_near(credits.copy(180, 0, 180, 150), red), 0);

  // The drawing state that the rest of the viewer relies on is back as it was.
  EXPECT_EQ(K::IGrInfoUnits(3), 1.0);
  EXPECT_EQ(K::IGrInfoUnits(4), 1.0);
  EXPECT_EQ(K::WInfoDialog(K::CurrentDialog), M::Main_Dialog);
  EXPECT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
}

TEST_F(Strucvue_Dialogs_Case, AfterAReadEveryDialogShowsTheFilesValues) {
  const std::string file = std::string(VX_TEST_DATA_DIR) + "/programs/strucvue/dialogs/feo_cell_box_group_atoms_conn.svz";
  session.state.scene_file_name = file;
  Scene_Reader::read_scene_file(scene, file);
  Strucvue_Pending::refresh_dialogs(session);
  EXPECT_EQ(text(M::Main_Dialog, M::Status_Field), file);
  EXPECT_EQ(real(M::Lattice_Dialog, D::Cell_Fields[0]), 4.3f);
  EXPECT_EQ(real(M::Lattice_Dialog, D::Cell_Fields[5]), 90.0f);
  const float box[6] = {-0.1f, 1.1f, -0.2f, 1.2f, 0.0f, 0.5f};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(real(M::Box_Dialog, M::Box_Fields[k]), box[k]) << "limit " << k + 1;
  EXPECT_EQ(text(M::Symmetry_Dialog, D::HM_Field), "F m -3 m");
  EXPECT_EQ(text(M::Symmetry_Dialog, D::System_Field), "Cubic");
  EXPECT_EQ(grid(M::Symmetry_Dialog, D::Generators_Grid)->rowCount(), 192);
  EXPECT_EQ(entries(M::Atoms_Dialog, 1069), (std::vector<std::string>{"Fe Fe1", "O O1", "-New atom-"}));
  EXPECT_EQ(selection(M::Atoms_Dialog, 1069), 2);
  EXPECT_EQ(text(M::Atoms_Dialog, 1080), "O1");
  EXPECT_EQ(entries(M::Bonds_Dialog, 1139), (std::vector<std::string>{"Fe--O", "-New bond-"}));
  EXPECT_EQ(real(M::Bonds_Dialog, 1150), 2.3f);
  EXPECT_EQ(entries(M::K_Vectors_Dialog, 1113), (std::vector<std::string>{"-New k vector-"}));
}

}  // namespace
