// Instrument runs read through the library's instrument-run module into the profile store.
#include "vanex_instrument_runs.hpp"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_run_range.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"

namespace vanex_instrument_runs {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace IR = ORVL_Instrument_Runs;
namespace M = ORVL_GUI_Messages;
namespace F = vanex_run_files;
using F::Final_Steps;
using F::Tidy;
using F::Unpacked;

namespace {

// What the caller does next: Ready reads the path, Skip passes on to the next run, Refused ends
// the loading.
enum class Unpack_Result { Ready, Skip, Refused };

// The compressed run copied into the private folder and unpacked there; path becomes the unpacked file.
// Without a temporary folder the range loader goes on with the compressed path (its read then fails and reports).
Unpack_Result Unpack(std::string& path, const std::string& label, bool go_on_without_temp, Unpacked& u) {
  if (IR::Temp_Directory.blank()) {
    M::Show_Info_Message("No temporary directory was found in your system");
    return go_on_without_temp ? Unpack_Result::Ready : Unpack_Result::Skip;
  }
  // The label becomes a file name in the private folder and goes into the unpack command, so it
  // must be a bare name; a separator or ".." would lead out of the folder.
  if (label.empty() || label.find('/') != std::string::npos || label.find('\\') != std::string::npos ||
      label.find("..") != std::string::npos) {
    M::Show_Error_Message("Bad run name");
    return Unpack_Result::Refused;
  }
  // The folder is noted in u at once, so that the caller's Tidy can deal with it also when this
  // function stops early.
  u.folder = F::Private_Folder(u.folder_made);
  if (u.folder.empty()) {
    M::Show_Error_Message("No private temporary directory can be made in " +
                          vx::rt::trim(IR::Temp_Directory.view()));
    return Unpack_Result::Refused;
  }
  // Cuts the name at its last ".Z": "001234.Z" is unpacked to "001234".
  const std::size_t z = label.rfind(".Z");
  const std::string plain = z == std::string::npos ? label : label.substr(0, z);
  const std::string copy = u.folder + label, unpacked = u.folder + plain;
  ::unlink(copy.c_str());
  ::unlink(unpacked.c_str());
  // Both names are noted before either file exists, so Tidy also covers what a failed copy or
  // command leaves behind.
  u.files = {copy, unpacked};
  K::IOsCopyFile(path, copy);
  K::WInfoError();
  const Unpack_Call call = Unpack_Command(vanex_preferences::Preferences().archive_command.view(), label);
  vx::rt::Text<512> here;
  // The command is given the bare label and therefore has to run inside the private folder. The
  // current folder is noted first and restored afterwards, and ProcBlocked waits for the program,
  // so the unpacked file is complete before it is read.
  K::IOsDirName(here);
  K::IOsDirChange(u.folder);
  if (!call.program.empty()) K::IOsCommand(call.program, call.args, K::ProcBlocked);
  K::IOsDirChange(here.trimmed());
  K::WInfoError();
  // The results of the copy and the command are not tested here; if no unpacked file came out,
  // reading this path is what fails and gets reported.
  path = unpacked;
  return Unpack_Result::Ready;
}

// Yes and Dropped let a loader go on to the next run, Full and Stop end it.
enum class Added { Yes, Dropped, Full, Stop };

// One run read and, when its pattern passes the tests, added as the store's next profile named name.
Added Add_Run(const std::string& path, std::string_view instrument, const std::string& name) {
  std::string message;
  switch (F::Read_Run(path, instrument, name, message)) {
    case F::Run_Read::Unreadable: M::Show_Error_Message(message); return Added::Stop;
    case F::Run_Read::Full: M::Show_Info_Message(message); return Added::Full;
    case F::Run_Read::Refused: M::Show_Error_Message(message); return Added::Dropped;
    case F::Run_Read::Read: break;
  }
  // The run just read is the last profile, so the count is also its index, counted from 1.
  const int slot = P::Store().nperfiles;
  if (!vanex_xspace::Merge_Stored_Profile(slot)) {
    // A profile that could not be merged has to give its slot back, or it would stay counted
    // although it is reported as dropped.
    P::Drop_Profile_Slot();
    return Added::Dropped;
  }
  vanex_recent_files::Add_Recent_File(name);
  vanex_window_calls::Update_Recent_Files_Menu();
  return Added::Yes;
}

// One run of a loader: unpacked when compressed, added, the unpacked files removed. False ends the loader.
bool Load_One(std::string path, const std::string& label, std::string_view instrument, const std::string& name,
              bool compressed, bool range) {
  Unpacked u;
  if (compressed) {
    // The range flag decides what a missing temporary folder means: a range goes on with the
    // compressed path, picked files are skipped one by one.
    const Unpack_Result r = Unpack(path, label, range, u);
    if (r == Unpack_Result::Skip) return true;
    if (r == Unpack_Result::Refused) {
      Tidy(u);
      return false;
    }
  }
  const Added a = Add_Run(path, instrument, name);
  // Has to follow Add_Run, which reads the unpacked file, and comes before the result is judged,
  // so that each outcome tidies up.
  Tidy(u);
  return a == Added::Yes || a == Added::Dropped;
}

// Room for a whole store of picked files with long names: a selection of a few hundred runs does not fit in the
// 512 characters of a single path.
constexpr int Selection_Length = 1 << 20;

// The picked files: folder and names from the kit's selection (folder NUL name NUL name, or one full path).
bool Pick_Runs(int length, std::string& folder, std::vector<std::string>& names, std::string& first_path) {
  std::string selection(static_cast<std::size_t>(length), ' ');
  K::WInfoError();
  K::WSelectFile("Numor Data File |*.*;*.Z|", K::DirChange | K::MultiFile, selection, "Select Numors to open");
  // Tested ahead of the exit button, so that a selection too long for the buffer gets its own
  // message instead of passing for a cancelled one.
  if (K::WInfoError() == K::ErrTooLong) {
    M::Show_Error_Message("Too many files are selected at once");
    return false;
  }
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return false;
  return F::Split_Run_Selection(selection, W::State().PathSep, folder, names, first_path);
}

// Asks the user only when the path does not tell the instrument. A cancelled dialog gives an empty
// name, which Pick_Instrument_Runs turns into false.
std::string Instrument_Of(const std::string& first_path) {
  std::string name = Instrument_From_Path(first_path, W::State().PathSep);
  if (name.empty()) {
    vx::rt::Text<4> chosen;
    Select_Instrument_Name(chosen);
    name = chosen.trimmed();
  }
  return name;
}

// The runs a command works on: the folder and names picked and the instrument of the first; false when nothing was
// picked or no instrument was named.
bool Pick_Instrument_Runs(std::string& folder, std::vector<std::string>& names, std::string& instrument) {
  IR::Init_Data_Directories();
  std::string first_path;
  if (!Pick_Runs(Selection_Length, folder, names, first_path)) return false;
  instrument = Instrument_Of(first_path);
  return !instrument.empty();
}

// The final 1 selects the first entry, so a refilled menu does not carry over a choice from its
// former list.
void Put_Menu(int field, const std::vector<std::string>& items) {
  K::WDialogPutMenu(field, items, static_cast<int>(items.size()), 1);
}

// Relies on each group having two types, as does the clamp to 1..2 in Select_Instrument_Name.
std::vector<std::string> Type_Names(const Instrument_Group& g) { return {g.types[0].name, g.types[1].name}; }

}  // namespace

void Select_Instrument_Name(vx::rt::TextRef name) {
  // Stays blank unless OK is pressed; callers take a blank name as no choice.
  name = "";
  Register_Instrument_Dialog();
  const auto& cat = Instrument_Catalogue();
  K::WDialogLoad(Dialog_Instrument);
  std::vector<std::string> groups;
  for (const auto& g : cat) groups.push_back(g.name);
  Put_Menu(Field_Instrument_Group, groups);
  Put_Menu(Field_Instrument_Type, Type_Names(cat[0]));
  Put_Menu(Field_Instrument_Name, cat[0].types[0].instruments);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  // Without these messages a new group or type would not refill the menus that depend on it. They
  // are switched off again after the loop.
  K::WMessageEnable(K::FieldChanged, 1);
  int group = 1;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    // Messages of other windows are taken and dropped while this dialog is open.
    if (!m.dialog || m.win != Dialog_Instrument) continue;
    if (itype == K::CloseRequest) break;
    K::WDialogSelect(Dialog_Instrument);
    if (itype == K::FieldChanged && m.value1 == Field_Instrument_Group) {
      K::WDialogGetMenu(Field_Instrument_Group, group);
      // Menu entries count from 1 and the catalogue from 0. The clamp keeps the index inside the
      // catalogue whatever number the menu reports.
      group = std::clamp(group, 1, static_cast<int>(cat.size()));
      // Both lower menus belong to the former group, so they restart with the first type of the
      // new one.
      Put_Menu(Field_Instrument_Type, Type_Names(cat[static_cast<std::size_t>(group - 1)]));
      Put_Menu(Field_Instrument_Name, cat[static_cast<std::size_t>(group - 1)].types[0].instruments);
    } else if (itype == K::FieldChanged && m.value1 == Field_Instrument_Type) {
      int type = 1;
      K::WDialogGetMenu(Field_Instrument_Type, type);
      const auto& t = cat[static_cast<std::size_t>(group - 1)].types[std::clamp(type, 1, 2) - 1];
      // A type without instruments leaves the name menu as it was.
      if (!t.instruments.empty()) Put_Menu(Field_Instrument_Name, t.instruments);
    } else if (itype == K::PushButton && m.value1 == K::IDOK) {
      int selected = 0;
      vx::rt::Text<20> text;
      K::WDialogGetMenu(Field_Instrument_Name, selected, text);
      name = text.trimmed();
      break;
    } else if (itype == K::PushButton && m.value1 == K::IDCANCEL) {
      break;
    }
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WInfoError();
  K::WDialogUnload(Dialog_Instrument);
}

void Open_Instrument_Numors() {
  IR::Init_Data_Directories();
  vx::rt::Text<4> instrument;
  vx::rt::Text<512> folder;
  // An empty range to begin with: if the dialog does not set the limits, the loop below does not
  // run.
  int first = 999999, last = 0;
  bool compressed = false, save_only = false;
  vanex_run_range::Select_Numor_Range(instrument, folder, first, last, compressed, save_only);
  if (instrument.blank() || save_only) return;
  // The count is reset only after the range is accepted, so a cancelled dialog keeps the loaded
  // profiles.
  P::Set_Profile_Count(0);
  for (int n = first; n <= last; ++n) {
    // Run 1234 gives "001234", or "001234.Z" when compressed.
    std::string label = vx::rt::sformat("(i6.6)", n);
    if (compressed) label.append(".Z");
    std::string path = folder.trimmed();
    path.append(1, W::State().PathSep).append(label);
    if (!Load_One(path, label, instrument.trimmed(), path, compressed, true)) {
      if (IR::Instrm_Error) return;  // a read error ends the command at once
      // Reached when the store is full or unpacking was refused: the runs added so far are kept
      // and go through Final_Steps.
      break;
    }
  }
  Final_Steps();
}

void Open_Numor_Files() {
  std::string folder, instrument;
  std::vector<std::string> names;
  if (!Pick_Instrument_Runs(folder, names, instrument)) return;
  P::Set_Profile_Count(0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& label = names[i];
    std::string path = folder;
    path.append(1, W::State().PathSep).append(label);
    if (!Load_One(path, label, instrument, label, path.find(".Z") != std::string::npos, false)) {
      // A run that could not be read ends the command without Final_Steps; a full store still goes
      // through it with the runs already added.
      if (IR::Instrm_Error) return;
      break;
    }
  }
  Final_Steps();
}

void View_Numor_Header() {
  std::string folder, instrument;
  std::vector<std::string> names;
  if (!Pick_Instrument_Runs(folder, names, instrument)) return;
  const std::string header_file = W::State().Working_Folder.trimmed() + "headerinfo.tmp";
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  // Opened before the first run is touched, so an unwritable folder is told before any unpacking
  // is done.
  if (unit < 0 || !vx::rt::open(unit, header_file, o).ok()) {
    M::Show_Error_Message("Unable to write the header file " + header_file);
    return;
  }
  const std::string upper = vx::rt::upper(instrument);
  for (const std::string& label : names) {
    std::string path = folder;
    path.append(1, W::State().PathSep).append(label);
    Unpacked u;
    if (path.find(".Z") != std::string::npos) {
      const Unpack_Result r = Unpack(path, label, false, u);
      if (r == Unpack_Result::Skip) continue;
      if (r == Unpack_Result::Refused) {
        Tidy(u);
        vx::rt::close(unit, "delete");
        return;
      }
    }
    // The error flag is shared by the whole module; without the reset an earlier error would be
    // counted against this run.
    IR::Reset_Instrm_Error();
    // The instrument chooses the pair of reader and header writer, powder here and SXtal below.
    // Names are compared in upper case, while the reader gets the name as it was given.
    if (upper == "K3M" || upper == "P8T" || upper == "H6R" || upper == "N7" || upper == "V35") {
      IR::Powder_Numor num;
      IR::Read_Powder_Numor(path, instrument, num, true);
      if (!IR::Instrm_Error) IR::Write_Powder_Numor_Header(num, unit);
    } else if (upper == "T4" || upper == "M84") {
      IR::SXtal_Numor num;
      IR::Read_SXtal_Numor(path, instrument, num, true);
      if (!IR::Instrm_Error) IR::Write_SXtal_Numor_Info(num, unit);
    } else {
      Tidy(u);
      M::Show_Info_Message("Impossible to read Numor of Instrument " + instrument);
      // One instrument holds for all the picked runs, so the remaining ones could not be read
      // either.
      break;
    }
    Tidy(u);
    if (IR::Instrm_Error) {
      // The header file is this command's own: it goes also when the viewer is not shown.
      vx::rt::close(unit, "delete");
      M::Show_Error_Message(IR::Instrm_Error_Message.trimmed());
      return;
    }
  }
  // Closed before viewing, so that all the lines written are in the file.
  vx::rt::close(unit);
  int child = 0;
  K::WindowOpenChild(child, "Internal Viewer Window", -1, -1);
  K::WindowSelect(child);
  // The modal viewer holds the command here until it is closed; only then can the file be deleted.
  K::WEditFile(header_file, K::EditModal | K::EditViewOnly, "Internal Viewer Window");
  K::WindowCloseChild(child);
  K::WInfoError();
  K::IOsDeleteFile(header_file);
  K::WInfoError();
}

void Register_Instrument_Dialog() {
  // The three menus are registered empty, since Select_Instrument_Name fills them from the
  // catalogue after each load.
  K::WDialogRegister(Dialog_Instrument, [](K::Dialog_Spec& d) {
    d.caption = "Ostralab Instrument";
    d.add(Field_Instrument_Group, K::Field_Kind::Menu, "Instrument Group:");
    d.add(Field_Instrument_Type, K::Field_Kind::Menu, "Instrument Type:");
    d.add(Field_Instrument_Name, K::Field_Kind::Menu, "Instrument Name:");
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

}  // namespace vanex_instrument_runs
