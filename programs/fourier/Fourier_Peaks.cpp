// Step 4 of the Fourier program: the highest maxima of the map, their site factors and the peaks file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Fourier_Run.hpp"
#include "Staged_Output.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace Fourier_Program {

namespace CM = ORVL_Console_Messages;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

// The Hall symbol of the Patterson group in the setting of a group's Hall symbol: the inversion added, every matrix
// symbol kept with its order and axis and without its translation symbols or screw digit, the identity and the
// inversion symbols and the origin shift dropped. The default axes of Hall's rules follow the orders alone, so
// they stay as they were. Empty when the text is no Hall symbol of that form.
std::string patterson_hall_symbol(std::string_view hall) {
  std::string text = vx::rt::trim(vx::rt::adjustl(hall));
  text = text.substr(0, text.find('('));
  std::istringstream words(text);
  std::string lattice;
  if (!(words >> lattice)) return "";
  if (lattice.front() == '-') lattice.erase(0, 1);
  if (lattice.size() != 1 || !std::isalpha(static_cast<unsigned char>(lattice.front()))) return "";
  std::string symbol = "-" + lattice;
  bool rotation = false;
  for (std::string word; words >> word;) {
    size_t at = word.front() == '-' ? 1 : 0;
    if (at >= word.size() || std::string_view("12346").find(word[at]) == std::string_view::npos) return "";
    std::string kept(1, word[at]);
    for (size_t i = at + 1; i < word.size(); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
      if (std::string_view("xyz'\"*=").find(c) != std::string_view::npos)
        kept += word[i];
      else if (std::string_view("abcnuvwd12345").find(c) == std::string_view::npos)
        return "";
    }
    if (kept.front() == '1') continue;
    symbol += " " + kept;
    rotation = true;
  }
  return rotation ? symbol : symbol + " 1";
}

bool same_translation(const vx::rt::V3<float>& a, const vx::rt::V3<float>& b) {
  for (int i = 1; i <= 3; ++i) {
    const float d = a(i) - b(i);
    if (std::fabs(d - std::nearbyint(d)) > 2.0e-4f) return false;
  }
  return true;
}

// Both groups hold the same operators, translations taken modulo the cell.
bool same_operators(const CS::Space_Group& a, const CS::Space_Group& b) {
  if (a.Multiplicity != b.Multiplicity || a.Operators.size() < a.Multiplicity || b.Operators.size() < b.Multiplicity)
    return false;
  for (int i = 1; i <= a.Multiplicity; ++i) {
    bool found = false;
    for (int j = 1; j <= b.Multiplicity && !found; ++j)
      found = a.Operators(i).Rotation == b.Operators(j).Rotation &&
              same_translation(a.Operators(i).Translation, b.Operators(j).Translation);
    if (!found) return false;
  }
  return true;
}

}  // namespace

void patterson_group(const CS::Space_Group& group, CS::Space_Group& patterson) {
  const int n = std::min(group.Multiplicity, group.Operators.size());
  if (n < 1) {
    patterson = group;
    return;
  }
  // The operators themselves: the group's rotations in its order, then the negatives it lacks, each with every
  // centring translation.
  std::vector<vx::rt::M3<int>> rotations;
  const auto add = [&rotations](const vx::rt::M3<int>& r) {
    if (std::find(rotations.begin(), rotations.end(), r) == rotations.end()) rotations.push_back(r);
  };
  for (int k = 1; k <= n; ++k) add(group.Operators(k).Rotation);
  for (int k = 1; k <= n; ++k) add(-group.Operators(k).Rotation);
  const int centrings = std::max(1, std::min(group.Centring_Count, group.Centring_Vectors.cols()));
  const int rotation_count = static_cast<int>(rotations.size());

  CS::Space_Group own;
  CS::Reset_Space_Group(own);
  own.Crystal_System = group.Crystal_System;
  own.Laue_Class = group.Laue_Class;
  own.Point_Group = group.Laue_Class;
  own.Hexagonal_Axes = group.Hexagonal_Axes;
  own.Lattice_Letter = group.Lattice_Letter;
  own.Lattice_Symbol = group.Lattice_Symbol;
  own.Centring_Count = centrings;
  own.Centring_Vectors.allocate(3, centrings, 0.0f);
  for (int c = 2; c <= centrings; ++c)
    for (int i = 1; i <= 3; ++i) own.Centring_Vectors(i, c) = group.Centring_Vectors(i, c);
  own.Centring_Text = group.Centring_Text;
  own.Centrosymmetry_Code = 2;
  own.Centrosymmetry_Text = CS::Centrosymmetry_Texts(2).view();
  own.Reduced_Operator_Count = rotation_count / 2;
  own.Multiplicity = rotation_count * centrings;
  own.Operators.allocate(own.Multiplicity);
  own.Operator_Texts.allocate(own.Multiplicity);
  for (int c = 1; c <= centrings; ++c)
    for (int r = 1; r <= rotation_count; ++r) {
      CS::Symmetry_Operator& op = own.Operators((c - 1) * rotation_count + r);
      op.Rotation = rotations[static_cast<size_t>(r - 1)];
      for (int i = 1; i <= 3; ++i) op.Translation(i) = own.Centring_Vectors(i, c);
      CS::Operator_Text(op.Rotation, op.Translation, own.Operator_Texts((c - 1) * rotation_count + r));
    }

  // The settings table's record of the same operators, with its asymmetric unit; building it leaves the current
  // lattice and the error state of the crystal's group.
  const std::string hall = patterson_hall_symbol(group.Hall_Symbol.view());
  if (!hall.empty()) {
    const int lattice_code = CS::Current_Lattice_Code, centring_count = CS::Current_Centring_Count;
    const vx::rt::Text<1> lattice_letter = CS::Current_Lattice_Letter;
    const vx::rt::Mat<float> centring_vectors = CS::Current_Centring_Vectors;
    const bool hexagonal = CS::Current_Hexagonal_Axes, error = CS::Symmetry_Error;
    const vx::rt::Text<150> message = CS::Symmetry_Error_Message;
    CS::Space_Group table;
    CS::Set_SpaceGroup(hall, table, "HAL");
    const bool taken = !CS::Symmetry_Error && table.Number > 0 && same_operators(table, own);
    CS::Current_Lattice_Code = lattice_code;
    CS::Current_Centring_Count = centring_count;
    CS::Current_Lattice_Letter = lattice_letter;
    CS::Current_Centring_Vectors = centring_vectors;
    CS::Current_Hexagonal_Axes = hexagonal;
    CS::Symmetry_Error = error;
    CS::Symmetry_Error_Message = message;
    if (taken) {
      patterson = std::move(table);
      return;
    }
  }
  patterson = std::move(own);
}

