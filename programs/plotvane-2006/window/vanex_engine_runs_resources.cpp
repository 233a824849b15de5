// The dialog resources of the engine runs: the sequential mode (151) and the pair-distribution input (184).
#include "kit/kit.hpp"
#include "window/vanex_sequential_dialog.hpp"

namespace vanex_dialogs {

void Register_Engine_Run_Dialogs() {
  namespace K = vx::kit;
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Sequential, [](K::Dialog_Spec& d) {
    d.caption = "Sequential mode of Vardex:";
    d.default_button = K::IDOK;
    d.add(Field_Seq_Control, FK::Text, "Enter PCR filename :");
    d.add(Button_Seq_Select_Control, FK::PushButton, "Select PCR file");
    d.add(Field_Seq_Data_Code, FK::Text, "Data file code [.ext] :");
    K::Field_Spec& first = d.add(Spin_Seq_First, FK::IntSpinner, "Enter first number :");
    first.min = 1;
    first.max = 2147483647.0;
    K::Field_Spec& last = d.add(Spin_Seq_Last, FK::IntSpinner, "Enter last number :");
    last.min = 1;
    last.max = 2147483647.0;
    d.add(Check_Seq_Save_Prf, FK::CheckBox, "Save PRF files");
    d.add(Check_Seq_Save_Hkl, FK::CheckBox, "Save HKL files");
    d.add(Check_Seq_Save_Mic, FK::CheckBox, "Save MIC/SIZ/STR files");
    d.add(Check_Seq_Save_Dis, FK::CheckBox, "Save DIS files");
    d.add(Check_Seq_Calc, FK::CheckBox, "Generate CALC files");
    d.add(Field_Seq_Temperatures, FK::Text, "File with temperatures (if needed)");
    d.add(Button_Seq_Select_Temperatures, FK::PushButton, "Select Temperature file");
    d.add(Check_Seq_Script, FK::CheckBox, "Generate Script for VX-Seq");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

}  // namespace vanex_dialogs
