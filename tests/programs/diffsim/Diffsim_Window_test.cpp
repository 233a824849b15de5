// The simulator's window: the commands and fields a job enables, the atom grid, Open, Save as, the template, the result viewers, the dialog's messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAbstractItemView>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Diffsim_Calculation.hpp"
#include "Diffsim_Job_Dialog.hpp"
#include "core/Diffsim_Job.hpp"
#include "Diffsim_Window.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"

namespace {

namespace fs = std::filesystem;
namespace DC = Diffsim_Calculation;
namespace DD = Diffsim_Job_Dialog;
namespace DJ = Diffsim_Job;
namespace DW = Diffsim_Window;
namespace K = vx::kit;
namespace T = vx::kit::test;

// Gives the lines without their line ends, so a last line with or without its newline reads the
// same. A file that cannot be opened gives an empty list and no failure.
std::vector<std::string> lines_of(const std::string& name) {
  std::vector<std::string> out;
  std::ifstream in(name);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Several cases lean on details of this text: its title, its three Atom lines, its first letter T,
// and the Pattern line, whose range from 10.0 to 80.0 makes an end value of 5 a bad one. A change
// here has to be carried into those expectations.
const char* const Three_Atoms =
    "Title  Three atoms\n"
    "Cell     3.905   3.905  3.905   90.0  90.0  90.0\n"
    "Spgr  P m -3 m\n"
    "Jobtype   X-rays\n"
    "Pattern    10.0  0.05  80.0\n"
    "Lambda  1.54\n"
    "UVWX    0.02 -0.02 0.12 0.0015\n"
    "Backgd  20.0\n"
    "Size_LG 4900.0 4900.0\n"
    "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n"
    "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000\n"
    "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000\n";
// The session the cases share, owned here as the window owns it.
DC::Simulation sim;

// Each case runs in a folder of its own, named by process id and test name, and makes it the
// current folder. Relative names such as "p_dfsm.dat" therefore mean files of that case, and test
// programs running side by side do not share them.
class DiffsimWindow : public ::testing::Test {
 protected:
  // The order matters: the toolkit is reset and the folder entered before the window opens, and
  // the session is put back first because open_main_window takes it as it stands.
  void SetUp() override {
    T::reset();
    old_ = fs::current_path();
    dir_ = fs::path(vx::rt::temp_folder()) / ("vx_diffsim_window_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that ended early may have left a folder of the same name.
    // Emptying it keeps old result files from satisfying the exists checks.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // The session outlives each case, so the job name, the supercell settings and the state left
    // by the last one would otherwise carry over. Its other members, job_atoms among them, are not
    // reset here.
    sim.names = DC::Simulator_Names{};
    sim.supercell = DC::Supercell_Settings{};
    sim.save_reflection_list = false;
    sim.program_state = 0;
    DW::open_main_window(sim);
  }
  // The old folder is entered again before this one is removed. Otherwise the process would stand
  // in a deleted folder, and current_path() in the next SetUp would fail.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    T::reset();
  }
  // Serves the queued messages as the loop does; false once the program is to end.
  static bool serve() {
    // Settling comes before the first peek, so that what a click or a changed value set going is
    // in the queue when the loop looks. An itype of 0 means that the queue is empty. When
    // handle_message returns false the loop stops at once, and later messages stay queued.
    T::settle();
    for (;;) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) return true;
      if (!DW::handle_message(sim, itype, m)) return false;
    }
  }
  // Triggers the menu item and handles what follows from it, so the effects can be checked on
  // return. The result is that of serve(): true for a command that leaves the program running,
  // even one that was refused or cancelled, and false for Exit.
  static bool command(int c) {
    T::trigger_menu(c);
    return serve();
  }
  // Qt reports a widget as disabled when one of its parents is, so this covers a disabled dialog
  // too. The field must exist, as the pointer is used unchecked.
  static bool enabled(int field) { return T::field_widget(DD::Main_Dialog, field)->isEnabled(); }
  static QTableWidget* atoms() { return static_cast<QTableWidget*>(T::field_widget(DD::Main_Dialog, DD::Field_Atoms)); }
  // Rows count from 1 here, as in the kit's grid calls, while Qt counts from 0: row 3 looks at
  // item(2, 0). The first column stands for the whole row, and a cell without an item counts as
  // not editable.
  static bool editable(int row) {
    const QTableWidgetItem* it = atoms()->item(row - 1, 0);
    return it != nullptr && (it->flags() & Qt::ItemIsEditable) && (it->flags() & Qt::ItemIsEnabled);
  }
  // A spin box announces a new value only when it differs from the old one, and limits it to its
  // range. The grid follows when the resulting messages are handled, hence serve() before
  // returning.
  static void set_atom_count(int n) {
    static_cast<QSpinBox*>(T::field_widget(DD::Main_Dialog, DD::Field_Atom_Count))->setValue(n);
    serve();
  }
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before Open reads it. The answer must be given before the command, since the dialog is asked
  // while the command runs. A failed ASSERT_TRUE leaves only this helper; the calling case goes
  // on.
  void open(const std::string& name, const std::string& text) {
    std::ofstream(name) << text;
    T::answer({T::Answer_Kind::File, 1, {(dir_ / name).string()}});
    ASSERT_TRUE(command(DW::Cmd_Open));
  }
  fs::path old_, dir_;
};

