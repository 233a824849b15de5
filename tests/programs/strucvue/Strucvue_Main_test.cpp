// The viewer's main program run in the test's process, offscreen, with scripted dialogs and injected messages:
// the command line, the start-up, the command and button tables, the mouse drags, the editor window and help.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QWidget>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "programs/strucvue/session_support.hpp"
#include "programs/strucvue/strucvue_test_support.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Strucvue_Main::Session& session = strucvue_test::session();
// The scene and the display are members of the one session, so a cell or axes left in them would
// still be there for the next case. The cases that put some in take them out at their end.
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

using namespace strucvue_test;
namespace GY = Strucvue_Glyphs;
namespace SM = Scene_Model;
namespace VW = Strucvue_View;

// The unnamed stream closes at the end of the statement, so the text is on disk before the next
// read. An existing file is replaced, and no newline is added.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
// A missing or empty file gives an empty string, so a comparison with an expected line fails
// plainly.
std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(Strucvue_Main, TheCommandLineNameAndTheSplashPosition) {
  // Quotes are stripped, and .svz is added when the name holds no known extension. Case does not
  // matter and the extension may stand inside the name, so abc.SVZ.bak stays as it is.
  const std::pair<std::string, std::string> names[] = {
      {"\"/tmp/my data/x\"", "/tmp/my data/x.svz"},
      {"model.qvl", "model.qvl"},
      {"abc.SVZ.bak", "abc.SVZ.bak"},
      {"scene", "scene.svz"},
      {"\"model.QVL\"", "model.QVL"},
  };
  for (const auto& [argument, expected] : names) EXPECT_EQ(M::scene_name_of_argument(argument).trimmed(), expected);
  // An argument longer than the name's 512 characters is cut there, its extension with it.
  const vx::rt::Text<512> long_name = M::scene_name_of_argument(std::string(600, 'a'));
  EXPECT_EQ(long_name.trimmed(), std::string(512, 'a'));
  int x = 0, y = 0;
  // The picture is 483 by 427 and sits 42 below the centre: (1920 - 483) / 2 = 718, and (1080 -
  // 427) / 2 + 42 = 326 + 42 = 368.
  M::splash_position(1920, 1080, x, y);
  EXPECT_EQ(x, 718);
  EXPECT_EQ(y, 368);
  M::splash_position(400, 300, x, y);  // a screen smaller than the picture: truncated toward zero
  // (400 - 483) / 2 is -41.5 and gives -41. In height -63.5 gives -63, and 42 more is -21.
  // Rounding down would give -42 and -22.
  EXPECT_EQ(x, -41);
  EXPECT_EQ(y, -21);
}

TEST(Strucvue_Main, WithoutAnArgumentTheEmptySceneOpensAndNothingIsRead) {
  Scratch s("start");
  // The status starts with a word the program does not show, so the empty string expected below
  // proves that the step ran.
  std::string status = "unread", title;
  int splash_x = 0, splash_y = 0, width = 0, height = 0;
  bool polyhedra_enabled = true;
  // The widgets are looked at from inside the run. Their values are copied out here and compared
  // after the program has returned.
  const Run_Result r = run_viewer({}, {[&] {
    status = status_text();
    QWidget* splash = T::dialog_widget(M::Splash_Dialog);
    splash_x = splash->pos().x();
    splash_y = splash->pos().y();
    width = K::WInfoScreen(1);
    height = K::WInfoScreen(2);
    title = T::window_widget(0)->windowTitle().toStdString();
    polyhedra_enabled = K::WMenuGetState(M::Cmd_Polyhedra, K::ItemEnabled) == 1;
  }});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(status, "");
  EXPECT_EQ(title, "Strucvue Ver-2.0");
  EXPECT_FALSE(polyhedra_enabled);
  // The screen's size depends on the platform, so the position is worked out from the size the
  // program itself was given, by the formula of the case above.
  EXPECT_EQ(splash_x, (width - 483) / 2);
  EXPECT_EQ(splash_y, (height - 427) / 2 + 42);
  EXPECT_EQ(r.reads, 0);
}

TEST(Strucvue_Main, AMissingFileNamedOnTheCommandLineIsReadAndShown) {
  Scratch s("missing");
  std::string status;
  std::vector<std::string> shown;
  const Run_Result r = run_viewer({"nothing here"}, {[&] {
                                    status = status_text();
                                    for (const auto& b : T::boxes()) shown.push_back(b.text);
                                  }});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(status, "nothing here.svz");
  ASSERT_FALSE(r.calls.empty());
  // One refresh comes with the start-up and one with the read, although the read finds no file.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"refresh_dialogs", "refresh_dialogs"}));
  // The empty scene comes with a word: which file was not read, and why.
  EXPECT_EQ(shown, std::vector<std::string>{"The scene file nothing here.svz cannot be read: no such file"});
  // Reloaded once it is there but a folder, it says that.
  std::filesystem::create_directories(s.path("nothing here.svz"));
  std::vector<std::string> texts;
  // The injected command is handled after this step returns, so its effect is looked at in the
  // next step. The other cases are split into steps for the same reason.
  run_viewer({"nothing here"}, {[&] { T::inject(K::CommandRequested, command(M::Cmd_Reload)); },
                                [&] {
                                  for (const auto& b : T::boxes()) texts.push_back(b.text);
                                }});
  // The folder is there before this run starts, so the start-up read and the Reload each give the
  // same message: two boxes, and none left from the run before.
  EXPECT_EQ(texts, (std::vector<std::string>(2, "The scene file nothing here.svz cannot be read: it is a folder")));

  // A name longer than the field is cut to its 512 characters.
  std::string long_status;
  // The cut takes the added extension too, so the status shows 512 letters and no .svz.
  const Run_Result cut = run_viewer({std::string(600, 'n')}, {[&] { long_status = status_text(); }});
  EXPECT_EQ(cut.code, 0);
  EXPECT_EQ(long_status, std::string(512, 'n'));
}

