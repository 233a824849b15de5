// The HKL generation tool: its input dialog, the cell read from the fields of the cell window, its buttons, sliders
// and Fine boxes, and the route of its messages through the message loop.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>

#include <cmath>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "kit/kit_test.hpp"
#include "vanex_hkl_gen.hpp"
#include "vanex_main.hpp"
#include "vanex_test_support.hpp"

namespace {

namespace H = vanex_hkl_gen;
namespace R = vanex_window_record;
using namespace vanex_test;

// A fresh tool with its cell window loaded (not shown) and the given group, system and cell in its fields.
void tool_with(std::string_view symbol, std::string_view system, std::vector<float> cell) {
  fresh_window();
  H::Register_HKL_Dialogs();
  Vanex_Test_Access::values<H::Tool_Record>() = H::HKL_Gen_State{};
  Vanex_Test_Access::values<H::Tool_Record>().symbol = symbol;
  Vanex_Test_Access::values<H::Tool_Record>().crystal_system = system;
  for (int i = 1; i <= 6; ++i) Vanex_Test_Access::values<H::Tool_Record>().cell(i) = cell[static_cast<size_t>(i - 1)];
  Vanex_Test_Access::shared().N_HKL_Marks = 0;
  K::WDialogLoad(H::Dialog_Tool);
  H::Set_HKL_Gen_Zoom();
  H::Put_Cell_Fields();
}

std::string generate() {
  bool err = true;
  vx::rt::Text<100> msg{};
  H::Generate_HKL_Marks(err, msg);
  EXPECT_EQ(err, !msg.blank()) << msg.trimmed();
  return msg.trimmed();
}

void send(int itype, int value1) {
  K::Win_Message m;
  m.win = H::Dialog_Tool;
  m.dialog = true;
  m.value1 = value1;
  vanex_main::Dispatch_Message(itype, m);
}

void move_slider(int slider, int p) {
  K::WDialogSelect(H::Dialog_Tool);
  K::WDialogPutTrackbar(slider, p);
  send(K::FieldChanged, slider);
}

void tick(int box, int state) {
  K::WDialogSelect(H::Dialog_Tool);
  K::WDialogPutCheckBox(box, state);
  send(K::FieldChanged, box);
}

float field_value(int field) {
  K::WDialogSelect(H::Dialog_Tool);
  float v = -1.0f;
  K::WDialogGetReal(field, v);
  return v;
}

int slider_value(int slider) {
  K::WDialogSelect(H::Dialog_Tool);
  int v = -99;
  K::WDialogGetTrackbar(slider, v);
  return v;
}

bool enabled(int dialog, int field) {
  QWidget* w = K::test::field_widget(dialog, field);
  return w && w->isEnabled();
}
bool read_only(int dialog, int field) {
  auto* e = qobject_cast<QLineEdit*>(K::test::field_widget(dialog, field));
  return e && e->isEnabled() && e->isReadOnly();
}

// Cells that give none, and a cell whose list would exhaust memory at every slider step.
TEST(VanexHKLGen, BadCellsAndTooManyReflections) {
  struct Case {
    const char* symbol;
    const char* system;
    std::vector<float> cell;
    const char* letters;
    const char* message;
  };
  const Case cases[] = {
      {"P m -3 m", "Cubic", {0.0f, 5, 5, 90, 90, 90}, nullptr, "Wrong cell parameters"},
      {"P m m m", "Orthorhombic", {5, -2.0f, 5, 90, 90, 90}, nullptr, "Wrong cell parameters"},
      {"P -1", "Triclinic", {5, 5, 5, 0.0f, 90, 90}, nullptr, "Wrong cell parameters"},
      {"P -1", "Triclinic", {5, 5, 5, 90, 180.0f, 90}, nullptr, "Wrong cell parameters"},
      {"P -1", "Triclinic", {5, 5, 5, 10, 10, 170}, nullptr, "Wrong cell parameters"},
      {"P m -3 m", "Cubic", {5, 5, 5, 90, 90, 90}, "abc", "Wrong cell parameters"},
      // Beyond the field's range of 1.0E-5 to 1000.0 the field gives no value.
      {"P m -3 m", "Cubic", {5, 5, 5, 90, 90, 90}, "1500.0", "Wrong cell parameters"},
      {"P 1", "Triclinic", {1000.0f, 1000.0f, 1000.0f, 90, 90, 90}, nullptr,
       "Too many reflections: narrow the window or the cell"},
      // Nearly flat angles: a list of a million reflections, but a search through 1.7e9 index triples.
      {"P -1", "Triclinic", {300.0f, 300.0f, 300.0f, 60, 60, 119.9999f}, nullptr,
       "Too many reflections: narrow the window or the cell"},
      // Fields of tied parameters are not read: b of a cubic cell never counts.
      {"P m -3 m", "Cubic", {5, -1.0f, 0.0f, 0, 0, 0}, nullptr, ""},
  };
  for (const Case& c : cases) {
    tool_with(c.symbol, c.system, c.cell);
    if (c.letters) {
      K::WDialogSelect(H::Dialog_Tool);
      K::WDialogPutString(H::Cell_Field[0], c.letters);
    }
    add_profile("d-space", {1.0f, 2.0f});
    Vanex_Test_Access::store().xspace = "d-space";
    Vanex_Test_Access::shared().Plot_Xmin = 0.5f;
    Vanex_Test_Access::shared().Plot_Xmax = 10.0f;
    EXPECT_EQ(generate(), c.message) << c.symbol << " " << c.cell[0] << " " << c.cell[4];
    EXPECT_EQ(W::State().N_HKL_Marks, std::string(c.message).empty() ? W::State().N_HKL_Marks : 0);
  }
  // The large cell of the benchmark lies well inside the limit.
  tool_with("P b m n", "Orthorhombic", {20.0f, 20.0f, 30.0f, 90, 90, 90});
  add_profile("d-space", {1.0f, 2.0f});
  Vanex_Test_Access::store().xspace = "d-space";
  Vanex_Test_Access::shared().Plot_Xmin = 0.5f;
  Vanex_Test_Access::shared().Plot_Xmax = 100.0f;
  EXPECT_EQ(generate(), "");
  // Reflections on d = 0.5 itself are kept: cctbx gives the same 51,187 at d_min 0.4999999 (51,185 at 0.5).
  EXPECT_EQ(W::State().N_HKL_Marks, 51187);
}

// Dialog 157 through the seam: the field states of each x-space, its failures, and what it stores.
TEST(VanexHKLGen, InputDialog) {
  fresh_window();
  H::Register_HKL_Dialogs();
  Vanex_Test_Access::values<H::Tool_Record>() = H::HKL_Gen_State{};
  add_profile("2theta", {10.0f, 20.0f}, 1.5406f);
  struct States { const char* space; const char* scat_var; bool r2t, rtof, lambda, dtt1, dtt2; };
  const States rows[] = {{"2theta", "2theta", true, false, true, false, false},
                         {"TOF", "TOF", false, true, false, true, true},
                         {"d-space", "2theta", false, false, false, false, false},
                         {"q-space", "TOF", false, false, false, false, false},
                         {"s-space", "2theta", false, false, false, false, false}};
  for (const States& r : rows) {
    Vanex_Test_Access::store().xspace = r.space;
    Vanex_Test_Access::pattern(1).scat_var = r.scat_var;
    Vanex_Test_Access::pattern(1).x_conversion(1) = 1.5406f;
    Vanex_Test_Access::pattern(1).x_conversion(2) = 0.25f;
    bool seen = false;
    float shown_lambda = 0.0f, shown_dtt2 = 0.0f;
    std::string shown_symbol;
    when_shown(H::Dialog_Input, [&] {
      seen = true;
      const int d = H::Dialog_Input;
      EXPECT_EQ(enabled(d, H::Radio_2theta), r.r2t) << r.space;
      EXPECT_EQ(enabled(d, H::Radio_TOF), r.rtof) << r.space;
      EXPECT_EQ(enabled(d, H::Field_Lambda), r.lambda) << r.space;
      EXPECT_EQ(enabled(d, H::Field_Dtt1), r.dtt1) << r.space;
      EXPECT_EQ(enabled(d, H::Field_Dtt2), r.dtt2) << r.space;
      K::WDialogSelect(d);
      int radio = -1;
      K::WDialogGetRadioButton(H::Radio_2theta, radio);
      EXPECT_EQ(radio, r.r2t ? 1 : r.rtof ? 2 : radio) << r.space << ": the window's x-space selected";
      K::WDialogGetReal(H::Field_Lambda, shown_lambda);
      K::WDialogGetReal(H::Field_Dtt2, shown_dtt2);
      vx::rt::Text<30> sym{};
      K::WDialogGetString(H::Field_Space_Group, sym);
      shown_symbol = sym.trimmed();
      K::test::click_button(d, K::IDCANCEL);
    });
    bool err = false;
    vx::rt::Text<500> msg{};
    H::Get_HKL_Gen_Input(err, msg);
    EXPECT_TRUE(seen && err) << r.space;
    EXPECT_EQ(msg.trimmed(), "Cancelled");
    EXPECT_EQ(shown_symbol, "P b m n");
    if (std::string(r.scat_var) == "2theta") EXPECT_NEAR(shown_lambda, 1.5406f, 1e-6f) << r.space;
    else EXPECT_NEAR(shown_dtt2, 0.25f, 1e-6f) << r.space;
  }

  // The answers: symbol, lambda or dtt, and what follows.
  struct Answer { const char* space; const char* symbol; float a, b; const char* message; const char* stored;
                  const char* system; float c1, c2; };
  const Answer answers[] = {
      {"2theta", "F m -3 m", 1.54f, 0, "", "F m -3 m", "Cubic", 1.54f, 0.25f},
      {"2theta", "P 63/m m c", 0.0f, 0, "Bad wavelength", "P b m n", "", 1.5406f, 0.25f},
      {"2theta", "P 63/m m c", -1.0f, 0, "Bad wavelength", "P b m n", "", 1.5406f, 0.25f},
      {"TOF", "P 63/m m c", 0.0f, 0.0f, "Error: if dtt2=0 then dtt1 must be > 0", "P b m n", "", 1.5406f, 0.25f},
      {"TOF", "P 63/m m c", 7500.0f, -2.1f, "", "P 63/m m c", "Hexagonal", 7500.0f, -2.1f},
      {"TOF", "I 41/a m d", -5.0f, 3.0f, "", "I 41/a m d", "Tetragonal", -5.0f, 3.0f},
      {"2theta", "", 1.3f, 0, "Empty SPGR field", "P b m n", "", 1.3f, 0.25f},
      {"2theta", "X y z", 1.2f, 0, "Bad SPGR, unknow CrystalSys", "P b m n", "", 1.2f, 0.25f},
      {"2theta", "P 2/b 21/m 2/n ", 1.2f, 0, "", "P 2/b 21/m 2/n", "Orthorhombic", 1.2f, 0.25f},
      // The library reads a Hall symbol too; the group's own symbol is what is stored.
      {"2theta", "-P 2ac 2n", 1.2f, 0, "", "P n m a", "Orthorhombic", 1.2f, 0.25f},
      {"2theta", "Q 1 2 3", 1.2f, 0, "Bad SPGR, unknow CrystalSys", "P b m n", "", 1.2f, 0.25f},
      {"2theta", "P m m m abcdefghijklmnopqrstuv", 1.2f, 0, "Bad SPGR, unknow CrystalSys", "P b m n", "", 1.2f, 0.25f},
      // A symbol longer than the field's 30 characters is cut to them.
      {"2theta", "P 63/m m c                    junk", 1.2f, 0, "", "P 63/m m c", "Hexagonal", 1.2f, 0.25f},
      {"d-space", "R -3 c", 9.0f, 9.0f, "", "R -3 c", "Trigonal", 1.5406f, 0.25f},
      {"Energy", "P -1", 1.0f, 0, "xspace not permitted for this operation", "P b m n", "", 1.5406f, 0.25f},
  };
  for (const Answer& a : answers) {
    Vanex_Test_Access::values<H::Tool_Record>() = H::HKL_Gen_State{};
    Vanex_Test_Access::store().xspace = a.space;
    Vanex_Test_Access::pattern(1).scat_var = "2theta";
    Vanex_Test_Access::pattern(1).x_conversion(1) = 1.5406f;
    Vanex_Test_Access::pattern(1).x_conversion(2) = 0.25f;
    // The refused x-space shows no dialog: nothing is scripted for it.
    if (std::string(a.space) != "Energy") when_shown(H::Dialog_Input, [&] {
      const int d = H::Dialog_Input;
      K::WDialogSelect(d);
      K::WDialogPutString(H::Field_Space_Group, a.symbol);
      if (std::string(a.space) == "TOF") {
        K::WDialogPutReal(H::Field_Dtt1, a.a);
        K::WDialogPutReal(H::Field_Dtt2, a.b);
      } else {
        K::WDialogPutReal(H::Field_Lambda, a.a);
      }
      K::test::click_button(d, K::IDOK);
    });
    bool err = false;
    vx::rt::Text<500> msg{};
    H::Get_HKL_Gen_Input(err, msg);
    const std::string what = std::string(a.space) + " '" + a.symbol + "'";
    EXPECT_EQ(msg.trimmed(), a.message) << what;
    EXPECT_EQ(err, std::string(a.message) != "") << what;
    EXPECT_EQ(H::Tool().symbol.trimmed(), a.stored) << what;
    if (std::string(a.message) != "Empty SPGR field" && std::string(a.space) != "Energy" &&
        std::string(a.message).find("Bad w") == std::string::npos &&
        std::string(a.message).find("dtt2") == std::string::npos) {
      EXPECT_EQ(H::Tool().crystal_system.trimmed(), a.system) << what;
    }
    EXPECT_EQ(P::Pattern(1).x_conversion(1), a.c1) << what;
    EXPECT_EQ(P::Pattern(1).x_conversion(2), a.c2) << what;
  }
  EXPECT_EQ(K::test::unanswered(), 0);
}

// The ties of the crystal systems at Start, the sliders that act, and the Fine boxes.
TEST(VanexHKLGen, SlidersAndFineBoxes) {
  // Cubic a = 4: +20 of 200 scales a, b and c to 4.4 and puts the followers' sliders to +20.
  tool_with("F m -3 m", "Cubic", {4.0f, 4.0f, 4.0f, 90, 90, 90});
  add_profile("2theta", {10.0f, 100.0f}, 1.5406f);
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 100.0f;
  H::Set_Cell_Constraints();
  send(K::PushButton, H::Button_Start);
  EXPECT_EQ(H::Tool().reference(1), 4.0f);
  EXPECT_FALSE(enabled(H::Dialog_Tool, H::Button_Start));
  EXPECT_TRUE(enabled(H::Dialog_Tool, H::Button_Stop));
  EXPECT_TRUE(enabled(H::Dialog_Tool, H::Cell_Slider[0]));
  EXPECT_TRUE(read_only(H::Dialog_Tool, H::Cell_Field[0])) << "the fields follow the sliders";
  const int before = W::State().N_HKL_Marks;
  R::clear();
  move_slider(H::Cell_Slider[0], 20);
  for (int i : {0, 1, 2}) EXPECT_NEAR(field_value(H::Cell_Field[i]), 4.4f, 1e-5f) << i;
  EXPECT_EQ(slider_value(H::Cell_Slider[1]), 20);
  EXPECT_EQ(slider_value(H::Cell_Slider[2]), 20);
  EXPECT_NEAR(H::Tool().cell(3), 4.4f, 1e-5f);
  EXPECT_GE(W::State().N_HKL_Marks, before) << "a larger cell, more marks in the same window";
  EXPECT_EQ(R::count("Plot_Current_Mode"), 1);
  // The b slider does not act in a cubic cell, yet the marks are rebuilt and redrawn.
  move_slider(H::Cell_Slider[1], -30);
  EXPECT_NEAR(field_value(H::Cell_Field[1]), 4.4f, 1e-5f);
  EXPECT_EQ(R::count("Plot_Current_Mode"), 2);
  // The a box: reference 4.4, divisor 10000, labels of 1%.
  tick(H::Fine_Box[0], 1);
  EXPECT_EQ(H::Tool().reference(1), H::Tool().cell(1));
  EXPECT_EQ(slider_value(H::Cell_Slider[0]), 0);
  move_slider(H::Cell_Slider[0], 40);
  EXPECT_NEAR(field_value(H::Cell_Field[0]), 4.4f * 1.004f, 1e-5f);
  K::WDialogSelect(H::Dialog_Tool);
  vx::rt::Text<10> left{}, right{};
  K::WDialogGetString(H::Left_Label[0], left);
  K::WDialogGetString(H::Right_Label[0], right);
  EXPECT_EQ(left.trimmed() + right.trimmed(), "-1%+1%");
  tick(H::Fine_Box[0], 0);
  EXPECT_EQ(H::Tool().divisor(1), 200.0f);
  K::WDialogGetString(H::Left_Label[0], left);
  EXPECT_EQ(left.trimmed(), "-50%");

  // Triclinic: alpha's box gives 2000 (+40: 1.02 times); gamma's box leaves beta's scale.
  tool_with("P -1", "Triclinic", {5, 6, 7, 80.0f, 100.0f, 70.0f});
  add_profile("2theta", {10.0f, 100.0f}, 1.5406f);
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 60.0f;
  H::Set_Cell_Constraints();
  send(K::PushButton, H::Button_Start);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(enabled(H::Dialog_Tool, H::Cell_Slider[i])) << i;
  tick(H::Fine_Box[3], 1);
  move_slider(H::Cell_Slider[3], 40);
  EXPECT_NEAR(field_value(H::Cell_Field[3]), 80.0f * 1.02f, 1e-4f);
  K::WDialogGetString(H::Left_Label[3], left);
  EXPECT_EQ(left.trimmed(), "-5%");
  tick(H::Fine_Box[5], 1);
  EXPECT_EQ(H::Tool().divisor(6), 2000.0f);
  EXPECT_EQ(H::Tool().divisor(5), 200.0f);
  K::WDialogGetString(H::Left_Label[4], left);
  EXPECT_EQ(left.trimmed(), "-50%");
  move_slider(H::Cell_Slider[4], 20);
  EXPECT_NEAR(field_value(H::Cell_Field[4]), 110.0f, 1e-4f);

  // Which sliders act, by system: p = +20 of 200 on each slider alone.
  struct Acts { const char* symbol; const char* system; bool act[6]; };
  const Acts acts[] = {{"P 2/m", "Monoclinic", {true, true, true, false, true, false}},
                       {"P b m n", "Orthorhombic", {true, true, true, false, false, false}},
                       {"I 41/a m d", "Tetragonal", {true, false, true, false, false, false}},
                       {"P 63/m m c", "Hexagonal", {true, false, true, false, false, false}},
                       {"F m -3 m", "Cubic", {true, false, false, false, false, false}}};
  for (const Acts& a : acts) {
    tool_with(a.symbol, a.system, {5, 6, 7, 90, 95, 90});
    add_profile("2theta", {10.0f, 100.0f}, 1.5406f);
    Vanex_Test_Access::store().xspace = "2theta";
    Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
    Vanex_Test_Access::shared().Plot_Xmax = 40.0f;
    H::Set_Cell_Constraints();
    H::Put_Cell_Fields();
    send(K::PushButton, H::Button_Start);
    for (int i = 0; i < 6; ++i) {
      const float ref = H::Tool().reference(i + 1);
      move_slider(H::Cell_Slider[i], 20);
      EXPECT_NEAR(H::Tool().cell(i + 1), a.act[i] ? 1.1f * ref : ref, 1e-4f) << a.system << " " << i;
      move_slider(H::Cell_Slider[i], 0);
    }
  }
}

// A hexagonal cell takes only a and c from its fields: gamma 120 whatever the angle fields hold.
TEST(VanexHKLGen, HexagonalTies) {
  tool_with("P 63/m m c", "Hexagonal", {3.0f, 9.0f, 5.0f, 45.0f, 45.0f, 45.0f});
  add_profile("d-space", {1.0f, 2.0f});
  Vanex_Test_Access::store().xspace = "d-space";
  Vanex_Test_Access::shared().Plot_Xmin = 1.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 6.0f;
  ASSERT_EQ(generate(), "");
  EXPECT_EQ(H::Tool().cell(2), 3.0f);
  EXPECT_EQ(H::Tool().cell(4), 90.0f);
  EXPECT_EQ(H::Tool().cell(5), 90.0f);
  EXPECT_EQ(H::Tool().cell(6), 120.0f);
  // (1 0 0) of a = 3 hexagonal: d = a sqrt(3) / 2.
  bool found = false;
  for (int i = 1; i <= W::State().N_HKL_Marks; ++i) {
    if (W::State().HKL_Marks(i).label.trimmed() == " 1 0 0") {
      found = true;
      EXPECT_NEAR(W::State().HKL_Marks(i).pos, 3.0f * std::sqrt(3.0f) / 2.0f, 1e-4f);
    }
  }
  EXPECT_TRUE(found);
  // Set_Cell_Constraints applies the same ties and makes the tied fields read-only.
  H::Set_Cell_Constraints();
  EXPECT_TRUE(enabled(H::Dialog_Tool, H::Cell_Field[0]));
  EXPECT_FALSE(enabled(H::Dialog_Tool, H::Cell_Slider[0])) << "sliders only while generating";
  EXPECT_TRUE(enabled(H::Dialog_Tool, H::Button_Change));
  EXPECT_FALSE(enabled(H::Dialog_Tool, H::Button_Stop));
}

// The whole tool through the message loop's route: the menu command, Start, a slider, Stop, a second opening and
// Close, with the main-window calls the recorder saw.
TEST(VanexHKLGen, ToolThroughTheMessageLoop) {
  fresh_window();
  H::Register_HKL_Dialogs();
  Vanex_Test_Access::values<H::Tool_Record>() = H::HKL_Gen_State{};
  add_profile("2theta", {10.0f, 20.0f, 30.0f, 40.0f, 50.0f}, 1.5406f);
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 50.0f;
  auto answer_input = [](float lambda) {
    when_shown(H::Dialog_Input, [lambda] {
      K::WDialogSelect(H::Dialog_Input);
      K::WDialogPutString(H::Field_Space_Group, "F m -3 m");
      K::WDialogPutReal(H::Field_Lambda, lambda);
      K::test::click_button(H::Dialog_Input, K::IDOK);
    });
  };
  answer_input(1.54f);
  H::Start_HKL_Gen();
  EXPECT_TRUE(H::Tool().active);
  EXPECT_EQ(P::Pattern(1).x_conversion(1), 1.54f);
  ASSERT_EQ(R::count("Set_Tool_Menu_State"), 1);
  EXPECT_EQ(R::calls().front().name, "Set_Tool_Menu_State");
  EXPECT_EQ(R::calls().front().args, std::vector<std::string>{"4"});
  ASSERT_NE(K::test::dialog_widget(H::Dialog_Tool), nullptr);
  EXPECT_TRUE(K::test::dialog_widget(H::Dialog_Tool)->isVisible());
  EXPECT_EQ(field_value(H::Cell_Field[0]), 5.0f);
  EXPECT_TRUE(enabled(H::Dialog_Tool, H::Cell_Field[0]));
  EXPECT_FALSE(read_only(H::Dialog_Tool, H::Cell_Field[0]));
  EXPECT_TRUE(read_only(H::Dialog_Tool, H::Cell_Field[1])) << "b follows a in a cubic cell";

  // Start, a slider, Stop.
  R::clear();
  send(K::PushButton, H::Button_Start);
  EXPECT_GT(W::State().N_HKL_Marks, 0);
  EXPECT_EQ(R::count("Plot_Current_Mode"), 1);
  move_slider(H::Cell_Slider[0], 10);
  EXPECT_EQ(R::count("Plot_Current_Mode"), 2);
  EXPECT_NEAR(H::Tool().cell(1), 5.25f, 1e-5f);
  const int marks = W::State().N_HKL_Marks;
  send(K::PushButton, H::Button_Stop);
  EXPECT_EQ(W::State().N_HKL_Marks, marks) << "the marks stay";
  EXPECT_TRUE(enabled(H::Dialog_Tool, H::Button_Start));
  EXPECT_FALSE(enabled(H::Dialog_Tool, H::Cell_Slider[0]));
  EXPECT_FALSE(read_only(H::Dialog_Tool, H::Cell_Field[0]));
  EXPECT_NEAR(field_value(H::Cell_Field[0]), 5.25f, 1e-5f);

  // A second opening stores the input and opens no second window.
  R::clear();
  answer_input(1.6f);
  H::Start_HKL_Gen();
  EXPECT_EQ(P::Pattern(1).x_conversion(1), 1.6f);
  EXPECT_EQ(R::count("Set_Tool_Menu_State"), 0);
  EXPECT_EQ(W::State().N_HKL_Marks, marks);

  // A Start that fails shows its message and keeps the window editing.
  K::WDialogSelect(H::Dialog_Tool);
  K::WDialogPutReal(H::Cell_Field[0], 0.0f);
  K::test::answer_box(1);
  send(K::PushButton, H::Button_Start);
  EXPECT_EQ(K::test::last_box().text, "Wrong cell parameters");
  EXPECT_TRUE(enabled(H::Dialog_Tool, H::Button_Start));

  // Close: tool state 0, single mode, redraw; the window is gone.
  R::clear();
  send(K::PushButton, H::Button_Close);
  EXPECT_FALSE(H::Tool().active);
  ASSERT_EQ(R::calls().size(), 3u);
  EXPECT_EQ(R::calls()[0].name, "Set_Tool_Menu_State");
  EXPECT_EQ(R::calls()[0].args, std::vector<std::string>{"0"});
  EXPECT_EQ(R::calls()[1].name, "Set_Mode_Single");
  EXPECT_EQ(R::calls()[2].name, "Plot_Current_Mode");
  EXPECT_EQ(K::test::dialog_widget(H::Dialog_Tool), nullptr);

  // Opened again and closed by its close box, without Start: the new wavelength stays in profile 1.
  answer_input(1.54f);
  H::Start_HKL_Gen();
  EXPECT_TRUE(H::Tool().active);
  EXPECT_NEAR(H::Tool().cell(1), 5.25f, 1e-5f) << "the cell persists between openings";
  EXPECT_EQ(H::Tool().divisor(1), 200.0f);
  send(K::CloseRequest, 0);
  EXPECT_FALSE(H::Tool().active);
  EXPECT_EQ(P::Pattern(1).x_conversion(1), 1.54f);
  // A failed input shows its message; a cancelled one shows none.
  K::test::answer_box(1);
  when_shown(H::Dialog_Input, [] {
    K::WDialogSelect(H::Dialog_Input);
    K::WDialogPutReal(H::Field_Lambda, 0.0f);
    K::test::click_button(H::Dialog_Input, K::IDOK);
  });
  H::Start_HKL_Gen();
  EXPECT_EQ(K::test::last_box().text, "Bad wavelength");
  EXPECT_FALSE(H::Tool().active);
  EXPECT_EQ(K::test::unanswered(), 0);
}

// The ties table as the window shows it, system by system: editing (Set_Cell_Constraints), generating (Start) and
// editing again (Stop).
TEST(VanexHKLGen, FieldStatesOfTheTies) {
  struct Row { const char* symbol; const char* system; bool free[6]; float tied[6]; };
  const Row rows[] = {
      {"P -1", "Triclinic", {true, true, true, true, true, true}, {5, 6, 7, 80, 100, 70}},
      {"P 21/c", "Monoclinic", {true, true, true, false, true, false}, {5, 6, 7, 90, 100, 90}},
      {"P b m n", "Orthorhombic", {true, true, true, false, false, false}, {5, 6, 7, 90, 90, 90}},
      {"I 41/a m d", "Tetragonal", {true, false, true, false, false, false}, {5, 5, 7, 90, 90, 90}},
      {"R -3 c", "Trigonal", {true, false, true, false, false, false}, {5, 5, 7, 90, 90, 120}},
      {"P 63/m m c", "Hexagonal", {true, false, true, false, false, false}, {5, 5, 7, 90, 90, 120}},
      {"F m -3 m", "Cubic", {true, false, false, false, false, false}, {5, 5, 5, 90, 90, 90}},
  };
  const int d = H::Dialog_Tool;
  for (const Row& r : rows) {
    tool_with(r.symbol, r.system, {5, 6, 7, 80, 100, 70});
    add_profile("2theta", {10.0f, 100.0f}, 1.5406f);
    Vanex_Test_Access::store().xspace = "2theta";
    Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
    Vanex_Test_Access::shared().Plot_Xmax = 40.0f;
    for (int pass = 0; pass < 2; ++pass) {
      const std::string what = std::string(r.system) + (pass == 0 ? " editing" : " after Stop");
      if (pass == 0) {
        H::Set_Cell_Constraints();
        H::Put_Cell_Fields();
      } else {
        send(K::PushButton, H::Button_Stop);
      }
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(H::Tool().cell(i + 1), r.tied[i]) << what << " " << i;
        EXPECT_EQ(field_value(H::Cell_Field[i]), r.tied[i]) << what << " " << i;
        EXPECT_EQ(enabled(d, H::Cell_Field[i]) && !read_only(d, H::Cell_Field[i]), r.free[i]) << what << " " << i;
        EXPECT_TRUE(enabled(d, H::Cell_Field[i])) << what << " " << i << ": tied fields are shown read-only";
        EXPECT_FALSE(enabled(d, H::Cell_Slider[i])) << what << " " << i;
        EXPECT_TRUE(enabled(d, H::Fine_Box[i])) << what << " " << i << ": shown, read-only";
      }
      EXPECT_TRUE(enabled(d, H::Button_Start) && enabled(d, H::Button_Change)) << what;
      EXPECT_FALSE(enabled(d, H::Button_Stop)) << what;
      K::WDialogSelect(d);
      vx::rt::Text<30> sym{}, sys{};
      K::WDialogGetString(H::Label_Symbol, sym);
      K::WDialogGetString(H::Label_Crystal_System, sys);
      EXPECT_EQ(sym.trimmed(), r.symbol) << what;
      EXPECT_EQ(sys.trimmed(), r.system) << what;
      if (pass == 1) break;

      send(K::PushButton, H::Button_Start);
      ASSERT_GT(W::State().N_HKL_Marks, 0) << r.system;
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(slider_value(H::Cell_Slider[i]), 0) << r.system << " " << i;
        EXPECT_TRUE(enabled(d, H::Cell_Slider[i])) << r.system << " " << i << ": tied sliders are shown read-only";
        EXPECT_EQ(K::test::field_widget(d, H::Cell_Slider[i])->testAttribute(Qt::WA_TransparentForMouseEvents),
                  !r.free[i]) << r.system << " slider " << i;
        EXPECT_EQ(K::test::field_widget(d, H::Fine_Box[i])->testAttribute(Qt::WA_TransparentForMouseEvents),
                  !r.free[i]) << r.system << " Fine box " << i;
        EXPECT_TRUE(read_only(d, H::Cell_Field[i])) << r.system << " " << i;
        EXPECT_EQ(H::Tool().reference(i + 1), r.tied[i]) << r.system << " " << i;
      }
      EXPECT_FALSE(enabled(d, H::Button_Start) || enabled(d, H::Button_Change)) << r.system;
      EXPECT_TRUE(enabled(d, H::Button_Stop)) << r.system;
    }
  }
  // A crystal-system text that is none of the seven leaves the cell and the fields' states as they were.
  tool_with("P b m n", "", {5, 6, 7, 80, 100, 70});
  H::Set_Cell_Constraints();
  EXPECT_EQ(H::Tool().cell(4), 80.0f);
  EXPECT_FALSE(enabled(d, H::Cell_Slider[0]));
  EXPECT_TRUE(enabled(d, H::Button_Start));
}

