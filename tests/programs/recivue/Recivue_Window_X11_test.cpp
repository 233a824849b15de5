// The viewer as a user starts it on a real display: the program built, started with a temporary HOME on a cubic
// 5 A file's folder; screenshots taken from outside show the logo, then the c* plane once the file is opened through
// the file dialog with the keys, the plane exported as SVG through File > Export Plot, and the window gone once
// File > Exit has ended the program and saved the folder; the help commands say when the page cannot be shown.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit_screen_support.hpp"
#include "recivue_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using kit_screen::tool_exists;
using kit_screen::window_id;
using kit_screen::window_rect;
using recivue_test::Scratch_Folder;


// The error box up with its line of text, and OK pressed: empty when the box came, held text and went, else what
// failed. text, when given, takes the dark pixels of the box's text.
std::string error_box_taken(kit_screen::Started_Program& p, const std::string& shot, long* text = nullptr) {
  const std::string box = p.await_window("^Error Message$", 30);
  if (box.empty()) return "no error box";
  QImage img;
  std::optional<QRect> where;
  kit_screen::wait_until([&] {
    where = kit_screen::window_rect(box);
    img = kit_screen::root_shot(shot);
    return where && kit_screen::text_pixels(img, *where) > 150;
  }, 20);
  if (!where || kit_screen::text_pixels(img, *where) <= 150) return "the box holds no text: " + shot;
  if (text) *text = kit_screen::text_pixels(img, *where);
  p.keys(box, "Return");
  if (!kit_screen::wait_until([&] { return !p.shows("^Error Message$"); }, 20)) return "OK left the box";
  return "";
}

// File > Exit from the main window: whether the program ends with status 0.
bool exits_well(kit_screen::Started_Program& p) {
  const std::string main = p.await_window("^Recivue Program$", 10);
  if (main.empty()) return false;
  p.menu(main, "alt+f", "Up Return");
  return p.ends_well();
}