const int Every_Field[] = {1002, 1013, 1004, 1037, 1031, 1028, 1033, 1034, 1017, 1014, 1015,
                           1018, 1019, 1023, 1038, 1039, 1042, 1044, 1045, 1036, 1046};
// These need a job to work on and are expected to switch together: off before New and after a
// successful Close, on after New or Open.
const int Job_Commands[] = {DW::Cmd_Close, DW::Cmd_Save, DW::Cmd_Save_As, DW::Cmd_Print, DW::Cmd_Calculate};

TEST_F(DiffsimWindow, NothingOfAJobBeforeNewAndAllButTheDependentFieldsAfter) {
  for (int c : Job_Commands) EXPECT_EQ(K::WMenuGetState(c, K::ItemEnabled), 0) << c;
  for (int f : Every_Field) EXPECT_FALSE(enabled(f)) << f;
  EXPECT_EQ(K::WMenuGetState(DW::Cmd_New, K::ItemEnabled), 1);
  ASSERT_TRUE(command(DW::Cmd_New));
  for (int c : Job_Commands) EXPECT_EQ(K::WMenuGetState(c, K::ItemEnabled), 1) << c;
  // Three fields stay disabled in a new job: 1031 and 1028 wait for the supercell's check box, and
  // 1034, the atom rows, for an atom count above zero.
  for (int f : Every_Field) EXPECT_EQ(enabled(f), f != 1031 && f != 1028 && f != 1034) << f;
  // The supercell's check box enables its fields.
  T::click_button(DD::Main_Dialog, DD::Field_Supercell_On);
  serve();
  EXPECT_TRUE(enabled(1031));
  EXPECT_TRUE(enabled(1028));
}

// Browse... stands at the end of the Work Directory row, right of its field, not below every field; a click on it
// asks for the folder and puts the answer in that field.
TEST_F(DiffsimWindow, BrowseStandsBesideTheWorkDirectoryAndFillsIt) {
  command(DW::Cmd_New);
  QWidget* dialog = T::dialog_widget(DD::Main_Dialog);
  QWidget* field = T::field_widget(DD::Main_Dialog, DD::Field_Work_Dir);
  QWidget* browse = T::field_widget(DD::Main_Dialog, DD::Field_Browse);
  QWidget* output = T::field_widget(DD::Main_Dialog, DD::Field_Output_File);
  ASSERT_TRUE(dialog && field && browse && output);
  // The widgets may have different parents, so each position is mapped to the dialog before they
  // are compared.
  const QRect f(field->mapTo(dialog, QPoint(0, 0)), field->size());
  const QRect b(browse->mapTo(dialog, QPoint(0, 0)), browse->size());
  const QRect o(output->mapTo(dialog, QPoint(0, 0)), output->size());
  // QRect::right() is the last pixel inside the rectangle: a field at x 10 and 100 wide ends at
  // 109, so a button starting at 110 passes.
  EXPECT_GE(b.left(), f.right()) << "right of the field";
  EXPECT_LT(std::abs(b.center().y() - f.center().y()), 4) << "on the field's row";
  EXPECT_LT(b.bottom(), o.top()) << "above the next row";
  EXPECT_TRUE(browse->isVisible());
  EXPECT_GT(f.width(), 3 * b.width()) << "the field keeps most of its row";

  fs::create_directory("work");
  T::answer({T::Answer_Kind::Dir, 1, {(dir_ / "work").string()}});
  ASSERT_TRUE(T::click_button(DD::Main_Dialog, DD::Field_Browse));
  serve();
  vx::rt::Text<255> shown;
  // The kit's get and put calls name only a field, so the dialog they act on has to be selected
  // first.
  K::WDialogSelect(DD::Main_Dialog);
  K::WDialogGetString(DD::Field_Work_Dir, shown);
  EXPECT_EQ(shown.trimmed(), (dir_ / "work").string());
}

