/*
 * Brings observed data from files into the profile store. Open_Data_Files settles one format for a
 * whole selection, adds a slot at the end of the store for each profile, has the core reader fill
 * it and then merges it; a slot whose read or merge fails is given back. Open_Raw_Data_File
 * instead lets its reader add the profiles of a whole file and restores the earlier count on
 * failure. The format index and the efficiency switch are shared state, so each dialog opens on
 * the last choice. Register_Data_Dialogs has to run before either dialog is loaded.
 */
#include "vanex_data_files.hpp"

#include <algorithm>
#include <string>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/system.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"

namespace vanex_data_files {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace DP = ORVL_Diffraction_Patterns;
namespace R = vanex_data_readers;
using ORVL_GUI_Messages::Show_Error_Message;

namespace {

constexpr const char* Data_Filter =
    "Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss;*.sim|";

// The merge of the new profile; false (the profile dropped) when it was refused.
bool merge_profile(int k, const std::string& path) {
  // Drop_Profile_Slot takes no index, so k has to be the slot added last, as it is in both calls
  // below.
  if (!vanex_xspace::Merge_Stored_Profile(k)) {
    P::Drop_Profile_Slot();
    return false;
  }
  // A file reaches the recent list through a merged profile, so one that was refused leaves no
  // entry. A file of several banks comes here once for each bank, with the same path.
  vanex_recent_files::Add_Recent_File(path);
  vanex_window_calls::Update_Recent_Files_Menu();
  return true;
}

}  // namespace

bool Ask_Data_Format() {
  K::WDialogLoad(Dialog_Data_Format);
  // The clamp gives the dialog a valid button even when no format has been chosen yet: an index of
  // 0 selects button 1.
  K::WDialogPutRadioButton(Format_Field(std::clamp(Format_Index(), 1, N_Formats)));
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (K::WInfoDialog(K::ExitButtonCommon) != K::IDOK) {
    K::WDialogUnload(Dialog_Data_Format);
    return false;
  }
  // The position counts from the first radio button of the group, so it is the format index
  // itself. It starts at the present index, and the dialog must still be loaded when it is read.
  int position = Format_Index();
  K::WDialogGetRadioButton(Format_Field(1), position);
  Set_Format_Index(std::clamp(position, 1, N_Formats));
  K::WDialogUnload(Dialog_Data_Format);
  return true;
}

void Open_Data_Files(std::string_view name) {
  const int n_before = P::Store().nperfiles;
  std::string text;
  if (vx::rt::len_trim(name) == 0) {
    // Room for a long selection: a folder and many names.
    std::string chosen(65536, ' ');
    K::WSelectFile(Data_Filter, K::MultiFile, vx::rt::TextRef(chosen), "Select data files to open");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
    text = chosen;
  } else {
    text = std::string(name);
  }
  const R::Selection sel = R::Split_Selection(text, W::State().PathSep);
  if (sel.names.empty()) return;
  int index = sel.format;
  // Index 0 means that the selection did not tell its format, so the user is asked and a cancel
  // opens nothing. A format that was recognised is stored instead, and the dialog starts on it
  // next time.
  if (index == 0) {
    if (!Ask_Data_Format()) return;
    index = Format_Index();
  } else {
    Set_Format_Index(index);
  }
  const std::string_view word = Format_Word(index);

  // Names are taken from the last to the first.
  for (auto it = sel.names.rbegin(); it != sel.names.rend(); ++it) {
    const std::string& file = *it;
    // The folder is trimmed before joining: folder "/data", separator "/" and file "a.dat" give
    // "/data/a.dat".
    const std::string path = vx::rt::trim(sel.folder) + W::State().PathSep + file;
    if (index != Multi_Pattern_Format) {
      if (!P::Add_Profile_Slot()) {
        Show_Error_Message(P::Max_Profiles_Message);
        break;
      }
      const int k = P::Store().nperfiles;
      const std::string failure = R::Read_Data_Profile(k, path, file, sel.folder, word);
      if (!failure.empty()) {
        Show_Error_Message(failure);
        P::Drop_Profile_Slot();
        return;
      }
      // The result is not needed here, because merge_profile has already dropped a refused
      // profile; the next file follows either way.
      merge_profile(k, path);
      continue;
    }
    vx::rt::Vec<DP::Diffraction_Pattern> banks;
    int n = 0;
    if (const std::string failure = R::Read_Banks(path, file, banks, n); !failure.empty()) {
      Show_Error_Message(failure);
      continue;
    }
    bool full = false;
    // Banks count from 1 and each takes a slot of its own. A bank that fails is dropped and the
    // next one tried, while a full store ends the outer loop too, by way of full.
    for (int i = 1; i <= n; ++i) {
      if (!P::Add_Profile_Slot()) {
        Show_Error_Message(P::Max_Profiles_Message);
        full = true;
        break;
      }
      const int k = P::Store().nperfiles;
      const std::string failure = R::Fill_Bank_Profile(k, banks(i), file, sel.folder);
      if (!failure.empty()) {
        Show_Error_Message(failure);
        P::Drop_Profile_Slot();
        continue;
      }
      merge_profile(k, path);
    }
    if (full) break;
  }
  // The label depends on the total in the store, not on the number just opened: 20 profiles give
  // "RIETV", 21 give "DATA".
  if (P::Store().nperfiles >= 1)
    P::Purge_Profile(P::Store().nperfiles, P::Store().nperfiles > 20 ? "DATA" : "RIETV");
  // The profiles count as uniform when this call filled an empty store with two or more. Three
  // files opened into an empty store set the flag; three added to one existing profile clear it.
  W::Set_Uniform_Profiles(n_before == 0 && P::Store().nperfiles >= 2);
}

void Open_Raw_Data_File(std::string_view name) {
  std::string file(name);
  R::Trim_Nul_And_Blanks(file);
  // Trailing NULs are gone by now, so one still inside the text separates several names.
  if (file.find('\0') != std::string::npos) {
    Show_Error_Message("Trying to select more than one file!");
    return;
  }
  K::WDialogLoad(Dialog_Raw_Data);
  K::WDialogPutRadioButton(W::State().Efficiency_Correction ? Field_Correct_Efficiency : Field_No_Efficiency);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  // Position 1 is the "Correct" button and 2 the other, in the order of the radio group.
  int position = W::State().Efficiency_Correction ? 1 : 2;
  K::WDialogGetRadioButton(Field_Correct_Efficiency, position);
  W::Set_Efficiency_Correction(position == 1);
  K::WDialogUnload(Dialog_Raw_Data);

  const int n_detectors = R::Raw_Detector_Count(file);
  const int n_before = P::Store().nperfiles;
  bool err = false;
  vx::rt::Text<200> msg;
  // The reader continues from the present count and returns the new total: with 2 profiles stored
  // and 4 detectors read, count becomes 6 and the new profiles are 3 to 6.
  int count = n_before;
  Read_Two_Axis_Raw_Data(file, n_detectors, count, err, msg);
  P::Set_Profile_Count(count);
  if (err) {
    Show_Error_Message(msg.trimmed());
    P::Set_Profile_Count(n_before);
    return;
  }
  // All detectors of a file or none.
  for (int k = n_before + 1; k <= P::Store().nperfiles; ++k) {
    if (!vanex_xspace::Merge_Stored_Profile(k)) {
      P::Set_Profile_Count(n_before);
      return;
    }
  }
}

void Register_Data_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Data_Format, [](K::Dialog_Spec& d) {
    d.caption = "Format of the data file";
    d.default_button = K::IDOK;
    d.add(Group_Data_Format, FK::Group, "Format of data file:");
    // The first button starts the group and the others name it as theirs, which makes the choices
    // exclusive.
    for (int i = 1; i <= N_Formats; ++i)
      d.add(Format_Field(i), FK::Radio, std::string(R::Format_Label(i))).radio_group = i == 1 ? 0 : Format_Field(1);
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
  K::WDialogRegister(Dialog_Raw_Data, [](K::Dialog_Spec& d) {
    d.caption = "Raw Data (Efficiency Correction)";
    d.default_button = K::IDOK;
    d.add(Field_Correct_Efficiency, FK::Radio, "Correct for Efficiency");
    d.add(Field_No_Efficiency, FK::Radio, "DO NOT correct for Efficiency").radio_group = Field_Correct_Efficiency;
    d.add(K::IDOK, FK::PushButton, "OK");
  });
}

}  // namespace vanex_data_files