std::string text_of(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pixels of exactly one colour under rect of the screenshot.
long count_of(const QImage& shot, const QRect& rect, QRgb rgb) {
  return kit_screen::dark_pixels(shot, rect & shot.rect(), [rgb](QRgb p) { return (p & 0xFFFFFF) == rgb; });
}

constexpr QRgb Yellow = 0xFFFF00, White = 0xFFFFFF;

// The middle of the window: the drawing area without the menu, tool and status bars.
QRect drawing_of(const QRect& window) { return window.adjusted(0, window.height() / 8, 0, -window.height() / 8); }

TEST(RecivueWindowX11, LogoThenTheCStarPlaneOnTheScreenAndExitSavesTheFolder) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch_Folder root("x11");
  fs::create_directories(root.path() + "/home");
  fs::create_directories(root.path() + "/work");
  fs::copy(recivue_test::data_dir() + "/window", root.path() + "/data");
  const std::string data = fs::canonical(root.path() + "/data").string();
  const std::string out = root.path() + "/viewer.txt";

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    (void)!::chdir((root.path() + "/work").c_str());
    ::setenv("HOME", (root.path() + "/home").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::freopen(out.c_str(), "w", stdout);
    std::freopen(out.c_str(), "a", stderr);
    // The command line names a folder and no file: the program starts there, on its logo.
    ::execl(VX_PROGRAM_PATH, "recivue", (data + "/").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto ended = [pid](int& status, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  auto stop = [&]() {
    int status = 0;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  };
  // Screenshots until the window shows what is looked for (or the tries run out); the last one is kept.
  std::string id;
  QRect rect;
  QImage shot;
  auto shoot_until = [&](const std::string& name, auto seen) {
    for (int tries = 0; tries < 80; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      id = window_id("Recivue Program");
      const std::optional<QRect> r = id.empty() ? std::nullopt : window_rect(id);
      if (!r) continue;
      rect = *r;
      shot = kit_screen::root_shot(root.path() + "/" + name);
      if (!shot.isNull() && seen()) return true;
    }
    return false;
  };

  // The logo: yellow texts on black, within the window.
  const bool logo = shoot_until("logo.png", [&] { return count_of(shot, rect, Yellow) > 200; });
  if (!logo) stop();
  ASSERT_TRUE(logo) << "no logo in a window titled Recivue Program; " << text_of(out);
  const long logo_yellow = count_of(shot, rect, Yellow);
  EXPECT_EQ(count_of(shot, drawing_of(rect), White), 0);
  EXPECT_GT(count_of(shot, rect, 0x000000), rect.width() * rect.height() / 4) << "the black drawing area";

  // File > Open by its key, the fixture's path typed into the dialog.
  std::system(("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool key ctrl+o").c_str());
  std::string dialog;
  for (int tries = 0; tries < 80 && dialog.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    dialog = window_id("Recivue Files");
  }
  if (dialog.empty()) stop();
  ASSERT_FALSE(dialog.empty()) << "no file dialog titled Recivue Files";
  std::system(("xdotool windowfocus --sync " + dialog + " 2>/dev/null; xdotool type --delay 20 '" + data +
               "/cubic5.qvl'; xdotool key Return")
                  .c_str());
  // The c* plane in place of the logo: the white node dots over the drawing area, the logo's texts gone.
  const bool plane = shoot_until("plane.png", [&] { return count_of(shot, drawing_of(rect), White) > 150; });
  if (!plane) stop();
  ASSERT_TRUE(plane) << "no plane drawn; white " << count_of(shot, drawing_of(rect), White);
  EXPECT_LT(count_of(shot, rect, Yellow), logo_yellow / 2) << "the logo is still on the screen";
  const QRect plane_rect = drawing_of(rect);
  // Every toolbar button shows a picture, and no window of the program stands over another's menu bar.
  EXPECT_EQ(kit_screen::screen_faults(shot, kit_screen::windows_of(pid), rect), "") << root.path() << "/plane.png";

  // File > Export Plot > SVG, the picture saved under a name typed into the file dialog.
  std::system(("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool key alt+f; sleep 0.3; "
               "xdotool key --delay 100 Down Down Down Down Down Right Down Return")
                  .c_str());
  std::string saver;
  for (int tries = 0; tries < 80 && saver.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    saver = window_id("Hardcopy Options");
  }
  if (saver.empty()) stop();
  ASSERT_FALSE(saver.empty()) << "no file dialog titled Hardcopy Options";
  const std::string svg = root.path() + "/work/plane.svg";
  std::system(("xdotool windowfocus --sync " + saver + " 2>/dev/null; xdotool key ctrl+a; xdotool type --delay 20 '" +
               svg + "'; xdotool key Return")
                  .c_str());
  bool saved = false;
  for (int tries = 0; tries < 80 && !saved; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    saved = text_of(svg).find("</svg>") != std::string::npos;
  }
  EXPECT_TRUE(saved) << "no whole picture in " << svg;
  // The picture holds the plane's nodes: many drawn marks, not an empty page.
  EXPECT_GT(text_of(svg).size(), 10000u);

  // File > Exit, from the menu bar with the keys.
  std::system(("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool key alt+f; sleep 0.3; xdotool key Up Return")
                  .c_str());
  int status = 0;
  if (!ended(status, 20)) {
    stop();
    FAIL() << "File > Exit did not end the program";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << text_of(out);
  EXPECT_EQ(text_of(root.path() + "/home/.vxsu/rcvu.set"),
            "! Last Working Directory \n  LastDirectory = " + data + "\n   \n");

  // The screen after: no window of that title, and nothing of the plane left where it was.
  EXPECT_TRUE(window_id("Recivue Program").empty());
  const QImage after = kit_screen::root_shot(root.path() + "/after.png");
  ASSERT_FALSE(after.isNull());
  EXPECT_EQ(count_of(after, plane_rect, White), 0);
}

// A file named on the command line is what the viewer shows at its start: a missing one is named in an error box
// that OK takes away, the window staying for File > Exit; a file in another folder opens with its c* plane drawn at
// once; a job whose reflection file is a folder, or holds a row that does not read, brings the error box and leaves
// the window working. The box of the row names the file, the line and the row: more text than the box of a missing file.
TEST(RecivueWindowX11, AFileNamedOnTheCommandLineIsOpenedOrItsFaultShown) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch_Folder root("x11_named");
  fs::create_directories(root.path() + "/work");
  fs::copy(recivue_test::data_dir() + "/window", root.path() + "/data");
  const std::string data = fs::canonical(root.path() + "/data").string();
  fs::create_directory(data + "/folder.hkl");
  std::ofstream(data + "/folder_job.qvl") << "CELL 5 5 5 90 90 90\nSPGR P m -3 m\nHKLFIL folder.hkl\n";
  std::ofstream(data + "/bad_row.hkl") << "1 0 0 10.0 1.0\n2 0 0 ? 1.0\n";
  std::ofstream(data + "/bad_row_job.qvl") << "CELL 5 5 5 90 90 90\nSPGR P m -3 m\nHKLFIL " << data << "/bad_row.hkl\n";
  const std::string work = root.path() + "/work";
  long text = 0;  // the dark pixels of the last box's text
  long missing_text = 0;
  for (const std::string& named : {std::string("gone.qvl"), data + "/folder_job.qvl", data + "/bad_row_job.qvl"}) {
    SCOPED_TRACE(named);
    kit_screen::Started_Program p(VX_PROGRAM_PATH, work, {QString::fromStdString(named)});
    EXPECT_EQ(error_box_taken(p, root.path() + "/" + fs::path(named).stem().string() + "_box.png", &text), "");
    if (named == "gone.qvl") missing_text = text;
    EXPECT_TRUE(exits_well(p)) << "File > Exit did not end the program with status 0";
  }
  EXPECT_GT(text, missing_text * 3 / 2) << "the box of the row that does not read is no longer than that of a missing "
                                           "file: "
                                        << root.path() << "/bad_row_job_box.png";
  kit_screen::Started_Program p(VX_PROGRAM_PATH, work, {QString::fromStdString(data + "/cubic5.qvl")});
  const std::string main = p.await_window("^Recivue Program$");
  ASSERT_FALSE(main.empty());
  long white = 0;
  EXPECT_TRUE(kit_screen::wait_until([&] {
    const std::optional<QRect> r = window_rect(main);
    const QImage shot = kit_screen::root_shot(root.path() + "/named.png");
    white = r && !shot.isNull() ? count_of(shot, drawing_of(*r), White) : 0;
    return white > 150;
  }, 30)) << "no plane drawn for the file named on the command line: " << root.path() << "/named.png";
  EXPECT_FALSE(p.shows("^Error Message$"));
  EXPECT_TRUE(exits_well(p)) << "File > Exit did not end the program with status 0";
}

// The editor windows shown now, in the order the program opened them.
std::vector<std::string> editors_of(const kit_screen::Started_Program& p) {
  std::istringstream ids(kit_screen::output_of("xdotool search --all --onlyvisible --pid " +
                                               std::to_string(p.run.processId()) +
                                               " --name '^Recivue ASCII Editor$' 2>/dev/null"));
  std::vector<std::string> found;
  for (std::string id; ids >> id;)
    if (window_rect(id)) found.push_back(id);
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return std::stoul(a) < std::stoul(b);
  });
  return found;
}

// A question answered by its keys, pressed again while that very box shows: the next box of the same title is the
// question about the next window, not this one left up. Whether it went.
bool answered(const kit_screen::Started_Program& p, const std::string& box, const std::string& keys) {
  const auto up = [&] {
    std::istringstream ids(kit_screen::output_of("xdotool search --all --onlyvisible --pid " +
                                                 std::to_string(p.run.processId()) +
                                                 " --name '^Unsaved Modifications$' 2>/dev/null"));
    for (std::string id; ids >> id;)
      if (id == box) return true;
    return false;
  };
  for (int i = 0; i < 6 && up(); ++i) {
    p.keys(box, keys);
    if (kit_screen::wait_until([&] { return !up(); }, 5)) return true;
  }
  return !up();
}

// Each File > Edit input QVL file opens an editor window of its own, and an edited one is never dropped unasked:
// Escape or the close box of that window, File > Exit and the main window's close box ask about each edited text
// (and not about one left as it was); Cancel keeps the windows and the program, No leaves the file as it was, Yes
// saves the text into it.
TEST(RecivueWindowX11, EachEditedTextAsksBeforeItsEditorOrTheProgramGoes) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  struct Case {
    const char* leave;
    const char* answers;  // after a first Cancel: one answer for each edited window, in their order
    bool both;            // the first window is edited too
    const char* after;    // what the file then begins with
  };
  for (const Case c : {Case{"Escape", "alt+n", false, ""}, Case{"editor's close box", "Return", false, "two "},
                       Case{"Exit", "alt+n", false, ""}, Case{"main close box", "Return", false, "two "},
                       Case{"Exit", "alt+n Return", true, "two "}}) {
    SCOPED_TRACE(std::string(c.leave) + " then " + c.answers + (c.both ? ", both edited" : ""));
    Scratch_Folder root("x11_edited");
    fs::create_directories(root.path() + "/work");
    fs::copy(recivue_test::data_dir() + "/window", root.path() + "/data");
    const std::string data = fs::canonical(root.path() + "/data").string();
    const std::string file = data + "/cubic5.qvl";
    const std::string original = text_of(file);
    kit_screen::Started_Program p(VX_PROGRAM_PATH, root.path() + "/work", {QString::fromStdString(file)});
    const std::string main = p.await_window("^Recivue Program$");
    ASSERT_FALSE(main.empty());
    std::vector<std::string> editors;
    for (size_t n = 1; n <= 2; ++n) {
      p.menu(main, "alt+f", "Down Return");  // File > Edit input QVL file
      ASSERT_TRUE(kit_screen::wait_until([&] { return (editors = editors_of(p)).size() == n; }, 30))
          << "no editor window " << n;
    }
    if (c.both) {
      p.keys(editors[0], "ctrl+Home");
      p.type(editors[0], "one ");
    }
    p.keys(editors[1], "ctrl+Home");
    p.type(editors[1], "two ");
    const std::string leave = c.leave;
    const bool program = leave == "Exit" || leave == "main close box";
    const auto leave_it = [&] {
      if (leave == "Escape") p.keys(editors[1], "Escape");
      else if (leave == "editor's close box") ASSERT_TRUE(kit_screen::close_window(editors[1]));
      else if (leave == "Exit") p.menu(main, "alt+f", "Up Return");
      else ASSERT_TRUE(kit_screen::close_window(main));
    };
    leave_it();
    std::string box = p.await_window("^Unsaved Modifications$", 30);
    ASSERT_FALSE(box.empty()) << "the edited text was left without a question";
    ASSERT_TRUE(p.answer(box, "Escape", "^Unsaved Modifications$"));
    EXPECT_EQ(editors_of(p).size(), 2u) << "Cancel closed an editor";
    EXPECT_TRUE(p.shows("^Recivue Program$")) << "Cancel ended the program";
    leave_it();
    std::istringstream answers(c.answers);
    for (std::string answer; answers >> answer;) {
      box = p.await_window("^Unsaved Modifications$", 30);
      ASSERT_FALSE(box.empty()) << "no question for an edited window";
      ASSERT_TRUE(answered(p, box, answer)) << answer << " left the question up";
    }
    if (!program) {
      EXPECT_TRUE(kit_screen::wait_until([&] { return editors_of(p) == std::vector<std::string>{editors[0]}; }, 20))
          << "the edited editor stayed after the answer, or the other one went";
      // The window left as it was goes without a question, and so does the program.
      p.keys(editors[0], "Escape");
      EXPECT_TRUE(kit_screen::wait_until([&] { return editors_of(p).empty(); }, 20)) << "the unedited editor stayed";
      EXPECT_FALSE(p.shows("^Unsaved Modifications$")) << "a text left as it was was asked about";
      p.menu(main, "alt+f", "Up Return");
    }
    EXPECT_TRUE(p.ends_well()) << "the program did not end with status 0";
    EXPECT_EQ(text_of(file), c.after + original);
  }
}

