// The viewer's settings, tool and output commands on a loaded file: the settings dialogs and what they redo, the
// user's zone plane, the resolution circles, the exports, printing, the editor windows and the cell search.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <utility>
#include <vector>
#include <sstream>
#include <string>

#include "recivue_gene.hpp"
#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "recivue_test_support.hpp"
#include "rt/text.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace PL = RCVU_PLOT;
namespace I = RCVU_INIT;
namespace G = RCVU_GEN;
namespace fs = std::filesystem;
using recivue_test::Scratch_Folder;
using recivue_test::Working_Folder;

// A zero timer runs its action on the next turn of the event loop. The commands below that open a
// dialog don't return until it is closed, so the action has to be queued before the command is
// issued and then runs while the dialog is up.
void when_shown(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }
// The old content is cleared first, so the new text replaces it rather than joining it. An empty
// text leaves the field blank, with nothing typed. The dialog is selected because the clearing
// call takes only a field number.
void retype(int dialog, int field, const std::string& text) {
  K::WDialogSelect(dialog);
  K::WDialogClearField(field);
  if (!text.empty()) {
    EXPECT_TRUE(T::type_into(dialog, field, text)) << field;
  }
}
// The menu handler is called directly, without the message loop. The shared message is emptied
// first, so that nothing left from an earlier command reaches the handler beside the new
// identifier.
void command(int c) {
  recivue_test::loop().Msg = K::Win_Message{};
  recivue_test::loop().Msg.value1 = c;
  G::EVENTO_MENU();
}
int checked(int c) { return K::WMenuGetState(c, K::ItemChecked); }
// Counts what the window holds recorded at this moment, so a caller who wants only the output of
// one command clears the area just before it.
std::size_t count(const char* what) {
  std::size_t n = 0;
  for (const auto& p : T::primitives(K::TargetWindow, 0)) n += p.kind == what ? 1 : 0;
  return n;
}
// Binary mode keeps the line ends as written, which the searches for "\n" and "\r" rely on. A file
// that can't be opened gives an empty string, not an error.
std::string read_file(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The main window with the cubic 5 Angstrom file opened in the plane view, in a working folder of its own.
class RecivueOutput : public ::testing::Test {
 protected:
  // Settings and data are shared by the whole program, so they are reset before anything else. The
  // input files are copied, so whatever the commands write beside them stays in the scratch
  // folder, and the window has to exist before a file is opened into it.
  void SetUp() override {
    recivue_test::fresh_state();
    for (const char* f : {"/window/cubic5.qvl", "/window/cubic5.hkl"})
      fs::copy(recivue_test::data_dir() + f, root_.path());
    PT::V().Dir_Sep = "/";
    I::MAIN_WINDOW();
    RCVU_INIT::INIT_GLOBAL_PARAMETERS();
    open("cubic5.qvl");
  }
  void TearDown() override { K::WindowClose(); }
  // The answer is queued before the command because the file dialog is asked for inside it. A
  // second value of 1 with a name accepts the dialog; 0 with no name, as used further down,
  // cancels it.
  void open(const char* name) {
    T::answer({T::Answer_Kind::File, 1, {root_.path() + "/" + name}, 1, 0});
    command(I::Cmd_Open);
  }
  // The indices become strings such as "1 -1 0" in a set, so comparisons ignore the order of the
  // list and would not notice a node listed twice.
  std::set<std::string> listed() const {
    std::set<std::string> s;
    for (int i = 1; i <= PT::D().Ref_Calc.NRef; ++i) {
      const auto& h = PT::D().Ref_Calc.Ref(i).H;
      s.insert(std::to_string(h(1)) + " " + std::to_string(h(2)) + " " + std::to_string(h(3)));
    }
    return s;
  }

  // The order of these two members matters: the working folder is built from the scratch folder's
  // path, and as the later member it is destroyed first, before the scratch folder goes.
  Scratch_Folder root_{"output"};
  Working_Folder here_{root_.path()};
};

TEST_F(RecivueOutput, ResolutionAndLimitsResetTheZoomAlsoWhenCancelled) {
  for (const int c : {I::Cmd_Dmin, I::Cmd_XYZ_Limits}) {
    SCOPED_TRACE(c);
    // Zoom and cell edge get values that a reset must change. For the 5 Angstrom cell the edge
    // returns to 1/5 = 0.2.
    PT::V().Zoom_3D = 2.0f;
    PT::D().RecCell_View(1, 2, 1) = 0.4f;
    T::primitives(K::TargetWindow, 0);
    const std::size_t before = count("ellipse");
    // With the area emptied, any ellipse counted after the command can only have been drawn by it.
    K::IGrSelect(K::TargetWindow, 0);
    K::IGrAreaClear();
    const int dialog = c == I::Cmd_Dmin ? PL::Dmin_Dialog : PL::Limits_Dialog;
    when_shown([dialog]() { T::click_button(dialog, K::IDCANCEL); });
    command(c);
    EXPECT_FLOAT_EQ(PT::V().Zoom_3D, 1.0f);
    EXPECT_FLOAT_EQ(PT::D().RecCell_View(1, 2, 1), 0.2f);
    EXPECT_EQ(count("ellipse"), 0u) << "cancelled: nothing redrawn (" << before << " before)";
  }
  when_shown([]() {
    retype(PL::Dmin_Dialog, 1040, "0.8");
    T::click_button(PL::Dmin_Dialog, K::IDOK);
  });
  command(I::Cmd_Dmin);
  EXPECT_FLOAT_EQ(PT::D().Dmin, 0.8f);
  EXPECT_GT(count("ellipse"), 0u) << "accepted: the plane again";
  // S is compared with d_min itself, so it holds a spacing and not 1/d. The margin of 1e-4 covers
  // single-precision rounding.
  for (int i = 1; i <= PT::D().Ref_Calc.NRef; ++i) EXPECT_GE(PT::D().Ref_Calc.Ref(i).S, 0.8f - 1e-4f);
}

// The new limit is still stored when no file is open; only the drawing is left out.
TEST_F(RecivueOutput, AcceptedResolutionWithNoFileDrawsNothing) {
  command(I::Cmd_Close);
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  when_shown([]() {
    retype(PL::Dmin_Dialog, 1040, "0.7");
    T::click_button(PL::Dmin_Dialog, K::IDOK);
  });
  command(I::Cmd_Dmin);
  EXPECT_FLOAT_EQ(PT::D().Dmin, 0.7f);
  EXPECT_EQ(count("ellipse"), 0u);
}

TEST_F(RecivueOutput, UserZoneListsThePlaneOfTheAxisAndKeepsItThroughACellChange) {
  when_shown([]() {
    retype(PL::Zone_Axis_Dialog, 1034, "1 1 0");
    T::click_button(PL::Zone_Axis_Dialog, K::IDOK);
  });
  // The command returns once the queued action has accepted the dialog, so the mode and the menu
  // states can be read straight after it. The cell grid and the layer step are disabled in this
  // mode.
  command(I::Cmd_View_User);
  EXPECT_EQ(PT::V().View_Mode, 4);
  EXPECT_EQ(checked(I::Cmd_View_User), 1);
  EXPECT_EQ(checked(I::Cmd_View_C), 0);
  EXPECT_EQ(K::WMenuGetState(I::Cmd_Plot_Cell, K::ItemEnabled), 0);
  EXPECT_EQ(K::WMenuGetState(I::Cmd_Up, K::ItemEnabled), 0);
  // The nodes h.[110] = 0 with 1/d = |h|/5 <= 1, the origin's own node aside as the list gives it.
  std::set<std::string> expected;
  // With k = -h the squared length is 2h² + l²: (3 -3 2) gives 22 and belongs to the plane, (3 -3
  // 3) gives 27 and does not. Running to 5 is enough, since l alone reaches the limit at 5.
  for (int h = -5; h <= 5; ++h)
    for (int l = -5; l <= 5; ++l)
      if (2 * h * h + l * l <= 25) expected.insert(std::to_string(h) + " " + std::to_string(-h) + " " + std::to_string(l));
  std::set<std::string> got = listed();
  // The origin is taken out of both sets, so the comparison doesn't depend on whether the list
  // holds it.
  got.erase("0 0 0");
  expected.erase("0 0 0");
  EXPECT_EQ(got, expected);
  const auto& u = PT::D().Zone.First_Vector;
  const auto& v = PT::D().Zone.Second_Vector;
  // For the axis [1 1 0] the zone condition reduces to h + k = 0, which both base vectors have to
  // meet.
  EXPECT_EQ(u(1) + u(2), 0);
  EXPECT_EQ(v(1) + v(2), 0);
  // The two shortest independent nodes of that plane: [0 0 1] (|h| 1) and [1 -1 0] (|h| sqrt 2), up to sign.
  const int nu = u(1) * u(1) + u(2) * u(2) + u(3) * u(3), nv = v(1) * v(1) + v(2) * v(2) + v(3) * v(3);
  // Smaller and larger are compared because either vector may be the shorter one.
  EXPECT_EQ(std::min(nu, nv), 1);
  EXPECT_EQ(std::max(nu, nv), 2);
  // Held by value: the loop after the cell change needs the old vectors to compare with the
  // current ones.
  const auto plane = PT::V().Plane_Vec;

  when_shown([]() {
    retype(PL::Cell_Dialog, 1042, "6 6 6 90 90 90");
    T::click_button(PL::Cell_Dialog, K::IDOK);
  });
  // The edge goes from 5 to 6 while the base vectors, being node indices, stay as they were. The
  // reflections are listed anew and still have to satisfy h + k = 0.
  command(I::Cmd_Unit_Cells);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(1), 6.0f);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(PT::V().Plane_Vec(i, j), plane(i, j));
  for (int i = 1; i <= PT::D().Ref_Calc.NRef; ++i) {
    const auto& h = PT::D().Ref_Calc.Ref(i).H;
    EXPECT_EQ(h(1) + h(2), 0) << "the same zone, listed for the new cell";
  }
}

