// The viewer's "Input Data" dialog: its resources, the driver with its own event loop, the eight page handlers and the Edit commands that open it.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "kit/kit.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Dialogs {

inline constexpr int Input_Dialog = 116;
// The atom grid's own resource: the six columns that page 118's grid takes.
inline constexpr int Atom_Grid_Dialog = 119;

// The pages of the tab control, in the order of its tabs.
inline constexpr int Page_Files = 102;
inline constexpr int Page_Cell = 103;
inline constexpr int Page_Space_Group = 104;
inline constexpr int Page_Fourier = 106;
inline constexpr int Page_Atoms = 118;
inline constexpr int Page_Reflections = 115;
inline constexpr int Page_Peaks = 109;
inline constexpr int Page_Listing = 105;

// Fields of the dialog's body.
inline constexpr int Title_Group = 1001;
inline constexpr int Tab_Field = 1002;
inline constexpr int Title_Field = 1147;
inline constexpr int Ok_Button = 1;
inline constexpr int Cancel_Button = 2;
inline constexpr int Change_Button = 1082;
// Both Browse buttons sit in the dialog's button row, where the kit puts push buttons; each is enabled and disabled
// by its own page, so they are two fields.
inline constexpr int Atoms_Browse_Button = 1271;
inline constexpr int Reflections_Browse_Button = 1272;

// Page 102.
inline constexpr int Code_Field = 1028, Binary_Box = 1063, Work_Dir_Field = 1078, Output_Field = 1049;
// Page 103: a, b, c, alpha, beta, gamma.
inline constexpr int Cell_Fields[6] = {1008, 1009, 1010, 1011, 1012, 1013};
// Page 104.
inline constexpr int Number_Radio = 1021, Number_Spin = 1020, HM_Radio = 1022, HM_List = 1017, Hall_Radio = 1023,
                     Hall_List = 1018;
// Page 106.
inline constexpr int Synthesis_Group = 1065, Kind_List = 1016, F000_Field = 1014, Scale_Field = 1015,
                     Grid_Group = 1273, Automatic_Radio = 1019, User_Grid_Radio = 1024;
inline constexpr int Grid_Spins[3] = {1025, 1026, 1027};
// Page 118.
inline constexpr int No_Atoms_Radio = 1003, Atoms_File_Radio = 1004, Atoms_File_Field = 1006, Atoms_List_Radio = 1005,
                     Atom_Count_Spin = 1268, Atom_Grid = 1007;
// Page 115: the columns h, k, l, Fo, Fc, SFo, Ph, A, B and the limits S min, S max, Sigma.
inline constexpr int Reflection_File_Field = 1050, Column_Group = 1148, Limits_Group = 1274;
inline constexpr int Column_Spins[9] = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
inline constexpr int Limit_Fields[3] = {1077, 1149, 1150};
// Page 109.
inline constexpr int Search_Box = 1031, Peaks_Spin = 1030, Peaks_File_Field = 1123;
// Page 105.
inline constexpr int List_Atoms_Box = 1064, Geometry_Box = 1118, Dist_Min_Field = 1119, Dist_Max_Field = 1122,
                     Angle_Dist_Field = 1126;

inline constexpr int Max_Atoms = 800;

// Registers dialogs 116 and 119.
void register_dialogs();

// The dialog on a page: none (New) starts every page empty, -1 shows the title on the first tab, 102 to 118 shows
// that page first. OK stores the pages (and sets modified when a page was given); Cancel sets cancelled and leaves
// every value as it was when the dialog appeared.
void instruction_dialog(Densovue_Window::Session& session, std::optional<int> page = std::nullopt);

// The page handlers; only the first letter of the mode counts, in either case: i(nit), w(rite), r(ead),
// m(odify), b(utton).
void data_files_page(Densovue_Window::Session& session, std::string_view mode);
void cell_page(Densovue_Window::Session& session, std::string_view mode);
void space_group_page(Densovue_Window::Session& session, std::string_view mode);
void fourier_page(Densovue_Window::Session& session, std::string_view mode);
void atoms_page(Densovue_Window::Session& session, std::string_view mode);
void reflections_page(Densovue_Window::Session& session, std::string_view mode);
void peaks_page(Densovue_Window::Session& session, std::string_view mode);
void listing_page(Densovue_Window::Session& session, std::string_view mode);

// The Edit commands: the dialog at their page, then the menu states after an accepted change.
void edit_title(Densovue_Window::Session& session);
void edit_data_files(Densovue_Window::Session& session);
void edit_cell_parameters(Densovue_Window::Session& session);
void edit_space_group(Densovue_Window::Session& session);
void edit_fourier_procedure(Densovue_Window::Session& session);
void edit_atoms(Densovue_Window::Session& session);
void edit_reflections(Densovue_Window::Session& session);
void edit_scan_peaks(Densovue_Window::Session& session);
void edit_list_options(Densovue_Window::Session& session);

// The messages of the pages.
inline constexpr const char* Files_Undefined = "Some fields are undefined on Data File Dialog";
inline constexpr const char* Cell_Undefined = "Some fields are undefined on Cell parameters";
inline constexpr const char* Group_Undefined = "The SpaceGroup Information is undefined";
inline constexpr const char* Group_Undetermined = "Space Group undetermined";
inline constexpr const char* Fourier_Undefined = "Some fields on Fourier FFT are undefined";
inline constexpr const char* Atoms_Undefined = "Some fields on Atoms informations are undefined";
inline constexpr const char* No_Reflection_File = "You need select a reflection file";
inline constexpr const char* Reflections_Undefined = "Some fields are undefined on Reflections Information";
inline constexpr const char* Peaks_Undefined = "Some fields are undefined on Peaks Dialog";
inline constexpr const char* Listing_Undefined = "Some fields are undefined on List Information";

}  // namespace Densovue_Dialogs
