// The sequential-refinement dialog through the kit's seam: the engine's arguments with their spacing, the script
// beside the control file (run with sh, it makes the same series as the window's own run) and the refusals.
#include "window/vanex_sequential_dialog.hpp"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "Command_Words.hpp"
#include "core/vanex_configuration.hpp"
#include "kit/kit_test.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "rt/text.hpp"
#include "vanex_window_test_support.hpp"

namespace {

using namespace vanex_window_test;
namespace D = vanex_dialogs;
namespace T = vx::kit::test;
namespace fs = std::filesystem;

const std::string Sequential = std::string(VX_TEST_DATA_DIR) + "/engine/sequential/";

// Runs act once the dialog is shown (its own loop then serves what act queued).
void when_shown(std::function<void()> act, int tries = 5000) {
  QTimer::singleShot(1, [act, tries]() {
    QWidget* d = T::dialog_widget(D::Dialog_Sequential);
    if (d && d->isVisible()) act();
    else if (tries > 0) when_shown(act, tries - 1);
  });
}

struct Settings {
  std::string control_file;  // chosen through button 1400 when not blank
  std::string data_code;
  int first = 1, last = 2;
  bool prf = false, hkl = false, mic = false, dis = false, calc = false, script = false;
  std::string temperature_file;  // chosen through button 1711 when not blank
  bool cancel = false;
};

struct Outcome {
  std::string command;
  int ierr = 7;
  std::string message;
};

int Showing = 0;

Outcome run(const Settings& s) {
  ++Showing;
  when_shown([s] {
    if (!s.control_file.empty()) {
      T::answer({T::Answer_Kind::File, 1, {s.control_file}});
      T::click_button(D::Dialog_Sequential, D::Button_Seq_Select_Control);
    }
    if (!s.temperature_file.empty()) {
      T::answer({T::Answer_Kind::File, 1, {s.temperature_file}});
      T::click_button(D::Dialog_Sequential, D::Button_Seq_Select_Temperatures);
    }
    K::WDialogSelect(D::Dialog_Sequential);
    K::WDialogPutString(D::Field_Seq_Data_Code, s.data_code);
    K::WDialogPutInteger(D::Spin_Seq_First, s.first);
    K::WDialogPutInteger(D::Spin_Seq_Last, s.last);
    K::WDialogPutCheckBox(D::Check_Seq_Save_Prf, s.prf);
    K::WDialogPutCheckBox(D::Check_Seq_Save_Hkl, s.hkl);
    K::WDialogPutCheckBox(D::Check_Seq_Save_Mic, s.mic);
    K::WDialogPutCheckBox(D::Check_Seq_Save_Dis, s.dis);
    K::WDialogPutCheckBox(D::Check_Seq_Calc, s.calc);
    K::WDialogPutCheckBox(D::Check_Seq_Script, s.script);
    T::click_button(D::Dialog_Sequential, s.cancel ? K::IDCANCEL : K::IDOK);
    // A refused OK leaves the dialog up: it is then cancelled, by the showing that asked for it only.
    QTimer::singleShot(300, [showing = Showing] {
      if (showing == Showing && T::dialog_widget(D::Dialog_Sequential))
        T::click_button(D::Dialog_Sequential, K::IDCANCEL);
    });
  });
  Outcome o;
  std::string command(1024, ' '), message(80, ' ');
  D::Sequential_Refinement_Dialog(command, o.ierr, message);
  o.command = vx::rt::trim(command);
  o.message = vx::rt::trim(message);
  if (o.message.empty() && !message.empty() && message[0] == ' ') o.message = " ";
  return o;
}

std::map<std::string, std::string> prf_files(const Scratch& s) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(s.dir))
    if (e.path().extension() == ".prf") files[e.path().filename().string()] = s.read(e.path().filename().string());
  return files;
}

class SequentialDialog : public ::testing::Test {
 protected:
  Scratch s;
  std::string home = fs::current_path().string();
  void SetUp() override {
    open_main_window();
    Vanex_Test_Access::values<vanex_configuration::Configuration_Record>().OS_Tag = "LINU";
    Vanex_Test_Access::values<D::Sequential_Script_Record>().name.clear();
    for (const char* f : {"nacl_seq.pcr", "nacl_seq1.dat", "nacl_seq2.dat", "nacl_seq3.dat"})
      fs::copy_file(Sequential + f, s.path(f));
  }
  void TearDown() override { fs::current_path(home); }
};

