// The magnetic calculator's window: dialog 102 as the main window's content, its message loop and push buttons.
#include "Kolorgrp_Main.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>
#include <QWidget>
#include <functional>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "core/Kolorgrp_Actions.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "core/kolorgrp_test_support.hpp"
#include "programs/common/text_fit_support.hpp"
#include "rt/text.hpp"
#include "support/program_run_support.hpp"

namespace fs = std::filesystem;
namespace K = vx::kit;
namespace T = vx::kit::test;
namespace KA = Kolorgrp_Actions;
namespace KM = Kolorgrp_Main;

namespace {

// The run the window would own, renewed by each case.
KA::Session session;

std::string Field(int field) {
  std::string t(65535, ' ');
  K::WDialogSelect(KM::Main_Dialog);
  K::WDialogGetString(field, vx::rt::TextRef(t));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}
int Integer(int field) {
  int v = -1;
  K::WDialogGetInteger(field, v);
  return v;
}
// What the output field shows: the listing text, its line ends as the multi-line field keeps them (LF).
std::string As_Shown(std::string text) {
  for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
  return text;
}
// The listing, after checking that the output field shows it.
std::string Listing() {
  const std::string s = Listing_Text::shown();
  EXPECT_EQ(Field(1036), As_Shown(s));
  return s;
}
void Put(int field, const std::string& text) {
  K::WDialogSelect(KM::Main_Dialog);
  K::WDialogPutString(field, text);
}
// A button as the loop handles it: the box read first, then the button.
bool Press(int button) {
  KM::check_output_box(session);
  return KM::magnetic_group_dialog(session, button);
}

// Runs act once the dialog is shown (its own loop then runs; act answers it).
void When_Shown(int dialog, std::function<void()> act, int tries = 5000) {
  QTimer::singleShot(1, [dialog, act, tries]() {
    QWidget* d = T::dialog_widget(dialog);
    if (d && d->isVisible())
      act();
    else if (tries > 0)
      When_Shown(dialog, act, tries - 1);
  });
}

class KolorgrpMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kolorgrp_test::Load_Database();
    dir_ = fs::temp_directory_path() / ("kolorgrp_main_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    T::reset();
    session = {};
    KM::open_main_window();
  }
  void TearDown() override {
    std::string ignored;
    KA::close_output_file(session, ignored);
    T::reset();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

TEST_F(KolorgrpMainTest, TheDialogStartsWithItsInitialTexts) {
  EXPECT_EQ(Field(1043), "a,b,c;0,0,0");
  EXPECT_EQ(Field(1042), "Enter coordinates & moments in this field as 6 real numbers");
  EXPECT_EQ(Field(1036), "");
  int box = -1;
  K::WDialogGetCheckBox(1027, box);
  EXPECT_EQ(box, 0);
  // Orbit of an Atom with the field's initial text.
  EXPECT_TRUE(Press(1040));
  EXPECT_EQ(T::last_box().text, "The coordinates in (x,y,z)-field are not correct!");
  EXPECT_EQ(T::last_box().title, "Error Message");
  // Full Info with field 1011 at 0.
  EXPECT_TRUE(Press(1002));
  EXPECT_EQ(T::last_box().text, "Bad Magnetic Space Group Number");
  EXPECT_FALSE(Press(1055));
}

// Every label, button and one-line field shows its whole text at the window's size: groups of every kind of
// centrosymmetry (the longest text a field takes) and of the longest system name.
TEST_F(KolorgrpMainTest, EveryTextOfTheWindowIsShownWhole) {
  QWidget* dialog = T::dialog_widget(KM::Main_Dialog);
  ASSERT_NE(dialog, nullptr);
  T::settle();
  EXPECT_EQ(text_fit::cut_texts(dialog), "") << "before a group";
  std::set<std::string> seen;
  for (int number = 1; number <= 1651; number += 7) {
    Put(1001, std::to_string(number));
    ASSERT_TRUE(Press(1009));
    const std::string centre = Field(1028);
    if (!seen.insert(centre + "|" + Field(1005)).second) continue;
    T::settle();
    EXPECT_EQ(text_fit::cut_texts(dialog), "") << "group " << number;
  }
  EXPECT_GE(seen.size(), 3u);
}

TEST_F(KolorgrpMainTest, ARefusedGroupShowsTheFormerGroupAgain) {
  struct Step {
    std::string text;
    bool refused;
    int number;
    std::string bns;
  };
  // Before any group the empty group's fields and listing; after one, that group's.
  for (const Step& s : {Step{"1652", true, 0, ""}, Step{"1651", false, 1651, "Ia'-3'd'"}, Step{"1652", true, 1651, "Ia'-3'd'"},
                        Step{std::string(40, 'P'), true, 1651, "Ia'-3'd'"}}) {
    T::answer_box(1);
    Put(1001, s.text);
    const int unanswered = T::unanswered();
    EXPECT_TRUE(Press(1009));
    if (s.refused) {
      EXPECT_FALSE(T::last_box().text.empty()) << s.text;
    }
    EXPECT_EQ(T::unanswered(), unanswered);
    EXPECT_EQ(Integer(1011), s.number) << s.text;
    EXPECT_EQ(Field(1017), s.bns) << s.text;
    EXPECT_EQ(Listing(), s.number == 0 ? "\r\nSetting: \r\n\r\n" : "\r\nSetting: a,b,c;0,0,0\r\n\r\n   Lattice centring vector #   1   (1/2,1/2,1/2)\r\n")
        << s.text;
  }
  EXPECT_EQ(Field(1005), "Cubic");
  EXPECT_EQ(Integer(1025), 96);
  // A blank group text.
  Put(1001, "");
  EXPECT_TRUE(Press(1009));
  EXPECT_EQ(T::last_box().text, "The symbol or the number of a group must be given");
  EXPECT_TRUE(Press(1008));
  EXPECT_EQ(T::last_box().text, "The symbol of a Crystallographic Space Group must be given!");
}

TEST_F(KolorgrpMainTest, TheOutputFileHoldsTheListingsWhileTheBoxIsTickedTheFirstTime) {
  Put(1001, "62");
  K::WDialogPutCheckBox(1027, 1);
  EXPECT_TRUE(Press(1009));
  const std::string first = Listing();
  EXPECT_TRUE(Press(1008));  // the BNS family never reaches the file
  EXPECT_TRUE(Press(1006));
  const std::string second = Listing();
  // List Magnetic Groups, its selection cancelled: listed from the radio buttons as loaded, not in the file.
  bool answered = false;
  When_Shown(KM::Selection_Dialog, [&] {
    T::click_button(KM::Selection_Dialog, K::IDCANCEL);
    answered = true;
  });
  EXPECT_TRUE(Press(1004));
  EXPECT_TRUE(answered);
  EXPECT_TRUE(Listing().starts_with("\r\n List of Magnetic Space Group of all types for Crystal System: Triclinic   \r\n"));
  K::WDialogPutCheckBox(1027, 0);
  EXPECT_TRUE(Press(1026));  // after the file was closed
  K::WDialogPutCheckBox(1027, 1);
  Put(1045, "5 5 5");
  Put(1048, "90 90 90");
  EXPECT_TRUE(Press(1051));
  EXPECT_EQ(Listing().substr(0, 27), " => Direct cell parameters:");
  EXPECT_FALSE(KA::output_file_open(session));
  std::ifstream in(dir_ / "Spintell.txt", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string rule = "  " + std::string(45, '-');
  EXPECT_EQ(all.str(), rule + "\n        Output of the program Kolorgrp\n     (Version 1.0, December 2016)\n" + rule +
                           "\n\n" + first + "\n" + second + "\n");
}

// A database that cannot be read (missing, or cut short) gives the library's message in a box; the program then ends.
TEST_F(KolorgrpMainTest, AnUnreadableDatabaseIsSaidInABox) {
  const fs::path share = dir_ / "share";
  fs::create_directories(share / "Docs");
  setenv("VARDEX", share.c_str(), 1);
  EXPECT_FALSE(KM::load_database());
  EXPECT_FALSE(T::last_box().text.empty());
  EXPECT_EQ(T::last_box().title, "Error Message");
  {
    std::ifstream in(std::string(VX_SHARE_DIR) + "/Docs/magnetic_data.txt", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(share / "Docs" / "magnetic_data.txt", std::ios::binary) << whole.substr(0, whole.size() / 2);
  }
  EXPECT_FALSE(KM::load_database());
  EXPECT_FALSE(T::last_box().text.empty());
  setenv("VARDEX", VX_SHARE_DIR, 1);
  EXPECT_TRUE(KM::load_database());
}

TEST_F(KolorgrpMainTest, TheSelectionDialogChoosesTheSystemAndType) {
  bool answered = false;
  When_Shown(KM::Selection_Dialog, [&] {
    K::WDialogSelect(KM::Selection_Dialog);
    K::WDialogPutRadioButton(1039);
    K::WDialogPutRadioButton(1053);
    T::click_button(KM::Selection_Dialog, K::IDOK);
    answered = true;
  });
  EXPECT_TRUE(Press(1004));
  ASSERT_TRUE(answered);
  const std::vector<std::string> l = kolorgrp_test::Split_Lines(Listing());
  ASSERT_GT(l.size(), 5u);
  EXPECT_EQ(l[1], " List of Magnetic Space Group of type: 4 for Crystal System: Cubic       ");
  EXPECT_EQ(l[4].substr(0, 22), "  #   1 -> Number: 150");
}

TEST_F(KolorgrpMainTest, TheOGFamilyReachesTheFileAndMetricsSayTheirErrors) {
  K::WDialogPutCheckBox(1027, 1);
  Put(1001, "P_S1");
  EXPECT_TRUE(Press(1026));
  const std::string og = Listing();
  Put(1045, "5 5");
  EXPECT_TRUE(Press(1051));
  EXPECT_EQ(T::last_box().text, "Bad unit cell parameters!");
  Put(1045, "5 5 5");
  Put(1048, "");
  Put(1043, "");
  EXPECT_TRUE(Press(1051));
  EXPECT_EQ(T::last_box().text, "The unit cell angles must be given");
  Put(1048, "90,90,90");
  EXPECT_TRUE(Press(1051));
  EXPECT_EQ(Field(1043), "a,b,c;0,0,0");
  const std::string metrics = Listing();
  std::string error;
  EXPECT_TRUE(KA::close_output_file(session, error)) << error;
  std::ifstream in(dir_ / "Spintell.txt", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_TRUE(all.str().ends_with("\n\n" + og + "\n" + metrics + "\n"));
}

// Without a display the program says so in one line and ends with status 1, writing nothing.
TEST(KolorgrpProgram, WithoutADisplaySaysSoAndEnds) {
  namespace R = vxtest::program;
  const auto dir = R::Work("kolorgrp_program", "no_display");
  const R::Outcome r = R::Start(VX_PROGRAM_PATH, dir, "", "", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(R::Lines(r.screen).size(), 1u) << r.screen;
  EXPECT_TRUE(r.screen.starts_with(" => The magnetic calculator needs a display: ")) << r.screen;
  EXPECT_FALSE(std::filesystem::exists(dir / "Spintell.txt"));
}

}  // namespace