// The help commands with the suite's folder holding no pages: F1 and the toolbar's Help button each bring an error
// box that OK takes away, the window staying usable for the next command and for File > Exit with status 0.
TEST(RecivueWindowX11, HelpWithNoPageSaysSoAndTheWindowGoesOn) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch_Folder root("x11_help");
  fs::create_directories(root.path() + "/work");
  fs::create_directories(root.path() + "/suite");
  const char* was = std::getenv("VARDEX");
  const std::string kept = was ? was : "";
  ::setenv("VARDEX", (root.path() + "/suite").c_str(), 1);
  kit_screen::Started_Program p(VX_PROGRAM_PATH, root.path() + "/work");
  if (was) ::setenv("VARDEX", kept.c_str(), 1);
  else ::unsetenv("VARDEX");
  const std::string main = p.await_window("^Recivue Program$");
  ASSERT_FALSE(main.empty());

  p.keys(main, "F1");
  EXPECT_EQ(error_box_taken(p, root.path() + "/f1_box.png"), "") << "F1";
  // The Help button by the blue of its picture, the only blue one in the main toolbar.
  const std::optional<QRect> r = window_rect(main);
  ASSERT_TRUE(r);
  const QImage shot = kit_screen::root_shot(root.path() + "/toolbar.png");
  const QRect bar = QRect(r->topLeft() + QPoint(0, 20), QSize(r->width(), 40)) & shot.rect();
  long n = 0, sx = 0, sy = 0;
  for (int y = bar.top(); y <= bar.bottom(); ++y)
    for (int x = bar.left(); x <= bar.right(); ++x) {
      const QColor c(shot.pixel(x, y));
      if (c.hsvSaturation() < 100 || c.hsvHue() < 200 || c.hsvHue() > 250) continue;
      ++n, sx += x, sy += y;
    }
  ASSERT_GT(n, 10) << "no Help button in the toolbar: " << root.path() << "/toolbar.png";
  p.click(QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n)));
  EXPECT_EQ(error_box_taken(p, root.path() + "/button_box.png"), "") << "the toolbar's Help button";
  EXPECT_TRUE(exits_well(p)) << "File > Exit did not end the program with status 0";
}

}  // namespace
