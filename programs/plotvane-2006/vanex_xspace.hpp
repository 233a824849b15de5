// The plotting program's x-space commands: the conversions with their boxes, the merge of a new profile with its wavelength and dtt dialogs, the axis labels put on the menu, and the conversion of all profiles.
#pragma once

#include <optional>
#include <string_view>

#include "core/vanex_xspace_conversions.hpp"
#include "rt/text.hpp"

namespace vanex_xspace {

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

// ---- per-profile conversions, the boxes of deleted excluded regions shown ----------------------------------------
void Convert_2theta_To_D(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_To_2theta(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_TOF_To_D(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_To_TOF(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_Q(Diffraction_Pattern& pat, Profile_Info& info);  // d to Q and Q to d
void Convert_D_S(Diffraction_Pattern& pat, Profile_Info& info);  // d to s and s to d
void Convert_S_To_Q(Diffraction_Pattern& pat, Profile_Info& info);
void Convert_Q_To_S(Diffraction_Pattern& pat, Profile_Info& info);

// A new profile against the window's x-space: accepted (msg "noerror"), converted into it (asking for a missing
// wavelength or dtt1 in dialog 124 or 134), or refused (err true, msg the reason). The first profile of an empty
// window sets the x-space.
void Merge_Profile_Xspace(Diffraction_Pattern& pat, Profile_Info& info, bool& err, vx::rt::TextRef msg);
// The same for profile k of the store, a refusal shown in an error box; false when it was refused (the caller gives
// up what it added).
bool Merge_Stored_Profile(int k);

// Set_Axis_Label_State, then the menu states on the main window's menu when it is open.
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