// "Change": the input again; on success the new group's ties, without new marks; on failure its message, and none
// for a cancel.
TEST(VanexHKLGen, ChangeButton) {
  tool_with("P b m n", "Orthorhombic", {5, 6, 7, 90, 90, 90});
  add_profile("2theta", {10.0f, 100.0f}, 1.5406f);
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 40.0f;
  H::Set_Cell_Constraints();
  ASSERT_EQ(generate(), "");
  const int marks = W::State().N_HKL_Marks;
  when_shown(H::Dialog_Input, [] {
    K::WDialogSelect(H::Dialog_Input);
    K::WDialogPutString(H::Field_Space_Group, "F m -3 m");
    K::test::click_button(H::Dialog_Input, K::IDOK);
  });
  send(K::PushButton, H::Button_Change);
  EXPECT_EQ(H::Tool().symbol.trimmed(), "F m -3 m");
  EXPECT_EQ(H::Tool().cell(2), 5.0f) << "the cubic ties";
  EXPECT_EQ(field_value(H::Cell_Field[2]), 5.0f);
  EXPECT_TRUE(read_only(H::Dialog_Tool, H::Cell_Field[1]));
  K::WDialogSelect(H::Dialog_Tool);
  vx::rt::Text<30> sys{};
  K::WDialogGetString(H::Label_Crystal_System, sys);
  EXPECT_EQ(sys.trimmed(), "Cubic");
  EXPECT_EQ(W::State().N_HKL_Marks, marks) << "the marks are not rebuilt";

  K::test::answer_box(1);
  when_shown(H::Dialog_Input, [] {
    K::WDialogSelect(H::Dialog_Input);
    K::WDialogPutString(H::Field_Space_Group, "");
    K::test::click_button(H::Dialog_Input, K::IDOK);
  });
  send(K::PushButton, H::Button_Change);
  EXPECT_EQ(K::test::last_box().text, "Empty SPGR field");
  EXPECT_EQ(H::Tool().symbol.trimmed(), "F m -3 m");
  const int unanswered = K::test::unanswered();
  when_shown(H::Dialog_Input, [] { K::test::click_button(H::Dialog_Input, K::IDCANCEL); });
  send(K::PushButton, H::Button_Change);
  EXPECT_EQ(K::test::unanswered(), unanswered) << "a cancel shows no box";
  // The menu command too shows nothing for a cancel, and opens no window.
  K::WDialogUnload(H::Dialog_Tool);
  Vanex_Test_Access::values<H::Tool_Record>().active = false;
  when_shown(H::Dialog_Input, [] { K::test::click_button(H::Dialog_Input, K::IDCANCEL); });
  H::Start_HKL_Gen();
  EXPECT_EQ(K::test::unanswered(), unanswered);
  EXPECT_FALSE(H::Tool().active);
  EXPECT_EQ(K::test::dialog_widget(H::Dialog_Tool), nullptr);
}

