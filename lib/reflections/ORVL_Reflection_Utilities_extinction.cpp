// Extinction-rule analysis: the catalogue of reflection conditions, their tests and the report.
#include <functional>
#include <string>
#include <vector>

#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"

namespace ORVL_Reflection_Utilities {

namespace {

// Finds which catalogued reflection conditions a space group obeys by trying test reflections with
// small indices against Reflection_Absent, then reports their texts. A condition is known
// throughout by its 1-based place in this table: 1 to 6 are integral, 7 to 39 zonal, 40 to 58
// serial, so entries cannot be moved without renumbering the tests. Each of the three sections
// collects the numbers that hold and passes them to write_section, which looks up the texts and
// sends lines to a Sink, either an output unit or a vector in memory. The texts are copied once
// into the shared Reflection_Condition_Texts, and a flag records that this is done.
const char* const kConditionTexts[58] = {
      "(h k l)    h+k=2n : xy0 centred face (C)",
      "(h k l)    k+l=2n : 0yz centred face (A)",
      "(h k l)    h+l=2n : x0z centred face (B)",
      "(h k l)  h+k+l=2n : body centred (I)",
      "(h k l)  h,k,l same parity: all-face centred (F)",
      "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
      "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
      "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
      "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
      "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
      "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",
      "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
      "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
      "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
      "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
      "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
      "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
      "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
      "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
      "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
      "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
      "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
      "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
      "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
      "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
      "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
      "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
      "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
      "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
      "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
      "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
      "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
      "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
      "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
      "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
      "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
      "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
      "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
      "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
      "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
      "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
      "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
      "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
      "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
      "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
      "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
      "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
      "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
      "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
      "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
      "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
      "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
      "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
      "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
      "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
      "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
      "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
      "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

using Pred = std::function<bool(int, int, int)>;

// Compared with zero rather than one because the indices run negative and -3 % 2 is -1 in C++.
bool odd(int x) { return x % 2 != 0; }
bool not4(int x) { return x % 4 != 0; }

// A condition holds when every one of its test reflections is absent.
bool holds_3d(const Space_Group& g, const Pred& breaks) {
  // Tries 13 x 13 x 13 index triples and stops at the first reflection that breaks the rule but is
  // not absent. The converse is not tested: reflections that obey the rule may be absent too, so a
  // stricter rule makes weaker ones hold with it.
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l)
        if (breaks(h, k, l) && !Reflection_Absent(V3<int>{h, k, l}, g)) return false;
  return true;
}

// Zones of two free indices p, q (each -6..6): zone(p, q) is the reflection, breaks(p, q) picks
// the test reflections.
bool holds_zone(const Space_Group& g, const std::function<V3<int>(int, int)>& zone,
                const std::function<bool(int, int)>& breaks) {
  // Only the free indices are limited to -6..6; a zone that doubles one, such as (-2t, t, l),
  // reaches 12.
  for (int p = -6; p <= 6; ++p)
    for (int q = -6; q <= 6; ++q)
      if (breaks(p, q) && !Reflection_Absent(zone(p, q), g)) return false;
  return true;
}

// Rows of one free index (-6..6) on an axis.
bool holds_row(const Space_Group& g, int axis, const std::function<bool(int)>& breaks) {
  for (int p = -6; p <= 6; ++p) {
    if (!breaks(p)) continue;
    // The other two indices stay zero, which places the reflection on the chosen axis.
    V3<int> h{};
    h(axis) = p;
    if (!Reflection_Absent(h, g)) return false;
  }
  return true;
}

// Chooses which conditions make sense for a group. The first four flags follow the crystal system;
// hex admits the four-index zones and rows, and six the screw axes that need a six-fold axis. A
// triclinic group leaves the first four false.
struct Selection {
  bool M, O, T, C, hex, six;
};

Selection selection(const Space_Group& g) {
  const std::string_view cs = g.Crystal_System.view();
  // Compares only the leading characters and is case-sensitive; anything after the word is
  // ignored.
  auto starts = [&](std::string_view w) { return cs.substr(0, w.size()) == w; };
  Selection s{};
  s.M = starts("Monoclinic");
  s.O = starts("Orthorhombic");
  s.T = starts("Tetragonal");
  s.C = starts("Cubic");
  // On rhombohedral axes (the setting :R, whose Hall symbol has its threefold axis 3* along [111]) the hexagonal
  // zones and rows in four indices mean nothing: the conditions are those of the three-index zones.
  const bool rhombohedral_axes = g.Hall_Symbol.view().find('*') != std::string_view::npos ||
                                 g.HM_Symbol.view().find(":R") != std::string_view::npos ||
                                 g.HM_Symbol.view().find(":r") != std::string_view::npos;
  s.hex = !rhombohedral_axes && g.Lattice_Symbol.view().substr(0, 1) == "h";
  // The prefix takes in both 6/m and 6/mmm.
  s.six = g.Laue_Class.view().substr(0, 3) == "6/m";
  return s;
}

// The report goes to a unit, to lines in memory, or nowhere.
struct Sink {
  // With neither target set the sink is inactive; with both, put writes each line to both.
  std::optional<int> unit;
  std::vector<std::string>* lines = nullptr;
  bool active() const { return unit.has_value() || lines != nullptr; }
  void put(const std::string& line) const {
    if (lines) lines->push_back(line);
    if (unit) vx::rt::write(*unit, "(a)", line);
  }
  // Headings and closing lines get one leading blank here; condition lines get their indent from
  // their own format instead.
  void free_form(std::string_view text) const { put(std::string(" ").append(text)); }
};

// Declared ahead because write_section needs it and the definition comes further down.
void ensure_loaded();

void write_section(const Sink& out, const char* heading, int underline, const std::vector<int>& held,
                   const char* closing) {
  // Leaves before the table is loaded when there is nowhere to write. The tests have already run
  // by then, so a search without a unit does the work and prints nothing.
  if (!out.active()) return;
  // A section called on its own before either entry point would print from an empty table.
  ensure_loaded();
  out.free_form(" ");
  out.free_form(heading);
  out.free_form(std::string(static_cast<size_t>(underline), '-'));
  out.free_form(" ");
  // The number is both printed and used as the index into the texts; number 7 appears as "# 7: "
  // followed by its condition.
  for (int n : held) out.put(vx::rt::sformat("(5x,a,i2,a,a)", "#", n, ": ", Reflection_Condition_Texts(n)));
  // The closing line stands in for an empty result, so a section always has at least one line
  // below its heading.
  if (held.empty()) out.free_form(closing);
}

void integral(const Space_Group& g, const Sink& out) {
  // The order must follow entries 1 to 6. For the fifth, testing h+k and h+l is enough: if both
  // are even, so is k+l. An F lattice satisfies 1, 2, 3 and 5 together, but not 4, since (1,3,5)
  // has an odd sum and survives the centring.
  const Pred tests[6] = {
      [](int h, int k, int) { return odd(h + k); },
      [](int, int k, int l) { return odd(k + l); },
      [](int h, int, int l) { return odd(h + l); },
      [](int h, int k, int l) { return odd(h + k + l); },
      [](int h, int k, int l) { return odd(h + k) || odd(h + l); },
      [](int h, int k, int l) { return (-h + k + l) % 3 != 0; },
  };
  std::vector<int> held;
  // The array counts from 0 and the catalogue from 1.
  for (int i = 0; i < 6; ++i)
    if (holds_3d(g, tests[i])) held.push_back(i + 1);
  write_section(out, " >>> Integral reflections conditions for centred lattices:", 58, held,
                "     =====>>> no general reflection condition");
}

void zonal(const Space_Group& g, const Sink& out) {
  const Selection s = selection(g);
  // The three-index zones apply to the monoclinic, orthorhombic, tetragonal and cubic systems; the
  // diagonal and d-glide rows narrow this further.
  const bool motc = s.M || s.O || s.T || s.C, oc = s.O || s.C, tc = s.T || s.C;
  using Zone = std::function<V3<int>(int, int)>;
  using Breaks = std::function<bool(int, int)>;
  const Zone okl = [](int k, int l) { return V3<int>{0, k, l}; };
  const Zone h0l = [](int h, int l) { return V3<int>{h, 0, l}; };
  const Zone hk0 = [](int h, int k) { return V3<int>{h, k, 0}; };
  // The hexagonal texts use four indices, but the third is minus the sum of the first two and is
  // dropped here: (h -h 0 l) is tested as (t, -t, l) and (h h -2h l) as (t, t, l).
  const Zone t_mt_l = [](int t, int l) { return V3<int>{t, -t, l}; };
  const Zone t0l = [](int t, int l) { return V3<int>{t, 0, l}; };
  const Zone ttl = [](int t, int l) { return V3<int>{t, t, l}; };
  const Zone m2t_t_l = [](int t, int l) { return V3<int>{-2 * t, t, l}; };
  const Zone t_m2t_l = [](int t, int l) { return V3<int>{t, -2 * t, l}; };
  // In the zones with a repeated index, the repeated one is passed first and the lone one second,
  // wherever they stand in the reflection. This lets second_odd and twice_first_not4 serve all of
  // them unchanged.
  const Zone htt = [](int t, int h) { return V3<int>{h, t, t}; };
  const Zone tkt = [](int t, int k) { return V3<int>{t, k, t}; };
  const Zone ht_mt = [](int t, int h) { return V3<int>{h, t, -t}; };
  const Zone mt_k_t = [](int t, int k) { return V3<int>{-t, k, t}; };
  const Breaks first_odd = [](int p, int) { return odd(p); };
  const Breaks second_odd = [](int, int q) { return odd(q); };
  const Breaks sum_odd = [](int p, int q) { return odd(p + q); };
  const Breaks sum_not4 = [](int p, int q) { return not4(p + q); };
  // Diagonal d glides: t = 1 with q = 2 gives 4 and is allowed, while t = 1 with q = 0 gives 2 and
  // must be absent.
  const Breaks twice_first_not4 = [](int t, int q) { return not4(2 * t + q); };
  struct Row { int number; bool tested; Zone zone; Breaks breaks; };
  // Rows 25 to 27 are tried for every group. Some rows repeat a test under another number, as 25
  // and 28 do for tetragonal and cubic groups, so both are then reported. A row can also hold
  // through centring alone: with t = (1/2,1/2,0), every (h,0,l) with odd h is absent, and number
  // 11 is listed without any glide plane.
  const Row rows[] = {
      {7, motc, okl, first_odd},       {8, motc, okl, second_odd},      {9, motc, okl, sum_odd},
      {10, oc, okl, sum_not4},         {11, motc, h0l, first_odd},      {12, motc, h0l, second_odd},
      {13, motc, h0l, sum_odd},        {14, oc, h0l, sum_not4},         {15, motc, hk0, first_odd},
      {16, motc, hk0, second_odd},     {17, motc, hk0, sum_odd},        {18, oc, hk0, sum_not4},
      {19, s.hex, t_mt_l, second_odd}, {20, s.hex, okl, second_odd},    {21, s.hex, t0l, second_odd},
      {22, s.hex, ttl, second_odd},    {23, s.hex, m2t_t_l, second_odd}, {24, s.hex, t_m2t_l, second_odd},
      {25, true, ttl, second_odd},     {26, true, htt, second_odd},     {27, true, tkt, second_odd},
      {28, tc, ttl, second_odd},       {29, tc, ttl, twice_first_not4}, {30, tc, t_mt_l, second_odd},
      {31, tc, t_mt_l, twice_first_not4}, {32, s.C, htt, second_odd},   {33, s.C, htt, twice_first_not4},
      {34, s.C, ht_mt, second_odd},    {35, s.C, ht_mt, twice_first_not4}, {36, s.C, tkt, second_odd},
      {37, s.C, tkt, twice_first_not4}, {38, s.C, mt_k_t, second_odd},  {39, s.C, mt_k_t, twice_first_not4},
  };
  std::vector<int> held;
  // Rows are taken in order, so the report lists the numbers ascending. Checking tested first
  // saves the costly zone scan for systems to which the row does not apply.
  for (const Row& r : rows)
    if (r.tested && holds_zone(g, r.zone, r.breaks)) held.push_back(r.number);
  write_section(out, " >>> Zonal reflections conditions for glide planes:", 51, held,
                "     =====>>> no zonal reflection condition");
}

void serial(const Space_Group& g, const Sink& out) {
  const Selection s = selection(g);
  const bool motc = s.M || s.O || s.T || s.C;
  auto is_odd = [](int p) { return odd(p); };
  auto is_not4 = [](int p) { return not4(p); };
  std::vector<int> held;
  // One test may add several numbers, because different screw axes can give the same absences.
  auto add = [&](std::initializer_list<int> numbers) { held.insert(held.end(), numbers); };
  if (motc && holds_row(g, 1, is_odd)) add({40});
  if (s.C && holds_row(g, 1, is_odd)) add({41});
  // The 41 and 43 axes extinguish the same reflections and are listed together. A row that passes
  // this test also passes the odd one, so a cubic group with h = 4n reports 40 to 43.
  if (s.C && holds_row(g, 1, is_not4)) add({42, 43});
  if (motc && holds_row(g, 2, is_odd)) add({44});
  if (s.C && holds_row(g, 2, is_odd)) add({45});
  if (s.C && holds_row(g, 2, is_not4)) add({46, 47});
  // Tetragonal groups are left out here because their c axis is the four-fold one; the same odd
  // test reports them under 49 instead.
  if ((s.M || s.O || s.C) && holds_row(g, 3, is_odd)) add({48});
  if ((s.T || s.C) && holds_row(g, 3, is_odd)) add({49});
  if ((s.T || s.C) && holds_row(g, 3, is_not4)) add({50, 51});
  if (s.hex && holds_row(g, 3, is_odd)) add({52});
  if (s.hex && holds_row(g, 3, [](int p) { return p % 3 != 0; })) {
    add({53, 54});
    // The 62 and 64 axes share the l = 3n rule with 31 and 32, but are offered only when the Laue
    // class has a six-fold axis.
    if (s.six) add({55, 56});
  }
  // Absence of all l other than 6n also satisfies the odd and 3n tests above, so a 61 axis lists
  // every number from 52 to 58.
  if (s.hex && s.six && holds_row(g, 3, [](int p) { return p % 6 != 0; })) add({57, 58});
  write_section(out, " >>> Serial reflections conditions for screw axes:", 51, held,
                "     =====>>> no serial reflection condition");
}

void ensure_loaded() {
  // Keeps repeated searches from allocating and copying the table again; calling the loader
  // directly does so regardless of the flag.
  if (!Condition_Texts_Loaded) {
    Load_Reflection_Condition_Texts();
    Condition_Texts_Loaded = true;
  }
}

}  // namespace

void Load_Reflection_Condition_Texts() {
  Reflection_Condition_Texts.allocate(58);
  // The destination counts from 1 and the source from 0. The 58 here, in the allocation and in the
  // source array must change together.
  for (int i = 1; i <= 58; ++i) Reflection_Condition_Texts(i) = kConditionTexts[i - 1];
  Condition_Texts_Loaded = true;
}

void Search_Integral_Conditions(const Space_Group& group, std::optional<int> unit) { integral(group, Sink{unit}); }
void Search_Zonal_Conditions(const Space_Group& group, std::optional<int> unit) { zonal(group, Sink{unit}); }
void Search_Serial_Conditions(const Space_Group& group, std::optional<int> unit) { serial(group, Sink{unit}); }

void Search_Extinctions(const Space_Group& group, std::optional<int> unit) {
  // Loads the texts even when no unit is given, which the sections alone would not do.
  ensure_loaded();
  Search_Integral_Conditions(group, unit);
  Search_Zonal_Conditions(group, unit);
  Search_Serial_Conditions(group, unit);
}

namespace detail {

std::vector<std::string> extinction_report(const Space_Group& group) {
  ensure_loaded();
  std::vector<std::string> lines;
  // The sink only points at lines, so the vector must outlive the three calls; they append in the
  // order integral, zonal, serial. Each section writes four heading lines and at least one more,
  // so the report has at least 15 lines.
  Sink out{std::nullopt, &lines};
  integral(group, out);
  zonal(group, out);
  serial(group, out);
  return lines;
}

}  // namespace detail

}  // namespace ORVL_Reflection_Utilities