// Each command of the table: the routines it calls (in order) and the dialog it shows.
TEST(Strucvue_Main, EachCommandCallsItsRoutinesOrShowsItsDialog) {
  Scratch s("commands");
  write_file(s.path("x.svz"), "TITLE x\n");
  // One row of the table: the command, the routines expected in the session's record in their
  // order, and the dialog expected on screen, where 0 means that none is looked for.
  struct Case {
    int command;
    std::vector<std::string> calls;
    int dialog;
  };
  // The rows run in this order within one session, so each starts from what the rows before it
  // left. Reload stands twice to show that a second read behaves like the first, and 40999 is a
  // number that must call nothing.
  const std::vector<Case> cases = {
      {M::Cmd_New, {}, 0},
      {M::Cmd_New_Button, {}, 0},
      {M::Cmd_Polyhedra, {}, 0},
      {M::Cmd_Magnetic_Atoms, {}, 0},
      {M::Cmd_Symmetry, {}, M::Symmetry_Dialog},
      {M::Cmd_Lattice, {}, M::Lattice_Dialog},
      {M::Cmd_Atoms, {}, M::Atoms_Dialog},
      {M::Cmd_Bonds, {}, M::Bonds_Dialog},
      {M::Cmd_K_Vectors, {}, M::K_Vectors_Dialog},
      {M::Cmd_Magnetic_Operators, {}, M::Magnetic_Operators_Dialog},
      {M::Cmd_Graphics, {}, M::Graphics_Dialog},
      {M::Cmd_Lamp, {}, M::Lamp_Dialog},
      {M::Cmd_Box, {}, M::Box_Dialog},
      {M::Cmd_Axes, {}, M::Axes_Dialog},
      {M::Cmd_Moment, {}, M::Moment_Dialog},
      {M::Cmd_Hide_Atoms, {"show_atom_pages"}, 0},
      {M::Cmd_Show_Atoms, {"show_atom_pages"}, 0},
      {M::Cmd_Hide_H, {"show_atom_pages"}, 0},
      {M::Cmd_Show_H, {"show_atom_pages"}, 0},
      {M::Cmd_Hide_Bonds, {"show_bond_pages"}, 0},
      {M::Cmd_Show_Bonds, {"show_bond_pages"}, 0},
      {M::Cmd_Hide_Moments, {"set_magnetic_atoms_hidden(true)"}, 0},
      {M::Cmd_Show_Moments, {"set_magnetic_atoms_hidden(false)"}, 0},
      // A read empties the magnetic lists in its reset, inside the scene's core (its own tests show it).
      {M::Cmd_Reload, {"refresh_dialogs"}, 0},
      {M::Cmd_Reload + 0, {"refresh_dialogs"}, 0},
      {M::Cmd_Save, {}, 0},
      {M::Cmd_Save_Button, {}, 0},
      {M::Cmd_List_Moments, {"write_magnetic_moments"}, 0},
      {M::Cmd_Close, {"delete_all_magnetic_atoms"}, 0},
      {M::Cmd_Manual, {}, 0},
      {M::Cmd_About, {}, 0},
      {40999, {}, 0},
  };
  // The steps run long after the loop that builds them, so the results go into maps under the
  // row's index and are compared once the run is over.
  std::vector<Step> steps;
  float closed_box = 0.0f;
  int closed_multiplicity = 0;
  std::map<size_t, std::vector<std::string>> seen;
  std::map<size_t, bool> shown;
  std::map<size_t, long> reads;
  std::map<size_t, bool> written;
  for (size_t k = 0; k < cases.size(); ++k) {
    // The index is captured by value because the loop's variable is gone when the step runs. The
    // vectors and maps are captured by reference and must outlive run_viewer.
    steps.push_back([&, k] {
      session.calls.clear();
      // This holds the count of reads before the command; the next step turns it into the
      // difference. The read at the start-up is therefore not counted for any row.
      reads[k] = scene.reads_done;
      // The file is written anew for each row, so that a save by an earlier row cannot pass for
      // one by this row.
      write_file(s.path("x.svz"), "TITLE x\n");
      if (cases[k].command == M::Cmd_Close) {
        // Answer 1 is the Yes that saves before closing, which is why Close counts among the
        // commands that write the file.
        T::answer_box(1);
        // Closing puts back the default box and P 1.
        Scene_Box::set_scene_box(scene, 0, 2, 0, 2, 0, 2);
        Scene_Box::set_scene_space_group(scene, "P 21/c");
      }
      T::inject(K::CommandRequested, command(cases[k].command));
      // The credits box is modal: its OK waits in the queue for it.
      if (cases[k].command == M::Cmd_About) T::inject(K::PushButton, button(M::About_Dialog, K::IDOK));
    });
    steps.push_back([&, k] {
      seen[k] = session.calls;
      reads[k] = scene.reads_done - reads[k];
      // The file put there begins with TITLE, while a saved scene begins with its background line.
      // The first line alone therefore tells whether the command wrote.
      written[k] = first_line(s.path("x.svz")) == "BKG  0.900  0.900  0.900  1.000";
      if (cases[k].command == M::Cmd_Close) {
        // Element 2 is the upper end of the box along the first axis. It was set to 2 before the
        // Close, and P 21/c has multiplicity 4, so 1.15 and 1 can come only from the reset.
        closed_box = scene.box ? (*scene.box)(2) : 0.0f;
        closed_multiplicity = scene.space_group ? scene.space_group->Multiplicity : 0;
      }
      // A row without a dialog passes here at once. For the others the dialog must be up before
      // the Cancel below hides it, which also clears the screen for the next row.
      shown[k] = cases[k].dialog == 0 || dialog_visible(cases[k].dialog);
      if (cases[k].dialog != 0) T::inject(K::PushButton, button(cases[k].dialog, K::IDCANCEL));
    });
  }
  double atom_step = 0.0, box_step = 0.0;
  bool box_hidden_again = false;
  steps.push_back([&] {
    // The two spin boxes belong to dialogs that the rows have already shown and cancelled. The
    // main dialog is selected again at the end, as the look changes the current dialog.
    K::WDialogSelect(M::Atoms_Dialog);
    atom_step = qobject_cast<QDoubleSpinBox*>(T::field_widget(M::Atoms_Dialog, M::Atom_Radius_Field))->singleStep();
    box_step = qobject_cast<QDoubleSpinBox*>(T::field_widget(M::Box_Dialog, 1015))->singleStep();
    box_hidden_again = !dialog_visible(M::Box_Dialog);
    K::WDialogSelect(M::Main_Dialog);
  });
  // The name x becomes x.svz, the same file that the steps write and read through the scratch
  // folder's path.
  const Run_Result r = run_viewer({"x"}, steps);
  EXPECT_EQ(r.code, 0);
  for (size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(seen[k], cases[k].calls) << "command " << cases[k].command;
    const int c = cases[k].command;
    // Reload reads the file; Save and Close write the scene into it.
    EXPECT_EQ(reads[k], c == M::Cmd_Reload ? 1 : 0) << "command " << c;
    EXPECT_EQ(written[k], c == M::Cmd_Save || c == M::Cmd_Save_Button || c == M::Cmd_Close) << "command " << c;
    EXPECT_TRUE(shown[k]) << "command " << cases[k].command << " shows dialog " << cases[k].dialog;
  }
  EXPECT_EQ(closed_box, 1.15f);
  EXPECT_EQ(closed_multiplicity, 1);
  EXPECT_DOUBLE_EQ(atom_step, 0.1);
  EXPECT_DOUBLE_EQ(box_step, 0.1);
  EXPECT_TRUE(box_hidden_again) << "Cancel hides the dialog";
  EXPECT_TRUE(std::filesystem::exists(s.path("temp.dat"))) << "the moment list's file";
}

