// Instrument-run module: the raw runs of the institute's diffractometers, their records, the blocks of their files and the powder readers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Instrument_Runs {

using vx::rt::Arr3;
using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::TextRef;
using vx::rt::Vec;

// ---- Run records and lists ----

// One run of a powder diffractometer.
struct Powder_Numor {
  int numor = 0;
  int principal_angle = 0;
  int calc_angle_type = 0;
  Text<32> header;
  Text<12> instrument;
  Text<32> title;
  Text<8> scan_type;
  FVec<float, 5> angles{};
  FVec<float, 3> scans{};
  float monitor = 0.0f;
  float time = 0.0f;
  float wavelength = 0.0f;
  FVec<float, 5> conditions{};
  int nb_pixels = 0;
  int nb_frames = 0;
  int nb_angles = 0;
  FVec<int, 11> control_codes{};
  Mat<float> frame_values;
  Mat<float> counts;
};

// The open file of a run read frame by frame, shared by the copies of its record.
struct Frame_File;

// One run of a single-crystal diffractometer.
struct SXtal_Numor {
  Text<512> file_name;
  int numor = 0;
  int principal_angle = 0;
  int calc_angle_type = 0;
  Text<32> header;
  Text<12> instrument;
  Text<32> title;
  Text<8> scan_type;
  FVec<float, 3> hmin{};
  FVec<float, 3> hmax{};
  FVec<float, 5> angles{};
  FMat<float, 3, 3> ub{};
  FVec<float, 3> dh{};
  FVec<float, 3> scans{};
  float preset = 0.0f;
  float wavelength = 0.0f;
  float extra_parameter = 0.0f;
  float coupling_factor = 0.0f;
  FVec<float, 5> conditions{};
  int nb_pixels = 0;
  int nb_frames = 0;
  int nb_angles = 0;
  FVec<int, 8> control_codes{};
  FVec<int, 3> reserved{};
  int header_lines = 0;
  int frame_lines = 0;
  Vec<int> selected_frames;
  Mat<float> frame_values;
  Mat<float> counts;
  // The M84 file this record reads from, closed when the record is reset, reads another file or is gone.
  std::shared_ptr<Frame_File> frame_file;
};

// Error state of the whole module and the switch of header-only reads.
inline bool Instrm_Error = false;
inline Text<150> Instrm_Error_Message;
inline bool header_only = false;
void Reset_Instrm_Error();

// Lists of runs, every record at rest with the given sizes and its arrays allocated where all sizes allow.
void Allocate_Powder_Numors(int n, int nb_pixels, int nb_angles, int nb_frames, Vec<Powder_Numor>& list);
void Allocate_SXtal_Numors(int n, int nb_pixels, int nb_angles, int nb_frames, Vec<SXtal_Numor>& list);
void Init_Powder_Numor(Powder_Numor& num, std::optional<int> nb_angles = std::nullopt,
                       std::optional<int> nb_pixels = std::nullopt, std::optional<int> nb_frames = std::nullopt);
void Init_SXtal_Numor(SXtal_Numor& num, std::optional<int> nb_angles = std::nullopt,
                      std::optional<int> nb_pixels = std::nullopt, std::optional<int> nb_frames = std::nullopt);

// ---- Blocks of a run file ----

// A run file as the readers hold it: one 80-character text per line.
using Run_Lines = Vec<Text<80>>;

// Kinds of blocks, in the order they are counted and located: R, A, S, F, I, J, V.
inline constexpr int Block_Kinds = 7;

// What the last scan and the last block reads of a file left.
inline FVec<int, 7> Block_Counts{};
inline Arr3<int> Block_Positions;  // (kind, occurrence, 1 first line / 2 last line)
inline Vec<Text<80>> Block_Text;
inline int Block_Text_Count = 0;
inline Vec<float> Block_Reals;
inline int Block_Real_Count = 0;
inline Vec<int> Block_Integers;
inline int Block_Integer_Count = 0;

