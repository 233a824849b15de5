// The window runs a series itself rather than through the console's: its lines are the window's own, nothing waits
// on the standard input, and the dialog takes the place of the console's questions.
#include "Vardexw_Sequential.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "driver/Vardex_Engine.hpp"
#include "final/Vardex_Final_Results.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "Staged_Output.hpp"
#include "core/Vardexw_Names.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "setup/Vardex_Setup.hpp"
#include "Vardexw_Plot.hpp"
#include "Vardexw_Window.hpp"

namespace Vardexw_Sequential {

namespace {

namespace FE = Vardex_Front_End;
namespace K = vx::kit;
namespace RD = Vardex_Run_Data;

// The unit the series log stays open on from Staged_Output::Open to Commit; run_files also makes
// it the screen unit, so that a job's screen lines land in the same log.
constexpr int Log_Unit = 34;
// The command is held padded with blanks to this length; text beyond it is cut.
constexpr int Field_Length = 512;
const char* const Version_Text = "(Version 5.90 - Dec2016)";

// The command text as its fixed field: a word ends at a blank, and a field filled to its end holds none.
struct Command_Field {
  // Kept at Field_Length characters by both the constructor and rest_from, so s[0] can be read
  // even when nothing is left of the command.
  std::string s;
  explicit Command_Field(std::string_view t) : s(vx::rt::fit(std::string(t), Field_Length)) {}
  void rest_from(size_t p) { s = vx::rt::fit(p >= s.size() ? std::string() : vx::rt::adjustl(s.substr(p)), Field_Length); }
  // On a blank field the first blank is at 0, so the call succeeds with an empty word; false means
  // that the field holds no blank at all.
  bool take_word(std::string& word) {
    const size_t b = s.find(' ');
    if (b == std::string::npos) return false;
    word = s.substr(0, b);
    rest_from(b);
    return true;
  }
  bool blank() const { return vx::rt::len_trim(s) == 0; }
};

// What the command text or the dialog settles for run_files. last may lie below first, and the
// series then runs downwards. Once Run_Sequential has normalised it, ext carries its leading dot
// and no trailing blanks, ready to be joined to a name.
struct Series {
  std::string root, ext;
  int first = 0, last = 0;
  Keep_Flags keep{};
};

// Takes the untouched copy of the command, because parse_command works on a field that shrinks as
// words are taken from it.
[[noreturn]] void command_error(const std::string& copy) {
  FE::Write_Line("  ==> Error in command line! cmd_line=" + copy);
  FE::Fatal_Stop("Vardex stopped!", 1);
  std::abort();  // not reached: the stop flag ends the job
}

// A control file that does not exist is passed over silently, and a failed copy only shows a box:
// the series goes on in both cases. It needs Job_Code to be set first.
void save_starting_control_file() {
  const std::string code = FE::Job_Code.trimmed();
  if (vx::rt::file_exists(code + ".pcr") && !vx::rt::copy_file(code + ".pcr", code + "_init_save.pcr"))
    Vardexw_Window::Show_Error_Box("! Unable to copy " + code + ".pcr to " + code + "_init_save.pcr !");
}

// Reads, in this order, the control file code, the data file name, the first and last numbers,
// five keep letters, then an optional starting count and an optional -temp file. With "lab
// scan_.xy 1 20 y n n n n" the code is lab, root is scan_, ext is .xy, the range is 1 to 20 and
// only Keep_PRF is set.
void parse_command(std::string& command, const std::string& copy, Series& s) {
  Command_Field f(vx::rt::adjustl(command));
  std::string word;
  if (!f.take_word(word)) command_error(copy);
  FE::Set_Job_Code(word);
  save_starting_control_file();
  std::string name;
  if (!f.take_word(name)) command_error(copy);
  name = vx::rt::trim(name);
  // The last dot splits the name, so a root may itself hold dots: "a.b.dat" gives root a.b and ext
  // .dat. The extension keeps at most 6 characters, its dot among them.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) {
    s.root = name.substr(0, dot);
    s.ext = name.substr(dot, 6);
  } else {
    s.root = name;
    s.ext = ".dat";
  }
  // The list read leaves f.s as it is, so the loop below must drop the two numbers, one
  // blank-ended word for each, before the keep letters come to the front.
  if (!vx::rt::read_list_from(f.s, s.first, s.last).ok()) command_error(copy);
  for (int k = 0; k < 2; ++k) {
    const size_t b = f.s.find(' ');
    f.rest_from(b == std::string::npos ? f.s.size() : b);
  }
  bool* flags[] = {&s.keep.Keep_PRF, &s.keep.Keep_HKL, &s.keep.Keep_MIC, &s.keep.Keep_DIS, &s.keep.Keep_CALC};
  // One character is taken for each flag and the blanks after it are dropped, so "yynnn" and "y y
  // n n n" read the same. Anything but y or Y, a missing letter included, means false.
  for (bool* flag : flags) {
    *flag = f.s[0] == 'y' || f.s[0] == 'Y';
    f.rest_from(1);
  }
  if (!f.blank()) {
    int count = 0;
    // The rest may begin with -temp rather than a number, so an unreadable count is no error here
    // and gives 0.
    if (!vx::rt::read_list_from(f.s, count).ok()) count = 0;
    RD::Input_Writes::Run.File_Counter = count;
  }
  // index counts from 1, so p + 4 is the offset from 0 just after "-temp": found at p = 3, the
  // file name is looked for from offset 7. Everything up to the end of the field belongs to that
  // name.
  if (const int p = vx::rt::index(f.s, "-temp"); p > 0)
    Vardex_Setup::Set_Sample_Temperature_File(vx::rt::trim(vx::rt::adjustl(f.s.substr(static_cast<size_t>(p + 4)))));
  // The count and the -temp part were read in place, not taken off, so they stay in the text
  // handed back to the caller.
  command = vx::rt::trim(f.s);
}

// Goes straight to Log_Unit, whatever the screen unit is, so the log must already be open.
void write_log_head(const Series& s) {
  const std::string stars = std::string("   ").append(58, '*');
  std::string title = std::string("   ** PROGRAM Vardex.2k ") + Version_Text;
  // Padded to 3 characters short of the star line, so that the closing " **" ends flush with it:
  // 58 + 3 = 61.
  title.resize(stars.size() - 3, ' ');
  title += " **";
  vx::rt::write_line(Log_Unit, "");
  vx::rt::write_line(Log_Unit, "");
  for (const std::string& l : {stars, title, stars, std::string("      Rietveld, Profile Matching & Integrated Intensity"),
                               std::string("           Refinement of X-ray and/or Neutron Data"),
                               std::string("        (Multi_Pattern: Windows-version - Sequential mode)")})
    vx::rt::write(Log_Unit, "(a)", std::string(5, ' ').append(l));
  vx::rt::write_line(Log_Unit, "");
  vx::rt::write(Log_Unit, "(a)", "                     L O G   F I L E");
  vx::rt::write_line(Log_Unit, "");
  vx::rt::write_line(Log_Unit, "");
  vx::rt::write(Log_Unit, "(a,a)", " => Analysis of data files of code: ", s.root);
  vx::rt::write(Log_Unit, "(2(a,i4))", "    between  numbers ", s.first, " and ", s.last);
  vx::rt::write(Log_Unit, "(a,a)", " => The code of the starting *.pcr file is:", FE::Job_Code.trimmed());
}

// The counterpart of write_log_head for the pane: it goes through FE::Write_Line, so the screen
// unit must still be 6 when it is called.
void write_banner() {
  const std::string frame = std::string(8, ' ').append(58, '*');
  std::string title = std::string("        ** PROGRAM Vardex.2k ") + Version_Text;
  title.resize(frame.size() - 3, ' ');
  title += " **";
  for (const std::string& l : {std::string(), frame, title, frame,
                               std::string("                       M U L T I -- P A T T E R N               "),
                               std::string("            Rietveld, Profile Matching & Integrated Intensity"),
                               std::string("                 Refinement of X-ray and/or Neutron Data"),
                               std::string("                           Sequential Mode  "), std::string()})
    FE::Write_Line(l);
}

// n zero-filled to d digits (its sign before them); a number with more digits keeps them all.
std::string padded(const std::string& root, int n, int d) {
  // The width must hold the sign as well as the zeros: n = 7 with d = 3 uses i3.3 and gives 007, n
  // = -7 uses i4.3 and gives -007, and n = 12345 uses i5.3 and keeps its five digits.
  const int w = std::max(d + (n < 0 ? 1 : 0), Vardexw_Names::Digits_Of(n));
  return vx::rt::sformat("(a,i" + std::to_string(w) + "." + std::to_string(d) + ")", root, n);
}

// Takes the width from the number itself, so that no blank gets between root and number: 7 gives
// scan_7 and 120 gives scan_120.
std::string plain(const std::string& root, int n) {
  Text<10> fmt;
  Vardexw_Names::Integer_Format(n, fmt);
  return vx::rt::sformat(fmt.trimmed(), root, n);
}

// The digits the series' names are written with: 0 plain, d > 0 zero-filled to d digits; -1 when no name fits
// (its lines and box shown).
int naming_mode(const Series& s, const std::string& copy, bool multi) {
  // The smaller end of the range is the probe whichever way the series runs. Its file must exist
  // under one of the tried names, or the whole series is given up, although run_files merely skips
  // later gaps.
  const int m = std::min(s.first, s.last);
  Text<10> fmt;
  int k = 0;
  Vardexw_Names::Integer_Format_Width(m, fmt, &k);
  const std::string first_name = vx::rt::sformat(fmt.trimmed(), s.root, m);
  FE::Set_Data_File(1, first_name, s.ext);
  // A multi-pattern series is not probed and takes plain numbers; otherwise an existing plain name
  // wins over a zero-filled one.
  if (multi || vx::rt::file_exists(first_name + s.ext)) return 0;
  std::string tried;
  // Tried from the longest filling down to one digit more than the plain form: for 7 these are
  // 00000007, 0000007 and so on to 07. The first hit fixes the width for every file of the series.
  for (int d = 8; d > k; --d) {
    tried = padded(s.root, m, d);
    if (vx::rt::file_exists(tried + s.ext)) return d;
  }
  FE::Write_Line("  Command line: " + copy);
  FE::Write_Line("  Initial file name: " + first_name + s.ext);
  Vardexw_Window::Show_Error_Box("Abnormal end... Illegal format of data files' names!: " +
                                 (tried.empty() ? s.root + "00000000" : tried));
  return -1;
}

// Runs one job per number. The screen unit goes to the log for the job, to 6 for the result line
// and back to the log for the clean-up, so the caller has to set it to 6 again afterwards.
void run_files(const Series& s, int width, bool multi) {
  const int step = s.last >= s.first ? 1 : -1;
  // Gives the number of files in either direction: 1 to 5 gives (4 + 1) / 1 = 5, 3 to 1 gives (-2
  // - 1) / -1 = 3, and equal ends give 1.
  const int count = (s.last - s.first + step) / step;
  for (int j = 0, n = s.first; j < count; ++j, n += step) {
    const std::string name = width == 0 ? plain(s.root, n) : padded(s.root, n, width);
    FE::Set_Data_File(1, name, s.ext);
    // A missing number is skipped without being counted, so gaps in the series do not end it.
    if (!multi && !vx::rt::file_exists(name + s.ext)) continue;
    FE::Set_Screen_Unit(Log_Unit);
    // Counted before its job, so that the job's records number it as the current file.
    RD::Input_Writes::Run.File_Counter = RD::Run.File_Counter + 1;
    Vardex_Engine::Run_Job(0);
    FE::Set_Screen_Unit(6);
    // Read before the next job can replace the statistics of pattern 1.
    const float chi2 = Vardex_Pattern_Statistics::Pattern_Statistics(1).Chi2;
    const std::vector<std::string> lost = FE::Job_Lost_Output_Report(FE::Job_Code.trimmed() + ".log");
    if (!multi) {
      FE::Write_Line(vx::rt::sformat("(t6,a,t60,a,g12.3)",
                                     std::string(" ## Vardex processing ").append(name).append(vx::rt::trim(s.ext)), ": Chi2 = ", chi2));
    } else {
      FE::Write_Line(vx::rt::sformat("(t6,a,i3,t72,a,g12.3)", " ## Vardex processing sequential multi_pattern file number: ",
                                     RD::Run.File_Counter, ": Chi2 = ", chi2));
    }
    // The series' jobs write to the log: a file the job could not write is named in the window too.
    for (const std::string& line : lost) FE::Write_Line(line);
    FE::Set_Screen_Unit(Log_Unit);
    K::IOsDeleteFile(FE::Job_Code.trimmed() + ".out");
    K::IOsDeleteFile(FE::Job_Code.trimmed() + ".sum");
    K::init_err_kit();  // a job that wrote no listing leaves nothing to delete
    // Keep_CALC is not passed here: Run_Sequential hands it over once, through Set_Save_Calc,
    // before the first job.
    Vardex_Engine::Sequential_Options_Type kept;
    kept.Save_Prf = s.keep.Keep_PRF;
    kept.Save_Hkl = s.keep.Keep_HKL;
    kept.Save_Microstructure = s.keep.Keep_MIC;
    kept.Save_Dis = s.keep.Keep_DIS;
    Vardex_Engine::Keep_Sequential_Files(kept, multi);
    vx::rt::write(Log_Unit, "(a)", std::string(80, '-'));
    // Exit during the series ends it after the job under way.
    if (Vardexw_Window::Exit_Requested) break;
  }
}

}  // namespace