TEST(Strucvue_Main, TheFileDialogsOfOpenSaveAndSaveAs) {
  Scratch s("files");
  write_file(s.path("other.svz"), "TITLE other\nBOX 0 3 0 3 0 3\n");
  std::vector<std::vector<std::string>> calls;
  std::vector<std::string> names, titles, saved_boxes;
  std::vector<float> boxes;
  // Takes one entry for each list after a dialog has been answered, so the same index in all of
  // them belongs to the same command.
  auto record = [&] {
    calls.push_back(session.calls);
    boxes.push_back(scene.box ? (*scene.box)(2) : 0.0f);
    std::ifstream copy(s.path("copy.svz"));
    std::string line;
    // Skips to the line of the box in the saved copy. While there is no copy yet the line stays
    // empty.
    while (std::getline(copy, line) && line.rfind("BOX", 0) != 0) {
    }
    saved_boxes.push_back(line);
    names.push_back(session.state.scene_file_name.trimmed());
    titles.push_back(T::last_file_dialog().title);
    session.calls.clear();
  };
  // Makes a step that queues the file dialog's answer and then the command that asks for it. Code
  // 0 cancels and 1 takes the path. The path is captured by copy, since the caller's string is a
  // temporary.
  auto choose = [](int code, const std::string& path, int cmd) {
    return [=] {
      session.calls.clear();
      T::answer({T::Answer_Kind::File, code, {path}, 1, 0});
      T::inject(K::CommandRequested, command(cmd));
    };
  };
  run_viewer({}, {// Save without a name asks for one; cancelled, nothing is written.
                  choose(0, s.path("none.svz"), M::Cmd_Save), record,
                  choose(0, s.path("none.svz"), M::Cmd_Open), record,
                  choose(1, s.path("other.svz"), M::Cmd_Open_Button), record,
                  choose(1, s.path("copy.svz"), M::Cmd_Save_As), record,
                  // Close keeps the name: a later Save writes the emptied scene under it.
                  [&] {
                    // Answer 2 lets the Close go on without saving. The Save queued behind it
                    // finds copy.svz still named, so it writes there without asking for a file.
                    T::answer_box(2);
                    T::inject(K::CommandRequested, command(M::Cmd_Close));
                    T::inject(K::CommandRequested, command(M::Cmd_Save));
                  },
                  record});
  // Guards the fixed indexes below: cancelled Save, cancelled Open, Open, Save As, and Close
  // followed by Save.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_TRUE(calls[0].empty());
  EXPECT_EQ(names[0], "");
  EXPECT_EQ(titles[0], "Save Strucvue files");
  EXPECT_TRUE(calls[1].empty());
  EXPECT_EQ(titles[1], "Open Strucvue files");
  EXPECT_FALSE(std::filesystem::exists(s.path("none.svz")));
  EXPECT_EQ(calls[2], (std::vector<std::string>{"refresh_dialogs"}));
  // The third number of the BOX line read, 3, differs from the default 1.15, so it must have come
  // from the chosen file.
  EXPECT_EQ(boxes[2], 3.0f) << "the chosen file is read";
  EXPECT_EQ(names[2], s.path("other.svz"));
  EXPECT_TRUE(calls[3].empty());
  EXPECT_EQ(saved_boxes[3], "BOX   0.000   3.000   0.000   3.000   0.000   3.000") << "the scene is saved as";
  EXPECT_EQ(names[3], s.path("copy.svz"));
  EXPECT_EQ(calls[4], std::vector<std::string>{"delete_all_magnetic_atoms"});
  // The default box reaches 0.15 beyond the cell on each side. Finding it in the copy shows that
  // the Save came after the Close had emptied the scene.
  EXPECT_EQ(saved_boxes[4], "BOX  -0.150   1.150  -0.150   1.150  -0.150   1.150") << "the emptied scene is saved";
}

