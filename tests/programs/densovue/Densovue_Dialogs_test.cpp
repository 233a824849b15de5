// The "Input Data" dialog driven as a user drives it, offscreen: New from empty pages to a written file, the Edit
// commands with their menu states and cancels, the space-group lists on the setting table, the atom grid, the peak and
// grid pages, a flag left set, and every message of the failure table.
#include <gtest/gtest.h>

#include <cstdio>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "rt/io.hpp"
#include "rt/system.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "Densovue_Dialogs.hpp"
#include "Densovue_Input_File.hpp"
#include "programs/common/text_fit_support.hpp"
#include "programs/densovue/densovue_test_support.hpp"

namespace {

using namespace densovue_test;
namespace D = Densovue_Dialogs;
using Step = std::function<void()>;

QWidget* widget(int field) { return K::test::field_widget(D::Input_Dialog, field); }
std::string text(int field) {
  auto* e = qobject_cast<QLineEdit*>(widget(field));
  return e ? e->text().toStdString() : "<no edit>";
}
bool enabled(int field) { return widget(field) && widget(field)->isEnabled(); }
bool checked(int field) {
  auto* b = qobject_cast<QAbstractButton*>(widget(field));
  return b && b->isChecked();
}
int spin(int field) {
  auto* s = qobject_cast<QSpinBox*>(widget(field));
  return s ? s->value() : -1;
}
int item(int field) {
  auto* c = qobject_cast<QComboBox*>(widget(field));
  return c ? c->currentIndex() + 1 : -1;
}
int current_tab() {
  K::WDialogSelect(D::Input_Dialog);
  int page = 0;
  K::WDialogGetTab(D::Tab_Field, page);
  return page;
}
QTableWidget* grid() { return qobject_cast<QTableWidget*>(widget(D::Atom_Grid)); }

// What the user types replaces the field's content; for a spin field its value changes as each key arrives.
void type_over(int field, const std::string& value) {
  QWidget* w = widget(field);
  ASSERT_NE(w, nullptr) << field;
  QLineEdit* e = qobject_cast<QLineEdit*>(w);
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) e = s->findChild<QLineEdit*>();
  ASSERT_NE(e, nullptr) << field;
  e->selectAll();
  QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QCoreApplication::sendEvent(e, &erase);
  if (!value.empty()) {
    EXPECT_TRUE(K::test::type_into(D::Input_Dialog, field, value)) << field;
  }
}
// A list item chosen as the user chooses it.
void choose(int field, int k) {
  auto* c = qobject_cast<QComboBox*>(widget(field));
  ASSERT_NE(c, nullptr);
  c->setCurrentIndex(k - 1);
  c->activated(k - 1);  // the signal the user's choice sends
}
void click(int field) { EXPECT_TRUE(K::test::click_button(D::Input_Dialog, field)) << field; }
void grid_cell(int column, int row, const std::string& value) {
  ASSERT_NE(grid(), nullptr);
  QTableWidgetItem* it = grid()->item(row - 1, column - 1);
  if (!it) {
    it = new QTableWidgetItem();
    grid()->setItem(row - 1, column - 1, it);
  }
  it->setText(QString::fromStdString(value));
}

// Runs open (which shows the dialog) with the steps as the user's actions, one whenever the dialog waits; a dialog
// still up after the last step is closed with its close box, and counted.
int run_dialog(std::vector<Step> steps, const std::function<void(Densovue_Window::Session&)>& open) {
  std::size_t next = 0;
  int left_up = 0;
  session().hooks.dialog_idle = [&] {
    if (next < steps.size()) {
      steps[next++]();
      K::test::settle();
      return;
    }
    ++left_up;
    K::Win_Message m;
    m.win = D::Input_Dialog;
    m.dialog = true;
    K::test::inject(K::CloseRequest, m);
  };
  open(session());
  session().hooks.dialog_idle = nullptr;
  return left_up;
}

std::vector<std::string> box_texts() {
  std::vector<std::string> out;
  for (const auto& b : K::test::boxes()) {
    EXPECT_EQ(b.title, "Error Message");
    out.push_back(b.text);
  }
  return out;
}

// A job whose every page reads: the values the Edit tests start from.
void complete_job() {
  DS::Viewer_State& s = session().state;
  s.code = "job";
  s.work_dir = "";
  s.reflection_file = "job.fou";
  DS::Fourier_Instructions& in = session().instructions;
  in.title = "Silicon at room temperature";
  in.cell.Lengths = {5.4307f, 5.4307f, 5.4307f};
  in.cell.Angles = {90.0f, 90.0f, 90.0f};
  in.spg_symbol = "F D -3 M";
  in.map_kind = 3;
  in.col_h = 1, in.col_k = 2, in.col_l = 3, in.col_fo = 4, in.col_fc = 5, in.col_ph = 6;
  ORVL_Atoms::Allocate_Atom_List(2, in.atoms);
  for (int i = 1; i <= 2; ++i) ORVL_Atoms::Init_Atom(in.atoms.Atoms(i));
  in.atoms.Atoms(1).Label = "Si1";
  in.atoms.Atoms(1).Position = {0.125f, 0.125f, 0.125f};
  in.atoms.Atoms(1).Occupancy = 1.0f;
  in.atoms.Atoms(2).Label = "O2";
  in.atoms.Atoms(2).Position = {0.5f, 0.25f, 0.0f};
  in.atoms.Atoms(2).Occupancy = 0.5f;
  in.atoms.Atoms(2).B_Iso = 1.25f;
}

