// The kit's text windows: a listing put in line by line and shown at once, a file shown read-only, find and go
// to line, the modal editor.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "demos/windows_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit_test_support.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace fs = std::filesystem;
using namespace kit_demo;
using namespace kit_test;

namespace {

class KitText : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    demo = open_windows_demo();
    dir = fs::temp_directory_path() / ("kit_text_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  Windows_Demo demo;
  fs::path dir;
};

TEST_F(KitText, ListingPutLineByLineShowsEveryLineAndTheLastOne) {
  // As the engine's window does: an empty editor in the split pane, each line put in at the end.
  K::WindowSelect(demo.pane);
  ASSERT_EQ(K::WEditFile(), demo.pane);
  T::settle();  // the window laid out, as a program's loop has it before its job starts
  for (int i = 1; i <= 10000; ++i) {
    K::WEditPutTextPart(" => Line " + std::to_string(i) + "\r\n", K::WEditGetLength() + 1);
  }
  auto* e = static_cast<QPlainTextEdit*>(T::area_widget(demo.pane));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->blockCount(), 10001);
  for (int i : {1, 2, 5000, 9999, 10000}) {
    EXPECT_EQ(e->document()->findBlockByNumber(i - 1).text().toStdString(), " => Line " + std::to_string(i));
  }
  // The last line stands in the visible part, and its pixels are drawn.
  T::settle();
  const QRect last = e->cursorRect(QTextCursor(e->document()->findBlockByNumber(9999)));
  EXPECT_TRUE(e->viewport()->rect().contains(last.center())) << "the view follows the end";
  const QImage shot = T::grab(e->viewport());
  const QRect line(0, last.top(), e->viewport()->width(), last.height());
  EXPECT_GT(dark_pixels(shot, line), 20);
  const QRect below(0, last.bottom() + last.height() + 2, e->viewport()->width(), last.height());
  EXPECT_EQ(dark_pixels(shot, below), 0) << "nothing below the last line";
}

TEST_F(KitText, PutTextPartInsertsAtThePosition) {
  K::WindowSelect(demo.pane);
  K::WEditFile();
  K::WEditPutTextPart("ac", 1);
  K::WEditPutTextPart("b", 2);
  K::WEditPutTextPart("d", 99);
  auto* e = static_cast<QPlainTextEdit*>(T::area_widget(demo.pane));
  EXPECT_EQ(e->toPlainText().toStdString(), "abcd");
  EXPECT_EQ(K::WEditGetLength(), 4);
}

TEST_F(KitText, FileShownReadOnlyWithFindAndGoToLine) {
  const fs::path file = dir / "job.out";
  std::ofstream(file) << "first\nsecond Chi2\nthird\nfourth Chi2\n";
  int child = 0;
  K::WindowOpenChild(child, "Plotvane text editor", 600, 400);
  const int h = K::WEditFile(file.string(), K::EditViewOnly, "job.out");
  EXPECT_EQ(h, child);
  auto* e = static_cast<QPlainTextEdit*>(T::area_widget(child));
  EXPECT_EQ(e->toPlainText().toStdString(), "first\nsecond Chi2\nthird\nfourth Chi2\n");
  EXPECT_TRUE(e->isReadOnly());
  T::key(child, 'x');
  EXPECT_EQ(e->toPlainText().left(5).toStdString(), "first") << "a read-only text takes no key";
  EXPECT_EQ(T::window_widget(child)->windowTitle().toStdString(), "job.out");
  K::WEditFind("Chi2");
  EXPECT_EQ(K::WEditCurrentLine(), 2);
  K::WEditFind("Chi2");
  EXPECT_EQ(K::WEditCurrentLine(), 4);
  K::WEditFind("Chi2");
  EXPECT_EQ(K::WEditCurrentLine(), 2) << "the search goes round";
  K::WEditGotoLine(3);
  EXPECT_EQ(K::WEditCurrentLine(), 3);
  K::WEditFind("absent");
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
}

// What a program needs to keep an edited text: whether a person changed it since it was shown or saved, the text
// and the file it belongs to; a text the program puts in is not a person's edit of a file.
TEST_F(KitText, AnEditedTextIsToldUntilItIsMarkedSaved) {
  const fs::path file = dir / "note.txt";
  std::ofstream(file) << "note\n";
  int child = 0;
  K::WindowOpenChild(child, "Vardex Viduv Editor", 600, 400);
  ASSERT_EQ(K::WEditFile(file.string()), child);
  EXPECT_FALSE(K::WEditModified()) << "a file just shown";
  EXPECT_EQ(K::WEditFileName(), file.string());
  T::key(child, 'x');
  EXPECT_TRUE(K::WEditModified()) << "a key typed";
  EXPECT_EQ(K::WEditGetText(), "xnote\n");
  K::WEditMarkSaved((dir / "other.txt").string());
  EXPECT_FALSE(K::WEditModified());
  EXPECT_EQ(K::WEditFileName(), (dir / "other.txt").string());
  ASSERT_EQ(K::WEditFile(""), child);
  EXPECT_FALSE(K::WEditModified()) << "a new text in the same window";
  EXPECT_EQ(K::WEditFileName(), "");
  K::WindowSelect(0);
  EXPECT_FALSE(K::WEditModified()) << "a window without an editor";
}

TEST_F(KitText, MissingFileOpensNothing) {
  K::WindowSelect(0);
  EXPECT_EQ(K::WEditFile((dir / "none.out").string()), -1);
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
  EXPECT_EQ(T::window_widget(demo.pane + 1), nullptr) << "no window was left open";
}

TEST_F(KitText, ModalEditorReturnsWhenItsWindowIsClosed) {
  const fs::path file = dir / "note.txt";
  std::ofstream(file) << "note\n";
  K::WindowSelect(0);
  int seen = -1;
  QTimer::singleShot(0, [&seen]() {
    seen = K::WInfoWindowCurrent();
    T::trigger_menu(CmdOpen);  // dropped while the editor waits
    T::close_window(seen);
  });
  const int h = K::WEditFile(file.string(), K::EditModal);
  EXPECT_EQ(h, seen);
  EXPECT_EQ(T::window_widget(h), nullptr) << "the editor's window is gone";
  T::settle();
  int kind = 0;
  K::Win_Message m;
  for (K::WMessagePeek(kind, m); kind != 0; K::WMessagePeek(kind, m)) {
    EXPECT_NE(kind, K::CommandRequested);
  }
}

}  // namespace
