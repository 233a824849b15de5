// Shifts of the parameters of one phase in one pattern: the phase listing of the cycle report, the peak-shift,
// strain and size models and the special reflections of the phase.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace Vardex_Phase_Shifts {

namespace {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;
namespace slot = Vardex_Run_Data::slot;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Rpa_Unit;
using Vardex_Constants::Summary_Unit;

using Numbers = std::vector<float>;

// Bundles the three records that the section writers read, so that each takes one argument. It
// holds references, not copies, so the records must outlive it; Write_Microstructure_Listing
// builds it on its own stack for the length of one call. Shifts and sigmas are not in it:
// Slot_Shift and Slot_Sigma take just a slot number, so what they return must already belong to
// this phase and pattern when the listing is asked for.
struct Block {
  const RD::Phase_Pattern_Record& pp;
  const RD::Pattern_Record& pat;
  const RD::Phase_Record& ph;
};

// Slots count from 1. A number outside 1 to MPAR gives 0 here and in the two functions below, so a
// group that runs past the last slot prints zeros instead of reading outside the arrays.
float value(const Block& b, int s) { return s >= 1 && s <= D::MPAR ? b.pp.Val(s) : 0.0f; }
float shift(int s) { return s >= 1 && s <= D::MPAR ? Slot_Shift(s) : 0.0f; }
float sigma(int s) { return s >= 1 && s <= D::MPAR ? Slot_Sigma(s) : 0.0f; }

// Value, shift and sigma of each slot from `first` on.
Numbers triples(const Block& b, int first, int n) {
  // The result has 3n numbers in the order value, shift, sigma, value, and so on, which is what a
  // repeated "(3f...,1x)" item in the formats consumes.
  Numbers v;
  for (int s = first; s < first + n; ++s) v.insert(v.end(), {value(b, s), shift(s), sigma(s)});
  return v;
}
// Value and sigma of each slot from `first` on.
Numbers pairs(const Block& b, int first, int n) {
  Numbers v;
  for (int s = first; s < first + n; ++s) v.insert(v.end(), {value(b, s), sigma(s)});
  return v;
}
// The values of the slots from `first` on, then their sigmas.
Numbers values_then_sigmas(const Block& b, int first, int n) {
  // The result has 2n numbers. All the values come first because the summary formats break the
  // line after n numbers, which puts each sigma under its own value.
  Numbers v;
  for (int s = first; s < first + n; ++s) v.push_back(value(b, s));
  for (int s = first; s < first + n; ++s) v.push_back(sigma(s));
  return v;
}

// Builds a format whose repeat count is known just at run time: head "1x,", k = 4 and item
// "(3f8.4,1x)" give "(1x,4(3f8.4,1x))". The item has to bring its own brackets for the count to
// apply to the whole of it.
std::string count_format(const char* head, int k, const char* item) {
  return std::string("(") + head + std::to_string(k) + item + ")";
}

void two_empty_lines(int unit) {
  vx::rt::write_line(unit, "");
  vx::rt::write_line(unit, "");
}

// ---------------------------------------------------------------------------------------------- peak shifts

struct Group {
  // One printed row of a shift model: a header line, then count consecutive slots from first. The
  // labels in the header have to follow the slot order, as nothing else ties a number to its name.
  const char* header;
  int first, count;
};

constexpr const char* D4_5 =
    " =>        D4_400                   D4_040                   D4_004                   D4_220                     "
    "D4_202 ";

// The second-order group and the fourth-order groups of a Laue-class shift model.
std::vector<Group> laue_shift_groups(int mods) {
  // The fourth-order terms start six slots after the second-order ones whatever the model, even
  // where fewer second-order terms exist. Model 103, for example, prints offsets 0 to 2, passes
  // over 3 to 5 and goes on at offset 6.
  const int d2 = slot::Shift_Model_First, d4 = slot::Shift_Model_First + 6;
  switch (mods) {
    case 101:
      // The fullest layout: six second-order slots, then fifteen fourth-order slots in rows of
      // five, offsets 0 to 20 in all.
      return {{" =>        D2_200              D2_020              D2_002              D2_011              D2_101"
               "              D2_110",
               d2, 6},
              {D4_5, d4, 5},
              {" =>        D4_022                   D4_211                   D4_121                   D4_112        "
               "             D4_301",
               d4 + 5, 5},
              {" =>        D4_301                   D4_130                   D4_103                   D4_013        "
               "             D4_031",
               d4 + 10, 5}};
    case 102:
      return {{" =>        D2_200              D2_020              D2_002              D2_101", d2, 4},
              {D4_5, d4, 5},
              {" =>        D4_022                   D4_121                   D4_301                   D4_103", d4 + 5,
               4}};
    // The negative number is a variant of 102 with the same counts, four and nine, but other mixed
    // terms: D2_110 stands in the slot where 102 has D2_101, so the sign has to be kept when the
    // model is looked up.
    case -102:
      return {{" =>        D2_200              D2_020              D2_002              D2_110", d2, 4},
              {D4_5, d4, 5},
              {" =>        D4_022                   D4_112                   D4_310                   D4_130", d4 + 5,
               4}};
    case 103:
      return {{" =>        D2_200              D2_020              D2_002", d2, 3},
              {D4_5, d4, 5},
              {" =>        D4_022                 ", d4 + 5, 1}};
    case 104:
    case 105:
      return {{" =>        D2_200              D2_002", d2, 2},
              {" =>        D4_400                   D4_004                   D4_220                     D4_202 ", d4,
               4}};
    case 106:
    case 107:
      return {{" =>        D2_200              D2_002", d2, 2},
              {" =>        D4_400                   D4_004                   D4_112                    D4_211 ", d4,
               4}};
    case 113:
    case 114:
      return {{" =>        D2_200", d2, 1}, {" =>        D4_400                   D4_220", d4, 2}};
    // Any number not listed above lands here, not just 108 to 112, so callers have to test with
    // laue_shift_model first, as out_shifts does.
    default:  // 108 to 112
      return {{" =>        D2_200              D2_002", d2, 2},
              {" =>        D4_400                   D4_004                   D4_112", d4, 3}};
  }
}

// -102 needs its own test, since it lies outside both the positive range and the -10 to -2 range
// that stands for lists of hkl conditions.
bool laue_shift_model(int mods) { return (mods >= 101 && mods <= 114) || mods == -102; }

void out_shifts(const Block& b) {
  // ModS picks the layout: 1 or 2 for three single shifts, a Laue-class number for grouped terms,
  // and -10 to -2 for that many hkl conditions. With any other value just the title and the
  // closing empty lines are written.
  const int mods = b.ph.ModS;
  vx::rt::write(Listing_Unit, "(/,/,a,/)", " => Additional Shift Parameters");
  if (mods == 1 || mods == 2) {
    vx::rt::write(Listing_Unit, "(a)",
                  "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ");
    // The repeat count of 5 is more than is needed; nine numbers are passed, three triples.
    vx::rt::write(Listing_Unit, "(1x,5(3f8.4,1x))", triples(b, slot::Shift1, 3));
  } else if (laue_shift_model(mods)) {
    bool first = true;
    for (const Group& g : laue_shift_groups(mods)) {
      vx::rt::write(Listing_Unit, "(a)", g.header);
      // The six triples of model 101's first row are printed narrower to keep the line short: 1 +
      // 6 x (3 x 7 + 1) = 133 columns, where the 8.4 layout would take 1 + 6 x 25 = 151. The rows
      // of five stay at 8.4 and take 126.
      const std::string f = mods == 101 && first ? "(1x,6(3f7.3,1x))" : count_format("1x,", g.count, "(3f8.4,1x)");
      vx::rt::write(Listing_Unit, f, triples(b, g.first, g.count));
      first = false;
    }
  } else if (mods >= -10 && mods <= -2) {
    // The negated model number is the number of conditions, and condition j owns one slot. With
    // ModS = -3, j runs from 1 to 3 and the slots are Shift_Model_First to Shift_Model_First + 2.
    // Column j of Shift_Cond holds the factors of H, K and L, then that of n, then the number
    // after the "+/-".
    for (int j = 1; j <= -mods; ++j) {
      const int s = slot::Shift_Model_First - 1 + j;
      const auto& c = b.ph.Shift_Cond;
      vx::rt::write(Listing_Unit, "(3x,5(i3,a),3f12.5)", c(1, j), "H + ", c(2, j), "K + ", c(3, j), "L = ", c(4, j),
                    "n +/- ", c(5, j), "   Shift-param:", value(b, s), shift(s), sigma(s));
    }
  }
  two_empty_lines(Listing_Unit);
}

// The summary leaves out the shifts of the cycle and gives values and sigmas alone, so it uses
// values_then_sigmas where out_shifts uses triples.
void sum_shifts(const Block& b) {
  const int mods = b.ph.ModS;
  vx::rt::write(Summary_Unit, "(/,a,/)", " => Additional Shift Parameters");
  if (mods == 1 || mods == 2) {
    vx::rt::write(Summary_Unit, "(22x,a)", " Shift1    Shift2    Shift3");
    vx::rt::write(Summary_Unit, "(22x,3f10.5,/,22x,3f10.5)", values_then_sigmas(b, slot::Shift1, 3));
  } else if (mods >= -10 && mods <= -2) {
    for (int j = 1; j <= -mods; ++j) {
      // The slot rule has to stay the same as in out_shifts, or the two reports would show
      // different parameters for one condition.
      const int s = slot::Shift_Model_First - 1 + j;
      const auto& c = b.ph.Shift_Cond;
      vx::rt::write(Summary_Unit, "(3x,5(i3,a),2f12.5)", c(1, j), "H + ", c(2, j), "K + ", c(3, j), "L = ", c(4, j),
                    "n +/- ", c(5, j), "   Shift-param:", value(b, s), sigma(s));
    }
  }
}

// ---------------------------------------------------------------------------------------------- strain

struct Strain_Group {
  // The same slots need two headers because the listing prints three numbers under each label and
  // the summary one, so the labels are spaced differently. A change to the order of one header has
  // to be made in the other as well.
  const char* out_header;
  const char* sum_header;
  int first, count;
};

// Maps the strain model to its rows. Unlike the shift groups there is no second-order part, so the
// slots run on without a gap from Strain_First: model 1 takes 5 + 5 + 5 = 15 and models 2 and -2
// take 5 + 4 = 9.
std::vector<Strain_Group> strain_groups(int t) {
  const int f = slot::Strain_First;
  switch (t) {
    case 1:
      return {{" =>           S_400                      S_040                      S_004                      S_220   "
               "                     S_202 ",
               " =>    S_400       S_040       S_004       S_220       S_202 ", f, 5},
              {" =>           S_022                      S_211                      S_121                      S_112   "
               "                     S_301",
               " =>    S_022       S_211       S_121       S_112       S_301", f + 5, 5},
              {" =>           S_301                      S_130                      S_103                      S_013   "
               "                     S_031",
               " =>    S_301       S_130       S_103       S_013       S_031", f + 10, 5}};
    case 2:
      return {{" =>           S_400                      S_040                      S_004                      S_220   "
               "                   S_202 ",
               " =>    S_400       S_040       S_004       S_220       S_202 ", f, 5},
              {" =>           S_022                      S_121                      S_301                      S_103",
               " =>    S_022       S_121       S_301       S_103", f + 5, 4}};
    case -2:
      return {{" =>           S_400                      S_040                      S_004                      S_220   "
               "                     S_202 ",
               " =>    S_400       S_040       S_004       S_220       S_202 ", f, 5},
              {" =>           S_022                      S_112                      S_310                      S_130",
               " =>    S_022       S_112       S_310       S_130", f + 5, 4}};
    case 3:
      return {{" =>            S_400                       S_040                       S_004                       S_220 "
               "                        S_202                       S_022",
               " =>    S_400       S_040       S_004       S_220       S_202       S_022", f, 6}};
    case 4:
    case 5:
      return {{" =>             S_400                        S_004                        S_220                        "
               "S_202",
               " =>    S_400       S_004       S_220       S_202", f, 4}};
    case 6:
    case 7:
      return {{" =>             S_400                        S_004                        S_112                        "
               "S_211",
               " =>    S_400       S_004       S_112       S_211", f, 4}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return {{" =>             S_400                        S_004                        S_112",
               " =>    S_400       S_004       S_112", f, 3}};
    case 13:
    case 14:
      return {{" =>             S_400                        S_220", " =>    S_400       S_220", f, 2}};
    // An unlisted model gives no rows, so strain_sections then writes the title of the section and
    // no numbers.
    default:
      return {};
  }
}

void additional_strain(const Block& b, bool listing, bool summary) {
  const int f = slot::Strain_First;
  // Str has to be 0 here, while the strain tables of strain_sections need 1, 3 or 4, so the two
  // never print the same slots twice in one call. The five parameters start at the fourth strain
  // slot, f + 3 to f + 7.
  if (b.ph.Strain_Model > 8 && b.ph.Str == 0) {
    if (listing) {
      vx::rt::write(Listing_Unit, "(/,/,a,/,/)", " => Additional strain parameters:");
      vx::rt::write(Listing_Unit, "(1x,5(3f8.2,1x))", triples(b, f + 3, 5));
      two_empty_lines(Listing_Unit);
    }
    if (summary) {
      vx::rt::write(Summary_Unit, "(/,a,/)", " => Additional strain parameters ==>");
      vx::rt::write(Summary_Unit, "(5f10.5,/,5f10.5)", values_then_sigmas(b, f + 3, 5));
    }
  }
}

// Str chooses the kind of table and Strain_Model its layout. With Str 1 or 3, a nonzero model
// gives the S_HKL rows of strain_groups, and model 0 gives ten plain parameters; Str 4 gives ten
// harmonics coefficients from the same slots. Output to Rpa_Unit is nested in the summary
// branches, so rpa has no effect when summary is off.
void strain_sections(const Block& b, bool listing, bool summary, bool rpa) {
  const int str = b.ph.Str, t = b.ph.Strain_Model;
  const int f = slot::Strain_First;
  if ((str == 1 || str == 3) && t != 0) {
    if (listing) vx::rt::write(Listing_Unit, "(/,a,/)", " => Generalized S_HKL strain parameters:");
    if (summary) vx::rt::write(Summary_Unit, "(/,a,/)", " => Generalized S_HKL strain parameters ==>");
    // Counts the rows from 1, just to pick out the first two rows of model 1 below.
    int g = 0;
    for (const Strain_Group& s : strain_groups(t)) {
      ++g;
      const int k = s.count;
      if (listing) {
        vx::rt::write(Listing_Unit, "(a)", s.out_header);
        vx::rt::write(Listing_Unit, count_format("1x,", k, "(3f12.6,1x)"), triples(b, s.first, k));
      }
      if (summary) {
        vx::rt::write(Summary_Unit, "(a)", s.sum_header);
        // For k = 4 this is "(4f12.6,/,4f12.6)", values on one line and sigmas on the next. The
        // two replacements for model 1 change the number of decimals in one of the lines but keep
        // the width of 12, so the columns still line up.
        std::string fmt = "(" + std::to_string(k) + "f12.6,/," + std::to_string(k) + "f12.6)";
        if (t == 1 && g == 1) fmt = "(5f12.6,/,5f12.5)";
        if (t == 1 && g == 2) fmt = "(5f12.5,/,5f12.6)";
        vx::rt::write(Summary_Unit, fmt, values_then_sigmas(b, s.first, k));
        if (rpa) {
          // The list is cut at k because each half needs its own keyword: the first k numbers
          // follow "GSTR " and the last k follow "SIGM ". The arguments have to stay in the order
          // text, k numbers, text, k numbers to match the format.
          Numbers v = values_then_sigmas(b, s.first, k);
          const std::string n = std::to_string(k);
          vx::rt::write(Rpa_Unit, "(a," + n + "f12.6,/,a," + n + "f12.6)", "GSTR ",
                        Numbers(v.begin(), v.begin() + k), "SIGM ", Numbers(v.begin() + k, v.end()));
        }
      }
    }
  } else if (str == 1 || str == 3) {
    if (listing) {
      vx::rt::write(Listing_Unit, "(/,/,a,/,/)", " => Generalized strain parameters:");
      vx::rt::write(Listing_Unit, "(1x,5(3f8.2,1x))", triples(b, f, 5));
      two_empty_lines(Listing_Unit);
      vx::rt::write(Listing_Unit, "(1x,5(3f8.2,1x))", triples(b, f + 5, 5));
    }
    if (summary) {
      vx::rt::write(Summary_Unit, "(/,a,/)", " => Generalized strain parameters ==>");
      // The ten parameters go out as two blocks of five, each with its sigmas directly below,
      // rather than ten values followed by ten sigmas.
      for (int first : {f, f + 5}) {
        vx::rt::write(Summary_Unit, "(5f10.5,/,5f10.5)", values_then_sigmas(b, first, 5));
        if (rpa) {
          Numbers v = values_then_sigmas(b, first, 5);
          vx::rt::write(Rpa_Unit, "(a,5f10.5,/,a,5f10.5)", "GSTR ", Numbers(v.begin(), v.begin() + 5), "SIGM ",
                        Numbers(v.begin() + 5, v.end()));
        }
      }
      vx::rt::write_line(Summary_Unit, " ");
    }
  } else if (str == 4) {
    // The same ten slots as the plain parameters above, but printed with six decimals instead of
    // two. This kind is not written to Rpa_Unit.
    if (listing) {
      vx::rt::write(Listing_Unit, "(/,/,a,/,/)", " => Spherical harmonics strain parameters:");
      vx::rt::write(Listing_Unit, "(1x,5(3f12.6,1x))", triples(b, f, 5));
      two_empty_lines(Listing_Unit);
      vx::rt::write(Listing_Unit, "(1x,5(3f12.6,1x))", triples(b, f + 5, 5));
    }
    if (summary) {
      vx::rt::write(Summary_Unit, "(/,a,/)", " => Spherical harmonics strain parameters ==>");
      vx::rt::write(Summary_Unit, "(5f12.6,/,5f12.6)", values_then_sigmas(b, f, 5));
      vx::rt::write(Summary_Unit, "(5f12.6,/,5f12.6)", values_then_sigmas(b, f + 5, 5));
      vx::rt::write_line(Summary_Unit, " ");
    }
  }
  // This test stands apart from the chain above and does not look at Str, so the mixing parameter
  // can follow any of the strain tables, or appear with none of them.
  if (t != 0 && b.pp.Npr > 6) {
    if (listing) {
      vx::rt::write(Listing_Unit, "(/,a)", " =>   Lorentzian-Anisotropic-Strain Mixing Parameter");
      vx::rt::write(Listing_Unit, "(5x,3f12.6)", triples(b, slot::Lor_Strain, 1));
    }
    if (summary) {
      vx::rt::write(Summary_Unit, "(/,a)", " =>   Lorentzian-Anisotropic-Strain Mixing Parameter");
      vx::rt::write(Summary_Unit, "(5x,2f12.6)", pairs(b, slot::Lor_Strain, 1));
    }
  }
}

// ---------------------------------------------------------------------------------------------- size

void size_sections(const Block& b, bool listing, bool summary) {
  // Values of -9 to -2 mean that many hkl conditions, one slot each; values above 14 mean a table
  // of nine coefficients. Anything from -1 to 14 writes nothing here.
  const int s = b.ph.Size_Model;
  const int z = slot::Size_First;
  if (s >= -9 && s <= -2) {
    if (listing) vx::rt::write(Listing_Unit, "(/,a)", " => Size-broadening parameters + hkl-conditions:");
    if (summary) vx::rt::write(Summary_Unit, "(/,a)", " => Size-broadening parameters + hkl-conditions:");
    const auto& c = b.ph.Size_Cond;
    for (int j = 1; j <= -s; ++j) {
      // Condition j sits in slot Size_First + j - 1, so a model of -2 uses the first two size
      // slots. Its factors are printed with f6.2 and not as integers like those of the shift
      // conditions.
      const int p = z - 1 + j;
      if (listing)
        vx::rt::write(Listing_Unit, "(3x,5(f6.2,a),3f12.5)", c(1, j), " H + ", c(2, j), " K + ", c(3, j), " L = ",
                      c(4, j), " n +/- ", c(5, j), "   Size-param:", value(b, p), shift(p), sigma(p));
      if (summary)
        vx::rt::write(Summary_Unit, "(3x,5(f6.2,a),2f12.5)", c(1, j), " H + ", c(2, j), " K + ", c(3, j), " L = ",
                      c(4, j), " n +/- ", c(5, j), "   Size-param:", value(b, p), sigma(p));
    }
  } else if (s == 30 || s > 14) {
    // Just the title depends on the model; the nine slots and the formats are shared.
    const char* title = s == 30 ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                                : " => Spherical Harmonics coeff.(size):";
    if (listing) {
      vx::rt::write(Listing_Unit, "(/,a)", title);
      // The nested repeats take 3 x 3 x 3 = 27 numbers, that is nine triples with three parameters
      // to a line. The summary format takes 3 x 3 x 2 = 18, a value and a sigma for each.
      vx::rt::write(Listing_Unit, "(3(/,3(1x,3f14.6)))", triples(b, z, 9));
    }
    if (summary) {
      vx::rt::write(Summary_Unit, "(/,a)", title);
      vx::rt::write(Summary_Unit, "(3(/,3(1x,2f11.5)))", pairs(b, z, 9));
    }
  }
}

void generalized_size(const Block& b, bool listing, bool summary) {
  // Str values 2 and 3 carry generalized size parameters. With 3 this section comes in addition to
  // the strain table of strain_sections, with 2 there is no such table. It reads the first six of
  // the slots that size_sections uses.
  if (b.ph.Str != 2 && b.ph.Str != 3) return;
  const int z = slot::Size_First;
  if (listing) {
    vx::rt::write(Listing_Unit, "(/,/,a,/,/)", " => Generalized size parameters ==>");
    // Six triples are 18 numbers, so each of the two lines holds three parameters.
    vx::rt::write(Listing_Unit, "(2x,9f12.4,/,2x,9f12.4)", triples(b, z, 6));
  }
  if (summary) {
    vx::rt::write(Summary_Unit, "(/,a,/)", " => Generalized size parameters ==>");
    vx::rt::write(Summary_Unit, "(6f12.6,/,6f12.6)", values_then_sigmas(b, z, 6));
    vx::rt::write_line(Summary_Unit, " ");
  }
}

// ---------------------------------------------------------------------------------------------- special reflections

void special_reflections(const Block& b, int pattern, int phase) {
  // The count is limited to the columns the list really has, as j indexes it below. Returning
  // before the title keeps an empty section out of the listing.
  const int count = std::min(b.pp.Nsp_Ref, b.pp.Special_Reflections.cols());
  if (count <= 0) return;
  vx::rt::write(Listing_Unit, "(/,/,a,/,a,a)", " => Parameters of special reflections selected by the user:",
                "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma",
                "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma");
  // The slots of special reflections are numbered through all phases of the pattern, so those of
  // the phases before this one have to be skipped. A negative count is taken as 0, so that it
  // cannot move the start backwards.
  int earlier = 0;
  for (int p = 1; p < phase; ++p) earlier += std::max(0, RD::Phase_Pattern(p, pattern).Nsp_Ref);
  const int base = b.ph.Last_Fixed_Slot;
  // Both layouts take four integers and ten numbers. With Uni equal to 1 the first value and its
  // sigma get three decimals instead of five.
  const char* layout = b.pat.Uni == 1 ? "(3i4,i5,2f12.3,8f12.5)" : "(3i4,i5,10f12.5)";
  const auto& list = b.pp.Special_Reflections;
  for (int j = 1; j <= count; ++j) {
    // Each reflection owns five slots in a row, in the order of the header, the third being its
    // shift. With base 100 and two reflections in earlier phases, the first one here starts at 100
    // + 5 x 2 + 1 = 111 and ends at 115.
    const int first = base + 5 * (earlier + j - 1) + 1;
    // A reflection is printed only if all five of its slots exist. Later ones would lie higher
    // still, so the loop can stop here; without the test they would appear as rows of zeros.
    if (first + 4 > D::MPAR) break;
    vx::rt::write(Listing_Unit, layout, list(1, j), list(2, j), list(3, j), list(4, j), pairs(b, first, 5));
  }
}

}  // namespace

namespace {

// The phase's own zero and sample-displacement terms of the pattern.
void phase_shifts(const Block& b, bool listing, bool summary) {
  // Each label is tied to its slot by name, so the rows do not depend on the three slots being
  // neighbours.
  const std::pair<const char*, int> rows[] = {{"       Zero_Ph: ", slot::Zero_Ph},
                                              {"      SyCos_Ph: ", slot::SyCos_Ph},
                                              {"      SySin_Ph: ", slot::SySin_Ph}};
  if (listing) {
    vx::rt::write(Listing_Unit, "(/,/,a)", " =>  Phase-dependent shift parameters ");
    for (const auto& [label, s] : rows) vx::rt::write(Listing_Unit, "(a,3f14.6)", label, value(b, s), shift(s), sigma(s));
  }
  if (summary) {
    vx::rt::write(Summary_Unit, "(/,/,a)", " =>  Phase-dependent shift parameters ");
    for (const auto& [label, s] : rows) vx::rt::write(Summary_Unit, "(a,2f14.6)", label, value(b, s), sigma(s));
  }
}

// The axes of the multi-axial March-Dollase model as the axes check copied them: r and its sigma, the fraction
// (the last one the complement of the others) and its sigma.
void multi_axial(const Block& b, bool listing, bool summary) {
  // Keeps the loop over the axes between 0 and Max_MD_Axes; a negative count prints the headings
  // and no rows.
  const int n = std::clamp(b.pp.naxes, 0, Max_MD_Axes);
  // Both reports get the same text, so one body serves the two units and the line below skips the
  // one not asked for.
  for (const int unit : {Listing_Unit, Summary_Unit}) {
    if ((unit == Listing_Unit && !listing) || (unit == Summary_Unit && !summary)) continue;
    vx::rt::write(unit, "(/,/,a)", " =>  March-Dollase multi-axial model for preferred orientation ");
    vx::rt::write(unit, "(a,i5)", "     Number of Preferred Orientation Directions: ", n);
    if (b.pat.Nor == 3)
      vx::rt::write(unit, "(a,i5)", "     Number of Steps for Integration of cones around (hkl): ", b.pp.N_Int_steps);
    vx::rt::write(unit, "(a)", "     Pref-hkl         March-Dollase(r)          Fraction  ");
    // The second index of MD_Axis_Copy runs r, fraction, sigma of r, sigma of the fraction, hence
    // the order 1, 3, 2, 4 to print each sigma beside its value. The copy is addressed by axis
    // alone, so it has to hold this phase's axes at the time of the call.
    for (int k = 1; k <= n; ++k)
      vx::rt::write(unit, "(3f6.2,2(f12.4,f9.4))", b.pp.Pref(1, k), b.pp.Pref(2, k), b.pp.Pref(3, k),
                    MD_Axis_Copy(k, 1), MD_Axis_Copy(k, 3), MD_Axis_Copy(k, 2), MD_Axis_Copy(k, 4));
  }
}

}  // namespace

// Writes the sections of one phase in one pattern to the listing, the summary or both, in the
// fixed order of the calls below. Each section decides from the phase's own flags whether it has
// anything to print, apart from the first three, which are tested here. Pattern and phase count
// from 1; numbers out of range, or neither report wanted, end the call before any record is
// touched.
void Write_Microstructure_Listing(int pattern, int phase, bool listing, bool summary) {
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT || (!listing && !summary)) return;
  const Block b{RD::Phase_Pattern(phase, pattern), RD::Pattern(pattern), RD::Phase(phase)};
  // Output to Rpa_Unit repeats strain numbers of the summary, so it is tied to the summary being
  // written as well as to the run's own switch.
  const bool rpa = summary && RD::Run.Rpa > 0;
  if (b.pp.Ph_Shift != 0) phase_shifts(b, listing, summary);
  if (b.pat.Nor == 2 || b.pat.Nor == 3) multi_axial(b, listing, summary);
  // Sol decides whether the shift section appears at all, and ModS decides inside it which layout
  // is used, so a shift model with Sol equal to 0 is not printed.
  if (b.ph.Sol != 0) {
    if (listing) out_shifts(b);
    if (summary) sum_shifts(b);
  }
  additional_strain(b, listing, summary);
  size_sections(b, listing, summary);
  strain_sections(b, listing, summary, rpa);
  generalized_size(b, listing, summary);
  // Special reflections have no summary form; the function writes to Listing_Unit alone, so the
  // switch is tested here. It also needs the pattern and phase numbers, which Block does not
  // carry, to count the reflections of earlier phases.
  if (listing) special_reflections(b, pattern, phase);
}

}  // namespace Vardex_Phase_Shifts
