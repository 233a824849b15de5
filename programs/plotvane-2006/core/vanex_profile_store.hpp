// The plotting program's store of loaded profiles: 2000 pattern and information records, changed only by its named operations (storing, copying, exchange, sorting, shifting, scaling, excluded regions).
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_profile_store {

using ORVL_Diffraction_Patterns::Diffraction_Pattern;

inline constexpr int Max_Profiles = 2000;
inline constexpr int Max_Excluded_Regions = 100;
inline constexpr std::string_view Max_Profiles_Message = "The maximum number of profiles has been attained!";

// Where a profile came from and what a profile file brought with it: phases, propagation vectors, reflections and
// excluded regions. The arrays of variable length belong to the record: absent, or as long as their counts say.
struct Profile_Info {
  vx::rt::Text<250> file_name;   // without its folder; "<copy>", "<smoothing>", ... for computed profiles
  vx::rt::Text<250> folder;      // everything before the last path separator, blank when there was none
  vx::rt::Text<10> kind;         // "DATA", "RIETV", "RAW", "PRF", "MONO", "COPY", "SMOO", "SUMM", "AVER", "DIFF"
  vx::rt::Text<30> format_word;  // the format a data file was read in, or the instrument of a run
  int n_phases = 0;
  int n_refl = 0;
  vx::rt::Vec<int> phase_nvk;        // propagation vectors of each phase
  vx::rt::Arr3<float> prop_vectors;  // 3 x largest phase_nvk x n_phases
  vx::rt::Vec<int> refl_code;        // packed indices and wavelength, as the profile-file reader stores them
  vx::rt::Vec<int> refl_vk_index;    // 0 for a reflection without propagation vector
  vx::rt::Vec<int> refl_phase;
  vx::rt::Vec<float> refl_pos;  // in the profile's x units; follows every conversion of the points
  vx::rt::Vec<vx::rt::Text<80>> refl_label;
  int n_excl = 0;
  vx::rt::FVec<float, Max_Excluded_Regions> excl_min{};
  vx::rt::FVec<float, Max_Excluded_Regions> excl_max{};
};

// Entry i (1..2000) of the pattern table and of the information table, as every module reads them; only this
// module writes them, through the operations below.
const Diffraction_Pattern& Pattern(int i);
const Profile_Info& Info(int i);
// Profiles 1..nperfiles of the two tables (entry i - 1 is profile i), for the routines that take the profiles they
// work on.
std::span<const Diffraction_Pattern> Loaded_Patterns();
std::span<const Profile_Info> Loaded_Infos();

// What a caller does with a profile it holds as its own value (a loader's, a computed one, a copy it changes).
void Clear_Profile_Info(Profile_Info& info);
// The title, scattering variable, counts, limits and conversion constants; the x, y, variance, calculated-profile
// and background arrays released. The status and contribution arrays and the other header fields stay.
void Clear_Pattern(Diffraction_Pattern& pat);
// Deep copies: the destination holds afterwards exactly the arrays the source has, none shared.
void Copy_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& destination);
void Copy_Profile_Info(const Profile_Info& source, Profile_Info& destination);
void Swap_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b);
void Swap_Profile_Info(Profile_Info& a, Profile_Info& b);
// x, y and the calculated profile, where present, cut to the number of points (never beyond their own length).
void Trim_Pattern_Arrays(Diffraction_Pattern& pat);