void Register_Options_Dialog() {
  // The ids from 9001 to 9005 belong to frames and labels that nothing here reads back; the other
  // ids are those Sequential_Options_Dialog uses to fill and read the fields.
  K::WDialogRegister(Options_Dialog, [](K::Dialog_Spec& d) {
    using FK = K::Field_Kind;
    d.caption = "Vardex Sequential Options";
    d.default_button = K::IDOK;
    auto field = [&d](int id, FK kind, std::string caption) {
      K::Field_Spec f;
      f.id = id;
      f.kind = kind;
      f.caption = std::move(caption);
      d.fields.push_back(f);
    };
    field(9001, FK::Group, "Starting PCR File");
    field(Field_Control_File, FK::Text, "");
    field(Field_Browse, FK::PushButton, "Browse");
    field(9002, FK::Group, "Data File Code");
    field(Field_Data_Root, FK::Text, "");
    field(9003, FK::Label, "Extension:");
    field(Field_Extension, FK::Text, "");
    field(9004, FK::Label, "First:");
    field(Field_First, FK::IntSpinner, "");
    field(9005, FK::Label, "Last:");
    field(Field_Last, FK::IntSpinner, "");
    field(Field_Keep_Prf, FK::CheckBox, "Save PRF files");
    field(Field_Keep_Hkl, FK::CheckBox, "Save HKL files of each phase");
    field(Field_Keep_Mic, FK::CheckBox, "Save MIC/STR/SIZ files of each phase");
    field(Field_Keep_Dis, FK::CheckBox, "Save DIS files of each phase");
    field(Field_Keep_Calc, FK::CheckBox, "Save CALC files");
    field(K::IDOK, FK::PushButton, "OK");
    field(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

// Loads the registered dialog, shows it until OK or a cancel, and reads the fields before
// unloading it. On cancel it returns with the outputs still at their blank, zero or false start
// values.
void Sequential_Options_Dialog(Text<512>& control_file, Text<256>& data_root, Text<6>& extension, int& first, int& last,
                               Keep_Flags& keep, bool& cancelled) {
  control_file = "";
  data_root = "";
  extension = "";
  first = last = 0;
  keep = Keep_Flags{};
  cancelled = false;
  K::WDialogLoad(Options_Dialog);
  K::WDialogPutInteger(Field_First, 0);
  K::WDialogPutInteger(Field_Last, 0);
  // Browse leaves the dialog open: it is shown again with the chosen name in its field.
  for (;;) {
    K::WDialogShow(-1, -1, 0, K::DialogModal);
    const int button = K::WInfoDialog(K::ExitButton);
    if (button == Field_Browse) {
      std::string chosen(512, ' ');
      K::WSelectFile("Starting PCR File (*.pcr)|*.pcr|", K::DirChange, chosen, "Select PCR file");
      if (K::WInfoDialog(K::ExitButtonCommon) == 1 && !vx::rt::trim(chosen).empty()) {
        std::string name = vx::rt::trim(chosen);
        // The extension is cut because the series adds .pcr, .log and the like to the code itself:
        // lab.pcr is shown as lab.
        if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
        K::WDialogSelect(Options_Dialog);
        K::WDialogPutString(Field_Control_File, name);
      }
      // The put and show calls name no dialog, so the options dialog is selected again before the
      // loop shows it, also when no file was chosen.
      K::WDialogSelect(Options_Dialog);
      continue;
    }
    if (button != K::IDOK) {  // Cancel, or the close box
      cancelled = true;
      K::WDialogUnload(Options_Dialog);
      return;
    }
    break;
  }
  K::WDialogGetString(Field_Control_File, control_file);
  K::WDialogGetString(Field_Data_Root, data_root);
  K::WDialogGetString(Field_Extension, extension);
  K::WDialogGetInteger(Field_First, first);
  K::WDialogGetInteger(Field_Last, last);
  int state = 0;
  // flags and fields are paired by position: a new flag needs an entry at the same place in both
  // arrays and a higher loop bound.
  bool* flags[] = {&keep.Keep_PRF, &keep.Keep_HKL, &keep.Keep_MIC, &keep.Keep_DIS, &keep.Keep_CALC};
  const int fields[] = {Field_Keep_Prf, Field_Keep_Hkl, Field_Keep_Mic, Field_Keep_Dis, Field_Keep_Calc};
  for (int i = 0; i < 5; ++i) {
    state = 0;
    K::WDialogGetCheckBox(fields[i], state);
    *flags[i] = state != 0;
  }
  K::WDialogUnload(Options_Dialog);
  K::init_err_kit();
}

// Sets up the series from the command or the dialog, opens the log, settles the naming, runs the
// files and commits the log. Once the log is open, every path reaches the commit, even when
// naming_mode finds no usable name.
void Run_Sequential(std::string& command) {
  FE::Set_Job_Code("");
  FE::Set_Data_File(1, FE::Data_File_Name(1).view(), "");
  FE::Reset_Run_End_State();
  FE::Init_Engine_Error();
  FE::Set_Screen_Unit(6);
  RD::Input_Writes::Run.File_Counter = 0;

  // parse_command shortens command, so this copy serves the messages; being empty, it also tells
  // later steps that the dialog was used.
  const std::string copy = vx::rt::trim(vx::rt::adjustl(command));
  Series s;
  if (!copy.empty()) {
    parse_command(command, copy, s);
  } else {
    Text<512> code;
    Text<256> root;
    Text<6> ext;
    bool cancelled = false;
    Sequential_Options_Dialog(code, root, ext, s.first, s.last, s.keep, cancelled);
    if (cancelled) {
      FE::Write_Line("  Sequential run of Vardex cancelled! ");
      return;
    }
    FE::Set_Job_Code(vx::rt::trim(vx::rt::adjustl(code.view())));
    s.root = vx::rt::trim(vx::rt::adjustl(root.view()));
    s.ext = vx::rt::trim(vx::rt::adjustl(ext.view()));
    FE::Set_Data_File(1, s.root, s.ext);
    if (s.root.find("multi_pattern") != std::string::npos) RD::Input_Writes::Run.Multi_Pattern_Sequential = true;
    if (s.ext.empty()) s.ext = ".dat";
    // The starting control file is kept on this path too: the series rewrites it for each file.
    if (!FE::Job_Code.blank()) save_starting_control_file();
  }
  // An empty code, as from a dialog confirmed without a control file, ends the run here, before a
  // log name is built from it.
  if (FE::Job_Code.blank()) return;
  // An extension typed without its dot gets one: dat becomes .dat. The result is held to 6
  // characters, and the trim below removes the blanks fit adds, which would otherwise become part
  // of the file names.
  if (s.ext[0] != '.') s.ext = vx::rt::fit("." + s.ext, 6);
  s.ext = vx::rt::trim(s.ext);
  const bool multi = RD::Run.Multi_Pattern_Sequential;

  // The log goes to its work file while the series runs and takes the old log's place only when it is whole.
  const std::string log = FE::Job_Code.trimmed() + ".log";
  if (!Staged_Output::Open(Log_Unit, log).ok()) {
    Vardexw_Window::Show_Error_Box("! Error opening the log file " + log + " !");
    return;
  }
  write_log_head(s);
  write_banner();
  const int width = naming_mode(s, copy, multi);
  if (width >= 0) {
    const std::string dashes = std::string(4, ' ').append(76, '-');
    FE::Write_Line("    ");
    FE::Write_Line(dashes);
    FE::Write_Line(std::string("    -- Running Vardex ") + Version_Text + " in sequential mode ... ");
    FE::Write_Line(dashes);
    FE::Write_Line("    ");
    if (!copy.empty()) {
      FE::Write_Line("  Command line: " + copy);
      FE::Write_Line("    ");
    }
    if (s.keep.Keep_CALC) Vardex_Final_Results::Set_Save_Calc(true);
    // Set around the loop alone and cleared after it, also when Exit broke the series off, so that
    // a later job in the same window does not run as part of a series.
    RD::Input_Writes::Run.Sequential_Flag = 1;
    run_files(s, width, multi);
    RD::Input_Writes::Run.Sequential_Flag = 0;
    FE::Set_Screen_Unit(6);
    if (RD::Run.File_Counter == 0) {
      FE::Write_Line(" WARNING!: No file processed! Check the input code for data files!");
    } else {
      FE::Write_Message(" Number of processed files: ", RD::Run.File_Counter, 0.0f, 1);
      // A series that lost output has not ended normally, whatever its jobs computed.
      if (FE::Output_Lost)
        FE::Write_Line(" => Abnormal end... Output lost, details in " + FE::Job_Code.trimmed() + ".log file");
      else
        FE::Write_Line(" => Normal end...Details in " + FE::Job_Code.trimmed() + ".log file");
    }
  }
  // The window goes on after the series: the log is closed here so that it is whole on disk.
  FE::Set_Screen_Unit(6);
  if (!Staged_Output::Commit(Log_Unit, log).ok())
    Vardexw_Window::Show_Error_Box("! Error writing the log file " + log + ": the log of the last series is kept !");
  Vardexw_Plot::Request_Refresh();
}

}  // namespace Vardexw_Sequential
