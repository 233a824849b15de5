// The absences program's dialog: its start values, Browse of the reflection files, Run's checks and run, and Exit.
#include "Absenta_Dialog.hpp"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Absenta_Input.hpp"
#include "core/Absenta_Search.hpp"
#include "absenta_test_support.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/text.hpp"

namespace AD = Absenta_Dialog;
namespace AI = Absenta_Input;
namespace AS = Absenta_Search;
namespace GM = ORVL_GUI_Messages;
namespace K = vx::kit;
namespace T = vx::kit::test;
namespace fs = std::filesystem;
using absenta_test::Data;
using absenta_test::File_Lines;
using absenta_test::Info_Lines;
using absenta_test::Trimmed;
using absenta_test::Write_File;

namespace {

std::string Field(int field) {
  std::string t(512, ' ');
  K::WDialogSelect(AD::Main_Dialog);
  K::WDialogGetString(field, vx::rt::TextRef(t));
  return Trimmed(t);
}
void Put(int field, const std::string& text) {
  K::WDialogSelect(AD::Main_Dialog);
  K::WDialogPutString(field, text);
}
int Entry(int list) {
  int e = 0;
  K::WDialogSelect(AD::Main_Dialog);
  K::WDialogGetMenu(list, e);
  return e;
}
void Choose(int list, int entry) {
  K::WDialogSelect(AD::Main_Dialog);
  K::WDialogPutOption(list, entry);
}
float Real(int field) {
  float v = -1.0f;
  K::WDialogSelect(AD::Main_Dialog);
  K::WDialogGetReal(field, v);
  return v;
}
bool Enabled(int field) { return T::field_widget(AD::Main_Dialog, field)->isEnabled(); }
int Checked() {
  int c = -1;
  K::WDialogSelect(AD::Main_Dialog);
  K::WDialogGetCheckBox(1006, c);
  return c;
}
AD::Turn Press(int button) { return AD::handle_message(absenta_test::session(), K::PushButton, button, button); }

// Browse with the file dialog answered by the path given.
void Browse(const std::string& path) {
  T::answer({T::Answer_Kind::File, 1, {path}});
  EXPECT_EQ(Press(1003), AD::Turn::Go_On);
}

const char* Triclinic_Cif =
    "data_t\n_cell_length_a 5.1\n_cell_length_b 6.2\n_cell_length_c 7.3\n_cell_angle_alpha 81\n"
    "_cell_angle_beta 97\n_cell_angle_gamma 105\n_symmetry_space_group_name_H-M 'P -1'\n"
    "_symmetry_cell_setting triclinic\n_diffrn_radiation_wavelength 0.71073\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "Fe1 Fe 0.1 0.2 0.3\n";

}  // namespace

class AbsentaDialog : public absenta_test::Absenta_Case {
 protected:
  void SetUp() override {
    with_window = true;
    Absenta_Case::SetUp();
  }
};

TEST_F(AbsentaDialog, AStartWithoutJobShowsTheDefaults) {
  EXPECT_EQ(Checked(), 1);
  EXPECT_EQ(Entry(AD::System_List), 1);
  EXPECT_EQ(Entry(AD::Format_List), 1);
  EXPECT_FLOAT_EQ(Real(1012), 3.0f);
  EXPECT_FLOAT_EQ(Real(1027), 3.0f);
  EXPECT_EQ(Field(1020), "");
  for (const int single : {1026, 1027}) EXPECT_TRUE(Enabled(single)) << single;
  for (const int pattern : {1009, 1010, 1011, 1015}) EXPECT_FALSE(Enabled(pattern)) << pattern;
  // Powder data chosen in list 1024: the other fields' states.
  Choose(AD::Format_List, 4);
  EXPECT_EQ(AD::handle_message(absenta_test::session(), K::FieldChanged, AD::Format_List, AD::Format_List),
            AD::Turn::Go_On);
  EXPECT_TRUE(absenta_test::settings().Powder);
  for (const int single : {1026, 1027}) EXPECT_FALSE(Enabled(single)) << single;
  for (const int pattern : {1009, 1010, 1011, 1015}) EXPECT_TRUE(Enabled(pattern)) << pattern;
}

