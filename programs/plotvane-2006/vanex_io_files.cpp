// Opening profile files into the window and writing the buffer list of the data profiles.
#include "vanex_io_files.hpp"

#include <string>
#include <utility>

#include "core/vanex_prf_reader.hpp"
#include "core/vanex_profile_exports.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"

namespace vanex_io_files {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

// The slot for the new profile is taken first, the file is read into locals, and they move into
// the store only when the read succeeded. If another PRF profile is already shown, the user's
// answer decides which of the two stays.
void Open_Prf_File(std::string_view file_name) {
  std::string name = vx::rt::trim(file_name);
  if (name.size() > 250) name = vx::rt::trim(name.substr(0, 250));
  // A multi-selection dialog ends one chosen name with NUL characters; a NUL within the names means several.
  const std::size_t nul = name.find('\0');
  // The first NUL must be the last character but one: a.prf followed by two NULs has length 7 and
  // its first NUL at index 5, so 6 equals 6 and the name is cut back to a.prf.
  if (nul != std::string::npos && static_cast<int>(nul) + 1 == vx::rt::len_trim(name) - 1) name.resize(nul);
  if (name.find('\0') != std::string::npos) {
    ORVL_GUI_Messages::Show_Error_Message("Trying to select more than one file!");
    return;
  }
  if (!P::Add_Profile_Slot()) {
    ORVL_GUI_Messages::Show_Error_Message(P::Max_Profiles_Message);
    return;
  }
  const int slot = P::Store().nperfiles;
  bool failed = true;
  vx::rt::Text<200> message;
  P::Diffraction_Pattern read;
  P::Profile_Info read_info;
  vanex_prf_reader::Read_Prf_File(name, read, read_info, failed, message);
  // The slot taken above holds no profile yet and has to be given back, or the store would count
  // one that was never read.
  if (failed) {
    ORVL_GUI_Messages::Show_Error_Message(message.trimmed());
    P::Drop_Profile_Slot();
    return;
  }
  // Both locals are moved from here, so everything below reads the profile through the store.
  P::Store_Profile(slot, std::move(read), std::move(read_info));
  const P::Diffraction_Pattern& pat = P::Pattern(slot);
  // Profile files spell the angle "2Theta"; the window's x-space word is "2theta".
  const std::string space = vx::rt::upper(pat.scat_var.trimmed()) == "2THETA" ? "2theta" : pat.scat_var.trimmed();
  const std::string xl = vx::rt::trim(pat.x_label.view()), yl = vx::rt::trim(pat.y_label.view());
  // A y label is used only together with an x label; without an x label it is ignored.
  if (xl.empty()) {
    vanex_xspace::Set_Axis_Labels(space, "PRF");
  } else if (yl.empty()) {
    vanex_xspace::Set_Axis_Labels(space, "PRF", xl);
  } else {
    vanex_xspace::Set_Axis_Labels(space, "PRF", xl, yl);
  }

  if (P::Store().ProfilePRFpresent) {
    int k = P::Store().ProfilePRFactive;
    if (k == 0 || k == slot) {
      // The flag without its slot: look the PRF profile up among the others again.
      P::Set_Profile_Count(slot - 1);
      P::Recompute_PRF_State();
      P::Set_Profile_Count(slot);
      k = P::Store().ProfilePRFactive;
    }
    if (k != 0) {
      std::string text = "The main window contain a PRF profile:";
      text.append("\r\r").append(vx::rt::trim(P::Info(k).file_name.view())).append("\r\r");
      text.append("Do you want overwrite this profile?");
      K::WMessageBox(K::YesNo, K::ExclamationIcon, 2, text, "Warning");
      // On yes the new profile is copied over slot k, which must happen before its own slot is
      // dropped; on no it is simply dropped.
      if (K::WInfoDialog(K::ExitButtonCommon) == 1) {
        P::Copy_Profile(slot, k);
      }
      P::Drop_Profile_Slot();
      P::Set_PRF_Active(k);
    } else {
      P::Set_PRF_Active(slot);
    }
  } else {
    P::Set_PRF_Active(slot);
  }

  vanex_recent_files::Add_Recent_File(name);
  vanex_window_calls::Update_Recent_Files_Menu();
  P::Set_PRF_Present(true);
}

void Save_Buffer_File() {
  vx::rt::Text<200> chosen;
  K::WSelectFile("Buffer Data File (*.buf)|*.buf|", K::SaveDialog | K::DirChange | K::AppendExt, chosen,
                 "Save Buffer Data File");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.trimmed().empty()) return;
  const std::string file = chosen.trimmed();
  if (vx::rt::file_exists(file)) {
    K::WMessageBox(K::YesNo, K::StopIcon, 2, "The file exist,\rDo you want overwrite it?", "Over Write BUF file?");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  }
  // An empty text means the file was written.
  if (const std::string failure = vanex_profile_exports::Write_Buffer_File(file); !failure.empty())
    ORVL_GUI_Messages::Show_Error_Message(failure);
}

}  // namespace vanex_io_files