TEST_F(SequentialDialog, TheArgumentsKeepTheirSpacingAndNoScriptIsWrittenUnasked) {
  Settings set;
  set.control_file = s.path("nacl_seq.pcr");
  set.data_code = "nacl_seq";
  set.first = 1;
  set.last = 20;
  set.prf = true;
  const Outcome o = run(set);
  EXPECT_EQ(o.ierr, 0);
  EXPECT_EQ(o.message, " ");
  EXPECT_EQ(o.command, "seq " + s.path("nacl_seq") + " nacl_seq      1     20 Y N N N N");
  EXPECT_FALSE(fs::exists(s.path("nacl_seq_VXseq.sh")));
  EXPECT_EQ(D::Sequential_Script_Name(), s.path("nacl_seq_VXseq.sh"));

  // Every check box and a temperature file of another folder, which keeps its folder here.
  Scratch other;
  const std::string temps = other.put("temps.txt", "1 300\n");
  // A number above six digits is written whole, never as asterisks the engine cannot read.
  set.hkl = set.mic = set.dis = set.calc = true;
  set.prf = false;
  set.first = 123456;
  set.last = 2147483647;
  set.temperature_file = temps;
  const Outcome t = run(set);
  EXPECT_EQ(t.command, "seq " + s.path("nacl_seq") + " nacl_seq 123456 2147483647 N Y Y Y Y -temp " + temps);

  set.cancel = true;
  const Outcome c = run(set);
  EXPECT_EQ(c.ierr, -1);
  EXPECT_EQ(c.message, "Cancelled");
}

TEST_F(SequentialDialog, TheScriptRunsTheSameSeriesAsTheWindow) {
  s.put("nacl_seq_VXseq.sh", "an older script\nof two lines\n");
  Settings set;
  set.control_file = s.path("nacl_seq.pcr");
  set.data_code = "nacl_seq";
  set.first = 1;
  set.last = 3;
  set.prf = true;
  set.script = true;
  const Outcome o = run(set);
  ASSERT_EQ(o.ierr, 0);
  EXPECT_EQ(s.read("nacl_seq_VXseq.sh"), "vardexc " + o.command + "\n");

  // The window's own run: the engine with the argument text's words, in the control file's folder.
  const std::string engine_dir = fs::path(VX_VARDEXC_PATH).parent_path().string();
  ::setenv("PATH", (engine_dir + ":" + std::getenv("PATH")).c_str(), 1);
  fs::current_path(s.dir);
  ASSERT_EQ(K::IOsCommand("vardexc", Command_Words::split(o.command), K::ProcBlocked | K::ProcHidden), 0);
  const auto window_run = prf_files(s);
  ASSERT_EQ(window_run.size(), 4u);
  for (const auto& [name, text] : window_run) fs::remove(s.path(name));
  fs::copy_file(Sequential + "nacl_seq.pcr", s.path("nacl_seq.pcr"), fs::copy_options::overwrite_existing);
  ASSERT_EQ(std::system(("sh nacl_seq_VXseq.sh </dev/null >/dev/null 2>&1")), 0);
  EXPECT_EQ(prf_files(s), window_run);
}

TEST_F(SequentialDialog, AScriptWithoutAControlFileOrAPlaceIsRefused) {
  Settings set;
  set.data_code = "nacl_seq";
  set.script = true;
  const Outcome o = run(set);
  // The OK is refused and the dialog stays, until it is cancelled.
  EXPECT_EQ(T::last_box().text, D::Script_Needs_Control);
  EXPECT_EQ(o.ierr, -1);
  EXPECT_EQ(o.message, "Cancelled");

  Vanex_Test_Access::values<D::Sequential_Script_Record>().name = s.path("no_such_folder/nacl_seq_VXseq.sh");
  const Outcome w = run(set);
  EXPECT_EQ(T::last_box().text, "Unable to write the script " + D::Sequential_Script_Name());
  EXPECT_EQ(w.ierr, 0);
  EXPECT_EQ(w.command, "seq  nacl_seq      1      2 N N N N N");
}

}  // namespace