TEST_F(DiffsimWindow, MenuItemsShowTheirHelpInTheStatusBar) {
  const std::pair<int, const char*> help[] = {
      {40002, "Open file"},  {40003, "Save file"},           {40004, "New File"},
      {40005, "Close file"}, {40007, "Print file"},          {40008, "Exit of the program"},
      {40009, "Pattern calculation"}, {40011, "Help"},       {40014, ""}};
  for (const auto& [command, text] : help) EXPECT_EQ(T::hover_menu(command, 0), text) << command;
}

TEST_F(DiffsimWindow, AtomGridFollowsTheAtomCount) {
  ASSERT_TRUE(command(DW::Cmd_New));
  set_atom_count(3);
  EXPECT_TRUE(enabled(DD::Field_Atoms));
  // With three atoms a new job's grid still has nine rows, of which only the first three can be
  // edited. It grows once the count passes that, to 12 rows for 12 atoms.
  ASSERT_EQ(atoms()->rowCount(), 9);
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(editable(r), r <= 3) << "row " << r;
  set_atom_count(12);
  ASSERT_EQ(atoms()->rowCount(), 12);
  for (int r = 1; r <= 12; ++r) EXPECT_TRUE(editable(r)) << "row " << r;
  set_atom_count(0);
  EXPECT_FALSE(enabled(DD::Field_Atoms));
  // The spin box would cut a number beyond its range, so this also shows that its range reaches
  // 100000.
  set_atom_count(100000);
  EXPECT_EQ(atoms()->rowCount(), 100000);
}

TEST_F(DiffsimWindow, OpenShowsTheJobAndNamesItUpToItsLastDot) {
  // The name has two dots so that the cut is visible: "b.old.qvl" gives the job "b.old", and from
  // it the output file "b.old_dfsm.dat". The template command cuts at the first dot instead.
  open("b.old.qvl", Three_Atoms);
  EXPECT_EQ(sim.names.job_name.trimmed(), "b.old");
  EXPECT_EQ(T::last_file_dialog().title, "Powder Pattern Calculation");
  EXPECT_EQ(atoms()->rowCount(), 5);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(editable(r), r <= 3) << "row " << r;
  vx::rt::Text<140> title;
  K::WDialogSelect(DD::Main_Dialog);
  K::WDialogGetString(DD::Field_Title, title);
  EXPECT_EQ(title.trimmed(), "Three atoms");
  vx::rt::Text<80> out;
  K::WDialogGetString(DD::Field_Output_File, out);
  EXPECT_EQ(out.trimmed(), "b.old_dfsm.dat");
  for (int c : Job_Commands) EXPECT_EQ(K::WMenuGetState(c, K::ItemEnabled), 1) << c;

  // A file that does not read is said and keeps the job shown, its name included.
  std::ofstream("bad.qvl") << std::string("\x01\x02\xff", 3) << std::string(10000, 'x') << "\n";
  T::answer({T::Answer_Kind::File, 1, {(dir_ / "bad.qvl").string()}});
  // The command must return true: a file that cannot be read brings up a message and does not end
  // the program.
  EXPECT_TRUE(command(DW::Cmd_Open));
  EXPECT_FALSE(T::last_box().text.empty());
  EXPECT_EQ(sim.names.job_file.trimmed(), "b.old.qvl");
  EXPECT_TRUE(enabled(DD::Field_Atoms));
  K::WDialogGetString(DD::Field_Title, title);
  EXPECT_EQ(title.trimmed(), "Three atoms");

  // A cancelled Open keeps the window open with its job.
  T::answer({T::Answer_Kind::File, 0, {}});
  EXPECT_TRUE(command(DW::Cmd_Open));
  EXPECT_EQ(sim.names.job_file.trimmed(), "b.old.qvl");
  K::WDialogGetString(DD::Field_Title, title);
  EXPECT_EQ(title.trimmed(), "Three atoms");
  EXPECT_FALSE(command(DW::Cmd_Exit));
}

