// The plotting program's HKL generation tool: dialog 157 for a space group and constants, and the cell window with its sliders that regenerates the reflection marks over the profiles.
#pragma once

#include "core/vanex_hkl_marks.hpp"
#include "rt/text.hpp"

namespace vanex_hkl_gen {

// Dialog 157 asks for the group and the constants; dialog 156 is the modeless cell window.
inline constexpr int Dialog_Input = 157;
inline constexpr int Dialog_Tool = 156;

// Dialog 157.
inline constexpr int Field_Space_Group = 1424;
inline constexpr int Radio_2theta = 1020;
inline constexpr int Radio_TOF = 1021;
inline constexpr int Field_Lambda = 1421;
inline constexpr int Field_Dtt1 = 1422;
inline constexpr int Field_Dtt2 = 1435;

// Dialog 156.
inline constexpr int Label_Symbol = 1439;
inline constexpr int Label_Crystal_System = 1440;
inline constexpr int Button_Change = 1441;
inline constexpr int Button_Start = 1437;
inline constexpr int Button_Stop = 1438;
inline constexpr int Button_Close = 2;
// Per cell parameter a, b, c, alpha, beta, gamma: its field, slider, Fine box and the slider's end labels.
inline constexpr int Cell_Field[6] = {1423, 1425, 1427, 1429, 1432, 1433};
inline constexpr int Cell_Slider[6] = {1426, 1428, 1430, 1431, 1434, 1436};
inline constexpr int Fine_Box[6] = {1507, 1508, 1510, 1509, 1511, 1512};
inline constexpr int Left_Label[6] = {1513, 1514, 1516, 1515, 1518, 1517};
inline constexpr int Right_Label[6] = {1524, 1523, 1522, 1521, 1520, 1519};

// The menu command "HKL Gen": the input, then the cell window unless it is open already.
void Start_HKL_Gen();
// Dialog 157, then its values taken by Set_HKL_Gen_Input.
void Get_HKL_Gen_Input(bool& err, vx::rt::TextRef msg);
// Generate_Marks with the cell of dialog 156 (the free parameters from its fields).
void Generate_HKL_Marks(bool& err, vx::rt::TextRef msg);
// The crystal system's ties applied to the cell, and dialog 156 prepared for editing.
void Set_Cell_Constraints();
// The six current cell values into their fields.
void Put_Cell_Fields();
// The sliders' coarse scale: labels "-50%" and "+50%", Fine boxes cleared, divisors 200.
void Set_HKL_Gen_Zoom();
// One message of dialog 156, read from the shared state's current message.
void HKL_Gen_Tool();
void Register_HKL_Dialogs();

}  // namespace vanex_hkl_gen
