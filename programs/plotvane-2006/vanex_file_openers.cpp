/*
 * Opens files by name: a recent entry goes to the opener for its kind, and a buffer file is
 * expanded into the data files it lists. One format, asked once, serves every file of a buffer.
 * Each listed file is read into a new last slot of the store and then merged with the others.
 */
#include "vanex_file_openers.hpp"

#include <string>
#include <vector>

#include "core/vanex_buffer_list.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "vanex_data_files.hpp"
#include "vanex_io_files.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"

namespace vanex_file_openers {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace B = vanex_buffer_list;
using ORVL_GUI_Messages::Show_Error_Message;
using vanex_recent_files::Add_Recent_File;

void Open_Recent_File(std::string_view name) {
  std::string message;
  const std::string n = vx::rt::trim(name);
  // Kind_Of_Recent judges the trimmed name and supplies the message shown for an unknown kind.
  switch (B::Kind_Of_Recent(n, message)) {
    case B::Recent_Kind::Buffer: Load_Buffer_File(n); break;
    case B::Recent_Kind::Data: vanex_data_files::Open_Data_Files(n); break;
    case B::Recent_Kind::Profile: vanex_io_files::Open_Prf_File(n); break;
    case B::Recent_Kind::Unknown: Show_Error_Message(message); break;
  }
}

void Load_Buffer_File(std::string_view name) {
  Buffer_File_Name() = name;
  if (Buffer_File_Name().blank()) {
    // The dialog writes its choice into the same stored name, so both ways in continue from
    // Buffer_File_Name.
    K::WSelectFile("Buffer Data File (*.buf)|*.buf|", 0, Buffer_File_Name(), "Load Buffer Data File");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  }
  const std::string buffer = Buffer_File_Name().trimmed();
  if (!vx::rt::file_exists(buffer)) {
    K::WMessageBox(K::OkCancel, K::StopIcon, 2, "File doesn't exist...", "File doesn't exist");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  }
  // Noted before the format is asked, so a cancel there still leaves the buffer file in the recent
  // list.
  Add_Recent_File(buffer);
  vanex_window_calls::Update_Recent_Files_Menu();
  if (!vanex_data_files::Ask_Data_Format()) return;
  const std::string_view word = vanex_data_files::Format_Word(vanex_data_files::Format_Index());
  std::vector<B::Buffer_Entry> entries;
  std::string message;
  if (!B::Read_Buffer_List(buffer, W::State().PathSep, entries, message)) {
    Show_Error_Message(message);
    return;
  }
  const int n_before = P::Store().nperfiles;
  for (const B::Buffer_Entry& entry : entries) {
    // Tested before the count is raised, so k never exceeds Max_Profiles. Profiles already
    // appended stay when the limit stops the loop.
    if (P::Store().nperfiles >= P::Max_Profiles) {
      Show_Error_Message(P::Max_Profiles_Message);
      return;
    }
    P::Set_Profile_Count(P::Store().nperfiles + 1);
    const int k = P::Store().nperfiles;
    vx::rt::write(6, "(a,a)", " Reading file: ", entry.path);
    // A failed read gives up the whole buffer: with 2 profiles before and a failure while filling
    // slot 5, the count returns to 2.
    if (const std::string failure = B::Read_Buffer_Profile(k, entry, word); !failure.empty()) {
      Show_Error_Message(failure);
      // Only what this buffer brought is given up.
      P::Set_Profile_Count(n_before);
      break;
    }
    // A refused merge costs just this one profile, and the loop goes on with the next entry.
    if (!vanex_xspace::Merge_Stored_Profile(k)) P::Drop_Profile_Slot();
  }
  W::Set_Uniform_Profiles(n_before == 0 && P::Store().nperfiles >= 2);
}

vx::rt::Text<256>& Buffer_File_Name() {
  // A function-local static, so the name lasts between calls and the returned reference stays
  // valid.
  static vx::rt::Text<256> value{};
  return value;
}

}  // namespace vanex_file_openers
