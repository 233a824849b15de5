// The instrument-data extractor: its option language, the instruction file and the program shell.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/array.hpp"
#include "rt/iostat.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

namespace Runpull {

inline constexpr int Max_Separators = 50;
inline constexpr int Max_Blocks = 5;
inline constexpr int Max_Detectors = 128;
inline constexpr int Max_Cells = 6400;

// The values of the current command line; "kept" values survive from one line of an instruction file to the next.
struct Extractor_Settings {
  // Reset at the start of every line.
  vx::rt::Text<4> instrument;
  bool powder = true;
  vx::rt::Text<1024> data_directory;
  vx::rt::Text<1024> calibration_file;
  vx::rt::Text<40> code;
  int nblocks = 0;
  vx::rt::FVec<int, Max_Blocks> block_first{};
  vx::rt::FVec<int, Max_Blocks> block_last{};
  int step = 1;
  bool skip_multiples = false;
  int skip_value = 0;
  bool info_only = false;
  bool add_runs = false;
  float add_dt = 0.0f;
  bool format_given = false;
  int format_code = 1;
  int year = 0;
  int cycle = 0;
  bool year_cycle_valid = false;
  float norm_value = -1.0f;
  bool temperature_label = false;
  int detector = 0;
  bool verbose = false;
  // Kept from line to line.
  int add_n = 0;
  float zero_shift = 0.0f;
  bool use_angles = false;
  bool use_permutation = false;
  vx::rt::FVec<bool, Max_Detectors> excluded_detector{};
  int nexcluded_detectors = 0;
  vx::rt::FVec<bool, Max_Cells> excluded_cell{};
  int nexcluded_cells = 0;
  float norm_mode = 0.0f;
  bool xmin_given = false;
  float xmin = 0.0f;
  bool xmax_given = false;
  float xmax = 0.0f;
  float cell_percentage = 100.0f;
  vx::rt::Text<80> ub_file;
  bool ub_from_file = false;
  vx::rt::M3<float> ub{};
  bool lambda_from_file = false;
  float lambda = 0.0f;
};

// What the option language sets: the settings of the current line and the archiver command, kept between lines.
struct Runpull_Options {
  Extractor_Settings settings;
  vx::rt::Text<80> unpack_command{"7z e -y"};
};
struct Options_Access;  // the option language's write key (Runpull_options.cpp)
// Written only by the option language; the tests set the archiver through set_unpack_command.
using Options_Store = vx::rt::Owned_State<Runpull_Options, Options_Access, Options_Access>;
inline constexpr const Extractor_Settings& Settings = Options_Store::View.settings;
inline constexpr const vx::rt::Text<80>& Unpack_Command = Options_Store::View.unpack_command;

// Back to the state of a program start (tests run several lines and programs in one process).
void reset_runpull();
// The "each line" values back to their defaults; the kept ones stay.
void reset_line_settings();

// Fills Settings from one command line, printing the messages of a bad one; 0 good, 1 bad.
int parse_runpull_arguments(std::string_view line, int length);
void write_runpull_help();
void set_unpack_command();
void set_unpack_command(std::string_view command);

int runpull_main();

// How the reading of an instruction file ended.
enum class Instructions_End { No_More_Lines, Read_Problem, Stopped };

// Reads the instruction file open on unit, joining "&" continuations, and hands each complete line to command;
// a command returning false stops the reading. The console gets the closing lines of a normal end.
Instructions_End read_instruction_lines(int unit, std::string_view file_name,
                                        const std::function<bool(const std::string&)>& command);

// The run numbers a line visits (from the smallest to the largest run of its blocks, by its step), counted without
// being held; the first selected run above after (0 to start), 0 after the last; whether one number is selected.
long long visited_run_count(const Extractor_Settings& s);
int next_selected_run(const Extractor_Settings& s, int after);
bool run_selected(const Extractor_Settings& s, int run);
// A selection that visits more run numbers than this reads only the runs its data directory holds, and tells its
// progress.
inline constexpr long long Long_Selection = 100000;

// Groups of the runs read: group(i) for run i (0 for none), their count, and the runs that fell outside them.
struct Run_Groups {
  std::vector<int> group;
  std::vector<float> window_temperature;  // the temperature stored by the window passes (0 without them)
  int count = 0;
  int left_out = 0;        // runs of an incomplete last block of -add N n
  bool ungrouped = false;  // a temperature window missed a run
};
Run_Groups group_runs(const Extractor_Settings& s, const std::vector<float>& temperatures);

// The pattern file of group g, whose first run is first_run at temperature; previous is the name of the group before
// with a temperature label (updated), so that two groups at one temperature do not share a file.
std::string output_file_name(const Extractor_Settings& s, int g, int first_run, float temperature,
                             std::string& previous);

// Unpacks the compressed run file into the working folder with the archiver command, started without a shell;
// created gets the files the unpacking made. False, with the message printed and those files removed, when the
// archiver fails or does not leave the run's six-digit file.
bool unpack_numor(std::string_view compressed_path, std::string_view run_name, std::vector<std::string>& created);
// Removes the files an unpacking created, and no other.
void remove_unpacked(const std::vector<std::string>& created);

// ---- The extraction driver ----

// The CPU-time origin of the closing line, then runpull.log opened with its banner and the line as given.
void set_runpull_start_time();
void start_runpull_log(const std::string& line);
// One command line: parsed, its runs read and listed or grouped and written. Bad lines, -inf and the fatal ends
// finish the program; true otherwise (the next line may follow).
bool extract_command_line(const std::string& raw);
// The closing lines and the finish prompt: status 1 when a group or a run failed.
[[noreturn]] void finish_runpull();
// A failure the closing lines must tell: the message on the console and in the log.
void report_runpull_failure(std::string_view message);
// A binary file written whole or not at all (the failure reported, the part removed).
bool write_binary_file(const std::string& name, const std::function<vx::rt::IoStatus(int)>& items);
void reset_runpull_driver();
// Every file of the driver closed, then the finish prompt with the status given.
[[noreturn]] void end_runpull(int status);

// H6R: the selected runs as one pattern over the central cells of every tube; the image of the bank goes to h6r.bin.
// A refused input sets the instrument-run module's error and leaves the pattern empty.
void integrate_vertical_cells(const vx::rt::Vec<ORVL_Instrument_Runs::Powder_Numor>& list, int n,
                              std::span<const bool> selected, ORVL_Diffraction_Patterns::Diffraction_Pattern& pat,
                              std::optional<float> normalisation = std::nullopt,
                              std::optional<float> percentage = std::nullopt,
                              const ORVL_Instrument_Runs::Detector_Calibration* calibration = nullptr,
                              const vx::rt::FVec<bool, Max_Detectors>* excluded = nullptr);
// Back to the tables of a program start: every efficiency 1 and every cell active.
void reset_h6r_tables();

// T4, F62, M84: the reciprocal-space grid of all runs read (the instrument's UB and detector set first).
void write_sxtal_grid(const vx::rt::Vec<ORVL_Instrument_Runs::SXtal_Numor>& list, int c);

// An hkl grid: its origin (the given minimum), steps and divisions, and per cell the summed then averaged
// counts and the number of pixels, h index fastest.
struct Hkl_Grid {
  vx::rt::FVec<float, 3> hmin{};
  vx::rt::FVec<float, 3> step{};
  vx::rt::FVec<int, 3> n{};
  vx::rt::Arr3<float> sum;
  vx::rt::Arr3<float> count;
};
// The console dialogue for the part of the runs' hkl range to grid, then the grid file Z_hkl_<first>_<last>.bin.
void ask_hkl_grid(const vx::rt::Vec<ORVL_Instrument_Runs::SXtal_Numor>& list, int c);
// The hkl range the corners of the detector cover over the runs, starting from the first run's own range.
void hkl_range(const vx::rt::Vec<ORVL_Instrument_Runs::SXtal_Numor>& list, int c, vx::rt::FVec<float, 3>& hmin,
               vx::rt::FVec<float, 3>& hmax);
// Every pixel of every frame onto the grid (allocated here), then the averages. False, the grid left as it was,
// for a grid of more than 2^31 - 1 cells (the dialogue allows 1.25e8). The work is shared among `threads` threads
// (0: as many as the machine has, 8 at most); the grid is the same bit for bit whatever their number.
bool map_hkl_grid(const vx::rt::Vec<ORVL_Instrument_Runs::SXtal_Numor>& list, int c, Hkl_Grid& g, int threads = 0);
// Inner cells below 0.001 take the mean of their six neighbours.
void fill_hkl_grid(Hkl_Grid& g);
bool write_hkl_grid_file(const std::string& name, const Hkl_Grid& g, const vx::rt::FVec<float, 6>& reciprocal);
// Whether two real arrays of these divisions pass the half gigabyte.
bool hkl_grid_too_large(int n1, int n2, int n3);

}  // namespace Runpull
