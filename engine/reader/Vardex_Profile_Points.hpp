// Profile-points file (.spr): groups of overlapping reflections and their profile intensities; owner of Profile_Points_Store.
#pragma once

#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Profile_Points {

struct Profile_Group {
  float Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0, Value5 = 0;
  int Count = 0;           // number of intensities: last - first + 1
  int Last_From_End = 0;   // MaxREFLX - last + 1, at least 1
  int First_From_End = 0;  // MaxREFLX - first + 1, at least 1
  std::vector<float> Intensities;
};

struct Profile_Points_Access;  // this module's write key, defined where it writes

struct Profile_Points_Variables {
  int Groups = 0;            // groups kept
  float Sum_Value1 = 0.0f;   // over the groups kept
  float Mean_Value2 = 0.0f;  // over the groups read, divided by the file's number of groups
  std::vector<Profile_Group> Group;
};

// Written only by this module's files and by the tests' key.
using Profile_Points_Store = vx::rt::Owned_State<Profile_Points_Variables, Profile_Points_Access, ::Vardex_Test_Access>;

inline constexpr const int& Groups = Profile_Points_Store::View.Groups;
inline constexpr const float& Sum_Value1 = Profile_Points_Store::View.Sum_Value1;
inline constexpr const float& Mean_Value2 = Profile_Points_Store::View.Mean_Value2;
inline constexpr const std::vector<Profile_Group>& Group = Profile_Points_Store::View.Group;

// Restores the variables above to their defaults.
void Reset_Profile_Points_Variables();

// Reads the groups of the profile-points file name (".spr" added when the name has no dot) of the pattern.
// num_ref is the number of reflections taken into account; 0 takes the file's. A file that cannot be opened
// or read sets the line reader's error 100 with one line naming the file (and the group) and returns.
void Read_Profile_Points_File(int pattern, std::string_view name, int& num_ref);

}  // namespace Vardex_Profile_Points