TEST_F(RecivueOutput, UnusableZoneAxisFallsBackToCStar) {
  // The first text gives no direction and the second lacks an index. The third is a valid axis,
  // but its plane is so sparse that no two independent nodes lie within |h| = 5: the mesh area is
  // sqrt(97² + 89² + 83²), about 156, far above 5 x 5 = 25.
  for (const char* typed : {"0 0 0", "1 1", "97 89 83"}) {
    SCOPED_TRACE(typed);
    // Starting from the a* view makes the fallback a real change; otherwise the c* state left by
    // the previous round would pass unnoticed.
    command(I::Cmd_View_A);
    when_shown([typed]() {
      retype(PL::Zone_Axis_Dialog, 1034, typed);
      T::click_button(PL::Zone_Axis_Dialog, K::IDOK);
    });
    command(I::Cmd_View_User);
    EXPECT_EQ(PT::V().View_Mode, 3);
    EXPECT_EQ(checked(I::Cmd_View_C), 1);
    EXPECT_EQ(checked(I::Cmd_View_User), 0);
    // The plane is spanned by a* and b* again, so l is 0 for each listed reflection.
    EXPECT_FLOAT_EQ(PT::V().Plane_Vec(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(PT::V().Plane_Vec(2, 2), 1.0f);
    for (int i = 1; i <= PT::D().Ref_Calc.NRef; ++i) EXPECT_EQ(PT::D().Ref_Calc.Ref(i).H(3), 0);
  }
}

TEST_F(RecivueOutput, CirclesRebuildThePlaneOnlyWhenDminMovesByMoreThanAHundredth) {
  struct Case {
    const char* dmin;
    // The order of the cases matters, since each one starts from the d_min the one before it left.
    // 1.025 is only 0.005 from 1.02 and keeps the list, though it is 0.025 from 1.
    bool rebuilt;
  } cases[] = {{"1.02", true}, {"1.025", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dmin);
    ASSERT_GT(PT::D().Ref_Calc.NRef, 0);
    PT::D().Ref_Calc.Ref(1).S = -7.0f;  // a mark that only a new list removes
    K::IGrSelect(K::TargetWindow, 0);
    K::IGrAreaClear();
    K::WMessageEnable(K::FieldChanged, 1);
    when_shown([&c]() {
      retype(PL::Res_Circles_Dialog, 1005, c.dmin);
      T::click_button(PL::Res_Circles_Dialog, K::IDOK);
    });
    command(I::Cmd_Res_Circles);
    K::WMessageEnable(K::FieldChanged, 0);
    // If the mark is still in the first entry, the list was not made again.
    EXPECT_EQ(PT::D().Ref_Calc.Ref(1).S != -7.0f, c.rebuilt);
    EXPECT_GT(count("ellipse"), 0u) << "drawn again in both cases";
  }
}

TEST_F(RecivueOutput, ExportsAskForTheNameAndWriteTheDrawnPlane) {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  command(I::Cmd_Show_Obs);  // the observed intensities off: only the nodes are filled circles
  // The number of filled circles in the window is the reference for both formats, so it is taken
  // before the first export.
  std::size_t filled = 0;
  for (const auto& p : T::primitives(K::TargetWindow, 0)) filled += p.kind == "ellipse" && p.fill == K::FillSolid;
  ASSERT_GT(filled, 0u);

  const std::string ps = root_.path() + "/plane.ps";
  T::answer({T::Answer_Kind::File, 1, {ps}, 1, 0});
  command(I::Cmd_Export_PS);
  EXPECT_EQ(T::last_file_dialog().name, "cubic5.ps") << "the input file's code proposed";
  const std::string text = read_file(ps);
  ASSERT_FALSE(text.empty());
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the text begins with this mark.
  EXPECT_EQ(text.rfind("%!PS", 0), 0u);
  EXPECT_EQ(occurrences(text, " el fill\n"), filled) << "one filled circle a node";
  // The base is kept without its extension, which lets the next export propose the same name with
  // the ending of another format.
  EXPECT_EQ(PT::V().Export_Base.trimmed(), root_.path() + "/plane");

  const std::string svg = root_.path() + "/plane.svg";
  T::answer({T::Answer_Kind::File, 1, {svg}, 1, 0});
  command(I::Cmd_Export_EMF);
  EXPECT_EQ(T::last_file_dialog().name, "plane.svg") << "the last name proposed again";
  const std::string s = read_file(svg);
  EXPECT_NE(s.find("<svg"), std::string::npos);
  // Every node drawn in the window stands as a circle of the file at its pixel, to one pixel.
  std::vector<std::pair<double, double>> circles;
  // The two groups take the centre of each circle, and they match only where cx and cy come first
  // in the tag, in this order.
  const std::regex circle(R"re(<circle cx="([-0-9.e]+)" cy="([-0-9.e]+)")re");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), circle); it != std::sregex_iterator(); ++it)
    circles.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  std::size_t nodes = 0;
  for (const auto& p : T::primitives(K::TargetWindow, 0)) {
    if (p.kind != "ellipse" || p.fill != K::FillSolid) continue;
    // Nodes are counted again after both exports; a total equal to the first one shows that
    // exporting left the window's own drawing as it was.
    ++nodes;
    bool found = false;
    for (const auto& [x, y] : circles) found = found || (std::fabs(x - p.points[0]) <= 1.0 && std::fabs(y - p.points[1]) <= 1.0);
    EXPECT_TRUE(found) << "node at " << p.points[0] << ", " << p.points[1];
  }
  EXPECT_EQ(nodes, filled);

  // Cancelling is tried twice: once with the file present, which must survive, and once with it
  // removed, when none may appear.
  T::answer({T::Answer_Kind::File, 0, {}, 1, 0});
  command(I::Cmd_Export_PS);
  EXPECT_TRUE(fs::exists(ps));
  fs::remove(ps);
  T::answer({T::Answer_Kind::File, 0, {}, 1, 0});
  command(I::Cmd_Export_PS);
  EXPECT_FALSE(fs::exists(ps)) << "a cancelled name writes nothing";
  K::WInfoError();
  K::IGrHardcopy("S");
  command(I::Cmd_Close);
  // The remembered name lasts only as long as the open file; closing clears it.
  EXPECT_EQ(PT::V().Export_Base.trimmed(), "");
}