class Input_Data_Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    K::test::reset();
    M::init_viewer_state(session());
    M::open_main_window(session());
    ORVL_Symmetry_Tables::Release_Setting_Table();
  }
  void TearDown() override {
    session().hooks.dialog_idle = nullptr;
    K::test::reset();
  }
  Scratch scratch_{"dialogs"};
};

TEST_F(Input_Data_Dialog, ResourcesHoldThePagesInOrderTheGridColumnsAndTheFieldRanges) {
  K::WDialogLoad(D::Input_Dialog);
  auto* tabs = qobject_cast<QTabWidget*>(widget(D::Tab_Field));
  ASSERT_NE(tabs, nullptr);
  const std::vector<std::string> captions = {"Data Files", "Cell Parameters", "Space Group", "Fourier Calculations",
                                             "Atoms List", "Reflections", "Search Peaks", "Output Information"};
  ASSERT_EQ(tabs->count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tabs->tabText(i).toStdString(), captions[static_cast<std::size_t>(i)]);
  EXPECT_EQ(K::test::dialog_widget(D::Input_Dialog)->windowTitle().toStdString(), "Input Data");
  const std::vector<std::pair<int, int>> spin_ranges = {
      {D::Number_Spin, 230}, {D::Grid_Spins[0], 1000}, {D::Grid_Spins[2], 1000}, {D::Atom_Count_Spin, 800},
      {D::Column_Spins[0], 10}, {D::Column_Spins[8], 10}};
  for (const auto& [field, top] : spin_ranges) {
    auto* s = qobject_cast<QSpinBox*>(widget(field));
    ASSERT_NE(s, nullptr) << field;
    EXPECT_EQ(s->minimum(), 0) << field;
    EXPECT_EQ(s->maximum(), top) << field;
  }
  K::WDialogUnload(D::Input_Dialog);

  // Dialog 119 defines the atom grid's columns, which page 118 shows.
  for (int dialog : {D::Atom_Grid_Dialog, D::Input_Dialog}) {
    K::WDialogLoad(dialog);
    auto* g = qobject_cast<QTableWidget*>(K::test::field_widget(dialog, D::Atom_Grid));
    ASSERT_NE(g, nullptr) << dialog;
    const std::vector<std::string> titles = {"Label", "x/a", "y/b", "z/c", "Occ", "B"};
    ASSERT_EQ(g->columnCount(), 6);
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(g->horizontalHeaderItem(c)->text().toStdString(), titles[static_cast<std::size_t>(c)]);
    K::WGridPutCellReal(D::Atom_Grid, 6, 1, 1.23456f);
    EXPECT_EQ(g->item(0, 5)->text().toStdString(), "1.2346");  // (f8.4)
    K::WDialogUnload(dialog);
  }

  // The two file buttons say which file each looks for, whole.
  K::WDialogLoad(D::Input_Dialog);
  const auto caption = [](int field) {
    auto* b = qobject_cast<QAbstractButton*>(K::test::field_widget(D::Input_Dialog, field));
    return b ? b->text().toStdString() : std::string();
  };
  EXPECT_EQ(caption(D::Atoms_Browse_Button), "Atoms File...");
  EXPECT_EQ(caption(D::Reflections_Browse_Button), "Reflections File...");
  K::test::dialog_widget(D::Input_Dialog)->show();
  EXPECT_EQ(text_fit::cut_texts(K::test::dialog_widget(D::Input_Dialog)), "");
  K::WDialogUnload(D::Input_Dialog);
}