long long grid_maxima_bound(int nx, int ny, int nz) {
  if (nx < 1 || ny < 1 || nz < 1) return 0;
  return static_cast<long long>((nx + 1) / 2) * ((ny + 1) / 2) * nz;
}

void write_peak_list(const Fourier_Run& run, int unit) {
  vx::rt::write_line(unit, vx::rt::sformat_fitted("(a,i5)", "       Number of Peaks = ", run.n_peaks));
  vx::rt::write_line(unit, " ");
  std::string head;
  for (const auto& [column, text] : {std::pair{8, "Peak"}, {16, "x/a"}, {26, "y/b"}, {36, "z/c"}, {45, "Occ"},
                                     {54, "Density"}}) {
    head.resize(static_cast<size_t>(column - 1), ' ');
    head.append(text);
  }
  vx::rt::write_line(unit, head);
  vx::rt::write_line(unit, " ");
  for (int i = 1; i <= run.n_peaks; ++i) {
    std::string name = "Pk_" + std::to_string(i);
    if (name.size() < 11) name.insert(0, 11 - name.size(), ' ');
    // A Patterson origin or a deep hole passes 9999.9999 or -999.9999: its density is kept whole and apart
    // from the occupancy, never run into it or lost to asterisks.
    vx::rt::write_line(unit, name + vx::rt::sformat_fitted("(5f10.4)", run.PEAKS(1, i), run.PEAKS(2, i),
                                                           run.PEAKS(3, i), run.PEAKS(4, i), run.PEAKS(5, i)));
  }
}

void write_peaks_file(Fourier_Run& run) {
  run.error_flag = false;
  run.PEAKS.deallocate();
  run.n_peaks = 0;
  if (run.n_peaks_wanted <= 0) {
    report_fourier_failure(run, "Number of peaks to found is zero");
    return;
  }
  // The list is never made longer than the maxima the map can hold.
  const long long most = grid_maxima_bound(run.RHO.extent(1), run.RHO.extent(2), run.RHO.extent(3));
  if (run.n_peaks_wanted > most) run.n_peaks_wanted = static_cast<int>(most);
  int found = run.n_peaks_wanted;
  // A Patterson function has no screw or glide translation among its symmetries: the crystal's group would take
  // genuine vectors, the Harker peaks among them, for images of others.
  CS::Space_Group patterson;
  const bool patterson_map = run.map_kind == 4 || run.map_kind == 5;
  if (patterson_map) patterson_group(run.spg, patterson);
  const CS::Space_Group& group = patterson_map ? patterson : run.spg;
  try {
    run.PEAKS.allocate(5, run.n_peaks_wanted);
    ORVL_Density_Maps::init_err_density_maps();
    // Holes count as peaks: a difference map lists its deepest minima beside its maxima.
    ORVL_Density_Maps::Search_Density_Peaks(run.RHO, group, run.cell, found, run.PEAKS, true);
  } catch (const std::bad_alloc&) {
    run.PEAKS.deallocate();
    report_fourier_failure(run, "Allocating memory for the peak search");
    return;
  }
  run.n_peaks = found;
  run.n_peaks_wanted = found;
  for (int i = 1; i <= run.n_peaks; ++i) {
    run.PEAKS(5, i) = run.PEAKS(4, i);
    run.PEAKS(4, i) = ORVL_Crystallographic_Symmetry::Site_Occupancy_Factor(
        {run.PEAKS(1, i), run.PEAKS(2, i), run.PEAKS(3, i)}, group);
  }
  // The file is put under its name only when whole: a failed write keeps an earlier run's file.
  const int unit = vx::rt::free_unit();
  if (!Staged_Output::Open(unit, run.pks_file).ok()) {
    CM::Print_Error_Report("Opening the Peaks Information File: " + run.pks_file);
    run.error_flag = true;
    return;
  }
  write_peak_list(run, unit);
  if (!Staged_Output::Commit(unit, run.pks_file).ok()) {
    report_fourier_failure(run, "Writing the Peaks Information File: " + run.pks_file);
  }
}

}  // namespace Fourier_Program