// The dialog as its resource: its size, its labels as fields of their own, every control within the group box that
// gathers it, none over another and no caption cut.
TEST_F(AbsentaDialog, TheDialogStandsAsItsResource) {
  EXPECT_EQ(T::dialog_widget(AD::Main_Dialog)->size(), QSize(768, 374));
  const struct {
    int group;
    std::vector<int> fields;
  } groups[] = {{1007, {1016, 1008, 1017, 1018, 1019, 1020, 1021, 1022, 1004, 1005, 1006}},
                {1001, {1025, 1002, 1003, 1023, 1024}},
                {1014, {1013, 1012, 1026, 1027, 1009, 1010, 1011, 1015}}};
  std::vector<int> controls = {1028, 1029, 9};
  for (const auto& g : groups) {
    const QRect frame = T::field_widget(AD::Main_Dialog, g.group)->geometry();
    for (const int f : g.fields) {
      EXPECT_TRUE(frame.contains(T::field_widget(AD::Main_Dialog, f)->geometry())) << f << " in " << g.group;
      controls.push_back(f);
    }
  }
  const QRect whole = T::dialog_widget(AD::Main_Dialog)->rect();
  for (size_t i = 0; i < controls.size(); ++i) {
    const QWidget* w = T::field_widget(AD::Main_Dialog, controls[i]);
    EXPECT_TRUE(whole.contains(w->geometry())) << controls[i];
    EXPECT_EQ(w->font().pointSize(), 8) << controls[i];
    for (size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(w->geometry().intersects(T::field_widget(AD::Main_Dialog, controls[j])->geometry()))
          << controls[i] << " over " << controls[j];
  }
  const struct {
    int field;
    const char* text;
  } labels[] = {{1016, "CodeFile:"},
                {1017, "Title:"},
                {1019, "Cell Parameters:"},
                {1021, "Lambda:"},
                {1004, "Crystallographic System:"},
                {1025, "File:"},
                {1023, "Format:"},
                {1013, "Intensity observed Def. (% Max. Intensity):"},
                {1026, "Intensities > n * Sigma (Intensities) :"},
                {1009, "Max. Scattering Variable:"},
                {1011, "Min. FWHM distance between 2 adjacent reflections:"}};
  for (const auto& l : labels) {
    const auto* label = qobject_cast<const QLabel*>(T::field_widget(AD::Main_Dialog, l.field));
    ASSERT_NE(label, nullptr) << l.field;
    EXPECT_EQ(label->text().toStdString(), l.text);
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << l.text;
  }
}

// A job file's values in the dialog: CENT N clears the check box, a form outside 0-2 with POWD shows powder data.
TEST_F(AbsentaDialog, TheJobFileFillsTheDialog) {
  Write_File("job.qvl", "SYST h\nCENT n\nHKL_ 7\nPOWD\nCELL 3.2 3.2 5.1 90 90 120\nLAMB 1.54\nFILE x/y.hkl\n");
  absenta_test::settings().Job_File = "job.qvl";
  AI::read_absenta_qvl(absenta_test::settings(), absenta_test::Boxes());
  AD::put_absenta_dialog(absenta_test::session());
  EXPECT_EQ(Checked(), 0);
  EXPECT_EQ(Entry(AD::System_List), 5);
  EXPECT_EQ(Entry(AD::Format_List), 4);
  EXPECT_EQ(Field(1020), "  3.2000  3.2000  5.1000  90.000  90.000 120.000");
  EXPECT_FLOAT_EQ(Real(1022), 1.54f);
  EXPECT_EQ(Field(1002), "y.hkl");
  // With a form of 0-2 the powder flag is cleared.
  absenta_test::settings().Form = 1;
  AD::put_absenta_dialog(absenta_test::session());
  EXPECT_EQ(Entry(AD::Format_List), 2);
  EXPECT_FALSE(absenta_test::settings().Powder);
}

// Browse of a CIF reads its cell, group and wavelength; an .hkl file after it is read as a plain file.
TEST_F(AbsentaDialog, BrowseOfACifThenOfAPlainFile) {
  fs::copy_file(Data("c2c_loop.cif"), "c2c_loop.cif");
  fs::copy_file(Data("c2c_shelx.hkl"), "c2c_shelx.hkl");
  Choose(AD::System_List, 3);
  Browse((fs::current_path() / "c2c_loop.cif").string());
  EXPECT_EQ(T::last_file_dialog().title, "Load Reflections File");
  ASSERT_FALSE(T::last_file_dialog().filters.empty());
  EXPECT_NE(T::last_file_dialog().filters.front().find("*.hkl *.cif"), std::string::npos)
      << T::last_file_dialog().filters.front();
  EXPECT_FALSE(T::last_file_dialog().save);
  EXPECT_TRUE(absenta_test::settings().CIF);
  EXPECT_EQ(absenta_test::settings().Reflection_File.trimmed(), "c2c_loop.cif");
  EXPECT_EQ(Field(1008), "c2c_loop");
  EXPECT_EQ(Entry(AD::Format_List), 3);
  EXPECT_EQ(Entry(AD::System_List), 1);
  EXPECT_EQ(Field(1020), "       10.21000        6.33000        8.94000 90.0000 111.4000 90.0000");
  // The six numbers read back as the cell Run takes.
  ASSERT_EQ(AD::get_absenta_dialog(absenta_test::session()), 0);
  EXPECT_FLOAT_EQ(absenta_test::settings().Cell(5), 111.4f);
  EXPECT_FLOAT_EQ(Real(1022), 0.71073f);
  Browse((fs::current_path() / "c2c_shelx.hkl").string());
  EXPECT_FALSE(absenta_test::settings().CIF);
  EXPECT_EQ(Entry(AD::Format_List), 1);
  EXPECT_FALSE(absenta_test::settings().Powder);
  // The code typed before stays.
  EXPECT_EQ(Field(1008), "c2c_loop");
  // A cancelled dialog changes nothing.
  T::answer({T::Answer_Kind::File, 0, {}});
  Press(1003);
  EXPECT_EQ(absenta_test::settings().Reflection_File.trimmed(), "c2c_shelx.hkl");
}

// A CIF whose group and cell setting name no system of the list leaves the list as it was.
TEST_F(AbsentaDialog, ACifWithoutASystemOfTheListLeavesIt) {
  Write_File("tri.cif", Triclinic_Cif);
  Choose(AD::System_List, 3);
  Browse((fs::current_path() / "tri.cif").string());
  EXPECT_EQ(Entry(AD::System_List), 3);
  EXPECT_EQ(Entry(AD::Format_List), 3);
  EXPECT_FLOAT_EQ(Real(1022), 0.71073f);
}

// A powder file's first line: "CELL:" before "Lambda:" gives the wavelength but not the cell; "SPGr:" its system.
TEST_F(AbsentaDialog, APowderTitleGivesTheWavelengthTheCellAndTheGroup) {
  const struct {
    const char* title;
    const char* cell;
    float lambda;
  } cases[] = {{"Pattern A CELL: 5 6 7 90 90 90 Lambda: 1.5406", "", 1.5406f},
               {"Pattern B Lambda: 0.7 CELL: 4 4 4 90 90 90", "4 4 4 90 90 90", 0.7f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Put(1020, "");
    Write_File("pow.hkl", std::string(c.title) + "\n12 SPGr: P 42/n m c <-\n");
    Browse((fs::current_path() / "pow.hkl").string());
    EXPECT_TRUE(absenta_test::settings().Powder);
    EXPECT_EQ(Entry(AD::Format_List), 4);
    EXPECT_EQ(Field(1020), c.cell);
    EXPECT_FLOAT_EQ(Real(1022), c.lambda);
    EXPECT_EQ(Entry(AD::System_List), 3);
    EXPECT_FLOAT_EQ(Real(1010), 40.0f);
  }
}

// Run refuses what it cannot search: a bad cell, a blank file or system, a powder run without its limits.
TEST_F(AbsentaDialog, RunRefusesInputItCannotSearch) {
  fs::copy_file(Data("p21c_shelx.hkl"), "p21c_shelx.hkl");
  const struct {
    const char* what;
    const char* cell;
    const char* file;
    int system;
    int format;
    const char* lambda;
    const char* angle;
    const char* message;
  } cases[] = {
      {"five numbers", "5 6 7 90 90", "p21c_shelx.hkl", 1, 1, "0", "40", "Bad Cell Parameters!"},
      {"no file", "5 6 7 90 90 90", "", 1, 1, "0", "40", "Please, Check your Input Information. Try again!"},
      {"no system", "5 6 7 90 90 90", "p21c_shelx.hkl", 7, 1, "0", "40",
       "Please, Check your Input Information. Try again!"},
      {"no wavelength", "5 6 7 90 90 90", "p21c_shelx.hkl", 1, 4, "0", "40",
       "Please, Check your Input Information. Try again!"},
      {"angle beyond 180", "5 6 7 90 90 90", "p21c_shelx.hkl", 1, 4, "1.54", "200",
       "Please, Check your Input Information. Try again!"},
      {"a word for the threshold", "5 6 7 90 90 90", "p21c_shelx.hkl", 1, 1, "0", "40",
       "Please, Check your Input Information. Try again!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t boxes = T::boxes().size();
    Put(1020, c.cell);
    Put(1002, c.file);
    Choose(AD::System_List, c.system);
    Choose(AD::Format_List, c.format);
    Put(1022, c.lambda);
    Put(1010, c.angle);
    Put(1012, std::string(c.what) == "a word for the threshold" ? "much" : "3.00");
    EXPECT_EQ(Press(1028), AD::Turn::Go_On);
    EXPECT_EQ(absenta_test::settings().Error, 1);
    ASSERT_EQ(T::boxes().size(), boxes + 1);
    EXPECT_EQ(T::last_box().text, c.message);
    EXPECT_FALSE(fs::exists(".spg"));
  }
}

// Exit before any run writes nothing to the "Info Window"; after a run its lines are the listing's, then the end.
TEST_F(AbsentaDialog, RunShowsTheListingAndExitEndsIt) {
  EXPECT_EQ(Press(1029), AD::Turn::Leave);
  EXPECT_FALSE(GM::Info_Window_Open);
  EXPECT_TRUE(Info_Lines().empty());

  Absenta_Dialog::open_main_window(absenta_test::session());
  fs::copy_file(Data("pnma_shelx.hkl"), "pnma_shelx.hkl");
  Put(1008, "pnma");
  Put(1020, "7.62 5.44 9.31 90 90 90");
  Put(1002, "pnma_shelx.hkl");
  Choose(AD::System_List, 2);
  EXPECT_EQ(Press(1028), AD::Turn::Go_On);
  EXPECT_EQ(absenta_test::settings().Error, 0);
  const std::vector<std::string> listing = File_Lines("pnma.spg");
  const std::vector<std::string> info = Info_Lines();
  ASSERT_GT(listing.size(), 30u);
  ASSERT_GT(info.size(), 30u);
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(info[i + 1], Trimmed(listing[i])) << i;
  const size_t rows = absenta_test::session().candidates.size() + 4;
  for (size_t i = 1; i <= rows; ++i) EXPECT_EQ(info[info.size() - i], Trimmed(listing[listing.size() - i])) << i;
  EXPECT_EQ(Press(1029), AD::Turn::Leave);
  const std::vector<std::string> after = Info_Lines();
  ASSERT_EQ(after.size(), info.size() + 3);
  EXPECT_EQ(after[after.size() - 2], " Program finished OK!");
}

// The help request opens the pages of the suite folder.
TEST_F(AbsentaDialog, HelpOpensTheSuitesPage) {
  fs::create_directories("suite/Html");
  Write_File("suite/Html/absenta.html", "<html></html>\n");
  absenta_test::settings().Suite_Folder = (fs::current_path() / "suite").string();
  T::record_commands(true, false);
  EXPECT_EQ(Press(9), AD::Turn::Go_On);
  bool opened = false;
  for (const T::Command_Record& c : T::commands())
    for (const std::string& a : c.args) opened = opened || a.find("suite/Html/absenta.html") != std::string::npos;
  EXPECT_TRUE(opened);
  T::record_commands(false);
}

// Too few good reflections end the program: Run hands the end back and the loop is left at once, the listing complete.
// A search that stops for too few good reflections says so and leaves the dialog with all that was typed: the next
// Run reads it again.
TEST_F(AbsentaDialog, ASearchThatStopsLeavesTheDialog) {
  Write_File("few.hkl", "   1   0   0 1000.00   10.00\n   0   1   0 1000.00   10.00\n   0   0   2 1000.00   10.00\n"
                        "   1   1   1 1000.00   10.00\n   0   0   0    0.00    0.00\n");
  Put(1008, "few");
  Put(1020, "5 6 7 90 90 90");
  Put(1002, "few.hkl");
  EXPECT_EQ(Press(1028), AD::Turn::Go_On);
  EXPECT_EQ(T::last_box().text, "Too few GOOD reflections! \nHumm..., re-measure your crystal!");
  const std::vector<std::string> lines = File_Lines("few.spg");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "       0   0   0      0.0000      0.0000   0");
  EXPECT_EQ(Field(1020), "5 6 7 90 90 90");
  EXPECT_EQ(Field(1002), "few.hkl");
  const size_t boxes = T::boxes().size();
  EXPECT_EQ(Press(1028), AD::Turn::Go_On);
  EXPECT_EQ(T::boxes().size(), boxes + 1);
}

// A job file that cannot be used is said in its box and the dialog opens all the same with what it gave: the close
// request waiting in the queue is served by the loop.
TEST_F(AbsentaDialog, AJobFileThatFailsIsSaidAndTheDialogOpens) {
  Write_File("bad.qvl", "TITL kept title\nSYST Q\n");
  for (const char* job : {"missing.qvl", "bad.qvl"}) {
    SCOPED_TRACE(job);
    absenta_test::settings().Job_File = job;
    K::Win_Message close;
    T::inject(K::CloseRequest, close);
    EXPECT_TRUE(AD::run_absence_test(absenta_test::session()));
    EXPECT_EQ(T::last_box().text, std::string(job) == "bad.qvl" ? "Illegal crystal system: Q"
                                                                 : "Error opening the file: missing.qvl");
    EXPECT_EQ(Entry(AD::System_List), 1);
  }
  EXPECT_EQ(Field(1018), "kept title");
}

// Choosing powder data in the dialog and back: the limits stand in their fields, Run reads the form chosen.
TEST_F(AbsentaDialog, TheFormatListSetsTheDataKindOfTheRun) {
  fs::copy_file(Data("p21c_powder.hkl"), "p21c_powder.hkl");
  Put(1008, "pow");
  Put(1020, "5.21 7.08 8.32 90 104.5 90");
  Put(1022, "1.5406");
  Put(1002, "p21c_powder.hkl");
  Choose(AD::Format_List, 4);
  AD::handle_message(absenta_test::session(), K::FieldChanged, AD::Format_List, AD::Format_List);
  EXPECT_FLOAT_EQ(Real(1010), 40.0f);
  EXPECT_FLOAT_EQ(Real(1015), 1.5f);
  EXPECT_EQ(Press(1028), AD::Turn::Go_On);
  EXPECT_EQ(absenta_test::settings().Error, 0);
  EXPECT_TRUE(absenta_test::settings().Powder);
  EXPECT_FALSE(absenta_test::session().candidates.empty());
  EXPECT_EQ(File_Lines("pow.spg").back().size(), 74u);
  Choose(AD::Format_List, 2);
  AD::handle_message(absenta_test::session(), K::FieldChanged, AD::Format_List, AD::Format_List);
  EXPECT_FALSE(absenta_test::settings().Powder);
  EXPECT_EQ(absenta_test::settings().Form, 1);
}
