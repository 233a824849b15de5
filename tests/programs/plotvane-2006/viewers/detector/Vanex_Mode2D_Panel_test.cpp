// The numor panel's field changes through the viewer's loop: the instrument list with its detector and folder scan,
// the hand-changed read range, the space list before a read, and the instrument-file check.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QWidget>
#include <filesystem>
#include <string>

#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"

namespace {

using namespace vanex_mode2d_test;

// Works the numor panel by filling its fields and passing the matching message to Mode2D_Message,
// then compares the viewer's state with what the widgets show. The fixture gives every test an
// empty scratch data directory, so a test first builds the folders it needs and then chooses an
// instrument, which starts the folder scan. Most tests build their messages by hand; the one that
// reads runs clicks real buttons and drains the queue. The data directory and the environment
// variable are shared by the whole process, so TearDown puts the first back and removes the
// second.
class Mode2DPanel : public ::testing::Test {
 protected:
  vanex_window_test::Scratch root;
  // Taken while the fixture is constructed, before SetUp points Data_Directory at the scratch
  // folder.
  std::string saved_data = IR::Data_Directory.trimmed();
  void SetUp() override {
    vanex_window_test::open_main_window();
    Vanex_Test_Access::values<D::Mode2D_Record>() = D::Mode2D_State{};
    IR::Reset_Instrm_Error();
    IR::Reset_Current_Instrm();
    IR::Data_Directory = root.dir + "/";
    IR::Instrument_Directory = "";
    D::Open_Mode2D_Window();
    T::settle();
  }
  void TearDown() override {
    if (D::State().Viewer_Window > 0) K::WindowCloseChild(D::State().Viewer_Window);
    Vanex_Test_Access::values<D::Mode2D_Record>().Viewer_Window = -1;
    IR::Data_Directory = saved_data;
    ::unsetenv("OSTRALABDATA");
  }
  // Makes three numor names and one that is no numor. The contents are not runs, so these folders
  // serve tests that scan names, not tests that read counts.
  void runs_folder(const std::string& instrument) {
    std::filesystem::create_directories(root.path("data/" + instrument));
    for (const char* f : {"000101", "000102", "000103", "notes.txt"}) root.put("data/" + instrument + "/" + f, "x\n");
  }
  static void change(int field) {
    K::Win_Message m;
    m.win = D::Dialog_Numor_Panel;
    m.dialog = true;
    m.value1 = m.value2 = field;
    // The handler is called directly, so its work is done when change returns and no queue has to
    // be served.
    D::Mode2D_Message(K::FieldChanged, m);
  }
  static void choose(int field, int item) {
    // The field calls take no dialog number; they act on the dialog selected last, so the
    // selection has to come first.
    K::WDialogSelect(D::Dialog_Numor_Panel);
    K::WDialogPutOption(field, item);
    change(field);
  }
  static int integer(int field) {
    // -99 is no value the tests expect, so a field that was not read shows up in the comparison.
    int v = -99;
    K::WDialogSelect(D::Dialog_Numor_Panel);
    K::WDialogGetInteger(field, v);
    return v;
  }
  static bool on(int field) { return T::field_widget(D::Dialog_Numor_Panel, field)->isEnabled(); }
};

TEST_F(Mode2DPanel, InstrumentsSetTheirDetectorsAndTheFolderScanProposesTheReadRange) {
  runs_folder("T4");
  // Item 4 is T4new. Its runs lie in the T4 folder, which is why that one was made. Item 3, used
  // by later tests, is T4.
  choose(D::List_Instrument, 4);
  const D::Mode2D_State& s = D::State();
  EXPECT_EQ(s.Npix_X, 128);
  EXPECT_EQ(s.Npix_Y, 128);
  EXPECT_TRUE(s.Instrument_Known);
  EXPECT_EQ(D::Reader_Instrument(s.Instrument_Name.view()), "T4") << "T4new runs are read as T4 runs";
  EXPECT_EQ(D::Detector_Geometry_Row(s.Instrument_Name.view()).pixels_h, 128) << "with the T4new detector";
  // notes.txt is counted among the files but holds -1 in place of a numor, and the lowest and
  // highest numors below leave it out.
  EXPECT_EQ(s.Dir_File_Count, 4);
  EXPECT_EQ(s.Dir_Numors(4), -1);
  EXPECT_EQ(integer(1580), 101);
  EXPECT_EQ(integer(1581), 103);
  EXPECT_EQ(integer(D::Field_Read_First), 101);
  EXPECT_EQ(integer(D::Field_Read_Last), 102) << "the second listed name";
  auto* last = qobject_cast<QSpinBox*>(T::field_widget(D::Dialog_Numor_Panel, D::Field_Read_Last));
  ASSERT_NE(last, nullptr);
  // The spin box is limited to the numors found, 101 to 103, although the proposed last value is
  // only 102.
  EXPECT_EQ(last->minimum(), 101);
  EXPECT_EQ(last->maximum(), 103);
  for (int f : {1620, 1626, 1628, 1579, 1578, D::Field_Read_First, 1584}) EXPECT_TRUE(on(f)) << f;
  // KASBINU: no detector, no scan, the fields as they were.
  Vanex_Test_Access::values<D::Mode2D_Record>().Dir_File_Count = 77;
  // 77 is a count no scan here could give, so finding it afterwards shows that no scan ran.
  choose(D::List_Instrument, 7);
  EXPECT_EQ(s.Npix_X, 0);
  EXPECT_FALSE(s.Instrument_Known);
  EXPECT_EQ(s.Dir_File_Count, 77);
  EXPECT_TRUE(on(1579));
}

TEST_F(Mode2DPanel, AMissingInstrumentFolderSaysSoAndAHandChangedRangeTurnsTheIndicatorRed) {
  // The scratch folder is still empty, so the instrument's directory cannot be found.
  choose(D::List_Instrument, 3);
  ASSERT_FALSE(T::boxes().empty());
  const std::string text = T::last_box().text;
  // The text is checked at its two ends because the path between them changes with the scratch
  // folder.
  EXPECT_EQ(text.rfind("The INSTRM directory: '", 0), 0u) << text;
  EXPECT_NE(text.find("' doesn't exist An instrument file should be given!"), std::string::npos) << text;
  EXPECT_TRUE(IR::Instrument_Directory.blank());
  runs_folder("T4");
  // Choosing the same item again repeats the scan, which now finds the folder and proposes 101 to
  // 102.
  choose(D::List_Instrument, 3);
  D::Panel_Record& panel = Vanex_Test_Access::values<D::Mode2D_Record>().Panel;
  // Puts the record in the state a finished read leaves, without reading, so that the change of
  // range has something to undo.
  panel.indicator = D::Indicator_Green;
  for (int f : {D::Field_Numor, D::Button_Next_Frame}) panel.enabled[f] = true;
  K::WDialogSelect(D::Dialog_Numor_Panel);
  K::WDialogPutInteger(D::Field_Read_First, 102);
  K::WDialogPutInteger(D::Field_Read_Last, 103);
  change(D::Field_Read_First);
  // The typed 102 and 103 must survive the change; a new proposal would have put 101 and 102 back.
  EXPECT_EQ(integer(D::Field_Read_First), 102);
  EXPECT_EQ(integer(D::Field_Read_Last), 103);
  EXPECT_EQ(D::State().Panel.indicator, D::Indicator_Red);
  EXPECT_EQ(T::field_widget(D::Dialog_Numor_Panel, D::Field_Read_Indicator)->palette().window().color(),
            QColor(255, 0, 0));
  EXPECT_FALSE(on(D::Field_Numor));
  EXPECT_FALSE(on(D::Button_Next_Frame));
  // 1584 starts the read, so it has to stay on for the new range to be read at all.
  EXPECT_TRUE(on(1584));
}

TEST_F(Mode2DPanel, ReciprocalSpaceBeforeAReadIsRefusedAndTheCheckSwitchesTheInstrumentFile) {
  choose(D::List_Space, 2);
  EXPECT_EQ(T::last_box().text, "Read runs first");
  EXPECT_FALSE(D::State().Reciprocal_Mode);
  auto* space = qobject_cast<QComboBox*>(T::field_widget(D::Dialog_Numor_Panel, D::List_Space));
  // Panel options count from 1 and Qt's index from 0, so index 0 is option 1: the refused choice
  // of option 2 has been taken back.
  EXPECT_EQ(space->currentIndex(), 0);
  EXPECT_FALSE(D::State().Image_Drawn) << "nothing drawn from a grid that does not exist";
  EXPECT_FALSE(on(1657)) << "the check box starts off";
  EXPECT_FALSE(on(1658));
  K::WDialogSelect(D::Dialog_Numor_Panel);
  // The box governs both the file name in 1657 and the "..." button in 1658, so switching it must
  // move the two together.
  K::WDialogPutCheckBox(1656, 1);
  change(1656);
  EXPECT_TRUE(D::State().Use_Instrument_File);
  EXPECT_TRUE(on(1657));
  EXPECT_TRUE(on(1658));
  K::WDialogPutCheckBox(1656, 0);
  change(1656);
  EXPECT_FALSE(on(1657));
}

// "..." beside the instrument file: a cancelled choice changes nothing, a geometry file becomes the current
// instrument and its name stands in 1657, and a file the reader cannot open shows the reader's message, once.
TEST_F(Mode2DPanel, TheInstrumentFileButtonReadsTheGeometryFile) {
  auto press = [](const std::string& path) {
    K::test::Answer a;
    a.kind = K::test::Answer_Kind::File;
    a.code = path.empty() ? 0 : 1;
    if (!path.empty()) a.paths = {path};
    // The answer is queued before the button message, since the file choice is asked for inside
    // that call. Code 0 with no path stands for a cancel.
    K::test::answer(a);
    K::Win_Message m;
    m.win = D::Dialog_Numor_Panel;
    m.dialog = true;
    m.value1 = 1658;
    D::Mode2D_Message(K::PushButton, m);
  };
  auto text = [](int field) {
    vx::rt::Text<512> t{};
    K::WDialogSelect(D::Dialog_Numor_Panel);
    K::WDialogGetString(field, vx::rt::TextRef(t));
    return t.trimmed();
  };
  K::WDialogSelect(D::Dialog_Numor_Panel);
  K::WDialogPutCheckBox(1656, 1);
  change(1656);
  const std::string before = text(1657);
  // Boxes are counted from here, so each step below can tell no new message from exactly one.
  const size_t boxes = K::test::boxes().size();
  press("");
  EXPECT_EQ(text(1657), before);
  EXPECT_EQ(K::test::boxes().size(), boxes);

  const std::string geo = std::string(VX_TEST_DATA_DIR) + "/patterns/runs/geom_full.geo";
  press(geo);
  EXPECT_EQ(K::test::boxes().size(), boxes);
  EXPECT_EQ(text(1657), geo);
  EXPECT_EQ(IR::Current_Instrm.name.trimmed(), "T4");
  // The detector table gives T4 a distance of 488.0, so 488.5 can only have come from the file.
  EXPECT_FLOAT_EQ(IR::Current_Instrm.dist_det, 488.5f);

  press(root.path("missing.geo"));
  ASSERT_EQ(K::test::boxes().size(), boxes + 1);
  EXPECT_NE(K::test::last_box().text.find("missing.geo"), std::string::npos) << K::test::last_box().text;
  EXPECT_FALSE(IR::Instrm_Error);
  // The name changes only after a successful read, so the field still shows the geometry file that
  // is in force.
  EXPECT_EQ(text(1657), geo);
}

// Read through the panel, then the run and frame buttons through Run_List, each closing an open section window.
TEST_F(Mode2DPanel, ReadThenTheRunAndFrameButtonsMoveThroughTheRunsRead) {
  std::filesystem::create_directories(root.path("data/T4"));
  // Real run files are needed here because their counts are read. 102 is left out, so the next run
  // after 101 is 103.
  for (const char* f : {"000101", "000103"})
    std::filesystem::copy_file(detector_data() + f, root.path(std::string("data/T4/") + f));
  choose(D::List_Instrument, 3);
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  ASSERT_EQ(s.Dir_File_Count, 2);
  K::WDialogSelect(D::Dialog_Numor_Panel);
  K::WDialogPutInteger(D::Field_Read_Last, 103);
  auto press = [](int button) {
    // A click only queues its message, so the loop below serves the queue until it is empty; the
    // read or the move is complete when press returns.
    ASSERT_TRUE(T::click_button(D::Dialog_Numor_Panel, button)) << button;
    for (;;) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) return;
      D::Mode2D_Message(itype, m);
    }
  };
  press(1584);
  ASSERT_TRUE(s.Runs_Loaded);
  ASSERT_EQ(s.Numor_Count, 2);
  EXPECT_TRUE(s.Image_Drawn);
  EXPECT_EQ(T::field_widget(D::Dialog_Numor_Panel, D::Field_Read_Indicator)->palette().window().color(),
            QColor(0, 255, 0));
  EXPECT_NE(T::toolbar_button(s.Window_2D, D::Tool_Contour), nullptr) << "Read attaches the toolbar";
  EXPECT_EQ(s.Current_Numor, 101);
  EXPECT_EQ(s.Current_Frame, 3) << "the generator's strongest frame of 101";
  // Runs: next to 103 and no further; first back to 101 with the backward buttons off.
  press(D::Button_Next_Numor);
  EXPECT_EQ(s.Current_Numor, 103);
  EXPECT_EQ(s.Current_Frame, 2) << "the generator's strongest frame of 103";
  // 103 is the last run read, so going forward is switched off, just as going back is for the
  // first run below.
  EXPECT_FALSE(on(D::Button_Next_Numor));
  EXPECT_EQ(integer(D::Field_Numor), 103);
  press(D::Button_First_Numor);
  EXPECT_EQ(s.Current_Numor, 101);
  EXPECT_FALSE(on(D::Button_Previous_Numor));
  EXPECT_TRUE(on(D::Button_Last_Numor));
  // Frames: last, first, and a move closes an open section window.
  int section = 0;
  K::WindowOpenChild(section, "Cross Section", 220, 280);
  // The window is opened by hand and its number stored as if a section had been drawn; the next
  // frame move finds it there and must close it and reset the number.
  s.Section_Window = section;
  EXPECT_FALSE(on(D::Button_Last_Frame)) << "at the last frame already";
  press(D::Button_First_Frame);
  EXPECT_EQ(s.Current_Frame, 1);
  EXPECT_EQ(integer(D::Field_Frame), 1);
  EXPECT_EQ(s.Section_Window, -1);
  EXPECT_EQ(T::window_widget(section), nullptr);
  press(D::Button_Last_Frame);
  EXPECT_EQ(s.Current_Frame, s.Frame_Count);
  press(D::Button_Strongest_Frame);
  EXPECT_EQ(s.Current_Frame, 3);
  // Projection twice: back to frame 1 of the normal view.
  press(D::Button_Projection);
  EXPECT_TRUE(s.Projection_Mode);
  // The projection is shown as a single frame. Leaving it has to bring the run's three frames
  // back, and it lands on frame 1 rather than on the strongest frame, 3.
  EXPECT_EQ(s.Frame_Count, 1);
  press(D::Button_Projection);
  EXPECT_FALSE(s.Projection_Mode);
  EXPECT_EQ(s.Current_Frame, 1);
  EXPECT_EQ(s.Frame_Count, 3);
}

