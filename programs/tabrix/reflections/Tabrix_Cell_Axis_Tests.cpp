// Lets the data decide the axes of a pseudo-symmetric cell, where the metric alone cannot.
#include "reflections/Tabrix_Cell_Axis_Tests.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Staged_Output.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "reflections/Tabrix_Reflection_Shells.hpp"
#include "reflections/Tabrix_Rint_Merge.hpp"
#include "reflections/Tabrix_Space_Group_Search.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// Cleared by search_tetragonal_axis before a transformed file is read: the order established for
// the previous setting says nothing about the new indices.
static auto& theta_sorted = Data_Stores_Access::values().theta_sorted;
// Only out_name is taken from it here, as the starting reflection file when the input itself is
// not in SHELX form.
static auto& HKL_file_state = Data_Stores_Access::values().HKL_file_state;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Cell_Axis_Tests {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
namespace RL = Tabrix_Reflection_Links;
namespace SR = Tabrix_Search_Requests;

// F5.2 while the value fits it, one or two places wider when it does not.
std::string narrow(float v) {
  // Each limit lies half of the last printed decimal below a power of ten, because the format
  // rounds. 99.994 still prints as 99.99 in five places, while 99.996 would round to 100.00 and
  // needs six.
  if (std::abs(v) < 99.995f) return vx::rt::sformat("(f5.2)", v);
  return std::abs(v) < 999.995f ? vx::rt::sformat("(f6.2)", v) : vx::rt::sformat("(f7.2)", v);
}

// The indent must not be negative, since the cast to size_t would make a huge length of it.
std::string cell_line(int indent, std::string_view label, float value, std::string_view unit) {
  return std::string(static_cast<std::size_t>(indent), ' ').append(". ").append(vx::rt::fit(label, 6)).append(" = ")
      .append(narrow(value)).append(unit);
}

// Returned by value, so a caller keeps the cell it started from even after set_cell has changed
// the current one. Lengths are at 0 to 2 and angles at 3 to 5; both searches rely on the angle
// that belongs to axis i being at 3 + i.
std::array<float, 6> cell_now() {
  const Tabrix_Cell::Current_Cell& c = Tabrix_Cell::current_cell;
  return {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
}

// The smallest R (ties to the lower index) and how many of the two others exceed it by more than ratio.
int choose(const std::array<float, 3>& R, float ratio, int& exceeding) {
  // With R = {8, 5, 12} and a ratio of 0.2, the choice is index 1; the excesses are 3/5 = 0.6 and
  // 7/5 = 1.4, so exceeding becomes 2.
  int c = 0;
  for (int j = 1; j < 3; ++j) {
    if (R[static_cast<std::size_t>(j)] < R[static_cast<std::size_t>(c)]) c = j;
  }
  exceeding = 0;
  const float Rc = R[static_cast<std::size_t>(c)];
  for (int j = 0; j < 3; ++j) {
    if (j == c) continue;
    // A best R of 0 is exceeded by any larger one.
    const float excess = Rc > 0.f ? (R[static_cast<std::size_t>(j)] - Rc) / Rc : (R[static_cast<std::size_t>(j)] > 0.f ? 1e30f : 0.f);
    // The comparison is strict, so a competitor exactly at the ratio does not count. When the best
    // R is 0, the 1e30 stands for an excess beyond any sensible ratio, and another R of 0 gives no
    // excess at all.
    if (excess > ratio) ++exceeding;
  }
  return c;
}

// The reflections of a SHELX-form file with the indices of the setting a' = c, b' = a, c' = b; the rest of each
// line unchanged. False (nothing left written) when a file cannot be read or written.
bool transform_cab(const std::string& from, const std::string& to) {
  const int in = vx::rt::free_unit();
  if (!vx::rt::open(in, from, {"old", "read"}).ok()) {
    framed(std::string("   >>> Error opening the ").append(from).append(" file <<<"));
    return false;
  }
  // All lines are gathered in memory first, so the input is closed before the output is written.
  std::vector<std::string> lines;
  std::string line;
  while (vx::rt::read_line(in, line).ok()) {
    int h = 0, k = 0, l = 0;
    // A line too short for three indices, or whose first twelve columns do not read as integers,
    // is passed on as it stands and does not end the transformation. Titles or trailing text
    // therefore keep their place.
    if (line.size() < 12 || !vx::rt::read_from(line.substr(0, 12), "(3i4)", h, k, l).ok()) {
      lines.push_back(line);
      continue;
    }
    // The indices follow the axes: h' = l, k' = h, l' = k, so 1 2 3 becomes 3 1 2. Everything from
    // column 13 on is appended as text, which keeps intensities and sigmas digit for digit.
    lines.push_back(vx::rt::sformat("(3i4)", l, h, k).append(line.substr(12)));
  }
  vx::rt::close(in);
  return Tabrix_Reflection_Reader::write_text_file(to, lines);
}

}  // namespace

// Tries each angle as the monoclinic one by merging the data in the group with its twofold axis
// along the matching cell edge, then compares the three Rint values. The outcome is only printed:
// neither the cell nor the reflection file is transformed. The current group is replaced at each
// trial and is not put back at the end.
void search_monoclinic_angle() {
  Tabrix_Debug::trace_routine("search_monoclinic_angle");
  static constexpr std::array<const char*, 3> angle_label = {"alfa", "beta", "gamma"};
  static constexpr std::array<const char*, 3> length_label = {"cell_a", "cell_b", "cell_c"};
  // Same order as the angle labels: the symbol at index k has its twofold axis along edge k, which
  // leaves the angle at cell[3 + k] free.
  static constexpr std::array<const char*, 3> symbols = {"P 2 1 1", "P 1 2 1", "P 1 1 2"};
  const SR::Search_Parameters& p = SR::search_requests.parameters;
  const float delta = p.mono_delta_max, ratio = p.mono_ratio_rint;
  const std::array<float, 6> cell = cell_now();
  for (std::size_t i = 0; i < 3; ++i) write_info(cell_line(5, length_label[i], cell[i], " A"));
  for (std::size_t i = 0; i < 3; ++i) write_info(cell_line(5, angle_label[i], cell[3 + i], " deg."));
  write_info(vx::rt::sformat("(5x,a,f5.2,a)", ". delta_max  = ", delta, " deg."));
  write_info(vx::rt::sformat("(5x,a,f6.2,a)", ". ratio_Rint = ", 100.f * ratio, " %"));
  write_info("");
  std::array<bool, 3> far{};
  int n_far = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    far[i] = std::abs(90.f - cell[3 + i]) > delta;
    n_far += far[i] ? 1 : 0;
  }
  // A monoclinic cell has two right angles, so only one may be far from 90. With delta = 2, the
  // angles 90.1, 105.3 and 95.0 give two far ones, and no choice of axis could be right.
  if (n_far >= 2) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (!far[i]) continue;
      write_info(vx::rt::sformat("(3a,f10.5,a,f5.2,a)", "    => Angle ", vx::rt::fit(angle_label[i], 5), " (", cell[3 + i],
                                 ") too far from 90.0 deg. !! [delta_max = ", delta, "]"));
    }
    return;
  }
  if (!RL::reflection_file_read()) return framed("  !! FILE keyword mandatory for the Rint calculation procedure !!");
  // A trial that is skipped keeps 100 and so counts as very poor agreement. If only beta is far
  // from 90, alpha and gamma are both skipped; a beta Rint of 5 then gives {100, 5, 100}, with
  // both excesses at 19.
  std::array<float, 3> R{100.f, 100.f, 100.f};
  for (std::size_t k = 0; k < 3; ++k) {
    write_info(std::string("    ..... Check if monoclinic angle is ").append(vx::rt::fit(angle_label[k], 5)));
    bool other_far = false;
    for (std::size_t l = 0; l < 3; ++l) {
      // While angle k is the candidate, the other two must be near 90. The candidate itself may
      // have any value, so its own flag is passed over.
      if (l == k || !far[l]) continue;
      other_far = true;
      write_info(vx::rt::sformat("(5x,3a,f10.5,a,f5.2,a)", "=> Angle ", vx::rt::fit(angle_label[l], 6), " (", cell[3 + l],
                                 ") too far from 90.0 deg. !! [delta_max = ", delta, "]"));
      write_info("");
    }
    if (other_far) continue;
    // The group has to be set before the merge, which is not given one as an argument. The
    // resulting Rint is copied at once because the next trial overwrites the shared value.
    RL::make_current_group(symbols[k]);
    Tabrix_Rint_Merge::calcul_global_Rint("mono", "out");
    R[k] = RL::Rint_value;
    write_info(vx::rt::sformat("(8x,a,f6.2)", " Rint : ", R[k]));
    write_info("");
  }
  int exceeding = 0;
  const int c = choose(R, ratio, exceeding);
  // Both other angles must be clearly worse. R = {8, 5, 5.5} with a ratio of 0.2 gives excesses of
  // 0.6 and 0.1, hence only one, and no angle is proposed.
  if (exceeding < 2) {
    write_info(vx::rt::sformat("(a,f5.2,a)", "   >> No obvious monoclinic angle !! [criteria : ", ratio, "]"));
    return;
  }
  const float Rc = R[static_cast<std::size_t>(c)];
  if (c == 1) {
    write_info("   >> Probable monoclinic angle : beta (no transformation)");
    write_info(vx::rt::sformat("(a,f6.2)", "      Rint : ", Rc));
    write_info("");
    return;
  }
  write_info(vx::rt::sformat("(3a,f10.5,a)", "   >> Probable monoclinic angle : ", vx::rt::fit(angle_label[static_cast<std::size_t>(c)], 8),
                             "=", cell[3 + static_cast<std::size_t>(c)], " deg."));
  write_info(vx::rt::sformat("(a,f6.2)", "      Rint : ", Rc));
  write_info(std::string("      > Transformation matrix to get beta monoclinic angle : ").append(c == 0 ? "c a b" : "b c a"));
  // alpha: a' = c, b' = a, c' = b; gamma: a' = b, b' = c, c' = a; the angles follow their axes.
  const std::array<int, 3> axes = c == 0 ? std::array<int, 3>{2, 0, 1} : std::array<int, 3>{1, 2, 0};
  // Entry i of axes is the old axis that becomes new axis i. Entry 1 is 0 in the alpha case and 2
  // in the gamma case, so the old alpha or the old gamma is printed as the new beta.
  for (std::size_t i = 0; i < 3; ++i) write_info(cell_line(8, length_label[i], cell[static_cast<std::size_t>(axes[i])], " A"));
  for (std::size_t i = 0; i < 3; ++i) {
    write_info(cell_line(8, angle_label[i], cell[3 + static_cast<std::size_t>(axes[i])], " deg."));
  }
  write_info("");
}

