// The picture export under a virtual X server: the scene drawn by the same frame into a 600 x 480 bitmap and saved
// as a .bmp, a centred atom of a scene file in its middle, the drawing field bound again after it, and the scene
// file's name left alone.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <fstream>
#include <string>

#include "programs/strucvue/session_support.hpp"
#include "programs/strucvue/strucvue_test_support.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Strucvue_Main::Session& session = strucvue_test::session();
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

using namespace strucvue_test;

TEST(Strucvue_Export, TheSavedPictureShowsTheSceneAndTheFieldIsDrawnAgain) {
  Scratch s("export");
  const std::string picture = s.path("scene.bmp");
  std::string name_after;
  QImage field_after;
  bool bound = false;
  const Run_Result r = run_viewer(
      {"x"}, {[&] {
                bound = Strucvue_View::gl_bound(display);
                T::answer({T::Answer_Kind::Colour, 1, {}, 1, 255 * 65536 + 64 * 256});
                T::inject(K::CommandRequested, command(M::Cmd_Background));
                T::answer({T::Answer_Kind::File, 1, {picture}, 1, 0});
                T::inject(K::CommandRequested, command(M::Cmd_Export));
                // Cancelled: nothing is written, and the field is bound again all the same.
                T::answer({T::Answer_Kind::File, 0, {s.path("other.bmp")}, 1, 0});
                T::inject(K::CommandRequested, command(M::Cmd_Export));
              },
              [&] {
                name_after = session.state.scene_file_name.trimmed();
                T::settle();
                field_after = T::grab(T::field_widget(M::Main_Dialog, M::Drawing_Field));
              }});
  ASSERT_TRUE(bound) << "OpenGL on the drawing field";
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(name_after, "x.svz");
  EXPECT_FALSE(std::filesystem::exists(s.path("other.bmp")));
  const QImage saved = QImage(QString::fromStdString(picture)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.width(), 600);
  EXPECT_EQ(saved.height(), 480);
  // (0, 64, 255) / 256: the background of every frame.
  for (const QPoint p : {QPoint(0, 0), QPoint(599, 0), QPoint(0, 479), QPoint(599, 479), QPoint(300, 240)}) {
    const QColor c(saved.pixel(p));
    EXPECT_EQ(c.red(), 0) << p.x() << "," << p.y();
    EXPECT_NEAR(c.green(), 64, 1) << p.x() << "," << p.y();
    EXPECT_NEAR(c.blue(), 254, 1) << p.x() << "," << p.y();
  }
  ASSERT_FALSE(field_after.isNull());
  const QColor middle(field_after.pixel(field_after.width() / 2, field_after.height() / 2));
  EXPECT_NEAR(middle.blue(), 254, 1) << "the field's own frame after the export";
  EXPECT_NEAR(middle.green(), 64, 1);
}

}  // namespace

namespace {

TEST(Strucvue_Export, ACentredAtomFillsTheMiddleOfThePicture) {
  Scratch s("export_atom");
  std::ofstream(s.path("x.svz")) << "CELL 4 4 4 90 90 90\nBOX 0.4 0.6 0.4 0.6 0.4 0.6\n"
                                    "ATOM Fe1 Fe 0.5 0.5 0.5 COLOR 1 0 0 1 RADIUS 1.0\n";
  const std::string picture = s.path("atom.bmp");
  std::string name_after;
  const Run_Result r = run_viewer({"x"}, {[&] {
                                    T::answer({T::Answer_Kind::Colour, 1, {}, 1, 255 * 65536 + 64 * 256});
                                    T::inject(K::CommandRequested, command(M::Cmd_Background));
                                    T::answer({T::Answer_Kind::File, 1, {picture}, 1, 0});
                                    T::inject(K::CommandRequested, command(M::Cmd_Export));
                                  },
                                  [&] { name_after = session.state.scene_file_name.trimmed(); }});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.reads, 1);
  EXPECT_EQ(name_after, "x.svz");
  const QImage saved = QImage(QString::fromStdString(picture)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(saved.isNull());
  for (const QPoint p : {QPoint(0, 0), QPoint(599, 0), QPoint(0, 479), QPoint(599, 479)}) {
    const QColor c(saved.pixel(p));
    EXPECT_EQ(c.red(), 0) << p.x() << "," << p.y();
    EXPECT_NEAR(c.blue(), 254, 1) << p.x() << "," << p.y();
  }
  // The lit sphere: full red at the middle under its highlight, red around it, the background beyond its rim.
  EXPECT_EQ(QColor(saved.pixel(300, 240)).red(), 255);
  for (const QPoint p : {QPoint(250, 240), QPoint(350, 240), QPoint(300, 190), QPoint(300, 290)}) {
    const QColor c(saved.pixel(p));
    EXPECT_GT(c.red(), 150) << p.x() << "," << p.y();
    EXPECT_LT(c.green(), 60) << p.x() << "," << p.y();
    EXPECT_LT(c.blue(), 60) << p.x() << "," << p.y();
  }
  for (const QPoint p : {QPoint(150, 240), QPoint(450, 240), QPoint(300, 90), QPoint(300, 390)}) {
    EXPECT_NEAR(QColor(saved.pixel(p)).blue(), 254, 1) << p.x() << "," << p.y();
  }
}

}  // namespace