TEST_F(Input_Data_Dialog, NewStartsEmptyStopsAtEachUndefinedPageAndWritesTheAcceptedJob) {
  const std::string refl = scratch_.job("si.fou");
  write_text(refl, "1 1 1 10.0 9.5 0.1 0.0\n");
  // Each OK is handled once the step that pressed it returns; the step after it sees the boxes it gave.
  std::vector<std::size_t> boxes_seen;
  auto ok = [&] { click(D::Ok_Button); };
  auto note = [&] { boxes_seen.push_back(K::test::boxes().size()); };
  bool empty_pages = false, disabled_before = false, enabled_after = false;
  const int left = run_dialog(
      {[&] {
         empty_pages = text(D::Title_Field).empty() && text(D::Code_Field).empty() &&
                       text(D::Cell_Fields[0]).empty() && checked(D::Number_Radio) && item(D::HM_List) == 0 &&
                       !enabled(D::HM_List) && item(D::Kind_List) == 1 && checked(D::Automatic_Radio) &&
                       !enabled(D::Grid_Spins[0]) && checked(D::No_Atoms_Radio) && !enabled(D::Atom_Grid) &&
                       !checked(D::Search_Box) && !enabled(D::Peaks_Spin) && !enabled(D::Dist_Min_Field) &&
                       current_tab() == D::Page_Files;
         disabled_before = !enabled(D::Column_Spins[0]) && !enabled(D::Limit_Fields[2]);
       },
       ok,
       [&] { note(); type_over(D::Code_Field, "si"); type_over(D::Title_Field, "Silicon"); },
       ok,
       [&] {
         note();
         const char* cell[6] = {"5.4307", "5.4307", "5.4307", "90", "90", "90"};
         for (int i = 0; i < 6; ++i) type_over(D::Cell_Fields[i], cell[i]);
       },
       ok,
       [&] { note(); type_over(D::Number_Spin, "227"); },
       ok,
       [&] { note(); click(D::Reflections_Browse_Button); },  // acts on page 115 only: no file dialog
       [&] { EXPECT_EQ(K::test::last_file_dialog().title, ""); },
       [&] { K::WDialogSelect(D::Input_Dialog); K::WDialogSetTab(D::Tab_Field, D::Page_Reflections); },
       [&] {
         answer_file(refl);
         click(D::Reflections_Browse_Button);
       },
       [&] { enabled_after = enabled(D::Column_Spins[0]) && enabled(D::Limit_Fields[2]) && text(D::Reflection_File_Field) == refl; },
       ok},
      [](Densovue_Window::Session& s) { D::instruction_dialog(s); });
  EXPECT_EQ(left, 0);
  EXPECT_TRUE(empty_pages);
  EXPECT_TRUE(disabled_before);
  EXPECT_TRUE(enabled_after);
  // One message for each OK that stopped, and none for the last.
  const std::vector<std::string> want = {D::Files_Undefined, D::Cell_Undefined, D::Group_Undefined,
                                         D::No_Reflection_File};
  EXPECT_EQ(box_texts(), want);
  EXPECT_EQ(boxes_seen, (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_FALSE(session().state.cancelled);
  EXPECT_FALSE(session().state.error_flag);
  EXPECT_FALSE(session().state.modified);  // New leaves it as it was
  EXPECT_EQ(session().state.code, "si");
  EXPECT_EQ(session().instructions.title, "Silicon");
  const int first227 = ORVL_Symmetry_Tables::Reference_Row_Of_Number(227, false);
  EXPECT_EQ(session().instructions.spg_symbol,
            vx::rt::trim(ORVL_Symmetry_Tables::Reference_Setting_Table()(first227).HM_Symbol.str()));
  EXPECT_EQ(session().instructions.cell.Lengths(3), 5.4307f);
  EXPECT_EQ(session().state.reflection_file, refl);
  // The load values of the columns: h k l Fo Fc sigma phase in 1 to 7.
  EXPECT_EQ(session().instructions.col_ph, 7);
  EXPECT_EQ(session().instructions.col_a, 0);
  EXPECT_EQ(session().instructions.map_kind, 1);
  EXPECT_EQ(session().instructions.scale, 1.0f);
}

// New as the menu runs it: the dialog, then the file written under the name the user gives; fourier then runs that
// file on the fixture's reflections without a message and lists what the dialog held.
TEST_F(Input_Data_Dialog, NewWritesTheJobTheDialogGatheredAndFourierRunsIt) {
  const std::string refl = scratch_.job("cubic.fou");
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/densovue/cubic.fou", refl);
  const int pm3m = ORVL_Symmetry_Tables::Reference_Row_Of_HM("P M -3 M");
  ASSERT_GT(pm3m, 0);
  const int left = run_dialog(
      {[&] {
         type_over(D::Code_Field, "rock");
         type_over(D::Title_Field, "Rock salt");
         const char* cell[6] = {"4.0", "4.0", "4.0", "90", "90", "90"};
         for (int i = 0; i < 6; ++i) type_over(D::Cell_Fields[i], cell[i]);
         click(D::HM_Radio);
       },
       [&] { choose(D::HM_List, pm3m); },
       [&] {
         K::WDialogSelect(D::Input_Dialog);
         K::WDialogSetTab(D::Tab_Field, D::Page_Reflections);
         answer_file(refl);
         click(D::Reflections_Browse_Button);
       },
       [&] {
         // The fixture's lines: h k l Fo Fc and the phase in column 6.
         type_over(D::Column_Spins[5], "0");
         type_over(D::Column_Spins[6], "6");
         K::WDialogSetTab(D::Tab_Field, D::Page_Fourier);
         click(D::User_Grid_Radio);
       },
       [&] {
         for (int f : D::Grid_Spins) type_over(f, "16");
         answer_file(scratch_.job("rock.inp"));
         click(D::Ok_Button);
       }},
      [](Densovue_Window::Session& s) { Densovue_Files::new_fourier_input(s); });
  EXPECT_EQ(left, 0);
  const std::string written = text_of(scratch_.job("rock.inp"));
  EXPECT_NE(written.find(" Title  Rock salt"), std::string::npos);
  EXPECT_NE(written.find(" Cell   4.0000  4.0000  4.0000   90.00   90.00   90.00"), std::string::npos);
  EXPECT_NE(written.find(" Spgr P M -3 M"), std::string::npos);
  EXPECT_NE(written.find(" Grid   16  16  16"), std::string::npos);
  EXPECT_NE(written.find(" File fou " + refl), std::string::npos);
  EXPECT_NE(written.find(" Form h k l fo fc ph"), std::string::npos);
  EXPECT_EQ(K::WMenuGetState(M::Cmd_Fourier_Program, K::ItemEnabled), 1);
  const std::string part2 = status_text(2);
  EXPECT_EQ(part2.substr(part2.size() - 8), "rock.inp");

  std::FILE* log_file = std::fopen(scratch_.job("rock.log").c_str(), "w");
  ASSERT_NE(log_file, nullptr);
  vx::rt::Start_Options o;
  o.stdout_fd = ::fileno(log_file);
  o.timeout_seconds = 120.0;
  const int status = vx::rt::start_program(VX_FOURIER_PATH, {"rock"}, o);
  std::fclose(log_file);
  EXPECT_EQ(status, 0);
  const std::string log = text_of(scratch_.job("rock.log"));
  const std::string listing = text_of(scratch_.job("rock.fout"));
  EXPECT_EQ(log.find(" => Message Error: "), std::string::npos) << log;
  EXPECT_NE(listing.find("Fourier Program finished OK"), std::string::npos) << log;
  for (const std::string& want : {std::string(" a = ") + vx::rt::sformat("(f12.4)", 4.0f),
                                  std::string("Grid Dimensions:    Nx =   16")})
    EXPECT_NE(listing.find(want), std::string::npos) << want << "\n" << listing.substr(0, 4000);
}

TEST_F(Input_Data_Dialog, EditCommandsSetTheMenusOnlyAfterAnAcceptedChange) {
  struct Case {
    void (*command)(Densovue_Window::Session&);
    int page;
    bool accept;
    int plot_after;  // Plot starts enabled
  };
  const std::vector<Case> cases = {
      {D::edit_title, D::Page_Files, true, 1},          {D::edit_data_files, D::Page_Files, true, 0},
      {D::edit_cell_parameters, D::Page_Cell, true, 0}, {D::edit_space_group, D::Page_Space_Group, true, 0},
      {D::edit_fourier_procedure, D::Page_Fourier, true, 0}, {D::edit_atoms, D::Page_Atoms, true, 0},
      {D::edit_reflections, D::Page_Reflections, true, 0},   {D::edit_scan_peaks, D::Page_Peaks, true, 0},
      {D::edit_list_options, D::Page_Listing, true, 0},      {D::edit_title, D::Page_Files, false, 1},
      {D::edit_atoms, D::Page_Atoms, false, 1},
  };
  // Edits not yet saved before the dialog stay so after its Cancel.
  for (const bool modified_before : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + (c.accept ? " OK" : " Cancel") + (modified_before ? " after edits" : ""));
    complete_job();
    session().state.modified = modified_before;
    session().state.cancelled = true;
    for (int command : {M::Cmd_Plot, M::Cmd_Fourier_Program, M::Cmd_Save, M::Cmd_Print_File})
      K::WMenuSetState(command, K::ItemEnabled, command == M::Cmd_Plot ? 1 : 0);
    int tab = 0;
    std::string title;
    const int left = run_dialog({[&] {
                                   tab = current_tab();
                                   title = text(D::Title_Field);
                                   type_over(D::Title_Field, "Changed");
                                   click(c.accept ? D::Ok_Button : D::Cancel_Button);
                                 }},
                                c.command);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(tab, c.page);
    EXPECT_EQ(title, "Silicon at room temperature");
    EXPECT_EQ(session().state.cancelled, !c.accept);
    EXPECT_EQ(session().state.modified, c.accept || modified_before);
    EXPECT_EQ(session().instructions.title, c.accept ? "Changed" : "Silicon at room temperature");
    EXPECT_EQ(K::WMenuGetState(M::Cmd_Plot, K::ItemEnabled), c.plot_after);
    for (int command : {M::Cmd_Fourier_Program, M::Cmd_Save, M::Cmd_Print_File})
      EXPECT_EQ(K::WMenuGetState(command, K::ItemEnabled), c.accept ? 1 : 0) << command;
    EXPECT_TRUE(box_texts().empty());
  }
}

TEST_F(Input_Data_Dialog, ACancelAfterAFailedOkGivesBackEveryValue) {
  complete_job();
  session().state.work_dir = "/somewhere";
  const int left = run_dialog({[&] {
                                 type_over(D::Code_Field, "other");
                                 type_over(D::Work_Dir_Field, "/elsewhere");
                                 type_over(D::Cell_Fields[0], "7.5");
                                 type_over(D::Cell_Fields[4], "x");
                                 click(D::Ok_Button);  // page 102 stored, page 103 stops
                               },
                               [&] { click(D::Cancel_Button); }},
                              D::edit_cell_parameters);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{D::Cell_Undefined});
  EXPECT_TRUE(session().state.cancelled);
  EXPECT_FALSE(session().state.modified);
  EXPECT_FALSE(session().state.error_flag);
  EXPECT_EQ(session().state.code, "job");
  EXPECT_EQ(session().state.work_dir, "/somewhere");
  EXPECT_EQ(session().instructions.cell.Lengths(1), 5.4307f);
}