TEST_F(RecivueOutput, AnExportThatCannotBeWrittenLeavesTheOldFileWhole) {
  const std::string ps = root_.path() + "/plane.ps";
  const std::string old_content = "%!PS an earlier export\n";
  std::ofstream(ps, std::ios::binary) << old_content;
  // A folder in the way of the work file beside the target makes the drawing fail, whoever runs the test.
  fs::create_directories(root_.path() + "/plane.part.ps");
  T::answer({T::Answer_Kind::File, 1, {ps}, 1, 0});
  // The failure is reported in a message box, whose answer has to be waiting before the command
  // runs.
  T::answer_box(1);
  command(I::Cmd_Export_PS);
  // The drawing goes to plane.part.ps first and the target is replaced only after that succeeds,
  // so a failure on the way leaves the earlier export byte for byte.
  EXPECT_EQ(read_file(ps), old_content);
  ASSERT_FALSE(T::boxes().empty());
  EXPECT_EQ(T::boxes().back().text, "The hardcopy could not be written to " + ps);
  // With the way clear the export replaces it whole and leaves no work file.
  fs::remove(root_.path() + "/plane.part.ps");
  T::answer({T::Answer_Kind::File, 1, {ps}, 1, 0});
  command(I::Cmd_Export_PS);
  // The longer mark is needed here: the old content also begins with "%!PS", so the short one
  // could not tell a new file from the old.
  EXPECT_EQ(read_file(ps).rfind("%!PS-Adobe", 0), 0u);
  EXPECT_FALSE(fs::exists(root_.path() + "/plane.part.ps"));
}