TEST(Strucvue_Main, TheButtonsOfTheDialogsCallTheirRoutines) {
  Scratch s("buttons");
  // Each press is paired with the first routine it must call. The number 1234 belongs to no
  // handled button of its dialog and must call nothing, written as an empty string.
  const std::pair<K::Win_Message, std::string> presses[] = {
      {button(M::Atoms_Dialog, M::Insert_Atom_Button), "insert_atom"},
      {button(M::Atoms_Dialog, M::Delete_Atom_Button), "delete_atom"},
      {button(M::Bonds_Dialog, M::Insert_Bond_Button), "insert_bond"},
      {button(M::Bonds_Dialog, M::Delete_Bond_Button), "delete_bond"},
      {button(M::K_Vectors_Dialog, M::Insert_K_Button), "insert_k_vector"},
      {button(M::K_Vectors_Dialog, M::Delete_K_Button), "delete_k_vector"},
      {button(M::Box_Dialog, K::IDOK), "dialog_ok(103, 1)"},
      {button(M::Symmetry_Dialog, 1234), ""},
  };
  std::vector<std::string> got;
  std::vector<Step> steps;
  for (const auto& [m, name] : presses) {
    // The record is cleared before the press, so that the next step finds only what this press
    // called.
    steps.push_back([&, m] {
      session.calls.clear();
      T::inject(K::PushButton, m);
    });
    steps.push_back([&] { got.push_back(session.calls.empty() ? "" : session.calls.front()); });
  }
  run_viewer({}, steps);
  // Without this check a step that did not run would leave the loop below short and the case would
  // still pass.
  ASSERT_EQ(got.size(), std::size(presses));
  for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], presses[k].second);
}

// The dialog gives one number, red + 256 * green + 65536 * blue, and each part is divided by 256,
// not 255. For 255 + 256 * 128 that gives red 255 / 256 = 0.99609375, green 128 / 256 = 0.5 and
// blue 0.
TEST(Strucvue_Main, TheColourDialogsScaleBy256) {
  Scratch s("colours");
  SM::Colour cell{}, background{};
  SM::Colour cell_before{};
  const Run_Result r = run_viewer(
      {}, {[&] {
             // Without a cell the colour goes nowhere.
             T::answer({T::Answer_Kind::Colour, 1, {}, 1, 255 + 256 * 128});
             T::inject(K::CommandRequested, command(M::Cmd_Cell_Colour));
           },
           [&] {
             // The first command ran without a cell and must not have made one. The cell is put in
             // here so that the same answer now has somewhere to go.
             EXPECT_FALSE(scene.cell.has_value());
             scene.cell = SM::Scene_Cell{};
             cell_before = scene.cell->colour;
             T::answer({T::Answer_Kind::Colour, 1, {}, 1, 255 + 256 * 128});
             T::inject(K::CommandRequested, command(M::Cmd_Cell_Colour));
             T::answer({T::Answer_Kind::Colour, 1, {}, 1, 65536 * 255});
             T::inject(K::CommandRequested, command(M::Cmd_Background));
             // Cancelled: nothing changes.
             T::answer({T::Answer_Kind::Colour, 0, {}, 1, 0});
             T::inject(K::CommandRequested, command(M::Cmd_Background));
           },
           [&] {
             cell = scene.cell->colour;
             background = scene.background;
           }});
  EXPECT_EQ(r.code, 0);
  EXPECT_FLOAT_EQ(cell(1), 0.99609375f);
  EXPECT_FLOAT_EQ(cell(2), 0.5f);
  EXPECT_FLOAT_EQ(cell(3), 0.0f);
  EXPECT_FLOAT_EQ(cell(4), 1.0f);
  EXPECT_FLOAT_EQ(background(1), 0.0f);
  // The cancelled answer carried 0. Had it been taken, blue would be 0 here and not the 255 / 256
  // of the answer before it.
  EXPECT_FLOAT_EQ(background(3), 0.99609375f);
  // The session outlives the case, and a later case expects to start without a cell.
  scene.cell.reset();
}