TEST_F(Input_Data_Dialog, SpaceGroupListsFollowTheSettingTable) {
  namespace ST = ORVL_Symmetry_Tables;
  const auto& table = ST::Reference_Setting_Table();
  ASSERT_EQ(table.size(), 612);
  const int p21c = ST::Reference_Row_Of_HM("P 21/C");
  const int first14 = ST::Reference_Row_Of_Number(14, false);
  ASSERT_GT(p21c, 0);
  ASSERT_LT(first14, p21c);

  // Opened with a lower-case symbol: the stored value is upper-cased and the lists show its entry.
  complete_job();
  session().instructions.spg_symbol = "p 21/c";
  int number = -1, hm = -1, hall = -1, count = -1;
  std::string hall_text;
  bool number_disabled = false, hall_disabled = false;
  run_dialog({[&] {
                number = spin(D::Number_Spin);
                hm = item(D::HM_List);
                hall = item(D::Hall_List);
                auto* c = qobject_cast<QComboBox*>(widget(D::Hall_List));
                count = c ? c->count() : -1;
                hall_text = c ? c->currentText().toStdString() : "";
                number_disabled = !enabled(D::Number_Spin);
                hall_disabled = !enabled(D::Hall_List);
                click(D::Cancel_Button);
              }},
             D::edit_space_group);
  EXPECT_EQ(session().instructions.spg_symbol, "P 21/C");
  EXPECT_EQ(number, 14);
  EXPECT_EQ(hm, p21c);
  EXPECT_EQ(hall, p21c);
  EXPECT_EQ(count, 612);
  EXPECT_EQ(hall_text, vx::rt::trim(table(p21c).Hall_Symbol.str()));
  EXPECT_TRUE(number_disabled);
  EXPECT_TRUE(hall_disabled);
  EXPECT_TRUE(box_texts().empty());

  // The number 14 chosen: the first entry of 14 in both lists, and OK stores its symbol; a Hall item moves the
  // number and the other list with it.
  int after_number_hm = -1, after_number_hall = -1, after_hall_number = -1, after_hall_hm = -1;
  const int r3c = ST::Reference_Row_Of_HM("R -3 C");
  ASSERT_GT(r3c, 0);
  run_dialog({[&] {
                click(D::Hall_Radio);
              },
              [&] { choose(D::Hall_List, r3c); },
              [&] {
                after_hall_number = spin(D::Number_Spin);
                after_hall_hm = item(D::HM_List);
                click(D::Number_Radio);
              },
              [&] { type_over(D::Number_Spin, "14"); },
              [&] {
                after_number_hm = item(D::HM_List);
                after_number_hall = item(D::Hall_List);
                click(D::Ok_Button);
              }},
             D::edit_space_group);
  EXPECT_EQ(after_hall_number, 167);
  EXPECT_EQ(after_hall_hm, r3c);
  EXPECT_EQ(after_number_hm, first14);
  EXPECT_EQ(after_number_hall, first14);
  EXPECT_EQ(session().instructions.spg_symbol, vx::rt::trim(table(first14).HM_Symbol.str()));
  EXPECT_FALSE(ST::Setting_Table.allocated());  // read releases it

  // A symbol the table does not list, or none: said before the dialog shows, without error_flag.
  for (const char* symbol : {"Q 99", ""}) {
    SCOPED_TRACE(symbol);
    K::test::reset();
    M::open_main_window(session());
    complete_job();
    session().instructions.spg_symbol = symbol;
    int shown_number = -1, shown_item = -1;
    bool flag = true;
    run_dialog({[&] {
                  shown_number = spin(D::Number_Spin);
                  shown_item = item(D::HM_List);
                  flag = session().state.error_flag;
                  click(D::Cancel_Button);
                }},
               D::edit_title);
    EXPECT_EQ(box_texts(), std::vector<std::string>{D::Group_Undetermined});
    EXPECT_EQ(shown_number, 0);
    EXPECT_EQ(shown_item, 1);
    EXPECT_FALSE(flag);
  }
}