TEST_F(RecivueOutput, PrintWritesOnePageThroughThePrintDialog) {
  const std::string pdf = root_.path() + "/printed.pdf";
  T::printer_file(pdf);
  // An answer of 0 cancels the print dialog and 1 accepts it. The cancelled run comes first, while
  // the file can't exist yet.
  T::answer_box(0);
  command(I::Cmd_Print);
  EXPECT_FALSE(fs::exists(pdf)) << "the print dialog cancelled";
  T::answer_box(1);
  command(I::Cmd_Print);
  // The printer file is reset before the assertions, because a failed ASSERT leaves the function
  // at once and later printing would still go to this path.
  T::printer_file("");
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = read_file(pdf);
  EXPECT_EQ(text.rfind("%PDF", 0), 0u);
  // The character after the word is part of each search, so the "/Type /Pages" entry of the page
  // tree isn't counted as a page.
  EXPECT_EQ(occurrences(text, "/Type /Page\n") + occurrences(text, "/Type /Page\r") +
                occurrences(text, "/Type /Page ") + occurrences(text, "/Type /Page/"),
            1u);
}

// The editor of the window with that title opened last.
QPlainTextEdit* editor_of(const std::string& title) {
  // Handles are tried from 8 downwards, so among windows with the same title the highest handle
  // wins. Without a match the result is null, which callers check before reading the text.
  for (int h = 8; h >= 1; --h) {
    QWidget* w = T::window_widget(h);
    if (w && w->windowTitle().toStdString() == title) return w->findChild<QPlainTextEdit*>();
  }
  return nullptr;
}