TEST_F(DiffsimWindow, SaveAsLeavesTheJobNamelessSoSaveAsksAgain) {
  open("a.qvl", Three_Atoms);
  T::answer({T::Answer_Kind::File, 1, {(dir_ / "c.qvl").string()}});
  ASSERT_TRUE(command(DW::Cmd_Save_As));
  EXPECT_TRUE(fs::exists("c.qvl"));
  // The copy is written to c.qvl but its name is not taken over. The empty job name is what makes
  // the next Save ask for a file.
  EXPECT_TRUE(sim.names.job_name.trimmed().empty());
  T::answer({T::Answer_Kind::File, 0, {}});
  const int before = T::unanswered();
  ASSERT_TRUE(command(DW::Cmd_Save));
  EXPECT_EQ(T::unanswered(), before);
  EXPECT_EQ(T::last_file_dialog().title, "Powder Pattern Calculation") << "Save asked for a file again";
  EXPECT_TRUE(T::last_file_dialog().save);
}

TEST_F(DiffsimWindow, TemplateIsNamedUpToItsFirstDotAndShown) {
  // The case puts no file of this name in the folder, so the three atoms checked below come from
  // the command itself.
  T::answer({T::Answer_Kind::File, 1, {(dir_ / "t.x.qvl").string()}});
  ASSERT_TRUE(command(DW::Cmd_Template));
  EXPECT_EQ(sim.names.job_name.trimmed(), "t");
  EXPECT_EQ(sim.job_atoms.Atom_Count, 3);
  EXPECT_TRUE(enabled(DD::Field_Atoms));
  EXPECT_EQ(atoms()->rowCount(), 5);
}

TEST_F(DiffsimWindow, ResultViewersAndThePlottingProgram) {
  open("p.qvl", Three_Atoms);
  // Nothing has been calculated yet, so the viewer has to answer with a message built from the job
  // name.
  ASSERT_TRUE(command(DW::Cmd_View));
  EXPECT_EQ(T::last_box().text, "The file p.powder does not exist!");

  // From here on program starts are recorded, so the case can check the plotting program's name,
  // arguments and flags.
  T::record_commands(true, false);
  ASSERT_TRUE(command(DW::Cmd_Calculate));
  ASSERT_TRUE(fs::exists("p_dfsm.dat"));
  ASSERT_EQ(T::commands().size(), 1u);
  EXPECT_EQ(T::commands()[0].program, "plotvane-2006");
  EXPECT_EQ(T::commands()[0].args, std::vector<std::string>{"p_dfsm.dat"});
  EXPECT_EQ(T::commands()[0].flags & K::ProcBlocked, 0) << "the plot is not waited for";

  // The listing's editor is modal: an Exit meanwhile is dropped, its close box ends it.
  K::Win_Message exit_msg;
  exit_msg.value1 = DW::Cmd_Exit;
  // The Exit has to be queued ahead of the close request. The other way round, the editor would
  // end first and the Exit would still be waiting for serve(), which would then return false.
  T::inject(K::CommandRequested, exit_msg);
  K::Win_Message close_msg;
  close_msg.win = 1;
  T::inject(K::CloseRequest, close_msg);
  // Called directly and not through the menu, with both messages already queued, because the call
  // returns only when the editor is closed.
  DW::view_powder_listing(sim);
  EXPECT_EQ(T::window_widget(1), nullptr) << "the editor window is closed";
  EXPECT_TRUE(serve()) << "the Exit given while the editor was open was dropped";

  sim.names.output_data_file = "missing.dat";
  DW::view_pattern_results(sim);
  EXPECT_EQ(T::last_box().text, "Sorry, the file missing.dat was not found");

  // Recording is switched off so that the start is really attempted and PATH decides its outcome.
  // The output name goes back to a file that exists, as otherwise the message about a missing file
  // would come first.
  T::record_commands(false);
  sim.names.output_data_file = "p_dfsm.dat";
  ::setenv("PATH", dir_.c_str(), 1);  // no plotting program there
  DW::view_pattern_results(sim);
  ::setenv("PATH", "/usr/bin:/bin", 1);
  EXPECT_EQ(T::last_box().text, "Sorry, the program plotvane-2006 could not be started");
}