// Search by numor: without year and cycle, the year-and-cycle rule, a numor not found, and the year 2000.
TEST_F(Mode2DPanel, SearchFindsTheRunsFolderByNumorYearAndCycle) {
  // The data tree keeps T4 runs under t4/t4_<second digit>.
  std::filesystem::create_directories(root.path("data/T4"));
  std::filesystem::create_directories(root.path("data/t4/t4_0"));
  std::filesystem::create_directories(root.path("001/t4/t4_0"));
  // 101 and 102 exist only under data and 222 only under 001, so the folder found tells which
  // branch of the tree was searched.
  root.put("data/t4/t4_0/000101", "x\n");
  root.put("data/t4/t4_0/000102", "x\n");
  root.put("001/t4/t4_0/000222", "x\n");
  ::setenv("OSTRALABDATA", root.dir.c_str(), 1);
  // Item 3 finds data/T4 empty, so the numors shown later can only come from the search.
  choose(D::List_Instrument, 3);
  const D::Mode2D_State& s = D::State();
  auto search = [](const std::string& numor, int year_item, int cycle_item) {
    K::WDialogSelect(D::Dialog_Numor_Panel);
    K::WDialogPutString(1620, numor);
    K::WDialogPutOption(D::List_Year, year_item);
    K::WDialogPutOption(D::List_Cycle, cycle_item);
    K::Win_Message m;
    m.win = D::Dialog_Numor_Panel;
    m.dialog = true;
    m.value1 = 1628;
    D::Mode2D_Message(K::PushButton, m);
  };
  // Year item 1 and cycle item 8 are the entries for "not given".
  search("102", 1, 8);
  EXPECT_EQ(integer(D::Field_Read_First), 102);
  // A search sets both ends of the range to the numor found, where a folder scan proposes the
  // first two names. The folder found is still listed whole, hence two files.
  EXPECT_EQ(integer(D::Field_Read_Last), 102);
  EXPECT_EQ(IR::Instrument_Directory.trimmed(), root.path("data/t4/t4_0/"));
  EXPECT_EQ(s.Dir_File_Count, 2);
  // A year without a cycle is refused.
  const size_t boxes = T::boxes().size();
  search("102", 3, 8);
  ASSERT_EQ(T::boxes().size(), boxes + 1);
  EXPECT_EQ(T::last_box().text, D::Msg_Year_And_Cycle);
  // Not found: the search fields go back to 1, "----" and "---".
  search("555", 1, 8);
  EXPECT_EQ(T::last_box().text, D::Msg_Numor_Not_Found);
  EXPECT_EQ(integer(1620), 1);
  auto* cycle = qobject_cast<QComboBox*>(T::field_widget(D::Dialog_Numor_Panel, D::List_Cycle));
  // Index 7 is item 8, the cycle entry "---".
  EXPECT_EQ(cycle->currentIndex(), 7);
  // Text that is no number ends in the same message as a numor that does not exist.
  search("abc", 1, 8);
  EXPECT_EQ(T::last_box().text, D::Msg_Numor_Not_Found);
  // The year 2000, cycle 1.
  const int item_2000 = 1 + (2000 - 1973) + 1;
  // Item 1 is "----" and item 2 is 1973, so 2000 is item 1 + 27 + 1 = 29, which stands at index 28
  // of the list.
  ASSERT_EQ(s.Year_List[static_cast<size_t>(item_2000 - 1)], "2000");
  search("222", item_2000, 1);
  // The folder name joins the last two digits of the year and the cycle: 2000 and cycle 1 give
  // 001.
  EXPECT_EQ(IR::Instrument_Directory.trimmed(), root.path("001/t4/t4_0/"));
  EXPECT_EQ(integer(D::Field_Read_First), 222);
}

}  // namespace