TEST_F(RecivueOutput, EditorCommandsOpenTheirFilesInTheViewersEditorWindow) {
  const std::string notes = root_.path() + "/notes.txt";
  std::ofstream(notes) << "first line\nsecond line\n";
  T::answer({T::Answer_Kind::File, 1, {notes}, 1, 0});
  command(I::Cmd_Editor_File);
  EXPECT_EQ(T::last_file_dialog().title, "Editing-a-File");
  QPlainTextEdit* e = editor_of("Recivue ASCII Editor");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->toPlainText().toStdString(), "first line\nsecond line\n");
  T::answer({T::Answer_Kind::File, 0, {}, 1, 0});
  command(I::Cmd_Editor_File);
  // The same pointer comes back only if no window with a higher handle and this title was added.
  EXPECT_EQ(editor_of("Recivue ASCII Editor"), e) << "a cancelled choice opens no window";

  command(I::Cmd_Edit_Input);
  e = editor_of("Recivue ASCII Editor");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->toPlainText().toStdString(), read_file(root_.path() + "/cubic5.qvl"));
}

TEST_F(RecivueOutput, EditInputBeforeAnyFileOpensAnEmptyEditor) {
  // Closing the file first leaves no input name. The command then still gives an editor, with no
  // text and without a message box.
  command(I::Cmd_Close);
  command(I::Cmd_Edit_Input);
  QPlainTextEdit* e = editor_of("Recivue ASCII Editor");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->toPlainText().toStdString(), "");
  EXPECT_EQ(T::boxes().size(), 0u);
}

