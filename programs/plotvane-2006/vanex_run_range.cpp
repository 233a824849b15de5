// The run-range dialog's loop and the folder listing it scans for run numbers; the option line is the core's.
#include "vanex_run_range.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"

namespace vanex_run_range {

namespace K = vx::kit;
namespace M = ORVL_GUI_Messages;
namespace W = vanex_shared_state;

namespace {

// Padded to the five characters of the menu item. Select_Numor_Range keeps the first four and
// trims them, so "P8T  " is returned as "P8T" and "NEPTO" as "NEPT".
const std::vector<std::string> Instruments = {"P8T  ", "V35  ", "H6R  ", "N7   ", "K3M  ", "NEPTO"};

// Reads from the dialog that is selected at the time, as do Ticked and Radio, so the run-range
// dialog must be loaded and selected before any of them is called.
std::string Field_Text(int field) {
  vx::rt::Text<512> t;
  K::WDialogGetString(field, t);
  return t.trimmed();
}

bool Ticked(int field) {
  int state = 0;
  K::WDialogGetCheckBox(field, state);
  return state != 0;
}

// The position of the pressed button within the group led by first_field, counted from 1; it stays
// 1 if the kit sets nothing.
int Radio(int first_field) {
  int position = 1;
  K::WDialogGetRadioButton(first_field, position);
  return position;
}

// The options of the dialog's fields, as the user left them.
Runpull_Options Read_Options(const std::string& instrument, const std::string& folder, int first, int last) {
  Runpull_Options o;
  o.instrument = instrument;
  o.folder = folder;
  o.first = first;
  o.last = last;
  K::WDialogGetReal(Field_Range_Monitor, o.monitor);
  // 1 is the "X,Y, Sigma" button, 2 the "Inst=5 Format" one.
  o.format = Radio(Field_Range_Format_Xys);
  o.code = Ticked(Field_Range_Code);
  vx::rt::Text<20> code;
  K::WDialogGetString(Field_Range_Code_File, code);
  o.code_file = code.trimmed();
  o.temperature_label = Ticked(Field_Range_Temperature_Label);
  // 1 saves each run alone, 2 adds blocks of add_n runs, 3 adds all into one file, 4 adds runs
  // whose temperatures lie within add_dt. Both numbers are read whatever the mode.
  o.add_mode = Radio(Field_Range_Add_Each);
  K::WDialogGetInteger(Field_Range_Add_N, o.add_n);
  K::WDialogGetReal(Field_Range_Add_dT, o.add_dt);
  return o;
}

// The instruction file and the box telling where it went; false (nothing written) when the line cannot be written.
bool Write_Instructions(const Runpull_Options& o, const std::string& output_folder) {
  // Asked before the file name is even read, so options that cannot form a line leave no file
  // behind. The caller keeps the dialog open after false, and the user can correct the fields.
  if (const std::string fault = vanex_runpull_options::Option_Line_Fault(o); !fault.empty()) {
    M::Show_Error_Message(fault);
    return false;
  }
  vx::rt::Text<40> name;
  K::WDialogGetString(Field_Range_File_Name, name);
  std::string file = name.trimmed();
  // With the folder "runs" and the separator '/' the name becomes "runs/runpull.inp"; without a
  // folder the name is used as typed.
  if (!output_folder.empty()) file = std::string(output_folder).append(1, W::State().PathSep).append(file);
  const std::string line = Option_Line(o);
  if (!Staged_Output::Write_Lines(file, {line}).ok()) {
    M::Show_Error_Message("Unable to write the Runpull input file " + file);
    return false;
  }
  std::string text = "Input File for Runpull: " + name.trimmed() + " has been created \r";
  if (!output_folder.empty()) text += "The directory to store data files is: \r" + output_folder + "\r";
  text += "The written command line is: \r" + line;
  M::Show_Info_Message(text);
  return true;
}

}  // namespace

// Both numbers are only widened, so the caller must start them at 999999 and 0. Names beginning
// 001234 and 001300 then give 1234 and 1300, while a folder without run names leaves the starting
// values, a range whose end lies below its beginning.
void Scan_Run_Numbers(std::string_view folder, int& first, int& last) {
  std::vector<std::string> names;
  K::IOsDirEntries(folder, "*", names);
  // Drops any error the listing left, so that a later check does not take it for its own.
  K::WInfoError();
  vanex_runpull_options::Run_Range_Of(names, first, last);
}

// Runs the dialog until OK is accepted or the user gives up. The outputs are first set to the
// cancelled state and written only on the two accepting paths, so leaving by Cancel or the close
// box needs no clean-up. Every exit breaks out of the loop to the common unloading at the end.
void Select_Numor_Range(vx::rt::TextRef instrument, vx::rt::TextRef folder, int& first, int& last, bool& compressed,
                        bool& save_only) {
  instrument = "";
  folder = "";
  first = 999999;
  last = 0;
  compressed = false;
  save_only = false;
  int scan_first = 999999, scan_last = 0;
  // Kept outside the loop, since it is set by one button press and used by a later one.
  std::string output_folder;
  Register_Run_Range_Dialog();
  K::WDialogLoad(Dialog_Run_Range);
  K::WDialogPutMenu(Field_Range_Instrument, Instruments, static_cast<int>(Instruments.size()), 1);
  K::WDialogPutInteger(Field_Range_First, 0);
  K::WDialogPutInteger(Field_Range_Last, 0);
  K::WDialogPutString(Field_Range_File_Name, "runpull.inp");
  K::WDialogPutReal(Field_Range_Monitor, 10000.0f, "(F12.2)");
  K::WDialogPutInteger(Field_Range_Add_N, 0);
  K::WDialogPutReal(Field_Range_Add_dT, 0.5f, "(F8.3)");
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  K::WMessageEnable(K::FieldChanged, 1);
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != Dialog_Run_Range) continue;
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    K::WDialogSelect(Dialog_Run_Range);
    if (m.value1 == Button_Range_Browse) {
      vx::rt::Text<512> dir(Field_Text(Field_Range_Folder));
      K::WSelectDir(K::DirChange, dir, "Select Data Directory");
      K::WInfoError();
      // The folder chooser may have changed the selected dialog, so this one is selected again
      // before its fields are written.
      K::WDialogSelect(Dialog_Run_Range);
      K::WDialogPutString(Field_Range_Folder, dir.trimmed());
      // The current folder is listed whether or not one was chosen: a cancelled browse scans it again.
      Scan_Run_Numbers("", scan_first, scan_last);
      K::WDialogPutInteger(Field_Range_First, scan_first);
      K::WDialogPutInteger(Field_Range_Last, scan_last);
    } else if (m.value1 == Button_Range_Output_Browse) {
      output_folder = Field_Text(Field_Range_Output_Folder);
      vx::rt::Text<512> dir(output_folder);
      K::WSelectDir(K::DirChange | K::DirCreate, dir, "Select Directory to store dat files and Runpull input file");
      K::WInfoError();
      K::WDialogSelect(Dialog_Run_Range);
      output_folder = dir.trimmed();
      K::WDialogPutString(Field_Range_Output_Folder, output_folder);
    } else if (m.value1 == K::IDCANCEL) {
      break;
    } else if (m.value1 == K::IDOK) {
      int selected = 1, n1 = 0, n2 = 0;
      vx::rt::Text<5> item;
      K::WDialogGetMenu(Field_Range_Instrument, selected, item);
      // Clears the error state first, so that the test after each read below tells of that read
      // alone.
      K::WInfoError();
      K::WDialogGetInteger(Field_Range_First, n1);
      const bool first_read = K::WInfoError() == 0;
      K::WDialogGetInteger(Field_Range_Last, n2);
      const bool last_read = K::WInfoError() == 0;
      // Run names are six digits: another number, or a field that holds none, names no run and no option of the
      // extractor.
      if (!first_read || !last_read || n1 < 0 || n1 > 999999 || n2 < 0 || n2 > 999999) {
        M::Show_Error_Message("Numors must lie within 0 and 999999");
        continue;
      }
      const std::string name = vx::rt::Text<4>(item.view()).trimmed();
      const std::string data_folder = Field_Text(Field_Range_Folder);
      // A reversed range, such as 1300 to 1234, is still returned with the instrument and folder,
      // but no instruction file is written and compressed and save_only stay false. Equal numbers
      // pass on as a range of one run.
      if (n2 < n1) {
        instrument = name;
        folder = data_folder;
        first = n1;
        last = n2;
        M::Show_Info_Message("No Numors for allocating are present!!!");
        break;
      }
      const bool only = Ticked(Field_Range_Save_Only);
      // Saving only the file implies writing it, so the box is ticked for the user and the test
      // below then finds it set.
      if (only) K::WDialogPutCheckBox(Field_Range_Write_File, 1);
      // The file is written only when its box is ticked. A failed write goes back to the dialog
      // with the outputs still in their cancelled state, so a Cancel after it returns a blank
      // instrument.
      if (Ticked(Field_Range_Write_File) &&
          !Write_Instructions(Read_Options(name, data_folder, n1, n2), output_folder))
        continue;
      instrument = name;
      folder = data_folder;
      first = n1;
      last = n2;
      // Position 2 of the group is the "Compressed" button.
      compressed = Radio(Field_Range_Plain) == 2;
      save_only = only;
      break;
    }
  }
  // Undoes the enabling done before the loop; the setting belongs to the kit and would otherwise
  // outlast this dialog.
  K::WMessageEnable(K::FieldChanged, 0);
  K::WInfoError();
  K::WDialogUnload(Dialog_Run_Range);
}

