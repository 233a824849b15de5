// Control-file writer: the peak-shift, size and strain lines and the special reflections of a phase-pattern section.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "reader/Vardex_Control_Reader.hpp"

namespace Vardex_Control_Writer::detail {

namespace {

// The values of n slots from `first` on followed by their codes, for a format whose slash puts the codes below.
std::vector<float> run_then_codes(const RD::Phase_Pattern_Record& pp, int first, int n) {
  // The result holds 2n numbers, so the format it is paired with must take n values, a slash and n
  // codes.
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(pp.Val(first + i));
  for (int i = 0; i < n; ++i) v.push_back(pp.Code(first + i));
  return v;
}

// One heading and the number of slots it names. The count n drives both the format and the step to
// the next group, so it must match the names in the text: a wrong n would shift every group after
// it.
struct Header_Line {
  const char* text;
  int n;
};

// A header and the values and codes of its names, consecutive from `first` on; returns the slot after them.
int write_groups(Writer_State& w, const RD::Phase_Pattern_Record& pp, int first, std::initializer_list<Header_Line> lines,
                 const char* value_edit, const char* code_edit) {
  // Each group starts where the last one ended: counts of 5, 5 and 5 begin at first, first + 5 and
  // first + 10.
  int at = first;
  for (const Header_Line& h : lines) {
    w.out.put("(A)", h.text);
    const std::string n = std::to_string(h.n);
    // The format is built for each group, so a count of 5 with the edits F11.6 and F11.2 gives
    // (5F11.6,/,5F11.2), which puts the codes on the line under the values.
    w.out.put("(" + n + value_edit + ",/," + n + code_edit + ")", run_then_codes(pp, at, h.n));
    at += h.n;
  }
  return at;
}

constexpr const char* D4_5a = "!   D4_400      D4_040      D4_004      D4_220      D4_202";

// Writes the quadratic D2 terms and then the quartic D4 terms of one Laue class. Each class lists
// its own independent terms, and a ModS without a case writes nothing.
void write_laue_shift_lines(Writer_State& w, const RD::Phase_Pattern_Record& pp, int mods) {
  // The D4 terms start six slots after the D2 terms even where a class has fewer than six of
  // those, so slots between them can go unused. For ModS 113 the single D2 sits at
  // Shift_Model_First and the two D4 at + 6 and + 7.
  const int d2 = RD::slot::Shift_Model_First, d4 = RD::slot::Shift_Model_First + 6;
  auto lines = [&](std::initializer_list<Header_Line> head, std::initializer_list<Header_Line> quartic) {
    for (const Header_Line& h : head) {
      w.out.put("(A)", h.text);
      std::vector<float> v, c;
      for (int i = 0; i < h.n; ++i) v.push_back(pp.Val(d2 + i)), c.push_back(pp.Code(d2 + i));
      // The formats have room for six numbers, and a shorter group simply fills fewer of the
      // columns, so they need no count of their own.
      w.out.put("(6F12.5)", v);
      w.out.put("(6F12.2)", c);
    }
    // Unlike the D2 lines, the D4 terms can take several headings, so the slot has to advance from
    // one heading to the next. ModS 101 uses + 6 to + 20 for its fifteen terms.
    int at = d4;
    for (const Header_Line& h : quartic) {
      w.out.put("(A)", h.text);
      std::vector<float> v, c;
      for (int i = 0; i < h.n; ++i) v.push_back(pp.Val(at + i)), c.push_back(pp.Code(at + i));
      w.out.put("(6F12.5)", v);
      w.out.put("(6F12.2)", c);
      at += h.n;
    }
  };
  // The monoclinic class has two cases, 102 with unique axis b and -102 with unique axis c; they
  // share the first D4 heading but differ in the last D2 term and in the second D4 line.
  switch (mods) {
    case 101:
      lines({{"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", 6}},
            {{D4_5a, 5},
             {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 5},
             {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 5}});
      return;
    case 102:
      lines({{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 4}},
            {{D4_5a, 5}, {"!   D4_022      D4_121      D4_301      D4_103", 4}});
      return;
    case -102:
      lines({{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 4}},
            {{D4_5a, 5}, {"!   D4_022      D4_112      D4_310      D4_130", 4}});
      return;
    case 103:
      lines({{"!   D2_200      D2_020      D2_002    (Laue:mmm)", 3}},
            {{"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 6}});
      return;
    case 104: lines({{"!   D2_200      D2_002     (Laue:4/m)", 2}}, {{"!   D4_400      D4_004      D4_220      D4_202 ", 4}}); return;
    case 105:
      lines({{"!   D2_200      D2_002     (Laue:4/mmm) ", 2}}, {{"!   D4_400      D4_004      D4_220      D4_202 ", 4}});
      return;
    case 106: lines({{"!   D2_200      D2_002     (Laue:-3 R)  ", 2}}, {{"!   D4_400      D4_004      D4_112      D4_211", 4}}); return;
    case 107: lines({{"!   D2_200      D2_002     (Laue:-3m R)", 2}}, {{"!   D4_400      D4_004      D4_112      D4_211", 4}}); return;
    case 108: lines({{"!   D2_200      D2_002     (Laue:-3 H)", 2}}, {{"!   D4_400      D4_004      D4_112", 3}}); return;
    case 109: lines({{"!   D2_200      D2_002     (Laue:-3m1)", 2}}, {{"!   D4_400      D4_004      D4_112", 3}}); return;
    case 110: lines({{"!   D2_200      D2_002     (Laue:-31m)", 2}}, {{"!   D4_400      D4_004      D4_112", 3}}); return;
    case 111: lines({{"!   D2_200      D2_002     (Laue:6/m)", 2}}, {{"!   D4_400      D4_004      D4_112", 3}}); return;
    case 112: lines({{"!   D2_200      D2_002     (Laue:6/mmm)", 2}}, {{"!   D4_400      D4_004      D4_112", 3}}); return;
    case 113: lines({{"!   D2_200     (Laue: m3)", 1}}, {{"!   D4_400      D4_220    ", 2}}); return;
    case 114: lines({{"!   D2_200     (Laue: m3m)", 1}}, {{"!   D4_400      D4_220    ", 2}}); return;
    default: return;
  }
}

// Writes three general shifts with ModS and their codes below, then the part ModS asks for: an
// axis for 1 and -1, a list of conditions for -2 to -10, and otherwise the Laue-class terms.
void write_shift_block(Writer_State& w, int ph, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  // Only Sol 1 has the block: the reader takes it for no other value.
  if (phase.Sol != 1) return;
  const int mods = phase.ModS;
  w.out.put("(A)", "!   Shift1    Shift2    Shift3    ModS");
  w.out.put("(3F10.5,i8/3F10.2)", pp.Val(RD::slot::Shift1), pp.Val(RD::slot::Shift2), pp.Val(RD::slot::Shift3), mods,
            pp.Code(RD::slot::Shift1), pp.Code(RD::slot::Shift2), pp.Code(RD::slot::Shift3));
  if (mods == 1 || mods == -1) {
    w.out.put("(3F8.4,12X,A)", phase.Shift_Axis(1), phase.Shift_Axis(2), phase.Shift_Axis(3),
              " Shift-cos(1) or Shift-sin(-1) axis");
  } else if (mods <= -2 && mods >= -10) {
    w.out.put("(A)", "! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // The size of a negative ModS is the number of conditions. With -4, four lines are written,
    // and condition k takes its parameter from Shift_Model_First - 1 + k, so the first one uses
    // Shift_Model_First itself.
    for (int k = 1; k <= -mods; ++k)
      w.out.put("(13X,5I7,F12.5,F10.3)", phase.Shift_Cond(1, k), phase.Shift_Cond(2, k), phase.Shift_Cond(3, k),
                phase.Shift_Cond(4, k), phase.Shift_Cond(5, k), pp.Val(RD::slot::Shift_Model_First - 1 + k),
                pp.Code(RD::slot::Shift_Model_First - 1 + k));
  } else {
    // ModS 0 also comes here, matches no class and so adds nothing after the general shifts.
    write_laue_shift_lines(w, pp, mods);
  }
}

// The sign and size of Size_Model choose one form: 1 and -1 write the platelet vector, -2 to -9
// the selective conditions, and 15 to 22 the harmonic coefficients of a Laue class. The ranges do
// not overlap, so at most one form is written.
void write_size_blocks(Writer_State& w, const RD::Phase_Record& phase, const RD::Phase_Pattern_Record& pp) {
  const int model = phase.Size_Model;
  if (model == 1 || model == -1)
    w.out.put("(3F8.4,12X,A)", phase.Platelet(1), phase.Platelet(2), phase.Platelet(3), " Platelet-Needle vector (Size)");
  if (model <= -2 && model >= -9) {
    w.out.put("(A)", "! Selective Size-Broadening:");
    w.out.put("(A)", "! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
    // As many lines as the size of the negative model: -3 writes conditions 1 to 3, with the
    // parameters in Size_First to Size_First + 2. Each line holds three integers, five numbers,
    // and the parameter with its code.
    for (int k = 1; k <= -model; ++k)
      w.out.put("(3I3,4X,5F7.2,F12.5,F10.3)", phase.Size_Cond_Signs(1, k), phase.Size_Cond_Signs(2, k),
                phase.Size_Cond_Signs(3, k), phase.Size_Cond(1, k), phase.Size_Cond(2, k), phase.Size_Cond(3, k),
                phase.Size_Cond(4, k), phase.Size_Cond(5, k), pp.Val(RD::slot::Size_First - 1 + k),
                pp.Code(RD::slot::Size_First - 1 + k));
  }
  const int first = RD::slot::Size_First;
  constexpr const char* V = "F11.6";
  constexpr const char* C = "F11.2";
  // The absolute value makes 18 and -18 write the same lines. Models 1 to 9 of either sign,
  // treated above, reach the default and add nothing more.
  switch (std::abs(model)) {
    case 15:
      write_groups(w, pp, first,
                   {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 6},
                    {"!   Y42-       Y44+        Y44-", 3}},
                   V, C);
      break;
    case 16:
      // Seven coefficients are split six and one to keep the lines short; the last is read from
      // Size_First + 6 and has its code on a line of its own.
      write_groups(w, pp, first,
                   {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 6}, {"!   Y66+ ", 1}}, V, C);
      break;
    case 17: write_groups(w, pp, first, {{"!   K00        K41         K61        K62         K81 ", 5}}, V, C); break;
    case 18:
      write_groups(w, pp, first, {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 6}}, V, C);
      break;
    case 19:
      write_groups(w, pp, first, {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 6}}, V, C);
      break;
    case 20: write_groups(w, pp, first, {{"!   Y00        Y20         Y40        Y43+        Y43- ", 5}}, V, C); break;
    case 21:
      write_groups(w, pp, first,
                   {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 6}, {"!   Y64+       Y64-+ ", 2}},
                   V, C);
      break;
    case 22:
      write_groups(w, pp, first, {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 6}}, V, C);
      break;
    default: break;
  }
}

// The quartic strain lines of a Laue class in the S_ form (Str 1) or the harmonic form (Str 4).
void write_quartic_strain(Writer_State& w, const RD::Phase_Pattern_Record& pp, int model, bool harmonic) {
  // Both forms fill the same slots from Strain_First on, so harmonic decides what the numbers
  // mean. Counts differ as well: model 1 has fifteen S_ terms but six harmonic ones. Each list
  // must keep the slot order, since a heading names its slots by position.
  const int f = RD::slot::Strain_First;
  constexpr const char* V = "F14.6";
  constexpr const char* C = "F14.2";
  constexpr const char* S4 = "!       S_400         S_004         S_220         S_202";
  constexpr const char* S3 = "!       S_400         S_004         S_112";
  if (!harmonic) {
    switch (model) {
      case -2:
        write_groups(w, pp, f,
                     {{"!       S_400         S_040         S_004         S_220         S_202", 5},
                      {"!       S_022         S_112         S_310         S_130", 4}},
                     V, C);
        return;
      case 1:
        write_groups(w, pp, f,
                     {{"!   S_400         S_040         S_004         S_220         S_202", 5},
                      {"!   S_022         S_211         S_121         S_112         S_310", 5},
                      {"!   S_301         S_130         S_103         S_013         S_031", 5}},
                     V, C);
        return;
      case 2: {
        const int at = write_groups(w, pp, f, {{"!   S_400         S_040         S_004         S_220         S_202", 5}},
                                    V, "F14.6");
        write_groups(w, pp, at, {{"!       S_022         S_121         S_301         S_103", 4}}, V, C);
        return;
      }
      case 3:
        write_groups(w, pp, f, {{"!      S_400        S_040        S_004        S_220        S_202        S_022", 6}},
                     "F13.6", "F13.2");
        return;
      case 4:
      case 5: write_groups(w, pp, f, {{S4, 4}}, V, C); return;
      case 6:
      case 7: write_groups(w, pp, f, {{"!       S_400         S_004         S_112         S_211", 4}}, V, C); return;
      case 13:
      case 14: write_groups(w, pp, f, {{"!       S_400         S_220", 2}}, V, C); return;
      default:
        // Models 8 to 12 share the same three S_ terms. Any other model left over here, 0
        // included, writes nothing.
        if (model >= 8 && model <= 12) write_groups(w, pp, f, {{S3, 3}}, V, C);
        return;
    }
  }
  // The grouping of models is not that of the S_ form. There 4 and 5 share one list, while here
  // they have eight and six coefficients; 6 is written with 8, and 7 with 9 and 10.
  switch (model) {
    case -2:
      write_groups(w, pp, f,
                   {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 5},
                    {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 4}},
                   V, C);
      return;
    case 1:
      write_groups(w, pp, f,
                   {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 5},
                    {"!     Y22-                                                         (Strain)", 1}},
                   V, C);
      return;
    case 2:
      write_groups(w, pp, f,
                   {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", 5},
                    {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", 4}},
                   V, C);
      return;
    case 3:
      write_groups(w, pp, f,
                   {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", 6}},
                   "F13.6", "F13.2");
      return;
    case 4:
      write_groups(w, pp, f,
                   {{"!       Y00           Y20           Y40           Y44+  (Strain)", 4},
                    {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 4}},
                   V, C);
      return;
    case 5:
      write_groups(w, pp, f,
                   {{"!       Y00           Y20           Y40           Y44+   (Strain)", 4},
                    {"!       Y60           Y64+                               (Strain)", 2}},
                   V, C);
      return;
    case 6:
    case 8:
      write_groups(w, pp, f,
                   {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4},
                    {"!       Y43-                                             (Strain)", 1}},
                   V, C);
      return;
    case 7:
    case 9:
    case 10:
      write_groups(w, pp, f,
                   {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4},
                    {"!       Y60           Y63-          Y66+                (Strain)", 3}},
                   V, C);
      return;
    case 11:
      write_groups(w, pp, f,
                   {{"!       Y00           Y20           Y40           Y60     (Strain)", 4},
                    {"!       Y66+          Y66-                                (Strain)", 2}},
                   V, C);
      return;
    case 12:
      write_groups(w, pp, f,
                   {{"!       Y00           Y20           Y40           Y60      (Strain)", 4},
                    {"!       Y66+                                               (Strain)", 1}},
                   V, C);
      return;
    case 13:
      write_groups(w, pp, f,
                   {{"!         K00            K41           K61           K62           K81   (Strain)", 5}}, V, C);
      return;
    case 14:
      write_groups(w, pp, f, {{"!          K00           K41           K61           K81   (Strain)", 4}}, V, C);
      return;
    default: return;
  }
}