TEST_F(RecivueOutput, TheLoopClosesAnEditorWindowAtItsCloseBox) {
  int editor = -1;
  // Starts as true, so the final check fails if the exit command is never observed.
  bool open_at_exit = true;
  // The observer drives the sequence from inside the loop. On seeing the edit command it looks for
  // the new window, then queues a close request for it followed by the exit command. By the time
  // exit is observed the close request has been handled.
  recivue_test::loop().Message_Observer = [&](int kind, const K::Win_Message& m) {
    if (kind == K::CommandRequested && m.value1 == I::Cmd_Edit_Input) {
      for (int h = 8; h >= 1 && editor < 0; --h)
        if (T::window_widget(h)) editor = h;
      ASSERT_GE(editor, 1);
      K::Win_Message close;
      close.win = editor;
      T::inject(K::CloseRequest, close);
      K::Win_Message exit;
      exit.value1 = I::Cmd_Exit;
      T::inject(K::CommandRequested, exit);
    } else if (kind == K::CommandRequested && m.value1 == I::Cmd_Exit) {
      // A window that is gone and one that is merely hidden both count as closed.
      open_at_exit = T::window_widget(editor) != nullptr && T::window_widget(editor)->isVisible();
    }
  };
  K::Win_Message edit;
  edit.value1 = I::Cmd_Edit_Input;
  T::inject(K::CommandRequested, edit);
  // Runs the real message loop, which works through the injected messages and returns on the exit
  // command. The edit command has to be queued beforehand to set the chain going.
  G::GENERAL_PROC();
  // The observer refers to local variables, so it is removed before they go out of scope.
  recivue_test::loop().Message_Observer = nullptr;
  EXPECT_GE(editor, 1);
  EXPECT_FALSE(open_at_exit);
}

TEST_F(RecivueOutput, CellSearchListsAndSetsTheCellWithoutDrawing) {
  // The tilt series of an orthorhombic crystal, all planes shown, as an ED file leaves it.
  std::ifstream in(recivue_test::data_dir() + "/ed_planes/orthorhombic.txt");
  ASSERT_TRUE(in.good());
  std::string skip;
  // Two heading lines come before the data.
  std::getline(in, skip);
  std::getline(in, skip);
  int n = 0;
  // Each row holds four real numbers and three integers. The integers are read only to reach the
  // next row, and the loop ends when a row can't be read.
  for (float u1, u2, ang, ref; in >> u1 >> u2 >> ang >> ref;) {
    int z[3];
    in >> z[0] >> z[1] >> z[2];
    // The planes are numbered from 1, so the counter is raised before it is used. Each entry is
    // reset first to drop values from an earlier use.
    P::ED_Plane_Type& e = PT::D().ED_Plane(++n);
    e = P::ED_Plane_Type{};
    e.U1_Module = u1;
    e.U2_Module = u2;
    e.U1U2_Angle = ang;
    e.Ref_Angle = ref;
    e.Shown = true;
  }
  PT::D().N_ED_Planes = n;
  PT::D().ED_Loaded = true;
  PT::D().Dmin = 1.0f;
  // The planes, their number and d_min have to be set by now, as all three are passed in. The
  // console output of this step is captured here, which keeps it out of the listing checked below.
  recivue_test::console_of([] { RCVU_PROC::GEN_CARTESIAN_ED(PT::D().ED_Plane, PT::D().N_ED_Planes, PT::D().Dmin); });
  // A plain 9 Angstrom cube stands in the cell beforehand, so the search shows its effect by
  // changing the first edge.
  ORVL_Cell_Metrics::Set_Cell_Metrics({9.0f, 9.0f, 9.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
  const float a_before = PT::D().Cells(1).Lengths(1);
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  // The count is taken after clearing and compared as it is, since clearing may itself be recorded
  // as a primitive.
  const std::size_t before = T::primitives(K::TargetWindow, 0).size();
  const std::string listing = recivue_test::console_of([]() { command(I::Cmd_Find_Cell); });
  EXPECT_FALSE(listing.empty());
  EXPECT_EQ(T::primitives(K::TargetWindow, 0).size(), before) << "nothing redrawn by the command";
  EXPECT_NE(PT::D().Cells(1).Lengths(1), a_before) << "the cell found is applied";
}

}  // namespace