// Each modeless dialog shown keeps what it found until its own OK or Cancel: with the Atoms and Bonds dialogs up
// together, and the Atoms dialog asked for again while it stands, each Cancel puts back its own list as the dialog
// first found it and leaves the other's. What a dialog found is not put into a scene read or closed since: a Reload
// under the Lattice and Atoms dialogs, and a Close under the Atoms dialog, keep what they gave.
TEST(Strucvue_Main, EachDialogsCancelPutsBackItsOwnListOfItsOwnScene) {
  Scratch s("cancel_lists");
  // Two atoms and one bond group, Fe to O. The atoms are 0.5 * 4 = 2 apart, inside the group's
  // limits of 1.5 and 2.5.
  write_file(s.path("x.svz"), "CELL 4 4 4 90 90 90\nSPGR P 1\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0 0\nCONN Fe O 1.5 2.5\n");
  // What is compared at each note: the atoms' labels in list order, the number of bond groups, and
  // the first cell length, with 0 standing for no cell.
  struct Seen {
    std::string atoms;
    int groups = 0;
    float a = 0.0f;
  };
  std::vector<Seen> seen;
  // The same step stands four times in the list below and adds one entry each time, always after
  // the Cancel it checks has been handled.
  const Step note = [&] {
    Seen n;
    for (const SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) n.atoms += a->label.trimmed() + " ";
    n.groups = Scene_Bonds::group_count(scene);
    n.a = scene.cell ? scene.cell->lengths(1) : 0.0f;
    seen.push_back(n);
  };
  const auto cancel = [](int dialog) { T::inject(K::PushButton, button(dialog, K::IDCANCEL)); };
  const std::vector<Step> steps = {
      [] {
        T::inject(K::CommandRequested, command(M::Cmd_Atoms));
        T::inject(K::CommandRequested, command(M::Cmd_Bonds));
      },
      [] {
        // Both lists change under the open dialogs before Atoms is asked for again. If that second
        // request took a new picture of the list, the Cancel would bring back Cu9 as well.
        Scene_Atoms::add_scene_atom(scene, "Cu9", "Cu", {0.25f, 0.25f, 0.25f}, 0.5f, 1.0f, false);
        Scene_Bonds::delete_bond_group(scene, 1);
        T::inject(K::CommandRequested, command(M::Cmd_Atoms));
      },
      [&] { cancel(M::Atoms_Dialog); },
      note,
      [&] { cancel(M::Bonds_Dialog); },
      note,
      [] {
        T::inject(K::CommandRequested, command(M::Cmd_Lattice));
        T::inject(K::CommandRequested, command(M::Cmd_Atoms));
      },
      [&] {
        // The cell and the atoms are edited, then the file is replaced before the Reload. The
        // lengths 4 as found, 6 as edited and 5 as read differ, so the result tells which one the
        // Cancels left.
        Scene_Polyhedra_Groups::change_scene_cell(scene, {6.0f, 6.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
        Scene_Atoms::delete_scene_atom(scene, 1);
        write_file(s.path("x.svz"), "CELL 5 5 5 90 90 90\nATOM Mn1 Mn 0 0 0\n");
        T::inject(K::CommandRequested, command(M::Cmd_Reload));
      },
      [&] {
        // Both dialogs still hold what they found in the scene before the Reload. Putting that
        // back would overwrite the new cell and atoms.
        cancel(M::Lattice_Dialog);
        cancel(M::Atoms_Dialog);
      },
      note,
      [] { T::inject(K::CommandRequested, command(M::Cmd_Atoms)); },
      [] {
        // The Close goes on without saving while the Atoms dialog is up. The Cancel that follows
        // must leave the list empty.
        T::answer_box(2);
        T::inject(K::CommandRequested, command(M::Cmd_Close));
      },
      [&] { cancel(M::Atoms_Dialog); },
      note,
  };
  EXPECT_EQ(run_viewer({s.path("x.svz")}, steps).code, 0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].atoms, "Fe1 O1 ") << "the Atoms dialog's Cancel";
  // The Atoms dialog's Cancel came first, so at this note the bond group is still deleted; it
  // returns at the next one.
  EXPECT_EQ(seen[0].groups, 0) << "the Bonds dialog's deletion stays until its own Cancel";
  EXPECT_EQ(seen[1].atoms, "Fe1 O1 ");
  EXPECT_EQ(seen[1].groups, 1) << "the Bonds dialog's Cancel";
  EXPECT_EQ(seen[2].atoms, "Mn1 ") << "the Reload's atoms";
  EXPECT_EQ(seen[2].a, 5.0f) << "the Reload's cell";
  EXPECT_EQ(seen[3].atoms, "") << "the closed scene's atoms came back";
}

TEST(Strucvue_Main, TheHideCommandsAndCloseActOnTheAtomsAndBonds) {
  Scratch s("hide");
  write_file(s.path("x.svz"), "TITLE x\n");
  std::vector<std::vector<bool>> states;  // H, O, the group
  // Lists the hidden flags of the atoms in their order and then of the bond groups. After the
  // Close both lists are empty, and so is the entry.
  auto state = [&] {
    std::vector<bool> v;
    for (const SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) v.push_back(a->hidden);
    for (const SM::Bond_Group* g = scene.bonds.head; g; g = g->next) v.push_back(g->hidden);
    states.push_back(v);
  };
  std::vector<Step> steps = {[] {
    Scene_Atoms::add_scene_atom(scene, "H1", "H", {0.1f, 0.1f, 0.1f}, 0.5f, 0.37f, false);
    Scene_Atoms::add_scene_atom(scene, "O1", "O", {0.2f, 0.1f, 0.1f}, 0.5f, 1.26f, false);
    Scene_Bonds::add_bonds_by_labels(scene, "O1", "H1", 0.0f, 1.0f, 1.0f, false);
  }};
  // The commands act on one scene without a reset between them, so a flag set by one is carried
  // into the next entry.
  for (int c : {M::Cmd_Hide_H, M::Cmd_Show_H, M::Cmd_Hide_Atoms, M::Cmd_Hide_Bonds, M::Cmd_Show_Bonds}) {
    steps.push_back([c] { T::inject(K::CommandRequested, command(c)); });
    steps.push_back(state);
  }
  steps.push_back([] {
    T::answer_box(2);
    T::inject(K::CommandRequested, command(M::Cmd_Close));
  });
  steps.push_back(state);
  run_viewer({s.path("x.svz")}, steps);
  // Hide_H touches the first atom alone and Hide_Atoms both, but not the group. The atoms stay
  // hidden through the two bond commands, which shows that those change only the group. The last,
  // empty entry is the closed scene.
  const std::vector<std::vector<bool>> expected = {{true, false, false}, {false, false, false}, {true, true, false},
                                                   {true, true, true},   {true, true, false},   {}};
  EXPECT_EQ(states, expected);
}

TEST(Strucvue_Main, TheCellAndAxesCommandsActOnlyWhenTheyExist) {
  Scratch s("cell");
  std::vector<std::pair<bool, bool>> states;
  std::vector<Step> steps = {[&] {
    // The scene has neither cell nor axes yet, so these commands must pass without making them.
    T::inject(K::CommandRequested, command(M::Cmd_Hide_Cell));
    T::inject(K::CommandRequested, command(M::Cmd_Hide_Axes));
  }};
  steps.push_back([&] {
    EXPECT_FALSE(scene.cell.has_value()) << "nothing is created";
    EXPECT_FALSE(scene.axes.has_value());
    // Put in before the commands below, whose checks read through both without testing that they
    // exist.
    scene.cell = SM::Scene_Cell{};
    scene.axes = SM::Scene_Axes{};
  });
  for (int c : {M::Cmd_Multiple_Cells, M::Cmd_Hide_Cell, M::Cmd_Single_Cell, M::Cmd_Hide_Axes, M::Cmd_Show_Axes}) {
    steps.push_back([c] { T::inject(K::CommandRequested, command(c)); });
    steps.push_back([&] {
      // Two entries for each command: the cell's hidden and multiple flags, then the axes' hidden
      // flag with a false to fill the pair.
      states.push_back({scene.cell->hidden, scene.cell->multiple});
      states.push_back({scene.axes->hidden, false});
    });
  }
  run_viewer({}, steps);
  // Read in twos. Hide_Cell keeps the multiple flag, giving true and true, while Single_Cell
  // clears both flags and so shows the cell again. The axes' flag changes only with the last two
  // commands.
  const std::vector<std::pair<bool, bool>> expected = {{false, true}, {false, false}, {true, true},  {false, false},
                                                       {false, false}, {false, false}, {false, false}, {true, false},
                                                       {false, false}, {false, false}};
  EXPECT_EQ(states, expected);
  scene.cell.reset();
  scene.axes.reset();
}

TEST(Strucvue_Main, ZoomShiftAndTurnDrags) {
  Scratch s("drags");
  std::vector<float> zooms;
  std::vector<std::pair<int, int>> pans;
  std::vector<int> slices;
  SM::Colour none{};
  (void)none;
  Strucvue_Orientation::Quaternion before{}, after{}, expected{};
  VW::Matrix4 rotation{}, inverse{};
  // Makes a step that sets the mouse's radio button and also sends the message of its change, so
  // that the drag after it is handled in the chosen mode.
  auto mode = [](int radio) {
    return [radio] {
      K::WDialogSelect(M::Main_Dialog);
      K::WDialogPutRadioButton(radio);
      K::Win_Message m = button(M::Main_Dialog, radio);
      T::inject(K::FieldChanged, m);
    };
  };
  // Notes the number of slices of a sphere at each press and release, as it stands once the
  // message has been handled.
  auto watch = [&](int itype, const K::Win_Message&) {
    if (itype == K::MouseButDown || itype == K::MouseButUp) slices.push_back(display.glyphs.sphere_slices);
  };
  const Run_Result r = run_viewer(
      {},
      {mode(M::Mouse_Zoom),
       [&] {
         // The two horizontal moves are in separate steps so that the zoom can be read between
         // them. Each multiplies it by 0.95, from 1 to 0.95 and then 0.9025; the move down
         // multiplies by 1.05, to 0.947625.
         T::inject(K::MouseButDown, pointer(100, 100));
         T::inject(K::MouseMove, pointer(120, 100));
       },
       [&] { zooms.push_back(display.view.zoom); },
       [&] { T::inject(K::MouseMove, pointer(140, 100)); },
       [&] { zooms.push_back(display.view.zoom); },
       [&] { T::inject(K::MouseMove, pointer(140, 110)); },
       [&] {
         zooms.push_back(display.view.zoom);
         T::inject(K::MouseButUp, pointer(140, 110));
         // A move after the release drags nothing.
         T::inject(K::MouseMove, pointer(150, 150));
       },
       [&] { zooms.push_back(display.view.zoom); },
       mode(M::Mouse_Shift),
       [&] {
         // Ten pixels right and ten down give a pan of 10 and -10, since the pointer's y grows
         // downward and the pan's grows upward.
         T::inject(K::MouseButDown, pointer(50, 50));
         T::inject(K::MouseMove, pointer(60, 60));
       },
       [&] {
         pans.push_back({display.view.pan_x, display.view.pan_y});
         T::inject(K::MouseButUp, pointer(60, 60));
         T::inject(K::PushButton, button(M::Main_Dialog, M::Pan_Reset_Button));
       },
       [&] { pans.push_back({display.view.pan_x, display.view.pan_y}); },
       mode(M::Mouse_Turn),
       [&] {
         // The orientation is read and the expected one worked out before the press and the move
         // are handled, from the same two points that are then injected.
         before = scene.view_quaternion;
         const int w = display.view.window_width, h = display.view.window_height;
         vx::rt::V3<float> p0, p1;
         VW::trackball_point(w / 2, h / 2, w, h, p0);
         VW::trackball_point(w / 2 + 30, h / 2 - 10, w, h, p1);
         Strucvue_Orientation::Quaternion step;
         VW::trackball_rotation(p0, p1, step);
         // The new turn stands on the left of the old orientation. Quaternion products depend on
         // the order, so the other way round would turn the scene about different axes.
         expected = Strucvue_Orientation::quaternion_product(step, before);
         T::inject(K::MouseButDown, pointer(w / 2, h / 2));
         T::inject(K::MouseMove, pointer(w / 2 + 30, h / 2 - 10));
       },
       [&] {
         // Read while the button is still down, so the release at the corner has no part in the
         // result.
         after = scene.view_quaternion;
         rotation = display.view.rotation;
         inverse = display.view.inverse_rotation;
         T::inject(K::MouseButUp, pointer(0, 0));
       }},
      watch);
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(zooms.size(), 4u);
  EXPECT_FLOAT_EQ(zooms[0], 0.95f) << "a horizontal move shows less";
  EXPECT_FLOAT_EQ(zooms[1], 0.95f * 0.95f);
  EXPECT_FLOAT_EQ(zooms[2], 0.95f * 0.95f * 1.05f) << "a move down shows more";
  EXPECT_FLOAT_EQ(zooms[3], zooms[2]);
  ASSERT_EQ(pans.size(), 2u);
  EXPECT_EQ(pans[0], std::make_pair(10, -10));
  EXPECT_EQ(pans[1], std::make_pair(0, 0));
  // Each press switches to the coarse glyphs, each release back to the fine ones.
  const std::vector<int> quality = {6, 20, 6, 20, 6, 20};
  EXPECT_EQ(slices, quality);
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(after(i), expected(i)) << i;
  // Without this a drag that did nothing could pass, if the expected turn were none as well.
  EXPECT_GT(std::fabs(after(1) - before(1)) + std::fabs(after(3) - before(3)), 1e-3f) << "the scene turned";
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      float sum = 0.0f;
      // The matrices are stored column by column and counted from 1, so row 2 of column 3 is
      // element 4 * 2 + 2 = 10. The upper 3 by 3 parts must multiply to the unit matrix.
      for (int k = 1; k <= 3; ++k) sum += rotation(4 * (k - 1) + i) * inverse(4 * (j - 1) + k);
      EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-6) << i << "," << j;
    }
  }
}

