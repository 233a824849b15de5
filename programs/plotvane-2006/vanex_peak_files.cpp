// The peak files' dialogs and their save; the lines of each layout are the core's (vanex_peak_lines,
// vanex_satellite_lines).
#include "vanex_peak_files.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "vanex_satellite_file.hpp"

namespace vanex_peak_files {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace S = vanex_satellite_file;
using vanex_peak_lines::First;
using vanex_peak_lines::First_Profile;
using vanex_peak_lines::Peak_Count;

namespace {

using Lines = std::vector<std::string>;

// A title as the dialogs give it back: at most 30 characters, without trailing blanks.
std::string Dialog_Title(int field) {
  vx::rt::Text<180> text;
  K::WDialogGetString(field, text);
  // The text is read at the field's full 180 characters, and passing it through Text<30> does the
  // cut.
  return vx::rt::trim(vx::rt::Text<30>(text.view()).view());
}

// Whatever nonzero state the box reports becomes 1, so the input records hold only 0 or 1.
int Check(int field) {
  int state = 0;
  K::WDialogGetCheckBox(field, state);
  return state != 0 ? 1 : 0;
}

// Shared by the three peak dialogs; Shown_Ok depends on the IDOK number given to the OK button
// here.
void Add_Buttons(K::Dialog_Spec& d) {
  d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
  d.default_button = K::IDOK;
}

// A modal dialog shown centred: true when it ended with OK (the caller reads its fields, then unloads it).
bool Shown_Ok(int dialog) {
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  // A cancelled dialog is unloaded here, so the Ask functions can return false at once. After OK
  // it stays loaded, because its fields still have to be read.
  if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
    K::WDialogUnload(dialog);
    return false;
  }
  return true;
}

// The fields get their presets, the dialog is shown, and the answers are read back by the same
// field numbers. in is written only after OK, so a cancel leaves it as the caller made it.
bool Ask_Dicvol(Dicvol_Input& in, const First_Profile& first, const Peak_Wavelengths& w) {
  Register_Peak_Dialogs();
  K::WDialogLoad(Dialog_Dicvol);
  K::WDialogPutString(Field_Dicvol_Title, first.title);
  K::WDialogPutInteger(Field_Dicvol_Lines, Peak_Count());
  // Only the 2-theta and d-spacing buttons stay open to the user.
  K::WDialogFieldState(Field_Dicvol_Theta, K::FieldDisabled);
  K::WDialogFieldState(Field_Dicvol_Q, K::FieldDisabled);
  // The peaks are in the window's x-space: its spacing kind is the likely answer.
  const std::string xs = P::Store().xspace.trimmed();
  if (xs == "2theta" || xs == "----") K::WDialogPutRadioButton(Field_Dicvol_2Theta);
  else if (xs == "d-space") K::WDialogPutRadioButton(Field_Dicvol_D);
  // The first four systems, cubic to orthorhombic, start ticked; monoclinic and triclinic start
  // clear. The loop relies on the six fields having consecutive numbers.
  for (int i = 0; i < 6; ++i) K::WDialogPutCheckBox(Field_Dicvol_Cubic + i, i < 4 ? 1 : 0);
  // One preset for each real field, counted from Field_Dicvol_Amax. The order must match the
  // labels in Register_Peak_Dialogs and the pointers in values below: index 3 is BEmin with 90,
  // index 7 the wavelength, index 12 the figure of merit with 10.
  const float reals[] = {25.0f, 25.0f, 25.0f, 90.0f, 125.0f, 0.0f, 2500.0f, w.dicvol_treor, 0.0f, 0.0f, 0.0f,
                         0.03f, 10.0f};
  for (int i = 0; i < 13; ++i) K::WDialogPutReal(Field_Dicvol_Amax + i, reals[i]);
  K::WDialogPutInteger(Field_Dicvol_Impurities, 0);
  K::WDialogPutCheckBox(Field_Dicvol_Zero_Search, 0);
  K::WDialogPutCheckBox(Field_Dicvol_Zero_Refinement, 1);
  K::WDialogPutCheckBox(Field_Dicvol_06, 0);
  if (!Shown_Ok(Dialog_Dicvol)) return false;
  in.title = Dialog_Title(Field_Dicvol_Title);
  // The preset peak count is stored before the field is read over it.
  in.lines_used = Peak_Count();
  K::WDialogGetInteger(Field_Dicvol_Lines, in.lines_used);
  // The group is read through its first button, Theta, and the answer is the position of the
  // chosen button within it.
  K::WDialogGetRadioButton(Field_Dicvol_Theta, in.itype);
  // Same order as the system labels of the dialog, from cubic to triclinic; a swap here would tick
  // one symmetry and test another.
  int* checks[] = {&in.jc, &in.jt, &in.jh, &in.jo, &in.jm, &in.jtr};
  for (int i = 0; i < 6; ++i) *checks[i] = Check(Field_Dicvol_Cubic + i);
  float* values[] = {&in.amax, &in.bmax, &in.cmax, &in.bemin, &in.bemax, &in.volmin, &in.volmax,
                     &in.wave, &in.poimol, &in.dens, &in.delden, &in.eps, &in.fom};
  // Each value starts from the preset the dialog offered, then takes what the field holds.
  for (int i = 0; i < 13; ++i) {
    *values[i] = reals[i];
    K::WDialogGetReal(Field_Dicvol_Amax + i, *values[i]);
  }
  K::WDialogGetInteger(Field_Dicvol_Impurities, in.n_imp);
  in.zero_search = Check(Field_Dicvol_Zero_Search);
  in.zero_refinement = Check(Field_Dicvol_Zero_Refinement);
  in.dicvol06_option = Check(Field_Dicvol_06);
  K::WInfoError();
  K::WDialogUnload(Dialog_Dicvol);
  return true;
}

// Works as Ask_Dicvol does, with its own wavelength preset, w.ito, where the other two dialogs use
// w.dicvol_treor.
bool Ask_Ito(Ito_Input& in, const First_Profile& first, const Peak_Wavelengths& w) {
  Register_Peak_Dialogs();
  K::WDialogLoad(Dialog_Ito);
  K::WDialogPutString(Field_Ito_Title, first.title);
  K::WDialogPutReal(Field_Ito_Wave, w.ito);
  K::WDialogPutReal(Field_Ito_Zero, 0.0f);
  if (!Shown_Ok(Dialog_Ito)) return false;
  in.title = Dialog_Title(Field_Ito_Title);
  // A title left blank is replaced by a fixed text, so the record's title is not empty after OK.
  if (in.title.empty()) in.title = "ITO input parameters";
  in.wave = w.ito;
  K::WDialogGetReal(Field_Ito_Wave, in.wave);
  K::WDialogGetReal(Field_Ito_Zero, in.zero);
  K::WInfoError();
  K::WDialogUnload(Dialog_Ito);
  return true;
}

// Same course as the other two: presets, modal dialog, answers read back, dialog unloaded. Until
// OK, in is not touched.
bool Ask_Treor(Treor_Input& in, const First_Profile& first, const Peak_Wavelengths& w) {
  Register_Peak_Dialogs();
  K::WDialogLoad(Dialog_Treor);
  K::WDialogPutString(Field_Treor_Title, first.title);
  K::WDialogPutRadioButton(Field_Treor_2Theta);
  K::WDialogPutReal(Field_Treor_Cem, 20.0f);
  K::WDialogPutReal(Field_Treor_Vol, 1500.0f);
  K::WDialogPutReal(Field_Treor_Mono, 125.0f);
  K::WDialogPutReal(Field_Treor_Wave, w.dicvol_treor);
  K::WDialogPutReal(Field_Treor_Zero, 0.0f);
  K::WDialogPutReal(Field_Treor_Merit, 10.0f);
  if (!Shown_Ok(Dialog_Treor)) return false;
  in.title = Dialog_Title(Field_Treor_Title);
  if (in.title.empty()) in.title = "Treor input parameters";
  // Positions count from 1 in the order Theta, 2Theta, d, so 2 stands for the preset 2Theta
  // button. The stored choice is one higher: 2, 3 or 4.
  int position = 2;
  K::WDialogGetRadioButton(Field_Treor_Theta, position);
  in.choice = position + 1;
  in.wave = w.dicvol_treor;
  K::WDialogGetReal(Field_Treor_Cem, in.cem);
  K::WDialogGetReal(Field_Treor_Vol, in.vol);
  K::WDialogGetReal(Field_Treor_Mono, in.mono);
  K::WDialogGetReal(Field_Treor_Wave, in.wave);
  K::WDialogGetReal(Field_Treor_Zero, in.zero);
  K::WDialogGetReal(Field_Treor_Merit, in.merit);
  K::WInfoError();
  K::WDialogUnload(Dialog_Treor);
  return true;
}

// The layout a format word selects: its save dialog and the failure text of its file.
struct Layout {
  // word is the key that Save_Peaks_File looks up and later tests again to pick the parameter
  // dialog and the lines. extension is used only for the layouts whose proposed name comes from
  // the profile's file.
  std::string_view word, filter, title, extension, write_failure;
  int flags;
};
constexpr std::string_view Peaks_Failure = "Unable to write peaks data file!";
// The two option sets differ only in DirChange.
constexpr int Options_41 = K::SaveDialog | K::DirChange | K::AppendExt;
constexpr int Options_33 = K::SaveDialog | K::AppendExt;
// A new row also needs its own branches in Save_Peaks_File: without one where the lines are built,
// its word would fall through to the satellite lines. FreeFormat and vecscanFormat leave the
// extension empty because they propose fixed names.
constexpr Layout Layouts[] = {
    {"FreeFormat", "Peaks data file (*.*)|*.*|", "Save Peaks Data File", "", Peaks_Failure, Options_41},
    {"DicvolFormat", "DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", "DicVol06 Data File", ".dic", Peaks_Failure,
     Options_41},
    {"ItoFormat", "Ito 15 data file (*.ito)|*.ito|", "Ito15 Data File", ".ito", Peaks_Failure, Options_33},
    {"TreorFormat", "Treor90 data file (*.inp)|*.inp|", "Treor90 Data File", ".inp", Peaks_Failure, Options_33},
    {"vecscanFormat", "vecscan data file (*.sat)|*.sat|", "Save Satellites Data File", "",
     "Unable to write Satellites data file!", Options_41},
};

}  // namespace