// Checks that the cell is nearly cubic in its metric, then tests the data in the settings abc, cab
// and bca, each with its own tetragonal group search and Rint. Unlike the monoclinic search it
// changes shared state: the cell, the reflection store, the current file and the search request
// are replaced on the way and are not restored at the end, whichever setting wins.
void search_tetragonal_axis() {
  Tabrix_Debug::trace_routine("search_tetragonal_axis");
  static constexpr std::array<const char*, 3> letters = {"a", "b", "c"};
  static constexpr std::array<const char*, 3> angle_label = {"alfa", "beta", "gamma"};
  static constexpr std::array<const char*, 3> settings = {"abc", "cab", "bca"};
  // The fourfold axis of the group found lies along c of each setting: c, b and a of the cell given at the start.
  static constexpr std::array<const char*, 3> axis_along_c = {"c", "b", "a"};
  const SR::Search_Parameters& p = SR::search_requests.parameters;
  const std::array<float, 6> cell = cell_now();
  const Tabrix_Request_Keywords::Hkl_File& file = Tabrix_Request_Keywords::requests.hkl_file;
  // Every name is fixed from the file given at the start, up to its last ".".
  const auto named = [&](std::string_view ending) {
    return Tabrix_File_Names::derived_name(file.name, Tabrix_File_Names::Point::Last, ending);
  };
  const bool shelx = file.kind[0];
  // A chain: each file is the input from which the next is made. For data.hkl the second is
  // data_trans.hkl and the third data_trans_trans.hkl.
  const std::array<std::string, 3> setting_file = {
      shelx ? vx::rt::trim(file.name) : Tabrix_Data_Stores::Fill_Writes::HKL_file_state.out_name, named("_trans.hkl"),
      named("_trans_trans.hkl")};
  // Final names, one per setting in the order of settings; only the one for the best setting is
  // written.
  const std::array<std::string, 3> result_file = {named("_abc.hkl"), named("_cab.hkl"), named("_bca.hkl")};
  for (std::size_t i = 0; i < 3; ++i) {
    write_info(vx::rt::sformat("(5x,3a,f10.5,a)", ". ", letters[i], " = ", cell[i], " A"));
  }
  for (std::size_t i = 0; i < 3; ++i) {
    write_info(vx::rt::sformat("(5x,3a,f6.2,a)", ". ", vx::rt::fit(angle_label[i], 5), " = ", cell[3 + i], " deg."));
  }
  write_info(vx::rt::sformat("(5x,a,f5.2,a)", ". delta_max_parameters  = ", p.tetra_delta_parameters, " A"));
  write_info(vx::rt::sformat("(5x,a,f5.2,a)", ". delta_max_angles      = ", p.tetra_delta_angles, " deg."));
  write_info(vx::rt::sformat("(5x,a,f6.2,a)", ". ratio_Rint            = ", 100.f * p.tetra_ratio_rint, " %"));
  write_info("");
  // An outlier also shifts the mean. Lengths 10.0, 10.0 and 10.6 give 10.2, with deviations of
  // 0.2, 0.2 and 0.4, so a limit of 0.15 reports all three and a limit of 0.3 only the last.
  const float m = (cell[0] + cell[1] + cell[2]) / 3.f;
  bool stop = false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(m - cell[i]) <= p.tetra_delta_parameters) continue;
    stop = true;
    write_info(vx::rt::sformat("(3a,f10.5,a,f5.2,a)", "    => Cell parameter ", letters[i], " (", cell[i],
                               ") too far from the others !! [delta_max = ", p.tetra_delta_parameters, " A]"));
  }
  if (stop) return;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(90.f - cell[3 + i]) <= p.tetra_delta_angles) continue;
    stop = true;
    write_info(vx::rt::sformat("(3a,f10.5,a,f5.2,a)", "    => Angle ", vx::rt::fit(angle_label[i], 5), " (", cell[3 + i],
                               ") too far from 90.0 deg. !! [delta_max = ", p.tetra_delta_angles, "]"));
  }
  if (stop) return;
  if (!RL::reflection_file_read()) return framed("  !! FILE keyword mandatory for the Rint calculation procedure !!");
  bool names = true;
  // All names are checked before the first test, so a missing one ends the search while the cell
  // and the store are still untouched.
  for (std::size_t k = 0; k < 3; ++k) names = names && !setting_file[k].empty() && !result_file[k].empty();
  if (!names) {
    return framed("  !! No SHELX-form copy of the reflection file: SEARCH_TETRA not done !!");
  }
  std::array<float, 3> R{};
  std::array<std::string, 3> symbol;
  const auto test_setting = [&](std::size_t k) {
    // The options the space-group keyword sets when it is read (every lattice tried), with GET and the system.
    const std::string& lattice = Tabrix_Crystal_Data::crystal_data.P4P_lattice_symbol;
    // Starts from a copy of the stored request, so fields not set below keep their values. The
    // altered copy then becomes the stored request.
    SR::Space_Group_Search search = SR::search_requests.space_group;
    search.all_groups = true;
    search.test_centred = true;
    // A lattice symbol that is empty, "?" or "P" leaves this false; a known centring such as "I"
    // makes it true.
    search.only_centred = !lattice.empty() && lattice[0] != '?' && lattice[0] != 'P';
    search.get = true;
    search.crystal_system = "TETRA";
    SR::set_space_group_search(search);
    Tabrix_Space_Group_Search::search_SPGR("no_out");
    const ORVL_Crystallographic_Symmetry::Space_Group* g = RL::current_group();
    // Without a group the symbol is blank, and the summary shows empty brackets beside that Rint.
    symbol[k] = g != nullptr ? vx::rt::fit(vx::rt::trim(g->HM_Symbol.view()), 16) : std::string(16, ' ');
    Tabrix_Rint_Merge::calcul_global_Rint("", "no_out");
    R[k] = RL::Rint_value;
  };
  // The first setting uses the store as it already stands; only the two later ones need a new file
  // and a new read.
  test_setting(0);
  for (std::size_t k = 1; k < 3; ++k) {
    write_info("    >>> Matrix transformation : c a b");
    const std::array<float, 6> now = cell_now();
    // Each pass applies c a b to the result of the previous one, angles moving with their axes.
    // Lengths 10.0, 10.1, 10.2 become 10.2, 10.0, 10.1 and then 10.1, 10.2, 10.0, which is b c a
    // of the start.
    Tabrix_Cell::set_cell({now[2], now[0], now[1], now[5], now[3], now[4]});
    Tabrix_Cell::volume_calculation("no_out");
    if (!transform_cab(setting_file[k - 1], setting_file[k])) return;
    Tabrix_Request_Keywords::use_SHELX_reflection_file(setting_file[k]);
    // Both flags must fall before the new read, or angles and order belonging to the previous
    // indices would pass for current ones.
    Tabrix_Data_Stores::Fill_Writes::theta_sorted = false;
    Tabrix_Reflection_Geometry::set_theta_computed(false);
    Tabrix_Reflection_Shells::READ_AND_SORT_HKL("sort", "no_out");
    if (!RL::reflection_file_read()) return;
    test_setting(k);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    write_info(vx::rt::sformat("(8x,2a,f6.2,3a)", settings[k], " setting : Rint = ", R[k], "   [", vx::rt::trim(symbol[k]), "]"));
  }
  write_info("");
  int exceeding = 0;
  const int c = choose(R, p.tetra_ratio_rint, exceeding);
  // One clearly worse setting is enough here, where the monoclinic search asks for two. R = {5.0,
  // 5.2, 12.0} with a ratio of 0.2 still names setting abc, although cab is nearly as good.
  if (exceeding < 1) {
    write_info(vx::rt::sformat("(a,f5.2,a)", "   >> No obvious preferential tetragonal axis !! [criteria : ", p.tetra_ratio_rint, "]"));
    return;
  }
  const std::size_t best = static_cast<std::size_t>(c);
  write_info(std::string("     >> Probable tetragonal axis : ").append(axis_along_c[best]).append(" (setting = ")
                 .append(settings[best]).append(")"));
  write_info(std::string("     >> HKL file : ").append(result_file[best]));
  write_info("");
  // Copied whole: a copy that fails leaves an earlier file as it was.
  if (const vx::rt::IoStatus st = Staged_Output::Copy(setting_file[best], result_file[best]); !st.ok()) {
    framed(std::string("   >>> Error writing the ").append(result_file[best]).append(" file (")
               .append(Staged_Output::Cause(st)).append(") <<<"));
    Tabrix_Screen::refuse_path();
  }
}

}  // namespace Tabrix_Cell_Axis_Tests