TEST(Strucvue_Main, OneEditorAtATimeAndItsCloseBoxClearsTheFlag) {
  Scratch s("editor");
  write_file(s.path("x.svz"), "TITLE edited\n");
  // Each flag starts at the opposite of what is expected below, so a step that did not run makes
  // the case fail.
  bool open_after_one = false, second_window = true, open_after_close = true, refused_save = false;
  std::string editor_title, box_text;
  run_viewer({"x"}, {[&] { T::inject(K::CommandRequested, command(M::Cmd_Edit)); },
                     [&] {
                       open_after_one = session.state.editor_open;
                       editor_title = T::window_widget(1) ? T::window_widget(1)->windowTitle().toStdString() : "";
                       // The second request comes while the first editor is open and must not
                       // bring up a window 2.
                       T::inject(K::CommandRequested, command(M::Cmd_Edit));
                     },
                     [&] {
                       second_window = T::window_widget(2) != nullptr;
                       session.calls.clear();
                       // Answers the box that refuses the save. The file is looked at in the next
                       // step: a save would have replaced its TITLE line by the background line.
                       T::answer_box(1);
                       T::inject(K::CommandRequested, command(M::Cmd_Save));
                     },
                     [&] {
                       refused_save = first_line(s.path("x.svz")) == "TITLE edited";
                       box_text = T::last_box().text;
                       K::Win_Message close;
                       // Window 1 is the editor. The number sends the close request to it and not
                       // to the main window, so the program goes on and the flag can be read
                       // afterwards.
                       close.win = 1;
                       T::inject(K::CloseRequest, close);
                     },
                     [&] { open_after_close = session.state.editor_open; }});
  EXPECT_TRUE(open_after_one);
  EXPECT_EQ(editor_title, "Edition of file: x.svz");
  EXPECT_FALSE(second_window);
  EXPECT_TRUE(refused_save);
  EXPECT_EQ(box_text, " The file is being edited! Please close the file before saving!");
  EXPECT_FALSE(open_after_close);
}