// The format word selects a row of Layouts, the layout's own dialog asks for its parameters, the
// save dialog gives the name, and the lines are built and written last. failed stays true until
// the write succeeds, so each early return only has to set message.
void Save_Peaks_File(std::string_view format, bool& failed, vx::rt::TextRef message,
                     std::optional<vx::rt::TextRef> file_out) {
  failed = true;
  // Blanked at the start, so no early return leaves an old name in it.
  if (file_out) *file_out = "";
  if (W::State().Peak_List.n <= 0) {
    message = "No peaks has been selected";
    return;
  }
  // A word that matches no row leaves the pointer null and is refused just below, so the later
  // tests see known words only.
  const Layout* layout = nullptr;
  for (const Layout& l : Layouts)
    if (l.word == format) layout = &l;
  if (!layout) {
    message = "File format unknow!";
    return;
  }
  // Taken once before any dialog: the title and constant feed the presets, and the file name feeds
  // the proposed output name.
  const First_Profile first = First();
  const Peak_Wavelengths w = Wavelengths(W::State().Peak_Type, first.constant);
  Dicvol_Input dicvol;
  Ito_Input ito;
  Treor_Input treor;
  S::Satellite_Input satellite;
  const std::string_view word = layout->word;
  // FreeFormat has no parameter dialog, so asked simply stays true for it.
  bool asked = true;
  if (word == "DicvolFormat") asked = Ask_Dicvol(dicvol, first, w);
  else if (word == "ItoFormat") asked = Ask_Ito(ito, first, w);
  else if (word == "TreorFormat") asked = Ask_Treor(treor, first, w);
  else if (word == "vecscanFormat") {
    // The satellite record is filled from the first profile before the dialog opens, since
    // Ask_Satellite_Parameters gets the same record to work on.
    satellite = S::Prefill(first.title, first.scat_var, first.constant);
    asked = S::Ask_Satellite_Parameters(satellite);
  }
  if (!asked) {
    message = "Cancelled";
    return;
  }

  vx::rt::Text<200> chosen;
  // The proposed name is fixed for the free and satellite layouts; the others derive it from the
  // first profile's file name and the row's extension.
  if (word == "FreeFormat") chosen = "peak.aps";
  else if (word == "vecscanFormat") chosen = "vecscan.sat";
  else chosen = Replace_Extension(first.file_name, layout->extension);
  K::WSelectFile(layout->filter, layout->flags, chosen, layout->title);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.trimmed().empty()) {
    message = "Cancelled";
    return;
  }
  const std::string file = chosen.trimmed();
  if (vx::rt::file_exists(file)) {
    K::WMessageBox(K::YesNo, K::QuestionIcon, 2, "The file exist,\rDo you want overwrite it?",
                   "Over Write this file?");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) {
      message = "Cancelled";
      return;
    }
  }

  const std::string stamp = Date_Stamp().trimmed();
  Lines lines;
  // The last branch can only be vecscanFormat, as other unlisted words were refused above.
  if (word == "FreeFormat") lines = Free_Lines();
  else if (word == "DicvolFormat") lines = Dicvol_Lines(dicvol, stamp);
  else if (word == "ItoFormat") lines = Ito_Lines(ito);
  else if (word == "TreorFormat") lines = Treor_Lines(treor);
  else lines = S::Satellite_Lines(satellite, stamp);
  // Written whole or not at all: a disk that fills up leaves no partial file behind and an old file as it was.
  if (!Staged_Output::Write_Lines(file, lines).ok()) {
    message = layout->write_failure;
    return;
  }
  failed = false;
  message = file;
  // The peak list is reported as saved only after the file is in place; a cancel or a failed write
  // returns earlier.
  W::Peak_List_Saved();
  // message carries the file's name for every layout, but file_out stays blank for FreeFormat.
  if (file_out && word != "FreeFormat") *file_out = file;
}

