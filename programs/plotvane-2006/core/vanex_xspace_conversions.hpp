// The plotting program's x-spaces without the window: per-profile conversions and their range checks, the merge of a new profile into the window's x-space, the axis titles and x-space menu states of each space, and the conversion of all profiles.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The x-space commands' states as Set_Axis_Label_State left them, in the order of the commands above; the main window
// puts them on its menu when it builds it (Apply_Xspace_Menu_State). Set_Axis_Label_State sets the check marks of the
// first five and the enabled states of the last five; the main window enables "2theta" and "Time (TOF)".
struct Menu_Command_State {
  int command = 0;
  bool checked = false;
  bool enabled = false;
};
vx::rt::FVec<Menu_Command_State, 7>& Xspace_Menu();

// ---- per-profile conversions: the points, the limits, the reflection positions and the excluded regions ----------
// The points in reverse order: x, y and, where present, the variances, status, calculated profile and background.
void Reverse_Profile_Points(Diffraction_Pattern& pat);
// xmin, xmax, ymin, ymax from the points (3.4028235e38 and -3.4028235e38 for none).
void Set_Profile_Limits(Diffraction_Pattern& pat);

// The steps of a conversion chain, for the range check.
enum class Conversion { Theta2_To_D, D_To_2theta, TOF_To_D, D_To_TOF, D_Q, D_S, S_To_Q, Q_To_S };
// One step on a profile without a check: its points (in reverse order where the step reverses them), limits,
// reflection positions and excluded regions; a region without a value in the new space is deleted, its box text
// added to boxes.
void Convert_Profile(Conversion step, Diffraction_Pattern& pat, Profile_Info& info, std::vector<std::string>& boxes);
// Whether every point of the profile has a value after the conversion (x finite; x > 0 where the formula needs it;
// a real root from TOF). err true with "Value outside the conversion range in " and the file name otherwise.
void Check_Conversion_Range(Conversion step, const Diffraction_Pattern& pat, const Profile_Info& info, bool& err,
                            vx::rt::TextRef msg);

// err true when lambda1 (dtt1) is 0 or negative, with msg "lambda<=0 - Value incorrect for " ("vtt1 <= 0 - Value
// incorrect for "), the file name, CR, "Operation cancelled."; msg untouched otherwise.
void Check_Wavelength(const Diffraction_Pattern& pat, const Profile_Info& info, bool& err, vx::rt::TextRef msg);
void Check_Dtt1(const Diffraction_Pattern& pat, const Profile_Info& info, bool& err, vx::rt::TextRef msg);

// Asks for the wavelength (tof false) or the dtt constants of a new profile whose own are unusable, writing what was
// typed into c; false when the user cancelled.
using Constant_Dialog = bool (*)(bool tof, Diffraction_Pattern& c, const Profile_Info& info);

// A new profile against the window's x-space: accepted (msg "noerror"), converted into it (asking dialog for a
// missing wavelength or dtt1), or refused (err true, msg the reason). The first profile of an empty window sets the
// x-space, and labels_set tells that the axis titles and menu states changed.
void Merge_Profile_Xspace(Diffraction_Pattern& pat, Profile_Info& info, const Constant_Dialog& dialog, bool& labels_set,
                          bool& err, vx::rt::TextRef msg);

// Sets xspace, both axis titles and the x-space menu states (Xspace_Menu) for the x-space space.
void Set_Axis_Label_State(std::string_view space, std::optional<std::string_view> source = std::nullopt,
                          std::optional<std::string_view> xtext = std::nullopt,
                          std::optional<std::string_view> ytext = std::nullopt);

// The conversion of every profile into a target x-space ("2theta", "TOF", "d-space", "q-space", "s-space"): its
// steps, and the constants to ask for first. False, with err true and msg the reason, when there is none.
enum class Constants_Asked { None, Wavelengths, Dtt };
struct Xspace_Plan {
  std::vector<Conversion> chain;
  Constants_Asked ask = Constants_Asked::None;
};
bool Plan_Xspace_Conversion(std::string_view target, Xspace_Plan& plan, bool& err, vx::rt::TextRef msg);
// Every one of the profiles (patterns[k] with infos[k]) through the steps, or none when a point of one has no value
// on the way (err true, msg naming it). The boxes of deleted excluded regions are added to boxes.
bool Convert_All_Profiles(std::span<Diffraction_Pattern> patterns, std::span<Profile_Info> infos,
                          const std::vector<Conversion>& chain, std::vector<std::string>& boxes, bool& err,
                          vx::rt::TextRef msg);

// Whether some pattern's lambda1 (dtt1) is no positive number.
bool Some_Constant_Unusable(std::span<const Diffraction_Pattern> patterns);
// After dialog 129 (135): err true and msg "Invalid value of wavelength found in:" ("Invalid values of ddt1/dtt2
// found for:"), CR and each profile whose constant is still unusable or whose row held no number (invalid(k + 1) for
// patterns[k]), each followed by CR.
void Check_Typed_Constants(std::span<const Diffraction_Pattern> patterns, std::span<const Profile_Info> infos,
                           bool tof, const std::vector<bool>& invalid, bool& err, vx::rt::TextRef msg);

}  // namespace vanex_xspace