TEST(Strucvue_Main, HelpOpensTheSuitesPageOnlyWithVardexSet) {
  Scratch s("help");
  std::filesystem::create_directories(s.path("suite/Html"));
  write_file(s.path("suite/Html/strucvue.html"), "<html></html>\n");
  std::vector<T::Command_Record> blank, set;
  // The same two requests run first without the variable and then with it set to the scratch
  // folder's suite.
  for (bool with_folder : {false, true}) {
    if (with_folder) {
      setenv("VARDEX", s.path("suite").c_str(), 1);
    } else {
      // The variable may be set in the environment the test was started from, so it is removed for
      // the first pass.
      unsetenv("VARDEX");
    }
    run_viewer({}, {[&] {
                      T::record_commands(true, false);
                      // Help is asked for in two ways, by the menu's command and by a dialog's
                      // Help button, which makes two recorded commands when the folder is known.
                      T::inject(K::CommandRequested, command(M::Cmd_Manual));
                      T::inject(K::PushButton, button(M::Box_Dialog, M::Help_Button));
                    },
                    [&] { (with_folder ? set : blank) = T::commands(); }});
  }
  // The environment belongs to the whole test process, so the variable is taken out again for the
  // cases that follow.
  unsetenv("VARDEX");
  EXPECT_TRUE(blank.empty());
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0].args, std::vector<std::string>{s.path("suite/Html/strucvue.html")});
}