// Must run before the dialog is loaded, which Select_Numor_Range sees to at each call. The first
// button of a radio group leads it and the others name it in radio_group. Their order carries
// meaning, because Read_Options and the compressed test use positions: a button put between two
// others would shift the add modes.
void Register_Run_Range_Dialog() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Run_Range, [](K::Dialog_Spec& d) {
    d.caption = "Ostralab 2-axes Diffractometer and Numors";
    d.add(Field_Range_Instrument, FK::Menu, "Instrument Name:");
    d.add(Field_Range_Folder, FK::Text, "Data Directory");
    d.add(Button_Range_Browse, FK::PushButton, ".Browse...");
    d.add(Field_Range_First, FK::Integer, "Initial Numor");
    d.add(Field_Range_Last, FK::Integer, "Final Numor");
    d.add(Field_Range_Plain, FK::Radio, "Un-Compressed");
    d.add(Field_Range_Compressed, FK::Radio, "Compressed").radio_group = Field_Range_Plain;
    d.add(1001, FK::Group, "Items for running Runpull for powder instruments");
    d.add(Field_Range_Save_Only, FK::CheckBox, "Save only the Runpull file");
    d.add(Field_Range_Write_File, FK::CheckBox, "Save file to run Runpull       File Name:");
    d.add(Field_Range_File_Name, FK::Text, "");
    d.add(Field_Range_Output_Folder, FK::Text, "Directory for saving input file for Runpull and data files");
    d.add(Button_Range_Output_Browse, FK::PushButton, ".Browse..");
    d.add(Field_Range_Monitor, FK::Real, "Monitor for normalization in Runpull").format = "(F12.2)";
    d.add(1002, FK::Group, "Format of the data files");
    d.add(Field_Range_Format_Xys, FK::Radio, "X,Y, Sigma");
    d.add(Field_Range_Format_Inst5, FK::Radio, "Inst=5 Format").radio_group = Field_Range_Format_Xys;
    d.add(Field_Range_Code, FK::CheckBox, "Prepend a CodeFile to names     Codefile:");
    d.add(Field_Range_Code_File, FK::Text, "");
    d.add(Field_Range_Temperature_Label, FK::CheckBox, "Append the Temperature (in 0.01K) to the name of the files");
    d.add(Field_Range_Add_Each, FK::Radio, "Save each Numor independently");
    d.add(Field_Range_Add_Blocks, FK::Radio, "Add blocks of N Numors").radio_group = Field_Range_Add_Each;
    d.add(Field_Range_Add_All, FK::Radio, "Add Numors into a single file").radio_group = Field_Range_Add_Each;
    d.add(Field_Range_Add_Temperature, FK::Radio, "Adds Numors with temperatures within a range of +/- dT").radio_group =
        Field_Range_Add_Each;
    K::Field_Spec& n = d.add(Field_Range_Add_N, FK::IntSpinner, "Number of numors in each block to be added:");
    // Keeps a block size from going below zero; the dialog opens with 0.
    n.min = 0.0;
    n.max = 100000.0;
    d.add(Field_Range_Add_dT, FK::Real, "Temperature interval to add numors (in K)").format = "(F8.3)";
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

}  // namespace vanex_run_range