// After a slider move a failed generation is not shown: the marks stay, the window is redrawn.
TEST(VanexHKLGen, SliderFailuresAreNotShown) {
  tool_with("P m -3 m", "Cubic", {5, 5, 5, 90, 90, 90});
  add_profile("2theta", {10.0f, 100.0f}, 1.5406f);
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 60.0f;
  H::Set_Cell_Constraints();
  send(K::PushButton, H::Button_Start);
  const int marks = W::State().N_HKL_Marks;
  ASSERT_GT(marks, 0);
  const int unanswered = K::test::unanswered();
  R::clear();
  Vanex_Test_Access::shared().Plot_Xmin = -10.0f;  // sin(theta)/lambda of the lower limit below 0: "Error liminf*limsup < 0.0001"
  move_slider(H::Cell_Slider[0], 10);
  EXPECT_NEAR(H::Tool().cell(1), 5.25f, 1e-5f) << "the cell still follows the slider";
  EXPECT_EQ(W::State().N_HKL_Marks, marks);
  EXPECT_EQ(R::count("Plot_Current_Mode"), 1);
  EXPECT_EQ(K::test::unanswered(), unanswered) << "no box";
}

// A symbol that gives no group blanks the stored crystal system; the next generation rebuilds the group from the
// stored symbol, which is still the last good one, and takes its system back.
TEST(VanexHKLGen, BadSymbolThenGeneration) {
  fresh_window();
  H::Register_HKL_Dialogs();
  Vanex_Test_Access::values<H::Tool_Record>() = H::HKL_Gen_State{};
  add_profile("d-space", {1.0f, 2.0f});
  Vanex_Test_Access::store().xspace = "d-space";
  Vanex_Test_Access::shared().Plot_Xmin = 1.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 6.0f;
  when_shown(H::Dialog_Input, [] {
    K::WDialogSelect(H::Dialog_Input);
    K::WDialogPutString(H::Field_Space_Group, "F m -3 m");
    K::test::click_button(H::Dialog_Input, K::IDOK);
  });
  bool err = true;
  vx::rt::Text<500> msg{};
  H::Get_HKL_Gen_Input(err, msg);
  ASSERT_FALSE(err);
  when_shown(H::Dialog_Input, [] {
    K::WDialogSelect(H::Dialog_Input);
    K::WDialogPutString(H::Field_Space_Group, "F m -3 x");
    K::test::click_button(H::Dialog_Input, K::IDOK);
  });
  H::Get_HKL_Gen_Input(err, msg);
  EXPECT_EQ(msg.trimmed(), "Bad SPGR, unknow CrystalSys");
  EXPECT_EQ(H::Tool().symbol.trimmed(), "F m -3 m");
  EXPECT_TRUE(H::Tool().crystal_system.blank()) << "the lattice and system parse, the group does not";
  Vanex_Test_Access::values<H::Tool_Record>().cell = vx::rt::FVec<float, 6>{4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  K::WDialogLoad(H::Dialog_Tool);
  H::Put_Cell_Fields();
  K::WDialogPutReal(H::Cell_Field[0], 9.0f);  // not read: no system names the free parameters
  ASSERT_EQ(generate(), "");
  EXPECT_EQ(H::Tool().crystal_system.trimmed(), "Cubic");
  EXPECT_EQ(H::Tool().cell(1), 4.0f);
  // F m -3 m, a = 4 between d 1 and 6: 1 1 1, 2 0 0, 2 2 0, 3 1 1, 2 2 2 (d 2.31 ... 1.15), and 4 0 0 at d 1.
  EXPECT_EQ(W::State().N_HKL_Marks, 6);
  EXPECT_EQ(W::State().HKL_Marks(1).label.trimmed(), " 1 1 1");
  // A stored symbol that builds no group (never one the input accepted) gives no marks as a success.
  Vanex_Test_Access::values<H::Tool_Record>().symbol = "F m -3 x";
  EXPECT_EQ(generate(), "Bad SPGR, unknow CrystalSys");
  EXPECT_EQ(W::State().N_HKL_Marks, 6);
}

// Real input on the shown window, through the kit's queue and the loop's router: the buttons always, the slider and
// the Fine box only while generating.
TEST(VanexHKLGen, RealInputThroughTheQueue) {
  fresh_window();
  H::Register_HKL_Dialogs();
  Vanex_Test_Access::values<H::Tool_Record>() = H::HKL_Gen_State{};
  add_profile("2theta", {10.0f, 20.0f, 30.0f, 40.0f, 50.0f}, 1.5406f);
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 50.0f;
  when_shown(H::Dialog_Input, [] {
    K::WDialogSelect(H::Dialog_Input);
    K::WDialogPutString(H::Field_Space_Group, "F m -3 m");
    K::test::click_button(H::Dialog_Input, K::IDOK);
  });
  H::Start_HKL_Gen();
  ASSERT_TRUE(H::Tool().active);
  auto pump = [] {
    K::test::settle();
    int n = 0, itype = 0;
    K::Win_Message m;
    for (K::WMessagePeek(itype, m); itype != 0; K::WMessagePeek(itype, m), ++n) vanex_main::Dispatch_Message(itype, m);
    return n;
  };
  auto drag = [](int slider, int p) {
    auto* s = qobject_cast<QSlider*>(K::test::field_widget(H::Dialog_Tool, slider));
    ASSERT_NE(s, nullptr);
    s->setSliderDown(true);
    s->setSliderPosition(p);
    s->setSliderDown(false);
  };
  pump();
  ASSERT_TRUE(K::test::click_button(H::Dialog_Tool, H::Button_Start));
  EXPECT_GE(pump(), 1);
  ASSERT_GT(W::State().N_HKL_Marks, 0);
  drag(H::Cell_Slider[0], 20);
  EXPECT_GE(pump(), 1);
  EXPECT_NEAR(H::Tool().cell(1), 5.5f, 1e-5f);
  EXPECT_EQ(slider_value(H::Cell_Slider[2]), 20) << "c follows a";
  K::test::click_button(H::Dialog_Tool, H::Fine_Box[0]);
  pump();
  EXPECT_EQ(H::Tool().divisor(1), 10000.0f);
  EXPECT_EQ(slider_value(H::Cell_Slider[0]), 0);
  ASSERT_TRUE(K::test::click_button(H::Dialog_Tool, H::Button_Stop));
  pump();
  EXPECT_TRUE(enabled(H::Dialog_Tool, H::Button_Start));
  // Editing again: field changes are off, a slider moved by hand changes nothing.
  drag(H::Cell_Slider[0], 30);
  EXPECT_EQ(pump(), 0);
  EXPECT_NEAR(H::Tool().cell(1), 5.5f, 1e-5f);
  ASSERT_TRUE(K::test::click_button(H::Dialog_Tool, H::Button_Close));
  pump();
  EXPECT_FALSE(H::Tool().active);
  EXPECT_EQ(W::State().Tool_State, 0);
}

}  // namespace