// Str and Strain_Model together choose the blocks, and more than one can apply, so the order of
// the tests is the order of the lines in the file. The Lorentzian line comes last, after whichever
// blocks were written.
void write_strain_blocks(Writer_State& w, const RD::Phase_Record& phase, const RD::Phase_Pattern_Record& pp) {
  const int str = phase.Str, sm = phase.Strain_Model;
  // Writes six values with their codes below. It is used for the quadratic size form and, twice in
  // a row, for the twelve strain terms.
  const auto g13 = [&](int first) { w.out.put("(6G13.5,/,6F13.2)", run_then_codes(pp, first, 6)); };
  if (sm == 7 && str == 0)
    w.out.put("(3F8.4,12X,A)", phase.Strain_Axis(1), phase.Strain_Axis(2), phase.Strain_Axis(3),
              " Axial vector for microstrains");
  // These five parameters are taken from Strain_First + 3 to Strain_First + 7, leaving the first
  // three strain slots out of the block.
  if (sm >= 9 && str == 0) {
    w.out.put("(A)", "! 5 additional strain parameters (IstrainModel>8)");
    w.out.put("(5F14.5,/,5F14.2)", run_then_codes(pp, RD::slot::Strain_First + 3, 5));
  }
  // Size_Model 30 asks for the quadratic size form whatever Str is. For Str 2 this is the size
  // part of the section, since the caller leaves out write_size_blocks there.
  if (str == 2 || phase.Size_Model == 30) {
    w.out.put("(A)", "! Generalised size parameters (quadratic form): ");
    w.out.put("(A)", "!      h2           k2           l2          2hk          2hl          2kl");
    g13(RD::slot::Size_First);
  }
  if (str == 1 || str == -1 || str == 4) {
    // With a Laue model, Str 1 writes the S_ form, Str 4 the harmonic form, and Str -1 the
    // quadratic size form followed by the S_ form. Without one, all three write the twelve general
    // strain terms instead.
    if (sm != 0) {
      if (str == -1) {
        w.out.put("(A)", "! Generalised size parameters (quadratic form):");
        g13(RD::slot::Size_First);
      }
      // The model is tested before the call, but a model that fails the test does not fall back to
      // the general terms: nothing is written for it here.
      if (sm == -2 || (sm >= 1 && sm <= 14)) write_quartic_strain(w, pp, sm, str == 4);
    } else {
      w.out.put("(A)", "! 12 General strain parameters:");
      // The twelve terms go out in two rows of six, from Strain_First + 3 to + 8 and from + 9 to +
      // 14.
      g13(RD::slot::Strain_First + 3);
      g13(RD::slot::Strain_First + 9);
    }
  } else if (str == 3) {
    w.out.put("(A)", "! Generalised size parameters (quadratic form):");
    g13(RD::slot::Size_First);
    w.out.put("(A)", "! 12 Additional strain parameters:");
    g13(RD::slot::Strain_First + 3);
    g13(RD::slot::Strain_First + 9);
  }
  // The reader's own test decides whether this line exists, so writer and reader agree on it. A
  // separate condition here could drift from the reader's and put every later line out of place.
  if (Vardex_Control_Reader::Lorentzian_Strain_Line(str, sm, pp.Npr)) {
    w.out.put("(A)", "!  Lorentzian strain coeff.+ code ");
    w.out.put("(2F14.5)", pp.Val(RD::slot::Lor_Strain), pp.Code(RD::slot::Lor_Strain));
  }
}

}  // namespace

