// The main window's outside programs: the suite's programs, the indexing programs, consoles, editor, browser and help files, each started as a program and its argument list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vanex_win_root_programs {

inline constexpr const char* Editor_Title = "Plotvane text editor";
inline constexpr int Editor_Width = 600;
inline constexpr int Editor_Height = 400;
inline constexpr const char* Ito_Input = "ito_inp.dat";
inline constexpr const char* Engine_Load_Failed = "Error loading PRF file ...";

// The file dialogs of the programs run on a chosen file and of "Run Pairgen".
struct File_Choice {
  const char* filter;
  const char* title;
};
inline constexpr File_Choice Dicvol_File{"Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|", "Run DICVOL06 program"};
inline constexpr File_Choice Treor_File{"Select TREOR90 file (*.inp)|*.inp|", "Run TREOR90 program"};
inline constexpr File_Choice Ito_File{"Select ITO15 file (*.ito)|*.ito|", "Run ITO15 program"};
inline constexpr File_Choice Vecscan_File{"Select Vecscan file (*.sat)|*.sat;*.qvl|", "Run VECSCAN program"};
inline constexpr File_Choice Runpull_File{"Select Runpull file (*.inp)|*.inp|", "Run Runpull program"};
inline constexpr File_Choice Pairgen_File{"Select a QVL file (*.qvl)|*.qvl|", "Run Pairgen program"};

// Entry k (1..12) of the suite's launch names: beside this program, else in the suite folder, else the bare name
// (looked for on PATH when started).
std::string Suite_Program(int k);
// The control file's name up to its last "." followed by ending, when that file exists; blank otherwise.
std::string Derived_File(std::string_view control_file, std::string_view ending);
// The suite folder's documentation file of that name.
std::string Doc_File(std::string_view name);

// Starts a program (one path, blanks and all) with its arguments. A program the kit cannot start is told as
// "Unable to start " + the program; the kit's result comes back.
int Start(const std::string& program, const std::vector<std::string>& args, int flags = 0);
// Starts a command text of the settings (the editor, browser, reader or console: its first word the program, the
// others arguments) with further arguments after its own.
int Start_Setting(std::string_view command, const std::vector<std::string>& args);
// Starts a program behind the console prefix: the prefix's words first, then the program and its arguments.
int Start_In_Console(const std::string& program, const std::vector<std::string>& args);

// The file dialog of a choice; blank when cancelled. Moving to another folder in it makes that the working one.
std::string Choose_File(const File_Choice& choice);

// The built-in editor's child window on a file (blank: an empty text); its handle kept in Editor_Child.
void Open_Editor_Window(std::string_view file);
// A text file edited in the built-in editor or in the outside text editor, as the settings say.
void Edit_Text_File(std::string_view file);

// After a peak file was written for an indexing program (commands 40098, 40160, 40191, 40177): the question, and
// on Yes the program's run.
void Offer_Indexing_Run(int command, std::string_view written_file);

// The common end of the engine and pair-distribution runs: the failure box, or mode "single" with the PRF profile
// checked against the window's x-space; the window drawn again in every case.
void Engine_Result_Tail(bool error);
// The sequential run: the suite's engine with the sequential dialog's words, waited for.
void Run_Sequential(std::string_view argument_text);

// The commands of this module; false for a number that is none of them.
bool Program_Command(int command);

}  // namespace vanex_win_root_programs