TEST_F(Input_Data_Dialog, AtomGridRowsCountAndAtomsReadBack) {
  complete_job();
  int rows_2 = -1;
  bool third_read_only = false, second_editable = false, grid_off_at_0 = false, grid_on_at_2 = false;
  std::string label_2;
  const int left = run_dialog(
      {[&] {
         EXPECT_TRUE(checked(D::Atoms_List_Radio));
         EXPECT_EQ(spin(D::Atom_Count_Spin), 2);
         EXPECT_FALSE(enabled(D::Atoms_File_Field));
         ASSERT_NE(grid(), nullptr);
         EXPECT_EQ(grid()->rowCount(), 3);
         EXPECT_EQ(grid()->item(0, 1)->text().toStdString(), "0.1250");
         EXPECT_EQ(grid()->item(1, 5)->text().toStdString(), "1.2500");
         type_over(D::Atom_Count_Spin, "0");
       },
       [&] {
         grid_off_at_0 = !enabled(D::Atom_Grid);
         type_over(D::Atom_Count_Spin, "2");
       },
       [&] {
         grid_on_at_2 = enabled(D::Atom_Grid);
         rows_2 = grid()->rowCount();
         QTableWidgetItem* third = grid()->item(2, 0);
         third_read_only = third && (third->flags() & Qt::ItemIsEditable) == 0;
         QTableWidgetItem* second = grid()->item(1, 0);
         second_editable = second && (second->flags() & Qt::ItemIsEditable) != 0;
         label_2 = grid()->verticalHeaderItem(1) ? grid()->verticalHeaderItem(1)->text().toStdString() : "";
         grid_cell(1, 2, "Fe1");
         grid_cell(2, 2, "0.3");
         click(D::Ok_Button);
       }},
      D::edit_atoms);
  EXPECT_EQ(left, 0);
  EXPECT_TRUE(grid_off_at_0);
  EXPECT_TRUE(grid_on_at_2);
  EXPECT_EQ(rows_2, 3);
  EXPECT_TRUE(third_read_only);
  EXPECT_TRUE(second_editable);
  EXPECT_EQ(label_2, "Atom 2");
  const ORVL_Atoms::Atom_List& atoms = session().instructions.atoms;
  ASSERT_EQ(atoms.Atom_Count, 2);
  EXPECT_GE(atoms.Atoms.size(), D::Max_Atoms);  // room for the whole grid
  EXPECT_EQ(atoms.Atoms(2).Label.trimmed(), "Fe1");
  EXPECT_EQ(atoms.Atoms(2).Position(1), 0.3f);
  EXPECT_EQ(atoms.Atoms(2).Occupancy, 0.5f);
  EXPECT_EQ(atoms.Atoms(2).B_Iso, 1.25f);
  EXPECT_EQ(atoms.Atoms(1).Label.trimmed(), "Si1");
  EXPECT_EQ(atoms.Atoms(3).Label.trimmed(), "");  // beyond the count: the defaults
  EXPECT_TRUE(box_texts().empty());

  // The written file holds the grid's atoms and reads back with their capitals.
  const std::vector<std::string> lines = Densovue_Input_File::fourier_input_lines(session());
  EXPECT_NE(std::find(lines.begin(), lines.end(), " Atom  Fe1   0.3000  0.2500  0.0000   0.500"), lines.end());

  // "Not using atoms": no atoms block any more; an atoms file is what the page shows for a job that names one.
  run_dialog({[&] { click(D::No_Atoms_Radio); }, [&] { click(D::Ok_Button); }}, D::edit_atoms);
  EXPECT_EQ(session().instructions.atoms.Atom_Count, 0);
  session().state.atoms_file = "job.atm";
  bool file_shown = false;
  run_dialog({[&] {
                file_shown = checked(D::Atoms_File_Radio) && text(D::Atoms_File_Field) == "job.atm" &&
                             enabled(D::Atoms_File_Field) && !enabled(D::Atom_Grid);
                click(D::Ok_Button);
              }},
             D::edit_atoms);
  EXPECT_TRUE(file_shown);
  EXPECT_EQ(session().state.atoms_file, "job.atm");
}

