// The calculator's program-wide settings: the switches of the command line, their start values, the settings file
// tabrix.ini that overrides them, and the beam, anode and diffractometer derived from its [DEVICE] section.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Settings {

// The switches the command line may change; the settings file may change some of them too.
struct Command_Line_Switches {
  bool results_output = true;
  bool include_HKL_file = false;
  int include_HKL_from_command_line = 0;
  bool CIF_deposition = false, CIF_publication_text = false, create_CIF_PYMOL = false;
  bool include_SQUEEZE = true;
  bool create_PAT_PRF = false, command_line_create_PAT_PRF = false;
  std::string pdp_beam = "x-rays";
  std::string import_RAW_file_name, import_ABS_file_name, import_HKL_file_name, p4p_file_name;
  bool RAW = false, HKL_given = false, P4P = false, TWINABS_file = false;
  std::string absorption_program = "SADABS";
  bool skip_start_menu = true;
  // What the main word decided for the one-shot operations.
  bool NEWS = false, CLA = false, ARCHIVE_CIF = false, CREATE_ARCHIVE = false, SOLVE_TO_INS = false, ANIS = false;
  std::vector<std::string> archive_CIF_list;  // the CIF files CREATE_ARCHIVE assembles, at most 10
};

struct External_Application {
  std::string name;  // as read, in upper case, quotes kept
  bool defined = false;
};

// The eight conversions a structure file on the command line may ask for.
struct Command_Line_Create {
  bool ACE = false, CEL = false, QVL = false, SVZ = false, CIF_PYMOL = false, INS = false, PCR = false, PAT_PRF = false;
};

// The requests of the file conversions (the keyword language's CREATE_ requests).
struct Create_Requests {
  bool CREATE_ACE = false, CREATE_CEL = false, CREATE_QVL = false, CREATE_SVZ = false, CREATE_INS = false,
       CREATE_PCR = false;
};

inline constexpr int Max_Web_Addresses = 10;
inline constexpr int Max_User_Matrices = 5;
inline constexpr int Max_Shortcuts = 10;
inline constexpr int Max_Ref_Default = 500000;

using Matrix3 = std::array<std::array<float, 3>, 3>;

struct Settings_Record {
  // identity
  std::string compilation_date, compiler_name, compiler_option, program_author, program_download_address;
  // locations
  std::string TABRIX_ini, TABRIX_css, TABRIX_report_css, TABRIX_path, Plotvane_exe, Plotvane_path;
  // outside programs
  External_Application browser, editor, word, pdflatex;
  // web addresses
  std::array<std::string, Max_Web_Addresses> WEB_name, WEB_address;
  int WEB_count = 0;
  // user
  std::string USER_name, USER_first_name, USER_initials, USER_address, USER_email, USER_web, USER_team;
  // search, connectivity, arrays, SHELX input
  float SEARCH_I_sig = 0.f, SEARCH_threshold = 0.f;
  float CONNECTIVITY_dmin = 0.f, CONNECTIVITY_dmin_default = 0.f, CONNECTIVITY_dmax = 0.f,
        CONNECTIVITY_dmax_default = 0.f;
  int Max_ref = 0;
  std::string INS_job_name;
  bool get_sample_ID = false;
  float INS_temperature = 0.f, U_threshold = 0.f;
  // user matrices and shortcuts: kept across the defaults, replaced when the settings file is read
  int user_matrix_count = 0;
  std::array<Matrix3, Max_User_Matrices> user_matrices{};
  std::array<std::string, Max_User_Matrices> user_matrix_texts;
  std::array<bool, Max_User_Matrices> user_matrix_read{};  // slot N holds a matrix read from the file
  std::array<std::string, Max_Shortcuts> shortcut_name, shortcut_text;
  int shortcut_count = 0;
  // options
  float LOCK_wave_value = 0.f;
  bool CIF_format80 = false;
  float CIF_torsion_limit = 0.f;
  bool include_RES_file = false, include_experimenter = false, update_parameters = false, report_header = false;
  std::string report_logo_1, report_logo_2;
  bool keep_distangle_out = false, hkl_statistics = false;
  std::string hkl_format, SHELX_hkl_format;
  std::string cartesian_frame_type, cartesian_frame_axis;
  bool pdp_cu = false;
  float pdp_wave = 0.f;
  bool archive_output = false, create_PAT_PRF_output = false;
  // file conversions of the command line
  Command_Line_Create command_line_create;
  Create_Requests create_requests;
  // programs of the structure determination
  std::string structure_solution_name, structure_solution_reference, structure_solution_cif_ref;
  std::string structure_refinement_name, structure_refinement_reference, structure_refinement_cif_ref;
  std::string absorption_correction_name, absorption_correction_reference, absorption_correction_cif_ref;
};