TEST(Strucvue_Main, KeysStrayPointersAndATinyFieldDoNoHarm) {
  Scratch s("stray");
  const Run_Result r = run_viewer({}, {[&] {
    K::Win_Message key;
    key.value1 = 'x';
    T::inject(K::KeyDown, key);
    K::Win_Message elsewhere = pointer(5, 5);
    // This press is marked as belonging to the status field, so it must not begin a drag in the
    // picture.
    elsewhere.value2 = M::Status_Field;
    T::inject(K::MouseButDown, elsewhere);
    // No drag is going on and the point lies outside the window; the move must be passed over.
    T::inject(K::MouseMove, pointer(-40, 9000));
    T::inject(K::MouseButDown, pointer(3, 3, K::WheelNearer));
    // The window is shrunk before the last press, move and release, so they are handled with next
    // to no width and height to scale by.
    T::window_widget(0)->resize(1, 1);
    T::settle();
    T::inject(K::MouseButDown, pointer(0, 0));
    T::inject(K::MouseMove, pointer(1, 1));
    T::inject(K::MouseButUp, pointer(1, 1));
  }});
  EXPECT_EQ(r.code, 0);
  // The release ends whatever the presses before it began, so no drag is left for a later case.
  EXPECT_FALSE(session.state.dragging);
}

}  // namespace

namespace {

// The end of a session with a change not saved (a new background): File > Exit asks; Cancel goes on, Yes saves the
// scene and ends; a session that changed nothing ends at its Exit with its file untouched.
TEST(Strucvue_Main, ExitAsksForAChangeNotSavedAndYesSavesIt) {
  Scratch s("exit_asks");
  write_file(s.path("x.svz"), "TITLE x\n");
  int boxes_at_first_exit = -1;
  bool went_on = false;
  const Run_Result r = run_viewer(
      {"x"}, {[&] {
                // A new background is a change not saved. The number 255 is pure red, which the
                // saved file shows as 255 / 256, or 0.996.
                T::answer({T::Answer_Kind::Colour, 1, {}, 1, 255});
                T::inject(K::CommandRequested, command(M::Cmd_Background));
              },
              [&] {
                // Answer 0 is Cancel. If it ended the program, the next step would not run and
                // went_on would stay false.
                T::answer_box(0);
                T::inject(K::CommandRequested, command(M::Cmd_Exit));
              },
              [&] {
                // Counted before the second Exit, so the one box is the question of the first.
                boxes_at_first_exit = static_cast<int>(T::boxes().size());
                went_on = true;
                // Answer 1 is Yes: the scene is saved under its name and the program ends with
                // code 0.
                T::answer_box(1);
                T::inject(K::CommandRequested, command(M::Cmd_Exit));
              }});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(went_on) << "Cancel ended the program";
  EXPECT_EQ(boxes_at_first_exit, 1);
  EXPECT_EQ(first_line(s.path("x.svz")), "BKG  0.996  0.000  0.000  1.000") << "Yes saved the new background";

  write_file(s.path("y.svz"), "TITLE y\n");
  int boxes = -1;
  // This run changes nothing. The boxes of the run before are not counted in it, and the count
  // starts at -1 so that 0 proves the step ran.
  run_viewer({"y"}, {[&] { boxes = static_cast<int>(T::boxes().size()); }});
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(first_line(s.path("y.svz")), "TITLE y") << "nothing saved";
}

}  // namespace