// Writes the shift, size and strain parts of phase ph in pattern n in that fixed order. Each part
// decides for itself whether it has anything to write, so the result can be empty.
void Write_Microstructure_Lines(Writer_State& w, int ph, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  write_shift_block(w, ph, n);
  // The size lines are the reader's only for Str below 2 or 4.
  if (phase.Str < 2 || phase.Str == 4) write_size_blocks(w, phase, pp);
  write_strain_blocks(w, phase, pp);
}

void Write_Special_Reflection_Lines(Writer_State& w, int ph, int n) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  // The loop below may not go past the columns held in Special_Reflections, even if Nsp_Ref asks
  // for more.
  const int count = std::min(pp.Nsp_Ref, pp.Special_Reflections.cols());
  if (count <= 0) return;
  // The five corrections of each reflection sit where the reader put them: after the phase's fixed slots, behind
  // those of the special reflections of the pattern's earlier phases.
  int earlier = 0;
  // A negative count is taken as zero, so it cannot pull the base back into slots already in use.
  // The sum runs over the phases before ph in the same pattern: with 2 and 3 reflections there,
  // earlier is 5 and this phase starts 25 slots after Last_Fixed_Slot.
  for (int p = 1; p < ph; ++p) earlier += std::max(0, RD::Phase_Pattern(p, n).Nsp_Ref);
  const int base = RD::Phase(ph).Last_Fixed_Slot + 5 * earlier;
  // The two layouts differ in the edit of the first correction alone: three fixed decimals when
  // Uni is 1, and a general edit of five significant digits otherwise.
  const char* layout = RD::Pattern(n).Uni == 1 ? "(3i4,i5,2f12.3,4(f12.5,f12.3))" : "(3i4,i5,g13.5,f12.3,4(f12.5,f12.3))";
  w.out.put("(A)", "! Special reflections: ");
  w.out.put("(A)", "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    "
                   "Del_U/sig1      Code     Del_Y/gam2     Code");
  const auto& list = pp.Special_Reflections;
  for (int j = 1; j <= count; ++j) {
    // s is the slot just before the five of reflection j, so they are s + 1 to s + 5. Reflection 2
    // uses base + 6 to base + 10.
    const int s = base + 5 * (j - 1);
    // Stops before a reflection whose last slot would lie beyond MPAR. As s grows with j, no later
    // one could fit either, so leaving the loop loses nothing that could be written.
    if (s + 5 > D::MPAR) break;
    const auto& v = pp.Val;
    const auto& c = pp.Code;
    // The four indices are followed by five pairs, each a value with its code beside it, unlike
    // the size and strain lines, which put the codes underneath.
    w.out.put(layout, list(1, j), list(2, j), list(3, j), list(4, j), v(s + 1), c(s + 1), v(s + 2), c(s + 2), v(s + 3),
              c(s + 3), v(s + 4), c(s + 4), v(s + 5), c(s + 5));
  }
}

}  // namespace Vardex_Control_Writer::detail
