#include "window/vanex_sequential_dialog.hpp"

#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "core/vanex_configuration.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "vanex_dialogs.hpp"
#include "vanex_window_calls.hpp"

struct vanex_dialogs::Sequential_Script_Access {
  static constexpr Sequential_Script& Values = Sequential_Script_Record::Values;
};

namespace vanex_dialogs {

namespace {

namespace K = vx::kit;
using ORVL_GUI_Messages::Show_Error_Message;

constexpr auto load_dialog = Load_Dialog<Register_Engine_Run_Dialogs>;

bool chosen(std::string_view filter, std::string_view title, std::string& name) {
  vx::rt::Text<512> file;
  K::WSelectFile(filter, K::DirChange | K::AppendExt, file, title);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || file.trimmed().empty()) return false;
  name = file.trimmed();
  return true;
}

void select_control_file() {
  std::string name;
  if (!chosen("Input PCR File (*.pcr)|*.pcr|", "Select PCR file", name)) return;
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  Sequential_Script_Access::Values.name =
      name + (vanex_configuration::State().OS_Tag == "WIND" ? "_VXseq.bat" : "_VXseq.sh");
  K::WDialogSelect(Dialog_Sequential);
  K::WDialogPutString(Field_Seq_Control, name);
}

void select_temperature_file() {
  std::string name;
  if (!chosen("Input temp File |*.*|", "Select Temperature file", name)) return;
  // Only a Windows name loses its folder: the engine looks for the file in the folder of the run.
  const std::size_t bs = name.find_last_of('\\');
  if (bs != std::string::npos) name.erase(0, bs + 1);
  K::WDialogSelect(Dialog_Sequential);
  K::WDialogPutString(Field_Seq_Temperatures, name);
}

std::string field_text(int field) {
  vx::rt::Text<200> t;
  K::WDialogGetString(field, t);
  return t.trimmed();
}

std::string yes_no(int field) {
  int state = 0;
  K::WDialogGetCheckBox(field, state);
  return state == 1 ? "Y" : "N";
}

// The arguments as the fields hold them now.
std::string command_text() {
  K::WDialogSelect(Dialog_Sequential);
  int first = 1, last = 2;
  K::WDialogGetInteger(Spin_Seq_First, first);
  K::WDialogGetInteger(Spin_Seq_Last, last);
  std::string t = "seq";
  t.append(1, ' ').append(field_text(Field_Seq_Control));
  t.append(1, ' ').append(field_text(Field_Seq_Data_Code));
  t.append(1, ' ').append(vx::rt::sformat_fitted("(i6)", first));
  t.append(1, ' ').append(vx::rt::sformat_fitted("(i6)", last));
  for (int f : {Check_Seq_Save_Prf, Check_Seq_Save_Hkl, Check_Seq_Save_Mic, Check_Seq_Save_Dis, Check_Seq_Calc})
    t.append(1, ' ').append(yes_no(f));
  const std::string temperatures = field_text(Field_Seq_Temperatures);
  if (!temperatures.empty()) t.append(" -temp ").append(temperatures);
  return t;
}

bool script_asked() {
  int state = 0;
  K::WDialogSelect(Dialog_Sequential);
  K::WDialogGetCheckBox(Check_Seq_Script, state);
  return state == 1;
}

}  // namespace

void Sequential_Refinement_Dialog(vx::rt::TextRef command, int& ierr, vx::rt::TextRef message) {
  ierr = -1;
  message = "Cancelled";
  if (!load_dialog(Dialog_Sequential)) return;
  K::WDialogPutInteger(Spin_Seq_First, 1);
  K::WDialogPutInteger(Spin_Seq_Last, 2);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (kind == K::Expose && !m.dialog && m.win == 0) {
      vanex_window_calls::Refresh_Plot_Window();
      continue;
    }
    if (!m.dialog || m.win != Dialog_Sequential) continue;
    const int button = kind == K::CloseRequest ? K::IDCANCEL : kind == K::PushButton ? m.value1 : 0;
    if (button == Button_Seq_Select_Control) select_control_file();
    if (button == Button_Seq_Select_Temperatures) select_temperature_file();
    if (button == K::IDCANCEL) {
      K::WDialogUnload(Dialog_Sequential);
      return;
    }
    if (button != K::IDOK) continue;
    // A script without a chosen control file would have no place beside it: the dialog stays for the choice.
    if (script_asked() && Sequential_Script_Name().empty()) {
      Show_Error_Message(Script_Needs_Control);
      continue;
    }
    break;
  }
  const std::string text = command_text();
  command = text;
  if (script_asked()) {
    if (!Staged_Output::Write_Lines(Sequential_Script_Name(), {"vardexc " + text}).ok())
      Show_Error_Message("Unable to write the script " + Sequential_Script_Name());
  }
  ierr = 0;
  message = " ";
  K::WDialogUnload(Dialog_Sequential);
}

}  // namespace vanex_dialogs