// The 28 CIF texts that describe a diffractometer; entry k is field k + 1.
struct CIF_Device_Texts {
  std::array<std::string, 28> field;
  std::string& operator[](int number) { return field[static_cast<std::size_t>(number - 1)]; }
  const std::string& operator[](int number) const { return field[static_cast<std::size_t>(number - 1)]; }
  bool operator==(const CIF_Device_Texts&) const = default;
};

// Field numbers of CIF_Device_Texts.
enum CIF_Field : int {
  diffrn_radiation_type = 2, diffrn_radiation_wavelength = 4, DIFFRACTION_source = 8, RADIATION_wavelength = 9,
  RADIATION_type = 10, RADIATION_source = 11, RADIATION_monochromator = 12, RADIATION_probe = 13,
  MEASUREMENT_device = 14, MEASUREMENT_device_type = 15, MEASUREMENT_method = 16, MEASUREMENT_detector = 17,
  DIFFRACTION_detector_area = 18, COMPUTING_data_collection = 21, COMPUTING_cell_refinement = 22,
  COMPUTING_data_reduction = 23, COMPUTING_structure_solution = 24, COMPUTING_structure_refinement = 25,
  COMPUTING_molecular_graphics = 26, COMPUTING_publication_material = 27, COMPUTING_publication_material_2 = 28
};

struct Computing_Texts {
  std::string data_collection, cell_refinement, data_reduction;
};

struct Device_Settings {
  std::string DEVICE_diffractometer, DEVICE_lab, DEVICE_radiation, DEVICE_wave;
  bool APEX = false, D8_VENTURE = false, D8V_MO = false, D8V_CU = false, KCCD = false, X2S = false, XCALIBUR = false,
       SUPERNOVA = false;
  float cell_measurement_theta_min = 0.f, cell_measurement_theta_max = 0.f;
  int cell_measurement_reflns_used = 0;
  std::string cell_measurement_temperature;
  float cell_measurement_wavelength = 0.f;
  float diffrn_reflns_theta_min = 0.f, diffrn_reflns_theta_max = 0.f;
  CIF_Device_Texts texts;  // the current set
  CIF_Device_Texts APEX_texts, KCCD_texts, D8V_CU_texts, D8V_MO_texts, D8_VENTURE_texts, X2S_texts, XCALIBUR_texts,
      SUPERNOVA_texts;
  Computing_Texts KCCD_computing, EVAL_computing, APEX_computing, X2S_computing, D8V_CU_computing, D8V_MO_computing,
      XCALIBUR_computing, SUPERNOVA_computing;
  std::array<std::string, 5> SADABS_absorption_text;
  std::array<std::string, 7> CrysAlisPro_absorption_text;
};

struct Anode_Row {
  bool selected = false, listed = true;
  float Ka1 = 0.f, Ka2 = 0.f, Kb = 0.f;
  std::string symbol;
};

struct Pattern_Simulation_Profile {
  float U = 0.f, V = 0.f, W = 0.f, eta0 = 0.f, eta1 = 0.f, xmin = 0.f, xmax = 0.f, step = 0.f, peak_range = 0.f,
        background = 0.f, scale = 0.f;
  int profile_kind = 0;
};

// The beam shared with the keyword language.
struct Beam_State {
  bool beam_is_X_rays = true, beam_is_neutrons = false, beam_is_electrons = false, beam_defined = false,
       X_anode_found = false;
  std::string beam_text = "x-rays";
};

struct Settings_Owner;  // this module's key to the settings, the switches, the anodes and the beam
struct Keyword_Access;  // the keyword language's and the application's write key (Tabrix_Settings_keywords.hpp)
struct Device_Owner;    // this module's key to the device
struct Reader_Access;   // the readers' write key (Tabrix_Settings_readers.hpp)
// Each store below has one owner key; the keyword language's and the readers' keys write through the
// accessors that this module's source defines for them.

// The settings record: read by every folder through settings, set by this module's start values and the settings
// file, by the keyword language and the application (the command line), and otherwise only through the
// operations below.
using Settings_Store = vx::rt::Owned_State<Settings_Record, Settings_Owner, ::Tabrix_Test_Access>;
inline constexpr const Settings_Record& settings = Settings_Store::View;

// What the command line turned on: read by every folder through switches, set by this module's start values and
// the settings file, by the keyword language and the application, and otherwise only through the operations below.
using Switch_Store = vx::rt::Owned_State<Command_Line_Switches, Settings_Owner, ::Tabrix_Test_Access>;
inline constexpr const Command_Line_Switches& switches = Switch_Store::View;

// The diffractometer: read by every folder through device, set by this module's start values and the settings file,
// by the readers of the files that name it, and otherwise only through the operation below.
using Device_Store = vx::rt::Owned_State<Device_Settings, Device_Owner, ::Tabrix_Test_Access>;
inline constexpr const Device_Settings& device = Device_Store::View;
// The temperature of the measurement as an import of a collection states it.
void set_measurement_temperature(const std::string& text);

