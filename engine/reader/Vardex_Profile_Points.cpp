/*
 * Loads the groups of a profile intensity file into the module's store, which other code sees
 * through read-only views. A read first clears the store, then takes the header, then for each
 * group a line of limits and values followed by its intensities. Any failure goes through one
 * routine that empties the store again and sets the input error, so a partly read file is never
 * left behind. Reading stops early, without an error, at the first group that reaches past the
 * number of reflections in use.
 */
#include "reader/Vardex_Profile_Points.hpp"

#include <algorithm>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

struct Vardex_Profile_Points::Profile_Points_Access {
  static constexpr Profile_Points_Variables& Values = Profile_Points_Store::Values;
};

namespace {
auto& V = Vardex_Profile_Points::Profile_Points_Access::Values;
}

namespace Vardex_Profile_Points {

namespace D = Vardex_Dimensions;
namespace DP = ORVL_Diffraction_Patterns::detail;
namespace TT = ORVL_Text_Tools;

namespace {

// Closes the file as well, so callers only return after it. All five message lines are blanked
// first, so that nothing from an earlier error shows beside the new one.
void error_100(int unit, const std::string& line) {
  vx::rt::close(unit);
  // No group of a file that did not read is left for the cost.
  V = Profile_Points_Variables{};
  TT::Input_Error_Code = 100;
  TT::Input_Error_Lines.count = 1;
  for (int i = 1; i <= 5; ++i) TT::Input_Error_Lines.lines(i) = "";
  TT::Input_Error_Lines.lines(1) = line;
}

std::string group_text(int i) { return vx::rt::trim(vx::rt::sformat("(a,i6)", ", group", i)); }

}  // namespace

void Reset_Profile_Points_Variables() { V = Profile_Points_Variables{}; }

void Read_Profile_Points_File(int pattern, std::string_view name, int& num_ref) {
  (void)pattern;
  Reset_Profile_Points_Variables();
  std::string file = vx::rt::trim(name);
  const std::string shown = file + ".spr";
  if (file.find('.') == std::string::npos) file += ".spr";
  const std::string failed = " Error reading the profile intensity file: " + shown;
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  if (!vx::rt::open(u, file, o).ok()) {
    error_100(u, failed);
    return;
  }
  std::string record;
  int n = 0, count_of_file = 0;
  // The title, the counts, and two lines passed over.
  bool ok = vx::rt::read_line(u, record).ok() && vx::rt::read_line(u, record).ok() &&
            vx::rt::read_list_from(record, n, count_of_file).ok();
  // A file without groups gives the cost nothing to compare.
  if (ok && n < 1) ok = false;
  ok = ok && vx::rt::read_line(u, record).ok() && vx::rt::read_line(u, record).ok();
  if (!ok) {
    error_100(u, failed);
    return;
  }
  if (num_ref == 0) num_ref = count_of_file;
  V.Groups = n;
  V.Group.assign(static_cast<size_t>(n), Profile_Group{});
  // Value2 is summed over the groups read, including one that then ends the loop, while Sum_Value1
  // takes only the groups kept.
  float sum2 = 0.0f;
  for (int i = 1; i <= n; ++i) {
    Profile_Group& g = V.Group[static_cast<size_t>(i - 1)];
    int a = 0, b = 0, first = 0, last = 0;
    if (!vx::rt::read_list(u, a, b, first, last, g.Value1, g.Value2, g.Value3, g.Value4, g.Value5).ok()) {
      error_100(u, failed + group_text(i));
      return;
    }
    // A group of no intensities, or one that starts before the first reflection, does not describe a group.
    if (last - first + 1 < 1 || first < 1) {
      error_100(u, failed + group_text(i));
      return;
    }
    for (float v : {g.Value1, g.Value2, g.Value3, g.Value4, g.Value5}) {
      if (!Vardex_Pattern_Data::Count_Value(v)) {
        error_100(u, failed + group_text(i) + ": " + Vardex_Pattern_Data::Refused_Value_Text("value", v));
        return;
      }
    }
    sum2 += g.Value2;
    g.Count = last - first + 1;
    // Positions are counted back from the end of the reflection table: with MaxREFLX 1000, a group
    // from 3 to 5 gets Count 3, Last_From_End 996 and First_From_End 998.
    g.Last_From_End = std::max(1, D::MaxREFLX - last + 1);
    g.First_From_End = std::max(1, D::MaxREFLX - first + 1);
    g.Intensities.assign(static_cast<size_t>(g.Count), 0.0f);
    // Group i reaches past the reflections in use, so only the i - 1 groups before it are kept and
    // its intensity lines are not read.
    if (last > num_ref) {
      V.Groups = i - 1;
      break;
    }
    V.Sum_Value1 += g.Value1;
    // Intensities come eight to a line: a group of 11 takes two lines, with 8 and then 3 values.
    for (int k = 0; k < g.Count; k += 8) {
      if (!vx::rt::read_line(u, record).ok()) ok = false;
      // Fields are 12 columns wide from column 25, so the first ends at 36 and the eighth covers
      // 109 to 120. Once ok is false no further field is decoded.
      for (int c = 0; ok && c < std::min(8, g.Count - k); ++c)
        ok = DP::Fixed_Real(record, 25 + 12 * c, 36 + 12 * c, 4, g.Intensities[static_cast<size_t>(k + c)]);
      if (!ok) {
        error_100(u, failed + group_text(i));
        return;
      }
      for (int c = 0; c < std::min(8, g.Count - k); ++c) {
        const float y = g.Intensities[static_cast<size_t>(k + c)];
        if (!Vardex_Pattern_Data::Count_Value(y)) {
          error_100(u, failed + group_text(i) + ": " + Vardex_Pattern_Data::Refused_Value_Text("intensity", y));
          return;
        }
      }
    }
  }
  // Drops the places set aside for groups that were not kept, so that Group has exactly Groups
  // entries.
  V.Group.resize(static_cast<size_t>(V.Groups));
  // The header check has made n at least 1, so the division is defined.
  V.Mean_Value2 = sum2 / static_cast<float>(n);
  vx::rt::close(u);
}

}  // namespace Vardex_Profile_Points