TEST_F(DiffsimWindow, CloseSavesTheJobAndDisablesItsCommandsUnlessTheSaveFails) {
  open("k.qvl", Three_Atoms);
  fs::create_directory("k.qvl.part");  // the work file cannot be made: the save fails
  // Close saves first and still returns true when that fails. The job then has to stay as it was,
  // with its commands enabled and its name kept, so that the user can try again.
  ASSERT_TRUE(command(DW::Cmd_Close));
  EXPECT_EQ(T::last_box().text, "Error writing the file k.qvl");
  EXPECT_EQ(K::WMenuGetState(DW::Cmd_Save, K::ItemEnabled), 1) << "a job that was not saved stays open";
  EXPECT_EQ(sim.names.job_name.trimmed(), "k");
  fs::remove("k.qvl.part");
  ASSERT_TRUE(command(DW::Cmd_Close));
  EXPECT_EQ(std::ifstream("k.qvl").peek() == 'T', true);
  for (int c : Job_Commands) EXPECT_EQ(K::WMenuGetState(c, K::ItemEnabled), 0) << c;
  for (int f : Every_Field) EXPECT_FALSE(enabled(f)) << f;
  EXPECT_TRUE(sim.names.job_name.trimmed().empty());
}

// One value to type into the dialog, with columns and rows counted from 1. The number flag chooses
// the comparison after reopening: numbers by value, since the dialog may write them with other
// digits, and the rest by exact text.
struct Entered {
  int field, column, row;  // column 0: a plain field
  const char* text;
  bool number;
};

// Reads the same in every locale, since from_chars ignores it. Reading stops at the first
// character that does not belong to the number, and text that does not start with one gives 0.
float number(const std::string& text) {
  float x = 0.0f;
  std::from_chars(text.data(), text.data() + text.size(), x);
  return x;
}

// The text a field or grid cell shows.
std::string shown(const Entered& e) {
  // The string gets its full length beforehand because the kit writes into it in place. The blanks
  // left over are trimmed at the end.
  std::string t(255, ' ');
  K::WDialogSelect(DD::Main_Dialog);
  if (e.column != 0) K::WGridGetCellString(e.field, e.column, e.row, vx::rt::TextRef(t));
  else K::WDialogGetString(e.field, vx::rt::TextRef(t));
  return vx::rt::trim(t);
}