// ---- The operations that change the tables ----
// A profile built as a value (read from a file, computed, or a changed copy of an entry) becomes entry slot; what the
// entry held goes.
void Store_Profile(int slot, Diffraction_Pattern&& pattern, Profile_Info&& info);
// The points and header of entry slot replaced by a changed copy; its information record stays. And the other way
// round: the information record replaced, the points kept.
void Replace_Points(int slot, Diffraction_Pattern&& pattern);
void Replace_Info(int slot, Profile_Info&& info);
// Entry `to` becomes a deep copy of entry `from` (a loader that overwrites the PRF profile with the one it read).
void Copy_Profile(int from, int to);
// Entry slot released (Clear_Pattern and Clear_Profile_Info).
void Clear_Profile(int slot);
// Entries a and b exchanged whole.
void Exchange_Profiles(int a, int b);
// Stable reordering of profiles 1..nperfiles by keys(1..nperfiles): mode 1 ascending, 2 descending, others nothing.
void Sort_Profiles_By_Key(int mode, vx::rt::Vec<float>& keys);
// Every loaded profile released (Clear_Pattern and Clear_Profile_Info), none loaded and no PRF profile.
void Clear_All_Profiles();
// The loaded profiles lent to a routine that converts them in place (the x-space conversions: points, limits,
// reflection positions and excluded regions change together); what the routine returns comes back.
bool Convert_Profiles(const std::function<bool(std::span<Diffraction_Pattern>, std::span<Profile_Info>)>& convert);
// Entry slot lent to a routine that converts it in place (a new profile merged into the window's x-space).
void Convert_Profile(int slot, const std::function<void(Diffraction_Pattern&, Profile_Info&)>& convert);
// The loaded profiles' points lent to a routine that corrects them in place (smoothing, an efficiency file).
void Correct_Points(const std::function<void(std::span<Diffraction_Pattern>)>& correct);
// Points, limits and excluded regions of profile slot moved by (dx, dy), as the mouse's offset mode drags them.
void Shift_Profile(int slot, float dx, float dy);
// The x values (with the limits and the excluded regions) or the y values (with the limits) of profile slot times f,
// as the mouse's scaling mode stretches them; limits of a negative factor turned round.
void Scale_Points(int slot, bool x_axis, float f);
// The intensities of profile slot times f with their limits, the variances times f squared (normalisation).
void Scale_Intensities(int slot, float f);
// x' = s x + c on the points and the stored limits of profile slot, and (with_regions) on its excluded regions; the
// same on y. Limits stay lower and upper when s is negative. The move dialogs' offsets, alignments and scalings.
void Map_Profile_X(int slot, float s, float c, bool with_regions);
void Map_Profile_Y(int slot, float s, float c);
// The limits of profile slot found again from its points (a NaN point never becomes one).
void Fit_Limits_To_Points(int slot);
// The excluded regions of profile slot: one more at the end (false, nothing changed, when it has
// Max_Excluded_Regions), region c (1..n_excl) taken out, or all of them taken out.
bool Add_Excluded_Region(int slot, float lower, float upper);
void Delete_Excluded_Region(int slot, int c);
void Clear_Excluded_Regions(int slot);
// The arrays of entry slot that the use ("DATA", "RIETV", ...) does not need released (Purge_Pattern), as the loaders
// leave their last profile.
void Purge_Profile(int slot, std::string_view use);
// The x conversion constants of entry slot (a wavelength or the TOF constants typed for it).
void Set_X_Conversion(int slot, const vx::rt::FVec<float, 4>& conversion);
// The calculated profile of entry slot (a fit's), marked present.
void Set_Calculated_Profile(int slot, vx::rt::Vec<float>&& ycalc);

// The capacity rule of the loaders: nperfiles grows by one and true comes back; at 2000 nperfiles stays and false
// comes back, and the loader shows Max_Profiles_Message.
bool Add_Profile_Slot();
// A loader that gives its new slot up: nperfiles one lower (never below 0).
void Drop_Profile_Slot();
// The data part of the main window's redraw: ProfilePRFactive, ProfilePRFpresent and the different-variables flag
// (vanex_shared_state::State().Different_Scat_Var).
void Recompute_PRF_State();

// What the store holds besides its tables: the profiles in use, the first profile file's and the window's x-space.
// Written only by this module: the loaders, the unloaders and the window change it through the operations below.
struct Profile_Store {
  // Profiles 1..nperfiles of the two tables are in use; entries above are undefined until the next load fills them.
  int nperfiles = 0;
  // The first profile of kind "PRF" or "MONO" (0 when none), and whether there is one: set by Recompute_PRF_State.
  int ProfilePRFactive = 0;
  bool ProfilePRFpresent = false;
  // The window's x-space: "----" until the first profile sets it.
  vx::rt::Text<20> xspace{"----"};
};
struct Store_Access;  // this module's write key, defined in vanex_profile_store.cpp
using Store_Record = vx::rt::Owned_State<Profile_Store, Store_Access, ::Vanex_Test_Access>;
// The record every module reads.
inline const Profile_Store& Store() { return Store_Record::View; }

// The tables' writable entries, for the tests' key only (a case builds its profiles in place).
class Table_Entries {
  static Diffraction_Pattern& pattern(int i);
  static Profile_Info& info(int i);
  static std::span<Diffraction_Pattern> loaded_patterns();
  static std::span<Profile_Info> loaded_infos();
  friend struct ::Vanex_Test_Access;
};

// The operations that change the record, for the modules that load, unload, convert or fit profiles.
// Profiles 1..n in use (a loader that gives its slots back, a fit that keeps only its first profile).
void Set_Profile_Count(int n);
// The PRF profile's slot, and whether there is one; each alone, as the loaders set them in turn.
void Set_PRF_Active(int slot);
void Set_PRF_Present(bool present);
// The window's x-space word.
void Set_Xspace(std::string_view space);
// None loaded, no PRF profile, x-space "----"; the tables keep what they hold.
void Reset_Store();

// The loaded profiles as a plot or a reader is given them: profiles 1..count() (entry i - 1 of the spans is profile
// i), the PRF profile and the x-space as the store held them when the view was taken. The spans stay on the store's
// tables: a view is taken again after a load, an unload or a Recompute_PRF_State.
struct Loaded_Profiles {
  std::span<const Diffraction_Pattern> patterns;
  std::span<const Profile_Info> infos;
  int prf_active = 0;  // the first profile of kind "PRF" or "MONO", 0 when none
  bool prf_present = false;
  std::string_view xspace = "----";
  int count() const { return static_cast<int>(patterns.size()); }
  // Profile i, 1..count() (checked).
  const Diffraction_Pattern& pattern(int i) const;
  const Profile_Info& info(int i) const;
};
// What the store holds now.
Loaded_Profiles Loaded();

}  // namespace vanex_profile_store
