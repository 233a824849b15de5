// The dialogs of the pattern exports (.dat free format, .xys) and of the background points file; the files are the
// core's.
#include <string>

#include "core/vanex_profile_exports.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "vanex_io_files.hpp"

namespace vanex_io_files {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace X = vanex_profile_exports;

namespace {

// The save dialog; false when cancelled. The chosen name gets ext when it holds no "." at all.
bool Ask_Save_Name(std::string_view filter, int flags, std::string_view title, std::string_view ext,
                   std::string& file) {
  vx::rt::Text<255> chosen;
  K::WSelectFile(filter, flags, chosen, title);
  // On cancel or an empty name, file is left as it was, so the caller must test the result before
  // using it.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.trimmed().empty()) return false;
  file = chosen.trimmed();
  // With ext .dat the name scan becomes scan.dat, while scan.txt keeps its own ending.
  if (!ext.empty() && file.find('.') == std::string::npos) file.append(ext);
  return true;
}

// true when the file does not exist or the user agrees to replace it.
bool May_Overwrite(const std::string& file, std::string_view title) {
  // The question appears only for a file that exists; any answer other than 1 counts as a refusal.
  if (!vx::rt::file_exists(file)) return true;
  K::WMessageBox(K::YesNo, K::StopIcon, 2, "The file exist,\rDo you want overwrite it?", title);
  return K::WInfoDialog(K::ExitButtonCommon) == 1;
}

// The static flag lets Export_Xys_File call this before each load while the dialog is registered
// once. The field numbers given here are the ones its put and get calls use.
void Register_Export_Dialog() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  K::WDialogRegister(Dialog_Export_Xys, [](K::Dialog_Spec& d) {
    d.caption = "Export Data as *.xys";
    d.default_button = K::IDOK;
    d.add(18311, K::Field_Kind::Label, "Xmin =");
    d.add(Field_Xys_Xmin, K::Field_Kind::Real, "", "(F12.4)");
    d.add(18312, K::Field_Kind::Label, "Xmax =");
    d.add(Field_Xys_Xmax, K::Field_Kind::Real, "", "(F12.4)");
    d.add(18313, K::Field_Kind::Label, "Backg=  A  *  X  +  B");
    d.add(Field_Xys_A, K::Field_Kind::Real, "A", "(F12.4)");
    d.add(Field_Xys_B, K::Field_Kind::Real, "B", "(F12.4)");
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
  });
}

}  // namespace

// Three things can end the export early: no profile, a cancelled save dialog or a refused
// overwrite. The core's writer runs after all three checks and returns an empty text on success.
void Export_Dat_File() {
  const int ip = X::Exported_Profile();
  if (ip == 0) {
    ORVL_GUI_Messages::Show_Error_Message("No profile to export");
    return;
  }
  std::string file;
  if (!Ask_Save_Name("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", K::SaveDialog | K::DirChange,
                     "Export Pattern File", ".dat", file))
    return;
  if (!May_Overwrite(file, "Overwrite DAT file?")) return;
  const std::string failure = X::Write_Dat_File(P::Pattern(ip), file);
  if (!failure.empty()) ORVL_GUI_Messages::Show_Error_Message(failure);
}

// The range and the line are asked for first and the file name second, so a cancel in either
// dialog comes before anything is written.
void Export_Xys_File() {
  const int ip = X::Exported_Profile();
  if (ip == 0) {
    ORVL_GUI_Messages::Show_Error_Message("No profile to export");
    return;
  }
  const P::Diffraction_Pattern& pat = P::Pattern(ip);
  Register_Export_Dialog();
  K::WDialogLoad(Dialog_Export_Xys);
  // The preset answers cover the whole pattern: the range runs from xmin to xmax, and with A = 0
  // and B = 0 the line is 0 * x + 0, which takes nothing off the intensities.
  K::WDialogPutReal(Field_Xys_Xmin, pat.xmin);
  K::WDialogPutReal(Field_Xys_Xmax, pat.xmax);
  K::WDialogPutReal(Field_Xys_A, 0.0f);
  K::WDialogPutReal(Field_Xys_B, 0.0f);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
    // The dialog was loaded above, so the cancel path has to unload it as well.
    K::WDialogUnload(Dialog_Export_Xys);
    return;
  }
  // These start from the same values as the fields. The fields must be read before the dialog is
  // unloaded below.
  float xlo = pat.xmin, xhi = pat.xmax, a = 0.0f, b = 0.0f;
  K::WDialogGetReal(Field_Xys_Xmin, xlo);
  K::WDialogGetReal(Field_Xys_Xmax, xhi);
  K::WDialogGetReal(Field_Xys_A, a);
  K::WDialogGetReal(Field_Xys_B, b);
  K::WInfoError();
  K::WDialogUnload(Dialog_Export_Xys);

  std::string file;
  if (!Ask_Save_Name("XY Pattern File Format (*.xys)|*.xys|", K::SaveDialog | K::DirChange, "Export Pattern File",
                     ".xys", file))
    return;
  if (!May_Overwrite(file, "Overwrite XY file?")) return;
  const std::string failure = X::Write_Xys_File(pat, file, xlo, xhi, a, b);
  if (!failure.empty()) ORVL_GUI_Messages::Show_Error_Message(failure);
}

// failed is set first and cleared only after the write, so each early return already reports a
// failure and has only message to fill in.
void Save_Background_File(bool& failed, vx::rt::TextRef message) {
  failed = true;
  const auto& bg = W::State().Background_Points;
  if (bg.n <= 0) {
    message = "No background points has been selected";
    return;
  }
  // The name the dialog offers; the user's choice comes back in the same variable.
  vx::rt::Text<200> chosen{"background.bgr"};
  K::WSelectFile("Background points data file (*.bgr)|*.bgr|", K::SaveDialog | K::AppendExt, chosen,
                 "Save Background Points Data File");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.trimmed().empty()) {
    message = "Cancelled";
    return;
  }
  const std::string file = chosen.trimmed();
  if (vx::rt::file_exists(file)) {
    K::WMessageBox(K::YesNo, K::StopIcon, 2, "The file exist,\rDo you want overwrite it?", "Over Write this file?");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) {
      message = "Cancelled";
      return;
    }
  }
  if (const std::string failure = X::Write_Background_File(file); !failure.empty()) {
    message = failure;
    return;
  }
  failed = false;
  message = file;
  // The shared state hears of the save only once the file is written; a cancel or a failed write
  // returns before this call.
  W::Background_Points_Saved();
}

}  // namespace vanex_io_files
