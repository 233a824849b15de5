// The plotting program's x-spaces: per-profile conversions, the merge check of a new profile, axis labels and x-space menu, conversion of all profiles, wavelength and dtt dialogs.
#pragma once

#include <optional>
#include <string_view>

#include "core/vanex_profile_store.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vanex_xspace {

using vanex_profile_store::Diffraction_Pattern;
using vanex_profile_store::Profile_Info;

// Commands of the "&X space" menu (menu 30001).
inline constexpr int Cmd_2theta = 40042;
inline constexpr int Cmd_TOF = 40043;
inline constexpr int Cmd_D_Space = 40017;
inline constexpr int Cmd_Q_Space = 40089;
inline constexpr int Cmd_S_Space = 40081;
inline constexpr int Cmd_Change_Wavelength = 40087;
inline constexpr int Cmd_Change_Dtt = 40088;

// Dialogs and their fields.
inline constexpr int Dialog_Set_Lambda = 124;      // "Set lambda to..."
inline constexpr int Dialog_Set_Dtt = 134;         // "Set dtt1/dtt2 to..."
inline constexpr int Dialog_Wavelengths = 129;     // "Convert Xspace"
inline constexpr int Dialog_Dtt_Constants = 135;   // "Convert Xspace from TOF"
inline constexpr int Field_File_Name = 1315;       // 124, 134
inline constexpr int Field_Lambda = 1314;          // 124
inline constexpr int Field_Dtt1 = 1316;            // 134
inline constexpr int Field_Dtt2 = 1317;            // 134
inline constexpr int Grid_Wavelengths = 1305;      // 129: file name, lambda1, lambda2
inline constexpr int Label_Set_Wavelength = 1008;  // 129
inline constexpr int Field_All_Lambda = 1327;      // 129
inline constexpr int Button_Set_All = 1328;        // 129, 135
inline constexpr int Grid_Dtt_Constants = 1318;    // 135: file name, dtt1, dtt2
inline constexpr int Field_All_Dtt1 = 1306;        // 135
inline constexpr int Field_All_Dtt2 = 1307;        // 135

// The x-space commands' states as Set_Axis_Labels left them, in the order of the commands above; the main window
// puts them on its menu when it builds it (Apply_Xspace_Menu_State). Set_Axis_Labels sets the check marks of the
// first five and the enabled states of the last five; the main window enables "2theta" and "Time (TOF)".
struct Menu_Command_State {
  int command = 0;
  bool checked = false;
  bool enabled = false;
};
vx::rt::FVec<Menu_Command_State, 7>& Xspace_Menu();

// ---- per-profile conversions: the points, the limits, the reflection positions and the excluded regions ----------
void Convert_2theta_To_D(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_To_2theta(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_TOF_To_D(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_To_TOF(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_Q(Diffraction_Pattern& pat, Profile_Info& info);  // d to Q and Q to d
void Convert_D_S(Diffraction_Pattern& pat, Profile_Info& info);  // d to s and s to d
void Convert_S_To_Q(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_Q_To_S(Diffraction_Pattern& pat, Profile_Info& info);
// The points in reverse order: x, y and, where present, the variances, status, calculated profile and background.
void Reverse_Profile_Points(Diffraction_Pattern& pat);
// xmin, xmax, ymin, ymax from the points (3.4028235e38 and -3.4028235e38 for none).
void Set_Profile_Limits(Diffraction_Pattern& pat);

// The steps of a conversion chain, for the range check.
enum class Conversion { Theta2_To_D, D_To_2theta, TOF_To_D, D_To_TOF, D_Q, D_S, S_To_Q, Q_To_S };
// Whether every point of the profile has a value after the conversion (x finite; x > 0 where the formula needs it;
// a real root from TOF). err true with "Value outside the conversion range in " and the file name otherwise.
void Check_Conversion_Range(Conversion step, const Diffraction_Pattern& pat, const Profile_Info& info, bool& err,
                            vx::rt::TextRef msg);

// err true when lambda1 (dtt1) is 0 or negative, with msg "lambda<=0 - Value incorrect for " ("vtt1 <= 0 - Value
// incorrect for "), the file name, CR, "Operation cancelled."; msg untouched otherwise.
void Check_Wavelength(const Diffraction_Pattern& pat, const Profile_Info& info, bool& err, vx::rt::TextRef msg);
void Check_Dtt1(const Diffraction_Pattern& pat, const Profile_Info& info, bool& err, vx::rt::TextRef msg);

// A new profile against the window's x-space: accepted (msg "noerror"), converted into it (asking for a missing
// wavelength or dtt1 in dialog 124 or 134), or refused (err true, msg the reason). The first profile of an empty
// window sets the x-space.
void Merge_Profile_Xspace(Diffraction_Pattern& pat, Profile_Info& info, bool& err, vx::rt::TextRef msg);

// Sets xspace, both axis titles and the x-space menu states for the x-space space.
void Set_Axis_Labels(std::string_view space, std::optional<std::string_view> source = std::nullopt,
                     std::optional<std::string_view> xtext = std::nullopt,
                     std::optional<std::string_view> ytext = std::nullopt);
// Puts Xspace_Menu on the main window's menu (called by the main window when its menu is built).
void Apply_Xspace_Menu_State();

// Every profile into the target x-space ("2theta", "TOF", "d-space", "q-space", "s-space"); err true and msg the
// reason when nothing was converted.
void Convert_Xspace(std::string_view target, bool& err, vx::rt::TextRef msg);

// Dialog 129 (135) when some profile lacks a usable lambda1 (dtt1); err true: the conversion must not go on.
void Ask_Wavelengths(bool& err, vx::rt::TextRef msg);
void Ask_Dtt_Constants(bool& err, vx::rt::TextRef msg);
// The menu commands: dialog 129 (135) always; err true when it was cancelled.
void Change_Wavelength(bool& err);
void Change_Dtt(bool& err);

// Registers the dialogs 124, 134, 129 and 135 with the kit.
void Register_Xspace_Dialogs();

}  // namespace vanex_xspace