TEST_F(DiffsimWindow, SavedJobReopensWithEveryValueAsEnteredAndSavesTheSameFile) {
  // Values with more decimals than the file's and the dialog's formats show, and sizes past 10000.
  const std::vector<Entered> job{
      {1002, 0, 0, "Save, reopen, save", false}, {1013, 0, 0, "P 1 21/c 1", false},
      {1004, 1, 1, "5.43125", true}, {1004, 2, 1, "6.1", true}, {1004, 3, 1, "7.25", true},
      {1004, 4, 1, "90", true}, {1004, 5, 1, "95.4321", true}, {1004, 6, 1, "90", true},
      {1031, 0, 0, "0.0125", true}, {1028, 1, 1, "2", true}, {1028, 2, 1, "3", true}, {1028, 3, 1, "4", true},
      {1034, 1, 1, "Fe", false}, {1034, 2, 1, "Fe", false}, {1034, 3, 1, "0.12345", true},
      {1034, 4, 1, "0.25", true}, {1034, 5, 1, "0.98764", true}, {1034, 6, 1, "0.4567", true},
      {1034, 7, 1, "0.33333", true},
      {1034, 1, 2, "O1", false}, {1034, 2, 2, "O", false}, {1034, 3, 2, "0.5", true}, {1034, 4, 2, "0", true},
      {1034, 5, 2, "0.0625", true}, {1034, 6, 2, "1.25", true}, {1034, 7, 2, "1", true},
      {1017, 0, 0, "1.540598", true},
      {1018, 1, 1, "0.0123456", true}, {1018, 2, 1, "-0.00345", true}, {1018, 3, 1, "0.1", true},
      {1018, 4, 1, "0.00012", true},
      {1019, 1, 1, "2.5", true}, {1019, 2, 1, "0.004", true}, {1019, 3, 1, "150", true},
      {1023, 0, 0, "12.3456", true}, {1038, 0, 0, "12345.678", true}, {1039, 0, 0, "98765.4", true},
      {1045, 0, 0, "my_pattern.dat", false},
  };
  ASSERT_TRUE(command(DW::Cmd_New));
  T::click_button(DD::Main_Dialog, DD::Field_Supercell_On);
  // The serve() inside also handles the click on the supercell box, so those fields and two atom
  // rows are ready before values are put in them.
  set_atom_count(2);
  K::WDialogSelect(DD::Main_Dialog);
  for (const Entered& e : job) {
    if (e.column != 0) K::WGridPutCellString(e.field, e.column, e.row, e.text);
    else K::WDialogPutString(e.field, e.text);
  }
  K::WDialogPutRadioButton(DD::Field_Xrays);
  K::WDialogPutCheckBox(DD::Field_Save_Atoms, 1);
  K::WDialogPutCheckBox(DD::Field_Save_Reflections, 1);
  // A new job has no name, so this first Save asks for a file.
  T::answer({T::Answer_Kind::File, 1, {(dir_ / "job.qvl").string()}});
  ASSERT_TRUE(command(DW::Cmd_Save));
  ASSERT_TRUE(T::last_box().text.empty()) << T::last_box().text;
  const std::vector<std::string> saved = lines_of("job.qvl");

  T::answer({T::Answer_Kind::File, 1, {(dir_ / "job.qvl").string()}});
  ASSERT_TRUE(command(DW::Cmd_Open));
  ASSERT_TRUE(T::last_box().text.empty()) << T::last_box().text;
  for (const Entered& e : job) {
    SCOPED_TRACE(std::to_string(e.field) + " " + std::to_string(e.column) + "," + std::to_string(e.row));
    // Both texts are read as float and must be exactly equal, without a tolerance. A value such as
    // 5.43125 that came back rounded to 5.431 would fail.
    if (e.number) EXPECT_EQ(number(shown(e)), number(e.text)) << shown(e);
    else EXPECT_EQ(shown(e), e.text);
  }
  int on = 0;
  K::WDialogGetRadioButton(DD::Field_Xrays, on);
  EXPECT_EQ(on, 1) << "X-rays";
  for (int box : {DD::Field_Supercell_On, DD::Field_Save_Atoms, DD::Field_Save_Reflections}) {
    K::WDialogGetCheckBox(box, on);
    EXPECT_EQ(on, 1) << box;
  }
  EXPECT_EQ(sim.job.step, 0.004f);
  EXPECT_EQ(sim.names.output_data_file.trimmed(), "my_pattern.dat");

  // No answer is prepared this time: the opened job has its name, so Save writes to the same file
  // without asking. Equal lines show that reading and writing lose nothing between them.
  ASSERT_TRUE(command(DW::Cmd_Save));
  EXPECT_EQ(lines_of("job.qvl"), saved) << "the job saved again is the same file";
}

struct Bad_Field {
  int field, column, row;  // column 0: a plain field
  const char* value;
  const char* message;
};

