// The dialog resources of the engine runs: the sequential mode (151) and the pair-distribution input (184).
#include <string>
#include <utility>

#include "kit/kit.hpp"
#include "window/vanex_pdf_input.hpp"
#include "window/vanex_sequential_dialog.hpp"

namespace vanex_dialogs {

// Hands the kit one filling function for each of two dialogs, and each function writes captions,
// fields and bounds into the Dialog_Spec it receives. The sequential dialog lists its fields
// without positions, while the pair-distribution dialog places its controls with at(x, y, width,
// height) inside an area of 520 by 358. No field values are loaded or read here: the field numbers
// tie these layouts to the code that uses them.
void Register_Engine_Run_Dialogs() {
  namespace K = vx::kit;
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Sequential, [](K::Dialog_Spec& d) {
    d.caption = "Sequential mode of Vardex:";
    d.default_button = K::IDOK;
    d.add(Field_Seq_Control, FK::Text, "Enter PCR filename :");
    d.add(Button_Seq_Select_Control, FK::PushButton, "Select PCR file");
    d.add(Field_Seq_Data_Code, FK::Text, "Data file code [.ext] :");
    // Both spinners run from 1 to 2147483647, the largest 32-bit signed integer, so a number
    // picked here still fits an int.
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
  // Dialog 184 keeps the resource's layout: the atoms panel takes the dialog's width, so that its lines show whole.
  K::WDialogRegister(Dialog_Pdf_Input, [](K::Dialog_Spec& d) {
    d.caption = "Preparation of a QVL file appropriate for Pairgen";
    d.width = 520;
    d.height = 358;
    int label = 2000;  // the resource's labels, numbered apart from the fields
    // Each call takes the next number, so the first label is 2001 and the last, for the output
    // name, is 2013. A label added in between shifts the numbers after it.
    auto text = [&](std::string caption, int x, int y, int w) {
      d.add(++label, FK::Label, std::move(caption)).at(x, y, w, 10);
    };
    d.add(Button_Import_Cif, FK::PushButton, "Import Cif").at(6, 6, 64, 14);
    d.add(Button_Import_Qvl, FK::PushButton, "Import QVL").at(74, 6, 64, 14);
    d.add(Button_Import_Pcr, FK::PushButton, "Import PCR").at(142, 6, 64, 14);
    d.add(Button_Import_Shelx, FK::PushButton, "Import SHELX").at(210, 6, 64, 14);
    text("Cell parameters:", 6, 26, 80);
    text("a           b           c          alpha     beta      gamma", 90, 26, 290);
    d.add(Field_Pdf_Cell, FK::Text).at(6, 38, 380, 12);
    text("Space Group:", 392, 26, 120);
    d.add(Field_Pdf_Group, FK::Text).at(392, 38, 122, 12);
    d.add(Radio_Pdf_Neutrons, FK::Radio, "Neutrons").at(6, 56, 60, 12);
    // Naming the first radio button as the group makes the two radiations exclude each other.
    d.add(Radio_Pdf_Xrays, FK::Radio, "X-rays").at(70, 56, 60, 12).radio_group = Radio_Pdf_Neutrons;
    d.add(Button_Pdf_Run, FK::PushButton, "Run Pairgen").at(434, 54, 80, 14);
    text("Atoms window.        Enter atom strings as:     Label     Species       x/a     y/b     z/c     Biso    Occ",
         6, 76, 508);
    d.add(Field_Pdf_Atoms, FK::MultiText).at(6, 88, 508, 150).font(11, false, true);
    // Fills two columns of four rows: k = 5 gives column 1, row 1, so x = 266, y = 262 and a value
    // field from 454 to 512. Names and fields are read with the same k, so both arrays must keep
    // the same order.
    for (int k = 0; k < 8; ++k) {
      const int column = k < 4 ? 0 : 1, row = k % 4;
      const int x = 6 + 260 * column, y = 246 + 16 * row;
      text(Pdf_Real_Names[k], x, y + 1, column == 0 ? 60 : 184);
      d.add(Pdf_Real_Fields[k], FK::Real, "", "(f10.4)").at(column == 0 ? x + 66 : x + 188, y, 58, 12);
    }
    text("Name of the output QVL file", 6, 315, 120);
    d.add(Field_Pdf_Output, FK::Text).at(130, 314, 250, 12);
    d.add(Button_Pdf_Save, FK::PushButton, "Save QVL").at(350, 336, 80, 14);
    d.add(K::IDCANCEL, FK::PushButton, "Cancel").at(434, 336, 80, 14);
  });
}

}  // namespace vanex_dialogs