TEST_F(Input_Data_Dialog, PeaksGridKindAndListPagesShowAndStoreTheirValues) {
  complete_job();
  session().instructions.grid = {64, 0, 64};
  session().instructions.map_kind = 7;
  session().instructions.list_state = 1;
  bool automatic = false, spins_off = false, kind_6 = false, list_first_only = false, distances_off = false;
  std::string ticked, unticked;
  run_dialog({[&] {
                automatic = checked(D::Automatic_Radio);
                spins_off = !enabled(D::Grid_Spins[0]) && !enabled(D::Grid_Spins[2]);
                kind_6 = item(D::Kind_List) == 6;
                list_first_only = checked(D::List_Atoms_Box) && !checked(D::Geometry_Box);
                distances_off = !enabled(D::Dist_Min_Field);  // their load state: the page leaves them
                click(D::Search_Box);
              },
              [&] {
                ticked = text(D::Peaks_File_Field);
                EXPECT_TRUE(enabled(D::Peaks_Spin));
                click(D::Search_Box);
              },
              [&] {
                unticked = text(D::Peaks_File_Field);
                click(D::Search_Box);
              },
              [&] {
                type_over(D::Peaks_Spin, "12");
                click(D::Ok_Button);
              }},
             D::edit_scan_peaks);
  EXPECT_TRUE(automatic);
  EXPECT_TRUE(spins_off);
  EXPECT_TRUE(kind_6);
  EXPECT_TRUE(list_first_only);
  EXPECT_FALSE(distances_off);
  EXPECT_EQ(ticked, "codefil.pks");
  EXPECT_EQ(unticked, "");
  EXPECT_EQ(session().instructions.grid, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(session().instructions.map_kind, 7);  // the user's map stays one unless another kind is chosen
  EXPECT_EQ(session().instructions.n_peaks_wanted, 12);
  EXPECT_EQ(session().instructions.list_state, 1);

  std::string reopened;
  run_dialog({[&] {
                reopened = text(D::Peaks_File_Field);
                EXPECT_EQ(spin(D::Peaks_Spin), 12);
                click(D::User_Grid_Radio);
              },
              [&] {
                EXPECT_TRUE(enabled(D::Grid_Spins[1]));
                for (int f : D::Grid_Spins) type_over(f, "48");
                choose(D::Kind_List, 6);
                click(D::Geometry_Box);
              },
              [&] {
                EXPECT_TRUE(enabled(D::Dist_Min_Field));
                type_over(D::Dist_Min_Field, "1.1");
                type_over(D::Dist_Max_Field, "3.2");
                type_over(D::Angle_Dist_Field, "2.4");
                click(D::Ok_Button);
              }},
             D::edit_fourier_procedure);
  EXPECT_EQ(reopened, "job.pks");
  EXPECT_EQ(session().instructions.grid, (std::array<int, 3>{48, 48, 48}));
  EXPECT_EQ(session().instructions.map_kind, 6);
  EXPECT_EQ(session().instructions.list_state, 3);
  EXPECT_EQ(session().instructions.dist_min, 1.1f);
  EXPECT_EQ(session().instructions.angle_dist_max, 2.4f);
}

TEST_F(Input_Data_Dialog, ChangeAndBrowseFillTheirFieldsAndModesGoByTheirFirstLetter) {
  complete_job();
  session().state.work_dir = scratch_.job("");
  fs::create_directories(scratch_.job("data"));
  std::string folder_title, folder_shown, atoms_title, atoms_shown, field_before_ok;
  std::vector<std::string> atoms_filters;
  bool cleared_by_init = false, kept_by_other = false, written_back = false;
  run_dialog({[&] {
                K::test::Answer a;
                a.kind = K::test::Answer_Kind::Dir;
                a.code = 1;
                a.paths = {scratch_.job("data")};
                K::test::answer(a);
                click(D::Change_Button);
              },
              [&] {
                folder_title = K::test::last_file_dialog().title;
                folder_shown = text(D::Work_Dir_Field);
                field_before_ok = session().state.work_dir;  // the field only, until OK
                // The modes by their first letter, in either case; another letter does nothing.
                D::cell_page(session(), "Initialise");
                cleared_by_init = text(D::Cell_Fields[0]).empty();
                type_over(D::Cell_Fields[0], "7.25");
                D::cell_page(session(), "xyz");
                kept_by_other = text(D::Cell_Fields[0]) == "7.25";
                D::cell_page(session(), "WRITE");
                written_back = text(D::Cell_Fields[0]) == "5.4307";
                K::WDialogSetTab(D::Tab_Field, D::Page_Atoms);
                click(D::Atoms_File_Radio);
              },
              [&] {
                answer_file(scratch_.job("data/si.atm"));
                click(D::Atoms_Browse_Button);
              },
              [&] {
                atoms_title = K::test::last_file_dialog().title;
                atoms_filters = K::test::last_file_dialog().filters;
                atoms_shown = text(D::Atoms_File_Field);
                click(D::Ok_Button);
              }},
             D::edit_data_files);
  EXPECT_EQ(folder_title, "Working Directory");
  EXPECT_EQ(folder_shown, scratch_.job("data"));
  EXPECT_EQ(field_before_ok, scratch_.job(""));
  EXPECT_TRUE(cleared_by_init);
  EXPECT_TRUE(kept_by_other);
  EXPECT_TRUE(written_back);
  EXPECT_EQ(atoms_title, "Load Atoms File");
  ASSERT_FALSE(atoms_filters.empty());
  EXPECT_NE(atoms_filters.front().find("*.atm"), std::string::npos);
  EXPECT_EQ(atoms_shown, scratch_.job("data/si.atm"));
  EXPECT_EQ(session().state.work_dir, scratch_.job("data"));
  EXPECT_EQ(session().state.atoms_file, scratch_.job("data/si.atm"));
  EXPECT_EQ(session().instructions.cell.Lengths(1), 5.4307f);
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(Input_Data_Dialog, AFlagLeftSetMakesTheFirstOkReadTheFirstPageOnly) {
  complete_job();
  session().state.error_flag = true;
  float cell_after_first = 0.0f;
  std::string code_after_first;
  bool flag_after_first = true;
  const int left = run_dialog({[&] {
                                 type_over(D::Code_Field, "next");
                                 type_over(D::Cell_Fields[0], "6.0");
                                 click(D::Ok_Button);
                               },
                               [&] {
                                 cell_after_first = session().instructions.cell.Lengths(1);
                                 code_after_first = session().state.code;
                                 flag_after_first = session().state.error_flag;
                                 click(D::Ok_Button);
                               }},
                              D::edit_cell_parameters);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(code_after_first, "next");
  EXPECT_EQ(cell_after_first, 5.4307f);
  EXPECT_FALSE(flag_after_first);
  EXPECT_TRUE(box_texts().empty());
  EXPECT_EQ(session().instructions.cell.Lengths(1), 6.0f);
  EXPECT_TRUE(session().state.modified);
}

TEST_F(Input_Data_Dialog, ABlankReflectionFileStopsTheReadingBeforeThePeakAndListPages) {
  complete_job();
  float scale_between = 0.0f;
  int peaks_between = -1, list_between = -1;
  std::string file_between;
  run_dialog({[&] {
                type_over(D::Reflection_File_Field, "");
                K::WDialogSetTab(D::Tab_Field, D::Page_Fourier);
                type_over(D::Scale_Field, "2.5");
                K::WDialogSetTab(D::Tab_Field, D::Page_Peaks);
                click(D::Search_Box);
              },
              [&] {
                type_over(D::Peaks_Spin, "7");
                K::WDialogSetTab(D::Tab_Field, D::Page_Listing);
                click(D::List_Atoms_Box);
                click(D::Ok_Button);
              },
              [&] {
                // The pages before 115 are stored, 115 and those after it are not.
                scale_between = session().instructions.scale;
                peaks_between = session().instructions.n_peaks_wanted;
                list_between = session().instructions.list_state;
                file_between = session().state.reflection_file;
                EXPECT_EQ(spin(D::Peaks_Spin), 7);  // the user's entries stay
                click(D::Cancel_Button);
              }},
             D::edit_reflections);
  EXPECT_EQ(box_texts(), std::vector<std::string>{D::No_Reflection_File});
  EXPECT_EQ(scale_between, 2.5f);
  EXPECT_EQ(peaks_between, 0);
  EXPECT_EQ(list_between, 0);
  EXPECT_EQ(file_between, "");
  // Cancel gives every value back.
  EXPECT_EQ(session().instructions.scale, 1.0f);
  EXPECT_EQ(session().state.reflection_file, "job.fou");
}

TEST_F(Input_Data_Dialog, EveryMessageOfTheFailureTableForItsCase) {
  struct Case {
    const char* what;
    void (*command)(Densovue_Window::Session&);
    int page;
    std::vector<Step> spoil;  // the user's steps before OK
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"blank code", D::edit_data_files, D::Page_Files, {[] { type_over(D::Code_Field, ""); }}, {D::Files_Undefined}},
      {"cell not a number", D::edit_cell_parameters, D::Page_Cell, {[] { type_over(D::Cell_Fields[1], "abc"); }}, {D::Cell_Undefined}},
      {"angle out of range", D::edit_cell_parameters, D::Page_Cell, {[] { type_over(D::Cell_Fields[5], "151"); }}, {D::Cell_Undefined}},
      {"number of no group", D::edit_space_group, D::Page_Space_Group, {[] { click(D::Number_Radio); }, [] { type_over(D::Number_Spin, "0"); }},
       {D::Group_Undefined}},
      {"F000 not a number", D::edit_fourier_procedure, D::Page_Fourier, {[] { type_over(D::F000_Field, "x"); }}, {D::Fourier_Undefined}},
      {"blank atoms file", D::edit_atoms, D::Page_Atoms, {[] { click(D::Atoms_File_Radio); }}, {D::Atoms_Undefined}},
      {"empty grid cell", D::edit_atoms, D::Page_Atoms, {[] { grid_cell(4, 1, ""); }}, {D::Atoms_Undefined}},
      {"label reads as a number", D::edit_atoms, D::Page_Atoms, {[] { grid_cell(1, 2, "12"); }}, {D::Atoms_Undefined}},
      {"blank reflection file", D::edit_reflections, D::Page_Reflections, {[] { type_over(D::Reflection_File_Field, ""); }},
       {D::No_Reflection_File}},
      {"reflection file name too long to keep", D::edit_reflections, D::Page_Reflections,
       {[] { type_over(D::Reflection_File_Field, std::string(DS::Name_Width + 1, 'r')); }},
       {D::No_Reflection_File, D::Reflections_Undefined}},
      {"limit not a number", D::edit_reflections, D::Page_Reflections, {[] { type_over(D::Limit_Fields[0], "?"); }},
       {D::Reflections_Undefined}},
      {"distance not a number", D::edit_list_options, D::Page_Listing,
       {[] { click(D::Geometry_Box); }, [] { type_over(D::Dist_Max_Field, "far"); }}, {D::Listing_Undefined}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    K::test::reset();
    M::open_main_window(session());
    complete_job();
    const DS::Fourier_Instructions before = session().instructions;
    int tab_after = 0;
    std::vector<Step> steps = c.spoil;
    steps.emplace_back([] { click(D::Ok_Button); });
    // Still up, on the page the user was on.
    steps.emplace_back([&] {
      tab_after = current_tab();
      click(D::Cancel_Button);
    });
    const int left = run_dialog(steps, c.command);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(box_texts(), c.boxes);
    EXPECT_EQ(tab_after, c.page);
    EXPECT_TRUE(session().state.cancelled);
    EXPECT_FALSE(session().state.error_flag);
    EXPECT_EQ(session().instructions.title, before.title);
  }
}

}  // namespace