void Count_Block_Marks(const Run_Lines& lines, int n);
void Locate_Blocks(const Run_Lines& lines, int n);
// First and last line of occurrence l of kind k (1 R .. 7 V), 0 for an occurrence the file lacks.
int Block_First(int kind, int l);
int Block_Last(int kind, int l);

void Read_R_Block(const Run_Lines& lines, int first, int last, int& numor, int& third);
void Read_A_Block(const Run_Lines& lines, int first, int last, int& n, TextRef text);
void Read_S_Block(const Run_Lines& lines, int first, int last, int& i1, int& i2, int& i3, int& i4, int& i6);
void Read_F_Block(const Run_Lines& lines, int first, int last);
void Read_I_Block(const Run_Lines& lines, int first, int last);
void Read_J_Block(const Run_Lines& lines, int first, int last);
void Read_V_Block(const Run_Lines& lines, int first, int last);

// Lines before the first S mark of a frame-structured file and lines of one frame, its mark included.
void Count_Header_Frame_Lines(std::string_view file_name, int& header_lines, int& frame_lines);

// ---- Powder runs ----

void Read_Powder_Numor(std::string_view file_name, std::string_view instrument, Powder_Numor& num,
                       std::optional<bool> header = std::nullopt);
void Read_Numor_K3M(std::string_view path, Powder_Numor& num);
void Read_Numor_P8T(std::string_view path, Powder_Numor& num);
void Read_Numor_H6R(std::string_view path, Powder_Numor& num);
void Read_Numor_N7(std::string_view path, Powder_Numor& num);
void Read_Numor_V35(std::string_view path, Powder_Numor& num);

// Labelled printouts of a powder run on a unit, standard output by default.
void Write_Powder_Numor_Header(const Powder_Numor& num, std::optional<int> unit = std::nullopt);
void Write_Powder_Numor_Info(const Powder_Numor& num, std::optional<int> unit = std::nullopt);

// ---- Single-crystal runs ----

// A T4, F62 or B58 run read whole, an M84 run frame by frame: frames selects them (all without it).
void Read_SXtal_Numor(std::string_view file_name, std::string_view instrument, SXtal_Numor& num,
                      std::optional<bool> header = std::nullopt, const Vec<int>* frames = nullptr);

// Labelled printouts of a single-crystal run on a unit, standard output by default; the scan and angle units
// are those of the current instrument.
void Write_SXtal_Numor_Info(const SXtal_Numor& num, std::optional<int> unit = std::nullopt);
void Write_SXtal_Numor_Full_Info(const SXtal_Numor& num, std::optional<int> unit = std::nullopt);

// ---- Detector calibrations ----

// Positions, efficiencies and active cells of a multi-detector powder instrument.
struct Detector_Calibration {
  Text<12> name;
  int n_det = 0;
  int n_vert = 0;
  Vec<float> positions;
  Mat<float> efficiencies;
  Mat<std::uint8_t> active;  // 1 where the cell is used: a byte, as a matrix of bool has no element references
};

// Set by the calibration readers: whether the last read succeeded, and the V35 cells by ascending position.
inline bool Calibration_Read = false;
inline Vec<int> V35_Cell_Order;

