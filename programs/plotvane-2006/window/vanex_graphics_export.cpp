// The graphic export of the current plot: the format dialog, the file dialog and the drawing onto the kit's hardcopy.
#include <algorithm>
#include <cctype>
#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_graphics_internal.hpp"

namespace vanex_graphics {

namespace K = vx::kit;
namespace W = vanex_shared_state;

namespace {

struct Export_Format {
  int radio;
  const char* caption;
  int device;
  const char* filter;
};
// The dialog's buttons in their group's order, with the kit's device and the file dialog's filter of each.
constexpr Export_Format Formats[6] = {
    {Radio_Export_PS, "PostScript (PS)", K::HardcopyPostScript, "PostScript (*.ps)|*.ps|"},
    {Radio_Export_SVG, "Scalable Vector Graphics (SVG)", K::HardcopySvg, "Scalable Vector Graphics (*.svg)|*.svg|"},
    {Radio_Export_Bitmap, "BMP, PCX or PNG", K::HardcopyBitmap,
     "PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|PCX (*.pcx)|*.pcx|"},
    {Radio_Export_DXF, "Autocad (DXF)", K::HardcopyDxf, "Autocad (*.dxf)|*.dxf|"},
    {Radio_Export_CGM, "Computer Graphics Metafile (CGM)", K::HardcopyCgm, "Computer Graphics Metafile (*.cgm)|*.cgm|"},
    {Radio_Export_Metafile, "Windows Metafile (XMF, EMF)", K::HardcopyMetafile, "Windows Metafile (*.emf)|*.emf|"}};

// The bitmap device tells the kind by the extension: any other name would reach it as a file it cannot write.
bool bitmap_name(const std::string& name) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "png" || ext == "bmp" || ext == "pcx";
}

}  // namespace

void Build_Export_Dialog(K::Dialog_Spec& d) {
  d.caption = "Select Graphic Format File";
  d.add(Group_Export_Format, K::Field_Kind::Label, "Format to export");
  for (const Export_Format& f : Formats) d.add(f.radio, K::Field_Kind::Radio, f.caption).radio_group = Radio_Export_PS;
  d.add(K::IDOK, K::Field_Kind::PushButton, "OK").answer = K::IDOK;
  d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel").answer = 0;
  d.default_button = K::IDOK;
}

void Draw_Model_Label() {
  namespace C = vanex_configuration;
  const auto& U = State().Window_Units;
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  K::IGrColour("Blue");
  K::IGrCharJustify("R");
  K::WGrTextFont(K::FontSans, 0, 0.006, 0.015);
  const double x = static_cast<double>(U(3)) - 0.01 * static_cast<double>(U(3) - U(1));
  const double y = static_cast<double>(U(2)) + 0.02 * static_cast<double>(U(4) - U(2));
  K::WGrTextString(x, y, C::State().Program_Name.trimmed() + " " + C::State().Program_Version.trimmed());
}

void Export_Graphic() {
  namespace C = vanex_configuration;
  // The dialog is the main window's own: registered here, where its builder is, before each load.
  K::WDialogRegister(Dialog_Export, Build_Export_Dialog);
  K::WDialogLoad(Dialog_Export);
  if (C::State().OS_Tag.trimmed() != "WIND") K::WDialogFieldState(Radio_Export_Metafile, K::FieldDisabled);
  // Cancel is not looked at: the format selected goes on to the file dialog, whose Cancel ends the export.
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  int selected = 0;
  K::WDialogGetRadioButton(Radio_Export_PS, selected);
  if (selected < 1 || selected > 6) {
    K::WDialogUnload(Dialog_Export);
    return;
  }
  const Export_Format& format = Formats[selected - 1];
  (void)K::WInfoError();
  K::IGrHardcopySelect(1, format.device);
  const bool refused = K::WInfoError() != 0;
  K::WDialogUnload(Dialog_Export);
  if (refused) {
    // The kit would keep its last device and write that kind under this format's name.
    ORVL_GUI_Messages::Show_Error_Message("This format cannot be written here: " + std::string(format.caption));
    return;
  }

  vx::rt::Text<250> file{"filename"};
  // A name typed without an extension takes the format's, as the dialog's filter shows it.
  K::WSelectFile(format.filter, K::SaveDialog | K::AppendExt, vx::rt::TextRef(file), "Exporting Graphics");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  const std::string name = file.trimmed();
  if (name.empty()) {
    ORVL_GUI_Messages::Show_Error_Message("Incorrect Filename ");
    return;
  }
  if (format.device == K::HardcopyBitmap && !bitmap_name(name)) {
    ORVL_GUI_Messages::Show_Error_Message("Incorrect Filename : a bitmap is written as .png, .bmp or .pcx");
    return;
  }

  // The paper takes the size of the target selected: the picture of the window when there is one, so that the file
  // shows what the window does.
  if (W::State().Main_Window_Bitmap != 0) {
    K::IGrSelect(K::TargetBitmap, W::State().Main_Window_Bitmap);
  } else {
    K::IGrSelect(K::TargetWindow, 0);
  }
  K::IGrHardcopy(name);
  Graphics_Access::Values().Hardcopy_Drawing = true;
  vanex_window_calls::Plot_Current_Mode();
  Graphics_Access::Values().Hardcopy_Drawing = false;
  Draw_Model_Label();
  (void)K::WInfoError();
  K::IGrHardcopy("S");
  // The file is written whole or not at all (an old one stays as it was); a failed write is said.
  if (K::Err_Kit) {
    const std::string why = K::Err_Kit_Mess.trimmed();
    (void)K::WInfoError();
    ORVL_GUI_Messages::Show_Error_Message(why);
  }
  K::IGrSelect(K::TargetWindow, 0);
}

}  // namespace vanex_graphics