// Each Ask function calls this before loading its dialog. The field numbers used here are what
// ties the layout to the presets and to the answers read back.
void Register_Peak_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Dicvol, [](K::Dialog_Spec& d) {
    d.caption = "Input parameters for DICVOL";
    d.add(1385, FK::Group, "Title");
    d.add(Field_Dicvol_Title, FK::Text, "");
    // add returns the new field, which lets the spinner's limits of 0 and 1000 be set on it
    // afterwards.
    K::Field_Spec& lines = d.add(Field_Dicvol_Lines, FK::IntSpinner, "# of lines used");
    lines.min = 0.0;
    lines.max = 1000.0;
    d.add(1019, FK::Group, "Spacing Data:");
    d.add(Field_Dicvol_Theta, FK::Radio, "Theta Bragg");
    // The Theta button heads the group and names none itself; the other buttons point to it, which
    // is why the choice is read through Field_Dicvol_Theta.
    d.add(Field_Dicvol_2Theta, FK::Radio, "2-theta angle").radio_group = Field_Dicvol_Theta;
    d.add(Field_Dicvol_D, FK::Radio, "d-spacing").radio_group = Field_Dicvol_Theta;
    d.add(Field_Dicvol_Q, FK::Radio, "Q specified").radio_group = Field_Dicvol_Theta;
    d.add(1359, FK::Group, "Tested Crystal Symmetry:");
    const char* systems[] = {"Cubic", "Tetragonal", "Hexagonal", "Orthorhombic", "Monoclinic", "Triclinic"};
    // The labels go to consecutive field numbers, in the order in which Ask_Dicvol reads the ticks
    // into its record.
    for (int i = 0; i < 6; ++i) d.add(Field_Dicvol_Cubic + i, FK::CheckBox, systems[i]);
    const char* reals[] = {": Amax (A)",        ": Bmax (A)",          ": Cmax (A)",
                           ": BEmin (o)",       ": BEmax (o)",         ": VOLmin (A3)",
                           ": VOLmax (A3)",     ": Wavelength (A)",    ": Mol. weight (g)",
                           ": Density (g/cm3)", ": Density error",     ": Data absolute error (EPS)",
                           ": Lower figure of merit (FOM)"};
    // Thirteen labels for thirteen consecutive fields; adding or moving one means changing reals
    // and values in Ask_Dicvol and both of its loops.
    for (int i = 0; i < 13; ++i) d.add(Field_Dicvol_Amax + i, FK::Real, reals[i]);
    d.add(Field_Dicvol_Impurities, FK::Integer, ": # Max. impurity lines (eg. 3 or -3)");
    d.add(Field_Dicvol_Zero_Search, FK::CheckBox, "A priori search of zero shift");
    d.add(Field_Dicvol_Zero_Refinement, FK::CheckBox, "Zero shift refinement");
    d.add(Field_Dicvol_06, FK::CheckBox, "DicVOL06 option");
    Add_Buttons(d);
  });
  K::WDialogRegister(Dialog_Ito, [](K::Dialog_Spec& d) {
    d.caption = "Input parameters for ITO";
    d.add(1595, FK::Group, "Title");
    d.add(Field_Ito_Title, FK::Text, "");
    d.add(Field_Ito_Wave, FK::Real, "Wavelength (A):");
    d.add(Field_Ito_Zero, FK::Real, "zero shift:");
    Add_Buttons(d);
  });
  K::WDialogRegister(Dialog_Treor, [](K::Dialog_Spec& d) {
    d.caption = "Input paramaters for TREOR";
    d.add(1614, FK::Group, "Title");
    d.add(Field_Treor_Title, FK::Text, "");
    d.add(1615, FK::Group, "Spacing data type");
    // Theta leads this group as well, and the order of the three buttons fixes the position that
    // Ask_Treor turns into choice.
    d.add(Field_Treor_Theta, FK::Radio, "Theta Bragg (\u00ba)");
    d.add(Field_Treor_2Theta, FK::Radio, "2Theta angle (\u00ba)").radio_group = Field_Treor_Theta;
    d.add(Field_Treor_D, FK::Radio, "d- spacing (A)").radio_group = Field_Treor_Theta;
    d.add(Field_Treor_Cem, FK::Real, "Cell edge max (A):");
    d.add(Field_Treor_Vol, FK::Real, "Vol_max (A**3):");
    d.add(Field_Treor_Mono, FK::Real, "Beta_max (\u00ba):");
    d.add(Field_Treor_Wave, FK::Real, "Wavelength (A):");
    d.add(Field_Treor_Zero, FK::Real, "Zero shift:");
    d.add(1616, FK::Group, "Stop condition");
    d.add(Field_Treor_Merit, FK::Real, "F.O.M.:");
    Add_Buttons(d);
  });
}

}  // namespace vanex_peak_files