// The calibration file of an instrument (K3M, H6R, N7, V35) into the record, emptied first.
void Read_Calibration_File(std::string_view file_name, std::string_view instrument, Detector_Calibration& cal);
void Read_Calibration_K3M(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_H6R(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_N7(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_V35(std::string_view file_name, Detector_Calibration& cal);

// ---- Runs to a powder pattern ----

using ORVL_Diffraction_Patterns::Diffraction_Pattern;

// Flag i of active (counted from 1 like the runs, stored from 0) says whether run i takes part.
// The taking-part runs of a list as one pattern: P8T and V35 runs summed, titled with their range of numbers.
// The use switches count by being passed, whatever their value.
void Numors_To_Pattern(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Diffraction_Pattern& pat,
                       std::optional<float> normalisation = std::nullopt, std::optional<int> bank = std::nullopt,
                       const Detector_Calibration* calibration = nullptr, std::optional<bool> use_positions = std::nullopt,
                       std::optional<bool> use_order = std::nullopt);
void Add_Powder_Numors(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Powder_Numor& sum,
                       const Detector_Calibration* calibration = nullptr);
void Powder_Numor_To_Pattern(const Powder_Numor& num, Diffraction_Pattern& pat,
                             std::optional<float> normalisation = std::nullopt,
                             const Detector_Calibration* calibration = nullptr,
                             std::optional<bool> use_positions = std::nullopt,
                             std::optional<bool> use_order = std::nullopt);

// K3M detectors and N7 banks as splines averaged onto one grid; bank limits an N7 merge to one bank.
void Merge_K3M_Numors(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Diffraction_Pattern& pat,
                      std::optional<float> normalisation = std::nullopt, const Detector_Calibration* calibration = nullptr);
void Merge_N7_Numors(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Diffraction_Pattern& pat,
                     std::optional<float> normalisation = std::nullopt, std::optional<int> bank = std::nullopt,
                     const Detector_Calibration* calibration = nullptr);

// ---- The current instrument ----

// A diffractometer: geometry, units, detector, motors with their limits, and per-pixel efficiencies.
struct Diffractometer_Geometry {
  Text<80> info;
  Text<12> name;
  Text<15> geom;  // "Laue" anywhere in it makes a Laue instrument
  Text<6> bl_frame;
  Text<4> dist_units;
  Text<4> angl_units;
  Text<30> det_type;
  float dist_det = 0.0f;
  float wave_min = 0.0f;
  float wave_max = 0.0f;
  float vert_size = 0.0f;
  float horiz_size = 0.0f;
  float anode_gap = 0.0f;
  float cathode_gap = 0.0f;
  int vert_pixels = 0;
  int horiz_pixels = 0;
  int igeom = 0;
  int ipsd = 0;
  FMat<float, 3, 3> setting{};  // columns e1, e2, e3
  int num_ang = 0;
  FVec<Text<12>, 15> ang_names{};
  FMat<float, 15, 2> ang_limits{};
  FVec<float, 15> ang_offsets{};
  int num_disp = 0;
  FVec<Text<12>, 10> disp_names{};
  FMat<float, 10, 2> disp_limits{};
  FVec<float, 10> disp_offsets{};
  FVec<float, 3> det_offsets{};
  Mat<float> alphas;  // (horizontal pixel, vertical row)
};

// The crystal's orientation on the current instrument: ub is the setting matrix times the UB given.
struct Instrm_Orientation {
  bool orient_set = false;
  float wave = 0.0f;
  FMat<float, 3, 3> ub{};
  FMat<float, 3, 3> ub_inv{};
  FMat<float, 3, 3> setting{};
};

inline Diffractometer_Geometry Current_Instrm;
inline bool Current_Instrm_Set = false;
inline Instrm_Orientation Current_Orient;

// Forgets the current instrument and orientation, as at start-up: a later update has none to act on.
void Reset_Current_Instrm();

// These routines only raise the module error, never clear it.
void Read_Current_Instrm(std::string_view file_name);
void Update_Instrument_UB(float wave, const FMat<float, 3, 3>& ub,
                          std::optional<FMat<float, 3, 3>> setting = std::nullopt);
// The selector counts by being passed, whatever its value; the limits serve the Laue default only.
void Set_Default_Instrm(std::optional<bool> laue = std::nullopt,
                        std::optional<FVec<float, 2>> wave_limits = std::nullopt);
void Update_Instrm_File(std::string_view file_name, const FMat<float, 3, 3>& ub, float wave);
// The geometry-file form when file_form is passed (whatever its value), else the printout.
void Write_Current_Instrm(std::optional<int> unit = std::nullopt, std::optional<bool> file_form = std::nullopt);

// Frame f of a run laid out as a detector image (h, v of the current instrument) in orientation 1 to 4,
// optionally times the detector efficiencies.
void Frame_To_Image(int f, int orientation, const SXtal_Numor& num, Mat<float>& image,
                    std::optional<bool> efficiencies = std::nullopt);

// ---- The data tree ----

#ifdef _WIN32
inline constexpr std::string_view Default_Data_Folder = "c:\\diffraction_Windows\\ostralabdata\\";
#else
inline constexpr std::string_view Default_Data_Folder = "/ostralabdata/";
#endif

// Folders of the data tree's root, of unpacked runs, of one instrument and of geometry files, each ending in
// the separator once set; the unpacker's program and options.
inline Text<512> Data_Directory{Default_Data_Folder};
inline Text<512> Temp_Directory{Default_Data_Folder};
inline Text<512> Instrument_Directory;
inline Text<512> Geometry_Directory;
inline Text<512> Unpack_Command;
inline bool Data_Directory_Exists = false;
inline bool Temp_Directory_Exists = false;
inline bool Instrument_Directory_Exists = false;
inline bool Geometry_Directory_Exists = false;
// Two-digit year and cycle 1 to 7 of the current step of the backward search through the cycles.
inline int Cycle_Year = 0;
inline int Cycle_Number = 0;
// The calendar year the cycle search starts from; empty means the system clock (tests give a fixed one).
inline std::function<int()> Calendar_Year_Source;

void Init_Data_Directory();
void Init_Temp_Directory();
void Init_Data_Directories();
void Set_Data_Directory(std::string_view path);
void Set_Instrument_Directory(std::optional<std::string_view> working_directory = std::nullopt,
                              std::optional<std::string_view> instrument = std::nullopt,
                              std::optional<int> year = std::nullopt, std::optional<int> cycle = std::nullopt);
void Set_Geometry_Directory(std::optional<std::string_view> path = std::nullopt);
void Set_Unpack_Command(std::string_view command);
// The cycle folder of the next step back (blank once the search is over); restart true starts it again.
void Next_Cycle_Name(TextRef name, std::optional<bool> restart = std::nullopt);
// The file of a run in the data tree, a compressed one unpacked into the temporary folder; blank when not found.
void Locate_Numor_File(int numor, std::string_view instrument, TextRef path, std::optional<int> year = std::nullopt,
                       std::optional<int> cycle = std::nullopt, std::optional<TextRef> found = std::nullopt);

// ---- The generic record of the newer V35 layout ----

// Named texts, reals or integers of one section of a run's header.
struct Text_Section {
  int count = 0;
  Vec<Text<40>> names;
  Vec<Text<80>> texts;
};
struct Real_Section {
  int count = 0;
  Vec<Text<40>> names;
  Vec<float> values;
};
struct Integer_Section {
  int count = 0;
  Vec<Text<40>> names;
  Vec<int> values;
};

// Every named parameter of a run, by the sections the instrument writes.
struct Generic_Numor {
  int numor = 0;
  Text<4> instrument;
  Text<10> experiment_name;
  Text<20> date;
  Text<80> title;
  Text_Section sample_information;
  Real_Section optics_reactor_parameters;
  Real_Section monochromator_motors;
  Real_Section diffractometer_motors;
  Real_Section detector_das_parameters;
  Integer_Section acquisition_flags;
  Real_Section acquisition_parameters;
  Real_Section sample_status;
  Integer_Section counts_information;  // count values, one name
};

void Read_Generic_Numor_V35(std::string_view file_name, Generic_Numor& num);
void Write_Generic_Numor(const Generic_Numor& num, std::optional<int> unit = std::nullopt);

}  // namespace ORVL_Instrument_Runs
