// Detects obverse/reverse twinning of rhombohedral crystals and writes the file to refine it.
#include "reflections/Tabrix_Obverse_Reverse.hpp"

#include <array>
#include <vector>

#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// This source only reads through the two references; the loop below takes the arrays as const.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Obverse_Reverse {

namespace {

using Tabrix_Screen::write_info;
namespace RL = Tabrix_Reflection_Links;

// Running sums of one class. The means of an empty class are 0, so no division by a zero count
// takes place.
struct Class_Sums {
  int count = 0;
  float F2 = 0.f, F2_sig = 0.f;
  float mean_F2() const { return count > 0 ? F2 / static_cast<float>(count) : 0.f; }
  // The mean of the single ratios, not the ratio of the sums: 100/10 and 10/5 give 6, not 110/15.
  float mean_F2_sig() const { return count > 0 ? F2_sig / static_cast<float>(count) : 0.f; }
};

// The reverse share of two means; both 0 gives 0.
float share(float obverse, float reverse) { return obverse + reverse != 0.f ? reverse / (obverse + reverse) : 0.f; }

}  // namespace

// A negative sum works too, as its remainder is 0 for multiples of 3. 1 0 1 gives 0 and 2, so
// obverse only; 1 1 0 gives 0 and 0, so both; 1 0 0 gives -1 and 1, so neither.
Twin_Class classify(int h, int k, int l) { return {(-h + k + l) % 3 == 0, (h - k + l) % 3 == 0}; }

std::string hklf5_file_name(std::string_view reflection_file) {
  return RL::name_before_first_point(reflection_file, "_hklf5.hkl");
}

// One pass over the stored reflections fills the class sums and builds the output lines together;
// the report is written only once the file exists.
void twin_obverse_reverse(int law) {
  Tabrix_Debug::trace_routine("twin_obverse_reverse");
  if (!RL::reflection_file_read()) {
    write_info("");
    write_info(" Please input hkl file !");
    write_info("");
    return;
  }
  const std::string out_name = hklf5_file_name(RL::reflection_file_name());
  // An empty name means refusal, and it is tested before any counting or writing.
  if (out_name.empty()) {
    write_info("");
    write_info("   >>> The HKLF5 file would replace the reflection file <<<");
    write_info("");
    return;
  }
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  // The classes overlap: a reflection in both is added to the first three sums. The total is
  // therefore obverse + reverse - both + neither.
  std::array<Class_Sums, 4> sums;  // obverse, reverse, both, neither
  std::vector<std::string> lines;
  // Intensity, sigma and direction cosines are copied from reflection i whatever indices are
  // passed, so the twin-related line carries the same measurement.
  const auto line = [&](int i, int h, int k, int l, int batch) {
    lines.push_back(vx::rt::sformat("(3i4,2f8.2,i4,6f8.5)", h, k, l, s.F2(i), s.sig_F2(i), batch, s.cos_dir(i, 1),
                                    s.cos_dir(i, 2), s.cos_dir(i, 3), s.cos_dir(i, 4), s.cos_dir(i, 5), s.cos_dir(i, 6)));
  };
  for (int i = 1; i <= Tabrix_Data_Stores::Fill_Writes::n_ref; ++i) {
    const int h = s.h(i), k = s.k(i), l = s.l(i);
    const Twin_Class c = classify(h, k, l);
    // A zero sigma adds 0 to the ratio sum, but the reflection still counts in the mean.
    const float ratio = s.sig_F2(i) != 0.f ? s.F2(i) / s.sig_F2(i) : 0.f;
    const auto add = [&](Class_Sums& t) {
      ++t.count;
      t.F2 += s.F2(i);
      t.F2_sig += ratio;
    };
    if (c.obverse) add(sums[0]);
    if (c.reverse) add(sums[1]);
    if (c.obverse && c.reverse) add(sums[2]);
    if (!c.obverse && !c.reverse) add(sums[3]);
    if (c.obverse && c.reverse) {
      // Order matters in HKLF5: a negative batch number says that the next line belongs to the
      // same measurement, and the positive one closes the group. With law 1, 1 1 3 becomes -1 -1 3
      // with batch -2, then 1 1 3 with batch 1. Any law other than 2 takes the second branch.
      if (law == 2) {
        line(i, -k, -h, -l, -2);
      } else {
        line(i, -h, -k, l, -2);
      }
      line(i, h, k, l, 1);
    } else if (c.obverse) {
      line(i, h, k, l, 1);
    } else if (c.reverse) {
      // A reflection in neither class gets no line in the file and appears only in the statistics.
      line(i, h, k, l, 2);
    }
  }
  // The file is written whole once its lines are made; a file that does not take them all is removed.
  if (!Tabrix_Reflection_Reader::write_text_file(out_name, lines)) return;
  write_info(" ");
  write_info(vx::rt::sformat("(a,i8,a)", "   ANALYSIS OF THE ", Tabrix_Data_Stores::Fill_Writes::n_ref, " reflections:"));
  static constexpr std::array<const char*, 4> titles = {
      "  >> Obverse reflections (-h +k +l = 3n) :  ", "  >> Reverse reflections (+h -k +l = 3n) :  ",
      "  >> Obverse and reverse reflections :  ", "  >> Neither obverse nor reverse reflections :  "};
  // The titles follow the order of sums, so both must be changed together.
  for (std::size_t c = 0; c < 4; ++c) {
    write_info(" ");
    write_info(" ");
    write_info(titles[c]);
    write_info(vx::rt::sformat("(a,i8)", "       . number of reflections : ", sums[c].count));
    write_info(vx::rt::sformat("(a,f8.2)", "       . mean intensity       : ", sums[c].mean_F2()));
    write_info(vx::rt::sformat("(a,f8.2)", "       . mean intensity/sigma : ", sums[c].mean_F2_sig()));
  }
  write_info(" ");
  write_info(" ");
  write_info("  >> Estimated fractionnal contribution of reverse component: ");
  // With mean intensities of 30 for obverse and 10 for reverse, the share is 10/40 = 0.250. The
  // second estimate applies the same formula to the means of intensity/sigma.
  write_info(vx::rt::sformat("(a,f6.3)", "       . from mean intensities:            ",
                             share(sums[0].mean_F2(), sums[1].mean_F2())));
  write_info(vx::rt::sformat("(a,f6.3)", "       . from mean intensity/sigma values: ",
                             share(sums[0].mean_F2_sig(), sums[1].mean_F2_sig())));
  write_info(" ");
  write_info(" ");
  write_info(std::string("   >>>>> ").append(vx::rt::trim(out_name)).append(" file has been created (HKLF5 format)"));
}

}  // namespace Tabrix_Obverse_Reverse
