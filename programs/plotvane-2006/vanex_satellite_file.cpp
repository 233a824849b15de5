// The satellite file's dialog; the common steps of saving it are vanex_peak_files::Save_Peaks_File's.
#include "vanex_satellite_file.hpp"

#include <utility>

#include "kit/kit.hpp"

namespace vanex_satellite_file {

namespace K = vx::kit;

// Fills the dialog from in, shows it and reads it back. Nothing in in is changed before OK is
// known, so a cancelled call leaves the caller's parameters as they were.
bool Ask_Satellite_Parameters(Satellite_Input& in) {
  Register_Satellite_Dialog();
  K::WDialogLoad(Dialog_Satellite);
  // One table pairs each field with its member, and both the filling and the reading loop run over
  // it, so a text parameter added here is handled both ways.
  const std::pair<int, vx::rt::Text<80>*> texts[] = {
      {Field_Sat_Title, &in.title},         {Field_Sat_Lattice, &in.lattice}, {Field_Sat_Cell, &in.cell},
      {Field_Sat_Tolerance, &in.tolerance}, {Field_Sat_K_Range, &in.k_range}, {Field_Sat_K_Div, &in.k_div},
      {Field_Sat_Wave, &in.wavelength}};
  for (const auto& [field, text] : texts) K::WDialogPutString(field, vx::rt::trim(text->view()));
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
    K::WDialogUnload(Dialog_Satellite);
    return false;
  }
  // The fields must be read before the dialog is unloaded, for their contents go with it.
  for (const auto& [field, text] : texts) K::WDialogGetString(field, *text);
  // Becomes 1 for short output, 2 for long and 3 for none, the order of the buttons in the group
  // led by Field_Sat_Short.
  K::WDialogGetRadioButton(Field_Sat_Short, in.output);
  int state = 0;
  K::WDialogGetCheckBox(Field_Sat_Commensurate, state);
  in.commensurate = state != 0;
  K::WInfoError();
  K::WDialogUnload(Dialog_Satellite);
  return true;
}

void Register_Satellite_Dialog() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Satellite, [](K::Dialog_Spec& d) {
    d.caption = "Input parameters for VECSCAN";
    d.add(Field_Sat_Title, FK::Text, "Title");
    d.add(Field_Sat_Lattice, FK::Text, "Lattice Type");
    d.add(Field_Sat_Cell, FK::Text, "Cell Parameters");
    d.add(Field_Sat_Tolerance, FK::Text, "Tolerance (TOF/2theta)");
    d.add(Field_Sat_K_Range, FK::Text, "K range (kxmin,kxmax, ...)");
    d.add(Field_Sat_K_Div, FK::Text, "Number of Points (Na* Nb* Nc*)");
    d.add(Field_Sat_Wave, FK::Text, "Wavelength (CW) / Dtt1(TOF)");
    d.add(Field_Sat_Short, FK::Radio, "Short Output");
    // This button and the next join the group of Field_Sat_Short, which makes the three exclusive
    // and lets one read return the choice.
    d.add(Field_Sat_Long, FK::Radio, "Long Output").radio_group = Field_Sat_Short;
    d.add(Field_Sat_None, FK::Radio, "No output of intermediate calculations").radio_group = Field_Sat_Short;
    d.add(Field_Sat_Commensurate, FK::CheckBox, "Search only special k-vectors");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

}  // namespace vanex_satellite_file