// Some values cannot be read as numbers, others can but break a rule. An end angle of 5, for
// example, lies below the job's start of 10.0, and a step of 0 would never advance.
TEST_F(DiffsimWindow, EachGroupOfTheDialogRefusesItsBadValue) {
  const std::vector<Bad_Field> cases{
      {1004, 2, 1, "x", "Problems reading cell parameters!"},
      {1004, 1, 1, "-3", "Problems reading cell parameters!"},
      {1031, 0, 0, "abc", "Problem reading Random distortion parameter!"},
      {1028, 2, 1, "q", "Problem reading the SuperCell dimensions!"},
      {1028, 3, 1, "100", "Problem reading the SuperCell dimensions!"},
      {1033, 0, 0, "0", "No atoms was defined!"},
      {1034, 4, 2, "", "Problem reading atoms parameters!"},
      {1034, 7, 3, "o", "Problem reading atoms parameters!"},
      {1017, 0, 0, "l", "Problem reading wavelength value!"},
      {1017, 0, 0, "0", "Problem reading wavelength value!"},
      {1018, 3, 1, "w", "Problem reading UVW, X parameters!"},
      {1019, 2, 1, "0", "Problem reading Thmin, Step, Thmax parameters!"},
      {1019, 3, 1, "5", "Problem reading Thmin, Step, Thmax parameters!"},
      {1019, 1, 1, "s", "Problem reading Thmin, Step, Thmax parameters!"},
      {1023, 0, 0, "b", "Problem reading Background level!"},
      {1038, 0, 0, "-1", "Problem reading Lorentzian/Gaussian size parameter!"},
      {1039, 0, 0, "g", "Problem reading Lorentzian/Gaussian size parameter!"},
  };
  T::record_commands(true, false);
  for (const Bad_Field& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.value);
    // Opening the job afresh for each case clears the bad value of the one before, so that each
    // message belongs to a single field.
    open("d.qvl", Three_Atoms);
    fs::remove("d_dfsm.dat");
    K::WDialogSelect(DD::Main_Dialog);
    // The supercell is switched on with good values (0.1 and 1, 1, 1) in each case. Its own bad
    // values are then really read, and in the other cases it gives no message that would hide the
    // expected one.
    K::WDialogPutCheckBox(DD::Field_Supercell_On, 1);
    K::WDialogPutReal(DD::Field_Box_Side, 0.1f);
    for (int col = 1; col <= 3; ++col) K::WGridPutCellInteger(DD::Field_Supercell, col, 1, 1);
    // The bad value goes in last, over the good ones. Field 1033 takes an integer, so its 0 is put
    // as a number and the text in the table serves only for the trace.
    if (c.column != 0) K::WGridPutCellString(c.field, c.column, c.row, c.value);
    else if (c.field == 1033) K::WDialogPutInteger(c.field, 0);
    else K::WDialogPutString(c.field, c.value);
    ASSERT_TRUE(command(DW::Cmd_Calculate));
    EXPECT_EQ(T::last_box().text, c.message);
    EXPECT_FALSE(fs::exists("d_dfsm.dat")) << "no calculation";
    EXPECT_EQ(sim.program_state, 0) << "the loop set the state back";
  }
  // The plotting program would follow a calculation, so an empty record confirms that no case got
  // that far.
  EXPECT_TRUE(T::commands().empty());
  open("d.qvl", Three_Atoms);
  K::WDialogSelect(DD::Main_Dialog);
  K::WDialogPutString(DD::Field_Group, "Q 9 z");
  ASSERT_TRUE(command(DW::Cmd_Calculate));
  EXPECT_EQ(T::last_box().text, "Problem reading the space group symbol!");
  EXPECT_FALSE(fs::exists("d_dfsm.dat")) << "and not calculated";
  // The same job with good values calculates.
  open("d.qvl", Three_Atoms);
  ASSERT_TRUE(command(DW::Cmd_Calculate));
  EXPECT_TRUE(fs::exists("d_dfsm.dat"));
}

}  // namespace

namespace {

// Without a display the program says so in one line and ends with status 1, opening nothing.
TEST(Diffsim_Program, WithoutADisplaySaysSoAndEnds) {
  // The program runs as a process of its own, without the three variables that could give it a
  // display. Its error output is joined to its normal output, because popen passes on only the
  // latter.
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") + VX_PROGRAM_PATH +
                              "' 2>&1";
  std::FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // pclose returns a wait status and not the exit code itself, so it is taken apart with WIFEXITED
  // and WEXITSTATUS below.
  const int status = ::pclose(p);
  // rfind with position 0 can match only at the very start, so this tests the beginning of the
  // output and leaves the reason after the colon open.
  EXPECT_EQ(out.rfind(" => The simulator needs a display: ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