// The anodes of the X-ray tubes and the one selected: read by every folder through X_anode_table, set by this
// module's start values and the settings file, by the keyword language, and otherwise only through the operations
// below.
using Anode_Store = vx::rt::Owned_State<std::array<Anode_Row, 7>, Settings_Owner, ::Tabrix_Test_Access>;
inline constexpr const std::array<Anode_Row, 7>& X_anode_table = Anode_Store::View;
struct Profile_Owner;  // this module's key to the profiles

// The simulated pattern's profiles, X-rays then neutrons: read by every folder through pattern_profile, set only by
// this module's start values and the settings file.
using Profile_Store =
    vx::rt::Owned_State<std::array<Pattern_Simulation_Profile, 2>, Profile_Owner, ::Tabrix_Test_Access>;
inline constexpr const std::array<Pattern_Simulation_Profile, 2>& pattern_profile = Profile_Store::View;

// The beam: read by every folder through beam, set by this module's start values and the settings file, by the
// keyword language, by the readers of the files that name the source, and otherwise only through the operations
// below.
using Beam_Store = vx::rt::Owned_State<Beam_State, Settings_Owner, ::Tabrix_Test_Access>;
inline constexpr const Beam_State& beam = Beam_Store::View;

// The modes of the session: the keyboard prompts, the expert keywords (the settings file or EXPERT_MODE), and the
// ACTA switch that the closing notes read.
struct Session_Modes {
  bool keyboard_mode = false, expert_mode = false, CIF_output = false;
};
struct Session_Owner;  // this module's key to the modes

// Read by every folder through session, changed only through the operations below.
using Session_Store = vx::rt::Owned_State<Session_Modes, Session_Owner, ::Tabrix_Test_Access>;
inline constexpr const Session_Modes& session = Session_Store::View;
void set_keyboard_mode(bool on);
void set_expert_mode(bool on);
void set_CIF_output(bool on);

// The changes the features make to the settings, the switches, the anodes and the beam.
// The listing switch: a step that lists nothing turns it off and gives back what it found.
void set_results_output(bool on);
// The CIF files for PyMOL: ACTA writes none.
void set_create_CIF_PYMOL(bool on);
// The P4P file of an import, as the reading of it named it.
void set_P4P_file_name(const std::string& name);
// The five texts of the user that a CIF quotes (name, first name, address, e-mail, web), each made by convert.
void set_user_CIF_texts(std::string (*convert)(std::string_view));
// The Cartesian frame of WRITE_CELL CART_A ('A': a along x) or CART_C ('C': c along x).
void set_cartesian_frame_type(char axis);
// The temperature and the U threshold of a SHELXL job, as given or asked.
void set_INS_temperature(float celsius);
void set_U_threshold(float threshold);
// The format the HKL file is read with, where its columns tell another one.
void set_hkl_format(const std::string& format);
// Selects anode row (0 Ag ... 6 Cr) as the one the beam has.
void select_anode(std::size_t row);
// The beam of a text: "neutrons", "electrons", X-rays otherwise; the text is kept as given.
void set_beam_kind(const std::string& text);

// What a reading of the settings file gives the transformation table: the user matrices read (entries 35 to 39)
// and the comments that name them, slot by slot; empty where the file gave none.
struct User_Matrix_Entries {
  std::array<std::optional<Matrix3>, Max_User_Matrices> matrix;
  std::array<std::optional<std::string>, Max_User_Matrices> text;
};

// Every start value of the settings, the beam, the switches and the session modes; reads nothing and writes
// nothing else (the application resets the rest of the program with them).
void reset_settings();
// Selects the anode of an upper-case code ("XMO", "X_MO" ...); any other code selects none.
void get_X_radiation(std::string_view code);
// The beam, the anode and the diffractometer with its CIF texts, from the [DEVICE] texts.
void derive_device_settings();
// The groups of keys of the settings file, in the order the reader takes them.
enum class Settings_Group {
  Browser, Editor, Word, Pdflatex, Web, User, Device, Parameters, Arrays, Create_Ins, Command_Line, Options, Pattern,
  Matrices, Shortcuts, Programs
};
// The echoes of the debug trace that the reader writes while the trace is on, handed in by its caller (they show
// every setting, so they stand above the settings): after each group of keys read, and the start values in
// effect when no settings file can be read.
struct Settings_Echo {
  void (*group)(Settings_Group);
  void (*user_device_start_values)();
  void (*other_start_values)();
};
// Locates tabrix.ini (current folder, $TABRIX, $PLOTVANE) and overrides the defaults with what it names; the user
// matrices it gives are for the application to put in the transformation table.
User_Matrix_Entries read_setting_file(const Settings_Echo& echoes);

}  // namespace Tabrix_Settings
