// The dialog resources of the engine runs: the sequential mode (151) and the pair-distribution input (184).
#include "kit/kit.hpp"
#include "window/vanex_pdf_input.hpp"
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
  K::WDialogRegister(Dialog_Pdf_Input, [](K::Dialog_Spec& d) {
    d.caption = "Preparation of a QVL file appropriate for Pairgen";
    d.add(Button_Import_Cif, FK::PushButton, "Import Cif");
    d.add(Button_Import_Qvl, FK::PushButton, "Import QVL");
    d.add(Button_Import_Pcr, FK::PushButton, "Import PCR");
    d.add(Button_Import_Shelx, FK::PushButton, "Import SHELX");
    d.add(Field_Pdf_Cell, FK::Text, "Cell parameters:   a   b   c   alpha   beta   gamma");
    d.add(Field_Pdf_Group, FK::Text, "Space Group:");
    d.add(Radio_Pdf_Neutrons, FK::Radio, "Neutrons");
    d.add(Radio_Pdf_Xrays, FK::Radio, "X-rays").radio_group = Radio_Pdf_Neutrons;
    d.add(Field_Pdf_Atoms, FK::MultiText,
          "Atoms window.        Enter atom strings as:     Label     Species       x/a     y/b     z/c     Biso    Occ")
        .font(11, false, true);
    for (int k = 0; k < 8; ++k) d.add(Pdf_Real_Fields[k], FK::Real, Pdf_Real_Names[k], "(f10.4)");
    d.add(Field_Pdf_Output, FK::Text, "Name of the output QVL file");
    d.add(Button_Pdf_Save, FK::PushButton, "Save QVL");
    d.add(Button_Pdf_Run, FK::PushButton, "Run Pairgen");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

}  // namespace vanex_dialogs
