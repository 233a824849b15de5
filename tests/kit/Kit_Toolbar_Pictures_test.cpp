// The toolbar buttons' pictures: the same action has the same picture in every program's toolbar, each launched
// program its own badge, every drawing of the set shows several colours, and a button keeps its tooltip.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

// Counts the distinct pixel values of an image. In the ARGB32 images passed here the value
// includes alpha, so a transparent ground counts as one colour and each blended edge shade as
// another. An image that failed to load has no pixels and gives 0, which fails the callers'
// minimum of 4.
int colours_in(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

// The tooltips of the suite's toolbars (and a menu's words where a button has none), by the picture they share.
const std::map<std::string, std::vector<const char*>>& by_picture() {
  // Built once and shared by both loops of the first test. A key starting with '@' is a launched
  // program's badge, any other key names a drawing. Texts are matched as written, so the doubled
  // space in "Run  Modefind" is a case of its own beside "Run Modefind". "Display atoms" and "Hide
  // atoms" share the name "atoms": the name does not tell the two apart, and only a comparison of
  // pixels can, as is done for the bond buttons below. The last entry pins the fallback for an
  // empty or unknown text.
  static const std::map<std::string, std::vector<const char*>> t = {
      {"open", {"Open an Input Data File", "Open Data File", "Open File", "Open a generic graphics file",
                "Select a PRF file"}},
      {"save", {"Save the Current Data in a File", "Save File", "Save Plot to File"}},
      {"save-as", {"Save as ..."}},
      {"close", {"Close Data File", "Close a generic graphics file", "Close QuickView PRF window"}},
      {"print", {"Print Plot", "Print the actual view", "Print the plot"}},
      {"exit", {"Exit Program", "Exit of the Graphic Part", "Exit on Graphics part", "Exit of the Recivue Program",
                "Exit from generic graphics mode"}},
      {"help", {"Help File", "Help"}},
      {"edit", {"Edit input file", "Edit *.svz file", "Edit a PCR file", "Run Editor", "Text editor"}},
      {"new", {"Interactive Input Data", "New File"}},
      {"reload", {"Reload File", "Reload Information for plots"}},
      {"reset", {"Reset program", "Initialize all graphics parameters"}},
      {"web", {"Connect to the Vardex Web", "Go Plotvane-2006 home page"}},
      {"folder", {"Windows explorer", "Choose the folder of PRF files"}},
      {"terminal", {"Open a console window"}},
      {"search", {"Search Input Files"}},
      {"zoom", {"Zoom"}},
      {"zoom-in", {"Expand graph"}},
      {"zoom-out", {"Contract graph"}},
      {"left", {"Left", "Previous PRF file"}},
      {"right", {"Right", "Next PRF file"}},
      {"first", {"All left"}},
      {"last", {"All right"}},
      {"up", {"Go Up", "Up direction", "Actual Layer +1"}},
      {"down", {"Go Down", "Down direction", "Actual Layer -1"}},
      {"export-svg", {"Create an SVG File of the actual vision"}},
      {"export-ps", {"Create a Postscript File of the actual vision"}},
      {"export-text", {"Create an ASCII File of the actual vision"}},
      {"calculator", {"Run Crystallographic Calculator", "Crystalographic Calc"}},
      {"sequence", {"Run Vardex sequential refinement", "View result of sequential refinements"}},
      {"contour", {"Contour 2D", "Contour Plot", "Graphic 2D contour", "Plot the Fourier Maps"}},
      {"plot-3d", {"Graphic 3D", "3D Plot", "3D Visualization"}},
      {"colour-back", {"Background colours", "Background color"}},
      {"atoms", {"Display atoms", "Hide atoms", "Active the Atoms Representation"}},
      {"fit", {"Profile fitting enabled", "Profile fitting disabled"}},
      {"peaks", {"Peak detection enabled", "Peak detection disabled"}},
      {"background", {"Background detection enabled", "Background detection disabled"}},
      {"cell", {"Display single cell", "Hide Cell", "Plot reciprocal cell"}},
      {"h-atoms", {"Display H atoms", "Hide H atoms"}},
      {"axes", {"Display axes", "Hide axes", "X, Y, Z Perspective"}},
      {"listing", {"View the Fourier Calculations Output"}},
      {"run", {"Fourier Calculations"}},
      {"@vardex", {"Run Vardex"}},
      {"@plotvane", {"Run  Plotvane"}},
      {"@plotvane-2006", {"Run Plotvane-2006"}},
      {"@ctlpad", {"Run Ctlpad", "Launch PCR editor"}},
      {"@ctlpad 2.0", {"Ctlpad 2.0"}},
      {"@strucvue", {"Run Strucvue"}},
      {"@densovue", {"Run Densovue"}},
      {"@modefind", {"Run Modefind", "Run  Modefind"}},
      {"@dicvol", {"Run DICVOL", "Run DicVol"}},
      {"program", {"", "A command the kit does not know"}},
  };
  return t;
}

TEST(KitToolbarPictures, TheSameActionHasTheSamePictureInEveryProgram) {
  // EXPECT rather than ASSERT, so one run reports every text with a wrong picture.
  for (const auto& [picture, texts] : by_picture())
    for (const char* text : texts) EXPECT_EQ(T::toolbar_picture(text), picture) << '"' << text << '"';
  // Each launched program has a badge of its own.
  std::set<std::string> badges;
  // One spelling per program, since two spellings of the same program would yield the same badge
  // and fail the uniqueness check.
  for (const char* text : {"Run Hkltrim", "Run Absenta", "Run DICVOL", "Run TREOR-90", "Run  vecscan", "Run Ctlpad",
                           "Ctlpad 2.0", "Run Vardex", "Run FAULTS", "Run Torvisk", "Run  Plotvane",
                           "Run Plotvane-2006", "Run Strucvue", "Run Densovue", "Run Distangle", "Run Modefind",
                           "Run the program Quorpel", "Run VESTA"}) {
    const std::string b = T::toolbar_picture(text);
    // rfind with position 0 can match only at the start, so this tests for the prefix '@'.
    EXPECT_EQ(b.rfind('@', 0), 0u) << text << ": " << b;
    // insert gives false in second when the badge is already there. "Run  Plotvane" gives
    // "@plotvane" and "Run Plotvane-2006" gives "@plotvane-2006", so both go in.
    EXPECT_TRUE(badges.insert(b).second) << text << " shares its badge";
  }
  // Every picture a text names is a drawing of the set or a badge.
  const std::vector<std::string> drawings = T::toolbar_drawings();
  const std::set<std::string> have(drawings.begin(), drawings.end());
  for (const auto& [picture, texts] : by_picture()) {
    // Badges are left out of this check, as it looks names up among the drawings only.
    if (picture.front() != '@') {
      EXPECT_TRUE(have.count(picture)) << picture;
    }
  }
}

TEST(KitToolbarPictures, ButtonsShowTheirPictureInSeveralColoursAndKeepTheirTooltips) {
  T::reset();
  K::Menu_Resource menu;
  // Command 7103 is both this menu item and a toolbar button without a tooltip, which lets the
  // test see where such a button gets its words.
  menu.items = {{0, "&Tools", {{7103, "Crystalographic Calc", {}, false, ""}}, false, ""}};
  K::WMenuRegister(7100, menu);
  // The buttons are compared in pairs: 7103 with 7109 must look alike, 7104 with 7105 must differ.
  // The entry with id 0 has no text and is not looked up below.
  K::WToolbarRegister(7101, {16, {{7102, "", "Print Plot"}, {0, "", ""}, {7103, "", ""}, {7104, "", "Hide bonds"},
                                  {7105, "", "Display bonds"}, {7106, "", "Run Vardex"},
                                  {7109, "", "Run Crystallographic Calculator"}}});
  // The same tooltip as button 7106, but in a toolbar of size 32, so a badge is checked at both
  // sizes.
  K::WToolbarRegister(7107, {32, {{7108, "", "Run Vardex"}}});
  K::WindowOpen("Pictures", 600, 300, 7100);
  K::WMenuToolbar(7101, 1);
  K::WMenuToolbar(7107, 2);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  T::settle();
  std::map<int, QImage> shown;
  for (const int c : {7102, 7103, 7104, 7105, 7106, 7108, 7109}) {
    auto* b = qobject_cast<QToolButton*>(T::toolbar_button(0, c));
    // ASSERT, because the button is dereferenced next.
    ASSERT_NE(b, nullptr) << c;
    const int size = c == 7108 ? 32 : 16;
    // One common format for all images, so that the comparisons below depend on the pixels and not
    // on how each image is stored.
    shown[c] = b->icon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    // QIcon may hand back a pixmap smaller than the one asked for, which this check would catch.
    EXPECT_EQ(shown[c].size(), QSize(size, size)) << c;
    EXPECT_GE(colours_in(shown[c]), 4) << "button " << c << " is not a plain square";
  }
  EXPECT_EQ(T::toolbar_button(0, 7102)->toolTip().toStdString(), "Print Plot");
  EXPECT_EQ(T::toolbar_button(0, 7104)->toolTip().toStdString(), "Hide bonds");
  // "Hide" strikes the drawing of the thing through: the two bond buttons differ.
  EXPECT_NE(shown[7104], shown[7105]);
  // The button without a tooltip takes its menu item's words: the calculator, not the unknown command's picture.
  EXPECT_EQ(shown[7103], shown[7109]);
  K::WindowClose();
}

TEST(KitToolbarPictures, EveryDrawingOfTheSetShowsInSeveralColoursAtBothSizes) {
  const std::vector<std::string> drawings = T::toolbar_drawings();
  // Without a lower bound an empty list would skip the loop and the test would pass having checked
  // nothing.
  ASSERT_GE(drawings.size(), 60u);
  T::reset();
  for (const std::string& name : drawings) {
    for (const int size : {16, 32}) {
      // Loads the drawing straight from the resources, with no window or toolbar. A name without a
      // file behind it yields a null image, hence 0 colours and a failure that names the drawing
      // and the size.
      const QImage image = QIcon(QString::fromStdString(":/vx/icons/" + name + ".svg"))
                               .pixmap(QSize(size, size))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
      EXPECT_GE(colours_in(image), 4) << name << " at " << size;
    }
  }
}

}  // namespace
